#pragma once
// Values as the user or the program writes them in filters and SQL texts
// (d.m.yyyy dates, h:mm times, "1,5" numbers, True/False) turned into the
// form the data layer stores: 'YYYY-MM-DD', 'HH:MM:SS.zzz',
// 'YYYY-MM-DD HH:MM:SS.zzz', REAL/INTEGER numbers, Booleans 0/1.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace orbela::db::forms {

// A date written d.m.yyyy (one or two digits for day and month) or ISO
// yyyy-mm-dd; nullopt when it is not a valid calendar date.
std::optional<QString> DateToStored(const QString& text);

// A time of day h:mm, h:mm:ss or h:mm:ss.zzz (also with a leading T-less ISO
// form hh:mm:ss.zzz); nullopt when invalid.
std::optional<QString> TimeToStored(const QString& text);

// A timestamp: a date as above, optionally followed by blanks and a time;
// a date alone means midnight.
std::optional<QString> TimestampToStored(const QString& text);

// A number with '.' or ',' as the decimal separator, optional sign and
// exponent. Integral texts give a qlonglong, others a double.
std::optional<QVariant> NumberToStored(const QString& text);

// True/False, Ano/Ne, A/N, T/F, Yes/No, 1/0 (any case) as 1 or 0.
std::optional<int> BooleanToStored(const QString& text);

// Any of the above by field type; text types give the text unchanged.
std::optional<QVariant> ValueToStored(const QString& text, TFieldType type);

// Looks like a d.m.yyyy date (with an optional time), the form the old
// engine accepted in SQL literals.
bool LooksLikeCzechDate(const QString& text);

} // namespace orbela::db::forms
