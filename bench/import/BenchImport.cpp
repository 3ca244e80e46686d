// The import of a firm of the other program: BM_ImportAgenda/orbela runs the
// ledger module's agenda import of 100,000 addresses and 100,000 receivables
// through the import run (the per-table runner, the table routines through the
// data layer in batch work, all in the run's one transaction);
// BM_ImportAgenda/raw writes the same rows by prepared INSERTs in one
// transaction, with the values computed before the timing (the floor). The
// figure to read is the ratio of the two.
//
// synchronous=OFF on both sides. The data root lives in ORBELA_BENCH_DIR or the
// system's temporary folder and is removed at the end.

#include "BenchCommon.h"
#include "ImportBenchCommon.h"

#include "admin/run/ImportRun.h"
#include "data/global/TdmG.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmL.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "support/BrixWriter.h"
#include "support/ImportCatalogWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace orbela;

namespace {

// Addresses and receivables share this count, and the check after the import compares the stored
// receivables with it.
constexpr int kRows = 100000;

// Four base-36 digits give 1,679,616 codes, so kRows of them stay distinct within the five
// characters of the field: 35 becomes "A000Z" and 99999 becomes "A255R".
QString Code(int i) { return QStringLiteral("A%1").arg(i, 4, 36, QLatin1Char('0')).toUpper(); }

// The data root with the delivered catalog, one firm and an installation of
// the other program with its address book and receivables.
class TEnvironment {
public:
    TEnvironment()
    {
        run_ = BenchRunFolder(QStringLiteral("import"));
        root_ = run_ + "/root";
        install_ = run_ + "/ROFA99";
        QDir().mkpath(install_);
        data::InitPaths(run_ + "/prg", root_);
        QString error;
        // The steps build on each other and stop at the first failure, so error holds the message
        // of the step that failed. The last one also fills in firm_, which both benchmarks use to
        // find the firm.
        if (!schema::SetupDataRoot(root_, &error)
            || !schema::LoadDeliveredImportCatalog(root_, DeliveredCatalog(), &error)
            || !schema::SetupEmptyFirm(root_, QStringLiteral("ALFA"), &error, &firm_))
            Fail(error);
        data::SetSessionNetDir(root_);
        data::SessionOpened = true;
    }
    ~TEnvironment()
    {
        data::FinalizePaths();
        QDir(run_).removeRecursively();
    }
    // Writes the sources through the delivered layouts (offsets read from the catalog).
    void WriteSources(data::TdmG& g)
    {
        // Both benchmarks call this on every repetition. A second pass would append to addresses_
        // and receivables_ again and make the floor write twice the rows.
        if (written_)
            return;
        written_ = true;
        std::vector<test::CatalogEntry> entries;
        for (const char* t : {"ADRESY", "CISDRUH", "CISDOKL", "CISVYKON", "POHLZAV"})
            entries.push_back({t, "03", QStringLiteral("C:\\ROFA99\\%1.DAT").arg(t)});
        test::WriteCatalogFile(install_ + "/ROFA99.CAT", entries);
        // Yields the field offsets by name and the record length. It reads them through g, so the
        // caller must have opened the import catalog first.
        auto layout = [&](const char* table) { return RofaLayout(g, install_, table); };
        const auto [a, alen] = layout("ADRESY");
        test::BrixFileWriter adresy(alen);
        const auto [p, plen] = layout("POHLZAV");
        test::BrixFileWriter pz(plen);
        // Address i and receivable i carry the same Code(i), so every receivable refers to an
        // address that is in the import too.
        for (int i = 0; i < kRows; ++i) {
            // Several fields are packed the way the import has to take them apart: name with
            // title, account with bank code, and a number padded with two zeros. Values() lists
            // the separated results.
            adresy.Add().A(a.at("Cislo"), Code(i), 5).A(a.at("Firma"), QStringLiteral("Firma %1 s.r.o.").arg(i), 30)
                .A(a.at("Jmeno"), "Ing.Jan Novák", 30).A(a.at("Ulice"), "Dlouhá 5", 20).A(a.at("Misto"), "Brno", 30)
                .A(a.at("Ico10"), QStringLiteral("00%1").arg(10000000 + i), 10).A(a.at("Ucet"), "19-123/0800", 24);
            // The document field joins two values: for i = 7 it is "FA7,v/7", which is stored as
            // document "FA7" and symbol "7". The amounts are in hundredths, so 12107 stands for
            // 121.07.
            pz.Add().R(p.at("DatumVyst"), 739300 + i % 365).R(p.at("DatumSpl"), 739314 + i % 365)
                .A(p.at("Doklad"), QStringLiteral("FA%1,v/%2").arg(i).arg(i), 30).A(p.at("Text"), "Faktura", 30)
                .A(p.at("Druh"), "TR", 5).A(p.at("Firma"), Code(i), 5).F(p.at("Celkem"), 12100 + i, 6)
                .R(p.at("DatumDPH"), 739300 + i % 365).F(p.at("BezDaneZ"), 10000 + i, 6).F(p.at("DphZ"), 2100, 6);
            Values(i);
        }
        adresy.Save(install_ + "/ADRESY.DAT");
        pz.Save(install_ + "/POHLZAV.DAT");
    }
    // The rows as the import stores them, for the floor.
    void Values(int i)
    {
        // The order of the values is the order of the placeholders in the INSERT of
        // BM_ImportAgendaRaw; a change here needs the same change there.
        addresses_.push_back({Code(i), QStringLiteral("Firma %1 s.r.o.").arg(i), "Ing.", "Jan", "Novák", "Dlouhá 5",
                              "Brno", QString::number(10000000 + i), "19-123", "0800"});
        const QString date = QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate);
        // Amounts are QVariant doubles on purpose: the binding code of the floor tells numbers
        // from text by the variant's type. For i = 7 they are 121.07, 100.07 and 21.0.
        receivables_.push_back({"FA" + QString::number(i), "FA" + QString::number(i), QString::number(i), date, date,
                                "Faktura", "TR", Code(i), QStringLiteral("Firma %1 s.r.o.").arg(i),
                                double(12100 + i) / 100, double(10000 + i) / 100, 21.0});
    }
    QString Firm() const { return firm_; }
    QString Install() const { return install_; }
    QString Run() const { return run_; }
    std::vector<QVariantList> addresses_, receivables_;

private:
    QString run_, root_, install_, firm_;
    bool written_ = false;
};

// Built on first use, when a benchmark of this file runs, and kept until the program exits, so all
// repetitions work on one data root.
TEnvironment& Environment()
{
    static TEnvironment env;
    return env;
}

// Has no timed loop of its own: everything up to RunImports is preparation, and state is handed on
// to it.
void BM_ImportAgendaOrbela(benchmark::State& state)
{
    TEnvironment& env = Environment();
    db::TSession session(env.Run() + "/main-orbela.sqlite");
    auto g = data::CreateDataModule<data::TdmG>(session);
    auto sys = data::CreateDataModule<data::TdmLsys>(session);
    auto l = data::CreateDataModule<ledger::TdmL>(session);
    QString error;
    // A catalog that does not open leaves error empty, hence the substitute text.
    if (!g->OpenImportCatalog() || !sys->ConnectData(env.Firm(), env.Firm(), error)
        || !l->ConnectData(env.Firm(), env.Firm(), error))
        Fail(error.isEmpty() ? QStringLiteral("the import catalog does not open") : error);
    l->FirmChanged();
    env.WriteSources(*g);
    RunImports(state, session, env.Install(), admin::kModuleL);
    // Guards the figure: an import that dropped or doubled receivables would otherwise pass as a
    // fast or slow one. The addresses are not counted.
    db::TStmt st(session, QStringLiteral("SELECT count(*) FROM \"%1\".Lpz").arg(l->dbS().EnsureAttached()));
    if (!st.Step() || st.Int64(0) != kRows)
        state.SkipWithError("the receivables differ from the source");
    data::ClearImportLog();
}

void BM_ImportAgendaRaw(benchmark::State& state)
{
    TEnvironment& env = Environment();
    {
        // The sources and the values, once.
        db::TSession session(env.Run() + "/main-raw.sqlite");
        // The module and its session live only in this block, so they are gone before the firm's
        // file is opened directly below.
        auto g = data::CreateDataModule<data::TdmG>(session);
        g->OpenImportCatalog();
        env.WriteSources(*g);
    }
    sqlite3* dbh = OpenFirmFile(env.Firm(), {});
    auto prepare = [dbh](const char* sql) { return Prepare(dbh, sql); };
    sqlite3_stmt* adresa = prepare("INSERT INTO LAdresy(Firma, Nazev, Titul, KrestniJmeno, Prijmeni, Ulice, Misto, ICO, "
                                   "BaUcet, KodBanky, PlatDPH, Dodavatel, Odberatel, OznamPovin) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)");
    // Numbered placeholders let twelve values fill more columns: ?3 serves the number and the
    // symbol, ?4 two dates, ?10 both totals. The remaining columns are constants.
    sqlite3_stmt* pz = prepare("INSERT INTO Lpz(DoklSRada, DokladS, ParovaciZnak, DoklSCislo, VarSym, Datum, DatumSpl, "
                               "DatumDPH, Text, Druh, Firma, FirmaNazev, Celkem, CelkemVlastni, ZaklDPHz, DPHz, "
                               "SmerPlatby, TypDPH, Mena, Kurz, KurzMn, PocetPolozek, Agenda, Stornovano, DovozVyvoz, "
                               "CenySDPH, Zalohy, Uhrazeno, ZalohyVlastni, UhrazVlastni) "
                               "VALUES ('', ?1, ?2, ?3, ?3, ?4, ?5, ?4, ?6, ?7, ?8, ?9, ?10, ?10, ?11, ?12, 'P', 'U', "
                               "'Kč', 1, 1, 0, 'PZ', 0, 0, 0, 0, 0, 0, 0)");
    // Parameters count from 1, hence i + 1. The UTF-8 buffer dies at the end of each pass, so
    // SQLITE_TRANSIENT makes SQLite take its own copy. The reset readies the statement for the
    // next row, whose values replace all the old ones.
    auto bind = [](sqlite3_stmt* st, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    for (auto _ : state) {
        // Emptying the tables lets each repetition start alike, whatever the import or an earlier
        // repetition left there. The deletes are part of the measured time.
        sqlite3_exec(dbh, "BEGIN; DELETE FROM LAdresy; DELETE FROM Lpz;", nullptr, nullptr, nullptr);
        for (const QVariantList& v : env.addresses_)
            bind(adresa, v);
        for (const QVariantList& v : env.receivables_)
            bind(pz, v);
        sqlite3_exec(dbh, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements are finalized first because sqlite3_close_v2 keeps the connection alive while one
    // of them remains.
    sqlite3_finalize(adresa);
    sqlite3_finalize(pz);
    sqlite3_close_v2(dbh);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "--rows=N": the rows of the cash journal's benchmark (1,000,000 unless given).
    int denikRows = 1000000;
    for (int i = 1; i < argc; ++i) {
        // The argument is taken out by moving the later ones down, so that the benchmark library
        // does not see it. Stepping i back makes the loop look at the argument that moved into
        // this place. If it is given twice, the last one counts.
        if (QByteArray(argv[i]).startsWith("--rows=")) {
            denikRows = QByteArray(argv[i]).mid(7).toInt();
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    RegisterDenikBenchmarks(denikRows);
    // Each repetition calls the function anew with a single iteration, which is why the sources
    // are guarded against a second writing and the floor empties its tables.
    benchmark::RegisterBenchmark("BM_ImportAgenda/orbela", BM_ImportAgendaOrbela)
        ->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
    benchmark::RegisterBenchmark("BM_ImportAgenda/raw", BM_ImportAgendaRaw)
        ->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
