#pragma once
// The preview control: one prepared page at a time on a grey desk, at a zoom
// percent, fitted to the window or to its width. Pages may still be arriving:
// the control reads the prepared report's count each time it is asked.

#include "platform/report/RpPreparedReport.h"

#include <QAbstractScrollArea>
#include <QPointer>

namespace orbela::report {


class TRpPreviewControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 500;
    enum class TZoomMode { Percent, ToFit, ToWidth };
    enum class TEdge { Top, Bottom, Left, Right };

    explicit TRpPreviewControl(QWidget* parent = nullptr);

    void SetReport(TRpPreparedReport* report);
    TRpPreparedReport* Report() const { return report_; }

    int PageNumber() const { return page_; }   // 1-based; 0 while there is no page
    int PageCount() const;
    // Shows page n (cut to the pages there are).
    void SetPageNumber(int n);

    int Zoom() const { return zoom_; }         // the percent shown, also when fitted
    // Sets the percent (cut to 10-500) and leaves fitting.
    void SetZoom(int percent);
    TZoomMode ZoomMode() const { return mode_; }
    void ZoomToFit();
    void ZoomToWidth();

    // Scrolls by the scroll bars' single steps (negative: back), never past the range.
    void ScrollBy(int dx, int dy);
    void ScrollTo(TEdge edge);
    QPoint ScrollPosition() const;

    // The page area in viewport pixels (tests, benches).
    QRect PageRect() const;

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    double PixelsPerMm() const;
    QSize PageSize() const;        // in pixels at the current zoom
    void ApplyMode();
    void UpdateScrollBars();

    QPointer<TRpPreparedReport> report_;
    int page_ = 0;
    int zoom_ = 100;
    TZoomMode mode_ = TZoomMode::Percent;
};

} // namespace orbela::report
