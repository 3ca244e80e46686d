/*
 * Turns the text of a report expression into a tree and computes its value. Compile runs a
 * recursive-descent parser that looks up field names through the caller's scope and throws
 * ERpError on bad text; Evaluate then walks the tree with a context that supplies fields and the
 * page number. Failures during evaluation travel as error values instead of exceptions. SUM and
 * COUNT read slots that Accumulate fills row by row, so the rows must be accumulated before
 * Evaluate and the slots reset before a new group. The function library must be filled before an
 * expression that calls its functions is compiled.
 */
#include "platform/report/RpExpression.h"

#include "platform/ini/IniFile.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpTypes.h"

#include <cmath>
#include <limits>

namespace orbela::report {

namespace {
// Measured in QString characters before parsing. It also limits the height of the tree for long
// chains such as 1+1+1, which the parser builds in loops that kMaxDepth does not count.
constexpr int kMaxLength = 4000;
// Limits the parser's recursion. The expression itself takes one level, so 63 nested parentheses
// still pass and the 64th fails.
constexpr int kMaxDepth = 64;

// Names the parser interprets itself before it asks the library; a function registered under one
// of them could not be reached by its plain name. A new built-in belongs both here and in
// TRpParser.
const char* const kBuiltIns[] = {"PAGENUMBER", "DATE", "TIME", "COUNT", "SUM", "IF", "INIREAD", "AND", "OR", "NOT",
                                 "TRUE", "FALSE"};
} // namespace

// --- the function library ------------------------------------------------------------------

TRpFunctionLibrary& TRpFunctionLibrary::Instance()
{
    static TRpFunctionLibrary lib;
    return lib;
}

bool TRpFunctionLibrary::IsBuiltIn(const QString& name)
{
    for (const char* b : kBuiltIns)
        if (name.compare(QLatin1String(b), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first registration of a name wins, whatever the case of its letters; a second one returns
// false and changes nothing, as do an empty name, an empty function and a built-in name.
bool TRpFunctionLibrary::RegisterFunction(const QString& name, TRpFunction fn, const QString& description,
                                          const QString& argCode, const QString& vendor)
{
    if (name.isEmpty() || !fn || IsBuiltIn(name) || Find(name))
        return false;
    auto f = std::make_unique<TRpFunctionInfo>();
    f->Name = name;
    // The text before the first bar is the prototype shown to the user: "Round(X)|Rounds X" gives
    // Proto "Round(X)" and Description "Rounds X". Without a bar the bare name serves as
    // prototype.
    const int bar = description.indexOf(QLatin1Char('|'));
    f->Proto = bar < 0 ? name : description.left(bar);
    f->Description = bar < 0 ? description : description.mid(bar + 1);
    f->ArgCode = argCode;
    f->Vendor = vendor;
    f->Fn = std::move(fn);
    // Each entry is allocated on its own, so its address survives growth of the vector; compiled
    // Call nodes keep the pointer that Find returned.
    functions_.push_back(std::move(f));
    return true;
}

const TRpFunctionInfo* TRpFunctionLibrary::Find(const QString& name) const
{
    for (const auto& f : functions_)
        if (f->Name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// A null category selects the whole library. The pointers stay owned by the library and are valid
// until Clear.
std::vector<const TRpFunctionInfo*> TRpFunctionLibrary::Functions(QChar category) const
{
    std::vector<const TRpFunctionInfo*> r;
    for (const auto& f : functions_)
        if (category.isNull() || f->Category() == category)
            r.push_back(f.get());
    std::sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; });
    return r;
}

// Destroys the entries that compiled Call nodes point to, so an expression that calls a library
// function must not be evaluated after this.
void TRpFunctionLibrary::Clear() { functions_.clear(); }

// --- operations ------------------------------------------------------------------------------

namespace {

QString BadOperand(QChar op) { return QStringLiteral("Neplatný operand operace %1").arg(op); }

// Booleans join the integer path here. On false, out is left untouched, so callers test the result
// before using it.
bool IntOf(const TRpValue& v, qint64& out)
{
    if (v.GetType() == TRpValue::Type::Int || v.GetType() == TRpValue::Type::Bool) {
        out = v.AsInt();
        return true;
    }
    return false;
}

// Truth of a condition: Booleans, numbers (non-zero), empty (false); texts are no condition.
bool Truth(const TRpValue& v, bool& ok)
{
    ok = true;
    switch (v.GetType()) {
    case TRpValue::Type::Empty: return false;
    case TRpValue::Type::Bool:
    case TRpValue::Type::Int: return v.AsInt() != 0;
    case TRpValue::Type::Double: return v.AsDouble() != 0;
    // Dates and error values land here as well as texts; callers therefore handle errors first and
    // turn a false ok into their own message.
    default: ok = false; return false;
    }
}

} // namespace

// The order of the tests decides the result: an error wins, the left one first, then a text on
// either side makes it a concatenation, and then an empty operand makes the sum empty. Testing for
// empty earlier would lose the text in 'No. ' + an empty field.
TRpValue RpAdd(const TRpValue& a, const TRpValue& b)
{
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    if (a.GetType() == TRpValue::Type::Text || b.GetType() == TRpValue::Type::Text)
        return TRpValue::Text(a.DisplayText() + b.DisplayText());
    if (a.IsEmpty() || b.IsEmpty())
        return TRpValue();
    // The number counts days and may be fractional: 0.5 adds 43 200 000 ms, twelve hours. Rounding
    // to whole milliseconds absorbs the error of the binary fraction, and the result keeps the
    // moment of the left operand. The date has to stand on the left.
    if (a.GetType() == TRpValue::Type::DateTime && b.IsNumber())
        return TRpValue::DateTime(a.AsDateTime().addMSecs(qint64(std::llround(b.AsDouble() * 86400000.0))),
                                  a.GetMoment());
    if (!a.IsNumber() || !b.IsNumber())
        return TRpValue::Error(BadOperand(QLatin1Char('+')));
    // Integers stay exact until they overflow and then continue as Double: 9223372036854775807 + 1
    // gives about 9.22e18 instead of wrapping to a negative number.
    qint64 x = 0, y = 0, r = 0;
    if (IntOf(a, x) && IntOf(b, y))
        return __builtin_add_overflow(x, y, &r) ? TRpValue::Double(double(x) + double(y)) : TRpValue::Int(r);
    return TRpValue::Double(a.AsDouble() + b.AsDouble());
}

// Takes '-', '*' and '/'; whatever is not one of the first two is treated as a division, so a new
// operator needs its branch before the zero test.
TRpValue RpArith(QChar op, const TRpValue& a, const TRpValue& b)
{
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    if (a.IsEmpty() || b.IsEmpty())
        return TRpValue();
    // Two dates give their distance in days, 1.5 for 36 hours, negative when the left one is
    // earlier. A date minus a number goes through RpAdd, which keeps rounding and moment the same
    // for both directions.
    if (op == QLatin1Char('-') && a.GetType() == TRpValue::Type::DateTime) {
        if (b.GetType() == TRpValue::Type::DateTime)
            return TRpValue::Double(double(b.AsDateTime().msecsTo(a.AsDateTime())) / 86400000.0);
        if (b.IsNumber())
            return RpAdd(a, TRpValue::Double(-b.AsDouble()));
    }
    if (!a.IsNumber() || !b.IsNumber())
        return TRpValue::Error(BadOperand(op));
    qint64 x = 0, y = 0, r = 0;
    const bool ints = IntOf(a, x) && IntOf(b, y);
    if (op == QLatin1Char('-')) {
        if (ints)
            return __builtin_sub_overflow(x, y, &r) ? TRpValue::Double(double(x) - double(y)) : TRpValue::Int(r);
        return TRpValue::Double(a.AsDouble() - b.AsDouble());
    }
    if (op == QLatin1Char('*')) {
        if (ints)
            return __builtin_mul_overflow(x, y, &r) ? TRpValue::Double(double(x) * double(y)) : TRpValue::Int(r);
        return TRpValue::Double(a.AsDouble() * b.AsDouble());
    }
    // Empty operands have already returned, so an empty divisor gives an empty result and a zero
    // gives the error. The quotient is a Double even for two integers: 6 / 4 is 1.5.
    if (b.AsDouble() == 0)
        return TRpValue::Error(QStringLiteral("Dělení nulou"));
    return TRpValue::Double(a.AsDouble() / b.AsDouble());
}

// Returns -1, 0 or 1, to be used only when ok is true; ok turns false when a compared number is
// NaN. Error operands are not looked for here, so the caller has to sort them out first.
int RpCompare(const TRpValue& a, const TRpValue& b, bool& ok)
{
    ok = true;
    // Generic because it takes both the 64-bit distance of two dates and the int of a text
    // comparison; an int parameter would truncate dates that lie far apart.
    const auto sign = [](auto d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    if (a.IsNumber() && b.IsNumber()) {
        // Integers are compared as integers because a double cannot tell 9007199254740993 from
        // 9007199254740992.
        qint64 x = 0, y = 0;
        if (IntOf(a, x) && IntOf(b, y))
            return x < y ? -1 : (x > y ? 1 : 0);
        const double d = a.AsDouble(), e = b.AsDouble();
        if (std::isnan(d) || std::isnan(e)) {
            ok = false;
            return 0;
        }
        return d < e ? -1 : (d > e ? 1 : 0);
    }
    if (a.GetType() == TRpValue::Type::DateTime && b.GetType() == TRpValue::Type::DateTime)
        return sign(b.AsDateTime().msecsTo(a.AsDateTime()));
    const bool at = a.GetType() == TRpValue::Type::Text, bt = b.GetType() == TRpValue::Type::Text;
    if (a.IsEmpty() && b.IsEmpty())
        return 0;
    // An empty value is an empty text beside a text, and below every other value.
    if (a.IsEmpty() && !bt)
        return -1;
    if (b.IsEmpty() && !at)
        return 1;
    // Remaining mixed pairs compare by their displayed text, case-sensitively and character by
    // character, so the number 10 comes before the text '9'.
    return sign(a.DisplayText().compare(b.DisplayText()));
}

// --- syntax tree -----------------------------------------------------------------------------

enum class TOp { Const, Field, Page, Date, Time, Count, Sum, If, IniRead, Call, Neg, Not, And, Or, Add, Arith, Cmp };

// Op decides which members count: Value for Const, Field for Field, Slot for Count and Sum, Fn for
// Call. A node owns its operands in Args. Nodes must keep their address once parsed, since the
// expression's aggregate list points at Count and Sum nodes.
struct TRpNode {
    TOp Op = TOp::Const;
    TRpValue Value;
    TRpFieldRef Field;
    QString Name;             // comparison operator, arithmetic operator
    // Index into both slots_ and aggregates_ of the expression; -1 in nodes that are no aggregate.
    int Slot = -1;
    const TRpFunctionInfo* Fn = nullptr;
    std::vector<std::unique_ptr<TRpNode>> Args;
};

namespace {

// A short-lived walker that holds references to the context and the slots, so neither may go away
// during Run. It reads the slots and never changes them; Accumulate does that.
struct TEval {
    IRpEvalContext& Ctx;
    const std::vector<TRpExpression::TSlot>& Slots;

    TRpValue Run(const TRpNode& n) const
    {
        switch (n.Op) {
        case TOp::Const: return n.Value;
        case TOp::Field: return Ctx.FieldValue(n.Field);
        case TOp::Page: return TRpValue::Int(Ctx.PageNumber());
        case TOp::Date:
            // Midnight is tagged as UTC, where each day has 86 400 000 ms, so DATE + 1 lands
            // exactly on the next midnight without a daylight-saving shift.
            return TRpValue::DateTime(QDateTime(RpNow().date(), QTime(0, 0), Qt::UTC), TRpValue::Moment::Date);
        case TOp::Time: return TRpValue::DateTime(RpNow(), TRpValue::Moment::Time);
        case TOp::Count: return TRpValue::Int(Slots[size_t(n.Slot)].Count);
        case TOp::Sum: {
            const auto& s = Slots[size_t(n.Slot)];
            // An error met while accumulating outranks the partial sum. A sum of integers comes
            // back as Int while it is below 9.0e18, which lies under the qint64 limit of about
            // 9.22e18 and keeps the cast in range; beyond that it becomes a Double.
            if (!s.Error.isEmpty())
                return TRpValue::Error(s.Error);
            if (s.AllInt && std::fabs(double(s.Sum)) < 9.0e18)
                return TRpValue::Int(qint64(s.Sum));
            return TRpValue::Double(double(s.Sum));
        }
        case TOp::If: {
            const TRpValue c = Run(*n.Args[0]);
            if (c.IsError())
                return c;
            bool ok = false;
            const bool t = Truth(c, ok);
            if (!ok)
                return TRpValue::Error(QStringLiteral("Podmínka funkce IF není logická hodnota"));
            // Just the chosen branch is evaluated, so IF(Qty = 0, 0, 10 / Qty) gives 0 for a zero
            // quantity and not the division error. An empty condition takes the third argument.
            return Run(*n.Args[t ? 1 : 2]);
        }
        case TOp::IniRead: {
            std::vector<TRpValue> a;
            for (const auto& x : n.Args) {
                a.push_back(Run(*x));
                if (a.back().IsError())
                    return a.back();
            }
            const QString file = a[0].DisplayText();
            // The name comes from the expression's text, so permission has to be asked before the
            // file is opened. A refusal becomes an error value and nothing is read.
            if (!RpIniReadAllowed(file))
                return TRpValue::Error(QStringLiteral("Soubor %1 nelze číst").arg(file));
            const ini::TIniFile ini(RpCanonicalFile(file));
            const QString def = a.size() > 3 ? a[3].DisplayText() : QString();
            const QString v = ini.ReadString(a[1].DisplayText(), a[2].DisplayText(), def);
            // An empty result becomes an empty value and not an empty text, so arithmetic on it
            // gives empty and no operand error.
            return v.isEmpty() ? TRpValue() : TRpValue::Text(v);
        }
        case TOp::Call: {
            std::vector<TRpValue> a;
            for (const auto& x : n.Args) {
                a.push_back(Run(*x));
                if (a.back().IsError())
                    return a.back();
            }
            // Exceptions of a registered function end here as error values, so one failing call
            // spoils its own expression and does not unwind the caller. The arguments it receives
            // contain no error values, as the loop above returns the first one.
            try {
                return n.Fn->Fn(a);
            } catch (const ERpError& e) {
                return TRpValue::Error(e.Message());
            } catch (const std::exception& e) {
                return TRpValue::Error(QString::fromLocal8Bit(e.what()));
            }
        }
        case TOp::Neg: {
            const TRpValue v = Run(*n.Args[0]);
            if (v.IsError() || v.IsEmpty())
                return v;
            qint64 i = 0;
            // The smallest qint64 has no positive counterpart, so its negation goes on as Double.
            if (IntOf(v, i))
                return i == std::numeric_limits<qint64>::min() ? TRpValue::Double(-double(i)) : TRpValue::Int(-i);
            if (v.GetType() == TRpValue::Type::Double)
                return TRpValue::Double(-v.AsDouble());
            return TRpValue::Error(BadOperand(QLatin1Char('-')));
        }
        case TOp::Not: {
            const TRpValue v = Run(*n.Args[0]);
            if (v.IsError())
                return v;
            bool ok = false;
            const bool t = Truth(v, ok);
            return ok ? TRpValue::Bool(!t) : TRpValue::Error(QStringLiteral("Neplatný operand operace NOT"));
        }
        case TOp::And:
        case TOp::Or: {
            const bool isAnd = n.Op == TOp::And;
            const TRpValue a = Run(*n.Args[0]);
            if (a.IsError())
                return a;
            bool ok = false;
            const bool ta = Truth(a, ok);
            if (!ok)
                return TRpValue::Error(QStringLiteral("Neplatný operand operace %1").arg(isAnd ? "AND" : "OR"));
            // Short circuit: a false left side settles AND and a true one settles OR, with ta
            // already being the result. FALSE AND 1 / 0 = 1 is therefore FALSE, and the error on
            // the right never arises.
            if (isAnd ? !ta : ta)
                return TRpValue::Bool(ta);
            const TRpValue b = Run(*n.Args[1]);
            if (b.IsError())
                return b;
            const bool tb = Truth(b, ok);
            if (!ok)
                return TRpValue::Error(QStringLiteral("Neplatný operand operace %1").arg(isAnd ? "AND" : "OR"));
            return TRpValue::Bool(tb);
        }
        case TOp::Add: return RpAdd(Run(*n.Args[0]), Run(*n.Args[1]));
        case TOp::Arith: return RpArith(n.Name[0], Run(*n.Args[0]), Run(*n.Args[1]));
        case TOp::Cmp: {
            const TRpValue a = Run(*n.Args[0]);
            if (a.IsError())
                return a;
            const TRpValue b = Run(*n.Args[1]);
            if (b.IsError())
                return b;
            bool ok = false;
            const int c = RpCompare(a, b, ok);
            // With NaN no order exists, so <> is true and the other comparisons are false, as in
            // IEEE arithmetic.
            if (!ok)
                return TRpValue::Bool(n.Name == QLatin1String("<>"));
            const QString& o = n.Name;
            bool r = false;
            if (o == QLatin1String("=")) r = c == 0;
            else if (o == QLatin1String("<>")) r = c != 0;
            else if (o == QLatin1String("<")) r = c < 0;
            else if (o == QLatin1String("<=")) r = c <= 0;
            else if (o == QLatin1String(">")) r = c > 0;
            else r = c >= 0;
            return TRpValue::Bool(r);
        }
        }
        return TRpValue();
    }
};

} // namespace

// --- parser ----------------------------------------------------------------------------------

struct TRpParser {
    enum class Tok { End, Number, String, Name, Op };
    const QString& s;
    IRpCompileScope& scope;
    TRpExpression& out;
    int pos = 0;
    int depth = 0;
    // Above zero while the argument of SUM is parsed; COUNT and SUM are refused there.
    int inAggregate = 0;
    Tok tok = Tok::End;
    QString text = {};      // name, operator or string value
    TRpValue number = {};
    int tokPos = 0;
    // Set for a name written in brackets. Such a name loses its keyword meaning, so [Sum] or
    // [Date] can denote a field.
    bool bracketed = false;

    [[noreturn]] void Fail(const QString& m) const { throw ERpError(m); }
    QString TokenText() const { return s.mid(tokPos, std::min(pos - tokPos, 40)); }

    void Next()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
        tokPos = pos;
        bracketed = false;
        if (pos >= s.size()) {
            tok = Tok::End;
            return;
        }
        const QChar c = s[pos];
        if (c.isDigit()) {
            int e = pos;
            while (e < s.size() && s[e].isDigit())
                ++e;
            bool isReal = false;
            if (e + 1 < s.size() && s[e] == QLatin1Char('.') && s[e + 1].isDigit()) {
                isReal = true;
                ++e;
                while (e < s.size() && s[e].isDigit())
                    ++e;
            }
            // An exponent counts only when a digit follows it: 2e3 is the Double 2000, whereas 2em
            // is the number 2 followed by the name em.
            if (e < s.size() && (s[e] == QLatin1Char('e') || s[e] == QLatin1Char('E'))) {
                int f = e + 1;
                if (f < s.size() && (s[f] == QLatin1Char('+') || s[f] == QLatin1Char('-')))
                    ++f;
                if (f < s.size() && s[f].isDigit()) {
                    isReal = true;
                    e = f;
                    while (e < s.size() && s[e].isDigit())
                        ++e;
                }
            }
            const QString lit = s.mid(pos, e - pos);
            bool ok = false;
            // Whole numbers too large for qint64 fail here and are read as Double, so
            // 9223372036854775808 becomes about 9.22e18. A literal too large even for that, such
            // as 1e999, is infinite and is rejected.
            const qint64 i = isReal ? 0 : lit.toLongLong(&ok);
            number = ok ? TRpValue::Int(i) : TRpValue::Double(lit.toDouble());
            if (!std::isfinite(number.AsDouble()))
                Fail(QStringLiteral("Neplatné číslo %1").arg(lit.left(40)));
            pos = e;
            tok = Tok::Number;
            return;
        }
        // A doubled quote stands for one quote inside the text: 'it''s' yields it's, and '' alone
        // yields an empty text.
        if (c == QLatin1Char('\'')) {
            text.clear();
            ++pos;
            for (;;) {
                if (pos >= s.size())
                    Fail(QStringLiteral("Neukončený řetězec na pozici %1").arg(tokPos + 1));
                if (s[pos] == QLatin1Char('\'')) {
                    if (pos + 1 < s.size() && s[pos + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                text += s[pos++];
            }
            tok = Tok::String;
            return;
        }
        // The name runs to the first closing bracket, without an escape for it, and keeps its
        // inner and outer spaces; trimming serves just the test for a blank name.
        if (c == QLatin1Char('[')) {
            const int e = s.indexOf(QLatin1Char(']'), pos + 1);
            if (e < 0)
                Fail(QStringLiteral("Chybí ] k [ na pozici %1").arg(pos + 1));
            text = s.mid(pos + 1, e - pos - 1);
            if (text.trimmed().isEmpty())
                Fail(QStringLiteral("Prázdný název na pozici %1").arg(pos + 1));
            pos = e + 1;
            tok = Tok::Name;
            bracketed = true;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int e = pos + 1;
            while (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('_')))
                ++e;
            text = s.mid(pos, e - pos);
            pos = e;
            tok = Tok::Name;
            return;
        }
        // The two-character operators must be tried first, otherwise <= would be read as < and
        // then =.
        static const QString twos[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString& t : twos)
            if (s.mid(pos, 2) == t) {
                text = t;
                pos += 2;
                tok = Tok::Op;
                return;
            }
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            text = c;
            ++pos;
            tok = Tok::Op;
            return;
        }
        Fail(QStringLiteral("Neočekávaný znak '%1' na pozici %2").arg(c).arg(pos + 1));
    }

    bool IsOp(const char* o) const { return tok == Tok::Op && text == QLatin1String(o); }
    bool IsKeyword(const char* k) const
    {
        return tok == Tok::Name && !bracketed && text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    }
    void Expect(const char* o)
    {
        if (!IsOp(o))
            Fail(QStringLiteral("Očekáváno '%1' na pozici %2").arg(QLatin1String(o)).arg(tokPos + 1));
        Next();
    }

    // Counts one level of recursion for the life of the guard. If the constructor throws, the
    // destructor does not run and the count stays raised; the parse is over at that point.
    struct Depth {
        TRpParser& p;
        explicit Depth(TRpParser& parser) : p(parser)
        {
            if (++p.depth > kMaxDepth)
                p.Fail(QStringLiteral("Výraz je vnořen hlouběji než do %1 úrovní").arg(kMaxDepth));
        }
        ~Depth() { --p.depth; }
    };

    static std::unique_ptr<TRpNode> Make(TOp op, std::unique_ptr<TRpNode> a = {}, std::unique_ptr<TRpNode> b = {})
    {
        auto n = std::make_unique<TRpNode>();
        n->Op = op;
        if (a) n->Args.push_back(std::move(a));
        if (b) n->Args.push_back(std::move(b));
        return n;
    }

    // Entry for the whole expression, for parentheses and for each argument, so these all pass the
    // depth guard. Precedence rises along the call chain: OR, AND, NOT, comparison, + and -, * and
    // /, sign. The loops group to the left, so 10 - 3 - 2 is (10 - 3) - 2 = 5.
    std::unique_ptr<TRpNode> ParseOr()
    {
        Depth d(*this);
        auto a = ParseAnd();
        while (IsKeyword("OR")) {
            Next();
            a = Make(TOp::Or, std::move(a), ParseAnd());
        }
        return a;
    }
    std::unique_ptr<TRpNode> ParseAnd()
    {
        auto a = ParseNot();
        while (IsKeyword("AND")) {
            Next();
            a = Make(TOp::And, std::move(a), ParseNot());
        }
        return a;
    }
    // NOT binds more loosely than a comparison: NOT 1 = 2 means NOT (1 = 2).
    std::unique_ptr<TRpNode> ParseNot()
    {
        if (IsKeyword("NOT")) {
            Depth d(*this);
            Next();
            return Make(TOp::Not, ParseNot());
        }
        return ParseCmp();
    }
    std::unique_ptr<TRpNode> ParseCmp()
    {
        auto a = ParseAdd();
        while (tok == Tok::Op && (text == QLatin1String("=") || text == QLatin1String("<>") || text == QLatin1String("<")
                                  || text == QLatin1String("<=") || text == QLatin1String(">") || text == QLatin1String(">="))) {
            const QString op = text;
            Next();
            a = Make(TOp::Cmp, std::move(a), ParseAdd());
            a->Name = op;
        }
        return a;
    }
    // Plus gets a node of its own because it also joins texts; minus shares the Arith node and
    // carries its sign in Name.
    std::unique_ptr<TRpNode> ParseAdd()
    {
        auto a = ParseMul();
        while (IsOp("+") || IsOp("-")) {
            const QString op = text;
            Next();
            if (op == QLatin1String("+"))
                a = Make(TOp::Add, std::move(a), ParseMul());
            else {
                a = Make(TOp::Arith, std::move(a), ParseMul());
                a->Name = op;
            }
        }
        return a;
    }
    std::unique_ptr<TRpNode> ParseMul()
    {
        auto a = ParseUnary();
        while (IsOp("*") || IsOp("/")) {
            const QString op = text;
            Next();
            a = Make(TOp::Arith, std::move(a), ParseUnary());
            a->Name = op;
        }
        return a;
    }
    // A sign binds more tightly than * and /, and may repeat, hence the guard on each one. A plus
    // leaves no node and so does not check the type of its operand.
    std::unique_ptr<TRpNode> ParseUnary()
    {
        if (IsOp("-")) {
            Depth d(*this);
            Next();
            return Make(TOp::Neg, ParseUnary());
        }
        if (IsOp("+")) {
            Depth d(*this);
            Next();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    // Accepts an empty list "()", but a comma must be followed by another argument, since ParseOr
    // fails on the closing parenthesis.
    std::vector<std::unique_ptr<TRpNode>> ParseArgs()
    {
        std::vector<std::unique_ptr<TRpNode>> args;
        Expect("(");
        if (IsOp(")")) {
            Next();
            return args;
        }
        for (;;) {
            args.push_back(ParseOr());
            if (IsOp(",")) {
                Next();
                continue;
            }
            Expect(")");
            return args;
        }
    }

    // Both vectors grow together and share the index; Accumulate relies on that pairing. The node
    // is kept as a plain pointer and must end up in the tree of the same expression.
    int NewSlot(const TRpNode* n)
    {
        out.slots_.emplace_back();
        out.aggregates_.push_back(n);
        return int(out.slots_.size()) - 1;
    }

    std::unique_ptr<TRpNode> ParsePrimary()
    {
        if (tok == Tok::Number) {
            auto n = Make(TOp::Const);
            n->Value = number;
            Next();
            return n;
        }
        if (tok == Tok::String) {
            auto n = Make(TOp::Const);
            n->Value = TRpValue::Text(text);
            Next();
            return n;
        }
        if (IsOp("(")) {
            Next();
            auto n = ParseOr();
            Expect(")");
            return n;
        }
        if (tok != Tok::Name)
            Fail(tok == Tok::End ? QStringLiteral("Neočekávaný konec výrazu")
                                 : QStringLiteral("Neočekávané '%1' na pozici %2").arg(TokenText()).arg(tokPos + 1));
        // Copied before Next, which overwrites text, bracketed and tokPos.
        const QString name = text;
        const bool wasBracketed = bracketed;
        const int namePos = tokPos;
        Next();
        // Tested before the built-ins, so a dataset may bear the name of one: Date.Total is a
        // field. Fields are resolved now, which makes an unknown one a compile error and not a
        // failure while printing.
        if (IsOp(".")) {
            Next();
            if (tok != Tok::Name)
                Fail(QStringLiteral("Za '%1.' chybí název pole").arg(name));
            const QString field = text;
            Next();
            auto n = Make(TOp::Field);
            if (!scope.ResolveField(name, field, n->Field))
                Fail(QStringLiteral("Neznámé pole %1.%2").arg(name, field));
            return n;
        }
        const QString up = name.toUpper();
        const bool call = IsOp("(");
        if (!wasBracketed) {
            if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                auto n = Make(TOp::Const);
                n->Value = TRpValue::Bool(up == QLatin1String("TRUE"));
                return n;
            }
            if (up == QLatin1String("PAGENUMBER") || up == QLatin1String("DATE") || up == QLatin1String("TIME")
                || up == QLatin1String("COUNT")) {
                // Parentheses are optional for these four: DATE and DATE() mean the same.
                if (call && !ParseArgs().empty())
                    Fail(QStringLiteral("Funkce %1 nemá parametry").arg(up));
                if (up == QLatin1String("COUNT")) {
                    if (inAggregate)
                        Fail(QStringLiteral("Souhrn nemůže obsahovat další souhrn"));
                    auto n = Make(TOp::Count);
                    n->Slot = NewSlot(n.get());
                    return n;
                }
                return Make(up == QLatin1String("PAGENUMBER") ? TOp::Page : up == QLatin1String("DATE") ? TOp::Date : TOp::Time);
            }
            if (up == QLatin1String("SUM") || up == QLatin1String("IF") || up == QLatin1String("INIREAD")) {
                if (!call)
                    Fail(QStringLiteral("Funkce %1 potřebuje parametry").arg(up));
                if (up == QLatin1String("SUM")) {
                    if (inAggregate)
                        Fail(QStringLiteral("Souhrn nemůže obsahovat další souhrn"));
                    ++inAggregate;
                    auto args = ParseArgs();
                    --inAggregate;
                    if (args.size() != 1)
                        Fail(QStringLiteral("Nesprávný počet parametrů funkce SUM"));
                    auto n = Make(TOp::Sum);
                    n->Args = std::move(args);
                    n->Slot = NewSlot(n.get());
                    return n;
                }
                auto args = ParseArgs();
                auto n = Make(up == QLatin1String("IF") ? TOp::If : TOp::IniRead);
                const bool okCount = up == QLatin1String("IF") ? args.size() == 3 : (args.size() == 3 || args.size() == 4);
                if (!okCount)
                    Fail(QStringLiteral("Nesprávný počet parametrů funkce %1").arg(up));
                n->Args = std::move(args);
                return n;
            }
            // A library function hides a field of the same bare name; brackets still reach the
            // field. Parentheses may be left out for a function without arguments, and a negative
            // ArgCount turns off the check of their number.
            if (const TRpFunctionInfo* f = TRpFunctionLibrary::Instance().Find(name)) {
                auto n = Make(TOp::Call);
                n->Fn = f;
                n->Name = f->Name;
                if (call)
                    n->Args = ParseArgs();
                if (f->ArgCount() >= 0 && int(n->Args.size()) != f->ArgCount())
                    Fail(QStringLiteral("Nesprávný počet parametrů funkce %1").arg(f->Name));
                return n;
            }
            if (call)
                Fail(QStringLiteral("Neznámá funkce %1").arg(name));
        }
        auto n = Make(TOp::Field);
        if (!scope.ResolveBareName(name, n->Field))
            Fail(QStringLiteral("Neznámý název %1 na pozici %2").arg(name).arg(namePos + 1));
        return n;
    }
};

// Defined here because destroying the tree needs the complete TRpNode. A move hands over the nodes
// without relocating them, so the pointers in aggregates_ stay valid.
TRpExpression::TRpExpression() = default;
TRpExpression::~TRpExpression() = default;
TRpExpression::TRpExpression(TRpExpression&&) noexcept = default;
TRpExpression& TRpExpression::operator=(TRpExpression&&) noexcept = default;

// Throws ERpError for text that is too long, empty or malformed. The scope is used during the call
// and not kept.
TRpExpression TRpExpression::Compile(const QString& text, IRpCompileScope& scope)
{
    if (text.size() > kMaxLength)
        throw ERpError(QStringLiteral("Výraz je delší než %1 znaků").arg(kMaxLength));
    TRpExpression e;
    e.text_ = text;
    TRpParser p{text, scope, e};
    p.Next();
    if (p.tok == TRpParser::Tok::End)
        throw ERpError(QStringLiteral("Prázdný výraz"));
    e.root_ = p.ParseOr();
    // ParseOr stops at the first token it cannot use; without this test "1 2" would compile as 1.
    if (p.tok != TRpParser::Tok::End)
        p.Fail(QStringLiteral("Neočekávané '%1' na pozici %2").arg(p.TokenText()).arg(p.tokPos + 1));
    return e;
}

// Leaves the slots alone, so it may be repeated and shows the aggregates of the rows accumulated
// so far. An expression that was never compiled gives an empty value.
TRpValue TRpExpression::Evaluate(IRpEvalContext& ctx) const
{
    if (!root_)
        return TRpValue();
    return TEval{ctx, slots_}.Run(*root_);
}

// To be called once per row while ctx supplies that row's fields. Each call raises the count of
// each slot, even of a SUM that has already failed; the first error of a SUM is kept until
// ResetAggregates.
void TRpExpression::Accumulate(IRpEvalContext& ctx)
{
    const TEval ev{ctx, slots_};
    for (size_t i = 0; i < aggregates_.size(); ++i) {
        const TRpNode& n = *aggregates_[i];
        TSlot& s = slots_[i];
        ++s.Count;
        if (n.Op != TOp::Sum || !s.Error.isEmpty())
            continue;
        // Empty values and empty texts add nothing and are no error, while another text or a date
        // makes the whole sum an error.
        const TRpValue v = ev.Run(*n.Args[0]);
        if (v.IsError())
            s.Error = v.AsText();
        else if (v.IsNumber()) {
            // One Double makes the whole result a Double: 1 and 2.0 add up to a Double 3. Integers
            // are widened directly, without a detour through double that could round large ones.
            s.Sum += v.GetType() == TRpValue::Type::Double ? (long double)v.AsDouble() : (long double)v.AsInt();
            s.AllInt = s.AllInt && v.GetType() != TRpValue::Type::Double;
        } else if (!v.IsEmpty() && !(v.GetType() == TRpValue::Type::Text && v.AsText().isEmpty()))
            s.Error = QStringLiteral("Funkce SUM sčítá jen čísla");
    }
}

// Walks the tree with its own stack, so fields come out in stack order, the right operand before
// the left, and a field used twice appears twice.
std::vector<TRpFieldRef> TRpExpression::FieldRefs() const
{
    std::vector<TRpFieldRef> out;
    std::vector<const TRpNode*> todo;
    if (root_)
        todo.push_back(root_.get());
    while (!todo.empty()) {
        const TRpNode* n = todo.back();
        todo.pop_back();
        if (n->Op == TOp::Field)
            out.push_back(n->Field);
        if (n->Op == TOp::Sum)
            continue;   // an aggregate's rows are summed as they pass, not read later
        for (const auto& a : n->Args)
            todo.push_back(a.get());
    }
    return out;
}

// Renews the contents but keeps the number of slots, since the Slot indexes in the tree refer to
// it.
void TRpExpression::ResetAggregates()
{
    for (TSlot& s : slots_)
        s = TSlot{};
}

namespace {
// Knows no fields, so an expression that names one does not compile under it.
struct TNoScope : IRpCompileScope {
    bool ResolveField(const QString&, const QString&, TRpFieldRef&) override { return false; }
    bool ResolveBareName(const QString&, TRpFieldRef&) override { return false; }
};
struct TPageOnly : IRpEvalContext {
    int page = 1;
    TRpValue FieldValue(const TRpFieldRef&) override { return TRpValue(); }
    int PageNumber() override { return page; }
};
} // namespace

// For expressions without data. Compile errors come back as an error value, so the caller need not
// catch ERpError. No row is accumulated, so aggregates show their initial slots.
TRpValue RpEvaluate(const QString& text, int pageNumber)
{
    TNoScope scope;
    try {
        TRpExpression e = TRpExpression::Compile(text, scope);
        TPageOnly ctx;
        ctx.page = pageNumber;
        return e.Evaluate(ctx);
    } catch (const ERpError& err) {
        return TRpValue::Error(err.Message());
    }
}

// Limits aggregates to rows that meet the condition by rewriting the text: with the condition Kind
// = 1, SUM(Qty) + COUNT becomes SUM(IF(Kind = 1, Qty, 0)) + SUM(IF(Kind = 1, 1, 0)). It works on
// tokens, so the word SUM inside a string or in brackets stays as it is. Text it cannot follow is
// returned unchanged.
QString RpRestrictAggregates(const QString& text, const QString& condition)
{
    using Tok = TRpParser::Tok;
    TNoScope scope;
    TRpExpression unused;
    // Only the tokenizer is used; scope and the unused expression just satisfy the parser's
    // references.
    TRpParser p{text, scope, unused};
    QString out;
    int copied = 0;   // text before this is in out
    try {
        p.Next();
        bool afterDot = false;   // a name after "." is a field, never a built-in
        while (p.tok != Tok::End) {
            const bool aggregate = p.tok == Tok::Name && !p.bracketed && !afterDot
                                   && (p.IsKeyword("SUM") || p.IsKeyword("COUNT"));
            if (!aggregate) {
                afterDot = p.IsOp(".");
                p.Next();
                continue;
            }
            const bool sum = p.IsKeyword("SUM");
            const int start = p.tokPos;
            int end = p.pos;   // past the aggregate
            p.Next();
            if (p.IsOp(".")) {   // a dataset of that name: "Sum.Field"
                // The dot is still the current token, and the next round sets afterDot from it.
                afterDot = false;
                continue;
            }
            QString replacement;
            if (sum) {
                if (!p.IsOp("("))
                    return text;
                const int open = p.tokPos;
                int depth = 0;
                int close = -1;
                // Finds the matching parenthesis: depth becomes 1 at the opening one and the
                // search ends when it returns to 0. Parentheses inside strings belong to the
                // string token and do not count. The last Next already steps past the closing one.
                while (p.tok != Tok::End && close < 0) {
                    if (p.IsOp("("))
                        ++depth;
                    else if (p.IsOp(")") && --depth == 0)
                        close = p.tokPos;
                    p.Next();
                }
                if (close < 0)
                    return text;
                end = close + 1;
                // Both parts are filled in by one arg call, so a %2 inside a string of the
                // condition is not mistaken for a placeholder.
                replacement = QStringLiteral("SUM(IF(%1, %2, 0))").arg(condition, text.mid(open + 1, close - open - 1));
            } else {
                if (p.IsOp("(")) {   // COUNT()
                    p.Next();
                    if (!p.IsOp(")"))
                        return text;
                    end = p.tokPos + 1;
                    p.Next();
                }
                replacement = QStringLiteral("SUM(IF(%1, 1, 0))").arg(condition);
            }
            // Copies the untouched stretch since the previous aggregate, spaces included, and then
            // the replacement; copied moves past the original aggregate.
            out += text.mid(copied, start - copied) + replacement;
            copied = end;
            afterDot = false;
        }
    } catch (const ERpError&) {
        // An unreadable token later in the text discards replacements already made, so the caller
        // gets the full original and never a half-rewritten one.
        return text;
    }
    return out + text.mid(copied);
}

} // namespace orbela::report
