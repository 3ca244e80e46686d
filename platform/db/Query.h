#pragma once
// TQuery: a read-only dataset over a parameterised SELECT. The whole result is read
// in one read transaction when the query opens, so it is one consistent picture of
// the data; Refresh reads it again. Parameters are bound, never pasted.

#include "platform/db/DataSet.h"

namespace orbela::db {

class TQuery : public TDataSet {
public:
    explicit TQuery(TSession& session);
    ~TQuery() override;

    QString SQL() const { return sql_; }
    void SetSQL(const QString& sql);
    // Positional parameters ('?', '?NNN') or named ones (':name', '@name', '$name').
    QVariantList Params;
    QVariantMap ParamsByName;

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
    void ReadAll();
    int FindMatch(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const;

    TSession& session_;
    QString sql_;
    std::vector<TRow> rows_; // Rid = 1-based row number
    bool loaded_ = false;
};

} // namespace orbela::db
