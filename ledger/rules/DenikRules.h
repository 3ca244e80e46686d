#pragma once
// The rules of the cash journal ("Cdenik.DB", taDenik) of the single-entry books.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmC;
class TdmL;
class TReadCache;

// What one journal row adds to the totals: its column's turnover and opening
// balance ("LSloupce.DB") and its kind's turnover ("Ldruhy.DB"). The postings
// (old and new values of a save) and the rebuild both use this one rule.
struct TDenikContributions {
    long double SloupecObrat = 0;
    long double SloupecPS = 0;
    long double DruhObrat = 0;
};
TDenikContributions DenikContributions(const TRecordValues& row, const TFirmValues& firm);

// The journal's calculated fields: the names of its partner, kind, agenda and
// column, the VAT rates and marks at its VAT date, the sum of its VAT parts,
// its direction's name and its amount as opening balance, other than opening
// balance and turnover of the tracked period. The names and the firm values
// come through the cache.
void DenikCalcFields(const TdmC& m, const TdmL& l, TReadCache& cache, db::TDataSet& ds);

// The journal's checks, its three running totals, the household refusal and
// the series' next number. Rows written by the document rules (the module's
// guard off) skip the checks, the dialog and the refusal and only move totals.
TTableRules DenikRules(TdmC& module, TdmL& ledger);

} // namespace orbela::ledger
