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

#include <optional>

namespace orbela::ledger {

class TdmL;
struct TDenikRadek;

// The window class under which the bank statements' messages are stored.
inline const QString kBankaFormClass = QStringLiteral("TfmLBanka");

// The caption of the statements' boxes.
QString NazevBanka();

// What a statement adds to its series: one holding an opening-balance item
// counts wholly as the opening balance ("PS" credit minus debit), any other
// its credit as receipts and its debit as expenses.
struct TBankaAmounts {
    long double Prijem = 0, Vydej = 0, PS = 0;
};
TBankaAmounts BankaAmounts(const TRecordValues& statement);

// A statement's sums as its items give them: their count, the credit and the
// debit as the sums of the items' amounts at hundredths, and whether one of
// them is of the firm's opening-balance kind.
struct TBankaSoucty {
    qint64 Pocet = 0;
    long double Kredit = 0, Debet = 0;
    bool ZaznamPS = false;
    void Add(const TRecordValues& item, const QString& druhPS);
};

// An item's signed amount for a paid document of the direction (an expense
// negative, turned once more for a payable), and the same in the firm's own
// currency at its statement's rate when the firm uses foreign currencies (0
// without the statement).
long double BankaPZn(const TRecordValues& item, const QString& paidSmer);
long double BankaPVlastniZn(const TRecordValues& item, const QString& paidSmer,
                            const std::optional<TRecordValues>& statement, const TFirmValues& firm);
// The journal row of an item, dated and designated by its statement.
TDenikRadek BankaPDenikRadek(const TRecordValues& item, const TRecordValues& statement);

// The statement: its calculated fields, a new statement's values, the
// suggested values, the checks, the series' three running totals from its
// sums and the series' next number.
TTableRules BankaRules(TdmL& module);

// The item: its calculated fields, a new item's key and values, the checks,
// its journal row, the paid amounts of the receivable it names (with the
// statement's rate) and the statement's sums and save inside its own save
// and delete.
TTableRules BankaPRules(TdmL& module);

// The current statement saved through its rules as an item's save saves it,
// inside the caller's transaction: its sums from its stored items, the
// series' totals moved by them and the series' next number raised by
// compare-and-set (the import of a statement file, whose items are appended
// without their rules).
void SaveBankaFromItems(TdmL& module);

} // namespace orbela::ledger
