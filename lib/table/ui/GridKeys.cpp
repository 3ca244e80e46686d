// The grid's part of the keyboard map: its key table, run in keyPressEvent
// before QTableView's, and the keys of its in-place text editor, run by the
// grid's delegate before QStyledItemDelegate's own Tab/Enter/Esc handling.
#include "lib/table/ui/FDBGrid.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace orbela::lib {

bool TFDBGrid::RunKey(const std::function<void()>& f)
{
    // An error while the grid handles a key is shown once and marks the key
    // error, which stops the in-place editor's Enter from moving on.
    if (RunKeyAction(f))
        return true;
    keyError_ = true;
    return false;
}

void TFDBGrid::keyPressEvent(QKeyEvent* event)
{
    const TUserCommit user;
    QPointer<TFDBGrid> self(this);
    TKeyStroke k = KeyStrokeOf(*event);
    // A key acts on the cell the user sees: the view goes to it first (the
    // cell a key moves to is shown as it becomes current).
    ShowCurrentCell();
    // A key that reaches the grid while a cell's editor is open but has lost
    // the focus (to a click on the scroll bar, a title, the view's empty
    // area) is the editor's: it goes there, the editor in place again.
    if (editor_ && focusWidget() != editor_ && !editor_->isAncestorOf(focusWidget())) {
        if (EditorIndex() == currentIndex()) {
            updateEditorGeometries();
            QPointer<QWidget> editor(editor_);
            editor->setFocus(Qt::OtherFocusReason);
            if (editor && window()->focusWidget() == editor) {
                QCoreApplication::sendEvent(editor, event);
                return;
            }
        } else if (!LeaveEditorCell(currentIndex())) {
            event->accept();
            return;
        }
    }
    if (OnKeyDown) {
        RunKey([&] { OnKeyDown(*this, k); });
        if (!self)
            return;
        if (k.Key == 0) {
            event->accept();
            return;
        }
    }
    // Keys the in-place editor does not use reach the grid by propagation; of
    // them the grid handles only the moves, Esc, Tab and Insert without
    // modifiers (the rest fired OnKeyDown only).
    if (editor_ && focusWidget() == editor_) {
        static const int passed[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_ESCAPE, VK_TAB, VK_INSERT};
        if (k.Shift != 0 || std::find(std::begin(passed), std::end(passed), k.Key) == std::end(passed)) {
            event->accept();
            return;
        }
    }
    bool consumed = false;
    db::TDataSet* ds = model_->DataSet();
    if (ds && ds->Active()) {
        if (!RunKey([&] { consumed = GridKey(k); }))
            consumed = true; // a refused key does nothing more
        if (!self)
            return;
    }
    if (consumed) {
        event->accept();
    } else {
        RunGuarded([&] { QTableView::keyPressEvent(event); });
        if (!self)
            return;
    }
    const QModelIndex c = currentIndex();
    if (c.isValid())
        selectedCol_ = c.column();
}

bool TFDBGrid::GridKey(TKeyStroke& k)
{
    db::TDataSet* ds = model_->DataSet();
    const TShiftState s = k.Shift;
    // A character typed on a memo column opens the memo editor holding it
    // (a cell that takes no value ignores it, as a text cell does).
    if (SelectedIsMemo() && k.Key >= 32 && k.Key != VK_SPACE && !(s & (ssCtrl | ssAlt)) && !k.Text.isEmpty() &&
        k.Text.at(0).isPrint()) {
        if (model_->Editable(SelectedIndex()))
            OpenMemoEditor(false, true, k.Text);
        return true;
    }
    switch (k.Key) {
    case VK_RETURN:
        GridEnter(k);
        return true;
    case VK_TAB:
        // Only from Enter: the grid does not take Tab (it leaves the grid).
        return false;
    case VK_SPACE: {
        // As Insert with the modifiers held, then the suggested value; the
        // space itself is swallowed and the editor's whole text selected.
        TKeyStroke ins = k;
        ins.Key = VK_INSERT;
        if (SelectedIsMemo()) {
            OpenMemoEditor(false, true);
            return true;
        }
        if (ins.HasCtrl())
            TKeyActions::Append(*this);
        else
            OpenCellEditor(true, false);
        DoDefaultValue(SelectedField());
        if (auto* line = qobject_cast<QLineEdit*>(editor_.data()))
            line->selectAll();
        return true;
    }
    case VK_INSERT:
        if (SelectedIsMemo()) {
            OpenMemoEditor(false, true);
            return true;
        }
        if (s == ssCtrl) {
            TKeyActions::Append(*this);
            return true;
        }
        if (s == 0) {
            if (insertGuard_) {
                ds->Insert();
                return true;
            }
            OpenCellEditor(true, false);
            return true;
        }
        return false;
    case VK_DELETE:
        if (!(s & ssCtrl)) {
            // As Backspace: the cell opens with its text removed.
            OpenCellEditor(false, true);
            if (editor_) {
                std::unique_ptr<QKeyEvent> back(NewKeyEvent(VK_BACK));
                QCoreApplication::sendEvent(editor_, back.get());
            }
            return true;
        }
        TKeyActions::Delete(*this);
        return true;
    case 'Y':
        if (s == ssCtrl) {
            TKeyActions::Delete(*this);
            return true;
        }
        return false;
    case 'N':
        if (s == ssCtrl) {
            TKeyActions::Insert(*this);
            return true;
        }
        return false;
    case 'U':
        if (s == ssCtrl) {
            TKeyActions::CancelAndRefresh(*this);
            return true;
        }
        return false;
    case VK_F2:
        if (interfaceMode_ == TInterfaceMode::imOld || (s & ssShift)) {
            TKeyActions::AppendMode(*this);
            return true;
        }
        return false; // imNew: the cell opens
    case VK_F4:
        if (!sys::CanDuplicateField(SelectedField()) || KeyFieldReadOnly())
            return true;
        if (s == 0)
            TKeyActions::Duplicate(*this);
        else if (s == ssShift)
            TKeyActions::DefaultValue(*this);
        return true;
    case VK_F5:
        if (interfaceMode_ == TInterfaceMode::imOld) {
            TKeyActions::ContextMenu(*this);
            return false; // the key goes on
        }
        TKeyActions::CancelAndRefresh(*this);
        return true;
    case VK_F7:
        if (SelectedIsLookup()) {
            OpenCellEditor(false, false);
            if (editor_) {
                std::unique_ptr<QKeyEvent> drop(NewKeyEvent(VK_DOWN, ssAlt));
                QCoreApplication::sendEvent(editor_, drop.get());
            }
            return true;
        }
        return false;
    case VK_F8:
        if (s == 0)
            TKeyActions::MarkAndNext(*this);
        else if (s == ssShift)
            TKeyActions::UnmarkAll(*this);
        else if (s == ssAlt)
            TKeyActions::KeyboardMenu(*this);
        else
            return false;
        return true;
    case VK_F9:
        TKeyActions::Flush(*this);
        return true;
    case VK_OEM_5:
        if (s == ssCtrl) {
            TKeyActions::NextRecordFirstControl(*this);
            return true;
        }
        return false;
    case VK_UP:
        return GridUp(k);
    case VK_DOWN:
        return GridDown(k);
    case VK_PRIOR:
    case VK_NEXT: {
        const bool up = k.Key == VK_PRIOR;
        if (s == ssCtrl)
            up ? ds->First() : ds->Last();
        else if (s == ssAlt)
            up ? TKeyActions::FirstMarked(*this) : TKeyActions::LastMarked(*this);
        else if (s == 0)
            ds->MoveBy(up ? -model_->Capacity() : model_->Capacity());
        else
            return false;
        if (up ? ds->Bof() : ds->Eof())
            viewport()->update();
        return true;
    }
    case VK_HOME:
    case VK_END:
        // One record (Ctrl+PgUp and Ctrl+PgDn reach the ends); alone the first
        // and the last column.
        if (s == ssCtrl) {
            k.Key == VK_HOME ? ds->Prior() : ds->Next();
            return true;
        }
        return false;
    case VK_ESCAPE:
        // Without an editor: the record's changes are dropped.
        if (s == 0 && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert)) {
            ds->Cancel();
            return true;
        }
        return false;
    default:
        break;
    }
    return false;
}

void TFDBGrid::GridEnter(TKeyStroke& k)
{
    QPointer<TFDBGrid> self(this);
    if (k.HasCtrl())
        RunIgnoringErrors([&] { TKeyActions::Flush(*this); });
    // The form hears of Enter before it moves on; it may close on it.
    SendEnterNotice(this);
    if (!self)
        return;
    GridTab(k.HasShift());
}

void TFDBGrid::GridTab(bool backwards)
{
    db::TDataSet* ds = model_->DataSet();
    const int sel = SelectedIndex();
    if (backwards) {
        for (int i = sel - 1; i >= 0; --i)
            if (ColumnTabStop(i) && columns_[size_t(i)].Visible) {
                GoToColumn(i);
                return;
            }
        return;
    }
    const int next = NextTabStopColumn(sel);
    if (next != sel) {
        GoToColumn(next);
        return;
    }
    // The last tab stop: the next record's first tab-stop column, painted once.
    // A record whose save was refused stays in edit where its checks put the
    // column (their "Opravit" chose the field to mend): the column stays.
    const auto moved = [ds] {
        return ds->State() != db::TDataSetState::dsEdit && ds->State() != db::TDataSetState::dsInsert;
    };
    DoBeginUpdate();
    try {
        ds->Next();
    } catch (...) {
        if (moved())
            GoToColumn(0);
        DoEndUpdate();
        throw;
    }
    if (moved())
        GoToColumn(0);
    DoEndUpdate();
}

bool TFDBGrid::GridUp(TKeyStroke& k)
{
    db::TDataSet* ds = model_->DataSet();
    switch (k.Shift) {
    case 0:
        ds->Prior();
        return true;
    case ssShift: {
        // The whole handling of Up first (the event included), then the mark
        // of the record reached.
        TKeyStroke up{VK_UP, 0, {}};
        if (OnKeyDown)
            OnKeyDown(*this, up);
        if (up.Key == VK_UP && up.Shift == 0)
            GridUp(up);
        markedRows_.ToggleCurrent();
        return true;
    }
    case ssAlt:
        TKeyActions::PriorMarked(*this);
        return true;
    case ssCtrl:
        // the topmost visible row
        if (model_->ActiveRow() > 0 && !model_->IsNewRow(model_->ActiveRow()))
            ds->MoveBy(-model_->ActiveRow());
        return true;
    default:
        return false;
    }
}

bool TFDBGrid::GridDown(TKeyStroke& k)
{
    db::TDataSet* ds = model_->DataSet();
    switch (k.Shift) {
    case 0:
        ds->Next(); // at the last record nothing happens: no record is appended
        return true;
    case ssShift:
        markedRows_.ToggleCurrent();
        ds->Next();
        return true;
    case ssAlt:
        TKeyActions::NextMarked(*this);
        return true;
    case ssCtrl: {
        // the bottom visible row
        const int below = model_->rowCount() - 1 - model_->ActiveRow();
        if (below > 0 && !model_->IsNewRow(model_->ActiveRow()))
            ds->MoveBy(below);
        return true;
    }
    default:
        return false;
    }
}

// --- the in-place text editor ----------------------------------------------------------------

bool TFDBGrid::SelectedIsMemo() const
{
    db::TField* f = SelectedField();
    return f && f->DataType() == db::TFieldType::ftMemo;
}

bool TFDBGrid::SelectedIsLookup() const
{
    db::TField* f = SelectedField();
    return f && f->FieldKind() == db::TFieldKind::fkLookup;
}

void TFDBGrid::OpenCellEditor(bool caretAtStart, bool selectAll)
{
    const QModelIndex i = currentIndex();
    if (!i.isValid() || !(options_ & dgEditing))
        return;
    ShowCurrentCell();
    if (!editor_)
        QTableView::edit(i, EditKeyPressed, nullptr);
    if (!editor_)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(editor_.data())) {
        if (selectAll) {
            line->selectAll();
        } else {
            line->deselect();
            line->setCursorPosition(caretAtStart ? 0 : int(line->text().size()));
        }
    }
}

void TFDBGrid::CloseEditorNow()
{
    QWidget* editor = editor_;
    if (!editor)
        return;
    const bool focused = window() && window()->focusWidget() == editor;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (focused)
        setFocus(Qt::OtherFocusReason);
}

bool TFDBGrid::CommitEditor()
{
    if (!editor_)
        return true;
    if (!RunKeyAction([&] { WriteEditorText(); })) {
        keyError_ = true;
        if (editor_)
            editor_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    CloseEditorNow();
    return true;
}

bool TFDBGrid::EditorKey(QWidget* editor, QKeyEvent* event)
{
    QPointer<TFDBGrid> self(this);
    TKeyStroke k = KeyStrokeOf(*event);
    db::TDataSet* ds = model_->DataSet();
    switch (k.Key) {
    case VK_RETURN:
    case VK_TAB:
        if (k.HasCtrl()) {
            // The text goes through the field as with Enter: a refused text is
            // shown once and keeps the editor with it, and nothing is written.
            // Only the flush's own errors are ignored.
            keyError_ = false;
            if (!CommitEditor())
                return true;
            if (self)
                RunIgnoringErrors([&] { TKeyActions::Flush(*this); });
            return true;
        }
        if (k.Key == VK_RETURN) {
            // The text goes through the field first: a refused text keeps the
            // editor with it and moves nothing.
            keyError_ = false;
            if (!CommitEditor())
                return true;
            if (self && !keyError_)
                QCoreApplication::postEvent(this, NewKeyEvent(VK_RETURN, k.Shift & ssShift));
            return true;
        }
        // Tab writes the text and moves to the next cell (Shift+Tab to the
        // previous one), as Enter does but without its notice: the focus
        // stays in the grid, where the window's keys act on the record.
        if (CommitEditor() && self)
            RunKey([&] { GridTab(k.HasShift()); });
        return true;
    case VK_INSERT:
        if (k.Shift == ssCtrl) {
            // A refused text stays in the editor; the append's errors are ignored.
            if (!CommitEditor())
                return true;
            if (self)
                RunIgnoringErrors([&] { TKeyActions::Append(*this); });
            return true;
        }
        if (k.Shift == 0) {
            if (ds && ds->State() == db::TDataSetState::dsBrowse) {
                if (!CommitEditor())
                    return true;
                insertGuard_ = true;
                RunKey([&] { ds->Insert(); });
                insertGuard_ = false;
                if (ds->State() == db::TDataSetState::dsInsert)
                    RunKey([&] {
                        GoToColumn(0);
                        DoDefaultValue(SelectedField());
                    });
            }
            return true; // while editing or inserting Insert does nothing
        }
        return false;
    case VK_DELETE:
        // Ctrl+Del on a record being inserted gives it up, as from the grid
        // (and as Esc does); the typed text goes with it.
        if (k.Shift == ssCtrl && ds && ds->State() == db::TDataSetState::dsInsert) {
            CloseEditorNow();
            if (self)
                RunKey([&] { TKeyActions::Delete(*this); });
            return true;
        }
        return false;
    case VK_F4:
        if (!k.HasShift()) {
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                AccentBeforeCaret(*line);
            return true;
        }
        return false;
    case VK_F7: {
        // The list drops down, and the editor gets F7 itself.
        std::unique_ptr<QKeyEvent> drop(NewKeyEvent(VK_DOWN, ssAlt));
        QCoreApplication::sendEvent(editor, drop.get());
        return false;
    }
    case VK_F9: {
        bool done = false;
        RunKey([&] { done = TKeyActions::Flush(*this); });
        return done;
    }
    case VK_F8:
        if (k.Shift == ssAlt) {
            TKeyActions::KeyboardMenu(*this);
            return true;
        }
        return false;
    case VK_F2:
        // Only the grid's OnKeyDown hears it (by propagation); the caret goes to the end.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->deselect();
            line->setCursorPosition(int(line->text().size()));
        }
        return false;
    default:
        return false;
    }
}

bool TFDBGrid::EditorMayCommitOnFocusOut(QWidget* editor) const
{
    // Qt's delegate commits on any focus-out, also to a message box or a
    // popup: the error box of a refused value would commit again and loop.
    // Only a move to another widget of the same window, outside the grid, commits.
    QWidget* to = QApplication::focusWidget();
    return to && to != this && !isAncestorOf(to) && to != editor && to->window() == editor->window();
}

// --- IKeyMapControl ---------------------------------------------------------------------------

bool TFDBGrid::KeyFieldReadOnly() const
{
    const int c = SelectedIndex();
    if (ReadOnly || c < 0 || c >= ColumnCount())
        return true;
    db::TField* f = SelectedField();
    return columns_[size_t(c)].ReadOnly || (f && f->ReadOnly);
}

QPoint TFDBGrid::KeyMenuPoint()
{
    const QRect r = visualRect(currentIndex());
    return viewport()->mapToGlobal(r.isValid() ? r.bottomRight() : viewport()->rect().bottomRight());
}

IDataControl* TFDBGrid::KeyGoToFirst()
{
    GoToColumn(0);
    return this;
}

void TFDBGrid::KeyNextRecordFirst()
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (columns_[size_t(i)].Visible) {
            SetSelectedIndex(i);
            break;
        }
}

void TFDBGrid::KeyAfterDuplicate()
{
    GoToColumn(SelectedIndex() + 1);
}

void TFDBGrid::KeyAfterDelete()
{
    PlaceCheckBox();
}

void TFDBGrid::SetPopupMenu(QMenu* menu)
{
    popupMenu_ = menu;
}

} // namespace orbela::lib
