#pragma once
// The rules of the cash book ("LPokl.DB", taPokladna): one row is one cash
// document, a receipt or an expense in the currency of its series, optionally
// paying a receivable or payable, with its VAT breakdown and its posting.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;
struct TDenikRadek;

// The window class under which the cash book's messages are stored.
inline const QString kPokladnaFormClass = QStringLiteral("TfmLPokladna");

// The calculated fields, a new document's values, the suggested values, the
// checks, the field reactions (designation, paid document, partner, kind,
// amounts, VAT, variable symbol), the closed-VAT-period guard, the journal
// posting, the five running totals and the series' next number.
TTableRules PokladnaRules(TdmL& module);

// The journal row a cash document posts.
TDenikRadek PokladnaDenikRadek(const TRecordValues& document);

} // namespace orbela::ledger
