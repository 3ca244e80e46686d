#pragma once
// The rules of the office tables: the log book's trips ("Kjizdy.DB") adding
// into their vehicles ("Kauta.DB"), the meter readings ("KSpotreb.DB") adding
// into their consumption types ("KTypySP.DB"), the masters' delete guards and
// the tax forms' master deleting its details.
//
// A trip's or reading's contribution to its master is given by one function
// per table, from the row's values and the tracked period; the saves take it
// for the stored old row and the new values, the rebuild for every row, so a
// master's totals are always what a rebuild gives.

#include "ledger/rules/TableRules.h"

#include <memory>
#include <vector>

namespace orbela::ledger {
class TRulesBinding;
}

namespace orbela::office {

class TdmK;

inline const QString kJizdyFormClass = QStringLiteral("TfmKJizdy");
inline const QString kSpotrebyFormClass = QStringLiteral("TfmKSpotreby");

// What one trip adds to its vehicle: the sums are 0 for a trip outside the
// tracked period; the end reading counts whatever its date.
struct TJizdaContribution {
    long double UjeteKm = 0;   // "CelkemUjeteKm"
    long double Cerpano = 0;   // "CelkemCerpano"
    long double Celkem = 0;    // "Celkem"
    qint64 KonStav = 0;        // toward "KonStavTach"
};
TJizdaContribution JizdaContribution(const ledger::TRecordValues& trip, const ledger::TFirmValues& firm);

// What one reading adds to its type (empty values count as 0).
struct TSpotrebaContribution {
    long double Zalohy = 0;          // "CelkemZalohy"
    long double Celkem = 0;          // "Celkem"
    long double CelkemSnizena = 0;   // "CelkemSnizena"
    long double Odebrano = 0;        // "CelkemOdebrano"
    long double OdebranoSniz = 0;    // "CelkemOdebranoSniz"
    double KonStav = 0;              // toward "PoslStav"
    double KonStavSniz = 0;          // toward "PoslStavSniz"
};
TSpotrebaContribution SpotrebaContribution(const ledger::TRecordValues& reading, const ledger::TFirmValues& firm);

ledger::TTableRules JizdyRules(TdmK& module);
ledger::TTableRules SpotrebyRules(TdmK& module);

// Binds the rules to the module's tables while they are still closed.
std::vector<std::unique_ptr<ledger::TRulesBinding>> BindOfficeRules(TdmK& module);

} // namespace orbela::office
