#pragma once
// What the main window asks of the reports library, which lies above the
// shell: the reports library assigns it when it is linked in. Unassigned:
// there are no report groups to build.

#include <functional>

namespace orbela::shell {

struct TReportServices {
    // (Re)builds the tree of report groups and reads their report
    // definitions; the main window runs it once when it is created.
    std::function<void()> BuildReportGroups;
};

inline TReportServices& ReportServices()
{
    static TReportServices services;
    return services;
}

} // namespace orbela::shell
