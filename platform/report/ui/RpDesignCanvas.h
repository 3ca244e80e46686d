#pragma once
// The designer's drawing surface: the design page (bands stacked under their
// title strips) with rulers, element frames, the selection and the mouse and
// key editing. Part of TRpDesigner; its own header for the designer's tests.

#include "platform/report/RpModel.h"
#include "platform/report/RpPage.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace orbela::report {

class TRpDesigner;

class TRpDesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRuler = 22;          // pixels of the rulers
    static constexpr TRpLength kTitle = 450;   // a band's title strip

    explicit TRpDesignCanvas(TRpDesigner& designer);

    // Lays the bands out again and repaints (after a change of the model or zoom).
    void Relayout();
    double Scale() const;   // pixels a hundredth of a mm
    // A band's body on the design page (hundredths of a mm).
    struct TBandPlace {
        TRpBand* Band = nullptr;
        TRpLength TitleTop = 0, BodyTop = 0, BodyBottom = 0;
    };
    const std::vector<TBandPlace>& Places() const { return places_; }
    const TBandPlace* PlaceOf(const TRpBand& band) const;
    QRect ToPixels(TRpLength x, TRpLength y, TRpLength w, TRpLength h) const;
    QRect ElementRect(const TRpBand& band, const TRpElement& e) const;
    const TRpPage& Page() const { return page_; }
    TRpLength PageHeight() const { return height_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    // Tab and Shift+Tab walk the elements, as the arrows move them.
    bool focusNextPrevChild(bool next) override;

private:
    enum class TDrag { None, Move, Resize, BandHeight, Rubber };
    QPointF ToModel(const QPoint& p) const;
    const TBandPlace* BandAt(const QPoint& p) const;
    TRpElement* ElementAt(const QPoint& p, const TBandPlace** owner = nullptr) const;
    void Emit(const TBandPlace& place);
    void PaintRulers(QPainter& p, const QRect& clip);

    TRpDesigner& designer_;
    std::vector<TBandPlace> places_;
    TRpPage page_;
    TRpLength height_ = 0;

    TDrag drag_ = TDrag::None;
    QPoint pressAt_, dragAt_;
    TRpLength dragDx_ = 0, dragDy_ = 0;   // applied so far
    TRpBand* dragBand_ = nullptr;
    QByteArray dragSnapshot_;
};

} // namespace orbela::report
