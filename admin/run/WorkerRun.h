#pragma once
// TIeDBThread: long data work (import, maintenance, backup, restore) run on a
// worker thread behind a modal progress window. The run is written once here;
// each kind of work supplies only its steps and its texts.
//
// How a run goes (GUI thread unless said otherwise):
//   1. Start(modules): the display's module captions are enabled by the module
//      set, Storno enabled and OK disabled, the busy cursor on; every dataset
//      of the program is closed (TdmG::CloseAllDataSets, or the hooks given
//      with SetDataHooks). When the close fails, its error is shown, nothing
//      starts and the run ends at once with the error text.
//   2. The worker takes the session's connection and walks the phases. In a
//      phase the modules come in the order 0 (program data), 1 (firm
//      agendas), 3 (single-entry books), 7 (office), each only when its bit is
//      in the set; a module may give several steps (one per data folder). For
//      each step: stop test, "started" mark (caption + " ...", bold), stop
//      test, the work with the two progress callbacks, stop test, "done" mark
//      (caption back, tick shown, table bar filled).
//   3. The worker gives the connection back and ends. The GUI thread takes the
//      connection, shows the text of an exception of the work (the work's
//      transactions have ended by then; no box is ever shown while one is
//      open), reopens the datasets (TdmG::ReopenDataSets), and only then shows
//      the end text and enables OK. So nothing the user can reach races with
//      the reopening, and the data are reopened however the run ended.
//
// While the worker runs, the GUI thread touches no data: the display steps run
// on the GUI thread as blocking queued calls (the worker waits for them), and
// every message box asked for on the worker is shown by the message service on
// the GUI thread.
//
// Stopping: Stop() (the window's Storno) sets an atomic flag that every
// callback reads (it then answers false) and the run tests before each step.
// A step answers whether it completed; false without a stop is a failure the
// step has reported itself (its own box): the run ends with the error text and
// shows no second box. An exception ends the run with the error text after its
// message was shown once; an error wins over an earlier Storno.
//
// Progress callbacks (data::TProgressCallback): current 0 announces the total.
//   tables:  0 sets the table bar's maximum; i >= 1 shows the step's prefix +
//            the text, the table counter "i/n" and the bar at i - 1 (tables
//            done).
//   records: 0 sets the record bar's maximum; i >= 1 shows the text and puts
//            the record bar at i (or i - 1, TRunTexts::RecordBarBeforeCurrent);
//            both show the record counter "i/n".
//
// The run object lives on the GUI thread and outlives its worker; the display
// outlives the run.

#include "data/modules/DataModule.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class QObject;

namespace orbela::db {
class TSession;
}
namespace orbela::data {
class TdmAbsSL;
}

namespace orbela::admin {

// Module bits of a run's module set. Bits 2, 4, 5 and 6 only enable captions
// (bit 2 that of the single-entry books).
enum : int { kModuleG = 0, kModuleL = 1, kModuleUC = 3, kModuleM = 4, kModuleS = 5, kModuleJ = 6, kModuleK = 7 };
inline constexpr int kRunModuleOrder[] = {kModuleG, kModuleL, kModuleUC, kModuleK};
// The display's caption slots: the module bits that have a caption.
inline constexpr int kCaptionSlots[] = {kModuleG, kModuleL, kModuleUC, kModuleM, kModuleS, kModuleJ, kModuleK};

// What a progress window shows. Every call comes on the GUI thread.
class IProgressDisplay {
public:
    virtual ~IProgressDisplay() = default;
    // A module's caption by its slot (kCaptionSlots).
    virtual void SetModuleEnabled(int slot, bool enabled) = 0;
    virtual void SetModuleCaption(int slot, const QString& caption, bool bold) = 0;
    virtual void SetModuleTick(int slot, bool shown) = 0;
    // The group box's caption (a phase's title).
    virtual void SetGroupCaption(const QString& caption) = 0;
    // The record bar and counter shown, or hidden with the text moved up to
    // their place.
    virtual void SetRecordRowVisible(bool visible) = 0;
    virtual void SetTableMaximum(int maximum) = 0;
    virtual void SetTablePosition(int position) = 0;
    virtual void SetTableCounter(const QString& text) = 0;
    virtual void SetRecordMaximum(int maximum) = 0;
    virtual void SetRecordPosition(int position) = 0;
    // widest, when not empty, is the widest text the counter will show: the
    // window makes the counter that wide and lays the bars out again.
    virtual void SetRecordCounter(const QString& text, const QString& widest) = 0;
    // The text line: what is being worked on, or how the run ended (the
    // window cuts it with a path ellipsis).
    virtual void SetText(const QString& text) = 0;
    // Storno and OK enabled; an enabled OK takes the focus.
    virtual void SetButtons(bool stornoEnabled, bool okEnabled) = 0;
};

// The program's data module of a module bit (dmG, dmL, dmC, dmK); nullptr
// for another bit or a module that is not there.
data::TdmAbsSL* RunModuleOf(int module);

// A kind of run's own texts.
struct TRunTexts {
    std::map<int, QString> Captions; // by caption slot
    QString Done, Stopped, Failed;   // the end texts
    // The record bar stands at the current record - 1 (records done) instead
    // of at the current record.
    bool RecordBarBeforeCurrent = false;
};

// The import's texts ("Import byl úspěšně proveden." ...).
TRunTexts ImportTexts();

// One piece of a module's work: it answers whether it completed.
using TRunWork = std::function<bool(const data::TProgressCallback& tables, const data::TProgressCallback& records)>;

struct TRunStep {
    QString Prefix; // put before the table texts (a data folder with a separator), may be empty
    TRunWork Work;
};

// A phase: all modules of the set in their order. With a caption the phase
// starts by clearing the marks, the ticks, the text, the counters and the bars
// and showing
// " " + caption + " " as the group caption (and the record row or not).
struct TRunPhase {
    QString Caption;
    bool ShowRecords = true;
    // The module's steps (called on the GUI thread at Start for each module of
    // the set in order; none: the module takes no part in the phase).
    std::function<std::vector<TRunStep>(int module)> StepsOf;
};

class TIeDBThread {
public:
    TIeDBThread(db::TSession& session, IProgressDisplay& display, TRunTexts texts);
    virtual ~TIeDBThread();
    TIeDBThread(const TIeDBThread&) = delete;
    TIeDBThread& operator=(const TIeDBThread&) = delete;

    void AddPhase(TRunPhase phase);
    // How the program's datasets are closed before and reopened after the
    // work; by default TdmG's CloseAllDataSets and ReopenDataSets (nothing
    // without dmG). Reopen runs on the GUI thread owning the connection.
    void SetDataHooks(std::function<void()> close, std::function<void()> reopen);
    // Called on the GUI thread once the run has ended (after the end text).
    void SetOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // Starts the run (see above). Returns false when nothing started (the data
    // could not be closed); the run has ended then.
    bool Start(quint8 modules);
    // Storno: asks the worker to stop.
    void Stop();
    // Runs the GUI thread's events until the run has ended (for callers
    // without a modal window of their own).
    void Wait();

    bool Running() const { return started_ && !finished_; }
    bool Finished() const { return finished_; }
    bool Failed() const { return failed_; }
    bool StoppedByUser() const { return userStopped_; }
    quint8 Modules() const { return modules_; }
    // The module being worked on (0, 1, 3, 7; -1 before the first).
    int CurrentModule() const { return currentModule_; }
    // "Done", "Stopped" or "Failed" text of the texts, by how the run ended.
    QString EndText() const;
    // Whether a stop was asked (the work may read it between its callbacks).
    bool StopRequested() const { return stop_.load(); }

protected:
    const TRunTexts& Texts() const { return texts_; }
    // On the worker: runs the walk over the steps (which answers whether every
    // step completed without a stop). A kind of run may frame it, as the
    // import does with its one transaction; an exception leaves through it.
    virtual void RunWalk(const std::function<bool()>& walk) { walk(); }
    // On the GUI thread once the worker has ended, before the error of the
    // work and the end text are shown.
    virtual void AfterWork() {}
    db::TSession& Session() const { return session_; }

private:
    struct TPlannedStep {
        int Module;
        TRunStep Step;
    };
    struct TPlannedPhase {
        QString Caption;
        bool ShowRecords;
        std::vector<TPlannedStep> Steps;
    };

    void Execute();            // the worker
    void WorkerEnded();        // GUI thread
    void Finish();             // GUI thread: reopen, end text, OK
    void OnGui(const std::function<void()>& step);
    bool TableProgress(int i, int n, const QString& text);
    bool RecordProgress(int i, int n, const QString& text);
    void StartPhase(const TPlannedPhase& phase);
    void MarkModuleStarted();
    void MarkModuleDone();
    QString CaptionOf(int slot) const;

    db::TSession& session_;
    IProgressDisplay& display_;
    TRunTexts texts_;
    std::vector<TRunPhase> phases_;
    std::vector<TPlannedPhase> plan_;
    std::function<void()> close_, reopen_, onFinished_;
    std::unique_ptr<QObject> bridge_; // lives on the GUI thread: the target of the worker's calls
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> workerEnded_{false};
    bool started_ = false, finished_ = false, dataClosed_ = false;
    bool failed_ = false, userStopped_ = false, cursorOn_ = false;
    quint8 modules_ = 0;
    int currentModule_ = -1;
    QString prefix_;
    QString error_;       // the text of the work's exception, shown after the worker ended
    int tableMaximum_ = 0;
};

} // namespace orbela::admin
