#pragma once
// The rules the ledger module applies to the price list ("LCenik.DB",
// taCenik); the price-list window carries the rest of its behaviour.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The item type's name, the stock value, the warehouse of a new row and the
// price suggestions (a sale price from the purchase price, margin and
// surcharge; a purchase price from the sale price and discount).
TTableRules CenikRules(TdmL& module);

} // namespace orbela::ledger
