#pragma once
// The check that no window holds an unsaved record before the user or the
// program settings change under it, and the one way every window's edit ends
// before its data is taken away. The agenda windows replace the hooks; until
// they do, no window can hold a record and nothing is unsaved.

#include "platform/db/DataSet.h"

#include <functional>
#include <vector>

namespace orbela::shell {

// True when no window holds an unsaved record; otherwise the check tells the
// user which window holds one and answers false.
bool CheckNoUnsavedRecord();

// The check CheckNoUnsavedRecord runs; unassigned: nothing is unsaved.
std::function<bool()>& CheckNoUnsavedRecordHook();

// Before a road that takes the data from under the open windows (the firm's
// close or change, a restore, an import, maintenance): every window holding
// an unsaved record asks its close question; Ano gives its typing up and
// stores nothing. False as soon as one keeps its record (Ne, Esc, a cancel
// that failed): the road stops then, with nothing of it done.
bool EndUnsavedRecords();

// The ending EndUnsavedRecords runs; unassigned: nothing is unsaved.
std::function<bool()>& EndUnsavedRecordsHook();

// The dataset holds a record being typed (edited or inserted).
bool InEditOrInsert(const db::TDataSet* ds);

// Gives up what the datasets hold typed, each detail before its master (as
// Esc in the detail, then in the master, would): nothing of it is stored.
// Every one is tried; the first failure is raised afterwards.
void CancelDetailsFirst(std::vector<db::TDataSet*> sets);

} // namespace orbela::shell
