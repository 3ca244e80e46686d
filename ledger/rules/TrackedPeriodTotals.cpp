/*
 * Keeps a process-wide list of callbacks keyed by owner pointer, which is compared but never
 * dereferenced, and runs them in list order.
 */
#include "ledger/rules/TrackedPeriodTotals.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orbela::ledger {

namespace {

struct TEntry {
    const void* Owner;
    TTrackedPeriodTotals Sum;
};

std::vector<TEntry>& Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}

} // namespace

void RegisterTrackedPeriodTotals(const void* owner, TTrackedPeriodTotals sum)
{
    auto& entries = Entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [owner](const TEntry& e) { return e.Owner == owner; });
    // Assigning in place keeps the owner's position: after A, B and A again, A still runs before
    // B.
    if (it != entries.end())
        it->Sum = std::move(sum);
    else
        entries.push_back({owner, std::move(sum)});
}

void WithdrawTrackedPeriodTotals(const void* owner)
{
    auto& entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [owner](const TEntry& e) { return e.Owner == owner; }),
                  entries.end());
}

void SumTrackedPeriodTotals(const TFirmValues& firm)
{
    // Copied: a sum that registers or withdraws cannot break the loop.
    const std::vector<TEntry> entries = Entries();
    // Calling an empty std::function would throw, so it is skipped; an exception from a sum ends
    // the loop and the later sums don't run.
    for (const TEntry& e : entries)
        if (e.Sum)
            e.Sum(firm);
}

} // namespace orbela::ledger
