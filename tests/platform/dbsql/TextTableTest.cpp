// Text tables (".TXT" + ".SCH") written and read in code page 1250.

#include "platform/db/text/TextTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace orbela::db;
using namespace orbela::db::text;

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so a comparison with
// expected bytes fails without stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// It returns void because ASSERT_TRUE needs that, and a failed open leaves only this helper, not
// the calling test. Opening for writing drops the old contents, and the QFile destructor flushes
// the bytes before the caller reads them.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Only the text and float fields give a size. The others pass 0, and the writer puts its own width
// for the type in the schema file.
TTextSchema AllTypes()
{
    TTextSchema s;
    s.Fields = {
        {QStringLiteral("Nazev"), TFieldType::ftString, 40, 0},
        {QStringLiteral("Castka"), TFieldType::ftFloat, 12, 2},
        {QStringLiteral("Pocet"), TFieldType::ftInteger, 0, 0},
        {QStringLiteral("Kratke"), TFieldType::ftSmallint, 0, 0},
        {QStringLiteral("Plati"), TFieldType::ftBoolean, 0, 0},
        {QStringLiteral("Datum"), TFieldType::ftDate, 0, 0},
        {QStringLiteral("Cas"), TFieldType::ftTime, 0, 0},
        {QStringLiteral("Zmena"), TFieldType::ftDateTime, 0, 0},
    };
    return s;
}

// GoogleTest builds a new fixture for each test, so tests share no tmp object and can reuse file
// names.
class TextTableTest : public ::testing::Test {
protected:
    orbela::test::TempDir tmp;
};

TEST_F(TextTableTest, ExportWritesTheSchemaAndCp1250DataAndReadsBackEqual)
{
    // Values follow the field order of AllTypes. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so an integer passed through a double would come back as 9007199254740992. The
    // text with a line break shows that a record may span lines inside quotes.
    const std::vector<QVariantList> rows = {
        {QStringLiteral("Žluťoučký kůň"), 1234.5678, 42LL, 7LL, 1, QStringLiteral("2024-04-01"),
         QStringLiteral("08:30:00.000"), QStringLiteral("2024-04-01 08:30:15.250")},
        {QStringLiteral("Řekl \"ahoj\", pak, odešel"), -0.1, -2147483648LL, -5LL, 0, QStringLiteral("1999-12-31"),
         QStringLiteral("23:59:59.999"), QStringLiteral("2000-01-01 00:00:00.000")},
        {QStringLiteral("  mezery kolem  "), 0.0, 0LL, 0LL, 0, QVariant(), QVariant(), QVariant()},
        {QStringLiteral("první řádek\r\ndruhý řádek"), QVariant(), QVariant(), QVariant(), QVariant(),
         QStringLiteral("2024-02-29"), QVariant(), QVariant()},
        {QString(), 1e15, 9007199254740993LL, 32767LL, 1, QVariant(), QStringLiteral("00:00:00.000"), QVariant()},
    };
    WriteTextTable(tmp.file("Export"), AllTypes(), rows);

    // The section takes the base name of the file. The last number of each field is its offset,
    // the sum of the widths before it: 40, then 40 + 12 = 52, then 52 + 11 = 63, up to 92.
    EXPECT_EQ(ReadAll(tmp.file("Export.SCH")),
              QByteArray("[Export]\r\n"
                         "Filetype=VARYING\r\n"
                         "Delimiter=\"\r\n"
                         "Separator=,\r\n"
                         "CharSet=anczechw\r\n"
                         "Field1=Nazev,CHAR,40,0,0\r\n"
                         "Field2=Castka,NUMBER,12,2,40\r\n"
                         "Field3=Pocet,LONGINT,11,0,52\r\n"
                         "Field4=Kratke,SHORT,6,0,63\r\n"
                         "Field5=Plati,BOOL,1,0,69\r\n"
                         "Field6=Datum,DATE,10,0,70\r\n"
                         "Field7=Cas,TIME,12,0,80\r\n"
                         "Field8=Zmena,TIMESTAMP,23,0,92\r\n"));
    const QByteArray data = ReadAll(tmp.file("Export.TXT"));
    const QByteArray firstLine = data.left(data.indexOf("\r\n"));
    // Text is quoted, the rest is not. The float keeps all four decimals although the schema says
    // 2, and dates and hours lose leading zeros. Milliseconds appear only when they are not zero:
    // 8:30:00 but 8:30:15.250.
    EXPECT_EQ(firstLine, QByteArray("\"\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\",1234.5678,42,7,T,1.4.2024,8:30:00,"
                                    "1.4.2024 8:30:15.250"));
    // Quotes inside a text are doubled. The literal is split after \xD8 and \x9A because the
    // following e is a hex digit and would join the escape.
    EXPECT_TRUE(data.contains("\"\xD8" "ekl \"\"ahoj\"\", pak, ode\x9A" "el\""));

    const TTextTable back = ReadTextTable(tmp.file("Export.TXT"));
    EXPECT_EQ(back.Schema.CharSet, QStringLiteral("anczechw"));
    EXPECT_TRUE(back.Schema.Varying);
    ASSERT_EQ(back.Schema.Fields.size(), 8u);
    EXPECT_EQ(back.Schema.Fields[1].Decimals, 2);
    EXPECT_EQ(back.Schema.Fields[7].Type, TFieldType::ftDateTime);
    // This must stop the test on a mismatch, since the loop indexes the rows read by the count of
    // rows written.
    ASSERT_EQ(back.Rows.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(r).arg(c).toStdString());
            // Doubles must match exactly. Other values are compared as text, so the integer type
            // read back does not matter, but a Boolean must come back as 1 or 0, because a bool
            // variant would read as "true".
            const QVariant& want = rows[r][c];
            const QVariant& got = back.Rows[r][c];
            // Null and empty text count as equal here. The second condition is needed because in
            // Qt 6 a variant holding an empty QString is not null.
            if (want.isNull() || (want.typeId() == QMetaType::QString && want.toString().isEmpty()))
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << got.toString().toStdString();
            else if (want.typeId() == QMetaType::Double)
                EXPECT_EQ(got.toDouble(), want.toDouble());
            else
                EXPECT_EQ(got.toString(), want.toString());
        }
    }
}

TEST_F(TextTableTest, CharactersOutsideTheCodePageAreReportedAndNothingIsWritten)
{
    TTextSchema s;
    s.Fields = {{QStringLiteral("Nazev"), TFieldType::ftString, 20, 0}};
    // This good write gives the failing one below an existing file to preserve.
    WriteTextTable(tmp.file("T.TXT"), s, {{QStringLiteral("staré")}});
    const QByteArray before = ReadAll(tmp.file("T.TXT"));
    try {
        // The first record converts, the second does not, so an error found only while writing
        // could already have changed the file.
        WriteTextTable(tmp.file("T.TXT"), s,
                       {{QStringLiteral("€ a ł jsou v 1250")}, {QStringLiteral("Ω → Ω")}});
        ADD_FAILURE() << "written";
    } catch (const ETextTableError& e) {
        // Each character is listed once, in order of appearance: "Ω → Ω" gives "Ω→". Records in
        // the message count from 1.
        EXPECT_EQ(e.Unconvertible(), QStringLiteral("Ω→"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("záznam 2"))) << e.what();
    }
    EXPECT_EQ(ReadAll(tmp.file("T.TXT")), before);
}

TEST_F(TextTableTest, FileNamesAndTheFixedFormat)
{
    // A .txt or .csv name is kept as given, while no extension, .SCH or .x leads to .TXT. Only the
    // last extension is swapped, so moje.data.csv pairs with moje.data.SCH.
    struct {
        const char* given;
        const char* data;
        const char* schema;
    } names[] = {
        {"/d/Export", "/d/Export.TXT", "/d/Export.SCH"},
        {"/d/Export.SCH", "/d/Export.TXT", "/d/Export.SCH"},
        {"/d/Export.txt", "/d/Export.txt", "/d/Export.SCH"},
        {"/d/Export.x", "/d/Export.TXT", "/d/Export.SCH"},
        {"/d/moje.data.csv", "/d/moje.data.csv", "/d/moje.data.SCH"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(DataFileName(QString::fromUtf8(n.given)), QString::fromUtf8(n.data)) << n.given;
        EXPECT_EQ(SchemaFileName(QString::fromUtf8(n.given)), QString::fromUtf8(n.schema)) << n.given;
    }

    // Exporting to a file chosen as a schema writes the data beside it.
    TTextSchema s;
    s.Varying = false;
    s.Fields = {{QStringLiteral("Kod"), TFieldType::ftString, 5, 0},
                {QStringLiteral("Mnozstvi"), TFieldType::ftFloat, 8, 0},
                {QStringLiteral("Den"), TFieldType::ftDate, 10, 0}};
    WriteTextTable(tmp.file("Pevny.SCH"), s,
                   {{QStringLiteral("AB"), 2.5, QStringLiteral("2024-01-05")}, {QStringLiteral("ČD"), QVariant(), QVariant()}});
    // Widths are 5 + 8 + 10 = 23 characters, with no separators. Text is padded on the right, the
    // number and date on the left, and null fields are all blanks.
    EXPECT_EQ(ReadAll(tmp.file("Pevny.TXT")), QByteArray("AB        2.5  5.1.2024\r\n\xC8" "D                     \r\n"));
    // The fixed format is marked by leaving Filetype out; reading such a schema gives Varying as
    // false.
    EXPECT_FALSE(ReadAll(tmp.file("Pevny.SCH")).contains("Filetype"));
    const TTextTable back = ReadTextTable(tmp.file("Pevny"));
    ASSERT_EQ(back.Rows.size(), 2u);
    EXPECT_FALSE(back.Schema.Varying);
    EXPECT_EQ(back.Rows[0], (QVariantList{QStringLiteral("AB"), 2.5, QStringLiteral("2024-01-05")}));
    EXPECT_EQ(back.Rows[1][0].toString(), QStringLiteral("ČD"));
    EXPECT_TRUE(back.Rows[1][1].isNull());
    // The text has 13 characters for a field of 5. It is refused, not cut.
    EXPECT_THROW(WriteTextTable(tmp.file("Pevny"), s, {{QStringLiteral("PŘÍLIŠ DLOUHÉ"), 1, QVariant()}}),
                 ETextTableError);
    // A limit writes and reads only the first records.
    WriteTextTable(tmp.file("Pevny"), s, {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}}, 2);
    // Read without a limit, so the count of 2 proves the third record was never written.
    EXPECT_EQ(ReadTextTable(tmp.file("Pevny")).Rows.size(), 2u);
    EXPECT_EQ(ReadTextTable(tmp.file("Pevny"), 1).Rows.size(), 1u);
}

TEST_F(TextTableTest, ReadsOlderFilesAndNamesTheLineOfABadValue)
{
    // Hand-written: section in another case, LF line ends, unquoted texts,
    // Boolean words, a short line.
    WriteBytes(tmp.file("STARY.SCH"), "[stary]\nFILETYPE=VARYING\nDelimiter=\"\nSeparator=,\nCharSet=ascii\n"
                                      "Field1=Jmeno,CHAR,10,00,00\nField2=Datum,DATE,11,00,10\nField3=Ok,BOOL,1,0,21\n");
    // The schema found for stary.txt is STARY.SCH, so its name is matched regardless of case.
    // Although it declares ascii, bytes above 0x7F are read as code page 1250: \xE1 is á and \xF8
    // is ř.
    WriteBytes(tmp.file("stary.txt"), "Nov\xE1k,3.1.2024,True\n\"Dvo\xF8\xE1k\",,F\nSvoboda\n");
    const TTextTable t = ReadTextTable(tmp.file("stary.txt"));
    ASSERT_EQ(t.Rows.size(), 3u);
    EXPECT_EQ(t.Rows[0], (QVariantList{QStringLiteral("Novák"), QStringLiteral("2024-01-03"), 1}));
    EXPECT_EQ(t.Rows[1][0].toString(), QStringLiteral("Dvořák"));
    EXPECT_TRUE(t.Rows[1][1].isNull());
    EXPECT_EQ(t.Rows[1][2].toInt(), 0);
    // Fields missing at the end of a short line read as null.
    EXPECT_TRUE(t.Rows[2][1].isNull());

    // 31 February does not exist. The valid first line shows that the message counts lines from 1,
    // and it must also name the field.
    WriteBytes(tmp.file("stary.txt"), "A,1.1.2024,T\nB,31.2.2024,T\n");
    try {
        ReadTextTable(tmp.file("stary.txt"));
        ADD_FAILURE() << "read";
    } catch (const ETextTableError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Řádek 2"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Datum"))) << e.what();
    }
    // A line with more values than fields is an error, unlike a short one.
    WriteBytes(tmp.file("stary.txt"), "A,1.1.2024,T,navic\n");
    EXPECT_THROW(ReadTextTable(tmp.file("stary.txt")), ETextTableError);
    // The only section is not named after the file, so the schema does not describe jiny and
    // reading must throw.
    WriteBytes(tmp.file("jiny.SCH"), "[nekdo]\nField1=A,CHAR,1,0,0\n");
    WriteBytes(tmp.file("jiny.TXT"), "x\n");
    EXPECT_THROW(ReadTextTable(tmp.file("jiny")), ETextTableError);
    EXPECT_THROW(ReadTextTable(tmp.file("chybi")), ETextTableError);
}

} // namespace
