#pragma once
// The keyboard map shared by the data controls: the same key does the same
// thing in the grid, its in-place check box, the data edit, the data check box,
// the data radio group and, as far as it applies, the plain edit and check box.
//
// Three parts live here, written once and called by every control with itself:
//
//  - the translation of a Qt key event into the virtual-key code and shift
//    state the key tables are written in (KeyStrokeOf);
//  - the actions of the tables (TKeyActions): new record, append, delete,
//    cancel and refresh, the append mode, duplication from the previous record,
//    the suggested value, marking, flushing, moving the focus, the accent cycle;
//  - the Enter notice (TEnterNoticeEvent), sent or posted to the control's form,
//    and TKeyTable, the rows of one control's table.
//
// Each control implements IKeyMapControl; the actions ask it for its data source,
// its field, its marked-rows adapter and the few things in which the grid differs
// from the other controls (where a new record starts, where the focus goes after
// a copied value).
//
// Errors: an action raises what the dataset raises. The control's key handling
// runs it through RunKeyAction (a refused operation shows its message once, the
// silent abort none) or, where errors are ignored, RunIgnoringErrors.

#include "lib/table/MarkedRows.h"
#include "lib/tables/TableUtils.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;
class QInputMethodEvent;
class QLineEdit;
class QMenu;

namespace orbela::lib {

// --- keys --------------------------------------------------------------------------------------

// The virtual-key codes the key tables are written in (those of Windows).
inline constexpr int VK_BACK = 8;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18; // Alt
inline constexpr int VK_PAUSE = 19;
inline constexpr int VK_CAPITAL = 20;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_PRIOR = 33; // PgUp
inline constexpr int VK_NEXT = 34;  // PgDn
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_LWIN = 91;
inline constexpr int VK_RWIN = 92;
inline constexpr int VK_APPS = 93;
inline constexpr int VK_NUMPAD0 = 96;
inline constexpr int VK_MULTIPLY = 106;
inline constexpr int VK_ADD = 107;
inline constexpr int VK_SUBTRACT = 109;
inline constexpr int VK_DECIMAL = 110;
inline constexpr int VK_DIVIDE = 111;
inline constexpr int VK_F1 = 112;
inline constexpr int VK_F2 = 113;
inline constexpr int VK_F3 = 114;
inline constexpr int VK_F4 = 115;
inline constexpr int VK_F5 = 116;
inline constexpr int VK_F6 = 117;
inline constexpr int VK_F7 = 118;
inline constexpr int VK_F8 = 119;
inline constexpr int VK_F9 = 120;
inline constexpr int VK_F10 = 121;
inline constexpr int VK_F11 = 122;
inline constexpr int VK_F12 = 123;
inline constexpr int VK_OEM_5 = 220;  // the key of "\" (Ctrl+\)
// Every other key that types a character (punctuation, national letters):
// what counts is that its code is 32 and above.
inline constexpr int VK_OEM_CHAR = 223;

// The shift state of a key.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// One key press as the key tables see it.
struct TKeyStroke {
    int Key = 0;           // virtual-key code; 0 for none
    TShiftState Shift = 0; // ssShift | ssAlt | ssCtrl
    QString Text;          // what the key types; empty for none

    bool HasShift() const { return Shift & ssShift; }
    bool HasCtrl() const { return Shift & ssCtrl; }
    bool HasAlt() const { return Shift & ssAlt; }
    bool operator==(const TKeyStroke&) const = default;
};

// The X11 key code of the physical key that holds "\" on a US keyboard (a
// Czech layout types another character there and puts "\" on AltGr).
inline constexpr quint32 kBackslashScanCode = 51;

// The key of a Qt key event: Return and keypad Enter are VK_RETURN; Shift+Tab
// (Key_Backtab) is Tab with Shift; keypad plus and minus are VK_ADD and
// VK_SUBTRACT (the main row's "+" is a character); letters are their capitals
// whatever Shift and Caps Lock do; national letters and punctuation are codes
// of 32 and above; the Meta/Super keys are the Windows keys and Key_Menu the
// application key; modifier presses are below 32. An AltGr combination types a
// character and carries neither Ctrl nor Alt. Ctrl with Key_Backslash, or with
// the physical "\" key whatever it types, is VK_OEM_5.
TKeyStroke KeyStrokeOf(const QKeyEvent& event);
// An input method's commit: the committed text as a typed character (Key 0
// when nothing was committed).
TKeyStroke KeyStrokeOf(const QInputMethodEvent& event);
// The code of a key that types ch without modifiers.
int KeyCodeOfCharacter(QChar ch);
// A Qt key event for a virtual-key code (for posting keys: Enter, Backspace).
QKeyEvent* NewKeyEvent(int vk, TShiftState shift = 0, QEvent::Type type = QEvent::KeyPress);

// --- one control's key table -------------------------------------------------------------------

// Modifier patterns of a row: an exact shift state, or any.
inline constexpr unsigned kAnyShift = 0x100;

// The rows of one control's table, tried in order; the first row whose key and
// shift state match runs. Its action answers whether the key is consumed (else
// it goes on to the platform); it may change the stroke it is given (Enter
// becoming Tab).
template <class C>
class TKeyTable {
public:
    using TAction = std::function<bool(C& control, TKeyStroke& key)>;
    TKeyTable& Row(int key, unsigned shift, TAction action)
    {
        rows_.push_back({key, shift, std::move(action)});
        return *this;
    }
    // Whether a row matched; consumed tells what its action answered.
    bool Dispatch(C& control, TKeyStroke& key, bool& consumed) const
    {
        for (const TRow& r : rows_)
            if (r.Key == key.Key && (r.Shift == kAnyShift || r.Shift == key.Shift)) {
                consumed = r.Action(control, key);
                return true;
            }
        consumed = false;
        return false;
    }

private:
    struct TRow {
        int Key;
        unsigned Shift;
        TAction Action;
    };
    std::vector<TRow> rows_;
};

// --- the Enter notice ----------------------------------------------------------------------------

// The notice a data control gives its form on Enter. The grid and the data edit
// send it (the form handles it before the key goes on); the check boxes, the
// radio group and the plain edit post it (the form handles it after the key).
// The form may close on it: the control is held by QPointer.
class TEnterNoticeEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1);
    explicit TEnterNoticeEvent(QWidget* control) : QEvent(kType), control_(control) {}
    QWidget* Control() const { return control_; }

private:
    QPointer<QWidget> control_;
};
void SendEnterNotice(QWidget* control);
void PostEnterNotice(QWidget* control);

// --- the controls --------------------------------------------------------------------------------

using TDefaultValueEvent = std::function<void(db::TDataSet& dataSet, db::TField& field)>;

enum class TInterfaceMode { imOld, imNew };

enum class TKeyControlKind { Grid, InplaceCheckBox, Edit, CheckBox, RadioGroup, PlainEdit, PlainCheckBox };

// What the actions need of a control. The defaults are those of the controls
// other than the grid.
class IKeyMapControl : public IDataControl {
public:
    virtual TKeyControlKind KeyControlKind() const = 0;
    virtual QWidget* KeyWidget() = 0;
    // The control's marked-rows adapter; none for the plain controls.
    virtual TInterfaceToMarkedRows* KeyMarkedRows() { return ControlMarkedRows(); }
    // The control's ReadOnly (Delete asks it).
    virtual bool KeyReadOnly() const { return false; }
    // Whether the control's field may not be written from the keyboard
    // (Duplicate asks it; the grid answers for its selected column).
    virtual bool KeyFieldReadOnly() const { return KeyReadOnly(); }
    // The control's default-value operation: when its OnDefaultValue is
    // assigned and there is a field, the field's dataset into edit unless it is
    // inserting, then OnDefaultValue.
    virtual void DoDefaultValue(db::TField* field) = 0;
    // The control's OnDuplicateQuery.
    virtual TDuplicateQueryEvent KeyDuplicateQuery() const { return {}; }
    // The control's popup menu (F5 of imOld).
    virtual QMenu* KeyPopupMenu() const { return nullptr; }
    // Where the popup menu opens, in global coordinates: the data edit at its
    // own bottom-left corner (the default), the grid at the current cell's
    // bottom-right corner.
    virtual QPoint KeyMenuPoint();

    // Where a new record starts: the grid selects its first tab-stop column;
    // the others focus the first data control of their form. Answers the control
    // whose field gets the suggested value.
    virtual IDataControl* KeyGoToFirst();
    // After Next of "next record, first control": the grid selects its first
    // column; the others focus the first data control of their form.
    virtual void KeyNextRecordFirst() { KeyGoToFirst(); }
    // After Duplicate copied a value: the grid goes to its next tab-stop
    // column; the others focus the next control of their form.
    virtual void KeyAfterDuplicate();
    // After Delete: the grid puts its in-place check box back over the cell.
    virtual void KeyAfterDelete() {}
};

// The hook that prepares a popup menu before the key map opens it (the data
// edits' own menu class sets it); none by default.
std::function<void(QMenu& menu, QWidget* control)>& PopupMenuPreparer();

// The actions of the key tables. Record actions do nothing when the control has
// no data source or dataset.
struct TKeyActions {
    static db::TDataSet* DataSetOf(const IDataControl& control);

    // Insert: the grid selects its first tab-stop column, inserts and asks for
    // the suggested value of its selected field; the others focus the first data
    // control of the form, insert and ask for the focused control's field.
    static void Insert(IKeyMapControl& c);
    // A new record in ds by a command (a menu item, its shortcut, a toolbar
    // button): where control (or the data control it lies in) is a grid
    // showing ds, the record starts in its first tab-stop column as by the
    // grid's own Ctrl+N, also in a table without records.
    static void InsertFor(QWidget* control, db::TDataSet& ds);
    // As Insert with Append (the grid appends first, then selects the column).
    static void Append(IKeyMapControl& c);
    // Delete the marked records (one question) or the current one, when the
    // control is not read-only and the dataset is not empty and can be modified.
    static void Delete(IKeyMapControl& c);
    static void CancelAndRefresh(IKeyMapControl& c);
    // F2: switches the append mode of a TFTable (another dataset that can be
    // modified inserts).
    static void AppendMode(IKeyMapControl& c);
    // F4: copies the field's value from the previous record; true when copied.
    static bool Duplicate(IKeyMapControl& c);
    // Shift+F4: the control's suggested value for its field.
    static void DefaultValue(IKeyMapControl& c);
    // F5 of imOld: the popup menu, prepared first, opened with popup() (never
    // a nested event loop).
    static void ContextMenu(IKeyMapControl& c);
    static void MarkAndNext(IKeyMapControl& c);
    static void UnmarkAll(IKeyMapControl& c);
    // Alt+F8: the keyboard menu is not built: the key is consumed, nothing else.
    static void KeyboardMenu(IKeyMapControl& c);
    // F9: post a pending edit or insert and read the data again; false when
    // there was no open dataset.
    static bool Flush(IKeyMapControl& c);
    // Ctrl+\: Next, then the first column or control.
    static void NextRecordFirstControl(IKeyMapControl& c);
    static void FirstMarked(IKeyMapControl& c);
    static void LastMarked(IKeyMapControl& c);
    static void PriorMarked(IKeyMapControl& c);
    static void NextMarked(IKeyMapControl& c);
    // Focus NextDataControl(control, direction) (sys::TFocusDirection).
    static void MoveFocus(QWidget* control, int direction);
};

// The accent key on a text: when nothing is selected and a character stands
// before the caret, that character becomes its NextAccentVariant. Answers
// whether the text changed; the caret stays where it was.
bool AccentBeforeCaret(QString& text, int caret, bool hasSelection);
// The same on a line edit, as if typed (modified, textEdited, undo).
bool AccentBeforeCaret(QLineEdit& edit);

// Runs a key's action: the silent abort ends quietly, any other error shows
// its message once. Answers whether it ran without an error.
bool RunKeyAction(const std::function<void()>& f);
// Runs an action whose errors are ignored. Answers whether it ran without one.
bool RunIgnoringErrors(const std::function<void()>& f);
// RunKeyAction without the answer, for code run from Qt's event handlers.
void RunGuarded(const std::function<void()>& f);
// The message of an error of the data layer or the library.
QString ErrorMessage(const std::exception& e);

// "Process pending messages" of one receiver: the events posted to it are
// delivered now (never a nested event loop).
void ProcessPending(QObject* receiver);

} // namespace orbela::lib
