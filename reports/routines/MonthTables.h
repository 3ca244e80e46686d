#pragma once
// The monthly work tables of the journal ("RDenikMes.DB") and of the meter
// readings ("RSpotrebyMes.DB"), made anew in the preparation's work database
// for each report.
//
// They are read by statements of their own: the journal's and the readings'
// tables of the data modules are what their windows show, and moving them
// would move the user's row (and post an edit in progress). The whole table
// is copied; series, range and period restrict the report's query over it.
//
// The journal's table is filled in one transaction under the progress dialog
// ("Příprava dat"). A stop keeps the rows copied so far and shows "Byla
// přerušena příprava dat" once the transaction has ended.

namespace orbela::db {
class TDatabase;
}

namespace orbela::reports {

// SmerPlatby, DoklRada, Datum, MesRok ("03/2024"), DenMesRok (the month's
// first day), Prijem, Vydej; journal rows without a date are left out.
void BuildJournalMonthTable(db::TDatabase& work);

// Spotreba, Datum, MesRok, DenMesRok, Celkem (the reading's amount), Zalohy.
void BuildConsumptionMonthTable(db::TDatabase& work);

} // namespace orbela::reports
