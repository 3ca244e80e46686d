/*
 * Tests whether a key exists by one of two routes. A TTable in edit or insert state is searched
 * through a temporary second cursor, so its own record and position stay untouched. Any other
 * dataset is searched directly with its controls disabled, then returned to its bookmark whether
 * the locate finds, misses or throws.
 */
#include "data/utils/LocateNoMove.h"

#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

namespace orbela::data {

namespace {

// With an empty mark the cursor stays where the locate left it.
void GoBack(db::TDataSet& table, const db::TBookmark& mark)
{
    // A failed locate leaves the cursor where it was; going there again
    // would only fire the scroll events once more.
    if (!mark.isEmpty() && table.CurrentRid() != db::TDataSet::BookmarkRid(mark))
        table.GotoBookmark(mark);
}

bool LocateInTwin(const db::TTable& table, const QString& keyFields, const QVariant& keyValues,
                  db::TLocateOptions options)
{
    db::TTable twin(table.Database()->Session());
    twin.Name = table.Name;
    twin.SetDatabase(table.Database());
    twin.SetTableName(table.TableName());
    if (!table.IndexName().isEmpty())
        twin.SetIndexName(table.IndexName());
    else if (!table.IndexFieldNames().isEmpty())
        twin.SetIndexFieldNames(table.IndexFieldNames());
    if (table.MasterSource()) {
        twin.SetMasterSource(table.MasterSource());
        twin.SetMasterFields(table.MasterFields());
    }
    // Filter and master link are both set before Open, so a key that they hide in the table counts
    // as not found here too.
    twin.SetFilterOptions(table.FilterCaseInsensitive(), table.FilterNoPartialCompare());
    twin.SetFilter(table.Filter());
    twin.SetOnFilterRecord(table.OnFilterRecord());
    twin.SetFiltered(table.Filtered());
    twin.SetReadOnly(true);
    twin.Open();
    return twin.Locate(keyFields, keyValues, options);
}

} // namespace

bool LocateNoMove(db::TDataSet& Table, const QString& KeyFields, const QVariant& KeyValues,
                  db::TLocateOptions Options)
{
    const db::TDataSetState state = Table.State();
    if (state == db::TDataSetState::dsEdit || state == db::TDataSetState::dsInsert) {
        if (const auto* table = dynamic_cast<const db::TTable*>(&Table))
            return LocateInTwin(*table, KeyFields, KeyValues, Options);
    }

    // Declared before the locate, so the controls are enabled again only after GoBack has run, on
    // the throwing path as well.
    const db::TControlsDisabled disabled(Table);
    const db::TBookmark mark = Table.GetBookmark();
    bool found = false;
    try {
        found = Table.Locate(KeyFields, KeyValues, Options);
    } catch (...) {
        try {
            GoBack(Table, mark);
        } catch (...) {
            // The locate's error is the one the caller must see.
        }
        throw;
    }
    GoBack(Table, mark);
    return found;
}

} // namespace orbela::data
