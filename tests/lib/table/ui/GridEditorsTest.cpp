// The grid's in-place check box and its memo editor, offscreen on the data
// controls' fixture; the memo editor runs through the scripted modal runner.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/ControlDataInfo.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/MemoEdit.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Shared start of the three fixtures below. GoogleTest runs SetUp anew for each test, so every
// test gets a form of its own, while the cases looped over inside one test share a form and must
// tidy up after themselves.
class GridEditorsBase : public lib::test::GridItemsFixture {
protected:
    void SetUp() override
    {
        GridItemsFixture::SetUp();
        MakeItemsForm();
        Activate();
    }
};

// --- the in-place check box ------------------------------------------------------------------------

class InplaceCheckBox : public GridEditorsBase {
protected:
    TFInplaceCkBox& Box() { return grid->InplaceCheckBox(); }
    // Record n's Plati: null on every seventh, else whether n is even.
    QVariant Plati(int n)
    {
        // In the key table the caller cancels a pending edit before asking, so the answer tells
        // what was saved and not what the box or the field held. A null comes back as a QVariant
        // whose toBool() is false.
        t->Refresh();
        return t->Lookup("Cislo", n, "Plati");
    }
    // Brings the form back to one known state whatever the case before left behind: append mode, a
    // pending edit, marks. It ends with the box bound to the record's Plati, in the selected look
    // or, with editing set, in the editing look. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void Start(int cislo, bool editing)
    {
        if (t->AppendMode())
            t->SetAppendMode(false);
        // Dropped before the Locate below, so that moving to the start record finds no half-made
        // change to write.
        t->Cancel();
        t->MarkedRows().Clear();
        // The F2 case expects the append mode that this interface mode gives.
        grid->SetInterfaceMode(TInterfaceMode::imOld);
        ASSERT_TRUE(t->Locate("Cislo", cislo));
        grid->setFocus();
        // The detour over Pozn makes the next line a real change of column. A case before may have
        // ended on Plati with the box in the editing look, and the box has to be entered afresh to
        // start in the selected look.
        grid->SetSelectedIndex(ColumnOf("Pozn"));
        grid->SetSelectedIndex(ColumnOf("Plati"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(Box().Active());
        ASSERT_TRUE(Box().SelectedLook());
        if (editing) {
            // The first click on the box switches its look and leaves the value alone, so the case
            // still starts from the stored value.
            QTest::mouseClick(&Box(), Qt::LeftButton);
            ASSERT_FALSE(Box().SelectedLook());
        }
    }
    // Sends the key straight to the box, wherever the focus is, then lets queued events run before
    // the caller looks at the result.
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&Box(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
};

TEST_F(InplaceCheckBox, ItIsBoundWhenTheCurrentCellMovesToABooleanColumn)
{
    ASSERT_TRUE(t->Locate("Cislo", 2));
    grid->SetSelectedIndex(ColumnOf("Plati"));
    ASSERT_TRUE(Box().Active());
    EXPECT_TRUE(Box().isVisible());
    EXPECT_TRUE(Box().hasFocus()) << "the box takes the grid's focus";
    EXPECT_EQ(Box().geometry(), grid->visualRect(grid->currentIndex()));
    EXPECT_TRUE(Box().Checked());
    EXPECT_TRUE(Box().SelectedLook());

    // Moving between records keeps it over the current cell.
    QTest::keyClick(&Box(), Qt::Key_Down);
    EXPECT_EQ(Cislo(), 3);
    ASSERT_TRUE(Box().Active());
    EXPECT_FALSE(Box().Checked());
    EXPECT_EQ(Box().geometry(), grid->visualRect(grid->currentIndex()));
    // A null value shows unchecked.
    ASSERT_TRUE(t->Locate("Cislo", 7));
    EXPECT_TRUE(Box().Active());
    EXPECT_FALSE(Box().Checked());
    // A resize places it again.
    grid->setColumnWidth(ColumnOf("Plati"), 90);
    QCoreApplication::processEvents();
    EXPECT_EQ(Box().geometry(), grid->visualRect(grid->currentIndex()));
    // Leaving the column unbinds it.
    grid->SetSelectedIndex(ColumnOf("Pozn"));
    EXPECT_FALSE(Box().Active());
    EXPECT_FALSE(Box().isVisible());
    // The box held the focus and is now hidden, so the grid must take it back or the next keys
    // would be lost to it.
    EXPECT_TRUE(grid->hasFocus());
}

// Each case goes through Start, the optional first key and the key itself, then compares the box,
// the dataset and the cursor, and last cancels and reads the table. So shown and stored can
// differ: Space on record 2 shows 0 with the record in dsEdit, yet stored is 1 because the cancel
// drops the change. Ctrl+Enter on record 3 saves first, so its stored 1 outlives the cancel.
TEST_F(InplaceCheckBox, ItsKeyTable)
{
    using S = db::TDataSetState;
    const int plati = ColumnOf("Plati");
    const struct {
        const char* what;
        int cislo;           // the record started on (2: checked, 3: unchecked)
        bool editing;        // started in the editing look
        // Lets a case start with a changed value: Space on record 3 checks the box, and the Enter,
        // Ctrl+Enter or Down that follows then has something to write.
        int pre;             // a key pressed first (0: none)
        int key;
        Qt::KeyboardModifiers mods;
        int active;          // the box bound afterwards: 1, 0; -1 not checked
        int selectedLook;    // afterwards: 1, 0; -1 not checked
        int shown;           // the value shown: 1, 0; -1 not checked
        S state;
        int record;          // the record afterwards; 0: a new record
        int column;          // -1: not checked
        int stored;          // Plati of the start record afterwards, read from the table: 1, 0
    } cases[] = {
        {"Space toggles", 2, false, 0, Qt::Key_Space, {}, 1, 0, 0, S::dsEdit, 2, plati, 1},
        {"A checks", 3, false, 0, Qt::Key_A, {}, 1, 0, 1, S::dsEdit, 3, plati, 0},
        {"T checks", 3, false, 0, Qt::Key_T, {}, 1, 0, 1, S::dsEdit, 3, plati, 0},
        {"Y checks", 3, false, 0, Qt::Key_Y, {}, 1, 0, 1, S::dsEdit, 3, plati, 0},
        {"keypad plus checks", 3, false, 0, Qt::Key_Plus, Qt::KeypadModifier, 1, 0, 1, S::dsEdit, 3, plati, 0},
        {"F unchecks", 2, false, 0, Qt::Key_F, {}, 1, 0, 0, S::dsEdit, 2, plati, 1},
        {"N unchecks", 2, false, 0, Qt::Key_N, {}, 1, 0, 0, S::dsEdit, 2, plati, 1},
        {"keypad minus unchecks", 2, false, 0, Qt::Key_Minus, Qt::KeypadModifier, 1, 0, 0, S::dsEdit, 2, plati, 1},
        {"Esc in the editing look: back to the value it had", 2, true, 0, Qt::Key_Escape, {}, 1, 1, 1, S::dsBrowse, 2,
         plati, 1},
        {"Esc in the selected look cancels the record", 2, false, 0, Qt::Key_Escape, {}, 1, 1, 1, S::dsBrowse, 2, plati, 1},
        {"Enter: the next column, the value written", 3, false, Qt::Key_Space, Qt::Key_Return, {}, 0, -1, -1, S::dsEdit, 3, plati + 1, 0},
        {"Ctrl+Enter writes the record", 3, false, Qt::Key_Space, Qt::Key_Return, Qt::ControlModifier, 1, 1, 1, S::dsBrowse, 3, plati,
         1},
        {"Down writes and moves on", 3, false, Qt::Key_Space, Qt::Key_Down, {}, 1, 1, 1, S::dsBrowse, 4, plati, 1},
        {"Left: the column before", 3, false, 0, Qt::Key_Left, {}, 0, -1, -1, S::dsBrowse, 3, plati - 1, 0},
        {"Insert in the selected look: the editing look only", 2, false, 0, Qt::Key_Insert, {}, 1, 0, 1, S::dsBrowse, 2,
         plati, 1},
        {"Insert in the editing look inserts", 2, true, 0, Qt::Key_Insert, {}, 0, -1, -1, S::dsInsert, 0, 0, 1},
        {"Ctrl+Insert in the selected look appends", 2, false, 0, Qt::Key_Insert, Qt::ControlModifier, -1, -1, -1,
         S::dsInsert, 0, 0, 1},
        {"F2 in imOld: the grid's append mode", 2, false, 0, Qt::Key_F2, {}, -1, -1, -1, S::dsInsert, 0, -1, 1},
        {"F4 copies from the record before", 3, false, 0, Qt::Key_F4, {}, 0, -1, -1, S::dsEdit, 3, plati + 1, 0},
        {"F8 marks, moves on and comes along", 2, false, 0, Qt::Key_F8, {}, 1, 1, 0, S::dsBrowse, 3, plati, 1},
        {"another key is the grid's", 2, false, 0, Qt::Key_U, Qt::ControlModifier, 1, 1, 1, S::dsBrowse, 2, plati, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.cislo, c.editing);
        if (c.pre)
            Key(c.pre);
        Key(c.key, c.mods);
        if (c.active >= 0) {
            EXPECT_EQ(Box().Active(), c.active == 1);
        }
        // The look is compared only while the box is bound; a box unbound against expectation has
        // already failed the check above.
        if (c.selectedLook >= 0 && Box().Active()) {
            EXPECT_EQ(Box().SelectedLook(), c.selectedLook == 1);
        }
        if (c.shown >= 0) {
            EXPECT_EQ(Box().Checked(), c.shown == 1);
        }
        EXPECT_EQ(t->State(), c.state);
        // A new record that is not yet saved has no row id, hence the 0 for the cases that insert
        // or append.
        if (c.record)
            EXPECT_EQ(Cislo(), c.record);
        else
            EXPECT_EQ(t->CurrentRid(), 0);
        if (c.column >= 0) {
            EXPECT_EQ(grid->SelectedIndex(), c.column);
        }
        // The extra checks here and below are picked by the beginning of the case's description.
        // Keep "F8", "F2", "F4" and "Enter:" at the front when rewording one, or its check is
        // silently skipped.
        if (std::string(c.what).rfind("F8", 0) == 0) {
            EXPECT_EQ(t->MarkedRows().Count(), 1);
        }
        if (std::string(c.what).rfind("F2", 0) == 0) {
            EXPECT_TRUE(t->AppendMode());
        }
        if (std::string(c.what).rfind("F4", 0) == 0) {
            EXPECT_TRUE(t->FieldByName("Plati").AsBoolean()) << "record 2's value";
        }
        // The value has reached the field but not the table: the record is still in dsEdit, and
        // after the cancel the case expects a stored 0.
        if (std::string(c.what).rfind("Enter:", 0) == 0) {
            EXPECT_TRUE(t->FieldByName("Plati").AsBoolean()) << "the field took the box's value";
        }
        EXPECT_TRUE(grid->GridHasFocus()) << "the focus stays with the grid";
        if (t->AppendMode())
            t->SetAppendMode(false);
        // Must come before the table is read, since the stored column counts only what the key
        // itself saved.
        t->Cancel();
        EXPECT_EQ(Plati(c.cislo).toBool(), c.stored == 1);
        // What was saved goes back.
        ASSERT_TRUE(t->Locate("Cislo", c.cislo));
        // Only Ctrl+Enter and Down save anything, and both turn record 3 from false to true. The
        // start records are 2 and 3, so evenness alone gives the original value and the null of
        // every seventh record does not come into it.
        if (t->FieldByName("Plati").AsBoolean() != (c.cislo % 2 == 0)) {
            t->Edit();
            t->FieldByName("Plati").SetAsBoolean(c.cislo % 2 == 0);
            t->Post();
        }
    }
}

TEST_F(InplaceCheckBox, TheMouseAndADatasetThatCannotBeModified)
{
    Start(2, false);
    QTest::mouseClick(&Box(), Qt::LeftButton);
    EXPECT_FALSE(Box().SelectedLook()) << "the first click only switches the look";
    EXPECT_TRUE(Box().Checked());
    QTest::mouseClick(&Box(), Qt::LeftButton);
    EXPECT_FALSE(Box().Checked()) << "later clicks toggle";
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    t->Cancel();

    t->SetReadOnly(true);
    Start(2, false);
    // Record 2 is checked and each of these keys would uncheck it in a dataset open to changes, so
    // any effect would show.
    for (int key : {Qt::Key_Space, Qt::Key_N, Qt::Key_F})
        Key(key);
    QTest::mouseClick(&Box(), Qt::LeftButton);
    EXPECT_TRUE(Box().Checked()) << "the box never changes";
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    // Moving between records must still work when nothing can be written.
    Key(Qt::Key_Down);
    EXPECT_EQ(Cislo(), 3);
    t->SetReadOnly(false);
    EXPECT_TRUE(Plati(2).toBool()) << "nor the field";
}

// --- the memo editor ---------------------------------------------------------------------------------

TEST(MemoEditorPlacement, BelowAboveAndBesideTheCell)
{
    // The expected heights and tops follow from the free room. Below: the cell ends at 120, so the
    // editor starts there. Above: 760 + 45 passes 768, so the top is 740 - 45 = 695. If neither
    // side is high enough, the cases expect the roomier one and a cut height: 30 above against 20
    // below gives 30, and 768 - 320 = 448 below against 300 above gives 448.
    const QRect screen(0, 0, 1024, 768);
    const struct {
        const char* what;
        QRect screen;
        QRect cell;
        int width, height;
        // Left edge: 950 + 120 passes 1024, so the editor's right edge is set to the cell's, 950 +
        // 60 - 120 = 890. On the second screen the limits are its own edges, 1024 + 1280 = 2304
        // and 200 + 1024 = 1224, which gives 2250 + 50 - 120 = 2180 and 1200 - 45 = 1155.
        QRect placed;
    } cases[] = {
        {"room below", screen, QRect(100, 100, 100, 20), 120, 45, QRect(100, 120, 120, 45)},
        {"near the bottom: above the cell", screen, QRect(100, 740, 100, 20), 120, 45, QRect(100, 695, 120, 45)},
        {"at the top of a short screen: above, cut at 0", QRect(0, 0, 1024, 100), QRect(100, 30, 100, 50), 120, 45,
         QRect(100, 0, 120, 30)},
        {"too tall for below but the top is near: down to the bottom", screen, QRect(100, 300, 100, 20), 120, 500,
         QRect(100, 320, 120, 448)},
        {"near the right edge: ending at the cell's right", screen, QRect(950, 100, 60, 20), 120, 45,
         QRect(890, 120, 120, 45)},
        {"a second screen at an offset", QRect(1024, 200, 1280, 1024), QRect(1100, 300, 100, 20), 120, 45,
         QRect(1100, 320, 120, 45)},
        {"a second screen, near its bottom and right", QRect(1024, 200, 1280, 1024), QRect(2250, 1200, 50, 20), 120, 45,
         QRect(2180, 1155, 120, 45)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceMemoEditor(c.cell, c.screen, c.width, c.height), c.placed) << c.what;
}

// Every test starts on the memo cell of record 2. The editor is modal, so its script is handed to
// the runner before the key or click that opens it, and the lines after that key see the state
// once the editor has closed.
class MemoEditor : public GridEditorsBase {
protected:
    void SetUp() override
    {
        GridEditorsBase::SetUp();
        ASSERT_TRUE(t->Locate("Cislo", 2));
        grid->SetSelectedIndex(ColumnOf("Pozn"));
        text = t->FieldByName("Pozn").AsString();
        // With an empty text the comparisons of caret, selection and content would hold without
        // proving anything.
        ASSERT_FALSE(text.isEmpty());
    }
    QPlainTextEdit* Edit(QDialog& d) { return d.findChild<QPlainTextEdit*>("RichEdit1"); }
    QString text;
    ui::TScriptedModalRunner runner;
};

TEST_F(MemoEditor, ItsOpenings)
{
    struct TSeen {
        QString text;
        int caret = -1;
        QString selected;
    } seen;
    // Makes a script that notes what the editor shows and then closes it, by Esc typed into the
    // text or by rejecting the dialog. The close flag is captured by value because the script runs
    // after this call has returned.
    auto look = [&](bool close) {
        return [&, close](QDialog& d) {
            QPlainTextEdit* e = Edit(d);
            // Copied out at once, as the checks run when the dialog is already closed.
            seen = {e->toPlainText(), e->textCursor().position(), e->textCursor().selectedText()};
            if (close)
                QTest::keyClick(e, Qt::Key_Escape);
            else
                d.reject();
        };
    };
    // Insert: caret at the start, nothing selected, nothing changed.
    runner.Expect(look(true), "MemoEdit");
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.caret, 0);
    EXPECT_TRUE(seen.selected.isEmpty());
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse) << "no change, nothing written";

    // Space: the same.
    runner.Expect(look(false), "MemoEdit");
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(seen.caret, 0);

    // A typed letter is the whole text, counted as a change: Esc stores it.
    runner.Expect(look(true), "MemoEdit");
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(seen.text, QStringLiteral("x"));
    // Esc keeps a changed text, but only as far as the field: the record stays in edit, and the
    // cancel below brings the stored text back for the last opening.
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("Pozn").AsString(), QStringLiteral("x"));
    t->Cancel();

    // A click on the memo cell shown as selected: everything selected, caret at the end.
    runner.Expect(look(false), "MemoEdit");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    EXPECT_EQ(seen.text, text);
    // Sizes are compared, not the texts, because QTextCursor::selectedText() gives line breaks as
    // U+2029 instead of a newline.
    EXPECT_EQ(seen.selected.size(), text.size());
    EXPECT_EQ(seen.caret, text.size());
    EXPECT_TRUE(runner.Verify()) << runner.Report().toStdString();
}

TEST_F(MemoEditor, CtrlURightButtonPlainTextAndTheSizeKept)
{
    // Ctrl+U puts the field's text back after typing; a right press closes with OK.
    runner.Expect(
        [&](QDialog& d) {
            QPlainTextEdit* e = Edit(d);
            EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::NoWrap);
            // Tab therefore types a tab into the memo instead of leaving it.
            EXPECT_FALSE(e->tabChangesFocus());
            // With all selected, the typing replaces the whole text, so Ctrl+U has something to
            // undo.
            e->selectAll();
            QTest::keyClicks(e, "jiny");
            QTest::keyClick(e, Qt::Key_U, Qt::ControlModifier);
            EXPECT_EQ(e->toPlainText(), text);
            // Typed without moving the caret, which stands at the start after Ctrl+U; that is why
            // the field is expected to hold the mark before the text.
            QTest::keyClicks(e, "!");
            d.resize(300, 150);
            // The click goes to the viewport, which is the widget that receives the mouse in a Qt
            // scroll area.
            QTest::mouseClick(e->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        },
        "MemoEdit");
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_TRUE(runner.Verify()) << runner.Report().toStdString();
    EXPECT_EQ(t->FieldByName("Pozn").AsString(), "!" + text);
    // The size is kept in the grid and not with the record, so the second opening below comes up
    // at 300 by 150 although the edit itself is cancelled.
    EXPECT_EQ(grid->MemoEditWidth, 300);
    EXPECT_EQ(grid->MemoEditHeight, 150);
    t->Cancel();

    // A memo that looks like HTML is shown as it is.
    t->Edit();
    t->FieldByName("Pozn").SetAsString("<b>tučně</b>");
    // Saved first, so that dsBrowse at the end can only mean that the rejected editor wrote
    // nothing.
    t->Post();
    runner.Expect(
        [&](QDialog& d) {
            // Read as HTML, the text would come back without its tags.
            EXPECT_EQ(Edit(d)->toPlainText(), QStringLiteral("<b>tučně</b>"));
            EXPECT_EQ(d.size(), QSize(300, 150)) << "the size kept";
            d.reject();
        },
        "MemoEdit");
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_TRUE(runner.Verify()) << runner.Report().toStdString();
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
}

// --- the lookup from a control to its data ------------------------------------------------------------

class KeyMapDataInfo : public GridEditorsBase {};

TEST_F(KeyMapDataInfo, TheGridItsEditorAndItsCheckBoxAnswerTheGridsData)
{
    TInterfaceToMarkedRows* rows = nullptr;
    TFFieldsInfo* fields = nullptr;
    db::TField* field = nullptr;
    ASSERT_TRUE(t->Locate("Cislo", 2));
    grid->SetSelectedIndex(ColumnOf("Nazev"));
    GetControlDataInfo(grid, rows, fields, field);
    EXPECT_EQ(rows, &grid->MarkedRowsAdapter());
    EXPECT_EQ(fields, info);
    EXPECT_EQ(field, &t->FieldByName("Nazev"));

    QTest::keyClick(grid, Qt::Key_Insert); // the in-place editor
    ASSERT_NE(grid->OpenEditor(), nullptr);
    // Cleared because the same three answers are expected again; left as they were, they would
    // pass even if the call set nothing.
    rows = nullptr;
    fields = nullptr;
    field = nullptr;
    GetControlDataInfo(grid->OpenEditor(), rows, fields, field);
    EXPECT_EQ(rows, &grid->MarkedRowsAdapter());
    EXPECT_EQ(fields, info);
    EXPECT_EQ(field, &t->FieldByName("Nazev"));
    grid->OpenEditor()->setFocus();
    // Takes no control: it has to find the editor through the focus set on the line above.
    GetActiveDataInfo(rows, fields, field);
    EXPECT_EQ(fields, info) << "the focused editor";
    // Closes the editor unchanged, so that the move to Plati has no open text to deal with.
    QTest::keyClick(grid->OpenEditor(), Qt::Key_Escape);

    grid->setFocus();
    grid->SetSelectedIndex(ColumnOf("Plati"));
    ASSERT_TRUE(grid->InplaceCheckBox().Active());
    GetControlDataInfo(&grid->InplaceCheckBox(), rows, fields, field);
    EXPECT_EQ(rows, &grid->MarkedRowsAdapter());
    EXPECT_EQ(field, &t->FieldByName("Plati"));

    // Any other control, and none, answer nothing.
    auto* plain = new QLineEdit(form.get());
    // The three pointers still hold the grid's answers from the calls above, so the nulls show
    // that the call clears them itself.
    GetControlDataInfo(plain, rows, fields, field);
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(fields, nullptr);
    EXPECT_EQ(field, nullptr);
    GetControlDataInfo(nullptr, rows, fields, field);
    EXPECT_EQ(field, nullptr);
}

} // namespace
