// The received invoices window driven by keys on a single-entry firm: opened
// from its menu item without a write, a received invoice typed end to end
// (its supplier and stock items picked, its VAT type and table following the
// VAT date and the items, the unit picker), the receivables window listing it;
// the window by the firm's options and the program's confirmation options.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/TfmLPZ.h"
#include "agendas/ui/TfmLPrijateDokl.h"
#include "lib/ctrls/ui/FLabel.h"
#include "shell/forms/Openers.h"
#include "shell/startup/MainOptions.h"

#include <QAction>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::kEditable;
using agendas::kReadOnly;
using agendas::TfmLPrijateDokl;
using db::TDataSetState;

class ReceivedInvoicesWindow : public InvoiceWindowFixture {
protected:
    TfmLPrijateDokl* OpenFromMenu()
    {
        auto* item = shell::fmMain->findChild<QAction*>(QStringLiteral("miLPrijateDokl"));
        if (!item)
            return nullptr;
        item->trigger();
        return dynamic_cast<TfmLPrijateDokl*>(keys->WaitActive("TfmLPrijateDokl"));
    }
};

TEST_F(ReceivedInvoicesWindow, AReceivedInvoiceByKeysFromItsSupplierToItsRecapitulation)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    const QString before = InvoiceRows();
    const qint64 version = SharedDataVersion();
    TfmLPrijateDokl* w = OpenFromMenu();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Přijaté faktury");
    EXPECT_EQ(w->GetReportKey(), "PrijateFaktury");
    EXPECT_EQ(SharedDataVersion(), version) << "opening writes nothing";
    EXPECT_EQ(InvoiceRows(), before);
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "f ... Faktury", "pf ... Přijaté"})) << "the received series only";
    EXPECT_TRUE(w->FDBGrid1->isVisible());
    EXPECT_FALSE(w->Tabs->FDBGrid2->isVisible());
    EXPECT_FALSE(w->paTexty->isVisible());
    EXPECT_FALSE(w->TabSetDPH->isVisible()) << "no foreign currencies";
    for (const char* hidden : {"fedZpusobUctovani", "fedUcet"})
        EXPECT_FALSE(w->findChild<QWidget*>(hidden)->isVisibleTo(w)) << hidden << ": single-entry books";

    // Alt+B and down to "pf"; a new invoice: its designation, variable symbol and date.
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Key(Qt::Key_Down);
    ASSERT_EQ(Tree(w).SelectedSeries(), "pf");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& h = w->Header();
    ASSERT_EQ(h.State(), TDataSetState::dsInsert);
    EXPECT_EQ(h.FieldByName("DokladS").AsString(), "pf0001");
    EXPECT_EQ(h.FieldByName("VarSym").AsString(), "0001");
    EXPECT_EQ(h.FieldByName("Datum").AsDate(), QDate(2026, 3, 14));

    // The supplier picked from the address book copies its data and its account.
    keys->Focus("fedFirma");
    keys->Key(Qt::Key_F12);
    shell::TfmAbsDb* adresy = keys->WaitActive("TfmLAdresy");
    ASSERT_TRUE(adresy);
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), w);
    EXPECT_EQ(h.FieldByName("FirmaNazev").AsString(), "Beta");
    EXPECT_EQ(h.FieldByName("FirmaMisto").AsString(), "Brno");
    EXPECT_EQ(h.FieldByName("BaUcet").AsString(), "1234567899");
    EXPECT_EQ(h.FieldByName("KodBanky").AsString(), "0100");
    keys->Focus("fedDruh");
    keys->Type("NA");

    // Without a VAT date the VAT type and table take no input; the typed date
    // opens them before it reaches the field.
    EXPECT_EQ(State(*w, "TypDPH"), kReadOnly);
    keys->Focus("fedDatumDPH");
    keys->Type("1.3.2026");
    EXPECT_EQ(State(*w, "TypDPH").Editable, true);
    EXPECT_EQ(VatTableState(*w).value_or(kReadOnly).Editable, true);
    keys->Focus("fedText");
    EXPECT_EQ(h.FieldByName("TypDPH").AsString(), "TU") << "the kind's VAT group";
    EXPECT_EQ(State(*w, "TypDPH"), kEditable);
    EXPECT_EQ(VatTableState(*w), kEditable);

    // Alt+P and a new item: the invoice is saved first; the screw from the price list.
    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 1);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& p = w->Items();
    ASSERT_EQ(p.State(), TDataSetState::dsInsert) << dialogs.Report().toStdString();
    EXPECT_EQ(Value("SELECT FirmaNazev || ' ' || TypDPH FROM %1.Lpz WHERE DokladS = 'pf0001'").toString(), "Beta TU");
    ItemColumn(*w, "PolozkaSkladu");
    keys->Key(Qt::Key_F12);
    shell::TfmAbsDb* cenik = keys->WaitActive("TfmLCenik");
    ASSERT_TRUE(cenik) << (keys->Active() ? keys->Active()->ClassName().toStdString() : "none") << " "
                       << Focused().toStdString() << " " << boxes.Report().toStdString();
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), w);
    EXPECT_EQ(p.FieldByName("PolozkaSkladu").AsString(), "SROUB");
    EXPECT_EQ(p.FieldByName("Text").AsString(), "Šroub");
    EXPECT_EQ(p.FieldByName("JednCena").AsFloat(), 10);
    EXPECT_EQ(p.FieldByName("Jednotka").AsString(), "ks");
    p.FieldByName("Mnozstvi").SetAsFloat(3);
    p.FieldByName("ZkrDPH").SetAsString("Z");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    // The pencil at the reduced rate.
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(p.State(), TDataSetState::dsInsert);
    p.FieldByName("PolozkaSkladu").SetAsString("TUZKA");
    p.FieldByName("Mnozstvi").SetAsFloat(2);
    p.FieldByName("ZkrDPH").SetAsString("S");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();

    // The header shows the recapitulation; its VAT table takes no input now.
    auto sums = [&h] {
        QStringList v;
        for (const char* f : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "Celkem"})
            v << QString::number(h.FieldByName(f).AsFloat(), 'f', 2);
        return v.join(' ') + " | " + QString::number(h.FieldByName("PocetPolozek").AsInteger());
    };
    EXPECT_EQ(sums(), "30.00 6.30 500.00 60.00 0.00 596.30 | 2");
    EXPECT_EQ(w->Edit("ZaklDPHs")->text(), "500,00");
    EXPECT_EQ(VatTableState(*w), kReadOnly);
    EXPECT_EQ(State(*w, "TypDPH"), kEditable);

    // F12 on the screw's unit: its three units; the box of 12 multiplies the price.
    p.First();
    ItemColumn(*w, "Jednotka");
    dialogs.ExpectList(ui::IDOK, 2);
    keys->Key(Qt::Key_F12);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, "Vyberte jednotku");
    EXPECT_EQ(p.FieldByName("Jednotka").AsString(), "kar");
    EXPECT_EQ(p.FieldByName("JednCena").AsFloat(), 120);
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(sums(), "360.00 75.60 500.00 60.00 0.00 995.60 | 2");
    // The pencil has no units of its own beyond the piece: F12 on an item
    // without a stock item offers nothing.
    p.Last();
    p.Edit();
    p.FieldByName("PolozkaSkladu").Clear();
    ItemColumn(*w, "Jednotka");
    keys->Key(Qt::Key_F12);
    EXPECT_EQ(dialogs.Lists().size(), 1u);
    p.Cancel();

    // Both items deleted: the VAT table takes input again.
    for (int i = 0; i < 2; ++i) {
        ItemColumn(*w, "Text");
        boxes.Expect(ui::IDYES, "Smazat záznam?");
        keys->Key(Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(p.RecordCount(), 0) << boxes.Report().toStdString();
    EXPECT_EQ(h.FieldByName("PocetPolozek").AsInteger(), 0);
    EXPECT_EQ(VatTableState(*w), kEditable);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();

    // The receivables window lists the invoice.
    keys->Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(keys->WaitActive("TfmLPZ"));
    ASSERT_TRUE(Tree(keys->Active()).SelectRoot());
    EXPECT_TRUE(keys->GridRows({"DokladS", "FirmaNazev"}).contains("pf0001|Beta"));
}

TEST_F(ReceivedInvoicesWindow, TheFirmsOptionsAndTheProgramsConfirmationsReachTheWindow)
{
    Firm("P");
    Other("UPDATE %1.LFirma SET PouzitCiziMeny = 1, PrepMenyPomerem = 1, Strediska = 1");
    dmL->taFirma().Refresh();
    TfmLPrijateDokl* w = OpenFromMenu();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<QWidget*>("fedUcet")->isVisibleTo(w)) << "double-entry books post";
    EXPECT_TRUE(w->TabSetDPH->isVisibleTo(w));
    EXPECT_EQ(w->TabSetDPH->count(), 2);
    EXPECT_EQ(w->LaKurz()->Caption(), "Kurz");
    EXPECT_EQ(State(*w, "Stredisko"), kEditable);
    EXPECT_EQ(State(*w, "Vykon"), kReadOnly);
    // The currency tab moves the focus off the VAT page, the VAT tab back.
    keys->Focus("fedTypDPH");
    w->TabSetDPH->setCurrentIndex(1);
    EXPECT_TRUE(w->paMena->isVisibleTo(w));
    EXPECT_FALSE(w->paDPH->isVisibleTo(w));
    EXPECT_EQ(Focused(), "fedMena");
    w->TabSetDPH->setCurrentIndex(0);
    EXPECT_EQ(Focused(), "fedDatumDPH");

    // Without foreign currencies: one tab, hidden, the rate through the euro.
    Other("UPDATE %1.LFirma SET PouzitCiziMeny = 0, PrepMenyPomerem = 0, Strediska = 0");
    dmL->taFirma().Refresh();
    const qint64 version = SharedDataVersion();
    w->ApplyFirmOptions();
    EXPECT_FALSE(w->TabSetDPH->isVisibleTo(w));
    EXPECT_EQ(w->TabSetDPH->count(), 1);
    EXPECT_EQ(w->LaKurz()->Caption(), "Kurz Eura");
    EXPECT_EQ(State(*w, "Stredisko"), kReadOnly);
    EXPECT_EQ(SharedDataVersion(), version);

    // The program's confirmation options, also changed while the window is open.
    for (bool on : {true, false}) {
        shell::MainOptions.SetConfPost(on);
        shell::MainOptions.SetConfDel(!on);
        for (lib::TFTable* t : {&w->Header(), &w->Items()}) {
            EXPECT_EQ(t->ConfirmUsrPost, on) << t->Name.toStdString();
            EXPECT_EQ(t->ConfirmUsrDelete, !on) << t->Name.toStdString();
        }
    }
}

} // namespace
} // namespace orbela::test
