// The formula language: tokens, trees, values and the error boxes of bad
// texts, read from one table of cases.
#include "ExprCases.h"
#include "FakeStatement.h"

#include "platform/ui/ScriptedMessageService.h"
#include "reports/expr/Evaluate.h"
#include "reports/expr/QParser.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::test;
using reports::TTokenKind;

namespace {

// Checks formulas at three levels: the parser's single tokens, the tree it builds, and the value
// EvaluateExpression gives. Boxes go to a scripted service that must be told of each one
// beforehand, and TearDown fails a test whose boxes differ from that script. Tests of bad texts go
// through ParseError, which announces the box, parses and hands back the text shown, so the caller
// compares only the message.
class ExprLanguage : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString(); }

    // Parses text expecting the one box it must show; the box's text.
    QString ParseError(const QString& text)
    {
        // The list of shown boxes grows over all cases of a test, so the count before the parse
        // tells this text's box from an earlier one.
        const size_t before = boxes.Shown().size();
        boxes.Expect(ui::IDOK);
        reports::TQParser parser;
        const auto r = parser.Parse(text);
        EXPECT_TRUE(r.Failed);
        EXPECT_FALSE(r.Tree);
        EXPECT_EQ(boxes.Shown().size(), before + 1);
        // The expectations above don't stop the function. Without this check a parse that showed
        // nothing would return an earlier case's message, or read the back of an empty list.
        return boxes.Shown().size() > before ? boxes.Shown().back().text : QString();
    }

    ui::TScriptedMessageService boxes;
};

} // namespace

TEST_F(ExprLanguage, TextsGiveTheirTreeValueOrErrorBox)
{
    TFakeStatement statement;
    // The start of expect chooses the check: "box " compares the error message, "tree " the shape
    // of the tree, and anything else the value after a prefix of two characters.
    for (const TExprCase& c : kExprCases) {
        const QString text = QString::fromUtf8(c.text);
        const QString expect = QString::fromUtf8(c.expect);
        SCOPED_TRACE(text.toStdString());
        // Made anew for each case, so a statement installed for one text is gone before the next,
        // which may need to run without it.
        std::optional<reports::TStatementScope> scope;
        if (c.statement)
            scope.emplace(statement);
        if (expect.startsWith("box ")) {
            EXPECT_EQ(ParseError(text), expect.mid(4));
        } else if (expect.startsWith("tree ")) {
            reports::TQParser parser;
            const auto r = parser.Parse(text);
            ASSERT_FALSE(r.Failed);
            EXPECT_EQ(Shape(r.Tree.get()), expect.mid(5));
        } else {
            reports::TExprValue value;
            ASSERT_TRUE(reports::EvaluateExpression(text, value));
            EXPECT_EQ(Describe(value), expect.mid(2));
        }
    }
}

// An exponent counts only when digits follow the E directly or after a minus. "1E5" is one real,
// while "1E+5" falls apart into 1, E, + and 5. Identifiers come back in upper case, and text in
// braces gives no token.
TEST_F(ExprLanguage, NumbersEndAtTheLongestPrefixTheyCanBe)
{
    using K = TTokenKind;
    struct Case {
        const char* text;
        std::vector<std::pair<K, QString>> tokens;
    } cases[] = {
        {"1..5", {{K::tkInteger, "1"}, {K::tkRange, ".."}, {K::tkInteger, "5"}}},
        {"1.", {{K::tkInteger, "1"}, {K::tkDot, "."}}},
        {"1E", {{K::tkInteger, "1"}, {K::tkIdentifier, "E"}}},
        {"1.5E-3", {{K::tkReal, "1.5E-3"}}},
        {"1E+5", {{K::tkInteger, "1"}, {K::tkIdentifier, "E"}, {K::tkPlus, "+"}, {K::tkInteger, "5"}}},
        {"1E5", {{K::tkReal, "1E5"}}},
        {"12:30:1.", {{K::tkTime, "12:30:1"}, {K::tkDot, "."}}},
        {"1.2.", {{K::tkReal, "1.2"}, {K::tkDot, "."}}},
        {"<=><>=>>=", {{K::tkEquivalent, "<=>"}, {K::tkNotEqual, "<>"}, {K::tkImplies, "=>"}, {K::tkGreaterEqual, ">="}}},
        {"a{x}b", {{K::tkIdentifier, "A"}, {K::tkIdentifier, "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reports::TQParser parser;
        parser.Start(QString::fromUtf8(c.text));
        std::vector<std::pair<K, QString>> read;
        // The longest expected list has four tokens, so ten reads suffice, and a reader that never
        // came to tkEnd would fail the comparison instead of hanging the test.
        for (int i = 0; i < 10; ++i) {
            const reports::TToken& t = parser.NextToken();
            if (t.Kind == K::tkEnd)
                break;
            read.emplace_back(t.Kind, t.Text);
        }
        EXPECT_EQ(read, c.tokens);
    }
    // "12:30:" leaves a colon, which no token starts.
    reports::TQParser parser;
    parser.Start("12:30:");
    // Takes what stands before the last colon. The next read shows the box and returns tkEnd with
    // the error set, so a loop that waits for tkEnd also stops on a bad character.
    parser.NextToken();
    boxes.Expect(ui::IDOK, "Pozice: 7\rNepovolený znak (:).");
    EXPECT_EQ(parser.NextToken().Kind, K::tkEnd);
    EXPECT_TRUE(parser.Error());
}

// Depth is not just a matter of parentheses: long sums, qualified names and argument lists meet
// the same bound. The accepted cases, 150 parentheses and 126 arguments, keep the bound from being
// set too low.
TEST_F(ExprLanguage, HostileNestingIsRefusedWithinTheBound)
{
    auto repeat = [](const QString& s, int n) { return s.repeated(n); };
    const QString deep = QStringLiteral("\rVýraz je příliš hluboko vnořený.");
    struct Case {
        QString what;
        QString text;
        bool refused;
    } cases[] = {
        {"300 parentheses", repeat("(", 300) + "1" + repeat(")", 300), true},
        {"10000 parentheses", repeat("(", 10000), true},
        {"150 parentheses", repeat("(", 150) + "1" + repeat(")", 150), false},
        {"a long argument list", "MIN(" + repeat("1,", 5000) + "1)", true},
        {"a formula's longest argument list", "MIN(" + repeat("1,", 125) + "1)", false},
        {"a long sum", repeat("1+", 5000) + "1", true},
        {"a long qualified name", repeat("A.", 5000) + "A", true},
        {"many negations in parentheses", repeat("-(", 5000) + "1" + repeat(")", 5000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        if (c.refused) {
            // Only the end is compared, because the position at the start of the message differs
            // from case to case.
            EXPECT_TRUE(ParseError(c.text).endsWith(deep));
        } else {
            reports::TExprValue value;
            EXPECT_TRUE(reports::EvaluateExpression(c.text, value));
            // The two accepted cases differ in type: the bare 1 in parentheses stays an integer,
            // while MIN gives a real.
            EXPECT_EQ(Describe(value), c.what.startsWith("150") ? "int 1" : "real 1");
        }
    }
    // The position is that of the parenthesis that goes too deep.
    EXPECT_EQ(ParseError(repeat("(", 300) + "1"), "Pozice: 202" + deep);
}
