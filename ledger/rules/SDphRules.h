#pragma once
// The rules of the VAT groups ("Lsdph.DB", taSDph).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The required code, the supply type "P" or "U" (checked as typed and on
// save), its calculated names, and the key guard on "TypDPH".
TTableRules SDphRules(TdmL& module);

// The name of a supply type ("CaNazevPlneni"): "P" received, "U" made.
QString NazevPlneni(const QString& plneni);

} // namespace orbela::ledger
