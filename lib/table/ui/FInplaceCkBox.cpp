/*
 * Lets the user edit one Boolean cell of the grid through a copy of its value. Activate binds a
 * column's field and copies the value into current_; toggling changes that copy and sets changed_,
 * and WriteValue later carries it into the field. The binding is recorded twice, by field_ here
 * and by checkBoxActive_ in the grid, and both must agree when Deactivate runs. Keys that leave
 * the cell call Deactivate first, while the old record is still current, then let the grid act,
 * then call FocusGrid to bind again wherever the grid landed.
 */
#include "lib/table/ui/FInplaceCkBox.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/FDBGridModel.h"
#include "lib/table/ui/GridCells.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <memory>

namespace orbela::lib {

// The viewport is the parent, so the cell rectangle from visualRect serves as the box's geometry
// without conversion.
TFInplaceCkBox::TFInplaceCkBox(TFDBGrid& grid) : QWidget(grid.viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("InplaceCkBox"));
    // Tab passes it by: it takes the focus from the grid and from a click.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
    hide();
}

// Leaves checkBoxActive_ alone: ShowCheckBox sets it right after this call, and until then
// Deactivate's check would not hold.
void TFInplaceCkBox::Activate(int dataCol)
{
    db::TField* f = grid_.ColumnField(dataCol);
    if (!f || f->DataType() != db::TFieldType::ftBoolean)
        GridAssert(QStringLiteral("FColumn.Field neni BooleanField"));
    field_ = f;
    column_ = dataCol;
    // activation_ stays as it was bound so that Escape can go back to it; current_ is the copy
    // that edits change.
    activation_ = f->Value();
    current_ = activation_;
    changed_ = false;
    boundRid_ = f->DataSet().CurrentRid();
    selectedLook_ = true;
    const TColumn& c = grid_.Columns()[size_t(dataCol)];
    // Only the horizontal bits count. A column set to just Qt::AlignVCenter gives 0 here and ends
    // up centred, without asking the field.
    Alignment = (c.Alignment ? c.Alignment : f->Alignment) & Qt::AlignHorizontal_Mask;
    if (!Alignment)
        Alignment = Qt::AlignHCenter;
    FontColor = c.FontColor.isValid() ? c.FontColor : grid_.palette().text().color();
    raise();
    update();
}

bool TFInplaceCkBox::FieldCanModify() const
{
    // The question every in-place editor of the grid asks.
    return field_ && grid_.GridModel().Editable(column_);
}

void TFInplaceCkBox::WriteValue()
{
    // Only a value changed here: after a move the box must not carry the
    // former record's value into the new one.
    if (!field_ || !changed_)
        return;
    db::TDataSet& ds = field_->DataSet();
    if (!FieldCanModify() || field_->Value() == current_) {
        changed_ = false;
        return;
    }
    // A dataset already in edit or insert keeps its state; only browsing needs Edit before the
    // field can be set.
    if (ds.State() == db::TDataSetState::dsBrowse)
        ds.Edit();
    field_->SetValue(current_);
    changed_ = false;
}

// Writing may throw, so the unbinding sits in a destructor: the box is released and both flags are
// cleared whether or not WriteValue succeeds.
void TFInplaceCkBox::Deactivate()
{
    if (Active() != grid_.checkBoxActive_)
        GridAssert(QStringLiteral("Nesoulad priznaku v TFInplaceCkBox"));
    // The grid keeps the focus: hiding a focused box would pass it on to the
    // next control of the window.
    const bool focused = hasFocus() || (window() && window()->focusWidget() == this);
    struct TUnbind {
        TFInplaceCkBox& box;
        bool focused;
        ~TUnbind()
        {
            // The binding is cleared before the focus moves, because setFocus can run focus
            // handlers at once and they must find the box already unbound.
            box.field_ = nullptr;
            box.column_ = -1;
            box.selectedLook_ = false;
            box.changed_ = false;
            box.grid_.checkBoxActive_ = false;
            // The grid takes the focus back without binding the box again.
            box.grid_.boxDeactivating_ = true;
            if (focused)
                box.grid_.setFocus(Qt::OtherFocusReason);
            box.hide();
            box.lower();
            box.grid_.boxDeactivating_ = false;
        }
    } unbind{*this, focused};
    WriteValue();
}

void TFInplaceCkBox::Drop()
{
    // With changed_ cleared first, the WriteValue inside Deactivate returns at once and the old
    // value cannot reach the record now current.
    changed_ = false;
    Deactivate();
}

void TFInplaceCkBox::Resync()
{
    if (!field_)
        return;
    if (field_->DataSet().State() == db::TDataSetState::dsBrowse)
        changed_ = false; // cancelled or saved
    if (!changed_)
        current_ = field_->Value();
    update();
}

void TFInplaceCkBox::StartEdit()
{
    if (!field_)
        return;
    db::TDataSet& ds = field_->DataSet();
    if (FieldCanModify() && ds.State() == db::TDataSetState::dsBrowse)
        ds.Edit();
    update();
}

bool TFInplaceCkBox::Checked() const
{
    return !current_.isNull() && current_.toBool();
}

// A null value counts as different from both states: SetChecked(false) on null stores a real
// false, although Checked() was already false.
void TFInplaceCkBox::SetChecked(bool v)
{
    if (!FieldCanModify())
        return;
    if (!current_.isNull() && current_.toBool() == v)
        return;
    // The new value and its flag are set before the dataset goes into edit, so a Resync in the
    // edit state keeps them instead of reading the field again.
    current_ = v;
    changed_ = true;
    update();
    if (!field_->DataSet().Modified())
        StartEdit();
}

void TFInplaceCkBox::SetSelectedLook(bool v)
{
    if (selectedLook_ == v)
        return;
    selectedLook_ = v;
    update();
}

void TFInplaceCkBox::ReloadValue(bool copied)
{
    if (!field_)
        return;
    current_ = field_->Value();
    changed_ = false;
    update();
    if (copied) {
        // Deactivate resets column_ to -1, so the number is saved first: from column 3 the grid
        // goes to 4, not to 0.
        const int col = column_;
        Deactivate();
        FocusGrid();
        grid_.GoToColumn(col + 1);
    }
}

void TFInplaceCkBox::FocusGrid()
{
    // As the classic grid painted its focused cell: on a Boolean column the
    // box is bound again at once.
    grid_.setFocus(Qt::OtherFocusReason);
    // When the grid already has the focus, setFocus raises no focus event, so the box has to be
    // bound explicitly.
    grid_.ShowCheckBox();
}

void TFInplaceCkBox::ToGrid(const TKeyStroke& key)
{
    // The grid's handler is called directly and the event stays ours to delete, unlike one passed
    // to postEvent, which Qt deletes.
    std::unique_ptr<QKeyEvent> e(NewKeyEvent(key.Key, key.Shift));
    RunIgnoringErrors([&] { grid_.keyPressEvent(e.get()); });
}

// --- painting ----------------------------------------------------------------------------------

void TFInplaceCkBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = grid_.palette();
    p.fillRect(rect(), selectedLook_ ? pal.highlight() : pal.base());
    const QColor glyphColor = selectedLook_ ? pal.highlightedText().color()
                                            : (FontColor.isValid() ? FontColor : pal.text().color());
    const QPixmap glyph = CheckGlyph(Checked(), glyphColor);
    p.drawPixmap(CheckGlyphLeft(Alignment, width()), (height() - glyph.height()) / 2, glyph);
    p.setPen(QPen(glyphColor, 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past its rectangle on the right and bottom, hence the
    // -1 to keep it inside the box.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- keys and the mouse ------------------------------------------------------------------------

void TFInplaceCkBox::keyPressEvent(QKeyEvent* event)
{
    TKeyStroke k = KeyStrokeOf(*event);
    bool consumed = false;
    RunKeyAction([&] { consumed = BoxKey(k); });
    // Accepted whatever BoxKey returns; otherwise Qt would offer the key to the parent widgets and
    // the grid could handle it a second time.
    event->accept();
    (void)consumed;
}

bool TFInplaceCkBox::BoxKey(TKeyStroke& k)
{
    // Letters, Space and the plus and minus keys act only without modifiers or with Shift; Ctrl+A,
    // for example, leaves the switch and goes to the grid.
    const bool plain = k.Shift == 0 || k.Shift == ssShift;
    auto editAnd = [&](std::function<void()> f) {
        SetSelectedLook(false);
        f();
        return true;
    };
    switch (k.Key) {
    case VK_SPACE:
        if (plain)
            return editAnd([&] { SetChecked(!Checked()); });
        break;
    case 'A':
    case 'T':
    case 'Y':
    case VK_ADD:
        if (plain)
            return editAnd([&] { SetChecked(true); });
        break;
    case 'F':
    case 'N':
    case VK_SUBTRACT:
        if (plain)
            return editAnd([&] { SetChecked(false); });
        break;
    // The value is written before anything else. Ctrl+Return flushes at once, while plain Return
    // is posted, so the grid handles it after this key event has finished; Shift is the only
    // modifier passed on.
    case VK_RETURN: {
        Deactivate();
        FocusGrid();
        if (k.HasCtrl())
            RunIgnoringErrors([&] { TKeyActions::Flush(grid_); });
        else
            QCoreApplication::postEvent(&grid_, NewKeyEvent(VK_RETURN, k.Shift & ssShift));
        return true;
    }
    // Escape works in two steps. After Space turned false into true, the first one shows false
    // again and returns to the selected look; the next one cancels the dataset's edit.
    case VK_ESCAPE:
        if (!selectedLook_) {
            current_ = activation_;
            changed_ = false;
            SetSelectedLook(true);
            update();
            return true;
        }
        if (field_) {
            db::TDataSet& ds = field_->DataSet();
            changed_ = false;
            ds.Cancel();
            // Cancel can notify the grid, which may unbind the box, so field_ is tested again here
            // and Active() below.
            if (field_)
                current_ = field_->Value();
        }
        if (Active())
            Deactivate();
        FocusGrid();
        return true;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        Deactivate();
        ToGrid(k);
        FocusGrid();
        return true;
    // In the editing look the value is written and a record is inserted, or appended with Ctrl. In
    // the selected look Ctrl appends, while Insert alone just switches to the editing look.
    case VK_INSERT: {
        // A read-only grid inserts no record from the keyboard.
        if (grid_.KeyReadOnly())
            return true;
        db::TDataSet* ds = TKeyActions::DataSetOf(grid_);
        if (!selectedLook_) {
            Deactivate();
            if (ds) {
                if (k.HasCtrl())
                    ds->Append();
                else
                    ds->Insert();
            }
            grid_.GoToColumn(0);
            FocusGrid();
            return true;
        }
        if (k.HasCtrl()) {
            SetSelectedLook(false);
            activation_ = false;
            current_ = false;
            changed_ = false;
            if (ds)
                ds->Append();
            grid_.GoToColumn(0);
            FocusGrid();
            return true;
        }
        SetSelectedLook(false);
        return true;
    }
    case VK_F2:
        if (!selectedLook_)
            return false;
        if (k.HasShift() || grid_.InterfaceMode() == TInterfaceMode::imOld) {
            ToGrid(k);
            FocusGrid();
        } else {
            SetSelectedLook(false);
        }
        return true;
    // Works from the selected look only. Shift asks for the default value, and field_ is tested
    // again because that handler may unbind the box; without Shift a successful copy moves on to
    // the next column.
    case VK_F4:
        if (selectedLook_ && sys::CanDuplicateField(field_) && !grid_.KeyFieldReadOnly()) {
            if (k.HasShift()) {
                grid_.DoDefaultValue(field_);
                if (field_)
                    current_ = field_->Value();
                changed_ = false;
                update();
            } else {
                const bool copied = DuplicateFromPrevious(field_->DataSet(), field_, grid_.OnDuplicateQuery);
                ReloadValue(copied);
            }
        }
        return true;
    case VK_F8:
        Deactivate();
        ToGrid(k);
        FocusGrid();
        grid_.ShowCheckBox();
        return true;
    default:
        break;
    }
    // Every other key is the grid's.
    ToGrid(k);
    return true;
}

void TFInplaceCkBox::mousePressEvent(QMouseEvent* event)
{
    // The right button leaves the focus, the look and the value as they are.
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = grid_.PopupMenu(); menu && PopupMenuPreparer())
            PopupMenuPreparer()(*menu, this);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
    // A cell that takes no value ignores the click without a word.
    if (!FieldCanModify())
        return;
    // The first click on a selected box only enters the editing look; the next one toggles the
    // value.
    if (selectedLook_)
        SetSelectedLook(false);
    else
        RunKeyAction([&] { SetChecked(!Checked()); });
}

void TFInplaceCkBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Another window, a box or a popup is not leaving the grid, nor is the
    // focus going to the grid or its editor.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* to = QApplication::focusWidget();
    if (!to || to == &grid_ || grid_.isAncestorOf(to) || to->window() != window())
        return;
    // The focus has gone to another control of the same window, so a changed value is written now;
    // a box already unbound has nothing left to do.
    if (Active())
        RunKeyAction([&] { Deactivate(); });
}

} // namespace orbela::lib
