/*
 * Holds one record's values in two parallel lists, names_ and values_, joined by position. Current
 * fills them from a dataset's data fields, FromStored from a stored row. The readers by name go
 * through Value and IndexOf, so they share one lookup and one answer for a missing field: an
 * invalid QVariant, which the typed readers turn into 0, false or an empty text. Copies of a
 * record can share the name list, so it is replaced and not changed in place.
 */
#include "ledger/rules/RecordValues.h"

namespace orbela::ledger {

TRecordValues TRecordValues::Current(const db::TDataSet& dataSet)
{
    auto names = std::make_shared<QStringList>();
    TRecordValues r;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const db::TField& f = dataSet.Fields(i);
        // Calculated fields are left out, so a lookup of one in a record made here finds nothing.
        // Positions are therefore not the dataset's field numbers.
        if (f.FieldKind() != db::TFieldKind::fkData)
            continue;
        *names << f.FieldName();
        r.values_ << f.Value();
    }
    r.names_ = std::move(names);
    r.rid_ = dataSet.CurrentRid();
    return r;
}

// The values must stand in the order of the names and cover each of them, because Value uses a
// name's position as the index into values_.
TRecordValues TRecordValues::FromStored(std::shared_ptr<const QStringList> names,
                                        std::shared_ptr<const std::vector<db::TFieldType>> types,
                                        const QVariantList& stored, qint64 rid)
{
    TRecordValues r;
    r.names_ = std::move(names);
    r.rid_ = rid;
    r.values_.reserve(stored.size());
    // A column beyond the end of the types is converted as ftUnknown.
    for (qsizetype i = 0; i < stored.size(); ++i)
        r.values_ << db::TField::FromStored(size_t(i) < types->size() ? (*types)[size_t(i)] : db::TFieldType::ftUnknown,
                                            stored[i]);
    return r;
}

int TRecordValues::IndexOf(const QString& name) const
{
    if (!names_)
        return -1;
    // The rules spell a name as the schema does: the exact comparison finds it
    // cheaply (the rebuild asks it for every field of a million rows).
    for (qsizetype i = 0; i < names_->size(); ++i)
        if ((*names_)[i] == name)
            return int(i);
    // The second pass ignores case, so "ucet" finds "Ucet", but an exact match anywhere in the
    // list wins over it.
    for (qsizetype i = 0; i < names_->size(); ++i)
        if ((*names_)[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TRecordValues::Value(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? QVariant() : values_[i];
}

QVariantList TRecordValues::Values(const QStringList& names) const
{
    QVariantList list;
    for (const QString& n : names)
        list << Value(n);
    return list;
}

bool TRecordValues::IsNull(const QString& name) const
{
    const QVariant v = Value(name);
    // An empty text counts as null; a stored 0 or false does not.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString TRecordValues::AsString(const QString& name) const
{
    const QVariant v = Value(name);
    if (v.typeId() == QMetaType::QDate)
        return lib::DateToStr(lib::QDateToDateTime(v.toDate()));
    return v.isNull() ? QString() : v.toString();
}

long double TRecordValues::AsFloat(const QString& name) const
{
    const QVariant v = Value(name);
    return v.isNull() ? 0.0L : static_cast<long double>(v.toDouble());
}

qint64 TRecordValues::AsInteger(const QString& name) const
{
    const QVariant v = Value(name);
    return v.isNull() ? 0 : v.toLongLong();
}

bool TRecordValues::AsBoolean(const QString& name) const
{
    const QVariant v = Value(name);
    return !v.isNull() && v.toBool();
}

lib::TDateTime TRecordValues::AsDate(const QString& name) const
{
    const QVariant v = Value(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? lib::QDateToDateTime(v.toDate()) : 0;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? lib::QDateTimeToDateTime(v.toDateTime()) : 0;
    return v.isNull() ? 0 : v.toDouble();
}

void TRecordValues::SetValue(const QString& name, const QVariant& value)
{
    // A known name keeps its place and its value is overwritten. An unknown one is appended, which
    // also turns an empty record into one that is no longer IsEmpty.
    const int i = IndexOf(name);
    if (i >= 0) {
        values_[i] = value;
        return;
    }
    // The list is copied before it grows, because other records may hold the same one; appending
    // in place would give them a name without a value.
    auto names = std::make_shared<QStringList>(names_ ? *names_ : QStringList());
    *names << name;
    values_ << value;
    names_ = std::move(names);
}

} // namespace orbela::ledger
