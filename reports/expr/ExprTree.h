#pragma once
// The tokens and the tree of the statement formulas and calculator
// expressions.
//
// A text is read into a tree of TEvalNode: literals and identifiers are
// leaves; binary operators hold both operands; negation "-" and not "^" hold
// their operand on the right; a qualified name A.B.C is "."(A, "."(B, C)); a
// call F(x, y) is "("(F, ","(x, y)) (a single argument without the ","); a
// range is ".."(name, literal).

#include "lib/utils/DateUtils.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace orbela::reports {

enum class TTokenKind : std::uint8_t {
    tkDiv = 0,
    tkMod = 1,
    tkIdentifier = 2,
    tkInteger = 3,
    tkReal = 4,
    tkDate = 5,
    tkTime = 6,
    tkString = 7,
    tkEnd = 8,
    tkComma = 9,
    tkDot = 10,
    tkRange = 11,
    tkNot = 12,
    tkAnd = 13,
    tkOr = 14,
    tkSlash = 15,
    tkStar = 16,
    tkPlus = 17,
    tkMinus = 18,
    tkOpen = 19,
    tkClose = 20,
    tkEquivalent = 21,
    tkImplies = 22,
    tkEqual = 23,
    tkNotEqual = 24,
    tkGreater = 25,
    tkGreaterEqual = 26,
    tkLess = 27,
    tkLessEqual = 28,
};
inline constexpr int kTokenKindCount = 29;

// The name a kind has in the syntax error messages ("celé číslo", "<konec>").
QString TokenKindName(TTokenKind kind);

struct TToken {
    TTokenKind Kind = TTokenKind::tkEnd;
    // The identifier upper-cased, a number's characters as written, a string's
    // content with its escapes resolved, an operator's characters.
    QString Text;
    // The literal's value: Int for integers, Real for reals, dates and times.
    std::int32_t Int = 0;
    double Real = 0;
};

class TEvalNode {
public:
    explicit TEvalNode(TToken token) : Token(std::move(token)) {}
    TEvalNode(TToken token, std::unique_ptr<TEvalNode> left, std::unique_ptr<TEvalNode> right);

    TTokenKind Kind() const { return Token.Kind; }
    // Levels of the tree below and including this node (a leaf is 1).
    int Height() const { return height_; }

    TToken Token;
    std::unique_ptr<TEvalNode> Left;
    std::unique_ptr<TEvalNode> Right;

private:
    int height_ = 1;
};

using TEvalTree = std::unique_ptr<TEvalNode>;

// Literal kinds: integer, real, date, time, string.
inline bool IsLiteralKind(TTokenKind kind)
{
    return kind >= TTokenKind::tkInteger && kind <= TTokenKind::tkString;
}

} // namespace orbela::reports
