/*
 * Carries a VAT amount field through the calculator and back into its record. CalculateVat
 * prepares the call, lets the supplied function fill the result, and passes it to
 * WriteVatCalculatorResult, which checks all target fields before changing one. Field names are
 * compared without regard to case.
 */
#include "agendas/VatCalculator.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <utility>
#include <vector>

namespace orbela::agendas {

namespace {

bool Same(const db::TField& field, const QString& name)
{
    return field.FieldName().compare(name, Qt::CaseInsensitive) == 0;
}

bool Modifiable(db::TField& field)
{
    // Both the field itself and, when the global module exists, its read-only rule must permit the
    // change.
    return field.CanModify() && !(data::dmG && data::dmG->IsFieldReadOnly(field));
}

} // namespace

bool IsVatAmount(const db::TField& field, const TVatFields& fields)
{
    for (const QString& name : {fields.ZaklDPHz, fields.DPHz, fields.ZaklDPHs, fields.DPHs})
        if (Same(field, name))
            return true;
    return false;
}

TVatCalculatorCall VatCalculatorCall(const db::TField& field, const TVatFields& fields)
{
    TVatCalculatorCall call;
    call.Reduced = Same(field, fields.ZaklDPHs) || Same(field, fields.DPHs);
    const db::TField* datum = field.DataSet().FindField(fields.DatumDPH);
    call.Date = datum && !datum->IsNull() ? lib::QDateToDateTime(datum->AsDate()) : lib::Today();
    call.Amount = field.IsNull() ? 0.0 : field.AsFloat();
    return call;
}

bool WriteVatCalculatorResult(db::TField& field, const TVatCalculatorResult& result, const TVatFields& fields)
{
    db::TDataSet& ds = field.DataSet();
    std::vector<std::pair<db::TField*, double>> writes;
    if (result.VatShown) {
        const double base = result.Base, vat = result.Vat;
        const bool reduced = result.Reduced;
        // For base 1000 and VAT 210 at the basic rate, ZaklDPHs and DPHs get 0, ZaklDPHz 1000 and
        // DPHz 210. The zeros clear a split written earlier at the other rate.
        writes = {{&ds.FieldByName(fields.ZaklDPHs), reduced ? base : 0.0},
                  {&ds.FieldByName(fields.DPHs), reduced ? vat : 0.0},
                  {&ds.FieldByName(fields.ZaklDPHz), reduced ? 0.0 : base},
                  {&ds.FieldByName(fields.DPHz), reduced ? 0.0 : vat}};
    } else {
        writes = {{&field, result.Value}};
    }
    // A separate pass before the edit, so that a refusal on the last field cannot leave the
    // earlier ones changed.
    for (const auto& w : writes)
        if (!Modifiable(*w.first)) {
            sys::ErrorBox(QString(), QStringLiteral("Údaj %1 nelze změnit").arg(w.first->DisplayLabel()));
            return false;
        }
    // A record already being edited or inserted is kept in that state; posting it is left to the
    // caller.
    if (ds.State() != db::TDataSetState::dsEdit && ds.State() != db::TDataSetState::dsInsert)
        ds.Edit();
    for (const auto& w : writes)
        w.first->SetAsFloat(w.second);
    return true;
}

bool CalculateVat(db::TField& field, const TVatCalculator& calculator, const TVatFields& fields)
{
    if (!calculator)
        return false;
    const TVatCalculatorCall call = VatCalculatorCall(field, fields);
    TVatCalculatorResult result;
    // Preset so that the dialog starts on the field's own rate.
    result.Reduced = call.Reduced;
    if (!calculator(call, result))
        return false;
    return WriteVatCalculatorResult(field, result, fields);
}

} // namespace orbela::agendas
