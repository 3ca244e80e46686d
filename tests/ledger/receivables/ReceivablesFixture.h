#pragma once
// The receivables and payables of the firm "ALFA" beside its cash book (the
// cash fixture's code lists, series, kinds and the receivable f0001 and
// payable f0002), with the series "z" of the agenda "PZ", "vf" of the issued
// invoices, the firm's default due days, and helpers that type a receivable
// and read its paid amounts as stored and as a rebuild sums them.

#include "ledger/cash/CashFixture.h"

namespace orbela::test {

class ReceivablesFixture : public CashFixture {
protected:
    void Open(const QString& type = QStringLiteral("J"), bool foreignCurrencies = false)
    {
        CashFixture::Open(type, foreignCurrencies);
        Other("UPDATE %1.LFirma SET SplatnostPohl = 14, BaUcet = '19-2000145399', KodBanky = '0800'");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('z', 'Pohledávky', 'PZ', '0001', 'CZK', 0, 0, 0, ''),"
              " ('vf', 'Vydané faktury', 'VF', '0001', 'CZK', 0, 0, 0, 'F')");
        dmL->taFirma().Refresh();
    }

    lib::TFTable& PZ() const { return dmL->taPZ(); }

    // A new receivable or payable as the user types it: designation, date,
    // due date, kind (the direction follows) and total in the own currency.
    void FillPZ(const QString& dokladS, const QString& druh, double celkem)
    {
        auto& t = PZ();
        t.Insert();
        t.FieldByName("DokladS").SetAsString(dokladS);
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        t.FieldByName("DatumSpl").SetValue(QDate(2026, 3, 15));
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("CelkemVlastni").SetAsFloat(celkem);
    }
    void AddPZ(const QString& dokladS, const QString& druh, double celkem)
    {
        FillPZ(dokladS, druh, celkem);
        PZ().Post();
    }
    bool GoPZ(const QString& dokladS) { return PZ().Locate("DokladS", dokladS); }

    // "Uhrazeno UhrazVlastni" of the stored row, empty when there is none.
    QString Paid(const QString& dokladS)
    {
        if (Value("SELECT count(*) FROM %1.Lpz WHERE DokladS = ?", {dokladS}).toInt() == 0)
            return {};
        return QStringLiteral("%1 %2")
            .arg(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DokladS = ?", {dokladS}))
            .arg(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DokladS = ?", {dokladS}));
    }
    // The same as a rebuild sums them from the payments that name the row now,
    // with its stored direction.
    QString RebuiltPaid(const QString& dokladS)
    {
        const QString rada = Value("SELECT DoklSRada FROM %1.Lpz WHERE DokladS = ?", {dokladS}).toString();
        const QString cislo = Value("SELECT DoklSCislo FROM %1.Lpz WHERE DokladS = ?", {dokladS}).toString();
        if (rada.isEmpty() && cislo.isEmpty())
            return {};
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        auto sum = [&](const char* field) {
            qint64 s = 0;
            for (const auto& feed : ledger::TRulesBinding::FeedsInto(dmL->taPZ()))
                if (feed.Cumulation->MasterField == field)
                    s += ledger::TRulesBinding::SumOfDetails(feed, {rada, cislo}, firm);
            return ledger::FromHundredths(s);
        };
        return QStringLiteral("%1 %2").arg(sum("Uhrazeno")).arg(sum("UhrazVlastni"));
    }
    // A cash document paying the designation (which need not exist).
    void Pay(const QString& doklad, const QString& druh, double castka, const QString& dokladS)
    {
        Fill(doklad, druh, castka);
        auto& t = Pokl();
        {
            lib::TStoreEvents quiet(t);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            QString rada, cislo;
            dmL->SplitDoklad(dokladS, rada, cislo);
            t.FieldByName("DokladS").SetAsString(dokladS);
            t.FieldByName("DoklSRada").SetAsString(rada);
            t.FieldByName("DoklSCislo").SetAsString(cislo);
        }
        t.Post();
    }
};

} // namespace orbela::test
