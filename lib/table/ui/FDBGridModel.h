#pragma once
// The model behind TFDBGrid: a window of the rows around the dataset's current
// record, read from the cursor's pages as the classic data grid kept its
// record buffers. It holds as many rows as the view shows; the first screen,
// Last, a post and a move by rows or pages read only the rows around the
// current record, never the whole table, and the window's size stays bounded
// however far the user pages.
//
// The dataset leads: the model follows its notifications (a scroll moves the
// current row within the window, or shifts the window by the rows it moved
// past its edge; a data change reads it anew keeping the current record on its
// screen row, at the top after First and at the bottom after Last). A new
// record stands before the record it was inserted at, or at the end after an
// append.
//
// Shifting keeps the rows already read and reads only the rows coming in (a
// move by one row reads nothing: the new row is the current record), and
// tells the view by removed and inserted rows, so an open editor, the
// selection and the view's state survive; a change of the window's size
// (the grid resized) takes or drops rows at the edges the same way. Both read
// the window anew instead when anything may have written the table since its
// rows were read (this connection, another dataset, another process).
//
// While the grid is hidden (its window not shown yet, a tab page not shown),
// reading the window waits: the dataset's changes and moves only note where
// the current record would stand, and the rows are read once when the grid is
// shown or when anything asks for them.
//
// Another row than the current one is read inside the dataset's WithRow, with
// the calculated and lookup values read when the row came into the window, so
// painting never touches the files.

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::lib {

class TFDBGrid;

class TFDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFDBGridModel(TFDBGrid& grid);
    ~TFDBGridModel() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    // The dataset while the link is active, else none.
    db::TDataSet* DataSet() const;
    bool Active() const;

    // How many rows the window holds (the rows the view shows at once).
    int Capacity() const { return capacity_; }
    void SetCapacity(int rows);
    // The current record's row (-1 when there is none).
    int ActiveRow() const
    {
        Settle();
        return active_;
    }
    // The bookmark of row r (0 for a new record).
    qint64 RowRid(int r) const;
    bool IsNewRow(int r) const
    {
        Settle();
        return r >= 0 && r == active_ && newRow_;
    }
    // Runs read with the dataset standing on row r: the current record itself
    // while it is being edited, else the row as the window holds it.
    void WithRowOf(int r, const std::function<void()>& read) const;
    // Reads the window anew around the current record (columns changed).
    void Reload();
    // Reads the window when its reading waits (the grid was hidden).
    void Settle() const;
    // While one is held the rows wait to be read: a grid being laid out for
    // its first showing reads them once its size is settled.
    class TSettleHold {
    public:
        explicit TSettleHold(TFDBGridModel& m) : m_(m) { ++m_.holds_; }
        ~TSettleHold() { --m_.holds_; }
        TSettleHold(const TSettleHold&) = delete;
        TSettleHold& operator=(const TSettleHold&) = delete;

    private:
        TFDBGridModel& m_;
    };
    // How many times the window was read anew around the current record.
    int Fills() const { return fills_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Whether a data column's cells take a value from the user: the grid's
    // options have editing, neither the grid, the column nor the link is
    // read-only, and the field can be modified. Every in-place editor asks it
    // (the text and lookup editors through the flags).
    bool Editable(int dataCol) const;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // For the columns of the grid: the layout changed.
    void ColumnsChanged();

signals:
    // The current record's row after a move or a new window.
    void ActiveRowChanged(int row);
    // The dataset asked the controls to write their values (before a post or a move).
    void UpdateDataRequested();
    // The dataset's state changed (browse, edit, insert; or inactive).
    void StateChanged();

private:
    class TLink;
    friend class TLink;
    void LinkActiveChanged();
    void LinkDataSetChanged();
    void LinkScrolled(int distance);
    void LinkRecordChanged();
    void LinkEditingChanged();
    // Reads the window anew with the current record on the screen row, or
    // notes it while the grid is hidden.
    void Fill(int screenRow);
    // Reads the window with the row anchor (the current record) on the screen
    // row; no rows when the dataset is empty.
    void FillAround(const db::TRow& anchor, int screenRow, bool empty);
    // The screen row of the current record, also while the reading waits.
    int WantedRow() const { return pending_ ? pendingRow_ : active_; }
    void PlaceNewRow();
    // Takes away the row of a new record the dataset gave up, leaving the
    // rows around it.
    void DropNewRow();
    void SetRows(std::vector<db::TRow> rows, int active, bool newRow);
    // The window moved past its edge by distance (the dataset's own count);
    // false when it must be read anew.
    bool ShiftWindow(int distance);
    // The window takes or drops rows for the capacity; false when it must be
    // read anew.
    bool ResizeWindow();
    void RemoveRows(int first, int count);
    void InsertRows(int at, std::vector<db::TRow> rows);
    // Computes the calculated fields of row r read without them. A failure
    // is told once after the paint, and the row is not tried again until the
    // window is read anew.
    void CalculateRow(int r);
    void ReportLater(std::exception_ptr failure);

    // What has written the table: the session's stamps of this connection's
    // writes and the file's shared commit counter. Known only for a table.
    struct TStamp {
        bool Known = false;
        quint64 Generation = 0, Table = 0, Shared = 0;
        bool operator==(const TStamp&) const = default;
    };
    TStamp ReadStamp() const;
    // Nothing may have written the table since the window's rows were read.
    bool WindowCurrent() const;

    TFDBGrid& grid_;
    std::unique_ptr<TLink> link_;
    std::vector<db::TRow> rows_;
    int active_ = -1;
    bool newRow_ = false;
    int capacity_;
    TStamp stamp_; // when the window was read
    // The window's reading waits, with the current record on pendingRow_.
    bool pending_ = false;
    int pendingRow_ = 0;
    // Within a reset of the model (the views read it anew meanwhile).
    int resetting_ = 0;
    int holds_ = 0;
    struct TResetting {
        explicit TResetting(TFDBGridModel& m) : m_(m) { ++m_.resetting_; }
        ~TResetting() { --m_.resetting_; }
        TResetting(const TResetting&) = delete;
        TResetting& operator=(const TResetting&) = delete;
        TFDBGridModel& m_;
    };
    int fills_ = 0;
    // Grows with every change of rows_ (a calculation's nested loop may make one).
    quint64 rowsChanged_ = 0;
    bool reportPending_ = false;
};

} // namespace orbela::lib
