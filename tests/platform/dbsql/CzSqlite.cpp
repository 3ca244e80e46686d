/*
 * Runs SQL for the tests and reports trouble as test failures instead of exceptions. A query is
 * prepared, its parameters are bound by position, and each cell is converted to a QVariant by its
 * SQLite type. The constructor registers the collations at once, because a table or query that
 * names them works only on a connection that knows them.
 */
#include "CzSqlite.h"

#include <gtest/gtest.h>
#include "platform/db/Collation.h"

namespace orbela::test {

void RegisterCzech(sqlite3* db)
{
    orbela::db::RegisterCzechCollations(db);
}

void BindAll(sqlite3_stmt* st, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            // Booleans go in as 0 or 1. SQLite counts parameters from 1 and the list from 0, hence
            // i + 1.
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes; u is gone at the end of this
                // block, before the statement is stepped.
                sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }
}

QVariant ColumnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

TTestDb::TTestDb(const QString& path)
{
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.toStdString();
    RegisterCzech(db_);
}

TTestDb::~TTestDb()
{
    sqlite3_close_v2(db_);
}

void TTestDb::exec(const QString& sql) const
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (err ? err : "?") << "\n" << sql.left(300).toStdString();
        sqlite3_free(err);
    }
}

std::vector<QVariantList> TTestDb::rows(const QString& sql, const QVariantList& params) const
{
    std::vector<QVariantList> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(db_) << "\n" << sql.left(400).toStdString();
        return out;
    }
    BindAll(st, params);
    int rc;
    // The loop ends on any code but a row, so rc must be checked afterwards to tell a finished
    // query from a broken one. Rows read before an error are still returned.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList r;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            r << ColumnValue(st, i);
        out.push_back(r);
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << "step failed: " << sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return out;
}

QVariantList TTestDb::column(const QString& sql, const QVariantList& params) const
{
    QVariantList out;
    // value(0) yields an invalid QVariant for a row without cells, where an index would assert.
    for (const auto& r : rows(sql, params))
        out << r.value(0);
    return out;
}

} // namespace orbela::test
