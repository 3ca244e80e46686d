/*
 * Turns a failed insert into another attempt under a new "Klic", but only after the engine's error
 * list and a read of the stored row both confirm that the key is taken.
 */
#include "ledger/rules/TakenKey.h"

#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RecordValues.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/Table.h"

namespace orbela::ledger {

void RetryOnTakenKey(db::TTable& table, const QStringList& keyFields, db::TDataSet& ds, db::EDatabaseError& error,
                     db::TDataAction& action)
{
    auto* engine = dynamic_cast<db::EDBEngineError*>(&error);
    if (!engine || !data::dmLsys || ds.State() != db::TDataSetState::dsInsert)
        return;
    bool keyViolation = false;
    for (int i = 0; i < engine->ErrorCount(); ++i)
        keyViolation = keyViolation || engine->Errors(i).ErrorCode == db::kErrKeyViol;
    if (!keyViolation)
        return;
    // A key violation alone does not show which key clashed, so without a stored row under these
    // key values the action stays unchanged.
    if (!ReadByKey(table, keyFields, TRecordValues::Current(ds).Values(keyFields)))
        return;
    lib::TStoreEvents quiet(ds);
    // Keeps the assignment of "Klic" from firing the field's validate and change events.
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKeyAbove(table));
    action = db::TDataAction::daRetry;
}

} // namespace orbela::ledger
