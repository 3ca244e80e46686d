// The key tables of the data edit, the data check box, the data radio group,
// the plain edit and the plain check box, on the shared key map (KeyMap.h):
// each control takes its keys in keyPressEvent before Qt's handling of that
// control kind, and no exception leaves the handler.
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FEdit.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace orbela::lib {

namespace {

using sys::fdAbove;
using sys::fdBelow;
using sys::fdFirst;
using sys::fdLast;
using sys::fdNext;
using sys::fdPrevious;

constexpr TShiftState kAlone = 0;

// A key of code 32 and above (or Backspace) that keeps the framed state of the
// data edit.
bool KeepsDataEditFramed(int key)
{
    switch (key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_F5: case VK_F7: case VK_F11: case VK_F12:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    default:
        return false;
    }
}

// The same for the plain edit.
bool KeepsPlainEditFramed(int key)
{
    switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_UP: case VK_DOWN: case VK_F1: case VK_F5: case VK_F6:
    case VK_F7: case VK_F8: case VK_F9: case VK_F11: case VK_F12: case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    default:
        return false;
    }
}

// A dialog with a default button takes Enter (and Esc) before its controls,
// as the dialog key of the classic forms did.
bool DialogTakesKey(QWidget* control, int key)
{
    auto* dialog = qobject_cast<QDialog*>(sys::ParentForm(control));
    if (!dialog)
        return false;
    if (key == VK_ESCAPE)
        return true;
    if (key != VK_RETURN)
        return false;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault() || (b->autoDefault() && b->hasFocus()))
            return true;
    return false;
}

void Focus(QWidget* w)
{
    if (w)
        w->setFocus(Qt::TabFocusReason);
}

// Moves the record, errors shown.
void Move(db::TDataSet* ds, int by)
{
    if (ds)
        ds->MoveBy(by);
}

// "Next record, first control" of the controls other than the grid (also
// Enter on the last control). A refused move whose message has put the focus
// on the field to mend (the check's "Opravit" on a line) leaves it there: the
// first control would hide which field stopped the record. The focus given is
// read from the window, not from the application: when the message's modal
// box has just closed, the window is not active again yet and the
// application's focus is nobody's, while the window keeps the control it
// gives the focus to once it is.
void NextRecordFirstControl(QWidget* control, db::TDataSet& ds)
{
    QPointer<QWidget> self(control);
    const bool moved = RunKeyAction([&] { ds.Next(); });
    if (!self)
        return;
    QWidget* focus = control->window()->focusWidget();
    if (!moved && focus && focus != control && sys::ParentForm(focus) == sys::ParentForm(control))
        return;
    TKeyActions::MoveFocus(control, fdFirst);
}

void NextAndFirst(IKeyMapControl& c)
{
    if (db::TDataSet* ds = TKeyActions::DataSetOf(c))
        NextRecordFirstControl(c.KeyWidget(), *ds);
}

// Posts Backspace to the edit and lets it be processed (the text is cleared).
void Backspace(QLineEdit& edit)
{
    QCoreApplication::postEvent(&edit, NewKeyEvent(VK_BACK));
    ProcessPending(&edit);
}

// Runs a control's key table with errors shown; a key whose action failed
// counts as consumed and does nothing more.
template <class TTable>
bool RunKeyTable(TTable table)
{
    bool consumed = false;
    RunGuarded([&] {
        consumed = true;
        consumed = table();
    });
    return consumed;
}

// Home/End alone: the first/last control; Left/Right alone: the previous/next
// control, with Ctrl the first/last. Answers whether the key was such a row.
bool FocusRow(QWidget* w, const TKeyStroke& k)
{
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_HOME:
    case VK_END:
        if (s != kAlone)
            return false;
        TKeyActions::MoveFocus(w, k.Key == VK_HOME ? fdFirst : fdLast);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        if (s == kAlone)
            TKeyActions::MoveFocus(w, k.Key == VK_LEFT ? fdPrevious : fdNext);
        else if (s == ssCtrl)
            TKeyActions::MoveFocus(w, k.Key == VK_LEFT ? fdFirst : fdLast);
        else
            return false;
        return true;
    default:
        return false;
    }
}

// Enter of the plain controls: the next control, then the Enter notice.
void EnterToNext(QWidget* w)
{
    QPointer<QWidget> self(w);
    TKeyActions::MoveFocus(w, fdNext);
    if (self)
        PostEnterNotice(self);
}

// The rows the data check box and the radio group share: PgUp/PgDn are each
// control's own. Answers whether a row matched; consumed tells the outcome.
bool SharedBoxRow(IKeyMapControl& c, const TKeyStroke& k, bool& consumed)
{
    db::TDataSet* ds = TKeyActions::DataSetOf(c);
    QWidget* w = c.KeyWidget();
    const TShiftState s = k.Shift;
    consumed = true;
    if (FocusRow(w, k))
        return true;
    switch (k.Key) {
    case VK_HOME:
    case VK_END:
        if (s != ssCtrl)
            break;
        Move(ds, k.Key == VK_HOME ? -1 : 1);
        return true;
    case VK_DELETE:
    case 'Y':
        if (s != ssCtrl)
            break;
        TKeyActions::Delete(c);
        return true;
    case 'N':
        if (s != ssCtrl)
            break;
        TKeyActions::Insert(c);
        return true;
    case 'U':
        if (s != ssCtrl)
            break;
        TKeyActions::CancelAndRefresh(c);
        return true;
    case VK_F4:
        if (!ds || c.KeyReadOnly() || !sys::CanDuplicateField(c.Field()))
            break;
        if (s == ssShift)
            TKeyActions::DefaultValue(c);
        else if (s == kAlone)
            TKeyActions::Duplicate(c);
        else
            break;
        return true;
    case VK_F9:
        if (s != kAlone)
            break;
        TKeyActions::Flush(c);
        return true;
    case VK_OEM_5:
        if (s != ssCtrl)
            break;
        NextAndFirst(c);
        return true;
    default:
        break;
    }
    consumed = false;
    return false;
}

} // namespace

// --- the data edit ---------------------------------------------------------------------------------

void TFDBEdit::keyPressEvent(QKeyEvent* e)
{
    TKeyStroke k = KeyStrokeOf(*e);
    if (RunKeyTable([&] { return Frame() ? FramedKey(k) : EditingKey(k); })) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

bool TFDBEdit::FramedKey(TKeyStroke& k)
{
    db::TDataSet* ds = TKeyActions::DataSetOf(*this);
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN:
        if (s == ssCtrl) {
            TKeyActions::Flush(*this);
            return true;
        }
        if (s != kAlone)
            break;
        EnterFramed();
        return true;
    case VK_ESCAPE:
        if (s == kAlone && ds &&
            (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert)) {
            ds->Cancel();
            return true;
        }
        return false;
    case VK_SPACE:
        if (s != kAlone)
            break;
        if (isReadOnly())
            return true;
        // The text cleared as by Backspace, then the suggested value, selected.
        LeaveFrameSelectAll();
        Backspace(*this);
        if (OnDefaultValue && Field()) {
            DoDefaultValue(Field());
            Reset();
        }
        selectAll();
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (s == kAlone)
            Move(ds, k.Key == VK_PRIOR ? -1 : 1);
        else if (s == ssCtrl && ds)
            k.Key == VK_PRIOR ? ds->First() : ds->Last();
        else if (s == ssAlt)
            k.Key == VK_PRIOR ? TKeyActions::FirstMarked(*this) : TKeyActions::LastMarked(*this);
        else
            break;
        return true;
    case VK_HOME:
    case VK_END:
        if (s == kAlone)
            TKeyActions::MoveFocus(this, k.Key == VK_HOME ? fdFirst : fdLast);
        else if (s == ssCtrl)
            Move(ds, k.Key == VK_HOME ? -1 : 1);
        else
            break;
        return true;
    case VK_LEFT:
        if (s == kAlone)
            TKeyActions::MoveFocus(this, fdPrevious);
        else if (s == ssCtrl)
            TKeyActions::MoveFocus(this, fdFirst);
        else if (s == ssShift)
            return false; // keeps the framed state
        else
            break;
        return true;
    case VK_RIGHT:
        if (s == kAlone)
            TKeyActions::MoveFocus(this, fdNext);
        else if (s == ssCtrl)
            TKeyActions::MoveFocus(this, fdLast);
        else
            break;
        return true;
    case VK_UP:
    case VK_DOWN:
        if (s == kAlone) {
            TKeyActions::MoveFocus(this, k.Key == VK_UP ? fdAbove : fdBelow);
            return true;
        }
        if (s == ssAlt) {
            k.Key == VK_UP ? TKeyActions::PriorMarked(*this) : TKeyActions::NextMarked(*this);
            return true;
        }
        if (s == ssCtrl)
            return false; // keeps the framed state
        break;
    case VK_INSERT:
        if (s == ssCtrl)
            TKeyActions::Append(*this);
        else if (s == kAlone)
            LeaveFrameCaret(false);
        else
            break;
        return true;
    case VK_DELETE:
    case 'Y':
        if (s != ssCtrl)
            break;
        TKeyActions::Delete(*this);
        return true;
    case 'N':
        if (s != ssCtrl)
            break;
        TKeyActions::Insert(*this);
        return true;
    case 'U':
        if (s != ssCtrl)
            break;
        TKeyActions::CancelAndRefresh(*this);
        return true;
    case VK_F2:
        if (InterfaceMode() == TInterfaceMode::imOld || s == ssShift) {
            TKeyActions::AppendMode(*this);
            return true;
        }
        if (s == kAlone) {
            LeaveFrameCaret(true);
            return true;
        }
        break;
    case VK_F4:
        if (!ds || ReadOnly() || !sys::CanDuplicateField(Field()))
            break;
        if (s == ssShift)
            TKeyActions::DefaultValue(*this);
        else if (s == kAlone)
            TKeyActions::Duplicate(*this);
        else
            break;
        return true;
    case VK_F5:
        if (InterfaceMode() == TInterfaceMode::imOld)
            TKeyActions::ContextMenu(*this);
        else
            TKeyActions::CancelAndRefresh(*this);
        return false; // the key goes on, framed
    case VK_F8:
        if (s == ssAlt) {
            TKeyActions::KeyboardMenu(*this);
            return true;
        }
        if (s == kAlone)
            TKeyActions::MarkAndNext(*this);
        else if (s == ssShift)
            TKeyActions::UnmarkAll(*this);
        break; // then as another key: the framed state ends
    case VK_F9:
        if (s != kAlone)
            break;
        TKeyActions::Flush(*this);
        return true;
    case VK_OEM_5:
        if (s != ssCtrl)
            break;
        NextAndFirst(*this);
        return true;
    default:
        break;
    }
    // Other keys: a typing key leaves the framed state with the whole text
    // selected, so what is typed replaces it.
    if ((k.Key == VK_BACK || k.Key >= 32) && !KeepsDataEditFramed(k.Key) && !isReadOnly())
        LeaveFrameSelectAll();
    return false;
}

void TFDBEdit::EnterFramed()
{
    db::TDataSet* ds = TKeyActions::DataSetOf(*this);
    QPointer<TFDBEdit> self(this);
    // The next control is taken before anything moves.
    QWidget* next = sys::NextDataControl(this, fdNext);
    if (next && next != this) {
        Focus(next);
        QWidget* chosen = next;
        DoKeyEnterPress(this, chosen);
        if (chosen && chosen != next)
            Focus(chosen);
    } else if (ds && (!ds->Eof() || ds->State() == db::TDataSetState::dsInsert)) {
        NextRecordFirstControl(this, *ds);
    }
    if (self)
        SendEnterNotice(self);
}

bool TFDBEdit::EditingKey(TKeyStroke& k)
{
    db::TDataSet* ds = TKeyActions::DataSetOf(*this);
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN: {
        if (s != kAlone && s != ssCtrl)
            break;
        SetFrame(true);
        QWidget* next = sys::NextDataControl(this, fdNext);
        if (s == ssCtrl) {
            TKeyActions::Flush(*this);
            return true;
        }
        if (next && next != this) {
            Focus(next);
            if (Frame() && hasFocus()) {
                // The focus did not move: the event may choose another control.
                QWidget* chosen = next;
                DoKeyEnterPress(this, chosen);
                Focus(chosen);
                if (auto* edit = qobject_cast<TFDBEdit*>(chosen); edit && edit->hasFocus())
                    edit->SetFrame(true);
            } else if (next->hasFocus()) {
                // The typed value is written and the focus moved, as after
                // Enter in the framed state: the window's rule for this edit
                // (which reads the value just typed) may choose another control.
                QWidget* chosen = next;
                DoKeyEnterPress(this, chosen);
                if (chosen && chosen != next)
                    Focus(chosen);
            }
        } else if (ds) {
            NextRecordFirstControl(this, *ds);
        }
        return true;
    }
    case VK_ESCAPE:
        if (s != kAlone)
            break;
        // The field's value again, framed.
        Reset();
        SetFrame(true);
        return true;
    case VK_INSERT:
        if (s == ssCtrl)
            TKeyActions::Append(*this);
        else if (s == kAlone)
            TKeyActions::Insert(*this);
        else
            break;
        return true;
    case VK_F4:
        if (s != kAlone)
            break;
        if (!isReadOnly())
            AccentBeforeCaret(*this);
        return true;
    case VK_F8:
        if (s != ssAlt)
            break;
        TKeyActions::KeyboardMenu(*this);
        return true;
    default:
        break;
    }
    return false;
}

// --- the data check box ----------------------------------------------------------------------------

void TFDBCheckBox::keyPressEvent(QKeyEvent* e)
{
    TKeyStroke k = KeyStrokeOf(*e);
    if (RunKeyTable([&] { return TableKey(k); })) {
        e->accept();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

bool TFDBCheckBox::TableKey(TKeyStroke& k)
{
    db::TDataSet* ds = TKeyActions::DataSetOf(*this);
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN: {
        if (s != kAlone && s != ssCtrl)
            break;
        QPointer<QWidget> self(this);
        if (s == ssCtrl) {
            TKeyActions::Flush(*this);
        } else {
            QWidget* next = sys::NextDataControl(this, fdNext);
            if (next && next != this)
                Focus(next);
            else
                NextAndFirst(*this);
        }
        if (self)
            PostEnterNotice(self);
        return true;
    }
    case VK_ESCAPE:
        if (s != kAlone)
            break;
        if (ClickedSinceEntry()) {
            WriteValue(StateOnEntry());
            clicked_ = false;
            return false;
        }
        if (ds && ds->State() != db::TDataSetState::dsBrowse) {
            ds->Cancel();
            return true;
        }
        return false;
    case VK_PRIOR:
    case VK_NEXT:
        if (s == kAlone)
            Move(ds, k.Key == VK_PRIOR ? -1 : 1);
        else if (s == ssCtrl && ds)
            k.Key == VK_PRIOR ? ds->First() : ds->Last();
        else
            break;
        return true;
    case VK_UP:
    case VK_DOWN:
        if (s == kAlone) {
            TKeyActions::MoveFocus(this, k.Key == VK_UP ? fdAbove : fdBelow);
            return true;
        }
        break;
    case VK_INSERT:
        if (s != ssCtrl)
            break;
        TKeyActions::Append(*this);
        return true;
    case VK_DELETE:
    case 'Y':
    case 'A':
    case 'T':
    case VK_ADD:
        if (k.HasCtrl() || k.HasAlt())
            break;
        WriteValue(true);
        return true;
    case 'N':
    case 'F':
    case VK_SUBTRACT:
        if (k.HasCtrl() || k.HasAlt())
            break;
        WriteValue(false);
        return true;
    default:
        break;
    }
    bool consumed = false;
    if (SharedBoxRow(*this, k, consumed))
        return consumed;
    return false;
}

// --- the data radio group ----------------------------------------------------------------------

void TFDBRadioGroup::GroupKeyPress(QKeyEvent* e)
{
    TKeyStroke k = KeyStrokeOf(*e);
    e->setAccepted(RunKeyTable([&] { return TableKey(k); }));
}

bool TFDBRadioGroup::TableKey(TKeyStroke& k)
{
    db::TDataSet* ds = TKeyActions::DataSetOf(*this);
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN: {
        if (s != kAlone)
            break;
        QPointer<QWidget> self(this);
        QWidget* next = sys::NextDataControl(this, fdNext);
        if (next && next != this)
            Focus(next);
        else
            NextAndFirst(*this);
        if (self)
            PostEnterNotice(self);
        return true;
    }
    case VK_ESCAPE:
        if (s != kAlone)
            break;
        if (changed_) {
            // Back to the value the group had when it got the focus.
            RunKeyAction([&] {
                db::TField* f = Field();
                if (f && link_->Editing() && f->Text() != valueOnEntry_)
                    valueOnEntry_.isNull() ? f->Clear() : f->SetText(valueOnEntry_);
            });
            DataChange();
            FocusCheckedButton();
            return true;
        }
        if (ds && ds->State() != db::TDataSetState::dsBrowse) {
            ds->Cancel();
            FocusCheckedButton();
            return true;
        }
        return false;
    case VK_PRIOR:
    case VK_NEXT:
        if (s == ssCtrl && ds) {
            k.Key == VK_PRIOR ? ds->First() : ds->Last();
            return true;
        }
        if (s != kAlone)
            break;
        if (TFDBGrid* grid = FindShowingGrid(sys::ParentForm(this), DataSource())) {
            // The grid beside shows the same records: it pages.
            std::unique_ptr<QKeyEvent> key(NewKeyEvent(k.Key));
            QApplication::sendEvent(grid, key.get());
        } else {
            Move(ds, k.Key == VK_PRIOR ? -1 : 1);
        }
        return true;
    default:
        break;
    }
    bool consumed = false;
    if (SharedBoxRow(*this, k, consumed))
        return consumed;
    return false;
}

// --- the plain edit ------------------------------------------------------------------------------

void TFEdit::keyPressEvent(QKeyEvent* e)
{
    TKeyStroke k = KeyStrokeOf(*e);
    if (DialogTakesKey(this, k.Key)) {
        e->ignore();
        return;
    }
    if (RunKeyTable([&] { return Frame() ? FramedKey(k) : EditingKey(k); })) {
        e->accept();
        return;
    }
    TypedKey(e);
}

bool TFEdit::FramedKey(TKeyStroke& k)
{
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN:
        if (s != kAlone)
            break;
        EnterToNext(this);
        return true;
    case VK_SPACE:
        if (s != kAlone)
            break;
        if (isReadOnly())
            return true;
        LeaveFrameSelectAll();
        Backspace(*this);
        DoDefaultValue();
        selectAll();
        return true;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
        if (FocusRow(this, k))
            return true;
        break;
    case VK_UP:
    case VK_DOWN:
        if (s == kAlone) {
            TKeyActions::MoveFocus(this, k.Key == VK_UP ? fdAbove : fdBelow);
            return true;
        }
        if (s == ssCtrl)
            return false;
        break;
    case VK_INSERT:
        if (s != kAlone)
            break;
        LeaveFrameCaret(false);
        return true;
    case VK_F2:
        if (s != kAlone)
            break;
        LeaveFrameCaret(true);
        return true;
    case VK_F4:
        if (s != ssShift)
            break;
        DoDefaultValue();
        return true;
    case VK_F8:
        if (s != ssAlt)
            break;
        return true; // the keyboard menu is not built
    default:
        break;
    }
    if ((k.Key == VK_BACK || k.Key >= 32) && !KeepsPlainEditFramed(k.Key) && !isReadOnly())
        LeaveFrameSelectAll();
    return false;
}

bool TFEdit::EditingKey(TKeyStroke& k)
{
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN:
        if (s != kAlone)
            break;
        {
            SetFrame(true);
            QWidget* next = sys::NextDataControl(this, fdNext);
            if (next && next != this) {
                Focus(next);
                if (auto* edit = qobject_cast<TFDBEdit*>(next); edit && edit->hasFocus())
                    edit->SetFrame(true);
            }
        }
        return true;
    case VK_ESCAPE:
    case 'U':
        if (k.Key == VK_ESCAPE ? s != kAlone : s != ssCtrl)
            break;
        // The typing undone, framed again.
        setText(textBeforeEditing_);
        SetFrame(true);
        return true;
    case VK_F4:
        if (s != kAlone)
            break;
        if (!isReadOnly())
            AccentBeforeCaret(*this);
        return true;
    case VK_F8:
        if (s != ssAlt)
            break;
        return true;
    default:
        break;
    }
    return false;
}

// --- the plain check box -------------------------------------------------------------------------

void TFCheckBox::keyPressEvent(QKeyEvent* e)
{
    TKeyStroke k = KeyStrokeOf(*e);
    if (DialogTakesKey(this, k.Key)) {
        e->ignore();
        return;
    }
    if (RunKeyTable([&] { return TableKey(k); })) {
        e->accept();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

bool TFCheckBox::TableKey(TKeyStroke& k)
{
    const TShiftState s = k.Shift;
    switch (k.Key) {
    case VK_RETURN:
        if (s != kAlone)
            break;
        EnterToNext(this);
        return true;
    case VK_ESCAPE:
        if (s == kAlone && clicked_) {
            setChecked(stateOnEntry_);
            clicked_ = false;
        }
        return false;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
        if (FocusRow(this, k))
            return true;
        break;
    case VK_UP:
    case VK_DOWN:
        if (s != kAlone && s != ssCtrl)
            break;
        TKeyActions::MoveFocus(this, k.Key == VK_UP ? fdAbove : fdBelow);
        return true;
    case 'A':
    case 'T':
    case 'Y':
    case VK_ADD:
        if (k.HasCtrl() || k.HasAlt())
            break;
        setChecked(true);
        return true;
    case 'F':
    case 'N':
    case VK_SUBTRACT:
        if (k.HasCtrl() || k.HasAlt())
            break;
        setChecked(false);
        return true;
    case 'U':
        return s == ssCtrl;
    case VK_F4:
        if (s != ssShift)
            break;
        DoDefaultValue();
        return true;
    default:
        break;
    }
    return false;
}

} // namespace orbela::lib
