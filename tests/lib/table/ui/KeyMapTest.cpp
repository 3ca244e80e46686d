// The shared part of the data controls' keyboard map: the translation of Qt key
// events, one control's key table, the Enter notice, the accent key and the
// record actions as a control other than the grid runs them.
#include "lib/support/DataControlsFixture.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orbela;
using namespace orbela::lib;

namespace {

// --- translation ---------------------------------------------------------------------------------

TEST(KeyMapTranslation, QtKeyEventsBecomeTheTablesCodes)
{
    // The default-constructed flags mean no modifier at all. The rows below name it so that an
    // empty modifier field is visibly meant.
    const Qt::KeyboardModifiers none;
    // Neighbouring rows differ in one input each, to show what decides the code. Key_Plus with
    // KeypadModifier becomes VK_ADD, while the same Key_Plus without it stays a character. AltGr
    // types "@" whether it arrives as a group switch or as Ctrl+Alt, and in both cases the
    // expected shift is 0, so the character isn't taken for a shortcut. Ctrl+Alt+A carries only
    // the control character "\x01" and therefore keeps both modifiers.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        quint32 scanCode;
        int vk;         // -1: any code of 32 and above other than those named
        TShiftState shift;
    } cases[] = {
        {"Return", Qt::Key_Return, none, "\r", 36, VK_RETURN, 0},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 104, VK_RETURN, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "\r", 36, VK_RETURN, ssCtrl},
        {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, "", 23, VK_TAB, ssShift},
        {"Backtab without the modifier", Qt::Key_Backtab, none, "", 23, VK_TAB, ssShift},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "+", 86, VK_ADD, 0},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, "-", 82, VK_SUBTRACT, 0},
        {"the main row's plus is a character", Qt::Key_Plus, none, "+", 21, -1, 0},
        {"the main row's minus is a character", Qt::Key_Minus, none, "-", 20, -1, 0},
        {"keypad arrow", Qt::Key_Left, Qt::KeypadModifier, "", 83, VK_LEFT, 0},
        {"a", Qt::Key_A, none, "a", 38, 'A', 0},
        {"Shift+a", Qt::Key_A, Qt::ShiftModifier, "A", 38, 'A', ssShift},
        {"a with Caps Lock", Qt::Key_A, none, "A", 38, 'A', 0},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, "\x19", 29, 'Y', ssCtrl},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "\x0e", 57, 'N', ssCtrl},
        {"ě", 0x11A, none, QString::fromUtf8("ě"), 11, -1, 0},
        {"š", 0x160, none, QString::fromUtf8("š"), 12, -1, 0},
        {"ů", 0x16E, none, QString::fromUtf8("ů"), 47, -1, 0},
        {"á (Latin-1)", Qt::Key_Aacute, none, QString::fromUtf8("á"), 17, -1, 0},
        {"space", Qt::Key_Space, none, " ", 65, VK_SPACE, 0},
        {"Meta is the left Windows key", Qt::Key_Meta, Qt::MetaModifier, "", 133, VK_LWIN, 0},
        {"Super_L", Qt::Key_Super_L, none, "", 133, VK_LWIN, 0},
        {"Super_R", Qt::Key_Super_R, none, "", 134, VK_RWIN, 0},
        {"the application key", Qt::Key_Menu, none, "", 135, VK_APPS, 0},
        {"Shift pressed", Qt::Key_Shift, none, "", 50, VK_SHIFT, kAnyShift},
        {"Ctrl pressed", Qt::Key_Control, none, "", 37, VK_CONTROL, kAnyShift},
        {"Alt pressed", Qt::Key_Alt, none, "", 64, VK_MENU, kAnyShift},
        {"AltGr pressed", Qt::Key_AltGr, none, "", 108, VK_MENU, 0},
        {"AltGr @ as a group switch", Qt::Key_At, Qt::GroupSwitchModifier, "@", 55, -1, 0},
        {"AltGr @ as Ctrl+Alt", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", 55, -1, 0},
        {"AltGr \\ types a backslash", Qt::Key_Backslash, Qt::GroupSwitchModifier, "\\", 24, VK_OEM_5, 0},
        {"Ctrl+\\", Qt::Key_Backslash, Qt::ControlModifier, "\x1c", 51, VK_OEM_5, ssCtrl},
        {"Ctrl on the physical \\ key of a Czech layout", 0xA8, Qt::ControlModifier, "", kBackslashScanCode,
         VK_OEM_5, ssCtrl},
        {"the same key without Ctrl types its character", 0xA8, none, QString::fromUtf8("¨"), kBackslashScanCode, -1, 0},
        {"Ctrl+Alt+A is no character", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "\x01", 38, 'A',
         ssCtrl | ssAlt},
        {"F2", Qt::Key_F2, none, "", 68, VK_F2, 0},
        {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier, "", 70, VK_F4, ssShift},
        {"Alt+F8", Qt::Key_F8, Qt::AltModifier, "", 74, VK_F8, ssAlt},
        {"F12", Qt::Key_F12, none, "", 96, VK_F12, 0},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, "", 112, VK_PRIOR, ssCtrl},
        {"Insert", Qt::Key_Insert, none, "", 118, VK_INSERT, 0},
        {"Delete", Qt::Key_Delete, none, "\x7f", 119, VK_DELETE, 0},
        {"Esc", Qt::Key_Escape, none, "\x1b", 9, VK_ESCAPE, 0},
        {"Backspace", Qt::Key_Backspace, none, "\b", 22, VK_BACK, 0},
    };
    for (const auto& c : cases) {
        // The two zeros are the native virtual key and the native modifiers. The translation has
        // to manage with the Qt key, the modifiers, the scan code and the text. The scan code
        // matters for the backslash rows: Qt key 0xA8 with Ctrl becomes VK_OEM_5 only by its place
        // on the keyboard.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.scanCode, 0, 0, c.text);
        const TKeyStroke k = KeyStrokeOf(e);
        // The exact code of such a character is left open; what counts is that it can't be
        // mistaken for a command key. Passing on the plain character number would do just that:
        // "-" is 45, which in the Windows numbering is VK_INSERT, and "+" is 43, inside the range
        // from VK_PRIOR (33) to VK_DELETE (46).
        if (c.vk < 0) {
            EXPECT_GE(k.Key, 32) << c.what;
            EXPECT_NE(k.Key, VK_ADD) << c.what;
            EXPECT_NE(k.Key, VK_SUBTRACT) << c.what;
            EXPECT_NE(k.Key, VK_OEM_5) << c.what;
            EXPECT_FALSE(k.Key >= VK_F1 && k.Key <= VK_F12) << c.what;
            EXPECT_FALSE(k.Key >= VK_PRIOR && k.Key <= VK_DELETE) << c.what << " is no movement or edit key";
        } else {
            // For letters the code is the capital letter whatever the case of the text: "a",
            // Shift+a and "a" with Caps Lock all expect 'A', and only the shift state and the text
            // tell them apart.
            EXPECT_EQ(k.Key, c.vk) << c.what;
        }
        // Qt reports the modifiers differently for such a press than for an ordinary key, so the
        // rows for Shift, Ctrl and Alt use kAnyShift here as "don't compare".
        if (c.shift != kAnyShift) { // a modifier's own press: Qt reports the state after it
            EXPECT_EQ(k.Shift, c.shift) << c.what;
        }
        // The text comes through untouched, control characters included: Ctrl+Y keeps "\x19". Code
        // that inserts the text of a stroke has to look at the key and the shift state first.
        EXPECT_EQ(k.Text, c.text) << c.what;
    }
}

TEST(KeyMapTranslation, AnInputMethodCommitIsATypedCharacter)
{
    // An input method event has no key code and no modifiers, only the committed string. The
    // stroke therefore gets a character code, an empty shift state and the string as its text, and
    // can go down the same path as a key press.
    QInputMethodEvent e;
    e.setCommitString(QString::fromUtf8("ř"));
    const TKeyStroke k = KeyStrokeOf(e);
    EXPECT_GE(k.Key, 32);
    EXPECT_EQ(k.Shift, 0u);
    EXPECT_EQ(k.Text, QString::fromUtf8("ř"));

    // Here the string is the preedit text and nothing is committed. Key 0 marks a stroke that
    // stands for no key, so the composition in progress isn't handled as typing.
    QInputMethodEvent preedit(QStringLiteral("r"), {});
    EXPECT_EQ(KeyStrokeOf(preedit).Key, 0) << "a text still being composed is typed by nobody yet";
}

TEST(KeyMapTranslation, PostedKeysTranslateBack)
{
    // The list goes through NewKeyEvent and back through KeyStrokeOf, so the two must agree. It
    // holds the pairs where a plain key number wouldn't be enough: Shift+Tab, which Qt may deliver
    // as Backtab, VK_ADD, which needs the keypad modifier to differ from the character "+", and
    // Ctrl with the backslash key.
    for (const auto& [vk, shift] : std::vector<std::pair<int, TShiftState>>{
             {VK_RETURN, 0}, {VK_RETURN, ssCtrl}, {VK_TAB, ssShift}, {VK_BACK, 0}, {VK_DOWN, ssAlt},
             {VK_F7, 0}, {VK_ADD, 0}, {'A', ssShift}, {VK_OEM_5, ssCtrl}, {VK_INSERT, ssCtrl}}) {
        // NewKeyEvent hands over ownership of the event; since it isn't posted to Qt's queue here,
        // the unique_ptr has to free it.
        std::unique_ptr<QKeyEvent> e(NewKeyEvent(vk, shift));
        EXPECT_EQ(KeyStrokeOf(*e).Key, vk) << vk;
        EXPECT_EQ(KeyStrokeOf(*e).Shift, shift) << vk;
    }
}

// --- one control's table --------------------------------------------------------------------------

TEST(KeyMapTable, TheFirstMatchingRowRunsAndMayChangeTheKey)
{
    // Stands in for a control. The handlers only log their names, so the order and the number of
    // the rows that ran can be read from the joined list.
    struct TControl {
        QStringList ran;
    } c;
    TKeyTable<TControl> table;
    // The order of the rows is part of the table's meaning. Ctrl+Return fits both Return rows, and
    // only because the exact one comes first does it run "flush"; swapped, kAnyShift would take it
    // and "flush" would be unreachable. The F8 rows each name one exact shift state, so their
    // order doesn't matter and Ctrl+F8 fits neither.
    table.Row(VK_RETURN, ssCtrl, [](TControl& c, TKeyStroke&) { c.ran << "flush"; return true; })
        .Row(VK_RETURN, kAnyShift, [](TControl& c, TKeyStroke& k) { c.ran << "enter"; k.Key = VK_TAB; return false; })
        .Row(VK_F8, 0, [](TControl& c, TKeyStroke&) { c.ran << "mark"; return true; })
        .Row(VK_F8, ssShift, [](TControl& c, TKeyStroke&) { c.ran << "unmark"; return true; });
    // Matched and consumed are separate results. "enter" matches, but returns false after changing
    // the key to VK_TAB, so the caller goes on with a Tab in place of the Return. An unmatched key
    // yields false for both and keeps its code.
    const struct {
        TKeyStroke key;
        bool matched, consumed;
        const char* ran;
        int after;
    } cases[] = {
        {{VK_RETURN, ssCtrl, {}}, true, true, "flush", VK_RETURN},
        {{VK_RETURN, 0, {}}, true, false, "enter", VK_TAB},
        {{VK_RETURN, ssShift | ssAlt, {}}, true, false, "enter", VK_TAB},
        {{VK_F8, 0, {}}, true, true, "mark", VK_F8},
        {{VK_F8, ssShift, {}}, true, true, "unmark", VK_F8},
        {{VK_F8, ssCtrl, {}}, false, false, "", VK_F8},
        {{VK_F9, 0, {}}, false, false, "", VK_F9},
    };
    for (const auto& tc : cases) {
        c.ran.clear();
        // Works on a copy, because a handler may rewrite the stroke through its reference.
        TKeyStroke k = tc.key;
        // Starts as true, so that the false expected of an unmatched key can only come from
        // Dispatch writing it.
        bool consumed = true;
        EXPECT_EQ(table.Dispatch(c, k, consumed), tc.matched) << tc.ran;
        EXPECT_EQ(consumed, tc.consumed) << tc.ran;
        EXPECT_EQ(c.ran.join(","), QString(tc.ran));
        EXPECT_EQ(k.Key, tc.after) << tc.ran;
    }
}

// --- the Enter notice -----------------------------------------------------------------------------

class TNoticeForm : public QWidget {
public:
    // QPointer turns null by itself when its widget is destroyed, so the list can be examined
    // after the control is gone.
    QList<QPointer<QWidget>> notices;
    bool closeOnNotice = false;

protected:
    // Records the control of each notice and reports the event as handled. Everything else must
    // reach QWidget::event, or the form would no longer be shown, laid out or repainted.
    bool event(QEvent* e) override
    {
        if (e->type() == TEnterNoticeEvent::kType) {
            notices << static_cast<TEnterNoticeEvent*>(e)->Control();
            // Deletes the control while the sender is still on the call stack, the hardest case
            // for SendEnterNotice: after the event returns it may not touch the control without
            // checking.
            if (closeOnNotice)
                delete static_cast<TEnterNoticeEvent*>(e)->Control();
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(KeyMapEnterNotice, SentAtOnceOrPostedToTheControlsFormWhichMayCloseIt)
{
    // The edit lies inside a box and not directly in the form, so a notice has to reach the window
    // and not just the parent widget.
    TNoticeForm form;
    auto* box = new QWidget(&form);
    auto* edit = new QLineEdit(box);
    SendEnterNotice(edit);
    ASSERT_EQ(form.notices.size(), 1) << "sent: handled before the key goes on";
    EXPECT_EQ(form.notices[0], edit);

    // Posting puts the notice in the event queue. The count stays at 1 until ProcessPending
    // delivers it, which lets the key finish its work first.
    PostEnterNotice(edit);
    EXPECT_EQ(form.notices.size(), 1) << "posted: handled after the key";
    ProcessPending(&form);
    ASSERT_EQ(form.notices.size(), 2);
    EXPECT_EQ(form.notices[1], edit);

    // A form that closes the control on the notice leaves the sender a null pointer.
    form.closeOnNotice = true;
    // After the next call the raw pointer "edit" dangles; only this guarded pointer may still be
    // asked what became of the widget.
    QPointer<QLineEdit> held(edit);
    SendEnterNotice(edit);
    EXPECT_TRUE(held.isNull());
    EXPECT_TRUE(form.notices.back().isNull());

    // A control deleted before its posted notice arrives is a null control.
    auto* other = new QLineEdit(box);
    // Qt drops queued events whose receiver is destroyed. The receiver here is the form and not
    // the edit, so the notice outlives the edit and arrives with an empty control.
    PostEnterNotice(other);
    delete other;
    // Switched off before delivery, so the handler only records this notice.
    form.closeOnNotice = false;
    ProcessPending(&form);
    EXPECT_TRUE(form.notices.back().isNull());
}

// --- the accent key -------------------------------------------------------------------------------

TEST(KeyMapAccent, TheCharacterBeforeTheCaretCyclesThroughItsAccents)
{
    // The caret counts positions between characters: in "bab" with caret 2 the character before it
    // is the "a" at index 1, and the result is "báb". Repeated use walks on through the accents,
    // as the second row shows by starting from "á" and getting "â".
    const struct {
        QString text;
        int caret;
        bool selection;
        QString after;
    } cases[] = {
        {"a", 1, false, QString::fromUtf8("á")},
        {QString::fromUtf8("á"), 1, false, QString::fromUtf8("â")},
        {"bab", 2, false, QString::fromUtf8("báb")},
        {"Ce", 1, false, QString::fromUtf8("Če")},
        {"a", 0, false, "a"},      // nothing before the caret
        {"", 0, false, ""},
        {"a", 1, true, "a"},       // a selection
        {"1", 1, false, "1"},      // no accents
    };
    for (const auto& c : cases) {
        QString t = c.text;
        // The return value must say whether the text changed, so the expectation is derived from
        // the two texts rather than kept in a column of its own.
        EXPECT_EQ(AccentBeforeCaret(t, c.caret, c.selection), c.after != c.text) << c.text.toStdString();
        EXPECT_EQ(t, c.after) << c.text.toStdString();
    }

    // The same action on a real line edit, where caret, selection, undo and signals must also come
    // out right.
    QLineEdit edit;
    edit.setText("bab");
    // Clears the flag so that isModified below can only be the work of the accent key.
    edit.setModified(false);
    edit.setCursorPosition(2);
    // QLineEdit emits textEdited for changes made by editing, but not for setText. One signal
    // therefore shows that the accent went in along the editing path, and only once, even though a
    // character was replaced.
    QSignalSpy edited(&edit, &QLineEdit::textEdited);
    ASSERT_TRUE(AccentBeforeCaret(edit));
    EXPECT_EQ(edit.text(), QString::fromUtf8("báb"));
    EXPECT_EQ(edit.cursorPosition(), 2) << "the caret stays";
    EXPECT_FALSE(edit.hasSelectedText());
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(edited.count(), 1) << "as if typed";
    // One undo has to bring back "bab" whole. If the replacement were two undo steps, the first
    // undo would stop at a text without the middle character.
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("bab"));
    // With a selection there is no single character before the caret to change, so the call
    // refuses.
    edit.selectAll();
    EXPECT_FALSE(AccentBeforeCaret(edit));
}

// --- the record actions of a control other than the grid -------------------------------------------

// A data edit as the key map sees it: a line edit over one field.
class TKeyEdit : public QLineEdit, public IKeyMapControl {
public:
    // The edit keeps a reference to the source, not a copy, so a dataset set or removed on the
    // source later is seen at once.
    TKeyEdit(QWidget* parent, db::TDataSource& source, const QString& field)
        : QLineEdit(parent), source_(source), field_(field), marked_(*this)
    {
    }
    db::TDataSource* DataSource() const override { return &source_; }
    // Looks the field up by name on each call and keeps no pointer, so the answer follows the
    // source. It is null both without a dataset and for an unknown name.
    db::TField* Field() const override
    {
        db::TDataSet* ds = source_.DataSet();
        return ds ? ds->FindField(field_) : nullptr;
    }
    TKeyControlKind KeyControlKind() const override { return TKeyControlKind::Edit; }
    QWidget* KeyWidget() override { return this; }
    // Connects on each request and not once in the constructor, because the dataset behind the
    // source can change while the edit lives.
    TInterfaceToMarkedRows* KeyMarkedRows() override
    {
        marked_.Connect();
        return &marked_;
    }
    // Uses the line edit's own flag, so a test switches the record actions off with setReadOnly.
    bool KeyReadOnly() const override { return isReadOnly(); }
    // Only logs the name of the field and writes no value. The tests read from it which control
    // was asked, by whose list grew, and for which field, by the name in it.
    void DoDefaultValue(db::TField* field) override
    {
        defaults << (field ? field->FieldName() : QStringLiteral("(none)"));
    }
    QStringList defaults;

private:
    // Not owned: the source has to outlive the edit.
    db::TDataSource& source_;
    QString field_;
    TEditMarkedRows marked_;
};

// Three edits over one table of ten records, with the focus on the middle one. The actions are
// called directly as TKeyActions functions, without key events, and their effect is read from the
// table's state, the record number and the form's focus widget.
class KeyMapActions : public lib::test::DataControlsFixture {
protected:
    // The base fixture comes first, since Generate and Items work on what it sets up, and the
    // source gets its table before the edits are built over it.
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        Generate(10);
        t = &Items();
        source.SetDataSet(t);
        form = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form.get());
        // Qt's default tab order follows the order in which widgets are created, so these three
        // lines fix what "first control" (Nazev) and "next control" mean in the tests.
        nazev = new TKeyEdit(form.get(), source, "Nazev");
        castka = new TKeyEdit(form.get(), source, "Castka");
        misto = new TKeyEdit(form.get(), source, "Misto");
        layout->addWidget(nazev);
        layout->addWidget(castka);
        layout->addWidget(misto);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Starting away from Nazev makes a jump to the first control visible.
        castka->setFocus();
    }
    // The edits and the form go while the table still exists; the base fixture is taken down after
    // them.
    void TearDown() override
    {
        form.reset();
        DataControlsFixture::TearDown();
    }
    int Cislo() { return int(t->FieldByName("Cislo").AsInteger()); }

    TFTable* t = nullptr;
    db::TDataSource source;
    std::unique_ptr<QWidget> form;
    TKeyEdit* nazev = nullptr;
    TKeyEdit* castka = nullptr;
    TKeyEdit* misto = nullptr;
};

TEST_F(KeyMapActions, NewRecordsStartAtTheFirstControlWithItsSuggestedValue)
{
    // Insert: the first control takes the focus before the insert, and the
    // pressing control asks the suggested value of the focused control's field.
    ASSERT_TRUE(t->Locate("Cislo", 4));
    // Both Insert and Append end in dsInsert, so Eof is what tells them apart: an insert stands
    // before record 4, an append at the end.
    TKeyActions::Insert(*castka);
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_FALSE(t->Eof()) << "an insert, not an append";
    EXPECT_EQ(form->focusWidget(), nazev);
    // The list that grew belongs to castka, the control the action was called on, but the entry
    // names the field of nazev, which had the focus by then. An action that asked before moving
    // the focus would log "Castka".
    EXPECT_EQ(castka->defaults, QStringList{"Nazev"});
    t->Cancel();
    // Cancelling the insert leads back to the record it started from.
    EXPECT_EQ(Cislo(), 4);

    castka->setFocus();
    // The list accumulates, so each step clears it to see only its own calls.
    castka->defaults.clear();
    TKeyActions::Append(*castka);
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_TRUE(t->Eof()) << "an append";
    EXPECT_EQ(form->focusWidget(), nazev);
    EXPECT_EQ(castka->defaults, QStringList{"Nazev"});
    t->Cancel();

    // The append mode of a TFTable: on appends at once and asks for the
    // suggested value; off drops the untouched record.
    castka->setFocus();
    castka->defaults.clear();
    TKeyActions::AppendMode(*castka);
    EXPECT_TRUE(t->AppendMode());
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(form->focusWidget(), nazev);
    EXPECT_EQ(castka->defaults, QStringList{"Nazev"});
    // Called on nazev because the focus moved there when the mode was switched on. The second call
    // switches it off again.
    TKeyActions::AppendMode(*nazev);
    EXPECT_FALSE(t->AppendMode());
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    // The dropped record stood at the end, so the table comes to rest on the last of the ten real
    // ones.
    EXPECT_EQ(Cislo(), 10);

    // A table that bans inserting: F2 in a data edit does nothing at all.
    t->ExMode = emNoInsert;
    castka->setFocus();
    castka->defaults.clear();
    // All effects have to be held back together: if the focus moved before the ban was noticed,
    // the user would land in another field with no new record.
    TKeyActions::AppendMode(*castka);
    EXPECT_FALSE(t->AppendMode());
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(form->focusWidget(), castka);
    EXPECT_TRUE(castka->defaults.isEmpty());
    t->ExMode = 0;
}

TEST_F(KeyMapActions, DuplicateCopiesFromThePreviousRecordAndMovesOn)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    // The expected name comes from the fixture's ItemValues and not from the table, so the cursor
    // needn't leave record 5 to read it. Index 1 is Nazev.
    const QString previous = ItemValues(4)[1].toString();
    ASSERT_TRUE(TKeyActions::Duplicate(*nazev));
    // The copy is left unposted in an edit, so it can still be cancelled, as the test does below.
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), previous);
    EXPECT_EQ(Cislo(), 5);
    EXPECT_EQ(form->focusWidget(), castka) << "the next control";
    t->Cancel();

    // On the first record nothing is copied and nothing moves.
    t->First();
    // Puts the focus on the control the action will be called on, so that a wrong move on to
    // castka would show.
    nazev->setFocus();
    EXPECT_FALSE(TKeyActions::Duplicate(*nazev));
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(form->focusWidget(), nazev);

    // A read-only control copies nothing.
    t->Next();
    // The cursor now stands on the second record, which does have one before it, so the refusal
    // can only come from the read-only flag.
    nazev->setReadOnly(true);
    EXPECT_FALSE(TKeyActions::Duplicate(*nazev));
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
}

TEST_F(KeyMapActions, MarkingDeletingAndRecordMoves)
{
    ui::TScriptedMessageService script;
    t->First();
    // Marks records 1, 2 and 3. Each call moves on after marking, so the cursor ends on the
    // unmarked record 4.
    for (int i = 0; i < 3; ++i)
        TKeyActions::MarkAndNext(*nazev);
    EXPECT_EQ(Cislo(), 4);
    EXPECT_EQ(t->MarkedRows().Count(), 3);

    // The four moves go between marks and not between neighbours: from 4 to the first mark 1, on
    // to 2, to the last mark 3 and back to 2.
    TKeyActions::FirstMarked(*nazev);
    EXPECT_EQ(Cislo(), 1);
    TKeyActions::NextMarked(*nazev);
    EXPECT_EQ(Cislo(), 2);
    TKeyActions::LastMarked(*nazev);
    EXPECT_EQ(Cislo(), 3);
    TKeyActions::PriorMarked(*nazev);
    EXPECT_EQ(Cislo(), 2);

    // Three marks: one question for all of them.
    t->ConfirmUsrDelete = true;
    // The answer has to be scripted before the action runs, because the question is asked inside
    // it. Verify then checks that the expected questions were really put.
    script.Expect(ui::IDYES, "Smazat označené záznamy?");
    EXPECT_TRUE(RunKeyAction([&] { TKeyActions::Delete(*nazev); }));
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    // Ten records less the three marked ones; the first one left is number 4.
    EXPECT_EQ(t->RecordCount(), 7);
    t->First();
    EXPECT_EQ(Cislo(), 4);

    // A read-only control deletes nothing.
    nazev->setReadOnly(true);
    // No answer is scripted here, since a read-only control must give up before it asks anything.
    TKeyActions::Delete(*nazev);
    EXPECT_EQ(t->RecordCount(), 7);
    nazev->setReadOnly(false);

    // No marks: the record itself, through the table's own question; No is
    // the silent abort.
    script.Expect(ui::IDNO, "Smazat záznam?");
    // RunKeyAction returns false when the action ends in an abort, as it does after the answer No,
    // and true when it runs through, as after Yes above.
    EXPECT_FALSE(RunKeyAction([&] { TKeyActions::Delete(*nazev); }));
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(t->RecordCount(), 7);

    TKeyActions::MarkAndNext(*nazev);
    TKeyActions::UnmarkAll(*nazev);
    EXPECT_EQ(t->MarkedRows().Count(), 0);

    // Ctrl+\: the next record and the first control.
    misto->setFocus();
    // The deleted records 1 to 3 lie before the cursor, so the numbers ahead still run without a
    // gap and the next record is exactly one higher.
    const int before = Cislo();
    TKeyActions::NextRecordFirstControl(*misto);
    EXPECT_EQ(Cislo(), before + 1);
    EXPECT_EQ(form->focusWidget(), nazev);

    // Cancel and refresh throws the changes away; Flush writes them.
    t->Edit();
    // The value is only in the edit buffer at this point. CancelAndRefresh must leave the edit
    // state and show the stored value again.
    t->FieldByName("Misto").SetAsString("Zahozeno");
    TKeyActions::CancelAndRefresh(*nazev);
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_NE(t->FieldByName("Misto").AsString(), QStringLiteral("Zahozeno"));
    t->Edit();
    t->FieldByName("Misto").SetAsString("Zapsáno");
    // Flush returns true when the record has been written and the table is back in browse.
    EXPECT_TRUE(TKeyActions::Flush(*nazev));
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(t->FieldByName("Misto").AsString(), QStringLiteral("Zapsáno"));

    // Without a dataset every record action does nothing.
    source.SetDataSet(nullptr);
    // Only the source is emptied; the table itself stays open, so its state can still be checked
    // through t to show that nothing reached it. Flush and Duplicate report the missing dataset as
    // false.
    TKeyActions::Insert(*nazev);
    TKeyActions::Delete(*nazev);
    EXPECT_FALSE(TKeyActions::Flush(*nazev));
    EXPECT_FALSE(TKeyActions::Duplicate(*nazev));
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
}

} // namespace
