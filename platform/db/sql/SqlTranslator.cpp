/*
 * Turns one SQL statement in the program's dialect into text for SQLite, or into a description of
 * a table to create or drop. The text is cut into tokens once; a fixed series of passes then
 * changes tokens in place, and those not removed are joined again with their blanks and comments.
 * Tables are resolved early, because the catalog supplies the schemas and the column types that
 * the later conversion of date literals relies on. CREATE TABLE and DROP TABLE leave before the
 * passes and come back as names, fields and keys. Errors found in the statement are thrown as
 * ESqlError with a Czech message.
 */
#include "platform/db/sql/SqlTranslator.h"

#include "platform/db/filter/ValueForms.h"

#include <QRegularExpression>
#include <QSet>

namespace orbela::db::sql {

namespace {

enum class TTok { Ident, QIdent, String, Number, Param, AliasRef, Punct, End };

// One piece of the statement. The passes rewrite text or set removed, but a token stays at its
// index, so positions found by one pass hold in the next. While nothing is changed, joining lead
// and text of the tokens gives back the source.
struct TToken {
    TTok kind = TTok::End;
    QString text;    // as written, or replaced
    QString lead;    // blanks and comments before it
    bool removed = false;
};

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Walks the text once from left to right. Blanks and comments gather in lead and go to the next
// token, so they take no part in matching but still come out in the result; those behind the last
// token go to the closing End token.
std::vector<TToken> Tokenize(const QString& s)
{
    std::vector<TToken> out;
    int i = 0;
    const int n = int(s.size());
    QString lead;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            lead += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            const int e = s.indexOf(QLatin1Char('\n'), i);
            const int end = e < 0 ? n : e;
            lead += s.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            if (e < 0)
                throw ESqlError(QStringLiteral("Chyba v SQL: neukončený komentář /* … */."));
            lead += s.mid(i, e + 2 - i);
            i = e + 2;
            continue;
        }
        TToken t;
        t.lead = lead;
        lead.clear();
        const int start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    throw ESqlError(c == QLatin1Char('\'')
                                        ? QStringLiteral("Chyba v SQL: neukončený řetězec v apostrofech.")
                                        : QStringLiteral("Chyba v SQL: neukončený název v uvozovkách."));
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = c == QLatin1Char('\'') ? TTok::String : TTok::QIdent;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            // An exponent counts only when a digit follows, with or without a sign: 1e5 and 1E-3
            // are one number, while in 1e the e is left to become a name.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            t.kind = TTok::Number;
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s[i]))
                ++i;
            t.kind = TTok::Ident;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsIdentStart(s[i + 1])) {
            ++i;
            while (i < n && IsIdentChar(s[i]))
                ++i;
            // The second colon decides: :DATA: is the prefix of a database, :Od without it a named
            // parameter.
            if (i < n && s[i] == QLatin1Char(':')) {
                ++i;
                t.kind = TTok::AliasRef;
            } else {
                t.kind = TTok::Param;
            }
        } else {
            static const char* const two[] = {"<>", "!=", ">=", "<=", "||", "==", "<<", ">>"};
            t.kind = TTok::Punct;
            i += 1;
            // Two characters are compared before one is accepted, so >= stays one token and is not
            // split into > and =, which the passes would read as two operators.
            for (const char* op : two) {
                if (s.mid(start, 2) == QLatin1String(op)) {
                    i = start + 2;
                    break;
                }
            }
        }
        t.text = s.mid(start, i - start);
        out.push_back(t);
    }
    TToken end;
    end.kind = TTok::End;
    end.lead = lead;
    out.push_back(end);
    // Lookahead of a few tokens past the end meets more ends, never the void.
    for (int k = 0; k < 8; ++k)
        out.push_back(TToken{});
    return out;
}

bool Is(const TToken& t, const char* word)
{
    return t.kind == TTok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsP(const TToken& t, const char* punct)
{
    return t.kind == TTok::Punct && t.text == QLatin1String(punct);
}

QString Unquote(const TToken& t)
{
    if (t.kind == TTok::QIdent || t.kind == TTok::String) {
        const QChar q = t.text[0];
        QString inner = t.text.mid(1, t.text.size() - 2);
        inner.replace(QString(2, q), QString(q));
        return inner;
    }
    return t.text;
}

QString QuoteIdent(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString QuoteString(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Words that cannot stand unquoted as a table, correlation or column name. Without the list, FROM
// LPokl WHERE would take WHERE as the correlation name of LPokl. A word added here loses its use
// as an unquoted name wherever IsName or WrittenTable is asked.
bool IsReserved(const TToken& t)
{
    static const QSet<QString> words = {
        QStringLiteral("where"), QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("having"),
        QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("full"), QStringLiteral("inner"),
        QStringLiteral("outer"), QStringLiteral("cross"), QStringLiteral("join"), QStringLiteral("on"),
        QStringLiteral("union"), QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("limit"),
        QStringLiteral("natural"), QStringLiteral("using"), QStringLiteral("set"), QStringLiteral("values"),
        QStringLiteral("select"), QStringLiteral("as"), QStringLiteral("window"), QStringLiteral("from"),
        QStringLiteral("default"), QStringLiteral("returning"), QStringLiteral("offset"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("into"),
    };
    return t.kind == TTok::Ident && words.contains(t.text.toLower());
}

// Words after which a parenthesis opens an expression or a subquery, never the
// arguments of a function call.
bool IsExpressionWord(const TToken& t)
{
    static const QSet<QString> words = {
        QStringLiteral("in"),   QStringLiteral("exists"), QStringLiteral("table"), QStringLiteral("case"),
        QStringLiteral("when"), QStringLiteral("then"),   QStringLiteral("else"),  QStringLiteral("is"),
        QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("all"),  QStringLiteral("any"),
        QStringLiteral("some"),
    };
    return t.kind == TTok::Ident && words.contains(t.text.toLower());
}

struct TTableRef {
    QString alias;       // the correlation name, or the name as written
    TCatalogTable table;
};

// Holds one statement while it is translated. Run is meant for one call per object: tokens_ is
// changed in place and tables_ and cteNames_ only grow, so a second run would start from text
// already rewritten.
class TTranslator {
public:
    TTranslator(const QString& text, const ISqlCatalog& catalog)
        : tokens_(Tokenize(text)), catalog_(catalog) {}

    TTranslatedSql Run()
    {
        TTranslatedSql out;
        size_t first = 0;
        while (first < tokens_.size() && IsP(tokens_[first], "("))
            ++first;
        const TToken& head = tokens_[first];
        if (head.kind == TTok::End)
            throw ESqlError(QStringLiteral("Chyba v SQL: prázdný příkaz."));
        if (Is(head, "create") && TableKeywordAfter(first + 1))
            return CreateTable(first);
        if (Is(head, "drop") && TableKeywordAfter(first + 1))
            return DropTable(first);

        // The order matters. Names from WITH must be known before tables are looked up, or they
        // would be reported as missing tables. Column types come from the resolved tables, and
        // single-quoted column names must become identifiers before the date pass asks for their
        // types. The or-chains copy literals as text, so the dates have to be converted first.
        CollectCteNames();
        ResolveTables();
        QuoteQualifiedColumns();
        ConvertDateLiterals();
        RewriteOrChains();
        NameAggregates();
        PlainOrderByAfterUnion();

        out.Kind = (Is(head, "select") || Is(head, "with") || Is(head, "values"))
            ? TTranslatedSql::TKind::Query
            : TTranslatedSql::TKind::Statement;
        if (Is(head, "with")) {
            // WITH … followed by INSERT/UPDATE/DELETE is a statement, not a query.
            int depth = 0;
            for (const TToken& t : tokens_) {
                if (IsP(t, "("))
                    ++depth;
                else if (IsP(t, ")"))
                    --depth;
                else if (depth == 0 && (Is(t, "insert") || Is(t, "update") || Is(t, "delete") || Is(t, "replace")))
                    out.Kind = TTranslatedSql::TKind::Statement;
            }
        }
        out.Sql = Text();
        return out;
    }

private:
    QString Text() const
    {
        QString s;
        for (const TToken& t : tokens_) {
            if (t.removed)
                continue;
            s += t.lead;
            s += t.text;
        }
        return s;
    }

    bool TableKeywordAfter(size_t i) const
    {
        while (i < tokens_.size() && (Is(tokens_[i], "temp") || Is(tokens_[i], "temporary")))
            ++i;
        return i < tokens_.size() && Is(tokens_[i], "table");
    }

    // --- table names -----------------------------------------------------------

    struct TWritten {
        QString alias;     // :ALIAS: without colons, or empty
        QString name;      // as written, unquoted, extension kept
        size_t first = 0;  // first token
        size_t last = 0;   // last token
    };

    // A table name at i: :ALIAS:Name, :ALIAS:"Name.DB", "Name.DB", Name, Name.DB.
    std::optional<TWritten> WrittenTable(size_t i) const
    {
        TWritten w;
        w.first = i;
        if (tokens_[i].kind == TTok::AliasRef) {
            w.alias = tokens_[i].text.mid(1, tokens_[i].text.size() - 2);
            ++i;
            if (!tokens_[i].lead.isEmpty())
                return std::nullopt;
        }
        const TToken& t = tokens_[i];
        if (t.kind == TTok::QIdent || t.kind == TTok::String) {
            w.name = Unquote(t);
            w.last = i;
            return w;
        }
        if (t.kind != TTok::Ident || IsReserved(t))
            return std::nullopt;
        w.name = t.text;
        w.last = i;
        // Name.DB written without quotes.
        if (IsP(tokens_[i + 1], ".") && tokens_[i + 1].lead.isEmpty() && Is(tokens_[i + 2], "db")
            && tokens_[i + 2].lead.isEmpty()) {
            w.name += QStringLiteral(".DB");
            w.last = i + 2;
        }
        return w;
    }

    // The table as written, without its extension, or with ".DB" added: the
    // layer keeps a table under the name it was created with.
    std::optional<TCatalogTable> FindAny(const QString& alias, const QString& written) const
    {
        // LPokl.DB is tried as LPokl.DB and then LPokl, and LPokl as itself and then LPokl.DB, so
        // either spelling finds a table stored under the other. The name as written goes first, so
        // an exact match wins when both exist.
        const QString plain = StripTableExtension(written);
        for (const QString& n : {written, plain, plain + QStringLiteral(".DB")})
            if (auto t = catalog_.FindTable(alias, n))
                return t;
        return std::nullopt;
    }

    void CheckAlias(const QString& alias) const
    {
        if (!alias.isEmpty() && !catalog_.HasAlias(alias))
            throw ESqlError(QStringLiteral("Chyba v SQL: neznámá databáze :%1:.").arg(alias));
    }

    // Resolves and rewrites the table at i; returns the index after it.
    size_t TableAt(size_t i, bool withAlias)
    {
        // schema.table is SQLite's own form already: left as it stands.
        if (tokens_[i].kind != TTok::AliasRef && IsName(i) && IsP(tokens_[i + 1], ".") && IsName(i + 2)
            && !Is(tokens_[i + 2], "db")) {
            // Three tokens are stepped over, and a correlation name after them. The catalog is not
            // asked, so nothing goes into tables_ and ColumnType does not learn this table's
            // columns. Name.DB is kept out above because there DB is the extension.
            size_t next = i + 3;
            if (withAlias) {
                size_t a = Is(tokens_[next], "as") ? next + 1 : next;
                if (IsName(a))
                    next = a + 1;
            }
            return next;
        }
        // An unchanged index tells the caller that no table name stood here. ResolveTables ends
        // its FROM list on it, and its own walk then goes on into the bracket of a subquery.
        auto w = WrittenTable(i);
        if (!w)
            return i;
        // A name defined by WITH hides a catalog table of the same name, as in SQL; with a
        // database prefix the catalog table is meant.
        if (w->alias.isEmpty() && cteNames_.contains(w->name.toLower()))
            return w->last + 1;
        CheckAlias(w->alias);
        const QString plain = StripTableExtension(w->name);
        auto table = FindAny(w->alias, w->name);
        if (!table)
            throw ESqlError(QStringLiteral("Chyba v SQL: tabulka %1 neexistuje.").arg(w->name));
        // The whole new name goes into the first token and the rest are marked removed: the two
        // tokens of :DATA:"LPokl.DB" become one holding the quoted schema, a dot and the stored
        // name. Erasing tokens instead would shift the indexes the callers hold.
        QString sql = QuoteIdent(table->Schema) + QLatin1Char('.') + QuoteIdent(table->Name);
        for (size_t k = w->first + 1; k <= w->last; ++k)
            tokens_[k].removed = true;
        size_t next = w->last + 1;
        TTableRef ref;
        ref.table = *table;
        ref.alias = plain;
        if (withAlias) {
            size_t a = next;
            if (Is(tokens_[a], "as"))
                ++a;
            if ((tokens_[a].kind == TTok::Ident && !IsReserved(tokens_[a])) || tokens_[a].kind == TTok::QIdent) {
                ref.alias = Unquote(tokens_[a]);
                next = a + 1;
            } else if (w->name.compare(table->Name, Qt::CaseInsensitive) != 0) {
                // "LPokl.DB".Datum and LPOKL.Datum keep working as qualifiers.
                sql += QStringLiteral(" AS ") + QuoteIdent(w->alias.isEmpty() ? w->name : plain);
                ref.alias = w->alias.isEmpty() ? w->name : plain;
            }
        }
        tokens_[w->first].text = sql;
        tables_.push_back(ref);
        return next;
    }

    // Gathers the names of every WITH in the statement, nested ones too, into one set in lower
    // case. Scopes are not told apart: a name given in a subquery counts for the whole statement.
    void CollectCteNames()
    {
        for (size_t i = 0; i + 1 < tokens_.size(); ++i) {
            if (!Is(tokens_[i], "with"))
                continue;
            size_t k = i + 1;
            if (Is(tokens_[k], "recursive"))
                ++k;
            for (;;) {
                if (tokens_[k].kind != TTok::Ident && tokens_[k].kind != TTok::QIdent)
                    break;
                cteNames_.insert(Unquote(tokens_[k]).toLower());
                ++k;
                int depth = 0;
                // skip (cols) AS ( … )
                for (; tokens_[k].kind != TTok::End; ++k) {
                    if (IsP(tokens_[k], "("))
                        ++depth;
                    else if (IsP(tokens_[k], ")")) {
                        // In x(a, b) AS (SELECT …) the first closing bracket is followed by AS and
                        // ends only the column list; the one behind the SELECT ends the
                        // definition. A comma after that brings another name.
                        if (--depth == 0 && !Is(tokens_[k + 1], "as"))
                            break;
                    }
                }
                ++k;
                if (!IsP(tokens_[k], ","))
                    break;
                ++k;
            }
        }
    }

    void ResolveTables()
    {
        // Parentheses of function calls hold FROM of EXTRACT/SUBSTRING/TRIM, not tables.
        std::vector<bool> parenIsCall;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const TToken& t = tokens_[i];
            if (IsP(t, "(")) {
                // EXTRACT(YEAR FROM Datum) has a plain name before its bracket, so Datum is not
                // looked up as a table; in IN (SELECT … FROM LPokl) the word before is an
                // expression word, so LPokl is. The stack keeps the answer for each open bracket,
                // the innermost on top, so a bracketed subquery inside a call is searched again.
                const bool call = i > 0 && tokens_[i - 1].kind == TTok::Ident && !IsReserved(tokens_[i - 1])
                    && !IsExpressionWord(tokens_[i - 1]);
                parenIsCall.push_back(call);
                continue;
            }
            if (IsP(t, ")")) {
                if (!parenIsCall.empty())
                    parenIsCall.pop_back();
                continue;
            }
            if (!parenIsCall.empty() && parenIsCall.back())
                continue;
            if (Is(t, "from")) {
                size_t k = i + 1;
                for (;;) {
                    const size_t next = TableAt(k, true);
                    if (next == k || !IsP(tokens_[next], ","))
                        break;
                    k = next + 1;
                    i = next;
                }
            } else if (Is(t, "join")) {
                TableAt(i + 1, true);
            } else if (Is(t, "into") || Is(t, "update")) {
                size_t k = i + 1;
                // In UPDATE OR IGNORE LPokl the OR and the word after it are stepped over. In ON
                // CONFLICT … DO UPDATE SET the next word is reserved, so TableAt changes nothing.
                if (Is(t, "update") && (Is(tokens_[k], "or")))
                    k += 2;
                TableAt(k, false);
            }
        }
    }

    // --- columns ----------------------------------------------------------------

    void QuoteQualifiedColumns()
    {
        // a.'Klic' becomes a."Klic". The kind changes along with the text, because IsName accepts
        // only identifiers and the date and or-chain passes would otherwise not see a column here.
        for (size_t i = 1; i + 1 < tokens_.size(); ++i) {
            if (IsP(tokens_[i], ".") && tokens_[i + 1].kind == TTok::String
                && (tokens_[i - 1].kind == TTok::Ident || tokens_[i - 1].kind == TTok::QIdent)) {
                tokens_[i + 1].text = QuoteIdent(Unquote(tokens_[i + 1]));
                tokens_[i + 1].kind = TTok::QIdent;
            }
        }
    }

    bool IsName(size_t i) const
    {
        return tokens_[i].kind == TTok::QIdent || (tokens_[i].kind == TTok::Ident && !IsReserved(tokens_[i]));
    }

    // Type of the column reference ending at i (Name, or Q.Name); ftUnknown when
    // the tokens are not a column or it is not found.
    TFieldType ColumnTypeEndingAt(size_t i) const
    {
        if (!IsName(i))
            return TFieldType::ftUnknown;
        const QString col = Unquote(tokens_[i]);
        QString qualifier;
        if (i >= 2 && IsP(tokens_[i - 1], ".") && IsName(i - 2))
            qualifier = Unquote(tokens_[i - 2]);
        return ColumnType(qualifier, col);
    }

    TFieldType ColumnTypeStartingAt(size_t i) const
    {
        if (!IsName(i))
            return TFieldType::ftUnknown;
        if (IsP(tokens_[i + 1], ".") && IsName(i + 2))
            return ColumnType(Unquote(tokens_[i]), Unquote(tokens_[i + 2]));
        if (IsP(tokens_[i + 1], "("))
            return TFieldType::ftUnknown;
        return ColumnType(QString(), Unquote(tokens_[i]));
    }

    TFieldType ColumnType(const QString& qualifier, const QString& col) const
    {
        // Tables are asked in the order they were resolved, and the first that has the column
        // decides. An unqualified name is looked for in all of tables_, with no regard to
        // subqueries; a qualifier may be the correlation name or the table's real name.
        for (const TTableRef& r : tables_) {
            if (!qualifier.isEmpty() && r.alias.compare(qualifier, Qt::CaseInsensitive) != 0
                && r.table.Name.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            for (const TCatalogColumn& c : r.table.Columns)
                if (c.Name.compare(col, Qt::CaseInsensitive) == 0)
                    return c.Type;
        }
        return TFieldType::ftUnknown;
    }

    void ConvertLiteral(size_t i, TFieldType type)
    {
        TToken& t = tokens_[i];
        if (t.kind != TTok::String)
            return;
        const QString v = Unquote(t);
        // Only a text with the shape of a Czech date is touched, or, for a time column, one that
        // reads as a time. Any other text stays as written.
        if (!forms::LooksLikeCzechDate(v) && !(type == TFieldType::ftTime && forms::TimeToStored(v)))
            return;
        std::optional<QString> stored;
        if (type == TFieldType::ftDate)
            stored = forms::DateToStored(v);
        else if (type == TFieldType::ftDateTime)
            stored = forms::TimestampToStored(v);
        else if (type == TFieldType::ftTime)
            stored = forms::TimeToStored(v);
        else
            return;
        // A literal with the shape of a date but no stored form stops the translation. Passed on,
        // it would be compared as mere text and could quietly match the wrong rows.
        if (!stored)
            throw ESqlError(QStringLiteral("Chyba v SQL: %1 není platné datum.").arg(t.text));
        t.text = QuoteString(*stored);
    }

    static bool IsComparison(const TToken& t)
    {
        static const char* const ops[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
        for (const char* op : ops)
            if (IsP(t, op))
                return true;
        return false;
    }

    // INSERT INTO t (a, b) VALUES ('1.4.2024', …), (…): each literal takes the
    // stored form of its column, as a comparison would.
    void ConvertInsertedLiterals(size_t into)
    {
        // Looks for the column list, which stands between the table name and VALUES. Without one,
        // or with INSERT … SELECT, there is no pairing of literals with columns to work from and
        // nothing is converted.
        size_t k = into + 1;
        while (tokens_[k].kind != TTok::End && !IsP(tokens_[k], "(") && !Is(tokens_[k], "values")
               && !Is(tokens_[k], "select"))
            ++k;
        if (!IsP(tokens_[k], "("))
            return;
        QStringList columns;
        for (++k; tokens_[k].kind != TTok::End && !IsP(tokens_[k], ")"); ++k)
            if (IsName(k))
                columns << Unquote(tokens_[k]);
        ++k;
        if (!Is(tokens_[k], "values"))
            return;
        ++k;
        while (IsP(tokens_[k], "(")) {
            const size_t close = MatchingParen(k);
            int column = 0;
            size_t itemStart = k + 1;
            int depth = 0;
            for (size_t m = k + 1; m <= close; ++m) {
                if (IsP(tokens_[m], "(")) {
                    ++depth;
                } else if (IsP(tokens_[m], ")") && m != close) {
                    --depth;
                } else if (depth == 0 && (IsP(tokens_[m], ",") || m == close)) {
                    // An item of exactly one token is a bare value. In (5, '1.4.2024') the second
                    // item starts at its literal and m stands one further, on the closing bracket,
                    // so the literal is converted by the type of columns[1]. An expression such as
                    // '1.4.' || x spans more tokens and is left alone.
                    if (m == itemStart + 1 && column < columns.size())
                        ConvertLiteral(itemStart, ColumnType(QString(), columns[column]));
                    ++column;
                    itemStart = m + 1;
                }
            }
            k = close + 1;
            if (!IsP(tokens_[k], ","))
                break;
            ++k;
        }
    }

    // Finds literals by their neighbours: after INTO, beside a comparison, in BETWEEN and IN, and
    // inside CAST. The type comes from the column concerned, or from CAST itself; where no column
    // is found, ConvertLiteral gets ftUnknown and leaves the text as it is.
    void ConvertDateLiterals()
    {
        for (size_t i = 0; i + 1 < tokens_.size(); ++i) {
            const TToken& t = tokens_[i];
            if (Is(t, "into")) {
                ConvertInsertedLiterals(i);
                continue;
            }
            if (IsComparison(t) && i > 0) {
                // The literal may stand on either side. In a.Datum = '1.4.2024' the column ends
                // just before the operator and is read backwards; in '1.4.2024' <= a.Datum it
                // starts just after the operator and is read forwards.
                if (tokens_[i + 1].kind == TTok::String)
                    ConvertLiteral(i + 1, ColumnTypeEndingAt(i - 1));
                else if (tokens_[i - 1].kind == TTok::String)
                    ConvertLiteral(i - 1, ColumnTypeStartingAt(i + 1));
            } else if (Is(t, "between") && i > 0) {
                const TFieldType type = ColumnTypeEndingAt(i - 1);
                if (tokens_[i + 1].kind == TTok::String && Is(tokens_[i + 2], "and")) {
                    ConvertLiteral(i + 1, type);
                    ConvertLiteral(i + 3, type);
                }
            } else if (Is(t, "in") && i > 0 && IsP(tokens_[i + 1], "(")) {
                const TFieldType type = ColumnTypeEndingAt(i - 1);
                // Literals and commas alternate, hence the step of two. The walk stops at the
                // first item that is not a string, so a subquery ends it at once.
                for (size_t k = i + 2; tokens_[k].kind == TTok::String; k += 2) {
                    ConvertLiteral(k, type);
                    if (!IsP(tokens_[k + 1], ","))
                        break;
                }
            } else if (Is(t, "cast") && IsP(tokens_[i + 1], "(") && tokens_[i + 2].kind == TTok::String
                       && Is(tokens_[i + 3], "as") && IsP(tokens_[i + 5], ")")) {
                TFieldType type = TFieldType::ftUnknown;
                if (Is(tokens_[i + 4], "date"))
                    type = TFieldType::ftDate;
                else if (Is(tokens_[i + 4], "timestamp"))
                    type = TFieldType::ftDateTime;
                else if (Is(tokens_[i + 4], "time"))
                    type = TFieldType::ftTime;
                // Another target type, such as CHAR, leaves the CAST whole. Otherwise only the
                // literal out of the six tokens stays, and it takes over the blanks before CAST,
                // since a removed token drops out together with its lead.
                if (type != TFieldType::ftUnknown) {
                    ConvertLiteral(i + 2, type);
                    // CAST('2024-04-01' AS DATE) would make a number in SQLite.
                    tokens_[i].removed = tokens_[i + 1].removed = tokens_[i + 3].removed = true;
                    tokens_[i + 4].removed = tokens_[i + 5].removed = true;
                    tokens_[i + 2].lead = tokens_[i].lead;
                }
            }
        }
    }

    // --- long or-chains ------------------------------------------------------------

    // Conditions over marked records are or-chains of key comparisons,
    // "(a.'Klic'=1)or(a.'Klic'=2)or…" or "((a.'R'='FV')and(a.'C'=15))or…",
    // thousands of terms long; SQLite refuses expression trees deeper than
    // 1,000, so such chains become "k IN (…)" or "(k1,k2) IN (VALUES …)".
    struct TKeyTermSql {
        QStringList columns;   // column texts as written, e.g. a."Rada"
        QStringList values;    // literal texts
        size_t end = 0;        // position in live_ after the term
    };

    // Reads by position among the tokens still in use, so a name or date that has lost some of its
    // tokens looks unbroken. Positions past the end give the last token, an End, which matches no
    // word or sign.
    const TToken& L(size_t p) const { return tokens_[live_[std::min(p, live_.size() - 1)]]; }

    // colref = literal at p; returns the position after it.
    std::optional<size_t> Comparison(size_t p, QString& column, QString& value) const
    {
        size_t q = p;
        auto name = [&](size_t k) {
            return L(k).kind == TTok::QIdent || (L(k).kind == TTok::Ident && !IsReserved(L(k)));
        };
        if (!name(q))
            return std::nullopt;
        column = L(q).text;
        ++q;
        if (IsP(L(q), ".") && name(q + 1)) {
            column += QLatin1Char('.') + L(q + 1).text;
            q += 2;
        }
        if (IsP(L(q), "(") || !IsP(L(q), "="))
            return std::nullopt;
        ++q;
        if (IsP(L(q), "-") && L(q + 1).kind == TTok::Number) {
            value = QLatin1Char('-') + L(q + 1).text;
            q += 2;
        } else if (L(q).kind == TTok::String || L(q).kind == TTok::Number) {
            value = L(q).text;
            ++q;
        } else {
            return std::nullopt;
        }
        return q;
    }

    std::optional<TKeyTermSql> KeyTermAt(size_t p) const
    {
        TKeyTermSql t;
        QString c, v;
        if (auto e = Comparison(p, c, v)) {            // k = 1
            t.columns << c;
            t.values << v;
            t.end = *e;
            return t;
        }
        if (!IsP(L(p), "("))
            return std::nullopt;
        if (auto e = Comparison(p + 1, c, v); e && IsP(L(*e), ")")) {   // (k = 1)
            t.columns << c;
            t.values << v;
            t.end = *e + 1;
            return t;
        }
        // ((k1 = 1) and (k2 = 'x') …)
        size_t q = p + 1;
        // Each part needs its own brackets. For ((a.Rada='FV')and(a.Cislo=15)) the first round
        // stores a.Rada and 'FV' and goes on behind AND; the second stores a.Cislo and 15 and
        // finds the closing bracket. Fewer than two parts are refused.
        for (;;) {
            if (!IsP(L(q), "("))
                return std::nullopt;
            auto e = Comparison(q + 1, c, v);
            if (!e || !IsP(L(*e), ")"))
                return std::nullopt;
            t.columns << c;
            t.values << v;
            q = *e + 1;
            if (Is(L(q), "and")) {
                ++q;
                continue;
            }
            if (!IsP(L(q), ")") || t.columns.size() < 2)
                return std::nullopt;
            t.end = q + 1;
            return t;
        }
    }

    // Terms belong to one chain when they compare the same columns in the same order, letter case
    // aside. The separator keeps lists apart that would otherwise run together, such as ab, c and
    // a, bc.
    static QString Signature(const TKeyTermSql& t)
    {
        return t.columns.join(QChar(0x1f)).toLower();
    }

    void RewriteOrChains()
    {
        // Rebuilt here because table names and CASTs have lost tokens in the earlier passes. It is
        // not refreshed while chains are replaced; p jumps behind each finished chain instead.
        live_.clear();
        for (size_t i = 0; i < tokens_.size(); ++i)
            if (!tokens_[i].removed)
                live_.push_back(i);
        for (size_t p = 0; p + 1 < live_.size(); ++p) {
            // A chain may start only where nothing binds its first term more
            // tightly than OR does.
            if (p > 0) {
                const TToken& prev = L(p - 1);
                // After b = 1 AND, or after NOT, a term belongs to that operator, and pulling it
                // into an IN with the terms behind it would change the meaning. Starting after OR
                // is allowed, so a chain can also begin in the middle of a mixed condition.
                if (!(IsP(prev, "(") || Is(prev, "where") || Is(prev, "having") || Is(prev, "on") || Is(prev, "or")))
                    continue;
            }
            auto first = KeyTermAt(p);
            if (!first)
                continue;
            std::vector<TKeyTermSql> run{*first};
            const QString sig = Signature(*first);
            for (;;) {
                const size_t after = run.back().end;
                if (!Is(L(after), "or"))
                    break;
                auto next = KeyTermAt(after + 1);
                if (!next || Signature(*next) != sig)
                    break;
                run.push_back(*next);
            }
            // A term followed by AND belongs to that AND, not to the chain.
            if (Is(L(run.back().end), "and"))
                run.pop_back();
            // One term alone gains nothing and stays as written. For k=1 or k=2 or k=3 and m=4 the
            // third term has just been given back to its AND, and the two before it still make a
            // chain.
            if (run.size() < 2)
                continue;
            QString sql;
            if (first->columns.size() == 1) {
                QStringList vals;
                for (const auto& t : run)
                    vals << t.values[0];
                // k=1 or k=2 becomes (k IN (1,2)). Both texts go to arg in one call, which fills
                // the two places at once, so a %2 inside a literal is not mistaken for a place to
                // fill.
                sql = QStringLiteral("(%1 IN (%2))").arg(first->columns[0], vals.join(QStringLiteral(",")));
            } else {
                QStringList rows;
                for (const auto& t : run)
                    rows << QLatin1Char('(') + t.values.join(QLatin1Char(',')) + QLatin1Char(')');
                // Two columns give ((a.Rada,a.Cislo) IN (VALUES ('FV',15),('FV',16))). Each row
                // keeps the order of the columns because the signatures matched.
                sql = QStringLiteral("((%1) IN (VALUES %2))").arg(first->columns.join(QLatin1Char(',')), rows.join(QLatin1Char(',')));
            }
            // The first token carries the whole condition, and the outer brackets keep it one
            // operand of whatever surrounds it. The kind Punct keeps later passes from taking it
            // for a name.
            tokens_[live_[p]].text = sql;
            tokens_[live_[p]].kind = TTok::Punct;
            for (size_t k = p + 1; k < run.back().end; ++k)
                tokens_[live_[k]].removed = true;
            p = run.back().end - 1;
        }
    }

    // --- select lists -------------------------------------------------------------

    size_t MatchingParen(size_t open) const
    {
        // Without a matching bracket the result is the last token, an End; CreateTable recognises
        // an unclosed column list by that kind.
        int depth = 0;
        for (size_t k = open; k < tokens_.size(); ++k) {
            if (IsP(tokens_[k], "("))
                ++depth;
            else if (IsP(tokens_[k], ")") && --depth == 0)
                return k;
        }
        return tokens_.size() - 1;
    }

    // Gives an aggregate that stands alone in a select list a column name, for each SELECT in the
    // statement, subqueries included.
    void NameAggregates()
    {
        static const char* const aggs[] = {"max", "min", "sum", "avg", "count"};
        for (size_t i = 0; i < tokens_.size(); ++i) {
            if (!Is(tokens_[i], "select"))
                continue;
            size_t k = i + 1;
            if (Is(tokens_[k], "distinct") || Is(tokens_[k], "all"))
                ++k;
            // Items up to FROM (or the end of the select) at this depth.
            size_t itemStart = k;
            int depth = 0;
            for (; tokens_[k].kind != TTok::End; ++k) {
                const TToken& t = tokens_[k];
                if (IsP(t, "(")) {
                    ++depth;
                    continue;
                }
                if (IsP(t, ")")) {
                    if (depth == 0)
                        break;
                    --depth;
                    continue;
                }
                if (depth > 0)
                    continue;
                const bool end = Is(t, "from") || Is(t, "where") || Is(t, "group") || Is(t, "order")
                    || Is(t, "union") || Is(t, "except") || Is(t, "intersect") || Is(t, "limit")
                    || IsP(t, ";");
                if (IsP(t, ",") || end) {
                    NameItem(itemStart, k, aggs);
                    itemStart = k + 1;
                    if (end)
                        break;
                }
            }
            // A select without FROM ends at the end of the text or at the closing bracket around
            // it, and its last item has not been offered for naming yet; a list that ended at a
            // keyword has.
            if (tokens_[k].kind == TTok::End || IsP(tokens_[k], ")"))
                NameItem(itemStart, k, aggs);
        }
    }

    template <size_t N>
    void NameItem(size_t from, size_t to, const char* const (&aggs)[N])
    {
        if (to <= from + 2 || tokens_[from].kind != TTok::Ident || !IsP(tokens_[from + 1], "("))
            return;
        bool isAgg = false;
        for (const char* a : aggs)
            if (Is(tokens_[from], a))
                isAgg = true;
        // The bracket has to close at the item's very end. SUM(Castka) is named, while SUM(Castka)
        // / 2 and SUM(Castka) AS Celkem reach further and are left as written.
        if (!isAgg || MatchingParen(from + 1) != to - 1)
            return;
        // The argument: a plain column gives its name, anything else its text.
        QString arg;
        const size_t a0 = from + 2;
        const size_t a1 = to - 1; // the closing bracket
        // SUM(a.Castka) gives Castka, COUNT(*) gives *, and MAX( x + 1 ) gives x + 1: the blank
        // after the opening bracket is dropped, those between the tokens stay.
        if (a1 == a0 + 1 && IsName(a0))
            arg = Unquote(tokens_[a0]);
        else if (a1 == a0 + 3 && IsName(a0) && IsP(tokens_[a0 + 1], ".") && IsName(a0 + 2))
            arg = Unquote(tokens_[a0 + 2]);
        else {
            for (size_t k = a0; k < a1; ++k)
                arg += (k == a0 ? QString() : tokens_[k].lead) + tokens_[k].text;
        }
        // The function goes in upper case, so sum(Castka) gets AS "SUM OF Castka". QuoteIdent
        // doubles any double quote that came along with the argument's text.
        const QString name = tokens_[from].text.toUpper() + QStringLiteral(" OF ") + arg;
        tokens_[to - 1].text += QStringLiteral(" AS ") + QuoteIdent(name);
    }

    // Behind UNION, EXCEPT or INTERSECT, SQLite matches ORDER BY terms against the result columns,
    // where a qualifier as in a.Datum has no table to refer to. The outermost ORDER BY therefore
    // loses its qualifiers, and the pass ends with it; one inside brackets is not touched.
    void PlainOrderByAfterUnion()
    {
        int depth = 0;
        bool compound = false;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const TToken& t = tokens_[i];
            if (IsP(t, "("))
                ++depth;
            else if (IsP(t, ")"))
                --depth;
            else if (depth == 0 && (Is(t, "union") || Is(t, "except") || Is(t, "intersect")))
                compound = true;
            else if (depth == 0 && compound && Is(t, "order") && Is(tokens_[i + 1], "by")) {
                for (size_t k = i + 2; tokens_[k].kind != TTok::End && !Is(tokens_[k], "limit"); ++k) {
                    if (IsName(k) && IsP(tokens_[k + 1], ".") && IsName(k + 2)) {
                        // The column takes over the blanks before its qualifier, or ORDER BY
                        // a.Datum would come out as ORDER BYDatum.
                        tokens_[k + 2].lead = tokens_[k].lead;
                        tokens_[k].removed = tokens_[k + 1].removed = true;
                        k += 2;
                    }
                }
                return;
            }
        }
    }

    // --- CREATE / DROP TABLE ---------------------------------------------------

    size_t AfterTableKeyword(size_t i) const
    {
        while (!Is(tokens_[i], "table"))
            ++i;
        ++i;
        if (Is(tokens_[i], "if")) {
            i += Is(tokens_[i + 1], "not") ? 3 : 2;
        }
        return i;
    }

    TTranslatedSql DropTable(size_t first)
    {
        TTranslatedSql out;
        out.Kind = TTranslatedSql::TKind::DropTable;
        const size_t i = AfterTableKeyword(first);
        auto w = WrittenTable(i);
        if (!w)
            throw ESqlError(QStringLiteral("Chyba v SQL: v příkazu DROP TABLE chybí název tabulky."));
        // A semicolon may end the statement; anything else behind the name is refused, so no table
        // is dropped on a half-understood command.
        if (tokens_[w->last + 1].kind != TTok::End && !IsP(tokens_[w->last + 1], ";"))
            throw ESqlError(QStringLiteral("Chyba v SQL: nečekaný text za příkazem DROP TABLE."));
        CheckAlias(w->alias);
        out.Alias = w->alias;
        out.TableName = w->name;
        // The layer deletes by the stored name, so LPokl.DB becomes LPokl when the table is kept
        // that way. A table the catalog does not find is no error here: the name stays as written
        // and Schema is not set.
        if (auto t = FindAny(out.Alias, w->name)) {
            out.Schema = t->Schema;
            out.TableName = t->Name;
        }
        return out;
    }

    TTranslatedSql CreateTable(size_t first)
    {
        TTranslatedSql out;
        out.Kind = TTranslatedSql::TKind::CreateTable;
        size_t i = AfterTableKeyword(first);
        auto w = WrittenTable(i);
        if (!w)
            throw ESqlError(QStringLiteral("Chyba v SQL: v příkazu CREATE TABLE chybí název tabulky."));
        CheckAlias(w->alias);
        out.Alias = w->alias;
        out.TableName = w->name;
        i = w->last + 1;
        if (!IsP(tokens_[i], "("))
            throw ESqlError(QStringLiteral("Chyba v SQL: v příkazu CREATE TABLE chybí seznam sloupců."));
        const size_t close = MatchingParen(i);
        if (tokens_[close].kind == TTok::End)
            throw ESqlError(QStringLiteral("Chyba v SQL: v příkazu CREATE TABLE chybí pravá závorka."));
        ++i;
        while (i < close) {
            // one item up to ',' at this depth
            size_t end = i;
            // Commas inside brackets belong to the type: Castka NUMERIC(10,2), Datum DATE gives
            // two items, not three.
            int depth = 0;
            for (; end < close; ++end) {
                if (IsP(tokens_[end], "("))
                    ++depth;
                else if (IsP(tokens_[end], ")"))
                    --depth;
                else if (depth == 0 && IsP(tokens_[end], ","))
                    break;
            }
            Column(i, end, out);
            i = end + 1;
        }
        if (out.Fields.empty())
            throw ESqlError(QStringLiteral("Chyba v SQL: tabulka %1 nemá žádný sloupec.").arg(out.TableName));
        return out;
    }

    void Column(size_t i, size_t end, TTranslatedSql& out)
    {
        if (Is(tokens_[i], "primary") && Is(tokens_[i + 1], "key") && IsP(tokens_[i + 2], "(")) {
            for (size_t k = i + 3; k < end && !IsP(tokens_[k], ")"); ++k)
                if (!IsP(tokens_[k], ","))
                    out.PrimaryKey << Unquote(tokens_[k]);
            return;
        }
        if (Is(tokens_[i], "constraint"))
            return;
        if (i + 1 >= end || (tokens_[i].kind != TTok::Ident && tokens_[i].kind != TTok::QIdent
                             && tokens_[i].kind != TTok::String))
            throw ESqlError(QStringLiteral("Chyba v SQL: chybná definice sloupce „%1“.").arg(tokens_[i].text));
        TSqlFieldDef f;
        f.Name = Unquote(tokens_[i]);
        const QString type = tokens_[i + 1].text.toUpper();
        std::vector<int> args;
        size_t k = i + 2;
        // The numbers in the type's brackets are gathered in order, 10 and 2 for NUMERIC(10,2),
        // and k ends up behind the closing bracket, where the search for NOT NULL begins.
        if (IsP(tokens_[k], "(")) {
            for (++k; k < end && !IsP(tokens_[k], ")"); ++k)
                if (tokens_[k].kind == TTok::Number)
                    args.push_back(tokens_[k].text.toInt());
            ++k;
        }
        if (type == u"CHAR" || type == u"CHARACTER" || type == u"VARCHAR") {
            f.Type = TFieldType::ftString;
            // A type without a length gets one character. A length that is not a whole number,
            // such as 1.5, becomes 0 through toInt and is refused below.
            f.Size = args.empty() ? 1 : args[0];
            if (f.Size < 1)
                throw ESqlError(QStringLiteral("Chyba v SQL: sloupec %1 má neplatnou délku.").arg(f.Name));
        } else if (type == u"DATE") {
            f.Type = TFieldType::ftDate;
        } else if (type == u"TIME") {
            f.Type = TFieldType::ftTime;
        } else if (type == u"TIMESTAMP") {
            f.Type = TFieldType::ftDateTime;
        } else if (type == u"NUMERIC" || type == u"DECIMAL") {
            f.Type = TFieldType::ftFloat;
            f.Precision = args.size() > 0 ? args[0] : 0;
            f.Scale = args.size() > 1 ? args[1] : 0;
        } else if (type == u"FLOAT" || type == u"DOUBLE" || type == u"REAL" || type == u"MONEY") {
            f.Type = TFieldType::ftFloat;
        } else if (type == u"INTEGER" || type == u"INT" || type == u"LONGINT") {
            f.Type = TFieldType::ftInteger;
        } else if (type == u"SMALLINT" || type == u"SHORT") {
            f.Type = TFieldType::ftSmallint;
        } else if (type == u"BOOLEAN" || type == u"LOGICAL") {
            f.Type = TFieldType::ftBoolean;
        } else if (type == u"BLOB" || type == u"MEMO" || type == u"TEXT") {
            f.Type = TFieldType::ftMemo;
        } else if (type == u"AUTOINC") {
            f.Type = TFieldType::ftAutoInc;
        } else {
            throw ESqlError(QStringLiteral("Chyba v SQL: sloupec %1 má neznámý typ %2.").arg(f.Name, tokens_[i + 1].text));
        }
        for (; k + 1 < end; ++k)
            if (Is(tokens_[k], "not") && Is(tokens_[k + 1], "null"))
                f.Required = true;
        // PRIMARY KEY behind the type adds the column to the same list as a separate PRIMARY KEY
        // (…) item does. It does not set Required.
        for (size_t m = i + 2; m + 1 < end; ++m)
            if (Is(tokens_[m], "primary") && Is(tokens_[m + 1], "key"))
                out.PrimaryKey << f.Name;
        out.Fields.push_back(f);
    }

    // Keeps its length after construction; the indexes in live_ and TWritten depend on that.
    std::vector<TToken> tokens_;
    const ISqlCatalog& catalog_;
    std::vector<TTableRef> tables_;
    QSet<QString> cteNames_;
    std::vector<size_t> live_;
};

} // namespace

QString StripTableExtension(const QString& name)
{
    // One extension at the end is taken off, in either letter case: LPokl.DB and lpokl.dbf lose
    // it, LPokl.DB.old does not. The name is trimmed first, since blanks behind the extension
    // would keep the pattern from matching.
    static const QRegularExpression ext(QStringLiteral("\\.(db|dbf)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString n = name.trimmed();
    n.remove(ext);
    return n;
}

TTranslatedSql TranslateSql(const QString& text, const ISqlCatalog& catalog)
{
    TTranslator t(text, catalog);
    return t.Run();
}

} // namespace orbela::db::sql
