#pragma once
// Test-only fault points of the work that writes files in steps (a backup, a
// restore, a mend of a database file): the process ends at once (_exit(77),
// as a kill would end it) at the given occurrence of a step. Steps are
// numbered by their callers, each in a range of its own.

namespace orbela::file {

// occurrence < 0: no fault point.
void SetKillPoint(int step, int occurrence);
void KillPoint(int step);

} // namespace orbela::file
