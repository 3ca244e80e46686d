#pragma once
// The processing-period answer of a book's table: a record lies in the period of
// its owning module when the module's period check is off, or when its "Datum" is
// not before the start and, with an end set, not after the end.

#include "data/modules/DataModule.h"

namespace orbela::ledger {

void InstallPeriodHandler(lib::TFTable& table, const data::TdmAbs& owner);

} // namespace orbela::ledger
