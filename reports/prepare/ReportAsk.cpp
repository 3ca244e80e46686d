#include "reports/prepare/ReportAsk.h"

namespace orbela::reports {

TReportAsk& ReportAsk()
{
    static TReportAsk ask;
    return ask;
}

} // namespace orbela::reports
