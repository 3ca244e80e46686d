/*
 * Switches a line edit between a framed look that the class paints itself and plain editing left
 * to QLineEdit. Focus events drive the state: an entry puts the frame on, while an exit runs Left
 * and then RunExit. When DoExit fails there, TakeFocusBack queues a return, and refocusing_ tells
 * the next focusInEvent to resume editing instead of framing. Key and input-method handlers drop
 * the frame before passing the input on, so that it replaces the selected text. Colours go through
 * ApplyColors, which does nothing until the Polish event has recorded the unframed ones.
 */
#include "lib/ctrls/ui/FFramedEdit.h"

#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/text/ClearedCache.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/ui/TitleIconStyle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QTimer>
#include <array>

namespace orbela::lib {

namespace {

// The edit taking the focus back after its exit was refused: the exit of the
// edit losing the focus to it runs nothing.
QPointer<TFFramedEdit>& Returning()
{
    // Set only around the setFocus call in TakeFocusBack and null otherwise, so RunExit can tell a
    // forced focus change from a real one.
    static QPointer<TFFramedEdit> edit;
    return edit;
}

bool IsExit(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// What a panel looks like: all the style reads from the option to draw it.
struct TPanelKey {
    const QStyle* Style = nullptr;
    QSize Size;
    qreal PixelRatio = 1;
    int State = 0;
    int Direction = 0;
    int LineWidth = 0;
    int MidLineWidth = 0;
    int Features = 0;
    std::array<QRgb, QPalette::NColorRoles> Colors{};
    bool operator==(const TPanelKey&) const = default;
};

// Hashes only part of the key, which is enough because equal keys still hash equal. Panels that
// differ only in direction or pixel ratio collide and are told apart by operator==.
size_t qHash(const TPanelKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.Size.width(), k.Size.height(), k.State, k.LineWidth, k.Colors[QPalette::Base],
                      k.Colors[QPalette::Window]);
}

int panelsDrawn = 0;

} // namespace

bool RunControlAction(const std::function<void()>& f)
{
    // Set as the last step inside the guarded call, so an exception from f leaves it false and the
    // caller sees a refusal.
    bool done = false;
    RunGuarded([&] {
        f();
        done = true;
    });
    return done;
}

TFFramedEdit::TFFramedEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited comes only from user edits, so the setText below does not call this handler
    // again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (charCase_ == TEditCharCase::ecNormal)
            return;
        const QString cased = CasedText(t);
        if (cased == t)
            return;
        // setText moves the caret to the end, drops the selection and clears the modified flag, so
        // all three are read first. Typing "b" between "A" and "C" in upper case gives "AbC" with
        // the caret at 2; after setText("ABC") it would stand at 3.
        const int pos = cursorPosition();
        const int selStart = selectionStart();
        const int selLength = selectionLength();
        const bool modified = isModified();
        setText(cased);
        setModified(modified);
        if (selStart >= 0 && selLength > 0)
            setSelection(selStart, selLength);
        else
            setCursorPosition(pos);
    });
}

QString TFFramedEdit::CasedText(const QString& text) const
{
    switch (charCase_) {
    case TEditCharCase::ecUpperCase: return text.toUpper();
    case TEditCharCase::ecLowerCase: return text.toLower();
    default: return text;
    }
}

void TFFramedEdit::SetCharCase(TEditCharCase c)
{
    charCase_ = c;
    // Going back to ecNormal leaves the text as it was converted, because the typed case is not
    // kept.
    if (c != TEditCharCase::ecNormal)
        setText(CasedText(text()));
    update();
}

void TFFramedEdit::SetCtl3D(bool on)
{
    ctl3D_ = on;
    update();
}

void TFFramedEdit::SetFrame(bool on)
{
    if (frame_ == on)
        return;
    // Must come before frame_ changes: it delivers the Polish event, in which the unframed colours
    // are read from a palette that does not hold the highlight colours yet.
    ensurePolished();
    frame_ = on;
    ApplyColors();
    update();
    FrameChanged(on);
}

void TFFramedEdit::ApplyColors()
{
    if (!polished_)
        return;
    // setPalette sends PaletteChange at once. The counter makes event() skip it, or the highlight
    // colours would be taken for a change by the owner.
    ++settingColors_;
    QPalette p = palette();
    if (frame_) {
        p.setColor(QPalette::Base, ToQColor(clHighlight, QApplication::palette(this)));
        p.setColor(QPalette::Text, ToQColor(clHighlightText, QApplication::palette(this)));
    } else {
        p.setColor(QPalette::Base, unframedColor_);
        p.setColor(QPalette::Text, UnframedTextColor());
    }
    setPalette(p);
    --settingColors_;
}

void TFFramedEdit::LeaveFrameSelectAll()
{
    SetFrame(false);
    selectAll();
}

void TFFramedEdit::LeaveFrameCaret(bool atEnd)
{
    SetFrame(false);
    deselect();
    setCursorPosition(atEnd ? int(text().size()) : 0);
}

bool TFFramedEdit::event(QEvent* e)
{
    if (e->type() == QEvent::Polish && !polished_) {
        // The base class handles the event first, so the palette read below already includes what
        // polishing set.
        const bool r = QLineEdit::event(e);
        polished_ = true;
        unframedColor_ = palette().color(QPalette::Base);
        unframedFont_ = palette().color(QPalette::Text);
        ApplyColors();
        return r;
    }
    if (e->type() == QEvent::PaletteChange && polished_ && !settingColors_) {
        // The owner changed the colours: they are the unframed look from now on.
        const QColor base = palette().color(QPalette::Base);
        const QColor font = palette().color(QPalette::Text);
        if (!frame_)
            unframedColor_ = base;
        // A colour equal to UnframedTextColor is what ApplyColors itself would set, such as that
        // of a negative number, and so is not reported as a new font colour.
        if (font != UnframedTextColor() && !frame_)
            FontColorChanged(font);
    }
    return QLineEdit::event(e);
}

QPoint TFFramedEdit::OwnTextMargins() const
{
    // The border inset (1 for a 3D border, 2 for a flat one, none without a
    // border) plus the edit's own left margin; the inset at the top.
    const int inset = hasFrame() ? (ctl3D_ ? 1 : 2) : 0;
    // A flat border with a left text margin of 3 gives (5, 2).
    return QPoint(inset + textMargins().left(), inset);
}

// With a width of 100, a text 40 wide and a left margin of 1, the result is 58 for right, 30 for
// centre and 1 for left alignment. A right-aligned text 120 wide starts at -22, so its end stays
// in view.
int TFFramedEdit::OwnTextLeft(const QString& shown) const
{
    const int left = OwnTextMargins().x();
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    const Qt::Alignment a = OwnPaintAlignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return width() - textWidth - left - 1;
    if (a & Qt::AlignHCenter)
        return (width() - textWidth) / 2;
    return left;
}

int TFFramedEdit::PanelsDrawn()
{
    return panelsDrawn;
}

bool TFFramedEdit::PaintPanelCopy()
{
    // The style known to draw the panel from the option alone: the base
    // filled inside the frame, the frame drawn by the line width.
    if (qstrcmp(ui::DrawingStyle(style())->metaObject()->className(), "QFusionStyle") != 0)
        return false;
    QStyleOptionFrame o;
    // Calls the base version on purpose: the override strips the frame and the base while
    // panelCopied_ is set, and the copy needs both.
    QLineEdit::initStyleOption(&o);
    TPanelKey key{style(), o.rect.size(), devicePixelRatioF(), int(o.state), int(o.direction),
                  o.lineWidth, o.midLineWidth, int(o.features)};
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const QBrush& b = o.palette.brush(QPalette::ColorRole(role));
        // The key holds one colour per role, so two gradients or textures could not be told apart;
        // such panels are left to Qt.
        if (b.style() != Qt::SolidPattern && b.style() != Qt::NoBrush)
            return false;
        key.Colors[size_t(role)] = b.color().rgba();
    }
    // Windows resized by hand: the copies stay few.
    static text::TClearedCache<TPanelKey, QPixmap> panels(256);
    const QPixmap* panel = panels.Find(key);
    if (!panel) {
        // The pixmap is sized in device pixels: 100 by 24 at a ratio of 1.5 makes 150 by 36.
        // Setting the ratio then lets the style draw in the option's logical coordinates.
        QPixmap pm(o.rect.size() * key.PixelRatio);
        pm.setDevicePixelRatio(key.PixelRatio);
        pm.fill(Qt::transparent);
        QPainter pp(&pm);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &pp, this);
        pp.end();
        ++panelsDrawn;
        panel = &panels.Insert(key, pm);
    }
    QPainter p(this);
    p.drawPixmap(o.rect.topLeft(), *panel);
    return true;
}

void TFFramedEdit::initStyleOption(QStyleOptionFrame* option) const
{
    QLineEdit::initStyleOption(option);
    if (!panelCopied_)
        return;
    // The panel is painted already: the style fills nothing and draws no
    // frame, and the contents keep their place inside the frame.
    const int w = option->lineWidth;
    // An edit of 100 by 24 with a line width of 1 is reported as 98 by 22 at (1, 1) with no line
    // width, which leaves the same inner area.
    option->rect.adjust(w, w, -w, -w);
    option->lineWidth = 0;
    option->midLineWidth = 0;
    option->palette.setBrush(QPalette::Base, Qt::NoBrush);
}

void TFFramedEdit::paintEvent(QPaintEvent* e)
{
    if (!PaintsItself()) {
        // The flag is up only during Qt's own painting, so other users of initStyleOption, such as
        // the size hint, still get the real frame width.
        panelCopied_ = PaintPanelCopy();
        QLineEdit::paintEvent(e);
        panelCopied_ = false;
        return;
    }
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Base));
    if (hasFrame() && !ctl3D_) {
        p.setPen(ToQColor(clWindowFrame, palette()));
        // drawRect puts the right and bottom lines one pixel beyond the given size, hence the
        // reduction by 1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    QString shown = CasedText(OwnPaintText());
    if (echoMode() == Password || echoMode() == PasswordEchoOnEdit) {
        const QChar mask(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this));
        shown = QString(shown.size(), mask);
    } else if (echoMode() == NoEcho) {
        shown.clear();
    }
    const QPoint margins = OwnTextMargins();
    const int x = OwnTextLeft(shown);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    p.setClipRect(r);
    // x already holds the alignment, so the text is drawn left-aligned in a rectangle wide enough
    // for long texts; the clip cuts it at the edit's border.
    p.drawText(QRect(x, margins.y(), r.width() * 4, r.height() - margins.y()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    if (frame_) {
        p.setClipping(false);
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = r.adjusted(1, 1, -1, -1);
        o.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void TFFramedEdit::focusInEvent(QFocusEvent* e)
{
    if (refocusing_) {
        // Back after a refused exit: editing, the whole text selected.
        refocusing_ = false;
        entered_ = true;
        SetFrame(false);
        QLineEdit::focusInEvent(e);
        selectAll();
        return;
    }
    // Activating a window can also give the edit its first focus. entered_ is false then, and the
    // full entry below runs.
    if (!IsExit(e->reason()) && entered_) {
        // Back from a popup or another window: the edit never left.
        QLineEdit::focusInEvent(e);
        update();
        return;
    }
    entered_ = true;
    Entering();
    if (e->reason() == Qt::MouseFocusReason) {
        // Qt gives the focus before it delivers the press, so frame_ is already true when
        // mousePressEvent runs. focusByPress_ tells that handler to keep pressUnframed_, and the
        // release then keeps the frame.
        pressUnframed_ = true;
        focusByPress_ = true;
    }
    SetFrame(true);
    QLineEdit::focusInEvent(e);
    Entered();
}

void TFFramedEdit::focusOutEvent(QFocusEvent* e)
{
    if (!IsExit(e->reason())) {
        QLineEdit::focusOutEvent(e);
        if (entered_)
            WatchAway();
        return;
    }
    // The state is cleared before Qt's handler, which may emit editingFinished, so its receivers
    // find the edit unframed. DoExit runs after them.
    Left();
    QLineEdit::focusOutEvent(e);
    RunExit();
}

void TFFramedEdit::Left()
{
    disconnect(awayWatch_);
    entered_ = false;
    SetFrame(false);
    pressUnframed_ = false;
    focusByPress_ = false;
}

void TFFramedEdit::RunExit()
{
    if (Returning() && Returning() != this)
        return; // another edit takes the focus back after its own refused exit
    if (RunControlAction([&] { DoExit(); })) {
        Exited();
        return;
    }
    SetFrame(false);
    TakeFocusBack();
}

void TFFramedEdit::WatchAway()
{
    // A connection tests false once disconnected, so there is at most one watch at a time and a
    // later absence can start a new one.
    if (awayWatch_)
        return;
    awayWatch_ = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* now) { ui::RunFromQt([&] { FocusMovedWhileAway(now); }); });
}

void TFFramedEdit::FocusMovedWhileAway(QWidget* now)
{
    // Qt tells of a focus change after the focus events: back on this edit,
    // its entry has seen that it never left.
    if (now == this || !entered_) {
        disconnect(awayWatch_);
        return;
    }
    // Nothing focused, or still in the box, the popup or another window.
    if (!now || OwnWindow(now) != OwnWindow(this))
        return;
    // Qt's own focus-out handling ran when the focus first went away, so only the exit's two steps
    // remain. Left also ends the watch, which keeps the exit from running twice.
    Left();
    RunExit();
}

void TFFramedEdit::TakeFocusBack()
{
    QTimer::singleShot(0, this, [self = QPointer<TFFramedEdit>(this)] {
        if (!self || !self->isVisible() || !self->isEnabled())
            return;
        // Set before setFocus, because the edit losing the focus gets its focusOutEvent inside
        // that call.
        Returning() = self;
        self->refocusing_ = true;
        self->setFocus(Qt::OtherFocusReason);
        // Without an actual focus change no focusInEvent resets the flag, and the next ordinary
        // entry would be taken for a return after a refusal.
        if (!self->hasFocus())
            self->refocusing_ = false;
        Returning() = nullptr;
    });
}

void TFFramedEdit::mousePressEvent(QMouseEvent* e)
{
    if (focusByPress_)
        focusByPress_ = false;
    else
        pressUnframed_ = !frame_;
    QLineEdit::mousePressEvent(e);
}

void TFFramedEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt handles the release first, so that it cannot disturb the selection made below.
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !frame_ || !rect().contains(e->position().toPoint()))
        return;
    if (pressUnframed_)
        pressUnframed_ = false; // the click that gave the focus keeps the frame
    else
        LeaveFrameSelectAll();
}

void TFFramedEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt selects the word under the mouse; while framed this is then widened to the whole text.
    // The release that follows finds frame_ false and does nothing more.
    QLineEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && frame_) {
        pressUnframed_ = false;
        LeaveFrameSelectAll();
    }
}

void TFFramedEdit::inputMethodEvent(QInputMethodEvent* e)
{
    // A composition still in progress has no commit string and keeps the frame, as does a
    // read-only edit.
    if (frame_ && !e->commitString().isEmpty() && !isReadOnly())
        LeaveFrameSelectAll();
    QLineEdit::inputMethodEvent(e);
}

void TFFramedEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Enter, Tab and Escape carry texts below the blank and so do not count as typing. Backspace
    // and Delete count by key code, with or without Ctrl.
    const bool typed = (!t.isEmpty() && t.at(0) >= QLatin1Char(' ') && !(e->modifiers() & Qt::ControlModifier)) ||
                       e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (frame_ && typed)
        LeaveFrameSelectAll();
    // Select-all shows the selection it makes: the framed look goes.
    if (frame_ && e->matches(QKeySequence::SelectAll)) {
        LeaveFrameSelectAll();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TFFramedEdit::PreparePopup(QMenu*) {}

void TFFramedEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // popupMenu_ is a QPointer, so once the menu has been deleted Qt's standard menu appears
    // again.
    if (!popupMenu_) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    PreparePopup(popupMenu_);
    popupMenu_->popup(e->globalPos());
}

} // namespace orbela::lib
