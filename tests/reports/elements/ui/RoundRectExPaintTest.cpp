// The rounded rectangle's three outlines as they print, against small goldens.
// tools/update-report-goldens.sh writes them anew with ORBELA_UPDATE_REPORT_GOLDENS=1.

#include "platform/report/RpGenerator.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "reports/elements/AddonElements.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orbela::reports;
using namespace orbela::report;

namespace {

// The frame of 100 x 50 px on a 30 x 16 mm page, drawn at 96 dpi without smoothing.
QImage Paint(TStyleRect style)
{
    TRpReport r;
    r.Page.Paper = "Custom";
    r.Page.PaperWidth = 3000;
    r.Page.PaperHeight = 1600;
    r.Page.LeftMargin = r.Page.TopMargin = r.Page.RightMargin = r.Page.BottomMargin = 100;
    TRpBand& b = r.AddBand(TRpBandKind::Summary, "Souhrn");
    b.Height = 1400;
    auto& ram = b.Add<TFqrRoundRectEx>("Ram");
    ram.Left = 100;
    ram.Top = 100;
    ram.Style = style;
    ram.Pen.Width = 2;
    ram.Brush.Color = 0xFFFFE080u;
    TRpDatasetResolver none;
    TRpFixedMeasurer m;
    const auto pages = RpGenerate(r, none, m);
    QImage img(114, 61, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TRpPainterRenderer().Paint(pages.at(0), p, 96 / 25.4);
    return img;
}

TEST(RoundRectEx, OutlinesPaintAsTheirGoldens)
{
    RegisterAddonElements();
    const bool updating = qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1;
    for (auto [style, name] : {std::pair{TStyleRect::srBothLine, "both"}, std::pair{TStyleRect::srTopLine, "top"},
                               std::pair{TStyleRect::srBottomLine, "bottom"}}) {
        SCOPED_TRACE(name);
        const QString golden = QStringLiteral(ORBELA_FIXTURES_DIR "/report/RoundRectEx-%1.png").arg(name);
        const QImage img = Paint(style);
        if (updating) {
            ASSERT_TRUE(img.save(golden, "PNG"));
            continue;
        }
        const QImage want = QImage(golden).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(want.isNull()) << golden.toStdString();
        ASSERT_EQ(img.size(), want.size());
        int differ = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAbs(qGray(img.pixel(x, y)) - qGray(want.pixel(x, y))) > 32)
                    ++differ;
        EXPECT_EQ(differ, 0);
    }
    // The open side is open: the outline's lower edge is gone under "top", its upper under "bottom".
    const QImage both = Paint(TStyleRect::srBothLine), top = Paint(TStyleRect::srTopLine),
                 bottom = Paint(TStyleRect::srBottomLine);
    const auto dark = [](const QImage& i, int y) {
        int n = 0;
        for (int x = 20; x < 90; ++x)
            n += qGray(i.pixel(x, y)) < 100;
        return n;
    };
    // The frame runs from 2 mm (about 7.6 px) to 2 mm + 50 px.
    EXPECT_GT(dark(both, 8), 50);
    EXPECT_GT(dark(both, 57), 50);
    EXPECT_GT(dark(top, 8), 50);
    EXPECT_EQ(dark(top, 57), 0);
    EXPECT_EQ(dark(bottom, 8), 0);
    EXPECT_GT(dark(bottom, 57), 50);
}

} // namespace
