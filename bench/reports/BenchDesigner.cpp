// Designer benchmark (offscreen):
//   BM_DesignerRepaint/raw|orbela  a full repaint of a 200-element template at 100 %:
//                                  the designer's canvas, against the engine's renderer
//                                  painting the same page as printed

#include "BenchApplication.h"
#include "platform/report/RpGenerator.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/ui/RpDesignCanvas.h"
#include "platform/report/ui/RpDesigner.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/ReportDesignerDialog.h"
#include "reports/elements/AddonElements.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace orbela::report;

namespace {

// Four bands of 50 elements: texts, expressions, lines and the program's elements.
std::unique_ptr<TRpReport> Template200()
{
    orbela::reports::RegisterAddonElements();
    auto r = std::make_unique<TRpReport>();
    r->Font.Size = 8;
    const TRpBandKind kinds[] = {TRpBandKind::PageHeader, TRpBandKind::ColumnHeader, TRpBandKind::Summary,
                                 TRpBandKind::PageFooter};
    // n runs on across the bands while i starts again in each, so the names stay unique: the
    // second band begins with Popis50.
    int n = 0;
    for (int b = 0; b < 4; ++b) {
        TRpBand& band = r->AddBand(kinds[b], QStringLiteral("Pruh%1").arg(b));
        // Five rows at a pitch of 1000 fit in this height: the last row starts at 4000 and ends at
        // 4900.
        band.Height = 5000;
        for (int i = 0; i < 50; ++i, ++n) {
            // Ten elements to a row: i = 37 lies at x = 13300, y = 3000. With a size of 1800 by
            // 900 this leaves a gap of 100 both ways, so no two elements of a band overlap.
            const TRpLength x = (i % 10) * 1900, y = (i / 10) * 1000;
            TRpElement* e = nullptr;
            // Both the ten columns and the 50 elements of a band are multiples of five, so each
            // grid column holds one kind of element, and the 200 elements have 40 of each kind.
            switch (n % 5) {
            // The base pointer lets the position and size be set once after the switch; the casts
            // below go back to the type just added.
            case 0: e = &band.Add<TRpLabel>(QStringLiteral("Popis%1").arg(n));
                static_cast<TRpLabel*>(e)->Caption = QStringLiteral("Popisek %1").arg(n);
                break;
            case 1: e = &band.Add<TRpExpr>(QStringLiteral("Vyraz%1").arg(n));
                static_cast<TRpExpr*>(e)->Expression = QStringLiteral("'Strana '+PAGENUMBER");
                break;
            case 2: e = &band.Add<TRpShape>(QStringLiteral("Cara%1").arg(n));
                static_cast<TRpShape*>(e)->Shape = TRpShapeKind::HorizontalLine;
                break;
            case 3: e = &band.Add<orbela::reports::TFqrRoundRectEx>(QStringLiteral("Ram%1").arg(n));
                static_cast<orbela::reports::TFqrRoundRectEx*>(e)->Style = orbela::reports::TStyleRect::srTopLine;
                break;
            default: e = &band.Add<orbela::reports::TFqrBarCode>(QStringLiteral("Kod%1").arg(n));
                static_cast<orbela::reports::TFqrBarCode*>(e)->Text = QStringLiteral("4006381333931");
                break;
            }
            e->Left = x;
            e->Top = y;
            e->Width = 1800;
            e->Height = 900;
        }
    }
    return r;
}

// Both variants build the same dialog, designer, image and generated page, so they differ only in
// what the loop paints.
void Repaint(benchmark::State& state, bool raw)
{
    orbela::bench::EnsureApplication();
    // The designer is given a reference to this dialog, so the dialog is declared first and
    // destroyed last.
    TReportDesignerDialog owner;
    TRpDesigner designer(owner, Template200(), QStringLiteral("/tmp/bench-designer.qr2"));
    TRpDesignCanvas* canvas = designer.Canvas();
    // One image of the canvas's size serves all iterations, which keeps its allocation out of the
    // timing.
    QImage img(canvas->size(), QImage::Format_RGB32);
    // The same elements as printed, on one page.
    TRpDatasetResolver none;
    // The page is generated ahead of the loop, so the raw variant measures painting and not report
    // generation.
    const auto pages = RpGenerate(designer.Report(), none, RpTextMeasurer());
    // The scale is taken from the canvas, so the printed page follows the zoom at which the
    // designer draws.
    const double scale = canvas->Scale() * 100;
    for (auto _ : state) {
        if (raw) {
            // QPainter draws over what is already there, so the raw variant has to clear the image
            // itself, and the clearing is part of its time.
            img.fill(Qt::white);
            QPainter p(&img);
            TRpPainterRenderer().Paint(pages.at(0), p, scale);
        } else {
            // render paints the widget into the image at once, with no event loop needed to
            // deliver a paint event.
            canvas->render(&img);
        }
        benchmark::DoNotOptimize(img.constBits());
    }
}
void BM_DesignerRepaint_raw(benchmark::State& state) { Repaint(state, true); }
void BM_DesignerRepaint(benchmark::State& state) { Repaint(state, false); }
BENCHMARK(BM_DesignerRepaint_raw)->Name("BM_DesignerRepaint/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerRepaint)->Name("BM_DesignerRepaint/orbela")->Unit(benchmark::kMillisecond);

} // namespace
