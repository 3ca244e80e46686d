#pragma once
// A table's two names: its file name as the program has always named it
// ("Gobce.DB": the name in the field dictionary, key counters and stored
// messages) and its name in SQL ("Gobce": the table inside its folder's file).
// TODO(data layer): TTable takes the SQL name; once it accepts file names the
// modules can register "Gobce.DB" directly.

#include "platform/db/Table.h"

#include <QString>

namespace orbela::data {

// "Gobce.DB" → "Gobce"; a name without an extension stays.
inline QString SqlTableName(const QString& fileName)
{
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// "Gobce" → "Gobce.DB"; a name with an extension stays.
inline QString TableFileName(const QString& name)
{
    return name.contains(QLatin1Char('.')) || name.isEmpty() ? name : name + QStringLiteral(".DB");
}

inline QString TableFileName(const db::TTable& table)
{
    return TableFileName(table.TableName());
}

} // namespace orbela::data
