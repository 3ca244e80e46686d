// Opening an agenda window of the firm's books: create, show, first paint
// with the status bar filled, close. BM_OpenWindow/<class>/small|large, each
// beside /raw: the same first screen read by hand-written SQLite.
//
// The firm keeps single-entry books with the series b, d, p and pa; its
// journal has 1,000 (small) or 1,000,000 (large) rows spread evenly over the
// series, its cash book 1,000 or 200,000 documents over p and pa, and the
// firm's message table 1,000 or 200,000 messages of the journal's rows, a few
// per row. The journal window opens on its first series ("b"), the cash book
// on its first ("p") with the balance in its status bar; the messages window
// in its mode for the current record, beside the journal window standing on
// a row that has messages. The receivables and payables hold 1,000 or
// 200,000 rows over the series c and z (the window opens on c, its first
// series before the invoices' f), the internal documents 1,000 or 200,000
// documents of the series d.
//
// The bank statements window opens on the series "b" of 1,000 or 100,000
// statements of two items each, with its balance; the payment orders window
// on the series "pp" of as many orders of two items each.
//
// The received and the issued invoices: 500 (small) or 100,000 (large) of
// each, of the series pf and vs, five items each, beside the receivables in
// the same table; each window opens on its one series with the first
// invoice's items. The price list holds 1,000 or 200,000 items of the one
// warehouse, each with a price of its own price type.
//
// BM_ImportGpc/orbela: a statement file of 10,000 items imported into "b" of
// the large firm through the program's import (read, checked, written in one
// transaction, the statement saved through its rules), beside /raw: the same
// file read by the same reader and the same rows, sums and series totals
// written by hand-written SQLite in one transaction.
//
// BM_CashBookWindowSave/small|large: a receipt paying a receivable inserted
// and saved through the shown cash book (its grid, status bar and balance
// live), to be read beside BM_CashSave (bench/pokladna), the same save made
// without a window.

#include "WindowBench.h"
#include "ledger/BenchFirms.h"
#include "shell/LoggedIn.h"

#include "agendas/AboStatement.h"
#include "agendas/BankImport.h"
#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmLBanka.h"
#include "agendas/ui/TfmLCenik.h"
#include "agendas/ui/TfmLIntDokl.h"
#include "agendas/ui/TfmLPZ.h"
#include "agendas/ui/TfmLPokladna.h"
#include "agendas/ui/TfmLPrevPrik.h"
#include "agendas/ui/TfmLPrijateDokl.h"
#include "agendas/ui/TfmLVydaneDokl.h"
#include "agendas/ui/TfmLsysMsg.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/BookmarkText.h"
#include "shell/forms/AgendaRules.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/user/User.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>

using namespace orbela;

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 1000000;
constexpr int kLargeMessages = 200000;
constexpr int kLargeCash = 200000;
constexpr int kLargeBank = 100000;
constexpr int kImportItems = 10000;
constexpr int kLargeInvoices = 100000; // of each agenda
constexpr int kInvoiceItems = 5;
constexpr int kLargeCenik = 200000;
const char* const kSeries[] = {"b", "d", "p", "pa"};

QString Stored(db::TTable& t)
{
    return ledger::StoredTableName(t);
}

// One firm of the size, its modules, and an MDI area the windows open in.
struct TFirm {
    explicit TFirm(int rows)
        : root(QStringLiteral("agendas-%1").arg(rows)), folder(root.NewFirm(QStringLiteral("ALFA"))),
          modules(root, folder)
    {
        db::TSession& s = modules.session;
        auto exec = [&](const QString& sql) { s.ExecSQL(sql); };
        // The firm's own settings and code lists, whatever its template brought.
        for (lib::TFTable* t : {&modules.dmL->taFirma(), &modules.dmL->taSloupce(), &modules.dmL->taDruhy(),
                                &modules.dmL->taDoklRady()})
            exec(QStringLiteral("DELETE FROM %1").arg(Stored(*t)));
        exec(QStringLiteral("INSERT INTO %1(Nazev, TypOrganizace, SledovaneObdobiOd, SledovaneObdobiDo, "
                            "ImplZpusobUctovani, Mena) VALUES ('Alfa', 'J', '2026-01-01', '2026-12-31', 'A', 'CZK')")
                 .arg(Stored(modules.dmL->taFirma())));
        exec(QStringLiteral("INSERT OR IGNORE INTO %1(Mena, Nazev, Kurz, Mnozstvi) VALUES ('CZK', 'Koruna', 1, 1)")
                 .arg(Stored(modules.dmL->taMeny())));
        exec(QStringLiteral("INSERT INTO %1(Sloupec, Nazev, Typ, Obrat, PS) VALUES ('PR', 'Příjmy', 'P', 0, 0)")
                 .arg(Stored(modules.dmL->taSloupce())));
        exec(QStringLiteral("INSERT INTO %1(Druh, Nazev, Sloupec, SmerPlatby, Obrat) VALUES ('TR', 'Tržby', 'PR', "
                            "'P', 0)")
                 .arg(Stored(modules.dmL->taDruhy())));
        // The cash documents' numbers and the journal's of the series p lie
        // below the next number of p.
        const int cash = rows == kSmall ? kSmall : kLargeCash;
        exec(QStringLiteral("INSERT INTO %1(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej) VALUES "
                            "('b', 'Banka', 'B', '0001', 'CZK', 0, 0, 0), ('d', 'Interní', 'ID', '0001', 'CZK', 0, 0, 0), "
                            "('p', 'Pokladna', 'P', '%2', 'CZK', 0, 0, 0), ('pa', 'Pokladna A', 'P', '0001', 'CZK', 0, 0, 0), "
                            "('f', 'Faktury', 'PF', '0002', 'CZK', 0, 0, 0), ('c', 'Pohledávky', 'PZ', '0001', 'CZK', 0, 0, 0), "
                            "('z', 'Závazky', 'PZ', '0001', 'CZK', 0, 0, 0)")
                 .arg(Stored(modules.dmL->taDoklRady()))
                 .arg(std::max(cash / 2, rows / 4) + 1, 7, 10, QLatin1Char('0')));
        // The bank statements of "b", two items each, their sums and the series' totals.
        const int statements = rows == kSmall ? kSmall : kLargeBank;
        lib::TFTable& banka = modules.dmL->taBanka();
        lib::TFTable& polozky = modules.dmL->taBankaP();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(statements) + QStringLiteral(") INSERT INTO ") + Stored(banka)
             + QStringLiteral("(DoklRada, DoklCislo, Doklad, Datum, Kurz, KurzMn, ZaznamPS, CelkemKredit, CelkemDebet, "
                              "PocetPolozek, Poznamka) SELECT 'b', printf('%07d', i), 'b' || printf('%07d', i), "
                              "'2026-03-01', 1, 1, 0, 100, 40, 2, 'Výpis ' || i FROM n"));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(statements * 2) + QStringLiteral(") INSERT INTO ") + Stored(polozky)
             + QStringLiteral("(DoklRada, DoklCislo, Klic, Druh, SmerPlatby, Sloupec, Castka, CastkaVlastni, "
                              "ZpusobUctovani, Uctovano, Text) SELECT 'b', printf('%07d', i / 2), i, 'TR', "
                              "CASE i % 2 WHEN 0 THEN 'P' ELSE 'V' END, 'PR', CASE i % 2 WHEN 0 THEN 100 ELSE 40 END, "
                              "CASE i % 2 WHEN 0 THEN 100 ELSE 40 END, 'N', 'N', 'Položka ' || i FROM n"));
        // The payment orders of "pp", as many as the statements, two items each.
        lib::TFTable& prikazy = modules.dmL->taPrevPrik();
        lib::TFTable& prikazyP = modules.dmL->taPrevPrikP();
        exec(QStringLiteral("INSERT INTO %1(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej) VALUES "
                            "('pp', 'Příkazy', 'PP', '%2', 'CZK', 0, 0, 0)")
                 .arg(Stored(modules.dmL->taDoklRady()))
                 .arg(statements, 7, 10, QLatin1Char('0')));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(statements) + QStringLiteral(") INSERT INTO ") + Stored(prikazy)
             + QStringLiteral("(DoklRada, DoklCislo, Doklad, Datum, DatumSpl, NazevUctu, BaUcet, KodBanky, Mena, Celkem, "
                              "PocetPolozek, KonSym, ProVnitPotreby) SELECT 'pp', printf('%07d', i), 'pp' || "
                              "printf('%07d', i), '2026-03-01', '2026-03-15', 'A', '2000145399', '0800', 'CZK', 140, 2, "
                              "'0308', 'Příkaz ' || i FROM n"));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(statements * 2) + QStringLiteral(") INSERT INTO ") + Stored(prikazyP)
             + QStringLiteral("(DoklRada, DoklCislo, Klic, BaUcet, KodBanky, Castka, VarSym, KonSym) SELECT 'pp', "
                              "printf('%07d', i / 2), i, '1234567899', '0100', CASE i % 2 WHEN 0 THEN 100 ELSE 40 END, "
                              "i, '0308' FROM n"));
        exec(QStringLiteral("UPDATE %1 SET PristiCislo = '%2', Prijem = %3, Vydej = %4 WHERE Rada = 'b'")
                 .arg(Stored(modules.dmL->taDoklRady()))
                 .arg(statements, 7, 10, QLatin1Char('0'))
                 .arg(statements * 100)
                 .arg(statements * 40));
        exec(QStringLiteral("DELETE FROM %1").arg(Stored(modules.dmL->taPZ())));
        exec(QStringLiteral("INSERT INTO %1(DoklSRada, DoklSCislo, DokladS, Text, Druh, SmerPlatby, Mena, Celkem, "
                            "Uhrazeno, UhrazVlastni) VALUES ('f', '0001', 'f0001', 'Pohledávka', 'TR', 'P', 'CZK', 1e9, "
                            "0, 0)")
                 .arg(Stored(modules.dmL->taPZ())));
        lib::TFTable& pokl = modules.dmL->taPokladna();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(cash) + QStringLiteral(") INSERT INTO ") + Stored(pokl)
             + QStringLiteral("(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, Sloupec, Castka, ZpusobUctovani, "
                              "Uctovano, Text) SELECT CASE i % 2 WHEN 0 THEN 'p' ELSE 'pa' END, printf('%07d', i / 2), "
                              "'', '2026-03-01', 'TR', 'P', 'PR', i % 1000, 'A', 'A', 'Doklad ' || i FROM n"));
        exec(QStringLiteral("UPDATE %1 SET Doklad = DoklRada || DoklCislo").arg(Stored(pokl)));
        // Receivables and payables over c and z, internal documents of d.
        lib::TFTable& pz = modules.dmL->taPZ();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(cash) + QStringLiteral(") INSERT INTO ") + Stored(pz)
             + QStringLiteral("(DoklSRada, DoklSCislo, DokladS, Agenda, Datum, DatumSpl, Druh, SmerPlatby, Text, Mena, "
                              "Celkem, CelkemVlastni, Uhrazeno, UhrazVlastni, ZpusobUctovani) SELECT CASE i % 2 WHEN 0 "
                              "THEN 'c' ELSE 'z' END, printf('%07d', i / 2), '', 'PZ', '2026-03-01', '2026-03-15', "
                              "'TR', 'P', 'Pohledávka ' || i, 'CZK', i % 1000, i % 1000, 0, 0, 'A' FROM n"));
        exec(QStringLiteral("UPDATE %1 SET DokladS = DoklSRada || DoklSCislo WHERE DokladS = ''").arg(Stored(pz)));
        // Received and issued invoices of pf and vs with their items.
        const int invoices = rows == kSmall ? kSmall / 2 : kLargeInvoices;
        lib::TFTable& pzp = modules.dmL->taPZP();
        exec(QStringLiteral("INSERT INTO %1(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu) "
                            "VALUES ('pf', 'Přijaté', 'PF', '%2', 'CZK', 0, 0, 0, 'F'), "
                            "('vs', 'Vystavené', 'VF', '%2', 'CZK', 0, 0, 0, 'F')")
                 .arg(Stored(modules.dmL->taDoklRady()))
                 .arg(invoices, 7, 10, QLatin1Char('0')));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(invoices * 2) + QStringLiteral(") INSERT INTO ") + Stored(pz)
             + QStringLiteral("(DoklSRada, DoklSCislo, DokladS, Agenda, TypDokladu, Datum, DatumSpl, DatumDPH, Druh, "
                              "SmerPlatby, Text, Mena, Kurz, KurzMn, ZaklDPHz, DPHz, Celkem, CelkemVlastni, Uhrazeno, "
                              "UhrazVlastni, PocetPolozek, ZpusobUctovani) SELECT CASE i % 2 WHEN 0 THEN 'pf' ELSE 'vs' "
                              "END, printf('%07d', i / 2), '', CASE i % 2 WHEN 0 THEN 'PF' ELSE 'VF' END, 'F', "
                              "'2026-03-01', '2026-03-15', '2026-03-01', 'TR', CASE i % 2 WHEN 0 THEN 'V' ELSE 'P' END, "
                              "'Faktura ' || i, 'CZK', 1, 1, 50, 10.5, 60.5, 60.5, 0, 0, 5, 'A' FROM n"));
        exec(QStringLiteral("UPDATE %1 SET DokladS = DoklSRada || DoklSCislo WHERE DokladS = ''").arg(Stored(pz)));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(invoices * 2 * kInvoiceItems) + QStringLiteral(") INSERT INTO ") + Stored(pzp)
             + QStringLiteral("(DoklSRada, DoklSCislo, Klic, Sklad, PolozkaSkladu, Text, Mnozstvi, Jednotka, "
                              "ZaklJednVJedn, JednCena, ZkrDPH) SELECT CASE (i / 5) % 2 WHEN 0 THEN 'pf' ELSE 'vs' END, "
                              "printf('%07d', i / 10), i, '00000', '', 'Položka ' || i, 1, 'ks', 1, 10, 'Z' FROM n"));
        // The price list of the one warehouse, a price of each item.
        const int cenik = rows == kSmall ? kSmall : kLargeCenik;
        lib::TFTable& cenikT = modules.dmL->taCenik();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(cenik) + QStringLiteral(") INSERT INTO ") + Stored(cenikT)
             + QStringLiteral("(Sklad, PolozkaSkladu, Nazev, Jednotka, SazbaDPHp, ProdejniCena, NakupniCena) SELECT "
                              "'00000', printf('P%07d', i), 'Zboží ' || i, 'ks', 'Z', 10 + i % 100, 8 FROM n"));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(cenik) + QStringLiteral(") INSERT INTO ") + Stored(modules.dmL->taCenikC())
             + QStringLiteral("(Sklad, PolozkaSkladu, TypCeny, Cena) SELECT '00000', printf('P%07d', i), 'VO', "
                              "9 + i % 100 FROM n"));
        lib::TFTable& intDokl = modules.dmL->taIntDokl();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(cash) + QStringLiteral(") INSERT INTO ") + Stored(intDokl)
             + QStringLiteral("(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, Sloupec, Castka, ZpusobUctovani, "
                              "Uctovano, Text) SELECT 'd', printf('%07d', i), 'd' || printf('%07d', i), '2026-03-01', "
                              "'TR', 'P', 'PR', i % 1000, 'A', 'N', 'Doklad ' || i FROM n"));
        // Rows spread evenly over the series: row i of series i % 4.
        lib::TFTable& denik = modules.dmC->taDenik();
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(rows) + QStringLiteral(") INSERT INTO ") + Stored(denik)
             + QStringLiteral("(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, Druh, SmerPlatby, Sloupec, Celkem, "
                              "Text) SELECT CASE i % 4 WHEN 0 THEN 'b' WHEN 1 THEN 'd' WHEN 2 THEN 'p' ELSE 'pa' END, "
                              "printf('%07d', i / 4), 0, '', '2026-03-01', 'P', 'TR', 'P', 'PR', i % 1000, "
                              "'Řádek ' || i FROM n"));
        exec(QStringLiteral("UPDATE %1 SET Doklad = DoklRada || DoklCislo").arg(Stored(denik)));
        // Messages of the journal's rows, three per row of the first rows, as a
        // check outside any window stores them (no window class): no window's
        // close deletes them, so every run of the messages window lists them,
        // whichever windows were opened and closed before it.
        const int messages = rows == kSmall ? kSmall : kLargeMessages;
        lib::TFTable& msg = modules.sys->taMsg();
        // (Put together without arg(): the printf patterns hold "%0…".)
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
             + QString::number(messages) + QStringLiteral(") INSERT INTO ") + Stored(msg)
             + QStringLiteral("(FormClass, Bookmark, Kod, Zmeneno, FormCaption, Typ, Text, TableName, FieldName, "
                              "Valid) SELECT '', '', 'W' || printf('%03d', i % 3), "
                              "printf('2026-03-01 10:%02d:%02d.%03d', (i / 60000) % 60, (i / 1000) % 60, i % 1000), "
                              "'Peněžní deník', i % 3, 'Hlášení ' || i, '")
             + data::TableFileName(denik) + QStringLiteral("', 'Celkem', 1 FROM n"));
        // The bookmark text of the journal row the message belongs to.
        {
            db::TStmt rid(s, QStringLiteral("SELECT min(_rid) FROM %1").arg(Stored(denik)));
            rid.Step();
            const qint64 first = rid.Int64(0);
            db::TStmt st(s, QStringLiteral("SELECT _rid FROM %1").arg(Stored(msg)));
            std::vector<qint64> ids;
            while (st.Step())
                ids.push_back(st.Int64(0));
            modules.sys->dbL().StartTransaction();
            for (size_t i = 0; i < ids.size(); ++i)
                s.ExecSQL(QStringLiteral("UPDATE %1 SET Bookmark = ? WHERE _rid = ?").arg(Stored(msg)),
                          {lib::BookmarkToText(QByteArray::number(first + qint64(i / 3) * 4)), ids[i]});
            modules.sys->dbL().Commit();
        }
        // The dictionary shows every field of both tables.
        lib::TFTable& fields = modules.dmG->Table(QStringLiteral("taFields"));
        for (lib::TFTable* t : {&denik, &msg, &pokl, &pz, &intDokl, &banka, &polozky, &prikazy, &prikazyP, &cenikT,
                                &modules.dmL->taCenikC()})
            for (int i = 0; i < t->FieldCount(); ++i)
                s.ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) "
                                         "VALUES (?, ?, '', ?, 1)")
                              .arg(Stored(fields)),
                          {data::TableFileName(*t), t->Fields(i).FieldName(), t->Fields(i).FieldName()});
        // The invoices' items, a detail the module keeps closed, by the schema.
        if (const schema::TableDef* def = schema::FindTable(schema::TableGroup::LS, std::string_view("Lpzp.DB")))
            for (const schema::FieldDef& fd : def->fields) {
                const QString name = QString::fromLatin1(fd.name.data(), qsizetype(fd.name.size()));
                s.ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) "
                                         "VALUES ('Lpzp.DB', ?, '', ?, 1)")
                              .arg(Stored(fields)),
                          {name, name});
            }
        for (lib::TFTable* t : {&fields, &modules.dmL->taFirma(), &modules.dmL->taDoklRady(), &modules.dmL->taDruhy(),
                                &modules.dmL->taSloupce(), &modules.dmL->taMeny(), &pz, &pokl, &intDokl, &denik,
                                &msg, &banka, &polozky, &prikazy, &prikazyP, &cenikT, &modules.dmL->taCenikC()})
            t->Refresh();
        modules.dmL->FirmChanged();
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
        area.resize(1000, 800);
        area.show();
        shell::SetMdiAreaForChildren(&area);
        QCoreApplication::processEvents();
    }
    ~TFirm()
    {
        shell::MsgSource() = {};
        shell::SetMdiAreaForChildren(nullptr);
    }

    bench::TBenchRoot root;
    QString folder;
    bench::TBenchModules modules;
    test::TLoggedIn loggedIn;
    QMdiArea area;
};

TFirm& Firm(int rows)
{
    return bench::OneFirm<TFirm>(rows);
}

using bench::OpenOnce;

void Journal(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmCDenik>();
    state.counters["rows"] = rows;
}

// The tree's series, the first screen of the first series and its count.
void JournalRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString denik = Stored(f.modules.dmC->taDenik());
    const QString series = Stored(f.modules.dmL->taDoklRady());
    for (auto _ : state) {
        int n = 0;
        db::TStmt tree(s, QStringLiteral("SELECT Rada, Nazev, Agenda FROM %1 ORDER BY Rada, _rid").arg(series));
        while (tree.Step())
            ++n;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE DoklRada = ? ORDER BY DoklRada, DoklCislo, "
                                         "Klic, _rid LIMIT 50")
                              .arg(denik));
        page.Bind(1, QStringLiteral("b"));
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE DoklRada = ?").arg(denik));
        count.Bind(1, QStringLiteral("b"));
        count.Step();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}

void CashBook(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLPokladna>();
    state.counters["documents"] = rows == kSmall ? kSmall : kLargeCash;
}

// The tree's cash series, the first screen of the first one, its count and
// its balance.
void CashBookRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString pokl = Stored(f.modules.dmL->taPokladna());
    const QString series = Stored(f.modules.dmL->taDoklRady());
    for (auto _ : state) {
        int n = 0;
        db::TStmt tree(s, QStringLiteral("SELECT Rada, Nazev, Agenda FROM %1 WHERE Agenda = 'P' ORDER BY Rada, _rid")
                              .arg(series));
        while (tree.Step())
            ++n;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE DoklRada = ? ORDER BY DoklRada, DoklCislo, "
                                         "_rid LIMIT 50")
                              .arg(pokl));
        page.Bind(1, QStringLiteral("p"));
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE DoklRada = ?").arg(pokl));
        count.Bind(1, QStringLiteral("p"));
        count.Step();
        db::TStmt balance(s, QStringLiteral("SELECT PS + Prijem - Vydej FROM %1 WHERE Rada = ?").arg(series));
        balance.Bind(1, QStringLiteral("p"));
        balance.Step();
        benchmark::DoNotOptimize(n + count.Int64(0) + balance.Column(0).toDouble());
    }
}

void Receivables(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLPZ>();
    state.counters["documents"] = rows == kSmall ? kSmall : kLargeCash;
}

void InternalDocuments(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLIntDokl>();
    state.counters["documents"] = rows == kSmall ? kSmall : kLargeCash;
}

// The tree of the window's agendas, the first screen of its first series and
// its count: the table's series field first in its order.
// more: what else the window reads of its first screen (the rows it read).
void DocumentsRaw(benchmark::State& state, TFirm& f, lib::TFTable& table, const QString& agendas, const QString& rada,
                  const QString& order, const std::function<int()>& more = nullptr)
{
    db::TSession& s = f.modules.session;
    const QString stored = Stored(table);
    const QString series = Stored(f.modules.dmL->taDoklRady());
    const QString key = order.section(QLatin1Char(','), 0, 0);
    for (auto _ : state) {
        int n = 0;
        db::TStmt tree(s, QStringLiteral("SELECT Rada, Nazev, Agenda FROM %1 WHERE Agenda IN (%2) ORDER BY Rada, _rid")
                              .arg(series, agendas));
        while (tree.Step())
            ++n;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE %2 = ? ORDER BY %3, _rid LIMIT 50")
                              .arg(stored, key, order));
        page.Bind(1, rada);
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(stored, key));
        count.Bind(1, rada);
        count.Step();
        if (more)
            n += more();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}

void ReceivablesRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    DocumentsRaw(state, f, f.modules.dmL->taPZ(), QStringLiteral("'PZ', 'PF', 'VF'"), QStringLiteral("c"),
                 QStringLiteral("DoklSRada, DoklSCislo"));
}

void InternalDocumentsRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    DocumentsRaw(state, f, f.modules.dmL->taIntDokl(), QStringLiteral("'ID'"), QStringLiteral("d"),
                 QStringLiteral("DoklRada, DoklCislo"));
}

template <class T>
void Invoices(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<T>();
    state.counters["invoices"] = rows == kSmall ? kSmall / 2 : kLargeInvoices;
}

// The tree of the agenda's series, the first screen of its series, its count
// and the first invoice's items.
void InvoicesRaw(benchmark::State& state, int rows, const char* agenda, const char* rada)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString items = Stored(f.modules.dmL->taPZP());
    DocumentsRaw(state, f, f.modules.dmL->taPZ(), QStringLiteral("'%1'").arg(QLatin1String(agenda)),
                 QLatin1String(rada), QStringLiteral("DoklSRada, DoklSCislo"), [&] {
                     int n = 0;
                     db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE DoklSRada = ? AND DoklSCislo = ? "
                                                      "ORDER BY DoklSRada, DoklSCislo, Klic, _rid LIMIT 50")
                                           .arg(items));
                     page.BindAll({QLatin1String(rada), QStringLiteral("0000000")});
                     while (page.Step())
                         ++n;
                     return n;
                 });
}

void ReceivedInvoicesRaw(benchmark::State& state, int rows)
{
    InvoicesRaw(state, rows, "PF", "pf");
}

void IssuedInvoicesRaw(benchmark::State& state, int rows)
{
    InvoicesRaw(state, rows, "VF", "vs");
}

void PriceList(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLCenik>();
    state.counters["items"] = rows == kSmall ? kSmall : kLargeCenik;
}

// The first screen of the price list in its key order, its count and the
// first item's prices.
void PriceListRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString cenik = Stored(f.modules.dmL->taCenik());
    const QString ceny = Stored(f.modules.dmL->taCenikC());
    for (auto _ : state) {
        int n = 0;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 ORDER BY Sklad, PolozkaSkladu, _rid LIMIT 50").arg(cenik));
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1").arg(cenik));
        count.Step();
        db::TStmt prices(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE Sklad = '00000' AND PolozkaSkladu = ? "
                                           "ORDER BY Sklad, PolozkaSkladu, TypCeny, _rid LIMIT 50")
                                .arg(ceny));
        prices.Bind(1, QStringLiteral("P0000000"));
        while (prices.Step())
            ++n;
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}

void BankStatements(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLBanka>();
    state.counters["statements"] = rows == kSmall ? kSmall : kLargeBank;
}

// The tree's bank series, the first screen of the first one, its count and
// its balance.
void BankStatementsRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    db::TSession& s = f.modules.session;
    const QString banka = Stored(f.modules.dmL->taBanka());
    const QString series = Stored(f.modules.dmL->taDoklRady());
    for (auto _ : state) {
        int n = 0;
        db::TStmt tree(s, QStringLiteral("SELECT Rada, Nazev, Agenda FROM %1 WHERE Agenda = 'B' ORDER BY Rada, _rid")
                              .arg(series));
        while (tree.Step())
            ++n;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE DoklRada = ? ORDER BY DoklRada, DoklCislo, "
                                         "_rid LIMIT 50")
                              .arg(banka));
        page.Bind(1, QStringLiteral("b"));
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE DoklRada = ?").arg(banka));
        count.Bind(1, QStringLiteral("b"));
        count.Step();
        db::TStmt balance(s, QStringLiteral("SELECT PS + Prijem - Vydej FROM %1 WHERE Rada = ?").arg(series));
        balance.Bind(1, QStringLiteral("b"));
        balance.Step();
        benchmark::DoNotOptimize(n + count.Int64(0) + balance.Column(0).toDouble());
    }
}

void PaymentOrders(benchmark::State& state, int rows)
{
    Firm(rows);
    for (auto _ : state)
        OpenOnce<agendas::TfmLPrevPrik>();
    state.counters["orders"] = rows == kSmall ? kSmall : kLargeBank;
}

// The tree's order series, the first screen of the first one and its count.
void PaymentOrdersRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    DocumentsRaw(state, f, f.modules.dmL->taPrevPrik(), QStringLiteral("'PP'"), QStringLiteral("pp"),
                 QStringLiteral("DoklRada, DoklCislo"));
}

// A statement file of kImportItems items, its statement number and date
// taken from the run (each import is a statement of its own).
QByteArray ImportFile(int run)
{
    auto digits = [](qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); };
    const QDate date = QDate(2026, 1, 1).addDays(run % 360);
    const QByteArray ddmmyy = date.toString(QStringLiteral("ddMMyy")).toLatin1();
    QByteArray header = "074" + digits(190000000123LL, 16) + QByteArray("Ukazkova firma").leftJustified(20, ' ')
                        + "010126";
    header = header.leftJustified(105, '0') + digits(run % 1000, 3) + ddmmyy;
    QByteArray out = header + "\r\n";
    for (int i = 0; i < kImportItems; ++i)
        out += "075" + digits(190000000123LL, 16) + digits(1234567899, 16) + digits(0, 13) + digits(100 + i % 900, 12)
               + (i % 3 ? "2" : "1") + digits(i, 10) + "00" + "0800" + "0308" + digits(0, 10) + "000000"
               + QByteArray("Odberatel").leftJustified(20, ' ') + "0" + "0203" + "000000" + "\r\n";
    return out;
}

// The large firm, "b" chosen as the window would have it, the tables open.
TFirm& ImportFirm()
{
    TFirm& f = Firm(kLarge);
    f.modules.dmL->taBanka().Last();
    return f;
}

void ImportGpc(benchmark::State& state)
{
    ImportFirm();
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = ImportFile(++run);
        state.ResumeTiming();
        const agendas::TBankImportResult r =
            agendas::ImportVypisBytes(file, QStringLiteral("vypis.gpc"), QStringLiteral("b"), true);
        if (!r.Ok) {
            state.SkipWithError(r.Error.toStdString().c_str());
            break;
        }
    }
    state.counters["items"] = kImportItems;
}

void ImportGpcRaw(benchmark::State& state)
{
    TFirm& f = ImportFirm();
    db::TSession& s = f.modules.session;
    const QString banka = Stored(f.modules.dmL->taBanka());
    const QString polozky = Stored(f.modules.dmL->taBankaP());
    const QString series = Stored(f.modules.dmL->taDoklRady());
    static int run = 500;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = ImportFile(++run);
        state.ResumeTiming();
        const agendas::TAboReadResult read = agendas::ReadAboStatement(file, QStringLiteral("vypis.gpc"));
        const agendas::TAboStatement& st = *read.Statement;
        db::TDatabase& database = *f.modules.dmL->taBanka().Database();
        database.StartTransaction();
        s.BeforeWrite();
        const QString cislo = QStringLiteral("9") + QString::number(run).rightJustified(6, u'0');
        db::TStmt head(s, QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Doklad, Datum, Kurz, KurzMn, ZaznamPS, "
                                         "CelkemKredit, CelkemDebet, PocetPolozek, Poznamka) VALUES ('b', ?, ?, ?, 1, 1, "
                                         "0, 0, 0, 0, ?)")
                              .arg(banka));
        head.BindAll({cislo, QStringLiteral("b") + cislo, st.Datum.toString(Qt::ISODate), QStringLiteral("vypis.gpc")});
        head.Run();
        db::TStmt item(s, QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Klic, BaUcet, Castka, CastkaVlastni, "
                                         "SmerPlatby, VarSym, KodBanky, KonSym, SpecSym, Text, MenaCizi, ZpusobUctovani, "
                                         "Uctovano) VALUES ('b', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', 'N')")
                              .arg(polozky));
        qint64 klic = qint64(run) * kImportItems * 10;
        for (const agendas::TAboItem& i : st.Items) {
            const double castka = double(i.Castka) / 100;
            item.BindAll({cislo, ++klic, i.BaUcet, castka, castka, i.SmerPlatby, i.VarSym, i.KodBanky, i.KonSym,
                          i.SpecSym, i.Nazev, i.MenaCizi});
            item.Run();
            item.Reset();
        }
        db::TStmt sums(s, QStringLiteral("UPDATE %1 SET PocetPolozek = (SELECT count(*) FROM %2 WHERE DoklRada = 'b' AND "
                                         "DoklCislo = ?1), CelkemKredit = (SELECT coalesce(sum(Castka), 0) FROM %2 WHERE "
                                         "DoklRada = 'b' AND DoklCislo = ?1 AND SmerPlatby = 'P'), CelkemDebet = (SELECT "
                                         "coalesce(sum(Castka), 0) FROM %2 WHERE DoklRada = 'b' AND DoklCislo = ?1 AND "
                                         "SmerPlatby = 'V') WHERE DoklRada = 'b' AND DoklCislo = ?1")
                              .arg(banka, polozky));
        sums.BindAll({cislo});
        sums.Run();
        db::TStmt totals(s, QStringLiteral("UPDATE %1 SET Prijem = Prijem + (SELECT CelkemKredit FROM %2 WHERE DoklRada = "
                                           "'b' AND DoklCislo = ?1), Vydej = Vydej + (SELECT CelkemDebet FROM %2 WHERE "
                                           "DoklRada = 'b' AND DoklCislo = ?1) WHERE Rada = 'b'")
                                .arg(series, banka));
        totals.BindAll({cislo});
        totals.Run();
        database.Commit();
    }
    state.counters["items"] = kImportItems;
}

// A receipt paying the receivable f0001, typed into the shown cash book and
// saved by its command, as BM_CashSave saves it without a window.
void CashBookSave(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    auto* w = shell::CreateForm<agendas::TfmLPokladna>();
    w->SubWindow()->show();
    // The commands work on the focused control's table: the grid has the focus.
    f.area.activateWindow();
    QApplication::setActiveWindow(&f.area);
    w->FDBGrid1->setFocus();
    QCoreApplication::processEvents();
    lib::TFTable& t = f.modules.dmL->taPokladna();
    const QString first = f.modules.dmL->GetPristiDoklad(QStringLiteral("p"));
    qint64 i = 0;
    auto save = [&] {
        w->Commands->miNovy->trigger();
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        t.FieldByName("Druh").SetAsString("TR");
        t.FieldByName("Castka").SetAsFloat(double(1 + (i * 37) % 997) / 100);
        {
            lib::TStoreEvents quiet(t);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            t.FieldByName("DokladS").SetAsString("f0001");
            t.FieldByName("DoklSRada").SetAsString("f");
            t.FieldByName("DoklSCislo").SetAsString("0001");
        }
        w->Commands->miUlozit->trigger();
        QCoreApplication::processEvents();
        ++i;
    };
    for (int k = 0; k < 10; ++k)
        save();
    if (t.State() != db::TDataSetState::dsBrowse || w->BalanceText().isEmpty())
        state.SkipWithError("the window did not save");
    for (auto _ : state)
        save();
    state.counters["documents"] = rows == kSmall ? kSmall : kLargeCash;
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next run starts from the same book.
    db::TSession& s = f.modules.session;
    const QString from = first.mid(1);
    s.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE DoklRada = 'p' AND DoklCislo >= ?").arg(Stored(t)), {from});
    s.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE DoklRada = 'p' AND DoklCislo >= ?")
                  .arg(Stored(f.modules.dmC->taDenik())),
              {from});
    s.ExecSQL(QStringLiteral("UPDATE %1 SET PristiCislo = ?, Prijem = 0 WHERE Rada = 'p'")
                  .arg(Stored(f.modules.dmL->taDoklRady())),
              {from});
    s.ExecSQL(QStringLiteral("UPDATE %1 SET Uhrazeno = 0, UhrazVlastni = 0").arg(Stored(f.modules.dmL->taPZ())));
    for (lib::TFTable* table : {&t, &f.modules.dmL->taDoklRady(), &f.modules.dmL->taPZ(), &f.modules.dmC->taDenik()})
        table->Refresh();
}

// The journal window stands on its first row, the messages' source.
void SourceWindow(TFirm& f)
{
    for (shell::TfmAbsMdiData* w : shell::DataForms())
        if (w->ClassName() == QLatin1String("TfmCDenik"))
            return;
    auto* w = shell::CreateForm<agendas::TfmCDenik>();
    w->SubWindow()->show();
    f.modules.dmC->taDenik().First();
    shell::MsgSource() = shell::TMsgSource{w, &f.modules.dmC->taDenik()};
}

void Messages(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    SourceWindow(f);
    for (auto _ : state)
        OpenOnce<agendas::TfmLsysMsg>();
    state.counters["messages"] = rows == kSmall ? kSmall : kLargeMessages;
}

// The first screen of the current record's messages and their count.
void MessagesRaw(benchmark::State& state, int rows)
{
    TFirm& f = Firm(rows);
    SourceWindow(f);
    db::TSession& s = f.modules.session;
    const QString msg = Stored(f.modules.sys->taMsg());
    const QString bookmark = lib::BookmarkToText(f.modules.dmC->taDenik().GetBookmark());
    const QString where = QStringLiteral("FormClass IN ('TfmCDenik', '') AND Bookmark = ? AND TableName IN (?, '')");
    for (auto _ : state) {
        int n = 0;
        db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 WHERE %2 ORDER BY Zmeneno DESC, _rid LIMIT 50")
                              .arg(msg, where));
        page.BindAll({bookmark, data::TableFileName(f.modules.dmC->taDenik())});
        while (page.Step())
            ++n;
        db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(msg, where));
        count.BindAll({bookmark, data::TableFileName(f.modules.dmC->taDenik())});
        count.Step();
        benchmark::DoNotOptimize(n + count.Int64(0));
    }
}

using TBench = void (*)(benchmark::State&, int);

void Register(const char* name, TBench fn, TBench raw, const char* size, int rows)
{
    for (auto [suffix, run] : {std::pair{"", fn}, std::pair{"/raw", raw}})
        benchmark::RegisterBenchmark(QStringLiteral("BM_OpenWindow/%1/%2%3")
                                         .arg(QLatin1String(name), QLatin1String(size), QLatin1String(suffix))
                                         .toUtf8()
                                         .constData(),
                                     run, rows)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ComputeStatistics("min", Least)
            ->ReportAggregatesOnly(true);
}

// Every figure of a size runs on one firm before the next size is built.
const bool registered = [] {
    for (auto [size, rows] : {std::pair{"small", kSmall}, std::pair{"large", kLarge}}) {
        Register("TfmCDenik", Journal, JournalRaw, size, rows);
        Register("TfmLsysMsg", Messages, MessagesRaw, size, rows);
        Register("TfmLPokladna", CashBook, CashBookRaw, size, rows);
        Register("TfmLPZ", Receivables, ReceivablesRaw, size, rows);
        Register("TfmLIntDokl", InternalDocuments, InternalDocumentsRaw, size, rows);
        Register("TfmLBanka", BankStatements, BankStatementsRaw, size, rows);
        Register("TfmLPrevPrik", PaymentOrders, PaymentOrdersRaw, size, rows);
        Register("TfmLPrijateDokl", Invoices<agendas::TfmLPrijateDokl>, ReceivedInvoicesRaw, size, rows);
        Register("TfmLVydaneDokl", Invoices<agendas::TfmLVydaneDokl>, IssuedInvoicesRaw, size, rows);
        Register("TfmLCenik", PriceList, PriceListRaw, size, rows);
        benchmark::RegisterBenchmark(
            QStringLiteral("BM_CashBookWindowSave/%1").arg(QLatin1String(size)).toUtf8().constData(), CashBookSave,
            rows)
            ->Unit(benchmark::kMicrosecond);
    }
    using TImport = void (*)(benchmark::State&);
    for (auto [suffix, run] : {std::pair<const char*, TImport>{"orbela", ImportGpc}, std::pair<const char*, TImport>{"raw", ImportGpcRaw}})
        benchmark::RegisterBenchmark(QStringLiteral("BM_ImportGpc/%1").arg(QLatin1String(suffix)).toUtf8().constData(), run)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->Repetitions(3)
            ->ComputeStatistics("min", Least)
            ->ReportAggregatesOnly(true);
    return true;
}();

} // namespace
