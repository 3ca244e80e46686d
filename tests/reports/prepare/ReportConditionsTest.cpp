// The conditions of a preparation: the period of [Obdobi], the print ranges
// over a window's table, the range macros of a definition's SQL.

#include "reports/prepare/PrepareFixture.h"

#include "platform/db/Query.h"
#include "reports/defs/DefinitionFile.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "reports/prepare/ReportConditions.h"

namespace orbela::test {
namespace {

using reports::AndConditions;
using reports::ApplyRangeMacro;

// An empty string parses to an invalid date, which stands for an open bound: Period("",
// "31.1.2026") has an end but no start.
reports::TReportPeriod Period(const char* start, const char* end)
{
    return {QDate::fromString(start, "d.M.yyyy"), QDate::fromString(end, "d.M.yyyy")};
}

class ReportConditions : public PrepareFixture {
protected:
    // Each call overwrites the same def.txt and replaces `definition`, so a reference from an
    // earlier call dangles. A case must be finished with its definition before the next one is
    // written.
    reports::TDefinitionFile& Obdobi(const QString& lines)
    {
        QFile f(tmp.file("def.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Obdobi]\n" + lines + "\n").toUtf8());
        // Closed before the definition is built, so that the buffered text is on disk when the
        // file is read.
        f.close();
        definition = std::make_unique<reports::TDefinitionFile>(tmp.file("def.txt"));
        return *definition;
    }
    // The invoice numbers an SQL condition selects.
    QStringList Selected(const QString& condition)
    {
        // An empty condition drops the WHERE as well and selects the whole table, which is how a
        // range without restriction shows up. The ORDER BY lets callers compare against a fixed
        // list.
        db::TQuery q(*session);
        q.SetReportSql(true);
        q.SetSQL("SELECT DoklSCislo FROM :ORBELALS:Lpz" + (condition.isEmpty() ? QString() : " WHERE " + condition)
                 + " ORDER BY DoklSCislo");
        q.Open();
        return Column(q, "DoklSCislo");
    }
    // Owned by the fixture so that it outlives the call to Obdobi; the range test goes on using it
    // through all of its cases.
    std::unique_ptr<reports::TDefinitionFile> definition;
};

// A key of [Obdobi] is a field name and its value says which bounds apply. Both dates are passed
// in most cases, yet "Od" must use the start alone and "Do" the end alone. The table filter takes
// the date as 1.1.2026, the SQL condition takes the same day as '2026-01-01'.
TEST_F(ReportConditions, PeriodKeysGiveFilterSqlAndCaption)
{
    struct Case {
        const char* obdobi;
        const char* start;
        const char* end;
        const char* filter;
        const char* sql;
        const char* caption;
    };
    // With an open start, OdDo loses its lower comparison but the caption keeps the word: "Období
    // od  do 31.1.2026" has two blanks where the date would be.
    const Case cases[] = {
        {"Datum=Od", "1.1.2026", "31.1.2026", "(Datum>=1.1.2026)", "(Datum>='2026-01-01')",
         "Období od 1.1.2026 (Datum)"},
        {"Datum=Do", "1.1.2026", "31.1.2026", "(Datum<=31.1.2026)", "(Datum<='2026-01-31')",
         "Období do 31.1.2026 (Datum)"},
        {"Datum=OdDo", "1.1.2026", "31.1.2026", "(Datum>=1.1.2026)and(Datum<=31.1.2026)",
         "(Datum>='2026-01-01')and(Datum<='2026-01-31')", "Období od 1.1.2026 do 31.1.2026 (Datum)"},
        {"Datum=OdDo", "", "31.1.2026", "(Datum<=31.1.2026)", "(Datum<='2026-01-31')", "Období od  do 31.1.2026 (Datum)"},
        {"Datum=OdDo", "", "", "", "", "Období od  do  (Datum)"},
        // A key that is no field of the source: only the caption.
        {"Vystaveno=Od", "1.1.2026", "", "", "", "Období od 1.1.2026 (Vystaveno)"},
        // Several keys: joined without blanks, the caption is the filter.
        {"Datum=Od\nVystaveno=Do\nDatumSpl=Do", "1.1.2026", "31.1.2026", "(Datum>=1.1.2026)and(DatumSpl<=31.1.2026)",
         "(Datum>='2026-01-01')and(DatumSpl<='2026-01-31')", "(Datum>=1.1.2026)and(DatumSpl<=31.1.2026)"},
        {"", "1.1.2026", "31.1.2026", "", "", ""},
    };
    // The source decides which keys count: Datum and DatumSpl are fields of the invoice table,
    // Vystaveno is not.
    auto& source = OpenInvoiceWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obdobi);
        const auto p = reports::BuildPeriodCondition(Obdobi(c.obdobi), &source, Period(c.start, c.end));
        EXPECT_EQ(p.Filter, QString(c.filter));
        EXPECT_EQ(p.SqlCondition, QString(c.sql));
        EXPECT_EQ(p.Caption, QString(c.caption));
    }
    // Without a source table nothing contributes.
    const auto none = reports::BuildPeriodCondition(Obdobi("Datum=Od"), nullptr, Period("1.1.2026", ""));
    EXPECT_EQ(none.Filter + none.SqlCondition, QString());
    EXPECT_EQ(none.Caption, QString("Období od 1.1.2026 (Datum)"));
}

TEST_F(ReportConditions, PeriodFieldsAreReadAsTypedDatesOrRefused)
{
    // A date typed without a year, such as "1.4.", takes the year from the clock, so the clock is
    // fixed in 2026.
    lib::SetClock([] { return QDateTime(QDate(2026, 8, 20), QTime(9, 0)); });
    struct Case {
        const char* start;
        const char* end;
        const char* period;   // "start|end" as the program writes them, or the refusal
    };
    // Surrounding blanks are dropped and a field of blanks alone is an open bound. Anything else
    // has to be a whole, existing date: 31.2.2026 and text trailing after a date are refused, with
    // the typed text quoted in the message. Two valid dates in the wrong order are refused too.
    const Case cases[] = {
        {"1.4.2026", "30.6.2026", "1.4.2026|30.6.2026"},
        {"1.4.26", "30.6.26", "1.4.2026|30.6.2026"},
        {"1.4.", "30.6.", "1.4.2026|30.6.2026"},
        {" 5.4.26 ", "10.4.26", "5.4.2026|10.4.2026"},
        {"", "31.12.26", "|31.12.2026"},
        {"1.1.2026", "  ", "1.1.2026|"},
        {"abc", "30.6.2026", "'abc' není platné datum"},
        {"1.1.2026') OR (1=1", "", "'1.1.2026') OR (1=1' není platné datum"},
        {"x') OR ('1'='1", "", "'x') OR ('1'='1' není platné datum"},
        {"1.4.2026", "31.2.2026", "'31.2.2026' není platné datum"},
        {"30.6.26", "1.4.26", "Konec období 1.4.2026 je před jeho začátkem 30.6.2026."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        QString got;
        // Result and refusal end up in one string, so a case that should be refused but passes
        // shows the dates it was read as.
        try {
            const auto p = reports::ReadReportPeriod(c.start, c.end);
            got = reports::PeriodText(p.Start) + "|" + reports::PeriodText(p.End);
        } catch (const lib::EConvertError& e) {
            got = e.Message();
        }
        EXPECT_EQ(got.toStdString(), c.period);
    }
    lib::SetClock({});
}

// Four invoices, two in January and two in February, so that a range which applies the period can
// be told from one which ignores it.
TEST_F(ReportConditions, RangesSelectTheirRecordsAndNameThem)
{
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-15", 150);
    Invoice("003", "2026-02-01", 250);
    Invoice("004", "2026-02-15", 350);
    auto& t = OpenInvoiceWindow();
    // Marked before the filter goes on: Mark walks the visible rows, and 001 with its 50 would be
    // hidden by Celkem>100.
    Mark(t, "DoklSCislo", {"001", "003"});
    t.SwitchFilter("(Celkem>100)", true);
    t.First();   // 002, the first of the filter

    struct Case {
        int range;
        const char* rows;          // the range-and-period condition's rows
        const char* filterRows;    // the range filter's rows ("-": no filter)
        const char* caption;
    };
    const char* period = "Období od 1.1.2026 do 31.1.2026 (Datum)";
    // Ranges 0 and 3 add the period to both condition and caption; ranges 1 and 2 leave it out. So
    // 003 of February stays among the marked rows, while range 3 narrows 002 003 004 down to 002.
    const Case cases[] = {
        {0, "001 002", "-", "Všechny záznamy\r\n%1"},
        {1, "002", "002", "Aktuální záznam"},
        {2, "001 003", "001 003", "Označené záznamy"},
        {3, "002", "002 003 004", "Podle filtru (Celkem>100)\r\n%1"},
    };
    Obdobi("Datum=OdDo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto r = reports::BuildReportConditions(*definition, &t, c.range, Period("1.1.2026", "31.1.2026"));
        EXPECT_EQ(r.Caption, QString::fromUtf8(c.caption).replace("%1", QString::fromUtf8(period)));
        EXPECT_EQ(Selected(r.RangeAndPeriodSql).join(' '), QString(c.rows));
        EXPECT_EQ(Selected(r.RangeSql).join(' '), QString(c.filterRows) == "-" ? "001 002 003 004" : c.filterRows);
        if (QString(c.filterRows) == "-") {
            EXPECT_EQ(r.RangeFilter, QString());
        } else {
            // A second table on the same data tries the filter text, so the window's own filter,
            // marks and cursor have no part in the result.
            lib::TFTable probe(*session);
            probe.SetDatabase(&dmL->dbS());
            probe.SetTableName("Lpz.DB");
            probe.SwitchFilter(r.RangeFilter, true);
            probe.Open();
            EXPECT_EQ(Column(probe, "DoklSCislo").join(' '), QString(c.filterRows));
        }
        // The period is handed back for every range, even where the range's own condition does not
        // use it.
        EXPECT_EQ(r.Period.Filter, QString("(Datum>=1.1.2026)and(Datum<=31.1.2026)"));
    }
}

TEST_F(ReportConditions, RangeMacrosAndJoinedConditions)
{
    struct Case {
        const char* text;
        const char* condition;
        const char* result;
    };
    // %%Rozsah becomes "and " plus the condition, %%WhereRozsah becomes "WHERE " plus the
    // condition; an empty condition removes the macro and leaves the blanks around it. If a text
    // holds both, each %%Rozsah is replaced and %%WhereRozsah stays as written. Without a macro
    // the condition is not applied at all.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=1 %%Rozsah ORDER BY A", "(B=2)", "SELECT * FROM T WHERE A=1 and (B=2) ORDER BY A"},
        {"SELECT * FROM T WHERE A=1 %%Rozsah", "", "SELECT * FROM T WHERE A=1 "},
        {"SELECT * FROM T %%WhereRozsah ORDER BY A", "(B=2)", "SELECT * FROM T WHERE (B=2) ORDER BY A"},
        {"SELECT * FROM T %%WhereRozsah", "", "SELECT * FROM T "},
        {"%%WhereRozsah %%Rozsah; %%Rozsah", "(B)", "%%WhereRozsah and (B); and (B)"},
        {"SELECT * FROM T", "(B=2)", "SELECT * FROM T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyRangeMacro(c.text, c.condition), QString(c.result)) << c.text;

    // One empty side gives the other back unbracketed. With two sides the brackets are needed:
    // "a=1 or c=3 and b=2" would bind the "and" first and let every row with a=1 through.
    EXPECT_EQ(AndConditions("", ""), QString());
    EXPECT_EQ(AndConditions("a=1", ""), QString("a=1"));
    EXPECT_EQ(AndConditions("", "b=2"), QString("b=2"));
    EXPECT_EQ(AndConditions("a=1 or c=3", "b=2"), QString("(a=1 or c=3)and(b=2)"));
}

} // namespace
} // namespace orbela::test
