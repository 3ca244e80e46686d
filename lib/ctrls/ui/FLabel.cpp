/*
 * Paints captions straight onto the widget and ties each label to the control it names. The base
 * label derives its text flags, size and position from its caption and settings, resizes itself
 * through AdjustBounds, and keeps a shortcut on its form that moves the focus to the focus
 * control. TFLabel finds a data field through that control and asks the TFFieldsInfo it is
 * registered with which marker to show. The marker changes both the label's bounds and the room
 * left for the text, so UpdateMarker must run when it may have changed.
 */
#include "lib/ctrls/ui/FLabel.h"

#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/TextMeasures.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/utils/ui/QtColors.h"

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <array>

namespace orbela::lib {


// --- the plain label -------------------------------------------------------------------------

TFCustomLabel::TFCustomLabel(QWidget* parent) : QWidget(parent)
{
    resize(65, 17);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TFCustomLabel::~TFCustomLabel()
{
    // The shortcut is a child of the form, not of the label, so it would otherwise live on after
    // the label.
    delete shortcut_.data();
}

void TFCustomLabel::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    AdjustBounds();
    FitCaptionRoom();
    BindAccelerator();
    update();
}

void TFCustomLabel::KeepRoomForCaption(QSize margin)
{
    captionMargin_ = margin;
    FitCaptionRoom();
}

void TFCustomLabel::FitCaptionRoom()
{
    // Until KeepRoomForCaption has given a margin, the minimum size is left alone; from then on it
    // follows the caption and the font.
    if (captionMargin_)
        setMinimumSize(MeasureText() + *captionMargin_);
}

void TFCustomLabel::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept, as the vertical position comes from layout_ through
    // LaidOutRect.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TFCustomLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    AdjustBounds();
}

void TFCustomLabel::SetFocusControl(QWidget* control)
{
    focusControl_ = control;
    update();
}

void TFCustomLabel::SetShowAccelChar(bool on)
{
    showAccelChar_ = on;
    BindAccelerator();
    update();
}

void TFCustomLabel::SetTransparent(bool on)
{
    transparent_ = on;
    // An opaque label fills its whole rectangle, so Qt need not paint what lies behind it. A
    // transparent one depends on that background.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TFCustomLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    update();
}

void TFCustomLabel::SetWordWrap(bool on)
{
    wordWrap_ = on;
    AdjustBounds();
    update();
}

int TFCustomLabel::TextFlags() const
{
    int flags = int(alignment_) | Qt::AlignTop | Qt::TextExpandTabs;
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    if (showAccelChar_)
        flags |= Qt::TextShowMnemonic;
    return flags;
}

QSize TFCustomLabel::TextSize(const QString& text, int flags, int width) const
{
    return MeasuredTextSize(font(), flags, width, text);
}

QSize TFCustomLabel::MeasureText() const
{
    QString text = GetLabelText();
    // A text without visible characters is measured as one blank, so an auto-sized label keeps the
    // height of a line.
    if (text.isEmpty() || (showAccelChar_ && text == QLatin1String("&")))
        text = QStringLiteral(" ");
    return TextSize(text, TextFlags(), wordWrap_ ? std::max(1, this->width()) : 0);
}

void TFCustomLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QSize s = MeasureText();
    int x = geometry().x();
    // Keeps the right edge in place: a label at x 10 and 65 wide whose text measures 40 moves to x
    // 35, and both end at 75.
    if (alignment_ & Qt::AlignRight)
        x = x + width() - s.width();
    SetLabelBounds(x, geometry().y(), s.width(), s.height());
}

QRect TFCustomLabel::LaidOutRect(const QRect& r, int flags) const
{
    if (layout_ == TTextLayout::tlTop)
        return r;
    // In a rectangle 30 high, a text 16 high moves down by 7 when centred and by 14 at the bottom.
    // The flags align to the top, so moving the rectangle is enough.
    const int textHeight = TextSize(GetLabelText(), flags, r.width()).height();
    const int shift = layout_ == TTextLayout::tlCenter ? (r.height() - textHeight) / 2 : r.height() - textHeight;
    return r.translated(0, shift);
}

void TFCustomLabel::DrawCaption(QPainter& p, const QRect& r, int flags) const
{
    const QString text = GetLabelText();
    p.setFont(font());
    if (!isEnabled()) {
        // The light copy, one pixel down and right, goes first so that the shadow-coloured text
        // lies over it and looks engraved.
        p.setPen(ToQColor(clBtnHighlight, palette()));
        p.drawText(r.translated(1, 1), flags, text);
        p.setPen(ToQColor(clBtnShadow, palette()));
        p.drawText(r, flags, text);
        return;
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, flags, text);
}

void TFCustomLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), palette().color(QPalette::Window));
    const int flags = TextFlags();
    DrawCaption(p, LaidOutRect(TextRect(), flags), flags);
}

void TFCustomLabel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        AdjustBounds();
        FitCaptionRoom();
    }
    QWidget::changeEvent(e);
}

void TFCustomLabel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    BindAccelerator(); // the label may have come into its form since
}

bool TFCustomLabel::event(QEvent* e)
{
    // This event tells only of the label's own new parent. When an ancestor moves to another form,
    // showEvent binds the shortcut again.
    if (e->type() == QEvent::ParentChange)
        BindAccelerator();
    return QWidget::event(e);
}

void TFCustomLabel::BindAccelerator()
{
    // A caption such as "&Name" gives Alt+N; one without a mnemonic gives an empty key, which
    // removes the old shortcut and creates none.
    const QKeySequence key = showAccelChar_ ? QKeySequence::mnemonic(caption_) : QKeySequence();
    QWidget* form = sys::ParentForm(this);
    if (shortcut_ && (shortcut_->parent() != form || shortcut_->key() != key)) {
        // Not deleted here: this runs while a parent shows its children,
        // and the old form may be one of them, its child list in hand.
        shortcut_->setEnabled(false);
        // Already disabled, the old shortcut cannot fire or compete with the new one until the
        // event loop deletes it.
        shortcut_->deleteLater();
        shortcut_ = nullptr;
    }
    if (shortcut_ || key.isEmpty() || !form || form == this)
        return;
    // Bound to the form and its children: the same letter in another open
    // window (another MDI child) belongs to that window.
    shortcut_ = new QShortcut(key, form);
    shortcut_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut_, &QShortcut::activated, this, [this] { AccelActivated(); });
}

void TFCustomLabel::AccelActivated()
{
    QWidget* c = focusControl_;
    if (!isEnabled() || !showAccelChar_ || !c)
        return;
    // Checked when the key is pressed, since the control may have been hidden or disabled after
    // the shortcut was bound.
    if (c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus)
        c->setFocus(Qt::ShortcutFocusReason);
}

// --- the data label ---------------------------------------------------------------------------

namespace {

// Draws a marker: a tab arrow in the upper half and/or two overlapping pages in
// the lower half, on a transparent background.
QPixmap MakeMarker(bool tab, bool dupl, bool none)
{
    QPixmap pm(TFLabel::kMarkerWidth, TFLabel::kMarkerHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 128));
    if (none) {
        p.drawLine(1, 2, 7, 8);
        p.drawLine(7, 2, 1, 8);
        return pm;
    }
    // A single marker starts at row 3. With both, the arrow takes rows 0 to 4 and the pages start
    // at row 6.
    const int top = tab && dupl ? 0 : 3;
    if (tab) {
        // an arrow to a bar: →|
        p.drawLine(0, top + 2, 6, top + 2);
        p.drawLine(4, top, 6, top + 2);
        p.drawLine(4, top + 4, 6, top + 2);
        p.drawLine(8, top, 8, top + 4);
    }
    if (dupl) {
        const int y = tab ? 6 : 3;
        p.drawRect(0, y, 4, 4);
        p.fillRect(4, y + 2, 4, 4, QColor(0, 0, 128));
    }
    return pm;
}

} // namespace

const QPixmap& TFLabel::MarkerImage(int index)
{
    // Built on the first call, because a QPixmap needs the running application object. The order
    // matches ComputeMarker: 0 tab, 1 dupl, 2 both; 3 is the cross.
    static const std::array<QPixmap, 4> images{MakeMarker(true, false, false), MakeMarker(false, true, false),
                                               MakeMarker(true, true, false), MakeMarker(false, false, true)};
    // The clamp turns -1 into the tab arrow, so a caller has to test for "no marker" first, as
    // paintEvent does.
    return images.at(size_t(std::clamp(index, 0, 3)));
}

TFLabel::TFLabel(QWidget* parent) : TFCustomLabel(parent)
{
    SetAlignment(Qt::AlignRight);
}

TFLabel::~TFLabel()
{
    if (!fieldsInfo_)
        return;
    // An exception that left a destructor would end the program.
    try {
        fieldsInfo_->RemoveLabel(this);
    } catch (...) {
        // a label the companion no longer lists: nothing to remove
    }
}

void TFLabel::SetLkpMode(bool on)
{
    lkpMode_ = on;
    update();
}

void TFLabel::SetLkpModeByFieldTag(bool on)
{
    lkpModeByFieldTag_ = on;
    update();
}

void TFLabel::SetLkpColor(TColor color)
{
    lkpColor_ = color;
    update();
}

void TFLabel::SetFieldsInfo(TFFieldsInfo* info)
{
    if (info == fieldsInfo_)
        return;
    // Leaves the old companion before joining the new one, so the label is never listed with two.
    // A null info only unregisters it.
    if (fieldsInfo_)
        fieldsInfo_->RemoveLabel(this);
    fieldsInfo_ = info;
    if (info)
        info->AddLabel(this);
    UpdateMarker();
}

void TFLabel::SetDuplTabBmp(bool on)
{
    duplTabBmp_ = on;
    AdjustBounds();
    update();
}

db::TField* TFLabel::FocusField() const
{
    if (auto* e = qobject_cast<TFDBEdit*>(FocusControl()))
        return e->Field();
    if (auto* c = qobject_cast<TFDBCheckBox*>(FocusControl()))
        return c->Field();
    return nullptr;
}

QString TFLabel::LabelFieldName() const
{
    db::TField* f = FocusField();
    return f ? f->FieldName() : QString();
}

int TFLabel::ComputeMarker() const
{
    bool dupl = false, tab = false;
    auto* edit = qobject_cast<TFDBEdit*>(FocusControl());
    // Only an edit with a field can have a marker; a check box gives a field to FocusField but
    // gets -1 here.
    if (fieldsInfo_ && edit && edit->Field())
        fieldsInfo_->GetDuplTab(edit->Field()->FieldName(), dupl, tab);
    return tab && dupl ? 2 : dupl ? 1 : tab ? 0 : -1;
}

void TFLabel::UpdateMarker()
{
    // Stored before AdjustBounds, because SetLabelBounds reads marker_ to decide on the extra
    // width.
    marker_ = ComputeMarker();
    AdjustBounds();
    update();
}

void TFLabel::SetLabelBounds(int x, int y, int w, int h)
{
    // The auto-size case: room for the marker at the right.
    if (AutoSize() && duplTabBmp_) {
        const bool right = Alignment() & Qt::AlignRight;
        // Right-aligned labels reserve the room even without a marker, so the caption does not
        // jump when one appears. Moving x by the same amount keeps the right edge that
        // AdjustBounds worked out.
        if (right || marker_ != -1)
            w += kMarkerWidth;
        if (right)
            x -= kMarkerWidth;
    }
    TFCustomLabel::SetLabelBounds(x, y, w, h);
}

QRect TFLabel::TextRect() const
{
    QRect r = rect();
    if (Alignment() & Qt::AlignRight)
        r.setRight(r.right() - kMarkerWidth);
    return r;
}

bool TFLabel::ShowsLookupMark() const
{
    if (!isEnabled())
        return false;
    // lkpMode_ needs no field. The other way needs lkpModeByFieldTag_ and a field whose Tag is not
    // 0.
    if (lkpMode_)
        return true;
    db::TField* f = FocusField();
    return lkpModeByFieldTag_ && f && f->Tag != 0;
}

void TFLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!Transparent())
        p.fillRect(rect(), palette().color(QPalette::Window));
    if (duplTabBmp_ && marker_ != -1)
        p.drawPixmap(width() - kMarkerWidth, 0, MarkerImage(marker_));
    const int flags = TextFlags();
    const QRect r = LaidOutRect(TextRect(), flags);
    DrawCaption(p, r, flags);
    if (!ShowsLookupMark())
        return;
    const QString caption = GetLabelText();
    if (caption.isEmpty())
        return;
    // The first character (with its "&" when the caption starts with one)
    // drawn again over itself, from the caption's left edge.
    const QString first = ShowAccelChar() && caption.startsWith(QLatin1Char('&')) && caption.size() > 1
                              ? caption.left(2)
                              : caption.left(1);
    // The left edge is computed below, so the caption's own alignment must not act a second time.
    const int leftFlags = (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft;
    int left = r.left();
    if (!(Alignment() & Qt::AlignLeft)) {
        const int w = TextSize(caption, flags, r.width()).width();
        // QRect::right() is the last pixel inside, hence the + 1. For a rectangle from 0 with
        // width 80 and a caption 50 wide, right alignment starts at 30 and centring at 15.
        left = Alignment() & Qt::AlignRight ? r.right() + 1 - w : r.left() + (r.width() - w) / 2;
    }
    p.setPen(ToQColor(lkpColor_, palette()));
    // For "&Name" this draws "&N", an underlined N that covers the one below; for "N&ame" it draws
    // a plain "N".
    p.drawText(QRect(left, r.top(), r.width(), r.height()), leftFlags, first);
}

} // namespace orbela::lib
