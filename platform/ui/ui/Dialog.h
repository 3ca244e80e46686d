#pragma once
// The program's dialogs derive from TDialog: a dialog is not ended under its
// own running command. An end (OK, Storno, Esc, the close box, done() from a
// button's delayed click or a timer) that comes while a command of the dialog
// waits in a nested loop (its record selection, a box, a pick) is kept and
// ends the dialog once the command has returned (see RunningCommands.h); the
// last end asked is the one that runs. A dialog's own end (its checks, what it
// applies or gives back) is End: it runs only when no command of the dialog
// runs, so a command never comes back to what an end has freed.

#include <QDialog>

namespace orbela::ui {

class TDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    void done(int result) final;

protected:
    // The dialog's end with result; QDialog::done by default.
    virtual void End(int result);
};

} // namespace orbela::ui
