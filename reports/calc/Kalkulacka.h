#pragma once
// What the calculator computes, without its window: the value's text, the
// expression history and the VAT breakdown of a value at the rates valid on
// a date.

#include "data/params/QParametr.h"
#include "lib/utils/DateUtils.h"

#include <QString>
#include <vector>

namespace orbela::reports {

// The expressions evaluated last, most recent first ("Params.THistExpr").
class THistExpr : public data::TQParametrHist {};

// The value as the calculator shows it: up to 15 significant digits with the
// decimal comma, in exponent form only where plain digits would not hold it.
// KalkulackaValueOfText reads that text back to the same value.
QString KalkulackaValueText(double value);
// The text read as a number with the decimal comma; false when it is none.
bool KalkulackaValueOfText(const QString& text, double& value);

// One row of the VAT breakdown.
struct TDphRadek {
    QString Label;         // the rate's label and the way it is computed
    bool Snizena = false;  // a row of the reduced rate
    bool ZCelkem = false;  // the value is the total (else the base)
    double Zaklad = 0;
    double Dph = 0;
    double Celkem = 0;
};

// The rates valid at a date and their labels: the VAT mark and a blank, or
// the rate itself with "% " when the mark is empty.
struct TDphSazby {
    double Snizena = 0;
    double Zakladni = 0;
    QString LabelSnizena;
    QString LabelZakladni;
};
// Reads the program's VAT table (nothing of the firm).
TDphSazby ReadDphSazby(lib::TDateTime date);

// The breakdown of value: the Czech layout's eight rows (rounded to tenths
// and by the firm's VAT rounding, from the base and from the total, for the
// reduced and the basic rate), the Slovak layout's four (rounded to tenths
// only). The firm's rounding is read from the open firm.
std::vector<TDphRadek> DphRadky(double value, const TDphSazby& sazby, bool slovensko);

// The row preselected: the first row of the reduced or the basic rate; in
// the Czech layout the firm's-rounding row of it when the firm does not round
// VAT up. Rows count from 1 (row 0 is the grid's header).
int PreselectedDphRow(bool snizena, bool slovensko, bool dphNahoru);

} // namespace orbela::reports
