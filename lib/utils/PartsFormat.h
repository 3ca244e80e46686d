#pragma once
// The program's message format: the texts of windows, status bars and boxes
// are written as a pattern with conversions, and filled here with the
// program's own separators (lib::CzechLocale), never the machine's locale.
//
// A conversion is  %[index:][-][width][.precision]type
//   d  integer; the precision is the least number of digits (zeros in front)
//   u  the same for a value that is never negative
//   x  integer in upper-case hexadecimal; the precision as for d
//   n  number with thousands separators (a no-break space) and a decimal
//      comma; the precision is the number of decimals (2 when none is given)
//   f  the same without thousands separators
//   g  the general text of a number (lib::FloatToStr); the precision is the
//      number of significant digits (15 when none is given)
//   e  scientific form "d,ddddE+ddd"; the precision is the number of digits
//      (15 when none is given)
//   s  text; the precision is the most characters taken
//   %% a percent sign
// The width pads on the left with spaces, "-" pads on the right; a longer text
// is written whole. Width and precision may be "*", taken from the next
// argument. "index:" takes the argument of that index (0 the first) and the
// following conversions go on from there.
//
// A pattern that is malformed or an argument of a kind its conversion cannot
// take throws lib::EConvertError naming the pattern. Numbers are rounded half
// away from zero.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace orbela::lib {

QString FormatParts(const QString& pattern, const QVariantList& args);

// The same with the arguments listed in place:
//   FormatParts("Zůstatek %9.2n", 360.0)
namespace parts_format_detail {
inline QVariant Arg(const QVariant& v) { return v; }
inline QVariant Arg(const QString& v) { return v; }
inline QVariant Arg(const char* v) { return QString::fromUtf8(v); }
inline QVariant Arg(long double v) { return static_cast<double>(v); }
template<typename T>
QVariant Arg(const T& v) { return QVariant::fromValue(v); }
} // namespace parts_format_detail

template<typename... Args>
QString FormatParts(const QString& pattern, const Args&... args)
{
    return FormatParts(pattern, QVariantList{parts_format_detail::Arg(args)...});
}

// A number with thousands separators and the given number of decimals, as
// "%.<decimals>n" writes it.
QString FormatNumber(long double value, int decimals = 2);

} // namespace orbela::lib
