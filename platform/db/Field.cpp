#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/FieldAlignment.h"
#include "platform/db/FieldText.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace orbela::db {

namespace {

const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
const QString kTimeFmt = QStringLiteral("HH:mm:ss.zzz");
const QString kStampFmt = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The stored forms of dates and times are fixed ISO texts, and "d.M.yyyy" is
// how a field shows a date: both are read and written here directly, as Qt's
// general parser and formatter cost more than reading the rest of a row.

// n digits at p as a number; -1 when any is not a digit.
int Digits(const QChar* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + int(c - u'0');
    }
    return v;
}

// "yyyy-MM-dd"
bool ParseIsoDate(QStringView s, QDate& out)
{
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    const int y = Digits(s.data(), 4), m = Digits(s.data() + 5, 2), d = Digits(s.data() + 8, 2);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return false;
    out = QDate(y, m, d);
    return true;
}

// "HH:mm:ss.zzz"
bool ParseIsoTime(QStringView s, QTime& out)
{
    if (s.size() != 12 || s[2] != u':' || s[5] != u':' || s[8] != u'.')
        return false;
    const int h = Digits(s.data(), 2), m = Digits(s.data() + 3, 2), sec = Digits(s.data() + 6, 2),
              ms = Digits(s.data() + 9, 3);
    if (h < 0 || m < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, m, sec, ms))
        return false;
    out = QTime(h, m, sec, ms);
    return true;
}

// "yyyy-MM-dd HH:mm:ss.zzz"
bool ParseIsoStamp(QStringView s, QDateTime& out)
{
    QDate d;
    QTime t;
    if (s.size() != 23 || s[10] != u' ' || !ParseIsoDate(s.left(10), d) || !ParseIsoTime(s.mid(11), t))
        return false;
    out = QDateTime(d, t, Qt::UTC);
    return true;
}

// Appends v with at least `width` digits (v >= 0).
void Append(char*& p, int v, int width)
{
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        tmp[n++] = '0';
    while (n > 0)
        *p++ = tmp[--n];
}

// A date's parts, taken in one calendar conversion (each of QDate's year(), month()
// and day() converts the day number anew, which showed in scans of date columns).
struct TYmd {
    int y = 0, m = 0, d = 0;
    explicit TYmd(const QDate& date) { date.getDate(&y, &m, &d); }
    // Years of four digits are written directly; others (and invalid dates) go through Qt.
    bool Plain() const { return y >= 1 && y <= 9999; }
};

QString IsoDate(const QDate& d)
{
    const TYmd ymd(d);
    if (!ymd.Plain())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    char buf[16], *p = buf;
    Append(p, ymd.y, 4);
    *p++ = '-';
    Append(p, ymd.m, 2);
    *p++ = '-';
    Append(p, ymd.d, 2);
    return QString::fromLatin1(buf, p - buf);
}

void AppendIsoTime(char*& p, const QTime& t)
{
    Append(p, t.hour(), 2);
    *p++ = ':';
    Append(p, t.minute(), 2);
    *p++ = ':';
    Append(p, t.second(), 2);
    *p++ = '.';
    Append(p, t.msec(), 3);
}

QString IsoTime(const QTime& t)
{
    char buf[16], *p = buf;
    AppendIsoTime(p, t);
    return QString::fromLatin1(buf, p - buf);
}

QString IsoStamp(const QDateTime& t)
{
    const TYmd ymd(t.date());
    if (!ymd.Plain())
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    char buf[32], *p = buf;
    Append(p, ymd.y, 4);
    *p++ = '-';
    Append(p, ymd.m, 2);
    *p++ = '-';
    Append(p, ymd.d, 2);
    *p++ = ' ';
    AppendIsoTime(p, t.time());
    return QString::fromLatin1(buf, p - buf);
}

// "d.M.yyyy", with " H:mm:ss" for a stamp.
QString ShownDate(const QDate& d, const QTime* t = nullptr)
{
    const TYmd ymd(d);
    if (!ymd.Plain())
        return t ? QDateTime(d, *t, Qt::UTC).toString(QStringLiteral("d.M.yyyy H:mm:ss"))
                 : d.toString(QStringLiteral("d.M.yyyy"));
    char buf[32], *p = buf;
    Append(p, ymd.d, 1);
    *p++ = '.';
    Append(p, ymd.m, 1);
    *p++ = '.';
    Append(p, ymd.y, 4);
    if (t) {
        *p++ = ' ';
        Append(p, t->hour(), 1);
        *p++ = ':';
        Append(p, t->minute(), 2);
        *p++ = ':';
        Append(p, t->second(), 2);
    }
    return QString::fromLatin1(buf, p - buf);
}

QString ShownTime(const QTime& t)
{
    char buf[16], *p = buf;
    Append(p, t.hour(), 1);
    *p++ = ':';
    Append(p, t.minute(), 2);
    *p++ = ':';
    Append(p, t.second(), 2);
    return QString::fromLatin1(buf, p - buf);
}

} // namespace

namespace {

// Made once: a report formats every amount of every row.
const QLocale& GroupedLocale()
{
    static const QLocale grouped(QLocale::Czech, QLocale::CzechRepublic);
    return grouped;
}

const QLocale& PlainLocale()
{
    static const QLocale plain = [] {
        QLocale l(QLocale::Czech, QLocale::CzechRepublic);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return plain;
}

QString QtFixed(double v, int decimals, bool grouped)
{
    return (grouped ? GroupedLocale() : PlainLocale()).toString(v, 'f', decimals);
}

QString QtPlain(double v)
{
    return GroupedLocale().toString(v, 'g', 15).remove(QChar(0xA0));
}

// Qt writes a number's digits through its double-conversion code, whose exact
// fallback (taken for most amounts at 15 significant digits) costs more than
// the rest of a report row; std::to_chars gives the same correctly rounded
// digits at a fraction of that. The two round an exact tie differently (half
// up against half to even), so a number that may lie half way between its
// two roundings, and anything out of the plain range (zero, huge, tiny, not
// finite), is left to Qt. The Czech symbols are the locale's own.
struct TFastNumbers {
    QChar Point, Minus, Group;
    bool Usable = false;
};

// The digits of v kept to `keep` places after the point (fixed) or `keep`
// significant digits (general), or false when v may be a tie at that place.
bool Rounded(double v, bool fixed, int keep, char* out, size_t size, size_t& length)
{
    char probe[64];
    // Six more places show whether the dropped part is exactly one half.
    const auto p = fixed ? std::to_chars(probe, probe + sizeof probe, v, std::chars_format::fixed, keep + 6)
                         : std::to_chars(probe, probe + sizeof probe, v, std::chars_format::scientific, keep + 5);
    if (p.ec != std::errc())
        return false;
    const char* end = fixed ? p.ptr : std::find(probe, p.ptr, 'e');
    const char* dropped = end - 6;
    if (dropped[0] == '5' && std::all_of(dropped + 1, end, [](char c) { return c == '0'; }))
        return false;
    const auto r = fixed ? std::to_chars(out, out + size, v, std::chars_format::fixed, keep)
                         : std::to_chars(out, out + size, v, std::chars_format::general, keep);
    if (r.ec != std::errc())
        return false;
    length = size_t(r.ptr - out);
    return true;
}

// The Czech text of the plain digits in (sign, digits, '.', digits), or an
// empty text when the digits need Qt (an exponent, or no digit but zeros).
QString Localized(const char* in, size_t n, bool grouped, const TFastNumbers& f)
{
    const bool negative = n > 0 && in[0] == '-';
    const char* digits = in + (negative ? 1 : 0);
    const char* end = in + n;
    if (std::find(digits, end, 'e') != end || std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; }))
        return QString();
    const char* point = std::find(digits, end, '.');
    const qsizetype whole = point - digits;
    // Written into the text's own room: one allocation per number.
    QString s(qsizetype(n) + (grouped ? whole / 3 : 0), Qt::Uninitialized);
    QChar* out = s.data();
    QChar* const first = out;
    if (negative)
        *out++ = f.Minus;
    for (qsizetype i = 0; i < whole; ++i) {
        if (grouped && i > 0 && (whole - i) % 3 == 0)
            *out++ = f.Group;
        *out++ = QLatin1Char(digits[i]);
    }
    if (point != end) {
        *out++ = f.Point;
        for (const char* c = point + 1; c != end; ++c)
            *out++ = QLatin1Char(*c);
    }
    s.truncate(out - first);
    return s;
}

// The shortest digits that read back as v, when they are also v's digits at
// `significant` significant digits (else false). Any decimal of at most
// fifteen significant digits reads back from its nearest double unchanged,
// so v lies strictly nearer to those shortest digits than to any other
// number of fifteen digits: rounding v at that place, however ties are
// rounded, gives them back. The shortest digits come much cheaper than
// digits at a precision.
//
// With `decimals` (0 or more) the digits are v's at that many places after the
// point instead, padded with zeros: when they have no more places and that
// place lies above v's fifteenth significant digit by one at least, the
// number nearest to v at that place is again those shortest digits.
// The shortest digits of an amount in whole hundredths (v is the double nearest
// to r / 100 for a whole r of at most fifteen digits: no shorter decimal reads
// back as v, as two numbers of fifteen digits never share their double), at
// out; the end, or nullptr for another number.
char* Hundredths(double v, char* out, size_t size)
{
    const double r = std::nearbyint(v * 100);
    if (!(std::fabs(r) < 1e15) || r / 100 != v || size < 20)
        return nullptr;
    char digits[20];
    int n = 0;
    for (auto u = quint64(std::fabs(r)); u > 0 || n < 3; u /= 10)
        digits[n++] = char('0' + u % 10);
    int last = 0; // trailing zeros of the hundredths are dropped
    while (last < 2 && digits[last] == '0')
        ++last;
    char* p = out;
    if (v < 0)
        *p++ = '-';
    for (int i = n - 1; i >= 2; --i)
        *p++ = digits[i];
    if (last < 2) {
        *p++ = '.';
        for (int i = 1; i >= last; --i)
            *p++ = digits[i];
    }
    return p;
}

bool Shortest(double v, int significant, char* out, size_t size, size_t& length, int decimals = -1)
{
    std::to_chars_result r{Hundredths(v, out, size), std::errc()};
    if (!r.ptr)
        r = std::to_chars(out, out + size, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    int counted = 0, whole = 0, leadingZeros = 0, places = 0;
    bool started = false, afterPoint = false;
    for (const char* c = out; c != r.ptr; ++c) {
        if (*c == '.') {
            afterPoint = true;
            continue;
        }
        if (*c < '0' || *c > '9')
            continue;
        places += afterPoint ? 1 : 0;
        whole += afterPoint ? 0 : 1;
        started = started || *c != '0';
        counted += started ? 1 : 0;
        leadingZeros += !started && afterPoint ? 1 : 0;
    }
    if (!started || counted > significant)
        return false;
    size_t n = size_t(r.ptr - out);
    if (decimals >= 0) {
        // The place of the digits' leading digit (0: units, -1: tenths).
        const char* digits = out + (out[0] == '-' ? 1 : 0);
        const int lead = digits[0] == '0' ? -leadingZeros - 1 : whole - 1;
        if (places > decimals || lead + decimals > significant - 2 || n + size_t(decimals - places) + 1 > size)
            return false;
        if (places == 0 && decimals > 0)
            out[n++] = '.';
        for (int i = places; i < decimals; ++i)
            out[n++] = '0';
    }
    length = n;
    return true;
}

QString FastFixed(double v, int decimals, bool grouped, const TFastNumbers& f)
{
    if (!f.Usable || !std::isfinite(v) || std::fabs(v) >= 1e15 || decimals < 0 || decimals > 15)
        return QString();
    char buf[64];
    size_t n = 0;
    if (Shortest(v, 15, buf, sizeof buf, n, decimals) || Rounded(v, true, decimals, buf, sizeof buf, n))
        return Localized(buf, n, grouped, f);
    return QString();
}

QString FastPlain(double v, const TFastNumbers& f)
{
    if (!f.Usable || !std::isfinite(v) || std::fabs(v) >= 1e15 || std::fabs(v) < 1e-4)
        return QString();
    char buf[64];
    size_t n = 0;
    if (Shortest(v, 15, buf, sizeof buf, n) || Rounded(v, false, 15, buf, sizeof buf, n))
        return Localized(buf, n, false, f);
    return QString();
}

// The locale's symbols, used only when they give Qt's own texts for numbers
// that show every rule (grouping, sign, decimals, trailing zeros).
const TFastNumbers& FastNumbers()
{
    static const TFastNumbers numbers = [] {
        TFastNumbers f;
        const QLocale& l = GroupedLocale();
        const QString point = l.decimalPoint(), minus = l.negativeSign(), group = l.groupSeparator();
        if (point.size() != 1 || minus.size() != 1 || group.size() != 1)
            return f;
        f.Point = point[0];
        f.Minus = minus[0];
        f.Group = group[0];
        f.Usable = true;
        // (An empty fast text is a number left to Qt.)
        for (const double v : {1.0, -1.5, 12.25, 999.0, 1000.0, -1234.5, 12345.678, 123456.0, 1234567.891,
                               -98765432.1, 0.0001234, 0.5, 100.0}) {
            for (int d : {0, 2, 3})
                for (bool g : {false, true})
                    if (const QString fast = FastFixed(v, d, g, f); !fast.isEmpty() && fast != QtFixed(v, d, g))
                        f.Usable = false;
            if (const QString fast = FastPlain(v, f); !fast.isEmpty() && fast != QtPlain(v))
                f.Usable = false;
        }
        return f;
    }();
    return numbers;
}

} // namespace

QString FormatNumber(double v, const QString& fmt)
{
    // "0.00", "#,##0.00", "0": decimals after the point, grouping with a comma.
    int dot = fmt.indexOf(QLatin1Char('.'));
    int decimals = dot < 0 ? 0 : int(fmt.size() - dot - 1);
    const bool grouped = fmt.contains(QLatin1Char(','));
    QString fast = FastFixed(v, decimals, grouped, FastNumbers());
    return fast.isEmpty() ? QtFixed(v, decimals, grouped) : fast;
}

QString FormatPlainNumber(double v)
{
    QString fast = FastPlain(v, FastNumbers());
    return fast.isEmpty() ? QtPlain(v) : fast;
}

TField::TField(TDataSet& dataSet, const QString& name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(dataSet), name_(name), type_(type), size_(size), kind_(kind)
{
    Alignment = DefaultAlignment(type);
}

int TField::DisplayWidth() const
{
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case TFieldType::ftString: return size_ > 0 ? size_ : 20;
    case TFieldType::ftMemo: return 10;
    case TFieldType::ftBoolean: return 5;
    case TFieldType::ftDate: return 10;
    case TFieldType::ftTime: return 8;
    case TFieldType::ftDateTime: return 19;
    case TFieldType::ftSmallint: return 6;
    default: return 10;
    }
}

QVariant TField::ToStored(TFieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return IsTextType(type) ? QVariant(QString()) : QVariant();
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return v.toString();
    case TFieldType::ftFloat: {
        bool ok = false;
        // A text is read with the decimal point first, never with a comma as a
        // group separator: "1,250" typed by a Czech user is 1.25, not 1250.
        static const QLocale point = [] {
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::RejectGroupSeparator);
            return c;
        }();
        double d = v.typeId() == QMetaType::QString ? point.toDouble(v.toString().trimmed(), &ok) : v.toDouble(&ok);
        if (!ok && v.typeId() == QMetaType::QString)
            d = QLocale(QLocale::Czech).toDouble(v.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            throw EDatabaseError(QStringLiteral("„%1“ není platné číslo.").arg(v.toString()));
        return d;
    }
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc: {
        bool ok = false;
        qint64 i = v.typeId() == QMetaType::Double ? qint64(std::llround(v.toDouble())) : v.toLongLong(&ok);
        if (v.typeId() == QMetaType::Double)
            ok = std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 9.2e18;
        if (!ok)
            throw EDatabaseError(QStringLiteral("„%1“ není platné celé číslo.").arg(v.toString()));
        if (type == TFieldType::ftSmallint && (i < -32768 || i > 32767))
            throw EDatabaseError(QStringLiteral("Hodnota %1 je mimo rozsah krátkého celého čísla.").arg(i));
        return i;
    }
    case TFieldType::ftBoolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return qint64(s == QLatin1String("true") || s == QLatin1String("ano") || s == QLatin1String("1") ||
                          s == QLatin1String("a") || s == QLatin1String("t") || s == QLatin1String("y"));
        }
        return qint64(v.toBool() ? 1 : 0);
    case TFieldType::ftDate: {
        QDate d;
        if (v.typeId() != QMetaType::QString)
            d = v.toDate();
        else if (const QString t = v.toString(); !ParseIsoDate(t, d))
            d = QDate::fromString(t, kDateFmt);
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platné datum.").arg(v.toString()));
        return IsoDate(d);
    }
    case TFieldType::ftTime: {
        QTime t;
        if (v.typeId() != QMetaType::QString)
            t = v.toTime();
        else if (const QString s = v.toString(); !ParseIsoTime(s, t))
            t = QTime::fromString(s, kTimeFmt);
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný čas.").arg(v.toString()));
        return IsoTime(t);
    }
    case TFieldType::ftDateTime: {
        QDateTime t;
        if (v.typeId() == QMetaType::QString) {
            if (const QString s = v.toString(); !ParseIsoStamp(s, t))
                t = QDateTime::fromString(s, kStampFmt);
        } else if (v.typeId() == QMetaType::QDate) {
            t = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
        } else {
            t = v.toDateTime();
        }
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný časový údaj.").arg(v.toString()));
        return IsoStamp(t);
    }
    case TFieldType::ftUnknown:
        break;
    }
    return v;
}

QVariant TField::FromStored(TFieldType type, const QVariant& s)
{
    if (!s.isValid() || s.isNull())
        return QVariant();
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        if (s.typeId() == QMetaType::QString) // the stored text itself, shared
            return static_cast<const QString*>(s.constData())->isEmpty() ? QVariant() : s;
        QString t = s.toString();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case TFieldType::ftFloat: return s.toDouble();
    case TFieldType::ftInteger: case TFieldType::ftAutoInc: return s.toLongLong();
    case TFieldType::ftSmallint: return int(s.toLongLong());
    case TFieldType::ftBoolean: return s.toLongLong() != 0;
    case TFieldType::ftDate: {
        const QString t = s.toString();
        QDate d;
        return ParseIsoDate(t, d) ? d : QDate::fromString(t, kDateFmt);
    }
    case TFieldType::ftTime: {
        const QString t = s.toString();
        QTime v;
        return ParseIsoTime(t, v) ? v : QTime::fromString(t, kTimeFmt);
    }
    case TFieldType::ftDateTime: {
        // Stamps are wall-clock values: read as UTC so no zone or DST rule moves them.
        const QString text = s.toString();
        QDateTime t;
        if (ParseIsoStamp(text, t))
            return t;
        t = QDateTime::fromString(text, kStampFmt);
        t.setTimeSpec(Qt::UTC);
        return t;
    }
    case TFieldType::ftUnknown: break;
    }
    return s;
}

QVariant TField::Value() const
{
    return FromStored(type_, dataSet_.StoredValue(index_));
}

void TField::SetValue(const QVariant& v)
{
    dataSet_.SetStoredValue(*this, ToStored(type_, v));
}

bool TField::IsNull() const { return Value().isNull(); }

void TField::FocusControl() { dataSet_.FocusControl(*this); }

bool TField::CanModify() const
{
    return !ReadOnly && !Calculated() && dataSet_.CanModify();
}

QString TField::AsString() const
{
    if (IsTextType(type_))
        return dataSet_.StoredValue(index_).toString(); // the stored text is the value
    return AsString(Value());
}

QString TField::AsString(const QVariant& v) const
{
    if (v.isNull())
        return {};
    switch (type_) {
    case TFieldType::ftFloat: return QString::number(v.toDouble(), 'g', 15);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate: return ShownDate(v.toDate());
    case TFieldType::ftTime: return ShownTime(v.toTime());
    case TFieldType::ftDateTime: {
        const QDateTime t = v.toDateTime();
        const QTime time = t.time();
        return ShownDate(t.date(), &time);
    }
    default: return v.toString();
    }
}

void TField::SetAsString(const QString& s)
{
    switch (type_) {
    case TFieldType::ftBoolean: {
        // A yes or a no, never an unknown word silently read as no.
        static const QStringList yes{QStringLiteral("true"), QStringLiteral("ano"), QStringLiteral("a"),
                                     QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("y"),
                                     QStringLiteral("yes")};
        static const QStringList no{QStringLiteral("false"), QStringLiteral("ne"), QStringLiteral("n"),
                                    QStringLiteral("0"), QStringLiteral("f"), QStringLiteral("no")};
        const QString word = s.trimmed().toLower();
        if (yes.contains(word))
            SetValue(true);
        else if (word.isEmpty() || no.contains(word))
            SetValue(false);
        else
            throw EDatabaseError(QStringLiteral("„%1“ není platná hodnota ano/ne.").arg(s.trimmed()));
        return;
    }
    case TFieldType::ftDate: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        QDate d = QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s.trimmed(), kDateFmt);
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platné datum.").arg(s));
        SetValue(d);
        return;
    }
    case TFieldType::ftDateTime: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        QDateTime t = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy H:mm:ss"));
        if (!t.isValid())
            t = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
        if (!t.isValid())
            t = QDateTime::fromString(s.trimmed(), kStampFmt);
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný časový údaj.").arg(s));
        t.setTimeSpec(Qt::UTC);
        SetValue(t);
        return;
    }
    case TFieldType::ftFloat: case TFieldType::ftInteger: case TFieldType::ftSmallint:
        if (s.trimmed().isEmpty()) { Clear(); return; }
        SetValue(s.trimmed());
        return;
    default:
        SetValue(s);
    }
}

qint64 TField::AsInteger() const
{
    switch (type_) {
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc:
    case TFieldType::ftBoolean:
        return dataSet_.StoredValue(index_).toLongLong(); // null reads 0
    default:
        break;
    }
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (type_ == TFieldType::ftFloat)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double TField::AsFloat() const
{
    if (type_ == TFieldType::ftFloat || type_ == TFieldType::ftInteger || type_ == TFieldType::ftSmallint)
        return dataSet_.StoredValue(index_).toDouble(); // null reads 0
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (type_ == TFieldType::ftString || type_ == TFieldType::ftMemo)
        return ToStored(TFieldType::ftBoolean, v).toLongLong() != 0;
    return v.toBool();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (type_ == TFieldType::ftDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    if (type_ == TFieldType::ftTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    return v.toDateTime();
}

void TField::SetAsDateTime(const QDateTime& v)
{
    if (type_ == TFieldType::ftDate)
        SetValue(v.isValid() ? QVariant(v.date()) : QVariant());
    else if (type_ == TFieldType::ftTime)
        SetValue(v.isValid() ? QVariant(v.time()) : QVariant());
    else
        SetValue(v.isValid() ? QVariant(v) : QVariant());
}

namespace {

// The number format of the field shown (display) or edited: its own, else its
// fixed decimals (an amount of money kept at hundredths shows them both ways);
// empty for neither.
QString NumberFormat(const TField& field, bool display)
{
    const QString& own = display ? field.DisplayFormat : field.EditFormat;
    if (!own.isEmpty() || field.Decimals < 0)
        return own;
    return field.Decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(field.Decimals, QLatin1Char('0'));
}

} // namespace

QString ShownNumberFormat(const TField& field)
{
    return NumberFormat(field, true);
}

QString WidestDisplayText(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::ftFloat: {
        // Without a format a number shows as many decimals as it has: the
        // room of an amount of money is kept for it.
        QString fmt = NumberFormat(field, true);
        if (fmt.isEmpty())
            fmt = QStringLiteral("0.00");
        const int dot = int(fmt.indexOf(QLatin1Char('.')));
        const int decimals = dot < 0 ? 0 : int(fmt.size() - dot - 1);
        const int digits = std::max(1, field.DisplayWidth() - decimals - (decimals > 0 ? 1 : 0));
        const double widest = std::pow(10.0, digits) - std::pow(10.0, -decimals);
        return FormatNumber(-widest, fmt);
    }
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc:
        return QLatin1Char('-') + QString(std::max(1, field.DisplayWidth() - 1), QLatin1Char('9'));
    case TFieldType::ftDate: {
        const QDate d(2000, 12, 28);
        return field.DisplayFormat.isEmpty() ? ShownDate(d) : d.toString(field.DisplayFormat);
    }
    case TFieldType::ftTime:
        return ShownTime(QTime(23, 59, 59));
    case TFieldType::ftDateTime: {
        const QDate d(2000, 12, 28);
        const QTime t(23, 59, 59);
        return field.DisplayFormat.isEmpty() ? ShownDate(d, &t)
                                             : QDateTime(d, t, Qt::UTC).toString(field.DisplayFormat);
    }
    case TFieldType::ftBoolean:
        return QStringLiteral("Ano");
    default:
        return {};
    }
}

QString TField::FormatValue(bool display) const
{
    return FormatValue(Value(), display);
}

QString TField::FormatValue(const QVariant& v, bool display) const
{
    if (v.isNull())
        return {};
    const QString& fmt = display ? DisplayFormat : (EditFormat.isEmpty() ? QString() : EditFormat);
    switch (type_) {
    case TFieldType::ftFloat: {
        const QString number = NumberFormat(*this, display);
        if (!number.isEmpty())
            return FormatNumber(v.toDouble(), number);
        return FormatPlainNumber(v.toDouble());
    }
    case TFieldType::ftDate:
        return fmt.isEmpty() ? ShownDate(v.toDate()) : v.toDate().toString(fmt);
    case TFieldType::ftDateTime:
        if (fmt.isEmpty()) {
            const QDateTime t = v.toDateTime();
            const QTime time = t.time();
            return ShownDate(t.date(), &time);
        }
        return v.toDateTime().toString(fmt);
    default:
        // A text's value is its stored text.
        return IsTextType(type_) ? v.toString() : AsString(v);
    }
}

QString TField::DisplayText() const
{
    return DisplayText(Value());
}

QString TField::DisplayText(const QVariant& value) const
{
    QString t = FormatValue(value, true);
    if (OnGetText) {
        QString custom = t;
        OnGetText(const_cast<TField&>(*this), custom, true);
        return custom;
    }
    return t;
}

QString TField::Text() const
{
    QString t = FormatValue(false);
    if (OnGetText) {
        QString custom = t;
        OnGetText(const_cast<TField&>(*this), custom, false);
        return custom;
    }
    return t;
}

void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

} // namespace orbela::db
