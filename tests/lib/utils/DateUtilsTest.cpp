/*
 * Pins down date values counted in days from 30.12.1899 and the several ways of turning text into
 * them. TClockOverride fixes the current date inside a scope and gives the former one back when
 * the scope ends. Strict reading, completion of half-typed dates from a default, and reading by a
 * format differ in how they answer empty or dateless text: with an EConvertError, a zero or a null
 * QVariant.
 */
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace orbela::lib;

namespace {

// Whole-number value for midnight of the given day, so times can be added as fractions.
TDateTime D(int y, int m, int d)
{
    return QDateToDateTime(QDate(y, m, d));
}

std::string Show(TDateTime v)
{
    return DateTimeToQDateTime(v).toString(QStringLiteral("d.M.yyyy hh:mm:ss.zzz")).toStdString();
}

} // namespace

TEST(DateTimeValues, DaysSince30December1899)
{
    // 18:00 on 1.1.1900 is 2 whole days plus 0.75. Before day zero the sign belongs to the day
    // alone: -1.25 is day -1 plus a quarter, hence 6:00 on 29.12.1899 and later than -1.0, so
    // negative values do not sort by time.
    const struct {
        QDateTime at;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
        {QDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75},
        {QDateTime(QDate(2024, 3, 15), QTime(0, 0)), 45366.0},
        {QDateTime(QDate(2024, 3, 15), QTime(12, 0)), 45366.5},
        // before the epoch the fraction still counts forward from midnight
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QDateTimeToDateTime(c.at), c.value) << c.at.toString().toStdString();
        EXPECT_EQ(DateTimeToQDateTime(c.value), c.at) << c.value;
    }
}

TEST(DateTimeValues, RoundTripIsExactToTheMillisecond)
{
    // The days cover both sides of day zero and the years 1 and 9999. Near 31.12.9999 the value is
    // about 2.96 million, where neighbouring doubles lie some 40 microseconds apart; a millisecond
    // survives that only if the conversion rounds to the nearest one.
    const QDate days[] = {QDate(1, 1, 1), QDate(1899, 12, 29), QDate(1899, 12, 30),
                          QDate(2026, 12, 14), QDate(9999, 12, 31)};
    for (const QDate& day : days) {
        // every millisecond of the first and last second, then a stride through the day
        for (int ms = 0; ms < 86400000; ms += (ms < 1000 || ms > 86399000) ? 1 : 7919) {
            const QTime t = QTime::fromMSecsSinceStartOfDay(ms);
            const TDateTime v = EncodeDateTime(day, t);
            ASSERT_EQ(DateTimeToQDate(v), day) << ms;
            ASSERT_EQ(DateTimeToQTime(v), t) << day.toString().toStdString() << " " << ms;
        }
        // 23:59:59.999 must come back as itself and not round up to midnight.
        const QTime last = QTime::fromMSecsSinceStartOfDay(86399999);
        ASSERT_EQ(DateTimeToQTime(EncodeDateTime(day, last)), last);
    }
}

TEST(Clock, OverrideFixesTodayAndRestores)
{
    const QDate real = CurrentDate();
    {
        TClockOverride clock(QDate(2095, 6, 1));
        EXPECT_EQ(CurrentDate(), QDate(2095, 6, 1));
        EXPECT_EQ(Today(), D(2095, 6, 1));
        EXPECT_EQ(FirstDayOfYear(), D(2095, 1, 1));
        EXPECT_EQ(LastDayOfYear(), D(2095, 12, 31));
        {
            // Overrides nest: after the inner one ends, the year must be 2095 again, not the real
            // one.
            TClockOverride inner(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
            EXPECT_EQ(Now(), EncodeDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        }
        EXPECT_EQ(CurrentYear(), 2095);
    }
    // One day of difference is allowed because midnight may pass between the two readings.
    EXPECT_LE(std::abs(CurrentDate().daysTo(real)), 1);
}

TEST(Calendar, TwoDigitYearsAndMonthLengths)
{
    // The century depends on the current year. In 2095, 25 becomes 2125, 30 years ahead, while 26
    // becomes 2026, 69 years back. In 2026, 99 still gives 2099 rather than 1999. The years 100
    // and 1999 stay as they are.
    const struct {
        int today;
        int year;
        int expanded;
    } years[] = {
        {2026, 99, 2099}, {2026, 5, 2005}, {2026, 0, 2000}, {2026, 100, 100}, {2026, 1999, 1999},
        {2095, 25, 2125}, {2095, 26, 2026}, {2070, 0, 2100},  {2069, 0, 2000},
    };
    for (const auto& c : years) {
        TClockOverride clock(QDate(c.today, 6, 1));
        EXPECT_EQ(ExpandTwoDigitYear(c.year), c.expanded) << c.today << " " << c.year;
    }

    EXPECT_EQ(DaysOfMonth(2024, 2), 29);
    EXPECT_EQ(DaysOfMonth(2023, 2), 28);
    EXPECT_EQ(DaysOfMonth(1900, 2), 28);
    EXPECT_EQ(DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(DaysOfMonth(2024, 4), 30);
    // An impossible month gives zero days, not an exception.
    EXPECT_EQ(DaysOfMonth(2024, 13), 0);

    EXPECT_EQ(DateDay(D(2024, 3, 15) + 0.75), 15);
    EXPECT_EQ(DateMonth(D(2024, 3, 15)), 3);
    EXPECT_EQ(DateYear(D(2024, 3, 15)), 2024);
    EXPECT_EQ(DateOrderOfFormat(QStringLiteral("d.M.yyyy")), TDateOrder::doDMY);
    EXPECT_EQ(DateOrderOfFormat(QStringLiteral("MM/dd/yy")), TDateOrder::doMDY);
    EXPECT_EQ(DateOrderOfFormat(QStringLiteral("yyyy-MM-dd")), TDateOrder::doYMD);
    EXPECT_EQ(DateOrderOfFormat(QStringLiteral("--")), TDateOrder::doMDY);
}

TEST(Dates, ProgramDateConversion)
{
    // Supplies the year for 5.4 and the century for 99.
    TClockOverride clock(QDate(2026, 12, 14));
    const struct {
        const char* text;
        TDateTime value; // 0: refused
    } cases[] = {
        {"5.4.2024", D(2024, 4, 5)},
        {" 5 . 4 . 24 ", D(2024, 4, 5)},
        {"05.04.99", D(2099, 4, 5)},
        {"5.4", D(2026, 4, 5)},
        {"5.4.", D(2026, 4, 5)},
        {"29.2.2024", D(2024, 2, 29)},
        {"29.2.2023", 0},
        {"32.1.2024", 0},
        {"5.4.2024x", 0},
        {"5", 0},
        {"", 0},
        {"5/4/2024", 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.value != 0) {
            EXPECT_EQ(StrToDate(text), c.value) << c.text;
        } else {
            // Caught by hand rather than with EXPECT_THROW, to compare the message too; it must
            // quote the text exactly as typed.
            try {
                StrToDate(text);
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' není platné datum").arg(text));
            }
        }
    }
    EXPECT_EQ(DateToStr(D(2024, 4, 5)), QStringLiteral("5.4.2024"));
}

TEST(Dates, CompletingTypedDates)
{
    // Parts left out come from this date: 5 keeps its month and year, .6 its day and year. Digits
    // without separators split as day, month, year, so 0504 is 5.4. A one-digit year lands in the
    // 2020s (..7 gives 2027), and 19.99 joins into 1999. A lone separator stands for the whole
    // default.
    const TDateTime def = D(2024, 3, 15);
    const struct {
        const char* typed;
        TDateTime expected;
    } cases[] = {
        {"5", D(2024, 3, 5)},
        {"5.4", D(2024, 4, 5)},
        {"0504", D(2024, 4, 5)},
        {"050499", D(2099, 4, 5)},
        {"5.4.1999", D(1999, 4, 5)},
        {"5.4.19.99", D(1999, 4, 5)},
        {".", D(2024, 3, 15)},
        {"..7", D(2027, 3, 15)},
        {".6", D(2024, 6, 15)},
        {"5/4", D(2024, 4, 5)},
        {"5-4-25", D(2025, 4, 5)},
        {"5,4*3", D(2023, 4, 5)},
        {"x5y", D(2024, 3, 5)},
        {"5.4.2024.9", D(2024, 4, 5)},    // reading stops after the fourth group
        {"05042024999", D(2024, 4, 5)},
        {"abc", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteDateText(QString::fromLatin1(c.typed), def), c.expected)
            << c.typed << " gave " << Show(CompleteDateText(QString::fromLatin1(c.typed), def));

    // Digits that form no real date throw, unlike abc, which gives 0; 29.2.23 fails because 2023
    // is no leap year.
    for (const char* impossible : {"31.2", "5.13", "0.4", "29.2.23"})
        EXPECT_THROW(CompleteDateText(QString::fromLatin1(impossible), def), EConvertError)
            << impossible;
}

TEST(Dates, TypedDateOfAField)
{
    const TDateTime def = D(2024, 3, 15);
    // Blank text means an empty field and gives null; a lone separator further down takes the
    // default date.
    EXPECT_TRUE(TextToDateVar(QStringLiteral("  "), def).isNull());
    EXPECT_TRUE(TextToDateVar(QString(), def).isNull());
    EXPECT_EQ(TextToDateVar(QStringLiteral("5.4"), def), QVariant(QDate(2024, 4, 5)));
    EXPECT_EQ(TextToDateVar(QStringLiteral(" . "), def), QVariant(QDate(2024, 3, 15)));
    // a text without any date must not quietly become 30.12.1899
    EXPECT_THROW(TextToDateVar(QStringLiteral("abc"), def), EConvertError);
    EXPECT_THROW(TextToDateVar(QStringLiteral("31.2"), def), EConvertError);
}

TEST(Dates, FixedFormatDates)
{
    TClockOverride clock(QDate(2026, 12, 14));
    const struct {
        const char* format;
        const char* text;
        TDateTime expected; // 0 with a non-empty text: refused
    } cases[] = {
        {"DDMMYY", "311299", D(2099, 12, 31)},
        {"DDMMYY", "310299", 0},
        {"DDMMYYYY", "05042024", D(2024, 4, 5)},
        {"YYYYMMDD", "20240305", D(2024, 3, 5)},
        {"DD MM YY", "05 04 24", D(2024, 4, 5)},
        {"DD.MMM.YYYY", "05.led.2024", D(2024, 1, 5)},
        {"DDMMMYYYY", "05ŘÍJ2024", D(2024, 10, 5)},
        {"DDMMMYYYY", "05ČER2024", D(2024, 6, 5)},     // červen before červenec
        {"DDMMMYYYY", "05xyz2024", 0},                 // no such month
        {"DDMM", "0502", D(2026, 2, 5)},               // no year: this year
        {"MMYY", "0224", D(2024, 2, 1)},               // no day: the first
        {"DD/MM/YY", "5.4.24", D(2024, 4, 5)},         // not by positions: read freely
        {"DDMMYY", "5.4.2024", D(2024, 4, 5)},         // longer than the format
        {"MMDDYY", "4.5.24", D(2024, 4, 5)},           // free reading in the format's order
        {"DDMMYY", "1.2", D(2026, 2, 1)},
        {"DDMMYY", "ab", 0},
    };
    for (const auto& c : cases) {
        // The table holds Czech letters outside Latin-1, such as Ř, so the bytes are read as
        // UTF-8.
        const QString format = QString::fromUtf8(c.format);
        const QString text = QString::fromUtf8(c.text);
        if (c.expected != 0) {
            EXPECT_EQ(StrToDateByFormat(format, text), c.expected) << c.format << " " << c.text;
        } else {
            try {
                StrToDateByFormat(format, text);
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' není platné datum").arg(text));
            }
        }
    }
    // Empty text is no error here and gives 0, while StrToDate refuses it.
    EXPECT_EQ(StrToDateByFormat(QStringLiteral("DDMMYY"), QString()), 0.0);
}
