#pragma once
// The layout of the receivables and payables window ("Pohledávky a závazky",
// a household's "Plánované příjmy a výdaje"): by the firm's organisation type
// (the firm's panel or the household's, the posting way shown only in
// double-entry books) and by the firm's options (the document windows'
// options layout with this window's household widths; the label "laDPH" is
// left to the tab set).
//
// Control names: the firm's panel "paPZ" with the tab set "TabSetDPHCizi"
// over "paDPH" and "paCiziMeny", the household's "paPZH" with "paMena2";
// edits "fed" + field, labels "la" + field (the own-currency total's label
// "laCastkaVlastni"), the household's with the suffix "H"; the posting way
// "fedZpusobUctovani" with "laZpusobUctovani" and the postings' count
// "fedUctovano".

#include "agendas/DocumentLayout.h"

namespace orbela::agendas {

// The firm now open with the ledger module's caption of the receivables.
TLayoutInput ReceivablesLayoutInput();

TDocumentLayout ReceivablesTypeLayout(const TLayoutInput& in);
TDocumentLayout ReceivablesOptionsLayout(const TLayoutInput& in);

// The internal documents window by the firm's type: single-entry books post
// by the journal's column ("paJU"), every other type by accounts ("paPU", a
// household as a double-entry firm); the cost centre's label "laSVZ" is
// written out where there is room for it.
TDocumentLayout IntDoklTypeLayout(const QString& type);

} // namespace orbela::agendas
