// The office agenda's figures, each beside the same work done by hand-written
// SQLite:
//
//   BM_OpenWindow/TfmKJizdy/small|large  the log book: create, show, first
//                                        paint with the record count, close;
//                                        /raw the vehicles' tree, the first
//                                        screen of the first vehicle's trips
//                                        and their count
//   BM_OfficeRebuild/orbela|raw          the vehicles' and consumption types'
//                                        totals rebuilt (TdmK's rebuild, its
//                                        callbacks answering true); raw the
//                                        same sums and highest readings by
//                                        GROUP BY, written in one transaction
//
// The log book has 50 vehicles with 1,000 (small) or 200,000 (large) trips,
// a tenth of them dated before the tracked period, and 20 consumption types
// with 1,000 or 200,000 readings. The rebuild runs on the large one; after the
// runs the counter "equal" is 1 when both gave the same totals.

#include "WindowBench.h"
#include "ledger/BenchFirms.h"
#include "shell/LoggedIn.h"

#include "data/schema/FieldDictionary.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "office/modules/TdmK.h"
#include "office/ui/OfficeForms.h"
#include "office/ui/TfmKJizdy.h"
#include "shell/forms/AgendaRules.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/user/User.h"

#include <benchmark/benchmark.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

using namespace orbela;

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 200000;
constexpr int kVehicles = 50;
constexpr int kTypes = 20;

QString Stored(db::TTable& t)
{
    return ledger::StoredTableName(t);
}

// A single-entry firm's log book of the size, its modules, and an MDI area
// the windows open in.
struct TFirm {
    explicit TFirm(int rows)
        : root(QStringLiteral("office-%1").arg(rows)), folder(root.NewFirm(QStringLiteral("ALFA"))),
          modules(root, folder), dmK(data::CreateDataModule<office::TdmK>(modules.session))
    {
        db::TSession& s = modules.session;
        auto exec = [&](const QString& sql) { s.ExecSQL(sql); };
        exec(QStringLiteral("DELETE FROM %1").arg(Stored(modules.dmL->taFirma())));
        exec(QStringLiteral("INSERT INTO %1(Nazev, TypOrganizace, SledovaneObdobiOd, SledovaneObdobiDo) VALUES "
                            "('Alfa', 'J', '2026-01-01', '2026-12-31')")
                 .arg(Stored(modules.dmL->taFirma())));
        QString error;
        if (!dmK->ConnectData(folder, folder, error))
            root.Fail(error);
        dmK->SetConfirmFlags(false, false);
        lib::TFTable& auta = Table("taAuta");
        lib::TFTable& jizdy = Table("taJizdy");
        lib::TFTable& typy = Table("taTypySP");
        lib::TFTable& spotreby = Table("taSpotreby");
        // (Put together without arg(): the printf patterns hold "%0…".)
        auto series = [](int n) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
                   + QString::number(n) + QStringLiteral(") ");
        };
        exec(series(kVehicles) + QStringLiteral("INSERT INTO ") + Stored(auta)
             + QStringLiteral("(Vozidlo, Nazev, PrumSpotreba, PocStavKm) SELECT printf('V%02d', i), "
                              "'Vozidlo ' || i, 6.5, i * 1000 FROM n"));
        // Trip i of vehicle i % 50, every tenth before the tracked period.
        exec(series(rows) + QStringLiteral("INSERT INTO ") + Stored(jizdy)
             + QStringLiteral("(Vozidlo, Datum, Stanice, Klic, Ucel, Vzdalenost, PocStavTachometru, "
                              "KonStavTachometru, PHM, PlacenoPHM) SELECT printf('V%02d', i % 50), "
                              "CASE WHEN i % 10 = 0 THEN '2025-12-01' ELSE date('2026-01-01', '+' || (i % 365) || "
                              "' days') END, '01', i + 1, 'Jízda ' || i, i % 300, (i % 50) * 1000 + i, "
                              "(i % 50) * 1000 + i + i % 300, (i % 40) + 0.125, (i % 40) * 38.5 FROM n"));
        exec(series(kTypes) + QStringLiteral("INSERT INTO ") + Stored(typy)
             + QStringLiteral("(Spotreba, Nazev, Sazba, SazbaSnizena, Jednotka) SELECT printf('T%02d', i), "
                              "'Typ ' || i, 4.5, 2.25, 'kWh' FROM n"));
        exec(series(rows) + QStringLiteral("INSERT INTO ") + Stored(spotreby)
             + QStringLiteral("(Spotreba, Datum, Stanice, Klic, PocStav, KonStav, PocStavSnizena, KonStavSnizena, "
                              "Sazba, SazbaSnizena, Pausal, Zaloha) SELECT printf('T%02d', i % 20), "
                              "CASE WHEN i % 10 = 0 THEN '2025-12-01' ELSE date('2026-01-01', '+' || (i % 365) || "
                              "' days') END, '01', i + 1, i * 1.5, i * 1.5 + (i % 90) + 0.125, i, i + (i % 30), "
                              "4.5, 2.25, 0, 100 FROM n"));
        // The dictionary as the installation delivers it.
        lib::TFTable& fields = modules.dmG->Table(QStringLiteral("taFields"));
        schema::CompleteFieldDictionary(*fields.Database());
        for (lib::TFTable* t : {&fields, &modules.dmL->taFirma(), &auta, &jizdy, &typy, &spotreby})
            t->Refresh();
        modules.dmL->FirmChanged();
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
        area.resize(1000, 800);
        area.show();
        shell::SetMdiAreaForChildren(&area);
        QCoreApplication::processEvents();
    }
    ~TFirm() { shell::SetMdiAreaForChildren(nullptr); }

    lib::TFTable& Table(const char* component) const { return dmK->TableByName(QLatin1String(component)); }
    // Every vehicle's and type's totals as stored.
    QString Totals()
    {
        QString text;
        for (const char* sql :
             {"SELECT group_concat(Vozidlo || ':' || CelkemUjeteKm || ':' || CelkemCerpano || ':' || Celkem || ':' || "
              "KonStavTach, ';') FROM (SELECT * FROM %1 ORDER BY Vozidlo)",
              "SELECT group_concat(Spotreba || ':' || CelkemZalohy || ':' || Celkem || ':' || CelkemSnizena || ':' || "
              "CelkemOdebrano || ':' || CelkemOdebranoSniz || ':' || PoslStav || ':' || PoslStavSniz, ';') FROM "
              "(SELECT * FROM %1 ORDER BY Spotreba)"}) {
            const bool vehicles = QLatin1String(sql).contains(QLatin1String("Vozidlo"));
            db::TStmt st(modules.session, QString::fromLatin1(sql).arg(Stored(Table(vehicles ? "taAuta" : "taTypySP"))));
            if (st.Step())
                text += st.Text(0) + QLatin1Char('\n');
        }
        return text;
    }

    bench::TBenchRoot root;
    QString folder;
    bench::TBenchModules modules;
    std::unique_ptr<office::TdmK> dmK;
    test::TLoggedIn loggedIn;
    QMdiArea area;
};

TFirm& Firm(int rows)
{
    return bench::OneFirm<TFirm>(rows);
}

// --- opening the log book ----------------------------------------------------------------------------

void LogBook(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        bench::OpenOnce<office::TfmKJizdy>();
    state.counters["trips"] = rows;
}

// The tree's vehicles, the first screen of the first vehicle's trips and their count.
void LogBookRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString auta = Stored(f.Table("taAuta"));
    const QString jizdy = Stored(f.Table("taJizdy"));
    for (auto _ : state) {
        int n = 0;
        QString first;
        db::TStmt tree(s, QStringLiteral("SELECT Vozidlo, Nazev FROM %1 ORDER BY Vozidlo, _rid").arg(auta));
        while (tree.Step()) {
            if (first.isEmpty())
                first = tree.Text(0);
            ++n;
        }
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE Vozidlo = ? ORDER BY Vozidlo, Datum, Stanice, "
                                         "Klic, _rid LIMIT 50")
                              .arg(jizdy));
        page.Bind(1, first);
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE Vozidlo = ?").arg(jizdy));
        count.Bind(1, first);
        count.Step();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}

// --- the rebuild --------------------------------------------------------------------------------------

// The totals set to 0 behind the rules' back, outside the timing.
void Spoil(TFirm& f)
{
    f.modules.session.ExecSQL(QStringLiteral("UPDATE %1 SET CelkemUjeteKm = 0, CelkemCerpano = 0, Celkem = 0, "
                                             "KonStavTach = 0")
                                  .arg(Stored(f.Table("taAuta"))));
    f.modules.session.ExecSQL(QStringLiteral("UPDATE %1 SET CelkemZalohy = 0, Celkem = 0, CelkemSnizena = 0, "
                                             "CelkemOdebrano = 0, CelkemOdebranoSniz = 0, PoslStav = 0, "
                                             "PoslStavSniz = 0")
                                  .arg(Stored(f.Table("taTypySP"))));
}

QString& Rebuilt(bool raw)
{
    static QString totals[2];
    return totals[raw ? 1 : 0];
}

void OfficeRebuild(benchmark::State& state)
{
    TFirm& f = Firm(kLarge);
    for (auto _ : state) {
        state.PauseTiming();
        Spoil(f);
        state.ResumeTiming();
        f.dmK->RebuildAditivniVazby([](int, int, const QString&) { return true; },
                                    [](int, int, const QString&) { return true; });
    }
    Rebuilt(false) = f.Totals();
    state.counters["equal"] = Rebuilt(false) == Rebuilt(true) ? 1 : 0;
}

// The same sums by aggregates: money at hundredths, litres and meter units at
// thousandths, each row's part rounded before it is summed.
void OfficeRebuildRaw(benchmark::State& state)
{
    TFirm& f = Firm(kLarge);
    db::TSession& s = f.modules.session;
    const QString auta = Stored(f.Table("taAuta"));
    const QString jizdy = Stored(f.Table("taJizdy"));
    const QString typy = Stored(f.Table("taTypySP"));
    const QString spotreby = Stored(f.Table("taSpotreby"));
    const QString in = QStringLiteral("Datum BETWEEN '2026-01-01' AND '2026-12-31'");
    for (auto _ : state) {
        state.PauseTiming();
        Spoil(f);
        state.ResumeTiming();
        s.ExecSQL(QStringLiteral("BEGIN"));
        s.ExecSQL(QStringLiteral(
                      "UPDATE %1 AS a SET CelkemUjeteKm = t.km, CelkemCerpano = t.l / 1000.0, Celkem = t.c / 100.0, "
                      "KonStavTach = max(a.PocStavKm, coalesce(t.hi, 0)) FROM (SELECT Vozidlo, "
                      "sum(CASE WHEN %3 THEN Vzdalenost ELSE 0 END) AS km, "
                      "sum(CASE WHEN %3 THEN round(PHM * 1000) ELSE 0 END) AS l, "
                      "sum(CASE WHEN %3 THEN round(PlacenoPHM * 100) ELSE 0 END) AS c, "
                      "max(KonStavTachometru) AS hi FROM %2 GROUP BY Vozidlo) AS t WHERE t.Vozidlo = a.Vozidlo")
                      .arg(auta, jizdy, in));
        s.ExecSQL(QStringLiteral(
                      "UPDATE %1 AS a SET CelkemZalohy = t.z / 100.0, Celkem = t.c / 100.0, CelkemSnizena = t.cs / "
                      "100.0, CelkemOdebrano = t.o / 1000.0, CelkemOdebranoSniz = t.os / 1000.0, PoslStav = t.hi, "
                      "PoslStavSniz = t.his FROM (SELECT Spotreba, "
                      "sum(CASE WHEN %3 THEN round(Zaloha * 100) ELSE 0 END) AS z, "
                      "sum(CASE WHEN %3 THEN round((KonStav - PocStav) * Sazba * 100) ELSE 0 END) AS c, "
                      "sum(CASE WHEN %3 THEN round((KonStavSnizena - PocStavSnizena) * SazbaSnizena * 100) ELSE 0 "
                      "END) AS cs, "
                      "sum(CASE WHEN %3 THEN round((KonStav - PocStav) * 1000) ELSE 0 END) AS o, "
                      "sum(CASE WHEN %3 THEN round((KonStavSnizena - PocStavSnizena) * 1000) ELSE 0 END) AS os, "
                      "max(KonStav) AS hi, max(KonStavSnizena) AS his FROM %2 GROUP BY Spotreba) AS t "
                      "WHERE t.Spotreba = a.Spotreba")
                      .arg(typy, spotreby, in));
        s.ExecSQL(QStringLiteral("COMMIT"));
    }
    Rebuilt(true) = f.Totals();
}

using TBench = void (*)(benchmark::State&, int);

const bool registered = [] {
    for (auto [size, rows] : {std::pair{"small", kSmall}, std::pair{"large", kLarge}})
        for (auto [suffix, run] : {std::pair{"", TBench(LogBook)}, std::pair{"/raw", TBench(LogBookRaw)}})
            benchmark::RegisterBenchmark(
                QStringLiteral("BM_OpenWindow/TfmKJizdy/%1%2").arg(QLatin1String(size), QLatin1String(suffix))
                    .toUtf8()
                    .constData(),
                run, rows)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3)
                ->ComputeStatistics("min", Least)
                ->ReportAggregatesOnly(true);
    // raw first: its totals are what the program's rebuild is compared with.
    benchmark::RegisterBenchmark("BM_OfficeRebuild/raw", OfficeRebuildRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_OfficeRebuild/orbela", OfficeRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);
    return true;
}();

} // namespace
