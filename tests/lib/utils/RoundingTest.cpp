#include "lib/utils/Rounding.h"
#include "lib/utils/UtilsErrors.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace orbela::lib;

namespace {

enum class Op { Round, RoundUp, Trunc };

struct RoundCase {
    Op op;
    int order;
    double x;
    double expected;
};

long double Apply(const RoundCase& c)
{
    switch (c.op) {
    case Op::Round: return RoundEx(c.order, c.x);
    case Op::RoundUp: return RoundUpEx(c.order, c.x);
    case Op::Trunc: return TruncEx(c.order, c.x);
    }
    return 0;
}

const char* Name(Op op)
{
    return op == Op::Round ? "RoundEx" : op == Op::RoundUp ? "RoundUpEx" : "TruncEx";
}

} // namespace

TEST(Rounding, CaseTable)
{
    const RoundCase cases[] = {
        // halves away from zero, both signs, all orders
        {Op::Round, -2, 0.125, 0.13},
        {Op::Round, -2, -0.125, -0.13},
        {Op::Round, 0, 2.5, 3},
        {Op::Round, 0, -2.5, -3},
        {Op::Round, 2, 1250, 1300},
        {Op::Round, 2, 1249.99, 1200},
        {Op::Round, -1, 0.05, 0.1},
        // doubles a representation error below the half still count as the half
        {Op::Round, -2, 2.675, 2.68},
        {Op::Round, -2, 1.005, 1.01},
        {Op::Round, -2, 0.015, 0.02},
        {Op::Round, -2, -0.015, -0.02},
        {Op::Round, -2, 0.045, 0.05},
        {Op::Round, -2, 15.045, 15.05},
        {Op::Round, -1, 0.35, 0.4},
        // ... while values truly below it round down
        {Op::Round, -2, 2.67499, 2.67},
        {Op::Round, -2, -2.67499, -2.67},
        {Op::Round, -2, 0.0149999, 0.01},
        {Op::Round, -2, 0, 0},
        // rounding up: away from zero
        {Op::RoundUp, -2, 1.001, 1.01},
        {Op::RoundUp, 0, -1.2, -2},
        {Op::RoundUp, -2, 0, 0},
        {Op::RoundUp, 1, 11, 20},
        {Op::RoundUp, -1, -0.01, -0.1},
        // a scaled value that is whole within the double's error is not raised
        {Op::RoundUp, -1, 12.3, 12.3},
        {Op::RoundUp, -1, 1.1, 1.1},
        {Op::RoundUp, -2, 12.3, 12.3},
        {Op::RoundUp, -1, -12.3, -12.3},
        {Op::RoundUp, 0, 5, 5},
        // truncation: towards zero
        {Op::Trunc, -2, -1.239, -1.23},
        {Op::Trunc, -2, 1.239, 1.23},
        {Op::Trunc, 2, 1299, 1200},
        {Op::Trunc, 0, -0.9, 0},
        // ... and a whole scaled value a hair below is not cut down
        {Op::Trunc, -1, 0.7, 0.7},
        {Op::Trunc, -2, 0.29, 0.29},
        {Op::Trunc, -2, 1.15, 1.15},
        {Op::Trunc, -2, -1.15, -1.15},
    };
    for (const RoundCase& c : cases) {
        const long double r = Apply(c);
        EXPECT_EQ(static_cast<double>(r), c.expected)
            << Name(c.op) << "(" << c.order << ", " << c.x << ")";
        EXPECT_FALSE(std::signbit(r) && r == 0) << Name(c.op) << " gave -0 for " << c.x;
    }
}

// Every amount in cents stays itself under all three routines at order -2,
// whatever the representation error of its double.
TEST(Rounding, AmountsInCentsAreFixedPoints)
{
    for (int cents = -200000; cents <= 200000; ++cents) {
        const double x = cents / 100.0;
        ASSERT_EQ(static_cast<double>(RoundEx(-2, x)), x) << x;
        ASSERT_EQ(static_cast<double>(RoundUpEx(-2, x)), x) << x;
        ASSERT_EQ(static_cast<double>(TruncEx(-2, x)), x) << x;
    }
}

// Every amount ending in a half cent rounds away from zero, whichever side of
// the half its double lies on; a hundredth of a cent less rounds down.
TEST(Rounding, HalfCentsRoundAwayFromZero)
{
    for (int cents = -200000; cents <= 200000; ++cents) {
        const int away = cents >= 0 ? cents + 1 : cents - 1;
        const double half = (cents >= 0 ? cents + 0.5 : cents - 0.5) / 100.0;
        ASSERT_EQ(static_cast<double>(RoundEx(-2, half)), away / 100.0) << half;
        const double below = (cents >= 0 ? cents + 0.499 : cents - 0.499) / 100.0;
        ASSERT_EQ(static_cast<double>(RoundEx(-2, below)), cents / 100.0) << below;
    }
}

// A money amount is kept as the double a sum of whole hundredths gives:
// computed and typed values land on it, halves away from zero, never -0.
TEST(Rounding, MoneyIsKeptAsTheDoubleOfItsHundredths)
{
    const struct {
        long double x;
        long long cents;
    } cases[] = {
        {0.1 + 0.2, 30},   {8.2 - 0.2, 800},       {0.005, 1},          {-0.005, -1},
        {0.004999, 0},     {-1e-9, 0},             {2.675, 268},        {100.0L * 25.3L, 253000},
        {0.001L * 25.3L, 3}, {1234567.895, 123456790}, {-19.999, -2000},
    };
    for (const auto& c : cases) {
        const double r = RoundMoney(c.x);
        EXPECT_EQ(r, static_cast<double>(c.cents) / 100.0) << static_cast<double>(c.x);
        EXPECT_FALSE(std::signbit(r) && r == 0) << static_cast<double>(c.x);
    }
}

TEST(Rounding, CorrectionJustBelowWholeNumbers)
{
    const long double nearlyOne = 1.0L - 1e-19L;
    EXPECT_EQ(IntEx(nearlyOne), 1.0L);
    EXPECT_EQ(FracEx(nearlyOne), 0.0L);
    EXPECT_EQ(IntEx(-nearlyOne), -1.0L);
    // a real fraction is kept
    EXPECT_EQ(IntEx(0.75L), 0.0L);
    EXPECT_EQ(FracEx(-2.25L), -0.25L);
    // the tolerance follows the magnitude: 18 significant digits
    EXPECT_EQ(IntEx(123.0L - 5e-17L), 123.0L);
    EXPECT_EQ(IntEx(123.0L - 1e-15L), 122.0L);
    EXPECT_EQ(RoundInt(122.5L - 5e-17L), 123.0L);
}

TEST(Rounding, OrderOutsideRangeIsRefused)
{
    for (int order : {21, -21, 100}) {
        try {
            RoundEx(order, 1);
            ADD_FAILURE() << "no error for order " << order;
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("RoundEx, chybná hodnota Order"));
        }
    }
    EXPECT_EQ(static_cast<double>(RoundEx(20, 4e20)), 4e20);
    EXPECT_EQ(static_cast<double>(RoundEx(-20, 0.5)), 0.5);
}
