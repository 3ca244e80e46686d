/*
 * Posts or cancels those datasets of a page that are in edit or insert state, in list order. A
 * TOptionsWatch must be built before PostPending runs, because its constructor records whether
 * anything was being edited.
 */
#include "admin/settings/PageSave.h"

#include "data/modules/DataModule.h"
#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"

#include <algorithm>

namespace orbela::admin {

bool IsEditing(const db::TDataSet* dataSet)
{
    return dataSet
        && (dataSet->State() == db::TDataSetState::dsEdit || dataSet->State() == db::TDataSetState::dsInsert);
}

bool PostPending(const QList<db::TDataSet*>& dataSets, QString& error)
{
    error.clear();
    try {
        // The first exception ends the loop, so datasets later in the list stay unposted, even
        // when a refusal gives true.
        for (db::TDataSet* ds : dataSets)
            if (IsEditing(ds))
                ds->Post();
    } catch (const db::EAbort&) {
        return true; // the check showed its message; the record stays in edit
    } catch (const std::exception& e) {
        error = data::ErrorMessageOf(e);
        return false;
    }
    return true;
}

void CancelPending(const QList<db::TDataSet*>& dataSets)
{
    for (db::TDataSet* ds : dataSets)
        if (IsEditing(ds))
            ds->Cancel();
}

TOptionsWatch::TOptionsWatch(const QList<db::TDataSet*>& watched)
    : watched_(watched), wasEditing_(std::any_of(watched.begin(), watched.end(), IsEditing))
{
}

bool TOptionsWatch::ShouldBroadcast(bool posted) const
{
    // A true from PostPending may hide a refused record, hence the second look at the states.
    return posted && wasEditing_ && std::none_of(watched_.begin(), watched_.end(), IsEditing);
}

} // namespace orbela::admin
