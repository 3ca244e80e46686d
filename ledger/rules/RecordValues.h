#pragma once
// TRecordValues: the values of one record by field name, detached from any
// cursor. The rules read a record in this one form whether it is the record
// being edited, the stored row as it was when editing began, a row read beside
// a table by its key, or a detail row summed into a new master.
//
// Values are in the field's form (QString, double, qint64, bool, QDate, …;
// an empty text is null). An empty TRecordValues stands for "no record": the
// old values of a new record.

#include "lib/utils/DateUtils.h"
#include "platform/db/DataSet.h"

#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace orbela::ledger {

class TRecordValues {
public:
    TRecordValues() = default;
    // The data fields of the dataset's current record (with the values being edited).
    static TRecordValues Current(const db::TDataSet& dataSet);
    // A row as stored: names and field types in column order, stored values
    // (as a statement gives them) converted to the fields' form.
    static TRecordValues FromStored(std::shared_ptr<const QStringList> names,
                                    std::shared_ptr<const std::vector<db::TFieldType>> types,
                                    const QVariantList& stored, qint64 rid);

    bool IsEmpty() const { return !names_; }
    qint64 Rid() const { return rid_; }
    // Whether the record has the field (case-insensitive).
    bool Has(const QString& name) const { return IndexOf(name) >= 0; }
    // The value; invalid for a missing field or an empty record.
    QVariant Value(const QString& name) const;
    QVariantList Values(const QStringList& names) const;
    bool IsNull(const QString& name) const;
    QString AsString(const QString& name) const;
    long double AsFloat(const QString& name) const;
    qint64 AsInteger(const QString& name) const;
    bool AsBoolean(const QString& name) const;
    // A date as TDateTime; 0 when not set.
    lib::TDateTime AsDate(const QString& name) const;
    // Changes a value (a record assembled by a rule or a test).
    void SetValue(const QString& name, const QVariant& value);

private:
    int IndexOf(const QString& name) const;

    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
    qint64 rid_ = 0;
};

} // namespace orbela::ledger
