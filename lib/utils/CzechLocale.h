#pragma once
// The program's locale, fixed in one place: Czech, day.month.year dates with
// "." between the parts, decimal comma, no-break space between thousands, nominative month names. Every date and
// number text of the program is written and read with these values, whatever
// the locale of the machine.

#include <QChar>
#include <QString>
#include <QStringList>

namespace orbela::lib::CzechLocale {

inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar DecimalSeparator = u',';
// Between the groups of three digits of a number's whole part: a no-break
// space, so a number never breaks across lines.
inline constexpr QChar ThousandSeparator = QChar(0x00A0);
inline constexpr QChar TimeSeparator = u':';
// The short date format, in the letters of Qt date formats.
inline const QString ShortDateFormat = QStringLiteral("d.M.yyyy");
// The time of day as the program writes it next to a date.
inline const QString LongTimeFormat = QStringLiteral("h:mm:ss");
// Two-digit years are placed into the century window of today's year
// (see ExpandTwoDigitYear).
inline constexpr int TwoDigitYearCenturyWindow = 30;

// The twelve long month names, January first, in the nominative case.
const QStringList& LongMonthNames();

} // namespace orbela::lib::CzechLocale
