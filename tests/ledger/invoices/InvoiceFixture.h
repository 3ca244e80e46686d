#pragma once
// The invoices of the firm "ALFA" beside its cash book and receivables: the
// VAT rates of 2026 (basic "Z" 21 %, reduced "S" 12 %, zero "N"), the VAT
// group "TU", the kinds TR and NA taking it, the received series "pf" and
// the issued series "vf" (invoices "F"), "dp" (received credit notes "D"), a
// partner "00001" and a price list with a packing unit; two cursors on the
// invoice tables bound to the rules of one agenda as its window binds them,
// and helpers that type invoices and items and read them as stored.

#include "ledger/receivables/ReceivablesFixture.h"

#include "ledger/rules/InvoiceRules.h"
#include "platform/db/locks/FileLockProvider.h"

namespace orbela::test {

// An invoice window's two cursors on the module's shared database, the items
// a detail of the header, with the agenda's rules bound, open with the root
// chosen: as the window makes them.
struct TInvoiceCursors {
    TInvoiceCursors(ledger::TdmL& dmL, db::TSession& session, const ledger::TInvoiceOptions& options)
    {
        header = std::make_unique<lib::TFTable>(session);
        header->Name = options.Issued ? "taVydaneFaktH" : "taPrijateFaktH";
        header->SetDatabase(&dmL.dbS());
        header->SetTableName("Lpz.DB");
        header->ConfirmUsrPost = header->ConfirmUsrDelete = false;
        source = std::make_unique<db::TDataSource>(header.get());
        items = std::make_unique<lib::TFTable>(session);
        items->Name = options.Issued ? "taVydaneFaktP" : "taPrijateFaktP";
        items->SetDatabase(&dmL.dbS());
        items->SetTableName("Lpzp.DB");
        items->ConfirmUsrPost = items->ConfirmUsrDelete = false;
        items->SetMasterFields("DoklSRada;DoklSCislo");
        items->SetMasterSource(source.get());
        inv = std::make_unique<ledger::TInvoice>(dmL, options, *header, *items);
        bindH = std::make_unique<ledger::TRulesBinding>(dmL, *header, ledger::InvoiceRules(dmL, *inv));
        bindP = std::make_unique<ledger::TRulesBinding>(dmL, *items, ledger::InvoiceItemRules(dmL, *inv));
        inv->ShowAll();
        header->Open();
        items->Open();
    }
    ~TInvoiceCursors()
    {
        items->Close();
        header->Close();
    }
    // The series chosen in the tree; false when there is none of the code.
    bool Rada(const QString& rada)
    {
        if (!inv->Rady().Locate("Rada", rada))
            return false;
        inv->ShowRada();
        return true;
    }

    std::unique_ptr<lib::TFTable> header;
    std::unique_ptr<db::TDataSource> source;
    std::unique_ptr<lib::TFTable> items;
    std::unique_ptr<ledger::TInvoice> inv;
    std::unique_ptr<ledger::TRulesBinding> bindH, bindP;
};

class InvoiceFixture : public ReceivablesFixture {
protected:
    void DestroyModules() override
    {
        Unbind();
        ReceivablesFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    // The firm of the type with its invoice code lists, the cursors bound to
    // the agenda's rules and open with the root chosen.
    void OpenInvoices(const ledger::TInvoiceOptions& options, const QString& type = QStringLiteral("J"))
    {
        locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
        session->SetLockProvider(locks.get());
        AddVatRates();
        Open(type);
        Other("UPDATE %1.LFirma SET PlatDPH = 1, ImplKonSym = '0308', ZaokCelkem = -2, ZpracovavaneObdobiOd = NULL,"
              " ZpracovavaneObdobiDo = NULL");
        Other("UPDATE %1.Ldruhy SET TypDPH = 'TU'");
        Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni) VALUES ('TU', 'Tuzemsko', 'A')");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('pf', 'Přijaté', 'PF', '0001', 'CZK', 0, 0, 0, 'F'),"
              " ('dp', 'Dobropisy', 'PF', '0001', 'CZK', 0, 0, 0, 'D')");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto, BaUcet, KodBanky, Splatnost, TypCeny, UrokZProdleni)"
              " VALUES ('00001', 'Beta', 'Brno', '1234567899', '0100', 10, 'VO', 0.05)");
        Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, CarovyKod, Nazev, Jednotka, Jednotka1, MnozstviJ1,"
              " Jednotka2, MnozstviJ2, SazbaDPHp, ProdejniCena, Ucet) VALUES"
              " ('00000', 'SROUB', '8590001', 'Šroub', 'ks', 'bal', 10, 'kar', 12, 'Z', 10, '504000'),"
              " ('00000', 'KNIHA', '8590002', 'Kniha', 'ks', '', 0, '', 0, 'S', 250, '504100')");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirma(), &dmL->taDruhy(), &dmL->taAdresy(),
                                &dmL->taCenik(), &dmL->taSDph()})
            t->Refresh();
        dmL->OpenTables();
        Bind(options);
    }
    // The window's two cursors and the rules bound to them.
    void Bind(const ledger::TInvoiceOptions& options)
    {
        Unbind();
        cursors = std::make_unique<TInvoiceCursors>(*dmL, *session, options);
        header = cursors->header.get();
        items = cursors->items.get();
        inv = cursors->inv.get();
    }
    void Unbind()
    {
        cursors.reset();
        header = items = nullptr;
        inv = nullptr;
    }

    lib::TFTable& H() const { return *header; }
    lib::TFTable& P() const { return *items; }

    // The series chosen in the tree.
    void Rada(const QString& rada) { ASSERT_TRUE(cursors->Rada(rada)) << rada.toStdString(); }
    // A new invoice of the series as the user starts it: dated, its VAT date
    // (empty: none) and partner typed.
    void NewInvoice(const QString& rada, const QDate& datumDPH = QDate(2026, 3, 1))
    {
        Rada(rada);
        H().Insert();
        H().FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        H().FieldByName("DatumSpl").SetValue(QDate(2026, 3, 15));
        H().FieldByName("Druh").SetAsString("NA");
        H().FieldByName("Firma").SetAsString("00001");
        if (datumDPH.isValid())
            H().FieldByName("DatumDPH").SetValue(datumDPH);
    }
    void AddInvoice(const QString& rada, const QDate& datumDPH = QDate(2026, 3, 1))
    {
        NewInvoice(rada, datumDPH);
        H().Post();
    }
    bool GoInvoice(const QString& dokladS) { return H().Locate("DokladS", dokladS); }

    // A new item of the current invoice: quantity, price, VAT abbreviation
    // and the advance mark.
    void FillItem(double mnozstvi, double cena, const QString& zkr = {}, bool zaloha = false)
    {
        P().Insert();
        P().FieldByName("Text").SetAsString("Položka");
        P().FieldByName("Mnozstvi").SetAsFloat(mnozstvi);
        P().FieldByName("JednCena").SetAsFloat(cena);
        if (zaloha)
            P().FieldByName("Zaloha").SetAsBoolean(true);
        if (!zkr.isEmpty())
            P().FieldByName("ZkrDPH").SetAsString(zkr);
    }
    void AddItem(double mnozstvi, double cena, const QString& zkr = {}, bool zaloha = false)
    {
        FillItem(mnozstvi, cena, zkr, zaloha);
        P().Post();
    }

    // The invoice's VAT table, advances, count and total as stored:
    // "ZaklDPHz DPHz ZaklDPHs DPHs BezDane | Zalohy Pocet Celkem".
    QString Sums(const QString& dokladS)
    {
        auto n = [&](const char* f) {
            return QString::number(
                Value(QStringLiteral("SELECT %1 FROM %2.Lpz WHERE DokladS = ?").arg(QLatin1String(f), "%1"), {dokladS})
                    .toDouble(),
                'f', 2);
        };
        return QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8")
            .arg(n("ZaklDPHz"), n("DPHz"), n("ZaklDPHs"), n("DPHs"), n("BezDane"), n("Zalohy"))
            .arg(Value("SELECT PocetPolozek FROM %1.Lpz WHERE DokladS = ?", {dokladS}).toInt())
            .arg(n("Celkem"));
    }
    // Every row of both invoice tables as stored.
    QString InvoiceSnapshot() { return Rows(H()) + QStringLiteral("\n--\n") + Rows(P()); }
    // The data_version of the firm's shared file as another connection sees it.
    qint64 SharedDataVersion() { return OtherValue("PRAGMA %1.data_version").toLongLong(); }

    std::unique_ptr<db::locks::TFileLockProvider> locks;
    std::unique_ptr<TInvoiceCursors> cursors;
    lib::TFTable* header = nullptr;
    lib::TFTable* items = nullptr;
    ledger::TInvoice* inv = nullptr;
};

} // namespace orbela::test
