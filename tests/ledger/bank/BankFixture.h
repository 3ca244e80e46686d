#pragma once
// Bank statements and their items on the receivables' firm: the bank series,
// a statement and its items as the user types them, and readers of what a
// statement's changes write (its sums, the series' totals, the paid amounts
// and the journal rows of the bank agenda).
#include "ledger/receivables/ReceivablesFixture.h"

namespace orbela::test {

class BankFixture : public ReceivablesFixture {
protected:
    // The receivables' firm with the bank series "b" and "c" (CZK) and "be" (EUR).
    void Open(const QString& type = QStringLiteral("J"), bool foreignCurrencies = false)
    {
        ReceivablesFixture::Open(type, foreignCurrencies);
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('b', 'Banka', 'B', '0001', 'CZK', 0, 0, 0), ('c', 'Banka C', 'B', '0001', 'CZK', 0, 0, 0),"
              " ('be', 'Banka EUR', 'B', '0001', 'EUR', 0, 0, 0)");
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
    void FillItem(const QString& druh, double castka, const QString& dokladS = {})
    {
        auto& t = Items();
        t.Insert();
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("Castka").SetAsFloat(castka);
        if (!dokladS.isEmpty())
            PaysItem(dokladS);
    }
    // The paid document as a choice from the list gives it (no question).
    void PaysItem(const QString& dokladS) { Pays(Items(), dokladS); }
    void AddItem(const QString& druh, double castka, const QString& dokladS = {}, const QString& zpusob = {})
    {
        FillItem(druh, castka, dokladS);
        if (!zpusob.isEmpty())
            Items().FieldByName("ZpusobUctovani").SetAsString(zpusob);
        Items().Post();
    }
    // "count credit debit opening-balance" as stored.
    QString Sums(const QString& doklad)
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(Value("SELECT PocetPolozek FROM %1.LBanka WHERE Doklad = ?", {doklad}).toInt())
            .arg(Num("SELECT CelkemKredit FROM %1.LBanka WHERE Doklad = ?", {doklad}))
            .arg(Num("SELECT CelkemDebet FROM %1.LBanka WHERE Doklad = ?", {doklad}))
            .arg(Value("SELECT ZaznamPS FROM %1.LBanka WHERE Doklad = ?", {doklad}).toInt());
    }
    QString Series(const QString& rada)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = ?", {rada}))
            .arg(Num("SELECT Vydej FROM %1.Ldoklady WHERE Rada = ?", {rada}))
            .arg(Num("SELECT PS FROM %1.Ldoklady WHERE Rada = ?", {rada}));
    }
    // The journal rows of the bank agenda as "series/number/key:amount:direction".
    QString BankJournal()
    {
        db::TStmt st(*session, QStringLiteral("SELECT DoklRada || '/' || DoklCislo || '/' || Klic || ':' || Celkem || ':'"
                                              " || SmerPlatby FROM %1 WHERE Agenda = 'B' ORDER BY Klic")
                                   .arg(ledger::StoredTableName(dmC->taDenik())));
        QStringList rows;
        while (st.Step())
            rows << st.Column(0).toString();
        return rows.join(QStringLiteral(", "));
    }
    QString BookSnapshot()
    {
        return Snapshot() + QStringLiteral("\n--\n") + Rows(Banka()) + QStringLiteral("\n--\n") + Rows(Items());
    }
    bool GoItem(double castka) { return Items().Locate("Castka", castka); }
};

} // namespace orbela::test
