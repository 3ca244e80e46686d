/*
 * Checks Czech number texts in both directions, with a comma as the decimal sign, along with
 * account number checksums, small logic helpers and conversions of variants. Bad text is answered
 * in three ways: TextToFloat and TextToInt throw EConvertError, TryTextToFloat returns false, and
 * StrToIntZero gives 0. Blank variants count as zero, false or empty text instead of failing.
 */
#include "lib/utils/AmountWords.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/UtilsErrors.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace orbela::lib;

TEST(NumberInWords, CaseTable)
{
    // Units are feminine (jedna, dvě), thousands and millions masculine, and a space parts the
    // groups: 1001001 reads jedenmilión jedentisíc jedna. 8.2 - 0.2 lies just under 8, so cutting
    // it directly would give sedm; rounding to hundredths first gives 8. In the same way 0.999
    // becomes 1.00, but 2.994 becomes 2.99 and then 2. Beyond 2147483647 either way the answer is
    // in digits.
    const struct {
        double x;
        const char* words;
    } cases[] = {
        {0.7, "nula"},
        {-0.5, "nula"},
        {1, "jedna"},
        {2, "dvě"},
        {21, "dvacetjedna"},
        {101, "stojedna"},
        {999.99, "devětsetdevadesátdevět"},
        // Amounts at hundredths first, then the fraction dropped.
        {8.2 - 0.2, "osm"},
        {0.999, "jedna"},
        {-(8.2 - 0.2), "minus osm"},
        {2.994, "dvě"},
        {1000, "jedentisíc"},
        {2000, "dvatisíce"},
        {12000, "dvanácttisíc"},
        {22000, "dvacetdvatisíce"},
        {1001, "jedentisíc jedna"},
        {1000000, "jedenmilión"},
        {2000000, "dvamilióny"},
        {5000000, "pětmiliónů"},
        {21000000, "dvacetjedenmilión"},
        {31000000, "třicetjedenmiliónů"},
        {1001001, "jedenmilión jedentisíc jedna"},
        {1000000000, "jednamiliarda"},
        {2000000001, "dvěmiliardy jedna"},
        {-5, "minus pět"},
        {-1000, "minus jedentisíc"},
        {2147483647,
         "dvěmiliardy stočtyřicetsedmmiliónů čtyřistaosmdesáttřitisíce šestsetčtyřicetsedm"},
        {-2147483647,
         "minus dvěmiliardy stočtyřicetsedmmiliónů čtyřistaosmdesáttřitisíce "
         "šestsetčtyřicetsedm"},
        {3000000000.0, "3000000000"},
        {-2147483648.0, "-2147483648"},
        {2147483647.5, "2147483647,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberInWords(c.x), QString::fromUtf8(c.words)) << c.x;
}

TEST(NumberTexts, GeneralForm)
{
    // At most 15 significant digits are kept, which turns 0.1 + 0.2, really 0.30000000000000004,
    // into 0,3. The exponent is written without a plus sign or padding, as in 1E20.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0, "0"},          {1.5, "1,5"},           {-0.25, "-0,25"},
        {0.1 + 0.2, "0,3"}, {3000000000.0, "3000000000"}, {1e20, "1E20"},
        {1.5e-7, "1,5E-7"}, {0.0001, "0,0001"},    {123456789012345678.0, "1,23456789012346E17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST(NumberTexts, FixedFormHasThirteenDecimals)
{
    // The last place is 1e-13, so 4e-14 falls under half of it and becomes zero, while 6e-14
    // rounds up to one.
    const struct {
        long double x;
        const char* text;
    } cases[] = {
        {0, "0,0000000000000"},
        {0.5L, "0,5000000000000"},
        {-1.25L, "-1,2500000000000"},
        {1.0L / 3, "0,3333333333333"},
        {2.0L / 3, "0,6666666666667"},
        {4e-14L, "0,0000000000000"},
        {6e-14L, "0,0000000000001"},
        {123456789.123456789L, "123456789,1234567890000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToFixedStr(c.x), QString::fromLatin1(c.text)) << static_cast<double>(c.x);
}

// A logon time is stored in the fixed form and read back: the millisecond survives.
TEST(NumberTexts, FixedFormKeepsATimestampToTheMillisecond)
{
    // A millisecond is about 1.16e-8 of a day, far coarser than the 1e-13 step of the text, so
    // rounding the text leaves the millisecond intact.
    const QDateTime stamps[] = {
        QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 123)),
        QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1999, 1, 1), QTime(0, 0, 0, 1)),
    };
    for (const QDateTime& t : stamps) {
        const QString text = FloatToFixedStr(QDateTimeToDateTime(t));
        const double back = static_cast<double>(TextToFloat(text));
        EXPECT_EQ(DateTimeToQDateTime(back), t) << text.toStdString();
    }
}

TEST(NumberTexts, ReadingNumbers)
{
    EXPECT_EQ(TextToFloat(QStringLiteral(" -1,5 ")), -1.5L);
    EXPECT_EQ(TextToFloat(QStringLiteral("2,5E3")), 2500.0L);
    EXPECT_EQ(TextToFloat(QStringLiteral("7")), 7.0L);
    // The accepted texts above may have spaces around the number, but a space inside it is
    // refused, as is a decimal point.
    for (const char* bad : {"", "1.5", "1,5x", "E5", ",", "1 000"}) {
        long double v = 0;
        EXPECT_FALSE(TryTextToFloat(QString::fromLatin1(bad), v)) << bad;
    }
    EXPECT_THROW(TextToFloat(QStringLiteral("abc")), EConvertError);
}

TEST(IntegerTexts, SyntaxAndRange)
{
    // Leading spaces pass, a trailing one does not. Hexadecimal text after $ may fill all 32 bits,
    // so $FFFFFFFF is -1, while decimal 2147483648 is out of range. The lowest value is written as
    // a subtraction because 2147483648 does not fit a 32-bit int literal.
    const struct {
        const char* text;
        bool valid;
        int value;
    } cases[] = {
        {"42", true, 42},
        {"  -7", true, -7},
        {"+5", true, 5},
        {"0009", true, 9},
        {"$1F", true, 31},
        {"$ff", true, 255},
        {"$FFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"12a", false, 0},
        {"1 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"$G", false, 0},
        {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(IsIntegerText(t), c.valid) << c.text;
        // Invalid text gives 0 here, the same as a real zero; IsIntegerText tells them apart.
        EXPECT_EQ(StrToIntZero(t), c.value) << c.text;
    }
    EXPECT_FALSE(IsIntegerText(QStringLiteral("١٢"))) << "only the digits 0-9 count";
    EXPECT_THROW(TextToInt(QStringLiteral("x")), EConvertError);
}

TEST(CheckModulo11, BankAccountNumbers)
{
    // The expected results agree with weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 taken from the right:
    // 19 gives 9 + 2 = 11 and 2000145399 gives 121, both multiples of 11, while the wrong last
    // digit gives 120 and the swapped pair 118. Leading zeros add nothing, and empty text counts
    // as valid.
    const struct {
        QString digits;
        bool valid;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("0"), true},
        {QStringLiteral("12a"), false},
        {QStringLiteral("19"), true},           // an account prefix
        {QStringLiteral("2000145399"), true},   // a real account number
        {QStringLiteral("2000145398"), false},  // one digit off
        {QStringLiteral("2000154399"), false},  // two digits swapped
        {QStringLiteral("000002000145399"), true},
        {QString(100, u'0') + QStringLiteral("2000145399"), true}, // long text: no overflow
        {QStringLiteral("20001 45399"), false},
        {QStringLiteral("١٩"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckModulo11(c.digits), c.valid) << c.digits.toStdString();
}

TEST(MinMax, EqualValuesGiveTheFirstArgument)
{
    // 0.0 and -0.0 compare equal, so the sign bit is needed to show which argument came back.
    EXPECT_FALSE(std::signbit(MinFloat(0.0L, -0.0L)));
    EXPECT_TRUE(std::signbit(MaxFloat(-0.0L, 0.0L)));
    EXPECT_EQ(MinFloat(2.5L, -1.0L), -1.0L);
    EXPECT_EQ(MaxFloat(2.5L, -1.0L), 2.5L);
    EXPECT_EQ(MinInteger(3, -4), -4);
    EXPECT_EQ(MaxInteger(3, -4), 3);
}

TEST(Logic, ImplicationAndEquivalence)
{
    // A, B, A implies B, A equals B
    const bool table[4][4] = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, false, false},
        {true, true, true, true},
    };
    for (const auto& r : table) {
        EXPECT_EQ(BoolImp(r[0], r[1]), r[2]);
        EXPECT_EQ(BoolEqv(r[0], r[1]), r[3]);
    }
}

TEST(Variants, BlankValuesAndConversions)
{
    // One variant has no type, the other is a null of type double; both count as blank.
    for (const QVariant& blank : {QVariant(), QVariant(QMetaType(QMetaType::Double))}) {
        EXPECT_TRUE(VarIsBlank(blank));
        EXPECT_EQ(VarAsFloat(blank), 0.0L);
        EXPECT_EQ(VarAsInteger(blank), 0);
        EXPECT_EQ(VarAsString(blank), QString());
        EXPECT_FALSE(VarAsBoolean(blank));
    }
    // Zero is a value, not a blank.
    EXPECT_FALSE(VarIsBlank(QVariant(0)));

    EXPECT_EQ(VarAsFloat(QVariant(QStringLiteral("1,5"))), 1.5L);
    EXPECT_EQ(VarAsFloat(QVariant(7)), 7.0L);
    EXPECT_EQ(VarAsInteger(QVariant(QStringLiteral("42"))), 42);
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4.
    EXPECT_EQ(VarAsInteger(QVariant(2.5)), 2);
    EXPECT_EQ(VarAsInteger(QVariant(3.5)), 4);
    EXPECT_EQ(VarAsFloat(QVariant(QDate(2024, 3, 15))), 45366.0L);
    EXPECT_EQ(VarAsFloat(QVariant(QDateTime(QDate(2024, 3, 15), QTime(18, 0)))), 45366.75L);
    EXPECT_EQ(VarAsInteger(QVariant(QDate(2024, 3, 15))), 45366);
    EXPECT_EQ(VarAsString(QVariant(1.5)), QStringLiteral("1,5"));
    EXPECT_EQ(VarAsString(QVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(VarAsString(QVariant(QDate(2024, 3, 5))), QStringLiteral("5.3.2024"));
    // Upper case is accepted although VarAsString writes True, and a number need not be 1 to be
    // true.
    EXPECT_TRUE(VarAsBoolean(QVariant(QStringLiteral("TRUE"))));
    EXPECT_TRUE(VarAsBoolean(QVariant(2)));
    EXPECT_FALSE(VarAsBoolean(QVariant(QStringLiteral("0"))));

    EXPECT_THROW(VarAsFloat(QVariant(QStringLiteral("abc"))), EConvertError);
    EXPECT_THROW(VarAsInteger(QVariant(QStringLiteral("1x"))), EConvertError);
    // 1e12 does not fit a 32-bit int, so it is refused rather than cut.
    EXPECT_THROW(VarAsInteger(QVariant(1e12)), EConvertError);
    EXPECT_THROW(VarAsBoolean(QVariant(QStringLiteral("ano"))), EConvertError);
}
