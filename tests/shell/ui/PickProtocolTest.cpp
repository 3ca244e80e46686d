// The pick from a code list: F12 (or Ctrl+Tab, Ctrl+Up) on a field opens its
// code list on the field's value, Enter there copies the chosen row into the
// asking record and Esc returns with nothing.

#include "AgendaFixture.h"

namespace orbela::test {
namespace {

using shell::MainOptions;
using shell::TfmAbsDb;

// The pick tests share two roles: an items window that asks and a code list that answers. The
// helpers bring up the first in a known state and find the second among the open windows.
class PickProtocol : public AgendaFixture {
protected:
    // The items window with the grid focused on Kod of item 1 (Kod "K1").
    TfmPolozky* AskingWindow()
    {
        // The focus goes to Kod last, after the row is found, because the pick starts from the
        // focused column and the current record. The check on "K1" guards the starting value that
        // the later comparisons depend on.
        auto* w = OpenWindow<TfmPolozky>(dsItems);
        items->Locate("Cislo", 1);
        EXPECT_EQ(items->FieldByName("Kod").AsString(), "K1");
        FocusGridColumn(w, "Kod");
        return w;
    }
    // Finds the code list by its type and skips a hidden one, so a list already closed but not yet
    // destroyed counts as gone. Null means that no list is on show.
    TfmKody* OpenList()
    {
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            if (auto* k = dynamic_cast<TfmKody*>(f); k && !k->SubWindow()->isHidden())
                return k;
        return nullptr;
    }
};

TEST_F(PickProtocol, EnterAndEscFromTheCodeListOpenedOrFoundOpen)
{
    // The four rows cross two questions: was the list open before the pick, and does it end with
    // Enter or with Esc.
    struct Case {
        const char* what;
        bool listOpenBefore;
        bool enter; // else Esc
    } cases[] = {
        {"closed list, Enter", false, true},
        {"open list, Enter", true, true},
        {"closed list, Esc", false, false},
        {"open list, Esc", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmKody* before = c.listOpenBefore ? OpenWindow<TfmKody>(dsCodes) : nullptr;
        TfmPolozky* asking = AskingWindow();
        Key(Qt::Key_F12);

        TfmKody* list = OpenList();
        ASSERT_TRUE(list);
        // A list found open must be reused, while before is null when there was none, so a freshly
        // opened list compares as false.
        EXPECT_EQ(list == before, c.listOpenBefore);
        EXPECT_EQ(ActiveForm(), list);
        EXPECT_TRUE(MainOptions.PickActive);
        EXPECT_TRUE(list->PickMode);
        EXPECT_EQ(list->PickCaller, asking);
        EXPECT_EQ(asking->PickList, list);
        // Only a list opened for the pick is closed after it; one the user already had open stays.
        EXPECT_EQ(asking->CloseListAfterPick, !c.listOpenBefore);
        EXPECT_EQ(codes->FieldByName("Kod").AsString(), "K1"); // located on the field's value

        // Moves away from "K1", so a copied value can be told from one that was never touched.
        codes->Locate("Kod", "K3");
        if (c.enter) {
            list->FDBGrid1->setFocus();
            EnterNotice(list);
        } else {
            list->FDBGrid1->setFocus();
            Key(Qt::Key_Escape);
        }

        EXPECT_EQ(ActiveForm(), asking);
        EXPECT_FALSE(MainOptions.PickActive);
        EXPECT_FALSE(list->PickMode);
        EXPECT_FALSE(asking->PickList);
        if (c.enter) {
            // The pick writes into the record but does not post it. The asking record is left in
            // edit, and the test posts it itself.
            EXPECT_EQ(items->State(), db::TDataSetState::dsEdit);
            EXPECT_EQ(items->FieldByName("Kod").AsString(), "K3");
            // Input goes on where it was: the grid on Kod.
            EXPECT_EQ(QApplication::focusWidget(), asking->FDBGrid1);
            EXPECT_EQ(asking->FDBGrid1->SelectedField()->FieldName(), "Kod");
            items->Post();
        } else {
            EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
            EXPECT_EQ(items->FieldByName("Kod").AsString(), "K1");
        }
        QApplication::processEvents(); // a list closed by the pick goes
        // Checked after the events have run, because the list is still closing when the asking
        // window gets the focus back.
        EXPECT_EQ(OpenList() != nullptr, c.listOpenBefore);
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        // Puts "K1" back into item 1, which AskingWindow expects at the start of the next row.
        items->Edit();
        items->FieldByName("Kod").SetAsString("K1");
        items->Post();
    }
}

TEST_F(PickProtocol, APickFillsTheNewRowItWasStartedFromAndNothingOnceThatRowIsGone)
{
    // Two keys, each with the new row still waiting and with the row cancelled while the list is
    // open.
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool rowGone; // the new row cancelled while the list is open
    } cases[] = {
        {"F12", Qt::Key_F12, Qt::NoModifier, false},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, false},
        {"F12, row gone", Qt::Key_F12, Qt::NoModifier, true},
        {"Ctrl+Tab, row gone", Qt::Key_Tab, Qt::ControlModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmPolozky* asking = AskingWindow(); // on item 1
        items->Insert();                     // an empty new row above it
        FocusGridColumn(asking, "Kod");
        Key(c.key, c.mods);
        TfmKody* list = OpenList();
        ASSERT_TRUE(list);
        // Opening the list must neither post nor cancel the row, or the pick would have nothing to
        // fill.
        EXPECT_EQ(items->State(), db::TDataSetState::dsInsert) << "the new row waits for the pick";
        codes->Locate("Kod", "K3");
        // After the cancel the table falls back to item 1. A pick that just wrote into the current
        // record would now overwrite its "K1" with "K3".
        if (c.rowGone)
            items->Cancel();
        list->FDBGrid1->setFocus();
        EnterNotice(list);

        EXPECT_EQ(ActiveForm(), asking);
        if (c.rowGone) {
            EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
            EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 1);
            EXPECT_EQ(items->FieldByName("Kod").AsString(), "K1");
        } else {
            EXPECT_EQ(items->State(), db::TDataSetState::dsInsert);
            // The empty Cislo shows that "K3" went into the new row and not into an existing item.
            EXPECT_TRUE(items->FieldByName("Cislo").IsNull());
            EXPECT_EQ(items->FieldByName("Kod").AsString(), "K3");
            items->Cancel();
        }
        // Item 1 must be untouched in all four rows, whether the pick was copied or dropped.
        EXPECT_EQ(items->Lookup("Cislo", 1, "Kod").toString(), "K1");
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        Flush();
    }
}

// The code list of a pick takes the keys in its grid, whether it was opened
// for the pick or found open (where Qt leaves the focus on the window's frame
// or its first panel): PgDn, the arrows and Enter move and pick there. A pick
// left with Esc gives the asking window back as it was: the new row the pick
// was started from still waits, and input goes on in its cell.
TEST_F(PickProtocol, TheCodeListTakesTheKeysInItsGridAndEscKeepsTheNewRow)
{
    for (const bool listOpenBefore : {false, true}) {
        SCOPED_TRACE(listOpenBefore ? "open list" : "closed list");
        if (listOpenBefore)
            OpenWindow<TfmKody>(dsCodes);
        TfmPolozky* asking = AskingWindow();
        // The new row is started from the keyboard here, unlike the direct Insert of the test
        // above.
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(items->State(), db::TDataSetState::dsInsert);
        FocusGridColumn(asking, "Kod");
        Key(Qt::Key_F12);
        TfmKody* list = OpenList();
        ASSERT_TRUE(list);
        ASSERT_EQ(ActiveForm(), list);
        // No setFocus comes before this check: the pick itself must have put the focus in the
        // grid, for a list found open as well.
        EXPECT_EQ(QApplication::focusWidget(), list->FDBGrid1);
        Key(Qt::Key_Escape);
        Flush();

        EXPECT_EQ(ActiveForm(), asking);
        EXPECT_FALSE(MainOptions.PickActive);
        EXPECT_EQ(items->State(), db::TDataSetState::dsInsert) << "the new row is kept";
        EXPECT_EQ(QApplication::focusWidget(), asking->FDBGrid1);
        EXPECT_EQ(asking->FDBGrid1->SelectedField()->FieldName(), "Kod");
        // Cancelling only now proves that the row had survived the Esc; the lookup then shows that
        // item 1 was not changed on the way.
        items->Cancel();
        EXPECT_EQ(items->Lookup("Cislo", 1, "Kod").toString(), "K1");
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        Flush();
    }
}

TEST_F(PickProtocol, ADetailEditGoesOnToTheNextDataControl)
{
    TfmPolozky* asking = AskingWindow();
    // The edits sit in the detail, which has to be visible before one of them can take the focus.
    asking->SetViewMode(shell::vmSplit);
    lib::TFDBEdit* kod = asking->edits[2];
    kod->setFocus();
    ASSERT_EQ(asking->ActiveField()->FieldName(), "Kod");
    Key(Qt::Key_F12);
    TfmKody* list = OpenList();
    ASSERT_TRUE(list);
    codes->Locate("Kod", "K2");
    EnterNotice(list);
    EXPECT_EQ(items->FieldByName("Kod").AsString(), "K2");
    // The next data control in tab order after the edit.
    QWidget* next = sys::NextDataControl(kod, sys::fdNext);
    EXPECT_EQ(QApplication::focusWidget(), next);
    items->Cancel();
}

TEST_F(PickProtocol, ActivatingAThirdWindowEndsThePickInEveryDataWindow)
{
    // Opened before the pick, so that bringing it forward later is a plain activation and no new
    // window is involved.
    auto* third = OpenWindow<TfmKlice>(dsKlice);
    TfmPolozky* asking = AskingWindow();
    Key(Qt::Key_F12);
    TfmKody* list = OpenList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(MainOptions.PickActive);

    // This window is neither the caller nor the list, so activating it ends the pick. The global
    // flag and the links on both sides have to be cleared together; a leftover link would let a
    // later Enter copy a row.
    third->RestoreOrBringToFront();
    EXPECT_EQ(ActiveForm(), third);
    EXPECT_FALSE(MainOptions.PickActive);
    EXPECT_FALSE(list->PickCaller);
    EXPECT_FALSE(list->PickMode);
    EXPECT_FALSE(asking->PickList);
    EXPECT_FALSE(asking->CloseListAfterPick);
    // Enter in the list now ends nothing and copies nothing.
    list->RestoreOrBringToFront();
    EnterNotice(list);
    EXPECT_EQ(ActiveForm(), list);
    EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
}

TEST_F(PickProtocol, ANestedPickKeepsThePickOnUntilTheOutermostReturns)
{
    TfmPolozky* asking = AskingWindow();
    Key(Qt::Key_F12);
    TfmKody* list = OpenList();
    ASSERT_TRUE(list);
    // The code list asks its own code list for Nazev.
    codes->Locate("Kod", "K4");
    // Nazev of the code list has a code list of its own, so the list is at once the answer to the
    // items window and the asker of the inner one.
    FocusGridColumn(list, "Nazev");
    Key(Qt::Key_F12);
    auto* inner = dynamic_cast<TfmKlice*>(ActiveForm());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->PickCaller, list);
    klice->Locate("Klic", 2);
    EnterNotice(inner);
    EXPECT_EQ(ActiveForm(), list);
    EXPECT_TRUE(MainOptions.PickActive) << "the outer pick goes on";
    // The inner pick has written into the K4 record and left it in edit. That unsaved record is
    // what holds up the outer pick below.
    EXPECT_EQ(codes->FieldByName("Nazev").AsString(), "Klíč 2");
    EXPECT_EQ(list->PickCaller, asking);

    // Enter with the code list's record unsaved returns nothing.
    EnterNotice(list);
    EXPECT_EQ(ActiveForm(), list);
    // Once the record is posted the same Enter goes through and hands "K4" to the items window.
    codes->Post();
    EnterNotice(list);
    EXPECT_EQ(ActiveForm(), asking);
    EXPECT_FALSE(MainOptions.PickActive);
    EXPECT_EQ(items->FieldByName("Kod").AsString(), "K4");
    items->Cancel();
}

TEST_F(PickProtocol, ADocumentFieldGetsTheNextDesignationOfItsSeries)
{
    auto* asking = OpenWindow<TfmKlice>(dsKlice);
    klice->Locate("Klic", 2); // series "PV"
    FocusGridColumn(asking, "Doklad");
    Key(Qt::Key_F12);
    auto* series = dynamic_cast<TfmLDoklRady*>(ActiveForm());
    ASSERT_TRUE(series);
    // The pick searches by one field and copies another: the list is located on Rada with the
    // series "PV", and the value of CaDoklad goes into Doklad.
    EXPECT_EQ(asking->PickValue.toString(), "PV");
    EXPECT_EQ(asking->PickLocateFields, "Rada");
    EXPECT_EQ(asking->PickSourceFields, "CaDoklad");
    EXPECT_EQ(asking->PickTargetFields, "Doklad");
    EXPECT_EQ(rady->FieldByName("Rada").AsString(), "PV");
    EnterNotice(series);
    EXPECT_EQ(ActiveForm(), asking);
    // The record receives the next designation, "PV0042", and not the series code the list was
    // located on; DoklRada still reads "PV".
    EXPECT_EQ(klice->FieldByName("Doklad").AsString(), "PV0042");
    EXPECT_EQ(klice->FieldByName("DoklRada").AsString(), "PV");
    klice->Cancel();
}

TEST_F(PickProtocol, CtrlTabAndCtrlUpStartThePickAndSwitchNoWindow)
{
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Up}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Ctrl+Tab" : "Ctrl+Up");
        // Gives the area a second window to switch to. If the key were taken for switching, that
        // window and not the list could come to the front.
        auto* other = OpenWindow<TfmKlice>(dsKlice);
        TfmPolozky* asking = AskingWindow();
        Key(key, Qt::ControlModifier);
        TfmKody* list = OpenList();
        ASSERT_TRUE(list);
        EXPECT_EQ(ActiveForm(), list);
        EXPECT_NE(ActiveForm(), other);
        EXPECT_EQ(list->PickCaller, asking);
        list->FDBGrid1->setFocus();
        // Ends the pick before the windows are freed, so the second key starts with no pick under
        // way.
        Key(Qt::Key_Escape);
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
    }
    // Without a code list Ctrl+Tab is the area's: it switches windows.
    auto* a = OpenWindow<TfmKlice>(dsKlice);
    auto* b = OpenWindow<TfmLDoklRady>(dsRady);
    ASSERT_EQ(ActiveForm(), b);
    // Rada has no code list in the series window, so the key is not used up by a pick and
    // activates the window opened before.
    FocusGridColumn(b, "Rada");
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ActiveForm(), a);
}

TEST_F(PickProtocol, WithoutACodeListF12RunsTheCalculator)
{
    std::vector<double> asked;
    double result = 0;
    bool ok = true;
    // Stands in for the calculator: it notes the value it was started with, offers result and
    // returns ok, where false means cancelled. It holds the locals by reference, so each row can
    // set them before its key press.
    shell::DataWindowServices().ShowKalkulacka = [&](double& value) {
        asked.push_back(value);
        value = result;
        return ok;
    };
    struct Case {
        const char* what;
        QString field;
        double result;
        bool ok;
        bool calculator;
        QString error;
        // An invalid QVariant means that the field must keep its old value. The cancelled row
        // still offers 1, which must not get into the record.
        QVariant after; // the field afterwards
    } cases[] = {
        {"a number", "Castka", 99.5, true, true, "", 99.5},
        {"cancelled", "Castka", 1, false, true, "", QVariant()},
        {"not a number", "Nazev", 1, true, false, "", QVariant()},
        {"a date", "Datum", 1, true, false, "", QVariant()},
    };
    TfmPolozky* w = AskingWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        result = c.result;
        ok = c.ok;
        items->Locate("Cislo", 3);
        // Read before the key, as the calculator has to start from this value. An empty field
        // counts as 0 in the comparison.
        const QVariant before = items->FieldByName(c.field).Value();
        FocusGridColumn(w, c.field);
        Key(Qt::Key_F12);
        // The calculator may run for the number only. For the text and the date nothing is asked
        // and the record stays in browse.
        EXPECT_EQ(!asked.empty(), c.calculator);
        if (c.calculator && !asked.empty()) {
            EXPECT_DOUBLE_EQ(asked[0], before.toDouble());
        }
        EXPECT_EQ(ActiveForm(), w);
        if (c.after.isValid()) {
            EXPECT_EQ(items->State(), db::TDataSetState::dsEdit);
            EXPECT_DOUBLE_EQ(items->FieldByName(c.field).AsFloat(), c.after.toDouble());
            // Drops the 99.5, so the next row meets the record as it was and in browse.
            items->Cancel();
        } else {
            EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
            EXPECT_EQ(items->FieldByName(c.field).Value(), before);
        }
    }
}

TEST_F(PickProtocol, AReadOnlyNumberIsRefusedByTheCalculator)
{
    // Would put 5 into the field if its result were ever accepted, so a record still in browse
    // shows the refusal.
    shell::DataWindowServices().ShowKalkulacka = [](double& value) {
        value = 5;
        return true;
    };
    TfmPolozky* w = AskingWindow();
    // The first pass locks the field object itself, the second the ReadOnly flag of its dictionary
    // entry. Either one alone must be enough.
    for (bool byDictionary : {false, true}) {
        SCOPED_TRACE(byDictionary ? "read-only in the dictionary" : "read-only field");
        if (byDictionary)
            ChangeDictionary("Polozky.DB", "Castka", [](db::TDataSet& f) { f.FieldByName("ReadOnly").SetAsBoolean(true); });
        else
            items->FieldByName("Castka").ReadOnly = true;
        FocusGridColumn(w, "Castka");
        // Announced before the key is pressed, because the message comes up while the key is being
        // handled.
        messages.Expect(ui::IDOK, byDictionary ? "Údaj Castka nelze změnit" : "Údaj Castka nelze změnit");
        Key(Qt::Key_F12);
        EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
        // Unlocks the field after the first pass, so the refusal in the second can come only from
        // the dictionary.
        items->FieldByName("Castka").ReadOnly = false;
    }
}

TEST_F(PickProtocol, AFailedCodeListOpenFallsThroughAndResetsTheFlags)
{
    shell::DataWindowServices().ShowKalkulacka = [](double&) { return false; };
    TfmPolozky* w = AskingWindow();
    // Reports a code list that is known but not open, and throws once it is really asked to open
    // it. The failure thus comes in the middle of starting the pick, not from a missing code list.
    TTestAgenda::opener = [](const QString&, bool& wasOpen, bool& known, bool open) -> shell::TfmAbs* {
        wasOpen = false;
        known = true;
        if (open)
            throw std::runtime_error("nelze otevřít");
        return nullptr;
    };
    FocusGridColumn(w, "Kod");
    // Called directly and not through F12, so the result can be checked: the exception stays
    // inside and the pick reports that it did not start.
    EXPECT_FALSE(w->StartPick());
    // A flag left on here would make the program believe that a pick is still under way although
    // no list is open.
    EXPECT_FALSE(MainOptions.PickStarting);
    EXPECT_FALSE(MainOptions.PickActive);
    EXPECT_FALSE(w->PickList);
}

} // namespace
} // namespace orbela::test
