#pragma once
// The cash book's firm with bank statements beside it (the series "b" in CZK
// and "be" in euros), and the books read back whole: every running total the
// documents keep, the statements' sums and the journal's rows, so that a
// rebuild can be compared with what the saves kept.

#include "ledger/cash/CashFixture.h"

namespace orbela::test {

class RebuildFixture : public CashFixture {
protected:
    void Open(const QString& type = QStringLiteral("J"), bool foreignCurrencies = false)
    {
        CashFixture::Open(type, foreignCurrencies);
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('b', 'Banka', 'B', '0001', 'CZK', 0, 0, 0), ('be', 'Banka EUR', 'B', '0001', 'EUR', 0, 0, 0)");
        dmL->taDoklRady().Refresh();
    }
    lib::TFTable& Banka() const { return dmL->taBanka(); }
    lib::TFTable& Items() const { return dmL->taBankaP(); }

    void NewStatement(const QString& doklad, const QDate& datum = QDate(2026, 3, 10))
    {
        Banka().Insert();
        Banka().FieldByName("Doklad").SetAsString(doklad);
        Banka().FieldByName("Datum").SetValue(datum);
        Banka().Post();
    }
    // A new item of the current statement, saved; its posting way when given.
    void AddItem(const QString& druh, double castka, const QString& dokladS = {}, const QString& zpusob = {})
    {
        auto& t = Items();
        t.Insert();
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("Castka").SetAsFloat(castka);
        if (!zpusob.isEmpty())
            t.FieldByName("ZpusobUctovani").SetAsString(zpusob);
        if (!dokladS.isEmpty())
            Pays(t, dokladS);
        t.Post();
    }

    // Every running total, every statement's sums and the journal's rows
    // (without their bookmark and audit stamp), each table in key order.
    std::string Book()
    {
        auto from = [](db::TTable& t) { return ledger::StoredTableName(t); };
        QStringList parts{
            Query("SELECT Rada, PS, Prijem, Vydej FROM " + from(dmL->taDoklRady()) + " ORDER BY Rada"),
            Query("SELECT DoklSRada, DoklSCislo, Uhrazeno, UhrazVlastni FROM " + from(dmL->taPZ())
                  + " ORDER BY DoklSRada, DoklSCislo"),
            Query("SELECT DoklRada, DoklCislo, PocetPolozek, CelkemKredit, CelkemDebet, ZaznamPS FROM "
                  + from(Banka()) + " ORDER BY DoklRada, DoklCislo"),
            Query("SELECT Sloupec, Obrat, PS FROM " + from(dmL->taSloupce()) + " ORDER BY Sloupec"),
            Query("SELECT Druh, Obrat FROM " + from(dmL->taDruhy()) + " ORDER BY Druh"),
            Query("SELECT DoklRada, DoklCislo, Klic, Doklad, DoklSRada, DoklSCislo, Datum, Agenda, DokladS, VarSym,"
                  " Text, Druh, Sloupec, SmerPlatby, Firma, Celkem, DatumDPH, TypDPH, ZaklDPHz, DPHz, ZaklDPHs, DPHs,"
                  " BezDane, Stredisko, Vykon, Zakazka, Poznamka, CisPozn, Vyber FROM "
                  + from(dmC->taDenik()) + " ORDER BY DoklRada, DoklCislo, Klic"),
        };
        return parts.join(QStringLiteral("\n--\n")).toStdString();
    }
    // Every total and sum made wrong behind the program's back, and a
    // household's journal (its documents' alone) with a row missing and the
    // others changed.
    void Spoil()
    {
        Other("UPDATE %1.Ldoklady SET PS = 1, Prijem = 2, Vydej = 3");
        Other("UPDATE %1.Lpz SET Uhrazeno = 4, UhrazVlastni = 5");
        Other("UPDATE %1.LBanka SET PocetPolozek = 9, CelkemKredit = 9, CelkemDebet = 9, ZaznamPS = 0");
        if (!dmL->IsDomaci())
            return;
        const QString denik = ledger::StoredTableName(dmC->taDenik());
        session->ExecSQL("DELETE FROM " + denik + " WHERE _rid = (SELECT min(_rid) FROM " + denik + ")");
        session->ExecSQL("UPDATE " + denik + " SET Celkem = Celkem + 1");
    }
    // The maintenance's order: the ledger's rebuild, then the journal's.
    void Maintenance(const data::TProgressCallback& tables = nullptr, const data::TProgressCallback& records = nullptr)
    {
        dmL->RebuildAditivniVazby(tables, records);
        dmC->RebuildAditivniVazby(nullptr, nullptr);
    }
    // Whether everything the rebuild takes was given back.
    QString LeftOver()
    {
        QStringList left;
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taPZ(), &Pokl(), &Banka(), &Items(), &dmC->taDenik()})
            if (t->InBatch() || t->Exclusive)
                left << t->TableName();
        if (Items().MasterSource() != &dmL->DataSource("Banka"))
            left << "items unlinked";
        return left.join(", ");
    }
};

} // namespace orbela::test
