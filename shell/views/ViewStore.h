#pragma once
// The stored side of views and filters: the global module's five tables and one
// transaction per stored unit.

#include "lib/table/FTable.h"

#include <functional>

namespace orbela::shell::views {

lib::TFTable& Filtry();     // "GZwFltry.DB"
lib::TFTable& Filtr();      // "GZwFiltr.DB", detail of Filtry by "FilterNo"
lib::TFTable& Pohledy();    // "GZwP.DB"
lib::TFTable& PohlData();   // "GZwPData.DB", detail of Pohledy by "PohledID"
lib::TFTable& PohlSloupce(); // "GZwPSlpc.DB", detail of PohlData by "PohledID;DataID"

// Runs work as one transaction on the database that holds the five tables, with
// their confirmation questions off. A failure cancels any record left in edit,
// rolls the transaction back (the stored state stays as it was) and raises the
// error again. Nested units are nested savepoints.
void StoredUnit(const std::function<void()>& work);

// Whether the unit's transaction is still open: a "locked" error rolls back the
// outermost transaction, after which an inner failure may not be ignored.
bool StoreInTransaction();

} // namespace orbela::shell::views
