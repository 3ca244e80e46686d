/*
 * Runs a query and serves its whole answer from memory by row number. Opening goes through
 * ReadAll, which gets the SQLite text from Translated, empties the row store and hands the text to
 * ReadProgramSql or ReadReportSql; both fill packed_ or rows_ through TRowsReader and then, on the
 * first read after an open, build the fields with MakeFields. The cursor methods, FindMatch,
 * Locate and Lookup afterwards work on that store through RowAt and do not step a statement.
 * loaded_ separates an open from a refresh, and translated_ keeps the text between them. ExecSQL
 * is a separate path that translates, binds and runs a statement with the query closed.
 */
#include "platform/db/Query.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/db/sql/SessionCatalog.h"

#include <QRegularExpression>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace orbela::db {

namespace {

// Being noreturn lets CursorInsert, which must give a qint64, consist of this call alone.
[[noreturn]] void ReadOnlyError()
{
    throw EDatabaseError(QStringLiteral("Výsledek dotazu nelze měnit."));
}

// The outermost SELECT of a statement: the texts of its result items and its
// FROM … WHERE part (empty without FROM). Quotes, brackets and comments are
// skipped over; items inside brackets belong to subqueries.
struct TSelectList {
    // In the order of the select list, so ComputedType can look an item up by its column number.
    QStringList Items;
    QString FromWhere;
};

// One pass with a bracket depth and three states. "SELECT a, SUM(b) FROM t WHERE c = 1 ORDER BY a"
// gives the items "a" and "SUM(b)" and a FromWhere that starts at FROM and stops before ORDER.
// Item texts are trimmed; FromWhere is cut as it stands.
TSelectList ScanSelectList(const QString& sql)
{
    TSelectList out;
    enum class TAt { Before, Items, From };
    TAt at = TAt::Before;
    int depth = 0;
    qsizetype itemStart = -1, fromStart = -1;
    const qsizetype n = sql.size();
    const auto word = [&](qsizetype i, qsizetype& end) {
        end = i;
        while (end < n && (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')))
            ++end;
        return sql.mid(i, end - i).toLower();
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text is passed over as a unit, so a comma, bracket or keyword inside it, as in
        // the name "SUM OF a, b", neither splits an item nor ends the list.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n; ++i)
                if (sql[i] == close) {
                    // In 'it''s' the second quote of the pair does not close the string. A name in
                    // square brackets has no doubled form and ends at its first closing bracket.
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        ++i; // a doubled quote
                        continue;
                    }
                    break;
                }
            // After an unclosed quote i is already n, and this step past it still ends the outer
            // loop.
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text, as it does for SQLite.
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            depth += c == QLatin1Char('(') ? 1 : -1;
            ++i;
            continue;
        }
        // A comma inside brackets separates arguments, as in ROUND(x, 2), so it splits items at
        // depth 0 only.
        if (depth == 0 && at == TAt::Items && c == QLatin1Char(',')) {
            out.Items << sql.mid(itemStart, i - itemStart).trimmed();
            itemStart = ++i;
            continue;
        }
        if (!c.isLetter() && c != QLatin1Char('_')) {
            ++i;
            continue;
        }
        // Words are read whole, with digits and underscores, so a column such as order_no is not
        // taken for ORDER.
        qsizetype end = i;
        const QString w = word(i, end);
        if (depth == 0) {
            // The SELECTs of a WITH clause stand in brackets at a depth above 0, so the first one
            // met at depth 0 is the main one.
            if (at == TAt::Before && w == QLatin1String("select")) {
                at = TAt::Items;
                qsizetype next = end;
                while (next < n && sql[next].isSpace())
                    ++next;
                qsizetype afterNext = next;
                const QString modifier = word(next, afterNext);
                // DISTINCT and ALL belong to the SELECT, not to its first item. Left in, "DISTINCT
                // a" would become the text of column 0.
                itemStart = modifier == QLatin1String("distinct") || modifier == QLatin1String("all") ? afterNext : end;
                i = itemStart;
                continue;
            }
            static const QStringList kEndsItems = {QStringLiteral("from"), QStringLiteral("where"),
                                                   QStringLiteral("group"), QStringLiteral("having"),
                                                   QStringLiteral("order"), QStringLiteral("limit"),
                                                   QStringLiteral("union"), QStringLiteral("except"),
                                                   QStringLiteral("intersect"), QStringLiteral("window")};
            if (at == TAt::Items && kEndsItems.contains(w)) {
                out.Items << sql.mid(itemStart, i - itemStart).trimmed();
                // Without FROM there is no table to resolve an argument against. FromWhere stays
                // empty, and argumentType in ComputedType then answers ftUnknown.
                if (w != QLatin1String("from"))
                    return out;
                at = TAt::From;
                fromStart = i;
            } else if (at == TAt::From && w != QLatin1String("where") && kEndsItems.contains(w)) {
                // WHERE is on the list because it can end the items of a SELECT without FROM, but
                // after FROM it is part of what is kept. GROUP BY and the later clauses are cut
                // off, and so is the second half of a UNION: its first SELECT supplies the items.
                out.FromWhere = sql.mid(fromStart, i - fromStart);
                return out;
            }
        }
        i = end;
    }
    // The text ran out before a closing keyword: the last item, or the FROM part, reaches to the
    // end.
    if (at == TAt::Items)
        out.Items << sql.mid(itemStart).trimmed();
    else if (at == TAt::From)
        out.FromWhere = sql.mid(fromStart);
    return out;
}

// An item's expression without its name ("SUM(x) AS "SUM OF x"" gives "SUM(x)")
// and without brackets around the whole.
QString ItemExpression(QString item)
{
    // Anchored at the end of the item, so the AS in CAST(x AS INTEGER) stays: a bracket follows
    // the type name and the pattern does not match there.
    static const QRegularExpression kAlias(QStringLiteral(R"(\s+AS\s+("[^"]*"|\[[^\]]*\]|`[^`]*`|'[^']*'|\w+)\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    item.remove(kAlias);
    item = item.trimmed();
    while (item.startsWith(QLatin1Char('(')) && item.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = 0; i < item.size() && close < 0; ++i) {
            if (item[i] == QLatin1Char('('))
                ++depth;
            else if (item[i] == QLatin1Char(')') && --depth == 0)
                close = i;
        }
        // The first bracket must close at the last character to enclose the whole. "((a+b))" loses
        // two pairs and gives "a+b"; in "(a)+(b)" the first bracket closes at index 2 of 7
        // characters, so nothing is removed.
        if (close != item.size() - 1)
            break;
        item = item.mid(1, item.size() - 2).trimmed();
    }
    return item;
}

// Whether the expression is arithmetic at its top level (outside brackets and
// quotes): a difference, product, quotient or sign, whose value is a number.
bool IsArithmetic(const QString& e)
{
    // A CASE may hold an operator in a condition and still yield text, so its operators say
    // nothing about its type.
    if (e.startsWith(QLatin1String("case"), Qt::CaseInsensitive))
        return false;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e[i];
        // Operators inside quotes do not count, as in the hyphens of '2020-01-01'. A doubled quote
        // closes and at once reopens the string, which comes to the same result.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*')
                                || c == QLatin1Char('/') || c == QLatin1Char('%')))
            return true;
    }
    return false;
}

// The type of an answer column that has no source column and no value (an
// answer without rows, a sum over none), by its expression: a sum or an
// average is a number, of the type of what it sums where that is a column
// (an integer column sums to an integer); a count an integer; the least or
// greatest value that of its column; arithmetic a number. Unknown otherwise.
TFieldType ComputedType(sqlite3* db, const TSelectList& select, int column)
{
    // A column number past the end of the list gives an empty text, which matches no call and no
    // operator and so ends as ftUnknown.
    const QString e = ItemExpression(select.Items.value(column));
    // The declared type of an argument, as SQLite resolves it over the same tables.
    const auto argumentType = [&](const QString& argument) {
        if (select.FromWhere.isEmpty())
            return TFieldType::ftUnknown;
        // The argument alone is selected from the same FROM and WHERE. For SUM(a.Price) the probe
        // is "SELECT a.Price FROM …", whose column has a declared type where the sum has none. It
        // is prepared but never stepped, so it reads no rows and its parameters need no values.
        const QByteArray probe = (QStringLiteral("SELECT ") + argument + QLatin1Char(' ') + select.FromWhere).toUtf8();
        sqlite3_stmt* st = nullptr;
        TFieldType t = TFieldType::ftUnknown;
        if (sqlite3_prepare_v2(db, probe.constData(), int(probe.size()), &st, nullptr) == SQLITE_OK && st
            && sqlite3_column_count(st) == 1)
            if (const char* decl = sqlite3_column_decltype(st, 0)) {
                int size = 0;
                t = FieldTypeFromDeclared(QString::fromUtf8(decl), &size);
            }
        sqlite3_finalize(st);
        // A sum or a greatest value of an auto-increment column is a plain integer; the numbering
        // belongs to the source table.
        return t == TFieldType::ftAutoInc ? TFieldType::ftInteger : t;
    };
    static const QRegularExpression kCall(QStringLiteral(R"(^(\w+)\s*\((?:\s*DISTINCT\s+)?(.*)\)$)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // The greedy pattern also matches "SUM(a) - SUM(b)", with "a) - SUM(b" as its argument. The
    // loop below finds the first bracket closed at index 5 while the text ends at index 14, clears
    // `whole`, and the item goes on to IsArithmetic.
    if (const QRegularExpressionMatch m = kCall.match(e); m.hasMatch()) {
        const QString f = m.captured(1).toLower();
        const QString argument = m.captured(2).trimmed();
        // "SUM(a) - SUM(b)" is no call as a whole: it is arithmetic.
        int depth = 0;
        bool whole = true;
        for (qsizetype i = e.indexOf(QLatin1Char('(')); i < e.size(); ++i) {
            if (e[i] == QLatin1Char('('))
                ++depth;
            else if (e[i] == QLatin1Char(')') && --depth == 0 && i != e.size() - 1)
                whole = false;
        }
        if (whole) {
            if (f == QLatin1String("count"))
                return TFieldType::ftInteger;
            if (f == QLatin1String("avg"))
                return TFieldType::ftFloat;
            if (f == QLatin1String("sum") || f == QLatin1String("total")) {
                const TFieldType t = argumentType(argument);
                // SQLite's total() gives a floating-point result even over integers, so only sum
                // keeps the integer type. An argument of unknown type also leaves a sum ftFloat.
                return t == TFieldType::ftInteger && f == QLatin1String("sum") ? TFieldType::ftInteger
                                                                                : TFieldType::ftFloat;
            }
            if (f == QLatin1String("min") || f == QLatin1String("max")) {
                const TFieldType t = argumentType(argument);
                return t == TFieldType::ftMemo ? TFieldType::ftString : t;
            }
            if (f == QLatin1String("round") || f == QLatin1String("abs"))
                return TFieldType::ftFloat;
            return TFieldType::ftUnknown;
        }
    }
    return IsArithmetic(e) ? TFieldType::ftFloat : TFieldType::ftUnknown;
}

// The field type (and text size) of an answer column: its source column's
// declared type, else the type of its first value, else the type its
// expression gives (asked only then).
TFieldType TypeOfColumn(const QString& declared, const QVariant& first, const std::function<TFieldType()>& computed,
                        int& size)
{
    // The size survives for text columns only. FieldTypeFromDeclared may write it for another
    // type, so the branches below put it back to 0.
    size = 0;
    if (!declared.isEmpty()) {
        TFieldType t = FieldTypeFromDeclared(declared, &size);
        if (t == TFieldType::ftAutoInc)
            t = TFieldType::ftInteger;
        if (t == TFieldType::ftMemo) {
            size = 0;
            return TFieldType::ftString;
        }
        if (t != TFieldType::ftUnknown) {
            if (t != TFieldType::ftString)
                size = 0;
            return t;
        }
        size = 0;
    }
    // An answer without rows and a column that is NULL throughout both arrive here with a null
    // value. The callback runs only now because it may scan the SQL and prepare a probe. If it
    // cannot tell either, the column becomes text.
    if (first.isNull()) {
        const TFieldType t = computed();
        return t == TFieldType::ftUnknown ? TFieldType::ftString : t;
    }
    switch (first.typeId()) {
    case QMetaType::LongLong: return TFieldType::ftInteger;
    case QMetaType::Double: return TFieldType::ftFloat;
    default: return TFieldType::ftString;
    }
}

// A parameter value in the stored form of the layer.
QVariant StoredParam(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return TField::ToStored(TFieldType::ftDate, v);
    case QMetaType::QTime: return TField::ToStored(TFieldType::ftTime, v);
    case QMetaType::QDateTime: return TField::ToStored(TFieldType::ftDateTime, v);
    // SQLite has no boolean type, so true is bound as 1 and false as 0.
    case QMetaType::Bool: return QVariant(qlonglong(v.toBool() ? 1 : 0));
    default: return v;
    }
}

QVariantMap StoredParams(const QVariantMap& params)
{
    QVariantMap out;
    for (auto it = params.begin(); it != params.end(); ++it)
        out.insert(it.key(), StoredParam(it.value()));
    return out;
}

// Binds positional parameters from `positional` and named ones from `named`
// (names ignore case). A parameter without a value is an error, not a NULL.
void BindParams(TStmt& st, const QVariantList& positional, const QVariantMap& named)
{
    sqlite3_stmt* h = st.Handle();
    // This is the highest parameter index, not the number of parameters written: a lone ?3 makes
    // it 3, and the loop then also asks for values for 1 and 2.
    const int count = sqlite3_bind_parameter_count(h);
    int next = 0;
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(h, i);
        if (!raw || raw[0] == '?') {
            // ?NNN picks its value by its own number, ?2 giving positional[1]. A bare ? has no
            // name and takes the next unused position, and `next` moves for those alone: in "a =
            // :x AND b = ?" the second parameter gets positional[0].
            const int pos = raw && raw[1] ? QByteArray(raw + 1).toInt() - 1 : next++;
            if (pos < 0 || pos >= positional.size())
                throw EDatabaseError(QStringLiteral("Dotazu chybí hodnota parametru %1.").arg(i));
            st.Bind(i, StoredParam(positional[pos]));
            continue;
        }
        const QString name = QString::fromUtf8(raw + 1);
        // The exact spelling is tried first, so it wins where two keys differ only in case.
        // Otherwise the first key in the map's order that matches without case is used. The
        // leading ':', '@' or '$' is not part of the key.
        auto it = named.constFind(name);
        if (it == named.constEnd()) {
            for (auto p = named.constBegin(); p != named.constEnd(); ++p)
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                    it = p;
                    break;
                }
        }
        if (it == named.constEnd())
            throw EDatabaseError(QStringLiteral("Dotazu chybí hodnota parametru %1.").arg(name));
        st.Bind(i, StoredParam(*it));
    }
}

// Program SQL is one statement: a second one after it would silently not run.
void CheckSingleStatement(sqlite3* db, const QString& sqliteSql)
{
    // Must outlive the second prepare: `tail` points into this buffer.
    const QByteArray u = sqliteSql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* first = nullptr;
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &first, &tail) != SQLITE_OK)
        return; // preparing it again reports the error
    sqlite3_finalize(first);
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, int(u.constData() + u.size() - tail), &next, nullptr);
    sqlite3_finalize(next);
    // A closing semicolon, blanks or a comment after the statement prepare to no statement without
    // an error and are accepted. An error in the rest is refused too: the second statement may
    // fail to prepare just because it needs a table that the first would create.
    if (rc != SQLITE_OK || next)
        throw EDatabaseError(QStringLiteral("Chyba v SQL: dotaz smí obsahovat jen jeden příkaz."));
}

// Translator and guard errors reach the program as the layer's errors, and so
// does memory running out while an answer is read.
template <class F>
auto AsDatabaseError(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const sql::ESqlError& e) {
        throw EDatabaseError(e.Message());
    } catch (const std::bad_alloc&) {
        throw EDatabaseError(QStringLiteral("Pro výsledek dotazu nestačí paměť; dotaz byl přerušen."));
    }
}

// A row of a packed answer holds at most this many columns (one bit each of a
// row's columns already read); a wider answer is kept as lists of values.
constexpr int kMaxPackedColumns = 64;

// Keeps an answer's rows: packed while the answer is narrow enough, else as
// lists of values.
class TRowsReader {
public:
    TRowsReader(int columns, std::vector<TRow>& rows)
        : rows_(rows), columns_(columns)
    {
        // An answer with no columns or too many leaves packed_ null, and that alone decides where
        // Read puts its rows.
        if (columns > 0 && columns <= kMaxPackedColumns)
            packed_ = std::make_shared<TPackedRows>(columns);
    }
    void Read(sqlite3_stmt* st)
    {
        if (packed_) {
            for (int i = 0; i < columns_; ++i)
                packed_->AddValue(sqlite3_column_value(st, i));
            return;
        }
        TRow r;
        // Row numbers start at 1, as RowAt expects: the row with Rid 1 is at rows_[0].
        r.Rid = qint64(rows_.size()) + 1;
        r.Fit(qsizetype(columns_));
        for (int i = 0; i < columns_; ++i)
            r.Values[i] = TStmt::ColumnOf(st, i);
        rows_.push_back(std::move(r));
    }
    // Gives the buffer away, so it is called once, after the last Read. Null means that the rows
    // went into the caller's vector.
    std::shared_ptr<const TPackedRows> Packed() { return std::move(packed_); }

private:
    std::vector<TRow>& rows_;
    int columns_;
    std::shared_ptr<TPackedRows> packed_;
};

} // namespace

TQuery::TQuery(TSession& session) : session_(session) {}

TQuery::~TQuery()
{
    // Closed here while the overrides of TQuery can still be called; in the base destructor
    // InternalClose would no longer reach this class. An exception must not leave a destructor, so
    // it is dropped.
    try {
        Close();
    } catch (...) {
    }
}

void TQuery::SetSQL(const QString& sql)
{
    if (Active())
        Close();
    sql_ = sql;
    // The cached text belongs to the old SQL; kept, the next open would run the old query.
    translated_.clear();
}

void TQuery::SetDatabase(TDatabase* database)
{
    if (Active())
        Close();
    database_ = database;
    // The database takes part in finding the tables, so the same SQL may translate differently
    // now.
    translated_.clear();
}

void TQuery::SetReportSql(bool report)
{
    if (Active())
        Close();
    reportSql_ = report;
}

// Gives the cached text where there is one, so a refresh reruns the text of the open. The cache is
// set last: SQL that is refused here leaves it empty and is checked again at the next try.
QString TQuery::Translated()
{
    if (!translated_.isEmpty())
        return translated_;
    const sql::TSessionCatalog catalog(session_, database_);
    const sql::TTranslatedSql t = AsDatabaseError([&] { return sql::TranslateSql(sql_, catalog); });
    if (t.Kind != sql::TTranslatedSql::TKind::Query)
        throw EDatabaseError(reportSql_
                                 ? QStringLiteral("SQL sestavy bylo odmítnuto: není to dotaz SELECT. Sestava smí data jen číst.")
                                 : QStringLiteral("Dotaz nevrací data; příkaz se spouští přes ExecSQL."));
    if (!reportSql_) // the guard of report SQL checks this itself
        CheckSingleStatement(session_.Handle(), t.Sql);
    translated_ = t.Sql;
    return translated_;
}

// Needs the rows in place, since RowCount and RowAt supply the sample values, and translated_ set,
// since the scan reads the text that SQLite ran. origins_ runs parallel to the data fields by
// index; CopyDisplayFrom relies on that.
void TQuery::MakeFields(const QStringList& names, const QStringList& declared, std::vector<TOrigin> origins)
{
    origins_ = std::move(origins);
    ClearDataFields();
    std::optional<TSelectList> select; // read once, for a column without a value
    for (int i = 0; i < names.size(); ++i) {
        int size = 0;
        // A computed column takes the type of its first value that is not
        // NULL: a difference that is NULL in the first row is still a number.
        QVariant first;
        TRow row;
        for (qint64 rid = 1; rid <= RowCount(); ++rid) {
            RowAt(rid, row);
            if (first = row.Value(i); !first.isNull())
                break;
        }
        const TFieldType type = TypeOfColumn(declared.value(i), first, [&] {
            if (!select)
                select = ScanSelectList(translated_);
            return ComputedType(session_.Handle(), *select, i);
        }, size);
        CreateDataField(names[i], type, size, false);
    }
}

void TQuery::ReadProgramSql(const QString& sqliteSql)
{
    TSession::TReadTxn txn(session_); // one consistent picture of all the files read
    TStmt st(session_, sqliteSql);
    // Asks SQLite itself about the prepared statement, in addition to the translator's verdict in
    // Translated, and does so before the first step.
    if (!sqlite3_stmt_readonly(st.Handle()))
        throw EDatabaseError(QStringLiteral("Dotaz smí data jen číst."));
    BindParams(st, Params, ParamsByName);
    const int n = st.ColumnCount();
    TRowsReader reader(n, rows_);
    while (st.Step())
        reader.Read(st.Handle());
    // Before MakeFields, which otherwise would see no rows and take the type of each computed
    // column from its expression.
    packed_ = reader.Packed();
    // A refresh keeps the fields of the open, with their types and display properties, and
    // replaces only the rows.
    if (!loaded_) {
        QStringList names, declared;
        std::vector<TOrigin> origins;
        sqlite3_stmt* h = st.Handle();
        for (int i = 0; i < n; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(h, i));
            const char* decl = sqlite3_column_decltype(h, i);
            declared << (decl ? QString::fromUtf8(decl) : QString());
            // The three names are null for an expression and become empty strings. These functions
            // exist only in an SQLite built with SQLITE_ENABLE_COLUMN_METADATA.
            origins.push_back({QString::fromUtf8(sqlite3_column_database_name(h, i)),
                               QString::fromUtf8(sqlite3_column_table_name(h, i)),
                               QString::fromUtf8(sqlite3_column_origin_name(h, i))});
        }
        MakeFields(names, declared, std::move(origins));
    }
}

void TQuery::ReadReportSql(const QString& sqliteSql)
{
    if (!Params.isEmpty())
        throw EDatabaseError(QStringLiteral("SQL sestavy smí mít jen pojmenované parametry."));
    sql::TQueryAnswer answer;
    {
        TSession::TReadTxn txn(session_);
        // The column count is first known when a row arrives, so the reader is made then. An
        // answer without rows never makes one; packed_ stays null, rows_ stays empty and RowCount
        // gives 0.
        std::optional<TRowsReader> reader;
        answer = AsDatabaseError([&] {
            return sql::RunReadOnlyQuery(session_.Handle(), sqliteSql, StoredParams(ParamsByName), ReportOptions,
                                         [&](sqlite3_stmt* st, int columns) {
                                             if (!reader)
                                                 reader.emplace(columns, rows_);
                                             reader->Read(st);
                                         });
        });
        if (reader)
            packed_ = reader->Packed();
    }
    // The read transaction has ended with the block above; the names, types and origins come from
    // `answer`, not from a live statement.
    if (!loaded_) {
        std::vector<TOrigin> origins;
        for (int i = 0; i < answer.Columns.size(); ++i)
            origins.push_back({answer.OriginSchemas.value(i), answer.OriginTables.value(i), answer.OriginColumns.value(i)});
        MakeFields(answer.Columns, answer.DeclaredTypes, std::move(origins));
    }
}

void TQuery::ReadAll()
{
    session_.CheckOwner();
    // Translating may attach a folder: that happens before the read transaction.
    const QString sqliteSql = Translated();
    // The old rows go before the new ones are read, so the two answers are not held in memory
    // together. The price is that a refresh that fails while reading leaves no rows.
    ClearRows();
    try {
        if (reportSql_)
            ReadReportSql(sqliteSql);
        else
            ReadProgramSql(sqliteSql);
    } catch (const std::bad_alloc&) {
        // Frees the part read so far before the message is built, which itself needs memory.
        ClearRows();
        throw EDatabaseError(QStringLiteral("Pro výsledek dotazu nestačí paměť; dotaz byl přerušen."));
    } catch (...) {
        ClearRows();
        throw;
    }
    // Set last, so an open that fails does not count as loaded and the next one builds its fields.
    loaded_ = true;
}

qint64 TQuery::ExecSQL()
{
    session_.CheckOwner();
    if (reportSql_)
        throw EDatabaseError(QStringLiteral("SQL sestavy bylo odmítnuto: sestava smí data jen číst."));
    if (Active())
        Close();
    const sql::TSessionCatalog catalog(session_, database_);
    const sql::TTranslatedSql t = AsDatabaseError([&] { return sql::TranslateSql(sql_, catalog); });
    switch (t.Kind) {
    case sql::TTranslatedSql::TKind::CreateTable:
    case sql::TTranslatedSql::TKind::DropTable:
        // Takes the translator's result `t`, not just its SQL text. These two kinds bypass the
        // parameter binding below and report 0 rows.
        AsDatabaseError([&] { sql::ExecTableDefinition(session_, t, database_); });
        return 0;
    default:
        break;
    }
    CheckSingleStatement(session_.Handle(), t.Sql);
    TStmt st(session_, t.Sql);
    const bool writes = !sqlite3_stmt_readonly(st.Handle());
    // Bound before BeforeWrite and BumpAll, so a missing parameter stops the call while the
    // session's caches are untouched.
    BindParams(st, Params, ParamsByName);
    if (writes) {
        session_.BeforeWrite();
        session_.BumpAll(); // cached rows and counts of every cursor go
    }
    // Counted around this statement: sqlite3_changes keeps the count of the
    // last INSERT, UPDATE or DELETE through DDL.
    const qint64 before = sqlite3_total_changes64(session_.Handle());
    st.Run();
    // A count of 120 before and 123 after gives 3. SQLite's total also includes rows changed by
    // triggers.
    return writes ? qint64(sqlite3_total_changes64(session_.Handle()) - before) : 0;
}

int TQuery::CopyDisplayFrom(const TTable& source)
{
    CheckActive();
    const TDatabase* db = source.Database();
    const QString schema = db ? db->SchemaName() : QString();
    const QString table = sql::StripTableExtension(source.TableName());
    int copied = 0;
    // Fields are matched by the origin of their column, not by their name, so "Price AS Cena"
    // still finds the source field Price. A column selected twice is served twice.
    for (int i = 0; i < DataFieldCount() && i < int(origins_.size()); ++i) {
        const TOrigin& o = origins_[size_t(i)];
        if (o.Column.isEmpty() || sql::StripTableExtension(o.Table).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The schema is compared only when the source names a database; without one the table name
        // alone decides.
        if (!schema.isEmpty() && o.Schema != schema)
            continue;
        const TField* from = source.FindField(o.Column);
        if (!from)
            continue;
        TField& to = Fields(i);
        to.SetDisplayLabel(from->DisplayLabel());
        to.SetDisplayWidth(from->DisplayWidth());
        to.DisplayFormat = from->DisplayFormat;
        to.EditFormat = from->EditFormat;
        to.EditMask = from->EditMask;
        to.Visible = from->Visible;
        to.Alignment = from->Alignment;
        to.Tag = from->Tag;
        ++copied;
    }
    // One layout event for all the fields together, and none if nothing was copied.
    if (copied > 0)
        DataEvent(TDataEvent::deLayoutChange);
    return copied;
}

void TQuery::InternalOpen()
{
    // Makes the reading below rebuild the fields; InternalRefresh leaves the flag set and so keeps
    // them.
    loaded_ = false;
    ReadAll();
}

// Does not check rid: callers keep it within 1 to RowCount. A packed row gets only its place in
// the shared buffer, and its values are read when asked for.
void TQuery::RowAt(qint64 rid, TRow& row) const
{
    if (!packed_) {
        row = rows_[size_t(rid - 1)];
        return;
    }
    row.Rid = rid;
    row.Values.clear();
    row.Packed = packed_;
    row.PackedRow = int(rid - 1);
    // No column of this row has been read yet. MakeFields and FindMatch reuse one TRow for many
    // rows, so marks left from the last row would pass its values off as this one's.
    row.Have = 0;
}

void TQuery::ClearRows()
{
    packed_.reset();
    rows_.clear();
    // clear() alone keeps the vector's capacity, which after a large answer may be a lot of
    // memory.
    rows_.shrink_to_fit();
}

void TQuery::InternalClose()
{
    ClearRows();
    loaded_ = false;
    translated_.clear(); // tables may be created or dropped before the next open
}

void TQuery::InternalRefresh()
{
    if (loaded_)
        ReadAll();
}

bool TQuery::CursorFirst(TRow& row)
{
    if (RowCount() == 0)
        return false;
    RowAt(1, row);
    return true;
}

bool TQuery::CursorLast(TRow& row)
{
    if (RowCount() == 0)
        return false;
    RowAt(RowCount(), row);
    return true;
}

bool TQuery::CursorNext(const TRow& from, TRow& row)
{
    // With 5 rows, Rid 5 has no next row. A Rid below 1 is no row of the answer and is refused as
    // well.
    if (from.Rid < 1 || from.Rid >= RowCount())
        return false;
    RowAt(from.Rid + 1, row);
    return true;
}

bool TQuery::CursorPrior(const TRow& from, TRow& row)
{
    if (from.Rid <= 1 || from.Rid > RowCount())
        return false;
    RowAt(from.Rid - 1, row);
    return true;
}

bool TQuery::CursorJump(const TRow& from, int distance, TRow& row, int& moved)
{
    if (RowCount() == 0)
        return false;
    // With 10 rows, 5 on from row 8 stops at row 10 and `moved` is 2; 10 back from row 3 stops at
    // row 1 with -2. At the edge `moved` is 0 and the call still succeeds. The check above also
    // keeps the bounds of clamp in order, which it requires.
    const qint64 target = std::clamp<qint64>(from.Rid + distance, 1, RowCount());
    moved = int(target - from.Rid);
    RowAt(target, row);
    return true;
}

bool TQuery::CursorFetch(qint64 rid, TRow& row)
{
    if (rid < 1 || rid > RowCount())
        return false;
    RowAt(rid, row);
    return true;
}

qint64 TQuery::CursorInsert(const TRow&) { ReadOnlyError(); }
void TQuery::CursorUpdate(const TRow&, const TRow&) { ReadOnlyError(); }
void TQuery::CursorDelete(const TRow&) { ReadOnlyError(); }
qint64 TQuery::CursorCount() { return RowCount(); }
// Rows stay in the order they were read and none is inserted or removed, so the Rid serves as the
// record number, and CursorRowAt can pass it straight to CursorFetch.
int TQuery::CursorRecNo(const TRow& row) { return int(row.Rid); }

bool TQuery::CursorRowAt(int recNo, TRow& row) { return CursorFetch(recNo, row); }

// Walks the rows from the first, so the lowest matching row number wins whatever the current
// position.
qint64 TQuery::FindMatch(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const
{
    QStringList names;
    for (const auto& p : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << p.trimmed();
    // A single key may come as a bare value, several must come as a list. A list given for one
    // field is unpacked too and must then hold one value.
    QVariantList values = names.size() == 1 && keyValues.typeId() != QMetaType::QVariantList
                              ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("Počet hodnot neodpovídá počtu polí."));
    std::vector<const TField*> fields;
    for (const auto& n : names)
        fields.push_back(&FieldByName(n));
    const bool ci = options & loCaseInsensitive, partial = options & loPartialKey;
    TRow row;
    for (qint64 rid = 1; rid <= RowCount(); ++rid) {
        RowAt(rid, row);
        bool ok = true;
        for (size_t i = 0; i < fields.size() && ok; ++i) {
            const QVariant have = row.Value(fields[i]->Index());
            // Compared as text also where a column of another type holds a string, as SQLite
            // allows; a number made of it would be useless for matching.
            if (IsTextType(fields[i]->DataType()) || have.typeId() == QMetaType::QString) {
                const QString a = have.toString(), b = values[int(i)].toString();
                ok = partial ? CzechPrefixMatches(a, b, ci) : CompareCzech(a, b, ci) == 0;
            } else {
                // The wanted value is brought to the stored form first, so a date is compared with
                // a date as kept in the row. Here NULL matches only NULL; in the text branch above
                // it reads as an empty string.
                const QVariant want = TField::ToStored(fields[i]->DataType(), values[int(i)]);
                ok = have.isNull() ? want.isNull() : (!want.isNull() && have.toDouble() == want.toDouble());
            }
        }
        // A row must also pass AcceptRow, so Locate and Lookup do not return one that it turns
        // down. The cast is needed because AcceptRow is not const.
        if (ok && const_cast<TQuery*>(this)->AcceptRow(row))
            return rid;
    }
    return 0;
}

bool TQuery::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const qint64 rid = FindMatch(keyFields, keyValues, options);
    if (rid == 0)
        return false;
    // Called once a match is known and before the current row changes: a failed search moves
    // nothing and raises no scroll event, and an exception from here leaves the position as it
    // was.
    DoBeforeScroll();
    TRow row;
    RowAt(rid, row);
    SetCurrent(std::move(row));
    SetPositionFlags(false, false);
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
    return true;
}

QVariant TQuery::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    // Options 0 ask for a whole, case-sensitive match. The current row is not touched, unlike in
    // Locate.
    const qint64 rid = FindMatch(keyFields, keyValues, 0);
    if (rid == 0)
        return QVariant();
    TRow row;
    RowAt(rid, row);
    QVariantList out;
    for (const auto& n : resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TField& f = FieldByName(n.trimmed());
        out << TField::FromStored(f.DataType(), row.Value(f.Index()));
    }
    // One result field gives its bare value, several give a list in the order asked. No match gave
    // an invalid QVariant above, while a found NULL field comes from FromStored.
    return out.size() == 1 ? out[0] : QVariant(out);
}

bool TQuery::BookmarkValid(const TBookmark& bookmark)
{
    const qint64 rid = BookmarkRid(bookmark);
    // A bookmark holds a row number, so this says only that the present answer has such a row.
    // After a refresh the same number may stand for another record.
    return Active() && rid >= 1 && rid <= RowCount();
}

int TQuery::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    const qint64 ra = BookmarkRid(a), rb = BookmarkRid(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

} // namespace orbela::db
