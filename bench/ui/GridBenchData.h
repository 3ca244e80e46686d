#pragma once
// The generated items with a shown grid over them, shared by the window
// benchmarks of the grid: each table size is generated once per run in a
// folder of its own under the system's temporary folder (ORBELA_BENCH_DIR to
// put it elsewhere), removed at the end.

#include "BenchCommon.h"
#include "lib/support/DataControlsData.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

namespace orbela::lib::bench {

using orbela::lib::test::TDataControlsData;

inline constexpr int kScreenRows = 40;

inline QString RunRoot()
{
    static const QString root = BenchRunFolder(QStringLiteral("grid"));
    return root;
}

// One generated table with a shown grid over it.
struct TGridData {
    explicit TGridData(int rows)
    {
        const QString folder = RunRoot() + QStringLiteral("/rows-%1").arg(rows);
        QDir().mkpath(folder + "/LDATA/S");
        session = std::make_unique<db::TSession>(folder + "/main.sqlite");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", folder + "/LDATA/S");
        TDataControlsData::CreateTables(*database);
        TDataControlsData::Generate(*session, *database, rows);
        // One pass over the new file first, so no figure pays for a cold cache.
        {
            db::TStmt warm(*session, QStringLiteral("SELECT count(*), max(\"Misto\") FROM %1")
                                         .arg(TDataControlsData::SqlName(*database, orbela::lib::test::kItems)));
            warm.Step();
        }
        codes = std::make_unique<TFTable>(*session);
        codes->SetDatabase(database.get());
        codes->SetTableName(orbela::lib::test::kCodes);
        codes->Open();
        items = std::make_unique<TFTable>(*session);
        items->SetDatabase(database.get());
        items->SetTableName(orbela::lib::test::kItems);
        items->ConfirmUsrPost = false;
        TDataControlsData::AddItemsExtraFields(*items, *codes);
        source.SetDataSet(items.get());
        form = std::make_unique<QWidget>();
        form->resize(1000, 1200);
        grid = new TFDBGrid(form.get());
        grid->resize(1000, 1200);
        info = new TFFieldsInfo(form.get());
        info->SetDataSource(&source);
        grid->SetDataSource(&source);
        grid->SetFieldsInfo(info);
        form->show();
        QCoreApplication::processEvents();
        items->Open();
        grid->GridModel().SetCapacity(kScreenRows);
    }
    ~TGridData()
    {
        form.reset();
        items.reset();
        codes.reset();
        database.reset();
        session.reset();
    }
    void Paint() { benchmark::DoNotOptimize(grid->grab()); }
    QString Table() { return items->QualifiedName(); }

    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<TFTable> codes, items;
    db::TDataSource source;
    std::unique_ptr<QWidget> form;
    TFDBGrid* grid = nullptr;
    TFFieldsInfo* info = nullptr;
};

inline std::map<int, std::unique_ptr<TGridData>>& AllData()
{
    static std::map<int, std::unique_ptr<TGridData>> all;
    return all;
}

// The run's data goes with the run (while the application still stands).
inline void CleanUp()
{
    AllData().clear();
    QDir(RunRoot()).removeRecursively();
}

inline TGridData& Data(int rows)
{
    if (AllData().empty())
        qAddPostRoutine(CleanUp);
    auto& d = AllData()[rows];
    if (!d)
        d = std::make_unique<TGridData>(rows);
    return *d;
}

} // namespace orbela::lib::bench
