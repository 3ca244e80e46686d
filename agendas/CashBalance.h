#pragma once
// The balance a document window of cash shows in its status bar: what the
// cash series hold now, read from their stored rows each time it is shown.
//
// The series table is the window's navigator table on "Ldoklady.DB": it is
// the tree's cursor and the master of the window's documents, so it is read
// beside its cursor (one statement), never walked. A series row's balance is
// its opening balance "PS" plus its receipts "Prijem" less its expenses
// "Vydej", each taken in whole hundredths as the totals are kept.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orbela::db {
class TTable;
}

namespace orbela::agendas {

// The balance of the tree's node: for the root (node 0) the sum over every
// series of the agenda, for a series node the balance of that series (0 when
// it is missing), nothing when no node is chosen (node < 0). In hundredths.
std::optional<qint64> SeriesBalance(db::TTable& series, const QString& agenda, int node, const QString& rada);

// The status bar's text of a balance in hundredths: "Zůstatek" and the amount
// with two decimals and the thousands separated, at least nine wide.
QString CashBalanceText(qint64 hundredths);

} // namespace orbela::agendas
