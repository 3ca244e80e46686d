// The rows of the cash, bank, internal-document, payment-order, journal,
// receivables and office routines (see RoutineTable.h).

#include "reports/routines/RoutineSql.h"
#include "reports/routines/RoutineTable.h"

namespace orbela::reports {

namespace {

using S = TSelectionSource;
using T = TRoutineStep;

// --- tables and joins ----------------------------------------------------------------------------

#define CASH " FROM :ORBELALS:LPokl P" ORBELA_SERIES_JOIN("P") ORBELA_FIRM_JOIN
// The leading space matters: adjacent literals are joined as they stand, so without it a column
// list ending in Mena would run into FROM. INCOME, EXPENSE and the joins below rely on the alias
// C.
#define JOURNAL " FROM :ORBELACS:Cdenik C"
// The journal with each row's series and the firm, for its currency.
#define JOURNAL_OF_SERIES JOURNAL ORBELA_SERIES_JOIN("C") ORBELA_FIRM_JOIN
// The expression needs the series and the firm joined, so it goes with CASH, JOURNAL_OF_SERIES or
// MONTHS. The orderings use the name Mena, while the groupings over these tables repeat the
// expression.
#define CURRENCY ORBELA_ROW_CURRENCY " AS Mena"
// An inner join as it stands: a journal row whose Sloupec is not in LSloupce drops out of the
// sums. It starts with JOIN so that type 5000 can put LEFT OUTER before it and keep such rows,
// with NazevSloupce NULL. The subselect renames its columns so that they do not clash with those
// of C and D.
#define COLUMN_OF_ROW " JOIN (SELECT Sloupec AS SloupecKod, Nazev AS NazevSloupce FROM :ORBELALS:LSloupce) S ON S.SloupecKod = C.Sloupec"
// Works like COLUMN_OF_ROW, for the kinds. Where both are joined a row has to match both: an
// income of 100 with a known column but an unknown kind is missing from type 2400 and still
// counted in type 2401.
#define KIND_OF_ROW " JOIN (SELECT Druh AS DruhKod, Nazev AS NazevDruhu FROM :ORBELALS:Ldruhy) K ON K.DruhKod = C.Druh"
// The overviews: the kind or the column table first, every journal row joined to it.
// The journal rows the overviews join, each with the currency of its amount.
#define JOURNAL_ROWS_WITH_CURRENCY                                                                           \
    " C.Druh AS DenikDruh, C.Sloupec AS DenikSloupec, C.SmerPlatby AS DenikSmer, C.Datum, C.Celkem, "        \
    ORBELA_ROW_CURRENCY " AS Mena" JOURNAL_OF_SERIES
// The right join keeps every row of the subselect and leaves out kinds that have none. A row of an
// unknown kind comes with K.Druh and K.Nazev NULL, so its amount still reaches the totals. The
// subselect renames the journal's columns, hence conditions over this fragment say C.DenikSmer,
// not C.SmerPlatby. The inner C is the journal, the outer C the subselect.
#define KINDS_FIRST                                                                                          \
    " FROM :ORBELALS:Ldruhy K RIGHT OUTER JOIN (SELECT" JOURNAL_ROWS_WITH_CURRENCY ") C"                    \
    " ON C.DenikDruh = K.Druh"                                                                               \
    " LEFT OUTER JOIN (SELECT Sloupec AS SloupecKod, Nazev AS NazevSloupce, Typ FROM :ORBELALS:LSloupce) S"  \
    " ON S.SloupecKod = C.DenikSloupec"
// The same join from the side of the columns, without the kinds. The extra SELECT level gives
// DenikSmer the name SmerPlatby as well, which the conditions and groupings over this fragment
// use. S.Sloupec is NULL for a journal row whose column is not in LSloupce.
#define COLUMNS_FIRST                                                                                        \
    " FROM :ORBELALS:LSloupce S RIGHT OUTER JOIN (SELECT C.DenikSmer AS SmerPlatby, C.* FROM (SELECT"       \
    JOURNAL_ROWS_WITH_CURRENCY ") C) C ON C.DenikSloupec = S.Sloupec"
// RDenikMes has no database prefix because it lies in the preparation's work database.
// BuildJournalMonthTable has to fill it before the query opens, so the rows that use MONTHS name
// the step T::JournalMonthTable. The table stores DoklRada but no currency, which is why the
// series and the firm are joined again.
#define MONTHS " FROM RDenikMes M" ORBELA_SERIES_JOIN("M") ORBELA_FIRM_JOIN
// Shared by the five 27xx rows, which differ in their order; type 2700 adds a step and type 2703 a
// condition. Z.* brings the item's own Mena, so neither the series nor the firm is joined.
#define RECEIVABLES "SELECT Z.* FROM :ORBELALS:Lpz Z"
// The left join keeps a reading whose Spotreba is not in KTypySP, with NazevSpotreby and Jednotka
// NULL. Type 6000 takes the amount from the advance: an advance of 500 against an amount of 620
// gives Rozdil -120, and a missing advance counts as 0.
#define READINGS                                                                                             \
    " FROM :ORBELAKS:KSpotreb R LEFT OUTER JOIN (SELECT Spotreba AS SpotrebaKod, Nazev AS NazevSpotreby,"   \
    " Jednotka FROM :ORBELAKS:KTypySP) T ON T.SpotrebaKod = R.Spotreba"
// A trip whose vehicle is not in Kauta stays, with NazevVozidla and SPZ NULL. The types over it
// split on Soukrome, where NULL counts as 0: of 10 trips, three marked 1 and two NULL, type 6101
// lists 7 and type 6102 the other 3.
#define TRIPS                                                                                                \
    "SELECT J.*, A.NazevVozidla, A.SPZ FROM :ORBELAKS:Kjizdy J LEFT OUTER JOIN (SELECT Vozidlo AS VozidloKod," \
    " Nazev AS NazevVozidla, SPZ FROM :ORBELAKS:Kauta) A ON A.VozidloKod = J.Vozidlo"

// A row whose SmerPlatby is neither P nor V meets neither this nor EXPENSE, and DAILY_SIGNED
// counts it as 0.
#define INCOME "C.SmerPlatby = 'P'"
// Selects the expenses without turning their sign: 300 and 200 sum to 500. DAILY_SIGNED is the one
// that subtracts them.
#define EXPENSE "C.SmerPlatby = 'V'"

// Without carry-over rows the cash list comes in the order of the cash
// table's key: SQLite promises no order, and by a plan over an index on Datum
// the series would interleave and the template's series groups repeat.
#define CASH_KEY_ORDER "ORDER BY P.DoklRada, P.DoklCislo"
// Carry-over groups are left out when their sum is 0 in hundredths: amounts
// are binary, and 0.10 + 0.20 - 0.30 is not 0.
#define CARRY_OVER_GROUPS                                                                                    \
    "GROUP BY P.DoklRada, P.SmerPlatby, D.Nazev, D.MenaRady HAVING ROUND(SUM(P.CastkaVlastni), 2) <> 0"

// The journal's sums add amounts of one currency each: a row a currency.
#define BY_COLUMN_AND_KIND                                                                                   \
    "SELECT C.Sloupec, S.NazevSloupce, C.Druh, K.NazevDruhu, SUM(C.Celkem) AS Celkem, " CURRENCY              \
    JOURNAL_OF_SERIES COLUMN_OF_ROW KIND_OF_ROW
// Kept apart from the head because the conditions go between the two, ahead of GROUP BY. Each
// selected column that is not a sum has to be in the grouping; SQLite would otherwise accept the
// statement and show a value from some row of the group. Incomes of 100 CZK, 50 CZK and 20 EUR in
// one column and kind give two rows, 150 CZK and 20 EUR.
#define BY_COLUMN_AND_KIND_TAIL                                                                              \
    "GROUP BY C.Sloupec, S.NazevSloupce, C.Druh, K.NazevDruhu, " ORBELA_ROW_CURRENCY                          \
    " ORDER BY C.Sloupec, S.NazevSloupce, C.Druh, K.NazevDruhu, Mena"
// The kinds are not joined, so a row of an unknown kind counts here. COLUMN_OF_ROW has to come
// after the FROM that JOURNAL_OF_SERIES brings, as it refers to C.
#define BY_COLUMN "SELECT C.Sloupec, S.NazevSloupce, SUM(C.Celkem) AS Celkem, " CURRENCY JOURNAL_OF_SERIES COLUMN_OF_ROW
// All kinds of a column fall into one sum per currency: 100 of one kind and 40 of another give
// 140.
#define BY_COLUMN_TAIL                                                                                       \
    "GROUP BY C.Sloupec, S.NazevSloupce, " ORBELA_ROW_CURRENCY " ORDER BY C.Sloupec, S.NazevSloupce, Mena"
// The counterpart of BY_COLUMN: a row of an unknown column counts here, one of an unknown kind
// does not. Types 2401 and 2402 can therefore reach different totals over the same incomes.
#define BY_KIND "SELECT C.Druh, K.NazevDruhu, SUM(C.Celkem) AS Celkem, " CURRENCY JOURNAL_OF_SERIES KIND_OF_ROW
#define BY_KIND_TAIL "GROUP BY C.Druh, K.NazevDruhu, " ORBELA_ROW_CURRENCY " ORDER BY C.Druh, K.NazevDruhu, Mena"
// The argument has to be a string literal, since it is joined to its neighbours: DAILY("Celkem")
// reads SUM(C.Celkem) AS Celkem. A day without a matching row gives no row, not a 0.
#define DAILY(name) "SELECT C.Datum, SUM(C.Celkem) AS " name ", " CURRENCY JOURNAL_OF_SERIES
// A day's incomes less its expenses, as the month table counts them.
#define DAILY_SIGNED                                                                                         \
    "SELECT C.Datum, SUM(CASE C.SmerPlatby WHEN 'P' THEN C.Celkem WHEN 'V' THEN -C.Celkem ELSE 0 END)"       \
    " AS CelkemSeZnamenkem, " CURRENCY JOURNAL_OF_SERIES
// Closes both DAILY and DAILY_SIGNED. A day with incomes of 1000 and expenses of 300 in one
// currency gives 700 with DAILY_SIGNED, 1000 with DAILY and INCOME, and 300 with DAILY and
// EXPENSE.
#define BY_DATE "GROUP BY C.Datum, " ORBELA_ROW_CURRENCY " ORDER BY C.Datum, Mena"
// The cash's days, a row a currency.
#define CASH_DAILY "SELECT P.Datum, SUM(CastkaVlastni), " CURRENCY CASH
// Ends both selections of type 2003, which differ only in direction: a day with incomes alone is
// in the first and not in the second.
#define CASH_BY_DATE "GROUP BY P.Datum, " ORBELA_ROW_CURRENCY " ORDER BY P.Datum, Mena"
// The overviews' sums: a row a currency.
#define OVERVIEW_BY_KIND "GROUP BY K.Druh, K.Nazev, C.Mena ORDER BY K.Druh, K.Nazev, C.Mena"
// C.Mena can stand in the grouping by name because the subselect has already worked the currency
// out as a column.
#define OVERVIEW_BY_DAY_AND_KIND                                                                             \
    "GROUP BY C.Datum, K.Druh, K.Nazev, C.Mena ORDER BY C.Datum, K.Druh, K.Nazev, C.Mena"
// SmerPlatby is grouped because it is selected; each selection of type 10011 asks for one
// direction, so it splits no group further. Rows without a known column come first, as SQLite
// sorts NULL before other values.
#define OVERVIEW_BY_COLUMN                                                                                   \
    "GROUP BY S.Sloupec, S.Nazev, C.SmerPlatby, C.Mena ORDER BY S.Sloupec, S.Nazev, C.SmerPlatby, C.Mena"
// A day's amounts are summed over all columns. This relies on a code occurring once in LSloupce:
// listed twice, it would join its journal rows twice and double their amounts.
#define OVERVIEW_BY_DAY "GROUP BY C.Datum, C.Mena ORDER BY C.Datum, C.Mena"

// Each dataset of a row is a name, a SELECT, a condition and the closing clauses. The row's number
// has to match a line of kReportTypes, and its range column the alias in the SELECT: type 5002
// says M.DoklRada because it reads MONTHS. The carry-over statements return their columns in the
// order of the main one, 14 in type 2000 and 7 in type 2001, so a column added to one has to be
// added to the other. Their NULL date sorts them before the dated rows of the same series,
// direction and name.
const std::vector<TRoutineRow> kRows = {
    // --- cash, bank, internal documents, payment orders ------------------------------------------
    {2000, "CashBookListData", S::Cash, "P.DoklRada",
     {{"Pokladna",
       "SELECT P.Datum, P.DoklRada, D.Nazev, P.DoklCislo, P.Doklad, P.Druh, P.Text, P.Firma, P.FirmaNazev,"
       " P.FirmaJmeno, P.SmerPlatby, '' AS Znacka, P.CastkaVlastni, " CURRENCY CASH,
       "", CASH_KEY_ORDER}},
     T::CashCarryOver, false,
     {"", "SELECT NULL, P.DoklRada, D.Nazev, '', '', '', '', '', '', '', P.SmerPlatby, 'převod',"
          " SUM(P.CastkaVlastni), " ORBELA_ROW_CURRENCY CASH,
      "", CARRY_OVER_GROUPS},
     "ORDER BY DoklRada, SmerPlatby, Datum, Nazev"},
    {2001, "CashSeriesSummaryData", S::Cash, "P.DoklRada",
     {{"Pokladna",
       "SELECT P.Datum, P.DoklRada, D.Nazev, P.SmerPlatby, '' AS Znacka, P.CastkaVlastni, " CURRENCY CASH, "",
       CASH_KEY_ORDER}},
     T::CashCarryOver, false,
     {"", "SELECT NULL, P.DoklRada, D.Nazev, P.SmerPlatby, 'převod', SUM(P.CastkaVlastni), " ORBELA_ROW_CURRENCY CASH, "",
      CARRY_OVER_GROUPS},
     "ORDER BY DoklRada, SmerPlatby, Nazev, Datum"},
    {2002, "CashDocumentsData", S::Cash, "P.DoklRada",
     {{"Pokladna", "SELECT P.*, D.Nazev" CASH, "", "ORDER BY P.DoklRada, P.Datum, P.DoklCislo"}}},
    {2003, "CashDailyTrendData", S::Cash, "P.DoklRada",
     {{"PokladnaPrijmyVyvojPV", CASH_DAILY, "P.SmerPlatby = 'P'", CASH_BY_DATE},
      {"PokladnaVydajeVyvojPV", CASH_DAILY, "P.SmerPlatby = 'V'", CASH_BY_DATE}}},
    {2100, "BankStatementsData", S::Bank, "B.DoklRada",
     {{"Banka", "SELECT B.*, D.Nazev FROM :ORBELALS:LBanka B" ORBELA_SERIES_JOIN("B"), "",
       "ORDER BY B.DoklRada, B.Datum"}}},
    {2101, "BankDailyTrendData", S::Bank, "B.DoklRada",
     {{"BankaVyvojG",
       "SELECT B.Datum, SUM(CelkemKredit), SUM(CelkemDebet), SUM(CelkemKredit - CelkemDebet) AS Zustatek, "
       ORBELA_SERIES_CURRENCY " AS Mena FROM :ORBELALS:LBanka B" ORBELA_SERIES_JOIN("B") ORBELA_FIRM_JOIN,
       "COALESCE(B.ZaznamPS, 0) = 0", "GROUP BY B.Datum, " ORBELA_SERIES_CURRENCY " ORDER BY B.Datum, Mena"}}},
    {2200, "InternalDocumentsData", S::InternalDocuments, "I.DoklRada",
     {{"IntDokl", "SELECT I.* FROM :ORBELALS:LIntdokl I", "", "ORDER BY I.DoklRada, I.Datum, I.DoklCislo"}}},
    {2300, "TransferOrdersData", S::PaymentOrders, "R.DoklRada",
     {{"PrevPrik", "SELECT R.*, D.Nazev FROM :ORBELALS:LPrePr R" ORBELA_SERIES_JOIN("R"), "",
       "ORDER BY R.DoklRada, R.DoklCislo"}}},

    // --- journal analyses and daily trends -------------------------------------------------------
    {2400, "JournalIncomeByColumnAndKindData", S::Journal, "C.DoklRada",
     {{"PenDenRozborPSD", BY_COLUMN_AND_KIND, INCOME, BY_COLUMN_AND_KIND_TAIL}}},
    {2401, "JournalIncomeByColumnData", S::Journal, "C.DoklRada", {{"PenDenRozborPS", BY_COLUMN, INCOME, BY_COLUMN_TAIL}}},
    {2402, "JournalIncomeByKindData", S::Journal, "C.DoklRada", {{"PenDenRozborPD", BY_KIND, INCOME, BY_KIND_TAIL}}},
    {2403, "JournalExpenseByColumnAndKindData", S::Journal, "C.DoklRada",
     {{"PenDenRozborVSD", BY_COLUMN_AND_KIND, EXPENSE, BY_COLUMN_AND_KIND_TAIL}}},
    {2404, "JournalExpenseByColumnData", S::Journal, "C.DoklRada", {{"PenDenRozborVS", BY_COLUMN, EXPENSE, BY_COLUMN_TAIL}}},
    {2405, "JournalExpenseByKindData", S::Journal, "C.DoklRada", {{"PenDenRozborVD", BY_KIND, EXPENSE, BY_KIND_TAIL}}},
    {2410, "JournalDailySumData", S::Journal, "C.DoklRada",
     {{"PenDenVyvojPrijmuAVydaju", DAILY_SIGNED, "", BY_DATE}}},
    {2411, "JournalDailyIncomeData", S::Journal, "C.DoklRada", {{"PenDenVyvojPrijmu", DAILY("Celkem"), INCOME, BY_DATE}}},
    {2412, "JournalDailyExpenseData", S::Journal, "C.DoklRada", {{"PenDenVyvojVydaju", DAILY("Celkem"), EXPENSE, BY_DATE}}},

    // --- receivables and payables ----------------------------------------------------------------
    {2700, "OpenItemsData", S::Receivables, "Z.DoklSRada",
     {{"PZ", RECEIVABLES, "", "ORDER BY Z.Mena, Z.DoklSRada, Z.Datum"}}, T::OpenItemsTitle},
    {2701, "ItemsByPartnerData", S::Receivables, "Z.DoklSRada", {{"PZ", RECEIVABLES, "", "ORDER BY Z.Firma, Z.Datum"}}},
    {2702, "ItemsByDateData", S::Receivables, "Z.DoklSRada", {{"PZ", RECEIVABLES, "", "ORDER BY Z.Datum, Z.DokladS"}}},
    // Paid amounts are running totals of relative additions: compared in hundredths.
    {2703, "UnsettledItemsData", S::Receivables, "Z.DoklSRada",
     {{"PZ", RECEIVABLES,
       "COALESCE(Z.UhrazenoVse, 0) = 0 and ROUND(Z.Uhrazeno, 2) <> ROUND(Z.Celkem, 2)"
       " and ROUND(Z.UhrazVlastni, 2) <> ROUND(Z.CelkemVlastni, 2)",
       "ORDER BY Z.DatumSpl, Z.DokladS"}}},
    {2704, "ItemsByDueDateData", S::Receivables, "Z.DoklSRada", {{"PZ", RECEIVABLES, "", "ORDER BY Z.DatumSpl, Z.DokladS"}}},

    // --- journal listings and monthly totals -----------------------------------------------------
    {5000, "JournalByColumnData", S::Journal, "C.DoklRada",
     {{"Denik",
       "SELECT C.*, D.Nazev, K.NazevDruhu, S.NazevSloupce, " CURRENCY JOURNAL_OF_SERIES " LEFT OUTER" KIND_OF_ROW
       " LEFT OUTER" COLUMN_OF_ROW,
       "", "ORDER BY C.Sloupec, C.Druh, C.Datum"}}},
    {5001, "JournalByDateData", S::Journal, "C.DoklRada",
     {{"Denik", "SELECT C.*, D.Nazev, " CURRENCY JOURNAL_OF_SERIES, "", "ORDER BY C.Datum, C.Doklad"}}},
    {5002, "JournalMonthlyData", S::Journal, "M.DoklRada",
     {{"Denik", "SELECT M.MesRok, SUM(M.Prijem) AS CelkemPrijem, SUM(M.Vydej) AS CelkemVydej, " CURRENCY MONTHS, "",
       "GROUP BY M.MesRok, " ORBELA_ROW_CURRENCY " ORDER BY M.MesRok, Mena"}},
     T::JournalMonthTable},
    {5010, "JournalDailyIncomeExpenseData", S::Journal, "C.DoklRada",
     {{"UcKnihaVyvojPrijmuAVydajuDnyPrijmy", DAILY("Celkem"), INCOME, BY_DATE},
      {"UcKnihaVyvojPrijmuAVydajuDnyVydaje", DAILY("Celkem"), EXPENSE, BY_DATE}}},
    {5011, "JournalMonthlyTrendData", S::Journal, "M.DoklRada",
     {{"UcKnihaVyvojPrijmuAVydajuMesPrijmy",
       "SELECT M.DenMesRok, M.MesRok, SUM(M.Prijem) AS CelkemPrijem, SUM(M.Vydej) AS CelkemVydej, " CURRENCY MONTHS,
       "", "GROUP BY M.DenMesRok, M.MesRok, " ORBELA_ROW_CURRENCY " ORDER BY M.DenMesRok, M.MesRok, Mena"}},
     T::JournalMonthTable},

    // --- meter readings and the log book ---------------------------------------------------------
    {6000, "ConsumptionListData", S::MeterReadings, "R.Spotreba",
     {{"Spotreby",
       "SELECT R.Spotreba, T.NazevSpotreby, R.Datum, R.KonStav - R.PocStav AS Spotrebovano,"
       " R.KonStavSnizena - R.PocStavSnizena AS SpotrebovanoSnizena, T.Jednotka, R.Sazba, R.SazbaSnizena, R.Pausal,"
       " " ORBELA_READING_AMOUNT " AS CelkovaCastka, R.Zaloha,"
       " COALESCE(R.Zaloha, 0) - " ORBELA_READING_AMOUNT " AS Rozdil" READINGS,
       "", "ORDER BY R.Spotreba, T.NazevSpotreby, R.Datum"}}},
    {6001, "ConsumptionComparisonData", S::None, "",
     {{"SpotrebyPorovnani", "SELECT R.Spotreba, T.NazevSpotreby, SUM(" ORBELA_READING_AMOUNT ") AS CelkovaCastka" READINGS,
       "", "GROUP BY R.Spotreba, T.NazevSpotreby ORDER BY R.Spotreba, T.NazevSpotreby"}}},
    {6002, "ConsumptionDailyData", S::MeterReadings, "R.Spotreba",
     {{"SpotrebyDenniVyvoj",
       "SELECT R.Datum, SUM(" ORBELA_READING_AMOUNT ") AS CelkovaCastka, SUM(R.Zaloha) AS Zalohy" READINGS, "",
       "GROUP BY R.Datum ORDER BY R.Datum"}}},
    {6003, "ConsumptionMonthlyData", S::MeterReadings, "M.Spotreba",
     {{"SpotrebyMesicniVyvojG",
       "SELECT M.DenMesRok, M.MesRok, SUM(M.Celkem) AS Celkem, SUM(M.Zalohy) AS Zalohy FROM RSpotrebyMes M", "",
       "GROUP BY M.DenMesRok, M.MesRok ORDER BY M.DenMesRok, M.MesRok"}},
     T::ConsumptionMonthTable},
    {6100, "TripsData", S::Vehicles, "J.Vozidlo", {{"Jizdy", TRIPS, "", "ORDER BY J.Vozidlo, J.Datum"}}},
    {6101, "BusinessTripsData", S::Vehicles, "J.Vozidlo",
     {{"Jizdy", TRIPS, "COALESCE(J.Soukrome, 0) = 0", "ORDER BY J.Vozidlo, J.Datum"}}},
    {6102, "PrivateTripsData", S::Vehicles, "J.Vozidlo",
     {{"Jizdy", TRIPS, "COALESCE(J.Soukrome, 0) <> 0", "ORDER BY J.Vozidlo, J.Datum"}}},

    // --- overviews by kind and by column ---------------------------------------------------------
    {10000, "KindTotalsByColumnTypeData", S::None, "",
     {{"Druhy", "SELECT S.Typ, C.DenikSmer AS SmerPlatby, K.Druh, K.Nazev, SUM(Celkem), C.Mena" KINDS_FIRST, "",
       "GROUP BY S.Typ, K.Druh, K.Nazev, C.DenikSmer, C.Mena ORDER BY S.Typ, K.Druh, K.Nazev, C.DenikSmer, C.Mena"}},
     T::None, true},
    {10001, "KindTotalsIncomeExpenseData", S::None, "",
     {{"DruhyPrehlPVDPrijmy", "SELECT K.Druh, K.Nazev, SUM(Celkem) AS Celkem, C.Mena" KINDS_FIRST, "C.DenikSmer = 'P'",
       OVERVIEW_BY_KIND},
      {"DruhyPrehlPVDVydaje", "SELECT K.Druh, K.Nazev, SUM(Celkem) AS Celkem, C.Mena" KINDS_FIRST, "C.DenikSmer = 'V'",
       OVERVIEW_BY_KIND}},
     T::None, true},
    {10002, "KindDailyByColumnTypeData", S::None, "",
     {{"Druhy",
       "SELECT C.Datum, K.Druh, K.Nazev, C.DenikSmer AS SmerPlatby, S.Typ, SUM(Celkem) AS Celkem, C.Mena" KINDS_FIRST, "",
       "GROUP BY S.Typ, K.Druh, K.Nazev, C.Datum, C.DenikSmer, C.Mena ORDER BY S.Typ, K.Druh, K.Nazev, C.Datum, C.DenikSmer, C.Mena"}},
     T::None, true},
    {10003, "KindDailyIncomeExpenseData", S::None, "",
     {{"DruhyVyvojPVDPrijmy", "SELECT C.Datum, K.Druh, K.Nazev, SUM(Celkem) AS Celkem, C.Mena" KINDS_FIRST,
       "C.DenikSmer = 'P'", OVERVIEW_BY_DAY_AND_KIND},
      {"DruhyVyvojPVDVydaje", "SELECT C.Datum, K.Druh, K.Nazev, SUM(Celkem) AS Celkem, C.Mena" KINDS_FIRST,
       "C.DenikSmer = 'V'", OVERVIEW_BY_DAY_AND_KIND}},
     T::None, true},
    {10004, "KindTotalsByColumnData", S::None, "",
     {{"Druhy",
       "SELECT C.DenikSmer AS SmerPlatby, S.Typ, S.SloupecKod AS Sloupec, S.NazevSloupce, K.Druh, K.Nazev,"
       " SUM(Celkem), C.Mena" KINDS_FIRST,
       "",
       "GROUP BY S.Typ, S.SloupecKod, S.NazevSloupce, K.Druh, K.Nazev, C.DenikSmer, C.Mena"
       " ORDER BY S.Typ, S.SloupecKod, S.NazevSloupce, K.Druh, K.Nazev, C.DenikSmer, C.Mena"}},
     T::None, true},
    {10010, "ColumnTotalsData", S::None, "",
     {{"Sloupce", "SELECT S.Typ, S.Sloupec, S.Nazev, C.SmerPlatby, SUM(Celkem) AS Celkem, C.Mena" COLUMNS_FIRST, "",
       "GROUP BY S.Typ, S.Sloupec, S.Nazev, C.SmerPlatby, C.Mena ORDER BY S.Typ, S.Sloupec, S.Nazev, C.SmerPlatby, C.Mena"}},
     T::None, true},
    {10011, "ColumnTotalsIncomeExpenseData", S::None, "",
     {{"SloupcePrehlPVSPrijem", "SELECT S.Sloupec, S.Nazev, C.SmerPlatby, SUM(Celkem), C.Mena" COLUMNS_FIRST,
       "C.SmerPlatby = 'P'", OVERVIEW_BY_COLUMN},
      {"SloupcePrehlPVSVydaje", "SELECT S.Sloupec, S.Nazev, C.SmerPlatby, SUM(Celkem), C.Mena" COLUMNS_FIRST,
       "C.SmerPlatby = 'V'", OVERVIEW_BY_COLUMN}},
     T::None, true},
    {10012, "ColumnKindTotalsData", S::None, "",
     {{"SloupcePrehlPVDruPrijem",
       "SELECT S.Sloupec, S.Nazev, C.DenikDruh AS Druh, K.NazevDruhu, C.SmerPlatby, SUM(Celkem), C.Mena" COLUMNS_FIRST
       " LEFT OUTER JOIN (SELECT Druh AS DruhKod, Nazev AS NazevDruhu FROM :ORBELALS:Ldruhy) K ON K.DruhKod = C.DenikDruh",
       "S.Sloupec = :Sloupec",
       "GROUP BY S.Sloupec, S.Nazev, C.DenikDruh, K.NazevDruhu, C.SmerPlatby, C.Mena"
       " ORDER BY S.Sloupec, S.Nazev, C.DenikDruh, K.NazevDruhu, C.SmerPlatby, C.Mena"}},
     T::ColumnChoice, true},
    {10013, "ColumnDailyTotalsData", S::None, "",
     {{"Sloupce", "SELECT S.Typ, C.SmerPlatby, S.Sloupec, S.Nazev, C.Datum, SUM(Celkem) AS Celkem, C.Mena" COLUMNS_FIRST, "",
       "GROUP BY S.Typ, S.Sloupec, S.Nazev, C.Datum, C.SmerPlatby, C.Mena"
       " ORDER BY S.Typ, S.Sloupec, S.Nazev, C.Datum, C.SmerPlatby, C.Mena"}},
     T::None, true},
    {10014, "ColumnDailyIncomeExpenseData", S::None, "",
     {{"SloupceVyvojPVDenPrijmy", "SELECT C.Datum, SUM(Celkem) AS Celkem, C.Mena" COLUMNS_FIRST, "C.SmerPlatby = 'P'",
       OVERVIEW_BY_DAY},
      {"SloupceVyvojPVDenVydaje", "SELECT C.Datum, SUM(Celkem) AS Celkem, C.Mena" COLUMNS_FIRST, "C.SmerPlatby = 'V'",
       OVERVIEW_BY_DAY}},
     T::None, true},
};

} // namespace

// Hands out the vector itself, not a copy, so pointers to its rows stay good while the program
// runs.
const std::vector<TRoutineRow>& RoutineRows()
{
    // kRows is filled while static objects are constructed. Another file's static initializer must
    // not call this, as the order between files is not fixed.
    return kRows;
}

} // namespace orbela::reports
