// What the SQL translator, the read-only guard and the filter compiler cost
// over hand-written SQLite code giving the same rows. Figures, not tests.
//   BM_ReportSql/raw|orbela : a two-table join with GROUP BY over 200,000 rows
//   BM_FilterSql/raw|orbela : a two-condition filter selecting about 10 % of them

#include "BenchCommon.h"

#include "platform/db/Collation.h"
#include "platform/db/FilterCompiler.h"
#include "platform/db/sql/ReadOnlyQuery.h"
#include "platform/db/sql/SqliteCatalog.h"

#include <QDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace orbela::db;

namespace {

// Row count of LPokl.DB. The checks between raw and translated answers hold for other values too,
// but the row figures quoted below assume 200,000.
constexpr int kRows = 200000;

// Owns the connection, the data directory and the catalog that the benchmarks share. The
// constructor builds everything in order, as each step relies on the one before it.
struct TFixture {
    sqlite3* db = nullptr;
    QString dir;
    std::unique_ptr<sql::TSqliteCatalog> catalog;

    TFixture()
    {
        // On disk beside the program, not on a memory file system.
        dir = QDir::currentPath() + QStringLiteral("/bench-dbsql-data");
        // Tables left by an aborted run would make the CREATE TABLE statements fail, so the
        // directory starts empty.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        sqlite3_open((dir + QStringLiteral("/main.sqlite")).toUtf8().constData(), &db);
        // Must come before the schema is built: the COLLATE CZ columns are indexed, and SQLite
        // needs the collation on this connection to order them.
        RegisterCzechCollations(db);
        Exec(QStringLiteral("ATTACH '%1/l.sqlite' AS ls").arg(dir));
        // The recursive queries count from 0 up to and including their limit, so 49 gives 50
        // series and kRows - 1 gives kRows items. Row i belongs to series R(i % 50): row 1234 gets
        // 'R34', amount 23.4 and the date 1234 days after 2020-01-01. The unique index on Rada
        // means a join finds at most one series per item. Each modulo sign is followed by a space,
        // so arg() sees only %1 as a marker.
        Exec(QStringLiteral(
            "CREATE TABLE ls.\"LPokl.DB\"(_rid INTEGER PRIMARY KEY AUTOINCREMENT, DoklRada VARCHAR(5) COLLATE CZ NOT NULL "
            "DEFAULT '', DoklCislo INTEGER, Datum DATE_TEXT, Castka REAL, Nazev VARCHAR(30) COLLATE CZ NOT NULL DEFAULT '');"
            "CREATE TABLE ls.\"LDoklady.DB\"(_rid INTEGER PRIMARY KEY AUTOINCREMENT, Rada VARCHAR(5) COLLATE CZ NOT NULL "
            "DEFAULT '', Nazev VARCHAR(30) COLLATE CZ NOT NULL DEFAULT '');"
            "CREATE UNIQUE INDEX ls.rada ON \"LDoklady.DB\"(Rada);"
            "CREATE INDEX ls.datum ON \"LPokl.DB\"(Datum);"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i < 49) "
            "INSERT INTO ls.\"LDoklady.DB\"(Rada, Nazev) SELECT 'R' || i, 'Řada ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
            "INSERT INTO ls.\"LPokl.DB\"(DoklRada, DoklCislo, Datum, Castka, Nazev) "
            "SELECT 'R' || (i % 50), i, date('2020-01-01', '+' || (i % 1500) || ' days'), (i % 1000) / 10.0, "
            "'Položka ' || (i % 977) FROM n;"
            "COMMIT;")
                 .arg(kRows - 1));
        catalog = std::make_unique<sql::TSqliteCatalog>(
            db, QHash<QString, QString>{{QStringLiteral("ORBELALS"), QStringLiteral("ls")}},
            QStringList{QStringLiteral("ls")});
    }
    ~TFixture()
    {
        // The catalog is a member and is destroyed only after this body, so it still exists here.
        // The v2 call accepts that: with statements still open, SQLite puts off the real close
        // until they are finalized.
        sqlite3_close_v2(db);
        QDir(dir).removeRecursively();
    }
    // Stops the whole program on an SQL error, since figures from half-built data would mean
    // nothing. An abort skips the destructor and leaves the directory for the next run to clear.
    void Exec(const QString& sql) const
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            fprintf(stderr, "%s\n", err);
            sqlite3_free(err);
            std::abort();
        }
    }
};

// Built on the first call and then shared. Each benchmark runs a query before its timing loop, so
// the build is never timed.
TFixture& Fixture()
{
    static TFixture f;
    return f;
}

// The hand-written floor: prepare, bind, step, read every value.
std::vector<QVariantList> Raw(const char* sql, const QVariantList& params = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Fixture().db, sql, -1, &st, nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            // The buffer u dies at the end of this block, before sqlite3_step reads the value, so
            // SQLite has to make its own copy. Parameters count from 1, hence i + 1.
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    std::vector<QVariantList> rows;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << SqliteColumnValue(st, i);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}

// Reduces a result to one number for comparing two answers. Text adds its length and other values
// add themselves: 'R1', 'Řada 1', 5.0 and 2 give 2 + 6 + 5 + 2 = 15.
double Checksum(const std::vector<QVariantList>& rows)
{
    double s = 0;
    for (const auto& r : rows)
        for (const QVariant& v : r)
            s += v.typeId() == QMetaType::QString ? double(v.toString().size()) : v.toDouble();
    return s;
}

// The year 2020 has 366 days, so offsets 366 to 1499 pass the date test, about three quarters of
// the items. They fall into 50 groups.
const char* kReportRaw =
    "SELECT p.DoklRada, d.Nazev, SUM(p.Castka) AS \"SUM OF Castka\", COUNT(*) AS \"COUNT OF *\" "
    "FROM ls.\"LPokl.DB\" p LEFT OUTER JOIN ls.\"LDoklady.DB\" d ON d.Rada = p.DoklRada "
    "WHERE p.Datum >= '2021-01-01' GROUP BY p.DoklRada, d.Nazev ORDER BY p.DoklRada";
// The same query in the program's dialect, with an alias prefix, a table name without its
// extension, quoted field names and a day-first date. Change it together with kReportRaw, or the
// checksums will differ.
const char* kReportProgram =
    "SELECT p.DoklRada, d.Nazev, SUM(p.Castka), COUNT(*) "
    "FROM :ORBELALS:\"LPokl.DB\" p LEFT OUTER JOIN LDOKLADY d ON d.'Rada' = p.'DoklRada' "
    "WHERE p.Datum >= '1.1.2021' GROUP BY p.DoklRada, d.Nazev ORDER BY p.DoklRada";

void BM_ReportSql_raw(benchmark::State& state)
{
    Raw(kReportRaw); // warm-up
    for (auto _ : state)
        benchmark::DoNotOptimize(Raw(kReportRaw));
}

void BM_ReportSql_orbela(benchmark::State& state)
{
    const double want = Checksum(Raw(kReportRaw));
    // One untimed run proves the answer equal before anything is measured. The comparison is
    // exact, so both queries must also sum the amounts to the same doubles.
    const auto a = sql::RunReportSql(Fixture().db, QString::fromUtf8(kReportProgram), *Fixture().catalog);
    if (Checksum(a.Rows) != want) {
        state.SkipWithError("answers differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sql::RunReportSql(Fixture().db, QString::fromUtf8(kReportProgram), *Fixture().catalog));
}

// Offers the filter compiler just the two columns used here, matched without regard to case, each
// with its quoted SQL name and type.
class TResolver : public IFilterFieldResolver {
public:
    std::optional<TFilterField> ResolveField(const QString& name) const override
    {
        if (name.compare(QLatin1String("DoklRada"), Qt::CaseInsensitive) == 0)
            return TFilterField{QStringLiteral("\"DoklRada\""), TFieldType::ftString};
        if (name.compare(QLatin1String("Castka"), Qt::CaseInsensitive) == 0)
            return TFilterField{QStringLiteral("\"Castka\""), TFieldType::ftFloat};
        return std::nullopt;
    }
};

// About 10 %: five of fifty series, and an amount limit that keeps nearly all of them.
const char* kFilterRaw = "SELECT _rid, DoklRada, Castka FROM ls.\"LPokl.DB\" WHERE DoklRada >= 'R1' AND "
                         "DoklRada < 'R14' AND Castka >= 0.5 ORDER BY _rid";

void BM_FilterSql_raw(benchmark::State& state)
{
    Raw(kFilterRaw);
    for (auto _ : state)
        benchmark::DoNotOptimize(Raw(kFilterRaw));
}

void BM_FilterSql_orbela(benchmark::State& state)
{
    TResolver resolver;
    const QString text = QStringLiteral("(DoklRada>= 'R1')and(DoklRada<'R14')and(Castka>=0.5)");
    // Compiles the filter anew on each call, then fetches through Raw() like the baseline, so the
    // difference between the two figures is the compiling and the building of the statement text.
    auto run = [&] {
        const TSqlCondition c = CompileFilterText(text, resolver, {});
        const QByteArray sql = (QStringLiteral("SELECT _rid, DoklRada, Castka FROM ls.\"LPokl.DB\" WHERE ") + c.Sql
                                + QStringLiteral(" ORDER BY _rid"))
                                   .toUtf8();
        return Raw(sql.constData(), c.Params);
    };
    const auto rows = run();
    if (Checksum(rows) != Checksum(Raw(kFilterRaw))) {
        state.SkipWithError("answers differ");
        return;
    }
    // With the data above this is 19,800: each 1000 items hold 100 from R1 and R10 to R13, and the
    // amount limit drops one of them, the R1 item with 0.1.
    state.counters["rows"] = double(rows.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}

} // namespace

// The names replace the function names, so a benchmark filter such as BM_ReportSql selects both
// halves of a pair.
BENCHMARK(BM_ReportSql_raw)->Name("BM_ReportSql/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportSql_orbela)->Name("BM_ReportSql/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSql_raw)->Name("BM_FilterSql/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSql_orbela)->Name("BM_FilterSql/orbela")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
