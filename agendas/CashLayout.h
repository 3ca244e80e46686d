#pragma once
// The cash book window's layout: by the firm's organisation type (which
// panel holds the document, the accounts of double-entry books or the journal
// column of single-entry books), by the firm's options (foreign currencies,
// cost centres, activities, jobs) and by the page of its VAT and currency tab
// set.
//
// Control names: the document's panel "paDoklad" with "paPU", "paJU", the
// tab set "TabSetDPHCizi" over "paDPH" and "paCiziMeny"; the household's
// panel "paHotovost" with "paMena2"; edits "fed" + field, labels "la" +
// field, the household's with the suffix "H".

#include "agendas/DocumentLayout.h"
#include "agendas/FirmOptions.h"

namespace orbela::agendas {

struct TCashLayoutInput {
    QString Type;    // "P", "J", "H"
    QString Caption; // the ledger module's caption of the cash book
    TFirmOptions Options;
};

// The firm now open (the ledger module's type and caption, the firm record).
TCashLayoutInput CashLayoutInput();

TDocumentLayout CashTypeLayout(const TCashLayoutInput& in);
TDocumentLayout CashOptionsLayout(const TCashLayoutInput& in);
// Tab 0 the VAT, tab 1 the currency.
TDocumentLayout CashTabLayout(int tab);

} // namespace orbela::agendas
