// The data check box and the data radio group on their data links, offscreen.
#include "lib/support/DetailFormFixture.h"

using namespace orbela;
using namespace orbela::lib;

namespace {

class DataCheckBox : public lib::test::DetailFormFixture {};

// Item 7 has a null Plati, item 8 true, item 9 false (see ItemValues).
TEST_F(DataCheckBox, ShowsTheFieldNullUncheckedAndAClickWritesThroughTheDataSet)
{
    struct Case {
        int item;
        bool shown;
        bool afterClick;
    };
    // A click inverts what is shown, so a null, shown unchecked, becomes true and not false.
    const Case cases[] = {{7, false, true}, {8, true, false}, {9, false, true}};
    Generate(10);
    TFTable& t = Items();
    MakeForm(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(t.Locate("Cislo", c.item));
        EXPECT_EQ(cbPlati->isChecked(), c.shown);
        // Clicks near the left edge at half height, where the box itself is drawn; the middle of a
        // wide control may lie beyond its label.
        QTest::mouseClick(cbPlati, Qt::LeftButton, {}, QPoint(6, cbPlati->height() / 2));
        EXPECT_EQ(State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(cbPlati->isChecked(), c.afterClick);
        EXPECT_EQ(t.FieldByName("Plati").AsBoolean(), c.afterClick);
        EXPECT_TRUE(cbPlati->ClickedSinceEntry());
        // Ends the edit, so that the next case again proves that the click itself starts one.
        t.Post();
    }
    // A dataset that cannot be modified keeps the box as the field is.
    t.SetReadOnly(true);
    // The loop has turned item 8 to false, so a click that got through would show here as true.
    ASSERT_TRUE(t.Locate("Cislo", 8));
    const bool before = cbPlati->isChecked();
    QTest::mouseClick(cbPlati, Qt::LeftButton, {}, QPoint(6, cbPlati->height() / 2));
    EXPECT_EQ(cbPlati->isChecked(), before);
    EXPECT_EQ(t.FieldByName("Plati").AsBoolean(), before);
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
    // No message was scripted, so the refused click has to pass without one.
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataCheckBox, EntryRemembersTheStateAndSuggestsAValueForANewRecord)
{
    Generate(3);
    TFTable& t = Items();
    MakeForm(t);
    int calls = 0;
    cbPlati->OnDefaultValue = [&](db::TDataSet& ds, db::TField& f) {
        ++calls;
        EXPECT_EQ(ds.State(), db::TDataSetState::dsInsert);
        f.SetAsBoolean(true);
    };
    Focus(cbPlati);
    // Entering the box on an existing record asks for no default; only the entry during an insert
    // below does.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cbPlati->StateOnEntry(), cbPlati->isChecked());
    // Focus has to leave the box first, or the next Focus would be no new entry.
    Focus(edNazev);
    t.Insert();
    Focus(cbPlati);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cbPlati->isChecked());
    // A suggested value checks the box but does not count as a click by the user.
    EXPECT_FALSE(cbPlati->ClickedSinceEntry());
    t.Cancel();
}

class DataRadioGroup : public lib::test::DetailFormFixture {
protected:
    // Reads the buttons themselves, in their order, so a wrongly checked second button would show,
    // which ItemIndex alone might hide.
    QList<bool> Checks()
    {
        QList<bool> r;
        for (auto* b : rgKod->Buttons())
            r << b->isChecked();
        return r;
    }
};

TEST_F(DataRadioGroup, ChecksTheButtonOfTheStoredValueAndNoneForNullOrUnknown)
{
    Generate(5); // Kod of item n is K(n mod 5)
    TFTable& t = Items();
    MakeForm(t);
    rgKod->SetItems({QStringLiteral("Nula"), QStringLiteral("Jedna"), QStringLiteral("Dva")});
    // Values pair with captions by position: a stored K2 checks "Dva".
    rgKod->SetValues({"K0", "K1", "K2"});
    struct Case {
        int item;
        QList<bool> checks;
    };
    // Item 5 holds K0 (5 mod 5 = 0) and checks the first button, item 2 holds K2 and checks the
    // third, and item 3 holds K3, which is not among the values.
    const Case cases[] = {{5, {true, false, false}}, {2, {false, false, true}}, {3, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(t.Locate("Cislo", c.item));
        EXPECT_EQ(Checks(), c.checks);
    }
    t.Edit();
    t.FieldByName("Kod").Clear();
    EXPECT_EQ(Checks(), (QList<bool>{false, false, false}));
    EXPECT_EQ(rgKod->ItemIndex(), -1);
    t.Cancel();
    // Without values the captions are stored.
    rgKod->SetValues({});
    rgKod->SetItems({"K0", "K1", "K2"});
    ASSERT_TRUE(t.Locate("Cislo", 1));
    // Item 1 holds K1, which now matches the second caption, index 1.
    EXPECT_EQ(rgKod->ItemIndex(), 1);
}

TEST_F(DataRadioGroup, AClickWritesTheValueUnlessTheRecordRefusesIt)
{
    Generate(3);
    TFTable& t = Items();
    MakeForm(t);
    ASSERT_TRUE(t.Locate("Cislo", 1));
    QTest::mouseClick(rgKod->Buttons()[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(t.FieldByName("Kod").AsString(), "K2");
    EXPECT_EQ(rgKod->ItemIndex(), 2);
    EXPECT_TRUE(rgKod->ChangedSinceEntry());
    // The record must be back in browse state: BeforeEdit fires only when an edit starts, so in an
    // open edit the refusal below would not happen.
    t.Post();
    t.BeforeEdit = [](db::TDataSet&) { throw db::EDatabaseError(QStringLiteral("Záznam je zamčen.")); };
    boxes.Expect(ui::IDOK, QStringLiteral("zamčen"));
    QTest::mouseClick(rgKod->Buttons()[0], Qt::LeftButton, {}, QPoint(5, 5));
    // The click on the first button has to be undone on screen too, or the group would show K0
    // over a stored K2.
    EXPECT_EQ(rgKod->ItemIndex(), 2);
    EXPECT_EQ(t.FieldByName("Kod").AsString(), "K2");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataRadioGroup, KeyboardFocusOnANullValueChecksNoButtonAndLeavesTheRecord)
{
    Generate(3);
    TFTable& t = Items();
    MakeForm(t);
    t.Edit();
    t.FieldByName("Kod").Clear();
    // Stores the null and returns to browse state, so an edit started by mere focus would be
    // noticed.
    t.Post();
    Focus(cbPlati);
    QTest::keyClick(cbPlati, Qt::Key_Tab);
    QApplication::processEvents();
    // With no button checked, Tab lands on the first one. Focus alone must not check it, since
    // that would write K0 over the null.
    EXPECT_EQ(Focused(), rgKod->Buttons()[0]);
    EXPECT_EQ(rgKod->ItemIndex(), -1);
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(t.FieldByName("Kod").IsNull());
    // Shift+Tab from the button leaves the group backwards.
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(Focused(), cbPlati);
}

TEST_F(DataRadioGroup, UpAndDownOnAButtonMoveARecordAndChangeNoSelection)
{
    Generate(5);
    TFTable& t = Items();
    MakeForm(t);
    ASSERT_TRUE(t.Locate("Cislo", 2));
    rgKod->FocusCheckedButton();
    QApplication::processEvents();
    ASSERT_EQ(Focused(), rgKod->Buttons()[2]);
    // Arrow keys in a radio group normally move the check, which here would change the field;
    // instead Down goes from item 2 to item 3.
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Cislo(), 3);
    EXPECT_EQ(rgKod->ItemIndex(), -1) << "K3 has no button";
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
    // Focused() is asked anew for each key, as the focus may follow the checked button. The two
    // steps lead from item 3 over 2 to 1, whose K1 checks the second button.
    QTest::keyClick(Focused(), Qt::Key_Up);
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_EQ(Cislo(), 1);
    EXPECT_EQ(rgKod->ItemIndex(), 1);
    EXPECT_EQ(t.FieldByName("Kod").AsString(), "K1");
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
}

} // namespace
