#pragma once
// The data routines of the cash, bank, internal-document, payment-order,
// journal, receivables and office reports, kept as rows of one table and run
// by one runner.
//
// A row names its work queries with their SELECT, the fixed conditions, where
// its selection comes from (the node chosen in an agenda window's tree) and
// its after-load hook. The runner makes each query's WHERE clause from the
// selection (bound as a parameter), the range-and-period condition and the
// fixed conditions, each in parentheses, joined by "and", and opens the
// queries as work datasets of the preparation. Only three things are code of
// their own: the carry-over rows of the cash lists, the monthly work tables and
// the choice of a column.
//
// Names the templates read: every AS name below, the cash marker column
// "Znacka", and the unnamed sums as the data layer names them ("SUM OF Celkem").
//
// SQL notes.
//  - The code tables joined to a document table (series, kinds, columns,
//    consumption types, vehicles) are joined as subselects of the few columns
//    the query shows, renamed where they share a name with the document table.
//    So an unqualified name in a definition's range condition ("DoklRada",
//    "SmerPlatby", "Datum") can only mean the document table's column, and
//    SQLite never refuses it as ambiguous.
//  - In the overviews the kind or column table is the first table, and its
//    Druh, Nazev and Sloupec are the unqualified ones; the journal joined to it
//    shows its own direction, date and amount only.

#include "reports/prepare/ReportTypes.h"

#include <vector>

namespace orbela::reports {

// The window whose tree gives a routine's selection.
enum class TSelectionSource {
    None,
    Cash,               // TfmLPokladna, a series
    Bank,               // TfmLBanka, a series
    InternalDocuments,  // TfmLIntDokl, a series
    PaymentOrders,      // TfmLPrevPrik, a series
    Journal,            // TfmCDenik, a series
    Receivables,        // TfmLPZ, a series
    MeterReadings,      // TfmKSpotreby, a consumption type
    Vehicles,           // TfmKJizdy, a vehicle
};

// The step of a routine that is code of its own.
enum class TRoutineStep {
    None,
    CashCarryOver,          // the cash lists' carry-over rows
    JournalMonthTable,      // "RDenikMes.DB" built before the query
    ConsumptionMonthTable,  // "RSpotrebyMes.DB" built before the query
    ColumnChoice,           // the user picks the column (":Sloupec")
    OpenItemsTitle,         // the fixed condition and heading follow the report's title
};

struct TRoutineQuery {
    const char* Name = nullptr;   // the work query's name (nullptr: no query)
    const char* Select = nullptr; // SELECT … FROM … (joins)
    const char* Fixed = "";       // fixed condition; may use :Dnes (today) and :Sloupec
    const char* Tail = "";        // GROUP BY / ORDER BY
};

struct TRoutineRow {
    int Number;
    const char* Routine;                  // the routine's name
    TSelectionSource Selection;
    const char* SelectionField;           // the column the selection restricts ("P.DoklRada")
    TRoutineQuery Queries[2];             // a second one for the income/expense pairs
    TRoutineStep Step = TRoutineStep::None;
    bool OverviewPeriod = false;          // the period on Datum replaces the definition's
    // The cash lists: the carry-over SELECT and its GROUP BY … HAVING, and the
    // order of the union (result columns by name).
    TRoutineQuery CarryOver = {};
    const char* UnionOrder = "";
};

// The rows of the routines, in the order of the registry.
const std::vector<TRoutineRow>& RoutineRows();
const TRoutineRow* FindRoutineRow(int number);

// Runs the row of the report type.
bool RunRoutineRow(const TRoutineRow& row, TReportRoutineArgs& args);

template <int Number>
bool RoutineOf(TReportRoutineArgs& args)
{
    const TRoutineRow* row = FindRoutineRow(Number);
    return row && RunRoutineRow(*row, args);
}

// The window class of a selection source (empty for none).
QString SelectionWindowClass(TSelectionSource source);

// The texts of the routines.
QString InterruptedPreparationText();    // "Byla přerušena příprava dat"
QString ColumnChoiceCaption();           // "Vyberte skupinu"

} // namespace orbela::reports
