// The reader of the older database files, on files made by the test writer.

#include "data/import/BrixText.h"
#include "data/import/QGBrixData.h"
#include "support/BrixWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <cmath>
#include <iconv.h>

namespace orbela::data {
namespace {

using test::BrixFileWriter;
using test::BrixMemoWriter;
using test::TempDir;

// Writes small data files, reads them back through TBrixData and compares each field type's
// number, text and emptiness with values worked out by hand. A test lays out the bytes with the
// test writer, adds fields whose offsets and sizes must span the record, opens the reader and
// moves to the first record; a field then reads from whatever record is current. Later tests cover
// memo chains, the code page table, and the catalogs and firm lists, which bring their own
// layouts. The function here turns integers into raw bytes, which avoids narrowing errors for
// values above 127.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b)
        out.append(static_cast<char>(x));
    return out;
}

// A closed reader of "T.DAT" in Dir holding one record of the Stored bytes;
// the test adds its field and opens it.
std::unique_ptr<TBrixData> OneRecord(const TempDir& Dir, const QByteArray& Stored)
{
    // The record is exactly as long as Stored, so the fields the test adds must end at that length
    // or Open refuses the file.
    BrixFileWriter w(Stored.size());
    w.Add().Raw(0, Stored);
    w.Save(Dir.file("T.DAT"));
    return std::make_unique<TBrixData>(Dir.path(), "T.DAT", false);
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper only; the
// calling test goes on and records its own failures.
void OpenAtFirst(TBrixData& Reader)
{
    Reader.Open();
    ASSERT_TRUE(Reader.Active()) << Reader.LastError().toStdString();
    Reader.First();
}

// Three records of 20 bytes after the six-byte header make 66 bytes. The stored count, without its
// sign, has to account for exactly that size: a count of 4 would need 86.
TEST(BrixReader, HeaderCountAndFileSizeDecideWhetherTheFileOpens)
{
    struct Case {
        const char* name;
        qint32 storedCount;
        int extraBytes;
        bool opens;
    } cases[] = {
        {"count 3", 3, 0, true},
        {"negative count -3 reads as 3", -3, 0, true},
        {"one byte too many (67 bytes)", -3, 1, false},
        {"one byte too few", 3, -1, false},
        {"count larger than the records", 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        BrixFileWriter w(20);
        for (int i = 0; i < 3; ++i)
            w.Add().A(0, QString("rec%1").arg(i), 20);
        // StoredCount replaces the count in the header while the three records stay, so the count
        // and the size can be set against each other.
        QByteArray bytes = w.StoredCount(c.storedCount).Bytes();
        if (c.extraBytes > 0)
            bytes += QByteArray(c.extraBytes, 'x');
        else
            bytes.chop(-c.extraBytes);
        BrixFileWriter::SaveBytes(dir.file("T.DAT"), bytes);
        TBrixData r(dir.path(), "T.DAT", false);
        r.Fields().Add<TBrixFieldA>(0, "Text", 20);
        r.Open();
        EXPECT_EQ(r.Active(), c.opens);
        if (c.opens) {
            EXPECT_EQ(r.RecordCount(), 3);
            QStringList texts;
            for (r.First(); !r.Eof(); r.Next())
                texts << r.Fields().FindField("TEXT")->AsString();
            EXPECT_EQ(texts, QStringList({"rec0", "rec1", "rec2"}));
        } else {
            EXPECT_EQ(r.LastError(), "Datový soubor je porušen\n" + r.FileName());
        }
    }
}

// A layout that is too short is refused just like one that is too long: 96 + 10 = 106 leaves a
// byte of the record uncovered. So a wrong record description shows at opening and not as shifted
// values.
TEST(BrixReader, TheLayoutMustSpanTheRecordExactly)
{
    struct Case {
        const char* name;
        int lastFieldWidth;  // of the field at 96
        bool opens;
    } cases[] = {
        {"layout ends at 107", 11, true},
        {"layout ends at 106", 10, false},
        {"layout ends at 108", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        BrixFileWriter w(107);
        w.Add();
        w.Save(dir.file("T.DAT"));
        TBrixData r(dir.path(), "T.DAT", false);
        r.Fields().Add<TBrixFieldA>(0, "Head", 96);
        r.Fields().Add<TBrixFieldA>(96, "Tail", c.lastFieldWidth);
        r.Open();
        EXPECT_EQ(r.Active(), c.opens);
    }
}

TEST(BrixReader, OpeningAMissingFileOrAFolderLeavesTheReaderClosed)
{
    TempDir dir;
    TBrixData missing(dir.path(), "NONE.DAT", false);
    missing.Fields().Add<TBrixFieldB>(0, "B");
    missing.Open();
    EXPECT_FALSE(missing.Active());
    EXPECT_EQ(missing.LastError(), "Soubor nenalezen\n" + dir.path() + "/NONE.DAT");

    // The name is found but it is a folder, which gives a different message from a name that is
    // not found.
    ASSERT_TRUE(QDir(dir.path()).mkdir("F.DAT"));
    TBrixData folder(dir.path(), "F.DAT", false);
    folder.Fields().Add<TBrixFieldB>(0, "B");
    folder.Open();
    EXPECT_FALSE(folder.Active());
    EXPECT_EQ(folder.LastError(), "Soubor nelze otevřít\n" + dir.path() + "/F.DAT");
}

// With true as its third argument the reader takes byte 0 of each record as the deletion byte, and
// any field starts after it. Zero means live; here 5 marks the second record as deleted.
TEST(BrixReader, DeletedRecordsAreSkippedAndTheEndComesFromTheFailedRead)
{
    TempDir dir;
    BrixFileWriter w(3);
    w.Add().B(0, 0).A(1, "a", 2);
    w.Add().B(0, 5).A(1, "b", 2);
    w.Add().B(0, 0).A(1, "c", 2);
    w.Save(dir.file("T.DAT"));

    TBrixData r(dir.path(), "T.DAT", true);
    auto* text = r.Fields().Add<TBrixFieldA>(1, "Text", 2);
    OpenAtFirst(r);
    // RecordCount comes from the header and includes the deleted record, so it is no measure of
    // how many steps a walk takes.
    EXPECT_EQ(r.RecordCount(), 3);
    QStringList seen;
    QList<qint64> recNos;
    for (; !r.Eof(); r.Next()) {
        seen << text->AsString();
        recNos << r.RecNo();
    }
    EXPECT_EQ(seen, QStringList({"a", "c"}));
    // RecNo counts the live records from 0: "c" is the third record in the file but has number 1.
    EXPECT_EQ(recNos, QList<qint64>({0, 1}));
    // Two live records are fewer than the count: the walk ended on the read.
    EXPECT_EQ(r.RecNo(), -1);

    // Without a deletion byte every record is live.
    TBrixData all(dir.path(), "T.DAT", false);
    all.Fields().Add<TBrixFieldA>(0, "Whole", 3);
    OpenAtFirst(all);
    int n = 0;
    for (; !all.Eof(); all.Next())
        ++n;
    EXPECT_EQ(n, 3);
}

// The records are 7 bytes long, which divides no power of two, so with read blocks of such a size
// some records lie across two blocks.
TEST(BrixReader, WalkingManyRecordsCrossesTheReadBlocks)
{
    TempDir dir;
    BrixFileWriter w(7);
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        w.Add().B(0, i % 3 == 1 ? 1 : 0).F(1, i, 4);
    w.Save(dir.file("T.DAT"));
    TBrixData r(dir.path(), "T.DAT", true);
    // Nine digits need four bytes, since three hold no more than 8388607. The fields then fill the
    // record: the deletion byte, 1 to 4, and 5 to 6.
    auto* value = r.Fields().Add<TBrixFieldF>(1, "V", 9, 0);
    r.Fields().Add<TBrixFieldA>(5, "Pad", 2);
    OpenAtFirst(r);
    qint64 expected = 0, live = 0;
    for (; !r.Eof(); r.Next()) {
        // Every number that leaves 1 when divided by 3 was written as deleted, so the expected
        // value jumps from 0 to 2 and from 3 to 5.
        if (expected % 3 == 1)
            ++expected;
        ASSERT_EQ(value->AsInteger(), expected);
        ++expected;
        ++live;
    }
    // Of the numbers 0 to 99999, 33333 leave remainder 1, so 66667 records are live.
    EXPECT_EQ(live, count - count / 3);
}

// The digit counts fix the stored size, and the bytes are one signed integer, high byte first,
// divided by a power of ten. With 2 + 2 digits the field has two bytes: 04 D2 is 1234, read as
// 12.34. A value beyond the declared digits, such as 127 in a two-digit field, is still read in
// full.
TEST(BrixReader, FFieldsAreSignedBigEndianWithImpliedDecimals)
{
    struct Case {
        int intDigits, decimals;
        QByteArray stored;
        double value;
    } cases[] = {
        {2, 0, Bytes({0xFF}), -1},
        {2, 2, Bytes({0x04, 0xD2}), 12.34},
        {2, 0, Bytes({0x7F}), 127},
        {5, 0, Bytes({0x80, 0x00, 0x00}), -8388608},
        {18, 0, Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 9223372036854775807.0},
        {18, 0, Bytes({0x80, 0, 0, 0, 0, 0, 0, 0}), -9223372036854775808.0},
        {16, 2, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}), -0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toHex().toStdString());
        TempDir dir;
        auto r = OneRecord(dir, c.stored);
        auto* f = r->Fields().Add<TBrixFieldF>(0, "F", c.intDigits, c.decimals);
        OpenAtFirst(*r);
        EXPECT_EQ(f->Size(), c.stored.size());
        EXPECT_DOUBLE_EQ(f->AsFloat(), c.value);
        EXPECT_EQ(f->IsNotEmpty(), c.value != 0);
    }
}

// The stored decimal is read as the double nearest to it, as an amount typed
// in is: no trace of the scaling is left for a sum to carry.
TEST(BrixReader, FFieldsReadTheNearestDoubleOfTheStoredDecimal)
{
    for (const int stored : {57, 29, 1005, 12345, 7, -57, 99999}) {
        SCOPED_TRACE(stored);
        TempDir dir;
        const quint32 u = quint32(stored);
        // The low three bytes of the two's complement, high byte first: -57 becomes FF FF C7.
        // Three bytes are what 4 + 2 digits need, as 999999 exceeds 32767.
        auto r = OneRecord(dir, Bytes({int((u >> 16) & 0xFF), int((u >> 8) & 0xFF), int(u & 0xFF)}));
        auto* f = r->Fields().Add<TBrixFieldF>(0, "F", 4, 2);
        OpenAtFirst(*r);
        ASSERT_EQ(f->Size(), 3);
        // Compared exactly, because EXPECT_DOUBLE_EQ would let a few last-place units pass.
        // Multiplying 57 by 0.01 gives 0.5700000000000001, while 57 / 100.0 gives the double that
        // 0.57 stands for.
        EXPECT_EQ(f->AsFloat(), stored / 100.0);
    }
}

TEST(BrixReader, FFieldsScaleByEveryDecimalCountAndWriteTheGeneralFormat)
{
    for (int decimals = 0; decimals <= 15; ++decimals) {
        SCOPED_TRACE(decimals);
        TempDir dir;
        auto r = OneRecord(dir, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xCF, 0xC7}));  // -12345
        // The digits add up to 17 in each round, so the field keeps its eight bytes while the
        // decimals go from 0 to 15.
        auto* f = r->Fields().Add<TBrixFieldF>(0, "F", 17 - decimals, decimals);
        OpenAtFirst(*r);
        EXPECT_DOUBLE_EQ(f->AsFloat(), -12345 / std::pow(10.0, decimals));
    }
    TempDir dir;
    auto r = OneRecord(dir, Bytes({0x04, 0xD2}));
    auto* f = r->Fields().Add<TBrixFieldF>(0, "F", 2, 2);
    OpenAtFirst(*r);
    // The text has a decimal comma, whatever separator C++ itself would print.
    EXPECT_EQ(f->AsString(), "12,34");
}

// The expected size is worked out here independently of the reader. For 3 digits, 999 is above 127
// but not above 32767, so two bytes; for 10 digits four bytes end at 2147483647, so five.
TEST(BrixReader, FFieldByteCountsHoldTheLargestNumberOfTheirDigits)
{
    for (int digits = 1; digits <= 18; ++digits) {
        SCOPED_TRACE(digits);
        // The smallest byte count whose signed range holds 10^digits - 1.
        const long double largest = std::pow(10.0L, digits) - 1;
        int bytes = 1;
        while (std::ldexp(1.0L, 8 * bytes - 1) - 1 < largest)
            ++bytes;
        EXPECT_EQ(TBrixFieldF::BytesForDigits(digits), bytes);
    }
}

TEST(BrixReader, BadFFieldsCannotBeCreated)
{
    TBrixData r("/nonexistent", "T.DAT", false);
    // The limits are 1 to 18 digits in total and 0 to 15 decimals. The pairs -1, 3 and 3, -1 both
    // add up to 2, so each part has to be checked as well as the sum.
    const struct {
        int intDigits, decimals;
    } bad[] = {{0, 0}, {19, 0}, {10, 9}, {0, 16}, {2, 16}, {-1, 3}, {3, -1}};
    for (const auto& c : bad) {
        SCOPED_TRACE(QString("%1+%2").arg(c.intDigits).arg(c.decimals).toStdString());
        try {
            r.Fields().Add<TBrixFieldF>(0, "F", c.intDigits, c.decimals);
            ADD_FAILURE() << "created";
        } catch (const EBrixFieldError& e) {
            EXPECT_EQ(e.Message(), "Vadná délka položky F");
        }
    }
    // A field that was refused must not stay in the list, or it would count towards the layout at
    // opening.
    EXPECT_EQ(r.Fields().Count(), 0);
}

// Each half-byte is one digit, high half first. An odd count leaves the last half-byte unused, so
// 12 30 with 3 digits is 123. The text keeps leading zeros, as in 0042, and the number drops them.
TEST(BrixReader, NFieldsReadPackedDigits)
{
    struct Case {
        int digits;
        QByteArray stored;
        QString text;
        double value;
    } cases[] = {
        {3, Bytes({0x12, 0x30}), "123", 123},
        {2, Bytes({0x07}), "07", 7},
        {4, Bytes({0x00, 0x42}), "0042", 42},
        {10, Bytes({0x21, 0x47, 0x48, 0x36, 0x47}), "2147483647", 2147483647.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TempDir dir;
        auto r = OneRecord(dir, c.stored);
        int reports = 0;
        r->SetErrorSink([&](const TBrixFieldError&) { ++reports; });
        auto* f = r->Fields().Add<TBrixFieldN>(0, "N", c.digits);
        OpenAtFirst(*r);
        EXPECT_EQ(f->AsString(), c.text);
        EXPECT_EQ(f->AsFloat(), c.value);
        EXPECT_EQ(reports, 0);
    }
}

// The first byte is the exponent and the top bit of the last byte the sign; the other 39 bits, low
// byte first, follow an implied leading 1. The value is the mantissa times 2^(first byte - 129):
// 82 with 40 at the end is 1.5 x 2 = 3.
TEST(BrixReader, SixByteRealsAreExact)
{
    struct Case {
        QByteArray stored;
        double value;
    } cases[] = {
        {Bytes({0x81, 0, 0, 0, 0, 0}), 1.0},
        {Bytes({0x81, 0, 0, 0, 0, 0x80}), -1.0},
        {Bytes({0x82, 0, 0, 0, 0, 0x40}), 3.0},
        {Bytes({0x80, 0, 0, 0, 0, 0}), 0.5},
        {Bytes({0x00, 0x12, 0x34, 0, 0, 0x80}), 0.0},  // a zero exponent is zero, whatever follows
        {Bytes({0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 2.0 - std::ldexp(1.0, -39)},
        {Bytes({0xFF, 0, 0, 0, 0, 0}), std::ldexp(1.0, 126)},
        {Bytes({0x01, 0, 0, 0, 0, 0}), std::ldexp(1.0, -128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toHex().toStdString());
        TempDir dir;
        auto r = OneRecord(dir, c.stored);
        auto* f = r->Fields().Add<TBrixFieldR>(0, "R");
        OpenAtFirst(*r);
        // Compared exactly, since a double has room for the whole 39-bit fraction and for this
        // exponent range.
        EXPECT_EQ(f->AsFloat(), c.value);
        EXPECT_EQ(f->IsNotEmpty(), c.value != 0);
    }
    TempDir dir;
    auto r = OneRecord(dir, test::Real48(1.0 / 3));
    auto* f = r->Fields().Add<TBrixFieldR>(0, "R");
    OpenAtFirst(*r);
    // Eleven significant digits are written, about what the 39-bit fraction can carry.
    EXPECT_EQ(f->AsString(), "0,33333333333");
}

// A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. A value beyond 64 bits stops
// at the largest integer instead of wrapping round.
TEST(BrixReader, IntegersRoundHalvesToEven)
{
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.75, 3}, {-0.25, 0}, {1e30, 9223372036854775807LL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        auto r = OneRecord(dir, test::Real48(c.value));
        auto* f = r->Fields().Add<TBrixFieldR>(0, "R");
        OpenAtFirst(*r);
        EXPECT_EQ(f->AsInteger(), c.rounded);
    }
}

// The stored number counts days with 1 January of year 1 as day 1; the value counts from
// 30.12.1899, stored as 693594. Before that date the time of day still counts forward, so it is
// not a plain subtraction: 693593.25 is day -1 at a quarter past midnight's start of the day,
// 6:00, and reads as -1.25, not -0.75.
TEST(BrixReader, DatesCountDaysFromYearOneWithThePositiveTimeOfDay)
{
    const struct {
        double dayNumber;
        double value;
        bool notEmpty;
        QString text;
    } cases[] = {
        {693594.5, 0.5, true, "30.12.1899 12:00:00"},
        {693593.25, -1.25, true, "29.12.1899 6:00:00"},
        {693594, 0, false, "30.12.1899"},
        {0, -693594, true, ""},  // before 1 January of year 1: no date text
        {1, -693593, true, "1.1.0001"},
        {693594 + 45366, 45366, true, "15.3.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dayNumber);
        TempDir dir;
        auto r = OneRecord(dir, test::Real48(c.dayNumber));
        auto* f = r->Fields().Add<TBrixFieldD>(0, "D");
        OpenAtFirst(*r);
        EXPECT_EQ(f->AsFloat(), c.value);
        // Emptiness goes by the converted value: 30.12.1899 at midnight counts as empty, while a
        // stored 0 becomes -693594 and does not.
        EXPECT_EQ(f->IsNotEmpty(), c.notEmpty);
        EXPECT_EQ(f->AsString(), c.text);
    }
}

// Any byte other than 0 is true in the text, but AsFloat gives the stored byte itself, here 7, and
// not 1.
TEST(BrixReader, LogicalBytes)
{
    TempDir dir;
    auto r = OneRecord(dir, Bytes({0, 7}));
    auto* no = r->Fields().Add<TBrixFieldB>(0, "No");
    auto* yes = r->Fields().Add<TBrixFieldB>(1, "Yes");
    OpenAtFirst(*r);
    EXPECT_EQ(no->AsString(), "False");
    EXPECT_FALSE(no->IsNotEmpty());
    EXPECT_EQ(yes->AsString(), "True");
    EXPECT_EQ(yes->AsFloat(), 7);
}

TEST(BrixReader, CodePage852BytesBecomeTheirCodePage1250Bytes)
{
    // The table covers the upper half of the code page only, so a byte is looked up at its value
    // less 0x80.
    const TDosToWinTable& t = DosToWinTable();
    EXPECT_EQ(t[0xA5 - 0x80], 0xB9);  // a with ogonek
    EXPECT_EQ(t[0x9F - 0x80], 0xE8);  // c with caron
    EXPECT_EQ(t[0xC4 - 0x80], 0xA4);  // box line
    EXPECT_EQ(t[0xAA - 0x80], 0xA0);  // not sign

    // Every entry: the same character in code page 1250 by iconv, 0xA4 where
    // code page 1250 has none, and the three entries of the older programs.
    iconv_t cd = iconv_open("CP1250", "CP852");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        char in = static_cast<char>(b), out[4] = {};
        char* pin = &in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // The call without buffers puts the converter back into its initial state, so a byte that
        // failed cannot affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv moves the pointers and lowers the counts it is given, which is why they are set up
        // afresh for each byte.
        const bool converted = iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1);
        int expected = converted ? static_cast<unsigned char>(out[0]) : 0xA4;
        // These three override iconv on purpose. For 0xFF, the no-break space, it would give 0xA0,
        // but the table has an ordinary space.
        if (b == 0xAA)
            expected = 0xA0;
        else if (b == 0xFA)
            expected = 0xB7;
        else if (b == 0xFF)
            expected = 0x20;
        EXPECT_EQ(t[b - 0x80], expected);
    }
    iconv_close(cd);
}

// The width limits a text that has no zero byte; otherwise the text ends at the first one. Spaces
// before the zeros belong to the text, so "ab" with two spaces keeps them. In the padded scrambled
// case the zeros went through Scrambled with the letters, and the text must still end where they
// begin.
TEST(BrixReader, TextsEndAtTheirFirstZeroByteAndComeBackInUnicode)
{
    // Twenty characters, one byte each in code page 852, so the text fills its field without an
    // end mark.
    const QString czech = QStringLiteral("Příliš žluťoučký kůň");
    struct Case {
        const char* name;
        QByteArray stored;
        int width;
        bool coded;
        QString text;
    } cases[] = {
        {"plain", test::Cp852(czech), 20, false, czech},
        {"padded with zeros", test::Cp852("ab  ") + QByteArray(4, '\0'), 8, false, "ab  "},
        {"full width", QByteArray("abcdefgh"), 8, false, "abcdefgh"},
        {"box characters", Bytes({0xC4, 0xB3, 0x41}), 3, false, QString::fromUtf8("¤¤A")},
        {"scrambled", test::Scrambled(test::Cp852(czech)), 20, true, czech},
        {"scrambled, padded", test::Scrambled(QByteArray("tajne\0\0\0", 8)), 8, true, "tajne"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto r = OneRecord(dir, c.stored);
        auto* f = r->Fields().Add<TBrixFieldA>(0, "A", c.width, c.coded);
        OpenAtFirst(*r);
        EXPECT_EQ(f->AsString(), c.text);
    }
    TempDir dir;
    auto r = OneRecord(dir, QByteArray(" \tab\x01 ", 6));
    auto* f = r->Fields().Add<TBrixFieldA>(0, "A", 6);
    OpenAtFirst(*r);
    // Trimming takes off the tab and the 0x01 byte as well as the spaces at both ends, leaving two
    // of the six characters.
    EXPECT_EQ(f->AsTrimmedString(), "ab");
    EXPECT_TRUE(f->IsNotEmpty());
}

// The count covers the whole text over all its pieces: AB and CDE are stored with count 5, and the
// reader follows the link after two characters to get the other three.
TEST(BrixReader, MemoTextsFollowTheirLinks)
{
    TempDir dir;
    BrixMemoWriter memo;
    const qint32 linked = memo.Add(QList<QString>{"AB", "CDE"});
    // Scrambled and split at once: the field has to be created as coded too, and the characters
    // must come out right on both sides of the link.
    const qint32 coded = memo.Add(QList<QString>{"Účet ", "č. 5"}, true);
    memo.Save(dir.file("T.TAT"));
    // The linked text as stored: count 5, A, B, a zero byte and three link bytes.
    EXPECT_EQ(memo.Bytes().mid(linked, 8), Bytes({5, 0, 'A', 'B', 0, 2, 0, 0}));
    EXPECT_EQ(memo.Bytes().mid(0x200, 3), QByteArray("CDE"));

    BrixFileWriter w(12);
    // Three positions of four bytes make the 12-byte record. Position 0 stands for no memo, so the
    // third field is empty and reads nothing from the memo file.
    w.Add().M(0, linked).M(4, coded).M(8, 0);
    w.Save(dir.file("T.DAT"));
    TBrixData r(dir.path(), "T.DAT", false);
    auto* a = r.Fields().Add<TBrixFieldT>(0, "A");
    auto* b = r.Fields().Add<TBrixFieldT>(4, "B", true);
    auto* none = r.Fields().Add<TBrixFieldT>(8, "None");
    OpenAtFirst(r);
    EXPECT_EQ(r.MemoFileName(), dir.path() + "/T.TAT");
    EXPECT_EQ(a->AsString(), "ABCDE");
    // As a number, a memo field gives the position held in the record, not anything from the text.
    EXPECT_EQ(a->AsFloat(), linked);
    EXPECT_EQ(b->AsString(), "Účet č. 5");
    EXPECT_EQ(none->AsString(), "");
    EXPECT_FALSE(none->IsNotEmpty());
}

// The first character of the extension becomes T and the rest is filled with zeros to three
// characters: D gives T00, DA gives TA0. A name without an extension just gets ".T".
TEST(BrixReader, MemoFileNamesFollowTheDataFileName)
{
    const struct {
        const char* data;
        const char* memo;
    } cases[] = {{"FIRMY.000", "FIRMY.T00"}, {"X.DAT", "X.TAT"}, {"X", "X.T"}, {"X.D", "X.T00"}, {"X.DA", "X.TA0"}};
    for (const auto& c : cases)
        EXPECT_EQ(TBrixData::MemoNameOf(c.data), c.memo) << c.data;
}

// An entry is found by its exact name, and its two-digit number decides which folder it belongs
// to. In these entries 09 and 99 lead to dataprg under the installation, 12 to the third folder
// passed in, and 01 and 20 to the second.
TEST(BrixReader, CatalogsLocateEntriesAndPlaceTheirFolders)
{
    TempDir dir;
    BrixFileWriter w(107);
    const struct {
        const char* file;
        const char* ar;
    } entries[] = {{"CFG", "09"}, {"PRG", "99"}, {"SRV", "12"}, {"SRV2", "1x"}, {"FAKT", "01"}, {"DENIK", "20"}};
    for (const auto& e : entries) {
        // The two spaces after the name have to be ignored by Locate. With the packed byte at 16
        // the fields fill the record: 0 to 7, 8 to 15, 16, 17 to 95 and 96 to 106.
        auto& rec = w.Add().A(0, "UCTO", 8).A(8, QString(e.file) + "  ", 8).A(17, "C:\\UCTO\\X.DAT", 79).A(96, "lbl", 11);
        // Packs two digits into a byte, so "12" becomes 0x12. "1x" is written as 0x1A, whose
        // second half is no digit; that entry must still be placed like SRV.
        rec.Raw(16, e.ar == QString("1x") ? Bytes({0x1A}) : Bytes({(e.ar[0] - '0') << 4 | (e.ar[1] - '0')}));
    }
    w.Save(dir.file("s.cat"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("dataprg"));

    TOrbela5xCatalog cat(dir.path());
    EXPECT_EQ(cat.FileName(), dir.path() + "/s.cat");
    cat.Open();
    ASSERT_TRUE(cat.Active());
    // Names must agree in full and in case, unlike file names on disk, so neither a lower-case
    // name nor a beginning is enough.
    EXPECT_FALSE(cat.Locate("fakt"));  // case matters
    EXPECT_FALSE(cat.Locate("FAK"));
    const struct {
        const char* file;
        QString folder;
    } placed[] = {{"CFG", dir.path() + "/dataprg"}, {"PRG", dir.path() + "/dataprg"}, {"SRV", "/srv/firma"},
                  {"SRV2", "/srv/firma"}, {"FAKT", "/data/firma"}, {"DENIK", "/data/firma"}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(cat.Locate(p.file));
        EXPECT_EQ(cat.NazevSouboru->AsTrimmedString(), p.file);
        EXPECT_EQ(cat.EntryFolder(dir.path(), "/data/firma", "/srv/firma"), p.folder);
    }
}

// The byte at 16 decides the folder, and from the stored DOS path the file name is kept. Here 1
// leads to the address folder, 2 to the firm's folder within it, 3 to the installation and 7 to
// the firm's folder in the installation.
TEST(BrixReader, RofaCatalogsPlaceTheirFilesByArea)
{
    TempDir dir;
    BrixFileWriter w(107);
    const struct {
        const char* file;
        int ar;
        const char* path;
    } entries[] = {{"ADR01", 0x01, "C:\\ROFA99\\ADR01  "}, {"ADRESY", 0x01, "C:\\ROFA99\\ADR01\\ADRESY.DAT"},
                   {"FAKT", 0x02, "C:\\ROFA99\\ADR01\\FIRMA1\\FAKT.DAT"}, {"PARAM", 0x03, "PARAM.DAT"},
                   {"SKLAD", 0x07, "C:\\ROFA99\\FIRMA1\\SKLAD.DAT"}};
    for (const auto& e : entries)
        w.Add().A(8, e.file, 8).Raw(16, Bytes({e.ar})).A(17, e.path, 79);
    w.Save(dir.file("ROFA99.CAT"));
    // The firm's folder exists twice under different spellings, so the expected paths show both
    // which parent was used and that the name on disk was taken.
    QDir(dir.path()).mkpath("adr01/firma1");
    QDir(dir.path()).mkpath("Firma1");
    // The one target file that exists: its path comes back as spelled on disk, fakt.dat, while the
    // others keep the catalog's spelling.
    BrixFileWriter::SaveBytes(dir.file("adr01/firma1/fakt.dat"), "");

    TRofaCatalog cat(dir.path(), 99);
    EXPECT_EQ(cat.Version(), 99);
    cat.Open();
    ASSERT_TRUE(cat.Active());
    // Gives the path as stored, without its trailing spaces; it is still a DOS path and not yet
    // mapped to a folder here.
    EXPECT_EQ(cat.Adr01Folder(), "C:\\ROFA99\\ADR01");
    const QString adr01 = dir.path() + "/adr01";
    const struct {
        const char* file;
        QString path;
    } placed[] = {{"ADRESY", adr01 + "/ADRESY.DAT"}, {"FAKT", adr01 + "/firma1/fakt.dat"},
                  {"PARAM", dir.path() + "/PARAM.DAT"}, {"SKLAD", dir.path() + "/Firma1/SKLAD.DAT"}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(cat.Locate(p.file));
        EXPECT_EQ(cat.EntryPath(dir.path(), adr01, "FIRMA1"), p.path);
    }
    // The reader still stands on SKLAD, whose path includes the firm's folder. A firm named ".."
    // would lead out of the installation, so no path is given.
    EXPECT_EQ(cat.EntryPath(dir.path(), adr01, ".."), "");

    // The version is part of the file name, and no ROFA98.CAT was written. That is an ordinary
    // closed reader, unlike version 97, which the constructor rejects.
    TRofaCatalog none(dir.path(), 98);
    none.Open();
    EXPECT_FALSE(none.Active());
    EXPECT_EQ(none.Adr01Folder(), "");
}

TEST(BrixReader, FirmListsOfBothPrograms)
{
    TempDir dir;
    BrixFileWriter dos(72);
    // The known fields end at byte 52 while the record has 72 bytes; the class's own layout has to
    // account for the remainder, or Open would refuse the file.
    dos.Add().A(0, "FIRMA1", 8).N(8, "24").A(9, "Účetní s.r.o.", 30).B(39, 1).A(40, "heslo", 12, true).B(52, 0);
    dos.Add().A(0, "DRUHA", 8).N(8, "99").A(9, "Druhá", 30);
    dos.Save(dir.file("firmy.000"));
    TOrbelaFirmy firmy(dir.path());
    OpenAtFirst(firmy);
    EXPECT_EQ(firmy.Adresar->AsTrimmedString(), "FIRMA1");
    EXPECT_EQ(firmy.Rok->AsString(), "24");
    EXPECT_EQ(firmy.Nazev->AsTrimmedString(), "Účetní s.r.o.");
    EXPECT_TRUE(firmy.Vyb->IsNotEmpty());
    EXPECT_EQ(firmy.Heslo->AsString(), "heslo");
    EXPECT_FALSE(firmy.PrevzitPS->IsNotEmpty());
    // The lookup finds the accented name too and returns the very same field object as the member.
    EXPECT_EQ(firmy.Fields().FindField("název"), firmy.Nazev);
    firmy.Next();
    EXPECT_EQ(firmy.Nazev->AsTrimmedString(), "Druhá");
    firmy.Next();
    EXPECT_TRUE(firmy.Eof());

    // Both lists now lie in one folder under names that differ in case only. Their records are 72
    // and 38 bytes long, so a reader that took the wrong file would not open.
    BrixFileWriter plain(38);
    plain.Add().A(0, "F3", 8).A(8, "Třetí", 30);
    plain.Save(dir.file("Firmy.000"));
    TRofaFirmy rofaList(dir.path(), false);
    OpenAtFirst(rofaList);
    EXPECT_EQ(rofaList.Firma->AsTrimmedString(), "Třetí");
}

TEST(BrixReader, AssertionsOfTheReader)
{
    try {
        TRofaCatalog cat("/nonexistent", 97);
        ADD_FAILURE() << "created";
    } catch (const EBrixAssertion& e) {
        EXPECT_EQ(e.Text(), "Neznama verze programu Rofa");
        EXPECT_EQ(EBrixAssertion::Unit(), "QGBrixData");
    }

    TempDir dir;
    auto r = OneRecord(dir, Bytes({1, 2}));
    r->Fields().Add<TBrixFieldB>(0, "B");
    // The list owns the field, and the pointer kept here stays usable as long as the reader lives.
    // Its type is the base class itself, which has no size or conversion of its own.
    TBrixField* base = r->Fields().Add(std::make_unique<TBrixField>(*r, 1, "Base"));
    // A field without a type cannot be measured: the reader does not open.
    r->Open();
    EXPECT_FALSE(r->Active());
    // Called directly, each of these lets the assertion through to the caller, so a field class
    // that forgets to define one is noticed at first use.
    for (const auto& call : std::initializer_list<std::function<void()>>{[&] { base->AsFloat(); }, [&] { base->AsString(); },
                             [&] { base->Size(); }, [&] { base->IsNotEmpty(); }, [&] { base->AsInteger(); }}) {
        try {
            call();
            ADD_FAILURE() << "no assertion";
        } catch (const EBrixAssertion& e) {
            EXPECT_EQ(e.Text(), "Volani abstraktni metody TBrixField");
        }
    }
}

} // namespace
} // namespace orbela::data
