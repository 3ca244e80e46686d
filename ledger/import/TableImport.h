#pragma once
// The common course of the agenda import's table routines: the target taken
// for batch work, its headline in the import log, the target emptied, the
// source fields found by name, every live source record inserted (or skipped by
// the table's rule), failed records counted and logged with their identifying
// values, the record callback at every step, and the summary.

#include "data/import/ImportRunner.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbela::lib {
class TFTable;
}
namespace orbela::data {
class TBrixField;
}

namespace orbela::ledger {

class TdmL;

// The current source record's fields by name.
class TImportSource {
public:
    // The field's text without its padding (trailing blanks).
    QString Text(const QString& field) const;
    // The text as stored.
    QString RawText(const QString& field) const;
    double Float(const QString& field) const;
    bool Yes(const QString& field) const;
    bool Has(const QString& field) const { return fields_.contains(field); }
    data::TBrixField* Field(const QString& field) const { return fields_.value(field); }

private:
    friend class TTableImport;
    QHash<QString, data::TBrixField*> fields_;
};

struct TTableImport {
    lib::TFTable* Target = nullptr;
    QString Headline;          // empty: none
    bool KeepsCounts = false;  // a summary and the failed records in the log
    QStringList Required;
    QStringList Optional;
    // Sets the inserted record's fields; false: the record is skipped.
    std::function<bool(const TImportSource&)> Fill;
    // The identifying values of the record, for the log ("%s %s").
    std::function<QString(const TImportSource&)> Ids;

    // Runs the course; the answer and arguments are those of a table routine.
    bool Run(data::TBrixData& reader, int step, const data::TProgressCallback& records, int& notTransferred) const;
};

// Sets a text field; a text longer than the field fails the record.
void SetImportText(lib::TFTable& target, const QString& field, const QString& value);

// The table routines of a firm of the older DOS versions.
bool ImportGUCTTR(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                  int& notTransferred);
bool ImportGROZVRH(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);

} // namespace orbela::ledger
