// Opening an agenda window: create, show, first paint and close a small agenda
// window (grid and a detail of three data edits) over the generated items of
// 1,000 and 1,000,000 records (tests/lib/support/DataControlsData.h), in an
// MDI area shown offscreen, with the user ini of a temporary data root.
//
// BM_AgendaOpen/N is the figure; BM_AgendaOpenRaw/N is the plain SQLite floor
// of the same first screen: the first 50 rows by the primary index and one
// count. The ratio of BM_AgendaOpen/1000000 to BM_AgendaOpen/1000 is what is
// read (opening must not walk the table), beside the raw figure.
//
// The global data module keeps the windows' views and the field dictionary
// (every item field shown). BM_AgendaOpen finds no stored view (the design is
// captured and applied); BM_AgendaOpenView/N opens a window whose stored
// current view sorts by "Nazev" (index "Nazvy") and filters on it, so the
// stored order, the filter (Nazev = "Hrad 001") and its one count go through
// indexes. Its raw
// floor, BM_AgendaOpenViewRaw/N, reads the first 50 filtered rows by that
// index and counts them.

#include "BenchCommon.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/filter/FFilter.h"
#include "lib/support/DataControlsData.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/views/Filters.h"
#include "shell/views/Views.h"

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

// The global data module over the run's data root: views and the dictionary.
struct TGlobal {
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<data::TdmG> dmG;
};

QString RunRoot()
{
    static TGlobal global;
    static const QString root = [] {
        const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
        const QString r = base + QStringLiteral("/orbela-bench-agenda-%1").arg(QCoreApplication::applicationPid());
        QDir(r).removeRecursively();
        QDir().mkpath(r + "/prg");
        QDir().mkpath(r + "/root");
        data::InitPaths(r + "/prg", r + "/root");
        data::SetSessionNetDir(r + "/root");
        data::SessionOpened = true;
        QString error;
        if (!schema::SetupDataRoot(r + "/root", &error))
            qFatal("data root: %s", qPrintable(error));
        global.session = std::make_unique<db::TSession>(r + "/global.sqlite");
        global.dmG = data::CreateDataModule<data::TdmG>(*global.session);
        auto& f = global.dmG->Table(QStringLiteral("taFields"));
        f.ConfirmUsrPost = false;
        const db::TTableDef items = TDataControlsData::ItemsDef();
        for (int i = 0; i < items.FieldDefs.Count(); ++i) {
            f.Append();
            f.FieldByName(QStringLiteral("Table")).SetAsString(QLatin1String(lib::test::kItems));
            f.FieldByName(QStringLiteral("Field")).SetAsString(items.FieldDefs[i].Name);
            f.FieldByName(QStringLiteral("Visible")).SetAsBoolean(true);
            f.Post();
        }
        return r;
    }();
    return root;
}

// The agenda window of the benchmark: the items in the grid and three edits.
class TBenchAgenda : public shell::TfmAbsDb {
public:
    explicit TBenchAgenda(db::TDataSource& source, const QString& name = QStringLiteral("fmPolozky"))
        : source_(source)
    {
        setObjectName(name);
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
    bool viewStored = false;
    QString viewFilter;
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

// The window of the stored view: its own form key, so the other benchmarks find no view.
const QString kViewWindow = QStringLiteral("fmPolozkyPohled");

void StoreView(TAgendaData& d)
{
    if (d.viewStored)
        return;
    auto* w = shell::CreateForm<TBenchAgenda>(d.source, kViewWindow);
    w->fiMaster->SetOrder(QStringLiteral("Nazev"), 1, false);
    w->fiMaster->ReOrderDataSet();
    // A filter from conditions (kept in the data source's history), as the
    // selection dialog applies one: a view stores that kind.
    shell::TFilter applied(nullptr);
    applied.SetHistorySource(true, shell::TFilterSource{&d.source, w->DataSourceName(&d.source)});
    applied.AddNode(QStringLiteral("Nazev"), 0, QStringLiteral("Hrad 001"), lib::fcEnd);
    // Case-sensitive: the index's own collation. (A case-insensitive condition
    // compares in CZ_CI, which the index cannot serve: every page and the count
    // then scan the table.)
    applied.SetOptions(true, true);
    shell::TFilterHist history(applied.HistorySource());
    history.Load();
    history.Add(applied);
    applied.ApplyTo(&d.source);
    d.viewFilter = d.items->Filter();
    if (w->Views)
        w->Views->SaveAktualniPohled();
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d.viewStored = true;
}

// Each opening finds the table as another window leaves it: closed, in its
// primary order and unfiltered; the stored view brings back order and filter.
void ResetItems(TAgendaData& d)
{
    d.items->Close();
    d.items->SetFiltered(false);
    d.items->SetFilter(QString());
    d.items->SetIndexName(QString());
}

void BM_AgendaOpenView(benchmark::State& state)
{
    TAgendaData& d = Data(int(state.range(0)));
    StoreView(d);
    QString order, filter;
    qint64 count = 0;
    for (auto _ : state) {
        ResetItems(d);
        auto* w = shell::CreateForm<TBenchAgenda>(d.source, kViewWindow);
        w->SubWindow()->show();
        benchmark::DoNotOptimize(w->SubWindow()->grab());
        order = d.items->IndexName();
        filter = d.items->Filter();
        w->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (filter.isEmpty() || filter != d.viewFilter || order.isEmpty())
        state.SkipWithError("the stored view was not applied");
    count = d.items->Active() ? d.items->RecordCount() : -1;
    state.counters["rows"] = double(state.range(0));
    state.counters["shown"] = double(count);
    ResetItems(d);
    const quint64 steps = d.session->VmStepsRun(), statements = d.session->StatementsRun();
    auto* w = shell::CreateForm<TBenchAgenda>(d.source, kViewWindow);
    w->SubWindow()->show();
    benchmark::DoNotOptimize(w->SubWindow()->grab());
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["statements"] = double(d.session->StatementsRun() - statements);
    state.counters["vm_steps"] = double(d.session->VmStepsRun() - steps);
    ResetItems(d);
}
BENCHMARK(BM_AgendaOpenView)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", Least)->ReportAggregatesOnly(true);

void BM_AgendaOpenViewRaw(benchmark::State& state)
{
    TAgendaData& d = Data(int(state.range(0)));
    const QString table = d.Table();
    for (auto _ : state) {
        db::TStmt rows(*d.session, QStringLiteral("SELECT _rid, * FROM %1 WHERE \"Nazev\" = ? COLLATE CZ"
                                                  " ORDER BY \"Nazev\" COLLATE CZ, _rid LIMIT 50").arg(table));
        rows.Bind(1, QStringLiteral("Hrad 001"));
        int n = 0;
        while (rows.Step())
            ++n;
        db::TStmt count(*d.session, QStringLiteral("SELECT count(*) FROM %1 WHERE \"Nazev\" = ? COLLATE CZ").arg(table));
        count.Bind(1, QStringLiteral("Hrad 001"));
        count.Step();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}
BENCHMARK(BM_AgendaOpenViewRaw)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", Least)->ReportAggregatesOnly(true);

} // namespace
