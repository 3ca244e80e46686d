// Damaged and hostile files: each leaves the reader closed, or raises the
// reader's own error, without crashing, looping or allocating without bound.

#include "data/import/QGBrixData.h"
#include "support/BrixWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace orbela::data {
namespace {

using test::BrixFileWriter;
using test::BrixMemoWriter;
using test::LittleEndian;
using test::TempDir;

// Builds broken data files, layouts and memo chains byte by byte and pins how the reader refuses
// each kind. A bad header or layout is found in Open, which does not throw but leaves the reader
// inactive with LastError filled. Memo damage shows only when the memo field is read, as an
// EInOutError, while bad digits go to the error sink and the value becomes 0. The function here
// makes the six bytes before the records, count in four and record length in two, low byte first,
// so a test can append records that agree with them or not.
QByteArray Header(qint32 Count, int Length) { return LittleEndian(Count, 4) + LittleEndian(Length, 2); }

// Several cases are built so that a single check has to refuse them. With offset -1 and width 21
// the field ends at 20, the record length, so comparing the ends alone would not notice the
// negative offset.
TEST(BrixHostile, DamagedHeadersAndLayoutsLeaveTheReaderClosed)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(TBrixData&)> layout;
    };
    const auto text = [](qint64 Offset, qint64 Width) {
        return [=](TBrixData& r) { r.Fields().Add<TBrixFieldA>(Offset, "A", Width); };
    };
    // 65538 records of 65535 bytes: 6 + count x length wraps to 65540 in 32 bits.
    const QByteArray wraps = Header(65538, 65535) + QByteArray(65534, '\0');
    // The first count has no positive counterpart in 32 bits, and 2^31 x 20 is a multiple of 2^32,
    // so with a 32-bit size the bare six-byte header would seem complete. Width 70000 over a
    // record of 4464 bytes tries the same with 16 bits: 70000 - 65536 = 4464.
    const Case cases[] = {
        {"count -2147483648", Header(std::numeric_limits<qint32>::min(), 20), text(0, 20)},
        {"count -2147483648 with records", Header(std::numeric_limits<qint32>::min(), 1) + QByteArray(4096, '\0'),
         text(0, 1)},
        {"count x length beyond 32 bits", wraps, text(0, 65535)},
        {"one byte too many", Header(2, 20) + QByteArray(41, 'x'), text(0, 20)},
        {"one byte too few", Header(2, 20) + QByteArray(39, 'x'), text(0, 20)},
        {"record length 0", Header(1000000, 0), [](TBrixData&) {}},
        {"record length 0 with a field", Header(5, 0), text(0, 1)},
        {"short header", QByteArray("\x01\x00\x00", 3), text(0, 1)},
        {"empty file", QByteArray(), text(0, 1)},
        {"negative offset", Header(1, 20) + QByteArray(20, 'x'), text(-1, 21)},
        {"zero size", Header(1, 20) + QByteArray(20, 'x'),
         [](TBrixData& r) {
             // This field covers the whole record, so the span is right and the zero size of the
             // second field is the reason left for refusing the layout.
             r.Fields().Add<TBrixFieldA>(0, "A", 20);
             r.Fields().Add<TBrixFieldA>(5, "Z", 0);
         }},
        {"negative size", Header(1, 20) + QByteArray(20, 'x'), text(0, -20)},
        {"N of no digits", Header(1, 20) + QByteArray(20, 'x'),
         [](TBrixData& r) {
             // The full-width text field again makes the span fit, which leaves the packed number
             // of 0 digits to be refused.
             r.Fields().Add<TBrixFieldA>(0, "A", 20);
             r.Fields().Add<TBrixFieldN>(3, "N", 0);
         }},
        {"width 70000", Header(1, 4464) + QByteArray(4464, 'x'), text(0, 70000)},
        {"width 2^31", Header(1, 20) + QByteArray(20, 'x'), text(0, qint64(1) << 31)},
        {"offset beyond 16 bits", Header(1, 20) + QByteArray(20, 'x'), text(65530, 10)},
        {"memo file missing", Header(1, 4) + QByteArray(4, 'x'),
         [](TBrixData& r) { r.Fields().Add<TBrixFieldT>(0, "M"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        BrixFileWriter::SaveBytes(dir.file("T.DAT"), c.file);
        TBrixData r(dir.path(), "T.DAT", false);
        c.layout(r);
        r.Open();
        EXPECT_FALSE(r.Active());
        EXPECT_FALSE(r.LastError().isEmpty());
        // Moving about in a closed reader has to be harmless: a caller that loops until Eof stops
        // at once.
        r.First();
        r.Next();
        EXPECT_TRUE(r.Eof());
    }
}

// A memo is a two-byte count and then its text. A zero byte in the text begins a four-byte link,
// low byte first, to the place where the text goes on; a position such as 0x200 has a zero low
// byte, which doubles as the mark.
TEST(BrixHostile, DamagedMemosRaiseTheReadError)
{
    struct Case {
        const char* name;
        std::function<qint32(BrixMemoWriter&)> make;  // the position the record holds
    };
    const Case cases[] = {
        {"link to itself",
         [](BrixMemoWriter& m) {
             // The count promises 5 characters but only A and B come before the link, so the
             // reader has to follow it, back onto the memo's own count bytes.
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(5, 2) + "AB" + LittleEndian(at, 4));
             return at;
         }},
        {"link back into the text",
         [](BrixMemoWriter& m) {
             // The two pieces form a ring. Each round yields some bytes (the count 500 read as F4
             // 01, then A B, then C D), so a check for progress alone would let it run until 500
             // characters were gathered.
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(500, 2) + "AB" + LittleEndian(at + 256, 4));
             m.Put(at + 256, QByteArray("CD") + LittleEndian(at, 4));
             return at;
         }},
        {"link outside the file",
         [](BrixMemoWriter& m) {
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(5, 2) + "AB" + LittleEndian(0x100000, 4));
             return at;
         }},
        {"negative link",
         [](BrixMemoWriter& m) {
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(5, 2) + "AB" + LittleEndian(-256, 4));
             return at;
         }},
        {"chain without progress",
         [](BrixMemoWriter& m) {
             // The block at + 256 begins with another link, so following the first one adds no
             // character. The text CDE does lie at + 512, yet the read has to fail.
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(5, 2) + "AB" + LittleEndian(at + 256, 4));
             m.Put(at + 256, LittleEndian(at + 512, 4));
             m.Put(at + 512, QByteArray("CDE"));
             return at;
         }},
        {"negative position", [](BrixMemoWriter& m) { m.Add("text"); return -256; }},
        {"position outside the file", [](BrixMemoWriter& m) { m.Add("text"); return 0x7FFFFF00; }},
        {"count beyond the end of the file",
         [](BrixMemoWriter& m) {
             // The count announces 60000 characters and three are put: running into the end of the
             // file is an error, not a shorter text.
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(60000, 2) + "ABC");
             return at;
         }},
        {"link cut by the end of the file",
         [](BrixMemoWriter& m) {
             const qint32 at = m.NextBlock();
             m.Put(at, LittleEndian(5, 2) + "AB" + QByteArray(2, '\0'));
             return at;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        BrixMemoWriter memo;
        const qint32 position = c.make(memo);
        memo.Save(dir.file("T.TAT"));
        BrixFileWriter w(4);
        // The record is nothing but the four-byte memo position, so the data file itself is sound
        // and Open succeeds; the damage is met when the memo is read.
        w.Add().M(0, position);
        w.Save(dir.file("T.DAT"));
        TBrixData r(dir.path(), "T.DAT", false);
        auto* m = r.Fields().Add<TBrixFieldT>(0, "M");
        r.Open();
        ASSERT_TRUE(r.Active()) << r.LastError().toStdString();
        r.First();
        EXPECT_THROW(m->AsString(), EInOutError);
        // IsNotEmpty raises as well, rather than answering from the nonzero position alone.
        EXPECT_THROW(m->IsNotEmpty(), EInOutError);
        // The reader itself stays usable.
        r.Next();
        EXPECT_TRUE(r.Eof());
    }
}

// A packed number takes half a byte per digit, rounded up to whole bytes: 20 digits fill bytes 0
// to 9, 3 digits fill 10 and 11, 4 digits fill 12 and 13, together the record of 14.
TEST(BrixHostile, BadNumbersAreReportedOncePerReadWithValueZero)
{
    TempDir dir;
    BrixFileWriter w(14);
    // The first number exceeds 9223372036854775807, the largest signed 64-bit value. In 1A 00 the
    // half-bytes are 1, A, 0 and one left over, and A is no digit.
    w.Add().N(0, "12345678901234567890").Raw(10, QByteArray("\x1A\x00", 2)).N(12, "2147");
    w.Add().N(0, "00000000000000000042").N(10, "990").N(12, "0001");
    w.Save(dir.file("T.DAT"));
    TBrixData r(dir.path(), "T.DAT", false);
    QList<TBrixFieldError> reports;
    r.SetErrorSink([&](const TBrixFieldError& e) { reports << e; });
    auto* long20 = r.Fields().Add<TBrixFieldN>(0, "Dlouhe", 20);
    auto* nibble = r.Fields().Add<TBrixFieldN>(10, "Pul", 3);
    auto* four = r.Fields().Add<TBrixFieldN>(12, "Ctyri", 4);
    r.Open();
    ASSERT_TRUE(r.Active()) << r.LastError().toStdString();
    r.First();
    // AsString keeps all twenty digits although the number does not fit; the two reads together
    // leave one report.
    EXPECT_EQ(long20->AsString(), "12345678901234567890");
    EXPECT_EQ(long20->AsFloat(), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].Text, "Chyba při převodu položky N na číslo.");
    EXPECT_EQ(reports[0].FileName, dir.path() + "/T.DAT");
    EXPECT_EQ(reports[0].RecNo, 0);
    EXPECT_EQ(reports[0].Field, "Dlouhe");
    EXPECT_EQ(nibble->AsInteger(), 0);  // a half-byte above 9
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(four->AsInteger(), 2147);
    EXPECT_EQ(reports.size(), 2);

    r.Next();
    reports.clear();
    EXPECT_EQ(long20->AsFloat(), 42);  // leading zeros are no overflow
    EXPECT_EQ(nibble->AsFloat(), 990);
    EXPECT_EQ(four->AsFloat(), 1);
    EXPECT_TRUE(reports.isEmpty());

    // Without a sink a failure is silent and still 0.
    r.SetErrorSink({});
    // Goes back from the second record to the one with the bad digits.
    r.First();
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(long20->AsFloat(), 0);
}

// The layout is fixed once Open has checked it against the record length. A refused Add also
// leaves the field list as it was.
TEST(BrixHostile, AnOpenReaderTakesNoFurtherFields)
{
    TempDir dir;
    BrixFileWriter w(1);
    w.Add();
    w.Save(dir.file("T.DAT"));
    TBrixData r(dir.path(), "T.DAT", false);
    r.Fields().Add<TBrixFieldB>(0, "B");
    r.Open();
    ASSERT_TRUE(r.Active());
    // A field beyond the record would read past the buffer.
    EXPECT_THROW(r.Fields().Add<TBrixFieldA>(0, "A", 1000), EBrixAssertion);
    EXPECT_EQ(r.Fields().Count(), 1);
}

// Both fields have 18 digits in total, so the number of decimals decides: 16 is refused, 15
// accepted. The check is made when the field is added, before any file is needed.
TEST(BrixHostile, FFieldsWithTooManyDecimalsAreRefused)
{
    TBrixData r("/nonexistent", "T.DAT", false);
    EXPECT_THROW(r.Fields().Add<TBrixFieldF>(0, "F", 2, 16), EBrixFieldError);
    EXPECT_NO_THROW(r.Fields().Add<TBrixFieldF>(0, "F", 3, 15));
}

} // namespace
} // namespace orbela::data
