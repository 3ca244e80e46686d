#pragma once
// The balance a document window of cash shows in its status bar: what the
// cash series hold now, read from their stored rows each time it is shown.
//
// The series table is the window's navigator table on "Ldoklady.DB": it is
// the tree's cursor and the master of the window's documents, so it is read
// beside its cursor (one statement), never walked. A series row's balance is
// its opening balance "PS" plus its receipts "Prijem" less its expenses
// "Vydej", each taken in whole hundredths as the totals are kept. A series
// keeps its totals in its own currency "Mena" (one that names none, in the
// firm's), so balances of series in different currencies are never added.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace orbela::db {
class TTable;
}

namespace orbela::agendas {

// A balance in one currency, in hundredths.
struct TCurrencyBalance {
    QString Currency;
    qint64 Hundredths = 0;
    bool operator==(const TCurrencyBalance&) const = default;
};
using TCurrencyBalances = std::vector<TCurrencyBalance>;

// The balance of the tree's node: for the root (node 0) the sum over every
// series of the agenda, one for each currency they are kept in, in the order
// of the series; for a series node the balance of that series (0 in the firm's
// currency when it is missing); nothing when no node is chosen (node < 0).
// ownCurrency is the firm's currency, that of a series naming none.
std::optional<TCurrencyBalances> SeriesBalance(db::TTable& series, const QString& agenda, int node, const QString& rada,
                                               const QString& ownCurrency);

// The status bar's text of a balance in hundredths: "Zůstatek" and the amount
// with two decimals and the thousands separated, at least nine wide.
QString CashBalanceText(qint64 hundredths);
// Of balances: one currency as above; several each with its currency,
// "Zůstatek 1 200,00 Kč; 40,00 EUR".
QString CashBalanceText(const TCurrencyBalances& balances);

} // namespace orbela::agendas
