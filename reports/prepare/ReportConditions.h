#pragma once
// The conditions of a report's preparation: the period and the print range
// turned into a table filter, a condition for the report's SQL and the caption
// the page header shows.
//
// The period is two dates, read from the period fields as every date field
// reads a typed date; nothing of the typed text reaches a condition. It is
// taken from the keys of the definition's [Obdobi]: a key that names a field of
// the source table contributes "(Field>=start)" and/or "(Field<=end)" ("Od",
// "Do", "OdDo"). The filter carries the dates as the program writes them
// (d.m.yyyy), the SQL condition as ISO literals, as dates are stored.

#include <QDate>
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

// The period of a report; a null date leaves that end open.
struct TReportPeriod {
    QDate Start, End;
};

// A period field's text read as a date field reads a typed date: "5.4.26" is
// 5.4.2026 and "5.4." the day of the current year; a blank is an open end. A
// text that is no date throws lib::EConvertError "'%s' není platné datum".
QDate ReadPeriodDate(const QString& text);
// Both ends; an end before the start throws lib::EConvertError too.
TReportPeriod ReadReportPeriod(const QString& start, const QString& end);
// The date as the program writes it (d.m.yyyy); empty for an open end.
QString PeriodText(const QDate& date);

struct TPeriodCondition {
    QString Filter;
    QString SqlCondition;
    QString Caption;
};

// source: the table whose fields the keys must name (nullptr: nothing contributes,
// the caption is still formed).
TPeriodCondition BuildPeriodCondition(const TDefinitionFile& definition, db::TDataSet* source,
                                      const TReportPeriod& period);

// Everything a preparation and its data routine read.
struct TReportConditions {
    int Range = 0;                 // 0 all, 1 the current record, 2 the marked records, 3 by the filter
    QDate PeriodStart, PeriodEnd;  // null: open
    TPeriodCondition Period;
    QString RangeFilter, RangeCaption, RangeSql;
    QString RangeAndPeriodSql;     // 0 the period's, 1 and 2 the range's, 3 both
    QString Caption;               // 0 and 3: the range's caption, CR LF, the period's; 1 and 2 the range's
};

// source: the marked-records source of the definition (may be nullptr).
TReportConditions BuildReportConditions(const TDefinitionFile& definition, db::TDataSet* source, int range,
                                        const TReportPeriod& period);

} // namespace orbela::reports
