#pragma once
// A table's name is its file name, as the program has always named it ("Gobce.DB":
// the name in the module registries, the field dictionary, key counters and stored
// messages). A table takes that name as it is; inside its folder's file the table is
// stored under the base name ("Gobce"), which names it as well.

#include "platform/db/Table.h"

#include <QString>

namespace orbela::data {

// "Gobce.DB" → "Gobce" (the name inside the folder's file); a name without the
// extension stays.
inline QString SqlTableName(const QString& fileName)
{
    return db::TableBaseName(fileName);
}

// "Gobce" → "Gobce.DB"; a name with an extension stays.
inline QString TableFileName(const QString& name)
{
    return name.contains(QLatin1Char('.')) || name.isEmpty() ? name : name + QStringLiteral(".DB");
}

// The table's file name (the registries give it already; a table named by its
// base name gets the extension).
inline QString TableFileName(const db::TTable& table)
{
    return TableFileName(table.TableName());
}

} // namespace orbela::data
