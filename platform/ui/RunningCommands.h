#pragma once
// A window or dialog is not ended under its own running command. A command
// (a button's, a key's) that waits in a nested loop (a modal dialog, a box, a
// record selection) lets other events through: a button's delayed click, a
// timer, a queued call. Should one of them end the window the command came
// from (close it, end its dialog, free it), the command would come back to a
// window that is gone or that has given up what it worked on. So while a
// command of a window runs, the window's end waits: it is kept and runs once
// the last such command has returned.
//
// A modal loop marks the window below it: the dialog whose loop it opened
// over, or the window the first modal loop came from (see ModalRunner.h).
// Every command that lets events through by other means (a loop of its own,
// processed events, a wait for a worker) marks its window itself with a
// TRunningCommand, and the window asks CommandRuns, never a flag of its own.
// Such a command that the user may stop (a search, a print, a worker's run)
// gives its stop with the mark: the window's Storno asks StopCommand; and it
// ends early when an end of its window waits (EndWaits).

#include <QObject>
#include <functional>

namespace orbela::ui {

// A command of owner runs while it lives (owner may go first); stop, when
// given, asks it to stop (StopCommand).
class TRunningCommand {
public:
    explicit TRunningCommand(QObject* owner, std::function<void()> stop = {});
    ~TRunningCommand();
    TRunningCommand(const TRunningCommand&) = delete;
    TRunningCommand& operator=(const TRunningCommand&) = delete;

private:
    QObject* owner_;
};

// A modal loop (of modal, or of a box without an object: nullptr) runs while
// it lives; the modal loop below it, whose command opened it, is marked as
// running a command meanwhile.
class TModalLoop {
public:
    explicit TModalLoop(QObject* modal);
    ~TModalLoop();
    TModalLoop(const TModalLoop&) = delete;
    TModalLoop& operator=(const TModalLoop&) = delete;

private:
    QObject* below_ = nullptr;
    bool marked_ = false;
};

// The modal loops running now.
int ModalLoops();

// Whether a command of owner runs now.
bool CommandRuns(const QObject* owner);

// Asks the innermost running command of owner that can be stopped to stop;
// false (nothing asked) when none runs.
bool StopCommand(const QObject* owner);

// Whether an end of owner waits for its running commands (see below): a
// command running a loop of its own ends it then.
bool EndWaits(const QObject* owner);

// An end of owner asked while a command of it runs: answers true and keeps
// end, in place of an end kept before, to run on owner's thread once the last
// of its commands has returned (not at all when owner goes first). Answers
// false, dropping what was kept, when no command of owner runs: the caller
// ends owner now.
bool DeferWhileCommandRuns(QObject* owner, std::function<void()> end);

} // namespace orbela::ui
