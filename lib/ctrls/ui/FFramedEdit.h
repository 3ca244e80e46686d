#pragma once
// TFFramedEdit: the line edit with the framed state that the data edit and the
// plain edit share. A focused edit is first framed: it shows its value in the
// highlight colours like a selected grid cell, without a caret, and keys move
// between controls and records; typing (and the other keys of the keyboard
// map) leaves the framed state for plain editing.
//
// While framed (and, for the plain edit, while not focused) the edit paints
// itself: the client rectangle in its colour, a 1-pixel frame for a flat
// single border, the shown text with the character case and password echo,
// placed by the alignment with the text margins, and a focus rectangle when
// framed. The colours of the unframed look are taken when the widget is
// polished. Otherwise Qt paints it; its panel (the frame and the base) is
// drawn once per size, state and colours for the whole program and then
// copied, as every detail part shows dozens of edits alike.
//
// Leaving the edit: a focus change to a popup or another window (a message
// box) is no exit; but when the focus then comes back to another control of
// the edit's window (a check's "Opravit" chose it), the edit was left: its
// framed look goes and its exit runs then, once. A real exit runs DoExit (the data edit writes its text
// through the field there); when that fails, the error is shown, the framed
// state stays off and the focus comes back (queued, as Qt cannot veto a focus
// change). While one edit takes the focus back, the exit of the edit losing it
// runs nothing, so two refusing edits do not bounce the focus between them.
//
// Clicks: the press that gives the focus keeps the edit framed; a later click
// or a double click leaves the framed state with the whole text selected. A
// typed character or an input-method commit while framed replaces the whole
// text.

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <functional>



namespace orbela::lib {

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Runs f with the program's error handling for event handlers (the silent
// abort quiet, other errors in the error box); true when f finished.
bool RunControlAction(const std::function<void()>& f);

class TFFramedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFFramedEdit(QWidget* parent = nullptr);

    bool Frame() const { return frame_; }
    void SetFrame(bool on);
    // The 3D border (false: a flat single border, drawn as a 1-pixel frame).
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    // Kept for the owner's auto-completion; the edit never reads it.
    int LastTextLen = 0;
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // Leaves the framed state with the whole text selected (typing replaces it).
    void LeaveFrameSelectAll();
    // Leaves the framed state with the caret at the start or at the end.
    void LeaveFrameCaret(bool atEnd);
    // The colours of the unframed look (valid once polished).
    QColor UnframedColor() const { return unframedColor_; }
    QColor UnframedFontColor() const { return unframedFont_; }
    // The text converted by the character case.
    QString CasedText(const QString& text) const;
    // The text and left position the edit paints for itself (a pure function
    // of the edit's look, for the own painting and its tests).
    int OwnTextLeft(const QString& shown) const;
    QPoint OwnTextMargins() const;
    // How many panels were drawn by the style (not copied from one drawn).
    static int PanelsDrawn();

protected:
    // What the own painting shows: the edit's text by default.
    virtual QString OwnPaintText() const { return text(); }
    virtual Qt::Alignment OwnPaintAlignment() const { return alignment(); }
    // Whether the edit paints itself now (framed, by default).
    virtual bool PaintsItself() const { return frame_; }
    // The font colour of the unframed look (the plain edit colours a negative number).
    virtual QColor UnframedTextColor() const { return unframedFont_; }
    // Focus entry before the framed state goes on.
    virtual void Entering() {}
    // Focus entry after the framed state went on and Qt's entry ran.
    virtual void Entered() {}
    // After the framed state went on or off (its colours applied).
    virtual void FrameChanged(bool on) { (void)on; }
    // The exit's work (the data edit writes its text); raising refuses the exit.
    virtual void DoExit() {}
    // After an exit that succeeded.
    virtual void Exited() {}
    // Before a popup menu of the edit pops up.
    virtual void PreparePopup(QMenu* menu);
    // Re-applies the colours of the current state.
    void ApplyColors();
    // Whether the font colour change is the edit's own (not the owner's).
    bool SettingColors() const { return settingColors_ > 0; }
    // Called when the font colour is changed from outside (the plain edit follows it).
    virtual void FontColorChanged(const QColor& color) { unframedFont_ = color; }

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    // Without a key table of its own: a typed character, Backspace or Delete
    // leaves the framed state with the whole text selected, so it replaces it.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void initStyleOption(QStyleOptionFrame* option) const override;

private:
    // Draws the panel from the program's copy; false where the style's panel
    // cannot be copied (another style than the one known to draw it from the
    // option alone, a brush that is not a plain colour).
    bool PaintPanelCopy();
    void TakeFocusBack();
    // The edit is left: no watch, no entry, no frame, no pending press.
    void Left();
    // The exit's work after the edit was left (DoExit, else the focus back).
    void RunExit();
    // The focus went to a popup or another window: the edit watches where it
    // comes back to.
    void WatchAway();
    void FocusMovedWhileAway(QWidget* now);
    QMetaObject::Connection awayWatch_;
    bool frame_ = false;
    bool ctl3D_ = true;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    QPointer<QMenu> popupMenu_;
    QColor unframedColor_;
    QColor unframedFont_;
    bool polished_ = false;
    int settingColors_ = 0;
    bool pressUnframed_ = false; // the last press came while the edit was not framed
    bool focusByPress_ = false;  // the focus came with the press being delivered
    bool refocusing_ = false;    // taking the focus back after a refused exit
    bool entered_ = false;       // focus entered and not left by an exit
    bool panelCopied_ = false;   // the panel painted is a copy: Qt's painting draws none
};

} // namespace orbela::lib
