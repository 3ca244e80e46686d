// Cumulation benchmarks: one trip saved with its kilometres cumulated into its
// vehicle, on a vehicles table of 1,000 and of 1,000,000 rows. BM_Kumuluj/N runs
// the program's way (the trip's post, its BeforePost cumulating through the
// vehicles table's cursor inside a transaction); BM_Kumuluj/raw/N the same two
// updates by key in hand-written SQLite (the floor). The figure to read is the
// ratio of /1000000 to /1000: a cumulation into a large master should cost what
// it costs into a small one.
//
// synchronous=OFF on both sides, so the figure is the work of the program and
// not the disk's flush. The files live in ORBELA_BENCH_DIR or the system's
// temporary folder, in a folder of this run, removed at the end.

#include "data/schema/DatabaseTableStore.h"
#include "data/schema/Schema.h"
#include "lib/table/FTable.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "shell/common/Kumulace.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>

using namespace orbela;

namespace {

// Removes this run's folder when the program ends.
struct TRunFolder {
    QString Path;
    ~TRunFolder()
    {
        if (!Path.isEmpty())
            QDir(Path).removeRecursively();
    }
};

QString RunRoot()
{
    static TRunFolder folder;
    static const QString root = [] {
        const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
        const QString r = base + QStringLiteral("/orbela-bench-kumulace-%1").arg(QCoreApplication::applicationPid());
        QDir(r).removeRecursively();
        QDir().mkpath(r);
        folder.Path = r;
        return r;
    }();
    return root;
}

// The vehicle code of number i: "V" and four base-36 digits.
QString Code(int i)
{
    QString s = QString::number(i, 36).toUpper().rightJustified(4, QLatin1Char('0'));
    return QLatin1Char('V') + s;
}

// A folder with n vehicles and one trip of the middle vehicle, built once per size.
QString Folder(int n)
{
    static std::map<int, QString> built;
    auto it = built.find(n);
    if (it != built.end())
        return it->second;
    const QString folder = RunRoot() + QStringLiteral("/v%1").arg(n);
    QDir().mkpath(folder);
    {
        db::TSession s(folder + "/build-main.sqlite");
        db::TDatabase d(s, "K", folder);
        for (const char* name : {"Kauta", "Kjizdy"})
            db::CreateTable(d, schema::ToTableDef(*schema::FindTable(schema::TableGroup::KS, std::string_view(name))));
        const QString schemaName = d.EnsureAttached();
        d.StartTransaction();
        const QString ins = QStringLiteral("INSERT INTO \"%1\".Kauta(Vozidlo, Nazev, CelkemUjeteKm) VALUES(?, ?, 0)")
                                .arg(schemaName);
        for (int i = 0; i < n; ++i) {
            db::TStmt st(s, ins);
            st.Bind(1, Code(i));
            st.Bind(2, QStringLiteral("Vozidlo %1").arg(i));
            st.Run();
        }
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Kjizdy(Vozidlo, Datum, Stanice, Klic, Vzdalenost) "
                                 "VALUES(?, '2024-03-01', '01', 1, 0)").arg(schemaName),
                  {Code(n / 2)});
        d.Commit();
    }
    QFile::remove(folder + "/build-main.sqlite");
    built[n] = folder;
    return folder;
}

// The copy of a size's folder that one side works on.
QString Copy(int n, const char* side)
{
    const QString from = Folder(n);
    const QString to = RunRoot() + QStringLiteral("/%1-%2").arg(side).arg(n);
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QFile::copy(from + "/" + db::kFolderFileName, to + "/" + db::kFolderFileName);
    return to;
}

void BM_Kumuluj(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString folder = Copy(n, "orbela");
    db::TSession session(folder + "/main.sqlite");
    db::TDatabase database(session, "K", folder);
    database.EnsureAttached(false);
    session.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(database.SchemaName()));
    lib::TFTable vehicles(session), trips(session);
    for (auto* t : {&vehicles, &trips}) {
        t->SetDatabase(&database);
        t->ConfirmUsrPost = false;
    }
    vehicles.SetTableName("Kauta.DB");
    vehicles.Name = "taKauta";
    trips.SetTableName("Kjizdy.DB");
    trips.Name = "taKjizdy";
    vehicles.Open();
    trips.Open();
    QVariantList old;
    trips.BeforePost = [&](db::TDataSet&) {
        shell::KumulaceInTransaction(database, "Kniha jízd", [&] {
            shell::Kumuluj("Vozidlo", {0}, trips.FieldByName("Vzdalenost"), vehicles.FieldByName("CelkemUjeteKm"),
                           old, false, true, true);
        }, [&] { vehicles.Refresh(); });
    };
    qint64 km = 0;
    auto post = [&] {
        old = lib::RecordToVarArray(trips);
        trips.Edit();
        trips.FieldByName("Vzdalenost").SetAsInteger(++km % 500);
        trips.Post();
    };
    for (int i = 0; i < 10; ++i)
        post();
    for (auto _ : state)
        post();
    // The vehicle holds the trip's last distance: every cumulation arrived.
    const QVariant total = vehicles.Lookup("Vozidlo", Code(n / 2), "CelkemUjeteKm");
    if (total.toLongLong() != km % 500)
        state.SkipWithError("the vehicle's total differs from the trip");
}

void BM_Kumuluj_raw(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString folder = Copy(n, "raw");
    sqlite3* dbh = nullptr;
    sqlite3_open_v2((folder + "/" + db::kFolderFileName).toUtf8().constData(), &dbh,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db::RegisterCzechCollations(dbh);
    sqlite3_exec(dbh, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
    sqlite3_exec(dbh, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    auto prepare = [dbh](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v3(dbh, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (!st)
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(dbh));
        return st;
    };
    sqlite3_stmt* trip = prepare("UPDATE Kjizdy SET Vzdalenost = ? WHERE Vozidlo = ? AND Datum = '2024-03-01' "
                                 "AND Stanice = '01' AND Klic = 1");
    sqlite3_stmt* vehicle = prepare("UPDATE Kauta SET CelkemUjeteKm = CelkemUjeteKm + ? WHERE Vozidlo = ?");
    const QByteArray code = Code(n / 2).toUtf8();
    qint64 km = 0, last = 0;
    auto post = [&] {
        const qint64 now = ++km % 500;
        sqlite3_exec(dbh, "SAVEPOINT p", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(trip, 1, now);
        sqlite3_bind_text(trip, 2, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_step(trip);
        sqlite3_reset(trip);
        sqlite3_bind_int64(vehicle, 1, now - last);
        sqlite3_bind_text(vehicle, 2, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_step(vehicle);
        sqlite3_reset(vehicle);
        sqlite3_exec(dbh, "RELEASE p", nullptr, nullptr, nullptr);
        last = now;
    };
    for (int i = 0; i < 10; ++i)
        post();
    for (auto _ : state)
        post();
    sqlite3_finalize(trip);
    sqlite3_finalize(vehicle);
    sqlite3_close_v2(dbh);
}

} // namespace

BENCHMARK(BM_Kumuluj)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kumuluj_raw)->Name("BM_Kumuluj/raw")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
