#pragma once
// Pieces of SQL the routines' statements share (string literals, so that the
// rows stay constant texts).

// The amount of a meter reading "R": the consumption at both tariffs by their
// rates, and the flat charge; a tariff not filled in counts as nothing.
#define ORBELA_READING_AMOUNT                                                                              \
    "((COALESCE(R.KonStav, 0) - COALESCE(R.PocStav, 0)) * COALESCE(R.Sazba, 0)"                             \
    " + (COALESCE(R.KonStavSnizena, 0) - COALESCE(R.PocStavSnizena, 0)) * COALESCE(R.SazbaSnizena, 0)"      \
    " + COALESCE(R.Pausal, 0))"

// The series of a document "X" (an outer join: documents of a series missing
// from the list stay), showing its Nazev and its currency MenaRady.
#define ORBELA_SERIES_JOIN(X)                                                                              \
    " LEFT OUTER JOIN (SELECT Rada, Nazev, Mena AS MenaRady FROM :ORBELALS:Ldoklady) D ON D.Rada = " X ".DoklRada"

// The firm's own currency MenaFirmy and whether it uses foreign currencies
// CiziMeny, beside every row (the firm record is one row; the aggregate gives
// one row also without it).
#define ORBELA_FIRM_JOIN                                                                                   \
    " LEFT OUTER JOIN (SELECT MAX(Mena) AS MenaFirmy, MAX(PouzitCiziMeny) AS CiziMeny FROM :ORBELALS:LFirma) F" \
    " ON 1 = 1"

// The currency of a cash or journal row's amount (its own-currency amount,
// CastkaVlastni or Celkem), its series joined by ORBELA_SERIES_JOIN and the
// firm by ORBELA_FIRM_JOIN. A firm that uses foreign currencies converts those
// amounts into its own currency; a firm that does not keeps them as typed, in
// the series' currency. A series that names no currency, or a row of no known
// series, is in the firm's own.
#define ORBELA_ROW_CURRENCY                                                                                \
    "(CASE WHEN COALESCE(F.CiziMeny, 0) <> 0 OR COALESCE(D.MenaRady, '') = '' THEN F.MenaFirmy"           \
    " ELSE D.MenaRady END)"

// The currency of a bank statement's totals, its series joined by
// ORBELA_SERIES_JOIN and the firm by ORBELA_FIRM_JOIN: its items' amounts are
// those of its account, the series' currency (the firm's own where the series
// names none), whether the firm converts foreign amounts or not.
#define ORBELA_SERIES_CURRENCY "COALESCE(NULLIF(D.MenaRady, ''), F.MenaFirmy)"
