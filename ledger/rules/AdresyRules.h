#pragma once
// The rules of the address book: the partners ("LAdresy.DB", taAdresy), their
// contact persons ("LAdros.DB", taAdrOs) and bank accounts ("LAdruct.DB",
// taAdrUct); and the suggestions from a postal code and an identification
// number, which the firm record shares.

#include "ledger/rules/TableRules.h"

#include <QVariant>
#include <optional>

namespace orbela::ledger {

class TdmL;

// Partners: the account and identification-number checks, the suggested values,
// the next partner code written into the firm record in the partner's save, and
// the contact persons and accounts deleted in the partner's delete.
TTableRules AdresyRules(TdmL& module);
// Contact persons: the town from the postal code.
TTableRules AdrOsRules(TdmL& module);
// A partner's bank accounts: the account checks, at once and at the save.
TTableRules AdrUctRules(TdmL& module);

// --- a partner's names --------------------------------------------------------------------------
// The full name ("CaCelyNazev"): "Nazev", "/ " and "Misto" when there is a
// town, trailing blanks cut, at most 30 characters; empty without a name.
QString CelyNazev(const TRecordValues& adresa);
// The person's full name ("CaCeleJmeno"): title, first name, surname and the
// title after it joined by single blanks (an empty part keeps its blank), at
// most 40 characters.
QString CeleJmeno(const TRecordValues& adresa);

// --- suggestions from a postal code -----------------------------------------------------------
// The town of the main post office of a postal code of at most five characters
// (null when none has that code); an empty text for a longer code.
QVariant SuggestMisto(const QString& psc);
// "SK" for a code that begins with "0", "8" or "9" and whose second to fifth
// characters are not "0000"; nothing otherwise.
std::optional<QString> SuggestStat(const QString& psc);
// The tax number: the number of the tax office of the postal code, zeros in
// front to three digits, "-" and the identification number. Nothing when no
// tax office has the postal code.
std::optional<QString> SuggestDIC(const QString& psc, const QString& ico);
// The territorial code of the municipality of the postal code (null when none).
QVariant SuggestUTO(const QString& psc);
// The postal code written as "123 45".
QString PSC6(const QString& psc);

// --- accounts -----------------------------------------------------------------------------------
// The bank's row of "Gbanky.DB" by its code, read beside the bank list.
std::optional<TRecordValues> Banka(const QString& kod);
// The account as its digits are tested: every "-" removed.
QString UcetBezPomlcek(const QString& ucet);
// The checks of an account of the firm's own or of a payment: "BaUcet" passes
// the modulo 11 test with its dashes removed (an empty account passes, any
// character but a digit fails) and holds no "/"; a "KodBanky" that is set is
// a bank of the bank list.
std::vector<TCheck> UcetChecks();

} // namespace orbela::ledger
