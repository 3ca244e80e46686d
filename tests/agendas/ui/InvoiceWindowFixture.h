#pragma once
// The invoice windows over the books of the firm "ALFA": the VAT rates of
// 2026 (basic "Z" 21 %, reduced "S" 12 %, zero "N"), the VAT group "TU" the
// kinds take, the received series "pf" and the issued series "vs", a partner
// "00001" with its bank account, and a price list of a screw sold by the
// piece, by the bag of 10 and the box of 12, and a pencil. The partner is
// picked from the address book and an item's stock item from the price list
// (F12), as the delivered dictionary says.

#include "AgendaWindowFixture.h"

#include "agendas/ui/InvoiceWindow.h"
#include "agendas/ui/ItemsTabs.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/ui/FDBGrid.h"

#include <QKeySequence>

namespace orbela::test {

class InvoiceWindowFixture : public AgendaWindowFixture {
protected:
    void Firm(const QString& type = QStringLiteral("J"))
    {
        AddVatRates();
        OpenFirm(type);
        Other("UPDATE %1.LFirma SET PlatDPH = 1, ZaokCelkem = 0, SplatnostPohl = 14, BaUcet = '19-2000145399',"
              " KodBanky = '0800', ImplKonSym = '0308'");
        Other("UPDATE %1.Ldruhy SET TypDPH = 'TU'");
        Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni) VALUES ('TU', 'Tuzemsko', 'A')");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('pf', 'Přijaté', 'PF', '0001', 'CZK', 0, 0, 0, 'F'),"
              " ('vs', 'Vystavené', 'VF', '0001', 'CZK', 0, 0, 0, 'F')");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto, BaUcet, KodBanky, Splatnost, TypCeny)"
              " VALUES ('00001', 'Beta', 'Brno', '1234567899', '0100', 10, 'VO')");
        Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, Nazev, Jednotka, Jednotka1, MnozstviJ1, Jednotka2,"
              " MnozstviJ2, SazbaDPHp, ProdejniCena) VALUES"
              " ('00000', 'SROUB', 'Šroub', 'ks', 'bal', 10, 'kar', 12, 'Z', 10),"
              " ('00000', 'TUZKA', 'Tužka', 'ks', '', 0, '', 0, 'S', 250)");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirma(), &dmL->taDruhy(), &dmL->taAdresy(),
                                &dmL->taCenik(), &dmL->taSDph()})
            t->Refresh();
        // The module's item table, a detail it keeps closed, names the fields.
        dmL->taPZP().Open();
        TMainWindowHarness::Dictionary(*session, *dmG, {&dmL->taPZ(), &dmL->taPZP(), &dmL->taAdresy()});
        Lookup("Lpz.DB", "Firma", "TfmLAdresy", "Firma");
        Lookup("Lpzp.DB", "PolozkaSkladu", "TfmLCenik", "PolozkaSkladu");
    }

    // The window's shown edit of the field.
    static lib::TFDBEdit* EditOf(QWidget& w, const QString& field)
    {
        for (lib::TFDBEdit* e : w.findChildren<lib::TFDBEdit*>())
            if (e->DataField() == field && e->isVisibleTo(&w))
                return e;
        return nullptr;
    }
    // The Alt letter of the label that names the edit.
    static Qt::Key LetterOf(QWidget& w, QWidget* edit)
    {
        for (lib::TFCustomLabel* l : w.findChildren<lib::TFCustomLabel*>())
            if (l->FocusControl() == edit && l->isVisibleTo(&w))
                if (const QKeySequence key = QKeySequence::mnemonic(l->Caption()); !key.isEmpty())
                    return key[0].key();
        return Qt::Key_unknown;
    }
    // The window's edit of the field, and the state it shows.
    static agendas::TEditState State(agendas::TInvoiceWindow& w, const QString& field)
    {
        lib::TFDBEdit* e = w.Edit(field);
        if (!e)
            throw std::logic_error("no edit of " + field.toStdString());
        return agendas::TInvoiceWindow::EditState(*e);
    }
    // The states of the VAT table's edits, when they are all alike.
    static std::optional<agendas::TEditState> VatTableState(agendas::TInvoiceWindow& w)
    {
        std::optional<agendas::TEditState> all;
        for (const QString& f : agendas::DPHEditFields()) {
            const agendas::TEditState s = State(w, f);
            if (all && !(*all == s))
                return std::nullopt;
            all = s;
        }
        return all;
    }
    // The items' grid with the focus on the field's column.
    void ItemColumn(agendas::TInvoiceWindow& w, const QString& field)
    {
        lib::TFDBGrid* grid = w.Tabs->FDBGrid2;
        grid->setFocus(Qt::OtherFocusReason);
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c) && grid->ColumnField(c)->FieldName() == field)
                grid->SetSelectedIndex(c);
        TKeyDriver::Settle();
    }
    static QString Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    // Every row of both invoice tables as stored.
    QString InvoiceRows() { return Rows(dmL->taPZ()) + QStringLiteral("\n--\n") + Rows(dmL->taPZP()); }
    // The data_version of the firm's shared file as another connection sees it.
    qint64 SharedDataVersion() { return OtherValue("PRAGMA %1.data_version").toLongLong(); }
};

} // namespace orbela::test
