// "&Prvotní doklad" of the journal window: the document window of the row's
// agenda opened on every series and on the row's records: the cash book, and
// stand-ins of the bank statements and the internal documents.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmLBanka.h"
#include "agendas/ui/TfmLIntDokl.h"
#include "agendas/ui/TfmLPokladna.h"
#include "shell/forms/Openers.h"

#include <QApplication>
#include <QTest>
#include <optional>

namespace orbela::test {
namespace {

using agendas::TfmCDenik;
using agendas::TfmLIntDokl;
using agendas::TfmLPokladna;

class PrimaryDocument : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
        OpenFirm("J");
        Add("p0001", "TR", 100);
        Add("pa0001", "NA", 20);
        NewStatement("b0001");
        AddItem("TR", 10);
        AddItem("TR", 25);
        Other("INSERT INTO %1.LIntdokl(Doklad, DoklRada, DoklCislo, Datum) VALUES ('d0001', 'd', '0001', "
              "'2026-03-03')");
        dmL->taIntDokl().Refresh();
        JournalRow("d", "0001", "ID", "TR", 1);
        JournalRow("d", "0002", "ID", "TR", 2);
        JournalRow("e", "0009", "X", "TR", 3);
    }
    // The journal window on every series, on the row, and its jump (the
    // menu's, unless another road is given).
    TfmCDenik* JumpFrom(const QString& rada, const QString& cislo, std::optional<qint64> klic = {},
                        const std::function<void(TfmCDenik&)>& jump = {})
    {
        shell::OpenCDenik();
        auto* w = Window<TfmCDenik>("TfmCDenik");
        if (!w || !Tree(w).SelectRoot())
            return nullptr;
        lib::TFTable& denik = dmC->taDenik();
        const bool found = klic ? denik.Locate("DoklRada;DoklCislo;Klic", QVariantList{rada, cislo, *klic})
                                : denik.Locate("DoklRada;DoklCislo", QVariantList{rada, cislo});
        if (!found)
            return nullptr;
        if (jump)
            jump(*w);
        else
            w->miPrvotniDoklad->trigger();
        TKeyDriver::Settle();
        return w;
    }
    static QString Current(lib::TFTable& t, const char* field) { return t.FieldByName(field).AsString(); }
};

TEST_F(PrimaryDocument, OpensTheDocumentWindowOfTheRowsAgendaOnItsRecords)
{
    // The cash book shows another series first: the jump shows every one.
    shell::OpenLPokladna();
    ASSERT_TRUE(Tree(Window<TfmLPokladna>("TfmLPokladna")).Select(3)); // "pa"

    struct Case {
        const char* name;
        QString rada, cislo;
        std::optional<qint64> klic;
        QString window;
        std::function<QString()> located;
        QString expected;
    };
    Items().Last();
    const qint64 secondItem = Items().FieldByName("Klic").AsInteger();
    const Case cases[] = {
        {"P", "p", "0001", {}, "TfmLPokladna", [&] { return Current(Pokl(), "Doklad"); }, "p0001"},
        {"B", "b", "0001", secondItem, "TfmLBanka",
         [&] {
             auto* bank = Window<agendas::TfmLBanka>("TfmLBanka");
             return QStringLiteral("%1 %2 page %3")
                 .arg(Current(Banka(), "Doklad"), Current(Items(), "Klic"))
                 .arg(bank ? bank->Tabs->Tab() : -1);
         },
         QStringLiteral("b0001 %1 page 1").arg(secondItem)},
        {"ID", "d", "0001", {}, "TfmLIntDokl", [&] { return Current(dmL->taIntDokl(), "Doklad"); }, "d0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items().First(); // the bank's current item is another one
        ASSERT_TRUE(JumpFrom(c.rada, c.cislo, c.klic));
        EXPECT_EQ(keys->Active() ? keys->Active()->ClassName() : QString(), c.window);
        EXPECT_EQ(Tree(shell::FormRegistry().Instance(c.window)).SelectedNode(), 0);
        EXPECT_EQ(c.located(), c.expected);
    }
}

TEST_F(PrimaryDocument, AMissingDocumentAnotherAgendaOrAnUnregisteredWindowGoNoFurther)
{
    // An internal document that does not exist: its window on every series.
    ASSERT_TRUE(JumpFrom("d", "0002"));
    EXPECT_EQ(keys->Active()->ClassName(), "TfmLIntDokl");
    EXPECT_EQ(Tree(Window<TfmLIntDokl>("TfmLIntDokl")).SelectedNode(), 0);
    EXPECT_EQ(Current(dmL->taIntDokl(), "Doklad"), "d0001");
    CloseWindows();

    // Another agenda opens nothing.
    ASSERT_TRUE(JumpFrom("e", "0009"));
    EXPECT_EQ(keys->Active()->ClassName(), "TfmCDenik");
    EXPECT_EQ(shell::DataForms().size(), 1);
    CloseWindows();

    // A window whose class has not registered opens nothing either.
    shell::FormRegistry().Unregister("TfmLPokladna");
    ASSERT_TRUE(JumpFrom("p", "0001"));
    EXPECT_EQ(keys->Active()->ClassName(), "TfmCDenik");
    EXPECT_EQ(shell::DataForms().size(), 1);
}

// A double click on the journal's row goes the menu's way: the document's
// window in front with the focus, no cell editor left open in the journal.
TEST_F(PrimaryDocument, ADoubleClickOnTheRowBringsTheDocumentToTheFrontAsTheMenuDoes)
{
    const auto doubleClick = [this](TfmCDenik& w) { keys->DoubleClickCurrent(*w.FDBGrid1, 1); };
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "double click" : "menu");
        TfmCDenik* journal = JumpFrom("p", "0001", {}, byMouse ? doubleClick : std::function<void(TfmCDenik&)>());
        ASSERT_TRUE(journal);
        QTest::qWait(QApplication::doubleClickInterval() + 50); // a click's delayed edit would have come
        TKeyDriver::Settle();
        auto* cash = Window<TfmLPokladna>("TfmLPokladna");
        ASSERT_TRUE(cash);
        EXPECT_EQ(keys->Active(), cash);
        EXPECT_TRUE(cash->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(journal->FDBGrid1->OpenEditor(), nullptr) << "no cell editor left open";
        EXPECT_EQ(Current(Pokl(), "Doklad"), "p0001");
        CloseWindows();
    }
}

TEST_F(PrimaryDocument, ATargetThatCannotLeaveItsPendingRecordStaysInFrontAndNothingMoves)
{
    shell::OpenLPokladna();
    auto* cash = Window<TfmLPokladna>("TfmLPokladna");
    ASSERT_TRUE(Tree(cash).Select(3)); // "pa"
    Pokl().Insert();
    Quiet(Pokl().FieldByName("Druh"), "XX"); // the save is refused
    dialogs.ExpectCheck(ui::IDOK);
    ASSERT_TRUE(JumpFrom("p", "0001"));
    EXPECT_EQ(keys->Active(), cash);
    EXPECT_EQ(Tree(cash).SelectedSeries(), "pa");
    EXPECT_EQ(Pokl().State(), db::TDataSetState::dsInsert);
    Pokl().Cancel();
}

} // namespace
} // namespace orbela::test
