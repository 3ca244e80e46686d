#pragma once
// What the import benchmarks share: the end of a run that cannot go on, a
// progress display that shows nothing, the delivered import catalog of the
// source tree and the record layout of one of the other program's tables.

#include "admin/run/ImportRun.h"
#include "admin/run/WorkerRun.h"
#include "data/global/TdmG.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace orbela {

inline void Fail(const QString& what)
{
    std::fprintf(stderr, "BenchImport: %s\n", qPrintable(what));
    std::exit(1);
}

class TNoDisplay final : public admin::IProgressDisplay {
public:
    void SetModuleEnabled(int, bool) override {}
    void SetModuleCaption(int, const QString&, bool) override {}
    void SetModuleTick(int, bool) override {}
    void SetGroupCaption(const QString&) override {}
    void SetRecordRowVisible(bool) override {}
    void SetTableMaximum(int) override {}
    void SetTablePosition(int) override {}
    void SetTableCounter(const QString&) override {}
    void SetRecordMaximum(int) override {}
    void SetRecordPosition(int) override {}
    void SetRecordCounter(const QString&, const QString&) override {}
    void SetText(const QString&) override {}
    void SetButtons(bool, bool) override {}
};

// The delivered import catalog of the source tree: beside this file, or two
// folders above the benchmark program in the build folder.
inline QString DeliveredCatalog()
{
    for (const QString& base : {QFileInfo(QStringLiteral(__FILE__)).absolutePath(),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../../bench/import")}) {
        const QString folder = base + QStringLiteral("/../../data/delivered/Import");
        if (QFileInfo::exists(folder + QStringLiteral("/GZieTbls.TXT")))
            return folder;
    }
    Fail(QStringLiteral("the delivered import catalog is not found"));
    return QString();
}

// The offsets of the fields of a table of the other program (version 99) by
// their names, and its record length, as the import catalog describes them.
inline std::pair<std::map<QString, int>, int> RofaLayout(data::TdmG& g, const QString& folder, const char* table)
{
    data::TBrixData r(folder, QStringLiteral("X"), true);
    if (!g.BuildBrixLayout(r, QStringLiteral("Rofa99"), QString::fromLatin1(table)))
        Fail(QStringLiteral("no layout of %1").arg(QString::fromLatin1(table)));
    std::map<QString, int> at;
    for (int i = 0; i < r.Fields().Count(); ++i)
        at[r.Fields().Items(i)->Name()] = int(r.Fields().Items(i)->Offset());
    return {at, int(r.LayoutSize())};
}

// The attached databases of the session without synchronous writes, then
// the import of the installation's firm of the other program through the
// import run for the module, once per iteration, into the import log.
inline void RunImports(benchmark::State& state, db::TSession& session, const QString& install, int module)
{
    for (db::TDatabase* d : session.Databases())
        if (d->IsAttached())
            session.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(d->SchemaName()));
    data::StartImportLog(QStringLiteral("Průběh importu bench.txt"));
    for (auto _ : state) {
        TNoDisplay display;
        admin::TImportRun run(session, display, {'U', install, 99, install, install, QString(), 1});
        run.SetDataHooks({}, {});
        run.Start(quint8(1 << module));
        run.Wait();
        if (!run.Committed())
            state.SkipWithError("the import was not committed");
    }
}

// The firm's shared ledger file opened by raw SQLite for the floors (the
// Czech collations registered, journal as the program keeps it, no
// synchronous writes), with the file of a second module folder attached as
// "c" when one is given.
inline sqlite3* OpenFirmFile(const QString& firm, const QString& second)
{
    sqlite3* dbh = nullptr;
    sqlite3_open_v2((firm + "/LDATA/S/" + db::kFolderFileName).toUtf8().constData(), &dbh,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db::RegisterCzechCollations(dbh);
    QByteArrayList sql;
    if (!second.isEmpty())
        sql << "ATTACH '" + (firm + "/" + second + "/" + db::kFolderFileName).toUtf8() + "' AS c"
            << "PRAGMA c.journal_mode=TRUNCATE" << "PRAGMA c.synchronous=OFF";
    sql << "PRAGMA main.journal_mode=TRUNCATE" << "PRAGMA main.synchronous=OFF";
    for (const QByteArray& s : sql)
        if (sqlite3_exec(dbh, s.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(QString::fromUtf8(sqlite3_errmsg(dbh)));
    return dbh;
}

inline sqlite3_stmt* Prepare(sqlite3* dbh, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(dbh, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (!st)
        Fail(QStringLiteral("prepare failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(dbh))));
    return st;
}

// BenchImportDenik.cpp: BM_ImportDenik/orbela and /raw over a journal of rows.
void RegisterDenikBenchmarks(int rows);

} // namespace orbela
