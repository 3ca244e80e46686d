#pragma once
// The rules of the internal documents ("LIntdokl.DB", taIntDokl): documents
// shaped like cash documents that move no money. They get the calculated
// fields, a new record's values, the designation handling and the offer of
// the next number on a duplicate one; no checks, no stored messages, no
// running totals, no journal row and no raise of the series' next number.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The caption of the internal documents' boxes.
inline const QString kIntDoklCaption = QStringLiteral("Interní doklady");

TTableRules IntDoklRules(TdmL& module);

} // namespace orbela::ledger
