#pragma once
// Every modal window of the program runs through the modal runner, so tests
// can answer it without a nested event loop. The program installs
// TQtModalRunner (exec()); tests install TScriptedModalRunner, which shows the
// dialog, runs the test's queued step on the live dialog and answers the result
// the step left.

#include "platform/ui/RunningCommands.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

class QDialog;

namespace orbela::ui {

class IModalRunner {
public:
    virtual ~IModalRunner() = default;
    // Shows dialog modally and answers its result (QDialog::result(): the code
    // given to done(), 0 when it was rejected or closed).
    virtual int RunModal(QDialog& dialog) = 0;
};

// The installed runner. Without one a dialog is not shown and answers 0 (a
// program part without windows cannot wait for a user).
IModalRunner& ModalRunner();
IModalRunner* SetModalRunner(IModalRunner* runner);

// ModalRunner().RunModal(dialog).
int RunModal(QDialog& dialog);

// While it lives, a modal window may take the activation; when it ends, the
// window that was active when it began is active again, unless a window other
// than the modal one has taken the activation meanwhile. A closed box's
// activation goes back to the window it came from only where a window manager
// gives it back, and without an active window no key reaches a control and no
// window shortcut runs.
class TActivationKeeper {
public:
    explicit TActivationKeeper(const QWidget* modal);
    ~TActivationKeeper();
    TActivationKeeper(const TActivationKeeper&) = delete;
    TActivationKeeper& operator=(const TActivationKeeper&) = delete;

private:
    QPointer<QWidget> before_;
    const QWidget* modal_;
};

// While it lives, the window a command came from runs that command (see
// RunningCommands.h): the window given, else the active one, and its active
// MDI child. A modal loop's first one marks so, and so does any other
// command that waits in a loop of its own.
class TCommandOrigin {
public:
    explicit TCommandOrigin(QWidget* from);
    TCommandOrigin(const TCommandOrigin&) = delete;
    TCommandOrigin& operator=(const TCommandOrigin&) = delete;

private:
    std::optional<TRunningCommand> window_;
    std::optional<TRunningCommand> child_;
};

// dialog.exec() under a TActivationKeeper.
int ExecModal(QDialog& dialog);

class TQtModalRunner final : public IModalRunner {
public:
    int RunModal(QDialog& dialog) override;
};

// Answers modal dialogs from a queue of steps. A step gets the shown dialog and
// ends it the way a user would (QTest clicks and keys, or done()). A dialog
// that no step expects, a step for a dialog of another name, a dialog the step
// left open and a dialog shown while a database transaction is open are
// recorded as failures.
class TScriptedModalRunner final : public IModalRunner {
public:
    using TStep = std::function<void(QDialog& dialog)>;

    // Installs itself while it lives (the previous runner comes back after).
    TScriptedModalRunner();
    ~TScriptedModalRunner() override;

    // Queues the step for the next modal dialog; objectName, when not empty,
    // must be the dialog's object name.
    TScriptedModalRunner& Expect(TStep step, const QString& objectName = {});

    int RunModal(QDialog& dialog) override;

    const QStringList& Failures() const { return failures_; }
    // The object names of the dialogs run, in order.
    const QStringList& Shown() const { return shown_; }
    size_t Pending() const { return queue_.size(); }
    bool Verify();
    QString Report() const { return failures_.join(QLatin1Char('\n')); }

private:
    struct TExpected {
        TStep step;
        QString objectName;
    };
    std::deque<TExpected> queue_;
    QStringList failures_;
    QStringList shown_;
    bool verified_ = false;
    IModalRunner* previous_ = nullptr;
};

// Installs a runner for a scope and puts the previous one back.
class TScopedModalRunner {
public:
    explicit TScopedModalRunner(IModalRunner* r) : previous_(SetModalRunner(r)) {}
    ~TScopedModalRunner() { SetModalRunner(previous_); }
    TScopedModalRunner(const TScopedModalRunner&) = delete;
    TScopedModalRunner& operator=(const TScopedModalRunner&) = delete;

private:
    IModalRunner* previous_;
};

} // namespace orbela::ui
