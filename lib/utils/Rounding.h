#pragma once
// Decimal rounding of money and quantities.
//
// All arithmetic runs in the 80-bit extended type; a double argument is
// widened first. The routines correct the representation error of binary
// floating point: a value that lies a hair below a whole number (within the
// precision the value's magnitude allows) counts as that whole number.
//
// Order is a decimal exponent: the result is a multiple of 10^Order. Order -2
// keeps two decimals, 0 gives whole numbers, 2 rounds to hundreds.

#include <limits>

namespace orbela::lib {

static_assert(std::numeric_limits<long double>::digits == 64,
              "amount arithmetic needs the 80-bit extended type (64-bit mantissa)");

inline constexpr int kMinRoundOrder = -20;
inline constexpr int kMaxRoundOrder = 20;

// 10^Exponent for Exponent in -20..20 (the extended values of the table).
long double PowerOfTen(int Exponent);

// Integer part of X, moved one unit away from zero when X lies within the
// representation error below the next whole number.
long double IntEx(long double X);

// Fractional part of X (with the sign of X); 0 when X lies within the
// representation error below a whole number.
long double FracEx(long double X);

// X rounded to a whole number, halves away from zero.
long double RoundInt(long double X);

// X rounded to a multiple of 10^Order, halves away from zero; a scaled value
// within a double's representation error of a half counts as the half
// (RoundEx(-2, 0.015) = 0.02, RoundEx(-2, 2.675) = 2.68). Throws
// ERangeError "RoundEx, chybná hodnota Order" for Order outside -20..20.
long double RoundEx(int Order, long double X);

// An amount of money as it is kept: X at hundredths (RoundEx(-2), halves away
// from zero), given as the double nearest to that whole number of hundredths,
// so that stored amounts and sums of whole hundredths agree bit for bit.
double RoundMoney(long double X);

// X rounded away from zero to a multiple of 10^Order. A scaled value that is a
// whole number up to the representation error of a double (12.3 at order -1)
// is not raised. Order must lie in -20..20.
long double RoundUpEx(int Order, long double X);

// X truncated towards zero to a multiple of 10^Order, with the same whole-number
// tolerance as RoundUpEx (0.7 at order -1 stays 0.7). Order must lie in -20..20.
long double TruncEx(int Order, long double X);

} // namespace orbela::lib
