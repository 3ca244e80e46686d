// The statement under computation is the formulas' context only while it is
// computed: however the computation ends, a later evaluation never reaches it.
#include "StatementsFixture.h"

#include "reports/expr/Evaluate.h"

using namespace orbela;
using namespace orbela::test;

namespace {

using StatementContext = StatementsFixture;

// Something thrown through the evaluation that is none of its own errors.
struct TBroken {};

class TBreakingStatement : public reports::TVykaz {
public:
    using TVykaz::TVykaz;
    double AccountValue(const QString& symbol, bool thousands) override
    {
        if (symbol == "PM313")
            throw TBroken{};
        return TVykaz::AccountValue(symbol, thousands);
    }
};

std::string Evaluated(const QString& text)
{
    reports::TExprValue value;
    EXPECT_TRUE(reports::EvaluateExpression(text, value));
    return value.IsEmpty() ? "empty" : reports::ValueAsText(value).toStdString();
}

} // namespace

TEST_F(StatementContext, IsInstalledOnlyWhileTheStatementIsComputed)
{
    Rows("T01", {{1, "", "PM312", 0}, {2, "", "PM313 + R1", 0}});
    EXPECT_EQ(Evaluated("PM312 + 1"), "empty");
    {
        reports::TVykaz vykaz(*dmL, 0, "T01", false);
        EXPECT_EQ(reports::CurrentStatement(), &vykaz);
        EXPECT_EQ(Evaluated("PM312 + 1"), "1001");
    }
    EXPECT_EQ(reports::CurrentStatement(), nullptr);
    EXPECT_EQ(Evaluated("PM312 + 1"), "empty");
}

TEST_F(StatementContext, AStatementEndedByAnExceptionLeavesNothingInstalled)
{
    Rows("T01", {{1, "", "PM312", 0}, {2, "", "PM313 + R1", 0}});
    // Thrown in the middle of the evaluation.
    try {
        TBreakingStatement vykaz(*dmL, 0, "T01", false);
        QStringList warnings;
        vykaz.Calc(warnings);
        ADD_FAILURE() << "the evaluation went on";
    } catch (const TBroken&) {
    }
    EXPECT_EQ(reports::CurrentStatement(), nullptr);
    EXPECT_EQ(Evaluated("ABC + 1"), "empty");
    EXPECT_EQ(Evaluated("PM312 + 1"), "empty");
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(Values("T01"), "0.00 0.00");

    // A box nobody answers ends RecalcVykaz by an exception; the busy cursor
    // goes off with the statement.
    Rows("T01", {{1, "", "R2", 0}, {2, "", "R1", 0}});
    {
        ui::TScriptedMessageService unanswered;
        QStringList warnings;
        db::TBookmark bookmark;
        EXPECT_THROW(reports::RecalcVykaz(0, "T01", false, warnings, bookmark), ui::TUnexpectedMessage);
        EXPECT_FALSE(unanswered.Busy());
        EXPECT_GT(unanswered.BusySwitches(), 0);
        EXPECT_FALSE(unanswered.Verify());
    }
    EXPECT_EQ(reports::CurrentStatement(), nullptr);
    EXPECT_EQ(Evaluated("ABC + 1"), "empty");
}
