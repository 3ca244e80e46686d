/*
 * Turns numbers into Czech-form text and back, and converts variants to plain types on top of
 * that. Writing goes through a digit string plus the position of the decimal point, which the
 * general and the fixed form then lay out differently. Reading is done by functions that report
 * failure through their result; the throwing and zero-returning variants only wrap them. The
 * variant conversions give a blank value its neutral result first, then choose by stored type and
 * hand texts to the same readers, so a text in a variant obeys the same syntax as one read
 * directly. No state is kept between calls.
 */
#include "lib/utils/NumberUtils.h"

#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orbela::lib {

int MinInteger(int A, int B) { return B < A ? B : A; }
int MaxInteger(int A, int B) { return B > A ? B : A; }
// With a NaN in either argument the comparison is false, so A is returned here and in MaxFloat
// alike.
long double MinFloat(long double A, long double B) { return B < A ? B : A; }
long double MaxFloat(long double A, long double B) { return B > A ? B : A; }

bool BoolImp(bool A, bool B) { return !A || B; }
bool BoolEqv(bool A, bool B) { return A == B; }

// --- number texts ---------------------------------------------------------

namespace {

// The value is 0.digits times ten to the exponent: 1234.5 is "12345" with exponent 4, and 0.05 is
// "5" with exponent -1.
struct TDecimalDigits {
    bool negative = false;
    QString digits; // significant digits, no leading zero (empty for zero)
    int exponent = 0; // digits before the decimal point
};

// X rounded to Precision significant digits (1..20), as a digit string and the
// position of the decimal point.
TDecimalDigits ToDecimal(long double X, int Precision)
{
    TDecimalDigits d;
    // Negative zero counts as plain zero, so no text ever shows "-0".
    d.negative = std::signbit(X) && X != 0.0L;
    if (X == 0.0L)
        return d;
    char buf[80];
    // One digit stands before the point, hence Precision - 1 decimals and the + 1 on the exponent
    // below. A carry corrects the exponent by itself: 9.99 at precision 2 prints as 1.0e+01 and
    // gives "1" with exponent 2.
    std::snprintf(buf, sizeof buf, "%.*Le", Precision - 1, std::fabs(X));
    const char* e = std::strchr(buf, 'e');
    d.exponent = std::atoi(e + 1) + 1;
    // Taking digits only skips the decimal point, whichever character the C locale prints for it.
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(QLatin1Char(*p));
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    return d;
}

QString NonFinite(long double X)
{
    // NaN must be tested first, because NaN < 0 is false and it would come out as "INF".
    if (std::isnan(X))
        return QStringLiteral("NAN");
    return X < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString FloatToStr(long double X)
{
    if (!std::isfinite(X))
        return NonFinite(X);
    constexpr int precision = 15;
    const TDecimalDigits d = ToDecimal(X, precision);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    // 1E14 still has 15 whole digits and is written out, while 1E15 takes the exponent form. At
    // the small end 0.0001 has exponent -3 and gives "0,0001", but 0.00001 gives "1E-5".
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits.left(1);
        if (d.digits.size() > 1)
            out += CzechLocale::DecimalSeparator + d.digits.mid(1);
        out += QLatin1Char('E') + QString::number(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += QLatin1Char('0') + QString(CzechLocale::DecimalSeparator)
               + QString(-d.exponent, u'0') + d.digits;
    } else if (d.digits.size() <= d.exponent) {
        // The stripped zeros of a whole number are put back: "12" with exponent 4 becomes "1200".
        out += d.digits + QString(d.exponent - d.digits.size(), u'0');
    } else {
        out += d.digits.left(d.exponent) + CzechLocale::DecimalSeparator
               + d.digits.mid(d.exponent);
    }
    return out;
}

QString FloatToFixedStr(long double X)
{
    if (!std::isfinite(X))
        return NonFinite(X);
    constexpr int precision = 18;
    constexpr int decimals = 13;
    // One rounding, to whichever is shorter: 18 significant digits or 13 decimals.
    TDecimalDigits d = ToDecimal(X, precision);
    // With fewer than five whole digits the 13 decimals are the tighter limit: 1234.5 has exponent
    // 4, so 17 digits are kept. The rounding starts again from X, not from the digits already
    // rounded, since rounding twice could push a value just under a half upwards.
    if (!d.digits.isEmpty() && d.exponent + decimals < precision) {
        const int keep = d.exponent + decimals;
        if (keep <= 0) {
            // Below half of the last decimal it is zero; otherwise rounding may
            // still carry into the last decimal place.
            const long double unit = std::pow(10.0L, -decimals);
            // 7E-14 is at least half a unit and becomes 0,0000000000001; 4E-14 becomes zero, and
            // the empty digits drop its sign too.
            d = std::fabs(X) >= unit / 2 ? ToDecimal(X < 0 ? -unit : unit, precision)
                                          : TDecimalDigits{};
        } else {
            d = ToDecimal(X, keep);
        }
    }
    if (d.exponent > precision) {
        // Too many whole digits for the fixed form: exponent form.
        QString out = d.negative ? QStringLiteral("-") : QString();
        // Always 18 digits here, trailing zeros included: 1E18 gives "1,00000000000000000E+18".
        const QString digits = d.digits.leftJustified(precision, u'0');
        out += digits.left(1) + CzechLocale::DecimalSeparator + digits.mid(1);
        out += QStringLiteral("E+") + QString::number(d.exponent - 1);
        return out;
    }
    QString whole;
    QString frac;
    if (d.exponent <= 0) {
        whole = QStringLiteral("0");
        frac = QString(-d.exponent, u'0') + d.digits;
    } else {
        whole = d.digits.left(d.exponent).leftJustified(d.exponent, u'0');
        frac = d.digits.mid(d.exponent);
    }
    // Only fills up, never cuts: the rounding above has left at most 13 decimals. A number with 12
    // whole digits has 6 significant decimals at most, and the other 7 are zeros.
    frac = frac.leftJustified(decimals, u'0');
    const bool negative = d.negative && !d.digits.isEmpty();
    return (negative ? QStringLiteral("-") : QString()) + whole
           + CzechLocale::DecimalSeparator + frac;
}

// Checks the syntax by hand while building a copy with a decimal point for strtold, which alone
// would also accept forms such as "inf" or hexadecimal. Value is written only on success.
bool TryTextToFloat(const QString& Text, long double& Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    // Accept: [sign] digits [, digits] [E [sign] digits]
    QByteArray c;
    int i = 0;
    const int n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        c.append(char(t[i++].unicode()));
    // Counts digits on both sides of the comma, so ",5" and "5," are numbers but "," and "-," are
    // not.
    int mantissaDigits = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') {
        c.append(char(t[i++].unicode()));
        ++mantissaDigits;
    }
    if (i < n && t[i] == CzechLocale::DecimalSeparator) {
        c.append('.');
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            c.append(char(t[i++].unicode()));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        c.append('e');
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            c.append(char(t[i++].unicode()));
        int expDigits = 0;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            c.append(char(t[i++].unicode()));
            ++expDigits;
        }
        // An "E" must be followed by digits; "1E" and "1E+" are refused.
        if (expDigits == 0)
            return false;
    }
    // Anything left over refuses the text, such as the blank in "1 000" or the point in "1.5".
    if (i != n)
        return false;
    char* end = nullptr;
    const long double v = std::strtold(c.constData(), &end);
    // The finite test turns away exponents too large for the type, such as "1E9999".
    if (end != c.constData() + c.size() || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

long double TextToFloat(const QString& Text)
{
    long double v = 0;
    if (!TryTextToFloat(Text, v))
        throw EConvertError(QStringLiteral("'%1' není platné číslo").arg(Text));
    return v;
}

// --- integers -------------------------------------------------------------

bool TryTextToInt(const QString& Text, int& Value)
{
    int i = 0;
    const int n = Text.size();
    // Only leading blanks are skipped; a trailing one fails the digit test below.
    while (i < n && Text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-'))
        negative = Text[i++] == u'-';
    if (i >= n)
        return false;
    qint64 v = 0;
    if (Text[i] == u'$') {
        ++i;
        if (i >= n)
            return false;
        for (; i < n; ++i) {
            const char16_t ch = Text[i].unicode();
            const int d = (ch >= u'0' && ch <= u'9') ? ch - u'0'
                        : (ch >= u'a' && ch <= u'f') ? ch - u'a' + 10
                        : (ch >= u'A' && ch <= u'F') ? ch - u'A' + 10
                                                     : -1;
            if (d < 0)
                return false;
            // The limit is checked after each digit, so v cannot overflow however long the text
            // is, and leading zeros do no harm.
            v = v * 16 + d;
            if (v > 0xFFFFFFFFLL)
                return false;
        }
        // Hexadecimal digits give the 32 bits of the value ($FFFFFFFF is -1).
        const quint32 bits = static_cast<quint32>(v);
        // Negating in unsigned arithmetic wraps without overflow: "-$1" becomes $FFFFFFFF, which
        // is -1.
        Value = static_cast<qint32>(negative ? 0u - bits : bits);
        return true;
    }
    for (; i < n; ++i) {
        if (Text[i] < u'0' || Text[i] > u'9')
            return false;
        v = v * 10 + (Text[i].unicode() - '0');
        // The bound is one above the largest int so that "-2147483648" gets through; the same
        // digits without the minus are refused by the range test after the loop.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    Value = static_cast<int>(v);
    return true;
}

int TextToInt(const QString& Text)
{
    int v = 0;
    if (!TryTextToInt(Text, v))
        throw EConvertError(QStringLiteral("'%1' není platné celé číslo").arg(Text));
    return v;
}

int StrToIntZero(const QString& Text)
{
    int v = 0;
    return TryTextToInt(Text, v) ? v : 0;
}

bool IsIntegerText(const QString& Text)
{
    int v = 0;
    return TryTextToInt(Text, v);
}

bool CheckModulo11(const QString& Digits)
{
    // For "19" the sum is 9 * 1 + 1 * 2 = 11, which leaves 0 and passes. Reducing at each step
    // keeps both numbers small for a text of any length.
    int sum = 0;
    int weight = 1; // 2^i mod 11: the doubling weights taken modulo 11
    for (qsizetype i = Digits.size() - 1; i >= 0; --i) {
        const QChar c = Digits[i];
        if (c < u'0' || c > u'9')
            return false;
        sum = (sum + (c.unicode() - '0') * weight) % 11;
        weight = weight * 2 % 11;
    }
    return sum == 0;
}

// --- variants -------------------------------------------------------------

bool VarIsBlank(const QVariant& V)
{
    // An empty text that is not null is not blank, so the numeric and boolean conversions throw
    // for it.
    return !V.isValid() || V.isNull();
}

namespace {

// Being noreturn, it can end a function that returns a value without a return statement after it.
[[noreturn]] void CannotConvert(const QVariant& V, const char* target)
{
    throw EConvertError(QStringLiteral("Hodnotu '%1' nelze převést na %2")
                            .arg(V.toString(), QString::fromUtf8(target)));
}

// Bool is left out on purpose of the list; the callers deal with it before they ask.
bool IsNumberType(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

long double VarAsFloat(const QVariant& V)
{
    if (VarIsBlank(V))
        return 0.0L;
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? 1.0L : 0.0L;
    // 64-bit integers skip the detour through double, which would round 9007199254740993 to
    // 9007199254740992.
    if (V.typeId() == QMetaType::LongLong)
        return static_cast<long double>(V.toLongLong());
    if (V.typeId() == QMetaType::ULongLong)
        return static_cast<long double>(V.toULongLong());
    if (IsNumberType(V))
        return V.toDouble();
    // A date counts as its TDateTime: days since 30.12.1899, time as the fraction.
    if (V.typeId() == QMetaType::QDate)
        return QDateToDateTime(V.toDate());
    if (V.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(V.toDateTime());
    // The epoch is day 0, so a time alone gives just its fraction: 6:00 is 0.25.
    if (V.typeId() == QMetaType::QTime)
        return EncodeDateTime(DateTimeEpoch(), V.toTime());
    if (V.typeId() == QMetaType::QString) {
        long double v = 0;
        if (TryTextToFloat(V.toString(), v))
            return v;
    }
    CannotConvert(V, "číslo");
}

int VarAsInteger(const QVariant& V)
{
    if (VarIsBlank(V))
        return 0;
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? 1 : 0;
    long double f = 0;
    if (V.typeId() == QMetaType::QString) {
        int i = 0;
        // The integer syntax comes first because only it knows "$1F". Texts it refuses, such as
        // "2,5" or "5 " with a trailing blank, get a second chance as decimal numbers.
        if (TryTextToInt(V.toString(), i))
            return i;
        if (!TryTextToFloat(V.toString(), f))
            CannotConvert(V, "celé číslo");
    } else if (IsNumberType(V) || V.typeId() == QMetaType::QDate || V.typeId() == QMetaType::QDateTime
               || V.typeId() == QMetaType::QTime) {
        f = VarAsFloat(V);
    } else {
        CannotConvert(V, "celé číslo");
    }
    // So 2.5 gives 2 and 3.5 gives 4. Dates round as well: a date-time after noon counts as the
    // next day.
    const long double r = std::nearbyintl(f); // halves to even
    // Written as "not inside the range" so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        CannotConvert(V, "celé číslo");
    return static_cast<int>(r);
}

QString VarAsString(const QVariant& V)
{
    if (VarIsBlank(V))
        return QString();
    switch (V.typeId()) {
    case QMetaType::Bool:
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(V.toDouble());
    case QMetaType::QDate:
        return V.toDate().toString(CzechLocale::ShortDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = V.toDateTime();
        // A date-time at exactly midnight is written as the date alone, so its text cannot be told
        // from that of a QDate.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(CzechLocale::ShortDateFormat);
        return dt.toString(CzechLocale::ShortDateFormat + QLatin1Char(' ') + CzechLocale::LongTimeFormat);
    }
    default:
        if (!V.canConvert<QString>())
            CannotConvert(V, "text");
        return V.toString();
    }
}

bool VarAsBoolean(const QVariant& V)
{
    if (VarIsBlank(V))
        return false;
    if (V.typeId() == QMetaType::Bool)
        return V.toBool();
    if (IsNumberType(V))
        return VarAsFloat(V) != 0.0L;
    if (V.typeId() == QMetaType::QString) {
        const QString t = V.toString().trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Other texts count by their number: "0,0" is false, "2" is true, "abc" throws. Dates and
        // times have no truth value and throw as well.
        long double v = 0;
        if (TryTextToFloat(t, v))
            return v != 0.0L;
    }
    CannotConvert(V, "logickou hodnotu");
}

} // namespace orbela::lib
