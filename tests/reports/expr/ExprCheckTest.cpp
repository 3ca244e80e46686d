// The check of a statement row's formula against the statement and chart
// being computed: what it registers and which message a bad formula shows.
#include "FakeStatement.h"

#include "platform/ui/ScriptedMessageService.h"
#include "reports/expr/Evaluate.h"
#include "reports/expr/QParser.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::test;

namespace {

// Fixture that runs the check on one formula and gathers its out-parameters and the box it showed
// into a single result, which the tests compare field by field.
class ExprCheck : public ::testing::Test {
protected:
    // Runs after each test, so a mismatch between the scripted and the shown boxes fails it even
    // where no assertion in the body looks.
    void TearDown() override { EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString(); }

    struct TChecked {
        bool ok = false;
        QStringList dependencies;
        bool refersToRows = false;
        QStringList warnings;
        QString box;
    };
    // The caller has to say beforehand whether a box will come, because its answer must be queued
    // before the check runs.
    TChecked Check(const QString& text, bool expectBox)
    {
        reports::TQParser parser;
        const auto parsed = parser.Parse(text);
        // The text must be syntactically sound, otherwise the test would not be about the check at
        // all.
        EXPECT_FALSE(parsed.Failed);
        TChecked r;
        // Shown boxes pile up over the calls of one test; without this count, a formula that shows
        // none would be credited with the box of an earlier one.
        const size_t before = boxes.Shown().size();
        if (expectBox)
            boxes.Expect(ui::IDOK);
        r.ok = reports::CheckExpression(parsed.Tree.get(), r.dependencies, r.refersToRows, r.warnings, "V01.RA5");
        if (boxes.Shown().size() > before)
            r.box = boxes.Shown().back().text;
        return r;
    }

    ui::TScriptedMessageService boxes;
};

// Wraps an error in the full box text. The row name must stay the same as the one Check passes to
// CheckExpression.
QString Failure(const QString& error)
{
    return "Chyba na řádku V01.RA5.\n" + error + "\n\nVýpočet nebyl proveden.";
}

} // namespace

TEST_F(ExprCheck, FormulasRegisterTheirRowsOrShowTheFirstError)
{
    // Dependencies come in the order of reading and keep duplicates: COND(R1 > 0, R1, 0) lists .R1
    // twice. A row named without its statement starts with a dot. The check stops at the first
    // error but keeps what it had gathered, so R1 + XYZ + R2 leaves .R1 only.
    struct Case {
        const char* text;
        QStringList dependencies;
        bool refersToRows;
        // An undefined account at the end of a range only warns, as 316 does in PM311..316, while
        // a range without any account, or a single undefined one, fails.
        QStringList warnings;
        QString error; // empty: the check passes
    } cases[] = {
        {"PM311 + O311 * 2 - -UD321", {}, false, {}, {}},
        {"PM999", {}, false, {}, "Nedefinovaný účet 999."},
        {"PM311..315", {}, false, {}, {}},
        {"PM311..316", {}, false, {"nedefinovaný účet 316 v rozsahu PM311..316."}, {}},
        {"PM311..310", {}, false, {}, "Rozsah PM311..310 neobsahuje žádný účet."},
        {"R1 + R2 * 3", {".R1", ".R2"}, true, {}, {}},
        {"R12.LAST", {".R12.LAST"}, true, {}, {}},
        {"V01.R12", {"V01.R12"}, true, {}, {}},
        {"V01.R12.LAST + R1", {"V01.R12.LAST", ".R1"}, true, {}, {}},
        {"R5..7", {".R5..7"}, true, {}, {}},
        {"V01.R5..7", {"V01.R5..7"}, true, {}, {}},
        {"R5..'7'", {}, false, {}, "Chyba ve výrazu."},
        {"R5..7.5", {}, false, {}, "Chyba ve výrazu."},
        {"^R1 & (R2 > 0)", {".R1", ".R2"}, true, {}, {}},
        // references inside arguments, nested calls included, count as any other
        {"ABS(R5) + MIN(V99.R1, 2)", {".R5", "V99.R1"}, true, {}, {}},
        {"COND(R1 > 0, R1, 0)", {".R1", ".R1"}, true, {}, {}},
        {"ROUND(MAX(R2..4, PM311), 0)", {".R2..4"}, true, {}, {}},
        {"ABS(PM311) + TYPUCTU(311)", {}, false, {}, {}},
        {"ABS(PM999)", {}, false, {}, "Nedefinovaný účet 999."},
        {"MIN(1, XYZ)", {}, false, {}, "Nedefinovaný symbol XYZ."},
        {"ABS(RAB)", {}, false, {}, "'B' není platné celé číslo"},
        {"FOO(1)", {}, false, {}, "Neznámý název funkce FOO."},
        {"'abc'", {}, false, {}, "Chyba ve výrazu."},
        {"1 + 31.12.2001", {}, false, {}, "Chyba ve výrazu."},
        {"12:30", {}, false, {}, "Chyba ve výrazu."},
        {"1.5 * 2 DIV 3 MOD 4 / 5", {}, false, {}, {}},
        {"XYZ", {}, false, {}, "Nedefinovaný symbol XYZ."},
        {"A.B", {}, false, {}, "Nedefinovaný symbol A.B."},
        {"V01.R1.PREV", {}, false, {}, "Nedefinovaný symbol V01.R1.PREV."},
        {"R1 + XYZ + R2", {".R1"}, true, {}, "Nedefinovaný symbol XYZ."},
        {"RAB", {}, false, {}, "'B' není platné celé číslo"},
    };
    TFakeStatement statement;
    // Makes the fake the current statement for the whole loop; declared after it, so the scope
    // ends while the statement still exists.
    reports::TStatementScope scope(statement);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TChecked r = Check(QString::fromUtf8(c.text), !c.error.isEmpty());
        EXPECT_EQ(r.ok, c.error.isEmpty());
        EXPECT_EQ(r.box, c.error.isEmpty() ? QString() : Failure(c.error));
        EXPECT_EQ(r.dependencies, c.dependencies);
        EXPECT_EQ(r.refersToRows, c.refersToRows);
        EXPECT_EQ(r.warnings, c.warnings);
    }
}

TEST_F(ExprCheck, OutsideAComputationNothingResolves)
{
    // Also proves that earlier tests in the process left their scopes; with a statement still
    // installed, the names below could resolve.
    ASSERT_EQ(reports::CurrentStatement(), nullptr);
    EXPECT_EQ(Check("R1", true).box, Failure("Nedefinovaný symbol R1."));
    EXPECT_EQ(Check("PM311", true).box, Failure("Nedefinovaný symbol PM311."));
    EXPECT_EQ(Check("V01.R12", true).box, Failure("Nedefinovaný symbol V01.R12."));
    // A range fails with the general message, unlike the single names above, which are reported as
    // undefined symbols.
    EXPECT_EQ(Check("PM311..315", true).box, Failure("Chyba ve výrazu."));
    EXPECT_TRUE(Check("1 + 2", false).ok);
}

TEST_F(ExprCheck, TheScopeIsLeftAlsoWhenTheComputationThrows)
{
    TFakeStatement outer, inner;
    reports::TStatementScope outerScope(outer);
    try {
        // Lives inside the try block, so unwinding destroys it before the handler is entered.
        reports::TStatementScope scope(inner);
        EXPECT_EQ(reports::CurrentStatement(), &inner);
        throw std::runtime_error("the statement could not be written");
    } catch (const std::runtime_error&) {
    }
    // Expects the outer statement rather than null: leaving a scope restores the previous one
    // instead of clearing it.
    EXPECT_EQ(reports::CurrentStatement(), &outer);
}

TEST_F(ExprCheck, AccountsCountInThousandsWhenAsked)
{
    TFakeStatement statement;
    reports::TStatementScope scope(statement);
    reports::TQParser parser;
    const auto parsed = parser.Parse("PM311 + PM311..315");
    // Guards the call below against a null tree.
    ASSERT_TRUE(parsed.Tree);
    // PM311 is 12345678 in the fake (the case table expects 24691356 for its double), so in
    // thousands it rounds to 12346. The range adds its 100 as the fake returns it, not divided
    // again.
    EXPECT_EQ(reports::EvaluateNode(parsed.Tree.get(), true).Real, 12346 + 100);
    // The wish for thousands is handed on to the statement for the range, and the range is asked
    // for just once.
    EXPECT_EQ(statement.asked, QStringList{"PM311..315 in thousands"});
}
