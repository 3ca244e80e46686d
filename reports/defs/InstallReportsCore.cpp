/*
 * Runs the report engine's set-up in one call; the INIREAD list set last is rebuilt later by the
 * ini functions that the first step registers.
 */
#include "reports/defs/InstallReportsCore.h"

#include "data/paths/Paths.h"
#include "lib/utils/DateUtils.h"
#include "platform/report/RpEnvironment.h"
#include "reports/defs/ReportFunctions.h"
#include "reports/elements/AddonElements.h"

namespace orbela::reports {

void InstallReportsCore()
{
    RegisterReportFunctions();
    RegisterAddonElements();
    report::RpSetClock([] { return lib::CurrentDateTime(); });
    report::RpSetSpoolDir(data::ProcessTempDir());
    RefreshReportIniFiles();
}

} // namespace orbela::reports
