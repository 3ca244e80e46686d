#pragma once
// Payment orders of the firm "ALFA" on real files, beside its cash book: the
// bank list (0800, 0100), the order series "pp", the firm's own account "A",
// a partner "00001" with its account, the default constant symbol 0308, and
// helpers that add orders and items as the user types them.

#include "ledger/cash/CashFixture.h"

#include "ledger/rules/PrevPrikRules.h"
#include "platform/db/locks/FileLockProvider.h"

namespace orbela::test {

class PaymentOrderFixture : public CashFixture {
protected:
    void DestroyModules() override
    {
        CashFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    void Open(const QString& type = QStringLiteral("J"))
    {
        // Record locks between stations, as the program runs.
        locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
        session->SetLockProvider(locks.get());
        AddPaymentOrderLists();
        CashFixture::Open(type);
        AddPaymentOrderFirm();
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirmaUct(), &dmL->taAdresy(), &dmL->taFirma()})
            t->Refresh();
    }

    lib::TFTable& Prik() const { return dmL->taPrevPrik(); }
    lib::TFTable& Items() const { return dmL->taPrevPrikP(); }

    // A new order paid from the firm's account "A", typed and saved.
    void NewOrder(const QString& doklad)
    {
        TypeOrder(doklad);
        Prik().Post();
    }
    void TypeOrder(const QString& doklad)
    {
        Prik().Insert();
        Prik().FieldByName("Doklad").SetAsString(doklad);
        Prik().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
        Prik().FieldByName("NazevUctu").SetAsString("A");
    }
    // A new item paying the partner's account, its amount and constant symbol typed.
    void FillItem(double castka, const QString& konSym = QStringLiteral("0308"))
    {
        Items().Insert();
        Items().FieldByName("Firma").SetAsString("00001");
        Items().FieldByName("Castka").SetAsFloat(castka);
        Items().FieldByName("KonSym").SetAsString(konSym);
    }
    void AddItem(double castka, const QString& konSym = QStringLiteral("0308"))
    {
        FillItem(castka, konSym);
        Items().Post();
    }
    bool GoItem(double castka) { return Items().Locate("Castka", castka); }

    // The order as stored: "count sum constant-symbol".
    QString Stored(const QString& doklad)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(Value("SELECT PocetPolozek FROM %1.LPrePr WHERE Doklad = ?", {doklad}).toInt())
            .arg(Num("SELECT Celkem FROM %1.LPrePr WHERE Doklad = ?", {doklad}))
            .arg(Value("SELECT KonSym FROM %1.LPrePr WHERE Doklad = ?", {doklad}).toString());
    }
    // The same as the stored items give them.
    QString FromItems(const QString& rada, const QString& cislo)
    {
        const ledger::TPrevPrikSoucty s = ledger::PrevPrikSoucty(*dmL, {rada, cislo});
        return QStringLiteral("%1 %2 %3").arg(s.PocetPolozek).arg(ledger::FromHundredths(s.Celkem)).arg(s.KonSym);
    }
    int ItemCount(const QString& rada, const QString& cislo)
    {
        return Value("SELECT count(*) FROM %1.LPrePrP WHERE DoklRada = ? AND DoklCislo = ?", {rada, cislo}).toInt();
    }
    QString OrderSnapshot() { return Rows(Prik()) + QStringLiteral("\n--\n") + Rows(Items()); }


    std::unique_ptr<db::locks::TFileLockProvider> locks;
};

} // namespace orbela::test
