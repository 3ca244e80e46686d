/*
 * A line edit for whole numbers with an up and a down button inside its right edge, which repeat
 * while held. A press travels from TFTimerSpeedButton through the signals of TFSpinButton to
 * TFSpinEdit, which adds or subtracts Increment and writes the result back within its limits. The
 * number is kept only as the edit's text: Value parses it on each call, so half-typed or
 * out-of-range text can stand there until the focus leaves and CheckText corrects it. Typing,
 * paste, cut, drop and the context menu each have their own check before they may change the text.
 */
#include "lib/ctrls/ui/FSpinEdit.h"
#include "lib/sys/ui/FSysBeep.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/utils/CzechLocale.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>

namespace orbela::lib {

namespace {
constexpr int kInitRepeatPause = 400; // ms before the first repeat
constexpr int kRepeatPause = 100;     // ms between repeats
} // namespace

// --- TFTimerSpeedButton ---------------------------------------------------------------------------

TFTimerSpeedButton::TFTimerSpeedButton(Qt::ArrowType arrow, QWidget* parent) : QAbstractButton(parent), arrow_(arrow)
{
    // The button must not take the focus when clicked: TFSpinButton::ButtonPressed decides where
    // it goes.
    setFocusPolicy(Qt::NoFocus);
}

// Created on first use and kept as a child, so timeout is connected once however often the button
// is pressed.
QTimer* TFTimerSpeedButton::RepeatTimer()
{
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &TFTimerSpeedButton::TimerExpired);
    }
    return timer_;
}

// On the first press the timer may not exist yet, hence the test before stopping it.
void TFTimerSpeedButton::DoClick()
{
    try {
        emit Click();
    } catch (...) {
        if (timer_)
            timer_->stop(); // an error in the click ends the repeat
        throw;
    }
}

void TFTimerSpeedButton::TimerExpired()
{
    // The first timeout comes after 400 ms; from here on the pause is 100 ms. The timer keeps
    // running while the mouse is off the button, so the repeat resumes when it is dragged back.
    RepeatTimer()->setInterval(kRepeatPause);
    // Still held: down and under the mouse (a button dragged off is not down).
    if (isDown())
        DoClick();
}

// Clicks on the press, not on the release. Held for 750 ms, the button clicks at about 0, 400,
// 500, 600 and 700 ms, five steps in all.
void TFTimerSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // The base class sets the down state and emits pressed, so ButtonPressed has moved the focus
    // before the click below changes a value.
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isDown())
        return;
    // The click comes before the timer starts: if it throws, no repeat begins.
    DoClick();
    if (AllowTimer)
        RepeatTimer()->start(kInitRepeatPause);
}

void TFTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (timer_)
        timer_->stop();
    QAbstractButton::mouseReleaseEvent(event);
}

void TFTimerSpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton button;
    button.initFrom(this);
    button.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    p.drawPrimitive(QStyle::PE_PanelButtonBevel, button);
    QStyleOption arrow;
    arrow.initFrom(this);
    // Pressed, the arrow moves one pixel right and down and keeps its size: on a 15 × 8 button its
    // 9 × 4 rectangle goes from (3, 2) to (4, 3).
    const int shift = isDown() ? 1 : 0;
    arrow.rect = rect().adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift);
    p.drawPrimitive(arrow_ == Qt::UpArrow ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, arrow);
    if (FocusRect) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3 + shift, 3 + shift, -3 + shift, -3 + shift);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// --- TFSpinButton ---------------------------------------------------------------------------------

TFSpinButton::TFSpinButton(QWidget* parent)
    : QWidget(parent), up_(new TFTimerSpeedButton(Qt::UpArrow, this)),
      down_(new TFTimerSpeedButton(Qt::DownArrow, this)), focused_(up_)
{
    setObjectName(QStringLiteral("FSpinButton"));
    up_->setObjectName(QStringLiteral("UpButton"));
    down_->setObjectName(QStringLiteral("DownButton"));
    up_->AllowTimer = true;
    down_->AllowTimer = true;
    setFocusPolicy(Qt::NoFocus); // not a tab stop
    resize(20, 17);
    connect(up_, &TFTimerSpeedButton::Click, this, &TFSpinButton::UpClick);
    connect(down_, &TFTimerSpeedButton::Click, this, &TFSpinButton::DownClick);
    connect(up_, &QAbstractButton::pressed, this, [this] { ButtonPressed(up_); });
    connect(down_, &QAbstractButton::pressed, this, [this] { ButtonPressed(down_); });
}

void TFSpinButton::resizeEvent(QResizeEvent*)
{
    const int w = std::max(15, width());
    const int half = height() / 2;
    up_->setGeometry(0, 0, w, half);
    // An odd height leaves one free row between two equal buttons: at height 17 both are 8 high,
    // and the lower one starts at 9.
    down_->setGeometry(0, half + height() % 2, w, half);
}

void TFSpinButton::ButtonPressed(TFTimerSpeedButton* button)
{
    const bool tabStop = focusPolicy() & Qt::TabFocus;
    if (tabStop && isEnabled())
        SetFocusedButton(button);
    // The focus control comes first if it is a tab stop, enabled, visible and not yet focused;
    // otherwise the button takes the focus, but only when it is a tab stop itself.
    QWidget* control = focusControl_;
    if (control && (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisible()
        && !control->hasFocus())
        control->setFocus(Qt::MouseFocusReason);
    else if (tabStop && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

// The old button loses its focus rectangle before the new one gets it, so the two never show it
// together. Passing the current button again is harmless.
void TFSpinButton::SetFocusedButton(TFTimerSpeedButton* button)
{
    focused_->FocusRect = false;
    focused_->update();
    focused_ = button;
    focused_->FocusRect = hasFocus();
    focused_->update();
}

// Space repeats the button last chosen; Up and Down choose their button first, then click it.
void TFSpinButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        emit focused_ == up_ ? UpClick() : DownClick();
        return;
    case Qt::Key_Up:
        SetFocusedButton(up_);
        emit UpClick();
        return;
    case Qt::Key_Down:
        SetFocusedButton(down_);
        emit DownClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TFSpinButton::focusInEvent(QFocusEvent* event)
{
    focused_->FocusRect = true;
    focused_->update();
    QWidget::focusInEvent(event);
}

void TFSpinButton::focusOutEvent(QFocusEvent* event)
{
    focused_->FocusRect = false;
    focused_->update();
    QWidget::focusOutEvent(event);
}

// --- TFSpinEdit ------------------------------------------------------------------------------------

TFSpinEdit::TFSpinEdit(QWidget* parent) : QLineEdit(parent), button_(new TFSpinButton(this))
{
    button_->resize(15, 17);
    button_->SetFocusControl(this);
    connect(button_, &TFSpinButton::UpClick, this, [this] { UpClick(); });
    connect(button_, &TFSpinButton::DownClick, this, [this] { DownClick(); });
    // The text never runs under the button.
    setTextMargins(0, 0, button_->width() + 2, 0);
    // Written directly, so the limits are not applied to this first text.
    setText(QStringLiteral("0"));
    PlaceButton();
}

// With limits 1 and 10, 0 becomes 1 and 12 becomes 10.
int TFSpinEdit::CheckValue(int value) const
{
    if (value < min_)
        return min_;
    if (value > max_)
        return max_;
    return value;
}

// Text that is no integer, or too large for an int, reads as the minimum. A number outside the
// limits is returned as it stands: "50" with a maximum of 10 gives 50 until CheckText or a step
// corrects it.
int TFSpinEdit::Value() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : min_;
}

void TFSpinEdit::SetValue(int value)
{
    setText(QString::number(CheckValue(value)));
}

void TFSpinEdit::CheckText()
{
    bool ok = false;
    int v = text().toInt(&ok);
    if (!ok)
        v = min_;
    // A text that is no integer ("1,5", "--", "") is shown as the value the
    // program reads from it, not only a value outside the limits.
    if (!ok || CheckValue(v) != v)
        SetValue(v);
}

bool TFSpinEdit::IsValidChar(QChar key) const
{
    // Control characters pass, except the carriage return, so that Ctrl shortcuts reach the line
    // edit. With the editor disabled, printable characters and Backspace are refused as well.
    const char16_t c = key.unicode();
    bool valid = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || key == CzechLocale::DecimalSeparator
                 || (c < 32 && c != u'\r');
    if (!editorEnabled_ && valid && (c >= 32 || c == u'\b' || c == 46))
        valid = false;
    return valid;
}

void TFSpinEdit::UpClick()
{
    // At a limit a step changes nothing: with a maximum of 10 and Increment 3, 9 goes to 10 and
    // stays there.
    if (isReadOnly())
        sys::MessageBeep();
    else
        SetValue(Value() + Increment);
}

void TFSpinEdit::DownClick()
{
    if (isReadOnly())
        sys::MessageBeep();
    else
        SetValue(Value() - Increment);
}

void TFSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const auto moveFocus = [&](int direction) {
        if (QWidget* next = sys::NextDataControl(this, direction); next && next != this)
            next->setFocus(Qt::OtherFocusReason);
        // Accepted even when no control was found, so the key goes no further than this edit.
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveFocus(sys::fdNext);
        return;
    case Qt::Key_Up:
        moveFocus(sys::fdAbove);
        return;
    case Qt::Key_Down:
        moveFocus(sys::fdBelow);
        return;
    default:
        break;
    }
    // Tested before the character check, which would let Ctrl+V and Ctrl+X through as control
    // characters. Pasted text is not filtered by IsValidChar; CheckText deals with it when the
    // focus leaves.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (!CanChangeText()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The Delete key changes the text as a typed character does.
    if (event->key() == Qt::Key_Delete && !editorEnabled_) {
        sys::MessageBeep();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Delete is exempt because its text can be character 127, which IsValidChar refuses.
    if (!text.isEmpty() && event->key() != Qt::Key_Delete && !IsValidChar(text.at(0))) {
        sys::MessageBeep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFSpinEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // With the left button down the focus came from a click, perhaps on a spin button, and the
    // text is not selected.
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TFSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Must precede the base call, which can emit editingFinished: its receivers then see the
    // corrected text.
    CheckText();
    QLineEdit::focusOutEvent(event);
}

void TFSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TFSpinEdit::PlaceButton()
{
    // With a frame, two pixels are left free on each side: in a 100 × 24 edit a button 15 wide
    // stands at (83, 2) and is 20 high.
    const int w = button_->width();
    if (hasFrame())
        button_->setGeometry(width() - w - 2, 2, w, std::max(0, height() - 4));
    else
        button_->setGeometry(width() - w, 0, w, height());
}

void TFSpinEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once, so the menu deletes itself on closing. The loop only ever disables
    // actions; one that Qt has already disabled stays so.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool change = CanChangeText();
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut")
            || (name == QLatin1String("edit-delete") && !editorEnabled_))
            a->setEnabled(a->isEnabled() && change);
    }
    menu->popup(event->globalPos());
}

void TFSpinEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection of the desktop.
    if (event->button() == Qt::MiddleButton && !CanChangeText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TFSpinEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CanChangeText()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TFSpinEdit::dropEvent(QDropEvent* event)
{
    // Asked again at the drop, as the answer may have changed since the drag entered.
    if (!CanChangeText()) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace orbela::lib
