// Saving a cash document: BM_CashSave/N saves a new receipt paying a
// receivable through the cash book's rules (its checks, its journal row with
// the journal's own totals, the series' and the receivable's five totals, the
// series' next number and the document's write, in one transaction) in a
// firm whose cash book and journal already hold N documents;
// BM_CashSave_raw/N makes the same writes by key in hand-written SQLite (the
// floor). Figures to read: the ratio of the program's save to the floor, and
// of /100000 to /1000 (a save into a large book should cost what it costs
// into a small one).
//
// synchronous=OFF on both sides, so the figure is the work of the program and
// not the disk's flush. The data root lives in ORBELA_BENCH_DIR or the
// system's temporary folder and is removed at the end.

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <map>

using namespace orbela;

namespace {

// Ends the process from any depth, so callers need no path for a failed setup. std::exit still
// destroys finished statics, so once the TEnvironment is built its destructor removes the run's
// folder even after a failure.
void Fail(const QString& what)
{
    std::fprintf(stderr, "BenchPokladna: %s\n", qPrintable(what));
    std::exit(1);
}

// The data root of this run: one firm per size of the cash book, with its
// code lists, a receivable and N documents of an older series with their
// journal rows.
class TEnvironment {
public:
    TEnvironment()
    {
        const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
        // The process id keeps two runs going at once in separate folders. A leftover folder with
        // the same id is removed next, so the setup always begins on an empty one.
        run_ = base + QStringLiteral("/orbela-bench-pokladna-%1").arg(QCoreApplication::applicationPid());
        QDir(run_).removeRecursively();
        root_ = run_ + "/root";
        data::InitPaths(run_ + "/prg", root_);
        QString error;
        if (!schema::SetupDataRoot(root_, &error))
            Fail(error);
        data::SetSessionNetDir(root_);
        data::SessionOpened = true;
    }
    ~TEnvironment()
    {
        data::FinalizePaths();
        QDir(run_).removeRecursively();
    }
    // The firm folder whose cash book holds n documents (built once).
    QString Firm(int n)
    {
        // The firm is cached by size, and both benchmarks with the same N share it. Google
        // Benchmark may also call one benchmark function several times while it looks for an
        // iteration count, so every call has to put back what it changed.
        auto it = firms_.find(n);
        if (it != firms_.end())
            return it->second;
        QString error, firmRoot;
        if (!schema::SetupEmptyFirm(root_, QStringLiteral("F%1").arg(n), &error, &firmRoot))
            Fail(error);
        Fill(firmRoot, n);
        // Stored only after Fill has returned, so the map never holds a firm that is half built.
        firms_[n] = firmRoot;
        return firmRoot;
    }
    QString Run() const { return run_; }

private:
    void Fill(const QString& firmRoot, int n)
    {
        // The firm's two files are attached to a scratch main database, which is deleted at the
        // end of Fill. The benchmarks open the firm through connections of their own.
        db::TSession s(run_ + "/build-main.sqlite");
        db::TDatabase l(s, "L", firmRoot + "/LDATA/S"), c(s, "C", firmRoot + "/CDATA/S");
        const QString ls = QStringLiteral("\"%1\"").arg(l.EnsureAttached());
        const QString cs = QStringLiteral("\"%1\"").arg(c.EnsureAttached());
        for (const QString& schemaName : {ls, cs})
            s.ExecSQL(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(schemaName));
        // Only L starts a transaction, yet the journal rows of C are written inside it too: a
        // SQLite transaction belongs to the connection, not to one attached file. Without it each
        // of the 2 * n inserts would commit by itself.
        l.StartTransaction();
        // Both benchmarks save into series 'p', while the n older documents go into 'h', so a
        // cleanup by DoklRada = 'p' leaves the older ones alone. The receivable f0001 is for 1e9
        // and one save pays at most 9.97, so about a hundred million saves fit before it is fully
        // paid.
        for (const char* sql : {
                 "INSERT INTO %1.LFirma(Nazev, TypOrganizace, DruhPS, ImplZpusobUctovani, Mena) VALUES ('Alfa', 'J', 'PS', 'A', 'CZK')",
                 "INSERT INTO %1.LSloupce(Sloupec, Nazev, Typ, Obrat, PS) VALUES ('PR', 'Příjmy', 'P', 0, 0), ('VY', 'Výdaje', 'V', 0, 0)",
                 "INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec, SmerPlatby, Obrat) VALUES ('TR', 'Tržby', 'PR', 'P', 0), ('NA', 'Nákup', 'VY', 'V', 0)",
                 "INSERT INTO %1.Lmeny(Mena, Nazev, Kurz, Mnozstvi) VALUES ('CZK', 'Koruna', 1, 1), ('EUR', 'Euro', 25, 1)",
                 "INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej) VALUES "
                 "('p', 'Pokladna', 'P', '000001', 'CZK', 0, 0, 0), ('h', 'Starší', 'P', '000001', 'CZK', 0, 0, 0), "
                 "('f', 'Faktury', 'PF', '0002', 'CZK', 0, 0, 0)",
                 "INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Text, Druh, SmerPlatby, Mena, Celkem, Uhrazeno, "
                 "UhrazVlastni) VALUES ('f', '0001', 'f0001', 'Pohledávka', 'TR', 'P', 'CZK', 1e9, 0, 0)"})
            s.ExecSQL(QString::fromUtf8(sql).arg(ls));
        // Both inserts take the same four parameters in the same order (number, date, amount,
        // text), so one value list serves the document and its journal row. ?1 is used twice:
        // 00000007 also gives the document name h00000007.
        db::TStmt doc(s, QStringLiteral("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Doklad, Datum, Druh, Castka, "
                                        "SmerPlatby, Sloupec, ZpusobUctovani, Uctovano, Text) "
                                        "VALUES ('h', ?1, 'h' || ?1, ?2, 'TR', ?3, 'P', 'PR', 'A', 'A', ?4)")
                             .arg(ls));
        db::TStmt row(s, QStringLiteral("INSERT INTO %1.Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, Druh, "
                                        "SmerPlatby, Sloupec, Celkem, Text) "
                                        "VALUES ('h', ?1, 0, 'h' || ?1, ?2, 'P', 'TR', 'P', 'PR', ?3, ?4)")
                             .arg(cs));
        const QDate first(2024, 1, 1);
        for (int i = 0; i < n; ++i) {
            // For i = 1234 this gives number 00001234, date 2025-06-18 (534 days after the first),
            // amount 308.5 and text number 257. Dates end at 2025-11-30, so the documents saved
            // later, dated 2026-03-01, come after every older one.
            const QVariantList values{QString::number(i).rightJustified(8, QLatin1Char('0')),
                                      first.addDays(i % 700).toString(Qt::ISODate), double(i % 10000) / 4,
                                      QStringLiteral("Tržba %1").arg(i % 977)};
            for (db::TStmt* st : {&doc, &row}) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so Reset comes before BindAll.
                st->Reset();
                st->BindAll(values);
                st->Run();
            }
        }
        l.Commit();
        l.Close();
        c.Close();
        QFile::remove(run_ + "/build-main.sqlite");
    }

    QString run_, root_;
    std::map<int, QString> firms_;
};

TEnvironment& Environment()
{
    // Built on the first call, which comes from a running benchmark, and destroyed at process
    // exit. Listing the benchmarks without running them creates no data root.
    static TEnvironment env;
    return env;
}

// The program's modules on a firm, its files' flushes off.
struct TModules {
    explicit TModules(const QString& firmRoot, const QString& mainFile) : session(mainFile)
    {
        dmG = data::CreateDataModule<data::TdmG>(session);
        sys = data::CreateDataModule<data::TdmLsys>(session);
        dmL = data::CreateDataModule<ledger::TdmL>(session);
        dmC = data::CreateDataModule<ledger::TdmC>(session);
        QString error;
        // The chain stops at the first module that fails to connect, so the text given to Fail is
        // that module's. FirmChanged follows only when all three are connected.
        if (!sys->ConnectData(firmRoot, firmRoot, error) || !dmL->ConnectData(firmRoot, firmRoot, error)
            || !dmC->ConnectData(firmRoot, firmRoot, error))
            Fail(error);
        dmL->FirmChanged();
        dmL->SetConfirmFlags(false, false);
        dmC->SetConfirmFlags(false, false);
        // SQLite keeps synchronous per connection and per attached file, so the setting made in
        // Fill does not carry over to this session. The loop runs after the modules have
        // connected, because only then are their files attached.
        for (db::TDatabase* d : session.Databases())
            if (d->IsAttached())
                session.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(d->SchemaName()));
    }
    ~TModules()
    {
        // The modules were created on the session in the order dmG, sys, dmL, dmC and go in the
        // reverse order.
        dmC.reset();
        dmL.reset();
        sys.reset();
        dmG.reset();
    }
    // Declared first, so it is constructed before the modules that receive it and destroyed after
    // them.
    db::TSession session;
    std::unique_ptr<data::TdmG> dmG;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
};

qint64 Cents(qint64 i)
{
    // Amounts run from 1 to 997 hundredths and are never zero: i = 0 gives 1, i = 1 gives 38, i =
    // 27 gives 3. As 37 and 997 share no factor, 997 calls in a row give 997 different amounts.
    // Both benchmarks use this sequence, so they save the same sums.
    return 1 + (i * 37) % 997;
}

void BM_CashSave(benchmark::State& state)
{
    const QString firmRoot = Environment().Firm(int(state.range(0)));
    TModules m(firmRoot, Environment().Run() + "/main-orbela.sqlite");
    lib::TFTable& t = m.dmL->taPokladna();
    // Both run on through the warm-up and the measured saves, so cents ends as the sum of
    // everything paid since the book was last restored.
    qint64 i = 0, cents = 0;
    auto save = [&] {
        t.Insert();
        t.FieldByName("Doklad").SetAsString(m.dmL->GetPristiDoklad("p"));
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        t.FieldByName("Druh").SetAsString("TR");
        t.FieldByName("Castka").SetAsFloat(ledger::FromHundredths(Cents(i)));
        {
            // The three fields name one receivable only together, so the validate and change
            // events are detached while they are filled one by one. The block ends before Post.
            lib::TStoreEvents quiet(t);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            t.FieldByName("DokladS").SetAsString("f0001");
            t.FieldByName("DoklSRada").SetAsString("f");
            t.FieldByName("DoklSCislo").SetAsString("0001");
        }
        t.Post();
        // i moves on only here, after Post, so the amount added is the one written to Castka
        // above.
        cents += Cents(i++);
    };
    // Ten saves go unmeasured, so work done only on the first saves stays out of the timing. The
    // counters below are read after them for the same reason.
    for (int k = 0; k < 10; ++k)
        save();
    const quint64 statements = m.session.StatementsRun(), steps = m.session.VmStepsRun();
    for (auto _ : state)
        save();
    // What one save asks of SQLite: statements and VM steps (a scan would show here).
    const double saves = double(state.iterations());
    // Divided by the iterations, the counter is a figure per save and can be compared between the
    // two book sizes.
    state.counters["statements"] = double(m.session.StatementsRun() - statements) / saves;
    state.counters["vmsteps"] = double(m.session.VmStepsRun() - steps) / saves;
    // Every save arrived in the receivable's paid amount.
    const auto pz = ledger::ReadByKey(m.dmL->taPZ(), {"DoklSRada", "DoklSCislo"}, {"f", "0001"});
    if (!pz || ledger::ToHundredths(pz->AsFloat("Uhrazeno")) != cents)
        state.SkipWithError("the receivable's paid amount differs from the saves");
    // The next run starts from the same book.
    m.session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE DoklRada = 'p'").arg(ledger::StoredTableName(t)));
    m.session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE DoklRada = 'p'").arg(ledger::StoredTableName(m.dmC->taDenik())));
    // The hand-written benchmark counts its numbers from 000001 and raises PristiCislo only where
    // it equals the number just used, so the series has to be back at its seeded value.
    m.session.ExecSQL(QStringLiteral("UPDATE %1 SET PristiCislo = '000001', Prijem = 0 WHERE Rada = 'p'")
                          .arg(ledger::StoredTableName(m.dmL->taDoklRady())));
    m.session.ExecSQL(QStringLiteral("UPDATE %1 SET Uhrazeno = 0, UhrazVlastni = 0").arg(ledger::StoredTableName(m.dmL->taPZ())));
}

void BM_CashSave_raw(benchmark::State& state)
{
    const QString firmRoot = Environment().Firm(int(state.range(0)));
    sqlite3* dbh = nullptr;
    sqlite3_open_v2((firmRoot + "/LDATA/S/" + db::kFolderFileName).toUtf8().constData(), &dbh,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite cannot prepare a statement that needs an unknown collation, so they are registered
    // before the first prepare.
    db::RegisterCzechCollations(dbh);
    const QByteArray attach = QStringLiteral("ATTACH '%1' AS c").arg(firmRoot + "/CDATA/S/" + db::kFolderFileName).toUtf8();
    for (const char* sql : {attach.constData(), "PRAGMA journal_mode=TRUNCATE", "PRAGMA c.journal_mode=TRUNCATE",
                            "PRAGMA synchronous=OFF", "PRAGMA c.synchronous=OFF"})
        sqlite3_exec(dbh, sql, nullptr, nullptr, nullptr);
    auto prepare = [dbh](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v3(dbh, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        // A file that could not be opened or attached shows up here too, because its tables are
        // then unknown to the statement.
        if (!st)
            Fail(QStringLiteral("prepare failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(dbh))));
        return st;
    };
    // The writes of a save, by key: the journal row and its three totals, the
    // document's five totals, the series' next number and the document.
    sqlite3_stmt* row = prepare("INSERT INTO c.Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, DokladS, "
                                "DoklSRada, DoklSCislo, Druh, SmerPlatby, Sloupec, Celkem) "
                                "VALUES ('p', ?1, 0, 'p' || ?1, '2026-03-01', 'P', 'f0001', 'f', '0001', 'TR', 'P', "
                                "'PR', ?2)");
    // Each sum is raised in whole hundredths and then divided, so rounding errors do not build up:
    // 0.01 plus 38 becomes 39 / 100.0. The "+ 0" statements change no value but still write the
    // row.
    std::vector<sqlite3_stmt*> totals = {
        prepare("UPDATE LSloupce SET Obrat = (round(Obrat * 100) + ?1) / 100.0 WHERE Sloupec = 'PR'"),
        prepare("UPDATE LSloupce SET PS = (round(PS * 100) + 0) / 100.0 WHERE Sloupec = 'PR'"),
        prepare("UPDATE Ldruhy SET Obrat = (round(Obrat * 100) + ?1) / 100.0 WHERE Druh = 'TR'"),
        prepare("UPDATE Ldoklady SET Prijem = (round(Prijem * 100) + ?1) / 100.0 WHERE Rada = 'p'"),
        prepare("UPDATE Ldoklady SET Vydej = (round(Vydej * 100) + 0) / 100.0 WHERE Rada = 'p'"),
        prepare("UPDATE Ldoklady SET PS = (round(PS * 100) + 0) / 100.0 WHERE Rada = 'p'"),
        prepare("UPDATE Lpz SET Uhrazeno = (round(Uhrazeno * 100) + ?1) / 100.0 WHERE DoklSRada = 'f' AND DoklSCislo = '0001'"),
        prepare("UPDATE Lpz SET UhrazVlastni = (round(UhrazVlastni * 100) + ?1) / 100.0 WHERE DoklSRada = 'f' AND DoklSCislo = '0001'"),
    };
    // The number moves on only if it is still the one this save used: 000001 becomes 000002 on the
    // first save.
    sqlite3_stmt* raise = prepare("UPDATE Ldoklady SET PristiCislo = ?2 WHERE Rada = 'p' AND PristiCislo = ?1");
    sqlite3_stmt* doc = prepare("INSERT INTO LPokl(DoklRada, DoklCislo, Doklad, DokladS, DoklSRada, DoklSCislo, Datum, "
                                "Druh, Castka, CastkaVlastni, SmerPlatby, Sloupec, ZpusobUctovani, Uctovano) "
                                "VALUES ('p', ?1, 'p' || ?1, 'f0001', 'f', '0001', '2026-03-01', 'TR', ?2, ?2, 'P', "
                                "'PR', 'A', 'A')");
    qint64 i = 0;
    auto run = [](sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    auto save = [&] {
        const QByteArray cislo = QString::number(i + 1).rightJustified(6, QLatin1Char('0')).toUtf8();
        const QByteArray next = QString::number(i + 2).rightJustified(6, QLatin1Char('0')).toUtf8();
        const qint64 cents = Cents(i++);
        const double castka = ledger::FromHundredths(cents);
        // With no transaction open, SAVEPOINT starts one and the RELEASE of that outermost
        // savepoint commits it, so each save is one transaction over both files.
        sqlite3_exec(dbh, "SAVEPOINT s", nullptr, nullptr, nullptr);
        // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so cislo and next must
        // live until their statements have run. They last to the end of this lambda, and each save
        // binds new ones.
        sqlite3_bind_text(row, 1, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
        sqlite3_bind_double(row, 2, castka);
        run(row);
        for (sqlite3_stmt* st : totals) {
            // The three "+ 0" statements have no parameter to bind.
            if (sqlite3_bind_parameter_count(st) > 0)
                sqlite3_bind_int64(st, 1, cents);
            run(st);
        }
        sqlite3_bind_text(raise, 1, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
        sqlite3_bind_text(raise, 2, next.constData(), int(next.size()), SQLITE_STATIC);
        run(raise);
        sqlite3_bind_text(doc, 1, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
        sqlite3_bind_double(doc, 2, castka);
        run(doc);
        sqlite3_exec(dbh, "RELEASE s", nullptr, nullptr, nullptr);
    };
    for (int k = 0; k < 10; ++k)
        save();
    for (auto _ : state)
        save();
    // Statements are finalized before the close, since sqlite3_close_v2 keeps a connection alive
    // as long as one of them remains.
    for (sqlite3_stmt* st : totals)
        sqlite3_finalize(st);
    for (sqlite3_stmt* st : {row, raise, doc})
        sqlite3_finalize(st);
    for (const char* sql : {"DELETE FROM LPokl WHERE DoklRada = 'p'", "DELETE FROM c.Cdenik WHERE DoklRada = 'p'",
                            "UPDATE Ldoklady SET PristiCislo = '000001', Prijem = 0 WHERE Rada = 'p'",
                            "UPDATE Lpz SET Uhrazeno = 0, UhrazVlastni = 0"})
        sqlite3_exec(dbh, sql, nullptr, nullptr, nullptr);
    sqlite3_close_v2(dbh);
}

// The first call for a size also builds its firm. That happens before the state loop, so it is not
// part of the timing.
BENCHMARK(BM_CashSave)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CashSave_raw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
