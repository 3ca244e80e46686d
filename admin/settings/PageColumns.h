#pragma once
// Which columns of a settings page's grid a firm shows: those the field
// dictionary lists as visible for the firm's organisation type, with its
// read-only flag. A column the dictionary does not allow is left out of the
// grid altogether (not hidden), so the grid's saved layout cannot bring it
// back.

#include <QList>
#include <QString>
#include <QStringList>

namespace orbela::data {
class TdmG;
}

namespace orbela::admin {

struct TPageColumn {
    QString FieldName;
    bool ReadOnly = false;
};

// The fields of a grid over the table (its file name, "Lstred.DB") that stay
// for a firm of the organisation type, in their order.
QList<TPageColumn> FirmColumns(data::TdmG& dictionary, const QString& tableFile, const QStringList& fields,
                               const QString& typOrganizace);

} // namespace orbela::admin
