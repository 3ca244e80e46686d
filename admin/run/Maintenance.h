#pragma once
// Data maintenance ("Údržba dat"): repair of the tables and indexes of the
// chosen data modules and recalculation of their running totals, as a worker
// run (WorkerRun.h) behind the progress window.
//
// Index repair (action bit 0), phase "Probíhá tvorba indexů" without the record
// bar: for each folder of each chosen module (program data L then S, firm
// agendas L then S, single-entry books S, office S) the folder is taken for
// exclusive use (a folder another station has a table of open is refused with
// a message naming the holder; the folders repaired before stay repaired), its
// file checked (PRAGMA quick_check), damage confined to indexes mended, the
// schema's routine run (every table in its own transaction, indexes built
// anew, missing columns added, rows kept, then VACUUM) and the file checked
// again (PRAGMA integrity_check). Damage that remains ends the run with
// "Databáze ve složce %1 je poškozená: %2. Obnovte data ze zálohy." and
// nothing more is written to that file.
//
// Recalculation (action bit 1), phase "Probíhá přepočet a kontroly": each
// chosen module's RebuildAditivniVazby in the module order, so that the
// ledger's rebuild (a household's journal with it) comes before the journal's
// column and kind totals. Each rebuild is all or nothing: a stop leaves every
// total as it was.

#include "admin/run/WorkerRun.h"
#include "data/schema/Schema.h"

namespace orbela::db {
class TDatabase;
}

namespace orbela::admin {

enum : int { kActionIndexRebuild = 1, kActionAditivniVazby = 2 };

// The maintenance's texts ("Údržba dat byla úspěšně provedena." ...).
TRunTexts MaintenanceTexts();

// The module set of the maintenance dialog's choice: a module counts only when
// its box is checked and enabled (the firm's modules need an open firm), the
// single-entry books only for single-entry firms and households.
struct TMaintenanceChoice {
    bool G = false, L = false, UC = false, K = false;
    bool IndexRebuild = false, AditivniVazby = false;
};
quint8 MaintenanceModules(const TMaintenanceChoice& choice, bool firmOpen, bool singleEntryOrHousehold);
quint8 MaintenanceActions(const TMaintenanceChoice& choice);

// Repairs one data folder as the index phase does: exclusive use of the
// folder, the checks before and after, the schema group's routine. Answers
// the routine's answer (false: the progress callback stopped it).
bool RepairFolder(schema::TableGroup group, db::TDatabase& database, const data::TProgressCallback& progress);

class TRegenDBThread : public TIeDBThread {
public:
    // The phases of the actions over the modules that the program's data
    // modules (dmG, dmL, dmC, dmK) stand for; Start(modules) runs them.
    TRegenDBThread(db::TSession& session, IProgressDisplay& display, quint8 actions);

    quint8 Actions() const { return actions_; }

private:
    quint8 actions_;
};

} // namespace orbela::admin
