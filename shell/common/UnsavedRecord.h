#pragma once
// The check that no window holds an unsaved record before the user or the
// program settings change under it. The agenda windows replace the check;
// until they do, no window can hold a record and nothing is unsaved.

#include <functional>

namespace orbela::shell {

// True when no window holds an unsaved record; otherwise the check tells the
// user which window holds one and answers false.
bool CheckNoUnsavedRecord();

// The check CheckNoUnsavedRecord runs; unassigned: nothing is unsaved.
std::function<bool()>& CheckNoUnsavedRecordHook();

} // namespace orbela::shell
