#pragma once
// The values of the expression language: empty (no value at all), a 32-bit
// integer, a real, a date-time, a text or a Boolean.
//
// Conversions between kinds:
// - a number in arithmetic or a comparison: an integer or a real as it is, a
//   date-time its day number, a Boolean 1 (true) or 0, a text the number it
//   holds written with a decimal point (none: the operation fails);
// - a text with a text compares by the program's Czech order, case-sensitive;
// - a truth value: a number is true when not zero, a text by the number it
//   holds, the empty value is false.

#include "lib/utils/DateUtils.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace orbela::reports {

enum class TValueKind : std::uint8_t { vkEmpty, vkInteger, vkReal, vkDateTime, vkString, vkBoolean };

struct TExprValue {
    TValueKind Kind = TValueKind::vkEmpty;
    std::int32_t Int = 0;
    double Real = 0; // the real or the date-time
    bool Bool = false;
    QString Str;

    static TExprValue Integer(std::int32_t v);
    // A whole number kept as an integer while it fits 32 bits, else a real.
    static TExprValue FromInt64(std::int64_t v);
    // A real; empty when it is not finite.
    static TExprValue Float(double v);
    static TExprValue DateTime(lib::TDateTime v);
    static TExprValue String(const QString& v);
    static TExprValue Boolean(bool v);

    bool IsEmpty() const { return Kind == TValueKind::vkEmpty; }
    bool IsNumber() const { return Kind == TValueKind::vkInteger || Kind == TValueKind::vkReal; }
};

// The value as a number (see above); none for the empty value and for a text
// that is no number.
std::optional<double> ValueAsFloat(const TExprValue& v);
// The value as a whole number for DIV and MOD: integers, Booleans and texts
// holding an integer as they are, reals and date-times rounded half away from
// zero; none when that does not fit 64 bits or the value is no number.
std::optional<std::int64_t> ValueAsInt64(const TExprValue& v);
// The truth value; none for a text that is no number.
std::optional<bool> ValueAsBoolean(const TExprValue& v);
// The value written out: an integer's digits, a real in the program's general
// number form with the decimal point, a text as it is, a Boolean "True" or
// "False", a date-time as d.M.yyyy, the empty value as an empty text.
QString ValueAsText(const TExprValue& v);

// A text read as a number with the decimal point (blanks around allowed): an
// integer when it is one that fits 32 bits, else a real. Empty when no number.
TExprValue ReadNumberText(const QString& text);

} // namespace orbela::reports
