/*
 * Fills message patterns with arguments, walking the pattern once from left to right and appending
 * plain characters and finished conversions to the result. A single argument position is shared by
 * the values and the "*" widths and precisions, so the order in which they are taken matters. The
 * number conversions produce digits without a sign, group them if asked, and put the minus in
 * front last. Whatever does not fit ends in one exception that names the whole pattern.
 */
#include "lib/utils/PartsFormat.h"

#include "lib/utils/CzechLocale.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"
#include "lib/utils/UtilsErrors.h"

#include <cmath>
#include <cstdio>

namespace orbela::lib {

namespace {

[[noreturn]] void Invalid(const QString& pattern)
{
    throw EConvertError(QStringLiteral("Formát '%1' je neplatný nebo neslučitelný s argumentem").arg(pattern));
}

// Bool is not in the list, so a bool argument is refused by each of the number conversions.
bool IsIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsNumber(const QVariant& v)
{
    return IsIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The digits of |value| rounded half away from zero to `decimals` places,
// with the decimal comma; `negative` tells whether a non-zero result is below
// zero.
QString FixedDigits(long double value, int decimals, bool& negative)
{
    // The sign is set aside so that halves round away from zero on both sides and grouping sees
    // digits only.
    const long double magnitude = std::fabs(value);
    // The program's rounding (halves away from zero, a double's representation
    // error below a half counting as the half); past its range, the plain one.
    const long double rounded = decimals <= -kMinRoundOrder && std::isfinite(magnitude) && magnitude < 1e18L
                                    ? RoundEx(-decimals, magnitude)
                                    : magnitude;
    // The cap only keeps the power within range; when it takes effect, the test below leaves the
    // scaled value unused.
    const long double scaled = rounded * PowerOfTen(std::min(decimals, kMaxRoundOrder));
    char buf[128];
    QString digits;
    if (decimals <= kMaxRoundOrder && std::isfinite(scaled) && scaled < 1e19L) {
        std::snprintf(buf, sizeof buf, "%.0Lf", std::round(scaled));
        digits = QString::fromLatin1(buf);
        // Makes room for a digit before the comma: 0.05 with 2 decimals is "5", is filled to "005"
        // and becomes "0,05".
        if (digits.size() <= decimals)
            digits = QString(decimals + 1 - digits.size(), u'0') + digits;
        if (decimals > 0)
            digits.insert(digits.size() - decimals, CzechLocale::DecimalSeparator);
    } else {
        std::snprintf(buf, sizeof buf, "%.*Lf", std::min(decimals, 60), magnitude);
        digits = QString::fromLatin1(buf).replace(u'.', CzechLocale::DecimalSeparator);
    }
    // Judged from the finished digits, so -0.001 with 2 decimals is "0,00" without a minus.
    bool zero = true;
    for (const QChar c : digits)
        if (c.isDigit() && c != u'0')
            zero = false;
    negative = value < 0 && !zero;
    return digits;
}

// Expects digits without a sign, because a leading "-" would be counted as a digit and "-123"
// would get a separator after the minus.
QString Grouped(const QString& fixed)
{
    qsizetype end = fixed.indexOf(CzechLocale::DecimalSeparator);
    if (end < 0)
        end = fixed.size();
    QString out;
    for (qsizetype i = 0; i < end; ++i) {
        // Counts from the decimal comma leftwards: in "1234567,89" separators go in where 6 and 3
        // whole digits remain.
        if (i > 0 && (end - i) % 3 == 0)
            out += CzechLocale::ThousandSeparator;
        out += fixed.at(i);
    }
    return out + fixed.mid(end);
}

QString Scientific(long double value, int precision)
{
    char buf[128];
    // The precision counts all digits, while printf counts decimals, hence the - 1; a precision of
    // 0 is treated as 1.
    std::snprintf(buf, sizeof buf, "%.*LE", std::max(precision, 1) - 1, value);
    QString text = QString::fromLatin1(buf).replace(u'.', CzechLocale::DecimalSeparator);
    // The exponent has at least three digits, as the program writes it.
    const qsizetype e = text.indexOf(u'E');
    // Skips the "E" and its sign, then fills the exponent: "E+03" becomes "E+003". Infinity and
    // NaN contain no "E" and stay as they are.
    if (e >= 0 && e + 2 <= text.size()) {
        QString exp = text.mid(e + 2);
        if (exp.size() < 3)
            exp = QString(3 - exp.size(), u'0') + exp;
        text = text.left(e + 2) + exp;
    }
    return text;
}

} // namespace

QString FormatNumber(long double value, int decimals)
{
    bool negative = false;
    const QString digits = Grouped(FixedDigits(value, std::max(decimals, 0), negative));
    return negative ? QStringLiteral("-") + digits : digits;
}

QString FormatParts(const QString& pattern, const QVariantList& args)
{
    QString out;
    qsizetype next = 0;
    const qsizetype n = pattern.size();
    // Hands out the next argument and moves on; running past the end of the list is an error of
    // the pattern.
    auto takeArg = [&]() -> const QVariant& {
        if (next < 0 || next >= args.size())
            Invalid(pattern);
        return args.at(next++);
    };
    // Reads digits or a "*" at i and moves i past them. The result tells whether anything was
    // there; without digits value is set to 0.
    auto readNumber = [&](qsizetype& i, int& value) -> bool {
        if (i < n && pattern.at(i) == u'*') {
            const QVariant& v = takeArg();
            if (!IsIntegral(v))
                Invalid(pattern);
            value = v.toInt();
            ++i;
            return true;
        }
        const qsizetype start = i;
        qint64 acc = 0;
        while (i < n && pattern.at(i).isDigit()) {
            acc = acc * 10 + pattern.at(i).digitValue();
            // Checked at each digit, so acc cannot overflow and a mistyped width cannot demand a
            // huge text.
            if (acc > 100000)
                Invalid(pattern);
            ++i;
        }
        value = static_cast<int>(acc);
        return i > start;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        ++i;
        if (i >= n)
            Invalid(pattern);
        if (pattern.at(i) == u'%') {
            out += u'%';
            continue;
        }
        // index:
        {
            // Looks ahead with a copy of i, since digits may be an index or a width. In "%1:d" the
            // colon makes 1 the index; in "%9.2n" there is none, so i stays put and the 9 is read
            // again as the width. A "*" must not be tried here, as that would already use up an
            // argument.
            qsizetype j = i;
            int index = 0;
            if (j < n && pattern.at(j) != u'*' && readNumber(j, index) && j < n && pattern.at(j) == u':') {
                next = index;
                i = j + 1;
            }
        }
        bool left = false;
        if (i < n && pattern.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(i, width);
        // Only a "*" argument can be negative; -8 means width 8 with the text on the left.
        if (width < 0) {
            left = true;
            width = -width;
        }
        // -1 means no precision, which each type replaces by its own default; a lone "." means 0.
        int precision = -1;
        if (i < n && pattern.at(i) == u'.') {
            ++i;
            if (!readNumber(i, precision))
                precision = 0;
        }
        if (i >= n)
            Invalid(pattern);
        const QChar type = pattern.at(i).toLower();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            // The value is taken after width and precision, so "%*.*f" expects the arguments in
            // the order width, precision, number.
            const QVariant& v = takeArg();
            if (!IsIntegral(v))
                Invalid(pattern);
            const qint64 value = v.toLongLong();
            if (type == u'u' && value < 0)
                Invalid(pattern);
            // Negating as unsigned also works for the smallest 64-bit integer, whose magnitude has
            // no signed counterpart.
            const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
            QString digits = QString::number(magnitude, type == u'x' ? 16 : 10).toUpper();
            // The minus is not counted: "%.5d" with -42 gives "-00042". A negative "%x" is
            // likewise a minus and the magnitude, -255 being "-FF".
            if (precision > digits.size())
                digits = QString(precision - digits.size(), u'0') + digits;
            text = (value < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'n':
        case u'f': {
            const QVariant& v = takeArg();
            if (!IsNumber(v))
                Invalid(pattern);
            const int decimals = precision < 0 ? 2 : precision;
            bool negative = false;
            QString digits = FixedDigits(v.toDouble(), decimals, negative);
            if (type == u'n')
                digits = Grouped(digits);
            text = (negative ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'g': {
            const QVariant& v = takeArg();
            if (!IsNumber(v))
                Invalid(pattern);
            text = FloatToStr(v.toDouble());
            // With precision 3, 1234.5 is first rounded to 1.23e+03 and then written as "1230". A
            // precision of 0, or of 15 and more, leaves the general text.
            if (precision > 0 && precision < 15) {
                // Fewer significant digits: rounded first, then written in general form.
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, static_cast<long double>(v.toDouble()));
                text = FloatToStr(std::strtold(buf, nullptr));
            }
            break;
        }
        case u'e': {
            const QVariant& v = takeArg();
            if (!IsNumber(v))
                Invalid(pattern);
            text = Scientific(v.toDouble(), precision < 0 ? 15 : precision);
            break;
        }
        case u's': {
            const QVariant& v = takeArg();
            // Numbers are not turned into text here; they need a conversion of their own.
            if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QChar
                && v.typeId() != QMetaType::QByteArray)
                Invalid(pattern);
            text = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default:
            Invalid(pattern);
        }
        if (text.size() < width) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    // Arguments left unused are not an error.
    return out;
}

} // namespace orbela::lib
