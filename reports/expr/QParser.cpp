/*
 * Reads an expression's text into a tree by recursive descent, looking one token ahead. Parse
 * calls Start and ReadToken, then Expression, which goes down through Level, Unary, Primary and
 * Name; these leave token_ on the first token they did not use. The sets of token kinds handed
 * down say what may follow, and Require checks token_ against them. A failure shows a message,
 * sets error_ and throws TStop, which Parse and NextToken catch; Start clears that state for the
 * next text. Nesting and tree height are both limited by kMaxExprDepth.
 */
#include "reports/expr/QParser.h"

#include "lib/sys/FSysUtils.h"
#include "lib/utils/Accents.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/TextUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/text/CodePage.h"

#include <QStringList>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace orbela::reports {

namespace {

using TKindSet = std::uint32_t;

constexpr TKindSet Bit(TTokenKind k)
{
    return TKindSet(1) << int(k);
}
template <class... K>
constexpr TKindSet Set(K... kinds)
{
    return (Bit(kinds) | ...);
}

using K = TTokenKind;
constexpr TKindSet kLiterals = Set(K::tkInteger, K::tkReal, K::tkDate, K::tkTime, K::tkString);
constexpr TKindSet kPrimaryStart = Set(K::tkIdentifier, K::tkOpen) | kLiterals;
constexpr TKindSet kUnaryStart = kPrimaryStart | Set(K::tkNot, K::tkMinus);
constexpr TKindSet kExpressionFollow = Set(K::tkEnd, K::tkComma, K::tkClose);
// Indexed by level, from the loosest binding to the tightest. Parsing starts at level 1, so the
// first entry only keeps index and level equal. In 1 + 2 * 3 the star is at level 6 and the plus
// at 5, so the product becomes the right operand of the sum.
constexpr TKindSet kLevelOperators[] = {
    0,
    Set(K::tkEquivalent, K::tkImplies),
    Set(K::tkOr),
    Set(K::tkAnd),
    Set(K::tkEqual, K::tkNotEqual, K::tkGreater, K::tkGreaterEqual, K::tkLess, K::tkLessEqual),
    Set(K::tkPlus, K::tkMinus),
    Set(K::tkStar, K::tkSlash, K::tkDiv, K::tkMod),
};

bool In(TKindSet set, TTokenKind kind)
{
    return (set & Bit(kind)) != 0;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
        return true;
    return u > 127 && !lib::BaseLetterOf(c).isNull();
}

// The character of a code-page-1250 code.
QChar Cp1250Char(int code)
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const QString s = text::ToUnicode(QByteArray(1, char(i)), 1250);
            t[size_t(i)] = s.isEmpty() ? QChar(0xFFFD) : s.at(0);
        }
        return t;
    }();
    // Three digits can reach 999, so the code is cut to its low byte to stay inside the table: 321
    // gives 65, the letter A.
    return table[size_t(code & 0xFF)];
}

// A real literal (digits, a point, digits, an exponent) read without any
// locale. Too small a value is 0; too large one is no number.
bool ReadReal(const QString& raw, double& value)
{
    const std::string s = raw.toStdString();
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size())
        return std::isfinite(value);
    // from_chars reports too large and too small alike and leaves value as it was, so the text
    // itself has to tell which it is.
    if (r.ec != std::errc::result_out_of_range)
        return false;
    // The decimal magnitude: where the first significant digit stands,
    // moved by the exponent.
    const qsizetype e = raw.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    const QString mantissa = e < 0 ? raw : raw.left(e);
    long exponent = 0;
    if (e >= 0) {
        const QString ex = raw.mid(e + 1);
        const bool negative = ex.startsWith(QLatin1Char('-'));
        // Digits stop counting once the exponent has reached 100000, far past the range of a
        // double, which keeps the sum from overflowing.
        for (QChar c : ex)
            if (IsDigit(c) && exponent < 100000)
                exponent = exponent * 10 + (c.unicode() - '0');
        if (negative)
            exponent = -exponent;
    }
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? mantissa : mantissa.left(point);
    long magnitude = 0;
    qsizetype firstDigit = 0;
    while (firstDigit < whole.size() && whole.at(firstDigit) == QLatin1Char('0'))
        ++firstDigit;
    if (firstDigit < whole.size()) {
        magnitude = long(whole.size() - firstDigit);
    } else if (point >= 0) {
        qsizetype zeros = 0;
        while (point + 1 + zeros < mantissa.size() && mantissa.at(point + 1 + zeros) == QLatin1Char('0'))
            ++zeros;
        magnitude = -long(zeros);
    }
    // A negative sum means too small a value, read as 0; otherwise it is too large. 1.5E-400 gives
    // 1 - 400 = -399 and becomes 0, while 1E400 gives 1 + 400 = 401 and is refused.
    if (magnitude + exponent < 0) {
        value = 0;
        return true;
    }
    return false;
}

// A time literal h:m[:s[.f]], the fraction of a day it is.
bool ReadTime(const QString& raw, double& value)
{
    const QStringList parts = raw.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    auto number = [](const QString& t, int& n) {
        if (t.isEmpty() || t.size() > 4)
            return false;
        n = t.toInt();
        return true;
    };
    int h = 0, m = 0, s = 0, ms = 0;
    if (!number(parts[0], h) || !number(parts[1], m))
        return false;
    if (parts.size() == 3) {
        const QString sec = parts[2].section(QLatin1Char('.'), 0, 0);
        const QString frac = parts[2].section(QLatin1Char('.'), 1);
        if (!number(sec, s))
            return false;
        // Padding and cutting give milliseconds: .5 becomes 500, and digits past the third are
        // dropped, so .1239 becomes 123.
        if (!frac.isEmpty())
            ms = (frac + QStringLiteral("00")).left(3).toInt();
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    // Milliseconds since midnight over those in a day: 6:00 gives 21600000 / 86400000 = 0.25.
    value = (((h * 60 + m) * 60 + s) * 1000.0 + ms) / 86400000.0;
    return true;
}

QString DepthMessage()
{
    return QStringLiteral("\rVýraz je příliš hluboko vnořený.");
}

} // namespace

QString TokenKindName(TTokenKind kind)
{
    // Indexed by the number of the kind, so the order must follow TTokenKind.
    static const char16_t* const names[kTokenKindCount] = {
        u"DIV", u"MOD", u"identifikátor", u"celé číslo", u"reálné číslo", u"datum", u"čas", u"řetězec",
        u"<konec>", u",", u".", u"..", u"^", u"ampersand", u"|", u"/", u"*", u"+", u"-", u"(", u")",
        u"<=>", u"=>", u"=", u"<>", u">", u">=", u"<", u"<=",
    };
    return QString::fromUtf16(names[int(kind)]);
}

TEvalNode::TEvalNode(TToken token, std::unique_ptr<TEvalNode> left, std::unique_ptr<TEvalNode> right)
    : Token(std::move(token)), Left(std::move(left)), Right(std::move(right))
{
    // Worked out once from the children; a later change of Left or Right does not update it.
    height_ = 1 + std::max(Left ? Left->Height() : 0, Right ? Right->Height() : 0);
}

// --- characters ------------------------------------------------------------------------------------

void TQParser::Start(const QString& text)
{
    // Whatever an earlier text left behind is reset, so one parser can read several texts in turn,
    // also after an error.
    text_ = text;
    pos_ = 0;
    error_ = false;
    nesting_ = 0;
    multiLine_ = text.contains(QLatin1Char('\n'));
    token_ = TToken{};
}

// Carriage returns are skipped wherever they stand.
QChar TQParser::Peek(qsizetype offset) const
{
    // offset counts characters with carriage returns left out; a null QChar means the end of the
    // text.
    qsizetype p = pos_;
    for (;;) {
        while (p < text_.size() && text_.at(p) == QLatin1Char('\r'))
            ++p;
        if (p >= text_.size())
            return QChar();
        if (offset == 0)
            return text_.at(p);
        --offset;
        ++p;
    }
}

void TQParser::Advance()
{
    // Skips the same carriage returns as Peek, so the character consumed is the one Peek()
    // returned.
    while (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('\r'))
        ++pos_;
    if (pos_ < text_.size())
        ++pos_;
}

QString TQParser::PositionText() const
{
    int line = 1, column = 1;
    for (qsizetype i = 0; i < pos_ && i < text_.size(); ++i) {
        if (text_.at(i) == QLatin1Char('\n')) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    if (multiLine_)
        return QStringLiteral("řádek: %1, pozice: %2").arg(line).arg(column);
    return QStringLiteral("pozice: %1").arg(column);
}

// Only the first error is shown; error_ keeps later ones quiet until Start clears it. The token
// becomes tkEnd, so a caller of NextToken sees the end of the text.
void TQParser::Fail(const QString& message)
{
    if (!error_)
        sys::ErrorBox(QString(), message);
    error_ = true;
    token_ = TToken{};
}

// Does not return: the throw leaves the whole descent at once, and the trees built so far are
// freed on the way by their unique_ptr. The parsing functions rely on this and carry no error
// results.
void TQParser::Stop(const QString& message)
{
    Fail(message);
    throw TStop{};
}

// --- tokens ----------------------------------------------------------------------------------------

const TToken& TQParser::NextToken()
{
    if (error_) {
        token_ = TToken{};
        return token_;
    }
    try {
        ReadToken();
    } catch (const TStop&) {
    }
    return token_;
}

void TQParser::ReadToken()
{
    // Blanks and comments can alternate, so the loop goes round again after each comment.
    for (;;) {
        QChar c = Peek();
        while (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            Advance();
            c = Peek();
        }
        if (c == QLatin1Char('{')) {
            SkipComment();
            continue;
        }
        break;
    }
    token_ = TToken{};
    const QChar c = Peek();
    if (c.isNull()) {
        pos_ = text_.size();
        return;
    }
    if (IsLetter(c)) {
        QString name;
        while (IsLetter(Peek()) || IsDigit(Peek())) {
            name += Peek();
            Advance();
        }
        // Upper-casing makes names and the words DIV and MOD independent of case; the spelling in
        // the text is not kept.
        token_.Text = name.toUpper();
        token_.Kind = token_.Text == QLatin1String("DIV")   ? K::tkDiv
                      : token_.Text == QLatin1String("MOD") ? K::tkMod
                                                            : K::tkIdentifier;
        return;
    }
    if (IsDigit(c)) {
        ReadNumber();
        return;
    }
    if (c == QLatin1Char('\'')) {
        ReadString();
        return;
    }
    ReadOperator(c);
}

void TQParser::SkipComment()
{
    // Comments nest. ReadToken has only looked at the opening brace, so it is counted here:
    // {a{b}c} goes through depths 1, 2, 1 and 0.
    int depth = 0;
    for (;;) {
        const QChar c = Peek();
        if (c.isNull()) {
            pos_ = text_.size();
            Stop(QStringLiteral("Neukončený komentář."));
        }
        Advance();
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0)
                return;
        }
    }
}

// Takes the longest piece that forms a complete literal. The automaton reads on while it can and
// remembers the last accepting state; whatever was read past that is given back. In 1..5 the first
// point leads to state 9 and the second leads nowhere, so 1 is an integer and the range operator
// is still there to be read.
void TQParser::ReadNumber()
{
    // The states of the number reader; 0 is no way on.
    auto next = [](int state, QChar c) -> int {
        const bool digit = IsDigit(c);
        const bool e = c == QLatin1Char('E') || c == QLatin1Char('e');
        const bool point = c == QLatin1Char('.');
        // State 1 is an integer. A colon leads to the time states 2 to 7, an E to the exponent
        // states 8, 10 and 12, a point to the fraction states 9 and 11. A second point after a
        // fraction means a date, states 13 and 14, so 1.2 is a real and 1.2.2020 a date.
        switch (state) {
        case 1: return digit ? 1 : e ? 8 : point ? 9 : c == QLatin1Char(':') ? 2 : 0;
        case 2: return digit ? 3 : 0;
        case 3: return digit ? 3 : c == QLatin1Char(':') ? 4 : 0;
        case 4: return digit ? 5 : 0;
        case 5: return digit ? 5 : point ? 6 : 0;
        case 6: return digit ? 7 : 0;
        case 7: return digit ? 7 : 0;
        case 8: return digit ? 12 : c == QLatin1Char('-') ? 10 : 0;
        case 9: return digit ? 11 : 0;
        case 10: return digit ? 12 : 0;
        case 11: return digit ? 11 : e ? 8 : point ? 13 : 0;
        case 12: return digit ? 12 : 0;
        case 13: return digit ? 14 : 0;
        case 14: return digit ? 14 : 0;
        }
        return 0;
    };
    auto accepting = [](int state) {
        return state == 1 || state == 3 || state == 5 || state == 7 || state == 11 || state == 12 || state == 14;
    };
    QString read, accepted;
    int state = 1, acceptedState = 0;
    qsizetype acceptedPos = pos_;
    read += Peek();
    Advance();
    for (;;) {
        if (accepting(state)) {
            accepted = read;
            acceptedState = state;
            acceptedPos = pos_;
        }
        const QChar c = Peek();
        const int n = c.isNull() ? 0 : next(state, c);
        if (n == 0)
            break;
        read += c;
        Advance();
        state = n;
    }
    if (acceptedState == 0)
        Stop(QStringLiteral("Vadný formát číselné konstanty (%1).").arg(read));
    pos_ = acceptedPos;
    token_.Text = accepted;
    try {
        switch (acceptedState) {
        case 1:
            token_.Kind = K::tkInteger;
            // The largest 32-bit value has ten digits, so a longer literal is refused at once,
            // leading zeros included.
            if (accepted.size() > 10 || !lib::TryTextToInt(accepted, token_.Int))
                throw lib::EConvertError(QStringLiteral("'%1' není platné celé číslo").arg(accepted));
            break;
        case 3:
        case 5:
        case 7:
            token_.Kind = K::tkTime;
            if (!ReadTime(accepted, token_.Real))
                throw lib::EConvertError(QStringLiteral("'%1' není platný čas").arg(accepted));
            break;
        case 11:
        case 12:
            token_.Kind = K::tkReal;
            if (!ReadReal(accepted, token_.Real))
                throw lib::EConvertError(QStringLiteral("'%1' není platné číslo").arg(accepted));
            break;
        default:
            token_.Kind = K::tkDate;
            token_.Real = lib::StrToDate(accepted);
            break;
        }
    } catch (const lib::EUtilsError& e) {
        // A conversion error becomes an ordinary parser error, and Fail discards the half-filled
        // token.
        Stop(e.Message());
    }
}

void TQParser::ReadString()
{
    Advance(); // the opening quote
    QString s;
    for (;;) {
        const QChar c = Peek();
        if (c.isNull()) {
            pos_ = text_.size();
            Stop(QStringLiteral("Neukončený řetězec."));
        }
        if (c == QLatin1Char('\'')) {
            Advance();
            // A doubled quote stands for one quote and the string goes on: 'it''s' holds it's.
            if (Peek() != QLatin1Char('\''))
                break;
            s += c;
            Advance();
        } else if (c == QLatin1Char('\\') && Peek(1) == QLatin1Char('\\')) {
            // Both backslashes are consumed, so digits after them stay text: \\65 gives \65 and no
            // character code.
            s += c;
            Advance();
            Advance();
        } else if (c == QLatin1Char('\\') && IsDigit(Peek(1))) {
            Advance();
            int code = 0;
            // At most three digits belong to the code, so \0655 is the letter A followed by 5.
            for (int i = 0; i < 3 && IsDigit(Peek()); ++i) {
                code = code * 10 + (Peek().unicode() - '0');
                Advance();
            }
            s += Cp1250Char(code);
        } else {
            // Any other character, also a backslash before a quote or
            // another character, which then is read on its own.
            s += c;
            Advance();
        }
    }
    token_.Kind = K::tkString;
    token_.Text = s;
}

void TQParser::ReadOperator(QChar c)
{
    Advance();
    auto take = [this](TTokenKind kind, const char* text) {
        token_.Kind = kind;
        token_.Text = QString::fromLatin1(text);
    };
    // Longer operators are tried before their shorter beginnings: <= is tkLessEqual only when no >
    // follows. The order of characters matters too, as => is implication and >= a comparison.
    switch (c.unicode()) {
    case '&': return take(K::tkAnd, "&");
    case '(': return take(K::tkOpen, "(");
    case ')': return take(K::tkClose, ")");
    case '*': return take(K::tkStar, "*");
    case '+': return take(K::tkPlus, "+");
    case ',': return take(K::tkComma, ",");
    case '-': return take(K::tkMinus, "-");
    case '/': return take(K::tkSlash, "/");
    case '^': return take(K::tkNot, "^");
    case '|': return take(K::tkOr, "|");
    case '.':
        if (Peek() == QLatin1Char('.')) {
            Advance();
            return take(K::tkRange, "..");
        }
        return take(K::tkDot, ".");
    case '<':
        if (Peek() == QLatin1Char('>')) {
            Advance();
            return take(K::tkNotEqual, "<>");
        }
        if (Peek() == QLatin1Char('=')) {
            Advance();
            if (Peek() == QLatin1Char('>')) {
                Advance();
                return take(K::tkEquivalent, "<=>");
            }
            return take(K::tkLessEqual, "<=");
        }
        return take(K::tkLess, "<");
    case '=':
        if (Peek() == QLatin1Char('>')) {
            Advance();
            return take(K::tkImplies, "=>");
        }
        return take(K::tkEqual, "=");
    case '>':
        if (Peek() == QLatin1Char('=')) {
            Advance();
            return take(K::tkGreaterEqual, ">=");
        }
        return take(K::tkGreater, ">");
    }
    Stop(lib::UpperFirstChar(PositionText() + QStringLiteral("\rNepovolený znak (%1).").arg(c)));
}

// --- syntax ----------------------------------------------------------------------------------------

void TQParser::SyntaxError(TKindSet expected)
{
    QStringList names;
    for (int k = 0; k < kTokenKindCount; ++k)
        if (expected & (TKindSet(1) << k))
            names << TokenKindName(TTokenKind(k));
    const QString found = token_.Kind == K::tkEnd ? TokenKindName(K::tkEnd) : token_.Text;
    Stop(lib::UpperFirstChar(QStringLiteral("%1 \rNalezen symbol: %2\rOčekávaný symbol: %3.")
                                 .arg(PositionText(), found, names.join(QLatin1Char(',')))));
}

void TQParser::Require(TKindSet allowed)
{
    // Only checks; the token stays current and the caller has to read on.
    if (!In(allowed, token_.Kind))
        SyntaxError(allowed);
}

void TQParser::Enter()
{
    // Keeps deep recursion from using up the stack. Expression and Name create their TNest right
    // after this call, which takes the count back on return and on TStop alike; if Enter itself
    // stops, the count stays raised until Start resets it.
    if (++nesting_ > kMaxExprDepth)
        Stop(lib::UpperFirstChar(PositionText() + DepthMessage()));
}

TEvalTree TQParser::MakeNode(TToken token, TEvalTree left, TEvalTree right)
{
    auto node = std::make_unique<TEvalNode>(std::move(token), std::move(left), std::move(right));
    // Chains such as 1 + 1 + 1 are built in a loop and grow the tree without raising nesting_, so
    // the height needs its own check. It also bounds the recursion of code that walks a finished
    // tree.
    if (node->Height() > kMaxExprDepth)
        Stop(lib::UpperFirstChar(PositionText() + DepthMessage()));
    return node;
}

namespace {
// Counts one level of nesting for a scope of the parser.
struct TNest {
    explicit TNest(int& n) : n_(n) {}
    ~TNest() { --n_; }
    int& n_;
};
} // namespace

TQParser::TResult TQParser::Parse(const QString& text)
{
    Start(text);
    TResult result;
    try {
        ReadToken();
        // A text with nothing but blanks or comments is no error: the result has no tree and
        // Failed is not set here, so callers must tell this case from a failure.
        if (token_.Kind == K::tkEnd)
            return result;
        TEvalTree tree = Expression(Bit(K::tkEnd));
        // Expression also accepts a comma or a closing parenthesis as its end, so 1) gets through
        // it and is refused only here.
        Require(Bit(K::tkEnd));
        result.Tree = std::move(tree);
    } catch (const TStop&) {
        result.Tree.reset();
        result.Failed = true;
    }
    return result;
}

TEvalTree TQParser::Expression(TKindSet follow)
{
    Enter();
    TNest nest(nesting_);
    return Level(1, follow | kExpressionFollow);
}

// Parses the operators of one level, with operands from the next tighter level or, at level 6,
// from Unary. The loop groups them from the left: 10 - 4 - 3 first builds 10 - 4, which becomes
// the left operand of the second minus, giving 3.
TEvalTree TQParser::Level(int level, TKindSet follow)
{
    const TKindSet operators = kLevelOperators[level];
    // Operators of looser levels arrive in follow, so an inner operand accepts them after it and
    // leaves them for the outer loops.
    const TKindSet set = follow | operators;
    auto operand = [&] { return level == 6 ? Unary(set) : Level(level + 1, set); };
    TEvalTree left = operand();
    Require(set);
    while (In(operators, token_.Kind)) {
        TToken op = token_;
        ReadToken();
        TEvalTree right = operand();
        Require(set);
        left = MakeNode(std::move(op), std::move(left), std::move(right));
    }
    return left;
}

TEvalTree TQParser::Unary(TKindSet follow)
{
    Require(follow | kUnaryStart);
    if (token_.Kind == K::tkMinus || token_.Kind == K::tkNot) {
        TToken op = token_;
        ReadToken();
        // The operand is a Primary, so a prefix operator binds tighter than the binary ones and
        // cannot be repeated: -2 * 3 is (-2) * 3, ^A = B is (^A) = B, and --1 is a syntax error.
        TEvalTree operand = Primary(follow);
        return MakeNode(std::move(op), nullptr, std::move(operand));
    }
    return Primary(follow);
}

TEvalTree TQParser::Primary(TKindSet follow)
{
    if (token_.Kind == K::tkIdentifier) {
        // A range may only follow a name, and its upper end must be a literal, so A..-5 is a
        // syntax error.
        const TKindSet after = follow | Bit(K::tkRange);
        TEvalTree name = Name(after);
        Require(after);
        if (token_.Kind != K::tkRange)
            return name;
        TToken range = token_;
        ReadToken();
        Require(kLiterals);
        TEvalTree upper = std::make_unique<TEvalNode>(token_);
        ReadToken();
        return MakeNode(std::move(range), std::move(name), std::move(upper));
    }
    if (IsLiteralKind(token_.Kind)) {
        TEvalTree literal = std::make_unique<TEvalNode>(token_);
        ReadToken();
        return literal;
    }
    if (token_.Kind == K::tkOpen) {
        ReadToken();
        // Parentheses leave no node of their own; they only shape the tree, as (1 + 2) * 3 puts
        // the sum under the star.
        TEvalTree inner = Expression(Bit(K::tkClose));
        Require(Bit(K::tkClose));
        ReadToken();
        return inner;
    }
    SyntaxError(kPrimaryStart);
}

TEvalTree TQParser::Name(TKindSet follow)
{
    Enter();
    TNest nest(nesting_);
    Require(Bit(K::tkIdentifier));
    TToken ident = token_;
    ReadToken();
    Require(follow | Set(K::tkDot, K::tkOpen));
    if (token_.Kind == K::tkDot) {
        TToken dot = token_;
        ReadToken();
        // The rest of the name nests to the right, and a call ends it: A.F(x) is a point over A
        // and the call of F, while F(x).A is refused at the point.
        TEvalTree rest = Name(follow);
        return MakeNode(std::move(dot), std::make_unique<TEvalNode>(std::move(ident)), std::move(rest));
    }
    if (token_.Kind == K::tkOpen) {
        TToken open = token_;
        ReadToken();
        // At least one argument is needed: F() fails in Primary, which finds the closing
        // parenthesis where an expression should start.
        TEvalTree args = ArgumentList();
        Require(Bit(K::tkClose));
        ReadToken();
        return MakeNode(std::move(open), std::make_unique<TEvalNode>(std::move(ident)), std::move(args));
    }
    return std::make_unique<TEvalNode>(std::move(ident));
}

TEvalTree TQParser::ArgumentList()
{
    // Read in a loop and nested from the right, so that a long list costs
    // no stack; the tree's height still bounds it.
    std::vector<TEvalTree> arguments;
    std::vector<TToken> commas;
    for (;;) {
        arguments.push_back(Expression(Set(K::tkComma, K::tkClose)));
        Require(Set(K::tkComma, K::tkClose));
        if (token_.Kind != K::tkComma)
            break;
        commas.push_back(token_);
        // That many commas could not form a tree of allowed height, so the list is refused as soon
        // as it gets too long, without reading it to its end.
        if (qsizetype(commas.size()) >= kMaxExprDepth)
            Stop(lib::UpperFirstChar(PositionText() + DepthMessage()));
        ReadToken();
    }
    TEvalTree list = std::move(arguments.back());
    // There is one argument more than commas. For F(1, 2, 3) list starts as 3, then the second
    // comma joins 2 and 3, and the first comma puts 1 to the left of that.
    for (size_t i = commas.size(); i-- > 0;)
        list = MakeNode(std::move(commas[i]), std::move(arguments[i]), std::move(list));
    return list;
}

} // namespace orbela::reports
