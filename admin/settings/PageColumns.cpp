/*
 * Looks up all the fields in one dictionary call, then walks the caller's list instead of the
 * result, which keeps the caller's order and drops fields the result lacks.
 */
#include "admin/settings/PageColumns.h"

#include "data/global/TdmG.h"

namespace orbela::admin {

QList<TPageColumn> FirmColumns(data::TdmG& dictionary, const QString& tableFile, const QStringList& fields,
                               const QString& typOrganizace)
{
    QList<TPageColumn> kept;
    const auto found = dictionary.FieldsVisibility(tableFile, fields, typOrganizace);
    for (const QString& field : fields)
        if (const auto it = found.constFind(field); it != found.cend() && it->Allowed)
            kept << TPageColumn{field, it->ReadOnly};
    return kept;
}

} // namespace orbela::admin
