// The import of the other program's cash journal: BM_ImportDenik/orbela runs
// the single-entry module's import of a journal (60 % cash rows, 30 % bank
// rows on 20,000 statements, 10 % internal rows; 50 kinds, 20 series, 10,000
// addresses) through the import run: every journal row with the document it
// would have come from, all in the run's one transaction.
// BM_ImportDenik/raw writes the same rows into the same tables by prepared
// INSERTs in one transaction, with the values computed before the timing (the
// floor). The figure to read is the ratio of the two.
//
// 1,000,000 rows unless the benchmark program is given "--rows=N".
// synchronous=OFF on both sides.

#include "BenchCommon.h"
#include "ImportBenchCommon.h"

#include "admin/run/ImportRun.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "support/BrixWriter.h"
#include "support/ImportCatalogWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

using namespace orbela;

namespace {

// Of 1,000,000 rows 300,000 are bank rows, which makes 15 items on each statement.
constexpr int kStatements = 20000, kKinds = 50, kAddresses = 10000;
// The series: 8 of the cash book, 6 of the bank, 6 of internal documents.
constexpr int kCashSeries = 8, kBankSeries = 6, kInternalSeries = 6;

// The values index series_, the series arrays of the floor and the agendas list in
// WriteFirmCodeLists, so a change of order must be made in all of them.
enum TAgenda : quint8 { kCash, kBank, kInternal };

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// One row as the import stores it, computed once.
struct TRow {
    // Agenda and Series together pick the series' text from series_; Firm, Kind and Day are
    // indexes as well, resolved only when the row is bound.
    TAgenda Agenda;
    quint8 Series;
    int Firm, Kind, Day;
    bool Vat;
    // Set on the earliest row of each bank statement, where the floor also writes the statement's
    // header; false on cash and internal rows.
    bool FirstOfStatement;
    qint64 Celkem; // hundredths
    // Runs from 1 over all bank rows without restarting for a new statement, and stays 0 on the
    // others.
    qint64 Klic;
    QByteArray Doklad, Cislo, VarSym;
};

class TDenikEnvironment {
public:
    // The series must be filled before WriteFirmCodeLists, which writes them into the firm, and
    // firm_ must be set before that, since it gives the path of the file.
    explicit TDenikEnvironment(int rows) : rows_(rows)
    {
        run_ = BenchRunFolder(QStringLiteral("denik"));
        root_ = run_ + "/root";
        install_ = run_ + "/ROFA99";
        QDir().mkpath(install_);
        data::InitPaths(run_ + "/prg", root_);
        QString error;
        if (!schema::SetupDataRoot(root_, &error) || !schema::LoadDeliveredImportCatalog(root_, DeliveredCatalog(), &error)
            || !schema::SetupEmptyFirm(root_, QStringLiteral("ALFA"), &error, &firm_))
            Fail(error);
        data::SetSessionNetDir(root_);
        data::SessionOpened = true;
        for (int s = 0; s < kCashSeries; ++s)
            series_[kCash].push_back(QStringLiteral("P%1/").arg(s));
        for (int s = 0; s < kBankSeries; ++s)
            series_[kBank].push_back(QStringLiteral("B%1/").arg(s));
        for (int s = 0; s < kInternalSeries; ++s)
            series_[kInternal].push_back(QStringLiteral("I%1/").arg(s));
        WriteFirmCodeLists();
        // One text for each day that TRow::Day can name. The floor binds these buffers without
        // copying, so the list must not change once it runs.
        for (int d = 0; d < 365; ++d)
            dates_.push_back(Utf8(QDate(2025, 1, 1).addDays(d).toString(Qt::ISODate)));
    }
    ~TDenikEnvironment()
    {
        data::FinalizePaths();
        QDir(run_).removeRecursively();
    }
    QString Firm() const { return firm_; }
    QString Install() const { return install_; }
    QString Run() const { return run_; }
    int Rows() const { return rows_; }

    // The journal's file and the rows as they will be stored, once.
    void Prepare(data::TdmG& g)
    {
        // The first benchmark to get here writes the file and the rows, and the other reuses them.
        // Both sides thus work from the same rows.
        if (!rowsOf_.empty())
            return;
        test::WriteCatalogFile(install_ + "/ROFA99.CAT", {{"DENIK", "03", "C:\\ROFA99\\DENIK.DAT"}});
        const auto [at, length] = RofaLayout(g, install_, "DENIK");
        test::BrixFileWriter denik(length);
        rowsOf_.reserve(rows_);
        int cash = 0, bank = 0, internal = 0;
        qint64 klic = 0;
        std::vector<bool> statementSeen(kStatements, false);
        for (int i = 0; i < rows_; ++i) {
            TRow r{};
            // The last digit of i decides the kind of document: 0 to 5 cash, 6 to 8 bank, 9
            // internal. This spreads the 60, 30 and 10 per cent evenly through the file.
            const int tenth = i % 10;
            QString designation, plat;
            int number = 0;
            if (tenth < 6) {
                r.Agenda = kCash;
                // Cash rows go round the series, and the number rises after each full round. Row
                // 21 is the fourteenth cash row (cash = 13), so it gets series 5 and number 2:
                // designation "P5/2,v/21", symbol "21".
                r.Series = quint8(cash % kCashSeries);
                number = cash / kCashSeries + 1;
                designation = series_[kCash][r.Series] + QString::number(number) + QStringLiteral(",v/%1").arg(i);
                r.VarSym = QByteArray::number(i);
                plat = QStringLiteral("H");
                ++cash;
            } else if (tenth < 9) {
                r.Agenda = kBank;
                // Bank rows go round all statements, so the items of one statement lie 20,000 bank
                // rows apart in the journal. Statement 13 gets series 1 and number 3, "B1/3", and
                // is met at bank = 13, 20013 and so on.
                const int statement = bank % kStatements;
                r.Series = quint8(statement % kBankSeries);
                number = statement / kBankSeries + 1;
                designation = series_[kBank][r.Series] + QString::number(number);
                // Later items of the statement find the mark set, so exactly one row carries the
                // flag.
                r.FirstOfStatement = !statementSeen[statement];
                statementSeen[statement] = true;
                r.Klic = ++klic;
                plat = QStringLiteral("B");
                ++bank;
            } else {
                r.Agenda = kInternal;
                // Same scheme as for cash, but without a symbol: VarSym stays empty here, as it
                // does on bank rows.
                r.Series = quint8(internal % kInternalSeries);
                number = internal / kInternalSeries + 1;
                designation = series_[kInternal][r.Series] + QString::number(number);
                plat = QStringLiteral("C");
                ++internal;
            }
            // The source holds the bare number while the stored one is padded to four digits, so
            // "P5/2" becomes "P5/0002". Longer numbers are not cut: 1,000,000 rows take the cash
            // series up to 75000.
            r.Cislo = Utf8(QString::number(number).rightJustified(4, u'0'));
            r.Doklad = Utf8(series_[r.Agenda][r.Series]) + r.Cislo;
            r.Firm = i % kAddresses;
            r.Kind = i % kKinds;
            r.Day = i % 365;
            // kKinds is even, so the parity of i is also the parity of the kind. The rows with VAT
            // are therefore exactly those of the income kinds.
            r.Vat = i % 2 == 0;
            // Totals run from 12100 to 13099 hundredths. The VAT base is fixed at 10000, so the
            // tax takes up the difference: row 20 has 12120, of which 2120 is tax.
            r.Celkem = 12100 + i % 1000;
            auto& rec = denik.Add()
                            .R(at.at("Datum"), 739252 + r.Day)
                            .A(at.at("Doklad"), designation, 30)
                            .A(at.at("Text"), QStringLiteral("Řádek deníku"), 30)
                            .A(at.at("Druh"), KindCode(r.Kind), 5)
                            .A(at.at("Firma"), FirmCode(r.Firm), 5)
                            .A(at.at("Plat"), plat, 1)
                            .F(at.at("Celkem"), r.Celkem, 6);
            // Rows without VAT leave these three fields unset in the record; the floor stores
            // empty texts and zeros for them.
            if (r.Vat)
                rec.R(at.at("DatumDPH"), 739252 + r.Day).F(at.at("BezDaneZ"), 10000, 6).F(at.at("DphZ"), r.Celkem - 10000, 6);
            rowsOf_.push_back(std::move(r));
        }
        denik.Save(install_ + "/DENIK.DAT");
    }

    // Two digits cover the 50 kinds, "D00" to "D49", and four decimal digits below cover the
    // 10,000 addresses, "A0000" to "A9999". Both fit the five characters given to the fields in
    // the source.
    static QString KindCode(int k) { return QStringLiteral("D%1").arg(k, 2, 10, QLatin1Char('0')); }
    static QString FirmCode(int f) { return QStringLiteral("A%1").arg(f, 4, 10, QLatin1Char('0')); }
    // Even kinds are income columns, odd ones expense columns.
    static const char* Column(int k) { return k % 2 ? "15" : "10"; }

    // Public because the floor reads all three directly: rowsOf_ for the rows, series_ and dates_
    // for the texts its indexes stand for.
    std::vector<TRow> rowsOf_;
    std::vector<QString> series_[3];
    std::vector<QByteArray> dates_;

private:
    // The firm's series, kinds and addresses, as the agenda import left them.
    void WriteFirmCodeLists()
    {
        sqlite3* dbh = nullptr;
        sqlite3_open_v2((firm_ + "/LDATA/S/" + db::kFolderFileName).toUtf8().constData(), &dbh, SQLITE_OPEN_READWRITE,
                        nullptr);
        // A plain SQLite connection does not know the program's own collations, so they are
        // registered before any statement touches the tables.
        db::RegisterCzechCollations(dbh);
        // The lists are emptied first, so the firm holds exactly the codes that the generated rows
        // use.
        QStringList sql{QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM Ldoklady"), QStringLiteral("DELETE FROM Ldruhy"),
                        QStringLiteral("DELETE FROM LAdresy")};
        // In the order of TAgenda, because the loop below uses one index for this list and for
        // series_.
        const char* agendas[] = {"P", "B", "ID"};
        for (int a = 0; a < 3; ++a)
            for (const QString& rada : series_[a])
                sql << QStringLiteral("INSERT INTO Ldoklady(Rada, Nazev, Agenda) VALUES ('%1', 'Řada %1', '%2')")
                           .arg(rada, QLatin1String(agendas[a]));
        // The column comes from the same Column() that the floor binds, so a kind has one column
        // on both sides.
        for (int k = 0; k < kKinds; ++k)
            sql << QStringLiteral("INSERT INTO Ldruhy(Druh, Nazev, Sloupec) VALUES ('%1', 'Druh %1', '%2')")
                       .arg(KindCode(k), QLatin1String(Column(k)));
        for (int f = 0; f < kAddresses; ++f)
            sql << QStringLiteral("INSERT INTO LAdresy(Firma, Nazev, Ulice, Misto, PSC) VALUES ('%1', 'Firma %1 s.r.o.',"
                                  " 'Dlouhá 5', 'Brno', '60200')")
                       .arg(FirmCode(f));
        sql << QStringLiteral("COMMIT");
        for (const QString& s : sql) {
            char* message = nullptr;
            // Each statement runs by itself, so a failure is reported together with the statement
            // that caused it.
            if (sqlite3_exec(dbh, s.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
                Fail(QStringLiteral("%1: %2").arg(s, QString::fromUtf8(message)));
        }
        sqlite3_close_v2(dbh);
    }

    int rows_;
    QString run_, root_, install_, firm_;
};

// Read once, when the environment is first built. RegisterDenikBenchmarks has to set it before
// then; a later change has no effect.
int gRows = 1000000;

TDenikEnvironment& Environment()
{
    static TDenikEnvironment env(gRows);
    return env;
}

void BM_ImportDenikOrbela(benchmark::State& state)
{
    TDenikEnvironment& env = Environment();
    db::TSession session(env.Run() + "/main-orbela.sqlite");
    auto g = data::CreateDataModule<data::TdmG>(session);
    auto sys = data::CreateDataModule<data::TdmLsys>(session);
    auto l = data::CreateDataModule<ledger::TdmL>(session);
    auto c = data::CreateDataModule<ledger::TdmC>(session);
    QString error;
    // The modules are connected one after another and the first failure ends the chain. The
    // catalog leaves error empty when it does not open, hence the substitute text below.
    if (!g->OpenImportCatalog() || !sys->ConnectData(env.Firm(), env.Firm(), error)
        || !l->ConnectData(env.Firm(), env.Firm(), error) || !c->ConnectData(env.Firm(), env.Firm(), error))
        Fail(error.isEmpty() ? QStringLiteral("the import catalog does not open") : error);
    // Called only after every module is connected to the firm.
    l->FirmChanged();
    c->FirmChanged();
    // Needs the opened catalog for the record layout, and has to come before RunImports, which
    // reads the file written here.
    env.Prepare(*g);
    // The internal documents are not emptied by the import.
    session.ExecSQL(QStringLiteral("DELETE FROM \"%1\".LIntdokl").arg(l->dbS().EnsureAttached()));
    RunImports(state, session, env.Install(), admin::kModuleUC);
    // Counts the journal itself, not the documents, because every source row must give one journal
    // row whatever its agenda.
    db::TStmt st(session, QStringLiteral("SELECT count(*) FROM %1").arg(c->taDenik().QualifiedName()));
    if (!st.Step() || st.Int64(0) != env.Rows())
        state.SkipWithError("the journal differs from the source");
    state.counters["rows"] = env.Rows();
    data::ClearImportLog();
}

void BM_ImportDenikRaw(benchmark::State& state)
{
    TDenikEnvironment& env = Environment();
    {
        // Session and module end with this block, before the firm's file is opened directly.
        db::TSession session(env.Run() + "/main-raw.sqlite");
        auto g = data::CreateDataModule<data::TdmG>(session);
        g->OpenImportCatalog();
        env.Prepare(*g);
    }
    // The single-entry module's journal lives in its own file, attached as "c".
    sqlite3* dbh = OpenFirmFile(env.Firm(), QStringLiteral("CDATA/S"));
    auto prepare = [dbh](const char* sql) { return Prepare(dbh, sql); };
    // ?1 Doklad ?2 DoklRada ?3 DoklCislo ?4 Datum ?5 VarSym ?6 Text ?7 Druh ?8 Firma ?9 Celkem ?10 SmerPlatby
    // ?11 Sloupec ?12 DatumDPH ?13 TypDPH ?14 ZaklDPHz ?15 DPHz ?16 Klic ?17 Agenda ?18 FirmaNazev
    // ?19 FirmaUlice ?20 FirmaMisto ?21 FirmaPSC
    sqlite3_stmt* journal = prepare(
        "INSERT INTO c.Cdenik(Doklad, DoklRada, DoklCislo, Datum, VarSym, Text, Druh, Firma, Celkem, SmerPlatby, Sloupec,"
        " DatumDPH, TypDPH, ZaklDPHz, DPHz, Klic, Agenda) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
        " ?14, ?15, ?16, ?17)");
    // ?9 fills both amount columns, with both rate columns set to 1. Parameters 18 to 21, the
    // address texts, occur in this statement alone.
    sqlite3_stmt* cash = prepare(
        "INSERT INTO LPokl(Doklad, DoklRada, DoklCislo, Datum, VarSym, Text, Druh, Firma, Castka, CastkaVlastni,"
        " SmerPlatby, Sloupec, DatumDPH, TypDPH, ZaklDPHz, DPHz, Kurz, KurzMn, ZpusobUctovani, Uctovano, SlozenyDokl,"
        " FirmaNazev, FirmaUlice, FirmaMisto, FirmaPSC) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10, ?11, ?12, ?13,"
        " ?14, ?15, 1, 1, 'A', 'A', 0, ?18, ?19, ?20, ?21)");
    sqlite3_stmt* internal = prepare(
        "INSERT INTO LIntdokl(Doklad, DoklRada, DoklCislo, Datum, VarSym, Text, Druh, Firma, Castka, SmerPlatby, Sloupec,"
        " DatumDPH, TypDPH, ZaklDPHz, DPHz, Kurz, KurzMn, ZpusobUctovani, Uctovano) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7,"
        " ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, 1, 1, 'A', 'A')");
    // Takes only the first four parameters and is bound separately from the others, once for each
    // statement.
    sqlite3_stmt* statement = prepare(
        "INSERT INTO LBanka(Doklad, DoklRada, DoklCislo, Datum, ZaznamPS, Kurz, KurzMn) VALUES (?1, ?2, ?3, ?4, 0, 1, 1)");
    // An item has no document text of its own: series and number, ?2 and ?3, tie it to the header
    // in LBanka, and ?16 tells the items apart.
    sqlite3_stmt* item = prepare(
        "INSERT INTO LBankap(DoklRada, DoklCislo, Klic, VarSym, Text, Druh, Firma, Castka, SmerPlatby, Sloupec,"
        " ZpusobUctovani, Uctovano) VALUES (?2, ?3, ?16, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 'A', 'A')");

    // The values of the code lists, once.
    std::vector<QByteArray> series[3], kinds, firms, names;
    // All texts are turned into UTF-8 ahead of the timed loop, so that the loop does little beyond
    // binding and inserting.
    for (int a = 0; a < 3; ++a)
        for (const QString& s : env.series_[a])
            series[a].push_back(Utf8(s));
    for (int k = 0; k < kKinds; ++k)
        kinds.push_back(Utf8(TDenikEnvironment::KindCode(k)));
    for (int f = 0; f < kAddresses; ++f) {
        firms.push_back(Utf8(TDenikEnvironment::FirmCode(f)));
        names.push_back(Utf8(QStringLiteral("Firma %1 s.r.o.").arg(TDenikEnvironment::FirmCode(f))));
    }
    const QByteArray text = Utf8(QStringLiteral("Řádek deníku")), street = Utf8(QStringLiteral("Dlouhá 5")),
                     town = "Brno", zip = "60200", agendaP = "P", agendaB = "B", agendaID = "ID";
    // SQLITE_STATIC skips the copy, which is valid only because the bound buffers, in the
    // environment and in the lists above, outlive the statements' use and are not altered
    // meanwhile.
    const auto bindText = [](sqlite3_stmt* st, int i, const QByteArray& b) {
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
    };
    // Anything but SQLITE_DONE ends in Fail, so a refused row cannot make the floor look faster.
    // The reset keeps the bindings but lets the statement run again.
    const auto step = [dbh](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            Fail(QString::fromUtf8(sqlite3_errmsg(dbh)));
        sqlite3_reset(st);
    };
    for (auto _ : state) {
        // Clears the five tables that the loop fills, inside the same transaction and the same
        // measured time.
        sqlite3_exec(dbh, "BEGIN; DELETE FROM c.Cdenik; DELETE FROM LPokl; DELETE FROM LIntdokl; DELETE FROM LBanka;"
                          " DELETE FROM LBankap;",
                     nullptr, nullptr, nullptr);
        for (const TRow& r : env.rowsOf_) {
            // The parity test matches Column(), so the direction "P" goes with column "10" and "V"
            // with "15".
            const bool income = r.Kind % 2 == 0;
            // Each journal row has one document row beside it, in the table of its agenda; bank
            // rows go in as items.
            sqlite3_stmt* document = r.Agenda == kCash ? cash : r.Agenda == kBank ? item : internal;
            // Both statements share one numbering, so the same code binds either. A number beyond
            // a statement's last parameter, such as 17 for the internal document, is refused by
            // SQLite with no effect on the insert, and the result is not looked at.
            for (sqlite3_stmt* st : {journal, document}) {
                bindText(st, 1, r.Doklad);
                bindText(st, 2, series[r.Agenda][r.Series]);
                bindText(st, 3, r.Cislo);
                bindText(st, 4, env.dates_[r.Day]);
                bindText(st, 5, r.VarSym);
                bindText(st, 6, text);
                bindText(st, 7, kinds[r.Kind]);
                bindText(st, 8, firms[r.Firm]);
                sqlite3_bind_double(st, 9, double(r.Celkem) / 100);
                sqlite3_bind_text(st, 10, income ? "P" : "V", 1, SQLITE_STATIC);
                sqlite3_bind_text(st, 11, TDenikEnvironment::Column(r.Kind), 2, SQLITE_STATIC);
                if (r.Vat) {
                    bindText(st, 12, env.dates_[r.Day]);
                    sqlite3_bind_text(st, 13, income ? "U" : "P", 1, SQLITE_STATIC);
                    sqlite3_bind_double(st, 14, 100);
                    // The base is 100 throughout, so the tax is the total less 100: row 20 gives
                    // 121.20 and 21.20.
                    sqlite3_bind_double(st, 15, double(r.Celkem - 10000) / 100);
                } else {
                    // Bindings survive the reset, so rows without VAT must overwrite these four,
                    // or they would store the values of an earlier row.
                    sqlite3_bind_text(st, 12, "", 0, SQLITE_STATIC);
                    sqlite3_bind_text(st, 13, "", 0, SQLITE_STATIC);
                    sqlite3_bind_double(st, 14, 0);
                    sqlite3_bind_double(st, 15, 0);
                }
                sqlite3_bind_int64(st, 16, r.Klic);
                bindText(st, 17, r.Agenda == kCash ? agendaP : r.Agenda == kBank ? agendaB : agendaID);
                if (st == cash) {
                    bindText(st, 18, names[r.Firm]);
                    bindText(st, 19, street);
                    bindText(st, 20, town);
                    bindText(st, 21, zip);
                }
            }
            // Written once for each statement, ahead of its first item. A full run gives 20,000
            // headers for 300,000 items.
            if (r.Agenda == kBank && r.FirstOfStatement) {
                bindText(statement, 1, r.Doklad);
                bindText(statement, 2, series[kBank][r.Series]);
                bindText(statement, 3, r.Cislo);
                bindText(statement, 4, env.dates_[r.Day]);
                step(statement);
            }
            step(document);
            step(journal);
        }
        sqlite3_exec(dbh, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["rows"] = env.Rows();
    // Finalized before the connection is closed, since sqlite3_close_v2 puts off the real closing
    // while statements remain.
    for (sqlite3_stmt* st : {journal, cash, internal, statement, item})
        sqlite3_finalize(st);
    sqlite3_close_v2(dbh);
}

} // namespace

namespace orbela {

// Lies outside the unnamed namespace because main, in BenchImport.cpp, calls it. The row count is
// stored first; the environment reads it when one of the two benchmarks first runs.
void RegisterDenikBenchmarks(int rows)
{
    gRows = rows;
    benchmark::RegisterBenchmark("BM_ImportDenik/orbela", BM_ImportDenikOrbela)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("BM_ImportDenik/raw", BM_ImportDenikRaw)->Unit(benchmark::kSecond)->Iterations(1);
}

} // namespace orbela
