// The record selection dialog, from the agenda window's "&Filtr ..." and on a
// part of a view, with the scripted message and modal services.
#include "NamesWindowFixture.h"

#include "lib/filter/ui/FDBFilterGrid.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/TfmVyberZaznamu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace orbela::test {
namespace {

using shell::TfmVyberZaznamu;

// The dialog is modal, so a test cannot look at it after the call that opens it. The checks are
// handed over beforehand as a step, which the scripted modal service runs on the open dialog;
// every step here finishes by clicking OK or "Storno".
class RecordSelection : public NamesWindowFixture {
protected:
    // The dialog expected next, run by step.
    void ExpectDialog(std::function<void(TfmVyberZaznamu&)> step)
    {
        // The step is copied, because it runs after this method has returned; whatever it captures
        // by reference must outlive the dialog. The cast to a reference throws if a dialog of
        // another class turns up.
        modal.Expect([step](QDialog& d) { step(dynamic_cast<TfmVyberZaznamu&>(d)); }, "fmVyberZaznamu");
    }
    // "&Filtr ..." over the grid's column of the field.
    void Filtr(const QString& field)
    {
        shell::fmMain->activateWindow(); // back from an earlier dialog
        // The column is focused first and the events are processed, because the dialog takes its
        // first condition from the field that has the focus when Alt+F3 arrives.
        FocusGridColumn(w, field);
        QApplication::processEvents();
        Key(Qt::Key_F3, Qt::AltModifier);
        Flush();
    }
    // Puts each row of the conditions into one string of field, operator number and value. "Nazev
    // 0 ABC" is the field Nazev, operator 0 and the value ABC, and operator 0 comes out as "=" in
    // the filter text.
    static QStringList Conditions(TfmVyberZaznamu& d)
    {
        QStringList out;
        for (int i = 0; i < d.FilterGrid->RowCount(); ++i) {
            const lib::TCtrlRow& r = d.FilterGrid->Row(i);
            out << QString("%1 %2 %3").arg(r.FieldName).arg(r.Operator()).arg(r.Value());
        }
        return out;
    }
};

TEST_F(RecordSelection, TheFocusedFieldMakesTheFirstConditionWithoutArrangingColumns)
{
    GoTo(40); // "ABC"
    // Shows that the step ran at all; without it the test would not itself notice that its checks
    // were skipped.
    bool ran = false;
    ExpectDialog([&](TfmVyberZaznamu& d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), "Výběr záznamů");
        EXPECT_EQ(Conditions(d), QStringList{"Nazev 0 ABC"});
        EXPECT_EQ(d.focusWidget(), d.FilterGrid->Row(0).ValueEdit);
        // The records grid shows the part's columns as the window has them.
        EXPECT_EQ(GridFields(*d.dbgZaznamy), GridFields(*w->FDBGrid1));
        // Second from the left, where the window has it. Opening the dialog must not move the
        // column; only applying a filter does.
        EXPECT_EQ(GridFields(*d.dbgZaznamy).indexOf("Nazev"), 1);
        EXPECT_EQ(d.dbgZaznamy->DataSource(), &dsJmena);
        EXPECT_EQ(d.StatusText(0), "Vše 120");
        EXPECT_EQ(d.StatusText(1), "");
        EXPECT_FALSE(d.cbCaseSensitive->isChecked()); // the part's options
        EXPECT_FALSE(d.cbFullCompare->isChecked());
        d.btStorno->click();
    });
    Filtr("Nazev");
    EXPECT_TRUE(ran);
    // "Storno" leaves the table unfiltered and on the record it started from.
    EXPECT_FALSE(names->Filtered());
    EXPECT_EQ(Cislo(), 40);
}

TEST_F(RecordSelection, AFieldThatMayNotBeFilteredGivesTheInfoBoxAndAnEmptyGrid)
{
    // The refusal does not stop the dialog: it opens after the box, with one empty row whose field
    // is still to be chosen, so the focus is on the field list and not on the value.
    messages.Expect(ui::IDOK,
                    QString("Údaj %1 nelze použít pro výběr záznamů").arg(names->FieldByName("Pozn").DisplayLabel()));
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_EQ(d.FilterGrid->RowCount(), 1);
        EXPECT_TRUE(d.FilterGrid->Row(0).Value().isEmpty());
        EXPECT_EQ(d.focusWidget(), d.FilterGrid->Row(0).FieldCombo);
        d.btStorno->click();
    });
    Filtr("Pozn");
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "Orbela - Výběr záznamů");
    EXPECT_EQ(modal.Shown(), QStringList{"fmVyberZaznamu"});
    // Without a focused data control: no field at all.
    w->ScrollBox1->setFocus();
    // Lets the change of focus take effect before the view is asked for its focused field.
    QApplication::processEvents();
    auto view = Capture();
    messages.Expect(ui::IDOK, "Není vybrán žádný údaj");
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_TRUE(d.FilterGrid->Row(0).Value().isEmpty());
        d.btStorno->click();
    });
    // Gives false because the step ends the dialog by "Storno".
    EXPECT_FALSE(shell::VyberZaznamu(*view->DataPohledOf(&dsJmena), false));
}

TEST_F(RecordSelection, AFreeExpressionAnsweredNoKeepsTheDialogClosed)
{
    // Set on the table directly and not through the dialog, which is why the question comes. A
    // filter applied by the dialog itself is taken over without asking, as the test of OK shows.
    names->SetFilter("Pocet>500");
    names->SetFiltered(true);
    const QString question = QString("Na tabulku je již aplikován výběr\n\rPocet>500\n\r\n\r"
                                      "Provedení následujícího dialogu může tento výběr zrušit\n\r"
                                      "Přejete si pokračovat?");
    messages.Expect(ui::IDNO, question, ui::MB_YESNO | ui::MB_ICONQUESTION);
    Filtr("Nazev");
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, question);
    EXPECT_TRUE(modal.Shown().isEmpty());
    EXPECT_EQ(names->Filter(), "Pocet>500");
    // The old filter still works after the answer No: 70 of the 120 records remain.
    EXPECT_EQ(names->RecordCount(), 70);
}

TEST_F(RecordSelection, AnEditedRecordIsSavedFirstAndTheDialogStaysClosed)
{
    // No comes first. It leaves the record in edit mode, so the pass cancels the edit, and the Yes
    // pass then starts clean and saves the text that is checked after the loop.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer);
        GoTo(5);
        names->Edit();
        names->FieldByName("Nazev").SetAsString("Změněno");
        auto view = Capture();
        messages.Expect(answer, "Před výběrem záznamů je třeba nejprve uložit změny \nv ", ui::MB_YESNO | ui::MB_ICONASTERISK);
        // False for both answers: even after saving, the dialog does not open in the same call,
        // and the user has to ask for it again.
        EXPECT_FALSE(shell::VyberZaznamu(*view->DataPohledOf(&dsJmena), false));
        EXPECT_EQ(names->State(), answer == ui::IDYES ? db::TDataSetState::dsBrowse : db::TDataSetState::dsEdit);
        if (names->State() == db::TDataSetState::dsEdit)
            names->Cancel();
    }
    EXPECT_EQ(names->FieldByName("Nazev").AsString(), "Změněno");
    EXPECT_TRUE(modal.Shown().isEmpty());
}

TEST_F(RecordSelection, UseThenCancelLeavesTheFilterTheWindowHadBefore)
{
    names->SetFilter("Pocet>= 600");
    names->SetFiltered(true);
    GoTo(70); // "AB"
    // The answer Yes lets the dialog open over the foreign filter. Only the start of the question
    // is given here.
    messages.Expect(ui::IDYES, "Na tabulku je již aplikován výběr");
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_EQ(d.StatusText(0), "Výběr 61");
        EXPECT_EQ(Conditions(d), QStringList{"Nazev 0 AB"});
        // Applies the filter while the dialog stays open, so the table itself can be checked
        // inside the step.
        d.btPouzit->click();
        // Applied at once.
        EXPECT_EQ(names->Filter(), "Nazev='AB'");
        EXPECT_EQ(d.StatusText(0), "Výběr 1");
        EXPECT_EQ(d.StatusText(1), "Nazev='AB'; ");
        EXPECT_EQ(d.cbHistorie->count(), 1);
        EXPECT_EQ(d.cbHistorie->itemText(0), "Nazev='AB'; ");
        // Its column goes to the left.
        EXPECT_EQ(GridFields(*d.dbgZaznamy).indexOf("Nazev"), 0);
        d.btStorno->click();
    });
    Filtr("Nazev");
    // "Storno" takes back even what "Použít" had applied: the old text, its being switched on and
    // its 61 records all return.
    EXPECT_EQ(names->Filter(), "Pocet>= 600");
    EXPECT_TRUE(names->Filtered());
    EXPECT_EQ(names->RecordCount(), 61);
    EXPECT_TRUE(w->StatusBar1->Text(0).startsWith("Výběr"));
}

TEST_F(RecordSelection, OkAppliesThePartsFilterAndKeepsItInTheHistory)
{
    GoTo(70);
    ExpectDialog([&](TfmVyberZaznamu& d) {
        d.cbFullCompare->click();
        // The "(C)" at the end stands for the full comparison; the same condition without that
        // option is "Nazev='AB'; " in the test above.
        EXPECT_EQ(d.meVyraz->toPlainText(), "Nazev='AB'; (C)");
        d.btOK->click();
    });
    Filtr("Nazev");
    EXPECT_EQ(names->Filter(), "Nazev='AB'");
    // The option has to reach the table together with the text, or the same filter would compare
    // differently there.
    EXPECT_TRUE(names->FilterNoPartialCompare());
    EXPECT_EQ(names->RecordCount(), 1);
    // The next time the history offers it and the conditions come from the
    // filter: the column is arranged, the grid starts on the value.
    ExpectDialog([&](TfmVyberZaznamu& d) {
        // The focused column is Pocet this time, but the filter already applied takes precedence
        // over the focused field.
        EXPECT_EQ(Conditions(d), QStringList{"Nazev 0 AB"});
        EXPECT_TRUE(d.cbFullCompare->isChecked());
        ASSERT_EQ(d.cbHistorie->count(), 1);
        EXPECT_EQ(d.cbHistorie->itemText(0), "Nazev='AB'; (C)");
        d.btStorno->click();
    });
    Filtr("Pocet");
    // Leaving by "Storno" keeps the filter that was applied by the earlier OK.
    EXPECT_EQ(names->RecordCount(), 1);
}

TEST_F(RecordSelection, TheOptionsSurviveReopeningFromTheSettings)
{
    auto view = Capture();
    shell::TDataPohled& part = *view->DataPohledOf(&dsJmena);
    // Operator 1 is "greater or equal": this node reads "Pocet>= 1000" when the part's filter text
    // is checked below.
    part.Filter.AddNode("Pocet", 1, "1000", lib::fcEnd);
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_FALSE(d.cbCaseSensitive->isChecked());
        d.cbCaseSensitive->click();
        d.cbFullCompare->click();
        d.btVice->click();
        EXPECT_TRUE(d.paLower->isVisible());
        EXPECT_EQ(d.btVice->text(), "<< &Méně");
        // The dialog is left by "Storno" on purpose: the options and the unfolded lower part are
        // written to the settings all the same, though the call gives false.
        d.btStorno->click();
    });
    EXPECT_FALSE(shell::VyberZaznamu(part, false));
    {
        const ini::TIniFile ini(iniFile);
        for (const char* key : {"CS", "FC", "SplA", "SplB", "SplC", "More", "W", "H"})
            EXPECT_TRUE(ini.ValueExists("VyberZaz", key)) << key;
        EXPECT_TRUE(ini.ReadBool("VyberZaz", "More", false));
    }
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_TRUE(d.cbCaseSensitive->isChecked());
        EXPECT_TRUE(d.cbFullCompare->isChecked());
        EXPECT_TRUE(d.More());
        d.btOK->click();
    });
    // On OK the part receives the options along with the filter.
    EXPECT_TRUE(shell::VyberZaznamu(part, true));
    EXPECT_TRUE(part.CaseSensitive());
    EXPECT_TRUE(part.FullCompare());
    EXPECT_EQ(part.FilterText(), "Pocet>= 1000");
    EXPECT_FALSE(names->Filtered()); // the caller applies it
    // Without the settings the part's own options count.
    ExpectDialog([&](TfmVyberZaznamu& d) {
        EXPECT_TRUE(d.cbCaseSensitive->isChecked());
        part.SetFilterOptions(false, false);
        d.btStorno->click();
    });
    shell::VyberZaznamu(part, false);
}

TEST_F(RecordSelection, OnAViewPartTheWindowsFocusedControlCountsWhileAnotherWindowIsActive)
{
    GoTo(40);
    FocusGridColumn(w, "Nazev");
    QApplication::processEvents();
    auto view = Capture();
    // The view editor is the active window meanwhile.
    QDialog editor;
    editor.show();
    editor.activateWindow();
    QApplication::processEvents();
    // Guards the premise of the test. If the focus were still inside the agenda window, the checks
    // below would prove nothing.
    ASSERT_FALSE(w->isAncestorOf(QApplication::focusWidget()));
    ExpectDialog([&](TfmVyberZaznamu& d) {
        // Taken from the column focused in the agenda window, not from the active editor window.
        EXPECT_EQ(Conditions(d), QStringList{"Nazev 0 ABC"});
        d.btOK->click();
    });
    EXPECT_TRUE(shell::VyberZaznamu(*view->DataPohledOf(&dsJmena), true));
    EXPECT_EQ(view->DataPohledOf(&dsJmena)->FilterText(), "Nazev='ABC'");
}

TEST_F(RecordSelection, NewClearsTheConditionsAndAllOffersEveryField)
{
    GoTo(40);
    ExpectDialog([&](TfmVyberZaznamu& d) {
        d.btVice->click();
        d.rbVsechny->click();
        // Every field that may be filtered gets a row (the memo does not).
        EXPECT_EQ(d.FilterGrid->RowCount(), 3);
        d.btNovy->click();
        // Clearing removes the values and not the rows, because all fields are still being
        // offered.
        EXPECT_EQ(d.FilterGrid->RowCount(), 3);
        for (int i = 0; i < d.FilterGrid->RowCount(); ++i)
            EXPECT_TRUE(d.FilterGrid->Row(i).Value().isEmpty());
        d.rbPouzite->click();
        // With no condition left, one empty row remains, so that there is always a place to start
        // a new one.
        EXPECT_EQ(d.FilterGrid->RowCount(), 1);
        d.btStorno->click();
    });
    Filtr("Nazev");
}

} // namespace
} // namespace orbela::test
