/*
 * Runs a caller's step procedure from the event loop while showing its progress. Prepare stores
 * the procedure and resets the position; showing or activating the dialog queues RunSteps, which
 * calls the procedure until the position reaches the maximum or an end is waiting. step_ doubles
 * as the "still to do" mark: it is emptied when the work ends, so another run needs a new Prepare.
 */
#include "shell/ui/TfmProgress.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RunningCommands.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

QPointer<TfmProgress> fmProgress;

TfmProgress::TfmProgress(QWidget* parent)
    : ui::TDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmProgress"));
    auto* layout = new QVBoxLayout(this);
    laPopisAkce = new QLabel(this);
    laPopisAkce->setObjectName(QStringLiteral("laPopisAkce"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    btStorno->setDefault(true);
    layout->addWidget(laPopisAkce);
    layout->addWidget(ProgressBar1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btStorno);
    row->addStretch();
    layout->addLayout(row);
    setFixedSize(360, 120);
    setFocusProxy(btStorno);
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
}

void TfmProgress::Prepare(const QString& caption, const QString& actionText, TProgressStep step, int max)
{
    setWindowTitle(caption);
    laPopisAkce->setText(actionText);
    step_ = std::move(step);
    max_ = max;
    position_ = 0;
    ProgressBar1->setRange(0, max);
    ProgressBar1->setValue(0);
}

void TfmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    btStorno->setFocus();
    RequestStart();
}

void TfmProgress::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange also comes when the dialog loses activation; that case asks for no start.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RequestStart();
}

void TfmProgress::RequestStart()
{
    // Queued, so the dialog is on the screen before the first step.
    QMetaObject::invokeMethod(this, &TfmProgress::RunSteps, Qt::QueuedConnection);
}

bool TfmProgress::Running() const
{
    return ui::CommandRuns(this);
}

void TfmProgress::RunSteps()
{
    // Once per Prepare: a start asked for while the steps run, or after they
    // ended, does nothing.
    if (!step_ || Running())
        return;
    position_ = 0;
    const QPointer<TfmProgress> self(this);
    bool failed = false;
    try {
        // Events pass between the steps: an end of the dialog ("&Storno",
        // Esc, the close box) waits for the steps and stops them.
        const ui::TRunningCommand running(this);
        // The step must raise the position, or the loop runs until the user stops it. With max 3
        // and steps of one, it gets 0, 1 and 2. With max 0 no step runs and the dialog ends with
        // OK.
        while (position_ < max_ && isVisible() && !ui::EndWaits(this)) {
            step_(position_);
            // A step may overshoot, say from 2 to 5 with max 3. QProgressBar ignores values
            // outside its range, so the value is cut to 3.
            ProgressBar1->setValue(std::min(position_, max_));
            QCoreApplication::processEvents();
            if (!self)
                return; // freed meanwhile
        }
    } catch (const std::exception& e) {
        failed = true;
        // Emptied before the message box, whose event loop can deliver a queued start. The running
        // mark is already gone here, so Running() would not hold that start back.
        step_ = nullptr;
        sys::ErrorBoxOf(e, windowTitle());
    }
    if (!self)
        return;
    step_ = nullptr;
    if (failed)
        done(ui::IDCANCEL);
    else if (position_ >= max_)
        done(ui::IDOK);
}

} // namespace orbela::shell
