#pragma once
// Routines the firm agendas share beside the ledger module: the discrepancy
// dialogs that show a record's check results, the required-value check with the
// field's label from the field dictionary, saving pending edits of code lists,
// switching a table's confirmations off and back.

#include "data/forms/FormRegistry.h"
#include "data/paths/Globals.h"

#include "platform/db/DataSet.h"

#include <QString>

namespace orbela::data {
class ICompletionEdit;
}

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

class TRecordValues;

// The discrepancy dialogs: the message list captioned "Nesrovnalosti - " and the
// caption, errors first in bold, then warnings; "Opravit" picks a line,
// "Ignorovat" only without errors. No dialog when both lists are empty (false).
// "Opravit" never lets the record be saved: it mends the selected line, or the
// first line when none is selected.
//
// ShowNesrovnalosti: true when the record must not be saved — always with an
// error, and with warnings alone after "Opravit"; the line's field gets the
// focus. "Ignorovat" and the window's close (Esc) save a record with warnings
// alone.
bool ShowNesrovnalosti(const QString& caption, const data::TMsgList& errors, const data::TMsgList& warnings);
// ShowNesrovnalostiForm: the same for an agenda window (its published entry;
// nullptr while it is closed), which brings the line's field to the user (a
// closed window: the field's own focus).
bool ShowNesrovnalostiForm(const data::TFormEntry* window, const QString& caption, const data::TMsgList& errors,
                           const data::TMsgList& warnings);
// ShowChyby: the errors alone; the chosen line is not focused.
void ShowChyby(const QString& caption, const data::TMsgList& errors);

// Adds "Nezadaná hodnota údaje <label>. Údaj musí obsahovat nějakou hodnotu,
// zadejte ji." with the field as its object, and raises count, for a text field
// whose text is empty or a date field that is not set. Other field types are
// never reported.
void CheckRequired(db::TField& field, data::TMsgList& errors, int& count);

// The label of a field in the field dictionary for the open firm's
// organisation type: the "DisplayLabel" of the last row of the field (in the
// dictionary's key order) that applies to every firm (empty type column) or
// names the firm's type; empty when none applies. Read by a statement with
// bound names: the dictionary table, its filter and any pending edit in it
// are left alone.
QString GetFieldLabel(const db::TField& field);

// Saves a pending edit or insert of the dataset, its field validation
// handlers detached meanwhile; true for a dataset in another state. A refusal
// (the silent abort) answers false; any other error is shown first (through
// the session's deferred questions, never while a transaction is open), then
// false.
bool PostDataSet(db::TDataSet& dataSet);
// PostDataSet of the code lists documents refer to — the journal columns,
// addresses, kinds, series, firm accounts, VAT groups and currencies, in this
// order — stopping with false at the first failure.
bool PostCiselniky();
// PostCiselniky, then the receivables and payables.
bool PostCiselnikyAPZ();

// The two confirmation flags of a table.
struct TConfirmFlags {
    bool ConfirmDelete = true;
    bool ConfirmPost = true;
};
// Switches both off and returns their former values.
TConfirmFlags DisableConfirm(lib::TFTable& table);
void RestoreConfirm(lib::TFTable& table, const TConfirmFlags& saved);

// --- numbers and texts ---------------------------------------------------------------------------------
// True when the text is not empty and every character is a digit 0 to 9.
bool IsDigits(const QString& text);
// Zeros in front up to the width; a longer text unchanged.
QString PadZeros(const QString& text, int width);
// The sixteen-digit account of the payment files. The first dash, wherever
// it stands, separates the prefix (six digits) from the number (ten digits);
// an account without a dash is padded to sixteen digits whatever its length
// (an empty one gives sixteen zeros). The payment always goes to the account
// the user typed: no character of it is dropped.
QString FormatUcetABO(const QString& account);
// The check digit of a company identification number: padded with zeros in
// front to eight characters, the first seven weighted 8..2, the eighth equal
// to (11 - sum mod 11) mod 10. A non-digit among the eight fails.
bool CheckICO(const QString& ico);
// Copies a float value, or clears the destination when the source is empty.
void CopyFloatField(const db::TField& source, db::TField& destination);

// --- VAT ---------------------------------------------------------------------------------------------
// What the VAT rounding reads of the firm record, read fresh by key: whether
// the firm is Slovak ("Stat" "SK") and whether it rounds VAT up ("DPHNahoru").
struct TDphFirma {
    bool Slovensko = false;
    bool Nahoru = false;
};
TDphFirma ReadDphFirma();
// The same of a firm record read already.
TDphFirma DphFirma(const TRecordValues& firm);
// A VAT amount rounded by the firm's settings: a Slovak firm to tenths (halves
// away from zero), another up to tenths when it rounds up, else unchanged.
double RoundDPHFirma(double amount);
double RoundDPHFirma(double amount, const TDphFirma& firm);
// A VAT amount always rounded to tenths: a Slovak firm halves away from zero,
// another up.
double RoundDPHDesetiny(double amount);
// base x (rate / 100), computed in the extended type.
double DPHZeZakladu(double base, double rate);
double DPHZeZakladuFirma(double base, double rate);
double DPHZeZakladuZaokr(double base, double rate);
// The VAT contained in a total that includes it: the total times the
// coefficient rate / (rate + 100) rounded to four places (121 at 21 % gives
// 121 x 0.1736 = 21.0056).
double DPHZCelkem(double total, double rate);
double DPHZCelkemFirma(double total, double rate);
double DPHZCelkemZaokr(double total, double rate);

// --- the firm's logo and the texts list ---------------------------------------------------------------
// The path of the current firm's logo: "logo.bmp" in the firm's folder under
// its data root, from the firm list. False (and an empty path) when no firm
// is open, the firm is not in the list or its folder is not one folder name.
bool GetLogoPath(QString& path);
// Completes the text from the program's text list: the first text, in the
// list's order, that begins with it (case respected). The list is read beside
// its table: a pending edit in the texts window is neither posted nor lost.
bool FindTexty(QString& text);
// Completion while typing in a data edit (its change handler calls it).
void AutoCompleteTexty(data::ICompletionEdit* edit);

} // namespace orbela::ledger
