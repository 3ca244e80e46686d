#pragma once
// How the import reads the texts of an older program's records: person names
// split into titles and names, values marked inside a document number, account
// numbers with their bank code, and the kinds' columns.

#include <QString>

namespace orbela::ledger {

struct TPersonName {
    QString Titul;        // titles before the name ("Mgr.Ing.")
    QString KrestniJmeno; // first name
    QString Prijmeni;     // surname
    QString ZaPrijmenim;  // titles after the surname ("CSc.")
    bool operator==(const TPersonName&) const = default;
};

// "Ing.Jan Novák, CSc." gives "Ing.", "Jan", "Novák", "CSc.". A name without a
// blank is only a first name; "Pan" and "Paní" are no first name; the titles
// after the surname are up to 30 characters from the first of CSc., DrSc.,
// PhD. or MBA found.
TPersonName SplitPersonName(const QString& name);

// Cuts the value that follows marker out of text and answers it (empty, text
// unchanged, when the marker is not there). The character before the marker
// goes with it (the separating comma); a value is ended by a comma, and what
// follows goes back to the text. Leading commas of the text are removed.
// "FA123,v/456,k/0308" with "v/" gives "456" and leaves "FA123,k/0308".
QString CutMarkedValue(const QString& marker, QString& text);

// "123456789/0800": the number before the first "/" and the four characters of
// the bank code after it (empty when fewer).
QString AccountNumberPart(const QString& account);
QString AccountBankCode(const QString& account);

// A kind's column, as a two-character text: income "09"–"11", "17"–"21" and
// "30" on; expense "12"–"16" and "22"–"29".
bool IsIncomeColumn(const QString& column);
bool IsExpenseColumn(const QString& column);

// An older program's text as stored: its padding (trailing blanks) goes,
// leading blanks stay.
QString ImportText(const QString& text);

} // namespace orbela::ledger
