#include "reports/prepare/ReportTypes.h"

#include "reports/prepare/AddressRoutines.h"

namespace orbela::reports {

namespace {

// The report types in the order of the program's table. Later types go in
// below, in that order.
const TReportType kReportTypes[] = {
    {1, AddressListData},
    {2, SourceTableData},
    {3, NoReportData},
    {1000, AddressLabelsData},
    {1001, AddressLabelTableData},
    {1003, InvoiceHeadersData},
    {100, FirmLogoData},
};

} // namespace

const TReportType* TReportTypes::Find(int number) const
{
    for (const TReportType& t : list_)
        if (t.Number == number)
            return &t;
    return nullptr;
}

const TReportTypes& ReportTypes()
{
    static const TReportTypes types = [] {
        TReportTypes t;
        for (const TReportType& e : kReportTypes)
            t.Add(e.Number, e.Routine);
        return t;
    }();
    return types;
}

} // namespace orbela::reports
