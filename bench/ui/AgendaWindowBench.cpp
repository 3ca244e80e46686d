// Opening an agenda window: create, show, first paint and close a small agenda
// window (grid and a detail of three data edits) over the generated items of
// 1,000 and 1,000,000 records (tests/lib/support/DataControlsData.h), in an
// MDI area shown offscreen, with the user ini of a temporary data root.
//
// BM_AgendaOpen/N is the figure; BM_AgendaOpenRaw/N is the plain SQLite floor
// of the same first screen: the first 50 rows by the primary index and one
// count. The ratio of BM_AgendaOpen/1000000 to BM_AgendaOpen/1000 is what is
// read (opening must not walk the table), beside the raw figure.

#include "data/paths/Paths.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/support/DataControlsData.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/ui/TfmAbsDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <map>
#include <memory>

using namespace orbela;
using orbela::lib::test::TDataControlsData;

namespace {

double Least(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

QString RunRoot()
{
    static const QString root = [] {
        const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
        const QString r = base + QStringLiteral("/orbela-bench-agenda-%1").arg(QCoreApplication::applicationPid());
        QDir(r).removeRecursively();
        QDir().mkpath(r + "/prg");
        QDir().mkpath(r + "/root");
        data::InitPaths(r + "/prg", r + "/root");
        return r;
    }();
    return root;
}

// The agenda window of the benchmark: the items in the grid and three edits.
class TBenchAgenda : public shell::TfmAbsDb {
public:
    explicit TBenchAgenda(db::TDataSource& source) : source_(source)
    {
        setObjectName(QStringLiteral("fmPolozky"));
        setWindowTitle(QStringLiteral("Položky"));
        int y = 4;
        for (const char* f : {"Nazev", "Castka", "Kod"}) {
            auto* e = new lib::TFDBEdit(ScrollBox1->widget());
            e->setObjectName(QStringLiteral("ed") + QLatin1String(f));
            e->SetDataSource(&source);
            e->SetDataField(QLatin1String(f));
            e->setGeometry(8, y, 160, 22);
            y += 26;
        }
    }
    void FormCreate() override
    {
        DataSources.AddDataSource(&source_);
        fiMaster->SetDataSource(&source_);
        FDBGrid1->SetDataSource(&source_);
        FDBGrid1->SetFieldsInfo(fiMaster);
        TfmAbsDb::FormCreate();
    }

private:
    db::TDataSource& source_;
};

struct TAgendaData {
    explicit TAgendaData(int rows)
    {
        const QString folder = RunRoot() + QStringLiteral("/rows-%1").arg(rows);
        QDir().mkpath(folder + "/LDATA/S");
        session = std::make_unique<db::TSession>(folder + "/main.sqlite");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", folder + "/LDATA/S");
        TDataControlsData::CreateTables(*database);
        TDataControlsData::Generate(*session, *database, rows);
        {
            db::TStmt warm(*session, QStringLiteral("SELECT count(*), max(\"Misto\") FROM %1")
                                         .arg(TDataControlsData::SqlName(*database, lib::test::kItems)));
            warm.Step();
        }
        items = std::make_unique<lib::TFTable>(*session);
        items->SetDatabase(database.get());
        items->SetTableName(lib::test::kItems);
        items->ConfirmUsrPost = false;
        source.SetDataSet(items.get());
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 800);
        area->show();
        shell::SetMdiAreaForChildren(area.get());
        QCoreApplication::processEvents();
    }
    ~TAgendaData()
    {
        shell::SetMdiAreaForChildren(nullptr);
        area.reset();
        items.reset();
        database.reset();
        session.reset();
    }
    QString Table() { return TDataControlsData::SqlName(*database, lib::test::kItems); }

    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<lib::TFTable> items;
    db::TDataSource source;
    std::unique_ptr<QMdiArea> area;
};

TAgendaData& Data(int rows)
{
    static std::map<int, std::unique_ptr<TAgendaData>> all;
    auto& d = all[rows];
    if (!d)
        d = std::make_unique<TAgendaData>(rows);
    return *d;
}

void BM_AgendaOpen(benchmark::State& state)
{
    TAgendaData& d = Data(int(state.range(0)));
    for (auto _ : state) {
        // The data module keeps its table open; each opening finds it closed
        // here so the window pays for the first screen itself.
        d.items->Close();
        auto* w = shell::CreateForm<TBenchAgenda>(d.source);
        w->SubWindow()->show();
        benchmark::DoNotOptimize(w->SubWindow()->grab());
        w->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = double(state.range(0));
    // The SQLite work of one more opening, outside the timing.
    d.items->Close();
    const quint64 steps = d.session->VmStepsRun(), statements = d.session->StatementsRun();
    auto* w = shell::CreateForm<TBenchAgenda>(d.source);
    w->SubWindow()->show();
    benchmark::DoNotOptimize(w->SubWindow()->grab());
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["statements"] = double(d.session->StatementsRun() - statements);
    state.counters["vm_steps"] = double(d.session->VmStepsRun() - steps);
}
BENCHMARK(BM_AgendaOpen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", Least)->ReportAggregatesOnly(true);

void BM_AgendaOpenRaw(benchmark::State& state)
{
    TAgendaData& d = Data(int(state.range(0)));
    const QString table = d.Table();
    for (auto _ : state) {
        db::TStmt rows(*d.session, QStringLiteral("SELECT _rid, * FROM %1 ORDER BY \"Cislo\", _rid LIMIT 50").arg(table));
        int n = 0;
        while (rows.Step())
            ++n;
        db::TStmt count(*d.session, QStringLiteral("SELECT count(*) FROM %1").arg(table));
        count.Step();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
    const quint64 steps = d.session->VmStepsRun();
    db::TStmt count(*d.session, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    count.Step();
    state.counters["count_vm_steps"] = double(d.session->VmStepsRun() - steps);
}
BENCHMARK(BM_AgendaOpenRaw)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", Least)->ReportAggregatesOnly(true);

} // namespace
