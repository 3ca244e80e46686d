#pragma once
// The Czech amount in words that printed documents use.

#include <QString>

namespace orbela::lib {

// Czech words of the whole part of X, groups separated by one blank:
// 1001 -> "jedentisíc jedna", -5 -> "minus pět", 0.7 -> "nula". X is taken
// as an amount at hundredths (8.2 - 0.2 is 8), then its fraction is dropped,
// never rounded. Outside -2147483647..2147483647 the number's general text is
// returned instead of words.
QString NumberInWords(long double X);

} // namespace orbela::lib
