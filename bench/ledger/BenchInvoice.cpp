// Invoice item benchmarks, on a single-entry firm whose item table holds
// 1,000 ("small") or 1,000,000 ("large") items, 20 to an invoice:
//
//   BM_InvoiceItemSave   an item of an invoice of 20 items edited and saved
//                        through the invoice window's cursors and rules: its
//                        checks, the invoice's VAT recapitulation from its
//                        stored items and the invoice's save, in one
//                        transaction
//
// beside its /raw: hand-written SQLite doing the same writes in one
// transaction (the item row, the invoice's 20 items read back and its sums
// written). The figure to read: large/small (at most 1.5: nothing the save
// does grows with the table).
//
// synchronous=OFF on both sides. The firms are generated once per run
// (outside the timing), copied for every benchmark and removed at the end.

#include "BenchFirms.h"

#include "data/schema/Schema.h"
#include "ledger/rules/InvoiceRules.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QHash>

#include <cstdio>
#include <memory>

using namespace orbela;

namespace {

// Table sizes divide by this: 1,000 items make 50 invoices and 1,000,000 make 50,000. The header
// insert in Fill writes the count 20 and the sums of twenty items as literals, so a change here
// must be carried into that statement too.
constexpr int kItemsPerInvoice = 20;

QString Cislo(int invoice)
{
    // Padding to seven digits makes text order follow number order: 49 becomes "0000049". Fill and
    // Target both go through here, so the number looked up has the form of the one stored.
    return QString::number(invoice).rightJustified(7, QLatin1Char('0'));
}

// Owns the run's data root and the two generated firms. The benchmarks write only into copies, so
// each of them starts from the same unchanged template.
class TInvoiceEnvironment {
public:
    TInvoiceEnvironment()
    {
        // The VAT rates of the program's data, valid for every invoice.
        {
            // The inner block closes this connection before the firms are made. The letters Z and
            // S are those the items carry, and the rates 21 and 12 are repeated as factors in the
            // raw benchmark.
            db::TSession s(root_.Run() + "/build-gl.sqlite");
            db::TDatabase gl(s, "G", QDir(data::DataPrgDir()).filePath(schema::Group(schema::TableGroup::GL).RelativeFolder()));
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Gdph(DatumDPH, SazbaDPHz, SazbaDPHs, ZkrDPHz, ZkrDPHs, ZkrDPH0)"
                                     " VALUES('2020-01-01', 21, 12, 'Z', 'S', 'N')")
                          .arg(gl.EnsureAttached()));
        }
        for (const auto& [firm, items] : {std::pair{"SMALL", 1000}, std::pair{"LARGE", 1000000}}) {
            const QString firmRoot = root_.NewFirm(QString::fromLatin1(firm));
            Fill(firmRoot, items / kItemsPerInvoice);
            templates_[QString::fromLatin1(firm)] = firmRoot;
        }
    }
    // The name must be one of the two keys filled by the constructor, "SMALL" or "LARGE". The
    // caller gives the copy back through Remove.
    QString Copy(const QString& firm) { return root_.Copy(templates_.value(firm)); }
    void Remove(const QString& copy) const { root_.Remove(copy); }
    const bench::TBenchRoot& Root() const { return root_; }

private:
    void Fill(const QString& firmRoot, int invoices)
    {
        db::TSession s(root_.Run() + "/build-invoices.sqlite");
        db::TDatabase l(s, "L", firmRoot + "/LDATA/S");
        const QString ls = l.EnsureAttached();
        // Set before BEGIN because SQLite refuses to change the synchronous level inside a
        // transaction.
        s.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(ls));
        // One transaction spans all the inserts; otherwise each of up to a million item rows would
        // be committed by itself.
        s.ExecSQL("BEGIN");
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".LFirma(Nazev, TypOrganizace, Mena, PlatDPH, ZaokCelkem) "
                                 "VALUES('Firma', 'J', 'CZK', 1, -2)")
                      .arg(ls));
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Lmeny(Mena, Nazev, Kurz, Mnozstvi) VALUES('CZK', 'Koruna', 1, 1)")
                      .arg(ls));
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Ldruhy(Druh, Nazev, SmerPlatby, TypDPH, Obrat) "
                                 "VALUES('NA', 'Nákup', 'V', 'TU', 0)")
                      .arg(ls));
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Lsdph(TypDPH, Nazev, Plneni) VALUES('TU', 'Tuzemsko', 'A')").arg(ls));
        // The series' next number is the first one not generated: with 50 invoices the last is
        // "0000049" and PristiCislo becomes "0000050".
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, TypDokladu, PS, "
                                 "Prijem, Vydej) VALUES('pf', 'Přijaté', 'PF', ?, 'CZK', 'F', 0, 0, 0)")
                      .arg(ls),
                  {Cislo(invoices)});
        // ?1 stands in two places but is bound once, giving for example '0000049' and 'pf0000049'.
        // The literal sums fit the items below: ten Z items of 10 give 100 and VAT 21, ten S items
        // give 100 and VAT 12, together 233.
        db::TStmt header(s, QStringLiteral("INSERT INTO \"%1\".Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, TypDokladu, "
                                           "SmerPlatby, Pohledavka, Datum, DatumDPH, Druh, TypDPH, Mena, Kurz, KurzMn, "
                                           "BaUcet, PocetPolozek, ZaklDPHz, DPHz, ZaklDPHs, DPHs, BezDane, Celkem, "
                                           "CelkemVlastni, Zalohy, ZalohyVlastni, Uhrazeno, UhrazVlastni) "
                                           "VALUES('pf', ?1, 'pf' || ?1, 'PF', 'F', 'V', 0, '2026-03-01', "
                                           "'2026-03-01', 'NA', 'TU', 'CZK', 1, 1, '1234567899', 20, 100, 21, 100, "
                                           "12, 0, 233, 233, 0, 0, 0, 0)")
                                .arg(ls));
        db::TStmt item(s, QStringLiteral("INSERT INTO \"%1\".Lpzp(DoklSRada, DoklSCislo, Klic, Sklad, Text, Mnozstvi, "
                                         "ZaklJednVJedn, JednCena, ZkrDPH, Zaloha) VALUES('pf', ?, ?, '00000', "
                                         "'Položka', 1, 1, 10, ?, 0)")
                              .arg(ls));
        // Counts on across invoices instead of starting again, so Klic is unique in the whole
        // firm: the second invoice begins at 21.
        int klic = 0;
        for (int i = 0; i < invoices; ++i) {
            header.Reset();
            header.BindAll({Cislo(i)});
            header.Run();
            for (int j = 0; j < kItemsPerInvoice; ++j) {
                item.Reset();
                // Even j gives Z and odd j gives S, so an invoice has ten items of each rate.
                item.BindAll({Cislo(i), ++klic, j % 2 ? QStringLiteral("S") : QStringLiteral("Z")});
                item.Run();
            }
        }
        s.ExecSQL("COMMIT");
    }

    bench::TBenchRoot root_{QStringLiteral("invoices")};
    QHash<QString, QString> templates_;
};

TInvoiceEnvironment& Environment()
{
    // Built at the first call and shared by all the benchmarks, always with both firms, even when
    // only the small one is run. Its destruction at program end removes the run's folder.
    static TInvoiceEnvironment env;
    return env;
}

// The invoice chosen by the user: the last one of the firm.
QString Target(const char* firm)
{
    // SMALL gives 1000 / 20 - 1 = 49, so "0000049"; LARGE gives "0049999". A name other than LARGE
    // counts as the small firm.
    return Cislo((QLatin1String(firm) == QLatin1String("LARGE") ? 1000000 : 1000) / kItemsPerInvoice - 1);
}

void BM_InvoiceItemSave(benchmark::State& state, const char* firm)
{
    const QString copy = Environment().Copy(QString::fromLatin1(firm));
    {
        // The inner block ends the cursors, the rules and the session before Remove deletes the
        // folder holding their database files.
        bench::TBenchModules program(Environment().Root(), copy);
        ledger::TdmL& dmL = *program.dmL;
        dmL.OpenTables();
        // The window's cursors as the received invoices window makes them.
        lib::TFTable header(program.session), items(program.session);
        for (lib::TFTable* t : {&header, &items}) {
            t->SetDatabase(&dmL.dbS());
            t->ConfirmUsrPost = t->ConfirmUsrDelete = false;
        }
        header.SetTableName("Lpz.DB");
        items.SetTableName("Lpzp.DB");
        db::TDataSource source(&header);
        // Ties the items to the header's current row by series and number, so locating an invoice
        // in the header is enough to show its items.
        items.SetMasterFields("DoklSRada;DoklSCislo");
        items.SetMasterSource(&source);
        ledger::TInvoice invoice(dmL, ledger::TInvoiceOptions::Prijate(), header, items);
        ledger::TRulesBinding bindH(dmL, header, ledger::InvoiceRules(dmL, invoice));
        ledger::TRulesBinding bindP(dmL, items, ledger::InvoiceItemRules(dmL, invoice));
        invoice.Rady().Locate("Rada", QStringLiteral("pf"));
        invoice.ShowRada();
        header.Open();
        items.Open();
        // The second test sees whether the items followed the header to the located invoice.
        if (!header.Locate("DoklSCislo", Target(firm)) || items.IsEmpty()) {
            state.SkipWithError("the invoice is not there");
            return;
        }
        items.First();
        int i = 0;
        auto save = [&] {
            items.Edit();
            // The price runs 11 to 16, then 10, then 11 again, so two successive saves never write
            // the same value and every Post has a real change.
            items.FieldByName("JednCena").SetAsFloat(10 + (++i % 7));
            items.Post();
        };
        // Ten saves before the timed loop keep first-use costs out of the figure.
        for (int w = 0; w < 10; ++w)
            save();
        for (auto _ : state)
            save();
        if (header.FieldByName("PocetPolozek").AsInteger() != kItemsPerInvoice)
            state.SkipWithError("the invoice lost its items");
        items.Close();
        header.Close();
    }
    Environment().Remove(copy);
}

// The same writes by hand: the item row, the invoice's items read back, its
// sums written, in one transaction.
void BM_InvoiceItemSave_raw(benchmark::State& state, const char* firm)
{
    const QString copy = Environment().Copy(QString::fromLatin1(firm));
    sqlite3* db = nullptr;
    sqlite3_open_v2((copy + "/LDATA/S/" + db::kFolderFileName).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Registered before any statement is prepared, since SQLite looks up a collation by name on
    // the connection when a statement needs it.
    db::RegisterCzechCollations(db);
    sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "BenchInvoice raw: %s: %s\n", sqlite3_errmsg(db), sql);
        return st;
    };
    sqlite3_stmt* item = prepare("UPDATE Lpzp SET JednCena = ?1 WHERE _rid = ?2");
    sqlite3_stmt* read = prepare("SELECT Mnozstvi, JednCena, ZkrDPH, Zaloha FROM Lpzp WHERE DoklSRada = 'pf' AND "
                                 "DoklSCislo = ?1 ORDER BY _rid");
    // ?5 fills both totals, which are equal because the invoices are in CZK at a rate of 1.
    sqlite3_stmt* sums = prepare("UPDATE Lpz SET ZaklDPHz = ?1, DPHz = ?2, ZaklDPHs = ?3, DPHs = ?4, Celkem = ?5, "
                                 "CelkemVlastni = ?5, PocetPolozek = ?6 WHERE DoklSRada = 'pf' AND DoklSCislo = ?7");
    const QByteArray cislo = Target(firm).toUtf8();
    sqlite3_stmt* first = prepare("SELECT min(_rid) FROM Lpzp WHERE DoklSRada = 'pf' AND DoklSCislo = ?1");
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so cislo has to outlive the
    // bindings; it is declared outside save for that reason.
    sqlite3_bind_text(first, 1, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
    sqlite3_step(first);
    const sqlite3_int64 rid = sqlite3_column_int64(first, 0);
    // The value is read before this reset, which ends the SELECT so that it holds no read
    // transaction during the saves.
    sqlite3_reset(first);
    int i = 0;
    auto save = [&] {
        // Outside a transaction a SAVEPOINT opens one, and the RELEASE of this outermost savepoint
        // commits it, so each save is one commit.
        sqlite3_exec(db, "SAVEPOINT s", nullptr, nullptr, nullptr);
        sqlite3_bind_double(item, 1, 10 + (++i % 7));
        sqlite3_bind_int64(item, 2, rid);
        sqlite3_step(item);
        sqlite3_reset(item);
        long double z = 0, s = 0;
        int count = 0;
        sqlite3_bind_text(read, 1, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
        while (sqlite3_step(read) == SQLITE_ROW) {
            ++count;
            // An item not marked Z counts towards the S base. With a Z item raised to 11, z is 101
            // and s is 100; the VAT is then 21.21 and 12, and the total 234.21.
            const long double c = static_cast<long double>(sqlite3_column_double(read, 0)) * sqlite3_column_double(read, 1);
            (reinterpret_cast<const char*>(sqlite3_column_text(read, 2)))[0] == 'Z' ? z += c : s += c;
        }
        sqlite3_reset(read);
        const double dz = double(z * 0.21L), ds = double(s * 0.12L);
        sqlite3_bind_double(sums, 1, double(z));
        sqlite3_bind_double(sums, 2, dz);
        sqlite3_bind_double(sums, 3, double(s));
        sqlite3_bind_double(sums, 4, ds);
        sqlite3_bind_double(sums, 5, double(z + s) + dz + ds);
        sqlite3_bind_int(sums, 6, count);
        sqlite3_bind_text(sums, 7, cislo.constData(), int(cislo.size()), SQLITE_STATIC);
        sqlite3_step(sums);
        sqlite3_reset(sums);
        sqlite3_exec(db, "RELEASE s", nullptr, nullptr, nullptr);
    };
    for (int w = 0; w < 10; ++w)
        save();
    for (auto _ : state)
        save();
    // Finalized before the close because sqlite3_close_v2 would otherwise keep the connection
    // alive until its last statement is gone, with the copy about to be deleted.
    for (sqlite3_stmt* st : {item, read, sums, first})
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
    Environment().Remove(copy);
}

// A fixed count gives both sizes and both sides the same number of timed saves, and spares the
// library's trial runs to find a count, each of which would copy the firm again.
constexpr int kSaves = 200;
BENCHMARK_CAPTURE(BM_InvoiceItemSave, small, "SMALL")->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_InvoiceItemSave, large, "LARGE")->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_InvoiceItemSave_raw, small, "SMALL")->Unit(benchmark::kMicrosecond)->Iterations(kSaves);
BENCHMARK_CAPTURE(BM_InvoiceItemSave_raw, large, "LARGE")->Unit(benchmark::kMicrosecond)->Iterations(kSaves);

} // namespace
