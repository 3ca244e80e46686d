#pragma once
// The rules of the payment orders: the header "LPrePr.DB" (taPrevPrik), one
// row per order to the firm's bank, and its items "LPrePrP.DB" (taPrevPrikP),
// one row per payment.
//
// A payment order pays nothing by itself: it moves no series totals and no
// paid amounts and has no journal rows. Its "PocetPolozek", "Celkem" and
// common "KonSym" are what its stored items give. An item's save or delete is
// one unit: in the item's one transaction the order's sums are recomputed from
// the stored items and the order is saved through its own rules, then the
// item row is written. When any of it fails or waits for a question,
// everything rolls back and the order is put back as it was before, with what
// the user had typed into it.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The window class under which the payment orders' messages are stored.
inline const QString kPrevPrikFormClass = QStringLiteral("TfmLPrevPrik");

// The caption of the payment orders' boxes.
QString NazevPrevPrik();

// The usual most items of one order: the next one is warned about.
inline constexpr int kPrevPrikObvyklyPocet = 15;

// What an order's items give its header.
struct TPrevPrikSoucty {
    qint64 PocetPolozek = 0;
    qint64 Celkem = 0; // whole hundredths
    // The constant symbol every item shares; empty when they differ or there
    // is no item.
    QString KonSym;
    void Add(const TRecordValues& item);
};

// The sums of the order with the key ("DoklRada", "DoklCislo") from its items
// as stored now (read beside the items' cursor), leaving out the item with
// the bookmark `skipRid` (0: none). A rebuild and the item's save compute the
// header from this one function.
TPrevPrikSoucty PrevPrikSoucty(TdmL& module, const QVariantList& key, qint64 skipRid = 0);

// The order: a new order's values, the suggested values, the checks (the
// designation, the account and the bank code), the account chosen by name,
// the items re-keyed in the save of a new designation, the series' next
// number, and the delete taking the items with it.
TTableRules PrevPrikRules(TdmL& module);

// The item: a new item's key (and the warning past the usual count), the
// account checks, the payee from the partner or from the payable chosen, and
// the order's sums and save inside the item's own save and delete.
TTableRules PrevPrikPRules(TdmL& module);

} // namespace orbela::ledger
