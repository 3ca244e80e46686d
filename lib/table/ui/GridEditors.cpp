// The grid's new records (the insert step with the duplication of the previous
// record's flagged fields and the one-shot after-insert handler, suggested
// values) and its two special editors (the in-place check box, the memo editor).
#include "lib/table/ui/FDBGrid.h"

#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/MemoEdit.h"
#include "platform/db/QuietRestore.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace orbela::lib {

// --- new records -------------------------------------------------------------------------------

void TFDBGrid::InsertStep()
{
    // The step cancels and inserts again from inside the dataset's
    // notification; that inner insert must not run it once more.
    if (insertStepRunning_ || !FieldsInfoActive())
        return;
    db::TDataSet* ds = model_->DataSet();
    if (!ds)
        return;
    struct TRunning {
        bool& flag;
        explicit TRunning(bool& f) : flag(f) { flag = true; }
        ~TRunning() { flag = false; }
    } running(insertStepRunning_);

    int target = -1;
    for (int i = 0; i < ColumnCount() && target < 0; ++i)
        if (ColumnField(i) && fieldsInfo_->GetTabelator(columns_[size_t(i)].FieldName))
            target = i;
    if (target < 0)
        target = ds->IsEmpty() ? SelectedIndex() : 0;

    duplicated_ = fieldsInfo_->AnyDupl() && DuplicateNewRecord(*ds);
    SetSelectedIndex(target);
    if (duplicated_) {
        if (afterInsertSaved_)
            GridAssert(QStringLiteral("poruseno parovani navazani na DataSet.AfterInsert"));
        savedAfterInsert_ = ds->AfterInsert;
        afterInsertSaved_ = true;
        ds->AfterInsert = [this](db::TDataSet& d) { OneShotAfterInsert(d); };
    }
}

bool TFDBGrid::DuplicateNewRecord(db::TDataSet& ds)
{
    // Tag 100 keeps a TFTable's append mode through the cancel below; the
    // controls hear nothing of the cancel and the insert made again.
    struct TGuard {
        db::TDataSet& ds;
        explicit TGuard(db::TDataSet& d) : ds(d)
        {
            ds.Tag = 100;
            ds.DisableControls();
        }
        ~TGuard()
        {
            ds.Tag = 0;
            db::EnableControlsQuietly(ds);
        }
    } guard(ds);
    copiedFields_.clear();
    if (ds.State() != db::TDataSetState::dsInsert)
        GridAssert(QStringLiteral("Navrzeno pro Duplikaci v operaci Insert"));
    const QVariantList fresh = RecordToVarArray(ds);
    const bool append = ds.Eof();
    ds.Cancel();
    const bool previous = append ? !ds.IsEmpty() : ds.MoveBy(-1) != 0;
    if (!previous) {
        // Nothing stands before the new record: it is made again, nothing copied.
        append ? ds.Append() : ds.Insert();
        return false;
    }
    const QVariantList before = RecordToVarArray(ds);
    if (append) {
        ds.Append();
    } else {
        ds.Next();
        ds.Insert();
    }
    const int n = std::min<int>(ds.FieldCount(), int(std::min(fresh.size(), before.size())));
    for (int i = 0; i < n; ++i) {
        db::TField& f = ds.Fields(i);
        if (f.CanModify() && !fresh[i].isNull())
            f.SetValue(fresh[i]);
    }
    for (int i = 0; i < n; ++i) {
        db::TField& f = ds.Fields(i);
        if (f.CanModify() && fieldsInfo_->GetDuplikace(f.FieldName()) && !before[i].isNull()) {
            f.SetValue(before[i]);
            copiedFields_.push_back(i);
        }
    }
    return !copiedFields_.empty();
}

void TFDBGrid::OneShotAfterInsert(db::TDataSet& ds)
{
    if (&ds != model_->DataSet())
        GridAssert(QStringLiteral("spatne navazani"));
    if (!duplicated_)
        GridAssert(QStringLiteral("Nema vyznam provadet jestlize neprobehla Duplikace pri Insert"));
    // The slot gets its handler back before anything runs: this lambda is
    // the slot's own target, and nothing of it is touched afterwards.
    db::TDataSetNotifyEvent saved = std::move(savedAfterInsert_);
    savedAfterInsert_ = nullptr;
    afterInsertSaved_ = false;
    ds.AfterInsert = saved;
    struct TDone {
        bool& duplicated;
        ~TDone() { duplicated = false; }
    } done{duplicated_};
    if (saved)
        saved(ds);
    // The copy counts as a change of the record: the selected field is read,
    // cleared and assigned again, so its change handling runs. A field that
    // cannot take a value (read-only, calculated, lookup) is replaced by the
    // first field that received a copied value.
    db::TField* f = SelectedField();
    if ((!f || !f->CanModify()) && !copiedFields_.empty() && copiedFields_.front() < ds.FieldCount())
        f = &ds.Fields(copiedFields_.front());
    if (!f || !f->CanModify())
        return;
    ds.DisableControls();
    try {
        const QVariant v = f->Value();
        f->Clear();
        f->SetValue(v);
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

void TFDBGrid::SuggestValue()
{
    db::TDataSource* src = DataSource();
    if (!src || src->State() != db::TDataSetState::dsInsert)
        return;
    db::TField* f = SelectedField();
    if (f && f->IsNull())
        DoDefaultValue(f);
}

void TFDBGrid::DoDefaultValue(db::TField* field)
{
    if (!OnDefaultValue || !field)
        return;
    db::TDataSet& ds = field->DataSet();
    if (ds.State() != db::TDataSetState::dsInsert)
        ds.Edit();
    OnDefaultValue(ds, *field);
}

void TFDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    RunGuarded([&] {
        SuggestValue();
        if (!boxDeactivating_ && IsBooleanColumn(SelectedIndex()))
            ShowCheckBox();
    });
}

void TFDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!clicking_)
        ShowCurrentCell();
    // The view following the dataset's record, and the default cell Qt picks
    // after the rows were read anew, are no column entry (the row's own
    // handling follows in ActiveRowChanged).
    if (rowFollowing_ || !previous.isValid() || !current.isValid())
        return;
    selectedCol_ = current.column();
    if (current.column() == previous.column())
        return;
    // Leaving a column deactivates the box; entering one asks for its
    // suggested value and, on a Boolean column with the focus, binds the box.
    RunGuarded([&] {
        if (checkBoxActive_ && checkBox_->Column() != current.column())
            DeactivateCheckBox();
        if (GridHasFocus() && IsBooleanColumn(current.column()))
            ShowCheckBox();
        SuggestValue();
    });
}

// --- the in-place check box ----------------------------------------------------------------------

bool TFDBGrid::IsBooleanColumn(int dataCol) const
{
    db::TField* f = ColumnField(dataCol);
    return f && f->DataType() == db::TFieldType::ftBoolean;
}

bool TFDBGrid::GridHasFocus() const
{
    QWidget* w = window();
    QWidget* fw = w ? w->focusWidget() : nullptr;
    return fw && (fw == this || isAncestorOf(fw));
}

void TFDBGrid::BooleanColumnEntered()
{
    ShowCheckBox();
}

void TFDBGrid::ShowCheckBox()
{
    if (boxDeactivating_)
        return;
    const int col = SelectedIndex();
    if (!model_->Active() || model_->ActiveRow() < 0 || !IsBooleanColumn(col)) {
        DeactivateCheckBox();
        return;
    }
    if (checkBoxActive_ && checkBox_->Column() != col)
        DeactivateCheckBox();
    if (!checkBoxActive_) {
        checkBox_->Activate(col);
        checkBoxActive_ = true;
    }
    PlaceCheckBox();
}

void TFDBGrid::HideCheckBox()
{
    checkBox_->hide();
}

void TFDBGrid::PlaceCheckBox()
{
    if (!checkBoxActive_)
        return;
    const QModelIndex i = model_->index(model_->ActiveRow(), checkBox_->Column());
    const QRect r = visualRect(i);
    if (!i.isValid() || r.isEmpty() || !viewport()->rect().intersects(r)) {
        checkBox_->hide();
        return;
    }
    const bool focus = GridHasFocus();
    checkBox_->setGeometry(r);
    checkBox_->show();
    checkBox_->raise();
    if (focus)
        checkBox_->setFocus(Qt::OtherFocusReason);
}

void TFDBGrid::DeactivateCheckBox()
{
    if (checkBoxActive_ || checkBox_->Active())
        checkBox_->Deactivate();
}

// --- the memo editor ---------------------------------------------------------------------------

void TFDBGrid::OpenMemoEditor(bool selectAll, bool caretAtStart, const QString& typed)
{
    db::TField* f = SelectedField();
    const QModelIndex i = currentIndex();
    if (!f || !i.isValid())
        return;
    ShowCurrentCell();
    memoRow_ = i.row();
    memoCol_ = i.column();
    // A cell that takes no value shows its text only: nothing typed enters it.
    const bool editable = model_->Editable(i.column());
    QString text = f->AsString();
    const QRect cell = visualRect(i);
    const QRect global(viewport()->mapToGlobal(cell.topLeft()), cell.size());
    QScreen* sc = QGuiApplication::screenAt(global.center());
    if (!sc)
        sc = screen();
    const QRect place = PlaceMemoEditor(global, sc ? sc->geometry() : QRect(0, 0, 1024, 768), MemoEditWidth, MemoEditHeight);
    struct TRepaint {
        TFDBGrid& grid;
        ~TRepaint() { grid.viewport()->update(); }
    } repaint{*this};
    if (RunMemoEditor(text, editable ? typed : QString(), place, selectAll, caretAtStart, !editable) && editable) {
        db::TDataSet& ds = f->DataSet();
        ds.Edit();
        f->SetAsString(text);
    }
}

bool TFDBGrid::RunMemoEditor(QString& text, const QString& typed, const QRect& rect, bool selectAll, bool caretAtStart,
                             bool readOnly)
{
    if (!memoEdit_)
        memoEdit_ = new TMemoEdit(this);
    memoEdit_->hide();
    memoEdit_->setGeometry(rect);
    memoEdit_->LoadText(text, typed, selectAll, caretAtStart);
    memoEdit_->Editor()->setReadOnly(readOnly);
    const int result = ui::RunModal(*memoEdit_);
    // The user may have resized it: the next opening takes that size.
    MemoEditWidth = memoEdit_->width();
    MemoEditHeight = memoEdit_->height();
    if (result != QDialog::Accepted || !memoEdit_->Modified())
        return false;
    text = memoEdit_->EditedText();
    return true;
}

} // namespace orbela::lib
