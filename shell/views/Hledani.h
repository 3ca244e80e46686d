#pragma once
// A search command: field = value pairs over one data source, with the case
// and whole-field options, run by the dataset's Locate over the whole dataset
// in its order and filter. Every search starts from the beginning and stops at
// the first match; nothing found leaves the record where it is.

#include "platform/db/DataSet.h"

#include <QString>
#include <vector>

namespace orbela::shell {

class THledani;

struct THledaniNode {
    THledani* Hledani = nullptr;
    QString FieldName;
    QString Value; // as typed, not converted
};

class THledani {
public:
    // Named by the present time; not case-sensitive, not whole field.
    explicit THledani(db::TDataSource* dataSource);

    db::TDataSource* DataSource = nullptr;
    db::TLocateOptions Options = 0;
    // "<", the date and time of creation or last change, ">".
    QString Name;

    int Count() const { return int(nodes_.size()); }
    const THledaniNode& Item(int i) const { return nodes_.at(size_t(i)); }
    void Clear() { nodes_.clear(); }
    THledaniNode& Add(const QString& fieldName, const QString& value);

    // Case-insensitive and partial key.
    void ResetOptions();
    bool CaseSensitive() const { return !(Options & db::loCaseInsensitive); }
    bool FullCompare() const { return !(Options & db::loPartialKey); }
    void SetOptions(bool caseSensitive, bool fullCompare);

    // One pair only, options reset.
    void SetSingle(const QString& fieldName, const QString& value);
    // The value of the first pair of that field name (exact case); nothing
    // when there is none.
    void SetValue(const QString& fieldName, const QString& value);
    // True when a record was found; any error counts as not found.
    bool Locate();
    // No pairs, or the first pair has no field name.
    bool IsEmpty() const { return nodes_.empty() || nodes_.front().FieldName.isEmpty(); }

    // "<d.M.yyyy H:mm:ss>" of now.
    static QString NameOfNow();

private:
    std::vector<THledaniNode> nodes_;
};

} // namespace orbela::shell
