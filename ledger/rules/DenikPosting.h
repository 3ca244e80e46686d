#pragma once
// The posting of a document into the single-entry journal ("Cdenik.DB"),
// shared by the cash, bank and internal documents. It runs inside the
// document's save or delete, so the journal row commits with the document or
// not at all. Double-entry firms have no such journal: nothing is written.
//
// A failure of the journal's write (its own checks, its key, a file refusing
// it) shows the posting error box, asked after the save has been rolled back,
// and the document's save or delete ends silently. The silent abort, a
// deferred question and a locked or busy file go on to the caller as they are.

#include "ledger/modules/TdmC.h"
#include "ledger/rules/TableRules.h"

namespace orbela::data {
class TdmAbs;
}

namespace orbela::ledger {

// The posting error box's text.
QString PostingErrorText();

struct TDenikPosting {
    // The caption of the boxes.
    QString Caption;
    // The posting way now and as remembered ("A" posts into the journal now).
    QString ZpusobUctovani, OldZpusobUctovani;
    // The document's series and number now and as remembered (empty for a new
    // document), and the row's item key.
    QString Rada, Cislo, OldRada, OldCislo;
    qint64 Klic = 0;
    bool IsNew = true;
    // The row's values.
    TDenikRadek Row;
};

// The save's posting: the posting way "A" writes the row (found at the
// remembered designation when it changed, so the row is re-keyed); another
// way deletes the row a remembered "A" wrote. False after the error box.
bool PostDenik(data::TdmAbs& module, const TDenikPosting& posting, const TFirmValues& firm);

// The delete's posting: the row at the stored designation goes, whatever the
// posting way. False after the error box.
bool UnpostDenik(data::TdmAbs& module, const QString& caption, const QString& rada, const QString& cislo, qint64 klic,
                 const TFirmValues& firm);

// A journal row with the fields a cash document and a bank item carry under
// the journal's own names: the designations, the paid document, the variable
// symbol, text, kind, direction, column, partner, centre, activity, job and
// note, and the own-currency amount "CastkaVlastni" as the row's total (the
// journal is kept in the firm's own currency). The caller adds the key, date,
// agenda and designation.
TDenikRadek DocumentRow(const TRecordValues& d);

// A part of the document's amount (a VAT base or VAT) in the firm's own
// currency, priced as the document's own-currency amount is: at the ratio of
// "CastkaVlastni" to "Castka" (a document without an amount, or in the own
// currency, gives the part as it is), rounded to hundredths.
double OwnCurrencyPart(const TRecordValues& d, const QString& part);

// Whether the firm keeps double-entry books (organisation type "P").
bool IsPodvojne(const TFirmValues& firm);

} // namespace orbela::ledger
