// The price list window and the price-building rules window on a
// single-entry firm, by keys: the warehouse tree, the detail pages and their
// tabs by the firm's type, the last values offered for a new item (also after
// a restart), and the price types' grid with its columns that have no field.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmLCenik.h"
#include "agendas/ui/TfmLCeny.h"
#include "data/paths/Paths.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RootForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::TfmLCenik;
using agendas::TfmLCeny;

class PriceListWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        TfmLCenik::LastValues() = agendas::TCenikLastValues();
    }
    void TearDown() override
    {
        TfmLCenik::LastValues() = agendas::TCenikLastValues();
        AgendaWindowFixture::TearDown();
    }
    TfmLCenik* OpenCenik()
    {
        shell::OpenLCenik();
        return dynamic_cast<TfmLCenik*>(keys->WaitActive("TfmLCenik"));
    }
    static QStringList Tabs(const QTabBar& bar)
    {
        QStringList tabs;
        for (int i = 0; i < bar.count(); ++i)
            tabs << bar.tabText(i);
        return tabs;
    }
    static QString Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    QString Text(const QString& edit) const
    {
        auto* e = keys->Active()->findChild<lib::TFDBEdit*>(edit);
        return e ? e->text() : QStringLiteral("<none>");
    }
    // The suggested value of an edit's field for a new item (Shift+F4 there).
    QString Suggested(const QString& edit)
    {
        keys->Focus(edit);
        keys->Key(Qt::Key_F4, Qt::ShiftModifier);
        return Text(edit);
    }
};

TEST_F(PriceListWindow, ANewItemIsOfferedTheLastUnitAndDiscountAlsoAfterARestart)
{
    OpenFirm("J");
    TfmLCenik* w = OpenCenik();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Ceníkové položky ");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "00000 Hlavní sklad"}));
    EXPECT_EQ(w->twNavig->currentItem()->text(0), "00000 Hlavní sklad");
    EXPECT_TRUE(w->FDBGrid1->isVisible());
    EXPECT_FALSE(w->FDBGrid2) << "the prices' grid is built when the prices are first shown";
    // The picture page's buttons have nothing to do yet.
    w->ShowDetailPage(TfmLCenik::paObrazek);
    ASSERT_TRUE(w->buNacti && w->buZobraz);
    EXPECT_FALSE(w->buNacti->isEnabled());
    EXPECT_FALSE(w->buZobraz->isEnabled());
    w->ShowDetailPage(TfmLCenik::paCeny);

    keys->Focus("fedPolozkaSkladu");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(dmL->taCenik().State(), db::TDataSetState::dsInsert);
    keys->Type("A1");
    keys->Focus("fedNazev");
    keys->Type("Matka");
    keys->Focus("fedJednotka");
    keys->Type("ks");
    keys->Focus("fedRabat");
    keys->Type("5");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(dmL->taCenik().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(keys->GridRows({"PolozkaSkladu", "Nazev", "Jednotka", "Sklad"}), QStringList{"A1|Matka|ks|00000"});

    // A value only read, never changed, is not remembered.
    keys->Focus("fedPolozkaSkladu");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Suggested("fedJednotka"), "ks");
    EXPECT_EQ(Suggested("fedRabat"), "5");
    EXPECT_EQ(Suggested("fedTypPolozky"), "");
    dmL->taCenik().Cancel();

    w->Close();
    TKeyDriver::Settle();
    {
        ini::TIniFile ini(data::UserIniFile());
        const QString section = shell::GetFormKey("fmLCenik");
        EXPECT_EQ(ini.ReadString(section, "LastJednotka"), "ks");
        EXPECT_EQ(ini.ReadString(section, "LastRada"), "5");
    }
    TfmLCenik::LastValues() = agendas::TCenikLastValues(); // a new run of the program
    w = OpenCenik();
    ASSERT_TRUE(w);
    keys->Focus("fedPolozkaSkladu");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Suggested("fedJednotka"), "ks");
    dmL->taCenik().Cancel();
}

// The prices are amounts of money: two decimals in the grid and in the edits.
TEST_F(PriceListWindow, PricesShowTwoDecimalsInTheGridAndTheEdits)
{
    OpenFirm("J");
    Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, Nazev, NakupniCena, ProdejniCena, SkladovaCena)"
          " VALUES ('00000', 'B1', 'Barva', 1290.5, 1.2, 7)");
    dmL->taCenik().Refresh();
    TfmLCenik* w = OpenCenik();
    ASSERT_TRUE(w);
    ASSERT_TRUE(dmL->taCenik().Locate("PolozkaSkladu", "B1"));
    EXPECT_EQ(keys->GridRows({"PolozkaSkladu", "NakupniCena", "ProdejniCena", "SkladovaCena"}),
              QStringList{"B1|1290,50|1,20|7,00"});
    EXPECT_EQ(Text("fedNakupniCena"), "1290,50");
    EXPECT_EQ(Text("fedProdejniCena"), "1,20");
}

TEST_F(PriceListWindow, FiveTabsForASingleEntryFirmSixAfterASwitchAndThePagesTakeTheFocus)
{
    OpenFirm("J");
    TfmLCenik* w = OpenCenik();
    ASSERT_TRUE(w);
    const QStringList five{"C&eny", "B&alení", "&Množ", "&PS", "&Obr"};
    EXPECT_EQ(Tabs(*w->TabSet2), five);

    SetType("P");
    w->FirmChanged();
    EXPECT_EQ(Tabs(*w->TabSet2), five + QStringList{"&Účt"});

    // Each page's first control takes a focus that was in the pages; one in
    // the grid stays there; a page that does not exist changes nothing.
    const char* const first[] = {"fedNakupniCena", "fedJednotka1", "fedMnozstvi",
                                 "fedDatumPocSt",  "Obrazek",      "fedPDatumU"};
    keys->Focus("fedNakupniCena");
    for (int page = 0; page < 6; ++page) {
        w->TabSet2->setCurrentIndex(page);
        TKeyDriver::Settle();
        EXPECT_EQ(Focused(), first[page]) << page;
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ(w->Pages[other]->isVisible(), other == page) << page << other;
    }
    w->ShowDetailPage(6);
    EXPECT_TRUE(w->Pages[5]->isVisible());

    // Back to single-entry with the focus on the accounting page.
    SetType("J");
    w->FirmChanged();
    EXPECT_EQ(Tabs(*w->TabSet2), five);
    EXPECT_EQ(Focused(), "fedNakupniCena");
    EXPECT_TRUE(w->Pages[0]->isVisible());

    keys->Focus("FDBGrid1");
    w->ShowDetailPage(2);
    EXPECT_EQ(Focused(), "FDBGrid1");

    // The prices tab shows the prices grid instead of the list.
    w->TabSet1->setCurrentIndex(1);
    TKeyDriver::Settle();
    EXPECT_FALSE(w->FDBGrid1->isVisible());
    ASSERT_TRUE(w->FDBGrid2);
    EXPECT_TRUE(w->FDBGrid2->isVisible());
    EXPECT_EQ(Focused(), "FDBGrid2");
    EXPECT_EQ(w->FDBGrid2->DataSource(), &dmL->DataSource(QStringLiteral("CenikC")));
    EXPECT_GT(w->FDBGrid2->ColumnCount(), 0);
    lib::TFDBGrid* prices = w->FDBGrid2;
    w->TabSet1->setCurrentIndex(0);
    TKeyDriver::Settle();
    EXPECT_TRUE(w->FDBGrid1->isVisible());
    w->TabSet1->setCurrentIndex(1);
    TKeyDriver::Settle();
    EXPECT_EQ(w->FDBGrid2, prices) << "built once";
    w->TabSet1->setCurrentIndex(0);
    TKeyDriver::Settle();
}

// On the prices tab the status bar speaks of the prices: their count and the
// state of the price being typed, not the items'.
TEST_F(PriceListWindow, ThePricesTabsStatusBarShowsThePricesCountAndState)
{
    OpenFirm("J");
    for (const char* item : {"B1", "B2"})
        Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, Nazev) VALUES ('00000', ?, 'Barva')", {item});
    for (const char* type : {"A", "B", "C"})
        Other("INSERT INTO %1.LCenikC(Sklad, PolozkaSkladu, TypCeny, Cena) VALUES ('00000', 'B1', ?, 10)", {type});
    dmL->taCenik().Refresh();
    TfmLCenik* w = OpenCenik();
    ASSERT_TRUE(w);
    ASSERT_TRUE(dmL->taCenik().Locate("PolozkaSkladu", "B1"));
    TKeyDriver::Settle();
    EXPECT_EQ(w->StatusBar1->Text(0), "Vše 2");
    w->TabSet1->setCurrentIndex(1);
    TKeyDriver::Settle();
    ASSERT_EQ(Focused(), "FDBGrid2");
    EXPECT_EQ(w->StatusBar1->Text(0), "Vše 3");
    lib::TFTable& prices = dmL->taCenikC();
    prices.Edit();
    prices.FieldByName("Cena").SetValue(12.5);
    TKeyDriver::Settle();
    EXPECT_EQ(w->StatusBar1->Image(), shell::TStateImage::EditMode);
    EXPECT_TRUE(w->StatusBar1->Hint(1).startsWith("Změněný a neuložený záznam.")) << w->StatusBar1->Hint(1).toStdString();
    EXPECT_EQ(dmL->taCenik().State(), db::TDataSetState::dsBrowse);
    prices.Cancel();
    w->TabSet1->setCurrentIndex(0);
    TKeyDriver::Settle();
}

class PriceRulesWindow : public AgendaWindowFixture {};

TEST_F(PriceRulesWindow, ListsThePriceTypesInTheGridAloneAndTheValidityColumnsStayEmpty)
{
    OpenFirm("J");
    session->ExecSQL(QStringLiteral("INSERT INTO %1(TypCeny, Nazev, Sleva, Zaokrouhleni) VALUES"
                                    " ('VO', 'Velkoobchod', 10, 0), ('MO', 'Maloobchod', 0, 1)")
                         .arg(ledger::StoredTableName(dmL->taCeny())));
    dmL->taCeny().Refresh();
    shell::OpenLCeny();
    auto* w = dynamic_cast<TfmLCeny*>(keys->WaitActive("TfmLCeny"));
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Tvorba cen");
    EXPECT_EQ(w->ViewMode, shell::vmGrid);
    EXPECT_EQ(keys->GridRows({"TypCeny", "Nazev"}), QStringList({"MO|Maloobchod", "VO|Velkoobchod"}));
    int fieldless = 0;
    for (int c = 0; c < w->FDBGrid1->ColumnCount(); ++c)
        if (!w->FDBGrid1->ColumnField(c))
            ++fieldless;
    EXPECT_EQ(fieldless, 2);
    EXPECT_FALSE(w->FDBGrid1->grab().isNull()); // painted without a raise
}

} // namespace
} // namespace orbela::test
