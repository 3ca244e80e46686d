#include "shell/views/Hledani.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace orbela::shell {

THledani::THledani(db::TDataSource* dataSource) : DataSource(dataSource), Name(NameOfNow())
{
    ResetOptions();
}

QString THledani::NameOfNow()
{
    return QLatin1Char('<') + QDateTime::currentDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"))
           + QLatin1Char('>');
}

THledaniNode& THledani::Add(const QString& fieldName, const QString& value)
{
    nodes_.push_back(THledaniNode{this, fieldName, value});
    return nodes_.back();
}

void THledani::ResetOptions()
{
    Options = db::loCaseInsensitive | db::loPartialKey;
}

void THledani::SetOptions(bool caseSensitive, bool fullCompare)
{
    Options = caseSensitive ? 0 : db::loCaseInsensitive;
    if (!fullCompare)
        Options |= db::loPartialKey;
}

void THledani::SetSingle(const QString& fieldName, const QString& value)
{
    Clear();
    ResetOptions();
    Add(fieldName, value);
    ResetOptions();
}

void THledani::SetValue(const QString& fieldName, const QString& value)
{
    for (THledaniNode& n : nodes_)
        if (n.FieldName == fieldName) {
            n.Value = value;
            return;
        }
}

bool THledani::Locate()
{
    if (nodes_.empty())
        return false;
    db::TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr;
    if (!ds)
        return false;
    QStringList fields;
    QVariantList values;
    for (const THledaniNode& n : nodes_) {
        fields << n.FieldName;
        values << n.Value;
    }
    try {
        return ds->Locate(fields.join(QLatin1Char(';')), values.size() == 1 ? values.front() : QVariant(values),
                          Options);
    } catch (const std::exception&) {
        return false; // an unknown field or a value that does not fit: not found
    }
}

} // namespace orbela::shell
