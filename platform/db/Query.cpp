#include "platform/db/Query.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <sqlite3.h>

namespace orbela::db {

namespace {

[[noreturn]] void ReadOnlyError()
{
    throw EDatabaseError(QStringLiteral("Výsledek dotazu nelze měnit."));
}

TFieldType TypeOfColumn(sqlite3_stmt* st, int i)
{
    const char* decl = sqlite3_column_decltype(st, i);
    if (decl) {
        TFieldType t = FieldTypeFromDeclared(QString::fromUtf8(decl));
        if (t == TFieldType::ftAutoInc)
            t = TFieldType::ftInteger;
        if (t != TFieldType::ftUnknown)
            return t == TFieldType::ftMemo ? TFieldType::ftString : t;
    }
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return TFieldType::ftInteger;
    case SQLITE_FLOAT: return TFieldType::ftFloat;
    default: return TFieldType::ftString;
    }
}

} // namespace

TQuery::TQuery(TSession& session) : session_(session) {}

TQuery::~TQuery()
{
    try {
        Close();
    } catch (...) {
    }
}

void TQuery::SetSQL(const QString& sql)
{
    if (Active())
        Close();
    sql_ = sql;
}

void TQuery::ReadAll()
{
    session_.CheckOwner();
    rows_.clear();
    TSession::TReadTxn txn(session_); // one consistent picture of all the files read
    TStmt st(session_, sql_);
    if (!sqlite3_stmt_readonly(st.Handle()))
        throw EDatabaseError(QStringLiteral("Dotaz smí data jen číst."));
    st.BindAll(Params);
    for (auto it = ParamsByName.begin(); it != ParamsByName.end(); ++it) {
        int idx = 0;
        for (const char* prefix : {":", "@", "$"}) {
            idx = sqlite3_bind_parameter_index(st.Handle(), (QByteArray(prefix) + it.key().toUtf8()).constData());
            if (idx > 0)
                break;
        }
        if (idx == 0)
            throw EDatabaseError(QStringLiteral("Dotaz nemá parametr %1.").arg(it.key()));
        st.Bind(idx, it.value());
    }
    bool first = true;
    const int n = st.ColumnCount();
    while (st.Step()) {
        if (first && !loaded_) {
            ClearDataFields();
            for (int i = 0; i < n; ++i)
                CreateDataField(QString::fromUtf8(sqlite3_column_name(st.Handle(), i)), TypeOfColumn(st.Handle(), i), 0, false);
        }
        first = false;
        TRow r;
        r.Rid = qint64(rows_.size()) + 1;
        r.Fit(qsizetype(size_t(n)));
        for (int i = 0; i < n; ++i)
            r.Values[size_t(i)] = st.Column(i);
        rows_.push_back(std::move(r));
    }
    if (first && !loaded_) {
        ClearDataFields();
        for (int i = 0; i < n; ++i)
            CreateDataField(QString::fromUtf8(sqlite3_column_name(st.Handle(), i)), TypeOfColumn(st.Handle(), i), 0, false);
    }
    loaded_ = true;
}

void TQuery::InternalOpen()
{
    loaded_ = false;
    ReadAll();
}

void TQuery::InternalClose()
{
    rows_.clear();
    loaded_ = false;
}

void TQuery::InternalRefresh()
{
    if (loaded_)
        ReadAll();
}

bool TQuery::CursorFirst(TRow& row)
{
    if (rows_.empty())
        return false;
    row = rows_.front();
    return true;
}

bool TQuery::CursorLast(TRow& row)
{
    if (rows_.empty())
        return false;
    row = rows_.back();
    return true;
}

bool TQuery::CursorNext(const TRow& from, TRow& row)
{
    if (from.Rid < 1 || from.Rid >= qint64(rows_.size()))
        return false;
    row = rows_[size_t(from.Rid)];
    return true;
}

bool TQuery::CursorPrior(const TRow& from, TRow& row)
{
    if (from.Rid <= 1 || from.Rid > qint64(rows_.size()))
        return false;
    row = rows_[size_t(from.Rid - 2)];
    return true;
}

bool TQuery::CursorJump(const TRow& from, int distance, TRow& row, int& moved)
{
    if (rows_.empty())
        return false;
    const qint64 target = std::clamp<qint64>(from.Rid + distance, 1, qint64(rows_.size()));
    moved = int(target - from.Rid);
    row = rows_[size_t(target - 1)];
    return true;
}

bool TQuery::CursorFetch(qint64 rid, TRow& row)
{
    if (rid < 1 || rid > qint64(rows_.size()))
        return false;
    row = rows_[size_t(rid - 1)];
    return true;
}

qint64 TQuery::CursorInsert(const TRow&) { ReadOnlyError(); }
void TQuery::CursorUpdate(const TRow&, const TRow&) { ReadOnlyError(); }
void TQuery::CursorDelete(const TRow&) { ReadOnlyError(); }
qint64 TQuery::CursorCount() { return qint64(rows_.size()); }
int TQuery::CursorRecNo(const TRow& row) { return int(row.Rid); }

bool TQuery::CursorRowAt(int recNo, TRow& row) { return CursorFetch(recNo, row); }

int TQuery::FindMatch(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const
{
    QStringList names;
    for (const auto& p : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << p.trimmed();
    QVariantList values = names.size() == 1 && keyValues.typeId() != QMetaType::QVariantList
                              ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("Počet hodnot neodpovídá počtu polí."));
    std::vector<const TField*> fields;
    for (const auto& n : names)
        fields.push_back(&FieldByName(n));
    const bool ci = options & loCaseInsensitive, partial = options & loPartialKey;
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool ok = true;
        for (size_t i = 0; i < fields.size() && ok; ++i) {
            const QVariant& have = rows_[r].Values[size_t(fields[i]->Index())];
            if (IsTextType(fields[i]->DataType()) || have.typeId() == QMetaType::QString) {
                const QString a = have.toString(), b = values[int(i)].toString();
                ok = partial ? CzechPrefixMatches(a, b, ci) : CompareCzech(a, b, ci) == 0;
            } else {
                const QVariant want = TField::ToStored(fields[i]->DataType(), values[int(i)]);
                ok = have.isNull() ? want.isNull() : (!want.isNull() && have.toDouble() == want.toDouble());
            }
        }
        if (ok) {
            TRow copy = rows_[r];
            if (const_cast<TQuery*>(this)->AcceptRow(copy))
                return int(r);
        }
    }
    return -1;
}

bool TQuery::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int r = FindMatch(keyFields, keyValues, options);
    if (r < 0)
        return false;
    if (BeforeScroll)
        BeforeScroll(*this);
    SetCurrent(rows_[size_t(r)]);
    SetPositionFlags(false, false);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterScroll)
        AfterScroll(*this);
    return true;
}

QVariant TQuery::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    const int r = FindMatch(keyFields, keyValues, 0);
    if (r < 0)
        return QVariant();
    QVariantList out;
    for (const auto& n : resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TField& f = FieldByName(n.trimmed());
        out << TField::FromStored(f.DataType(), rows_[size_t(r)].Values[size_t(f.Index())]);
    }
    return out.size() == 1 ? out[0] : QVariant(out);
}

bool TQuery::BookmarkValid(const TBookmark& bookmark)
{
    const qint64 rid = BookmarkRid(bookmark);
    return Active() && rid >= 1 && rid <= qint64(rows_.size());
}

int TQuery::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    const qint64 ra = BookmarkRid(a), rb = BookmarkRid(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

} // namespace orbela::db
