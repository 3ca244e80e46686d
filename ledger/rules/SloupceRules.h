#pragma once
// The rules of the single-entry journal's columns ("LSloupce.DB", taSloupce;
// for households the groups of incomes and expenses) and of the lines of the
// financial statements ("LAlgorit.DB", taAlgoritmy).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// Columns: the type checked when it is typed; a single-entry firm's list is
// fixed; otherwise the delete question and the key guard on "Sloupec", whose
// No gives the column the totals of the journal rows that carry the new code.
TTableRules SloupceRules(TdmL& module);
// Statement lines: the statement identifier and "Spec" saved in upper case.
TTableRules AlgoritmyRules(TdmL& module);

} // namespace orbela::ledger
