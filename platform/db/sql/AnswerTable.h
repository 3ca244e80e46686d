#pragma once
// The old "answer table": the answer of a SELECT kept as a permanent table of
// the layer in a given database, with field definitions taken from the source
// columns (an alpha field keeps its size, a date stays a date) or, for
// computed columns, from the values.

#include "platform/db/sql/ReadOnlyQuery.h"

namespace orbela::db {
class TSession;
class TDatabase;
}

namespace orbela::db::sql {

// Runs programSql (translated through catalog, read-only) and keeps its answer
// as tableName in target, replacing a table of that name. Returns the number of
// records. Column names repeated in the answer get "_1", "_2", … appended.
qint64 KeepAnswerAsTable(TSession& session, TDatabase& target, const QString& tableName, const QString& programSql,
                         const ISqlCatalog& catalog, const QVariantMap& params = {});

} // namespace orbela::db::sql
