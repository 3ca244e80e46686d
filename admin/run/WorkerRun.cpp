/*
 * Runs phases of work on a second thread while the GUI thread serves a progress window. Start
 * plans the steps, closes the data sets, gives up the session and starts the worker; Execute takes
 * the session, walks the plan through RunWalk and gives it up again. Display changes go back
 * through OnGui, which blocks the worker until the GUI thread has made them. WorkerEnded then
 * joins the thread, takes the session back and calls AfterWork, and Finish reopens the data and
 * shows the end text. The GUI thread must keep processing events during the run, or the worker
 * waits in OnGui forever.
 */
#include "admin/run/WorkerRun.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/SharedLocalModule.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

namespace orbela::admin {

// Null both for a module without a case here and for one whose data module does not exist or is no
// TdmAbsSL, since dynamic_cast of null gives null. Callers must test the answer.
data::TdmAbsSL* RunModuleOf(int module)
{
    data::TdmAbs* m = nullptr;
    switch (module) {
    case kModuleG: m = data::dmG; break;
    case kModuleL: m = data::dmLModule; break;
    case kModuleUC: m = data::dmCModule; break;
    case kModuleK: m = data::dmKModule; break;
    default: break;
    }
    return dynamic_cast<data::TdmAbsSL*>(m);
}

TRunTexts ImportTexts()
{
    TRunTexts t;
    t.Captions = {{kModuleG, QStringLiteral("Data programu")}, {kModuleL, QStringLiteral("Společné číselníky")},
                  {kModuleUC, QStringLiteral("Účetnictví")},   {kModuleM, QStringLiteral("Mzdy")},
                  {kModuleS, QStringLiteral("Sklady")},        {kModuleJ, QStringLiteral("Majetek")},
                  {kModuleK, QStringLiteral("Kancelář")}};
    t.Done = QStringLiteral("Import byl úspěšně proveden.");
    t.Stopped = QStringLiteral("Import byl přerušen.");
    t.Failed = QStringLiteral("Import skončil s chybou.");
    return t;
}

// The bridge object belongs to the thread that constructs the run, and OnGui sends its steps
// there, so the run must be created on the GUI thread.
TIeDBThread::TIeDBThread(db::TSession& session, IProgressDisplay& display, TRunTexts texts)
    : session_(session), display_(display), texts_(std::move(texts)), bridge_(std::make_unique<QObject>())
{
    close_ = [] {
        if (data::dmG)
            data::dmG->CloseAllDataSets();
    };
    reopen_ = [] {
        if (data::dmG)
            data::dmG->ReopenDataSets();
    };
}

TIeDBThread::~TIeDBThread()
{
    if (worker_.joinable()) {
        // Normally the window closes only after the end; should the run go
        // before, the worker is stopped and its display steps served first.
        stop_ = true;
        // Joining at once could deadlock: the worker may be blocked in OnGui waiting for this
        // thread. Events are served until it has made its last display step, and then WorkerEnded
        // joins it.
        while (!workerEnded_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        WorkerEnded();
    }
}

void TIeDBThread::AddPhase(TRunPhase phase)
{
    phases_.push_back(std::move(phase));
}

void TIeDBThread::SetDataHooks(std::function<void()> close, std::function<void()> reopen)
{
    close_ = std::move(close);
    reopen_ = std::move(reopen);
}

QString TIeDBThread::CaptionOf(int slot) const
{
    auto it = texts_.Captions.find(slot);
    return it == texts_.Captions.end() ? QString() : it->second;
}

// Failure outranks a stop, so a run that was stopped and then could not reopen its data reports
// the failure.
QString TIeDBThread::EndText() const
{
    if (failed_)
        return texts_.Failed;
    if (userStopped_)
        return texts_.Stopped;
    return texts_.Done;
}

// False means the worker never started; Finish has then already run and called onFinished_. A
// second call throws, because plan_, stop_ and the result flags serve one run only.
bool TIeDBThread::Start(quint8 modules)
{
    if (started_)
        throw db::EDBInternalError(QStringLiteral("TIeDBThread.Start: the run has started already"));
    started_ = true;
    modules_ = modules;
    for (int slot : kCaptionSlots) {
        // The slot of kModuleUC also lights up for bit 2, so either bit enables that one caption.
        const bool on = (modules & (1u << slot)) || (slot == kModuleUC && (modules & (1u << 2)));
        display_.SetModuleEnabled(slot, on);
    }
    display_.SetButtons(true, false);
    sys::WaitCursorOn();
    cursorOn_ = true;

    // The steps of every phase for the modules of the set, in their order.
    for (const TRunPhase& phase : phases_) {
        TPlannedPhase planned{phase.Caption, phase.ShowRecords, {}};
        // The module order is fixed by kRunModuleOrder, not by the bits. StepsOf is called here on
        // the GUI thread, before the data sets are closed.
        for (int module : kRunModuleOrder) {
            if (!(modules & (1u << module)) || !phase.StepsOf)
                continue;
            for (TRunStep& step : phase.StepsOf(module))
                planned.Steps.push_back({module, std::move(step)});
        }
        plan_.push_back(std::move(planned));
    }

    try {
        if (close_)
            close_();
        // Set only after close_ succeeded; if it threw, Finish does not reopen the data sets.
        dataClosed_ = true;
    } catch (const std::exception& e) {
        failed_ = true;
        sys::ErrorBoxOf(e);
        Finish();
        return false;
    }

    // The session must be free before the thread exists, as Execute takes it first. If the thread
    // cannot be created, it is taken back before Finish reopens the data.
    session_.ReleaseOwnership();
    try {
        worker_ = std::thread([this] { Execute(); });
    } catch (...) {
        session_.TakeOwnership();
        failed_ = true;
        sys::ErrorBox(QString(), QStringLiteral("Nelze spustit pracovní vlákno."));
        Finish();
        return false;
    }
    return true;
}

// Only asks for the end and returns at once. The worker notices at its next progress call or
// between steps, so work that reports rarely also stops late.
void TIeDBThread::Stop()
{
    if (!Running() || stop_)
        return;
    stop_ = true;
    userStopped_ = true;
    display_.SetText(texts_.Stopped);
    display_.SetButtons(false, false);
}

void TIeDBThread::Wait()
{
    while (!finished_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the step directly when already on the GUI thread, since a blocking queued call to one's own
// thread would deadlock. Because the worker waits, steps may capture its local variables by
// reference.
void TIeDBThread::OnGui(const std::function<void()>& step)
{
    if (QThread::currentThread() == bridge_->thread())
        step();
    else
        QMetaObject::invokeMethod(bridge_.get(), step, Qt::BlockingQueuedConnection);
}

void TIeDBThread::Execute()
{
    session_.TakeOwnership();
    try {
        RunWalk([&] {
            for (const TPlannedPhase& phase : plan_) {
                if (stop_)
                    return false;
                // A phase without a caption, as the import's, leaves the window as it was before.
                if (!phase.Caption.isEmpty())
                    OnGui([&] { StartPhase(phase); });
                for (const TPlannedStep& planned : phase.Steps) {
                    if (stop_)
                        return false;
                    currentModule_ = planned.Module;
                    OnGui([&] {
                        prefix_ = planned.Step.Prefix;
                        MarkModuleStarted();
                    });
                    if (stop_)
                        return false;
                    const bool completed = planned.Step.Work(
                        [this](int i, int n, const QString& text) { return TableProgress(i, n, text); },
                        [this](int i, int n, const QString& text) { return RecordProgress(i, n, text); });
                    // Asked before the step's own answer: work cut short by a stop usually answers
                    // false as well, and that must not count as a failure.
                    if (stop_)
                        return false;
                    if (!completed) {
                        // The work has told the user why (its own box).
                        failed_ = true;
                        return false;
                    }
                    OnGui([&] { MarkModuleDone(); });
                }
            }
            return true;
        });
    } catch (const db::EAbort&) {
        // A silent abort: whoever raised it has shown its message.
        failed_ = true;
    } catch (const std::exception& e) {
        failed_ = true;
        // Only stored here; WorkerEnded shows it on the GUI thread.
        error_ = data::ErrorMessageOf(e);
    } catch (...) {
        failed_ = true;
        error_ = QStringLiteral("Neznámá chyba.");
    }
    // Released before workerEnded_ is set, so that the GUI thread can take the session as soon as
    // it has joined the worker.
    session_.ReleaseOwnership();
    workerEnded_ = true;
    QMetaObject::invokeMethod(bridge_.get(), [this] { WorkerEnded(); }, Qt::QueuedConnection);
}

void TIeDBThread::WorkerEnded()
{
    if (!worker_.joinable())
        return; // ended already (the destructor may have served it)
    // After the join no worker code runs, so the session and the run's fields belong to this
    // thread again. AfterWork comes before the error box, and both before the data sets are
    // reopened.
    worker_.join();
    session_.TakeOwnership();
    AfterWork();
    if (!error_.isEmpty())
        sys::ErrorBox(QString(), error_);
    Finish();
}

// Also the ending of a Start that failed. The data sets are reopened before the end text is
// chosen, so an error there turns a good run into a failed one.
void TIeDBThread::Finish()
{
    if (dataClosed_ && reopen_) {
        try {
            reopen_();
        } catch (const std::exception& e) {
            failed_ = true;
            sys::ErrorBoxOf(e);
        }
    }
    dataClosed_ = false;
    if (cursorOn_) {
        cursorOn_ = false;
        sys::WaitCursorOff();
    }
    finished_ = true;
    display_.SetButtons(false, true);
    display_.SetText(EndText());
    if (onFinished_)
        onFinished_();
}

// --- display steps (GUI thread) ----------------------------------------------------------

bool TIeDBThread::TableProgress(int i, int n, const QString& text)
{
    if (stop_)
        return false;
    OnGui([&] {
        // Index 0 announces the number of tables. Later calls are counted from 1 and draw the bar
        // one behind: table 3 of 12 shows "3/12" at position 2, and MarkModuleDone fills the last
        // part.
        if (i == 0) {
            tableMaximum_ = n;
            display_.SetTableMaximum(n);
            return;
        }
        display_.SetText(prefix_ + text);
        display_.SetTableCounter(QStringLiteral("%1/%2").arg(i).arg(n));
        display_.SetTablePosition(i - 1);
    });
    return true;
}

// Answers false once a stop is requested, which tells the work to end. Index 0 sets the maximum;
// for record 40 of 500 the bar stands at 40, or at 39 with RecordBarBeforeCurrent.
bool TIeDBThread::RecordProgress(int i, int n, const QString& text)
{
    if (stop_)
        return false;
    OnGui([&] {
        const QString counter = QStringLiteral("%1/%2").arg(i).arg(n);
        if (i == 0) {
            display_.SetRecordMaximum(n);
            display_.SetRecordCounter(counter, QStringLiteral("%1/%2").arg(n).arg(n));
            return;
        }
        display_.SetText(text);
        display_.SetRecordPosition(texts_.RecordBarBeforeCurrent ? i - 1 : i);
        display_.SetRecordCounter(counter, QString());
    });
    return true;
}

void TIeDBThread::StartPhase(const TPlannedPhase& phase)
{
    for (int slot : kCaptionSlots) {
        display_.SetModuleTick(slot, false);
        display_.SetModuleCaption(slot, CaptionOf(slot), false);
    }
    // Nothing of the previous phase stays: its file, counters and bars.
    display_.SetText(QString());
    display_.SetTableCounter(QString());
    display_.SetTablePosition(0);
    display_.SetRecordCounter(QString(), QString());
    display_.SetRecordPosition(0);
    display_.SetGroupCaption(QLatin1Char(' ') + phase.Caption + QLatin1Char(' '));
    display_.SetRecordRowVisible(phase.ShowRecords);
}

// currentModule_ is written by the worker just before the blocking call that leads here, so
// reading it on the GUI thread is ordered.
void TIeDBThread::MarkModuleStarted()
{
    display_.SetModuleCaption(currentModule_, CaptionOf(currentModule_) + QStringLiteral(" ..."), true);
}

void TIeDBThread::MarkModuleDone()
{
    display_.SetModuleCaption(currentModule_, CaptionOf(currentModule_), true);
    display_.SetModuleTick(currentModule_, true);
    // After a stop the bar stays where the work ended instead of jumping to full.
    if (!stop_)
        display_.SetTablePosition(tableMaximum_);
}

} // namespace orbela::admin
