/*
 * Builds the maintenance run and repairs single data folders. The dialog's choice becomes two bit
 * sets: the modules, passed to Start, and the actions, passed to the TRegenDBThread constructor.
 * Each action adds a phase, index repair first and recalculation second, whose steps are made per
 * folder or per module when the run starts. A repair step goes through RepairFolder, which holds
 * the folder's lock while it checks, mends, rebuilds and checks again. Damage that remains is
 * thrown as an error, which ends the run before any later step, so totals are not recalculated
 * after a failed repair.
 */
#include "admin/run/Maintenance.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/SharedLocalModule.h"
#include "data/schema/DatabaseTableStore.h"
#include "platform/db/DBError.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/Session.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

#include <QDir>

#include <memory>

namespace orbela::admin {

namespace {

// The folder is held by the caller for the whole repair: the routine's own
// taking of it is already done.
class THeldFolder final : public schema::FolderExclusiveLock {
public:
    void Acquire(db::TDatabase&) override {}
    void Release(db::TDatabase&) noexcept override {}
};

// Shows at most the first three lines of the check's report, joined by "; ", so that a badly
// damaged file with, say, forty reported lines still gives a readable message.
[[noreturn]] void Damaged(const db::TDatabase& database, const QString& problems)
{
    const QString shown = problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 3).join(QStringLiteral("; "));
    throw db::EDBEngineError(db::kErrCorrupt, QStringLiteral("Databáze ve složce %1 je poškozená: %2. Obnovte data ze zálohy.")
                                                  .arg(QDir::toNativeSeparators(database.Folder()), shown));
}

// The order of the pairs is the order of repair. A module that has no data module at the moment
// gives an empty list and so no steps.
std::vector<std::pair<schema::TableGroup, db::TDatabase*>> FoldersOf(int module)
{
    data::TdmAbsSL* m = RunModuleOf(module);
    if (!m)
        return {};
    switch (module) {
    case kModuleG: return {{schema::TableGroup::GL, &m->dbL()}, {schema::TableGroup::GS, &m->dbS()}};
    case kModuleL: return {{schema::TableGroup::LL, &m->dbL()}, {schema::TableGroup::LS, &m->dbS()}};
    case kModuleUC: return {{schema::TableGroup::CS, &m->dbS()}};
    case kModuleK: return {{schema::TableGroup::KS, &m->dbS()}};
    default: return {};
    }
}

} // namespace

TRunTexts MaintenanceTexts()
{
    TRunTexts t;
    t.Captions = {{kModuleG, QStringLiteral("Data programu")},
                  {kModuleL, QStringLiteral("Společné agendy")},
                  {kModuleUC, QStringLiteral("Účetnictví")},
                  {kModuleK, QStringLiteral("Kancelář")}};
    t.Done = QStringLiteral("Údržba dat byla úspěšně provedena.");
    t.Stopped = QStringLiteral("Údržba dat byla přerušena.");
    t.Failed = QStringLiteral("Údržba dat skončila s chybou.");
    // Record i is drawn at position i - 1, as it is still being worked on: record 1 of 50 leaves
    // the bar at 0.
    t.RecordBarBeforeCurrent = true;
    return t;
}

// With G, L and K checked but no firm open, only the bit of G is set; the firm's boxes are ignored
// rather than refused.
quint8 MaintenanceModules(const TMaintenanceChoice& choice, bool firmOpen, bool singleEntryOrHousehold)
{
    quint8 modules = 0;
    if (choice.G)
        modules |= 1u << kModuleG;
    if (firmOpen) {
        if (choice.L)
            modules |= 1u << kModuleL;
        if (choice.UC && singleEntryOrHousehold)
            modules |= 1u << kModuleUC;
        if (choice.K)
            modules |= 1u << kModuleK;
    }
    return modules;
}

// Both boxes checked give 1 | 2 = 3. The cast is needed because the operands are promoted to int.
quint8 MaintenanceActions(const TMaintenanceChoice& choice)
{
    return quint8((choice.IndexRebuild ? kActionIndexRebuild : 0) | (choice.AditivniVazby ? kActionAditivniVazby : 0));
}

bool RepairFolder(schema::TableGroup group, db::TDatabase& database, const data::TProgressCallback& progress)
{
    // The folder for this repair alone, on this process's own lock file (its
    // closed tables are no other user's), for the checks, the mending and the
    // routine together.
    std::unique_ptr<db::locks::TLockFile> ownFile;
    db::locks::TLockFile* lockFile = nullptr;
    // With a file lock provider, the lock file it already has for this path is used. Otherwise one
    // is made here, and ownFile, declared before the lock and its release, outlives both.
    if (auto* provider = dynamic_cast<db::locks::TFileLockProvider*>(database.Session().LockProvider())) {
        lockFile = &provider->LockFileOf(database.FilePath());
    } else {
        ownFile = std::make_unique<db::locks::TLockFile>(database.FilePath(), QString());
        lockFile = ownFile.get();
    }
    schema::GroupFolderLock folderLock(group, *lockFile);
    folderLock.Acquire(database);
    // Built only after Acquire succeeded, so a refused folder is not released. From here on the
    // folder is freed on return and also when Damaged throws.
    struct TRelease {
        schema::GroupFolderLock& lock;
        db::TDatabase& database;
        ~TRelease() { lock.Release(database); }
    } release{folderLock, database};

    // Empty text means that no problem was found. If mending fails, the throw comes before
    // CreateTables, so the schema routine never runs over damaged tables.
    if (const QString problems = db::CheckDatabaseFile(database, true); !problems.isEmpty()) {
        // Damage within indexes is mended (the routine builds them again);
        // damaged tables are left as they are, for the backup to restore.
        if (!db::MendIndexDamage(database))
            Damaged(database, problems);
    }
    THeldFolder held;
    const bool completed = schema::CreateTables(group, database, progress, &held);
    // Checked even when the routine was stopped, so damage is reported in preference to a plain
    // false.
    if (const QString problems = db::CheckDatabaseFile(database, false); !problems.isEmpty())
        Damaged(database, problems);
    return completed;
}

TRegenDBThread::TRegenDBThread(db::TSession& session, IProgressDisplay& display, quint8 actions)
    : TIeDBThread(session, display, MaintenanceTexts()), actions_(actions)
{
    if (actions & kActionIndexRebuild)
        AddPhase({QStringLiteral("Probíhá tvorba indexů"), false, [](int module) {
                      std::vector<TRunStep> steps;
                      for (const auto& [group, database] : FoldersOf(module)) {
                          // Copied into ordinary variables because structured bindings cannot be
                          // captured by a lambda before C++20. The database itself is not copied
                          // and must live until the run ends.
                          db::TDatabase* d = database;
                          const schema::TableGroup g = group;
                          // The folder with its "/" is the step's prefix; TableProgress puts it
                          // before the text of each table.
                          steps.push_back({QDir::toNativeSeparators(d->Folder()) + QLatin1Char('/'),
                                           [g, d](const data::TProgressCallback& tables, const data::TProgressCallback&) {
                                               return RepairFolder(g, *d, tables);
                                           }});
                      }
                      return steps;
                  }});
    if (actions & kActionAditivniVazby)
        AddPhase({QStringLiteral("Probíhá přepočet a kontroly"), true, [](int module) {
                      std::vector<TRunStep> steps;
                      // The module is looked up while the steps are planned, and the pointer is
                      // kept, so it must stay valid until the step has run.
                      if (data::TdmAbs* m = RunModuleOf(module))
                          steps.push_back({QString(), [m](const data::TProgressCallback& tables,
                                                          const data::TProgressCallback& records) {
                                               // A false answer without a stop counts as a failed
                                               // run in Execute.
                                               return m->RebuildAditivniVazby(tables, records);
                                           }});
                      return steps;
                  }});
}

} // namespace orbela::admin
