// The document windows' series tree, through a navigator that stands in for
// the window: filling, a selection that survives a refill, and the link of the
// main table to the chosen series.
#include "ledger/series/SeriesFixture.h"

#include "ledger/modules/NavigRady.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class TFakeNavigator : public ledger::INavigRadyWindow {
public:
    TFakeNavigator(db::TSession& session, db::TDatabase& database, db::TTable* main)
        : navig(session), source(&navig), main_(main)
    {
        navig.SetDatabase(&database);
        navig.SetTableName("Ldoklady.DB");
        navig.Open();
    }
    void BeginTreeUpdate() override { ++updates; }
    void EndTreeUpdate() override { --updates; }
    void ClearTree() override
    {
        texts.clear();
        data.clear();
        selected = -1;
    }
    void AddRootNode(const QString& text) override { texts << text; }
    void AddSeriesNode(const QString& text, std::unique_ptr<ledger::TAuxRada> d) override
    {
        texts << text;
        data.push_back(std::move(d));
    }
    void ExpandRoot() override { expanded = true; }
    int SeriesNodeCount() const override { return int(data.size()); }
    const ledger::TAuxRada* NodeData(int node) const override
    {
        return node > 0 && node <= int(data.size()) ? data[size_t(node - 1)].get() : nullptr;
    }
    int SelectedNode() const override { return selected; }
    // As the tree does: OnChanging first, then the new node.
    void SelectNode(int node) override
    {
        if (ledger::NavigRadyChanging(*this, node))
            selected = node;
    }
    db::TTable& NavigTable() override { return navig; }
    db::TDataSource& NavigSource() override { return source; }
    db::TTable* MainTable() override { return main_; }
    bool Filling() const override { return filling; }
    void SetFilling(bool f) override { filling = f; }
    bool Destroying() const override { return false; }

    // What the windows do on a change: the navigator moves to the chosen series.
    void Choose(int node)
    {
        SelectNode(node);
        if (selected == node && node > 0)
            navig.Locate("Rada", data[size_t(node - 1)]->Rada);
    }

    db::TTable navig;
    db::TDataSource source;
    QStringList texts;
    std::vector<std::unique_ptr<ledger::TAuxRada>> data;
    int selected = -1;
    int updates = 0;
    bool expanded = false;
    bool filling = false;

private:
    db::TTable* main_;
};

class SeriesTree : public SeriesFixture {
protected:
    std::unique_ptr<TFakeNavigator> Navigator()
    {
        return std::make_unique<TFakeNavigator>(*session, *dmL->taDoklRady().Database(), &doklady->Dokl());
    }
};

} // namespace

TEST_F(SeriesTree, TheTreeShowsTheSeriesOfTheGivenAgendasAndKeepsTheChosenOne)
{
    auto w = Navigator();
    ledger::FillNavigRadyList(*w, {"P", "B"});
    EXPECT_EQ(w->texts, (QStringList{"Vše", "b ... Banka", "p ... Pokladna", "pa ... Pokladna A"}));
    EXPECT_EQ(w->selected, 0);
    EXPECT_TRUE(w->expanded);
    EXPECT_EQ(w->updates, 0);
    EXPECT_FALSE(w->filling);
    ledger::FillNavigRady(*w, "PF");
    EXPECT_EQ(w->texts, (QStringList{"Vše", "f ... Faktury"}));

    ledger::FillNavigRadyList(*w, {"P", "B"});
    w->Choose(3);   // pa
    AddRada("a", "Archiv", "P", "0001");
    ledger::FillNavigRadyList(*w, {"P", "B"});
    EXPECT_EQ(w->texts, (QStringList{"Vše", "a ... Archiv", "b ... Banka", "p ... Pokladna", "pa ... Pokladna A"}));
    ASSERT_EQ(w->selected, 4);
    EXPECT_EQ(w->NodeData(w->selected)->Rada, "pa");
    // Gone from the list: back to the root.
    Exec("DELETE FROM %1 WHERE Rada = 'pa'", dmL->taDoklRady());
    ledger::FillNavigRadyList(*w, {"P", "B"});
    EXPECT_EQ(w->selected, 0);
    EXPECT_EQ(w->SeriesNodeCount(), 3);
}

TEST_F(SeriesTree, ChoosingASeriesLinksTheDocumentsAndTheRootReleasesThem)
{
    for (const char* d : {"p0001", "p0002", "b0001"}) {
        FillDokl(QString::fromUtf8(d).left(1), QString::fromUtf8(d).mid(1));
        doklady->Dokl().Post();
    }
    auto& main = doklady->Dokl();
    auto w = Navigator();
    ledger::FillNavigRadyList(*w, {"P", "B"});
    w->selected = -1;
    w->Choose(0);   // nothing chosen before: the root shows everything
    EXPECT_EQ(main.MasterSource(), nullptr);
    EXPECT_EQ(main.RecordCount(), 3);
    w->Choose(2);   // p
    EXPECT_EQ(main.MasterSource(), &w->source);
    EXPECT_EQ(main.MasterFields(), "Rada");
    EXPECT_EQ(main.RecordCount(), 2);
    w->Choose(1);   // b: between two series only the navigator moves
    EXPECT_EQ(main.MasterSource(), &w->source);
    EXPECT_EQ(main.RecordCount(), 1);
    w->Choose(0);
    EXPECT_EQ(main.MasterSource(), nullptr);
    EXPECT_EQ(main.MasterFields(), "");
    EXPECT_EQ(main.RecordCount(), 3);
}

TEST_F(SeriesTree, APendingDocumentThatCannotBeSavedKeepsTheOldNode)
{
    auto& main = doklady->Dokl();
    auto w = Navigator();
    ledger::FillNavigRadyList(*w, {"P", "B"});
    main.Insert();
    main.FieldByName("Rada").SetAsString("p");
    main.FieldByName("Cislo").SetAsString("0001");   // no text: the save is refused
    dialogs.ExpectCheck(ui::IDOK);
    w->Choose(2);
    EXPECT_EQ(w->selected, 0);
    EXPECT_EQ(main.MasterSource(), nullptr);
    EXPECT_EQ(main.State(), db::TDataSetState::dsInsert);
    // Once it can be saved, the change goes through and the document is kept.
    main.FieldByName("Text").SetAsString("Nájem");
    w->Choose(2);
    EXPECT_EQ(w->selected, 2);
    EXPECT_EQ(main.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(DoklCount(), 1);
}
