/*
 * Turns a filter text into an SQLite condition in two separate stages. ParseFilter reads the text
 * by recursive descent into a tree of comparisons joined by and, or and not, and reports syntax
 * errors without knowing the fields. CompileFilter walks that tree against a field resolver, where
 * unknown fields and unfit values come to light, and writes the SQL together with its values.
 * Placeholders are matched to values by position alone, so whatever adds a ? to the SQL must add
 * its value at the same place in the parameter list. Or-chains of equalities take a path of their
 * own that folds them into lists or key sets.
 */
#include "platform/db/FilterCompiler.h"

#include "platform/db/filter/KeySets.h"
#include "platform/db/filter/ValueForms.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

namespace orbela::db {

enum class TFilterOp { Eq, Ge, Le, Gt, Lt, Ne };

// One condition or connective. The parser merges nested nodes of the same kind, so an And never
// sits directly under an And, nor an Or under an Or; OrList relies on this to see a whole chain at
// once.
struct TFilterNode {
    enum class Kind { Compare, And, Or, Not };
    Kind kind = Kind::Compare;
    std::vector<std::unique_ptr<TFilterNode>> children; // And/Or: two or more; Not: one
    // Compare
    QString field;
    TFilterOp op = TFilterOp::Eq;
    QString value;   // apostrophes removed, doubled ones made single
    bool quoted = false;
};

// These members are defined here because the unique_ptr to TFilterNode needs the complete type to
// destroy it, and the header only declares that type.
TParsedFilter::TParsedFilter() = default;
TParsedFilter::~TParsedFilter() = default;
TParsedFilter::TParsedFilter(TParsedFilter&&) noexcept = default;
TParsedFilter& TParsedFilter::operator=(TParsedFilter&&) noexcept = default;

namespace {

// Nesting beyond this is no filter a person or the program writes; refusing
// it keeps the parser's recursion and SQLite's expression depth bounded.
constexpr int kMaxNesting = 200;

// Every condition left after the or-chains of keys became IN lists is tested
// on every row read: tens of thousands of them cost seconds per page. No
// person writes, and no window builds, a filter anywhere near these bounds.
constexpr int kMaxTerms = 5000;
// Counted in QString units and checked before parsing starts, so an oversized text is refused
// without building a tree.
constexpr int kMaxTextLength = 1000000;

QString Prefix()
{
    return QStringLiteral("Chybná podmínka filtru: ");
}

// Recursive descent straight over the characters, with no separate token list. Precedence rises
// from or through and to not, so a=1 or b=2 and not c=3 becomes Or(a=1, And(b=2, Not(c=3))). Each
// parsing method starts at pos_ and leaves it just behind what it consumed.
class TParser {
public:
    explicit TParser(const QString& text) : s_(text) {}

    std::unique_ptr<TFilterNode> Parse()
    {
        auto root = ParseOr();
        SkipBlanks();
        // ParseOr stops at the first thing that cannot continue the condition, so text left over
        // is an error. A right bracket found here has no partner, since ParsePrimary consumes the
        // matched ones.
        if (pos_ < s_.size()) {
            if (s_[pos_] == QLatin1Char(')'))
                Fail(QStringLiteral("přebývá pravá závorka na pozici %1.").arg(pos_ + 1));
            Unexpected();
        }
        return root;
    }

private:
    // Appends the whole filter text on a second line, so the position given in the message can be
    // looked up. Positions in messages count from 1, while pos_ counts from 0.
    [[noreturn]] void Fail(const QString& what) const
    {
        throw EFilterError(Prefix() + what + QStringLiteral("\n") + s_);
    }

    [[noreturn]] void Unexpected() const
    {
        // Text standing directly behind a closing apostrophe usually means an apostrophe inside
        // the value was not doubled. Nazev='O'Neil' ends its value after O and stops at N, where
        // lastQuoteEnd_ equals pos_, so the message explains the doubling. With a blank in between
        // the general message is used.
        if (pos_ > 0 && s_[pos_ - 1] == QLatin1Char('\'') && lastWasQuoted_ && lastQuoteEnd_ == pos_)
            Fail(QStringLiteral("za hodnotou v apostrofech následuje „%1“ (pozice %2); apostrof uvnitř "
                                "hodnoty se píše zdvojeně ('').")
                     .arg(s_.mid(pos_, 20))
                     .arg(pos_ + 1));
        Fail(QStringLiteral("neočekávaný text „%1“ na pozici %2.").arg(s_.mid(pos_, 20)).arg(pos_ + 1));
    }

    void SkipBlanks()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }

    static bool IsNameChar(QChar c)
    {
        // Letters of any alphabet count, so accented field names need no square brackets; a name
        // containing a blank or punctuation does.
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    }

    // Whether the word (any case) stands at position p.
    bool WordAt(int p, QLatin1StringView word) const
    {
        // The length test must come first, because sliced requires the range to lie within the
        // text.
        return p + word.size() <= s_.size()
            && QStringView(s_).sliced(p, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    }

    // A keyword at the current position (after blanks) followed by a blank,
    // a bracket or the end. Consumes it when found.
    bool Keyword(const char* word)
    {
        // On failure the position goes back to before the blanks, so the caller can try another
        // keyword from the same place.
        const int save = pos_;
        SkipBlanks();
        const QLatin1StringView w(word);
        if (WordAt(pos_, w)) {
            const int after = pos_ + int(w.size());
            // Without this test the field in notes=1 would be read as not followed by es. Any
            // character that cannot belong to a name ends the keyword, so not(a=1) and and[b]=2
            // are both recognised. A field actually called not has to be written in square
            // brackets.
            if (after >= s_.size() || !IsNameChar(s_[after])) {
                pos_ = after;
                return true;
            }
        }
        pos_ = save;
        return false;
    }

    // Whether a blank-preceded "and"/"or" starts at position p.
    bool ConnectorAt(int p) const
    {
        for (const char* word : {"and", "or"}) {
            const QLatin1StringView w(word);
            if (WordAt(p, w)) {
                const int after = p + int(w.size());
                // The word must be complete here, so in Nazev=x order the letters or do not cut
                // the value short.
                if (after >= s_.size() || s_[after].isSpace() || s_[after] == QLatin1Char('('))
                    return true;
            }
        }
        return false;
    }

    static void Append(std::unique_ptr<TFilterNode>& list, std::unique_ptr<TFilterNode> item,
                       TFilterNode::Kind kind)
    {
        // An item of the same kind gives up its children instead of being nested: (a=1 or a=2) or
        // a=3 becomes one Or with three children. The item is left as an empty shell and dropped.
        if (item->kind == kind) {
            for (auto& c : item->children)
                list->children.push_back(std::move(c));
        } else {
            list->children.push_back(std::move(item));
        }
    }

    std::unique_ptr<TFilterNode> ParseOr()
    {
        auto first = ParseAnd();
        // A lone operand is returned without a wrapper, which is why an Or or And node has at
        // least two children.
        if (!Keyword("or"))
            return first;
        auto list = std::make_unique<TFilterNode>();
        list->kind = TFilterNode::Kind::Or;
        Append(list, std::move(first), TFilterNode::Kind::Or);
        do {
            Append(list, ParseAnd(), TFilterNode::Kind::Or);
        } while (Keyword("or"));
        return list;
    }

    std::unique_ptr<TFilterNode> ParseAnd()
    {
        auto first = ParseNot();
        if (!Keyword("and"))
            return first;
        auto list = std::make_unique<TFilterNode>();
        list->kind = TFilterNode::Kind::And;
        Append(list, std::move(first), TFilterNode::Kind::And);
        do {
            Append(list, ParseNot(), TFilterNode::Kind::And);
        } while (Keyword("and"));
        return list;
    }

    std::unique_ptr<TFilterNode> ParseNot()
    {
        // Binds tighter than and: not a=1 and b=2 negates the first comparison alone. The operand
        // is read by ParseNot again, so repeated nots are accepted, each adding a level of depth.
        if (Keyword("not")) {
            // Shares its counter with the brackets, so the limit covers any mixture of the two.
            // The count is not restored on failure, as the exception ends the parse.
            if (++depth_ > kMaxNesting)
                Fail(QStringLiteral("podmínka je zanořena příliš hluboko."));
            auto node = std::make_unique<TFilterNode>();
            node->kind = TFilterNode::Kind::Not;
            node->children.push_back(ParseNot());
            --depth_;
            return node;
        }
        return ParsePrimary();
    }

    std::unique_ptr<TFilterNode> ParsePrimary()
    {
        SkipBlanks();
        if (pos_ >= s_.size())
            Fail(QStringLiteral("podmínka je neúplná."));
        if (s_[pos_] == QLatin1Char('(')) {
            const int open = pos_;
            ++pos_;
            if (++depth_ > kMaxNesting)
                Fail(QStringLiteral("podmínka je zanořena příliš hluboko."));
            // Brackets only group; the inner tree is returned as it is and no node records them.
            // That lets Append merge through them.
            auto inner = ParseOr();
            --depth_;
            SkipBlanks();
            if (pos_ >= s_.size())
                Fail(QStringLiteral("chybí pravá závorka k levé závorce na pozici %1.").arg(open + 1));
            if (s_[pos_] != QLatin1Char(')'))
                Unexpected();
            ++pos_;
            return inner;
        }
        return ParseComparison();
    }

    std::unique_ptr<TFilterNode> ParseComparison()
    {
        auto node = std::make_unique<TFilterNode>();
        SkipBlanks();
        // Reading this character without a bounds check relies on ParsePrimary having skipped the
        // blanks and made sure that text remains.
        if (s_[pos_] == QLatin1Char('[')) {
            // The first right square bracket ends the name, so a name cannot contain one. Blanks
            // inside the name stay and those at its ends go: [ Datum od ] names the field Datum
            // od.
            const int close = s_.indexOf(QLatin1Char(']'), pos_ + 1);
            if (close < 0)
                Fail(QStringLiteral("chybí „]“ za názvem položky na pozici %1.").arg(pos_ + 1));
            node->field = s_.mid(pos_ + 1, close - pos_ - 1).trimmed();
            pos_ = close + 1;
        } else {
            const int start = pos_;
            while (pos_ < s_.size() && IsNameChar(s_[pos_]))
                ++pos_;
            node->field = s_.mid(start, pos_ - start);
        }
        if (node->field.isEmpty())
            Fail(QStringLiteral("na pozici %1 se čeká název položky, je tam „%2“.")
                     .arg(pos_ + 1)
                     .arg(s_.mid(pos_, 20)));
        SkipBlanks();
        // The two-character operators are tested before the single ones; otherwise >=5 would be
        // taken as > with the value =5. At the end of the text this is empty and falls through to
        // the error.
        const QString rest = s_.mid(pos_, 2);
        if (rest.startsWith(QLatin1String("<>"))) {
            node->op = TFilterOp::Ne;
            pos_ += 2;
        } else if (rest.startsWith(QLatin1String(">="))) {
            node->op = TFilterOp::Ge;
            pos_ += 2;
        } else if (rest.startsWith(QLatin1String("<="))) {
            node->op = TFilterOp::Le;
            pos_ += 2;
        } else if (rest.startsWith(QLatin1Char('='))) {
            node->op = TFilterOp::Eq;
            pos_ += 1;
        } else if (rest.startsWith(QLatin1Char('>'))) {
            node->op = TFilterOp::Gt;
            pos_ += 1;
        } else if (rest.startsWith(QLatin1Char('<'))) {
            node->op = TFilterOp::Lt;
            pos_ += 1;
        } else {
            Fail(QStringLiteral("za položkou %1 se čeká operátor (=, >=, <=, >, <, <>), je tam „%2“.")
                     .arg(node->field, s_.mid(pos_, 20)));
        }
        SkipBlanks();
        // Cleared for each comparison so that the hint in Unexpected refers to the value read
        // last.
        lastWasQuoted_ = false;
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('\'')) {
            const int open = pos_;
            ++pos_;
            QString value;
            for (;;) {
                if (pos_ >= s_.size())
                    Fail(QStringLiteral("hodnota začínající apostrofem na pozici %1 není ukončena apostrofem.")
                             .arg(open + 1));
                const QChar c = s_[pos_];
                if (c == QLatin1Char('\'')) {
                    // A doubled apostrophe stands for one and does not end the value: 'O''Neil'
                    // gives O'Neil. An immediately closed pair gives an empty value, which
                    // compiles to a test for blank.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('\'')) {
                        value += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value += c;
                ++pos_;
            }
            node->value = value;
            node->quoted = true;
            lastWasQuoted_ = true;
            lastQuoteEnd_ = pos_;
        } else {
            // A bare value runs to a right bracket, a connective or the end, and may contain
            // blanks, so Datum=1.2.2024 8:00 is one value. In (a=) it is empty and means blank.
            const int start = pos_;
            while (pos_ < s_.size()) {
                const QChar c = s_[pos_];
                if (c == QLatin1Char(')'))
                    break;
                // A bare value therefore cannot contain and or or as a separate word: Nazev=ryba
                // and voda ends at ryba. Such a value needs apostrophes.
                if (c.isSpace() && ConnectorAt(pos_ + 1))
                    break;
                if (c == QLatin1Char('\'') || c == QLatin1Char('('))
                    Fail(QStringLiteral("nečekaný znak „%1“ v hodnotě položky %2 na pozici %3.")
                             .arg(c)
                             .arg(node->field)
                             .arg(pos_ + 1));
                ++pos_;
            }
            // Blanks around a bare value are dropped, while those inside apostrophes are kept
            // exactly.
            node->value = s_.mid(start, pos_ - start).trimmed();
        }
        return node;
    }

    // Held by reference, so the text must outlive the parser; ParseFilter keeps both within one
    // call.
    const QString& s_;
    int pos_ = 0;
    // Brackets and nots open at this moment, not their total in the text.
    int depth_ = 0;
    bool lastWasQuoted_ = false;
    int lastQuoteEnd_ = -1;
};

// ---------------------------------------------------------------------------
// Compilation

struct TKeyTerm {
    QString expr;        // column expression with its collation
    QString keyExpr;     // the same as a key set compares it (see KeySetExpr)
    QVariant value;
    TFieldType type = TFieldType::ftUnknown;
};

// Serves a single compile: the field cache and the count of conditions build up over the walk and
// are not reset. The conditions are written to yield true or false even for missing values, so
// that a not around them is exact.
class TCompiler {
public:
    TCompiler(const IFilterFieldResolver& fields, const TFilterOptions& options, IFilterKeySets* keySets)
        : fields_(fields), options_(options), keySets_(keySets) {}

    TSqlCondition Compile(const TFilterNode& root)
    {
        TSqlCondition out;
        out.Sql = Node(root, out.Params);
        // Checked after the walk because the count depends on the folding: ten thousand keys of
        // one field joined by or count as one, whereas ten thousand separate > conditions are
        // refused.
        if (terms_ > kMaxTerms)
            throw EFilterError(QStringLiteral("Filtr je příliš rozsáhlý: obsahuje %1 podmínek, nejvýše jich může "
                                              "být %2. Zužte jej prosím (řadu hodnot jedné položky lze zadat "
                                              "spojkou „or“).")
                                   .arg(terms_)
                                   .arg(kMaxTerms));
        return out;
    }

private:
    TFilterField Resolve(const QString& name)
    {
        // The lower-case name is the cache key, so a field repeated through a long chain, in
        // whatever case, asks the resolver once. A copy is returned, as later insertions may move
        // the cached entries.
        const QString key = name.toLower();
        if (auto it = cache_.find(key); it != cache_.end())
            return *it;
        auto f = fields_.ResolveField(name);
        if (!f)
            throw EFilterError(Prefix() + QStringLiteral("neznámá položka „%1“.").arg(name));
        cache_.insert(key, *f);
        return *f;
    }

    QString Collated(const TFilterField& f) const
    {
        if (!IsTextType(f.Type))
            return f.SqlExpr;
        // An explicit COLLATE overrides the collation declared on the column, so the filter's own
        // option decides about case.
        return f.SqlExpr + QStringLiteral(" COLLATE ")
            + QString::fromLatin1(options_.CaseInsensitive ? kCollationCZ_CI : kCollationCZ);
    }

    // A column as a key set compares it: a text under CZ_CI when the filter
    // ignores case, else by its bytes. CZ breaks the ties of its order by code
    // points, so two texts are equal under CZ exactly when their bytes are,
    // and a set compared by bytes finds a key without the collator.
    QString KeySetExpr(const TFilterField& f) const
    {
        if (!IsTextType(f.Type))
            return f.SqlExpr;
        return f.SqlExpr + QStringLiteral(" COLLATE ")
            + QString::fromLatin1(options_.CaseInsensitive ? kCollationCZ_CI : "BINARY");
    }

    bool IsPrefix(const TFilterNode& n, const TFilterField& f) const
    {
        // The star has its special meaning only at the end of a text value and only with = or <>.
        // With an ordering operator it is an ordinary character, and apostrophes around the value
        // make no difference.
        return IsTextType(f.Type) && !options_.NoPartialCompare && n.value.endsWith(QLatin1Char('*'))
            && (n.op == TFilterOp::Eq || n.op == TFilterOp::Ne);
    }

    QVariant StoredValue(const TFilterNode& n, const TFilterField& f) const
    {
        // A value the type cannot take stops the compile, and the message names the form expected,
        // such as d.m.rrrr for a date.
        auto v = forms::ValueToStored(n.value, f.Type);
        if (!v) {
            QString kind;
            switch (f.Type) {
            case TFieldType::ftDate: kind = QStringLiteral("datum (d.m.rrrr)"); break;
            case TFieldType::ftTime: kind = QStringLiteral("čas (h:mm:ss)"); break;
            case TFieldType::ftDateTime: kind = QStringLiteral("datum a čas (d.m.rrrr h:mm:ss)"); break;
            case TFieldType::ftBoolean: kind = QStringLiteral("logická hodnota (True/False)"); break;
            default: kind = QStringLiteral("číslo"); break;
            }
            throw EFilterError(Prefix()
                               + QStringLiteral("hodnota „%1“ položky %2 není platné %3.")
                                     .arg(n.value, n.field, kind));
        }
        return *v;
    }

    // A blank of this field is exactly the empty text: the column holds no
    // NULL, and under CZ only '' equals '' (CZ_CI may equate ignorable
    // characters with it, so a case-insensitive blank keeps the general form).
    bool BlankIsEmptyText(const TFilterField& f) const
    {
        return f.NeverNull && IsTextType(f.Type) && !options_.CaseInsensitive;
    }

    // A plain equality usable in an IN list; false for prefixes, and for
    // blanks other than an empty text (see BlankIsEmptyText).
    bool KeyTerm(const TFilterNode& n, TKeyTerm& out)
    {
        if (n.kind != TFilterNode::Kind::Compare || n.op != TFilterOp::Eq)
            return false;
        const TFilterField f = Resolve(n.field);
        // A blank qualifies only where it is exactly the empty text, any other value unless it is
        // a prefix. On refusal out stays as it was, and the caller handles the term by the general
        // path.
        if (n.value.isEmpty() ? !BlankIsEmptyText(f) : IsPrefix(n, f))
            return false;
        out.expr = Collated(f);
        out.keyExpr = KeySetExpr(f);
        out.value = n.value.isEmpty() ? QVariant(QStringLiteral("")) : StoredValue(n, f);
        out.type = f.Type;
        return true;
    }

    QString Compare(const TFilterNode& n, QVariantList& params)
    {
        // Counted for every comparison compiled singly; those folded by OrList do not pass here
        // and are counted there.
        ++terms_;
        const TFilterField f = Resolve(n.field);
        if (n.value.isEmpty() && BlankIsEmptyText(f)) {
            // The empty text, compared so that an index over the column serves it.
            switch (n.op) {
            // Blank is the lowest value there is, so nothing lies below it: <= means the same as
            // =, > the same as <>, >= holds for every row and < for none. The constant results
            // have no placeholder and so add no parameter.
            case TFilterOp::Eq:
            case TFilterOp::Le:
                params << QVariant(QStringLiteral(""));
                return QStringLiteral("%1 IS ?").arg(Collated(f));
            case TFilterOp::Ne:
            case TFilterOp::Gt:
                params << QVariant(QStringLiteral(""));
                return QStringLiteral("%1 IS NOT ?").arg(Collated(f));
            case TFilterOp::Ge:
                return QStringLiteral("1");
            case TFilterOp::Lt:
                return QStringLiteral("0");
            }
        }
        if (n.value.isEmpty()) {
            // A blank value: an empty text or a missing value.
            const bool numeric = f.Type == TFieldType::ftFloat || f.Type == TFieldType::ftInteger
                || f.Type == TFieldType::ftSmallint || f.Type == TFieldType::ftAutoInc
                || f.Type == TFieldType::ftBoolean;
            // For numbers and logical values only NULL is blank, since 0 is a real value. Other
            // types, dates and times included, are blank as NULL or as an empty text. Neither form
            // can itself yield NULL, so negating it below is exact.
            const QString blank = numeric ? QStringLiteral("%1 IS NULL").arg(f.SqlExpr)
                                          : QStringLiteral("coalesce(%1,'')=''").arg(f.SqlExpr);
            switch (n.op) {
            case TFilterOp::Eq:
            case TFilterOp::Le:
                return blank;
            case TFilterOp::Ne:
            case TFilterOp::Gt:
                return QStringLiteral("NOT (%1)").arg(blank);
            case TFilterOp::Ge:
                return QStringLiteral("1");
            case TFilterOp::Lt:
                return QStringLiteral("0");
            }
        }
        if (IsPrefix(n, f)) {
            // Only the final star is cut off: abc* binds abc. The coalesce turns a NULL from the
            // function into no match, so that <> gives true for such a row instead of NULL.
            params << QVariant(n.value.left(n.value.size() - 1));
            const QString call = QStringLiteral("coalesce(%1(%2,?,%3),0)")
                                     .arg(QString::fromLatin1(kFunctionCzPrefix), f.SqlExpr)
                                     .arg(options_.CaseInsensitive ? 1 : 0);
            return n.op == TFilterOp::Eq ? call : QStringLiteral("NOT ") + call;
        }
        params << StoredValue(n, f);
        const QString col = Collated(f);
        // Missing values count as the lowest, as in the table's own order, and
        // every comparison yields true or false (so "not (...)" is exact).
        switch (n.op) {
        // IS is used instead of = because NULL = 5 is NULL, and so is its negation. With IS, a row
        // without a value passes not (Castka=5).
        case TFilterOp::Eq: return QStringLiteral("%1 IS ?").arg(col);
        case TFilterOp::Ne: return QStringLiteral("%1 IS NOT ?").arg(col);
        case TFilterOp::Gt: return QStringLiteral("(%1 IS NOT NULL AND %2 > ?)").arg(f.SqlExpr, col);
        case TFilterOp::Ge: return QStringLiteral("(%1 IS NOT NULL AND %2 >= ?)").arg(f.SqlExpr, col);
        // A row with no Castka passes Castka<100 and fails Castka>100, because a missing value
        // ranks below every number.
        case TFilterOp::Lt: return QStringLiteral("(%1 IS NULL OR %2 < ?)").arg(f.SqlExpr, col);
        case TFilterOp::Le: return QStringLiteral("(%1 IS NULL OR %2 <= ?)").arg(f.SqlExpr, col);
        }
        return {};
    }

    // Joins parts pairwise so the SQL expression tree stays shallow however
    // long the list is.
    static QString Balanced(const QStringList& parts, int from, int to, const QString& op)
    {
        // The range must not be empty, or the recursion would not end. Four parts a, b, c, d
        // joined by OR give ((a OR b) OR (c OR d)); 5000 parts nest about 13 levels deep, where a
        // plain chain would nest thousands. The parts keep their order, so their parameters still
        // match.
        if (to - from == 1)
            return parts[from];
        const int mid = from + (to - from) / 2;
        return QStringLiteral("(") + Balanced(parts, from, mid, op) + op + Balanced(parts, mid, to, op)
            + QStringLiteral(")");
    }

    // Or-chains of key conditions become IN lists: (k=1)or(k=2) → k IN (?,?),
    // ((a=1)and(b=2))or((a=3)and(b=4)) → (a,b) IN (VALUES (?,?),(?,?)).
    QString OrList(const TFilterNode& n, QVariantList& params)
    {
        // Conditions that compare the same columns in the same order. Each row holds one value per
        // entry of exprs, in that order.
        struct TGroup {
            QStringList exprs;
            QStringList keyExprs;
            std::vector<TFieldType> types;
            std::vector<QVariantList> rows;
            int firstIndex = 0;
        };
        std::map<QString, TGroup> groups;                 // by the column list
        std::vector<std::pair<int, const TFilterNode*>> others;
        for (int i = 0; i < int(n.children.size()); ++i) {
            const TFilterNode& c = *n.children[i];
            QStringList exprs, keyExprs;
            std::vector<TFieldType> types;
            QVariantList row;
            bool ok = false;
            TKeyTerm t;
            if (KeyTerm(c, t)) {
                exprs << t.expr;
                keyExprs << t.keyExpr;
                types.push_back(t.type);
                row << t.value;
                ok = true;
            } else if (c.kind == TFilterNode::Kind::And) {
                ok = true;
                for (const auto& part : c.children) {
                    // An and-group folds only if every part is a plain equality on a different
                    // column. (a=1)and(a=2) cannot be a row of distinct columns, so it goes to the
                    // others and is compiled as written.
                    if (!KeyTerm(*part, t) || exprs.contains(t.expr)) {
                        ok = false;
                        break;
                    }
                    exprs << t.expr;
                    keyExprs << t.keyExpr;
                    types.push_back(t.type);
                    row << t.value;
                }
            }
            if (!ok) {
                others.emplace_back(i, &c);
                continue;
            }
            // Column order is part of the key: (a=1)and(b=2) and (b=2)and(a=1) land in two groups,
            // because their rows list the values in different orders.
            const QString key = exprs.join(QChar(0x1f));
            auto [it, inserted] = groups.try_emplace(key);
            if (inserted) {
                it->second.exprs = exprs;
                it->second.keyExprs = keyExprs;
                it->second.types = types;
                it->second.firstIndex = i;
            }
            it->second.rows.push_back(row);
        }

        // Emit in the order of first appearance, so the SQL reads like the text.
        std::vector<std::pair<int, QString>> pieces;
        // Filled in step with pieces: the same index in both belongs to the same piece of SQL.
        std::vector<std::pair<int, QVariantList>> pieceParams;
        for (auto& [key, g] : groups) {
            QVariantList p;
            QString sql;
            // A key set is asked for only when a provider was passed and the group is large
            // enough. An empty name in return means there is none, and the group falls back to
            // bound values below.
            const QString keySet = keySets_ && g.rows.size() >= size_t(kKeySetMinRows)
                ? keySets_->KeySet(g.types, options_.CaseInsensitive, g.rows)
                : QString();
            // The values live in the set itself, so p stays empty and the SQL gets no
            // placeholders. The set is expected to name its columns k1, k2 and so on, in the order
            // of the group's columns.
            if (!keySet.isEmpty()) {
                QStringList notNull, columns;
                for (int k = 0; k < g.keyExprs.size(); ++k) {
                    notNull << QStringLiteral("%1 IS NOT NULL").arg(g.keyExprs[k]);
                    columns << QStringLiteral("k%1").arg(k + 1);
                }
                sql = g.keyExprs.size() == 1
                    ? QStringLiteral("(%1 AND %2 IN (SELECT k1 FROM %3))").arg(notNull[0], g.keyExprs[0], keySet)
                    : QStringLiteral("(%1 AND (%2) IN (SELECT %3 FROM %4))")
                          .arg(notNull.join(QStringLiteral(" AND ")), g.keyExprs.join(u','), columns.join(u','), keySet);
            } else if (g.rows.size() == 1) {
                // A lone row gains nothing from a list and becomes plain IS tests joined by AND.
                QStringList terms;
                for (int k = 0; k < g.exprs.size(); ++k) {
                    terms << QStringLiteral("%1 IS ?").arg(g.exprs[k]);
                    p << g.rows[0][k];
                }
                sql = terms.size() == 1 ? terms[0] : Balanced(terms, 0, int(terms.size()), QStringLiteral(" AND "));
            } else if (g.exprs.size() == 1) {
                QStringList marks;
                for (const auto& r : g.rows) {
                    marks << QStringLiteral("?");
                    p << r[0];
                }
                // (k=1)or(k=2)or(k=3) gives (k IS NOT NULL AND k IN (?,?,?)) with 1, 2, 3 bound.
                // Without the guard a NULL k would make the IN yield NULL, and a surrounding not
                // would lose the row.
                sql = QStringLiteral("(%1 IS NOT NULL AND %1 IN (%2))").arg(g.exprs[0], marks.join(u','));
            } else {
                QStringList notNull;
                for (const auto& e : g.exprs)
                    notNull << QStringLiteral("%1 IS NOT NULL").arg(e);
                const QString one = QStringLiteral("(") + QStringList(g.exprs.size(), QStringLiteral("?")).join(u',')
                    + QStringLiteral(")");
                QStringList rows;
                rows.reserve(int(g.rows.size()));
                for (const auto& r : g.rows) {
                    rows << one;
                    // Appends the row's values one by one, so ((a=1)and(b=2))or((a=3)and(b=4))
                    // binds 1, 2, 3, 4, in step with the placeholders.
                    p << r;
                }
                sql = QStringLiteral("(%1 AND (%2) IN (VALUES %3))")
                          .arg(notNull.join(QStringLiteral(" AND ")), g.exprs.join(u','), rows.join(u','));
            }
            // A list or key set counts as one condition however many rows it has; a lone row
            // counts each of its columns.
            terms_ += g.rows.size() == 1 ? int(g.exprs.size()) : 1;
            pieces.emplace_back(g.firstIndex, sql);
            pieceParams.emplace_back(g.firstIndex, p);
        }
        for (auto& [idx, node] : others) {
            QVariantList p;
            // Compiled into a parameter list of its own, because the final place of this piece is
            // not known until the sort below.
            pieces.emplace_back(idx, Node(*node, p));
            pieceParams.emplace_back(idx, p);
        }
        std::vector<int> order(pieces.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // The map yields groups by column text, not by position, so the pieces are sorted back.
        // Each child belongs to one piece only, so no two pieces share an index.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return pieces[a].first < pieces[b].first; });
        QStringList parts;
        for (int i : order) {
            parts << pieces[i].second;
            // Text and values are added in the same sorted order; this keeps each ? matched to its
            // value.
            params << pieceParams[i].second;
        }
        return parts.size() == 1 ? parts[0] : Balanced(parts, 0, int(parts.size()), QStringLiteral(" OR "));
    }

    QString Node(const TFilterNode& n, QVariantList& params)
    {
        switch (n.kind) {
        case TFilterNode::Kind::Compare:
            return Compare(n, params);
        case TFilterNode::Kind::Not:
            // The brackets make NOT cover the whole inner condition.
            return QStringLiteral("NOT (") + Node(*n.children[0], params) + QStringLiteral(")");
        case TFilterNode::Kind::And: {
            QStringList parts;
            // Children are compiled left to right into the shared list, the order in which
            // Balanced then writes them.
            for (const auto& c : n.children)
                parts << Node(*c, params);
            return Balanced(parts, 0, int(parts.size()), QStringLiteral(" AND "));
        }
        case TFilterNode::Kind::Or:
            return OrList(n, params);
        }
        return {};
    }

    // Both references belong to the caller and must stay valid until Compile returns.
    const IFilterFieldResolver& fields_;
    const TFilterOptions& options_;
    IFilterKeySets* keySets_ = nullptr;
    QHash<QString, TFilterField> cache_;
    int terms_ = 0; // conditions of the SQL, an IN list counting as one
};

} // namespace

TParsedFilter ParseFilter(const QString& text)
{
    TParsedFilter out;
    // Stored before the test for blank, so Text returns even a text of blanks unchanged while
    // IsEmpty is true.
    out.text_ = text;
    if (text.trimmed().isEmpty())
        return out;
    if (text.size() > kMaxTextLength)
        throw EFilterError(QStringLiteral("Text filtru je příliš dlouhý (%1 znaků, nejvýše %2).")
                               .arg(text.size())
                               .arg(kMaxTextLength));
    TParser parser(text);
    out.root_ = parser.Parse();
    return out;
}

TSqlCondition CompileFilter(const TParsedFilter& filter, const IFilterFieldResolver& fields,
                            const TFilterOptions& options)
{
    // With no provider of key sets, long chains are always compiled to bound values.
    return CompileFilter(filter, fields, options, nullptr);
}

TSqlCondition CompileFilter(const TParsedFilter& filter, const IFilterFieldResolver& fields,
                            const TFilterOptions& options, IFilterKeySets* keySets)
{
    // An empty filter gives an empty Sql, not a condition that is always true, so the caller has
    // to leave the condition out.
    if (filter.IsEmpty())
        return {};
    TCompiler compiler(fields, options, keySets);
    return compiler.Compile(*filter.Root());
}

TSqlCondition CompileFilterText(const QString& text, const IFilterFieldResolver& fields,
                                const TFilterOptions& options)
{
    // The temporary tree lives until the call returns, and the result keeps no pointer into it.
    return CompileFilter(ParseFilter(text), fields, options);
}

} // namespace orbela::db
