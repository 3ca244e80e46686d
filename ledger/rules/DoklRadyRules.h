#pragma once
// The rules of the document series ("Ldoklady.DB", taDoklRady).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The series' calculated fields (declared on the closed table) and its rules:
// checks of the agenda, the invoice type and the currency, the short-number
// warning, the empty-name tip, a new series' values, the suggested invoice
// type and the key guard on "Rada" that zeroes the series' totals.
TTableRules DoklRadyRules(TdmL& module);

// The invoice agendas, whose series carry an invoice type.
bool IsFakturaAgenda(const QString& agenda);

} // namespace orbela::ledger
