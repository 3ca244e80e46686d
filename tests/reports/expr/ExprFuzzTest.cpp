// Hostile texts: random ones and the language cases' texts broken in the ways
// that once crashed such parsers (deep nesting, long digit runs, unbalanced
// quotes and braces, control characters, characters of no code page). Parsing
// shows at most one box and never crashes; whatever parses evaluates and is
// checked without crashing.
#include "ExprCases.h"
#include "FakeStatement.h"

#include "platform/ui/MessageService.h"
#include "reports/expr/Evaluate.h"
#include "reports/expr/QParser.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

using namespace orbela;
using namespace orbela::test;

namespace {

// Counts the boxes and answers OK.
class TCountingBoxes final : public ui::IMessageService {
public:
    int MessageBox(const QString&, const QString&, int) override
    {
        ++shown;
        return ui::IDOK;
    }
    void SetBusyCursor(bool) override {}
    // The property reads this after each stage and sets it back to 0 before its second parse, so
    // that parse is held to its own limit of one box.
    int shown = 0;
};

// Makes one fragment to insert into a text. The upper end of inRange is exclusive, so the longest
// run of parentheses is 2999; n = 3 in the argument list gives "F(1,1,1,1)".
rc::Gen<QString> Piece()
{
    // oneOf first picks a generator and then a value from it, so the long runs come up often
    // although the short tokens have many more spellings.
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::inRange(1, 3000), [](int n) { return QString("(").repeated(n); }),
        rc::gen::map(rc::gen::inRange(1, 3000), [](int n) { return QString(")").repeated(n); }),
        rc::gen::map(rc::gen::inRange(1, 2000), [](int n) { return QString("9").repeated(n); }),
        rc::gen::map(rc::gen::inRange(1, 1000), [](int n) { return "F(" + QString("1,").repeated(n) + "1)"; }),
        rc::gen::map(rc::gen::inRange(1, 1000), [](int n) { return QString("A.").repeated(n) + "B"; }),
        rc::gen::map(rc::gen::inRange(1, 1000), [](int n) { return QString("-(").repeated(n); }),
        rc::gen::map(rc::gen::inRange(1, 1000), [](int n) { return QString("1+").repeated(n); }),
        rc::gen::map(rc::gen::inRange(1, 500), [](int n) { return QString("{").repeated(n); }),
        rc::gen::element(QString("'"), QString("''"), QString("\\"), QString("\\'"), QString("}"), QString(".."),
                         QString("1E"), QString("1E-"), QString("99999999999.5E999"), QString("31.2."),
                         QString("99:99:99.9"), QString("\r"), QString("\n"), QString("\r\n")),
        rc::gen::map(rc::gen::inRange(0, 32), [](int c) { return QString(QChar(c)); }),
        rc::gen::element(QString("Ж"), QString("€"), QString("漢"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                         QString(QChar(0xD800)), QString(QChar(0xFFFF)), QString("ß"), QString("č")));
}

// Draws from three sources: a case text with pieces inserted, arbitrary 16-bit units, or an
// arbitrary byte string. The first stays close enough to the language to get past the first
// tokens.
rc::Gen<QString> HostileText()
{
    std::vector<QString> seeds;
    for (const TExprCase& c : kExprCases)
        seeds.push_back(QString::fromUtf8(c.text));
    auto mutated = rc::gen::apply(
        [](QString text, std::vector<std::pair<int, QString>> edits) {
            // Edits apply in order, each to the text the earlier ones left. The remainder by size
            // + 1 keeps the position between 0 and the end, also for an empty text: in a text of 4
            // characters, 9 becomes 4 and appends.
            for (const auto& [at, piece] : edits)
                text.insert(qsizetype(at) % (text.size() + 1), piece);
            return text;
        },
        rc::gen::elementOf(seeds),
        rc::gen::container<std::vector<std::pair<int, QString>>>(
            rc::gen::pair(rc::gen::inRange(0, 1000), Piece())));
    auto random = rc::gen::map(rc::gen::container<std::vector<char16_t>>(rc::gen::arbitrary<char16_t>()),
                               [](const std::vector<char16_t>& cs) {
                                   // The length is passed because the units may include zeros,
                                   // which would otherwise end the text early.
                                   return QString::fromUtf16(cs.data(), qsizetype(cs.size()));
                               });
    auto ascii = rc::gen::map(rc::gen::string<std::string>(), [](const std::string& s) { return QString::fromStdString(s); });
    return rc::gen::oneOf(mutated, random, ascii);
}

} // namespace

RC_GTEST_PROP(ExprFuzz, HostileTextsNeverCrashAndShowAtMostOneBox, ())
{
    const QString text = *HostileText();
    TCountingBoxes boxes;
    ui::TScopedMessageService installed(&boxes);
    TFakeStatement statement;
    const bool inStatement = *rc::gen::arbitrary<bool>();
    // Declared after the statement, so the scope goes first and never refers to a destroyed
    // statement. It covers both the direct parse and EvaluateExpression below.
    std::optional<reports::TStatementScope> scope;
    if (inStatement)
        scope.emplace(statement);

    reports::TQParser parser;
    const auto parsed = parser.Parse(text);
    RC_ASSERT(boxes.shown <= 1);
    // A failure and a box must come together, and a failure leaves no tree. No failure with no
    // tree is allowed, hence the test of Tree below.
    RC_ASSERT(parsed.Failed == (boxes.shown == 1));
    RC_ASSERT(!(parsed.Failed && parsed.Tree));
    if (parsed.Tree) {
        RC_ASSERT(parsed.Tree->Height() <= reports::kMaxExprDepth);
        reports::EvaluateNode(parsed.Tree.get(), inStatement);
        QStringList dependencies, warnings;
        bool refers = false;
        reports::CheckExpression(parsed.Tree.get(), dependencies, refers, warnings, "V01.R1");
        // The count still runs from the parse, but a tree means that the parse showed nothing.
        // Evaluating and checking therefore share one box between them.
        RC_ASSERT(boxes.shown <= 1);
    }
    reports::TExprValue value;
    boxes.shown = 0;
    // The result is ignored because a hostile text may rightly give no value; what counts is
    // returning with at most one box.
    reports::EvaluateExpression(text, value);
    RC_ASSERT(boxes.shown <= 1);
}
