/*
 * Classifies symbols by their first letter, takes dotted names apart into row references, and
 * keeps the pointer to the installed statement context. SplitRowReference relies on IsRowSymbol
 * and on the joined text of the node. The pointer is one plain global without locking, shared by
 * all threads; scopes must end in reverse order of their start, since each puts back what it
 * found.
 */
#include "reports/expr/StatementContext.h"

#include "reports/expr/ExprTree.h"

namespace orbela::reports {

namespace {

IStatementContext* g_current = nullptr;

bool IsPlainIdentifier(const TEvalNode* node)
{
    return node && node->Kind() == TTokenKind::tkIdentifier;
}

// The parts of a name joined by ".", for the message of a name that is no
// row reference.
QString JoinedText(const TEvalNode& node)
{
    if (node.Kind() == TTokenKind::tkDot && node.Left && node.Right)
        return JoinedText(*node.Left) + QLatin1Char('.') + JoinedText(*node.Right);
    // The right side is dropped, so the message shows "(...)" in its place.
    if (node.Kind() == TTokenKind::tkOpen && node.Left)
        return node.Left->Token.Text + QStringLiteral("(...)");
    return node.Token.Text;
}

} // namespace

bool IsAccountSymbol(const QString& name)
{
    // An empty name gives a null QChar, which matches none of the letters.
    const QChar c = name.isEmpty() ? QChar() : name.at(0);
    return c == QLatin1Char('O') || c == QLatin1Char('P') || c == QLatin1Char('U');
}

bool IsRowSymbol(const QString& name)
{
    return name.startsWith(QLatin1Char('R'));
}

bool SplitRowReference(const TEvalNode& node, TRowReference& reference)
{
    // Clears what a reused reference held; after a false answer only Text is filled.
    reference = TRowReference{};
    reference.Text = JoinedText(node);
    const QString last = QStringLiteral("LAST");
    if (node.Kind() == TTokenKind::tkIdentifier) {
        if (!IsRowSymbol(node.Token.Text))
            return false;
        reference.Row = node.Token.Text;
        return true;
    }
    if (node.Kind() != TTokenKind::tkDot || !IsPlainIdentifier(node.Left.get()) || !node.Right)
        return false;
    const QString first = node.Left->Token.Text;
    const TEvalNode& rest = *node.Right;
    if (IsPlainIdentifier(&rest)) {
        // R1.R2 fails this test and becomes row R2 of statement R1.
        if (IsRowSymbol(first) && rest.Token.Text == last) { // R12.LAST
            reference.Row = first;
            reference.Previous = true;
            return true;
        }
        if (IsRowSymbol(rest.Token.Text)) { // V01.R12
            reference.StatementId = first;
            reference.Row = rest.Token.Text;
            return true;
        }
        return false;
    }
    // Three parts match only when nested to the right, as V01.(R12.LAST).
    if (rest.Kind() == TTokenKind::tkDot && IsPlainIdentifier(rest.Left.get()) && IsPlainIdentifier(rest.Right.get())
        && IsRowSymbol(rest.Left->Token.Text) && rest.Right->Token.Text == last) { // V01.R12.LAST
        reference.StatementId = first;
        reference.Row = rest.Left->Token.Text;
        reference.Previous = true;
        return true;
    }
    return false;
}

IStatementContext* CurrentStatement()
{
    return g_current;
}

TStatementScope::TStatementScope(IStatementContext& context) : previous_(g_current)
{
    // Only the address is kept, so the context must outlive the scope.
    g_current = &context;
}

TStatementScope::~TStatementScope()
{
    g_current = previous_;
}

} // namespace orbela::reports
