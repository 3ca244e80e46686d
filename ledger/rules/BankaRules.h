#pragma once
// The rules of the bank statements: the header "LBanka.DB" (taBanka), one row
// per statement, and its items "LBankap.DB" (taBankaP), one row per payment.
//
// A statement's sums ("PocetPolozek", "CelkemKredit", "CelkemDebet",
// "ZaznamPS") are what its stored items give. An item's save or delete is one
// unit: in the item's one transaction its journal row, the paid amounts of
// the receivable it names, the statement's sums recomputed from the stored
// items and the statement's save through its own rules (which moves the
// series' totals), and the item row. When any of it fails or waits for a
// question, everything rolls back and the statement is put back as it was
// before, with what the user had typed into it.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The window class under which the bank statements' messages are stored.
inline const QString kBankaFormClass = QStringLiteral("TfmLBanka");

// The caption of the statements' boxes.
QString NazevBanka();

// The statement: its calculated fields, a new statement's values, the
// suggested values, the checks, the series' three running totals from its
// sums and the series' next number.
TTableRules BankaRules(TdmL& module);

// The item: its calculated fields, a new item's key and values, the checks,
// its journal row, the paid amounts of the receivable it names (with the
// statement's rate) and the statement's sums and save inside its own save
// and delete.
TTableRules BankaPRules(TdmL& module);

} // namespace orbela::ledger
