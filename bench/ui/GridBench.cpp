// The data grid over the table cursor: first and last screens, the screen after
// a post, a jump by the scroll bar's thumb and a work order, each on generated
// items (see tests/lib/support/DataControlsData.h) of 1,000, 200,000 and
// 1,000,000 records, with the grid shown offscreen and painted. Where a figure
// has a floor of plain SQLite work, BM_<Workload>/raw gives it beside
// BM_<Workload>/orbela; the ratio is what is read. BM_GridPagingHeap reports
// the heap that paging through a whole table leaves behind.
//
// The tables are generated once per run (GridBenchData.h).

#include "GridBenchData.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

using namespace orbela;
using namespace orbela::lib;
using orbela::lib::test::TDataControlsData;
using namespace orbela::lib::bench;

namespace {

// --- screens --------------------------------------------------------------------------------

void BM_GridFirstScreen(benchmark::State& state)
{
    TGridData& d = Data(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        d.items->Close();
        state.ResumeTiming();
        d.items->Open();
        d.Paint();
    }
    state.counters["rows_shown"] = d.grid->GridModel().rowCount();
}
BENCHMARK(BM_GridFirstScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_GridLastScreen(benchmark::State& state)
{
    TGridData& d = Data(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        d.items->First();
        state.ResumeTiming();
        d.items->Last();
        d.Paint();
    }
}
BENCHMARK(BM_GridLastScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_GridPostEdit(benchmark::State& state)
{
    TGridData& d = Data(int(state.range(0)));
    d.items->First();
    d.items->MoveBy(10);
    int n = 0;
    for (auto _ : state) {
        d.items->Edit();
        d.items->FieldByName("Nazev").SetAsString(QStringLiteral("Změna %1").arg(++n));
        d.items->Post();
        d.Paint();
    }
}
BENCHMARK(BM_GridPostEdit)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

// --- the scroll bar's thumb -------------------------------------------------------------------

constexpr int kJumpTo = 600000; // the record at 60 % of 1,000,000

void BM_GridThumbJump_raw(benchmark::State& state)
{
    TGridData& d = Data(1000000);
    sqlite3* h = d.session->Handle();
    const QByteArray order = QStringLiteral("SELECT \"_rid\" FROM %1 ORDER BY \"Cislo\", \"_rid\"").arg(d.Table()).toUtf8();
    const QByteArray fetch = QStringLiteral("SELECT * FROM %1 WHERE \"_rid\" = ?").arg(d.Table()).toUtf8();
    for (auto _ : state) {
        // Where 60 % lies is known once every bookmark in the order is read.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, order.constData(), -1, &st, nullptr);
        std::vector<sqlite3_int64> rids;
        while (sqlite3_step(st) == SQLITE_ROW)
            rids.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        const sqlite3_int64 rid = rids[size_t(kJumpTo - 1)];
        sqlite3_prepare_v2(h, fetch.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, rid);
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_GridThumbJump_raw)->Name("BM_GridThumbJump/raw")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_GridThumbJump_orbela(benchmark::State& state)
{
    TGridData& d = Data(1000000);
    QScrollBar* bar = d.grid->verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        d.items->Refresh(); // no position index at hand
        d.items->First();
        const int to = int(std::lround(double(kJumpTo - 1) / 999999.0 * bar->maximum()));
        const quint64 steps = d.session->VmStepsRun();
        state.ResumeTiming();
        bar->setSliderDown(true);
        bar->setSliderPosition(to);
        bar->setSliderDown(false); // the thumb let go
        d.Paint();
        state.PauseTiming();
        state.counters["vm_steps"] = double(d.session->VmStepsRun() - steps);
        state.ResumeTiming();
    }
    state.counters["record"] = double(d.items->FieldByName("Cislo").AsInteger());
}
BENCHMARK(BM_GridThumbJump_orbela)->Name("BM_GridThumbJump/orbela")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

// --- a work order ---------------------------------------------------------------------------------

constexpr int kWorkRows = 200000;
constexpr int kWorkAt = 150000;

void BM_WorkOrderScreen_raw(benchmark::State& state)
{
    TGridData& d = Data(kWorkRows);
    sqlite3* h = d.session->Handle();
    const QByteArray sql = QStringLiteral("SELECT \"_rid\" FROM %1 ORDER BY \"Misto\" COLLATE CZ DESC, \"_rid\"").arg(d.Table()).toUtf8();
    const QByteArray fetch = QStringLiteral("SELECT * FROM %1 WHERE \"_rid\" = ?").arg(d.Table()).toUtf8();
    for (auto _ : state) {
        // The sorted pass gives the bookmarks; the screen's rows are fetched by them.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        std::vector<sqlite3_int64> rids;
        int i = 0;
        while (sqlite3_step(st) == SQLITE_ROW && ++i < kWorkAt + kScreenRows)
            if (i >= kWorkAt)
                rids.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(h, fetch.constData(), -1, &st, nullptr);
        for (sqlite3_int64 rid : rids) {
            sqlite3_bind_int64(st, 1, rid);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_WorkOrderScreen_raw)->Name("BM_WorkOrderScreen/raw")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_WorkOrderScreen_orbela(benchmark::State& state)
{
    TGridData& d = Data(kWorkRows);
    for (auto _ : state) {
        state.PauseTiming();
        d.items->SetIndexName(QString());
        d.items->First();
        state.ResumeTiming();
        // A descending order on a field without an index: a work order.
        d.info->SetOrder("Misto", 2, false);
        d.info->ReOrderDataSet();
        d.items->SetRecNo(kWorkAt + kScreenRows - 1);
        d.Paint();
    }
    state.counters["rows_shown"] = d.grid->GridModel().rowCount();
    state.counters["work_order"] = d.items->HasWorkOrder() ? 1 : 0;
}
BENCHMARK(BM_WorkOrderScreen_orbela)->Name("BM_WorkOrderScreen/orbela")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

// What a post costs in a work order at a million records: the post moves the
// record, which drops the position index, and the screen after it reads
// through a new one (one sorted pass).
void BM_WorkOrderPost(benchmark::State& state)
{
    TGridData& d = Data(int(state.range(0)));
    d.info->SetOrder("Misto", 2, false);
    d.info->ReOrderDataSet();
    d.items->First();
    d.items->MoveBy(10);
    d.Paint();
    int n = 0;
    for (auto _ : state) {
        d.items->Edit();
        d.items->FieldByName("Misto").SetAsString(QStringLiteral("Místo %1").arg(++n % 2));
        d.items->Post();
        d.Paint();
    }
    d.items->SetIndexName(QString());
}
BENCHMARK(BM_WorkOrderPost)->Arg(1000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

// --- the model's heap ------------------------------------------------------------------------------

// Pages through the whole table with the scroll bar; the heap in use after it,
// less that before it.
void BM_GridPagingHeap(benchmark::State& state)
{
    TGridData& d = Data(int(state.range(0)));
    QScrollBar* bar = d.grid->verticalScrollBar();
    double grown = 0;
    for (auto _ : state) {
        d.items->First();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        while (!d.items->Eof())
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        malloc_trim(0);
        grown = double(mallinfo2().uordblks) - double(before);
    }
    state.counters["heap_growth_bytes"] = grown;
    state.counters["rows_held"] = d.grid->GridModel().rowCount();
}
BENCHMARK(BM_GridPagingHeap)->Arg(1000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

} // namespace
