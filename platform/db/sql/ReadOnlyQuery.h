#pragma once
// SQL of report definitions runs read-only. The definitions sit in a shared
// folder anyone may edit, so their SQL is treated as outside input:
//   - exactly one statement (nothing but blanks and comments after it);
//   - while it is prepared and run, an authorizer allows only SELECT, reading
//     columns and a list of harmless functions (no writes, PRAGMA, ATTACH,
//     transactions, schema changes, unknown functions);
//   - sqlite3_stmt_readonly must hold;
//   - a progress handler stops it on cancel or when the time limit passes; no
//     single function call outlasts that by much (text functions that would
//     run quadratic are replaced by linear ones, LIKE and GLOB bounded, values
//     at most 16 MB);
//   - the answer as read may take at most MaxResultBytes of memory.
// The whole answer is read at once, so no statement or read lock stays open
// while a preview sits on screen.
//
// The connection's authorizer and progress handler are taken for the run and
// cleared afterwards (the data layer installs none of its own).

#include "platform/db/sql/SqlTranslator.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbela::db::sql {

struct TReadOnlyOptions {
    int TimeLimitMs = 120000;                   // 0: no limit
    const std::atomic<bool>* Cancel = nullptr;  // set from another thread to stop
    // The most an answer may take in memory (all its rows and values, as read);
    // a bigger one stops with a Czech error instead of exhausting memory.
    qint64 MaxResultBytes = qint64(256) * 1024 * 1024;
};

struct TQueryAnswer {
    QStringList Columns;
    QStringList DeclaredTypes;       // of the source column, empty for expressions
    // Where a column comes straight from a table: its schema, table and column
    // (empty for expressions).
    QStringList OriginSchemas, OriginTables, OriginColumns;
    std::vector<QVariantList> Rows;  // text, qlonglong, double, QByteArray or null
};

// Prepares `sqliteSql` (already SQLite's dialect) under the guard, binds the
// named parameters (":Od" → params["Od"]; QDate/QDateTime/bool take the stored
// forms) and reads the whole answer. Throws ESqlError with a Czech message.
TQueryAnswer RunReadOnlyQuery(sqlite3* db, const QString& sqliteSql, const QVariantMap& params = {},
                              const TReadOnlyOptions& options = {});

// The same, each row handed to `row` while the statement stands on it, for a
// reader that keeps the rows its own way (the answer's Rows stay empty). The
// guard, the memory limit and the errors are those above; whatever `row` kept
// of an answer that failed is the caller's to drop.
using TRowReader = std::function<void(sqlite3_stmt* statement, int columns)>;
TQueryAnswer RunReadOnlyQuery(sqlite3* db, const QString& sqliteSql, const QVariantMap& params,
                              const TReadOnlyOptions& options, const TRowReader& row);

// Translates report SQL through the catalog and runs it as above.
TQueryAnswer RunReportSql(sqlite3* db, const QString& reportSql, const ISqlCatalog& catalog,
                          const QVariantMap& params = {}, const TReadOnlyOptions& options = {});

// The functions report SQL may call (lower case).
const QStringList& HarmlessSqlFunctions();

} // namespace orbela::db::sql
