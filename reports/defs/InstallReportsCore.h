#pragma once
// What the report engine needs from the program, handed in once at start-up
// (without windows): the program's report functions and elements, the clock, the spool
// folder of prepared pages and the files INIREAD may read. The windows' part
// (the Qt text measurer) is reports::InstallReports.

namespace orbela::reports {

void InstallReportsCore();

} // namespace orbela::reports
