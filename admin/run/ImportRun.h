#pragma once
// The import of one firm as a worker run: all or nothing.
//
// Before its transaction the run attaches the databases of its modules and
// opens the import catalog (attaching happens only outside transactions). It
// then opens one transaction over them and runs each module's import hook
// (ImportOrbela for kind 'S', ImportRofa for kind 'U') in the module order.
// Only when every module ended without Storno and without an error is the
// transaction committed; otherwise it is rolled back, the firm's tables hold
// what its creation wrote, and the import log ends with "Data nebyla
// převedena.".
//
// While the transaction is open no box may be shown: the import's boxes are
// collected (in order, each also written to the import log) and shown after it
// in one list. An import hook asks no question.

#include "admin/run/WorkerRun.h"

#include <QStringList>

namespace orbela::db {
class TDatabase;
}

namespace orbela::admin {

// What the hooks receive (the folder texts in the order of the kind: for 'S'
// the installation folder, the firm's folder, the firm's folder on the
// server; for 'U' the installation folder, the ADR01 folder, the firm's
// subfolder).
struct TImportParams {
    char Kind = 'S';    // 'S' the older DOS versions, 'U' the other program
    QString Catalog;    // the folder of the installation's catalog
    int Version = 5;    // 5, 6; 98, 99
    QString Folder1, Folder2, Folder3;
    quint8 Flag = 1;
};

// A module's hook: what the run calls for the module of a bit.
using TImportHook = std::function<void(int module, const data::TProgressCallback& tables,
                                       const data::TProgressCallback& records)>;

class TImportRun : public TIeDBThread {
public:
    // The hooks of the program's data modules (dmG, dmL, dmC, dmK by bit).
    TImportRun(db::TSession& session, IProgressDisplay& display, TImportParams params);
    // Other hooks over the given databases in place of the modules' (a
    // module without a hook takes no part).
    TImportRun(db::TSession& session, IProgressDisplay& display, TImportHook hook,
               std::vector<db::TDatabase*> databases, std::vector<int> modules);

    // Whether the run's transaction was committed.
    bool Committed() const { return committed_; }
    // The import's boxes collected during the run, in order.
    const QStringList& Collected() const { return collected_; }

protected:
    void RunWalk(const std::function<bool()>& walk) override;
    void AfterWork() override;

private:
    void AddHookPhase(std::vector<int> modules);

    TImportHook hook_;
    std::vector<db::TDatabase*> databases_;
    bool useCatalog_ = false;
    bool committed_ = false;
    QStringList collected_;
};

// The text the import log ends with when the run rolled back.
QString ImportRolledBackText();

} // namespace orbela::admin
