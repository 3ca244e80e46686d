#pragma once
// Routines the firm agendas share beside the ledger module: the discrepancy
// dialogs that show a record's check results, the required-value check with the
// field's label from the field dictionary, saving pending edits of code lists,
// switching a table's confirmations off and back.

#include "data/forms/FormRegistry.h"
#include "data/paths/Globals.h"

#include "platform/db/DataSet.h"

#include <QString>

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

// The discrepancy dialogs: the message list captioned "Nesrovnalosti - " and the
// caption, errors first in bold, then warnings; "Opravit" picks a line,
// "Ignorovat" only without errors. No dialog when both lists are empty (false).
//
// ShowNesrovnalosti: true when the record must not be saved — always with an
// error, and with warnings alone when the user chose to fix one; the chosen
// line's field gets the focus.
bool ShowNesrovnalosti(const QString& caption, const data::TMsgList& errors, const data::TMsgList& warnings);
// ShowNesrovnalostiForm: the same for an agenda window (its published entry;
// nullptr while it is closed), which brings the chosen line's field to the user
// (a closed window: the field's own focus). True exactly when there are errors:
// choosing a warning focuses it but does not stop the save.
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

} // namespace orbela::ledger
