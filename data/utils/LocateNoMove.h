#pragma once
// Whether a key exists in a table, asked without disturbing the table: the
// data modules' existence test on code lists that other windows show at the
// same time.

#include "platform/db/DataSet.h"

namespace orbela::data {

// Locates the key ("a;b" fields, one value or a list) with the table's
// controls disabled and goes back to the record that was current, also when
// the locate fails with an error (which then goes on to the caller). True
// when a record was found.
//
// A table in edit or insert state is searched through a second cursor over
// the same table, order, filter and master link: a locate on the table itself
// would post the user's unfinished record (or fail on it). The table's
// OnFilterRecord handler then judges the second cursor's records, so it must
// read the dataset it is given.
bool LocateNoMove(db::TDataSet& Table, const QString& KeyFields, const QVariant& KeyValues,
                  db::TLocateOptions Options = 0);

} // namespace orbela::data
