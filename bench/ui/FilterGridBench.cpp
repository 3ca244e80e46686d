// The condition grid.
//
// BM_FilterGridRows/N: N rows added as the user's "&" adds them, their filter
// created and loaded back, on a grid shown in a scrolling container; the
// per_row counter is the time per row, to be read at 200 rows against 20 (a
// layout that touched every row on each change would grow with N).
//
// BM_FilterGridApply/text|grid: the first screen of a 1,000,000-row table
// filtered by a condition on an indexed field, applied directly as its text
// (text) or built in the grid and handed on by its confirm event (grid). The
// ratio grid/text is the figure: the grid adds no pass of its own.
//
// The items of the data controls' shared data are generated once per run in a
// temporary folder.

#include "lib/filter/ui/FDBFilterGrid.h"
#include "lib/support/DataControlsData.h"
#include "lib/utils/FilterTexts.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace orbela;
using namespace orbela::lib;
using orbela::lib::test::TDataControlsData;

namespace {

constexpr int kRows = 1000000;

struct TBenchData {
    QTemporaryDir dir;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<db::TTable> table;

    TBenchData()
    {
        session = std::make_unique<db::TSession>(dir.filePath("main.sqlite"));
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", dir.path());
        TDataControlsData::CreateTables(*database);
        TDataControlsData::Generate(*session, *database, kRows);
        table = std::make_unique<db::TTable>(*session);
        table->SetDatabase(database.get());
        table->SetTableName(test::kItems);
        table->SetIndexName("Nazvy");
        table->Open();
    }
    std::vector<TFilterFieldName> Fields() const
    {
        std::vector<TFilterFieldName> list;
        for (int i = 0; i < table->FieldCount(); ++i)
            list.push_back({table->Fields(i).FieldName(), &table->Fields(i)});
        return list;
    }
    // Applies a condition text and reads the first screen; returns the first Cislo.
    qint64 FirstScreen(const QString& condition)
    {
        table->Close();
        table->SetFilter(condition);
        table->SetFiltered(true);
        table->Open();
        const qint64 first = table->FieldByName("Cislo").AsInteger();
        for (int i = 1; i < db::TTable::kFirstScreenRows && !table->Eof(); ++i)
            table->Next();
        benchmark::DoNotOptimize(table->FieldByName("Nazev").AsString());
        return first;
    }
};

TBenchData& Data()
{
    static TBenchData data;
    return data;
}

// A grid shown in a scrolling container, as the record selection holds it.
struct TShownGrid {
    QScrollArea area;
    TFDBFilterGrid* grid = new TFDBFilterGrid;
    TShownGrid()
    {
        area.setWidget(grid);
        area.setWidgetResizable(true);
        area.resize(600, 400);
        area.show();
        grid->SetFieldNames(Data().Fields());
    }
};

void BM_FilterGridRows(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TShownGrid shown;
    TFDBFilterGrid& grid = *shown.grid;
    for (auto _ : state) {
        grid.ClearRows();   // keeps the first row with no value and no connector
        grid.Row(0).ValueEdit->setText(QStringLiteral("1"));
        grid.Row(0).ConnectorCombo->setCurrentIndex(fcAnd);
        for (int i = 1; i < rows; ++i)
            grid.AddRow().ConnectorCombo->setCurrentIndex(i + 1 < rows ? fcAnd : fcEnd);
        const std::unique_ptr<TFFilter> filter = grid.CreateFilter();
        grid.LoadFilter(filter.get());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        if (filter->Count() != rows || grid.RowCount() != rows) {
            state.SkipWithError("the rows did not make their filter");
            break;
        }
    }
    state.counters["per_row"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FilterGridRows)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Halfway through the names in their index.
const QString kValue = QStringLiteral("Hrad 500");

void BM_FilterGridApply(benchmark::State& state, bool viaGrid)
{
    TBenchData& data = Data();
    const QString text = QStringLiteral("Nazev>= '") + kValue + "'";
    TShownGrid shown;
    TFDBFilterGrid& grid = *shown.grid;
    TCtrlRow& row = grid.Row(0);
    row.FieldCombo->setCurrentIndex(1);         // Nazev, as the user chooses it
    emit row.FieldCombo->activated(1);
    row.OperatorCombo->setCurrentIndex(1);      // ">= "
    row.ValueEdit->setText(kValue);
    row.ConnectorCombo->setCurrentIndex(fcEnd);
    qint64 first = 0;
    grid.OnFilterCommand = [&](std::unique_ptr<TFFilter>& f) { first = data.FirstScreen(f->GetConditionText()); };

    // Both ways must show the same screen (outside the timing).
    grid.FilterCommand();
    const qint64 expected = data.FirstScreen(text);
    if (first != expected || expected == 0) {
        state.SkipWithError("the grid's condition shows another screen");
        return;
    }
    for (auto _ : state) {
        if (viaGrid)
            grid.FilterCommand();
        else
            first = data.FirstScreen(text);
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK_CAPTURE(BM_FilterGridApply, text, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilterGridApply, grid, true)->Unit(benchmark::kMicrosecond);

} // namespace
