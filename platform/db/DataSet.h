#pragma once
// TDataSet: the navigational dataset the program's rules are written against, with
// TDataSource and TDataLink for the controls bound to it.
//
// States: dsInactive, dsBrowse, dsEdit, dsInsert, dsCalc (while calculated fields
// are computed), dsFilter (while OnFilterRecord runs).
//
// Order of events (each replaceable std::function slot; an unassigned one is
// skipped):
//   Open    BeforeOpen, cursor opened, browse, AfterOpen, AfterScroll (not empty)
//   Insert  CheckBrowseMode (post when modified, else cancel), BeforeInsert,
//           BeforeScroll, (Append: onto the last record, the new record after it,
//           Eof while it stands there), new record with defaults, state insert and
//           the links told
//           (a link may cancel and insert again from that notification: this insert's
//           own steps below then run on the record made again), master-link
//           fields, OnNewRecord, Modified := false, AfterInsert, AfterScroll
//   Edit    on an empty dataset Insert; else CheckBrowseMode, BeforeEdit, record lock
//           and re-read (failures through OnEditError), edit, AfterEdit
//   Post    links write their values, BeforePost, write, browse on the posted record
//           (no scroll events), AfterPost. A savepoint opens lazily at the first
//           write or StartTransaction after BeforePost begins and is released after
//           the record's write (when no handler wrote, the record's single statement
//           needs none); a BeforePost that cancelled the record rolls the handlers'
//           writes back and AfterPost still runs; a failed write rolls back first,
//           then OnPostError (fail / abort / retry from BeforePost). Savepoints a
//           failing handler left open are rolled back with the post's.
//   Deferred questions (TSession::Ask) unwind to the outermost post or delete,
//           which asks with nothing open and runs the operation again; a question
//           raised under a transaction the program opened outside any post reaches
//           that program code as EDeferredQuestion.
//   Delete  in insert state Cancel; empty raises; else CheckBrowseMode, BeforeDelete,
//           BeforeScroll, delete, next record, AfterDelete, AfterScroll; the lazy
//           savepoint spans BeforeDelete to the delete; OnDeleteError as for post.
//   Cancel  BeforeCancel, undo, browse, back on the record, AfterCancel.
//   Scroll  CheckBrowseMode, BeforeScroll, move, AfterScroll (when it moved; First
//           and Last always).
// EAbort from a handler stops the operation silently; the dataset keeps its state.
//
// Each event runs through a protected virtual step (DoBeforeOpen … DoAfterScroll,
// DoOnNewRecord, DoOnCalcFields) that calls the slot by default. A derived dataset
// puts its standing rules into overrides of the steps, so the slots hold only the
// program's handlers, whether assigned through the derived type or a TDataSet&.
//
// Fields keep their objects over Close and Open: at Open the table's columns are
// matched with the existing data fields by name (case-insensitive), which keep
// their properties and handlers, and pointers to them stay valid. A field the
// dataset created by itself whose column is gone is dropped; a field the program
// defined with AddDataField whose column is gone fails the Open ("Pole 'X' nebylo
// nalezeno.") and stays defined.

#include "platform/db/DBError.h"
#include "platform/db/Field.h"
#include "platform/text/PlainNames.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3_value;

namespace orbela::db {

class TDataSet;
class TDataSource;
class TSession;
class EDeferredQuestion;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalc, dsFilter };
enum class TDataAction { daFail, daAbort, daRetry };
// A change of a record, as a refusal names it.
enum class TDataChange { Insert, Edit, Delete };
enum class TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// A bookmark is plain bytes (the record's decimal _rid), so it can be kept as text
// and stays valid after reopening, VACUUM and copying the folder.
using TBookmark = QByteArray;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

// Rows of one page as a cursor read them, each column in its stored form (a number,
// or UTF-8 text or bytes in one shared buffer): a column becomes a QVariant only
// when it is read, and a page costs a few allocations however many rows it has.
//
// A page may leave out columns no field has read so far. Its source learns which
// columns are read, and fetches a left-out one by the record's bookmark when it
// is read after all (then later pages carry it).
class TPackedRows {
public:
    struct TSource {
        quint64 Read = 0; // the columns read from the source's pages
        // The record's data values by bookmark; empty (or false) once the cursor
        // can no longer read (its table closed): the value reads as null.
        std::function<bool(qint64 rid, QVariantList& values)> Fetch;
    };
    explicit TPackedRows(int columns, std::shared_ptr<TSource> source = {})
        : columns_(columns), source_(std::move(source)) {}
    int Columns() const { return columns_; }
    int RowCount() const { return columns_ > 0 ? int(cells_.size() / size_t(columns_)) : 0; }
    void Reserve(int rows) { cells_.reserve(size_t(rows) * size_t(columns_)); }
    // Appending, column by column, row after row.
    void AddNull() { cells_.push_back(TCell{}); }
    void AddAbsent() { TCell c; c.Type = kAbsent; cells_.push_back(c); }
    void AddInt(qint64 v) { TCell c; c.Type = kInt; c.I = v; cells_.push_back(c); }
    void AddDouble(double v) { TCell c; c.Type = kDouble; c.D = v; cells_.push_back(c); }
    void AddText(const char* p, qsizetype n) { AddBytes(kText, p, n); }
    void AddBlob(const char* p, qsizetype n) { AddBytes(kBlob, p, n); }
    // A statement's column value (read on the statement's thread while its row is current).
    void AddValue(sqlite3_value* v);
    // The value as TStmt::Column gives it: NULL, qint64, double, QString or
    // QByteArray; rid is the bookmark of the row.
    QVariant Value(int row, int column, qint64 rid) const;

private:
    enum : quint8 { kNull, kInt, kDouble, kText, kBlob, kAbsent };
    struct TCell {
        quint8 Type = kNull;
        union { qint64 I; double D; qsizetype Offset; };
        qsizetype Length = 0;
    };
    void AddBytes(quint8 type, const char* p, qsizetype n);
    int columns_;
    std::vector<TCell> cells_;
    std::vector<char> bytes_;
    std::shared_ptr<TSource> source_;
    // The last record fetched for its left-out columns.
    mutable qint64 fetchedRid_ = 0;
    mutable QVariantList fetched_;
};

// One record of a cursor: the bookmark and the stored values of the data fields,
// followed by the values of calculated and lookup fields. The values are implicitly
// shared: handing a cached row to the current record copies nothing.
//
// A row read by a cursor may be packed: then its first Packed->Columns() values
// live in the page and Values holds only those already read (their bits in Have)
// and the calculated ones. Code of the data layer reads such a row through Value
// and At and unpacks it before changing its data values; rows handed outside the
// data layer are always unpacked.
struct TRow {
    qint64 Rid = 0;
    QVariantList Values;
    std::shared_ptr<const TPackedRows> Packed;
    int PackedRow = 0;
    quint64 Have = 0;   // packed columns already in Values
    // Read without its calculated and lookup fields (ReadRows with calculate
    // false): TDataSet::CalculatePending computes them when the row is shown.
    bool CalcPending = false;

    // Resizes only when needed (a resize of a shared list would copy it).
    void Fit(qsizetype n) { if (Values.size() != n) Values.resize(n); }
    bool IsPacked(int i) const
    {
        return Packed && i < Packed->Columns() && !(Have & (quint64(1) << i));
    }
    // The stored value of column i (invalid past the end).
    QVariant Value(int i) const
    {
        if (IsPacked(i))
            return Packed->Value(PackedRow, i, Rid);
        return i >= 0 && qsizetype(i) < Values.size() ? Values[i] : QVariant();
    }
    // The same, kept in Values; i must be below Values.size().
    const QVariant& At(int i)
    {
        if (IsPacked(i)) {
            Values[i] = Packed->Value(PackedRow, i, Rid);
            Have |= quint64(1) << i;
        }
        // Read through the const list: a row shared with the cursor's rows is not copied.
        return std::as_const(Values)[i];
    }
    // Every packed column into Values: afterwards a plain row.
    void Unpack();
};

// A control's connection to a data source. Override what the control needs.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    bool ReadOnly = false;

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int distance) { (void)distance; DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void CheckBrowseMode() {}
    // The field asks for the focus of its control (TField::FocusControl): a
    // control showing that field takes the focus and answers true, which ends
    // the notification.
    virtual bool FocusControl(TField& field) { (void)field; return false; }

private:
    TDataSource* source_ = nullptr;
    bool wasActive_ = false;
    bool wasEditing_ = false;
};

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool AutoEdit = true;
    TDataSetState State() const;

    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void Notify(TDataEvent event, TField* field, int distance);
    bool NotifyFocus(TField& field);
    void AddLink(TDataLink* l) { links_.push_back(l); }
    void RemoveLink(TDataLink* l);

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    std::vector<TDataLink*> links_;
    TDataSetState lastState_ = TDataSetState::dsInactive;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // --- events (22 dataset events in their classic order) ---------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
    // Setting it re-applies the filtering (see SetOnFilterRecord).
    const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
    void SetOnFilterRecord(TFilterRecordEvent handler);

    // --- properties ---------------------------------------------------------------------
    QString Name;
    int Tag = 0;
    bool AutoCalcFields = true;
    // Settable while open: edits, inserts and deletes begun afterwards are
    // refused; a record already in edit keeps its changes.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // What a refused change of the read-only dataset says (the reason the
    // program made it read-only); empty: the dataset's own words.
    virtual QString ReadOnlyText(TDataChange change) const
    {
        (void)change;
        return QString();
    }
    virtual bool CanModify() const { return !readOnly_; }
    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    bool Modified() const { return modified_; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return empty_; }

    // Filter text (the program's filter language) with options and Filtered; when
    // Filtered, OnFilterRecord also decides per record.
    QString Filter() const { return filterText_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    bool FilterCaseInsensitive() const { return filterCaseInsensitive_; }
    bool FilterNoPartialCompare() const { return filterNoPartial_; }
    void SetFilterOptions(bool caseInsensitive, bool noPartialCompare);
    // Filter and Filtered at once, without moving: the filtering is re-applied
    // (when it changes) but no row is read, and the current record stays current
    // even where the new filter would not take it. For a routine that moves by
    // itself next (Locate, GotoBookmark, First), such as one that switches a
    // filter off around its work on other records and back on: on a large table
    // the switch then costs nothing. A filter that cannot be applied leaves the
    // former one (and raises).
    void SwitchFilter(const QString& text, bool filtered);

    // --- life cycle -------------------------------------------------------------------
    void Open();
    void Close();
    void Refresh();

    // --- navigation -------------------------------------------------------------------
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);  // the distance actually moved
    // Records in the current order under the filter and master link (cached).
    virtual qint64 RecordCount();
    // 1-based number of the current record in the current order; 0 when empty or
    // on a new record.
    virtual int RecNo();
    virtual void SetRecNo(int recNo);

    // --- editing ----------------------------------------------------------------------
    // A new record before the current one.
    void Insert();
    // A new record after the last one (the classic append): Eof while it stands
    // there; a cancel goes back to the last record.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    // Between a cancel's return to browse and its end: the detail tables the
    // cancel moves give up their records being typed rather than post them.
    bool Cancelling() const { return cancelling_; }
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();   // the data links write their values into the fields

    // --- fields -----------------------------------------------------------------------
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) const { return *fields_.at(size_t(i)); }
    TField* FindField(const QString& name) const;
    TField& FieldByName(const QString& name) const; // raises EDatabaseError when absent
    // Values of several fields ("a;b"): one value, or a list for several.
    QVariant FieldValues(const QString& names) const;
    // A data field the program defines for a column (while the dataset is closed),
    // to set its properties before the first Open; the column must exist then.
    TField& AddDataField(const QString& name, TFieldType type, int size = 0);
    // Calculated and lookup fields are defined while the dataset is closed; they
    // stay when it is reopened.
    TField& AddCalcField(const QString& name, TFieldType type, int size = 0);
    TField& AddLookupField(const QString& name, TFieldType type, int size, const QString& keyFields,
                           TDataSet* lookupDataSet, const QString& lookupKeyFields,
                           const QString& lookupResultField);

    // --- searching --------------------------------------------------------------------
    // Moves to the first record (current order, filter, master link) whose fields
    // ("a;b") have the values; partial compares leading characters of texts.
    virtual bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0) = 0;
    // The result fields of the first such record, without moving (null when none).
    virtual QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) = 0;

    // --- bookmarks ---------------------------------------------------------------------
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);   // "record not found" when gone
    virtual bool BookmarkValid(const TBookmark& bookmark) = 0;
    // <0, 0, >0 by the current order; an empty bookmark is before every other.
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) = 0;
    static qint64 BookmarkRid(const TBookmark& bookmark);

    // --- controls -----------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    int DisableCount() const { return disableCount_; }

    // The current record's bookmark (0 on a new record).
    qint64 CurrentRid() const { return cur_.Rid; }

    // For a grid painting rows that are not current: runs `read` with `row` (as
    // given by TTable::FetchRows) in place of the current record, its calculated
    // and lookup fields computed, so the fields' DisplayText and values read that
    // row. Nothing may be changed inside; no event other than OnCalcFields and
    // OnGetText runs; the current record is back afterwards, also on an exception.
    // With calculate false the row's calculated and lookup fields are taken as
    // they are (rows from ReadRows hold them), so nothing is read from the files.
    void WithRow(const TRow& row, const std::function<void()>& read, bool calculate = true);

    // For a grid's rows: up to count records after (forward) or before `from`, in
    // the current order under the filter and master link, the nearest first, with
    // their calculated and lookup fields. With from null: the first records
    // (forward) or the last ones (backward). Reads through the cursor's pages,
    // so rows next to the current record mostly cost nothing; the current
    // record stays and no event runs other than OnCalcFields and OnFilterRecord.
    // With calculate false the rows are marked CalcPending instead: a grid that
    // reads a screenful ahead computes only the rows it shows (CalculatePending).
    std::vector<TRow> ReadRows(const TRow* from, bool forward, int count, bool calculate = true);
    // The row with the calculated and lookup fields it was read without
    // computed now; a row that holds them comes back as it is. The row is
    // taken as a copy: the handlers may run a nested loop in which the rows
    // it was copied from change, so the caller writes it back only where the
    // row still stands.
    TRow CalculatePending(TRow row);
    // The current record as a row (on a new record its Rid is 0).
    const TRow& CurrentRecord() const { return cur_; }
    // While inserting: the record that was current before the insert.
    const TRow& RecordBeforeInsert() const { return beforeInsert_; }

    // --- for fields and links ------------------------------------------------------------
    const QVariant& StoredValue(int fieldIndex) const;
    void SetStoredValue(TField& field, const QVariant& stored);
    void DataEvent(TDataEvent event, TField* field = nullptr, int distance = 0);
    // Offers the focus for the field to the data links, in the order of the
    // sources and their links, until one takes it (nothing while the controls
    // are disabled). Rules ask for it through TField::FocusControl.
    void FocusControl(TField& field);
    bool InCalcOrFilter() const { return state_ == TDataSetState::dsCalc || state_ == TDataSetState::dsFilter; }

protected:
    // --- the steps around the events (each runs its slot) ------------------------------
    virtual void DoBeforeOpen() { DoEvent(BeforeOpen); }
    virtual void DoAfterOpen() { DoEvent(AfterOpen); }
    virtual void DoBeforeClose() { DoEvent(BeforeClose); }
    virtual void DoAfterClose() { DoEvent(AfterClose); }
    virtual void DoBeforeInsert() { DoEvent(BeforeInsert); }
    virtual void DoAfterInsert() { DoEvent(AfterInsert); }
    virtual void DoBeforeEdit() { DoEvent(BeforeEdit); }
    virtual void DoAfterEdit() { DoEvent(AfterEdit); }
    virtual void DoBeforePost() { DoEvent(BeforePost); }
    virtual void DoAfterPost() { DoEvent(AfterPost); }
    virtual void DoBeforeCancel() { DoEvent(BeforeCancel); }
    virtual void DoAfterCancel() { DoEvent(AfterCancel); }
    virtual void DoBeforeDelete() { DoEvent(BeforeDelete); }
    virtual void DoAfterDelete() { DoEvent(AfterDelete); }
    virtual void DoBeforeScroll() { DoEvent(BeforeScroll); }
    virtual void DoAfterScroll() { DoEvent(AfterScroll); }
    virtual void DoOnNewRecord() { DoEvent(OnNewRecord); }
    virtual void DoOnCalcFields() { DoEvent(OnCalcFields); }
    // The value a number field kept at fixed decimals (TField::Decimals) takes
    // when a value is set into it, before its validation. The data layer has no
    // rounding of its own and keeps the value; a derived dataset rounds it with
    // the program's routine.
    virtual double DoRoundValue(const TField& field, double value) const
    {
        (void)field;
        return value;
    }

    // --- the cursor, implemented by TTable and TQuery ---------------------------------
    virtual TSession* Session() const = 0;
    virtual void InternalOpen() = 0;     // builds the data fields (CreateDataField)
    virtual void InternalClose() = 0;
    virtual void InternalRefresh() = 0;  // drops cached rows and counts
    // Rows in the current order (filter text and master link applied by the cursor).
    virtual bool CursorFirst(TRow& row) = 0;
    virtual bool CursorLast(TRow& row) = 0;
    virtual bool CursorNext(const TRow& from, TRow& row) = 0;
    virtual bool CursorPrior(const TRow& from, TRow& row) = 0;
    // A long jump by the position index; false when not available.
    virtual bool CursorJump(const TRow& from, int distance, TRow& row, int& moved)
    { (void)from; (void)distance; (void)row; (void)moved; return false; }
    // The record with this bookmark, whether or not it is in the current range.
    virtual bool CursorFetch(qint64 rid, TRow& row) = 0;
    // Whether the record is within the current filter and master link.
    virtual bool CursorInRange(const TRow& row) = 0;
    virtual qint64 CursorInsert(const TRow& row) = 0;
    virtual void CursorUpdate(const TRow& before, const TRow& row) = 0;
    virtual void CursorDelete(const TRow& row) = 0;
    virtual qint64 CursorCount() = 0;
    virtual int CursorRecNo(const TRow& row) = 0;
    virtual bool CursorRowAt(int recNo, TRow& row) = 0;
    // Fills master-link fields of a new record.
    virtual void FillLinkFields() {}
    // Record locks (the lock provider of the session, when one is installed).
    virtual void LockCurrentRecord();
    virtual void UnlockCurrentRecord();
    // Required values and defaults of the underlying table.
    virtual void InitNewRecord(TRow& row);
    virtual void CheckRequiredFields();

    // Within InternalOpen: ClearDataFields sets the data fields aside, and each
    // CreateDataField takes back the one of that name (else makes a new one) in
    // column order; Open then settles the rest.
    TField& CreateDataField(const QString& name, TFieldType type, int size, bool required);
    void ClearDataFields();
    int DataFieldCount() const { return dataFieldCount_; }
    bool FilterEventActive() const { return filtered_ && static_cast<bool>(onFilterRecord_); }
    bool AcceptRow(TRow& row);        // OnFilterRecord on a fetched row
    void CalculateFields(TRow& row);  // calculated and lookup fields of a row
    virtual void FilterChanged();     // re-applies filtering (reopens the current view)
    // The filtering's part of FilterChanged, without moving: the cursor takes
    // the current filter text and options and drops its cached rows.
    virtual void RebuildFilter() { InternalRefresh(); }
    void ApplyFilterChange(const std::function<void()>& undo);
    void SetCurrent(const TRow& row);
    void SetCurrent(TRow&& row);
    // After this dataset's own post: by default all cached rows and counts go.
    virtual void AfterOwnPost(const TRow& before, const TRow& after, bool inserted)
    { (void)before; (void)after; (void)inserted; InternalRefresh(); }
    // This dataset's own post or delete runs, from its Before event to its
    // write: what its handlers set off meanwhile (a master saved from the
    // detail's save) must not post, cancel or move the record being written.
    bool OwnWriteRunning() const { return ownWrite_; }
    // The own post's or delete's write is done (the dataset in browse, the
    // record not shown again yet), or the operation failed (written false).
    virtual void OwnWriteEnded(bool written) { (void)written; }
    void Resync(qint64 rid);          // shows the record, or the nearest one after it
    void SetPositionFlags(bool bof, bool eof) { bof_ = bof; eof_ = eof; }
    void CheckActive() const;
    TRow& CurrentRow() { return cur_; }
    const TRow& CurrentRow() const { return cur_; }
    bool FetchFirstAccepted(TRow& row);
    bool FetchLastAccepted(TRow& row);
    bool FetchNextAccepted(const TRow& from, TRow& row);
    bool FetchPriorAccepted(const TRow& from, TRow& row);

    TDataSetState state_ = TDataSetState::dsInactive;
    qint64 lockedRid_ = 0;

private:
    friend class TDataSource;
    friend class TField;
    void SetState(TDataSetState s);
    void DoEvent(const TDataSetNotifyEvent& e) { if (e) e(*this); }
    void ReindexFields();
    // After InternalOpen: drops the set-aside fields created by the dataset; the
    // program's ones left over fail the Open (the message of the error, or empty).
    QString SettleDataFields();
    // After a failed open: every set-aside field returns among the data fields.
    void RestoreDataFields();
    void CheckCanModify(TDataChange change) const;
    void InternalInsert(bool append);
    void DoPost();
    void DoDelete();
    // Marks the own post's or delete's span (see OwnWriteRunning); it ends
    // with OwnWriteEnded, once, also when the operation fails.
    class TOwnWrite {
    public:
        explicit TOwnWrite(TDataSet& ds) : ds_(ds), outer_(ds.ownWrite_) { ds_.ownWrite_ = true; }
        ~TOwnWrite();
        void Written();
        TOwnWrite(const TOwnWrite&) = delete;
        TOwnWrite& operator=(const TOwnWrite&) = delete;
    private:
        TDataSet& ds_;
        bool outer_;
        bool ended_ = false;
    };
    template <class Op> void RunOuterOperation(Op&& op);
    // The session's count of posts and deletes under way, raised for one
    // operation (out of line: see RunOuterOperation).
    class TOuterOperation {
    public:
        TOuterOperation(TSession& session, bool outermost);
        ~TOuterOperation();
        TOuterOperation(const TOuterOperation&) = delete;
        TOuterOperation& operator=(const TOuterOperation&) = delete;
        // Asks the deferred question with the count down, as outside the operation.
        bool AskOutside(const EDeferredQuestion& question);
    private:
        TSession& session_;
        bool outermost_;
    };
    void AfterFieldChange(TField& field);
    // The calculated amounts kept at fixed decimals within their range.
    void CheckCalculatedRanges() const;
    // The calculated fields of the record a refused change left as it was.
    void RecalculateAfterRefusal();

    std::vector<std::unique_ptr<TField>> fields_;
    // The first field of each name without regard to its ASCII case; built at
    // the first lookup after the fields change. With a name outside printable
    // ASCII among them, names are looked up one by one (Unicode folding can
    // match them to other spellings).
    mutable orbela::text::TPlainNameIndex<TField*> fieldIndex_;
    mutable bool fieldIndexBuilt_ = false;
    mutable bool fieldIndexLinear_ = false;
    void BuildFieldIndex() const;
    int dataFieldCount_ = 0;
    std::vector<std::unique_ptr<TField>> setAside_; // data fields during InternalOpen
    std::vector<TDataSource*> sources_;
    TRow cur_;
    TRow old_;           // the record before editing
    TRow beforeInsert_;  // the record current before an insert
    bool beforeInsertEmpty_ = true;
    bool appendLastPending_ = false; // a cancel of this append goes to the last record
    void BackToLastAfterAppend();
    bool modified_ = false;
    bool bof_ = true, eof_ = true, empty_ = true;
    bool readOnly_ = false;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    int editGeneration_ = 0; // counts the edits and inserts begun: each has its own record
    bool ownWrite_ = false;  // see OwnWriteRunning
    bool cancelling_ = false; // see Cancelling
    QString filterText_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;
    bool filterNoPartial_ = false;
    TFilterRecordEvent onFilterRecord_;
    TDataSetState savedState_ = TDataSetState::dsBrowse;
};

} // namespace orbela::db
