// EAN pictures as bit dumps, and the bar code elements as the report engine
// runs them.

#include "platform/report/RpGenerator.h"
#include "platform/report/RpTemplateIO.h"
#include "reports/elements/AddonElements.h"
#include "reports/elements/EanBarcode.h"

#include <gtest/gtest.h>

using namespace orbela::reports;
using namespace orbela::report;

namespace {

// The modules of 4006381333931 from the standard's tables: first digit 4 sets
// the left half's codes to A B A A B B.
const QString kGolden13 = QStringLiteral("00000000000" "101"
                                         "0001101" "0100111" "0101111" "0111101" "0001001" "0110011"
                                         "01010"
                                         "1000010" "1000010" "1000010" "1110100" "1000010" "1100110"
                                         "101" "0000000");
// 96385074: the left half in A codes.
const QString kGolden8 = QStringLiteral("0000000" "101" "0001011" "0101111" "0111101" "0110111"
                                        "01010" "1001110" "1110010" "1000100" "1011100" "101" "0000000");

// Repeats each module k times, so "101" with k = 2 becomes "110011", the form of a picture row
// whose modules are k pixels wide.
QString Widened(const QString& modules, int k)
{
    QString r;
    for (QChar c : modules)
        r += QString(k, c);
    return r;
}

// Each case may run a one-band report with one bar code element per row of "Zbozi".
class EanBarcode : public ::testing::Test {
protected:
    // The second row's code is too short, so one element yields both a bar picture and an error
    // text. The band's 30 mm put the second row's items 30 mm below the first's.
    void SetUp() override
    {
        RegisterAddonElements();
        report.DataSet = "Zbozi";
        zbozi.AddRow({QVariant("4006381333931")});
        zbozi.AddRow({QVariant("12345")});
        resolver.Add(&zbozi);
        detail = &report.AddBand(TRpBandKind::Detail, "Detail");
        detail->Height = 3000;
    }
    std::vector<TRpPage> Run()
    {
        TRpFixedMeasurer m;
        return RpGenerate(report, resolver, m);
    }
    TRpReport report;
    // Declared before resolver, which is handed its address: members are destroyed in reverse
    // order, so the dataset outlives the resolver.
    TRpMemDataset zbozi{"Zbozi", {"EAN"}};
    TRpDatasetResolver resolver;
    TRpBand* detail = nullptr;
};

// An error case compares just the size, the error text and the empty bits; its modules and barRow
// are not looked at.
struct TEanCase {
    const char* what;
    QString text;
    int width, height;
    bool showText;
    // Expected: an error, or the modules, the picture's size and its first bar row.
    bool error;
    // bitmapWidth is modules times a whole number of pixels: 226 / 113 gives 2, 200 / 113 is cut
    // to 1, and 20 / 81 is raised to 1, which makes the picture wider than asked. A refused text
    // keeps the size asked for.
    int modules, bitmapWidth, bitmapHeight;
    QString barRow;
};

TEST_F(EanBarcode, BitmapDumps)
{
    // 113 modules are 11 + 3 + 42 + 5 + 42 + 3 + 7, and 81 are 7 + 3 + 28 + 5 + 28 + 3 + 7, quiet
    // zones included. The letters case ends in 0, the check digit that letters add up to, so only
    // a test for digits can refuse it.
    const TEanCase cases[] = {
        {"valid EAN-13", "4006381333931", 113, 1, false, false, 113, 113, 1, kGolden13},
        {"valid EAN-8", "96385074", 81, 30, false, false, 81, 81, 30, kGolden8},
        {"width 200: module width 1", "4006381333931", 200, 40, false, false, 113, 113, 40, kGolden13},
        {"width 226: module width 2", "4006381333931", 226, 40, false, false, 113, 226, 40, Widened(kGolden13, 2)},
        {"too narrow: still one pixel a module", "96385074", 20, 5, false, false, 81, 81, 5, kGolden8},
        {"no height: one row", "96385074", 81, 0, false, false, 81, 81, 1, kGolden8},
        {"with the text at 79: 69 rows of bars", "4006381333931", 113, 79, true, false, 113, 113, 79, kGolden13},
        {"wrong check digit", "4006381333932", 113, 79, true, true, 0, 113, 79, {}},
        {"12 digits", "400638133393", 113, 79, true, true, 0, 113, 79, {}},
        {"letters that pass the check", "ABCDEFGHIJKL0", 113, 79, true, true, 0, 113, 79, {}},
        {"a blank inside", "4006381 33931", 113, 79, true, true, 0, 113, 79, {}},
        {"empty", "", 113, 79, false, true, 0, 113, 79, {}},
    };
    for (const TEanCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TEanBitmap b = MakeEanBitmap(c.text, c.width, c.height, c.showText);
        EXPECT_EQ(b.Width, c.bitmapWidth);
        EXPECT_EQ(b.Height, c.bitmapHeight);
        // Each row fills whole bytes: 113 px take 15 bytes, so 79 rows make 1185. It is an ASSERT
        // because the checks below read the bits by row.
        ASSERT_EQ(b.Bits.size(), (b.Width + 7) / 8 * b.Height);
        if (c.error) {
            EXPECT_EQ(b.ErrorText, "Čárový kód EAN \r\n" + c.text);
            EXPECT_EQ(b.Bits.count('\0'), b.Bits.size()) << "no bars";
            continue;
        }
        EXPECT_TRUE(b.ErrorText.isEmpty());
        EXPECT_EQ(b.Modules, c.modules);
        const int firstBarRow = c.showText ? 1 : 0;
        EXPECT_EQ(b.Row(firstBarRow), c.barRow);
        // With the text the last nine rows hold no full bar row: for a height of 79 this reads row
        // 69.
        EXPECT_EQ(b.Row(b.Height - 1 - (c.showText ? 9 : 0)), c.barRow) << "the last bar row";
    }
}

TEST_F(EanBarcode, TextBandUnderTheBars)
{
    const TEanBitmap b = MakeEanBitmap("4006381333931", 113, 79, true);
    ASSERT_EQ(b.Height, 79);
    EXPECT_EQ(b.Row(0), QString(113, '0')) << "a blank row on top";
    // The bars end after row 69; the guards (modules 11, 13, 57, 59, 103, 105) run on.
    const QString below = b.Row(70);
    // The dark modules of the guards: the left 101 starts at 11, the middle 01010 at 56 and the
    // right 101 at 103.
    for (int m : {11, 13, 57, 59, 103, 105})
        EXPECT_EQ(below[m], '1') << "guard module " << m;
    // The 0 at module 14 is coded 0001101; its fourth module, 17, is dark in the bar rows, so a
    // light pixel here shows that the data bars have ended.
    EXPECT_EQ(below[14 + 3], '0') << "a data bar of the left half stops";
    // Each digit picture lies under its own seven modules: the first digit in the
    // quiet zone, the others under the halves, none under the guards.
    const auto inked = [&b](int m0, int m1) {
        // The range runs from m0 up to but without m1. Guard modules are passed over in rows 70 to
        // 74, where the guard bars would count as ink; from row 75 on a dark pixel counts wherever
        // it lies.
        for (int y = 70; y < 79; ++y)
            for (int m = m0; m < m1; ++m)
                if (b.Pixel(m, y) && !(y < 75 && QList<int>{11, 13, 57, 59, 103, 105}.contains(m)))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0, 11));
    EXPECT_TRUE(inked(14, 56));
    EXPECT_TRUE(inked(61, 103));
    EXPECT_FALSE(inked(106, 113)) << "nothing in the right quiet zone";
    // Different digits give different pictures: 0 and 6 (the 2nd and 4th) differ.
    QString d0, d6;
    for (int y = 71; y < 79; ++y) {
        // The left half's digits start at 14 in steps of 7: the second digit at 14, the fourth at
        // 14 + 2 * 7 = 28.
        d0 += b.Row(y).mid(14, 7);
        d6 += b.Row(y).mid(28, 7);
    }
    EXPECT_NE(d0, d6);
}

TEST_F(EanBarcode, CheckDigit)
{
    // The weights are 1 and 3 in turn: 4 + 18 + 3 + 24 + 1 + 9 + 3 + 9 + 9 + 9 = 89 without the
    // zeros, and 1 is missing to 90.
    EXPECT_EQ(EanCheckDigit("400638133393", 13), "1");
    EXPECT_EQ(EanCheckDigit("4006381333931", 13), "1") << "the check digit itself is not counted";
    // For eight digits the weights start with 3: 27 + 6 + 9 + 8 + 15 + 0 + 21 = 86, and 4 is
    // missing to 90.
    EXPECT_EQ(EanCheckDigit("9638507", 8), "4");
    EXPECT_EQ(EanCheckDigit("ABCDEFGHIJKL", 13), "0") << "a character that is no digit counts 0";
    EXPECT_EQ(EanCheckDigit("123", 9), "");
}

TEST_F(EanBarcode, TheDataBoundCodeReadsItsFieldOrShowsItsName)
{
    auto& fed = detail->Add<TFqrDBBarCode>("Kod");
    fed.DataSet = "Zbozi";
    fed.DataField = "EAN";
    auto& nameless = detail->Add<TFqrDBBarCode>("KodBezPole");
    nameless.DataSet = "Zbozi";
    nameless.Left = 3000;
    // The page's margins are 10 mm; the error text is two lines of 4 mm, centred.
    const auto pages = Run();
    ASSERT_EQ(pages.size(), 1u);
    // 113 x 79 px at 96 dpi are 29.9 x 20.9 mm. The 8 mm of text start (20.9 - 8) / 2 = 6.45 below
    // the element's top, hence 16.45, and 46.45 in the second row.
    EXPECT_EQ(pages[0].Dump().toStdString(),
              "1 detail#1 Kod bitmap 10,10 29.9x20.9\n"
              "1 detail#1 KodBezPole text 40,16.45 29.9x8 Čárový kód EAN |KodBezPole\n"
              "1 detail#2 Kod text 10,46.45 29.9x8 Čárový kód EAN |12345\n"
              "1 detail#2 KodBezPole text 40,46.45 29.9x8 Čárový kód EAN |KodBezPole\n");
    const TRpItem& bars = pages[0].Items[0];
    EXPECT_EQ(bars.BitsWidth, 113);
    EXPECT_EQ(bars.BitsHeight, 79);
}

TEST_F(EanBarcode, TheFixedCodeRoundTripsAndPrintsItsText)
{
    auto& code = detail->Add<TFqrBarCode>("Kod");
    code.Text = "96385074";
    code.ShowText = false;
    code.KeepAspectRatio = true;
    code.BlockChange = true;
    const QByteArray xml = TRpTemplateIO::Write(report);
    // simplified() turns each run of white space into one blank, so the check does not depend on
    // how the writer breaks its lines.
    EXPECT_TRUE(QString(xml).simplified().contains(R"(<TFqrBarCode name="Kod" left="0" top="0" width="29.9" height="20.9" )"
                             R"(keepAspectRatio="true" showText="false" text="96385074" blockChange="true"/>)"))
        << xml.toStdString();
    const auto back = TRpTemplateIO::Parse(xml, "Kod.qr2");
    EXPECT_EQ(TRpTemplateIO::Write(*back), xml);
    const auto* read = back->Find<TFqrBarCode>("Kod");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Text, "96385074");
    EXPECT_TRUE(read->KeepAspectRatio && read->BlockChange && !read->ShowText);

    const auto pages = Run();
    ASSERT_FALSE(pages.empty());
    const TRpItem& bars = pages[0].Items[0];
    ASSERT_EQ(bars.Kind, TRpItemKind::Bitmap);
    // 81 modules belong to the eight digits in Text; the dataset's 13-digit code would give 113.
    EXPECT_EQ(bars.BitsWidth, 81);
    EXPECT_EQ(bars.BitsHeight, 79) << "without the text the bars take the whole height";
}

} // namespace
