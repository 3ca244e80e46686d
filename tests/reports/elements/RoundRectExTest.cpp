// The rounded rectangle element: its template form (the older "Visible") and
// the items its three outlines emit.

#include "platform/report/RpGenerator.h"
#include "platform/report/RpTemplateIO.h"
#include "reports/elements/AddonElements.h"

#include <gtest/gtest.h>

using namespace orbela::reports;
using namespace orbela::report;

namespace {

// Sets one element, given as XML, into the summary band of a small report. The band names no
// dataset, so a test can run the result with an empty resolver.
QByteArray Template(const QByteArray& element)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Rámy">
  <band kind="summary" name="Souhrn" height="40">
    )" + element + R"(
  </band>
</report>
)";
}

// The old attribute is read in both spellings, Visible and visible, and lands in Enabled. Writing
// knows only enabled, so a template takes the newer form with its first save.
TEST(RoundRectEx, VisibleFalseLoadsDisabledAndIsNeverWritten)
{
    RegisterAddonElements();
    const auto r = TRpTemplateIO::Parse(
        Template(R"(<TFqrRoundRectEx name="Ram" left="0" top="0" width="30" height="10" Visible="false"/>)"), "Ram.qr2");
    const auto* ram = r->Find<TFqrRoundRectEx>("Ram");
    ASSERT_TRUE(ram);
    EXPECT_FALSE(ram->Enabled);
    const QByteArray saved = TRpTemplateIO::Write(*r);
    EXPECT_FALSE(saved.contains("Visible")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"(height="10" enabled="false"/>)")) << saved.toStdString();

    TRpDatasetResolver none;
    TRpFixedMeasurer m;
    // The loop holds for a run without pages as well as for one with blank pages.
    for (const TRpPage& p : RpGenerate(*r, none, m))
        EXPECT_EQ(p.Dump().toStdString(), "") << "a disabled frame prints nothing";

    const auto visible = TRpTemplateIO::Parse(
        Template(R"(<TFqrRoundRectEx name="Ram" left="0" top="0" width="30" height="10" visible="true"/>)"), "Ram.qr2");
    EXPECT_TRUE(visible->Find<TFqrRoundRectEx>("Ram")->Enabled);
    // Without its first letter the word matches both spellings.
    EXPECT_FALSE(TRpTemplateIO::Write(*visible).contains("isible"));
}

TEST(RoundRectEx, PropertiesRoundTripAndRefuseBadValues)
{
    RegisterAddonElements();
    // The attributes stand in the order the writer uses, because the saved text is searched for
    // this element as a whole.
    const QByteArray element = R"(<TFqrRoundRectEx name="Ram" left="1" top="2" width="30" height="10" )"
                               R"(brushColor="#ffff00" brushStyle="cross" penColor="#ff0000" penStyle="dash" )"
                               R"(penMode="xor" penWidth="3" curve="40" style="topLine" blockResize="true"/>)";
    const auto r = TRpTemplateIO::Parse(Template(element), "Ram.qr2");
    const auto* ram = r->Find<TFqrRoundRectEx>("Ram");
    ASSERT_TRUE(ram);
    // The template gives a colour as rrggbb; the model holds it with an alpha byte in front, so
    // ffff00 is read as FFFFFF00, opaque yellow.
    EXPECT_EQ(ram->Brush.Color, 0xFFFFFF00u);
    EXPECT_EQ(ram->Brush.Style, TRpBrushStyle::Cross);
    EXPECT_EQ(ram->Pen.Color, 0xFFFF0000u);
    EXPECT_EQ(ram->Pen.Style, TRpPenStyle::Dash);
    EXPECT_EQ(ram->Pen.Mode, TRpPenMode::Xor);
    EXPECT_EQ(ram->Pen.Width, 3);
    EXPECT_EQ(ram->Curve, 40);
    EXPECT_EQ(ram->Style, TStyleRect::srTopLine);
    EXPECT_TRUE(ram->BlockResize);
    EXPECT_TRUE(QString(TRpTemplateIO::Write(*r)).simplified().contains(element));

    // The defaults are not written.
    TRpReport plain;
    // The default size is 100 x 50 px, or 26.46 x 13.23 mm. Position and size are written even at
    // their defaults; the other properties are left out.
    plain.AddBand(TRpBandKind::Summary, "Souhrn").Add<TFqrRoundRectEx>("Ram");
    EXPECT_TRUE(QString(TRpTemplateIO::Write(plain)).simplified().contains(R"(<TFqrRoundRectEx name="Ram" left="0" top="0" width="26.46" height="13.23"/>)"))
        << TRpTemplateIO::Write(plain).toStdString();

    // Each bad value is parsed alone, so one refusal cannot hide that another value is taken.
    for (const char* bad : {R"(penWidth="0")", R"(style="leftLine")", R"(penMode="copyx")", R"(curve="-1")"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TRpTemplateIO::Parse(Template(QByteArray(R"(<TFqrRoundRectEx name="Ram" )") + bad + "/>"), "Ram.qr2"),
                     ERpError);
    }
}

TEST(RoundRectEx, OutlinesEmitARoundRectAndForAnOpenSideACoverAndTwoLines)
{
    RegisterAddonElements();
    // The dump is the whole page with one line an item, so it fixes the number and order of the
    // items too. The order matters: the cover is painted over the closed edge of the outline, and
    // the two lines after it draw the sides it hid.
    struct TCase {
        TStyleRect style;
        // For srTopLine the cover starts at 20.45 and is 2.65 + 0.13 = 2.78 high, so it ends at
        // 23.23, the box's lower edge. The lines stand at 10.13 and 10.13 + 26.2 = 36.33, on the
        // outline's own sides.
        const char* dump;
    };
    // 100 x 50 px (26.46 x 13.23 mm) at 10, 10 with a pen of 1 px (0.26 mm) kept
    // inside the box; curve 20 px (5.29 mm): the open band is 2.65 mm and the pen's half.
    const TCase cases[] = {
        {TStyleRect::srBothLine, "1 summary#1 Ram roundRect 10.13,10.13 26.2x12.97\n"},
        {TStyleRect::srTopLine, "1 summary#1 Ram roundRect 10.13,10.13 26.2x12.97\n"
                                "1 summary#1 Ram rect 10,20.45 26.46x2.78\n"
                                "1 summary#1 Ram line 10.13,20.45 0x2.78\n"
                                "1 summary#1 Ram line 36.33,20.45 0x2.78\n"},
        {TStyleRect::srBottomLine, "1 summary#1 Ram roundRect 10.13,10.13 26.2x12.97\n"
                                   "1 summary#1 Ram rect 10,10 26.46x2.78\n"
                                   "1 summary#1 Ram line 10.13,10 0x2.78\n"
                                   "1 summary#1 Ram line 36.33,10 0x2.78\n"},
    };
    for (const TCase& c : cases) {
        TRpReport r;
        TRpBand& b = r.AddBand(TRpBandKind::Summary, "Souhrn");
        b.Height = 4000;
        auto& ram = b.Add<TFqrRoundRectEx>("Ram");
        ram.Style = c.style;
        ram.Brush.Color = 0xFFFFFF00u;
        TRpDatasetResolver none;
        TRpFixedMeasurer m;
        const auto pages = RpGenerate(r, none, m);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].Dump().toStdString(), c.dump);
        const TRpItem& outline = pages[0].Items[0];
        // In hundredths of a millimetre: 20 px are 529, and half of that is rounded up to 265.
        EXPECT_EQ(outline.Radius, 265) << "half the curve";
        EXPECT_TRUE(outline.Filled);
        EXPECT_EQ(outline.BrushColor, 0xFFFFFF00u);
        // The two styles with an open side have four items: the outline, the cover and the two
        // lines.
        if (pages[0].Items.size() > 1) {
            EXPECT_EQ(pages[0].Items[1].PenWidth, 0) << "the cover has no pen";
            EXPECT_EQ(pages[0].Items[1].BrushColor, 0xFFFFFF00u) << "it is painted with the brush";
            EXPECT_GT(pages[0].Items[2].PenWidth, 0);
        }
    }
}

} // namespace
