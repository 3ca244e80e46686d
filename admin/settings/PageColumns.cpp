#include "admin/settings/PageColumns.h"

#include "data/global/TdmG.h"

namespace orbela::admin {

QList<TPageColumn> FirmColumns(data::TdmG& dictionary, const QString& tableFile, const QStringList& fields,
                               const QString& typOrganizace)
{
    QList<TPageColumn> kept;
    for (const QString& field : fields) {
        bool allowed = false, readOnly = false;
        if (dictionary.GetFieldVisibility(tableFile, field, typOrganizace, allowed, readOnly) && allowed)
            kept << TPageColumn{field, readOnly};
    }
    return kept;
}

} // namespace orbela::admin
