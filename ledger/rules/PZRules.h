#pragma once
// The rules of the receivables and payables ("Lpz.DB", taPZ), as the
// receivables window edits them (households: planned incomes and expenses).
// A row is the master that cash documents and bank items pay: their saves
// move its paid amounts, and its own saves keep them what the payments that
// name it give.

#include "ledger/rules/TableRules.h"

#include <optional>

namespace orbela::ledger {

class TdmL;

// The window class under which the receivables' messages are stored.
inline const QString kPZFormClass = QStringLiteral("TfmLPZ");

// The calculated fields, a new record's values, the suggested values, the
// checks (errors, then warnings only without errors, then tips only without
// warnings), the field reactions (designation, agenda, kind, partner,
// recipient, amounts, currency), the closed-VAT-period guard, the paid
// amounts of a new, renamed or turned record, the fully-paid mark, the items
// deleted with the record and the series' next number.
TTableRules PZRules(TdmL& module);

// Whether the record is a receivable (direction "P"). Rows of the invoice
// agendas: an issued invoice ("VF") is a receivable and a received one ("PF")
// a payable, a credit note ("TypDokladu" "D") the other way round. Any other
// row: its kind's direction.
bool PZSmerPlatbyP(const TdmL& module, const db::TDataSet& dataSet);

// --- the field reactions the invoice windows' rules share on "Lpz.DB" ---------------------------

// A partner's name, address and identification from its address-book row
// into the fields of the prefix ("Firma", "Prijemce"); none clears them.
void CopyAdresa(const std::optional<TRecordValues>& adresa, db::TDataSet& dataSet, const QString& prefix);
// An amount in the document's currency ("Zalohy", "Uhrazeno", ...) into its
// own-currency field: amount x "Kurz" / "KurzMn" (a "KurzMn" of 0 counts as
// 1); an empty amount empties it.
void VlastniChange(db::TField& field, const char* vlastni);
// A currency chosen: the row's rate for its quantity of units into "Kurz"
// and "KurzMn" (1 and 1 for a currency not in the list); an empty code
// changes nothing.
void MenaChange(TdmL& module, db::TField& mena);

} // namespace orbela::ledger
