/*
 * Turns the chosen range and the period into the texts that steer a report: a table filter, an SQL
 * condition and a caption. The typed ends become dates first; the definition's keys then decide
 * which fields those dates limit, and the result is joined with the texts of the range. No state
 * is kept between calls. A text that is no date, or an end before the start, leaves as an
 * exception, so the period must be read before the conditions are built.
 */
#include "reports/prepare/ReportConditions.h"

#include "platform/db/DataSet.h"
#include "reports/builder/RecordRange.h"
#include "reports/defs/DefinitionFile.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"

namespace orbela::reports {

QString QuotedSql(const QString& value)
{
    QString v = value;
    // An apostrophe left single would end the literal early: O'Neil has to become 'O''Neil'.
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString AndConditions(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    // The parentheses keep an "or" inside one part from reaching over the "and": "A=1 or A=2" with
    // "B=3" gives "(A=1 or A=2)and(B=3)".
    return QLatin1Char('(') + a + QStringLiteral(")and(") + b + QLatin1Char(')');
}

QString ApplyRangeMacro(const QString& text, const QString& condition)
{
    QString s = text;
    // This macro continues an existing WHERE clause: with the condition "PSC = '1'", "WHERE X = 1
    // %%Rozsah" becomes "WHERE X = 1 and PSC = '1'". The other macro opens the clause itself.
    if (s.contains(QLatin1String("%%Rozsah")))
        return s.replace(QLatin1String("%%Rozsah"), condition.isEmpty() ? QString() : QStringLiteral("and ") + condition);
    if (s.contains(QLatin1String("%%WhereRozsah")))
        return s.replace(QLatin1String("%%WhereRozsah"),
                         condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
    return s;
}

QDate ReadPeriodDate(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // A date field takes only digits and separators; here a pasted or stored
    // text may hold anything else, and that is no date.
    for (const QChar ch : typed)
        if (!ch.isDigit() && !ch.isSpace() && !QStringLiteral(".,-/*+").contains(ch))
            throw lib::EConvertError(QStringLiteral("'%1' není platné datum").arg(text));
    // Today is the reference day for parts the user left out, so the meaning of "5.4." depends on
    // the day of the run.
    return lib::TextToDateVar(typed, lib::Today()).toDate();
}

TReportPeriod ReadReportPeriod(const QString& start, const QString& end)
{
    TReportPeriod p{ReadPeriodDate(start), ReadPeriodDate(end)};
    // Ends are compared only when both are given. Equal dates pass and make a period of one day.
    if (p.Start.isValid() && p.End.isValid() && p.End < p.Start)
        throw lib::EConvertError(QStringLiteral("Konec období %1 je před jeho začátkem %2.")
                                     .arg(PeriodText(p.End), PeriodText(p.Start)));
    return p;
}

QString PeriodText(const QDate& date)
{
    return date.isValid() ? lib::DateToStr(lib::QDateToDateTime(date)) : QString();
}

// Builds the filter and the SQL condition side by side, key by key. For a field Datum of kind
// "OdDo" and April 2026, the filter is "(Datum>=1.4.2026)and(Datum<=30.4.2026)" and the SQL
// "(Datum>='2026-04-01')and(Datum<='2026-04-30')".
TPeriodCondition BuildPeriodCondition(const TDefinitionFile& definition, db::TDataSet* source,
                                      const TReportPeriod& period)
{
    const QString start = PeriodText(period.Start), end = PeriodText(period.End);
    const auto iso = [](const QDate& d) { return QuotedSql(d.toString(Qt::ISODate)); };
    TPeriodCondition c;
    const QStringList keys = definition.ReadSectionValues(QStringLiteral("Obdobi"));
    QStringList filters, sqls;
    for (const QString& line : keys) {
        const auto [field, kind] = SplitKeyLine(line);
        // A key whose field the source lacks is passed over, so the conditions name only fields
        // that the table has.
        if (!source || !source->FindField(field))
            continue;
        const bool from = kind.compare(QLatin1String("Od"), Qt::CaseInsensitive) == 0;
        const bool to = kind.compare(QLatin1String("Do"), Qt::CaseInsensitive) == 0;
        const bool both = kind.compare(QLatin1String("OdDo"), Qt::CaseInsensitive) == 0;
        QStringList f, s;
        if ((from || both) && !start.isEmpty()) {
            f << QStringLiteral("(%1>=%2)").arg(field, start);
            s << QStringLiteral("(%1>=%2)").arg(field, iso(period.Start));
        }
        if ((to || both) && !end.isEmpty()) {
            f << QStringLiteral("(%1<=%2)").arg(field, end);
            s << QStringLiteral("(%1<=%2)").arg(field, iso(period.End));
        }
        // An open end or an unknown kind can leave a key without a part; adding its empty text
        // would put a stray "and" into the joined condition.
        if (!f.isEmpty()) {
            filters << f.join(QLatin1String("and"));
            sqls << s.join(QLatin1String("and"));
        }
    }
    c.Filter = filters.join(QLatin1String("and"));
    c.SqlCondition = sqls.join(QLatin1String("and"));
    // The caption depends on the number of keys, not on how many contributed. Several keys show
    // the filter text itself; a single key gets a sentence, even when its field was passed over.
    if (keys.size() > 1) {
        c.Caption = c.Filter;
    } else if (keys.size() == 1) {
        const auto [field, kind] = SplitKeyLine(keys.first());
        if (kind.compare(QLatin1String("Od"), Qt::CaseInsensitive) == 0)
            c.Caption = QStringLiteral("Období od %1 (%2)").arg(start, field);
        else if (kind.compare(QLatin1String("Do"), Qt::CaseInsensitive) == 0)
            c.Caption = QStringLiteral("Období do %1 (%2)").arg(end, field);
        else if (kind.compare(QLatin1String("OdDo"), Qt::CaseInsensitive) == 0)
            c.Caption = QStringLiteral("Období od %1 do %2 (%3)").arg(start, end, field);
    }
    return c;
}

TReportConditions BuildReportConditions(const TDefinitionFile& definition, db::TDataSet* source, int range,
                                        const TReportPeriod& period)
{
    TReportConditions c;
    c.Range = range;
    c.PeriodStart = period.Start;
    c.PeriodEnd = period.End;
    c.Period = BuildPeriodCondition(definition, source, period);
    TRecordRangeTexts texts;
    if (source) {
        texts = RecordRangeTexts(*source, range);
    } else {
        // Without a source only the caption of the range is known.
        static const char* const captions[] = {"Všechny záznamy", "Aktuální záznam", "Označené záznamy"};
        // The bounds test guards the array index; a number outside 0 to 2 gets the filter wording
        // with an empty name.
        texts.Caption = range >= 0 && range < 3 ? QString::fromUtf8(captions[range])
                                                : QStringLiteral("Podle filtru %1").arg(QString());
    }
    c.RangeFilter = texts.Filter;
    c.RangeCaption = texts.Caption;
    c.RangeSql = texts.Condition;
    switch (range) {
    // The current record and the marked ones are an explicit choice, so the period does not narrow
    // them further.
    case 1:
    case 2:
        c.RangeAndPeriodSql = c.RangeSql;
        c.Caption = c.RangeCaption;
        break;
    case 3:
        c.RangeAndPeriodSql = AndConditions(c.RangeSql, c.Period.SqlCondition);
        c.Caption = c.RangeCaption + QStringLiteral("\r\n") + c.Period.Caption;
        break;
    // Range 0 and any number not listed above use the period alone. The line break stays in the
    // caption even when the period's part is empty.
    default:
        c.RangeAndPeriodSql = c.Period.SqlCondition;
        c.Caption = c.RangeCaption + QStringLiteral("\r\n") + c.Period.Caption;
        break;
    }
    return c;
}

} // namespace orbela::reports
