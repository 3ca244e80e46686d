#pragma once
// Running totals and the amounts that enter them.
//
// Every amount that enters a total is rounded to hundredths once, here, and
// carried as whole hundredths. A total moves by one relative update of its
// master row by key, inside the saving document's own transaction:
//
//     total = (round(total * 100) + hundredths) / 100.0
//
// so two stations never lose an addition (the one that loses the write gets
// "locked" and saves again), no record of the master is locked or posted, and
// a pending edit of the master row in any window keeps its own fields. The sum
// is exact in hundredths and stored as the double nearest to it; the rebuild
// sums whole hundredths the same way, so incremental and rebuilt totals agree
// bit for bit.

#include "platform/db/Table.h"

#include <QStringList>
#include <QVariantList>

namespace orbela::ledger {

// The amount rounded to hundredths (RoundEx(-2), halves away from zero), as a
// whole number of hundredths.
qint64 ToHundredths(long double amount);
// The double nearest to a sum of hundredths.
double FromHundredths(qint64 hundredths);
// The same at another scale: a quantity kept to `decimals` places (litres and
// meter units to thousandths) as a whole number of its units, and back.
qint64 ToUnits(long double amount, int decimals);
double FromUnits(qint64 units, int decimals);

// Two amounts are equal when their difference rounds to 0 at hundredths; every
// amount comparison of a check uses this.
bool SameAmount(long double a, long double b);

// Adds the hundredths (units of `decimals` places) to the field of the master
// row with the key values, by one relative update through the data layer (the
// master's cursors see it). True when the row exists. Engine errors go to the
// caller ("locked" with the whole transaction rolled back).
bool AddToTotal(db::TTable& master, const QStringList& keyFields, const QVariantList& keyValues,
                const QString& field, qint64 hundredths, int decimals = 2);

// The budget's calculated fields of a kind or a journal column, for display
// only: "CaRozdil" = "Rozpocet" - "Obrat" and "CaPlneni" the turnover in per
// cent of the budget (0 when either is 0); without a budget both empty.
void SetBudgetCalcFields(db::TDataSet& ds);

} // namespace orbela::ledger
