#pragma once
// TQuery: a read-only dataset over a parameterised SELECT in the program's SQL
// (tables as "Lpz.DB", LPOKL or :ALIAS:Table, a.'Field', d.m.yyyy literals,
// unnamed aggregates named "SUM OF Celkem"), translated to SQLite's dialect
// through the session's catalog before it is prepared. The whole result is read
// in one read transaction when the query opens, so it is one consistent picture
// of the data and no statement or read lock stays open while the result is
// shown; Refresh reads it again. Parameters are bound, never pasted.
//
// Report SQL (from definition files anyone may edit) is outside input: with
// SetReportSql(true) the query runs it under the read-only guard (one statement,
// SELECT only, an authorizer, a time limit and cancel; see sql/ReadOnlyQuery.h)
// and ExecSQL is refused.
//
// ExecSQL runs program DDL and DML on work tables: CREATE TABLE and DROP TABLE go
// through the layer (field definitions are kept), other statements run with
// their parameters bound.
//
// Field types and text sizes come from the source columns' declared types (a
// date column stays a date, an alpha column keeps its size); computed columns
// take the type of their values.

#include "platform/db/DataSet.h"
#include "platform/db/sql/ReadOnlyQuery.h"

namespace orbela::db {

class TDatabase;
class TTable;

class TQuery : public TDataSet {
public:
    explicit TQuery(TSession& session);
    ~TQuery() override;

    QString SQL() const { return sql_; }
    void SetSQL(const QString& sql);
    // Where tables named without an alias are looked for first (then every
    // database of the session); also the database of CREATE/DROP TABLE without
    // an alias. nullptr: the session's databases in their order.
    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* database);
    // Runs the SQL under the read-only guard of report SQL.
    bool ReportSql() const { return reportSql_; }
    void SetReportSql(bool report);
    sql::TReadOnlyOptions ReportOptions; // time limit and cancel of report SQL

    // Positional parameters ('?', '?NNN'; program SQL only) or named ones
    // (':name', '@name', '$name'; names ignore case). QDate, QTime, QDateTime and
    // bool values are bound in the stored forms of the layer.
    QVariantList Params;
    QVariantMap ParamsByName;

    // Runs a statement that returns no rows (DDL and DML of program SQL); the
    // query stays closed. Returns the number of rows changed (0 for DDL).
    qint64 ExecSQL();

    // Copies the display properties (DisplayLabel, DisplayWidth, DisplayFormat,
    // EditFormat, EditMask, Visible, Alignment, Tag) of the source table's fields
    // onto the fields of this open query that read those columns unchanged (an
    // expression or another table's column keeps its own). Returns the number of
    // fields given properties. The fields keep them over Close and Open.
    int CopyDisplayFrom(const TTable& source);

    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0) override;
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
    bool CanModify() const override { return false; }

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
    bool CursorInRange(const TRow&) override { return true; }
    qint64 CursorInsert(const TRow&) override;
    void CursorUpdate(const TRow&, const TRow&) override;
    void CursorDelete(const TRow&) override;
    qint64 CursorCount() override;
    int CursorRecNo(const TRow& row) override;
    bool CursorRowAt(int recNo, TRow& row) override;

private:
    QString Translated();  // SQLite's text of a SELECT (translated once per open)
    void ReadAll();
    void ReadProgramSql(const QString& sqliteSql);
    void ReadReportSql(const QString& sqliteSql);
    // Where each data field's column comes from (empty parts for expressions).
    struct TOrigin {
        QString Schema, Table, Column;
    };
    void MakeFields(const QStringList& names, const QStringList& declared, std::vector<TOrigin> origins);
    // The row number of the first match (0: none).
    qint64 FindMatch(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const;

    TSession& session_;
    TDatabase* database_ = nullptr;
    QString sql_;
    QString translated_;
    bool reportSql_ = false;
    // The answer: packed (each column in its stored form in one buffer, made a
    // value when a field reads it) or, past what a packed row holds, one list
    // of values per row. Rid = 1-based row number.
    qint64 RowCount() const { return packed_ ? packed_->RowCount() : qint64(rows_.size()); }
    void RowAt(qint64 rid, TRow& row) const;
    void ClearRows();
    std::shared_ptr<const TPackedRows> packed_;
    std::vector<TRow> rows_;
    std::vector<TOrigin> origins_;
    bool loaded_ = false;
};

} // namespace orbela::db
