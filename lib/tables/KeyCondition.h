#pragma once
// The condition that finds one record by its key, written in the program's
// filter language: "(Rada=FV)and(Cislo=15)".
//
// Every value is written so that it reads back to exactly the stored value and
// cannot change the shape of the condition: texts that are not plain words go
// in apostrophes (inner ones doubled), numbers are written with the fewest
// digits that give the same double, timestamps and times keep their
// milliseconds.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace orbela::lib {

// One key field of a record and its value as the field gives it (null,
// QString, double, qint64, bool, QDate, QTime or QDateTime).
struct TKeyValue {
    QString FieldName;
    db::TFieldType Type = db::TFieldType::ftUnknown;
    QVariant Value;
};

// The field name as a filter writes it: bare, or in brackets when it holds a
// character other than a letter, digit or "_".
QString FilterFieldName(const QString& Name);

// The value as a filter writes it (see above); empty for a null value.
QString FilterValueText(db::TFieldType Type, const QVariant& Value);

// "(%s=%s)" per key field, joined by "and"; empty for no key fields.
QString GetKeyCondition(const std::vector<TKeyValue>& Keys);

// The same condition for an SQL text: (a.'Rada'='FV')and(a.'Cislo'=15). Each
// field is Alias."'Name'" when Alias is given, else the bare name (in double
// quotes when it is not a plain identifier). Texts stand in apostrophes with
// inner ones doubled, dates, times and timestamps in apostrophes in their
// stored form, numbers with the fewest digits that give the same double,
// Booleans as 1 or 0; a missing number or Boolean is "IS NULL", a missing text,
// date or time "coalesce(field,'')=''" (it may be stored either way).
QString GetKeyConditionQuoted(const QString& Alias, const std::vector<TKeyValue>& Keys);

} // namespace orbela::lib
