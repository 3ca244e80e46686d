// Search and record selection on a large table: BM_SearchLocate (a prefix
// search on the field of the current order, as the fast search does) and
// BM_SelectionFilter (a one-condition filter on an indexed field, then its
// record count and first screen), each as /raw (hand-written SQLite through the
// same index: the floor) and /orbela (the search command and the saved filter
// over the data layer). The ratio orbela/raw is the figure to read.
//
// The table has 1,000,000 rows (ORBELA_BENCH_ROWS sets another count) with a
// case-insensitive index on the searched name; it is built once under
// ORBELA_BENCH_DIR (or the temporary folder) and kept for later runs.

#include "BenchCommon.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "shell/views/Filters.h"
#include "shell/views/Hledani.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <random>

using namespace orbela;
using namespace orbela::db;

namespace {

// An unset variable, a value that is not a number or one below 1,000 falls back to 1,000,000 rows.
const int kRows = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORBELA_BENCH_ROWS", &ok);
    return ok && n >= 1000 ? n : 1000000;
}();
// Every name is held by kRows / kNames rows.
const int kNames = 50000;
const char* kTable = "Jmena.DB";
const char* kIndex = "Podle názvu";

// The last three decimal digits of k pick the syllables, lowest first, and k itself is appended to
// make the name unique. For 1234 the digits 4, 3, 2 give "Nořera 1234"; for 7 the missing digits
// count as 0 and give "Šťčača 7". The mixed case and accents put the Czech collation to work.
QString Name(int k)
{
    static const QStringList syllables{"ča", "Ch", "ra", "ře", "No", "vá", "ko", "Šť", "as", "ný"};
    QString s;
    for (int v = k, j = 0; j < 3; ++j, v /= 10)
        s += syllables[v % 10];
    return s + QStringLiteral(" %1").arg(k);
}

QString Root()
{
    static const QString root = [] {
        const QString r = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/orbela-bench-search");
        QDir().mkpath(r);
        return r;
    }();
    return root;
}

// The row count is part of the name, so each count has its own template. Nothing else is: after a
// change to Name(), the table definition or the random seed, delete the folder, or the old data is
// used again.
QString TemplateFolder() { return Root() + QStringLiteral("/template-%1").arg(kRows); }

// The table is filled in a folder with a unique name and renamed when complete, so a template
// found under its final name is a whole one. If another process has put its template there first,
// the rename fails and this process drops its own copy.
void BuildTemplate()
{
    if (QFile::exists(TemplateFolder() + "/" + kFolderFileName))
        return;
    const QString building = Root() + "/building-" + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(building);
    {
        // The session's own file lies beside the folder, not in it, and so stays out of the
        // template. The block destroys the database and the session before the files are removed
        // and the folder renamed.
        TSession s(building + "-main.sqlite");
        TDatabase db(s, "T", building);
        TTableDef d;
        d.TableName = kTable;
        d.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Nazev", TFieldType::ftString, 30);
        d.FieldDefs.Add("Pocet", TFieldType::ftInteger);
        d.IndexDefs.Add("", "Cislo", ixPrimary);
        d.IndexDefs.Add(kIndex, "Nazev", ixCaseInsensitive);
        CreateTable(db, d);
        db.StartTransaction();
        const QString ins = QStringLiteral("INSERT INTO %1.\"%2\"(Cislo, Nazev, Pocet) VALUES(?,?,?)")
                                .arg(QuoteIdentifier(db.SchemaName()), kTable);
        std::mt19937 rng(2026);
        // The braces fix the order of evaluation, so the name is drawn before Pocet, and the fixed
        // seed then yields the same rows on every build.
        for (int i = 0; i < kRows; ++i)
            s.ExecSQL(ins, {qint64(i + 1), Name(int(rng() % kNames)), qint64(rng() % 1000)});
        db.Commit();
    }
    QFile::remove(building + "-main.sqlite");
    QFile::remove(building + "-main.sqlite-journal");
    if (!QDir().rename(building, TemplateFolder()))
        QDir(building).removeRecursively();
}

// Each side works on its own copy, so neither sees what the other wrote or left in its file. The
// old folder goes first because QFile::copy does not overwrite an existing file. The library may
// call a benchmark function several times, and each call copies again, outside the timed loop.
QString FreshCopy(const char* side)
{
    BuildTemplate();
    static const QString run = BenchRunFolder(QStringLiteral("search"));
    const QString folder = run + "/" + side;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(TemplateFolder() + "/" + kFolderFileName, folder + "/" + kFolderFileName);
    return folder;
}

struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& folder)
    {
        sqlite3_open_v2((folder + "/" + kFolderFileName).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Needed before Prepare(), since the queries name CZ_CI and CZ_PREFIX and SQLite resolves
        // both while preparing. Statements belong to the caller, who finalizes them before this
        // object closes the connection.
        RegisterCzechCollations(db);
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (!st)
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        return st;
    }
};

void BindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is gone when this function returns.
    // The length is in UTF-8 bytes, not characters.
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

struct Orbela {
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> table;
    TDataSource ds;
    Orbela(const QString& folder, const QString& index)
    {
        session = std::make_unique<TSession>(folder + "/main.sqlite");
        db = std::make_unique<TDatabase>(*session, "B", folder);
        table = std::make_unique<TTable>(*session);
        table->Name = "taJmena";
        table->SetDatabase(db.get());
        table->SetTableName(kTable);
        table->SetIndexName(index);
        table->Open();
        ds.SetDataSet(table.get());
    }
    // Runs before the members are destroyed, so the data source lets go of the table while both
    // still exist. The members then go in reverse order of declaration: table before database,
    // database before session.
    ~Orbela() { ds.SetDataSet(nullptr); }
};

// The prefixes searched: the first five characters of random names.
std::vector<QString> Prefixes()
{
    std::mt19937 rng(7);
    std::vector<QString> out;
    // Five characters end inside the third syllable. Name 1234 gives "nořer", which begins the 50
    // names whose number ends in 234. Lower case makes the search depend on case-insensitive
    // matching.
    for (int i = 0; i < 256; ++i)
        out.push_back(Name(int(rng() % kNames)).left(5).toLower());
    return out;
}

// --- SearchLocate --------------------------------------------------------------------------------

void BM_SearchLocate_raw(benchmark::State& state)
{
    Raw r(FreshCopy("locate-raw"));
    // The two bounds narrow the search to a range of the index, and CZ_PREFIX then tests each name
    // in it. Ordering by the same collation lets LIMIT 1 stop at the first match instead of
    // sorting them all.
    sqlite3_stmt* st = r.Prepare("SELECT _rid, Cislo FROM \"Jmena.DB\" WHERE Nazev COLLATE CZ_CI >= ?1 AND "
                                 "Nazev COLLATE CZ_CI <= ?2 AND CZ_PREFIX(Nazev, ?1, 1) "
                                 "ORDER BY Nazev COLLATE CZ_CI, _rid LIMIT 1");
    const auto prefixes = Prefixes();
    size_t i = 0;
    qint64 found = 0;
    for (auto _ : state) {
        const QString& p = prefixes[i++ % prefixes.size()];
        BindText(st, 1, p);
        BindText(st, 2, CzechPrefixUpperBound(p));
        sqlite3_exec(r.db, "BEGIN", nullptr, nullptr, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            found += sqlite3_column_int64(st, 1);
        // The reset ends the read before COMMIT and allows the next pass to bind new values.
        sqlite3_reset(st);
        sqlite3_exec(r.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SearchLocate_raw)->Name("BM_SearchLocate/raw")->Unit(benchmark::kMicrosecond);

void BM_SearchLocate_orbela(benchmark::State& state)
{
    Orbela o(FreshCopy("locate-orbela"), kIndex);
    const auto prefixes = Prefixes();
    size_t i = 0;
    qint64 found = 0;
    shell::THledani search(&o.ds, QStringLiteral("dsJmena"));
    // Outside the timing: the search lands on a name with the prefix.
    search.SetSingle(QStringLiteral("Nazev"), prefixes[0]);
    if (!search.Locate()
        || !CzechPrefixMatches(o.table->FieldByName(QStringLiteral("Nazev")).AsString(), prefixes[0], true)) {
        state.SkipWithError("the search found no name with the prefix");
        return;
    }
    for (auto _ : state) {
        search.SetSingle(QStringLiteral("Nazev"), prefixes[i++ % prefixes.size()]);
        if (search.Locate())
            found += o.table->FieldByName(QStringLiteral("Cislo")).AsInteger();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SearchLocate_orbela)->Name("BM_SearchLocate/orbela")->Unit(benchmark::kMicrosecond);

// --- SelectionFilter -----------------------------------------------------------------------------

constexpr int kScreen = 30;

std::vector<QString> FilterNames()
{
    std::mt19937 rng(11);
    std::vector<QString> out;
    for (int i = 0; i < 256; ++i)
        out.push_back(Name(int(rng() % kNames)));
    return out;
}

void BM_SelectionFilter_raw(benchmark::State& state)
{
    Raw r(FreshCopy("filter-raw"));
    sqlite3_stmt* count = r.Prepare("SELECT count(*) FROM \"Jmena.DB\" WHERE Nazev COLLATE CZ_CI = ?1");
    // A name has about 20 rows on average (1,000,000 / 50,000), which are found by name and then
    // sorted by Cislo. The limit of 30 must stay equal to kScreen, which bounds the same screen on
    // the other side.
    sqlite3_stmt* screen = r.Prepare("SELECT _rid, Cislo, Nazev, Pocet FROM \"Jmena.DB\" WHERE Nazev COLLATE CZ_CI = ?1 "
                                     "ORDER BY Cislo, _rid LIMIT 30");
    const auto names = FilterNames();
    size_t i = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        const QString& n = names[i++ % names.size()];
        sqlite3_exec(r.db, "BEGIN", nullptr, nullptr, nullptr);
        BindText(count, 1, n);
        if (sqlite3_step(count) == SQLITE_ROW)
            sum += sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
        BindText(screen, 1, n);
        // Adding up the columns makes the loop fetch each value. This side adds the name's length
        // in UTF-8 bytes and the other in UTF-16 units, so the two sums are not comparable.
        while (sqlite3_step(screen) == SQLITE_ROW)
            sum += sqlite3_column_int64(screen, 1) + sqlite3_column_int64(screen, 3) + sqlite3_column_bytes(screen, 2);
        sqlite3_reset(screen);
        sqlite3_exec(r.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(screen);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SelectionFilter_raw)->Name("BM_SelectionFilter/raw")->Unit(benchmark::kMicrosecond);

void BM_SelectionFilter_orbela(benchmark::State& state)
{
    Orbela o(FreshCopy("filter-orbela"), QString());
    const auto names = FilterNames();
    size_t i = 0;
    qint64 sum = 0;
    {
        // Outside the timing: the filter holds only rows of that name.
        shell::TFilter filter(nullptr);
        filter.SetHistorySource(true, {&o.ds, QStringLiteral("dsJmena")});
        filter.AddNode(QStringLiteral("Nazev"), 0, names[0], 0);
        filter.ApplyTo(&o.ds);
        // With a small row count a name may have no row: 1,000 rows hold at most 1,000 of the
        // 50,000 names. The benchmark is then skipped rather than timed on an empty result.
        if (o.table->RecordCount() == 0 || o.table->FieldByName(QStringLiteral("Nazev")).AsString() != names[0]) {
            state.SkipWithError("the filter holds no row of the name");
            return;
        }
    }
    for (auto _ : state) {
        // The record selection's filter: one condition, applied to the data source.
        shell::TFilter filter(nullptr);
        // The filter is built anew in each pass, so the timing covers its construction as well as
        // applying it.
        filter.SetHistorySource(true, {&o.ds, QStringLiteral("dsJmena")});
        filter.AddNode(QStringLiteral("Nazev"), 0, names[i++ % names.size()], 0);
        filter.ApplyTo(&o.ds);
        // Applying the filter leaves the dataset on its first record.
        TTable& t = *o.table;
        sum += t.RecordCount();
        // Stops after 30 rows or at the end of the filtered rows, whichever comes first; a name
        // with 20 rows ends at Eof.
        for (int k = 0; k < kScreen && !t.Eof(); ++k, t.Next())
            sum += t.FieldByName(QStringLiteral("Cislo")).AsInteger() + t.FieldByName(QStringLiteral("Pocet")).AsInteger()
                   + t.FieldByName(QStringLiteral("Nazev")).AsString().size();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SelectionFilter_orbela)->Name("BM_SelectionFilter/orbela")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
