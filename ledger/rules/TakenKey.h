#pragma once
// A new record whose key another station took meanwhile.
//
// A station's key counter ("Klic", TdmLsys) is set above the stored keys only
// when the station connects: another station may have saved a record under
// the same key since. Its save then fails on the table's primary key; the
// record takes the next key above all stored ones and its save runs again
// from the start, everything of the failed run rolled back.

#include "platform/db/DataSet.h"

#include <QStringList>

namespace orbela::db {
class TTable;
}

namespace orbela::ledger {

// A post-error handler's step: when the failed save of a new record in ds
// broke the primary key and the table holds a row with the record's key
// fields (keyFields, "Klic" among them), "Klic" takes the next key above all
// and the action becomes daRetry. Anything else is left to the next handler.
void RetryOnTakenKey(db::TTable& table, const QStringList& keyFields, db::TDataSet& ds, db::EDatabaseError& error,
                     db::TDataAction& action);

} // namespace orbela::ledger
