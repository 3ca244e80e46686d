/*
 * Turns text typed by a person or a program into the form the data layer stores, or gives nullopt
 * when it does not fit. ValueToStored picks the converter by field type; the converters for dates,
 * times and timestamps share ParseDate and ParseTime, which check the shape with a regular
 * expression and then let QDate or QTime judge the values. No state is kept between calls apart
 * from the compiled expressions.
 */
#include "platform/db/filter/ValueForms.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace orbela::db::forms {

namespace {

const QRegularExpression& CzechDateRe()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    return re;
}

const QRegularExpression& IsoDateRe()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    return re;
}

const QRegularExpression& TimeRe()
{
    // A fraction needs seconds before it, and minutes and seconds need two digits: "8:05" and
    // "8:05:07,5" match, "8:5" does not.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3}))?)?$"));
    return re;
}

std::optional<QDate> ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    int y = 0, m = 0, d = 0;
    if (auto mm = CzechDateRe().match(t); mm.hasMatch()) {
        d = mm.captured(1).toInt();
        m = mm.captured(2).toInt();
        y = mm.captured(3).toInt();
    } else if (auto mi = IsoDateRe().match(t); mi.hasMatch()) {
        y = mi.captured(1).toInt();
        m = mi.captured(2).toInt();
        d = mi.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (y < 1)
        return std::nullopt;
    // The expressions let through 31.2.2024 or 45.1.2024; QDate refuses what is not in the
    // calendar.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseTime(const QString& text)
{
    const auto m = TimeRe().match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    int ms = 0;
    if (!m.captured(4).isEmpty()) {
        // The digits are a decimal fraction, not a count of milliseconds: "8:05:07.5" gives "5",
        // padded to "500". Without the padding it would be 5 ms.
        QString frac = m.captured(4);
        while (frac.size() < 3)
            frac += QLatin1Char('0');
        ms = frac.toInt();
    }
    const QTime time(h, mi, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString DateText(const QDate& d)
{
    // Fixed widths make the stored texts sort in date order: 5.3.2024 becomes 2024-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QString> DateToStored(const QString& text)
{
    const auto d = ParseDate(text);
    if (!d)
        return std::nullopt;
    return DateText(*d);
}

std::optional<QString> TimeToStored(const QString& text)
{
    const auto t = ParseTime(text);
    if (!t)
        return std::nullopt;
    return t->toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::optional<QString> TimestampToStored(const QString& text)
{
    // Trimming comes first so that a trailing blank is not taken for the separator before a
    // missing time. The split is at the first blank or T; further blanks before the time go when
    // ParseTime trims its part.
    const QString t = text.trimmed();
    const int blank = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const auto d = ParseDate(datePart);
    if (!d)
        return std::nullopt;
    QTime time(0, 0);
    if (blank >= 0) {
        const auto tm = ParseTime(t.mid(blank + 1));
        if (!tm)
            return std::nullopt;
        time = *tm;
    }
    return DateText(*d) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::optional<QVariant> NumberToStored(const QString& text)
{
    // Refuses "1 000" and "1.000,5": at most one separator fits, so the replacement below yields
    // at most one point.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const bool integral = !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))
        && !t.contains(QLatin1Char('E'));
    // An integer too large for qlonglong, such as 9223372036854775808, falls through to the double
    // conversion. "1e3" and "5." go there directly and give doubles although they are whole.
    if (integral) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return QVariant(v);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QVariant(v);
}

std::optional<int> BooleanToStored(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"t" || t == u"ano" || t == u"a" || t == u"yes" || t == u"1")
        return 1;
    if (t == u"false" || t == u"f" || t == u"ne" || t == u"n" || t == u"no" || t == u"0")
        return 0;
    return std::nullopt;
}

std::optional<QVariant> ValueToStored(const QString& text, TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftUnknown:
        // Text is neither trimmed nor checked, so an empty string stays a value here, while for
        // the other types it gives nullopt.
        return QVariant(text);
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
        return NumberToStored(text);
    case TFieldType::ftBoolean:
        if (auto b = BooleanToStored(text))
            return QVariant(*b);
        return std::nullopt;
    case TFieldType::ftDate:
        if (auto d = DateToStored(text))
            return QVariant(*d);
        return std::nullopt;
    case TFieldType::ftTime:
        if (auto t = TimeToStored(text))
            return QVariant(*t);
        return std::nullopt;
    case TFieldType::ftDateTime:
        if (auto t = TimestampToStored(text))
            return QVariant(*t);
        return std::nullopt;
    }
    return std::nullopt;
}

bool LooksLikeCzechDate(const QString& text)
{
    // Tests the shape alone: 31.2.2024 matches, yet DateToStored refuses it.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}(\\s+\\d{1,2}:\\d{2}(:\\d{2}([.,]\\d{1,3})?)?)?\\s*$"));
    return re.match(text).hasMatch();
}

} // namespace orbela::db::forms
