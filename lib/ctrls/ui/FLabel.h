#pragma once
// The labels of the detail parts of the agenda windows.
//
// TFCustomLabel paints its caption itself (plain text, never rich text): the
// alignment, word wrap, tab expansion and, with ShowAccelChar, the "&"
// mnemonic; a disabled label draws its caption twice, offset. Auto size gives
// it the measured size and keeps a right-aligned label's right edge. The
// accelerator focuses FocusControl through a shortcut bound to the label's
// form with Qt::WidgetWithChildrenShortcut: a window-wide shortcut would see
// every MDI child, and the same letter in two open agendas would work in
// neither.
//
// TFLabel adds the marker of its field's tab-stop and duplicate flags (from the
// fields companion, at the top right, 9 × 12 pixels) and the lookup mark: the
// caption's first character drawn again in LkpColor for a field that links to
// a code list.

#include "lib/table/FFieldsInfo.h"
#include "lib/utils/Colors.h"

#include <QPointer>
#include <QSize>
#include <QShortcut>
#include <QWidget>
#include <optional>

namespace orbela::db {
class TField;
}

namespace orbela::lib {

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TFCustomLabel : public QWidget {
    Q_OBJECT
public:
    explicit TFCustomLabel(QWidget* parent = nullptr);
    // The accelerator's shortcut belongs to the form; it goes with the label.
    ~TFCustomLabel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The horizontal alignment of the caption.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool on);
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);

    // The text to draw (the caption).
    virtual QString GetLabelText() const { return caption_; }
    // The size the caption needs (an empty caption, or a lone "&" with
    // ShowAccelChar, measures as a blank). Measures are shared by every label
    // of the program, keyed by font, format and text: a window opened again
    // finds its captions measured.
    QSize MeasureText() const;
    // Takes the measured size (when AutoSize); a right-aligned label keeps its
    // right edge.
    void AdjustBounds();
    // In a layout: the label's minimum size is the caption's measure plus
    // margin, kept so when the caption or the font changes.
    void KeepRoomForCaption(QSize margin);
    // The shortcut of the accelerator (none without one).
    QShortcut* AccelShortcut() const { return shortcut_; }

protected:
    // Sets the label's bounds (TFLabel adds room for its marker).
    virtual void SetLabelBounds(int x, int y, int w, int h) { setGeometry(x, y, w, h); }
    // The rectangle the caption is drawn in.
    virtual QRect TextRect() const { return rect(); }
    // The format flags of the caption.
    int TextFlags() const;
    // Draws the caption (twice, offset, when disabled).
    void DrawCaption(QPainter& p, const QRect& r, int flags) const;
    // The caption's rectangle after Layout moved it down.
    QRect LaidOutRect(const QRect& r, int flags) const;
    // The size of text drawn with flags in a box width wide (word wrap only).
    QSize TextSize(const QString& text, int flags, int width) const;

    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BindAccelerator();
    void AccelActivated();
    void FitCaptionRoom();

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool autoSize_ = true;
    QPointer<QWidget> focusControl_;
    bool showAccelChar_ = true;
    bool transparent_ = false;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    QPointer<QShortcut> shortcut_;
    std::optional<QSize> captionMargin_;
};

class TFLabel : public TFCustomLabel, public IFieldsInfoLabel {
    Q_OBJECT
public:
    explicit TFLabel(QWidget* parent = nullptr);
    ~TFLabel() override;

    bool LkpMode() const { return lkpMode_; }
    void SetLkpMode(bool on);
    bool LkpModeByFieldTag() const { return lkpModeByFieldTag_; }
    void SetLkpModeByFieldTag(bool on);
    TColor LkpColor() const { return lkpColor_; }
    void SetLkpColor(TColor color);
    TFFieldsInfo* FieldsInfo() const { return fieldsInfo_; }
    void SetFieldsInfo(TFFieldsInfo* info);
    bool DuplTabBmp() const { return duplTabBmp_; }
    void SetDuplTabBmp(bool on);

    // The marker shown: -1 none, 0 tab stop, 1 duplicated, 2 both.
    int MarkerIndex() const { return marker_; }
    // Recomputes the marker, re-applies the bounds, repaints.
    void UpdateMarker();
    // The field of FocusControl when it is a data edit or data check box.
    db::TField* FocusField() const;
    // Whether the lookup mark is drawn.
    bool ShowsLookupMark() const;

    // IFieldsInfoLabel
    QObject* LabelObject() override { return this; }
    QString LabelText() const override { return Caption(); }
    QString LabelFieldName() const override;
    void FieldsInfoLayoutChanged() override { UpdateMarker(); }

    // The 9 × 12 marker images: 0 tab stop, 1 duplicated, 2 both, 3 none.
    static const QPixmap& MarkerImage(int index);
    static constexpr int kMarkerWidth = 9;
    static constexpr int kMarkerHeight = 12;

protected:
    void SetLabelBounds(int x, int y, int w, int h) override;
    QRect TextRect() const override;
    void paintEvent(QPaintEvent* e) override;

private:
    int ComputeMarker() const;

    bool lkpMode_ = false;
    bool lkpModeByFieldTag_ = true;
    TColor lkpColor_ = clBlue;
    QPointer<TFFieldsInfo> fieldsInfo_;
    bool duplTabBmp_ = true;
    int marker_ = -1;
};

} // namespace orbela::lib
