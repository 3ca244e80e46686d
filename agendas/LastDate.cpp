/*
 * Carries one date from record to record and, through the ini, from one Read to a later one. The
 * value 0 stands for no date throughout: DataChange sets it for an emptied field, Suggest then
 * declines, and Write stores an empty text.
 */
#include "agendas/LastDate.h"

#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"

namespace orbela::agendas {

namespace {

const QString kDatum = QStringLiteral("Datum");

bool IsDatum(const db::TField& field)
{
    return field.FieldName().compare(kDatum, Qt::CaseInsensitive) == 0;
}

} // namespace

void TLastDate::Read(const ini::TIniFile& ini, const QString& section)
{
    lib::TDateTime value = 0;
    // A text that parses to 0 is treated like an unreadable one, so Read never leaves the date
    // unset.
    if (!lib::TryStrToDate(ini.ReadString(section, kDatum).trimmed(), value) || value == 0)
        value = lib::Today();
    value_ = value;
}

void TLastDate::Write(ini::TIniFile& ini, const QString& section) const
{
    ini.WriteString(section, kDatum, value_ == 0 ? QString() : lib::DateToStr(value_));
}

void TLastDate::DataChange(const db::TField* field)
{
    if (!field || !IsDatum(*field))
        return;
    value_ = field->IsNull() ? 0 : lib::QDateToDateTime(field->AsDate());
}

bool TLastDate::Suggest(const db::TField& field, QVariant& value) const
{
    if (value_ == 0 || !IsDatum(field))
        return false;
    value = lib::DateTimeToQDate(value_);
    return true;
}

} // namespace orbela::agendas
