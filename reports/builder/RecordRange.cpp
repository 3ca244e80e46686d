/*
 * Turns a range kind and a dataset into a caption, a filter and an SQL condition. Both public
 * functions go through one switch and differ in the alias they pass and in whether the marked
 * rows' SQL condition is wanted. The key and marked-row texts come from the table library; nothing
 * here changes the dataset's own filter.
 */
#include "reports/builder/RecordRange.h"

#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Table.h"

namespace orbela::reports {

namespace {

TRecordRangeTexts RangeTexts(db::TDataSet& dataset, int kind, const QString& sqlAlias, bool withCondition)
{
    TRecordRangeTexts t;
    switch (kind) {
    case 1:
        t.Caption = QStringLiteral("Aktuální záznam");
        if (auto* table = dynamic_cast<db::TTable*>(&dataset)) {
            t.Filter = lib::GetKeyCondition(table);
            t.Condition = lib::GetKeyConditionQuoted(sqlAlias, *table);
        }
        break;
    case 2:
        t.Caption = QStringLiteral("Označené záznamy");
        if (auto* table = dynamic_cast<lib::TFTable*>(&dataset)) {
            if (withCondition) {
                // One call gives both texts, and they are moved out of the local result because a
                // long marking makes long strings.
                auto conditions = table->MarkedRows().GetConditions(sqlAlias);
                t.Filter = std::move(conditions.Filter);
                t.Condition = std::move(conditions.Sql);
            } else {
                t.Filter = table->MarkedRows().GetFilterText();
            }
        }
        break;
    case 3:
        t.Filter = dataset.Filter();
        t.Condition = t.Filter;
        t.Caption = QStringLiteral("Podle filtru %1").arg(t.Filter);
        break;
    default:
        t.Caption = QStringLiteral("Všechny záznamy");
        break;
    }
    return t;
}

} // namespace

TRecordRangeTexts RecordRangeTexts(db::TDataSet& dataset, int kind, const QString& sqlAlias)
{
    return RangeTexts(dataset, kind, sqlAlias, true);
}

TRecordRangeTexts RecordRangeFilterTexts(db::TDataSet& dataset, int kind)
{
    // The flag matters to the marked range only: kind 1 still fills Condition here, with the empty
    // alias.
    return RangeTexts(dataset, kind, QString(), false);
}

} // namespace orbela::reports
