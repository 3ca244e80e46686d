#pragma once
// The root of every window of the program. TfmAbs is a mixin over the widget
// it manages (a QMainWindow, a QDialog, a plain QWidget, or for TfmAbsMdi the
// widget held by a QMdiSubWindow), so each window derives from one Qt class:
//
//   class TfmLPokladna : public QWidget, public TfmAbsMdi { Q_OBJECT … };
//
// It gives every window the same life (see RootForm.h for the settings):
// construction in phases by the form factory (CreateForm), key preview (Esc
// closes), the colour command, the hint display, and FormDestroy (settings
// written) before the widget goes.
//
// A window is freed by Free(), by closing it with Qt::WA_DeleteOnClose (MDI
// children) or by deleteLater(); a plain delete skips FormDestroy.

#include "shell/forms/FormClass.h"
#include "shell/forms/RootForm.h"

#include <QList>
#include <QPointer>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QAction;
class QKeyEvent;
class QMdiSubWindow;
class QEvent;
class QObject;
class QWidget;

namespace orbela::shell {

// The number of the colour command of a window's system menu.
inline constexpr int cmChangeColor = 61505;

class TfmAbs : public TRootForm {
public:
    explicit TfmAbs(QWidget* form);
    ~TfmAbs() override;
    TfmAbs(const TfmAbs&) = delete;
    TfmAbs& operator=(const TfmAbs&) = delete;

    // The managed widget, and the widget that carries its place and state
    // (the form itself, or the QMdiSubWindow that holds it).
    QWidget* Form() const { return form_; }
    virtual QWidget* Frame() const { return form_; }

    QString Name() const override;
    QString ClassName() const override;

    // The background colour as designed; a window's constructor may set it.
    TColor Color = lib::clBtnFace;

    // --- handlers ----------------------------------------------------------------------------
    // DesignColor := Color, then LoadSettings.
    virtual void FormCreate();
    // SaveSettings; runs once, before the widget is deleted.
    virtual void FormDestroy();
    // Sees every key before the window's controls. Esc closes the window when
    // CanCloseByEsc allows. Answers true when the key is consumed.
    virtual bool FormKeyDown(QKeyEvent* event);
    // Sees every key release of the window once, at its first receiver.
    virtual void FormKeyUp(QKeyEvent* event) { (void)event; }
    // Keys the window takes before any shortcut while the focus is inside it
    // (they then reach FormKeyDown); none by default.
    virtual bool FormClaimsKey(const QKeyEvent* event) const
    {
        (void)event;
        return false;
    }

    // The window's own question before it closes (an agenda window's over a
    // record in edit); false keeps the window open. Closing the main window
    // asks every child first.
    virtual bool CanClose() { return true; }
    // A close of the window waits for a command of it that runs (see
    // RunningCommands.h): the window may say so, or ask the command to stop.
    virtual void CloseWaits() {}

    // Closes the window (an MDI child: its subwindow, never the main window).
    // A close that comes while a command of the window waits in a nested
    // loop (a box, a modal dialog) closes it once the command has returned.
    void Close();
    // A window the logged-in user may not open (a window of the firm's books
    // without the right to read them) closes once the caller has returned:
    // after its creation and after a logon of another user.
    void CloseUnlessUserMayOpen();
    // FormDestroy, then deletes the window (its frame).
    void Free();
    // The window is being freed: its FormDestroy has begun (by Free or by the
    // frame's deferred delete). What it shows need no longer follow its data.
    bool Closing() const { return closing_; }
    void RestoreOrBringToFront() override;
    // The colour dialog (TfmBarvy) bound to this window, run modally.
    void ShowColorDialog() override;

    // The hint display: tool tips of the window's controls.
    bool ShowHint() const { return showHint_; }
    virtual void SetShowHint(bool value) { showHint_ = value; }

    // The colour command "Z&měnit barvu ..." (data cmChangeColor): in the MDI
    // child's system menu, in a top-level window's context menu. Null once
    // the system menu was reset to the platform's own.
    QAction* ColorCommand() const { return colorCommand_; }
    void ResetSystemMenu();

    // The button Esc presses before the key handler sees it, as a dialog's
    // cancel button does.
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* CancelButton() const;

    // The inherited reading; a top-level window then keeps inside the
    // screen's available area, no larger than it.
    void ReadIni(const ini::TIniFile& ini) override;

    QRect FormGeometry() const override;
    void SetFormGeometry(const QRect& rect) override;
    int FormWindowState() const override;
    void SetFormWindowState(int state) override;

    // Construction, run by the form factory.
    void Construct();

protected:
    QRect PlacingArea() const override;
    std::optional<TColor> MainRootFormColor() const override;
    void PaintFormColor(TColor color) override;
    // Puts the widget into its frame before FormCreate (MDI children).
    virtual void AttachFrame() {}
    // Where the colour command goes: a top-level window's context menu (it
    // has no system menu on this platform).
    virtual void PlaceColorCommand(QAction* command);

private:
    class TKeyPreview;
    friend class TKeyPreview;
    void AddColorCommand();
    void InstallKeyPreview();
    // A close of the window (event) while a command of it runs: kept to run
    // after the command, event ignored; answers whether it was kept.
    bool CloseWaitsForCommand(QEvent* event);

    QWidget* form_;
    std::unique_ptr<TKeyPreview> preview_;
    QAction* colorCommand_ = nullptr;
    QPointer<QAbstractButton> cancelButton_;
    bool showHint_ = true;
    bool closing_ = false;
    bool destroyed_ = false;
};

// The root window of a widget: the TfmAbs it is, or nullptr.
TfmAbs* AsForm(QObject* object);
// The screen's list of forms: every live TfmAbs in order of creation.
QList<TfmAbs*> Forms();

// Shows the construction error: the class name, step (".FormCreate" or
// ".Create"), " <", the window's name, ">: " and the message. Called while
// the error is handled, it marks the error as told (ui::MarkReported): it is
// raised again for the callers to stop, and shown no more.
void ShowConstructionError(const QString& className, const char* step, const QString& name,
                           const QString& message);

// The reads of a window's construction (its tables opened, first screens,
// views, filters, settings) share one read transaction of the program's
// session instead of taking the files' lock each (see db::TSession::TReadScope).
// Nothing when no session is open.
class TConstructionReads {
public:
    TConstructionReads();
    ~TConstructionReads();
    TConstructionReads(const TConstructionReads&) = delete;
    TConstructionReads& operator=(const TConstructionReads&) = delete;

private:
    struct TScope;
    std::unique_ptr<TScope> scope_;
};

// The form factory. Creates T, sets global (it clears itself when the window
// goes) and runs the construction phases. An exception is shown once (from
// the step it came from) and raised again; the window is then deleted and
// global is empty.
template <class T, class... A>
T* CreateForm(QPointer<T>* global, A&&... args)
{
    const TConstructionReads reads;
    T* form = nullptr;
    try {
        form = new T(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        ShowConstructionError(FormClassName(&T::staticMetaObject), ".Create", QString(), QString::fromUtf8(e.what()));
        throw;
    }
    if (global)
        *global = form;
    form->Construct(); // deletes the window when it raises
    return form;
}
template <class T, class... A>
T* CreateForm(A&&... args)
{
    return CreateForm<T>(static_cast<QPointer<T>*>(nullptr), std::forward<A>(args)...);
}

// Owns a window made by the factory and frees it (FormDestroy first).
struct TFreeForm {
    void operator()(TfmAbs* form) const
    {
        if (form)
            form->Free();
    }
};
template <class T>
using TFormPtr = std::unique_ptr<T, TFreeForm>;

// "&OK" (the default button, ending the dialog with IDOK) and "&Storno" (the
// form's cancel button, IDCANCEL), right-aligned in a row added to layout.
// Answers the row, so a dialog can add further buttons after them.
QHBoxLayout* AddOkCancelRow(QDialog& dialog, TfmAbs& form, QBoxLayout& layout, QPushButton*& ok,
                            QPushButton*& cancel);

} // namespace orbela::shell
