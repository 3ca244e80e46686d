/*
 * Answers whether records are unsaved, or ends them, through replaceable hooks, and cancels a set
 * of datasets in the order of their master links. Each hook is a function-local static handed out
 * by reference, so an assignment to it takes effect from the next check on.
 */
#include "shell/common/UnsavedRecord.h"

#include "platform/db/Table.h"

#include <algorithm>
#include <exception>

namespace orbela::shell {

std::function<bool()>& CheckNoUnsavedRecordHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool CheckNoUnsavedRecord()
{
    const auto& hook = CheckNoUnsavedRecordHook();
    return hook ? hook() : true;
}

std::function<bool()>& EndUnsavedRecordsHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool EndUnsavedRecords()
{
    const auto& hook = EndUnsavedRecordsHook();
    return hook ? hook() : true;
}

bool InEditOrInsert(const db::TDataSet* ds)
{
    return ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
}

namespace {

// How many master links lead up from the dataset.
int MasterDepth(const db::TDataSet* ds)
{
    int depth = 0;
    // A detail whose master has no master gives 1, a dataset that is no table gives 0. The limit
    // of 16 ends the walk should the links form a circle.
    for (auto* t = dynamic_cast<const db::TTable*>(ds); t && depth < 16; ++depth) {
        const db::TDataSource* master = t->MasterSource();
        if (!master || !master->DataSet())
            break;
        t = dynamic_cast<const db::TTable*>(master->DataSet());
        if (!t)
            return depth + 1;
    }
    return depth;
}

} // namespace

void CancelDetailsFirst(std::vector<db::TDataSet*> sets)
{
    // Datasets of equal depth keep the caller's order; null entries count as depth 0 and are
    // skipped below.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const db::TDataSet* a, const db::TDataSet* b) { return MasterDepth(a) > MasterDepth(b); });
    std::exception_ptr failed;
    for (db::TDataSet* ds : sets) {
        if (!InEditOrInsert(ds))
            continue;
        try {
            ds->Cancel();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace orbela::shell
