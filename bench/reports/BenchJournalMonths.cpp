// The journal's monthly work table of the monthly reports.
//
// BM_JournalMonthTable/orbela: the table "RDenikMes" made anew in a work
// database and filled from 1,000,000 journal rows by the reports' own routine
// (in steps of a hundredth, in one transaction); BM_JournalMonthTable/raw: the
// same table made by hand and filled by one INSERT … SELECT of the same rows in
// raw SQLite. Their ratio is the cost of the steps and of the data layer.

#include "ledger/BenchFirms.h"

#include "ledger/rules/ReadBeside.h"
#include "platform/db/Session.h"
#include "reports/routines/MonthTables.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace orbela::bench {
namespace {

constexpr int kRows = 1000000;

struct TMonthsBench {
    TBenchRoot root{QStringLiteral("months")};
    QString firm = root.NewFirm(QStringLiteral("MES"));
    TBenchModules modules{root, firm};
    std::unique_ptr<db::TDatabase> work;
    QString journal;

    TMonthsBench()
    {
        journal = ledger::StoredTableName(modules.dmC->taDenik());
        modules.session.ExecSQL(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                           " INSERT INTO %1(DoklRada, DoklCislo, Klic, Datum, SmerPlatby, Celkem)"
                           " SELECT 'PD' || (i % 3), printf('%08d', i), 1, date('2020-01-01', '+' || (i % 2000) || ' days'),"
                           " CASE WHEN i % 2 THEN 'P' ELSE 'V' END, i * 0.25 FROM n")
                .arg(journal)
                .arg(kRows));
        QDir().mkpath(root.Run() + "/work");
        work = std::make_unique<db::TDatabase>(modules.session, QStringLiteral("BenchWork"), root.Run() + "/work", true);
        work->EnsureAttached(true);
    }
    ~TMonthsBench() { work.reset(); }

    void Raw()
    {
        const QString schema = work->SchemaName();
        const QByteArray sql =
            QStringLiteral("DROP TABLE IF EXISTS \"%1\".RawMes;"
                           "CREATE TABLE \"%1\".RawMes (SmerPlatby TEXT, DoklRada TEXT, Datum TEXT, MesRok TEXT,"
                           " DenMesRok TEXT, Prijem REAL, Vydej REAL);"
                           "BEGIN;"
                           "INSERT INTO \"%1\".RawMes SELECT SmerPlatby, DoklRada, Datum, strftime('%m/%Y', Datum),"
                           " date(Datum, 'start of month'),"
                           " CASE WHEN SmerPlatby = 'P' THEN COALESCE(Celkem, 0) ELSE 0 END,"
                           " CASE WHEN SmerPlatby = 'V' THEN COALESCE(Celkem, 0) ELSE 0 END"
                           " FROM %2 WHERE Datum IS NOT NULL AND Datum <> '';"
                           "COMMIT;")
                .arg(schema, journal)
                .toUtf8();
        char* error = nullptr;
        if (sqlite3_exec(modules.session.Handle(), sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            root.Fail(QString::fromUtf8(error));
    }
};

TMonthsBench& Bench()
{
    static TMonthsBench bench;
    return bench;
}

void BM_JournalMonthTable_raw(benchmark::State& state)
{
    auto& b = Bench();
    for (auto _ : state)
        b.Raw();
}

void BM_JournalMonthTable_orbela(benchmark::State& state)
{
    auto& b = Bench();
    for (auto _ : state)
        reports::BuildJournalMonthTable(*b.work);
}

BENCHMARK(BM_JournalMonthTable_raw)->Name("BM_JournalMonthTable/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalMonthTable_orbela)->Name("BM_JournalMonthTable/orbela")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orbela::bench
