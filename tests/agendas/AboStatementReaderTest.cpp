// Reading the statement files a bank delivers: what each field becomes, and
// every way a file that is not a readable statement is refused whole.

#include "agendas/AboStatement.h"
#include "AboWriter.h"
#include "lib/utils/DateUtils.h"
#include "support/TempDir.h"

#include "lib/utils/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

using namespace orbela;
using namespace orbela::agendas;
using orbela::test::TAboWriter;
using orbela::test::TAboWriterItem;

namespace {

class AboStatementReader : public ::testing::Test {
protected:
    // A member of the fixture, so the override is constructed anew before each test body and lives
    // until that test ends.
    lib::TClockOverride clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0))};
};

TAboStatement Read(const QByteArray& bytes)
{
    const TAboReadResult r = ReadAboStatement(bytes, QStringLiteral("vypis.gpc"));
    EXPECT_TRUE(r.Statement.has_value()) << r.Error.toStdString();
    // After a refusal the caller gets an empty statement instead of reading an optional without a
    // value; the ASSERT on Items.size() in the tests then stops before an index is used.
    return r.Statement.value_or(TAboStatement{});
}

QString Refusal(const QByteArray& bytes)
{
    const TAboReadResult r = ReadAboStatement(bytes, QStringLiteral("vypis.gpc"));
    EXPECT_FALSE(r.Statement.has_value());
    return r.Error;
}

} // namespace

TEST_F(AboStatementReader, TheBanksFileGivesTheStatementAndItsItems)
{
    QFile f(QStringLiteral(ORBELA_FIXTURES_DIR "/abo/vypis-005.gpc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TAboStatement st = Read(f.readAll());
    EXPECT_EQ(st.Ucet, "0000190000000123");
    EXPECT_EQ(st.Cislo, "005");
    EXPECT_EQ(st.Datum, QDate(2026, 3, 10));
    ASSERT_EQ(st.Items.size(), 2u);
    const TAboItem& credit = st.Items[0];
    EXPECT_EQ(credit.Line, 2);
    EXPECT_EQ(credit.BaUcet, "1234567899");
    EXPECT_EQ(credit.Castka, 150000);
    EXPECT_EQ(credit.SmerPlatby, "P");
    EXPECT_EQ(credit.VarSym, "2026001");
    EXPECT_EQ(credit.KodBanky, "0800");
    EXPECT_EQ(credit.KonSym, "0308");
    EXPECT_EQ(credit.SpecSym, "");
    EXPECT_EQ(credit.Nazev, QStringLiteral("Odběratel a.s.")); // code page 1250, fields after it in place
    EXPECT_EQ(credit.MenaCizi, QStringLiteral("Kč"));
    EXPECT_TRUE(credit.DatumSpl.isNull());
    EXPECT_TRUE(credit.DatumOdepsani.isNull());
    const TAboItem& debit = st.Items[1];
    EXPECT_EQ(debit.BaUcet, "123");
    EXPECT_EQ(debit.Castka, 50000);
    EXPECT_EQ(debit.SmerPlatby, "V");
    EXPECT_EQ(debit.VarSym, "77");
    EXPECT_EQ(debit.SpecSym, "12");
    EXPECT_EQ(debit.DatumSpl, QDate(2026, 3, 15));
    EXPECT_EQ(debit.DatumOdepsani, QDate(2026, 3, 9));
}

TEST_F(AboStatementReader, FieldsOfItems)
{
    // Fields not named in a row keep the defaults of TAboWriterItem, which lead to P and Kč, as
    // the rows show for the field they leave out. The currency is expected without its leading
    // zero: 0978 becomes 978.
    const struct {
        const char* what;
        TAboWriterItem item;
        const char* smer;
        const char* mena;
    } cases[] = {
        {"code 4 is income", {.Kod = '4'}, "P", "Kč"},
        {"code 5 is expense", {.Kod = '5'}, "V", "Kč"},
        {"code 1 is expense", {.Kod = '1'}, "V", "Kč"},
        {"euro", {.Mena = QStringLiteral("0978")}, "P", "978"},
        {"dollar", {.Mena = QStringLiteral("0840")}, "P", "840"},
    };
    for (const auto& c : cases) {
        TAboWriter w;
        w.Items = {c.item};
        const TAboStatement st = Read(w.Bytes());
        ASSERT_EQ(st.Items.size(), 1u) << c.what;
        EXPECT_EQ(st.Items[0].SmerPlatby, QString::fromUtf8(c.smer)) << c.what;
        EXPECT_EQ(st.Items[0].MenaCizi, QString::fromUtf8(c.mena)) << c.what;
    }
}

TEST_F(AboStatementReader, DebitDatesBelongToTheItemJustBefore)
{
    TAboWriter w;
    // A value in Odepsano adds a debit line after its item. The first item's 090326 must become 9
    // March 2026 and must not carry over to the second item, which has no such line.
    w.Items = {{.Castka = 1, .Odepsano = QStringLiteral("090326")}, {.Castka = 2}, {.Castka = 3, .Odepsano = QStringLiteral("000000")},
               {.Castka = 4}};
    const TAboStatement st = Read(w.Bytes());
    ASSERT_EQ(st.Items.size(), 4u);
    EXPECT_EQ(st.Items[0].DatumOdepsani, QDate(2026, 3, 9));
    EXPECT_TRUE(st.Items[1].DatumOdepsani.isNull()) << "a 075 followed by another 075";
    EXPECT_TRUE(st.Items[2].DatumOdepsani.isNull()) << "000000 is no date";
    EXPECT_TRUE(st.Items[3].DatumOdepsani.isNull()) << "the last line of the file";
}

TEST_F(AboStatementReader, LineEndsAndTheEndOfFileMark)
{
    TAboWriter w;
    // The debit date stands on the last line of the file, so checking it below shows that a last
    // line without a line end is read too.
    w.Items = {{.Castka = 1}, {.Castka = 2, .Odepsano = QStringLiteral("090326")}};
    const QByteArray crlf = w.Bytes();
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QByteArray noFinal = crlf;
    noFinal.chop(2);
    // The end mark is accepted at the very end of the file, after either kind of line end; inside
    // a line it is refused as a control character, as the table of refusals shows.
    for (const QByteArray& bytes : {crlf, lf, cr, noFinal, crlf + "\x1A", lf + "\x1A"}) {
        const TAboStatement st = Read(bytes);
        ASSERT_EQ(st.Items.size(), 2u);
        EXPECT_EQ(st.Items[1].DatumOdepsani, QDate(2026, 3, 9));
    }
    // Lines of other kinds are passed over.
    const TAboStatement st = Read(w.Header() + "\r\n\r\n078 nějaký jiný řádek\r\n" + w.Item({}) + "\r\n");
    // The blank lines and the 078 line sit between the header and the item, so they may neither
    // end the statement nor count as items.
    EXPECT_EQ(st.Items.size(), 1u);
}

TEST_F(AboStatementReader, RefusesWhatIsNoReadableStatement)
{
    TAboWriter w;
    w.Items = {{}};
    const QByteArray header = w.Header();
    const QByteArray item = w.Item({});
    // pos counts from 1 within the line, and as many bytes are replaced as text has, so the fields
    // behind keep their places. with(header, 109, "000000") overwrites the bytes at indexes 108 to
    // 113. line is a copy, so header and item stay valid for the next row.
    auto with = [](QByteArray line, int pos, const QByteArray& text) { return line.replace(pos - 1, text.size(), text); };
    const QString line2 = QStringLiteral("Soubor není platný výpis z účtu: řádek 2, %1.");
    const QString line1 = QStringLiteral("Soubor není platný výpis z účtu: řádek 1, %1.");
    // The short lines lack a single byte of a date: the header's date ends at position 114 and an
    // item's due date at 128, so left(113) and left(127) lose the last digit. 310226 is well
    // formed, but no such day exists. The overlong line is refused with a message that names the
    // file, not a line.
    const struct {
        const char* what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"empty file", "", QStringLiteral("Soubor neobsahuje výpis z účtu")},
        {"only the end mark", "\x1A", QStringLiteral("Soubor neobsahuje výpis z účtu")},
        {"an item first", item + "\r\n",
         QStringLiteral("Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o výpis z účtu přijatý z banky")},
        {"short header", header.left(113) + "\r\n", line1.arg("krátký řádek")},
        {"header without a date", with(header, 109, "000000") + "\r\n", line1.arg("chybné datum 000000")},
        {"header with 31 February", with(header, 109, "310226") + "\r\n", line1.arg("chybné datum 310226")},
        {"account with letters", with(header, 10, "AB") + "\r\n", line1.arg("číslo účtu není číslo")},
        {"short item", header + "\r\n" + item.left(127) + "\r\n", line2.arg("krátký řádek")},
        {"amount with a blank", header + "\r\n" + with(item, 55, " ") + "\r\n", line2.arg("částka není číslo")},
        {"amount with a sign", header + "\r\n" + with(item, 49, "-") + "\r\n", line2.arg("částka není číslo")},
        {"due date 32.1.", header + "\r\n" + with(item, 123, "320126") + "\r\n", line2.arg("chybné datum 320126")},
        {"unknown currency", header + "\r\n" + with(item, 119, "EUR ") + "\r\n", line2.arg("neznámý kód měny EUR ")},
        {"unknown accounting code", header + "\r\n" + with(item, 61, "3") + "\r\n", line2.arg("neznámý kód účtování 3")},
        {"variable symbol with letters", header + "\r\n" + with(item, 62, "X") + "\r\n",
         line2.arg("variabilní symbol není číslo")},
        {"a second header", header + "\r\n" + header + "\r\n", line2.arg("druhá hlavička výpisu")},
        {"short debit line", header + "\r\n" + item + "\r\n076  090326\r\n",
         QStringLiteral("Soubor není platný výpis z účtu: řádek 3, krátký řádek.")},
        {"NUL byte", header + "\r\n" + with(item, 100, QByteArray(1, '\0')) + "\r\n", line2.arg("řídicí znak 0x00")},
        {"tab", header + "\r\n" + with(item, 100, "\t") + "\r\n", line2.arg("řídicí znak 0x09")},
        {"end mark inside", header + "\x1A\r\n" + item + "\r\n", line1.arg("řídicí znak 0x1A")},
        {"byte undefined in 1250", header + "\r\n" + with(item, 100, "\x98") + "\r\n", line2.arg("nepovolený znak")},
        {"line over 1000 bytes", header + QByteArray(1000, ' ') + "\r\n",
         QStringLiteral("Soubor vypis.gpc je příliš velký nebo nemá strukturu výpisu z účtu.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.bytes), c.error) << c.what;
}

TEST_F(AboStatementReader, FilesOnDisk)
{
    test::TempDir tmp;
    const QString big = tmp.file(QStringLiteral("velky.gpc"));
    {
        // The inner block closes f before the reader opens the same path.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kAboMaxFileBytes + 1));
    }
    EXPECT_EQ(ReadAboStatementFile(big).Error,
              QStringLiteral("Soubor velky.gpc je příliš velký nebo nemá strukturu výpisu z účtu."));
    EXPECT_FALSE(ReadAboStatementFile(tmp.path()).Statement) << "a folder";
    EXPECT_FALSE(ReadAboStatementFile(tmp.file(QStringLiteral("chybi.gpc"))).Statement);
    EXPECT_TRUE(ReadAboStatementFile(QStringLiteral(ORBELA_FIXTURES_DIR "/abo/vypis-005.gpc")).Statement);
}

TEST_F(AboStatementReader, MutatedFilesAreReadWholeOrRefusedNamingALine)
{
    TAboWriter w;
    // One plain item, one with a debit line and one with accented letters, so the edits can hit
    // each kind of line.
    w.Items = {{}, {.Kod = '1', .Odepsano = QStringLiteral("090326")}, {.Nazev = QStringLiteral("Žluťoučký kůň")}};
    const QByteArray valid = w.Bytes();
    // The seed differs between runs and is printed with a failure. To repeat one, put the printed
    // number in place of std::random_device{}(); the rounds share one generator, so those before
    // the failing round have to run as well.
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The modulus cannot become 0: four edits remove at most 160 bytes, and the three
            // items alone take more than that.
            const int pos = int(rng() % unsigned(bytes.size()));
            switch (rng() % 3) {
            case 0: bytes[pos] = char(rng() % 256); break;
            case 1: bytes.remove(pos, 1 + int(rng() % 40)); break;
            default: bytes.insert(pos, QByteArray(1 + int(rng() % 3), char(rng() % 256))); break;
            }
        }
        const TAboReadResult r = ReadAboStatement(bytes, QStringLiteral("vypis.gpc"));
        // Either outcome is allowed, as an edit may fall inside a name and leave a readable file.
        // What is ruled out is a statement without a date, a negative amount or a refusal without
        // a message.
        if (r.Statement) {
            EXPECT_FALSE(r.Statement->Datum.isNull()) << "seed " << seed;
            for (const TAboItem& i : r.Statement->Items)
                EXPECT_GE(i.Castka, 0) << "seed " << seed;
        } else {
            EXPECT_FALSE(r.Error.isEmpty()) << "seed " << seed;
        }
    }
}

TEST_F(AboStatementReader, AccountsOfTheSeries)
{
    // The first six digits are the prefix and the last ten the number. "0000190000000123" splits
    // into 19 and 123 and matches; "0000000000019123" splits into 0 and 19123 and does not, though
    // its digits read the same once the dash is dropped. A stored account without a dash matches a
    // prefix of zeros.
    const struct {
        const char* file;
        const char* stored;
        bool same;
    } cases[] = {
        {"0000000000019123", "19-123", false},       // that is account 19123
        {"0000190000000123", "19-123", true},        // the form banks write
        {"0000002000145399", "2000145399", true},
        {"0000192000145399", "19-2000145399", true},
        {"0000002000145399", "19-2000145399", false},
        {"0000000000000123", "19-123", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboAccountMatches(QString::fromLatin1(c.file), QString::fromLatin1(c.stored)), c.same)
            << c.file << " " << c.stored;
    // The leading zeros go, but those between prefix and number stay: without a dash they are what
    // keeps 19 and 123 apart.
    EXPECT_EQ(AboAccountText("0000190000000123"), "190000000123");
}
