// The key tables of the data edit, the data check box and the data radio
// group, on the detail form (edits Cislo, Nazev, Castka, Datum, the check box
// Plati and the radio group Kod, one below the other).
#include "lib/support/DetailFormFixture.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"

#include <QSignalSpy>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Counts the Enter notices the form receives.
class TNoticeCounter : public QObject {
public:
    // Runs on over the life of the filter, so a test sets it back to 0 just before the key whose
    // notices it wants to count.
    int count = 0;
    // Returning false lets the event go on to the form, so counting a notice does not swallow it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == TEnterNoticeEvent::kType)
            ++count;
        return false;
    }
};

// Adds key sending and notice counting to the detail form. A test calls Prepare first, since the
// records, the form and the event filter exist only after it.
class DataEditKeys : public lib::test::DetailFormFixture {
protected:
    // The filter goes on last because MakeForm has to create the form first. The default of five
    // rows is what the expectations rest on: the tests here that go to the last record expect
    // Cislo 5.
    void Prepare(int rows = 5)
    {
        Generate(rows);
        MakeForm(Items());
        form->installEventFilter(&notices);
    }
    // Runs the pending events after the key, so that work the key has queued is done before the
    // caller checks focus, frame or record.
    void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(w, key, mods);
        QApplication::processEvents();
    }
    QString FocusedName() const { return Focused() ? Focused()->objectName() : QString(); }
    TNoticeCounter notices;
};

// Each row starts afresh from record 2 with edNazev just entered, sends one key and compares
// focus, frame, data set state, record and notices. Keys can leave the record, the edit state and
// append mode changed, so the top of the loop undoes all three.
TEST_F(DataEditKeys, TheFramedAndEditingTablesOfTheDataEdit)
{
    enum TStart { Framed, Editing };
    struct Case {
        const char* name;
        TStart start;
        bool recordInEdit; // the record is being edited when the key comes
        TInterfaceMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* focus; // the focused control afterwards
        bool framed;       // edNazev framed afterwards (when it keeps the focus)
        db::TDataSetState state;
        // 0 means that the record number is not compared, which the rows ending in dsInsert use
        // because they stand on a new record.
        int cislo;   // the current record
        int notices; // Enter notices sent
    };
    using S = db::TDataSetState;
    const auto O = TInterfaceMode::imOld, N = TInterfaceMode::imNew;
    const Qt::KeyboardModifiers none;
    // The same key can differ by its start: Enter on the framed edit sends one notice, while Enter
    // after typing moves to edCastka too but sends none. Esc differs as well: framed, it cancels
    // the record (dsEdit to dsBrowse); while typing, it only brings the frame back and the record
    // stays in dsEdit.
    const Case cases[] = {
        {"a letter leaves the frame", Framed, false, O, Qt::Key_A, none, "edNazev", false, S::dsEdit, 2, 0},
        {"Left", Framed, false, O, Qt::Key_Left, none, "edCislo", false, S::dsBrowse, 2, 0},
        {"Up", Framed, false, O, Qt::Key_Up, none, "edCislo", false, S::dsBrowse, 2, 0},
        {"Down", Framed, false, O, Qt::Key_Down, none, "edCastka", false, S::dsBrowse, 2, 0},
        {"Shift+Left keeps the frame", Framed, false, O, Qt::Key_Left, Qt::ShiftModifier, "edNazev", true, S::dsBrowse, 2, 0},
        {"Right", Framed, false, O, Qt::Key_Right, none, "edCastka", false, S::dsBrowse, 2, 0},
        {"Ctrl+Left", Framed, false, O, Qt::Key_Left, Qt::ControlModifier, "edCislo", false, S::dsBrowse, 2, 0},
        {"Home", Framed, false, O, Qt::Key_Home, none, "edCislo", false, S::dsBrowse, 2, 0},
        {"Ctrl+Home is Prior", Framed, false, O, Qt::Key_Home, Qt::ControlModifier, "edNazev", true, S::dsBrowse, 1, 0},
        {"Ctrl+End is Next", Framed, false, O, Qt::Key_End, Qt::ControlModifier, "edNazev", true, S::dsBrowse, 3, 0},
        {"PgDn", Framed, false, O, Qt::Key_PageDown, none, "edNazev", true, S::dsBrowse, 3, 0},
        {"PgUp", Framed, false, O, Qt::Key_PageUp, none, "edNazev", true, S::dsBrowse, 1, 0},
        {"Ctrl+PgDn", Framed, false, O, Qt::Key_PageDown, Qt::ControlModifier, "edNazev", true, S::dsBrowse, 5, 0},
        {"Enter", Framed, false, O, Qt::Key_Return, none, "edCastka", false, S::dsBrowse, 2, 1},
        {"Esc cancels an edited record", Framed, true, O, Qt::Key_Escape, none, "edNazev", true, S::dsBrowse, 2, 0},
        {"Ctrl+N", Framed, false, O, Qt::Key_N, Qt::ControlModifier, "edCislo", false, S::dsInsert, 0, 0},
        {"F2 of imOld: append mode", Framed, false, O, Qt::Key_F2, none, "edCislo", false, S::dsInsert, 0, 0},
        {"Ctrl+U", Framed, true, O, Qt::Key_U, Qt::ControlModifier, "edNazev", true, S::dsBrowse, 2, 0},
        {"F5 of imNew", Framed, true, N, Qt::Key_F5, none, "edNazev", true, S::dsBrowse, 2, 0},
        {"Ctrl+\\", Framed, false, O, Qt::Key_Backslash, Qt::ControlModifier, "edCislo", false, S::dsBrowse, 3, 0},
        {"Enter while typing", Editing, true, O, Qt::Key_Return, none, "edCastka", false, S::dsEdit, 2, 0},
        {"Esc while typing frames again", Editing, true, O, Qt::Key_Escape, none, "edNazev", true, S::dsEdit, 2, 0},
        {"Insert while typing inserts", Editing, true, O, Qt::Key_Insert, none, "edCislo", false, S::dsInsert, 0, 0},
    };
    Prepare();
    TFTable& t = Items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The F2 row of imOld leaves the table appending. Append mode is switched off first and
        // the state looked at afterwards, so a record still being inserted or edited is cancelled
        // before Locate.
        if (t.AppendMode())
            t.SetAppendMode(false);
        if (t.State() != S::dsBrowse)
            t.Cancel();
        ASSERT_TRUE(t.Locate("Cislo", 2));
        for (auto* e : {edCislo, edNazev, edCastka, edDatum})
            e->SetInterfaceMode(c.mode);
        // The row before may have left edNazev focused without its frame. Going to edCislo and
        // back makes it a new entry, which frames it.
        Focus(edCislo);
        Focus(edNazev);
        if (c.recordInEdit) {
            // Changes a field other than the one edNazev shows, so the record has something to
            // cancel or undo while edNazev itself is still framed and not being typed in.
            t.Edit();
            t.FieldByName("Misto").SetAsString("Jinde");
        }
        if (c.start == Editing) {
            // Typing is what takes the edit out of its frame. The assertion makes sure the key
            // below really meets the typing state.
            Type(edNazev, "x");
            ASSERT_FALSE(edNazev->Frame());
        }
        notices.count = 0;
        Key(Focused(), c.key, c.mods);
        EXPECT_EQ(FocusedName().toStdString(), c.focus);
        // The frame is compared only when edNazev keeps the focus; in the other rows the framed
        // column is false and is not read.
        if (QString::fromUtf8(c.focus) == "edNazev") {
            EXPECT_EQ(edNazev->Frame(), c.framed);
        }
        EXPECT_EQ(t.State(), c.state);
        if (c.cislo) {
            EXPECT_EQ(Cislo(), c.cislo);
        }
        EXPECT_EQ(notices.count, c.notices);
    }
    // The last row ends in an insert, and the loop only cleans up before a row, so the same steps
    // are repeated once here.
    if (t.AppendMode())
        t.SetAppendMode(false);
    if (t.State() != S::dsBrowse)
        t.Cancel();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// F8 has to stay the last case: it moves to record 3, and the checks after the loop rely on that
// position and on the mark left on record 2.
TEST_F(DataEditKeys, CaretAndSelectionOfTheKeysThatLeaveTheFrame)
{
    Prepare();
    TFTable& t = Items();
    const QString text = edNazev->text();
    ASSERT_FALSE(text.isEmpty());
    struct Case {
        const char* name;
        TInterfaceMode mode;
        Qt::Key key;
        int caret;        // -1: the end of the text
        bool allSelected;
    };
    const Case cases[] = {
        {"Insert: caret at the start", TInterfaceMode::imOld, Qt::Key_Insert, 0, false},
        {"F2 of imNew: caret at the end", TInterfaceMode::imNew, Qt::Key_F2, -1, false},
        {"F8: marked, then as a typing key", TInterfaceMode::imOld, Qt::Key_F8, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t.Locate("Cislo", 2));
        edNazev->SetInterfaceMode(c.mode);
        Focus(edCislo);
        Focus(edNazev);
        Key(edNazev, c.key);
        EXPECT_FALSE(edNazev->Frame());
        // The length is taken after the key, because F8 changes the record and with it the text. A
        // caret of -1 thus stands for the end of whatever text is shown now.
        EXPECT_EQ(edNazev->cursorPosition(), c.caret < 0 ? int(edNazev->text().size()) : c.caret);
        // Asking for a selection first keeps an empty text from counting as fully selected, since
        // two empty strings would compare equal.
        EXPECT_EQ(edNazev->hasSelectedText() && edNazev->selectedText() == edNazev->text(), c.allSelected);
    }
    EXPECT_EQ(Cislo(), 3) << "F8 marked record 2 and moved on";
    EXPECT_TRUE(edNazev->MarkedRowsAdapter().IsConnected());
    // Steps back from record 3 to record 2, the one F8 marked, because IsCurrentMarked answers for
    // the current record.
    t.Prior();
    EXPECT_TRUE(edNazev->MarkedRowsAdapter().IsCurrentMarked());
}

TEST_F(DataEditKeys, SpaceGivesTheSuggestedValueSelectedAndEscWhileTypingRestores)
{
    Prepare();
    TFTable& t = Items();
    const QString original = t.FieldByName("Nazev").AsString();
    // The handler writes to the field, not to the edit. The text, its selection and the dsEdit
    // state checked below show that the value came through to the edit and put the record into
    // edit.
    edNazev->OnDefaultValue = [](db::TDataSet&, db::TField& f) { f.SetAsString(QStringLiteral("Návrh")); };
    Focus(edNazev);
    Key(edNazev, Qt::Key_Space);
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->text(), QStringLiteral("Návrh"));
    EXPECT_EQ(edNazev->selectedText(), QStringLiteral("Návrh"));
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
    t.Cancel();
    EXPECT_EQ(edNazev->text(), original);

    // Typing, then Esc: the field's value again, framed; the record stays in edit.
    Focus(edCislo);
    // Coming back from edCislo frames the edit again, so the typing that follows starts from the
    // framed state.
    Focus(edNazev);
    Type(edNazev, "abc");
    Key(edNazev, Qt::Key_Escape);
    EXPECT_TRUE(edNazev->Frame());
    EXPECT_EQ(edNazev->text(), original);
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
    // A second Esc, framed, cancels the record.
    Key(edNazev, Qt::Key_Escape);
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
}

TEST_F(DataEditKeys, EnterSeesTheFocusMovedLetsTheHandlerChooseAndOnTheLastControlMovesARecord)
{
    Prepare();
    TFTable& t = Items();
    QWidget* seen = nullptr;
    // The second parameter is a reference, so assigning to it redirects the focus. Enter has
    // already gone to edCastka by then, which is what seen records, and the assignment sends it on
    // to edDatum.
    edNazev->OnKeyEnterPress = [&](QWidget* sender, QWidget*& next) {
        seen = QApplication::focusWidget();
        EXPECT_EQ(sender, edNazev);
        next = edDatum;
    };
    Focus(edNazev);
    notices.count = 0;
    Key(edNazev, Qt::Key_Return);
    EXPECT_EQ(seen, edCastka) << "the focus moved before the handler ran";
    EXPECT_EQ(Focused(), edDatum);
    EXPECT_EQ(notices.count, 1);

    // The same after typing: the handler reads the value just typed.
    QString typed;
    // Reading the field inside the handler shows the order: the typed text must be in the record
    // before the handler is called, otherwise typed would hold the old name.
    edNazev->OnKeyEnterPress = [&](QWidget*, QWidget*& next) {
        seen = QApplication::focusWidget();
        typed = t.FieldByName("Nazev").AsString();
        next = edDatum;
    };
    Focus(edNazev);
    Type(edNazev, "Nový");
    ASSERT_FALSE(edNazev->Frame());
    // Still holds edCastka from the first Enter, so without this reset the check below would pass
    // even if the handler were not called.
    seen = nullptr;
    Key(edNazev, Qt::Key_Return);
    EXPECT_EQ(seen, edCastka);
    EXPECT_EQ(typed, QStringLiteral("Nový"));
    EXPECT_EQ(Focused(), edDatum);
    t.Cancel();

    // Only Cislo and Nazev are tab stops: Enter in Nazev is the last control.
    info->SetTabelator("Cislo", true);
    // With flags on these two fields alone nothing follows Nazev, so Enter goes to the first
    // flagged control of the next record: from record 2 to edCislo on record 3.
    info->SetTabelator("Nazev", true);
    ASSERT_TRUE(t.Locate("Cislo", 2));
    // The handler would send the focus to edDatum and hide where Enter goes by itself.
    edNazev->OnKeyEnterPress = nullptr;
    Focus(edNazev);
    notices.count = 0;
    Key(edNazev, Qt::Key_Return);
    EXPECT_EQ(Cislo(), 3);
    EXPECT_EQ(Focused(), edCislo);
    EXPECT_EQ(notices.count, 1) << "the notice also when Enter moved to the next record";
    // At the end of the data nothing moves; the notice still goes.
    t.Last();
    Focus(edNazev);
    notices.count = 0;
    Key(edNazev, Qt::Key_Return);
    EXPECT_EQ(Cislo(), 5);
    EXPECT_EQ(Focused(), edNazev);
    EXPECT_EQ(notices.count, 1);
}

TEST_F(DataEditKeys, TheCheckBoxTable)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool checked;
        db::TDataSetState state;
        int cislo;
        const char* focus;
    };
    using S = db::TDataSetState;
    const Qt::KeyboardModifiers none;
    // Item 7 has a null Plati (shown unchecked).
    const Case cases[] = {
        {"Delete checks", Qt::Key_Delete, none, true, S::dsEdit, 7, "cbPlati"},
        {"A checks", Qt::Key_A, none, true, S::dsEdit, 7, "cbPlati"},
        {"keypad plus checks", Qt::Key_Plus, Qt::KeypadModifier, true, S::dsEdit, 7, "cbPlati"},
        {"N unchecks", Qt::Key_N, none, false, S::dsEdit, 7, "cbPlati"},
        {"Ctrl+N inserts", Qt::Key_N, Qt::ControlModifier, false, S::dsInsert, 0, "edCislo"},
        {"PgDn", Qt::Key_PageDown, none, true, S::dsBrowse, 8, "cbPlati"},
        {"Ctrl+\\ next record, first control", Qt::Key_Backslash, Qt::ControlModifier, true, S::dsBrowse, 8, "edCislo"},
        {"Up", Qt::Key_Up, none, false, S::dsBrowse, 7, "edDatum"},
        {"Left", Qt::Key_Left, none, false, S::dsBrowse, 7, "edDatum"},
        {"Right", Qt::Key_Right, none, false, S::dsBrowse, 7, "rgKod_button"},
    };
    // Ten rows, because the cases need records 7 and 8.
    Prepare(10);
    TFTable& t = Items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (t.State() != S::dsBrowse)
            t.Cancel();
        ASSERT_TRUE(t.Locate("Cislo", 7));
        Focus(cbPlati);
        Key(cbPlati, c.key, c.mods);
        const QString expected = QString::fromUtf8(c.focus);
        // Inside the radio group the focus lies on one of its buttons, so the group is asked
        // instead of comparing an object name.
        if (expected == "rgKod_button")
            EXPECT_TRUE(rgKod->FocusInside());
        else
            EXPECT_EQ(FocusedName(), expected);
        if (c.state != S::dsInsert) {
            EXPECT_EQ(cbPlati->isChecked(), c.checked);
        }
        EXPECT_EQ(t.State(), c.state);
        if (c.cislo) {
            EXPECT_EQ(Cislo(), c.cislo);
        }
    }
    t.Cancel();
}

// Esc works in two steps here: the first one after a click puts back the value held on entry, and
// the next one, with no click in between, cancels the record.
TEST_F(DataEditKeys, EscAfterAClickRestoresTheStateOnEntry)
{
    Prepare(10);
    TFTable& t = Items();
    ASSERT_TRUE(t.Locate("Cislo", 8)); // Plati true
    Focus(cbPlati);
    QTest::mouseClick(cbPlati, Qt::LeftButton, {}, QPoint(6, cbPlati->height() / 2));
    EXPECT_FALSE(cbPlati->isChecked());
    Key(cbPlati, Qt::Key_Escape);
    EXPECT_TRUE(cbPlati->isChecked());
    EXPECT_TRUE(t.FieldByName("Plati").AsBoolean());
    // Without a click, Esc cancels the edited record.
    Key(cbPlati, Qt::Key_Escape);
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);

    // The radio group alike: a click, then Esc, gives the value on entry back.
    ASSERT_TRUE(t.Locate("Cislo", 1)); // K1
    Focus(rgKod);
    // Button 2 carries K2 and button 1 carries K1, so after Esc the value, the item index and the
    // focused button must all return to 1.
    QTest::mouseClick(rgKod->Buttons()[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(t.FieldByName("Kod").AsString(), "K2");
    Key(Focused(), Qt::Key_Escape);
    EXPECT_EQ(t.FieldByName("Kod").AsString(), "K1");
    EXPECT_EQ(rgKod->ItemIndex(), 1);
    EXPECT_EQ(Focused(), rgKod->Buttons()[1]);
    Key(Focused(), Qt::Key_Escape);
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
}

// The same key is sent with no grid, with a showing grid and with a hidden one, to show that only
// a visible grid on the same data source changes the step from one record to a page.
TEST_F(DataEditKeys, RadioGroupPagesAShowingGridOrMovesOneRecord)
{
    Prepare(100);
    TFTable& t = Items();
    ASSERT_TRUE(t.Locate("Cislo", 2));
    rgKod->FocusCheckedButton();
    Key(Focused(), Qt::Key_PageDown);
    EXPECT_EQ(Cislo(), 3) << "no grid: one record";
    auto* grid = new TFDBGrid(form.get());
    grid->SetDataSource(&source);
    form->layout()->addWidget(grid);
    // Gives the grid the height for several rows. From record 3 a single step would reach 4, so
    // only a real page passes the check for more than 4.
    form->resize(360, 700);
    grid->show();
    QApplication::processEvents();
    EXPECT_EQ(FindShowingGrid(form.get(), &source), grid);
    rgKod->FocusCheckedButton();
    Key(Focused(), Qt::Key_PageDown);
    EXPECT_GT(Cislo(), 4) << "the grid paged";
    grid->hide();
    EXPECT_EQ(FindShowingGrid(form.get(), &source), nullptr);
    // How far a page goes depends on the grid's height, so the position is read here and the steps
    // below are checked relative to it: one back, then one forward.
    const int before = Cislo();
    rgKod->FocusCheckedButton();
    Key(Focused(), Qt::Key_PageUp);
    EXPECT_EQ(Cislo(), before - 1);
    // Ctrl+\ : the next record's first control.
    Key(Focused(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_EQ(Cislo(), before);
    EXPECT_EQ(Focused(), edCislo);
}

} // namespace
