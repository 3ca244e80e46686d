#pragma once
// TQParser: reads a formula or a calculator expression into a tree.
//
// The whole text must form one expression. The first error (a bad character,
// an unterminated string or comment, a syntax error, a literal the program
// cannot convert, a text nested too deep) is shown once in an error box and
// the parse gives no tree. Nesting is bounded, so that no text, however
// hostile, can exhaust the stack of the parser, the check, the evaluation or
// the tree's destruction.

#include "reports/expr/ExprTree.h"

#include <QString>

namespace orbela::reports {

// The deepest tree (and the deepest nesting of parentheses, arguments and
// names) a text may give.
inline constexpr int kMaxExprDepth = 200;

class TQParser {
public:
    struct TResult {
        TEvalTree Tree; // none for an empty text and after an error
        bool Failed = false;
    };
    // An empty text, or one of blanks and comments, gives no tree and no error.
    TResult Parse(const QString& text);

    // The token after the current position; errors are shown and leave the
    // end of text as the current token with the error flag set.
    const TToken& NextToken();
    const TToken& Token() const { return token_; }
    bool Error() const { return error_; }
    // "pozice: %d", or "řádek: %d, pozice: %d" for a text of several lines,
    // of the current position (just after the token last read).
    QString PositionText() const;

    // Starts reading a text (Parse does this itself).
    void Start(const QString& text);

private:
    struct TStop {}; // unwinds the parse after the first error

    QChar Peek(qsizetype offset = 0) const;
    void Advance();
    void ReadToken();
    void Fail(const QString& message);
    [[noreturn]] void Stop(const QString& message);
    void ReadNumber();
    void ReadString();
    void SkipComment();
    void ReadOperator(QChar c);

    using TKindSet = std::uint32_t;
    [[noreturn]] void SyntaxError(TKindSet expected);
    void Require(TKindSet allowed);
    void Enter();
    TEvalTree MakeNode(TToken token, TEvalTree left, TEvalTree right);
    TEvalTree Expression(TKindSet follow);
    TEvalTree Level(int level, TKindSet follow);
    TEvalTree Unary(TKindSet follow);
    TEvalTree Primary(TKindSet follow);
    TEvalTree Name(TKindSet follow);
    TEvalTree ArgumentList();

    QString text_;
    qsizetype pos_ = 0;
    bool error_ = false;
    bool multiLine_ = false;
    int nesting_ = 0;
    TToken token_;
};

} // namespace orbela::reports
