#pragma once
// Where the focus goes in a document window after Enter in a field or after a
// pick from a code list, when the window's rules choose another control than
// the next one: a table of rows "from this control, when this holds, to the
// first shown of these controls". Controls are named by their object names.
//
// The first row of the control whose condition holds decides; when none
// holds, or none of its controls is shown, the answer is empty and the
// ordinary next control stays.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orbela::db {
class TDataSet;
class TTable;
} // namespace orbela::db

namespace orbela::agendas {

struct TFocusRow {
    QStringList From;
    std::function<bool()> When;
    QStringList To;
};
using TFocusTable = std::vector<TFocusRow>;

// The control to focus instead of the ordinary next one, or empty.
QString NextFocus(const TFocusTable& table, const QString& from, const std::function<bool(const QString&)>& shown);

// --- conditions the document windows share -------------------------------------------------------
// The partner code of the record's field is in the address book ("Firma" of
// "LAdresy.DB"), asked beside the address book's cursor, which never moves
// (another window may show it); orEmpty: an empty code counts as found.
std::function<bool()> PartnerFound(db::TDataSet& document, db::TTable& adresy, const QString& field, bool orEmpty);
// The record's field is empty (null, an empty text or a zero date).
std::function<bool()> FieldEmpty(db::TDataSet& document, const QString& field);
std::function<bool()> FieldFilled(db::TDataSet& document, const QString& field);

// --- the cash book --------------------------------------------------------------------------------
// After Enter, and after a pick (household: its own panel's controls, named
// with the suffix "H").
TFocusTable CashEnterFocus(db::TDataSet& cash, db::TTable& adresy);
TFocusTable CashPickFocus(db::TDataSet& cash, db::TTable& adresy, bool household);

// --- the receivables and payables ----------------------------------------------------------------
// After Enter: a partner found in "Firma" to the VAT date (else the rate),
// the household's to its total; an empty VAT date to the total; a kind in
// "Druh" to the text of the same panel. After a pick: a partner found to the
// household's total or the VAT date (else the rate); a kind to the text.
TFocusTable ReceivablesEnterFocus(db::TDataSet& pz, db::TTable& adresy);
TFocusTable ReceivablesPickFocus(db::TDataSet& pz, db::TTable& adresy, bool household);

} // namespace orbela::agendas
