#pragma once
// The handler of a duplicate key on post: the post-error event of every table
// of every data module (through the seam data::KeyViolationHandler, installed at
// start-up) and of agenda windows' own handlers.

#include "platform/db/DataSet.h"

#include <QString>

namespace orbela::shell {

// For each key-violation entry of an engine error: the check-messages dialog
// ("Nesrovnalosti - " and the table's label, one error line), the silent abort
// (the record stays in edit), and the focus for the control of the first field
// of the table's first index definition (the primary index). The dialog goes
// through TSession::Ask, so a violation inside another post shows after that
// post's rollback. Any other error is left alone.
void KeyViolationHandler(db::TDataSet& dataSet, db::EDatabaseError& error, db::TDataAction& action);

// The dialog's error line.
QString KeyViolationText();

} // namespace orbela::shell
