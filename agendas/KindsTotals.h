#pragma once
// The totals the kinds window shows in its status bar: the income and the
// expense turnovers of the kinds of posting over the tracked period, and how
// far each falls short of its budget.
//
// The kinds are read beside the window's cursor, in one statement on the
// table's file (the cursor the window shows does not move). A kind "P" counts
// as income, "V" as expense, any other not at all. Turnovers are summed in
// whole hundredths; an empty budget counts as 0, and a kind with a budget adds
// budget − turnover to its difference.

#include <QString>

namespace orbela::ledger {
class TdmL;
}

namespace orbela::agendas {

struct TKindsTotals {
    qint64 Prijmy = 0;       // hundredths
    qint64 Vydaje = 0;
    qint64 RozdilPrijmy = 0; // budgets − turnovers of the income kinds with a budget
    qint64 RozdilVydaje = 0;
};

TKindsTotals ReadKindsTotals(ledger::TdmL& module);

// The texts of the status panels and of their hints (the firm's currency code).
QString KindsIncomeText(const TKindsTotals& totals);
QString KindsExpenseText(const TKindsTotals& totals);
QString KindsIncomeHint(const TKindsTotals& totals, const QString& currency);
QString KindsExpenseHint(const TKindsTotals& totals, const QString& currency);

} // namespace orbela::agendas
