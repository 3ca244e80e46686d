#pragma once
// Reading stored rows of a module's table beside its cursor.
//
// The rules look up code lists, the firm record and the stored form of the
// record they save through one statement on the table's file: the table's
// cursor is never moved, its filter and master link are not applied, and a
// pending edit or insert in it is neither posted nor lost. The statement runs
// on the session's connection, so inside a save it sees what the save has
// written so far; outside, what other stations committed last.
//
// Key values are compared exactly as the table's indexes compare them (texts
// by their collation, which tells every character apart); an empty text key
// matches the stored empty text.

#include "ledger/rules/RecordValues.h"

#include "platform/db/Table.h"

#include <functional>
#include <optional>

namespace orbela::ledger {

// The row whose fields ("a;b" as a list) have the values, or nothing.
std::optional<TRecordValues> ReadByKey(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues);
// The row with the bookmark, or nothing.
std::optional<TRecordValues> ReadByRid(db::TTable& table, qint64 rid);
// The first row of the table in the order of its primary key (the firm record
// of a firm's settings table), or nothing.
std::optional<TRecordValues> ReadFirst(db::TTable& table);
// Every row whose fields have the values (all rows for no fields), in bookmark
// order. Nothing for a table whose file holds no such table yet.
void ForEachRow(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues,
                const std::function<void(const TRecordValues&)>& row);

// The quoted "schema"."table" name of the table's stored rows, open or closed;
// empty when its file does not hold the table.
QString StoredTableName(db::TTable& table);

} // namespace orbela::ledger
