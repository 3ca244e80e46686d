/*
 * Turns a list of key fields and values into a condition text that picks out a record, in two
 * dialects. GetKeyCondition writes a filter expression with values in day-first form and quotes
 * only where needed; GetKeyConditionQuoted writes SQL with quoted texts and ISO-style dates. Both
 * put each comparison in parentheses and join them with "and", and they share the number
 * formatting but treat missing values differently.
 */
#include "lib/tables/KeyCondition.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace orbela::lib {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A text that stands for itself unquoted: letters, digits and a few marks of
// document numbers, not ending in "*" (a prefix) and not a connector word.
bool IsPlainWord(const QString& Text)
{
    // An empty text is not plain, so it is written as two quotes and stays distinct from a null
    // value, which gives no text at all.
    if (Text.isEmpty())
        return false;
    for (const QChar c : Text)
        if (!(IsNameChar(c) || c == u'/' || c == u'-' || c == u'.'))
            return false;
    return true;
}

// Doubling the inner quotes keeps them from ending the literal: O'Neil becomes 'O''Neil'.
QString Quoted(const QString& Text)
{
    QString v = Text;
    v.replace(u'\'', QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString NumberText(double v)
{
    // The shortest text that reads back to the same double, with "." so that no
    // decimal comma meets a list of values.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString TimeText(const QTime& t)
{
    return t.toString(QStringLiteral("H:mm:ss.zzz"));
}

QString DateText(const QDate& d)
{
    return d.toString(QStringLiteral("d.M.yyyy"));
}

} // namespace

// A name with a space or punctuation goes into brackets, while national letters and digits pass as
// they are.
QString FilterFieldName(const QString& Name)
{
    for (const QChar c : Name)
        if (!IsNameChar(c))
            return QLatin1Char('[') + Name + QLatin1Char(']');
    return Name;
}

// Numbers, Booleans, dates and times are written without quotes, so 5 March 2024, 9:05 gives
// 5.3.2024 9:05:00.000. Texts such as FV-12/3 stay bare too; others are quoted.
QString FilterValueText(db::TFieldType Type, const QVariant& Value)
{
    using db::TFieldType;
    if (!Value.isValid() || Value.isNull())
        return QString();
    switch (Type) {
    case TFieldType::ftFloat:
        return NumberText(Value.toDouble());
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
        return QString::number(Value.toLongLong());
    case TFieldType::ftBoolean:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate:
        return DateText(Value.toDate());
    case TFieldType::ftTime:
        return TimeText(Value.toTime());
    case TFieldType::ftDateTime: {
        const QDateTime dt = Value.toDateTime();
        return DateText(dt.date()) + QLatin1Char(' ') + TimeText(dt.time());
    }
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftUnknown:
        break;
    }
    const QString text = Value.toString();
    return IsPlainWord(text) ? text : Quoted(text);
}

// Keys Rada=FV and Cislo=15 give "(Rada=FV)and(Cislo=15)". An empty list gives an empty text, and
// a null value leaves nothing after the equals sign.
QString GetKeyCondition(const std::vector<TKeyValue>& Keys)
{
    QString out;
    for (const TKeyValue& k : Keys) {
        if (!out.isEmpty())
            out += QStringLiteral("and");
        // Passing both texts to one arg call replaces them together, so a "%2" inside a field name
        // is not taken for a placeholder.
        out += QStringLiteral("(%1=%2)").arg(FilterFieldName(k.FieldName),
                                            FilterValueText(k.Type, k.Value));
    }
    return out;
}

namespace {

// Stricter than IsNameChar: only ASCII letters, digits and the underscore, and no leading digit.
bool IsPlainIdentifier(const QString& Name)
{
    if (Name.isEmpty() || Name[0].isDigit())
        return false;
    for (const QChar c : Name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// With an alias the name is always quoted, as in a.'Cislo'. Without one, a plain identifier stays
// bare and any other name goes into double quotes, with inner ones doubled.
QString SqlFieldName(const QString& Alias, const QString& Name)
{
    if (!Alias.isEmpty())
        return Alias + QStringLiteral(".'") + Name + QLatin1Char('\'');
    if (IsPlainIdentifier(Name))
        return Name;
    QString n = Name;
    n.replace(u'"', QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// One comparison: "(a.'Cislo'=15)", "(a.'Rada'='FV')". A missing number or
// Boolean is NULL; a missing text, date or time may be stored as NULL or as the
// empty text, so both are matched.
QString SqlComparison(const QString& Field, db::TFieldType Type, const QVariant& Value)
{
    using db::TFieldType;
    const bool null = !Value.isValid() || Value.isNull();
    QString value;
    switch (Type) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
    case TFieldType::ftBoolean:
        // Returns at once, because in SQL a comparison with "=" to NULL is never true.
        if (null)
            return QStringLiteral("(%1 IS NULL)").arg(Field);
        value = Type == TFieldType::ftBoolean ? (Value.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                              : FilterValueText(Type, Value);
        break;
    case TFieldType::ftDate:
        // The parts are zero-padded, unlike in the filter form: 5 March 2024 becomes '2024-03-05'.
        value = null ? QString() : Quoted(Value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case TFieldType::ftTime:
        value = null ? QString() : Quoted(Value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        break;
    case TFieldType::ftDateTime:
        value = null ? QString()
                     : Quoted(Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        break;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftUnknown:
        value = null || Value.toString().isEmpty() ? QString() : Quoted(Value.toString());
        break;
    }
    // Empty here can only mean a missing text, date or time, since Quoted adds at least its two
    // quotes and the numeric types have returned or hold digits.
    if (value.isEmpty())
        return QStringLiteral("(coalesce(%1,'')='')").arg(Field);
    return QLatin1Char('(') + Field + QLatin1Char('=') + value + QLatin1Char(')');
}

} // namespace

// With alias a, Rada=FV and Cislo=15 give "(a.'Rada'='FV')and(a.'Cislo'=15)". An empty list gives
// an empty text, so the caller gets no condition at all.
QString GetKeyConditionQuoted(const QString& Alias, const std::vector<TKeyValue>& Keys)
{
    QString out;
    for (const TKeyValue& k : Keys) {
        if (!out.isEmpty())
            out += QStringLiteral("and");
        out += SqlComparison(SqlFieldName(Alias, k.FieldName), k.Type, k.Value);
    }
    return out;
}

} // namespace orbela::lib
