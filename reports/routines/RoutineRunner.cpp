/*
 * Runs one row of the routine table: it composes the SQL of the row's work queries, opens them and
 * attaches them to the report being prepared. RunRoutineRow drives it, gathering a window
 * selection, a range-and-period condition, a fixed condition and sometimes one from the report's
 * title, which Where joins into a single clause. Parameter values travel apart from the SQL text
 * and are bound just before a query opens. The report's AfterLoad hook is built up in layers along
 * the way, so the order in which it is set and wrapped matters. Once the queries are open,
 * templates with rows in several currencies are prepared for splitting.
 */
#include "reports/routines/RoutineTable.h"

#include "data/forms/FormRegistry.h"
#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Collation.h"
#include "platform/db/Query.h"
#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"
#include "reports/builder/AutoReport.h"
#include "reports/defs/DefinitionFile.h"
#include "platform/ui/DialogService.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportConditions.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/prepare/ReportTables.h"
#include "reports/routines/MonthTables.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orbela::reports {

namespace {

struct TSelectionWindow {
    TSelectionSource Source;
    const char* ClassName;
    bool Series;           // the node's text is a series, split as a document designation
    const char* Caption;   // the caption's line
};

// Looked up by Source. The %1 in a caption takes the selected key, the same value that is bound to
// the query. TSelectionSource::None has no entry, so WindowOf gives nullptr for it and the routine
// runs without a selection.
const TSelectionWindow kSelectionWindows[] = {
    {TSelectionSource::Cash, "TfmLPokladna", true, "Dokladová řada %1 "},
    {TSelectionSource::Bank, "TfmLBanka", true, "Dokladová řada %1 "},
    {TSelectionSource::InternalDocuments, "TfmLIntDokl", true, "Dokladová řada %1 "},
    {TSelectionSource::PaymentOrders, "TfmLPrevPrik", true, "Dokladová řada %1 "},
    {TSelectionSource::Journal, "TfmCDenik", true, "Dokladová řada %1 "},
    {TSelectionSource::Receivables, "TfmLPZ", true, "Dokladová řada %1 "},
    {TSelectionSource::MeterReadings, "TfmKSpotreby", false, "Spotřeba - %1 "},
    {TSelectionSource::Vehicles, "TfmKJizdy", false, "Vozidlo - %1 "},
};

const TSelectionWindow* WindowOf(TSelectionSource source)
{
    for (const TSelectionWindow& w : kSelectionWindows)
        if (w.Source == source)
            return &w;
    return nullptr;
}

// The key chosen in the window's tree; empty while the window is closed or
// shows every node ("Vše").
QString SelectionKey(const TSelectionWindow& window)
{
    const data::TFormEntry* form = data::FindForm(QString::fromLatin1(window.ClassName));
    if (!form || !form->NavigatorSeries)
        return QString();
    const QString text = form->NavigatorSeries();
    if (text.isEmpty() || text == QStringLiteral("Vše"))
        return QString();
    // Only the series part may be compared with a series column, so a full designation is cut down
    // to it. Text that does not split, or splits with an empty series, is used whole.
    if (window.Series && ledger::dmL) {
        QString rada, cislo;
        if (ledger::dmL->SplitDoklad(text, rada, cislo) && !rada.isEmpty())
            return rada;
    }
    return text;
}

// Each condition in parentheses, joined by "and"; empty ones left out.
QString Where(const QStringList& conditions)
{
    // The parentheses keep an "or" inside one condition from swallowing its neighbours: "A = 1",
    // "" and "B = 2 or C = 3" give " WHERE (A = 1) and (B = 2 or C = 3)". With nothing left the
    // result is empty, not a bare WHERE, so callers can append it unconditionally.
    QStringList parts;
    for (const QString& c : conditions)
        if (!c.trimmed().isEmpty())
            parts << QLatin1Char('(') + c + QLatin1Char(')');
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" and "));
}

QString Statement(const TRoutineQuery& q, const QStringList& conditions)
{
    QString sql = QString::fromUtf8(q.Select) + Where(conditions);
    // The tail (GROUP BY or ORDER BY) has to follow the WHERE clause; the added space keeps it
    // from running into the last parenthesis or table name.
    if (q.Tail && *q.Tail)
        sql += QLatin1Char(' ') + QString::fromUtf8(q.Tail);
    return sql;
}

QString IsoDateSql(const QDate& date)
{
    return QuotedSql(date.toString(Qt::ISODate));
}

// The overviews' period: Datum from the start and up to the end.
QString OverviewPeriodSql(const TReportConditions& c)
{
    // Either bound may be missing. A start of 1 March 2024 without an end gives only the "Datum >=
    // " part for 2024-03-01; with neither bound the text is empty and Where drops it.
    QStringList parts;
    if (c.PeriodStart.isValid())
        parts << QStringLiteral("Datum >= %1").arg(IsoDateSql(c.PeriodStart));
    if (c.PeriodEnd.isValid())
        parts << QStringLiteral("Datum <= %1").arg(IsoDateSql(c.PeriodEnd));
    return parts.join(QStringLiteral(" and "));
}

QString OverviewRangeAndPeriod(const TReportConditions& c)
{
    const QString period = OverviewPeriodSql(c);
    // Ranges 1 and 2 use the definition's own condition and ignore the period, 3 requires both,
    // and any other value, 0 included, leaves the period alone.
    switch (c.Range) {
    case 1:
    case 2:
        return c.RangeSql;
    case 3:
        return AndConditions(c.RangeSql, period);
    default:
        return period;
    }
}

// The title of an open-items report: its fixed condition and heading.
struct TOpenItemsTitle {
    const char* Title;
    const char* Condition;
    const char* Heading;
};

const TOpenItemsTitle kOpenItemsTitles[] = {
    // Paid amounts are running totals of relative additions: compared in hundredths.
    {"Nezaplacene", "ROUND(Z.Uhrazeno, 2) = 0", "Nezaplacené pohledávky a závazky"},
    {"Po splatnosti", "Z.DatumSpl < :Dnes", "Pohledávky a závazky po splatnosti"},
    // Items due soon have no period of their own: those due before today.
    {"Splatné brzy", "Z.DatumSpl < :Dnes", "Pohledávky a závazky splatné brzy"},
};

const TOpenItemsTitle* OpenItemsTitleOf(const QString& title)
{
    // The match is exact, case included. For any other title the caller gets nullptr and adds
    // neither a condition nor a heading.
    for (const TOpenItemsTitle& t : kOpenItemsTitles)
        if (title == QString::fromUtf8(t.Title))
            return &t;
    return nullptr;
}

// The column the user picks for the report; empty when cancelled.
QString ChooseColumn()
{
    QStringList lines;
    if (db::TSession* session = ReportSession()) {
        db::TQuery q(*session);
        q.SetSQL(QStringLiteral("SELECT Sloupec, Nazev FROM :ORBELALS:LSloupce"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            lines << q.Fields(0).AsString() + QStringLiteral(" - ") + q.Fields(1).AsString();
    }
    // Sorted by Czech collation after loading, because the statement has no ORDER BY. The index
    // the dialog returns refers to this sorted order, so the list must not change between here and
    // the lookup.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return db::CompareCzech(a, b, false) < 0; });
    int index = -1;
    if (ui::ShowMsgList(ColumnChoiceCaption(), lines, index) != ui::IDOK || index < 0 || index >= lines.size())
        return QString();
    const QString& line = lines[index];
    // Cuts at the first separator, so "12 - Mzdy - ostatní" yields "12" even though the name holds
    // a dash too.
    const qsizetype dash = line.indexOf(QStringLiteral(" - "));
    return dash < 0 ? line : line.left(dash);
}

void BindUsed(db::TQuery& query, const QVariantMap& params)
{
    // Reads the statement back from the query, so SetSQL must have run before. Parameters the text
    // does not mention are skipped, which lets one map serve every query of a row.
    const QString sql = query.SQL();
    for (auto it = params.begin(); it != params.end(); ++it)
        if (sql.contains(QLatin1Char(':') + it.key(), Qt::CaseInsensitive))
            query.ParamsByName[it.key()] = it.value();
}

// A template's lists and totals apart by currency where its rows hold more
// than one (the automatic layouts split their own): the rows' amounts are
// those of their currency field "Mena".
void SplitTemplateByCurrency(TReportRec& rec, const std::vector<db::TDataSet*>& datasets)
{
    // A definition without a "Predloha" entry has no template, so there is nothing to split here.
    if (rec.Definition().ReadString(QStringLiteral("Nastaveni"), QStringLiteral("Predloha")).isEmpty())
        return;
    const QString currency = QStringLiteral("Mena");
    // The rows' currencies, and only where they are several between the
    // datasets, which fields fix a row's currency: any field but an amount may
    // key a group of the template.
    const auto read = [&](db::TDataSet& ds, const QString& groups) {
        TAutoReportOptions options;
        options.CurrencyColumn = currency;
        options.GroupColumns = groups;
        report::TRpDbDataset adapter(ds.Name, ds);
        ReadSplitValues(adapter, options);
        return options;
    };
    // First pass: collects the currencies of each dataset that has the currency field, and their
    // union in "all". Two datasets holding one currency each, say CZK and EUR, still count as two
    // and go on to the split.
    std::vector<std::pair<db::TDataSet*, TTemplateCurrencies>> split;
    QStringList all;
    for (db::TDataSet* ds : datasets) {
        if (!ds->FindField(currency))
            continue;
        TTemplateCurrencies c{ds->Name, currency, {}, read(*ds, QString()).Currencies, {}};
        for (const QString& value : c.Currencies)
            if (!all.contains(value))
                all << value;
        split.emplace_back(ds, std::move(c));
    }
    // With fewer than two currencies the hook stays untouched and the second read of the rows is
    // spared.
    if (all.size() < 2)
        return;
    std::vector<TTemplateCurrencies> currencies;
    for (auto& [ds, c] : split) {
        QStringList keys;
        // Float fields are the amounts to split; the rest are candidate group keys. Fields Rada,
        // Datum, Celkem (float) and Mena give the amount Celkem and the keys "Rada;Datum;Mena".
        for (int i = 0; i < ds->FieldCount(); ++i)
            (ds->Fields(i).DataType() == db::TFieldType::ftFloat ? c.AmountFields : keys) << ds->Fields(i).FieldName();
        c.FixedBy = read(*ds, keys.join(QLatin1Char(';'))).CurrencyFixedBy;
        currencies.push_back(std::move(c));
    }
    // The capture copies the earlier hook before the assignment replaces it, so logo and heading
    // are set first and the split works on the result. The currency list is held by value because
    // the hook runs after this function has returned.
    rec.AfterLoad = [previous = rec.AfterLoad, currencies](report::TRpReport& report) {
        if (previous)
            previous(report);
        reports::SplitTemplateByCurrency(report, currencies);
    };
}

} // namespace

QString SelectionWindowClass(TSelectionSource source)
{
    const TSelectionWindow* w = WindowOf(source);
    return w ? QString::fromLatin1(w->ClassName) : QString();
}

QString InterruptedPreparationText()
{
    return QStringLiteral("Byla přerušena příprava dat");
}

QString ColumnChoiceCaption()
{
    return QStringLiteral("Vyberte skupinu");
}

// Gives nullptr for an unknown number, which RoutineOf turns into a false result. The pointer
// refers into the table itself, so the caller does not own it.
const TRoutineRow* FindRoutineRow(int number)
{
    for (const TRoutineRow& row : RoutineRows())
        if (row.Number == number)
            return &row;
    return nullptr;
}

// Returns false as soon as a work query cannot be created, and true once all named queries are
// open and adopted. Conditions, parameters and the hook are settled before the loop because both
// queries of a row share them.
bool RunRoutineRow(const TRoutineRow& row, TReportRoutineArgs& args)
{
    TReportRec& rec = args.Rec;
    const TReportConditions& c = args.Conditions;
    rec.AfterLoad = FirmLogoHook;

    QString rangeAndPeriod = c.RangeAndPeriodSql;
    // This assigns the caption, whereas the selection below appends its line to it, so this block
    // has to come first.
    if (row.OverviewPeriod) {
        rangeAndPeriod = OverviewRangeAndPeriod(c);
        args.Caption = QStringLiteral("Období od %1 do %2 (%3)").arg(PeriodText(c.PeriodStart), PeriodText(c.PeriodEnd), QStringLiteral("Datum"));
    }

    QVariantMap params;
    QString selection;
    if (const TSelectionWindow* window = WindowOf(row.Selection)) {
        const QString key = SelectionKey(*window);
        // An empty key leaves "selection" empty and unbound: Where drops it and the report covers
        // every node.
        if (!key.isEmpty()) {
            selection = QString::fromUtf8(row.SelectionField) + QStringLiteral(" = :Vyber");
            params[QStringLiteral("Vyber")] = key;
            args.Caption += QStringLiteral("\r\n") + QString::fromUtf8(window->Caption).arg(key);
        }
    }
    params[QStringLiteral("Dnes")] = lib::CurrentDate();

    QString stepCondition;
    switch (row.Step) {
    case TRoutineStep::OpenItemsTitle:
        if (const TOpenItemsTitle* t = OpenItemsTitleOf(rec.GetTitle())) {
            stepCondition = QString::fromUtf8(t->Condition);
            const QString heading = QString::fromUtf8(t->Heading);
            // This replaces the hook set at the top, so it calls FirmLogoHook itself; otherwise
            // the logo step would be lost. A layout without the "NazevSestavy" label is left as it
            // is.
            rec.AfterLoad = [heading](report::TRpReport& report) {
                FirmLogoHook(report);
                if (auto* label = report.Find<report::TRpLabel>(QStringLiteral("NazevSestavy")))
                    label->Caption = heading;
            };
        }
        break;
    case TRoutineStep::ColumnChoice:
        params[QStringLiteral("Sloupec")] = ChooseColumn();
        break;
    default:
        break;
    }

    std::vector<db::TDataSet*> opened;
    for (const TRoutineQuery& q : row.Queries) {
        // Queries is a fixed array of two, and an unused slot has a null name.
        if (!q.Name)
            continue;
        db::TQuery* query = MakeAuxQuery(rec, QString::fromUtf8(q.Name));
        if (!query)
            return false;
        // The query reads a table built in the report's work database, so it must be pointed there
        // and the table built before Open.
        if (row.Step == TRoutineStep::JournalMonthTable || row.Step == TRoutineStep::ConsumptionMonthTable) {
            db::TDatabase& work = ReportWorkDatabase(rec);
            query->SetDatabase(&work);
            if (row.Step == TRoutineStep::JournalMonthTable)
                BuildJournalMonthTable(work);
            else
                BuildConsumptionMonthTable(work);
        }
        const QStringList conditions{selection, rangeAndPeriod, QString::fromUtf8(q.Fixed), stepCondition};
        QString sql;
        // Carry-over applies only to Range 0 with a valid start, since the start date divides
        // listed rows from carried ones. From 1 March, the second SELECT gathers rows dated before
        // 1 March under the same selection. The query's own Tail is left out, as an ORDER BY may
        // only close the whole union; UnionOrder does that.
        const bool carryOver = row.Step == TRoutineStep::CashCarryOver && c.Range == 0 && c.PeriodStart.isValid();
        if (carryOver) {
            const QString before = QStringLiteral("P.Datum < %1").arg(IsoDateSql(c.PeriodStart));
            sql = QString::fromUtf8(q.Select) + Where(conditions) + QStringLiteral(" UNION ALL ")
                + Statement(row.CarryOver, {selection, before}) + QLatin1Char(' ') + QString::fromUtf8(row.UnionOrder);
        } else {
            sql = Statement(q, conditions);
        }
        query->SetSQL(sql);
        BindUsed(*query, params);
        query->Open();
        rec.AdoptWorkDataset(*query);
        opened.push_back(query);
        // Sums and amounts the tables lend no looks print in hundredths.
        for (int i = 0; i < query->FieldCount(); ++i)
            if (db::TField& f = query->Fields(i); f.DataType() == db::TFieldType::ftFloat && f.DisplayFormat.isEmpty())
                f.DisplayFormat = QStringLiteral("#,##0.00");
        args.DataSet = rec.DataSet;
    }
    // Must follow the loop, because currencies are compared across all opened datasets, and the
    // switch, because it wraps whichever hook was chosen there.
    SplitTemplateByCurrency(rec, opened);
    return true;
}

} // namespace orbela::reports
