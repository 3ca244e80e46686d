#pragma once
// Connects the reports library to the program: the report engine's hand-over
// (InstallReportsCore and the Qt text measurer) and the hooks through which the
// shell's windows open what this library holds (the calculator). The
// program's entry point calls it once, after the shell's windows are
// registered.

namespace orbela::reports {

void InstallReports();

} // namespace orbela::reports
