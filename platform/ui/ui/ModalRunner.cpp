/*
 * Runs modal dialogs through one replaceable runner, held in a global pointer that does not own
 * it. RunModal passes the dialog to the installed runner: TQtModalRunner waits in exec(), while
 * TScriptedModalRunner shows the dialog and calls a queued step instead. Both work under a
 * TModalScope, so the windows below are marked as running a command in tests as in the program.
 * Scripted runners have to end in the reverse order of their creation, as each puts back the one
 * it found.
 */
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RunningCommands.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <optional>

namespace orbela::ui {

namespace {

QString Describe(const QDialog& dialog)
{
    return QStringLiteral("dialog %1 (\"%2\")").arg(dialog.objectName(), dialog.windowTitle());
}

class TRefusingModalRunner final : public IModalRunner {
public:
    int RunModal(QDialog& dialog) override
    {
        QTextStream(stderr) << Describe(dialog) << " not shown: no modal runner installed" << Qt::endl;
        dialog.setResult(0);
        return 0;
    }
};

TRefusingModalRunner g_refusing;
IModalRunner* g_runner = nullptr;

// The modal loop of a dialog (see RunningCommands.h). The first one marks the
// window it came from (the dialog's parent's window, else the active one)
// and that window's active MDI child: their command waits in it.
class TModalScope {
public:
    explicit TModalScope(QDialog& dialog)
    {
        // Asked before loop_ is set, as that adds a loop. The dialog itself is left out as origin:
        // with its own command marked, its end would be kept until the loop returned, while the
        // loop waits for that end.
        if (ModalLoops() == 0) {
            QWidget* from = dialog.parentWidget() ? dialog.parentWidget()->window() : QApplication::activeWindow();
            if (from && from != &dialog)
                origin_.emplace(from);
        }
        loop_.emplace(&dialog);
    }

private:
    std::optional<TCommandOrigin> origin_;
    std::optional<TModalLoop> loop_; // ends first
};

} // namespace

TCommandOrigin::TCommandOrigin(QWidget* from)
{
    if (!from)
        from = QApplication::activeWindow();
    if (!from)
        return;
    window_.emplace(from);
    // Without an MDI area, or with no active child in it, the window alone is marked.
    if (const auto* area = from->findChild<QMdiArea*>())
        if (QMdiSubWindow* child = area->activeSubWindow())
            child_.emplace(child);
}

IModalRunner& ModalRunner()
{
    return g_runner ? *g_runner : g_refusing;
}

IModalRunner* SetModalRunner(IModalRunner* runner)
{
    IModalRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

int RunModal(QDialog& dialog)
{
    return ModalRunner().RunModal(dialog);
}

TActivationKeeper::TActivationKeeper(const QWidget* modal) : before_(QApplication::activeWindow()), modal_(modal) {}

TActivationKeeper::~TActivationKeeper()
{
    // The modal window may still count as active, or no window may; in both cases the earlier one
    // is activated. before_ turns null when its window is destroyed meanwhile, and modal_ is only
    // compared, never dereferenced.
    const QWidget* now = QApplication::activeWindow();
    if (before_ && before_ != modal_ && before_->isVisible() && (!now || now == modal_ || !now->isVisible()))
        before_->activateWindow();
}

int ExecModal(QDialog& dialog)
{
    // Made before exec() shows the dialog, so it sees the earlier active window; declared first,
    // it gives the activation back after the marks have ended.
    const TActivationKeeper keeper(&dialog);
    const TModalScope scope(dialog);
    return dialog.exec();
}

int TQtModalRunner::RunModal(QDialog& dialog)
{
    return ExecModal(dialog);
}

TScriptedModalRunner::TScriptedModalRunner() : previous_(SetModalRunner(this)) {}

TScriptedModalRunner::~TScriptedModalRunner()
{
    SetModalRunner(previous_);
    if (!verified_) {
        Verify();
        if (!failures_.isEmpty())
            QTextStream(stderr) << "Scripted modal runner, unverified failures:\n" << Report() << Qt::endl;
    }
}

TScriptedModalRunner& TScriptedModalRunner::Expect(TStep step, const QString& objectName)
{
    queue_.push_back(TExpected{std::move(step), objectName});
    return *this;
}

int TScriptedModalRunner::RunModal(QDialog& dialog)
{
    const QString what = Describe(dialog);
    shown_ << dialog.objectName();
    if (IsTransactionOpen && IsTransactionOpen())
        failures_ << QStringLiteral("%1 shown while a transaction is open").arg(what);
    if (queue_.empty()) {
        failures_ << QStringLiteral("unexpected %1").arg(what);
        throw TUnexpectedMessage(failures_.back().toStdString());
    }
    // Taken off the queue before it runs: a step that opens a second modal dialog comes back into
    // this method and gets the next entry.
    TExpected e = std::move(queue_.front());
    queue_.pop_front();
    if (!e.objectName.isEmpty() && e.objectName != dialog.objectName())
        failures_ << QStringLiteral("%1 is not the expected %2").arg(what, e.objectName);
    // As exec() does: the result starts at 0 and the dialog is shown modal.
    dialog.setResult(0);
    const TModalScope scope(dialog);
    const Qt::WindowModality modality = dialog.windowModality();
    // Set before show(), as Qt applies a changed modality only when the window is next shown.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    e.step(dialog);
    if (dialog.isVisible()) {
        failures_ << QStringLiteral("%1 was left open by its step").arg(what);
        dialog.done(0);
    }
    dialog.setWindowModality(modality);
    return dialog.result();
}

bool TScriptedModalRunner::Verify()
{
    verified_ = true;
    for (const TExpected& e : queue_)
        failures_ << QStringLiteral("expected dialog %1 was not shown").arg(e.objectName);
    queue_.clear();
    return failures_.isEmpty();
}

} // namespace orbela::ui
