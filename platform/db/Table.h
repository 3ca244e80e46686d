#pragma once
// TTable: a dataset over one table of a TDatabase, read through a cursor that never
// loads the table's rows.
//
// Order: IndexName (a secondary index by its name), IndexFieldNames ("a;b",
// ascending, case-sensitive), a work order (SetWorkOrder) or, with none of them,
// the primary index (else the bookmark order). `_rid` ascending is always the last tie-break, also on
// descending indexes; NULL sorts lowest.
//
// Paging: rows are read in pages by a "staircase" of seeks in the current order
// (k1=? … kn=? AND _rid>?, then k1=? … kn>?, …, k1>?), each comparison carrying
// the index column's collation, so each page costs a bounded number of index steps
// however many rows share a key. Each page is read in one short read transaction
// and no statement stays open while idle. Where positions are needed (RecNo, long
// MoveBy, the grid's rows), a position index — the ordered _rid list of the current
// order, filter and master link — is built by one index scan and dropped on change.
// Counts and position indexes are invalidated by this connection's writes and
// rollbacks and by the file's data_version, read in the same read transaction.
// A step served from the cached rows first makes sure no other connection or
// process has committed to the file since they were read (the file's shared
// commit counter, see TSession; and at least every 100 ms the file's own
// data_version, for writers that raise no counter, such as another computer):
// after such a commit the step reads afresh from the current record's key.
//
// Master-detail: MasterSource + MasterFields map positionally onto the leading
// fields of the current index, compared under that index's collation.

#include "platform/db/DataSet.h"
#include "platform/db/FilterCompiler.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <deque>
#include <optional>
#include <vector>

namespace orbela::db {

class TDatabase;
class TSession;
class TStmt;
class IRecordLockProvider;

class TTable : public TDataSet {
public:
    // Rows of a grid's first screen: the first page read after Open holds them
    // and the row after them.
    static constexpr int kFirstScreenRows = 50;
    // A MoveBy longer than this may build the position index.
    static constexpr int kLongMove = 1000;

    explicit TTable(TSession& session);
    ~TTable() override;

    // --- where the table lives ---------------------------------------------------------
    TDatabase* Database() const;
    void SetDatabase(TDatabase* db);            // or by name:
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    bool Exclusive = false;                     // honoured by the lock layer

    // --- definitions ---------------------------------------------------------------------
    // Before CreateTable: the definitions to create. After Open: the table's own.
    TFieldDefs FieldDefs;
    TIndexDefs& IndexDefs() { return indexDefs_; }
    const TIndexDefs& IndexDefs() const { return indexDefs_; }
    bool Exists();
    void CreateTable();      // from FieldDefs and IndexDefs
    void EmptyTable();
    void DeleteTable();
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options);
    void DeleteIndex(const QString& name);

    // --- order ------------------------------------------------------------------------------
    QString IndexName() const { return workOrder_ ? workOrder_->Name : indexName_; }
    void SetIndexName(const QString& name);
    QString IndexFieldNames() const { return workOrder_ ? QString() : indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);
    // The fields of the current order ("a;b"), as IndexFieldNames or the index's fields.
    QString IndexFields() const;

    // A work order: an order on any fields of the table, with no index of the file
    // behind it (none is created: on a shared file that would hold the write lock
    // for a whole sort and change the schema under every station). Each field
    // keeps its own collation, all keys take one direction, _rid ascending comes
    // last and NULL sorts lowest. It looks like the index it stands for: IndexName
    // gives its name (WorkOrderName), IndexDefs list it first, marked ixWorkOrder,
    // and IndexFieldNames is empty; the master link, CompareBookmarks and RecNo
    // follow it. Its pages come through the position index, built by one sorted
    // pass and dropped by any write that may move a record (a post at a million
    // records then costs one more sorted pass at the next read), never by a sort
    // per page. It survives Close and Open; a new IndexName or a non-empty
    // IndexFieldNames drops it, and so does an empty field list here. An open
    // table stays open on its record (the controls get a data change). A field the
    // table lacks fails it (EDatabaseError) and the order stays as it was.
    void SetWorkOrder(const QString& fields, bool descending);
    bool HasWorkOrder() const { return workOrder_.has_value(); }
    // "PracIndex" when descending or on several fields, else the one field's name.
    static QString WorkOrderName(const QString& fields, bool descending);
    // The index definitions read again from the file (a work order stays listed).
    void UpdateIndexDefs();

    // --- master-detail ------------------------------------------------------------------
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* source);
    QString MasterFields() const { return masterFields_; }
    void SetMasterFields(const QString& fields);

    // --- searching --------------------------------------------------------------------------
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0) override;
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) override;
    // Exact match on the leading fields of the current index.
    bool FindKey(const QVariantList& values);
    // The first record at or after the values in the current index order (else the last).
    void FindNearest(const QVariantList& values);

    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;

    // --- rows by position, for the grid model ---------------------------------------------
    // Bookmark of the row at 0-based position (current order, filter, master link).
    qint64 RidAt(int position);
    // Rows by bookmark in one batch (missing ones are left out); calculated fields
    // are not computed here.
    std::vector<TRow> FetchRows(const std::vector<qint64>& rids);
    // The same with only the stored values of these data fields (by index), in
    // the order given, as each row's values; all of them when fields is empty.
    std::vector<TRow> FetchRows(const std::vector<qint64>& rids, const std::vector<int>& fields);

    // The 1-based position of the current record and the number of records, when
    // both are known without reading (a fresh position index is at hand).
    bool KnownPosition(qint64& recNo, qint64& count);

    // SQLite VM steps spent by the cursor's last read (a count, for tests). With
    // ORBELA_DB_TRACE set, page reads costing over 50,000 steps are logged.
    int LastReadVmSteps() const { return lastVmSteps_; }
    // The quoted "schema"."table" name while open.
    QString QualifiedName() const { return from_; }

protected:
    TSession* Session() const override { return &session_; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    bool CursorFirst(TRow& row) override;
    bool CursorLast(TRow& row) override;
    bool CursorNext(const TRow& from, TRow& row) override;
    bool CursorPrior(const TRow& from, TRow& row) override;
    bool CursorJump(const TRow& from, int distance, TRow& row, int& moved) override;
    bool CursorFetch(qint64 rid, TRow& row) override;
    bool CursorInRange(const TRow& row) override;
    qint64 CursorInsert(const TRow& row) override;
    void CursorUpdate(const TRow& before, const TRow& row) override;
    void CursorDelete(const TRow& row) override;
    qint64 CursorCount() override;
    int CursorRecNo(const TRow& row) override;
    bool CursorRowAt(int recNo, TRow& row) override;
    void FillLinkFields() override;
    void LockCurrentRecord() override;
    void UnlockCurrentRecord() override;
    void InitNewRecord(TRow& row) override;
    void AfterOwnPost(const TRow& before, const TRow& after, bool inserted) override;
    void OwnWriteEnded(bool written) override;
    void RebuildFilter() override;

private:
    class TMasterLink;
    friend class TMasterLink;
    struct TOrderCol {
        int Field = 0;        // index among the data fields
        QString Expr;         // "col" COLLATE X
        bool Desc = false;
        bool Text = false;
        bool CaseInsensitive = false;
    };
    struct TWorkOrder {
        QString Fields;
        bool Desc = false;
        QString Name;
    };
    struct TStamp {
        quint64 Gen = 0, TableGen = 0;
        qint64 DataVersion = -1;
        bool operator==(const TStamp&) const = default;
    };

    TDatabase& Db() const;
    void CheckOpenable() const;
    void BuildOrder();
    void BuildWhere();
    bool MasterLinkActive() const;
    void MasterChanged(bool force);
    // The master's present range: whether it is another than the one the
    // table shows (or force), and its link values.
    bool MasterRangeMoved(bool force, bool& active, QVariantList& values) const;
    // Shows the range given.
    void TakeMasterRange(bool active, const QVariantList& values);
    QVariantList MasterValues() const;
    TStamp CurrentStamp(); // reads data_version: call inside a read transaction
    TStamp CheapStamp() const;
    // Whether the cached rows still show the file as it is (see the top).
    bool WindowCurrent();
    void ReadRow(TStmt& st, TRow& row) const;
    std::vector<TRow> FetchPage(const std::vector<QVariant>& key, std::optional<qint64> rid,
                                bool forward, int limit, bool inclusive = false);
    std::vector<TRow> FetchFromEnd(bool forward, int limit);
    std::vector<QVariant> KeyOf(const TRow& row) const;
    // The first record in the current order, range and filter meeting `cond`.
    bool FetchFirstWhere(const QString& cond, const QVariantList& params, TRow& row);
    const std::vector<qint64>& PositionIndex();
    // 0-based position of a bookmark in the position index (-1 when not in it),
    // in constant or logarithmic time.
    qint64 PositionOf(qint64 rid);
    void DropReverse();
    // The same from the position index at hand (nothing is read).
    qint64 IndexedPosition(qint64 rid);
    // A page of a work order through the position index; false when `rid` is
    // not in it.
    bool PageByPosition(std::optional<qint64> rid, bool forward, int limit, std::vector<TRow>& out);
    void SyncWorkOrderDef();
    const QString& OrderBy(bool forward);
    void ResetWindow();
    int PageSize(bool forward);
    QString SelectList() const { return selectList_; }

    TSession& session_;
    TDatabase* database_ = nullptr;
    QString databaseName_;
    QString tableName_;
    TIndexDefs indexDefs_;
    QString indexName_;
    QString indexFieldNames_;
    std::optional<TWorkOrder> workOrder_;
    TDataSource* masterSource_ = nullptr;
    QString masterFields_;
    std::unique_ptr<TMasterLink> masterLink_;

    // open state
    TTableDef def_;
    QString from_;            // "schema"."table"
    QString tableKey_;
    QString schema_;
    QString selectList_;
    std::vector<TOrderCol> order_;
    int linkedCols_ = 0;      // leading order columns fixed by the master link
    QVariantList linkValues_; // stored form
    bool linkActive_ = false;
    bool relinking_ = false; // SetMasterSource is changing the link's source
    // The master changed while this table's own post or delete ran: taken
    // when the write is done (true: the range is built anew whatever it was).
    std::optional<bool> masterChangeWaits_;
    QString where_;           // link + filter condition ("1" when none)
    QVariantList whereParams_;
    bool usingDb_ = false;
    IRecordLockProvider* openedWith_ = nullptr;       // holds our table lock
    IRecordLockProvider* recordLockedWith_ = nullptr; // holds our record lock

    // caches
    std::shared_ptr<TPackedRows::TSource> packSource_; // while open
    std::deque<TRow> window_;
    bool windowAtStart_ = false, windowAtEnd_ = false;
    TStamp windowStamp_;
    quint64 windowShared_ = 0;   // the file's commit counter before the rows were read
    qint64 windowCheckedAt_ = 0; // when data_version last confirmed them (ms)
    int windowPos_ = 0;
    int lastDirection_ = 0;
    int pageGrowth_ = 0;
    std::optional<qint64> countCache_;
    TStamp countStamp_;
    // The counts of the ranges shown lately, the present one first (a series
    // window shows one series of a few, and the same one again at its next
    // open), each with the stamps it was read under. Forgotten at the close.
    struct TRangeCount {
        QString Where;
        QVariantList Params;
        TStamp Stamp;
        TDatabase::TContentStamp Content;
        qint64 Count = 0;
    };
    std::vector<TRangeCount> rangeCounts_;
    std::vector<qint64> posIndex_;
    bool posValid_ = false;
    // The position index by bookmark, built on first use after it.
    std::vector<qint32> posByRid_;
    std::vector<std::pair<qint64, qint32>> posPairs_;
    bool reverseBuilt_ = false;
    TStamp posStamp_;
    int lastVmSteps_ = 0;
    const quint64* tableGenSlot_ = nullptr;
    QString fetchSql_;          // one row by bookmark
    QString insertSql_;         // one new row (built at the first insert while open)
    QString updateSql_;         // the last update, of the fields in updateFields_
    std::vector<int> updateFields_;
    QString orderBy_[2];        // ORDER BY of the current order, backward and forward
    QString firstWhereSql_;     // the last search, for firstWhereCond_ and firstWhereWalk_
    QString firstWhereCond_;
    bool firstWhereWalk_ = false;
    bool windowFresh_ = false, countFresh_ = false, posFresh_ = false; // before our last write
};

} // namespace orbela::db
