#pragma once
// The rules of the chart of accounts ("Lrozvrh.DB", taRozvrh) and of the
// account classes ("Ltridy.DB", taTridy).

#include "ledger/rules/TableRules.h"

#include <QString>

namespace orbela::ledger {

class TdmL;

// Accounts: the account and type checks against the synthetic account and the
// class, the opening-balance warnings, the suggested name and type, the key
// guard on "Ucet", and the synthetic sums (the number and turnovers of the
// analytic accounts) moved in the account's own save or delete.
TTableRules RozvrhRules(TdmL& module);
// Classes: the class and type checks.
TTableRules TridyRules(TdmL& module);

// An account's balance as the chart's calculated fields show it: the debit
// and credit balances (opening balance plus turnover), the prevailing side,
// the type letter (a balance-sheet account "R" is an asset "A" or a liability
// "P" by its prevailing side) and the sign (-1 for "P" and "V", else 1).
struct TUcetZustatek {
    long double ZustatekMD = 0, ZustatekD = 0;
    bool CreditPrevails = false;
    QString Typ;
    int Sign = 1;
};
TUcetZustatek UcetZustatek(const QString& typUctu, long double psmd, long double psd, long double obratMD,
                           long double obratD);

} // namespace orbela::ledger
