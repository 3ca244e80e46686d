/*
 * Gives a table a handler that judges its current record's date against the owning module's
 * period.
 */
#include "ledger/modules/PeriodHandler.h"

#include "lib/utils/DateUtils.h"

namespace orbela::ledger {

void InstallPeriodHandler(lib::TFTable& table, const data::TdmAbs& owner)
{
    // owner is held by reference, so it must outlive the handler; its period is read anew at each
    // call.
    table.OnIsInDTInterval = [&owner](lib::TFTable& t, bool& isIn) {
        if (!owner.CheckObdobi()) {
            isIn = true;
            return;
        }
        const db::TField& datum = t.FieldByName(QStringLiteral("Datum"));
        // A null date counts as day 0.
        const lib::TDateTime day = datum.IsNull() ? 0 : lib::QDateToDateTime(datum.AsDate());
        isIn = day >= owner.ObdobiOd() && (owner.ObdobiDo() == 0 || day <= owner.ObdobiDo());
    };
}

} // namespace orbela::ledger
