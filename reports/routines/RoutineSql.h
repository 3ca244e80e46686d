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
// from the list stay), showing its Nazev.
#define ORBELA_SERIES_JOIN(X) " LEFT OUTER JOIN (SELECT Rada, Nazev FROM :ORBELALS:Ldoklady) D ON D.Rada = " X ".DoklRada"
