#pragma once
// Closing every dataset of a database for work on its whole file (restoring or
// replacing the folder, pointing it elsewhere, a repair held exclusively), and
// opening them again afterwards.
//
// The datasets of a database are the tables on it and the queries whose
// database it is; a database here is its folder's file, so datasets on another
// alias of the same folder count too (the file is let go only when none of them
// uses it). The session keeps no list of datasets, so the caller (a data
// module) hands over the datasets it owns.

#include <QString>
#include <vector>

namespace orbela::db {

class TDatabase;
class TDataSet;

// Pending edits and inserts are cancelled first, never posted (whoever holds
// them is asked before the close). Then the open datasets of the
// database among `dataSets` are closed from last to first, their controls
// disabled, and the database's file is let go (detached once no other user is
// left). Refused inside a transaction: files are detached only outside one.
// A dataset whose Close fails stops it: those closed so far are opened again
// and the error is raised. Returns the closed datasets in their former order.
std::vector<TDataSet*> CloseDataSets(TDatabase& database, const std::vector<TDataSet*>& dataSets);

// Opens the datasets again in the given order (attaching the file again) and
// enables their controls. Every dataset is tried; when any fails, one
// EDatabaseError names each that stayed closed with its reason.
void ReopenDataSets(const std::vector<TDataSet*>& closed);

} // namespace orbela::db
