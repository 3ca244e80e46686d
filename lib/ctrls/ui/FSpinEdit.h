#pragma once
// TFSpinEdit: an integer edit with a pair of up and down buttons that repeat
// while held, for small numbers in dialogs (copies, a page, margins, a count
// between limits). Enter and the Up and Down arrows move the focus to other
// controls (NextDataControl) instead of changing the value.

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

class QTimer;

namespace orbela::lib {

// A button that clicks at once when pressed and, with AllowTimer, again after
// 400 ms and then every 100 ms while it is held down (release stops it). Qt's
// autoRepeat is not used: it clicks on release.
class TFTimerSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TFTimerSpeedButton(Qt::ArrowType arrow, QWidget* parent = nullptr);

    bool AllowTimer = false;
    bool FocusRect = false; // draw the focus rectangle (the spin button sets it)

    // The repeat timer; created on first use.
    QTimer* RepeatTimer();
    // One firing of the repeat timer: the interval becomes 100 ms and, while
    // the button is still held, it clicks again.
    void TimerExpired();

    QSize sizeHint() const override { return {15, 8}; }

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DoClick();
    Qt::ArrowType arrow_;
    QTimer* timer_ = nullptr;
};

// The pair of buttons: the up button takes the upper half, the down button the
// lower. A press moves the focus to the focus control; Space clicks the
// focused button, Up and Down click their button when the pair has the focus.
class TFSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TFSpinButton(QWidget* parent = nullptr);

    TFTimerSpeedButton* UpButton() const { return up_; }
    TFTimerSpeedButton* DownButton() const { return down_; }
    TFTimerSpeedButton* FocusedButton() const { return focused_; }
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }

    QSize sizeHint() const override { return {20, 17}; }

signals:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ButtonPressed(TFTimerSpeedButton* button);
    void SetFocusedButton(TFTimerSpeedButton* button);
    TFTimerSpeedButton* up_;
    TFTimerSpeedButton* down_;
    TFTimerSpeedButton* focused_;
    QPointer<QWidget> focusControl_;
};

class TFSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFSpinEdit(QWidget* parent = nullptr);

    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value) { editorEnabled_ = value; }
    int Increment = 1;
    bool AutoSelect = true;
    int MinValue() const { return min_; }
    void SetMinValue(int value) { min_ = value; }
    int MaxValue() const { return max_; }
    void SetMaxValue(int value) { max_ = value; }
    // The text as an integer; a text that is no integer reads as MinValue.
    int Value() const;
    // Writes the value clamped to MinValue..MaxValue.
    void SetValue(int value);
    // value clamped to MinValue..MaxValue.
    int CheckValue(int value) const;
    // What leaving the edit does: a text that is no integer or out of the
    // limits is rewritten with the value it stands for.
    void CheckText();

    TFSpinButton* Button() const { return button_; }

    virtual bool IsValidChar(QChar key) const;
    // The buttons' steps: a beep when read-only, else Value ± Increment.
    virtual void UpClick();
    virtual void DownClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool CanChangeText() const { return editorEnabled_ && !isReadOnly(); }
    void PlaceButton();
    TFSpinButton* button_;
    bool editorEnabled_ = true;
    int min_ = 0;
    int max_ = 0;
};

} // namespace orbela::lib
