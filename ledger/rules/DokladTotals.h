#pragma once
// The running totals of a document: what a cash, bank or internal document
// adds to its series ("Ldoklady.DB": receipts "Prijem", expenses "Vydej",
// opening balance "PS") and to the receivable or payable it pays ("Lpz.DB":
// "Uhrazeno" in the document's currency, "UhrazVlastni" in the firm's own).
//
// The amounts are functions of the stored fields of one document row and of
// the firm values read for the save, so a save (its old and new values), a
// new or renamed master and the rebuild all compute them alike; the rule
// pattern rounds each to hundredths before it enters a total.

#include "ledger/rules/TableRules.h"

namespace orbela::ledger {

class TdmL;

// The names of the document's fields the amounts come from.
struct TDokladFields {
    QString Rada = QStringLiteral("DoklRada");
    QString Castka = QStringLiteral("Castka");
    QString SmerPlatby = QStringLiteral("SmerPlatby");
    QString Druh = QStringLiteral("Druh");
    QString PaidRada = QStringLiteral("DoklSRada");
    QString PaidCislo = QStringLiteral("DoklSCislo");
    QString Kurz = QStringLiteral("Kurz");
    QString KurzMn = QStringLiteral("KurzMn");
};

struct TDokladAmounts {
    // The split of the amount for the series: a document of the firm's
    // opening-balance kind adds to "PS" (an expense lowers it), any other a
    // receipt to "Prijem" and an expense to "Vydej".
    long double Prijem = 0, Vydej = 0, PS = 0;
    // The signed amount for the paid document: negative for an expense, the
    // sign turned once more when the paid document is a payable, so that a
    // cash expense paying a payable adds to what is paid of it.
    long double Zn = 0;
    // The same in the firm's own currency: Zn x rate / quantity when the firm
    // uses foreign currencies, else Zn.
    long double VlastniZn = 0;
};

// The quantity a rate applies to: the stored one, 1 when it is 0.
long double KurzMnOf(const TRecordValues& row, const QString& kurzMnField = QStringLiteral("KurzMn"));

// The amounts of one document row; the paid document's direction is read by
// its key, as stored now.
TDokladAmounts DokladAmounts(const TdmL& module, const TRecordValues& row, const TFirmValues& firm,
                             const TDokladFields& fields = {});
// The same with the paid document's direction given (the rebuild holds the
// paid documents in memory).
TDokladAmounts DokladAmounts(const TRecordValues& row, const TFirmValues& firm, const QString& paidSmer,
                             const TDokladFields& fields = {});

// The five running totals of a document table, in the order the save moves
// them: the series' "Prijem", "Vydej" and "PS" (the series must exist), then
// the paid document's "Uhrazeno" and "UhrazVlastni" (skipped when there is
// none). No record lock is taken on either master. The paid document's sign
// depends on its direction: a paid document saved new, under another
// designation or with another direction sums its payments with the direction
// it is saved with.
std::vector<TCumulation> DokladCumulations(TdmL& module, const TDokladFields& fields = {});

} // namespace orbela::ledger
