// The bank statements window driven by keys on the firm's books: opened by
// Ctrl+B, a series chosen, a statement file imported, its items shown on
// their tab, an item completed and saved, the balance in the status bar and
// the journal following; the window's layout by the firm's type, the tab
// change that cannot save, and the template without a series.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmLBanka.h"
#include "lib/ctrls/ui/FLabel.h"

#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::TfmLBanka;
using db::TDataSetState;

const QString kBankNbsp = QString(QChar(0x00A0));
const QString kFixture = QStringLiteral(ORBELA_FIXTURES_DIR "/abo/vypis-005.gpc");

class BankWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
    }
    // The firm with the account 19-123 of the series "b".
    void Firm(const QString& type, bool foreignCurrencies = false)
    {
        OpenFirm(type);
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, DoklRada) VALUES ('B', '19-123', '0800', 'b')");
        if (foreignCurrencies)
            Other("UPDATE %1.LFirma SET PouzitCiziMeny = 1, PrepMenyPomerem = 1");
        dmL->taFirmaUct().Refresh();
        dmL->taFirma().Refresh();
    }
    TfmLBanka* OpenByKeys()
    {
        keys->Key(Qt::Key_B, Qt::ControlModifier);
        return dynamic_cast<TfmLBanka*>(keys->WaitActive("TfmLBanka"));
    }
    static std::string Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
    static std::string Balance(const QString& amount) { return (QStringLiteral("Zůstatek ") + amount).toStdString(); }
    std::string Status2() const { return keys->Status(2).toStdString(); }
    // The column of the items' grid showing the field.
    static int ItemColumn(TfmLBanka* w, const QString& field)
    {
        for (int c = 0; c < w->Tabs->FDBGrid2->ColumnCount(); ++c)
            if (w->Tabs->FDBGrid2->ColumnField(c) && w->Tabs->FDBGrid2->ColumnField(c)->FieldName() == field)
                return c;
        return -1;
    }
};

TEST_F(BankWindow, TheMainRoadByKeys)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("J");
    TfmLBanka* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Bankovní výpisy");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "b ... Banka", "be ... Banka EUR"}));
    EXPECT_EQ(Status2(), Balance("     0,00"));
    EXPECT_EQ(w->StatusBar1->Hint(2), "Konečný stav bankovního účtu");
    EXPECT_EQ(w->TabSet1->tabText(0), "&Seznam");
    EXPECT_EQ(w->TabSet1->tabText(1), "&Položky");

    // Alt+B and arrows to the root and back to the series "b".
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Key(Qt::Key_Up);
    ASSERT_EQ(Tree(w).SelectedNode(), 0);
    keys->Key(Qt::Key_Down);
    ASSERT_EQ(Tree(w).SelectedSeries(), "b");

    // "&Import" (Alt+I) and the fixture chosen in the open dialog.
    dialogs.Expect(kFixture);
    boxes.Expect(ui::IDOK, "Import proveden");
    keys->Key(Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_EQ(dialogs.OfferedFiles().size(), 1u);
    EXPECT_EQ(dialogs.OfferedFiles()[0].name, "") << "no folder remembered yet";
    EXPECT_TRUE(dialogs.OfferedFiles()[0].filter.startsWith("Výpisy z účtů ve formátu ABO"));
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0005");
    EXPECT_EQ(keys->GridRows({"Doklad", "PocetPolozek"}), QStringList({"b0005|2"}));
    // The balance rose by the credit less the debit.
    EXPECT_EQ(Status2(), Balance(" 1" + kBankNbsp + "000,00"));
    EXPECT_EQ(w->ImportDir, QFileInfo(kFixture).path());

    // Alt+P shows the items.
    keys->Key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(w->Tabs->Tab(), 1);
    EXPECT_TRUE(w->Tabs->FDBGrid2->isVisible());
    EXPECT_FALSE(w->FDBGrid1->isVisible());
    EXPECT_EQ(Focused(), "FDBGrid2");
    EXPECT_EQ(Items().RecordCount(), 2);

    // A kind typed on the first item and F9: the item is posted.
    Items().First();
    w->Tabs->FDBGrid2->SetSelectedIndex(ItemColumn(w, "Druh"));
    keys->Type("T"); // the first key opens the cell's editor
    keys->Type("R");
    keys->Key(Qt::Key_F9);
    for (const auto& l : dialogs.Lists())
        ADD_FAILURE() << (l.errors + l.warnings).join("; ").toStdString();
    ASSERT_EQ(Items().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Items().FieldByName("Druh").AsString(), "TR");
    EXPECT_EQ(Items().FieldByName("Uctovano").AsString(), "A");
    EXPECT_EQ(Status2(), Balance(" 1" + kBankNbsp + "000,00"));

    // Alt+S back to the statements; the journal shows the posted item.
    keys->Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w->Tabs->Tab(), 0);
    keys->Key(Qt::Key_D, Qt::ControlModifier);
    auto* journal = dynamic_cast<agendas::TfmCDenik*>(keys->WaitActive("TfmCDenik"));
    ASSERT_TRUE(journal);
    ASSERT_TRUE(Tree(journal).Select(Nodes(*journal).indexOf("b ... Banka")));
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh", "Celkem"}), QStringList({"b0005|TR|1500,00"}));

    // Closed and opened again: the import folder is remembered.
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ImportDir, QFileInfo(kFixture).path());
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

TEST_F(BankWindow, AFailedSaveKeepsTheTabAndADeleteShowsTheBalanceAgain)
{
    Firm("J");
    TfmLBanka* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1)); // "b"
    NewStatement("b0001");
    AddItem("TR", 100);
    NewStatement("b0002");
    AddItem("NA", 30);
    EXPECT_EQ(Status2(), Balance("    70,00"));

    // An item without its kind cannot be saved: the tab stays.
    ASSERT_TRUE(w->Tabs->ShowTab(1));
    Items().Insert();
    Items().FieldByName("Castka").SetAsFloat(5);
    dialogs.ExpectCheck(ui::IDOK, 0);
    keys->Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w->Tabs->Tab(), 1);
    EXPECT_EQ(w->TabSet1->currentIndex(), 1);
    EXPECT_EQ(Items().State(), TDataSetState::dsInsert);
    Items().Cancel();
    ASSERT_TRUE(w->Tabs->ShowTab(0));

    // The statement deleted with its item: the balance follows at once.
    ASSERT_TRUE(Banka().Locate("Doklad", "b0002"));
    Banka().Delete();
    EXPECT_EQ(Status2(), Balance("   100,00"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// Another connection's commit to the series' totals (a statement saved by
// another station) shows once this window's rows are read again by F9.
TEST_F(BankWindow, TheBalanceFollowsAnotherStationsSaveAtF9)
{
    Firm("J");
    TfmLBanka* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1)); // "b"
    NewStatement("b0001");
    AddItem("TR", 100);
    TKeyDriver::Settle();
    ASSERT_EQ(Status2(), Balance("   100,00"));
    Other("UPDATE %1.Ldoklady SET Prijem = Prijem + 50 WHERE Rada = 'b'");
    TKeyDriver::Settle();
    EXPECT_EQ(Status2(), Balance("   100,00"));
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_F9);
    TKeyDriver::Settle();
    EXPECT_EQ(Status2(), Balance("   150,00"));
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

struct TFirmPanels {
    const char* type;
    bool currencies;
    bool accounts; // the statement's account
    int baseWidth;
    const char* kurz;
};

class BankWindowOfFirm : public BankWindow, public ::testing::WithParamInterface<TFirmPanels> {};

TEST_P(BankWindowOfFirm, ItsPanelsFollowTheFirm)
{
    const TFirmPanels& c = GetParam();
    Firm(c.type, c.currencies);
    TfmLBanka* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->paPU->isVisibleTo(w), c.accounts);
    EXPECT_EQ(w->paCiziMeny->isVisibleTo(w), c.currencies);
    EXPECT_EQ(w->BaseWidth, c.baseWidth);
    EXPECT_EQ(w->laKurz->Caption(), c.kurz);
    EXPECT_EQ(w->GetReportKey(), "Banka");
}

INSTANTIATE_TEST_SUITE_P(BankWindow, BankWindowOfFirm,
                         ::testing::Values(TFirmPanels{"J", false, false, 487, "Kurz Eura"},
                                           TFirmPanels{"P", true, true, 608, "Kurz"}),
                         [](const ::testing::TestParamInfo<TFirmPanels>& info) { return std::string(info.param.type); });

TEST_F(BankWindow, ATemplateGoesOnlyIntoAChosenSeries)
{
    lib::TClockOverride clock(QDate(2026, 4, 2));
    Firm("J");
    TfmLBanka* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1)); // "b"
    NewStatement("b0001");
    AddItem("TR", 100);
    const QString text = w->GetRecordText();
    ASSERT_TRUE(Tree(w).SelectRoot());
    const QString before = Query("SELECT Doklad FROM " + ledger::StoredTableName(Banka()));
    boxes.Expect(ui::IDOK, "Nový výpis podle vzoru lze uložit pouze do konkrétní řady dokladů. Vyberte řadu v obsahu (Alt+B).");
    w->InsertFromText(text);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Query("SELECT Doklad FROM " + ledger::StoredTableName(Banka())), before);
    ASSERT_TRUE(Tree(w).Select(1));
    w->InsertFromText(text);
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0002");
    EXPECT_EQ(Banka().FieldByName("Datum").AsDate(), QDate(2026, 4, 2));
    EXPECT_EQ(Status2(), Balance("   200,00"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace
} // namespace orbela::test
