#pragma once
// The rules of the firm record ("LFirma.DB", taFirma) and of the firm's own
// bank accounts ("LFirmaUc.DB", taFirmaUct).

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The one firm record: suggestions from the postal code, the identification
// number warning, "Kč" for a crown currency, the journal's totals recomputed
// for a new tracked period in the record's own save, and the processed period
// taken again after it.
TTableRules FirmaRules(TdmL& module);
// The firm's accounts: the account checks and the main-account switch, made in
// the account's save (the other accounts lose the mark, the firm record takes
// the account).
TTableRules FirmaUctRules(TdmL& module);

} // namespace orbela::ledger
