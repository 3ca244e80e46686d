#pragma once
// The rules of the kinds of posting ("Ldruhy.DB", taDruhy).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// Checks by the firm's organisation type (direction, column or group, VAT
// group), the empty-name tip, the direction suggested by the column's type, a
// budget of 0 saved as none, the kinds window's discrepancy dialog and the key
// guard on "Druh" that zeroes the turnover.
TTableRules DruhyRules(TdmL& module);

} // namespace orbela::ledger
