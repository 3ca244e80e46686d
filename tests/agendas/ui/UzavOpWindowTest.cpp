// The closing operations window: its tree of the internal documents' series,
// its grid, and its place outside the dispatch by class name.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmCUzavOp.h"
#include "lib/table/MarkedRows.h"
#include "shell/forms/Openers.h"

namespace orbela::test {
namespace {

using agendas::TfmCUzavOp;

class UzavOpWindow : public AgendaWindowFixture {};

TEST_F(UzavOpWindow, ShowsTheOperationsOfTheInternalSeriesAndIsNoClassToDispatch)
{
    OpenFirm("J");
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
          " VALUES ('u', 'Uzávěrka', 'ID', '0001', 'CZK', 0, 0, 0)");
    session->ExecSQL(QStringLiteral("INSERT INTO %1(Doklad, DoklRada, DoklCislo, Datum, Druh, Text, Castka)"
                                    " VALUES ('d0001', 'd', '0001', '2026-12-31', 'NA', 'Odpis', 12),"
                                    " ('u0001', 'u', '0001', '2026-12-31', 'TR', 'Rozdíl', 7)")
                         .arg(ledger::StoredTableName(dmC->taUzavOp())));
    dmC->taUzavOp().Refresh();

    EXPECT_FALSE(shell::OpenCUzavOp());
    auto* w = dynamic_cast<TfmCUzavOp*>(keys->WaitActive("TfmCUzavOp"));
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Uzávěrkové operace");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "d ... Interní", "u ... Uzávěrka"}));
    EXPECT_EQ(keys->GridRows({"Doklad", "Text"}), QStringList{"d0001|Odpis"});
    ASSERT_TRUE(Tree(w).Select(2));
    EXPECT_EQ(keys->GridRows({"Doklad", "Text"}), QStringList{"u0001|Rozdíl"});
    // The kind's name beside its code in the detail.
    bool nameShown = false;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* data = dynamic_cast<lib::IDataControl*>(c); data && data->Field()
                                                                 && data->Field()->FieldName() == "CaNazevDruhu")
            nameShown = c->isVisibleTo(w);
    EXPECT_TRUE(nameShown);
    const QString tr = dmL->taDruhy().Lookup("Druh", "TR", "Nazev").toString();
    ASSERT_FALSE(tr.isEmpty());
    EXPECT_EQ(dmC->taUzavOp().FieldByName("CaNazevDruhu").AsString(), tr);
    ASSERT_TRUE(Tree(w).SelectRoot());
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList({"d0001", "u0001"}));
    EXPECT_TRUE(shell::OpenCUzavOp()); // open already: brought forward

    // The journal answers its class in any case; the closing operations none.
    bool wasOpen = false, known = false;
    EXPECT_EQ(shell::OpenCFormByClassName("tfmcuzavop", wasOpen, true, known), nullptr);
    EXPECT_FALSE(known);
    QObject* journal = shell::OpenCFormByClassName("tfmcdenik", wasOpen, true, known);
    EXPECT_TRUE(known);
    EXPECT_FALSE(wasOpen);
    EXPECT_EQ(journal, shell::FormRegistry().Instance("TfmCDenik"));
    EXPECT_NE(journal, nullptr);
}

} // namespace
} // namespace orbela::test
