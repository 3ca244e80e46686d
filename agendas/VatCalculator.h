#pragma once
// The calculator with VAT on a document's VAT amounts: the amount of the
// field split into a VAT base and the VAT at the document's VAT date, at the
// reduced or the basic rate, or a plain value for the one field.
//
// The calculator's dialog belongs to the reports: the window hands it in as
// a function.

#include "lib/utils/DateUtils.h"

#include <QString>
#include <functional>

namespace orbela::db {
class TField;
}

namespace orbela::agendas {

// The four VAT amount fields of a document and its VAT date.
struct TVatFields {
    QString ZaklDPHs = QStringLiteral("ZaklDPHs");
    QString DPHs = QStringLiteral("DPHs");
    QString ZaklDPHz = QStringLiteral("ZaklDPHz");
    QString DPHz = QStringLiteral("DPHz");
    QString DatumDPH = QStringLiteral("DatumDPH");
};

// Whether the field is one of the four amounts.
bool IsVatAmount(const db::TField& field, const TVatFields& fields = {});

// What the calculator starts with: the reduced rate preselected for the
// reduced amounts, the VAT date (today when the record has none), the field's
// amount (0 when empty).
struct TVatCalculatorCall {
    bool Reduced = false;
    lib::TDateTime Date = 0;
    double Amount = 0;
};
TVatCalculatorCall VatCalculatorCall(const db::TField& field, const TVatFields& fields = {});

// The calculator's answer on OK.
struct TVatCalculatorResult {
    bool Reduced = false;  // the chosen row is the reduced rate's
    double Value = 0;      // the plain value
    bool VatShown = false; // the split was chosen
    double Base = 0;
    double Vat = 0;
};

// Writes the answer into the field's record. A split writes all four amounts
// (the chosen rate's base and VAT, the other rate's 0); a plain value only the
// field. Every field to be written is asked first, in the order "ZaklDPHs",
// "DPHs", "ZaklDPHz", "DPHz": the first that cannot be changed is named in
// the error box "Údaj %s nelze změnit" and nothing is written (false). Then
// the record goes into edit once (a refusal there, such as a record locked by
// another station or one outside the processed period, passes on as the
// rules raise it, with nothing written) and takes every value in that edit.
bool WriteVatCalculatorResult(db::TField& field, const TVatCalculatorResult& result, const TVatFields& fields = {});

// The calculator: true on OK with its answer (result.Reduced comes in as the
// preselected row).
using TVatCalculator = std::function<bool(const TVatCalculatorCall& call, TVatCalculatorResult& result)>;
// The calculator on a VAT amount field, then its answer written; false on
// Cancel and when nothing was written.
bool CalculateVat(db::TField& field, const TVatCalculator& calculator, const TVatFields& fields = {});

} // namespace orbela::agendas
