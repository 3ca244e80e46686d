/*
 * Runs one firm's import as a worker run whose writes are kept or undone together. The
 * constructors store a hook and add a single phase that turns each module taking part into one
 * step. During the run, RunWalk attaches the databases first, then wraps the whole walk over the
 * steps in a savepoint that is released only on a complete end. Boxes raised meanwhile are
 * gathered on the worker thread and shown by AfterWork once that thread has ended.
 */
#include "admin/run/ImportRun.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/import/ImportMessages.h"
#include "data/modules/SharedLocalModule.h"
#include "data/paths/Paths.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

namespace orbela::admin {

namespace {

// The import's boxes go to the run while its transaction is open.
class TCollecting {
public:
    // Keeps the sink that was installed before, so the destructor puts it back on every way out of
    // RunWalk, a thrown error included.
    explicit TCollecting(data::TImportBoxSink sink) : previous_(data::SetImportBoxSink(std::move(sink))) {}
    ~TCollecting() { data::SetImportBoxSink(std::move(previous_)); }
    TCollecting(const TCollecting&) = delete;
    TCollecting& operator=(const TCollecting&) = delete;

private:
    data::TImportBoxSink previous_;
};

} // namespace

QString ImportRolledBackText() { return QStringLiteral("Data nebyla převedena."); }

TImportRun::TImportRun(db::TSession& session, IProgressDisplay& display, TImportParams params)
    : TIeDBThread(session, display, ImportTexts()), useCatalog_(true)
{
    hook_ = [p = std::move(params)](int module, const data::TProgressCallback& tables,
                                    const data::TProgressCallback& records) {
        data::TdmAbsSL* m = RunModuleOf(module);
        if (!m)
            return;
        // Any kind other than 'U' goes to ImportOrbela, so a new kind needs its own branch here.
        if (p.Kind == 'U')
            m->ImportRofa(p.Catalog, p.Version, p.Folder1, p.Folder2, p.Folder3, p.Flag, tables, records);
        else
            m->ImportOrbela(p.Catalog, p.Version, p.Folder1, p.Folder2, p.Folder3, p.Flag, tables, records);
    };
    AddHookPhase({});
}

TImportRun::TImportRun(db::TSession& session, IProgressDisplay& display, TImportHook hook,
                       std::vector<db::TDatabase*> databases, std::vector<int> modules)
    : TIeDBThread(session, display, ImportTexts()), hook_(std::move(hook)), databases_(std::move(databases))
{
    AddHookPhase(std::move(modules));
}

// An empty list means every module that RunModuleOf can answer. With {kModuleL}, only that module
// gets a step even if Start is given more bits.
void TImportRun::AddHookPhase(std::vector<int> modules)
{
    AddPhase({QString(), true, [this, modules = std::move(modules)](int module) {
                  std::vector<TRunStep> steps;
                  const bool takesPart = modules.empty() ? RunModuleOf(module) != nullptr
                                                         : std::find(modules.begin(), modules.end(), module) != modules.end();
                  if (takesPart)
                      steps.push_back({QString(), [this, module](const data::TProgressCallback& tables,
                                                                 const data::TProgressCallback& records) {
                                           hook_(module, tables, records);
                                           // The hook returns nothing, so the step reports
                                           // completion; an error reaches RunWalk as an exception,
                                           // and a stop through StopRequested.
                                           return true;
                                       }});
                  return steps;
              }});
}

void TImportRun::RunWalk(const std::function<bool()>& walk)
{
    db::TSession& session = Session();
    // Everything the hooks write is attached now, outside the transaction.
    std::vector<db::TDatabase*> databases = databases_;
    // Without databases from the constructor, both folders of each chosen module are taken.
    if (databases.empty()) {
        for (int module : kRunModuleOrder) {
            if (!(Modules() & (1u << module)))
                continue;
            if (data::TdmAbsSL* m = RunModuleOf(module)) {
                databases.push_back(&m->dbL());
                databases.push_back(&m->dbS());
            }
        }
    }
    for (db::TDatabase* d : databases)
        d->EnsureAttached(false);
    if (useCatalog_ && data::dmG)
        data::dmG->OpenImportCatalog();

    TCollecting collecting([this](const QString& text) {
        collected_ << text;
        data::AddImportLog(text);
    });
    const int transaction = session.ArmLazySavepoint();
    session.BeforeWrite();
    bool complete = false;
    try {
        // A stop pressed during the last module can leave nothing in the walk to notice it, so the
        // flag is asked once more before the commit.
        complete = walk() && !StopRequested();
        if (complete) {
            session.ReleaseSavepoint(transaction);
            // Set after the release, so a release that throws leaves Committed() false and goes to
            // the rollback below.
            committed_ = true;
        }
    } catch (...) {
        session.RollbackSavepoint(transaction, true);
        data::AddImportLog(ImportRolledBackText());
        // Rethrown so that Execute marks the run as failed and keeps the message for the user.
        throw;
    }
    if (!complete) {
        session.RollbackSavepoint(transaction, true);
        data::AddImportLog(ImportRolledBackText());
    }
}

// Called on the GUI thread after the worker was joined, so collected_ needs no lock. The list is
// shown after a rollback too.
void TImportRun::AfterWork()
{
    if (collected_.isEmpty())
        return;
    int index = -1;
    ui::ShowMsgList(data::ImportBoxCaption(), collected_, index);
}

} // namespace orbela::admin
