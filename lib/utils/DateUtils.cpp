/*
 * Converts between calendar dates, Qt date types and a floating count of days, supplies the
 * current time and reads date text. Text takes one of three routes: StrToDate scans separated
 * numbers, CompleteDateText fills missing parts from a default and hands the joined text to
 * StrToDate, and StrToDateByFormat reads by character position before falling back to the scan.
 * The scan and the positional reading both end in TryMakeDate, which checks the calendar. The
 * current year comes from CurrentDateTime, so a clock set through SetClock also governs dates
 * typed without a year.
 */
#include "lib/utils/DateUtils.h"

#include "lib/utils/CzechLocale.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/UtilsErrors.h"

#include <cmath>
#include <optional>

namespace orbela::lib {

namespace {

constexpr qint64 kMsPerDay = 86400000;

// A local static exists from its first use, so the clock can be read even during static
// initialisation. While the slot is empty, CurrentDateTime uses the system clock.
TClockFunction& ClockSlot()
{
    static TClockFunction clock;
    return clock;
}

[[noreturn]] void InvalidDate(const QString& Text)
{
    throw EConvertError(QStringLiteral("'%1' není platné datum").arg(Text));
}

bool IsSeparatorOfTypedDate(QChar c)
{
    return c == CzechLocale::DateSeparator || c == u'*' || c == u'+' || c == u','
           || c == u'-' || c == u'.' || c == u'/';
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Leaves Value untouched when the parts form no real date, for example 29 February 2023.
bool TryMakeDate(int Year, int Month, int Day, TDateTime& Value)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1
        || Day > DaysOfMonth(Year, Month))
        return false;
    Value = QDateToDateTime(QDate(Year, Month, Day));
    return true;
}

// Free reading of "n1 sep n2 [sep n3] [sep]" with blanks allowed around parts.
bool ScanDate(const QString& S, TDateOrder Order, TDateTime& Value)
{
    const qsizetype n = S.size();
    qsizetype pos = 0;
    auto scanBlanks = [&] {
        while (pos < n && S[pos] == u' ')
            ++pos;
    };
    auto scanNumber = [&](int& Number) {
        scanBlanks();
        Number = 0;
        int count = 0;
        // The bound stops after four significant digits and keeps the number from overflowing:
        // 12345 reads as 1234 and leaves the 5 to fail the next step. Leading zeros do not count.
        while (pos < n && IsAsciiDigit(S[pos]) && Number < 1000) {
            Number = Number * 10 + (S[pos].unicode() - u'0');
            ++pos;
            ++count;
        }
        return count > 0;
    };
    auto scanChar = [&](QChar c) {
        scanBlanks();
        if (pos < n && S[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    const QChar sep = CzechLocale::DateSeparator;
    int n1 = 0, n2 = 0, n3 = 0;
    if (!(scanNumber(n1) && scanChar(sep) && scanNumber(n2)))
        return false;
    int y = 0, m = 0, d = 0;
    // Remembered so that a separator without a third number, as in "5.3.", can be given back; the
    // optional closing separator below then takes it and the current year is used.
    const qsizetype afterSecond = pos;
    if (scanChar(sep) && scanNumber(n3)) {
        switch (Order) {
        case TDateOrder::doMDY: y = n3; m = n1; d = n2; break;
        case TDateOrder::doDMY: y = n3; m = n2; d = n1; break;
        case TDateOrder::doYMD: y = n1; m = n2; d = n3; break;
        }
        y = ExpandTwoDigitYear(y);
    } else {
        pos = afterSecond;
        y = CurrentYear();
        if (Order == TDateOrder::doDMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    scanChar(sep);
    scanBlanks();
    if (pos != n)
        return false;
    return TryMakeDate(y, m, d, Value);
}

} // namespace

// --- conversions ----------------------------------------------------------

QDate DateTimeEpoch()
{
    return QDate(1899, 12, 30);
}

TDateTime QDateToDateTime(const QDate& Date)
{
    return static_cast<TDateTime>(DateTimeEpoch().daysTo(Date));
}

TDateTime EncodeDateTime(const QDate& Date, const QTime& Time)
{
    const double days = QDateToDateTime(Date);
    const double t = Time.isValid()
                         ? static_cast<double>(Time.msecsSinceStartOfDay()) / kMsPerDay
                         : 0.0;
    // The time is a magnitude added away from zero, so 06:00 on the day before the epoch is -1.25,
    // and SplitDateTime can recover both parts.
    return days >= 0 ? days + t : days - t;
}

TDateTime QDateTimeToDateTime(const QDateTime& DateTime)
{
    return EncodeDateTime(DateTime.date(), DateTime.time());
}

namespace {

void SplitDateTime(TDateTime Value, qint64& Days, qint64& Ms)
{
    const double whole = std::trunc(Value);
    Days = static_cast<qint64>(whole);
    Ms = std::llround(std::fabs(Value - whole) * kMsPerDay);
    // Rounding to milliseconds can reach a full day: 2.9999999999 gives 86400000 ms, which becomes
    // midnight of day 3.
    if (Ms >= kMsPerDay) {
        Ms -= kMsPerDay;
        Days += Value < 0 ? -1 : 1;
    }
}

} // namespace

QDate DateTimeToQDate(TDateTime Value)
{
    qint64 days = 0, ms = 0;
    SplitDateTime(Value, days, ms);
    return DateTimeEpoch().addDays(days);
}

QTime DateTimeToQTime(TDateTime Value)
{
    qint64 days = 0, ms = 0;
    SplitDateTime(Value, days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTimeToQDateTime(TDateTime Value)
{
    return QDateTime(DateTimeToQDate(Value), DateTimeToQTime(Value));
}

// --- the clock ------------------------------------------------------------

void SetClock(TClockFunction Clock)
{
    ClockSlot() = std::move(Clock);
}

QDateTime CurrentDateTime()
{
    const TClockFunction& clock = ClockSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate CurrentDate() { return CurrentDateTime().date(); }
int CurrentYear() { return CurrentDate().year(); }
TDateTime Now() { return QDateTimeToDateTime(CurrentDateTime()); }
TDateTime Today() { return QDateToDateTime(CurrentDate()); }

QDateTime TRisingStamp::Next()
{
    QDateTime now = CurrentDateTime();
    // Keeps the stamps strictly rising when the clock stands still or steps back: a clock fixed at
    // 12:00:00.000 yields .000, .001, .002.
    if (last_.isValid() && now <= last_)
        now = last_.addMSecs(1);
    last_ = now;
    return now;
}

// The initialiser saves the old clock before the body replaces it. The destructor puts it back, so
// nested overrides must end in reverse order.
TClockOverride::TClockOverride(const QDateTime& Fixed)
    : previous_(ClockSlot())
{
    SetClock([Fixed] { return Fixed; });
}

TClockOverride::TClockOverride(const QDate& FixedDay)
    : TClockOverride(QDateTime(FixedDay, QTime(12, 0)))
{
}

TClockOverride::~TClockOverride()
{
    SetClock(std::move(previous_));
}

// --- calendar -------------------------------------------------------------

TDateOrder DateOrderOfFormat(const QString& Format)
{
    // The first of the three letters decides, in either case: d.M.yyyy gives doDMY. Separators and
    // other characters are passed over.
    for (const QChar c : Format) {
        switch (c.toUpper().unicode()) {
        case u'D': return TDateOrder::doDMY;
        case u'M': return TDateOrder::doMDY;
        case u'Y': return TDateOrder::doYMD;
        default: break;
        }
    }
    return TDateOrder::doMDY;
}

int ExpandTwoDigitYear(int Year)
{
    if (Year >= 100)
        return Year;
    const int current = CurrentYear();
    int y = Year + current / 100 * 100;
    if (Year <= current % 100 + CzechLocale::TwoDigitYearCenturyWindow - 100)
        y += 100;
    return y;
}

TDateTime FirstDayOfYear() { return QDateToDateTime(QDate(CurrentYear(), 1, 1)); }
TDateTime LastDayOfYear() { return QDateToDateTime(QDate(CurrentYear(), 12, 31)); }

int DaysOfMonth(int Year, int Month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        return 0;
    if (Month == 2 && QDate::isLeapYear(Year))
        return 29;
    return days[Month - 1];
}

int DateDay(TDateTime Date) { return DateTimeToQDate(Date).day(); }
int DateMonth(TDateTime Date) { return DateTimeToQDate(Date).month(); }
int DateYear(TDateTime Date) { return DateTimeToQDate(Date).year(); }

QString DateToStr(TDateTime Date)
{
    return DateTimeToQDate(Date).toString(CzechLocale::ShortDateFormat);
}

bool TryStrToDate(const QString& Text, TDateTime& Value)
{
    return ScanDate(Text, DateOrderOfFormat(CzechLocale::ShortDateFormat), Value);
}

TDateTime StrToDate(const QString& Text)
{
    TDateTime v = 0;
    if (!TryStrToDate(Text, v))
        InvalidDate(Text);
    return v;
}

// --- typed dates ----------------------------------------------------------

namespace {

// The digit groups G1..G4 of a typed date, at most two digits each.
struct TTypedDate {
    QString g[4];
    // Tells a text of bare separators, which may stand for the whole default, from one with a
    // typed part.
    bool anyDigit = false;
};

TTypedDate SplitTypedDate(const QString& Text)
{
    TTypedDate t;
    int cur = 0;
    for (const QChar c : Text) {
        if (IsAsciiDigit(c)) {
            // A third digit moves on to the next group, so 05032024 splits into 05, 03, 20 and 24
            // without separators.
            if (t.g[cur].size() == 2) {
                if (cur == 3)
                    break;
                ++cur;
            }
            t.g[cur].append(c);
            t.anyDigit = true;
            if (cur == 3 && t.g[3].size() == 2)
                break;
        } else if (IsSeparatorOfTypedDate(c)) {
            // A separator also closes an empty group, so ".7" leaves the first group empty and
            // puts 7 into the second. In the last group it ends the reading, which keeps the index
            // within the array.
            if (cur == 3)
                break;
            ++cur;
        }
        // any other character is skipped
    }
    return t;
}

QString CompleteYear(const QString& DefaultYear, const QString& Typed)
{
    if (Typed.isEmpty())
        return DefaultYear;
    // The leading digits come from the default: with 2025, a typed 4 gives 2024 and 19 gives 2019.
    return DefaultYear.left(4 - Typed.size()) + Typed;
}

} // namespace

// Parts that the text leaves out are taken from Default: with 15.6.2024, a typed "3" gives
// 3.6.2024 and ".7" gives 15.7.2024. A combination that is no real date, such as "31.2.", throws
// through StrToDate.
TDateTime CompleteDateText(const QString& Text, TDateTime Default)
{
    const QDate def = DateTimeToQDate(Default);
    QString year = QString::number(def.year());
    QString month = QString::number(def.month());
    QString day = QString::number(def.day());

    const TTypedDate t = SplitTypedDate(Text);
    // A leading separator without digits accepts the whole default; other text without digits
    // gives 0.0.
    if (!t.anyDigit && !(Text.size() > 0 && IsSeparatorOfTypedDate(Text[0])))
        return 0.0;

    const TDateOrder order = DateOrderOfFormat(CzechLocale::ShortDateFormat);
    auto take = [](QString& part, const QString& group) {
        if (!group.isEmpty())
            part = group;
    };
    switch (order) {
    case TDateOrder::doDMY:
        take(day, t.g[0]);
        take(month, t.g[1]);
        year = CompleteYear(year, t.g[2] + t.g[3]);
        break;
    case TDateOrder::doMDY:
        take(month, t.g[0]);
        take(day, t.g[1]);
        year = CompleteYear(year, t.g[2] + t.g[3]);
        break;
    case TDateOrder::doYMD:
        // A filled fourth group is taken to mean a year typed with four digits, as in 20240315,
        // which uses up the first two groups.
        if (!t.g[3].isEmpty()) {
            year = CompleteYear(year, t.g[0] + t.g[1]);
            take(month, t.g[2]);
            take(day, t.g[3]);
        } else {
            year = CompleteYear(year, t.g[0]);
            take(month, t.g[1]);
            take(day, t.g[2]);
        }
        break;
    }

    const QChar sep = CzechLocale::DateSeparator;
    QString joined;
    switch (order) {
    case TDateOrder::doDMY: joined = day + sep + month + sep + year; break;
    case TDateOrder::doMDY: joined = month + sep + day + sep + year; break;
    case TDateOrder::doYMD: joined = year + sep + month + sep + day; break;
    }
    return StrToDate(joined);
}

// Blank text is an empty value, not an error. Text with neither a digit nor a leading separator
// throws, since CompleteDateText would turn it into the epoch day.
QVariant TextToDateVar(const QString& Text, TDateTime Default)
{
    if (Text.trimmed().isEmpty())
        return QVariant();
    const QString typed = Text.trimmed();
    if (!SplitTypedDate(typed).anyDigit && !IsSeparatorOfTypedDate(typed[0]))
        InvalidDate(Text);
    return QVariant(DateTimeToQDate(CompleteDateText(typed, Default)));
}

namespace {

// The Text characters under the run of Letter that begins at the first place
// where Count copies of it stand in Format. nullopt when Format has no such run.
std::optional<QString> CollectRun(const QString& UpperFormat, const QString& Text, QChar Letter,
                                  int Count)
{
    const qsizetype start = UpperFormat.indexOf(QString(Count, Letter));
    if (start < 0)
        return std::nullopt;
    QString out;
    // Empty rather than nullopt: the format has the run but nothing was read, so the caller gets
    // -1 and goes on to the free scan instead of using a default.
    if (Text.size() > UpperFormat.size())
        return out; // a longer text is not read by positions
    for (qsizetype i = start; i < UpperFormat.size() && UpperFormat[i] == Letter; ++i)
        if (i < Text.size() && Text[i] != u' ')
            out.append(Text[i]);
    return out;
}

int NumberOrMinusOne(const QString& Collected)
{
    int v = 0;
    if (Collected.isEmpty() || !TryTextToInt(Collected, v))
        return -1;
    return v;
}

} // namespace

TDateTime StrToDateByFormat(const QString& Format, const QString& Text)
{
    if (Text.isEmpty())
        return 0.0;
    const QString upper = Format.toUpper();

    int month = -1;
    bool monthByName = false;
    if (Text.size() <= Format.size()) {
        if (const auto name = CollectRun(upper, Text, u'M', 3)) {
            monthByName = true;
            if (!name->isEmpty()) {
                const QStringList& names = CzechLocale::LongMonthNames();
                for (int i = 0; i < names.size(); ++i) {
                    // The first match wins, so "čer" gives červen, not červenec; the full word
                    // "červenec" does not match the shorter name.
                    if (names[i].left(name->size()).compare(*name, Qt::CaseInsensitive) == 0) {
                        month = i + 1;
                        break;
                    }
                }
            }
        }
    }
    if (!monthByName) {
        const auto digits = CollectRun(upper, Text, u'M', 1);
        month = digits ? NumberOrMinusOne(*digits) : -1;
    }

    const auto dayText = CollectRun(upper, Text, u'D', 1);
    // A format without a day means the first of the month; a day that is present but unreadable
    // becomes -1, which TryMakeDate rejects.
    const int day = dayText ? NumberOrMinusOne(*dayText) : 1;

    const auto yearText = CollectRun(upper, Text, u'Y', 1);
    int year = yearText ? NumberOrMinusOne(*yearText) : CurrentYear();
    if (year >= 0) // -1 (nothing read) must stay invalid, not become 1999
        year = ExpandTwoDigitYear(year);

    TDateTime v = 0;
    if (TryMakeDate(year, month, day, v))
        return v;
    // The text need not keep the format's columns: 15.12.2024 is longer than d.M.yyyy, fails above
    // and is read here by its separators.
    if (ScanDate(Text, DateOrderOfFormat(Format), v))
        return v;
    InvalidDate(Text);
}

} // namespace orbela::lib
