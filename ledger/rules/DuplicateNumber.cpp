/*
 * Turns a save refused for a taken document number into an offer of the next one. The handler is a
 * closure over the module and the specification, set as the table's post-error event. It changes
 * only the record being edited and never posts it again.
 */
#include "ledger/rules/DuplicateNumber.h"

#include "data/modules/DataModule.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/TextUtils.h"

namespace orbela::ledger {

QString DuplicateNumberText()
{
    return QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?");
}

db::TDataSetErrorEvent DuplicateNumberHandler(data::TdmAbs& module, TDuplicateNumber spec)
{
    // The module is captured by reference and must outlive the handler; the specification is moved
    // in and owned by it.
    return [&module, spec = std::move(spec)](db::TDataSet& dataSet, db::EDatabaseError& error,
                                             db::TDataAction& action) {
        auto* engine = dynamic_cast<db::EDBEngineError*>(&error);
        // Leaving here keeps the action as it came, so the error goes on to the caller.
        if (!engine || (spec.Offer && !spec.Offer()))
            return;
        const QString caption = spec.Caption ? spec.Caption() : dataSet.Name;
        for (int i = 0; i < engine->ErrorCount(); ++i) {
            if (engine->Errors(i).ErrorCode != db::kErrKeyViol)
                continue;
            db::TField& rada = dataSet.FieldByName(spec.Rada);
            db::TField& cislo = dataSet.FieldByName(spec.Cislo);
            const auto attempted = spec.Attempted ? spec.Attempted() : std::make_pair(rada.AsString(), cislo.AsString());
            // Copied before the designation is written, because its change reaction may overwrite
            // both parts.
            const QString oldRada = attempted.first, oldCislo = attempted.second;
            const QString text = DuplicateNumberText();
            const bool increment = module.AskOutsideTransaction(
                QStringLiteral("DuplicateNumber:%1:%2:%3%4").arg(dataSet.Name).arg(i).arg(oldRada, oldCislo),
                [caption, text] { return sys::ErrorBox(caption, text, sys::MB_YESNO) == sys::IDYES; });
            // Set before the answer is tested, so No abandons the save too.
            action = db::TDataAction::daAbort;
            if (!increment)
                continue;
            const QString next = lib::IncrementText(oldCislo);
            // With series "PF" and next number "0013" the designation becomes "PF0013".
            dataSet.FieldByName(spec.Doklad).SetAsString(oldRada + next);
            // A table without a change reaction of its designation keeps the
            // old parts, and the next save would meet the same key again.
            if (cislo.AsString() == oldCislo && rada.AsString() == oldRada) {
                cislo.SetAsString(next);
            }
        }
    };
}

void HookDuplicateNumber(data::TdmAbs& module, lib::TFTable& table, TDuplicateNumber spec)
{
    table.OnPostError = DuplicateNumberHandler(module, std::move(spec));
}

} // namespace orbela::ledger
