// Preview benchmarks (offscreen):
//   BM_PreviewFirstPage/500|50000  from RpPreview to the first page shown, for a list of
//                                  500 and 50,000 rows: the first page never waits for the rest
//   BM_PreviewPaging/raw|orbela    PgDn through 1,000 prepared pages in the preview control,
//                                  against a plain QPainter loop drawing the same texts

#include "BenchApplication.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/report/ui/RpPreviewControl.h"
#include "support/RpLongReport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orbela::report;

namespace {

using orbela::bench::EnsureApplication;

// The directory is static, so the spool files of both benchmarks have a place until the process
// ends, when QTemporaryDir removes it.
QString SpoolDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

// A preview that shows the control and ends the run at the first page.
class TFirstPagePreview : public IRpPreviewInterface {
public:
    QWidget* Show(std::shared_ptr<TRpPreparedReport> report) override
    {
        auto* control = new TRpPreviewControl;
        control->setAttribute(Qt::WA_DeleteOnClose);
        control->resize(800, 1000);
        control->SetReport(report.get());
        control->show();
        // The control is the connection's context, so deleting it also drops the connection. The
        // lambda holds a plain pointer: a shared one, stored with the report's own signal, would
        // keep the report alive.
        QObject::connect(report.get(), &TRpPreparedReport::pageAdded, control, [control, r = report.get()](int n) {
            if (n == 1) {
                control->SetPageNumber(1);
                // repaint draws at once, where update would wait for the event loop. The page is
                // thus on screen before Cancel stops the run, and the remaining rows of a long
                // list are not prepared.
                control->viewport()->repaint();
                r->Cancel();
            }
        });
        // Kept so that the benchmark can close this control before the next iteration.
        last_ = control;
        return control;
    }
    void ShowModal(std::shared_ptr<TRpPreparedReport>) override {}
    QWidget* last_ = nullptr;
};

void BM_PreviewFirstPage(benchmark::State& state)
{
    EnsureApplication();
    RpSetSpoolDir(SpoolDir());
    orbela::test::TRpLongReport fixture(int(state.range(0)));
    TRpFixedMeasurer measurer;
    TFirstPagePreview previews;
    // The preview object is local, so the earlier interface is stored and put back after the loop.
    IRpPreviewInterface* previous = SetRpPreviewInterface(&previews);
    for (auto _ : state) {
        auto prepared = RpPreview(*fixture.Report, fixture.Resolver, measurer);
        benchmark::DoNotOptimize(prepared->PageCount());
        // Closing and deleting the window is no part of reaching the first page, so the clock
        // stands still for it.
        state.PauseTiming();
        previews.last_->close();
        // Closing only posts the deletion, and no event loop runs here to carry it out. Without
        // this call the controls would pile up, and each would outlive the report it points to.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    SetRpPreviewInterface(previous);
}
BENCHMARK(BM_PreviewFirstPage)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

constexpr int kPages = 1000;

// 1,000 prepared pages (made once).
TRpPreparedReport& Prepared()
{
    // RunToEnd finishes all pages inside this lambda, while the fixture and the measurer it works
    // with still exist. Only the finished report is kept for both paging benchmarks.
    static std::unique_ptr<TRpPreparedReport> report = [] {
        RpSetSpoolDir(SpoolDir());
        orbela::test::TRpLongReport fixture(kPages * orbela::test::TRpLongReport::kRowsPerPage);
        TRpFixedMeasurer measurer;
        auto r = std::make_unique<TRpPreparedReport>();
        r->Prepare(*fixture.Report, fixture.Resolver, measurer);
        r->RunToEnd();
        return r;
    }();
    return *report;
}

void BM_PreviewPaging_raw(benchmark::State& state)
{
    EnsureApplication();
    TRpPreparedReport& report = Prepared();
    // The same texts at the same places, held in memory: the floor of painting them.
    struct TText {
        QRectF Box;
        QString Text;
    };
    std::vector<std::vector<TText>> pages(size_t(report.PageCount()));
    // Pixels per millimetre at 100 % and 96 dpi, about 3.78. Items are in hundredths of a
    // millimetre, so X = 1000 is 10 mm and lands at about 37.8 pixels.
    const double s = 100 / 100.0 * 96 / 25.4;
    // Page counts from 0, while the control's SetPageNumber counts from 1.
    for (int n = 0; n < report.PageCount(); ++n)
        for (const TRpItem& i : report.Page(n)->Items)
            if (i.Kind == TRpItemKind::Text)
                pages[size_t(n)].push_back({QRectF(i.X / 100.0 * s, i.Y / 100.0 * s, i.W / 100.0 * s, i.H / 100.0 * s), i.Text});
    // The same 800 by 1000 as the control in the other variant, so both have a like area to paint.
    QImage image(800, 1000, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    for (auto _ : state) {
        for (const auto& page : pages) {
            QPainter p(&image);
            p.fillRect(image.rect(), Qt::white);
            p.setFont(font);
            for (const TText& t : page)
                p.drawText(t.Box, Qt::AlignLeft | Qt::AlignTop, t.Text);
        }
    }
    // An item is one page, so the reported rate is pages per second in both variants.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPages);
}
BENCHMARK(BM_PreviewPaging_raw)->Unit(benchmark::kMillisecond);

void BM_PreviewPaging_orbela(benchmark::State& state)
{
    EnsureApplication();
    TRpPreparedReport& report = Prepared();
    TRpPreviewControl control;
    control.resize(800, 1000);
    control.SetReport(&report);
    control.show();
    for (auto _ : state) {
        for (int n = 1; n <= kPages; ++n) {
            // Each page is repainted before the next is set. With posted updates the requests
            // would merge, and a pass would not paint all 1,000 pages.
            control.SetPageNumber(n);
            control.viewport()->repaint();
        }
        // Goes back to where the first pass began, without a repaint of its own, so all passes
        // start from the same page.
        control.SetPageNumber(1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPages);
}
BENCHMARK(BM_PreviewPaging_orbela)->Unit(benchmark::kMillisecond);

} // namespace
