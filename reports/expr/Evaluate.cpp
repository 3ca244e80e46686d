/*
 * Computes the value of a parsed report expression and, separately, checks such a tree before it
 * is used. EvaluateNode walks the tree recursively and passes operands to the helpers for
 * arithmetic, comparison, logic, symbols and functions. A value that cannot be computed becomes an
 * empty TExprValue, which most operations pass on to their result instead of raising an error.
 * CheckExpression takes the other way: TCheck throws at the first problem, and on its way collects
 * the rows the expression depends on. Account and row symbols in both come from
 * CurrentStatement(), which may be null.
 */
#include "reports/expr/Evaluate.h"

#include "lib/sys/FSysUtils.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Collation.h"
#include "reports/expr/QParser.h"
#include "reports/expr/StatementContext.h"

#include <QVarLengthArray>
#include <cmath>

namespace orbela::reports {

namespace {

using K = TTokenKind;
using V = TValueKind;

// Integers and Booleans compute as whole numbers; everything else as reals.
bool IsWhole(const TExprValue& v)
{
    return v.Kind == V::vkInteger || v.Kind == V::vkBoolean;
}

// Meant for values that passed IsWhole: anything that is not an integer is read through its Bool
// field.
std::int64_t WholeOf(const TExprValue& v)
{
    return v.Kind == V::vkInteger ? v.Int : (v.Bool ? 1 : 0);
}

// A text among numbers counts as the number it holds (none: empty).
TExprValue Numeric(const TExprValue& v)
{
    return v.Kind == V::vkString ? ReadNumberText(v.Str) : v;
}

// Applies one binary operator. Either operand being empty makes the result empty, and so does a
// text that holds no number.
TExprValue Arithmetic(K op, const TExprValue& left, const TExprValue& right)
{
    if (left.IsEmpty() || right.IsEmpty())
        return {};
    // Two texts are joined, so "2" + "3" is "23". Any other mix goes on as numbers: "2" + 3 is 5,
    // and "2" * "3" is 6.
    if (op == K::tkPlus && left.Kind == V::vkString && right.Kind == V::vkString)
        return TExprValue::String(left.Str + right.Str);
    const TExprValue a = Numeric(left);
    const TExprValue b = Numeric(right);
    if (a.IsEmpty() || b.IsEmpty())
        return {};
    if (op == K::tkDiv || op == K::tkMod) {
        // In 64 bits: the smallest integer divided by -1 does not trap.
        const auto x = ValueAsInt64(a);
        const auto y = ValueAsInt64(b);
        // A zero divisor or an operand without an integer value gives an empty result. The
        // quotient is cut towards zero, and the remainder has the sign of the left operand: -7 div
        // 2 is -3 and -7 mod 2 is -1.
        if (!x || !y || *y == 0)
            return {};
        return TExprValue::FromInt64(op == K::tkDiv ? *x / *y : *x % *y);
    }
    // The slash is left out here so that 7 / 2 is 3.5 even for two integers.
    if (op != K::tkSlash && IsWhole(a) && IsWhole(b)) {
        // In 64 bits; a result beyond 32 bits becomes a real.
        const std::int64_t x = WholeOf(a), y = WholeOf(b);
        switch (op) {
        case K::tkPlus: return TExprValue::FromInt64(x + y);
        case K::tkMinus: return TExprValue::FromInt64(x - y);
        // Only the star is left at this point: div, mod and the slash were dealt with before.
        default: return TExprValue::FromInt64(x * y);
        }
    }
    const auto x = ValueAsFloat(a);
    const auto y = ValueAsFloat(b);
    if (!x || !y)
        return {};
    switch (op) {
    case K::tkPlus: return TExprValue::Float(*x + *y);
    case K::tkMinus: return TExprValue::Float(*x - *y);
    case K::tkStar: return TExprValue::Float(*x * *y);
    // The slash. Division by zero gives an empty value, not an infinity.
    default:
        if (*y == 0)
            return {};
        return TExprValue::Float(*x / *y);
    }
}

// Reduces both operands to a three-way result c and then reads the operator from its sign, so all
// six operators agree on one ordering. An empty operand makes the result empty, not false; even an
// equality test of two empty values is empty.
TExprValue Relation(K op, const TExprValue& left, const TExprValue& right)
{
    if (left.IsEmpty() || right.IsEmpty())
        return {};
    // Only two texts are compared by collation. A text against a number is compared as a number,
    // so "10" is greater than 9.
    const bool texts = left.Kind == V::vkString && right.Kind == V::vkString;
    const TExprValue a = texts ? left : Numeric(left);
    const TExprValue b = texts ? right : Numeric(right);
    if (a.IsEmpty() || b.IsEmpty())
        return {};
    int c = 0;
    if (texts) {
        c = db::CompareCzech(a.Str, b.Str, false);
    } else if (IsWhole(a) && IsWhole(b)) {
        // Whole numbers are compared as such, with True as 1, so True = 1 holds.
        const std::int64_t x = WholeOf(a), y = WholeOf(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    } else {
        const auto x = ValueAsFloat(a);
        const auto y = ValueAsFloat(b);
        if (!x || !y)
            return {};
        c = *x < *y ? -1 : *x > *y ? 1 : 0;
    }
    switch (op) {
    case K::tkEqual: return TExprValue::Boolean(c == 0);
    case K::tkNotEqual: return TExprValue::Boolean(c != 0);
    case K::tkGreater: return TExprValue::Boolean(c > 0);
    case K::tkGreaterEqual: return TExprValue::Boolean(c >= 0);
    case K::tkLess: return TExprValue::Boolean(c < 0);
    default: return TExprValue::Boolean(c <= 0);
    }
}

TExprValue Negate(const TExprValue& v)
{
    // Negating in 64 bits keeps the smallest 32-bit integer correct: -2147483648 becomes
    // 2147483648.
    if (IsWhole(v))
        return TExprValue::FromInt64(-WholeOf(v));
    const auto x = ValueAsFloat(v);
    return x ? TExprValue::Float(-*x) : TExprValue{};
}

using TArguments = QVarLengthArray<TExprValue, 8>;

// Shared by the three rounding functions, which differ only in the routine passed as round. The
// caller must supply at least one argument.
TExprValue Rounded(const TArguments& a, long double (*round)(int, long double))
{
    const auto x = ValueAsFloat(a[0]);
    // A missing second argument means order 0. One that is present but has no integer value leaves
    // n without a value, and the result is empty.
    std::optional<std::int64_t> n = std::int64_t(0);
    if (a.size() > 1)
        n = ValueAsInt64(a[1]);
    // The range is tested while the order still has 64 bits; narrowing to int first could wrap a
    // huge order into the permitted range.
    if (!x || !n || *n < lib::kMinRoundOrder || *n > lib::kMaxRoundOrder)
        return {};
    return TExprValue::Float(double(round(int(*n), *x)));
}

enum class TFunction { fnNone, GRZ, LEZ, TYPUCTU, AKTZUST, PASZUST, ABS, MIN, MAX, ROUND, ROUNDUP, ROUNDDOWN, AVG, AVGW, COND };

// Matches the whole name with case counting: "MIN" is found, "min" is not. A new function needs an
// enumerator, an entry in this table and a case in CallFunction.
TFunction FunctionOf(const QString& name)
{
    static const struct {
        const char* name;
        TFunction f;
    } functions[] = {
        {"GRZ", TFunction::GRZ},         {"LEZ", TFunction::LEZ},       {"TYPUCTU", TFunction::TYPUCTU},
        {"AKTZUST", TFunction::AKTZUST}, {"PASZUST", TFunction::PASZUST}, {"ABS", TFunction::ABS},
        {"MIN", TFunction::MIN},         {"MAX", TFunction::MAX},       {"ROUND", TFunction::ROUND},
        {"ROUNDUP", TFunction::ROUNDUP}, {"ROUNDDOWN", TFunction::ROUNDDOWN}, {"AVG", TFunction::AVG},
        {"AVGW", TFunction::AVGW},       {"COND", TFunction::COND},
    };
    for (const auto& f : functions)
        if (name == QLatin1String(f.name))
            return f.f;
    return TFunction::fnNone;
}

// TYPUCTU, AKTZUST, PASZUST: the account's type letter and balance (in
// thousands when account values are).
TExprValue AccountFunction(TFunction f, const TExprValue& number, bool thousands)
{
    IStatementContext* context = CurrentStatement();
    const QString account = ValueAsText(number);
    // Without a current statement the type is empty: TYPUCTU then returns an empty text and the
    // two balance functions 0.
    const QString type = context ? context->AccountType(account) : QString();
    if (f == TFunction::TYPUCTU)
        return TExprValue::String(type);
    const bool match = type == QLatin1String(f == TFunction::AKTZUST ? "A" : "P");
    // A match implies that a context exists, because the type is empty without one; that is why
    // the pointer is not tested again. An account of the other type yields 0, not an empty value.
    return TExprValue::Float(match ? context->Balance(account, thousands) : 0.0);
}

// Takes arguments that are already evaluated and may be empty. Exceptions from the context or the
// rounding routines pass through and are caught in EvaluateNode.
TExprValue CallFunction(const QString& name, const TArguments& a, bool thousands)
{
    const TFunction f = FunctionOf(name);
    if (f == TFunction::fnNone || a.isEmpty())
        return {};
    switch (f) {
    case TFunction::GRZ:
    case TFunction::LEZ: {
        const auto x = ValueAsFloat(a[0]);
        if (!x)
            return {};
        // GRZ keeps positive values and LEZ negative ones; the rest become 0. GRZ(5) is 5, GRZ(-5)
        // is 0 and LEZ(-5) is -5.
        const bool keep = f == TFunction::GRZ ? *x > 0 : *x < 0;
        return TExprValue::Float(keep ? *x : 0.0);
    }
    case TFunction::TYPUCTU:
    case TFunction::AKTZUST:
    case TFunction::PASZUST:
        return AccountFunction(f, a[0], thousands);
    case TFunction::ABS: {
        const auto x = ValueAsFloat(a[0]);
        return x ? TExprValue::Float(std::fabs(*x)) : TExprValue{};
    }
    case TFunction::MIN:
    case TFunction::MAX: {
        long double r = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const auto x = ValueAsFloat(a[i]);
            if (!x)
                return {};
            // The first argument replaces the initial 0, or MAX(-3, -7) would give 0 instead of
            // -3.
            r = i == 0 ? *x : f == TFunction::MIN ? lib::MinFloat(r, *x) : lib::MaxFloat(r, *x);
        }
        return TExprValue::Float(double(r));
    }
    case TFunction::ROUND: return Rounded(a, lib::RoundEx);
    case TFunction::ROUNDUP: return Rounded(a, lib::RoundUpEx);
    case TFunction::ROUNDDOWN: return Rounded(a, lib::TruncEx);
    case TFunction::AVG: {
        long double sum = 0;
        for (const TExprValue& v : a) {
            const auto x = ValueAsFloat(v);
            // One argument without a number empties the whole average; it is not skipped.
            if (!x)
                return {};
            sum += *x;
        }
        return TExprValue::Float(double(sum / a.size()));
    }
    case TFunction::AVGW: {
        // Arguments come in pairs of weight and value, so an odd count has no meaning and gives an
        // empty result.
        if (a.size() % 2 != 0)
            return {};
        long double weights = 0, products = 0;
        for (qsizetype i = 0; i < a.size(); i += 2) {
            const auto w = ValueAsFloat(a[i]);
            const auto x = ValueAsFloat(a[i + 1]);
            if (!w || !x)
                return {};
            weights += *w;
            products += static_cast<long double>(*w) * *x;
        }
        // AVGW(1, 10, 3, 20) is (10 + 60) / 4 = 17.5. When the weights add up to 0 the sum of
        // products is returned undivided: AVGW(1, 10, -1, 4) is 6.
        return TExprValue::Float(double(weights == 0 ? products : products / weights));
    }
    case TFunction::COND: {
        if (a.size() < 3)
            return {};
        const auto c = ValueAsBoolean(a[0]);
        if (!c)
            return {};
        // The chosen argument is returned as it is, with its kind. Both branches were evaluated
        // beforehand, but an empty value in the other one does not affect the result.
        return *c ? a[1] : a[2];
    }
    case TFunction::fnNone:
        break;
    }
    return {};
}

TExprValue Literal(const TEvalNode& node)
{
    switch (node.Kind()) {
    case K::tkInteger: return TExprValue::Integer(node.Token.Int);
    case K::tkReal: return TExprValue::Float(node.Token.Real);
    case K::tkDate:
    case K::tkTime: return TExprValue::DateTime(node.Token.Real);
    default: return TExprValue::String(node.Token.Text);
    }
}

// Receives nodes instead of values so that "and" and "or" can leave the right operand unevaluated.
TExprValue Truth(const TEvalNode* left, const TEvalNode* right, K op, bool thousands)
{
    auto truth = [thousands](const TEvalNode* n) { return ValueAsBoolean(EvaluateNode(n, thousands)); };
    switch (op) {
    case K::tkNot: {
        const auto r = truth(right);
        return r ? TExprValue::Boolean(!*r) : TExprValue{};
    }
    case K::tkAnd:
    case K::tkOr: {
        const auto l = truth(left);
        if (!l)
            return {};
        // The left operand decides alone when it is true for "or" or false for "and"; the right
        // one may then even be empty. An empty left operand makes the result empty whatever the
        // right one holds.
        if (*l == (op == K::tkOr))
            return TExprValue::Boolean(*l);
        const auto r = truth(right);
        return r ? TExprValue::Boolean(*r) : TExprValue{};
    }
    default: { // <=> and =>: the right operand first
        const auto r = truth(right);
        const auto l = truth(left);
        if (!l || !r)
            return {};
        // An implication is false only for a true left and a false right operand. Both are needed
        // first, so a false left operand with an empty right one still gives an empty result.
        return TExprValue::Boolean(op == K::tkEquivalent ? *l == *r : (!*l || *r));
    }
    }
}

// Looks up an account, a row or a range of either in the current statement. Without a statement
// the value is empty.
TExprValue Symbol(const TEvalNode& node, bool thousands)
{
    IStatementContext* context = CurrentStatement();
    if (!context)
        return {};
    try {
        TRowReference ref;
        switch (node.Kind()) {
        case K::tkIdentifier:
            // Account symbols are tried before row symbols. TCheck::Node uses the same order, so a
            // name that is both is checked as what it will be evaluated as.
            if (context->IsAccountSymbol(node.Token.Text))
                return TExprValue::Float(context->AccountValue(node.Token.Text, thousands));
            if (context->IsRowSymbol(node.Token.Text))
                return TExprValue::Float(context->RowValue(QString(), node.Token.Text, false));
            return {};
        case K::tkDot:
            // On success ref holds the statement, the row and whether the previous value is meant.
            if (context->SplitRowReference(node, ref))
                return TExprValue::Float(context->RowValue(ref.StatementId, ref.Row, ref.Previous));
            return {};
        default: { // ".."
            if (!node.Left || !node.Right)
                return {};
            const TEvalNode& left = *node.Left;
            const QString& upper = node.Right->Token.Text;
            // The left end decides which kind of range it is; the right end is passed on as token
            // text in both cases.
            if (left.Kind() == K::tkIdentifier && context->IsAccountSymbol(left.Token.Text))
                return TExprValue::Float(context->AccountRangeValue(left.Token.Text, upper, thousands));
            if (context->SplitRowReference(left, ref))
                return TExprValue::Float(context->RowRangeValue(ref.StatementId, ref.Row, upper, ref.Previous));
            return {};
        }
        }
    } catch (const std::exception&) {
        // A failing lookup counts as no value, so it empties this operand and lets the rest of the
        // tree be evaluated.
        return {};
    }
}

} // namespace

// Uses the evaluator's own table, so the check accepts exactly the names that CallFunction knows.
bool IsFunctionName(const QString& name)
{
    return FunctionOf(name) != TFunction::fnNone;
}

// Evaluates a subtree; a null node, such as a missing operand, gives an empty value. The thousands
// flag is handed down unchanged and reaches the account lookups, while row values are fetched
// without it.
TExprValue EvaluateNode(const TEvalNode* node, bool thousands)
{
    if (!node)
        return {};
    const K kind = node->Kind();
    switch (kind) {
    case K::tkInteger:
    case K::tkReal:
    case K::tkDate:
    case K::tkTime:
    case K::tkString:
        return Literal(*node);
    case K::tkIdentifier:
    case K::tkDot:
    case K::tkRange:
        return Symbol(*node, thousands);
    case K::tkDiv:
    case K::tkMod:
    case K::tkSlash:
    case K::tkStar:
    case K::tkPlus:
        return Arithmetic(kind, EvaluateNode(node->Left.get(), thousands), EvaluateNode(node->Right.get(), thousands));
    case K::tkMinus:
        // A minus without a left operand is the sign, not a subtraction.
        if (!node->Left)
            return Negate(EvaluateNode(node->Right.get(), thousands));
        return Arithmetic(kind, EvaluateNode(node->Left.get(), thousands), EvaluateNode(node->Right.get(), thousands));
    case K::tkEqual:
    case K::tkNotEqual:
    case K::tkGreater:
    case K::tkGreaterEqual:
    case K::tkLess:
    case K::tkLessEqual:
        return Relation(kind, EvaluateNode(node->Left.get(), thousands), EvaluateNode(node->Right.get(), thousands));
    case K::tkNot:
    case K::tkAnd:
    case K::tkOr:
    case K::tkEquivalent:
    case K::tkImplies:
        return Truth(node->Left.get(), node->Right.get(), kind, thousands);
    case K::tkOpen: {
        if (!node->Left)
            return {};
        TArguments arguments;
        const TEvalNode* a = node->Right.get();
        // Arguments hang in a chain of commas, each with one argument on the left and the rest on
        // the right. For a, b, c the loop adds a and b, and the last node, which is no comma, is
        // added after it.
        while (a && a->Kind() == K::tkComma) {
            arguments.append(EvaluateNode(a->Left.get(), thousands));
            a = a->Right.get();
        }
        if (a)
            arguments.append(EvaluateNode(a, thousands));
        try {
            return CallFunction(node->Left->Token.Text, arguments, thousands);
        } catch (const std::exception&) {
            return {};
        }
    }
    default:
        return {};
    }
}

// Returns false only when the text does not parse. True can still come with an empty value, for
// example after a division by zero. The value is cleared first, so a failure leaves no old result
// in it.
bool EvaluateExpression(const QString& text, TExprValue& value)
{
    value = TExprValue{};
    TQParser parser;
    TQParser::TResult parsed = parser.Parse(text);
    if (parsed.Failed)
        return false;
    value = EvaluateNode(parsed.Tree.get(), false);
    return true;
}

namespace {

// Walks a tree without computing it and throws at the first thing that cannot be used. The
// references lead to the caller's lists, so whatever was collected before a throw stays there. A
// node kind added to EvaluateNode needs a case here too, or it is refused as an error.
struct TCheck {
    IStatementContext* context;
    QStringList& dependencies;
    bool& refersToRows;
    QStringList& warnings;

    [[noreturn]] static void Broken() { throw EExprError(QStringLiteral("Chyba ve výrazu.")); }
    [[noreturn]] static void Undefined(const QString& name)
    {
        throw EExprError(QStringLiteral("Nedefinovaný symbol %1.").arg(name));
    }

    // An argument may also be a text or date literal, which some functions take.
    void Argument(const TEvalNode* node)
    {
        // Only a literal that is the whole argument is let through. Elsewhere, even deeper inside
        // an argument, such a literal reaches the default case of Node and is refused.
        if (node && (node->Kind() == K::tkString || node->Kind() == K::tkDate || node->Kind() == K::tkTime))
            return;
        Node(node);
    }

    bool Split(const TEvalNode& node, TRowReference& ref) const
    {
        // Without a statement the free function still takes the reference apart.
        return context ? context->SplitRowReference(node, ref) : SplitRowReference(node, ref);
    }

    void Node(const TEvalNode* node)
    {
        // Catches operands that are absent, so the unary cases can pass their right side on
        // untested.
        if (!node)
            Broken();
        const TEvalNode* left = node->Left.get();
        const TEvalNode* right = node->Right.get();
        switch (node->Kind()) {
        case K::tkDiv:
        case K::tkMod:
        case K::tkSlash:
        case K::tkStar:
        case K::tkPlus:
        case K::tkAnd:
        case K::tkOr:
        case K::tkEqual:
        case K::tkNotEqual:
        case K::tkGreater:
        case K::tkGreaterEqual:
        case K::tkLess:
        case K::tkLessEqual:
        case K::tkEquivalent:
        case K::tkImplies:
            if (!left || !right)
                Broken();
            Node(left);
            Node(right);
            return;
        case K::tkMinus:
            if (left)
                Node(left);
            Node(right);
            return;
        case K::tkNot:
            // "Not" has a single operand, on the right; anything on the left means a malformed
            // tree.
            if (left)
                Broken();
            Node(right);
            return;
        case K::tkInteger:
        case K::tkReal:
            return;
        case K::tkIdentifier: {
            const QString& name = node->Token.Text;
            // An account is only checked and adds no dependency; a row is recorded as one and sets
            // refersToRows.
            if (context && context->IsAccountSymbol(name)) {
                context->CheckAccount(name);
            } else if (context && context->IsRowSymbol(name)) {
                context->AddReference(QString(), name, false, dependencies);
                refersToRows = true;
            } else {
                Undefined(name);
            }
            return;
        }
        case K::tkDot: {
            TRowReference ref;
            // Split runs before the context test so that ref can be filled in for the error
            // message. Without a statement every dotted reference is reported as undefined.
            if (!Split(*node, ref) || !context)
                Undefined(ref.Text);
            context->AddReference(ref.StatementId, ref.Row, ref.Previous, dependencies);
            refersToRows = true;
            return;
        }
        case K::tkRange: {
            if (!left || !right || !context)
                Broken();
            TRowReference ref;
            if (left->Kind() == K::tkIdentifier && context->IsAccountSymbol(left->Token.Text)) {
                context->CheckRange(left->Token.Text, right->Token.Text, warnings);
            } else if (Split(*left, ref) && right->Kind() == K::tkInteger) {
                context->AddRangeReference(ref.StatementId, ref.Row, right->Token.Text, ref.Previous, dependencies);
                refersToRows = true;
            } else {
                Broken();
            }
            return;
        }
        case K::tkOpen:
            // The name is tested here, so an unknown function is reported to the user instead of
            // quietly evaluating to empty.
            if (!left || left->Kind() != K::tkIdentifier || !IsFunctionName(left->Token.Text))
                throw EExprError(QStringLiteral("Neznámý název funkce %1.").arg(left ? left->Token.Text : QString()));
            // A reference inside an argument is a reference like any other:
            // checked, and a dependency of the row.
            for (const TEvalNode* a = right; a;) {
                // Follows the same comma chain as EvaluateNode: a comma node holds one argument
                // and leads on to the rest, and any other node is the last argument.
                const bool more = a->Kind() == K::tkComma;
                Argument(more ? a->Left.get() : a);
                a = more ? a->Right.get() : nullptr;
            }
            return;
        default:
            Broken();
        }
    }
};

} // namespace

// Returns whether the row's expression can be computed, and shows the user a message box naming
// the row if not. An absent expression is fine. After a false result the output lists may be
// partly filled.
bool CheckExpression(const TEvalNode* node, QStringList& dependencies, bool& refersToRows, QStringList& warnings,
                     const QString& rowName)
{
    if (!node)
        return true;
    QString error;
    try {
        TCheck{CurrentStatement(), dependencies, refersToRows, warnings}.Node(node);
        return true;
    } catch (const EExprError& e) {
        // The specific error types are caught before std::exception because their Message() is
        // used as it is, while what() has to be decoded from UTF-8.
        error = e.Message();
    } catch (const lib::EUtilsError& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Row name and error are inserted by one arg call, so a percent sign followed by a digit in
    // either is not replaced.
    sys::ErrorBox(QString(), QStringLiteral("Chyba na řádku %1.\n%2\n\nVýpočet nebyl proveden.").arg(rowName, error));
    return false;
}

} // namespace orbela::reports
