// What the kinds, statement-formulas and document-series windows add to their
// lists: the kinds' totals in the status bar and when they are read again;
// one statement or every statement recalculated through the statements
// engine, the first failure ending the walk, the formulas' row kept; the
// series' document type editable by agenda, the fields by organisation type,
// and a new series in the journal's tree once the window is left.

#include "CodeListFixture.h"

#include "agendas/ui/CodeListBehaviours.h"
#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmLDruhy.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FTable.h"
#include "shell/forms/Openers.h"
#include "shell/ui/TfmAbsMdiData.h"

#include <QAction>
#include <QLabel>

namespace orbela::test {
namespace {

// Fixture for the kinds window, whose status-bar panels hold the sums of turnover. Tests write
// through Other(), standing for another station, when the window must not notice at once, and
// through the program's own tables and session when it may.
class KindsTotals : public CodeListFixture {
protected:
    // Returns null when the window did not open or has another class, so a test asserts the
    // pointer before touching a panel.
    agendas::TfmLDruhy* Kinds() { return dynamic_cast<agendas::TfmLDruhy*>(OpenWindow("TfmLDruhy")); }
};

// Each stage leaves a different expense total, 400, 450, 550 and again 550, so the panel text
// alone tells whether a read took place.
TEST_F(KindsTotals, ThePanelsShowTheTotalsAndFollowSavesButNeverReadInsideOne)
{
    OpenCodeLists("J");
    // The rows are written before the window opens, so its first read finds them. TR gives 1000
    // and PS 7, hence 1 007,00 in the income panel, while the tooltip's 500,00 is TR's 1500 less
    // 1000, without the 7.
    Other("UPDATE %1.Ldruhy SET Obrat = 1000, Rozpocet = 1500 WHERE Druh = 'TR'");
    Other("UPDATE %1.Ldruhy SET Obrat = 400, Rozpocet = 0 WHERE Druh = 'NA'");
    Other("UPDATE %1.Ldruhy SET Obrat = 7 WHERE Druh = 'PS'");
    agendas::TfmLDruhy* w = Kinds();
    ASSERT_TRUE(w);
    // The thousands separator in the panel is a no-break space; an ordinary space in the expected
    // text would not compare equal.
    const QString nb = QString(QChar(0x00A0));
    EXPECT_EQ(w->paPrijmy->text(), "Příjmy  1" + nb + "007,00");
    EXPECT_EQ(w->paVydaje->text(), "Výdaje    400,00");
    EXPECT_TRUE(w->paPrijmy->toolTip().endsWith("příjmů je    500,00 CZK)")) << w->paPrijmy->toolTip().toStdString();
    // NA has a turnover of 400 against a budget of 0, and the tooltip gives 0,00 and not a
    // negative difference.
    EXPECT_TRUE(w->paVydaje->toolTip().endsWith("výdajů je      0,00 CZK)")) << w->paVydaje->toolTip().toStdString();

    // A journal row saved here moves its kind's turnover: the books ask the
    // window once the save has ended.
    JournalRow("p", "0001", "P", "NA", 50);
    // The window is asked only after the save, so the pending events must run before the panel is
    // compared: 400 + 50 = 450.
    TKeyDriver::Settle();
    EXPECT_EQ(w->paVydaje->text(), "Výdaje    450,00");

    // Another station's save shows when the window reads again.
    Other("UPDATE %1.Ldruhy SET Obrat = Obrat + 100 WHERE Druh = 'NA'");
    // The call goes by method name to the open forms. Until then the panel still holds 450, since
    // the update above came from outside this program's tables.
    data::RefreshForms("RefreshTotals");
    EXPECT_EQ(w->paVydaje->text(), "Výdaje    550,00");

    // Inside a save the totals are not read.
    dmL->dbS().StartTransaction();
    // With no WHERE the update takes the turnover of all kinds to zero, so a read made now could
    // not give 550,00. The rollback then puts the stored values back, and the text checked
    // afterwards is the one RefreshTotals left alone.
    session->ExecSQL("UPDATE " + ledger::StoredTableName(dmL->taDruhy()) + " SET Obrat = 0");
    w->RefreshTotals();
    dmL->dbS().Rollback();
    EXPECT_EQ(w->paVydaje->text(), "Výdaje    550,00");
}

class FormulasWindow : public CodeListFixture {
protected:
    void TearDown() override
    {
        // The slot is shared by the whole program and the engine in it captures this fixture, so
        // it must be emptied before the fixture goes. The test without an engine also relies on
        // finding it empty.
        shell::DataWindowServices().RecalcVykaz = nullptr;
        CodeListFixture::TearDown();
    }
    // Statements A, B and C, two rows each, in the formulas window standing on B2.
    agendas::TfmLAlgoritmy* Formulas()
    {
        OpenCodeLists("P");
        // The statements are inserted as C, A, B and mixed by row, so an A, B, C walk cannot come
        // from the order of insertion. Each has two rows, yet must be recalculated once.
        Other("INSERT INTO %1.LAlgorit(Obdobi, VykazId, Radek, Spec, Text) VALUES (0, 'C', 1, '', 'c1'),"
              " (0, 'A', 1, '', 'a1'), (0, 'B', 1, '', 'b1'), (0, 'A', 2, '', 'a2'), (0, 'B', 2, '', 'b2'),"
              " (0, 'C', 2, '', 'c2')");
        dmL->taAlgoritmy().Refresh();
        auto* w = dynamic_cast<agendas::TfmLAlgoritmy*>(OpenWindow("TfmLAlgoritmy"));
        // The row is chosen after the window has opened, so that nothing done at opening can move
        // it away from B2.
        dmL->taAlgoritmy().Locate("VykazId;Radek", QVariantList{"B", 2});
        return w;
    }
    // The statements engine, failing on the statement `failing`.
    void Engine(const QString& failing)
    {
        // Starts each case with an empty log; otherwise the calls of the previous case would be
        // compared too.
        recalculated.clear();
        // The statement to fail is captured by value because the engine is called after Engine()
        // has returned, when the reference parameter may no longer be valid.
        shell::DataWindowServices().RecalcVykaz = [this, failing](int period, const QString& id, bool thousands,
                                                                  QString& text) {
            // One entry is period:statement:thousands, with the flag as a digit, so 0:B:1 means
            // period 0, statement B, in thousands.
            recalculated << QStringLiteral("%1:%2:%3").arg(period).arg(id).arg(thousands);
            // The engine walks the formulas on a table of its own; the window's may move meanwhile.
            dmL->taAlgoritmy().Last();
            // A failure returns before the text is set, but after the call is logged and the row
            // moved. The log therefore ends with the failing statement, and the row must be
            // restored on this path as well.
            if (id == failing)
                return false;
            text = "Varování " + id;
            return true;
        };
    }
    // Statement and row number run together, as in B2, read from the same table the window stands
    // on.
    QString Current() const
    {
        return dmL->taAlgoritmy().FieldByName("VykazId").AsString()
               + dmL->taAlgoritmy().FieldByName("Radek").AsString();
    }
    QStringList recalculated;
};

TEST_F(FormulasWindow, OneStatementOrAllOfThemInOrderTheFirstFailureStoppingTheRowKept)
{
    // The recalculated list holds the engine calls in order, failing one included; boxes holds the
    // messages, which come only from statements that succeeded.
    struct Case {
        const char* name;
        bool all;
        QString failing;
        QStringList recalculated;
        QStringList boxes;
    };
    // With B failing in the full walk, A and B are called, C is not, and only A has a message. An
    // empty failing name matches no statement, so all succeed.
    const Case cases[] = {
        {"the current statement", false, "", {"0:B:1"}, {"Proběhl přepočet výkazu B.\n\nVarování B"}},
        {"every statement", true, "", {"0:A:1", "0:B:1", "0:C:1"},
         {"výkazu A.\n\nVarování A", "výkazu B.\n\nVarování B", "výkazu C.\n\nVarování C"}},
        {"a failure at the second", true, "B", {"0:A:1", "0:B:1"}, {"výkazu A.\n\nVarování A"}},
        {"the current one failing", false, "B", {"0:B:1"}, {}},
    };
    // One window serves all the cases, so each depends on the one before having returned to B2:
    // the caption and the single recalculation both take their statement from the current row.
    agendas::TfmLAlgoritmy* w = Formulas();
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine(c.failing);
        w->UpdateFunctionCaptions();
        EXPECT_EQ(w->miRecalcVykaz->text(), "Přepočíst výkaz B");
        // The answers are queued before the action is triggered, since the boxes come up while it
        // runs.
        for (const QString& box : c.boxes)
            boxes.Expect(ui::IDOK, box);
        (c.all ? w->miRecalcVsechnyVykazy : w->miRecalcVykaz)->trigger();
        TKeyDriver::Settle();
        EXPECT_EQ(recalculated, c.recalculated);
        EXPECT_EQ(Current(), "B2");
        // Nothing left in the queue means that each expected message did appear.
        EXPECT_EQ(boxes.Pending(), 0u);
    }
}

TEST_F(FormulasWindow, WithoutTheStatementsEngineTheRecalculationIsAnError)
{
    agendas::TfmLAlgoritmy* w = Formulas();
    ASSERT_TRUE(w);
    // One answer is queued although three statements exist: the missing engine is reported once,
    // not per statement.
    boxes.Expect(ui::IDOK, "Přepočet výkazů zatím není k dispozici.");
    w->miRecalcVsechnyVykazy->trigger();
    EXPECT_EQ(Current(), "B2");
}

class SeriesWindow : public CodeListFixture {};

TEST_F(SeriesWindow, TheDocumentTypeIsEditableOnlyForNoAgendaAndTheInvoices)
{
    OpenCodeLists("P");
    auto* w = OpenWindow("TfmLDoklRady");
    ASSERT_TRUE(w);
    auto* typ = w->findChild<lib::TFDBEdit*>("fedTypDokladu");
    ASSERT_TRUE(typ);
    lib::TFTable& rady = dmL->taDoklRady();
    struct Case {
        const char* agenda;
        bool editable;
    };
    // After a scroll onto a series of the agenda, and after a change of its agenda.
    for (const Case& c : {Case{"", true}, Case{"PF", true}, Case{"VF", true}, Case{"P", false}, Case{"B", false}}) {
        SCOPED_TRACE(c.agenda);
        // The same series x is replaced in each round, so only its agenda differs between the
        // cases.
        Other("DELETE FROM %1.Ldoklady WHERE Rada = 'x'");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej) VALUES ('x', 'X', ?,"
              " '0001', 'CZK', 0, 0, 0)",
              {c.agenda});
        // The row was written outside this table, so it has to be read again before Locate can
        // find it.
        rady.Refresh();
        ASSERT_TRUE(rady.Locate("Rada", "x"));
        TKeyDriver::Settle();
        EXPECT_EQ(typ->ReadOnly(), !c.editable);
        // A read-only type also gives up the focus, so the keyboard passes it by.
        EXPECT_EQ(typ->focusPolicy() != Qt::NoFocus, c.editable);
        rady.Edit();
        // Switches to an agenda of the opposite kind, so the expectation turns round: PF starts
        // editable and becomes read-only with P, and B does the reverse. The check needs no
        // settling, and Cancel drops the change.
        rady.FieldByName("Agenda").SetAsString(c.editable ? "P" : "PF");
        EXPECT_EQ(typ->ReadOnly(), c.editable);
        rady.Cancel();
    }
}

TEST_F(SeriesWindow, TheBalancesTheSavesSumAreShownReadOnly)
{
    OpenCodeLists("J");
    auto* w = OpenWindow("TfmLDoklRady");
    ASSERT_TRUE(w);
    // The name field is the counterpart: it shows that the balance alone is locked and not the
    // whole window.
    for (const auto& [name, readOnly] : {std::pair{"fedPS", true}, std::pair{"fedNazev", false}}) {
        SCOPED_TRACE(name);
        auto* edit = w->findChild<lib::TFDBEdit*>(name);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->ReadOnly(), readOnly);
    }
}

TEST_F(SeriesWindow, TheAccountAndTheTypeShowByOrganisationType)
{
    OpenCodeLists("P");
    auto* w = OpenWindow("TfmLDoklRady");
    ASSERT_TRUE(w);
    w->SetViewMode(shell::vmSplit);
    struct Case {
        const char* type;
        bool ucet, typ;
    };
    for (const Case& c : {Case{"P", true, true}, Case{"J", false, true}, Case{"H", false, false}}) {
        SCOPED_TRACE(c.type);
        // The type changes under an open window: first the stored row, then the firm table, then
        // the ledger module, and last the window, which is told to arrange its controls again.
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {c.type});
        dmL->taFirma().Refresh();
        dmL->FirmChanged();
        w->FirmChanged();
        for (auto [name, visible] : {std::pair{"fedUcet", c.ucet}, std::pair{"laUcet", c.ucet},
                                     std::pair{"fedTypDokladu", c.typ}, std::pair{"fedCaNazevTypuDokladu", c.typ}})
            EXPECT_EQ(w->findChild<QWidget*>(name)->isVisibleTo(w), visible) << name;
    }
    EXPECT_EQ(w->findChild<lib::TFLabel*>("laUcet")->Caption(), "Účet");
}

TEST_F(SeriesWindow, TheFocusLeavesAControlTheFirmsTypeHides)
{
    OpenCodeLists("P");
    auto* w = OpenWindow("TfmLDoklRady");
    ASSERT_TRUE(w);
    w->SetViewMode(shell::vmSplit);
    // Same order as in the test above, stored row first and window last.
    const auto firmType = [&](const char* type) {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {type});
        dmL->taFirma().Refresh();
        dmL->FirmChanged();
        w->FirmChanged();
    };
    struct Case {
        const char* from;
        const char* focused;
        const char* to;
        const char* focusedAfter;
    } cases[] = {
        {"P", "fedUcet", "J", "fedTypDokladu"},
        {"P", "fedUcet", "H", "fedAgenda"},
        {"J", "fedTypDokladu", "H", "fedAgenda"},
        {"P", "fedNazev", "H", "fedNazev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " " + c.to);
        // Going back to the starting type shows the controls the previous case hid; a hidden one
        // could not take the focus, which the assertion below makes sure of.
        firmType(c.from);
        w->findChild<QWidget*>(c.focused)->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w->findChild<QWidget*>(c.focused));
        firmType(c.to);
        // From the account the focus goes to the type under J, but to the agenda under H, where
        // the type is hidden too. The name stays visible under H and keeps the focus.
        EXPECT_EQ(QApplication::focusWidget(), w->findChild<QWidget*>(c.focusedAfter));
    }
}

TEST_F(SeriesWindow, ANewCashSeriesAppearsInTheJournalsTreeOnceTheWindowIsLeft)
{
    OpenCodeLists("J");
    ASSERT_FALSE(shell::OpenCDenik());
    auto* journal = Window<agendas::TfmCDenik>("TfmCDenik");
    ASSERT_TRUE(journal);
    ASSERT_TRUE(Tree(journal).Select(3));
    ASSERT_EQ(Tree(journal).SelectedSeries(), "d");
    auto* series = OpenWindow("TfmLDoklRady");
    ASSERT_TRUE(series);
    ASSERT_EQ(keys->Active(), series);
    lib::TFTable& rady = dmL->taDoklRady();
    rady.Append();
    rady.FieldByName("Rada").SetAsString("c");
    rady.FieldByName("Nazev").SetAsString("Cizí pokladna");
    rady.FieldByName("Agenda").SetAsString("P");
    rady.FieldByName("PristiCislo").SetAsString("0001");
    rady.FieldByName("Mena").SetAsString("CZK");
    boxes.Expect(ui::IDYES, "Uložit záznam?"); // the series always ask
    rady.Post();
    // Saving alone does not change the tree; the journal learns of the series when the user
    // returns to it.
    EXPECT_FALSE(Nodes(*journal).contains("c ... Cizí pokladna"));

    journal->RestoreOrBringToFront();
    TKeyDriver::Settle();
    EXPECT_TRUE(Nodes(*journal).contains("c ... Cizí pokladna")) << Nodes(*journal).join(", ").toStdString();
    // The chosen series stays chosen.
    EXPECT_EQ(Tree(journal).SelectedSeries(), "d");
}

} // namespace
} // namespace orbela::test
