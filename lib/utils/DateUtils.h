#pragma once
// Dates of the program.
//
// TDateTime is a double: whole days since 30 December 1899, the time of day as
// the fraction (as the stored settings and older data files use). For dates
// before that day the whole part is negative and the fraction still counts
// forward from midnight (-1.25 is 29.12.1899 6:00). Conversions to and from
// QDate/QTime/QDateTime are exact to the millisecond.
//
// "Today" comes from a settable clock, so that everything depending on the
// current date can be tested on any day.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

namespace orbela::lib {

using TDateTime = double;

// 30.12.1899, the day of TDateTime 0.
QDate DateTimeEpoch();

TDateTime QDateToDateTime(const QDate& Date);
TDateTime EncodeDateTime(const QDate& Date, const QTime& Time);
TDateTime QDateTimeToDateTime(const QDateTime& DateTime);
QDate DateTimeToQDate(TDateTime Value);
QTime DateTimeToQTime(TDateTime Value);
// Local time of the value's date and time of day.
QDateTime DateTimeToQDateTime(TDateTime Value);

// --- the clock ------------------------------------------------------------

using TClockFunction = std::function<QDateTime()>;
// Replaces the clock; an empty function restores the system clock. Meant for
// start-up and tests, not for use while other threads read the clock.
void SetClock(TClockFunction Clock);
QDateTime CurrentDateTime();
QDate CurrentDate();
int CurrentYear();
TDateTime Now();
TDateTime Today();

// Sets a fixed "now" for its lifetime and restores the previous clock after.
class TClockOverride {
public:
    explicit TClockOverride(const QDateTime& Fixed);
    explicit TClockOverride(const QDate& FixedDay);
    ~TClockOverride();
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;
private:
    TClockFunction previous_;
};

// Stamps that rise strictly within the process: the later of now and the
// previous stamp plus a millisecond, so rows stamped within one clock tick keep
// the order in which they were written.
class TRisingStamp {
public:
    QDateTime Next();
private:
    QDateTime last_;
};

// --- calendar -------------------------------------------------------------

enum class TDateOrder { doMDY, doDMY, doYMD };

// The first of the letters D, M, Y (either case) in Format decides; MDY when
// none occurs.
TDateOrder DateOrderOfFormat(const QString& Format);

// A year below 100 placed into the window of today's year: plus the current
// century, plus another 100 when Year <= (current year mod 100) + 30 - 100.
int ExpandTwoDigitYear(int Year);

TDateTime FirstDayOfYear();
TDateTime LastDayOfYear();
// Days of the month (29 for February of a leap year); 0 for a bad month.
int DaysOfMonth(int Year, int Month);
int DateDay(TDateTime Date);
int DateMonth(TDateTime Date);
int DateYear(TDateTime Date);

// The date as the program writes it: d.M.yyyy.
QString DateToStr(TDateTime Date);
// The program's date conversion: "d.m.y" or "d.m" (current year) with "."
// between the parts, blanks allowed around them, a two-digit year placed by
// ExpandTwoDigitYear. Throws EConvertError "'%s' není platné datum".
TDateTime StrToDate(const QString& Text);
bool TryStrToDate(const QString& Text, TDateTime& Value);

// --- typed dates ----------------------------------------------------------

// A date made from a partly typed Text, the missing parts taken from Default:
// with Default 15.3.2024 "5" gives 5.3.2024, "0504" 5.4.2024, "050499"
// 5.4.2099, "." 15.3.2024. A text without digits that does not begin with a
// separator gives 0. An impossible date throws EConvertError.
TDateTime CompleteDateText(const QString& Text, TDateTime Default);

// The text-entry handler of date fields: a null QVariant for a blank text,
// otherwise the completed date as a QDate. A non-blank text that holds no date
// at all ("abc") throws EConvertError instead of giving 30.12.1899.
QVariant TextToDateVar(const QString& Text, TDateTime Default);

// The date in Text read by a fixed Format of the letters D, M, Y ("DDMMYY",
// "DD.MMM.YYYY" with month names), falling back to a free reading of
// day, month and year in the Format's order. An empty Text gives 0; a text that
// is no date throws EConvertError "'%s' není platné datum".
TDateTime StrToDateByFormat(const QString& Format, const QString& Text);

} // namespace orbela::lib
