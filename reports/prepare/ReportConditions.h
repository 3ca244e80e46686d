#pragma once
// The conditions of a report's preparation: the period a user typed and the
// print range turned into a table filter, a condition for the report's SQL and
// the caption the page header shows.
//
// The period is taken from the keys of the definition's [Obdobi]: a key that
// names a field of the source table contributes "(Field>=start)" and/or
// "(Field<=end)" ("Od", "Do", "OdDo"). The filter carries the values as typed;
// the SQL condition carries them as quoted string literals (an apostrophe
// doubled), so a typed value never changes the shape of the statement.

#include <QString>

namespace orbela::db {
class TDataSet;
}

namespace orbela::reports {

class TDefinitionFile;

// A value as a quoted SQL string literal, an apostrophe inside doubled.
QString QuotedSql(const QString& value);

// "(a)and(b)"; the one that is not empty alone; empty when both are.
QString AndConditions(const QString& a, const QString& b);

// The macros of a definition's SQL: every "%%Rozsah" becomes "and " and the
// condition; only when there is none, every "%%WhereRozsah" becomes "WHERE "
// and the condition. An empty condition removes the macro.
QString ApplyRangeMacro(const QString& text, const QString& condition);

struct TPeriodCondition {
    QString Filter;
    QString SqlCondition;
    QString Caption;
};

// source: the table whose fields the keys must name (nullptr: nothing contributes,
// the caption is still formed).
TPeriodCondition BuildPeriodCondition(const TDefinitionFile& definition, db::TDataSet* source, const QString& start,
                                      const QString& end);

// Everything a preparation and its data routine read.
struct TReportConditions {
    int Range = 0;                 // 0 all, 1 the current record, 2 the marked records, 3 by the filter
    QString PeriodStart, PeriodEnd;
    TPeriodCondition Period;
    QString RangeFilter, RangeCaption, RangeSql;
    QString RangeAndPeriodSql;     // 0 the period's, 1 and 2 the range's, 3 both
    QString Caption;               // 0 and 3: the range's caption, CR LF, the period's; 1 and 2 the range's
};

// source: the marked-records source of the definition (may be nullptr).
TReportConditions BuildReportConditions(const TDefinitionFile& definition, db::TDataSet* source, int range,
                                        const QString& start, const QString& end);

} // namespace orbela::reports
