/*
 * Turns Qt key and input-method events into key strokes with VK_ codes, builds Qt events back from
 * such codes, and carries out the record actions the keys stand for. The actions work on whatever
 * implements IKeyMapControl: they take its active dataset, change the record and call the
 * control's own hooks to move the column or focus and to fill in a default value. They let
 * exceptions through, so a caller in a Qt handler wraps them in RunKeyAction, RunIgnoringErrors or
 * RunGuarded, which differ in what becomes of the error.
 */
#include "lib/table/ui/KeyMap.h"

#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/FTable.h"
#include "lib/utils/Accents.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"
#include "platform/ui/ErrorGuard.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace orbela::lib {

// --- keys --------------------------------------------------------------------------------------

int KeyCodeOfCharacter(QChar ch)
{
    // Letters give their upper-case code whatever their case: 'a' is 97 - 97 + 65 = 65, the same
    // as 'A'.
    const char16_t u = ch.unicode();
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 'A';
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return u;
    switch (u) {
    case ' ': return VK_SPACE;
    case '\\': return VK_OEM_5;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case '\b': return VK_BACK;
    case 0x1b: return VK_ESCAPE;
    default: break;
    }
    // Other printable characters share one code, so a handler that must tell them apart has to
    // look at the stroke's Text.
    return ch.isPrint() ? VK_OEM_CHAR : 0;
}

namespace {

// Codes for keys that differ from their main-keyboard twins: 7 on the keypad gives VK_NUMPAD0 + 7,
// not '7'. A result of -1 sends KeyStrokeOf on to KeyCode.
int KeypadCode(int key)
{
    switch (key) {
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    return -1; // the keypad's other keys (arrows, Enter) are the main keys
}

// The order of the tests matters: named keys, letters and digits come before the wide character
// range, which would otherwise turn them into VK_OEM_CHAR.
int KeyCode(int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Super_R: return VK_RWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= 'a' && key <= 'z')
        return key - 'a' + 'A';
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    // A key that types a character: punctuation, national letters (Qt gives
    // them their Unicode code).
    if (key >= 0x20 && key < 0x01000000)
        return key == 0x20 ? VK_SPACE : VK_OEM_CHAR;
    // Reached by keys from 0x01000000 up, where Qt keeps the keys that have no character of their
    // own; if such an event still carries printable text, its first character decides.
    if (!text.isEmpty() && text.at(0).isPrint())
        return KeyCodeOfCharacter(text.at(0));
    return 0;
}

// The way back from KeyCode and KeypadCode, but not a full inverse: keypad codes give the same Qt
// key as the main ones, and NewKeyEvent adds the modifier that tells them apart. A code with no
// entry, VK_OEM_CHAR among them, gives Key_unknown.
int QtKeyOf(int vk)
{
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_PAUSE: return Qt::Key_Pause;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_LWIN: return Qt::Key_Super_L;
    case VK_RWIN: return Qt::Key_Super_R;
    case VK_APPS: return Qt::Key_Menu;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_DECIMAL: return Qt::Key_Comma;
    case VK_OEM_5: return Qt::Key_Backslash;
    default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    return Qt::Key_unknown;
}

} // namespace

TKeyStroke KeyStrokeOf(const QKeyEvent& event)
{
    TKeyStroke k;
    const Qt::KeyboardModifiers m = event.modifiers();
    const int key = event.key();
    k.Text = event.text();
    if (m & Qt::ShiftModifier)
        k.Shift |= ssShift;
    if (m & Qt::ControlModifier)
        k.Shift |= ssCtrl;
    if (m & Qt::AltModifier)
        k.Shift |= ssAlt;
    // -1 means no code found yet, so a keypad key without a code of its own, such as its Enter,
    // still goes through KeyCode.
    int code = -1;
    if (m & Qt::KeypadModifier)
        code = KeypadCode(key);
    if (code < 0)
        code = KeyCode(key, k.Text);
    k.Key = code;
    // Qt reports Shift+Tab as a key of its own. KeyCode makes it VK_TAB, so the direction has to
    // survive in ssShift, which GridTab's caller reads.
    if (key == Qt::Key_Backtab)
        k.Shift |= ssShift;
    // AltGr types a character: on X11 it comes as a group switch, elsewhere as
    // Ctrl+Alt with a printable text. Neither is a Ctrl or Alt shortcut.
    const bool printable = !k.Text.isEmpty() && k.Text.at(0).isPrint();
    // Ctrl+Alt+E typing "€" comes out with neither ssCtrl nor ssAlt, while ssShift stays. Space is
    // left out, so Ctrl+Alt+Space remains a shortcut. This must come before the scan code test
    // below: AltGr on that key has lost ssCtrl by then and keeps the code of what it typed.
    if ((m & Qt::GroupSwitchModifier) ||
        ((k.Shift & ssCtrl) && (k.Shift & ssAlt) && printable && key != Qt::Key_Space))
        k.Shift &= ~(ssCtrl | ssAlt);
    // Ctrl+\ is the physical key of "\" whatever the layout types there.
    if ((k.Shift & ssCtrl) && event.nativeScanCode() == kBackslashScanCode)
        k.Key = VK_OEM_5;
    return k;
}

// A commit may hold several characters: Text keeps them all, but Key comes from the first alone.
// An event with no committed text leaves Key at its default.
TKeyStroke KeyStrokeOf(const QInputMethodEvent& event)
{
    TKeyStroke k;
    k.Text = event.commitString();
    if (!k.Text.isEmpty())
        k.Key = KeyCodeOfCharacter(k.Text.at(0));
    return k;
}

// The caller owns the new event: one passed to sendEvent must be deleted by the caller, while
// postEvent takes it over.
QKeyEvent* NewKeyEvent(int vk, TShiftState shift, QEvent::Type type)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    const int key = QtKeyOf(vk);
    QString text;
    // Text is filled in as a real key press would carry it, because text widgets insert from the
    // text and not from the key code. 'A' gives "a", with ssShift "A", and with Ctrl or Alt
    // nothing, so that a shortcut types no letter.
    if (vk == VK_RETURN)
        text = QStringLiteral("\r");
    else if (vk == VK_BACK)
        text = QStringLiteral("\b");
    else if (vk == VK_TAB)
        text = QStringLiteral("\t");
    else if (vk == VK_SPACE)
        text = QStringLiteral(" ");
    else if (vk == VK_ESCAPE)
        text = QString(QChar(0x1b));
    else if (vk >= 'A' && vk <= 'Z' && !(shift & (ssCtrl | ssAlt)))
        text = QString(QChar((shift & ssShift) ? vk : vk - 'A' + 'a'));
    else if (vk >= '0' && vk <= '9' && !(shift & (ssCtrl | ssAlt)))
        text = QString(QChar(vk));
    // Without this flag the event would not read back as the same key: VK_NUMPAD0 + 5 becomes
    // Key_5, which KeyStrokeOf takes for the main '5' unless the keypad modifier is set.
    if (vk == VK_ADD || vk == VK_SUBTRACT || vk == VK_MULTIPLY || vk == VK_DIVIDE || vk == VK_DECIMAL ||
        (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9))
        m |= Qt::KeypadModifier;
    return new QKeyEvent(type, key, m, text);
}

// --- the Enter notice ----------------------------------------------------------------------------

void SendEnterNotice(QWidget* control)
{
    QWidget* form = control ? sys::ParentForm(control) : nullptr;
    if (!form)
        return;
    // Delivered before this returns, so the event can live on the stack. The form may have
    // destroyed the control by then, which is why GridEnter tests its QPointer after the call.
    TEnterNoticeEvent e(control);
    QCoreApplication::sendEvent(form, &e);
}

// The form gets this notice later, from the event loop. The event is on the heap because the queue
// takes ownership and deletes it.
void PostEnterNotice(QWidget* control)
{
    QWidget* form = control ? sys::ParentForm(control) : nullptr;
    if (form)
        QCoreApplication::postEvent(form, new TEnterNoticeEvent(control));
}

// --- the controls --------------------------------------------------------------------------------

std::function<void(QMenu&, QWidget*)>& PopupMenuPreparer()
{
    // Empty until someone assigns through the returned reference, so ContextMenu tests it before
    // calling.
    static std::function<void(QMenu&, QWidget*)> preparer;
    return preparer;
}

QPoint IKeyMapControl::KeyMenuPoint()
{
    QWidget* w = KeyWidget();
    return w->mapToGlobal(w->rect().bottomLeft());
}

// Moves the focus to the first data control and returns it, or null when there is none or it is no
// IDataControl. When this control is the first already, the focus is left alone. The grid's own
// version selects its first column instead.
IDataControl* IKeyMapControl::KeyGoToFirst()
{
    QWidget* self = KeyWidget();
    QWidget* w = sys::NextDataControl(self, sys::fdFirst);
    if (w && w != self)
        w->setFocus(Qt::OtherFocusReason);
    return dynamic_cast<IDataControl*>(w);
}

void IKeyMapControl::KeyAfterDuplicate()
{
    TKeyActions::MoveFocus(KeyWidget(), sys::fdNext);
}

// --- the actions ---------------------------------------------------------------------------------

db::TDataSet* TKeyActions::DataSetOf(const IDataControl& control)
{
    // An inactive dataset counts as none, so the actions need only one null test before they touch
    // records.
    db::TDataSource* s = control.DataSource();
    db::TDataSet* ds = s ? s->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

namespace {

// A grid shown read-only inserts no record either.
bool ReadOnlyGrid(const IKeyMapControl& c)
{
    return c.KeyControlKind() == TKeyControlKind::Grid && c.KeyReadOnly();
}

} // namespace

void TKeyActions::Insert(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds || ReadOnlyGrid(c))
        return;
    // The move comes before the insert, and its target decides which field gets the default value.
    IDataControl* target = c.KeyGoToFirst();
    ds->Insert();
    c.DoDefaultValue(FieldOfControl(target));
}

// Walks up from control to the nearest IKeyMapControl and looks no further, even if that one is
// not a grid or shows another dataset. The insert happens in each case, also with a null control,
// and no default value is filled in.
void TKeyActions::InsertFor(QWidget* control, db::TDataSet& ds)
{
    // Only the column: the new record's own step leaves the selected one in a
    // table without records (where typing into the empty grid starts the
    // record in the column typed into).
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<IKeyMapControl*>(w)) {
            if (c->KeyControlKind() == TKeyControlKind::Grid && DataSetOf(*c) == &ds)
                c->KeyGoToFirst();
            break;
        }
    ds.Insert();
}

void TKeyActions::Append(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds || ReadOnlyGrid(c))
        return;
    IDataControl* target = nullptr;
    // A grid appends first and then selects the column, so the first column is the current one on
    // the new record. Other controls move the focus first, as in Insert.
    if (c.KeyControlKind() == TKeyControlKind::Grid) {
        ds->Append();
        target = c.KeyGoToFirst();
    } else {
        target = c.KeyGoToFirst();
        ds->Append();
    }
    c.DoDefaultValue(FieldOfControl(target));
}

void TKeyActions::Delete(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds || c.KeyReadOnly())
        return;
    // A record still being inserted (the first one of an empty table among
    // them) is given up, as Esc gives it up.
    if (ds->State() == db::TDataSetState::dsInsert) {
        ds->Cancel();
        return;
    }
    if (ds->IsEmpty())
        return;
    // The thrown text reaches the user through the wrapper around the key action. Without a text,
    // or when the dataset is not read-only as such, the key does nothing.
    if (!ds->CanModify()) {
        // Made read-only for a reason the user is told (a right the user lacks).
        if (const QString text = ds->ReadOnlyText(db::TDataChange::Delete); ds->ReadOnly() && !text.isEmpty())
            throw db::EDatabaseError(text);
        return;
    }
    // Marks take precedence: with three rows marked, those are deleted and not the current record.
    // A null result means the control has no marking.
    TInterfaceToMarkedRows* rows = c.KeyMarkedRows();
    if (rows && rows->Count() > 0)
        rows->DeleteMarked();
    else
        ds->Delete();
    // Reached only after a deletion went through; a cancelled insert, a refusal or an exception
    // skips it.
    c.KeyAfterDelete();
}

void TKeyActions::CancelAndRefresh(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds)
        return;
    // Unsaved changes are dropped first, so the refresh runs with no edit pending. If Cancel
    // throws, there is no refresh.
    ds->Cancel();
    ds->Refresh();
}

// Switches append mode on a TFTable, on if it was off and the reverse. Other datasets have no such
// mode here and get a single inserted record instead.
void TKeyActions::AppendMode(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds)
        return;
    const bool grid = c.KeyControlKind() == TKeyControlKind::Grid;
    if (auto* t = dynamic_cast<TFTable*>(ds)) {
        const bool mayInsert = t->CanModify() && !(t->ExMode & emNoInsert);
        if (grid) {
            // A read-only grid can leave append mode but not enter it.
            if (ReadOnlyGrid(c) && !t->AppendMode())
                return;
            if (mayInsert && !t->AppendMode())
                c.KeyGoToFirst();
            t->SetAppendMode(!t->AppendMode());
            // The mode is read again because the default value belongs only to a mode that is on
            // after the call, not to one just switched off.
            if (t->AppendMode())
                c.DoDefaultValue(c.Field());
            return;
        }
        // Outside a grid, a table that takes no inserts keeps its mode as it is.
        if (!mayInsert)
            return;
        IDataControl* target = nullptr;
        if (!t->AppendMode())
            target = c.KeyGoToFirst();
        t->SetAppendMode(!t->AppendMode());
        // The target stays null when the mode is being switched off, and the cast of null is null,
        // so no default value is filled in then. It is also skipped when the first control is not
        // of the Edit kind.
        auto* edit = dynamic_cast<IKeyMapControl*>(target);
        if (t->AppendMode() && edit && edit->KeyControlKind() == TKeyControlKind::Edit)
            c.DoDefaultValue(edit->Field());
        return;
    }
    if (!ds->CanModify())
        return;
    IDataControl* target = c.KeyGoToFirst();
    ds->Insert();
    c.DoDefaultValue(FieldOfControl(target));
}

bool TKeyActions::Duplicate(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    db::TField* f = c.Field();
    if (!ds || !sys::CanDuplicateField(f) || c.KeyFieldReadOnly())
        return false;
    // Control moves on only after a value was copied; on failure the column or focus stays where
    // it is.
    if (!DuplicateFromPrevious(*ds, f, c.KeyDuplicateQuery()))
        return false;
    c.KeyAfterDuplicate();
    return true;
}

void TKeyActions::DefaultValue(IKeyMapControl& c)
{
    c.DoDefaultValue(c.Field());
}

void TKeyActions::ContextMenu(IKeyMapControl& c)
{
    QMenu* menu = c.KeyPopupMenu();
    if (!menu)
        return;
    // The preparer runs before the menu is shown, so it can still change the entries. popup
    // returns at once and does not wait for a choice.
    if (PopupMenuPreparer())
        PopupMenuPreparer()(*menu, c.KeyWidget());
    menu->popup(c.KeyMenuPoint());
}

void TKeyActions::MarkAndNext(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds)
        return;
    // Toggling means that the key also unmarks a marked record. A control without marking still
    // moves to the next record.
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->ToggleCurrent();
    ds->Next();
}

void TKeyActions::UnmarkAll(IKeyMapControl& c)
{
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->UnmarkAll();
}

void TKeyActions::KeyboardMenu(IKeyMapControl&)
{
    // The keyboard menu is not part of this program: the key only is consumed.
}

// False also when there is no active dataset. The in-place editor's F9 returns this result as its
// answer to whether the key was used.
bool TKeyActions::Flush(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    return ds && FlushDataSet(*ds);
}

void TKeyActions::NextRecordFirstControl(IKeyMapControl& c)
{
    db::TDataSet* ds = DataSetOf(c);
    if (!ds)
        return;
    // The record moves first, then the control chooses its place in it; an exception from Next
    // leaves the column or focus alone.
    ds->Next();
    c.KeyNextRecordFirst();
}

void TKeyActions::FirstMarked(IKeyMapControl& c)
{
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->FirstMarked();
}

void TKeyActions::LastMarked(IKeyMapControl& c)
{
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->LastMarked();
}

void TKeyActions::PriorMarked(IKeyMapControl& c)
{
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->PriorMarked();
}

void TKeyActions::NextMarked(IKeyMapControl& c)
{
    if (TInterfaceToMarkedRows* rows = c.KeyMarkedRows())
        rows->NextMarked();
}

void TKeyActions::MoveFocus(QWidget* control, int direction)
{
    if (!control)
        return;
    QWidget* w = sys::NextDataControl(control, direction);
    // The reason tells the receiving widget the direction of the move, as with a real Tab or
    // Shift+Tab. When the search comes back to the same control, nothing happens.
    if (w && w != control)
        w->setFocus(direction == sys::fdPrevious ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

// --- the accent key --------------------------------------------------------------------------------

bool AccentBeforeCaret(QString& text, int caret, bool hasSelection)
{
    // The caret stands between characters: at caret 1 in "cas" the character changed is the one at
    // index 0. At caret 0 there is none before it.
    if (hasSelection || caret <= 0 || caret > text.size())
        return false;
    const QChar before = text.at(caret - 1);
    const QChar next = NextAccentVariant(before);
    // The same character coming back means it has no variant; false tells the caller that the text
    // is unchanged.
    if (next == before)
        return false;
    text[caret - 1] = next;
    return true;
}

bool AccentBeforeCaret(QLineEdit& edit)
{
    QString text = edit.text();
    const int caret = edit.cursorPosition();
    if (!AccentBeforeCaret(text, caret, edit.hasSelectedText()))
        return false;
    // As if typed: the edit is modified, textEdited fires and undo takes it back.
    edit.setSelection(caret - 1, 1);
    // The insert replaces the one selected character, so the length stays the same and the old
    // caret position is still right.
    edit.insert(QString(text.at(caret - 1)));
    edit.setCursorPosition(caret);
    return true;
}

// --- errors --------------------------------------------------------------------------------------

QString ErrorMessage(const std::exception& e)
{
    // These types carry their message as a QString, taken as it is. For the others the bytes of
    // what() are read as UTF-8.
    if (auto* d = dynamic_cast<const db::EDatabaseError*>(&e))
        return d->Message();
    if (auto* i = dynamic_cast<const db::EDBInternalError*>(&e))
        return i->Message();
    if (auto* u = dynamic_cast<const EUtilsError*>(&e))
        return u->Message();
    return QString::fromUtf8(e.what());
}

// True when f ran without an error. RunKey and CommitEditor rely on this to set keyError_ and to
// keep a refused text in the editor.
bool RunKeyAction(const std::function<void()>& f)
{
    return ui::RunFromQt(f);
}

bool RunIgnoringErrors(const std::function<void()>& f)
{
    // Catches everything, not just std::exception, and shows nothing; the result is the only trace
    // of a failure.
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

// For callers with no use for the result, such as the grid passing a key on to QTableView.
void RunGuarded(const std::function<void()>& f)
{
    RunKeyAction(f);
}

void ProcessPending(QObject* receiver)
{
    // Type 0 means events of every type. They are delivered before this returns, so the receiver's
    // handlers run inside the call.
    QCoreApplication::sendPostedEvents(receiver, 0);
}

} // namespace orbela::lib
