#pragma once
// The running totals the firm's tracked period ("Sledované období") bounds:
// a row adds to them only when its date lies in the period (the journal's
// columns and kinds, the vehicles' and consumption types' sums). A new period
// changes what every such row adds, so each total is summed anew from its rows
// in the save of the firm record that sets the period, by the contribution
// functions its rebuild uses: the totals commit with the period or not at
// all, and a rebuild then finds nothing to change.
//
// The modules that keep such totals live in this layer and in the layers
// above the rules of the firm record; each registers how it sums its totals
// while it exists, and the firm record's save runs them all.

#include <functional>

namespace orbela::ledger {

struct TFirmValues;

// Sums the owner's totals anew for the firm values being saved, inside the
// caller's transaction (nothing taken for exclusive use; the caller's
// transaction keeps other stations' writes out). A failure passes on, and the
// caller's rollback keeps the old totals.
using TTrackedPeriodTotals = std::function<void(const TFirmValues& firm)>;

// Registers the owner's totals (again: replaces them); run in the order of
// registration. The owner withdraws them before it goes.
void RegisterTrackedPeriodTotals(const void* owner, TTrackedPeriodTotals sum);
void WithdrawTrackedPeriodTotals(const void* owner);

// Runs every registered sum for the firm values.
void SumTrackedPeriodTotals(const TFirmValues& firm);

} // namespace orbela::ledger
