// The grid's keys and the keys of its in-place text editor, offscreen on the
// data controls' fixture, questions through the scripted message service.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/KeyMap.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QAbstractItemView>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Records the Enter notices its form receives, with what the grid showed then.
class TNoticeSpy : public QObject {
public:
    // One notice. The record and column are copied at the moment it arrives, since the grid moves
    // on afterwards. The control pointer may be stale later if the reader deleted the grid.
    struct TNotice {
        QWidget* control;
        int cislo;
        int column;
    };
    // Runs while the notice is being delivered, before the sender goes on. The fixture fills in
    // the position here, and one test uses it to delete the grid.
    std::function<void(TNotice&)> read;
    QList<TNotice> notices;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Takes the notice and returns true, so the form itself never handles it; other events
        // pass through unchanged.
        if (e->type() == TEnterNoticeEvent::kType) {
            TNotice n{static_cast<TEnterNoticeEvent*>(e)->Control(), 0, 0};
            if (read)
                read(n);
            notices << n;
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

// Base for both key test classes: the items form with a line edit behind the grid as the next
// focus stop, and a spy on the form that records where the grid stood at each Enter notice.
class GridKeysBase : public lib::test::GridItemsFixture {
protected:
    void SetUp() override
    {
        GridItemsFixture::SetUp();
        MakeItemsForm();
        next = new QLineEdit(form.get());
        next->setObjectName("edNext");
        form->layout()->addWidget(next);
        QCoreApplication::processEvents(); // the layout settles: a resize reads the grid's rows anew
        form->installEventFilter(&spy);
        // Reads the position inside the notice; read after the key, it would show the record and
        // column already moved to.
        spy.read = [this](TNoticeSpy::TNotice& n) {
            n.cislo = Cislo();
            n.column = grid->SelectedIndex();
        };
        Activate();
    }
    // Sends the key to the in-place editor if one is open and otherwise to the grid, as the focus
    // would. The target is chosen anew at each call, so a key that opens or closes the editor
    // redirects the next one.
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* target = grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid);
        QTest::keyClick(target, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    // Null when no editor is open and also when the open one is no line edit, such as the combo
    // box of a lookup column.
    QLineEdit* LineEditor() { return qobject_cast<QLineEdit*>(grid->OpenEditor()); }
    // Puts the shared table back to a known start between cases: no append mode, no pending
    // change, no marks, first record, Nazev selected. Tab stops, ConfirmUsrDelete and OnKeyDown
    // are not touched here, so a test that sets them has to restore them itself.
    void Reset()
    {
        if (t->AppendMode())
            t->SetAppendMode(false);
        t->Cancel();
        t->ExMode = 0;
        t->MarkedRows().Clear();
        grid->SetInterfaceMode(TInterfaceMode::imOld);
        grid->OnDefaultValue = nullptr;
        t->First();
        grid->setFocus();
        grid->SetSelectedIndex(ColumnOf("Nazev"));
        // Cleared last, so that nothing from the steps above counts as a notice of the next case.
        spy.notices.clear();
    }

    QLineEdit* next = nullptr;
    TNoticeSpy spy;
};

class GridKeys : public GridKeysBase {};

// Each row prepares the table, presses one key and compares the whole state after it. All rows
// share one table, so the two that delete records come last; the record numbers used by the others
// depend on that.
TEST_F(GridKeys, TheGridsKeyTable)
{
    ui::TScriptedMessageService script;
    using S = db::TDataSetState;
    const int nazev = ColumnOf("Nazev"), castka = ColumnOf("Castka"), cislo = ColumnOf("Cislo");
    // Returns a step that moves to record n. A failed assertion leaves only this lambda, not the
    // test, and the checks after the key then report the case.
    auto at = [&](int n) { return [this, n] { ASSERT_TRUE(t->Locate("Cislo", n)); }; };
    auto tabs = [&] {
        info->SetTabelator("Nazev", true);
        info->SetTabelator("Castka", true);
    };
    auto noTabs = [&] {
        info->SetTabelator("Nazev", false);
        info->SetTabelator("Castka", false);
    };
    const struct {
        // More than a label: the start of this text also selects the extra checks on Misto further
        // down, so renaming an F5, Ctrl+U, Esc, F9 or Ctrl+Enter row would drop them without a
        // failure.
        const char* what;
        std::function<void()> start;
        int key;
        Qt::KeyboardModifiers mods;
        int cislo;          // the record after; 0: a new record; -1: not checked
        S state;
        int column;         // -1: not checked
        int marks;          // -1: not checked
        int append;         // append mode after: 0, 1; -1 not checked
        const char* question; // the one box expected (answered Yes)
    } cases[] = {
        {"Down", at(5), Qt::Key_Down, {}, 6, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Down on the last record appends nothing", [&] { t->Last(); }, Qt::Key_Down, {}, 30, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Up", at(5), Qt::Key_Up, {}, 4, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+Home is one record up", at(5), Qt::Key_Home, Qt::ControlModifier, 4, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+End is one record down", at(5), Qt::Key_End, Qt::ControlModifier, 6, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+PgUp", at(17), Qt::Key_PageUp, Qt::ControlModifier, 1, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+PgDn", at(5), Qt::Key_PageDown, Qt::ControlModifier, 30, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Home: the first column", at(5), Qt::Key_Home, {}, 5, S::dsBrowse, 0, 0, 0, nullptr},
        {"Enter in the last tab stop: the next record's first tab stop",
         [&] {
             // Castka is the last of the two tab stops, so Enter wraps: from record 5, Castka, to
             // record 6, Nazev.
             tabs();
             at(5)();
             grid->SetSelectedIndex(castka);
         },
         Qt::Key_Return, {}, 6, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Enter on the last record stays there at the first tab stop",
         [&] {
             // There is no record after 30, so only the column wraps; no record is appended.
             tabs();
             t->Last();
             grid->SetSelectedIndex(castka);
         },
         Qt::Key_Return, {}, 30, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Enter: the next tab stop", [&] { tabs(); at(5)(); }, Qt::Key_Return, {}, 5, S::dsBrowse, castka, 0, 0, nullptr},
        {"keypad Enter as Enter", [&] { tabs(); at(5)(); }, Qt::Key_Enter, Qt::KeypadModifier, 5, S::dsBrowse, castka, 0, 0,
         nullptr},
        {"Ctrl+Enter writes the record, then Enter",
         [&] {
             // Without tab stops Enter takes the next column, hence nazev + 1 in the expected
             // values.
             noTabs();
             at(5)();
             t->Edit();
             t->FieldByName("Misto").SetAsString("Zapsáno");
         },
         Qt::Key_Return, Qt::ControlModifier, 5, S::dsBrowse, nazev + 1, 0, 0, nullptr},
        {"F8 marks and moves on", at(5), Qt::Key_F8, {}, 6, S::dsBrowse, nazev, 1, 0, nullptr},
        {"Shift+F8 unmarks all",
         [&] {
             at(5)();
             t->MarkedRows().SetCurrentMarked(true);
         },
         Qt::Key_F8, Qt::ShiftModifier, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Alt+F8 is consumed and does nothing", at(5), Qt::Key_F8, Qt::AltModifier, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Alt+Down: the next marked record",
         [&] {
             // Only record 9 is marked and the search starts on record 1, so the key has to pass
             // over records 2 to 8.
             at(9)();
             t->MarkedRows().SetCurrentMarked(true);
             t->First();
         },
         Qt::Key_Down, Qt::AltModifier, 9, S::dsBrowse, nazev, 1, 0, nullptr},
        {"Alt+Up: the previous marked record",
         [&] {
             at(3)();
             t->MarkedRows().SetCurrentMarked(true);
             at(9)();
         },
         Qt::Key_Up, Qt::AltModifier, 3, S::dsBrowse, nazev, 1, 0, nullptr},
        {"Ctrl+\\: next record, first column", at(5), Qt::Key_Backslash, Qt::ControlModifier, 6, S::dsBrowse, cislo, 0, 0,
         nullptr},
        {"F2 in imOld switches the append mode on", at(5), Qt::Key_F2, {}, 0, S::dsInsert, -1, 0, 1, nullptr},
        {"F2 on a table that bans inserting stays in its column and refuses",
         [&] {
             at(5)();
             // Lasts until the next Reset() sets ExMode back to 0.
             t->ExMode = emNoInsert;
         },
         Qt::Key_F2, {}, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Shift+F2 in imNew switches the append mode on",
         [&] {
             at(5)();
             // The interface mode decides what F2 does: in imOld the plain key starts the append
             // mode, in imNew it takes Shift as well.
             grid->SetInterfaceMode(TInterfaceMode::imNew);
         },
         Qt::Key_F2, Qt::ShiftModifier, 0, S::dsInsert, -1, 0, 1, nullptr},
        {"F5 in imNew drops the changes and reads again",
         [&] {
             at(5)();
             grid->SetInterfaceMode(TInterfaceMode::imNew);
             t->Edit();
             t->FieldByName("Misto").SetAsString("Zahozeno");
         },
         Qt::Key_F5, {}, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+U drops the changes",
         [&] {
             at(5)();
             t->Edit();
             t->FieldByName("Misto").SetAsString("Zahozeno");
         },
         Qt::Key_U, Qt::ControlModifier, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Esc cancels the record",
         [&] {
             at(5)();
             t->Edit();
             t->FieldByName("Misto").SetAsString("Zahozeno");
         },
         Qt::Key_Escape, {}, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"F9 writes the record",
         [&] {
             at(5)();
             t->Edit();
             t->FieldByName("Misto").SetAsString("Zapsáno");
         },
         Qt::Key_F9, {}, 5, S::dsBrowse, nazev, 0, 0, nullptr},
        {"Ctrl+N inserts at the first column with its suggested value",
         [&] {
             at(5)();
             // The new record enters the Cislo column and asks for a value there. This is why the
             // row expects 999 and not 0, although the record is new.
             grid->OnDefaultValue = [](db::TDataSet&, db::TField& f) {
                 if (f.FieldName() == "Cislo")
                     f.SetAsInteger(999);
             };
         },
         Qt::Key_N, Qt::ControlModifier, 999, S::dsInsert, cislo, 0, 0, nullptr},
        {"Ctrl+Insert appends", at(5), Qt::Key_Insert, Qt::ControlModifier, 0, S::dsInsert, cislo, 0, 0, nullptr},
        {"Ctrl+Y with three marks asks once",
         [&] {
             // The cursor's place after deleting 2, 4 and 6 is not checked, hence the -1; the box
             // must come once for all three and not once per record.
             for (int n : {2, 4, 6}) {
                 at(n)();
                 t->MarkedRows().SetCurrentMarked(true);
             }
             t->ConfirmUsrDelete = true;
         },
         Qt::Key_Y, Qt::ControlModifier, -1, S::dsBrowse, nazev, 0, 0, "Smazat označené záznamy?"},
        {"Ctrl+Delete without marks deletes the record",
         [&] {
             // Deleting record 7 leaves the cursor on the one after it, record 8. Records 2, 4 and
             // 6 are already gone from the row above.
             at(7)();
             t->ConfirmUsrDelete = true;
         },
         Qt::Key_Delete, Qt::ControlModifier, 8, S::dsBrowse, nazev, 0, 0, "Smazat záznam?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Off unless a row turns it on, so a row without a question that still shows a box fails
        // in Verify.
        t->ConfirmUsrDelete = false;
        noTabs();
        c.start();
        // Announced before the key, because the box opens and is answered while the key is being
        // handled.
        if (c.question)
            script.Expect(ui::IDYES, QString::fromUtf8(c.question));
        // Counted after the row's preparation, so the comparison covers the key alone.
        const qint64 before = t->RecordCount();
        Key(c.key, c.mods);
        EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
        EXPECT_EQ(t->State(), c.state);
        if (c.cislo == 0) {
            // A record not yet saved has row id 0, which tells it from a stored record whose Cislo
            // happens to be empty.
            EXPECT_EQ(t->CurrentRid(), 0) << "a new record";
        } else if (c.cislo > 0) {
            EXPECT_EQ(Cislo(), c.cislo);
        }
        if (c.column >= 0) {
            EXPECT_EQ(grid->SelectedIndex(), c.column);
        }
        if (c.marks >= 0) {
            EXPECT_EQ(t->MarkedRows().Count(), c.marks);
        }
        if (c.append >= 0) {
            EXPECT_EQ(t->AppendMode(), c.append == 1);
        }
        if (c.question) {
            // Only a drop is required, since one row deletes three records and the other deletes
            // one.
            EXPECT_LT(t->RecordCount(), before);
        }
        if (std::string(c.what).rfind("F5", 0) == 0 || std::string(c.what).rfind("Ctrl+U", 0) == 0 ||
            std::string(c.what).rfind("Esc", 0) == 0) {
            EXPECT_NE(t->FieldByName("Misto").AsString(), QStringLiteral("Zahozeno"));
        }
        if (std::string(c.what).rfind("F9", 0) == 0 || std::string(c.what).rfind("Ctrl+Enter", 0) == 0) {
            // Reads the data again first, so the value found has really been written and is not
            // just the one left in the edited record.
            t->Refresh();
            EXPECT_EQ(t->FieldByName("Misto").AsString(), QStringLiteral("Zapsáno"));
        }
        EXPECT_TRUE(grid->OpenEditor() == nullptr) << "no editor opened";
    }
    noTabs();
    Reset();
}

TEST_F(GridKeys, EnterSendsItsNoticeBeforeItMoves)
{
    info->SetTabelator("Nazev", true);
    info->SetTabelator("Castka", true);
    ASSERT_TRUE(t->Locate("Cislo", 5));
    grid->SetSelectedIndex(ColumnOf("Castka"));
    Key(Qt::Key_Return);
    ASSERT_EQ(spy.notices.size(), 1);
    EXPECT_EQ(spy.notices[0].control, grid);
    EXPECT_EQ(spy.notices[0].cislo, 5) << "the notice comes before the move";
    EXPECT_EQ(spy.notices[0].column, ColumnOf("Castka"));
    EXPECT_EQ(Cislo(), 6);

    // A form that closes the grid on the notice: the key ends there.
    spy.read = [this](TNoticeSpy::TNotice&) { delete grid; };
    // Becomes null when the grid is destroyed, which proves that the notice was delivered and the
    // deletion took place.
    QPointer<TFDBGrid> held(grid);
    // A single press sent by hand: QTest::keyClick would follow it with a release to a widget that
    // no longer exists.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(grid, &enter);
    EXPECT_TRUE(held.isNull());
    // The fixture's pointer is cleared so that nothing after this reaches the deleted grid.
    grid = nullptr;
    EXPECT_EQ(Cislo(), 6);
}

TEST_F(GridKeys, ShiftArrowsMarkTheRowLeftGoingDownAndTheRowReachedGoingUp)
{
    t->First();
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Down, Qt::ShiftModifier);
    // Each Shift+Down marks the row it leaves: from record 1 the marks fall on 1, 2 and 3, and
    // record 4, the last one reached, stays unmarked.
    EXPECT_EQ(Cislo(), 4);
    EXPECT_EQ(t->MarkedRows().Count(), 3);
    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(t->Locate("Cislo", n));
        EXPECT_TRUE(t->MarkedRows().IsCurrentMarked()) << n;
    }
    // The loop above ended on record 3; going up has to start from 4, where Shift+Down stopped.
    ASSERT_TRUE(t->Locate("Cislo", 4));
    // Shift+Up runs Up with its OnKeyDown first.
    int upsSeen = 0;
    grid->OnKeyDown = [&](TFDBGrid&, TKeyStroke& k) {
        // Counts only an Up without Shift, so the Shift+Up stroke itself is not counted.
        if (k.Key == VK_UP && k.Shift == 0)
            ++upsSeen;
    };
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(upsSeen, 3);
    EXPECT_EQ(Cislo(), 1);
    // Shift+Up changes the mark of the row it reaches: from 4 it comes to 3, 2 and 1, and takes
    // off the marks set on the way down.
    EXPECT_EQ(t->MarkedRows().Count(), 0) << "back up with Shift leaves the marks as they were";
}

TEST_F(GridKeys, OnKeyDownComesFirstAndMayConsumeTheKey)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    QList<int> seen;
    // The stroke is passed by reference, and a handler that sets Key to 0 stops the grid from
    // acting on it. Down is swallowed this way while Up still moves from 5 to 4.
    grid->OnKeyDown = [&](TFDBGrid&, TKeyStroke& k) {
        seen << k.Key;
        if (k.Key == VK_DOWN)
            k.Key = 0;
    };
    Key(Qt::Key_Down);
    EXPECT_EQ(Cislo(), 5) << "consumed by the handler";
    Key(Qt::Key_Up);
    EXPECT_EQ(Cislo(), 4);
    EXPECT_EQ(seen, (QList<int>{VK_DOWN, VK_UP}));
}

TEST_F(GridKeys, TabLeavesTheGridAndF2ImNewEditsTheCell)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    grid->SetSelectedIndex(ColumnOf("Nazev"));
    // The mode matters here: in imOld the same key would start the append mode instead of opening
    // the cell.
    grid->SetInterfaceMode(TInterfaceMode::imNew);
    Key(Qt::Key_F2);
    ASSERT_NE(LineEditor(), nullptr) << "F2 alone opens the cell";
    EXPECT_FALSE(t->AppendMode());
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->OpenEditor(), nullptr);

    // Tab moves on from the focused widget, so the grid has to have the focus again after the
    // editor has closed.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus()) << "Tab leaves the grid for the next control";
}

TEST_F(GridKeys, CellOpeningKeys)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    // Kept to show that Insert opens the cell with the stored text, and that the second Esc brings
    // it back after Delete.
    const QString nazev = t->FieldByName("Nazev").AsString();
    grid->SetSelectedIndex(ColumnOf("Nazev"));

    // Insert: the cell opens with the caret at the start.
    Key(Qt::Key_Insert);
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(LineEditor()->text(), nazev);
    EXPECT_EQ(LineEditor()->cursorPosition(), 0);
    EXPECT_FALSE(LineEditor()->hasSelectedText());
    Key(Qt::Key_Escape);

    // Delete: the cell opens with its text removed.
    grid->setFocus();
    Key(Qt::Key_Delete);
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(LineEditor()->text(), QString());
    // Opening with Delete already changes the cell, so the record is in edit state before anything
    // is typed.
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    Key(Qt::Key_Escape);
    // The first Esc only closed the editor. The grid gets the focus back so that the second one
    // reaches it and cancels the record.
    grid->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse) << "a second Esc cancels the record";
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), nazev);

    // Space: the cell opens, the suggested value comes, the text is selected.
    grid->OnDefaultValue = [](db::TDataSet&, db::TField& f) { f.SetAsString("Navrženo"); };
    grid->setFocus();
    Key(Qt::Key_Space);
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), QStringLiteral("Navrženo"));
    EXPECT_EQ(LineEditor()->text(), QStringLiteral("Navrženo"));
    EXPECT_EQ(LineEditor()->selectedText(), QStringLiteral("Navrženo")) << "no space typed, all selected";
    Key(Qt::Key_Escape);
    // Esc closed the editor, but the suggested value is already in the field; Cancel drops it
    // before the next key is tried.
    t->Cancel();
    grid->OnDefaultValue = nullptr;

    // F7 on a lookup column drops its list.
    grid->setFocus();
    grid->SetSelectedIndex(ColumnOf("KodNazev"));
    Key(Qt::Key_F7);
    auto* box = qobject_cast<QComboBox*>(grid->OpenEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->view()->isVisible()) << "the list is down";
    // Closes the list, which is a window of its own, before the form is torn down.
    box->hidePopup();
}

// --- the in-place text editor ----------------------------------------------------------------------

class GridKeysEditor : public GridKeysBase {
protected:
    void SetUp() override
    {
        GridKeysBase::SetUp();
        ASSERT_TRUE(t->Locate("Cislo", 5));
        grid->SetSelectedIndex(ColumnOf("Nazev"));
        // Stored names of record 5 and its neighbours, taken before any typing. Tests compare with
        // them to catch text written into the wrong record.
        old4 = Nazev(4);
        old5 = Nazev(5);
        old6 = Nazev(6);
    }
    // Chooses the target for every character: in "Zle" the Z goes to the grid and opens the
    // editor, and l and e go into it. Only Latin-1 characters can be sent this way, so the typed
    // texts have no other letters.
    void Type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid), c.toLatin1());
    }
    // Refreshes before the lookup, so the result is the stored name and not one still held in the
    // edited record. The lookup goes by Cislo.
    QString Nazev(int n)
    {
        t->Refresh();
        return t->Lookup("Cislo", n, "Nazev").toString();
    }
    QString old4, old5, old6;
};

TEST_F(GridKeysEditor, EnterWritesThroughTheFieldOrKeepsARefusedText)
{
    ui::TScriptedMessageService script;
    info->SetTabelator("Nazev", true);
    info->SetTabelator("Castka", true);
    // Refuses exactly one text, so the same handler serves for both the failing and the accepted
    // Enter.
    t->FieldByName("Nazev").OnValidate = [](db::TField& f) {
        if (f.AsString() == "Zle")
            throw db::EDatabaseError("Takový název nelze.");
    };
    Type("Zle");
    // The box has to be announced before Enter, because the refusal comes while that key is being
    // handled.
    script.Expect(ui::IDOK, "Takový název nelze.");
    Key(Qt::Key_Return);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    ASSERT_NE(LineEditor(), nullptr) << "the editor stays";
    EXPECT_EQ(LineEditor()->text(), QStringLiteral("Zle"));
    EXPECT_TRUE(grid->KeyError());
    EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Nazev")) << "nothing moves";
    // The text is written to the field before the notice is sent, so a refused text sends none and
    // the form never learns of the key.
    EXPECT_TRUE(spy.notices.isEmpty());

    // The refused text is still in the editor; with all of it selected, typing replaces it instead
    // of adding to it.
    LineEditor()->selectAll();
    Type("Dobre");
    Key(Qt::Key_Return);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    EXPECT_FALSE(grid->KeyError());
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), QStringLiteral("Dobre"));
    EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Castka")) << "Enter goes on to the next tab stop";
    ASSERT_EQ(spy.notices.size(), 1);
    // The notice still reports Nazev although the grid now stands on Castka, so the order is
    // write, notice, move.
    EXPECT_EQ(spy.notices[0].column, ColumnOf("Nazev"));
    t->FieldByName("Nazev").OnValidate = nullptr;
    // Enter put the text into the field but did not save the record, so it can still be dropped
    // here.
    t->Cancel();
}

TEST_F(GridKeysEditor, CtrlKeysKeepARefusedTextAndWriteNothing)
{
    // A record with another changed cell: neither the flush of Ctrl+Enter and
    // Ctrl+Tab nor the append of Ctrl+Insert may save it without the refused text.
    ui::TScriptedMessageService script;
    t->FieldByName("Nazev").OnValidate = [](db::TField& f) {
        if (f.AsString() == "Zle")
            throw db::EDatabaseError("Takový název nelze.");
    };
    // The stored value, to prove after each round that the change to the other cell was not saved.
    const double storedCastka = t->Lookup("Cislo", 5, "Castka").toDouble();
    struct Case {
        const char* what;
        Qt::Key key;
    };
    const Case cases[] = {
        {"Ctrl+Enter", Qt::Key_Return},
        {"Ctrl+Tab", Qt::Key_Tab},
        {"Ctrl+Insert", Qt::Key_Insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t->Locate("Cislo", 5));
        grid->setFocus();
        grid->SetSelectedIndex(ColumnOf("Nazev"));
        t->Edit();
        // Gives the record a valid pending change. Without it a wrong save would leave no trace,
        // as the refused text never reaches the field.
        t->FieldByName("Castka").SetAsFloat(storedCastka + 1000);
        Type("Zle");
        script.Expect(ui::IDOK, "Takový název nelze.");
        Key(c.key, Qt::ControlModifier);
        EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
        ASSERT_NE(LineEditor(), nullptr) << "the editor stays";
        EXPECT_EQ(LineEditor()->text(), QStringLiteral("Zle"));
        EXPECT_EQ(t->State(), db::TDataSetState::dsEdit) << "nothing saved, nothing appended";
        EXPECT_EQ(Cislo(), 5);
        // Closes the editor with the refused text; Cancel then drops the change to Castka, and the
        // next round starts clean.
        Key(Qt::Key_Escape);
        t->Cancel();
        // This check also refreshes the table, so the lookup of Castka after it compares stored
        // data.
        EXPECT_EQ(Nazev(5), old5);
        EXPECT_EQ(t->Lookup("Cislo", 5, "Castka").toDouble(), storedCastka);
    }
    t->FieldByName("Nazev").OnValidate = nullptr;
}

TEST_F(GridKeysEditor, TabWritesAndMovesToTheNextCellInTheGrid)
{
    const int column = grid->SelectedIndex();
    Type("Pryc");
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    EXPECT_TRUE(grid->hasFocus()) << "Tab in a cell stays in the grid";
    EXPECT_FALSE(next->hasFocus());
    // Which cell comes next is left open: another column of the same record or a cell of record 6
    // both pass.
    EXPECT_TRUE(grid->SelectedIndex() != column || Cislo() == 6) << "the next cell";
    // If Tab stayed in the record, the text is in its field; if it moved on, the text has to be
    // found in the stored record 5.
    EXPECT_TRUE(t->FieldByName("Nazev").AsString() == QStringLiteral("Pryc") || Nazev(5) == QStringLiteral("Pryc"));
    if (t->State() != db::TDataSetState::dsBrowse)
        t->Cancel();
}

TEST_F(GridKeysEditor, DownWritesIntoTheRecordTypedIn)
{
    Type("Dolu");
    Key(Qt::Key_Down);
    // Moving off the record saves it. The text has to go in before the move, otherwise it would
    // land in record 6.
    EXPECT_EQ(Cislo(), 6);
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    EXPECT_EQ(Nazev(5), QStringLiteral("Dolu"));
    // Record 6 keeps its old name, which shows that the text was not written a second time where
    // the cursor arrived.
    EXPECT_EQ(Nazev(6), old6);

    grid->setFocus();
    Type("Nahoru");
    // The same in the other direction: typed in record 6, saved there, and record 4 beyond the
    // target is unchanged.
    Key(Qt::Key_Up);
    EXPECT_EQ(Cislo(), 5);
    EXPECT_EQ(Nazev(6), QStringLiteral("Nahoru"));
    EXPECT_EQ(Nazev(4), old4);
}

TEST_F(GridKeysEditor, AnotherWindowNeitherClosesTheEditorNorWrites)
{
    Type("Rozepsano");
    QLineEdit* editor = LineEditor();
    ASSERT_NE(editor, nullptr);
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    // Sent by hand with the reason Qt gives when another window becomes active, so the test does
    // not depend on the platform delivering the focus change.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(editor, &out);
    QCoreApplication::processEvents();
    // Compares the pointer and not just that an editor is open, so closing it and opening a new
    // one would fail too.
    EXPECT_EQ(LineEditor(), editor) << "the editor stays open";
    EXPECT_EQ(editor->text(), QStringLiteral("Rozepsano"));
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), old5) << "nothing written";
    Key(Qt::Key_Escape);
    t->Cancel();
}

TEST_F(GridKeysEditor, KeysTheEditorKeepsAndKeysOnlyTheGridHears)
{
    // F4 cycles the letter before the caret through its accents.
    Type("xa");
    Key(Qt::Key_F4);
    EXPECT_EQ(LineEditor()->text(), QString::fromUtf8("xá"));
    Key(Qt::Key_F4);
    EXPECT_EQ(LineEditor()->text(), QString::fromUtf8("xâ"));

    // Ctrl+N, F8 and F5 only fire OnKeyDown while a cell is edited.
    QList<int> seen;
    // Only looks at the keys and consumes none, so the lack of any effect below is the grid's own
    // doing.
    grid->OnKeyDown = [&](TFDBGrid&, TKeyStroke& k) { seen << k.Key; };
    Key(Qt::Key_N, Qt::ControlModifier);
    Key(Qt::Key_F8);
    Key(Qt::Key_F5);
    // A key click with Ctrl sends the press of Ctrl as a stroke of its own, which is not part of
    // the check.
    seen.removeAll(VK_CONTROL); // the press of Ctrl itself
    EXPECT_EQ(seen, (QList<int>{'N', VK_F8, VK_F5}));
    // While browsing, Ctrl+N would insert and F8 would mark and move on; here there is no new
    // record, no mark and no move.
    EXPECT_NE(t->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(t->MarkedRows().Count(), 0);
    EXPECT_EQ(Cislo(), 5);
    ASSERT_NE(LineEditor(), nullptr);
    grid->OnKeyDown = nullptr;

    // Esc drops the text.
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), old5);
    t->Cancel();

    // Insert while the record is edited does nothing; while browsing it inserts.
    grid->setFocus();
    Type("Vlozeno");
    // Typing has put the record into edit state, and that is what makes Insert do nothing; the
    // text and the editor stay.
    Key(Qt::Key_Insert);
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(LineEditor()->text(), QStringLiteral("Vlozeno"));
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    Key(Qt::Key_Escape);
    t->Cancel();
    grid->setFocus();
    Key(Qt::Key_Insert); // opens the cell
    ASSERT_NE(LineEditor(), nullptr);
    // Opening the cell with Insert does not start an edit, so the next Insert meets a browsing
    // table and makes a new record, closing the editor.
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    Key(Qt::Key_Insert);
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    t->Cancel();

    // Ctrl+Enter writes the record.
    grid->setFocus();
    ASSERT_TRUE(t->Locate("Cislo", 6));
    grid->SetSelectedIndex(ColumnOf("Nazev"));
    Type("Hned");
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(grid->OpenEditor(), nullptr);
    // One key does both steps: the text goes into the field and the record is saved, so the name
    // read below comes from stored data.
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Nazev(6), QStringLiteral("Hned"));
}

} // namespace
