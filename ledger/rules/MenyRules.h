#pragma once
// The rules of the currencies ("Lmeny.DB", taMeny).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The required code, the conversion coefficient exactly for currencies of the
// monetary union, one unit suggested, the rate of one unit, and the key guard
// on "Mena".
TTableRules MenyRules(TdmL& module);

} // namespace orbela::ledger
