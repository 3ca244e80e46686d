/*
 * Maps a report type's number to the routine that prepares its data. The constant table is copied
 * once, on the first call of ReportTypes, and Find searches that copy from the front. A
 * TReportRoutine is a plain function pointer and is not told the number it was found under, so the
 * entries of the shared runner repeat the number as the argument of RoutineOf, and the two have to
 * agree.
 */
#include "reports/prepare/ReportTypes.h"

#include "reports/prepare/AddressRoutines.h"
#include "reports/routines/RoutineTable.h"

namespace orbela::reports {

namespace {

// The report types in the order of the program's table. Later types go in
// below, in that order. The document, journal, receivables and office
// routines are rows of one table run by one runner (reports/routines).
const TReportType kReportTypes[] = {
    {1, AddressListData},
    {2, SourceTableData},
    {3, NoReportData},
    {1000, AddressLabelsData},
    {1001, AddressLabelTableData},
    {1003, InvoiceHeadersData},
    {100, FirmLogoData},
    {2000, RoutineOf<2000>},
    {2001, RoutineOf<2001>},
    {2002, RoutineOf<2002>},
    {2003, RoutineOf<2003>},
    {2100, RoutineOf<2100>},
    {2101, RoutineOf<2101>},
    {2200, RoutineOf<2200>},
    {2300, RoutineOf<2300>},
    {2400, RoutineOf<2400>},
    {2401, RoutineOf<2401>},
    {2402, RoutineOf<2402>},
    {2403, RoutineOf<2403>},
    {2404, RoutineOf<2404>},
    {2405, RoutineOf<2405>},
    {2410, RoutineOf<2410>},
    {2411, RoutineOf<2411>},
    {2412, RoutineOf<2412>},
    {2700, RoutineOf<2700>},
    {2701, RoutineOf<2701>},
    {2702, RoutineOf<2702>},
    {2703, RoutineOf<2703>},
    {2704, RoutineOf<2704>},
    {5000, RoutineOf<5000>},
    {5001, RoutineOf<5001>},
    {5002, RoutineOf<5002>},
    {5010, RoutineOf<5010>},
    {5011, RoutineOf<5011>},
    {6000, RoutineOf<6000>},
    {6001, RoutineOf<6001>},
    {6002, RoutineOf<6002>},
    {6003, RoutineOf<6003>},
    {6100, RoutineOf<6100>},
    {6101, RoutineOf<6101>},
    {6102, RoutineOf<6102>},
    {10000, RoutineOf<10000>},
    {10001, RoutineOf<10001>},
    {10002, RoutineOf<10002>},
    {10003, RoutineOf<10003>},
    {10004, RoutineOf<10004>},
    {10010, RoutineOf<10010>},
    {10011, RoutineOf<10011>},
    {10012, RoutineOf<10012>},
    {10013, RoutineOf<10013>},
    {10014, RoutineOf<10014>},
};

} // namespace

// A linear search, because the table is not sorted by number: 100 stands after 1003. The pointer
// goes into list_, so a later Add may invalidate it.
const TReportType* TReportTypes::Find(int number) const
{
    for (const TReportType& t : list_)
        if (t.Number == number)
            return &t;
    return nullptr;
}

const TReportTypes& ReportTypes()
{
    // Built by the first caller and const from then on, so pointers that Find returns from it stay
    // good for the rest of the run.
    static const TReportTypes types = [] {
        TReportTypes t;
        for (const TReportType& e : kReportTypes)
            t.Add(e.Number, e.Routine);
        return t;
    }();
    return types;
}

} // namespace orbela::reports
