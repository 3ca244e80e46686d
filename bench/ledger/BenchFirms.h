#pragma once
// What the ledger benchmarks share: a data root of this run whose firms are
// generated once as templates and copied fresh for every benchmark, and the
// program's modules opened on such a copy.

#include "BenchCommon.h"

#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Session.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orbela::bench {

// The run's folder ("orbela-bench-<name>-<pid>") with a data root, the
// process's globals set on it as the program sets them; removed at the end.
class TBenchRoot {
public:
    explicit TBenchRoot(const QString& name) : name_(name), run_(BenchRunFolder(name)), root_(run_ + "/root")
    {
        data::ResetModuleSeams();
        data::ResetGlobals();
        data::InitPaths(run_ + "/prg", root_);
        QDir().mkpath(run_ + "/prg");
        QString error;
        if (!schema::SetupDataRoot(root_, &error))
            Fail(error);
        data::SetSessionNetDir(root_);
        data::SessionOpened = true;
    }
    ~TBenchRoot()
    {
        data::FinalizePaths();
        QDir(run_).removeRecursively();
    }
    TBenchRoot(const TBenchRoot&) = delete;
    TBenchRoot& operator=(const TBenchRoot&) = delete;

    [[noreturn]] void Fail(const QString& what) const
    {
        std::fprintf(stderr, "orbela-bench-%s: %s\n", qPrintable(name_), qPrintable(what));
        std::exit(1);
    }
    // A new empty firm of the data root: its folder.
    QString NewFirm(const QString& code) const
    {
        QString firmRoot, error;
        if (!schema::SetupEmptyFirm(root_, code, &error, &firmRoot))
            Fail(error);
        return firmRoot;
    }
    // A fresh copy of a firm's folder for one benchmark.
    QString Copy(const QString& firmRoot)
    {
        const QString to = root_ + QStringLiteral("/DATA/COPY%1").arg(++copies_);
        QDir(to).removeRecursively();
        if (sys::CopyDirectory(firmRoot, to) < 0)
            Fail(QStringLiteral("the firm could not be copied to %1").arg(to));
        return to;
    }
    void Remove(const QString& copy) const { QDir(copy).removeRecursively(); }
    // The folder for the run's own files (the generating connections' main files).
    const QString& Run() const { return run_; }

private:
    QString name_, run_, root_;
    int copies_ = 0;
};

// The program's modules on a firm's folder, connected as the program connects
// them, no confirmations asked; with synchronous=OFF unless `full`, so that
// a figure is the program's work, not the disk's flush.
struct TBenchModules {
    TBenchModules(const TBenchRoot& root, const QString& firm, bool full = false)
        : session(firm + "/main.sqlite"), dmG(data::CreateDataModule<data::TdmG>(session)),
          sys(data::CreateDataModule<data::TdmLsys>(session)), dmL(data::CreateDataModule<ledger::TdmL>(session)),
          dmC(data::CreateDataModule<ledger::TdmC>(session))
    {
        QString error;
        if (!sys->ConnectData(firm, firm, error) || !dmL->ConnectData(firm, firm, error)
            || !dmC->ConnectData(firm, firm, error))
            root.Fail(error);
        dmL->FirmChanged();
        dmL->SetConfirmFlags(false, false);
        dmC->SetConfirmFlags(false, false);
        if (!full)
            for (db::TDatabase* d : session.Databases())
                if (!d->SchemaName().isEmpty())
                    session.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(d->SchemaName()));
    }

    db::TSession session;
    std::unique_ptr<data::TdmG> dmG;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
};

} // namespace orbela::bench
