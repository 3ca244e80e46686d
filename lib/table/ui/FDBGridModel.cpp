#include "lib/table/ui/FDBGridModel.h"

#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/ErrorGuard.h"

#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <iterator>

namespace orbela::lib {

class TFDBGridModel::TLink : public db::TDataLink {
public:
    explicit TLink(TFDBGridModel& m) : m_(m) {}

protected:
    void ActiveChanged() override { m_.LinkActiveChanged(); }
    void DataSetChanged() override { m_.LinkDataSetChanged(); }
    void DataSetScrolled(int distance) override { m_.LinkScrolled(distance); }
    void RecordChanged(db::TField*) override { m_.LinkRecordChanged(); }
    void EditingChanged() override { m_.LinkEditingChanged(); }
    // Before every post and move: an open editor's text goes into its field
    // first, so no typed text is lost or lands in another record.
    void UpdateData() override { emit m_.UpdateDataRequested(); }
    void LayoutChanged() override { m_.LinkDataSetChanged(); }

private:
    TFDBGridModel& m_;
};

TFDBGridModel::TFDBGridModel(TFDBGrid& grid)
    : grid_(grid), link_(std::make_unique<TLink>(*this)), capacity_(db::TTable::kFirstScreenRows)
{
}

TFDBGridModel::~TFDBGridModel()
{
    link_->SetDataSource(nullptr);
}

db::TDataSource* TFDBGridModel::DataSource() const
{
    return link_->DataSource();
}

void TFDBGridModel::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
}

db::TDataSet* TFDBGridModel::DataSet() const
{
    return link_->Active() ? link_->DataSet() : nullptr;
}

bool TFDBGridModel::Active() const
{
    return link_->Active();
}

void TFDBGridModel::SetCapacity(int rows)
{
    rows = std::max(1, rows);
    if (rows == capacity_)
        return;
    capacity_ = rows;
    if (pending_) {
        pendingRow_ = std::min(pendingRow_, capacity_ - 1);
        return;
    }
    if (!Active() || DataSet()->ControlsDisabled())
        return;
    if (!ResizeWindow() && !newRow_)
        Fill(active_);
}

qint64 TFDBGridModel::RowRid(int r) const
{
    Settle();
    return r >= 0 && r < int(rows_.size()) ? rows_[size_t(r)].Rid : 0;
}

void TFDBGridModel::WithRowOf(int r, const std::function<void()>& read) const
{
    Settle();
    db::TDataSet* ds = DataSet();
    if (!ds || r < 0 || r >= int(rows_.size()))
        return;
    const auto state = ds->State();
    const bool editing = state == db::TDataSetState::dsEdit || state == db::TDataSetState::dsInsert;
    if (r == active_ && editing && !ds->ControlsDisabled()) {
        read(); // the record being edited is the dataset's own
        return;
    }
    // The window reads its rows ahead without their calculated fields: a row
    // gets them when first shown or asked for, and keeps them.
    if (rows_[size_t(r)].CalcPending)
        const_cast<TFDBGridModel*>(this)->CalculateRow(r);
    if (r < int(rows_.size()))
        ds->WithRow(rows_[size_t(r)], read, false);
}

void TFDBGridModel::CalculateRow(int r)
{
    // Computed on a copy: the handlers may run a nested loop in which the
    // window changes (a resize, a move, a reading anew). The result goes back
    // only while the window holds the rows it held.
    const quint64 rows = rowsChanged_;
    const db::TRow original = rows_[size_t(r)];
    db::TRow row;
    std::exception_ptr failure;
    try {
        row = DataSet()->CalculatePending(original);
    } catch (...) {
        // The row shows what it holds, and is not read again at every paint:
        // the window's next reading tries again.
        failure = std::current_exception();
        row = original;
        row.CalcPending = false;
    }
    if (rows == rowsChanged_ && r < int(rows_.size()) && rows_[size_t(r)].Rid == row.Rid)
        rows_[size_t(r)] = std::move(row);
    if (failure)
        ReportLater(failure);
}

void TFDBGridModel::ReportLater(std::exception_ptr failure)
{
    // Painting is no place for a box: the error is told once the paint is
    // over, through the program's guard, and only once for the rows that
    // failed meanwhile.
    if (reportPending_)
        return;
    reportPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            reportPending_ = false;
            ui::ReportError(failure);
        },
        Qt::QueuedConnection);
}

void TFDBGridModel::Reload()
{
    if (Active())
        Fill(WantedRow() < 0 ? 0 : WantedRow());
    else
        SetRows({}, -1, false);
}

void TFDBGridModel::Settle() const
{
    // Not from the views' answers to a reset: a reset within a reset; nor
    // while a hold lasts.
    if (!pending_ || resetting_ > 0 || holds_ > 0)
        return;
    db::TDataSet* ds = DataSet();
    // Within DisableControls the dataset may stand anywhere: its EnableControls
    // reads the window.
    if (ds && ds->ControlsDisabled())
        return;
    auto* self = const_cast<TFDBGridModel*>(this);
    self->pending_ = false;
    if (!ds)
        return;
    // Called from Qt's handlers too: an error of the reading shows its message.
    RunGuarded([&] {
        if (ds->State() != db::TDataSetState::dsInsert)
            self->FillAround(ds->CurrentRecord(), pendingRow_, ds->IsEmpty());
        else if (!ds->Eof()) // entering insert: the window stands around the record inserted at
            self->FillAround(ds->RecordBeforeInsert(), pendingRow_, false);
        // (an append places its rows from the end by itself)
    });
}

void TFDBGridModel::ColumnsChanged()
{
    const TResetting resetting(*this);
    beginResetModel();
    endResetModel();
    emit ActiveRowChanged(active_);
}

// --- following the dataset ---------------------------------------------------------------

void TFDBGridModel::LinkActiveChanged()
{
    pending_ = false;
    if (Active()) {
        grid_.DataSourceActivated();
        if (DataSet()->State() == db::TDataSetState::dsInsert)
            PlaceNewRow();
        else
            Fill(0);
    } else {
        SetRows({}, -1, false);
    }
    emit StateChanged();
}

void TFDBGridModel::LinkDataSetChanged()
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    if (ds->State() == db::TDataSetState::dsInsert) {
        Settle();
        // The new row stands already (placed when the state changed); its
        // values may have changed.
        if (!newRow_)
            PlaceNewRow();
        else if (active_ >= 0)
            emit dataChanged(index(active_, 0), index(active_, columnCount() - 1));
        return;
    }
    try {
        if (ds->Bof() && !ds->Eof())
            Fill(0);
        else if (ds->Eof() && !ds->Bof())
            Fill(capacity_ - 1);
        else
            Fill(WantedRow() < 0 ? 0 : WantedRow());
    } catch (...) {
        // The records cannot be read now (a file gone or damaged): the window
        // keeps what it showed, but never a new record given up meanwhile.
        DropNewRow();
        throw;
    }
}

void TFDBGridModel::DropNewRow()
{
    if (!newRow_)
        return;
    newRow_ = false;
    if (active_ < 0 || active_ >= int(rows_.size()))
        return;
    beginRemoveRows({}, active_, active_);
    rows_.erase(rows_.begin() + active_);
    ++rowsChanged_;
    // The dataset stands on a record again: the one inserted at, or the last
    // one after an append.
    db::TDataSet* ds = DataSet();
    const auto current = ds ? std::find_if(rows_.begin(), rows_.end(),
                                           [&](const db::TRow& r) { return r.Rid == ds->CurrentRid(); })
                            : rows_.end();
    active_ = current != rows_.end() ? int(current - rows_.begin()) : std::min(active_, int(rows_.size()) - 1);
    endRemoveRows();
    emit ActiveRowChanged(active_);
}

void TFDBGridModel::LinkScrolled(int distance)
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    if (pending_) {
        // The current record moves on the screen as it would in the window.
        pendingRow_ = std::clamp(pendingRow_ + distance, 0, capacity_ - 1);
        if (!grid_.isVisible())
            return;
        Settle();
        return;
    }
    const int target = active_ + distance;
    if (!newRow_ && active_ >= 0 && target >= 0 && target < int(rows_.size()) &&
        rows_[size_t(target)].Rid == ds->CurrentRid()) {
        const int old = active_;
        active_ = target;
        rows_[size_t(target)] = ds->CurrentRecord();
        ++rowsChanged_;
        emit dataChanged(index(old, 0), index(old, columnCount() - 1));
        emit dataChanged(index(target, 0), index(target, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, std::min(old, target), std::max(old, target));
        emit ActiveRowChanged(active_);
        return;
    }
    if (!ShiftWindow(distance))
        Fill(distance > 0 ? capacity_ - 1 : 0);
}

void TFDBGridModel::LinkRecordChanged()
{
    if (pending_)
        return; // no row is shown yet
    if (active_ >= 0 && active_ < int(rows_.size())) {
        emit dataChanged(index(active_, 0), index(active_, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, active_, active_);
    }
}

void TFDBGridModel::LinkEditingChanged()
{
    Settle(); // an edit or insert starts on the window as it stands
    db::TDataSet* ds = DataSet();
    if (ds && ds->State() == db::TDataSetState::dsInsert && !newRow_)
        PlaceNewRow();
    if (active_ >= 0 && active_ < int(rows_.size()))
        emit headerDataChanged(Qt::Vertical, active_, active_);
    emit StateChanged();
}

void TFDBGridModel::PlaceNewRow()
{
    db::TDataSet* ds = DataSet();
    stamp_ = ReadStamp();
    std::vector<db::TRow> rows;
    int active = 0;
    if (ds->Eof()) {
        // An append: the last records above the new one at the bottom.
        std::vector<db::TRow> last = ds->ReadRows(nullptr, false, capacity_ - 1, false);
        rows.assign(last.rbegin(), last.rend());
        active = int(rows.size());
        rows.push_back(ds->CurrentRecord());
    } else {
        // An insert: the new record before the one it was inserted at.
        active = std::clamp(active_, 0, int(rows_.size()));
        rows.assign(rows_.begin(), rows_.begin() + active);
        rows.push_back(ds->CurrentRecord());
        for (size_t i = size_t(active); i < rows_.size() && int(rows.size()) < capacity_; ++i)
            rows.push_back(rows_[i]);
    }
    SetRows(std::move(rows), active, true);
}

void TFDBGridModel::Fill(int screenRow)
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    if (!grid_.isVisible() && ds->State() == db::TDataSetState::dsBrowse) {
        pending_ = true;
        pendingRow_ = std::clamp(screenRow, 0, capacity_ - 1);
        return;
    }
    pending_ = false;
    FillAround(ds->CurrentRecord(), screenRow, ds->IsEmpty());
}

void TFDBGridModel::FillAround(const db::TRow& anchor, int screenRow, bool empty)
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    ++fills_;
    stamp_ = ReadStamp();
    if (empty) {
        SetRows({}, -1, false);
        return;
    }
    const db::TRow cur = anchor;
    const int want = std::clamp(screenRow, 0, capacity_ - 1);
    std::vector<db::TRow> before = ds->ReadRows(&cur, false, want, false);
    std::vector<db::TRow> after = ds->ReadRows(&cur, true, capacity_ - 1 - int(before.size()), false);
    const int room = capacity_ - 1 - int(before.size()) - int(after.size());
    if (room > 0 && int(before.size()) == want) {
        // Near the end: more rows above fill the window.
        std::vector<db::TRow> more = ds->ReadRows(before.empty() ? &cur : &before.back(), false, room, false);
        for (auto& r : more)
            before.push_back(std::move(r));
    }
    std::vector<db::TRow> rows;
    rows.reserve(before.size() + 1 + after.size());
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        rows.push_back(std::move(*it));
    const int active = int(rows.size());
    rows.push_back(cur);
    for (auto& r : after)
        rows.push_back(std::move(r));
    SetRows(std::move(rows), active, false);
}

void TFDBGridModel::SetRows(std::vector<db::TRow> rows, int active, bool newRow)
{
    const TResetting resetting(*this);
    beginResetModel();
    rows_ = std::move(rows);
    rows_.shrink_to_fit();
    ++rowsChanged_;
    active_ = rows_.empty() ? -1 : active;
    newRow_ = newRow && active_ >= 0;
    endResetModel();
    emit ActiveRowChanged(active_);
}

// --- moving the window without reading it anew ---------------------------------------------

TFDBGridModel::TStamp TFDBGridModel::ReadStamp() const
{
    auto* table = dynamic_cast<db::TTable*>(DataSet());
    db::TDatabase* db = table ? table->Database() : nullptr;
    if (!db)
        return {};
    TStamp s;
    s.Known = true;
    db::TSession& session = db->Session();
    s.Generation = session.Generation();
    s.Table = session.TableGeneration(db::TableKey(*db, table->TableName()));
    if (const quint64* counter = db->ChangeCounter())
        s.Shared = db::TSession::ReadChanges(counter);
    return s;
}

bool TFDBGridModel::WindowCurrent() const
{
    return stamp_.Known && ReadStamp() == stamp_;
}

void TFDBGridModel::RemoveRows(int first, int count)
{
    if (count <= 0)
        return;
    beginRemoveRows({}, first, first + count - 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    ++rowsChanged_;
    if (active_ >= first + count)
        active_ -= count;
    else if (active_ >= first) {
        active_ = -1; // the current record's row went (set again by the caller)
        newRow_ = false;
    }
    endRemoveRows();
}

void TFDBGridModel::InsertRows(int at, std::vector<db::TRow> rows)
{
    if (rows.empty())
        return;
    const int count = int(rows.size());
    beginInsertRows({}, at, at + count - 1);
    rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ++rowsChanged_;
    if (active_ >= at)
        active_ += count;
    endInsertRows();
}

bool TFDBGridModel::ShiftWindow(int distance)
{
    db::TDataSet* ds = DataSet();
    const int n = int(rows_.size());
    // A window that is not full already shows every record: a move past its
    // edge means something changed that the window does not know.
    if (!ds || newRow_ || active_ < 0 || n != capacity_ || ds->CurrentRid() == 0 || !WindowCurrent())
        return false;
    const int target = active_ + distance;
    const int incoming = distance > 0 ? target - (n - 1) : -target;
    if (incoming <= 0 || incoming >= n)
        return false; // within the window, or a whole new screen
    const db::TRow cur = ds->CurrentRecord();
    // The records between the window's edge and the current record, nearest
    // to the current record first.
    std::vector<db::TRow> between = ds->ReadRows(&cur, distance < 0, incoming - 1, false);
    if (int(between.size()) != incoming - 1)
        return false;
    const bool follow = grid_.rowFollowing_;
    grid_.rowFollowing_ = true; // the view's current cell moves with its row: no column entry
    std::vector<db::TRow> rows;
    rows.reserve(size_t(incoming));
    if (distance > 0) {
        RemoveRows(0, incoming);
        rows.assign(std::make_move_iterator(between.rbegin()), std::make_move_iterator(between.rend()));
        rows.push_back(cur);
        InsertRows(n - incoming, std::move(rows));
        active_ = n - 1;
    } else {
        RemoveRows(n - incoming, incoming);
        rows.push_back(cur);
        rows.insert(rows.end(), std::make_move_iterator(between.begin()), std::make_move_iterator(between.end()));
        InsertRows(0, std::move(rows));
        active_ = 0;
    }
    grid_.rowFollowing_ = follow;
    emit ActiveRowChanged(active_);
    return true;
}

bool TFDBGridModel::ResizeWindow()
{
    db::TDataSet* ds = DataSet();
    const int n = int(rows_.size());
    if (!ds || n == 0 || active_ < 0 || !WindowCurrent())
        return false;
    const bool follow = grid_.rowFollowing_;
    grid_.rowFollowing_ = true;
    if (n > capacity_) {
        // Rows below the current one go first, then rows above it.
        const int below = std::min(n - capacity_, n - 1 - active_);
        RemoveRows(n - below, below);
        RemoveRows(0, int(rows_.size()) - capacity_);
    } else {
        // The rows after the window's last record, then before its first. The
        // new record reads nothing: its neighbour in the window stands in for it.
        auto anchor = [&](int r, int step) -> const db::TRow* {
            if (IsNewRow(r))
                r += step;
            return r >= 0 && r < int(rows_.size()) && !IsNewRow(r) ? &rows_[size_t(r)] : nullptr;
        };
        int room = capacity_ - n;
        if (const db::TRow* last = anchor(n - 1, -1)) {
            std::vector<db::TRow> after = ds->ReadRows(last, true, room, false);
            room -= int(after.size());
            InsertRows(n, std::move(after));
        }
        if (room > 0)
            if (const db::TRow* first = anchor(0, 1)) {
                std::vector<db::TRow> before = ds->ReadRows(first, false, room, false);
                std::reverse(before.begin(), before.end());
                InsertRows(0, std::move(before));
            }
    }
    grid_.rowFollowing_ = follow;
    emit ActiveRowChanged(active_);
    return true;
}

// --- the model's interface -----------------------------------------------------------------

int TFDBGridModel::rowCount(const QModelIndex& parent) const
{
    Settle();
    return parent.isValid() ? 0 : int(rows_.size());
}

int TFDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant TFDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    Settle();
    db::TField* f = grid_.ColumnField(index.column());
    if (!f)
        return {};
    QVariant v;
    try {
        WithRowOf(index.row(), [&] { v = role == Qt::DisplayRole ? f->DisplayText() : f->Text(); });
    } catch (...) {
        return {};
    }
    return v;
}

QVariant TFDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return grid_.ColumnTitle(section);
    return QString(); // the indicator shows no numbers
}

Qt::ItemFlags TFDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TFDBGridModel::Editable(int dataCol) const
{
    db::TField* field = grid_.ColumnField(dataCol);
    if (!field)
        return false;
    const TColumn& column = grid_.Columns()[size_t(dataCol)];
    const bool lookup = field->FieldKind() == db::TFieldKind::fkLookup;
    return (grid_.Options() & dgEditing) && !grid_.ReadOnly && !column.ReadOnly && !link_->ReadOnly &&
           (field->CanModify() || (lookup && field->DataSet().CanModify() && !field->ReadOnly));
}

bool TFDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Settle();
    if (role != Qt::EditRole || index.row() != active_)
        return false;
    bool ok = false;
    RunGuarded([&] {
        grid_.WriteEditorText();
        ok = true;
    });
    (void)value;
    if (!ok)
        grid_.editorRefused_ = true;
    return ok;
}

} // namespace orbela::lib
