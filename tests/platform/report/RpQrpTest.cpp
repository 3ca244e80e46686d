// Prepared-report files: what is saved reads back page for page, and a damaged
// file of any kind gives the one message and leaves the report as it was.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpPreparedReport.h"
#include "support/TempDir.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <limits>

using namespace orbela::report;

namespace {

// Saves, spools, reloads and deliberately damages prepared reports. Text builds the item that Fill
// and the page tests use; Fill makes the three-page report, Saved turns it into file bytes, and
// Write puts altered bytes on disk for LoadFromFile to judge. The tests of single pages go through
// no file: they turn a TRpPage into CBOR and back and reach into the decoded arrays by position,
// so they depend on the order of fields in the record. Files and spool lie under the fixture's own
// temporary folder.
TRpItem Text(TRpBandKind band, int instance, TRpLength x, TRpLength y, const QString& text)
{
    TRpItem i;
    i.Band = band;
    i.Instance = instance;
    i.X = x;
    i.Y = y;
    i.W = 4000;
    i.H = 400;
    i.Text = text;
    i.Element = "E";
    return i;
}

class RpQrp : public ::testing::Test {
protected:
    // Set before a test makes its first report, so spooled pages land in the test's own folder,
    // which the spool test then lists.
    void SetUp() override { RpSetSpoolDir(tmp.file("spool")); }

    // Three pages, one with a picture, titled with Czech text.
    void Fill(TRpPreparedReport& r)
    {
        r.SetTitle("Pokladní kniha – leden");
        for (int n = 1; n <= 3; ++n) {
            TRpPage p;
            p.Number = n;
            p.Items.push_back(Text(TRpBandKind::PageHeader, n, 1000, 1000, QString("Strana %1").arg(n)));
            p.Items.push_back(Text(TRpBandKind::Detail, n, 1000, 2000, "Tržba za zboží"));
            // The number behind the text and its format are stored beside the shown string, and
            // the page comparison after loading covers them too.
            p.Items.back().Value = 1234.5;
            p.Items.back().Format = "#,##0.00";
            if (n == 3) {
                TRpItem frame;
                frame.Kind = TRpItemKind::RoundRect;
                frame.PenWidth = 26;
                frame.LineStyle = TRpLineStyle::DashDot;
                frame.Filled = true;
                frame.FillStyle = TRpFillStyle::Cross;
                p.Items.push_back(frame);
            }
            if (n == 2) {
                TRpItem img;
                img.Kind = TRpItemKind::Image;
                // The 17 is the byte length of the literal: one escaped byte, PNG, two blanks,
                // fake and picture, 1 + 3 + 2 + 4 + 7. Change the text and the number together.
                img.ImageId = r.Images()->Add(QByteArray("\x89PNG fake picture", 17));
                p.Items.push_back(img);
            }
            r.AddPage(p);
        }
    }

    QByteArray Saved()
    {
        TRpPreparedReport r;
        Fill(r);
        r.SaveToFile(tmp.file("r.qrp"));
        QFile f(tmp.file("r.qrp"));
        // The ASSERT macros return without a value, so a helper that returns bytes has to use
        // EXPECT.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // A failed ASSERT in here leaves only this helper; the calling test goes on. The file is
    // closed, and so flushed, when f goes out of scope, before the caller loads it.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(tmp.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    orbela::test::TempDir tmp;
};

TEST_F(RpQrp, ASavedReportReadsBackWithItsTitlePagesAndPictures)
{
    TRpPreparedReport made;
    Fill(made);
    made.SaveToFile(tmp.file("r.qrp"));

    TRpPreparedReport loaded;
    int added = 0, finished = 0;
    // Connected before the load, because the signals come while LoadFromFile runs. The page
    // handler keeps the last number it was given, the other counts its calls, so 3 and 1 below
    // mean that page 3 was announced last and the end just once.
    QObject::connect(&loaded, &TRpPreparedReport::pageAdded, [&](int n) { added = n; });
    QObject::connect(&loaded, &TRpPreparedReport::finished, [&] { ++finished; });
    loaded.LoadFromFile(tmp.file("r.qrp"));
    EXPECT_EQ(loaded.Title(), made.Title());
    EXPECT_EQ(loaded.State(), TRpPreparedReport::TState::Finished);
    ASSERT_EQ(loaded.PageCount(), 3);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(finished, 1);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(*loaded.Page(n), *made.Page(n)) << n;
    EXPECT_EQ(loaded.Images()->Count(), 1);
    EXPECT_EQ(loaded.Images()->Get(0), made.Images()->Get(0));

    // A loaded report saves again to the same bytes.
    loaded.SaveToFile(tmp.file("again.qrp"));
    QFile a(tmp.file("r.qrp")), b(tmp.file("again.qrp"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// A report of more records than are kept in memory: the rest go to the spool, and
// every page reads back, also pages added after pages were read, and through a file.
TEST_F(RpQrp, PagesBeyondTheMemoryHeldReadBackFromTheSpool)
{
    // One page carries 8000 x 1000 one-bit dots, that is 1000 bytes a row and 1,000,000 bytes in
    // all. The fill byte and the text both come from n, so a page read from the wrong place
    // compares unequal.
    const auto page = [](int n) {
        TRpPage p;
        p.Number = n;
        TRpItem bits;
        bits.Kind = TRpItemKind::Bitmap;
        bits.BitsWidth = 8000;
        bits.BitsHeight = 1000;
        bits.Bits = QByteArray(1000 * 1000, char(n));
        p.Items.push_back(bits);
        p.Items.push_back(Text(TRpBandKind::Detail, n, 1000, 2000, QString("Strana %1").arg(n)));
        return p;
    };
    // The bitmaps alone take a million bytes a page, so the division gives the number of pages
    // that fit in memory. With eight more, even the first loop, which stops one page short, goes
    // well past the limit.
    const int pages = int(TRpPreparedReport::kHeldBytes / 1000000) + 8;
    TRpPreparedReport r;
    for (int n = 1; n < pages; ++n)
        r.AddPage(page(n));
    // The order jumps between late and early pages, so reads cannot rely on following one another.
    // Numbers start at 1 here, while Page takes an index from 0.
    for (int n : {pages - 1, 1, pages - 2, pages / 2, 2})
        EXPECT_EQ(*r.Page(n - 1), page(n)) << n;
    r.AddPage(page(pages));   // after a read moved the spool's position
    ASSERT_EQ(r.PageCount(), pages);
    for (int n = 1; n <= pages; ++n)
        ASSERT_EQ(*r.Page(n - 1), page(n)) << n;
    // Checked while r still holds its spooled pages: the folder lists no file even then, hidden
    // ones included.
    EXPECT_EQ(QDir(tmp.file("spool")).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Saving has to collect pages from memory and from the spool alike.
    r.SaveToFile(tmp.file("big.qrp"));
    TRpPreparedReport loaded;
    loaded.LoadFromFile(tmp.file("big.qrp"));
    ASSERT_EQ(loaded.PageCount(), pages);
    for (int n : {1, pages / 2, pages})
        EXPECT_EQ(*loaded.Page(n - 1), page(n)) << n;
}

TEST_F(RpQrp, ShapesWrittenWithoutStylesReadAsSolid)
{
    TRpItem frame;
    frame.Kind = TRpItemKind::Rect;
    frame.PenWidth = 26;
    frame.LineStyle = TRpLineStyle::Dot;
    TRpPage p;
    p.Items.push_back(frame);
    // Qt's CBOR arrays are values, so item and items are copies. Each changed level must be put
    // back into the one above it, item into items and items into page, or the edit is lost.
    QCborArray page = QCborValue::fromCbor(p.ToCbor()).toArray();
    QCborArray items = page[3].toArray();
    QCborArray item = items[0].toArray();
    item.removeLast();   // the record as it was before shapes had styles
    items[0] = item;
    page[3] = items;
    const TRpPage read = TRpPage::FromCbor(QCborValue(page).toCbor());
    ASSERT_EQ(read.Items.size(), 1u);
    // The pen width survives, so the shortened record was read and not thrown away. The frame was
    // drawn with Dot, so Solid can only come from the reader filling in the absent field.
    EXPECT_EQ(read.Items[0].PenWidth, 26);
    EXPECT_EQ(read.Items[0].LineStyle, TRpLineStyle::Solid);
    item << 7 << 8;   // one field too many
    items[0] = item;
    page[3] = items;
    EXPECT_THROW(TRpPage::FromCbor(QCborValue(page).toCbor()), ERpError);
}

// A page's texts are written as UTF-8 the way Qt writes them, of one, two, three
// and four bytes a character, and a lone half of a surrogate pair as Qt does.
TEST_F(RpQrp, PageTextsAreWrittenAsQtsUtf8)
{
    const QString texts[] = {
        QString(), QStringLiteral("Pokladna 12"), QStringLiteral("Příjem – 5 €"),
        QString::fromUcs4(U"Úč \U0001F600 konec"), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
        QString(QChar(0xDC00)),
    };
    for (const QString& text : texts) {
        TRpItem item;
        item.Text = text;
        item.Element = text;
        item.Format = QStringLiteral("# ##0,00 Kč");
        TRpPage p;
        p.Items.push_back(item);
        const QByteArray record = p.ToCbor();
        const QByteArray expected = text.toUtf8();
        EXPECT_TRUE(record.contains(expected)) << text.toStdString();
        // Element 3 of a page is its list of items. Within an item, 7 and 8 hold the two strings
        // set to text and 16 holds the format.
        const QCborArray read = QCborValue::fromCbor(record).toArray()[3].toArray()[0].toArray();
        // Half a surrogate pair has no UTF-8 form and changes on the way, so the strings are
        // compared with Qt's own conversion there and back, not with text.
        EXPECT_EQ(read[7].toString(), QString::fromUtf8(expected));
        EXPECT_EQ(read[8].toString(), QString::fromUtf8(expected));
        EXPECT_EQ(read[16].toString(), item.Format);
        if (QString::fromUtf8(expected) == text) {   // whole pairs read back as they were
            EXPECT_EQ(TRpPage::FromCbor(record), p) << text.toStdString();
        }
    }
}

// Numbers behind texts and font sizes read back exactly, whether they fit a short
// float or need a double, and a page written with every number a double reads alike.
TEST_F(RpQrp, PageNumbersReadBackExactly)
{
    // The values sit around the edges of the float sizes: 65504 is the largest finite
    // half-precision number and 65520 is beyond it, 6.103515625e-05 is the smallest normal one.
    // 0.1 and a third have no exact short form, and 1e300 is out of range for a single float.
    const double numbers[] = {10, 12.5, 0.1, -0.0, 65504, 65520, 1e10, 1.0 / 3, 6.103515625e-05, 5.96e-08,
                              -1234567.25, 3e38, 1e300, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    TRpPage p;
    for (double n : numbers) {
        TRpItem i = Text(TRpBandKind::Detail, 1, 0, 0, "x");
        i.Value = n;
        i.Font.Size = n;
        p.Items.push_back(i);
    }
    const TRpPage read = TRpPage::FromCbor(p.ToCbor());
    ASSERT_EQ(read.Items.size(), std::size(numbers));
    for (size_t k = 0; k < std::size(numbers); ++k) {
        const double n = numbers[k];
        // A 10 that came back as an integer would still pass the comparison of values, so the type
        // is checked first.
        ASSERT_EQ(read.Items[k].Value.typeId(), QMetaType::Double) << n;
        EXPECT_EQ(read.Items[k].Value.toDouble(), n);
        // -0.0 equals 0.0, so only the sign bit shows whether the minus was kept.
        EXPECT_EQ(std::signbit(read.Items[k].Value.toDouble()), std::signbit(n)) << n;
        EXPECT_EQ(read.Items[k].Font.Size, n);
        EXPECT_EQ(std::signbit(read.Items[k].Font.Size), std::signbit(n)) << n;
    }

    QCborArray page = QCborValue::fromCbor(p.ToCbor()).toArray();
    QCborArray items = page[3].toArray();
    for (qsizetype k = 0; k < items.size(); ++k) {
        QCborArray item = items[k].toArray();
        // Positions 9 and 11 are the value and the font size. Items were added in the order of
        // numbers, so k picks the same number for both.
        item[9] = QCborValue(numbers[k]);
        item[11] = QCborValue(numbers[k]);
        items[k] = item;
    }
    page[3] = items;
    // NoTransformation keeps Qt from shortening the numbers, so each replaced one goes out as a
    // full double.
    const QByteArray doubles = QCborValue(page).toCbor(QCborValue::NoTransformation);
    EXPECT_EQ(TRpPage::FromCbor(doubles), read);
}

TEST_F(RpQrp, DamagedFilesGiveTheMessageAndKeepTheReport)
{
    const QByteArray good = Saved();
    QByteArray badIndex = good;
    // The trailer: u64 index offset, u32 page count, 32 bytes of digest, 4 of mark.
    const qsizetype trailer = good.size() - 48;
    badIndex[trailer - 8] = char(badIndex[trailer - 8] ^ 0x01);   // last index entry
    QByteArray badCount = good;
    // Skips the 8-byte index offset and sets one byte of the count to 9. In either byte order the
    // count is then no longer 3.
    badCount[trailer + 8] = 9;   // the page count
    QByteArray badText = good;
    badText.replace("Strana 2", "Strana 7");   // an altered text that leaves the structure whole
    QByteArray badDigest = good;
    // 8 bytes of offset and 4 of count come first, so this is the first byte of the digest.
    badDigest[trailer + 12] = char(badDigest[trailer + 12] ^ 0x01);
    QByteArray badMagic = good;
    badMagic[6] = 'X';
    QByteArray badRecord = good;
    // The ž takes two bytes in UTF-8 and gives way to two FF bytes, which UTF-8 never contains.
    // The literal is split because the b and a would otherwise be read as further hex digits.
    badRecord.replace("Tržba", "Tr\xff\xff" "ba");   // as long as the bytes it replaces
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated in a page", good.left(good.size() / 2)},
        {"trailer cut", good.left(good.size() - 3)},
        {"bytes appended", good + "x"},
        {"another magic", badMagic},
        {"an index entry moved", badIndex},
        {"a page count off", badCount},
        {"a page record altered", badRecord},
        {"a text altered", badText},
        {"the digest altered", badDigest},
    };
    // One report goes through all the cases, so each failed load must leave it whole for the next.
    TRpPreparedReport r;
    Fill(r);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Write("bad.qrp", c.Bytes);
        try {
            r.LoadFromFile(tmp.file("bad.qrp"));
            ADD_FAILURE() << "read";
        } catch (const ERpError& e) {
            EXPECT_EQ(e.Message(), QString("Soubor %1 nelze přečíst").arg(tmp.file("bad.qrp")));
        }
        EXPECT_EQ(r.PageCount(), 3);
        EXPECT_EQ(r.Title(), "Pokladní kniha – leden");
    }
    EXPECT_THROW(r.LoadFromFile(tmp.file("missing.qrp")), ERpError);
    EXPECT_THROW(r.LoadFromFile(tmp.path()), ERpError);   // a folder
}

TEST_F(RpQrp, MutatedFilesNeverCrash)
{
    const QByteArray good = Saved();
    EXPECT_TRUE(rc::check("a mutated prepared-report file reads or fails cleanly", [&] {
        QByteArray bytes = good;
        // The upper bound of inRange is left out: one to five edits, each of at most 39 bytes.
        const int edits = *rc::gen::inRange(1, 6);
        for (int e = 0; e < edits; ++e) {
            const int at = *rc::gen::inRange(0, int(bytes.size()));
            switch (*rc::gen::inRange(0, 3)) {
            case 0: if (at < bytes.size()) bytes[at] = char(*rc::gen::inRange(0, 256)); break;
            case 1: bytes.remove(at, *rc::gen::inRange(1, 40)); break;
            default: bytes.insert(at, QByteArray(*rc::gen::inRange(1, 40), char(*rc::gen::inRange(0, 256)))); break;
            }
        }
        Write("m.qrp", bytes);
        // A new report for each run, so one that a failed load left as it was has no pages.
        TRpPreparedReport r;
        try {
            r.LoadFromFile(tmp.file("m.qrp"));
            for (int n = 0; n < r.PageCount(); ++n)
                RC_ASSERT(r.Page(n) != nullptr);
        } catch (const ERpError&) {
            // This also catches a load that succeeds and a Page call that throws afterwards: the
            // count is then above 0 and the check fails. Faults must surface in LoadFromFile.
            RC_ASSERT(r.PageCount() == 0);
        }
    }));
}

} // namespace
