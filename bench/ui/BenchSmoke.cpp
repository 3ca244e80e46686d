// Cost of creating, showing and destroying a bare widget: the floor every
// window benchmark here stands on.
#include <QWidget>
#include <benchmark/benchmark.h>

static void BM_BareWidgetShow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget w;
        w.resize(400, 300);
        w.show();
        benchmark::DoNotOptimize(w.winId());
    }
}
BENCHMARK(BM_BareWidgetShow);
