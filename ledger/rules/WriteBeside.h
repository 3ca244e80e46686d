#pragma once
// Writing stored fields of a module's table beside its cursor.
//
// A rule that changes a few fields of another table's row (the firm record's
// next partner code, its main bank account, the other accounts' main mark)
// writes just those fields by one update on the session's connection, inside
// the save that causes it. No record of that table is put into edit or posted:
// a window editing the row keeps its pending edit and its other values, and a
// later save of that edit writes only the fields it changed itself.

#include "platform/db/Table.h"

#include <QStringList>
#include <QVariantList>

namespace orbela::ledger {

// Sets the fields of every stored row whose key fields have the key values (all
// rows for no key fields, the one firm record); further conditions may narrow
// the rows (SQL over the table's own columns with "?" marks bound to
// `whereValues`, program text only). The number of rows changed. Engine errors
// go to the caller ("locked" with the whole transaction rolled back).
int SetStoredFields(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues,
                    const QStringList& fields, const QVariantList& values, const QString& where = {},
                    const QVariantList& whereValues = {});

// Deletes every stored row whose key fields have the key values (a master's
// detail rows inside the master's own delete). The number of rows deleted.
// Engine errors go to the caller, as above.
int DeleteStoredRows(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues);

} // namespace orbela::ledger
