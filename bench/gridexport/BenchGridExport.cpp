// The export of a grid's records to a workbook: the export's QtCore core over
// every row (orbela) beside libxlsxwriter writing the same columns read by one
// SQLite statement (raw). The heap growth of a run is a counter: the book
// streams through a temporary file, so it stays flat with the row count.
#include "BenchCommon.h"
#include "lib/support/DataControlsData.h"
#include "lib/table/FTable.h"
#include "platform/db/Session.h"
#include "platform/xlsx/AdvExcel.h"
#include "shell/common/GridExport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <map>
#include <memory>

namespace {

using orbela::lib::test::TDataControlsData;
namespace db = orbela::db;

// The path is worked out on the first call and kept, so every later caller gets the same folder.
QString RunRoot()
{
    static const QString root = BenchRunFolder(QStringLiteral("export"));
    return root;
}

struct TData {
    // The row count is part of the folder's name, so the tables of 1,000 and of 1,000,000 rows lie
    // side by side.
    explicit TData(int rows)
    {
        const QString folder = RunRoot() + QStringLiteral("/rows-%1").arg(rows);
        QDir().mkpath(folder + "/LDATA/S");
        session = std::make_unique<db::TSession>(folder + "/main.sqlite");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", folder + "/LDATA/S");
        TDataControlsData::CreateTables(*database);
        TDataControlsData::Generate(*session, *database, rows);
        items = std::make_unique<orbela::lib::TFTable>(*session);
        items->SetDatabase(database.get());
        items->SetTableName(orbela::lib::test::kItems);
        items->Open();
    }
    // Members are destroyed in reverse order of declaration: the table goes before the database,
    // and the database before the session it was opened on.
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<orbela::lib::TFTable> items;
};

// The generated tables of the run, removed with their folder at its end.
struct TRun {
    std::map<int, std::unique_ptr<TData>> all;
    ~TRun()
    {
        all.clear();
        QDir(RunRoot()).removeRecursively();
    }
};

// Builds the tables for a row count on the first request and hands out the same ones afterwards.
// Both benchmarks call it ahead of their timed loop, so generating the rows is not measured.
TData& Data(int rows)
{
    static TRun run;
    auto& d = run.all[rows];
    if (!d)
        d = std::make_unique<TData>(rows);
    return *d;
}

// The uordblks field covers blocks served from malloc's arenas; large blocks that glibc maps
// separately are counted in hblkhd and do not show here.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_GridExport(benchmark::State& state)
{
    TData& d = Data(int(state.range(0)));
    QList<db::TField*> fields;
    for (int i = 0; i < d.items->FieldCount(); ++i)
        fields << &d.items->Fields(i);
    const QString book = RunRoot() + "/orbela.xlsx";
    double growth = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        orbela::xlsx::TAdvExcel client;
        orbela::shell::TGridExport work(*d.items, fields, client);
        work.NewBook();
        benchmark::DoNotOptimize(work.RunAll());
        // Read while the export and its book still exist and before the book is saved. The
        // subtraction is done in double because a size_t would wrap if the heap had shrunk.
        growth = std::max(growth, double(HeapInUse()) - double(before));
        client.Save(book);
    }
    state.counters["heap_growth_MB"] = growth / (1024.0 * 1024.0);
    QFile::remove(book);
}

void BM_GridExport_raw(benchmark::State& state)
{
    TData& d = Data(int(state.range(0)));
    const QString table = TDataControlsData::SqlName(*d.database, orbela::lib::test::kItems);
    const QByteArray book = QFile::encodeName(RunRoot() + "/raw.xlsx");
    QByteArray tmp = QFile::encodeName(RunRoot());
    double growth = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a
        // later one begins, so cells must be written row by row from the top, as the loops below
        // do.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmp.data();
        options.use_zip64 = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(book.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        db::TStmt s(*d.session, QStringLiteral("SELECT \"Cislo\", \"Nazev\", \"Misto\", \"Castka\", \"Datum\", "
                                               "\"Plati\", \"Pozn\", \"Kod\" FROM %1 ORDER BY \"Cislo\"")
                                    .arg(table));
        const int n = s.ColumnCount();
        for (int c = 0; c < n; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), sqlite3_column_name(s.Handle(), c), nullptr);
        lxw_row_t row = 1;
        while (s.Step()) {
            for (int c = 0; c < n; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.Handle(), c));
                // NULL and empty values leave the cell unwritten. Everything else goes out as
                // text, numbers and dates included, since the column is read with
                // sqlite3_column_text.
                if (text && *text)
                    worksheet_write_string(ws, row, lxw_col_t(c), text, nullptr);
            }
            ++row;
        }
        // Measured before workbook_close, which assembles the file and frees the workbook.
        growth = std::max(growth, double(HeapInUse()) - double(before));
        workbook_close(wb);
    }
    state.counters["heap_growth_MB"] = growth / (1024.0 * 1024.0);
    QFile::remove(QFile::decodeName(book));
}

} // namespace

// One iteration keeps the library from repeating the million-row export to settle its timing.
BENCHMARK(BM_GridExport)->Name("BM_GridExport/orbela")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridExport_raw)->Name("BM_GridExport/raw")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
