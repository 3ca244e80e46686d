#include "lib/utils/Rounding.h"

#include "lib/utils/UtilsErrors.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orbela::lib {

namespace {

constexpr std::array<long double, 41> kPowers = {
    1e-20L, 1e-19L, 1e-18L, 1e-17L, 1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L,
    1e-9L,  1e-8L,  1e-7L,  1e-6L,  1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L,  1e0L,
    1e1L,   1e2L,   1e3L,   1e4L,   1e5L,   1e6L,   1e7L,   1e8L,   1e9L,   1e10L,
    1e11L,  1e12L,  1e13L,  1e14L,  1e15L,  1e16L,  1e17L,  1e18L,  1e19L,  1e20L,
};

// Threshold[k] = 1 - 10^-k for k = 1..18; k = 19 repeats k = 18 (eighteen nines).
constexpr std::array<long double, 20> kThresholds = {
    0.0L,
    1.0L - 1e-1L,  1.0L - 1e-2L,  1.0L - 1e-3L,  1.0L - 1e-4L,  1.0L - 1e-5L,  1.0L - 1e-6L,
    1.0L - 1e-7L,  1.0L - 1e-8L,  1.0L - 1e-9L,  1.0L - 1e-10L, 1.0L - 1e-11L, 1.0L - 1e-12L,
    1.0L - 1e-13L, 1.0L - 1e-14L, 1.0L - 1e-15L, 1.0L - 1e-16L, 1.0L - 1e-17L, 1.0L - 1e-18L,
    1.0L - 1e-18L,
};

// The number of digits before the decimal point of |X| written with 18
// significant digits (0 for 0.1 <= |X| < 1, negative below, 0 for X = 0).
int DecimalExponent18(long double X)
{
    if (X == 0.0L || !std::isfinite(X))
        return 0;
    // Between two powers of ten, clear of both, the digits before the point
    // are the power's; only a value next to a power (where 18 digits may
    // round up to it) or out of the table's range is written out.
    const long double a = std::fabs(X);
    if (a >= kPowers.front() && a < kPowers.back()) {
        const size_t i = size_t(std::upper_bound(kPowers.begin(), kPowers.end(), a) - kPowers.begin()) - 1;
        if (a >= kPowers[i] * (1.0L + 1e-17L) && a < kPowers[i + 1] * (1.0L - 1e-17L))
            return int(i) + kMinRoundOrder + 1;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(X));
    const char* e = std::strchr(buf, 'e');
    return e ? std::atoi(e + 1) + 1 : 0;
}

bool WithinThreshold(int k, long double Distance)
{
    return k >= 1 && k <= 19 && Distance >= kThresholds[static_cast<size_t>(k)];
}

// C is a whole number up to the representation error of the double it came
// from (a few units in the 53rd bit): 123.00000000000000710 is 123.
bool IsWholeWithinDoubleError(long double C, long double& Whole)
{
    const long double r = std::nearbyintl(C);
    const long double tolerance = 4.0L * std::ldexp(1.0L, -53) * std::fabs(C);
    if (std::fabs(C - r) <= tolerance) {
        Whole = r;
        return true;
    }
    return false;
}

} // namespace

long double PowerOfTen(int Exponent)
{
    Q_ASSERT(Exponent >= kMinRoundOrder && Exponent <= kMaxRoundOrder);
    return kPowers[static_cast<size_t>(Exponent - kMinRoundOrder)];
}

long double IntEx(long double X)
{
    long double t = std::truncl(X);
    const int k = 19 - (t == 0.0L ? 0 : DecimalExponent18(t));
    if (WithinThreshold(k, std::fabs(X - t)))
        t += (X >= 0.0L) ? 1.0L : -1.0L;
    return t + 0.0L; // no negative zero
}

long double FracEx(long double X)
{
    const long double f = X - std::truncl(X);
    const int k = 19 - DecimalExponent18(X);
    if (WithinThreshold(k, std::fabs(f)))
        return 0.0L;
    return f;
}

long double RoundInt(long double X)
{
    return X > 0.0L ? IntEx(X + 0.5L) : IntEx(X - 0.5L);
}

long double RoundEx(int Order, long double X)
{
    if (Order < kMinRoundOrder || Order > kMaxRoundOrder)
        throw ERangeError(QStringLiteral("RoundEx, chybná hodnota Order"));
    const long double scale = PowerOfTen(-Order);
    const long double c = X * scale;
    // A double meant as a half (0.015, 2.675) may lie a representation error
    // below it, beyond what RoundInt's correction covers: it still rounds away
    // from zero, as the amount it stands for does.
    const long double whole = std::truncl(c);
    const long double half = whole + (c >= 0.0L ? 0.5L : -0.5L);
    if (std::fabs(c - half) <= 4.0L * std::ldexp(1.0L, -53) * std::fabs(c))
        return (whole + (c >= 0.0L ? 1.0L : -1.0L)) / scale;
    return RoundInt(c) / scale;
}

double RoundMoney(long double X)
{
    // Both operands of the division are exact doubles (the hundredths are a
    // whole number below 2^53), so the quotient is the double nearest to the
    // amount, as a sum of hundredths divided by 100 gives it too.
    const long double hundredths = RoundInt(RoundEx(-2, X) * 100.0L);
    return static_cast<double>(hundredths) / 100.0 + 0.0;
}

long double RoundUpEx(int Order, long double X)
{
    if (X == 0.0L)
        return 0.0L;
    const long double s = X >= 0.0L ? 1.0L : -1.0L;
    const long double c = std::fabs(X) * PowerOfTen(-Order);
    long double whole;
    if (!IsWholeWithinDoubleError(c, whole))
        whole = FracEx(c) > 0.0L ? IntEx(c) + 1.0L : IntEx(c);
    return whole * s * PowerOfTen(Order);
}

long double TruncEx(int Order, long double X)
{
    const long double scale = PowerOfTen(-Order);
    const long double c = X * scale;
    long double whole;
    if (!IsWholeWithinDoubleError(c, whole))
        whole = IntEx(c);
    return whole / scale + 0.0L;
}

} // namespace orbela::lib
