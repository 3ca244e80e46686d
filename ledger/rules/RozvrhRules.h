#pragma once
// The rules of the chart of accounts ("Lrozvrh.DB", taRozvrh) and of the
// account classes ("Ltridy.DB", taTridy).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// Accounts: the account and type checks against the synthetic account and the
// class, the opening-balance warnings, the suggested name and type, the key
// guard on "Ucet", and the synthetic sums (the number and turnovers of the
// analytic accounts) moved in the account's own save or delete.
TTableRules RozvrhRules(TdmL& module);
// Classes: the class and type checks.
TTableRules TridyRules(TdmL& module);

} // namespace orbela::ledger
