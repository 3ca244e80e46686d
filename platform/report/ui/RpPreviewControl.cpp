/*
 * Shows one page of a report in a scroll area and keeps page number, zoom percent and scroll
 * ranges in step. A new page, a fit command or a resize goes through ApplyMode, which settles the
 * percent before the scroll ranges are computed from it; SetZoom does the same for a fixed
 * percent. Painting derives the page rectangle from that percent and the bar values, then lets the
 * renderer draw into it. Page lengths are in hundredths of a millimetre and become pixels through
 * PixelsPerMm.
 */
#include "platform/report/ui/RpPreviewControl.h"

#include "platform/report/RpPreparedReport.h"
#include "platform/report/ui/RpPainterRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace orbela::report {

namespace {
constexpr int kDesk = 10;   // pixels of desk around the page
}

TRpPreviewControl::TRpPreviewControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("QRPreview1"));
    setFocusPolicy(Qt::StrongFocus);
    // The viewport fills itself with the desk colour, so paintEvent can return early and still
    // leave an empty desk.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// Accepts null, which shows an empty desk. The signal is sent even when the number stays the same,
// because the page behind it belongs to another report. With no page yet the number stays 0 until
// someone calls SetPageNumber.
void TRpPreviewControl::SetReport(TRpPreparedReport* report)
{
    report_ = report;
    page_ = PageCount() > 0 ? 1 : 0;
    ApplyMode();
    viewport()->update();
    emit pageChanged(page_);
}

int TRpPreviewControl::PageCount() const
{
    return report_ ? report_->PageCount() : 0;
}

void TRpPreviewControl::SetPageNumber(int n)
{
    const int count = PageCount();
    // Zero pages are handled apart because std::clamp needs its lower bound not to exceed the
    // upper one. With 8 pages, 12 becomes 8 and -3 becomes 1.
    n = count == 0 ? 0 : std::clamp(n, 1, count);
    if (n == page_)
        return;
    page_ = n;
    ApplyMode();   // pages may differ in size
    viewport()->update();
    emit pageChanged(page_);
}

double TRpPreviewControl::PixelsPerMm() const
{
    return zoom_ / 100.0 * logicalDpiX() / 25.4;
}

// Rounds up so that a part pixel at the right or bottom edge is not lost: at 96 dpi and 100
// percent, 210 by 297 mm is 793.7 by 1122.5 and gives 794 by 1123. That size also stands in while
// there is no page to measure.
QSize TRpPreviewControl::PageSize() const
{
    TRpLength w = 21000, h = 29700;
    if (page_ > 0 && report_) {
        if (const auto p = report_->Page(page_ - 1)) {
            w = p->Width;
            h = p->Height;
        }
    }
    const double s = PixelsPerMm();
    return QSize(int(std::ceil(w / 100.0 * s)), int(std::ceil(h / 100.0 * s)));
}

void TRpPreviewControl::SetZoom(int percent)
{
    // Leaving the fit modes first keeps the next resize from overwriting the percent set here.
    mode_ = TZoomMode::Percent;
    const int z = std::clamp(percent, kMinZoom, kMaxZoom);
    // Compared after the cut, so asking for 900 when the zoom is already 500 sends no signal.
    const bool changed = z != zoom_;
    zoom_ = z;
    UpdateScrollBars();
    viewport()->update();
    if (changed)
        emit zoomChanged(zoom_);
}

void TRpPreviewControl::ZoomToFit()
{
    mode_ = TZoomMode::ToFit;
    ApplyMode();
}

void TRpPreviewControl::ZoomToWidth()
{
    mode_ = TZoomMode::ToWidth;
    ApplyMode();
}

// Also called in Percent mode, where it leaves the zoom alone and just renews the scroll ranges
// and the picture.
void TRpPreviewControl::ApplyMode()
{
    if (mode_ != TZoomMode::Percent) {
        TRpLength w = 21000, h = 29700;
        if (page_ > 0 && report_)
            if (const auto p = report_->Page(page_ - 1)) {
                // The floor of 100, one millimetre, keeps the divisions below away from zero.
                w = std::max(p->Width, 100);
                h = std::max(p->Height, 100);
            }
        const double perMmAt100 = logicalDpiX() / 25.4;
        // maximumViewportSize is the room without scroll bars, whether or not they are showing.
        // Measuring the current viewport instead could make the fit flip as a bar appears and
        // disappears. The width sets aside space for a vertical bar.
        const QSize room = maximumViewportSize() - QSize(2 * kDesk + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 2 * kDesk);
        double zx = room.width() / (w / 100.0 * perMmAt100) * 100;
        double zy = (room.height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / (h / 100.0 * perMmAt100) * 100;
        const double z = mode_ == TZoomMode::ToFit ? std::min(zx, zy) : zx;
        // Rounded down so that the page does not outgrow the width: 600 pixels of room for a page
        // 793.7 wide at 100 percent is 75.6, which gives 75.
        const int percent = std::clamp(int(std::floor(z)), kMinZoom, kMaxZoom);
        if (percent != zoom_) {
            zoom_ = percent;
            emit zoomChanged(zoom_);
        }
    }
    UpdateScrollBars();
    viewport()->update();
}

// Must run after page or zoom has changed, since the ranges come from PageSize. A page 794 wide
// needs 814 with its desk; in a viewport of 700 the range is 0 to 114, and 0 to 0 once it fits.
void TRpPreviewControl::UpdateScrollBars()
{
    const QSize page = PageSize() + QSize(2 * kDesk, 2 * kDesk);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
}

void TRpPreviewControl::ScrollBy(int dx, int dy)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A step is the 20 pixels set in the constructor, so a dx of -2 moves 40 pixels back, stopping
    // at the minimum.
    h->setValue(std::clamp(h->value() + dx * h->singleStep(), h->minimum(), h->maximum()));
    v->setValue(std::clamp(v->value() + dy * v->singleStep(), v->minimum(), v->maximum()));
}

void TRpPreviewControl::ScrollTo(TEdge edge)
{
    switch (edge) {
    case TEdge::Top: verticalScrollBar()->setValue(verticalScrollBar()->minimum()); break;
    case TEdge::Bottom: verticalScrollBar()->setValue(verticalScrollBar()->maximum()); break;
    case TEdge::Left: horizontalScrollBar()->setValue(horizontalScrollBar()->minimum()); break;
    case TEdge::Right: horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); break;
    }
}

QPoint TRpPreviewControl::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Each direction is decided on its own. A page 794 wide in a viewport of 1000 starts at 103; in
// one of 700 it starts at 10 and, scrolled to 114, at -104, which leaves 10 pixels of desk on the
// right.
QRect TRpPreviewControl::PageRect() const
{
    const QSize page = PageSize();
    const QSize view = viewport()->size();
    // Centred while it is narrower than the window, else scrolled.
    const int x = page.width() + 2 * kDesk < view.width() ? (view.width() - page.width()) / 2
                                                          : kDesk - horizontalScrollBar()->value();
    const int y = page.height() + 2 * kDesk < view.height() ? (view.height() - page.height()) / 2
                                                            : kDesk - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

void TRpPreviewControl::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    if (page_ <= 0 || !report_)
        return;
    const auto page = report_->Page(page_ - 1);
    if (!page)
        return;
    const QRect r = PageRect();
    // The shadow comes first, so the white page covers all of it but a strip of 3 pixels.
    p.fillRect(r.translated(3, 3), QColor(60, 60, 60));
    p.fillRect(r, Qt::white);
    // The clip is set before the translation because both rectangles are in viewport coordinates.
    // It limits the renderer to the part being repainted; the shift then puts the origin at the
    // page corner, where the renderer expects it.
    p.setClipRect(r.intersected(e->rect()));
    p.translate(r.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The renderer lives for one paint, and its decoded pictures go with it.
    TRpPainterRenderer(report_->Images().get()).Paint(*page, p, PixelsPerMm());
}

void TRpPreviewControl::resizeEvent(QResizeEvent* e)
{
    // A fitted zoom depends on the window size, so it is worked out again at each resize.
    QAbstractScrollArea::resizeEvent(e);
    ApplyMode();
}

} // namespace orbela::report
