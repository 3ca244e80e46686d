// The series tree every document window shares, on the journal window: the
// chosen series and the tree's width kept in the user ini, the refill after
// the series list changed elsewhere, a move refused over a record that cannot
// be saved, and F12 in the tree; a move from the root reaching the window's
// grid once, and the close leaving the module's table with every record.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmCDenik.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/FDBGridModel.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RootForm.h"

namespace orbela::test {
namespace {

using agendas::TfmCDenik;

class SeriesTree : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        OpenFirm("J");
        JournalRow("p", "0001", "P", "TR", 100);
        JournalRow("pa", "0001", "P", "TR", 30);
        JournalRow("b", "0001", "B", "TR", 70);
    }
    TfmCDenik* Journal()
    {
        shell::OpenCDenik();
        return Window<TfmCDenik>("TfmCDenik");
    }
    QString Section() const { return shell::GetFormKey(QStringLiteral("fmCDenik")); }
};

TEST_F(SeriesTree, TheChosenNodeAndTheWidthAreKeptAndAStoredNodeBeyondTheLastTakesTheLast)
{
    TfmCDenik* w = Journal();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    w->SetNavWidth(210);
    w->Close();
    TKeyDriver::Settle();
    {
        ini::TIniFile ini(data::UserIniFile());
        EXPECT_EQ(ini.ReadInteger(Section(), "SelectedRada", -1), 5);
        EXPECT_EQ(ini.ReadInteger(Section(), "SplitbarPos", -1), 210);
    }
    w = Journal();
    ASSERT_TRUE(w);
    EXPECT_EQ(Tree(w).SelectedSeries(), "p");
    EXPECT_EQ(w->NavWidth(), 210);
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"p0001"});
    w->Close();
    TKeyDriver::Settle();

    {
        ini::TIniFile ini(data::UserIniFile());
        ini.WriteInteger(Section(), "SelectedRada", 99);
        ini.UpdateFile();
    }
    w = Journal();
    ASSERT_TRUE(w);
    EXPECT_EQ(Tree(w).SelectedNode(), 6);
    EXPECT_EQ(Tree(w).SelectedSeries(), "pa");
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"pa0001"});
}

TEST_F(SeriesTree, ASeriesAddedElsewhereAppearsOnRefreshAndAGoneChoiceFallsBackToEverything)
{
    TfmCDenik* w = Journal();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
          " VALUES ('c', 'Banka C', 'B', '0001', 'CZK', 0, 0, 0), ('x', 'Faktury X', 'VF', '0001', 'CZK', 0, 0, 0)");
    EXPECT_EQ(data::RefreshForms("RefreshNavigator"), 1);
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "b ... Banka", "be ... Banka EUR", "c ... Banka C", "d ... Interní",
                                      "e ... Pokladna EUR", "p ... Pokladna", "pa ... Pokladna A"}));
    EXPECT_EQ(Tree(w).SelectedSeries(), "p");
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"p0001"});

    // The window's own refresh, as the series window announces its table.
    Other("DELETE FROM %1.Ldoklady WHERE Rada = 'p'");
    w->RefreshNavigator(w->NavTable());
    EXPECT_EQ(Tree(w).SelectedNode(), 0);
    EXPECT_EQ(dmC->taDenik().MasterSource(), nullptr);
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList({"b0001", "p0001", "pa0001"}));
    // Another table's change leaves the tree alone.
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
          " VALUES ('bb', 'Banka B', 'B', '0001', 'CZK', 0, 0, 0)");
    w->RefreshNavigator(&dmL->taDruhy());
    EXPECT_FALSE(Nodes(*w).contains("bb ... Banka B"));
}

TEST_F(SeriesTree, AMoveFromTheRootReachesTheGridOnceAndTheCloseLeavesTheModuleTableWithEveryRecord)
{
    TfmCDenik* w = Journal();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).SelectRoot());
    TKeyDriver::Settle();
    lib::TFDBGridModel& list = w->FDBGrid1->GridModel();
    const int fills = list.Fills();
    // The main table linked to the series and the series located: the grid
    // reads the series' rows once, not first those of the series the
    // navigator happened to stand on.
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    EXPECT_EQ(list.Fills(), fills + 1);
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"p0001"});
    ASSERT_TRUE(Tree(w).Select(6)); // "pa", linked already: the series moves
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"pa0001"});
    ASSERT_TRUE(Tree(w).SelectRoot());
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList({"b0001", "p0001", "pa0001"}));
    ASSERT_TRUE(Tree(w).Select(5));

    // The journal's table belongs to the module and outlives the window:
    // released, it shows every record to whoever reads it next, while the
    // window's grid, going away, reads nothing.
    const int closing = list.Fills();
    w->FormDestroy(); // what the close does before the widgets go
    EXPECT_EQ(list.Fills(), closing);
    lib::TFTable& denik = dmC->taDenik();
    EXPECT_EQ(denik.MasterSource(), nullptr);
    ASSERT_TRUE(denik.Active());
    QStringList all;
    for (denik.First(); !denik.Eof(); denik.Next())
        all << denik.FieldByName("Doklad").AsString();
    EXPECT_EQ(all, QStringList({"b0001", "p0001", "pa0001"}));
    w->Close();
    TKeyDriver::Settle();
    EXPECT_EQ(denik.MasterSource(), nullptr);
}

TEST_F(SeriesTree, AMoveOverARecordThatCannotBeSavedIsRefusedAndF12OpensTheSeriesList)
{
    int listOpened = 0;
    shell::FormRegistry().Register("TfmLDoklRady", [&](QPointer<QObject>&) { ++listOpened; });
    TfmCDenik* w = Journal();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    lib::TFTable& denik = dmC->taDenik();
    denik.Insert();
    denik.FieldByName("Datum").SetValue(QDate(2026, 3, 5));
    Quiet(denik.FieldByName("Druh"), "XX"); // no such kind: the save is refused

    keys->Focus("twNavig");
    dialogs.ExpectCheck(ui::IDOK);
    keys->Key(Qt::Key_Up);
    EXPECT_EQ(Tree(w).SelectedSeries(), "p");
    EXPECT_EQ(w->twNavig->currentItem()->text(0), "p ... Pokladna");
    EXPECT_EQ(denik.State(), db::TDataSetState::dsInsert);
    denik.Cancel();

    keys->Focus("twNavig");
    keys->Key(Qt::Key_F12);
    EXPECT_EQ(listOpened, 1);
}

} // namespace
} // namespace orbela::test
