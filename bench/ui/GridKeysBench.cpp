// The grid's keys and new records on generated items of 1,000 and 1,000,000
// records (GridBenchData.h): what a key costs must not grow with the table.
//
//  BM_GridKeyDown           1,000 Down presses from the middle record, through
//                           the grid's key handling, then the screen painted
//                           (counters: the records moved, the VM steps per move,
//                           and the microseconds of a press that moved: at 1,000
//                           records half the presses stand at the last record, so
//                           the time per move is what compares between the sizes);
//  BM_GridDuplicatedInsert  a new record in the middle copying two flagged
//                           fields from the record before, then its post and
//                           the screen painted.

#include "GridBenchData.h"

#include <QApplication>
#include <QKeyEvent>

#include <chrono>

using namespace orbela;
using namespace orbela::lib;
using namespace orbela::lib::bench;

namespace {

void BM_GridKeyDown(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TGridData& d = Data(rows);
    const int middle = rows / 2;
    using TClock = std::chrono::steady_clock;
    TClock::duration movingPresses{};
    qint64 movingCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.items->Locate("Cislo", middle);
        const quint64 steps = d.session->VmStepsRun();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            const qint64 rid = d.items->CurrentRid();
            const TClock::time_point start = TClock::now();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(d.grid, &down);
            if (d.items->CurrentRid() != rid) {
                movingPresses += TClock::now() - start;
                ++movingCount;
            }
        }
        d.Paint();
        state.PauseTiming();
        state.counters["vm_steps"] = double(d.session->VmStepsRun() - steps);
        state.ResumeTiming();
    }
    // At 1,000 records only 500 presses move (the rest stop at the last record).
    const double moved = double(d.items->FieldByName("Cislo").AsInteger() - middle);
    state.counters["moves"] = moved;
    state.counters["vm_steps_per_move"] = moved > 0 ? state.counters["vm_steps"] / moved : 0;
    state.counters["us_per_move"] =
        movingCount > 0 ? std::chrono::duration<double, std::micro>(movingPresses).count() / double(movingCount) : 0;
}
BENCHMARK(BM_GridKeyDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_GridDuplicatedInsert(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TGridData& d = Data(rows);
    d.info->SetDuplikace("Datum", true);
    d.info->SetDuplikace("Castka", true);
    const int middle = rows / 2;
    int key = 10000000;
    for (auto _ : state) {
        state.PauseTiming();
        d.items->Locate("Cislo", middle);
        state.ResumeTiming();
        d.items->Insert();
        d.items->FieldByName("Cislo").SetAsInteger(++key);
        d.items->Post();
        d.Paint();
        state.PauseTiming();
        // The table keeps its size.
        d.items->Delete();
        state.ResumeTiming();
    }
    d.info->SetDuplikace("Datum", false);
    d.info->SetDuplikace("Castka", false);
}
BENCHMARK(BM_GridDuplicatedInsert)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

} // namespace
