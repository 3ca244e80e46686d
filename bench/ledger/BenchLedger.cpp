// Single-entry journal benchmarks, on a single-entry firm of 20 series, 50
// kinds and 12 columns whose journal holds 0 ("empty") or 1,000,000 rows
// ("large"), open as the journal window leaves it (by date within the series,
// linked to the series chosen in its tree):
//
//   BM_SaveJournalRow    a row the user enters, saved through the journal and
//                        its rules (checks, three totals, the series' number)
//   BM_WriteDenikRadek   a stand-in document's save writing its journal row
//   BM_RebuildJournal    the column and kind totals summed from scratch
//
// Each beside its /raw: hand-written SQLite doing the same writes in one
// transaction (the rows, three relative total updates, the series'
// compare-and-set; for the rebuild one aggregate query and the updates). The
// figures to read: large/empty of each save (about 1) and orbela/raw.
//
// synchronous=OFF on both sides, so the figure is the program's work, not the
// disk's flush; the /full variants run at synchronous=FULL and count the
// file syncs per save (counter "syncs"), which must not exceed raw's.
//
// The firms are generated once per run in ORBELA_BENCH_DIR or the system's
// temporary folder (outside the timing), copied for every benchmark and
// removed at the end.

#include "BenchFirms.h"

#include "data/global/Modules.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "support/WrappingVfs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace orbela;

namespace {

constexpr int kSeries = 20, kKinds = 50, kColumns = 12, kLargeRows = 1000000;

// --- file syncs, counted by a VFS that passes everything on -------------------------------------

std::atomic<long> gSyncs{0};

int CountSync(sqlite3_file* real, int flags)
{
    ++gSyncs;
    return real->pMethods->xSync(real, flags);
}

// Installed as the default before any connection opens.
void InstallCountingVfs()
{
    test::InstallWrappingVfs("orbela-bench-count", CountSync);
}

// --- the firms ---------------------------------------------------------------------------------------

QString Code(const char* prefix, int i)
{
    return QString::fromLatin1(prefix) + QString::number(i).rightJustified(2, QLatin1Char('0'));
}
// The column of a kind, the direction of a kind.
int ColumnOf(int kind) { return kind % kColumns; }
QString SmerOf(int kind) { return kind % 2 ? QStringLiteral("V") : QStringLiteral("P"); }

class TEnvironment {
public:
    TEnvironment()
    {
        for (const char* firm : {"EMPTY", "LARGE"}) {
            const QString firmRoot = root_.NewFirm(QString::fromLatin1(firm));
            Fill(firmRoot, QLatin1String(firm) == QLatin1String("LARGE") ? kLargeRows : 0);
            templates_[QString::fromLatin1(firm)] = firmRoot;
        }
    }
    // A fresh copy of the firm for one benchmark.
    QString Copy(const QString& firm) { return root_.Copy(templates_.value(firm)); }
    void Remove(const QString& copy) const { root_.Remove(copy); }
    const bench::TBenchRoot& Root() const { return root_; }

private:
    void Fill(const QString& firmRoot, int rows)
    {
        db::TSession s(root_.Run() + "/build-main.sqlite");
        db::TDatabase l(s, "L", firmRoot + "/LDATA/S");
        db::TDatabase c(s, "C", firmRoot + "/CDATA/S");
        const QString ls = l.EnsureAttached(), cs = c.EnsureAttached();
        for (const QString& schema : {ls, cs})
            s.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(schema));
        s.ExecSQL("BEGIN");
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".LFirma(Nazev, TypOrganizace, DruhPS, SledovaneObdobiOd, "
                                 "SledovaneObdobiDo) VALUES('Firma', 'J', 'K00', '2026-01-01', '2026-12-31')")
                      .arg(ls));
        for (int i = 0; i < kSeries; ++i)
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Ldoklady(Rada, Nazev, Agenda, PristiCislo, PS, Prijem, Vydej) "
                                     "VALUES(?, ?, 'ID', '0000001', 0, 0, 0)")
                          .arg(ls),
                      {Code("R", i), QStringLiteral("Řada %1").arg(i)});
        for (int i = 0; i < kColumns; ++i)
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".LSloupce(Sloupec, Nazev, Typ, Obrat, PS) VALUES(?, ?, ?, 0, 0)")
                          .arg(ls),
                      {Code("", i), QStringLiteral("Sloupec %1").arg(i), i % 2 ? "V" : "P"});
        for (int i = 0; i < kKinds; ++i)
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Ldruhy(Druh, Nazev, Sloupec, SmerPlatby, Obrat) "
                                     "VALUES(?, ?, ?, ?, 0)")
                          .arg(ls),
                      {Code("K", i), QStringLiteral("Druh %1").arg(i), Code("", ColumnOf(i)), SmerOf(i)});
        db::TStmt st(s, QStringLiteral("INSERT INTO \"%1\".Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, "
                                       "Text, Druh, SmerPlatby, Sloupec, Celkem) VALUES(?, ?, 0, ?, ?, 'ID', ?, ?, ?, "
                                       "?, ?)")
                            .arg(cs));
        const QDate first(2025, 7, 1);
        for (int i = 0; i < rows; ++i) {
            const QString rada = Code("R", i % kSeries);
            const QString cislo = QString::number(i).rightJustified(7, QLatin1Char('0'));
            const int kind = (i / kSeries) % kKinds;
            st.Reset();
            st.BindAll({rada, cislo, rada + cislo, first.addDays(i % 365).toString(Qt::ISODate),
                        QStringLiteral("Řádek %1").arg(i % 977), Code("K", kind), SmerOf(kind),
                        Code("", ColumnOf(kind)), double(i % 10000) / 4});
            st.Run();
        }
        s.ExecSQL("COMMIT");
    }

    // The sync-counting file system is the default before any connection opens.
    bool vfs_ = (InstallCountingVfs(), true);
    bench::TBenchRoot root_{QStringLiteral("ledger")};
    QHash<QString, QString> templates_;
};

TEnvironment& Environment()
{
    static TEnvironment env;
    return env;
}

// The program on a fresh copy of a firm, the journal open as its window leaves it.
class TProgram {
public:
    TProgram(const QString& firm, bool full)
    {
        copy_ = Environment().Copy(firm);
        program_ = std::make_unique<bench::TBenchModules>(Environment().Root(), copy_, full);
        navigator_ = std::make_unique<lib::TFTable>(program_->session);
        navigator_->SetDatabase(program_->dmL->taDoklRady().Database());
        navigator_->SetTableName("Ldoklady.DB");
        navigator_->Open();
        navigator_->Locate("Rada", Code("R", 1));
        source_ = std::make_unique<db::TDataSource>(navigator_.get());
        lib::TFTable& t = program_->dmC->taDenik();
        t.SetIndexName("ixRadaDatum");
        t.SetMasterFields("Rada");
        t.SetMasterSource(source_.get());
        t.Open();
        t.Last();
    }
    ~TProgram()
    {
        binding_.reset();
        doc_.reset();
        program_->dmC->taDenik().Close();
        program_->dmC->taDenik().SetMasterSource(nullptr);
        source_.reset();
        navigator_.reset();
        program_.reset();
        Environment().Remove(copy_);
    }
    ledger::TdmC& C() { return *program_->dmC; }
    db::TSession& Session() { return program_->session; }
    // A stand-in document table whose save writes its journal row.
    lib::TFTable& Document()
    {
        if (doc_)
            return *doc_;
        doc_ = std::make_unique<lib::TFTable>(program_->session);
        doc_->Name = "taDoklad";
        doc_->SetDatabase(program_->dmL->taIntDokl().Database());
        doc_->SetTableName("LIntdokl.DB");
        doc_->ConfirmUsrPost = false;
        ledger::TTableRules r;
        r.Writes = [this](db::TDataSet& ds, const ledger::TFirmValues&) {
            auto f = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsString(); };
            ledger::TDenikRadek row;
            row.DoklRada = f("DoklRada");
            row.DoklCislo = f("DoklCislo");
            row.Doklad = f("Doklad");
            row.Datum = ds.FieldByName("Datum").AsDate();
            row.Agenda = "ID";
            row.Druh = f("Druh");
            row.SmerPlatby = f("SmerPlatby");
            row.Sloupec = f("Sloupec");
            row.Celkem = ds.FieldByName("Castka").AsFloat();
            program_->dmC->WriteDenikRadek(row.DoklRada, row.DoklCislo, 0, row);
        };
        binding_ = std::make_unique<ledger::TRulesBinding>(*program_->dmL, *doc_, std::move(r));
        doc_->Open();
        return *doc_;
    }

private:
    QString copy_;
    std::unique_ptr<bench::TBenchModules> program_;
    std::unique_ptr<lib::TFTable> navigator_, doc_;
    std::unique_ptr<db::TDataSource> source_;
    std::unique_ptr<ledger::TRulesBinding> binding_;
};

QString Number(int i)
{
    return QStringLiteral("X%1").arg(i, 6, 10, QLatin1Char('0'));
}

void Report(benchmark::State& state, long syncs, int saves)
{
    state.counters["syncs"] = saves ? double(syncs) / saves : 0;
}

void BM_SaveJournalRow(benchmark::State& state, const char* firm, bool full)
{
    TProgram p(QString::fromLatin1(firm), full);
    lib::TFTable& t = p.C().taDenik();
    int i = 0;
    auto save = [&] {
        const QString cislo = Number(++i);
        t.Append();
        t.FieldByName("Doklad").SetAsString(Code("R", 1) + cislo);
        t.FieldByName("Klic").SetValue(0);
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        t.FieldByName("Druh").SetAsString(Code("K", 3));
        t.FieldByName("Text").SetAsString("Nákup");
        t.FieldByName("Celkem").SetAsFloat(12.5);
        t.Post();
    };
    for (int w = 0; w < 10; ++w)
        save();
    const long syncs = gSyncs;
    int saves = 0;
    for (auto _ : state) {
        save();
        ++saves;
    }
    Report(state, gSyncs - syncs, saves);
}

void BM_WriteDenikRadek(benchmark::State& state, const char* firm, bool full)
{
    TProgram p(QString::fromLatin1(firm), full);
    lib::TFTable& doc = p.Document();
    int i = 0;
    auto save = [&] {
        const QString cislo = Number(++i);
        doc.Append();
        doc.FieldByName("DoklRada").SetAsString(Code("R", 1));
        doc.FieldByName("DoklCislo").SetAsString(cislo);
        doc.FieldByName("Doklad").SetAsString(Code("R", 1) + cislo);
        doc.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        doc.FieldByName("Druh").SetAsString(Code("K", 3));
        doc.FieldByName("SmerPlatby").SetAsString(SmerOf(3));
        doc.FieldByName("Sloupec").SetAsString(Code("", ColumnOf(3)));
        doc.FieldByName("Castka").SetAsFloat(12.5);
        doc.Post();
    };
    for (int w = 0; w < 10; ++w)
        save();
    const long syncs = gSyncs;
    int saves = 0;
    for (auto _ : state) {
        save();
        ++saves;
    }
    Report(state, gSyncs - syncs, saves);
}

// --- the raw floor ----------------------------------------------------------------------------------

class TRaw {
public:
    TRaw(const QString& firm, bool full)
    {
        copy_ = Environment().Copy(firm);
        sqlite3_open_v2((copy_ + "/CDATA/S/" + db::kFolderFileName).toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        db::RegisterCzechCollations(db_);
        Exec(QStringLiteral("ATTACH '%1' AS l").arg(copy_ + "/LDATA/S/" + db::kFolderFileName));
        for (const char* schema : {"main", "l"}) {
            Exec(QStringLiteral("PRAGMA %1.journal_mode=TRUNCATE").arg(QLatin1String(schema)));
            Exec(QStringLiteral("PRAGMA %1.synchronous=%2").arg(QLatin1String(schema), full ? "FULL" : "OFF"));
        }
    }
    ~TRaw()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close_v2(db_);
        Environment().Remove(copy_);
    }
    void Exec(const QString& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "BenchLedger raw: %s: %s\n", message, qPrintable(sql));
            sqlite3_free(message);
        }
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "BenchLedger raw: %s: %s\n", sqlite3_errmsg(db_), sql);
        statements_.push_back(st);
        return st;
    }
    static void Text(sqlite3_stmt* st, int i, const QString& value)
    {
        const QByteArray b = value.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static void Run(sqlite3_stmt* st)
    {
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3* Handle() const { return db_; }

private:
    QString copy_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The writes of one saved journal row: the row (and the document's before it),
// the column's turnover and opening balance, the kind's turnover, the
// series' compare-and-set.
void RawSave(benchmark::State& state, const char* firm, bool full, bool document)
{
    TRaw raw(QString::fromLatin1(firm), full);
    sqlite3_stmt* doc = raw.Prepare("INSERT INTO l.LIntdokl(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, "
                                    "Sloupec, Castka) VALUES(?1, ?2, ?1 || ?2, '2026-03-01', ?3, ?4, ?5, 12.5)");
    sqlite3_stmt* row = raw.Prepare("INSERT INTO Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, Text, Druh, "
                                    "SmerPlatby, Sloupec, Celkem) VALUES(?1, ?2, 0, ?1 || ?2, '2026-03-01', 'ID', "
                                    "'Nákup', ?3, ?4, ?5, 12.5)");
    sqlite3_stmt* obrat = raw.Prepare("UPDATE l.LSloupce SET Obrat = Obrat + ?1 WHERE Sloupec = ?2");
    sqlite3_stmt* ps = raw.Prepare("UPDATE l.LSloupce SET PS = PS + ?1 WHERE Sloupec = ?2");
    sqlite3_stmt* druh = raw.Prepare("UPDATE l.Ldruhy SET Obrat = Obrat + ?1 WHERE Druh = ?2");
    sqlite3_stmt* series = raw.Prepare("UPDATE l.Ldoklady SET PristiCislo = ?1 WHERE Rada = ?2 AND PristiCislo = ?3");
    const QString rada = Code("R", 1), kind = Code("K", 3), column = Code("", ColumnOf(3)), smer = SmerOf(3);
    int i = 0;
    auto save = [&] {
        const QString cislo = Number(++i);
        raw.Exec("SAVEPOINT s");
        if (document) {
            for (auto [n, v] : {std::pair{1, rada}, {2, cislo}, {3, kind}, {4, smer}, {5, column}})
                TRaw::Text(doc, n, v);
            TRaw::Run(doc);
        }
        for (auto [n, v] : {std::pair{1, rada}, {2, cislo}, {3, kind}, {4, smer}, {5, column}})
            TRaw::Text(row, n, v);
        TRaw::Run(row);
        for (sqlite3_stmt* st : {obrat, ps}) {
            sqlite3_bind_double(st, 1, st == obrat ? 12.5 : 0);
            TRaw::Text(st, 2, column);
            TRaw::Run(st);
        }
        sqlite3_bind_double(druh, 1, 12.5);
        TRaw::Text(druh, 2, kind);
        TRaw::Run(druh);
        TRaw::Text(series, 1, Number(i + 1));
        TRaw::Text(series, 2, rada);
        TRaw::Text(series, 3, cislo);
        TRaw::Run(series);
        raw.Exec("RELEASE s");
    };
    for (int w = 0; w < 10; ++w)
        save();
    const long syncs = gSyncs;
    int saves = 0;
    for (auto _ : state) {
        save();
        ++saves;
    }
    Report(state, gSyncs - syncs, saves);
}

void BM_SaveJournalRow_raw(benchmark::State& state, const char* firm, bool full)
{
    RawSave(state, firm, full, false);
}

void BM_WriteDenikRadek_raw(benchmark::State& state, const char* firm, bool full)
{
    RawSave(state, firm, full, true);
}

// --- the rebuild ----------------------------------------------------------------------------------------

void BM_RebuildJournal(benchmark::State& state)
{
    TProgram p(QStringLiteral("LARGE"), false);
    for (auto _ : state)
        p.C().RebuildAditivniVazby(nullptr, nullptr);
}

void BM_RebuildJournal_raw(benchmark::State& state)
{
    TRaw raw(QStringLiteral("LARGE"), false);
    // The totals rule as one aggregate query over the journal, per column and
    // kind; the firm's opening-balance kind and tracked period read first.
    sqlite3_stmt* firm = raw.Prepare("SELECT DruhPS, SledovaneObdobiOd, SledovaneObdobiDo FROM l.LFirma");
    sqlite3_stmt* sums = raw.Prepare(
        "SELECT Sloupec, Druh, "
        "sum(CASE WHEN Druh <> ?1 AND Datum >= ?2 AND Datum <= ?3 THEN Celkem ELSE 0 END), "
        "sum(CASE WHEN Druh = ?1 THEN CASE SmerPlatby WHEN 'P' THEN Celkem WHEN 'V' THEN -Celkem ELSE 0 END "
        "ELSE 0 END), "
        "sum(CASE WHEN Datum >= ?2 AND Datum <= ?3 THEN Celkem ELSE 0 END) "
        "FROM Cdenik GROUP BY Sloupec, Druh");
    sqlite3_stmt* column = raw.Prepare("UPDATE l.LSloupce SET Obrat = ?1, PS = ?2 WHERE Sloupec = ?3");
    sqlite3_stmt* kind = raw.Prepare("UPDATE l.Ldruhy SET Obrat = ?1 WHERE Druh = ?2");
    for (auto _ : state) {
        sqlite3_step(firm);
        QByteArray f[3];
        for (int i = 0; i < 3; ++i)
            f[i] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(firm, i)));
        sqlite3_reset(firm);
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(sums, i + 1, f[i].constData(), int(f[i].size()), SQLITE_TRANSIENT);
        QHash<QString, std::pair<qint64, qint64>> columns;
        QHash<QString, qint64> kinds;
        while (sqlite3_step(sums) == SQLITE_ROW) {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sums, 0)));
            const QString d = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sums, 1)));
            columns[s].first += std::llround(sqlite3_column_double(sums, 2) * 100);
            columns[s].second += std::llround(sqlite3_column_double(sums, 3) * 100);
            kinds[d] += std::llround(sqlite3_column_double(sums, 4) * 100);
        }
        sqlite3_reset(sums);
        raw.Exec("BEGIN");
        raw.Exec("UPDATE l.LSloupce SET Obrat = 0, PS = 0");
        raw.Exec("UPDATE l.Ldruhy SET Obrat = 0");
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            sqlite3_bind_double(column, 1, double(it.value().first) / 100);
            sqlite3_bind_double(column, 2, double(it.value().second) / 100);
            TRaw::Text(column, 3, it.key());
            TRaw::Run(column);
        }
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            sqlite3_bind_double(kind, 1, double(it.value()) / 100);
            TRaw::Text(kind, 2, it.key());
            TRaw::Run(kind);
        }
        raw.Exec("COMMIT");
    }
}

// A fixed number of iterations: each benchmark runs once, on one copy of its firm.
constexpr int kSaves = 300, kFullSaves = 30, kRebuilds = 3;
BENCHMARK_CAPTURE(BM_SaveJournalRow, empty, "EMPTY", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_SaveJournalRow, large, "LARGE", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_SaveJournalRow_raw, empty, "EMPTY", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_SaveJournalRow_raw, large, "LARGE", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek, empty, "EMPTY", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek, large, "LARGE", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek_raw, empty, "EMPTY", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek_raw, large, "LARGE", false)->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_SaveJournalRow, large/full, "LARGE", true)->Unit(benchmark::kMicrosecond)->Iterations(kFullSaves);
BENCHMARK_CAPTURE(BM_SaveJournalRow_raw, large/full, "LARGE", true)->Unit(benchmark::kMicrosecond)->Iterations(kFullSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek, large/full, "LARGE", true)->Unit(benchmark::kMicrosecond)->Iterations(kFullSaves);
BENCHMARK_CAPTURE(BM_WriteDenikRadek_raw, large/full, "LARGE", true)->Unit(benchmark::kMicrosecond)->Iterations(kFullSaves);
BENCHMARK(BM_RebuildJournal)->Unit(benchmark::kMillisecond)->Iterations(kRebuilds);
BENCHMARK(BM_RebuildJournal_raw)->Unit(benchmark::kMillisecond)->Iterations(kRebuilds);

} // namespace

BENCHMARK_MAIN();
