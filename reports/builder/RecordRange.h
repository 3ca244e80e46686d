#pragma once
// The texts of a print range over a dataset: the filter that selects it, the
// caption shown in the page header and the condition for an SQL text.

#include <QString>

namespace orbela::db {
class TDataSet;
}

namespace orbela::reports {

struct TRecordRangeTexts {
    QString Filter;
    QString Caption;
    QString Condition;
};

// kind 0 all records ("Všechny záznamy"); 1 the current record ("Aktuální
// záznam", its key values); 2 the marked records ("Označené záznamy"); 3 by the
// dataset's filter ("Podle filtru %s"). The values are quoted so that no value
// changes the shape of the condition. sqlAlias qualifies the fields of the SQL
// condition (none when empty).
TRecordRangeTexts RecordRangeTexts(db::TDataSet& dataset, int kind, const QString& sqlAlias = {});
// The same for a range that only filters the dataset: the marked records'
// keys are not written out a second time as an SQL condition (the marked
// range's Condition stays empty).
TRecordRangeTexts RecordRangeFilterTexts(db::TDataSet& dataset, int kind);

} // namespace orbela::reports
