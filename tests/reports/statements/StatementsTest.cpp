// Recalculating a statement: the order of its rows, the chart's value kinds,
// ranges, thousands, references to other statements, and the values written.
#include "StatementsFixture.h"

using namespace orbela;
using namespace orbela::test;

namespace {

using Statements = StatementsFixture;

// Writes small statements, recalculates them and compares the outcome with literal values and
// texts. Most of it is one table of cases: each replaces the rows of T01, runs Recalc, and has its
// result, box, warnings and stored values checked, so a failing case also proves that the old
// values stayed. CheckFailure builds the box text for an error tied to one row, while the cycle
// case spells out its own. The remaining tests cover a statement id that holds a quote character
// and tables that a window is using at the time.
std::string CheckFailure(const std::string& row, const std::string& error)
{
    return "Chyba na řádku T01." + row + ".\n" + error + "\n\nVýpočet nebyl proveden.";
}

} // namespace

TEST_F(Statements, RowsAreComputedInDependencyOrderAndWritten)
{
    struct Case {
        const char* what;
        // The fourth item is the value stored beforehand and the fifth the previous value. A
        // stored value that differs from the result shows whether the row was written, and whether
        // another row was computed from the old value.
        std::vector<TRow> rows;
        bool thousands;
        const char* values; // "Hodnota" of the rows in key order after the recalculation
        std::string warnings;
        std::string box; // empty: recalculated
    };
    // In the first case R3 is 1000 - 400 = 600, so R2 is 12345678 + 600 = 12346278; taken in row
    // order it would use the stored 5. In thousands, 5000 + 500 = 5500 becomes 6 and its negative
    // -6, so halves round away from zero. PM311..315 adds 1000, 2000, 4000 and 8000 to account 311
    // and leaves out 311001 and the other analytic accounts. V01.RA5..10 is 1 + 2 + 4 + 8 = 15,
    // and with RB7 it makes 115.
    const Case cases[] = {
        {"a row comes after the rows it refers to",
         {{1, "", "PM311", 0}, {2, "", "R1 + R3", 0}, {3, "", "O311", 5}},
         false, "12345678.00 12346278.00 600.00", {}, {}},
        {"LAST is the stored previous value and no dependency",
         {{5, "", "R5.LAST + 1", 0, 41}}, false, "42.00", {}, {}},
        {"an empty formula writes the stored value back",
         {{1, "", "", 7.5}, {2, "", "", std::nullopt}}, false, "7.50 -", {}, {}},
        {"a row of accounts is rounded to thousands once, a row of rows takes accounts in thousands",
         {{1, "", "PM311", 0}, {2, "", "R1 + PM311", 0}, {3, "", "PD321 + 500", 0}, {4, "", "-PD321 - 500", 0}},
         true, "12346.00 24692.00 6.00 -6.00", {}, {}},
        {"in thousands a row's value passes any function unchanged, and account balances are in thousands once",
         {{1, "", "PM311", 0}, {2, "", "R1*1", 0}, {3, "", "ABS(R1)", 0}, {4, "", "GRZ(R1)+0", 0},
          {5, "", "R1 + AKTZUST(311)", 0}, {6, "", "AKTZUST(311)", 0}, {7, "", "ABS(PM311)", 0}},
         true, "12346.00 12346.00 12346.00 12346.00 24692.00 12346.00 12346.00", {}, {}},
        {"asset and liability balances and the sign of the type",
         {{1, "", "UA321"}, {2, "", "U321"}, {3, "", "UP395"}, {4, "", "O601"}},
         false, "0.00 7000.00 130.00 900.00", {}, {}},
        {"the account functions read the type and the balance of an account by its number",
         {{1, "", "AKTZUST(311) + PASZUST(321) + PASZUST(311)"}}, false, "12353278.00", {}, {}},
        {"a range sums the accounts of its left end's level",
         {{1, "", "PM311..315"}, {2, "", "PM311001..315001"}}, false, "12360678.00 600.00", {}, {}},
        {"range ends missing from the chart are warned about",
         {{1, "", "PM310..317"}}, false, "12376678.00",
         "T01.R1: nedefinovaný účet 310 v rozsahu PM310..317.\nnedefinovaný účet 317 v rozsahu PM310..317.", {}},
        {"a range of rows sums its \"Spec\" letter and skips empty values",
         {{1, "A", "", 1}, {2, "A", "", std::nullopt}, {2, "B", "", 50}, {3, "A", "", 4}, {4, "A", "R1..3"}},
         false, "1.00 - 50.00 4.00 5.00", {}, {}},
        {"a row symbol without a letter takes the formula's \"Spec\" letter",
         {{1, "A", "10"}, {2, "A", "R1 * 2"}, {1, "", "3"}}, false, "3.00 10.00 20.00", {}, {}},
        {"other statements' rows, their ranges by \"Spec\" letter and previous values",
         {{1, "", "V01.RB7 + V01.RA5..10"}, {2, "", "V01.R12.LAST - V02.R1"}}, false, "115.00 -936.00", {}, {}},
        {"a reference inside a function's argument is a dependency",
         {{1, "", "ABS(R2) + MAX(R2, 1)", 0}, {2, "", "PM311", -3}}, false, "24691356.00 12345678.00", {}, {}},
        {"a missing row inside an argument", {{1, "", "ROUND(R999 + 5)", 1}}, false, "1.00", {},
         CheckFailure("R1", "Odkaz na neexistující řádek R999.")},
        {"a missing statement inside an argument", {{1, "", "MAX(V99.R1, 3)", 1}}, false, "1.00", {},
         CheckFailure("R1", "Odkaz na neexistující řádek V99.R1.")},
        {"a cycle through an argument", {{1, "", "ABS(R2)", 1}, {2, "", "R1 + 1", 2}}, false, "1.00 2.00", {},
         "Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: R1 = ABS(R2)."},
        {"a value that cannot be computed leaves the stored one",
         {{1, "", "1/0", 9}, {2, "", "TYPUCTU(311)", 4}}, false, "9.00 4.00", {}, {}},
        {"a range from a synthetic to an analytic account", {{1, "", "PM311..315001", 1}}, false, "1.00", {},
         CheckFailure("R1", "Oba účty rozsahu 311..315001 musí být buď analytické nebo syntetické.")},
        {"a range of accounts upside down", {{1, "", "PM315..311", 1}}, false, "1.00", {},
         CheckFailure("R1", "Rozsah PM315..311 neobsahuje žádný účet.")},
        {"a range of rows upside down", {{3, "A", "", 1}, {5, "A", "", 2}, {6, "A", "R5..3", 3}}, false,
         "1.00 2.00 3.00", {}, CheckFailure("RA6", "Rozsah RA5..3 neobsahuje žádný řádek.")},
        {"R05 is not row 5", {{5, "", "", 1}, {6, "", "R05", 2}}, false, "1.00 2.00", {},
         CheckFailure("R6", "Odkaz na neexistující řádek R05.")},
        {"a lower-case \"Spec\" letter cannot be referred to", {{1, "a", "", 1}, {2, "", "RA1", 2}}, false, "1.00 2.00",
         {}, CheckFailure("R2", "Odkaz na neexistující řádek RA1.")},
        {"an account symbol without a known account", {{1, "", "PX311", 1}}, false, "1.00", {},
         CheckFailure("R1", "Nedefinovaný účet X311.")},
        {"an external range without rows", {{1, "", "V01.RA10..5", 1}}, false, "1.00", {},
         CheckFailure("R1", "Rozsah V01.RA10..5 neobsahuje žádný řádek.")},
        {"an external row that is not there", {{1, "", "V01.RA8", 1}}, false, "1.00", {},
         CheckFailure("R1", "Odkaz na neexistující řádek V01.RA8.")},
        {"a row number that is no integer", {{1, "", "RAB", 1}}, false, "1.00", {},
         CheckFailure("R1", "'B' není platné celé číslo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes what the case before left, so rows of a longer statement cannot leak into a
        // shorter one.
        Rows("T01", c.rows);
        const size_t before = boxes.Shown().size();
        // An answer is queued only when the case names a box, so the expected text also decides
        // how the call is prepared.
        const TRecalc r = Recalc("T01", c.thousands, !c.box.empty());
        EXPECT_EQ(r.ok, c.box.empty());
        if (r.ok) {
            // The default set in TRecalc: a successful recalculation must leave the caller's
            // bookmark alone.
            EXPECT_EQ(r.bookmark, "unchanged");
        }
        // BoxSince gives an empty string when nothing was shown, so this one comparison covers
        // successes and failures.
        EXPECT_EQ(BoxSince(before), c.box);
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(Values("T01"), c.values);
    }
}

TEST_F(Statements, AStatementIdWithAnApostropheRecalculates)
{
    // R12 of V01 is 32, which gives 33 and then 66. The second statement's id differs only after
    // the apostrophe, and its 0 would turn into 7 if it were recalculated as well.
    Rows("X'1", {{1, "", "V01.R12 + 1", 0}, {2, "", "R1 * 2", 0}});
    Rows("X'2", {{1, "", "7", 0}});
    EXPECT_TRUE(Recalc("X'1").ok);
    EXPECT_EQ(Values("X'1"), "33.00 66.00");
    EXPECT_EQ(Values("X'2"), "0.00");
}

TEST_F(Statements, TheWindowsTablesKeepTheirFilterPositionAndPendingEdit)
{
    // A user's filter on the chart window's table, on another account.
    lib::TFTable& rozvrh = dmL->taRozvrh();
    rozvrh.Open();
    // Hides accounts 312 and 313, which the formula below needs: 1000 + 2000 = 3000 comes out only
    // if the recalculation is not bound by this filter.
    rozvrh.SetFilter("Ucet='311'");
    rozvrh.SetFiltered(true);
    rozvrh.First();
    // The statement window's table in edit on a row of another statement.
    lib::TFTable& algoritmy = dmL->taAlgoritmy();
    algoritmy.Open();
    ASSERT_TRUE(algoritmy.Locate("VykazId;Radek", QVariantList{"V02", 1}));
    // Left unposted during the recalculation, which writes to the same stored table.
    algoritmy.Edit();
    algoritmy.FieldByName("Text").SetAsString("Neuložený text");

    Rows("T01", {{1, "", "PM312 + PM313", 0}, {2, "", "UA311", 0}});
    const TRecalc r = Recalc("T01");

    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Values("T01"), "3000.00 12346278.00");
    EXPECT_EQ(rozvrh.Filter().toStdString(), "Ucet='311'");
    EXPECT_TRUE(rozvrh.Filtered());
    EXPECT_EQ(rozvrh.FieldByName("Ucet").AsString().toStdString(), "311");
    // The chart holds 40 accounts, so a count of 1 shows that the filter is still applied and not
    // merely still set.
    EXPECT_EQ(rozvrh.RecordCount(), 1);
    EXPECT_EQ(algoritmy.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(algoritmy.FieldByName("Text").AsString().toStdString(), "Neuložený text");
    EXPECT_EQ(algoritmy.FieldByName("VykazId").AsString().toStdString(), "V02");
    const QString stored = "SELECT Text FROM %1.LAlgorit WHERE VykazId = 'V02'";
    // Read through the other connection, which sees stored data only: the typed text must not have
    // been posted along with the recalculated values.
    EXPECT_EQ(OtherValue(stored).toString().toStdString(), "");
    // Posting now proves that the edit is still usable and still belongs to the V02 row.
    algoritmy.Post();
    EXPECT_EQ(OtherValue(stored).toString().toStdString(), "Neuložený text");
}
