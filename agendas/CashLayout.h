#pragma once
// The cash book window's layout: by the firm's organisation type (which
// panel holds the document, the accounts of double-entry books or the journal
// column of single-entry books) and by the firm's options (foreign
// currencies, cost centres, activities, jobs); its VAT and currency tab set
// is the document windows' (DocumentTabLayout).
//
// Control names: the document's panel "paDoklad" with "paPU", "paJU", the
// tab set "TabSetDPHCizi" over "paDPH" and "paCiziMeny"; the household's
// panel "paHotovost" with "paMena2"; edits "fed" + field, labels "la" +
// field, the household's with the suffix "H".

#include "agendas/DocumentLayout.h"

namespace orbela::agendas {

using TCashLayoutInput = TLayoutInput;

// The firm now open with the ledger module's caption of the cash book.
TCashLayoutInput CashLayoutInput();

TDocumentLayout CashTypeLayout(const TCashLayoutInput& in);
// The document windows' options layout, and the label "laDPH" naming the
// total when the firm keeps foreign currencies.
TDocumentLayout CashOptionsLayout(const TCashLayoutInput& in);

} // namespace orbela::agendas
