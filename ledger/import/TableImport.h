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
    // A date field's value (days since 30 December 1899); 0 for the older
    // programs' empty date, a stored day number of 0 (or below).
    double Date(const QString& field) const;
    bool Has(const QString& field) const { return fields_.contains(field); }
    data::TBrixField* Field(const QString& field) const { return fields_.value(field); }
    // Finds the reader's field by its name; false when the layout lacks it.
    bool Bind(data::TBrixData& reader, const QString& field);

private:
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

// Ends a target's batch work (and drops a record left in insert or edit)
// however the routine ends. The target must be in batch work already.
class TImportBatch {
public:
    explicit TImportBatch(lib::TFTable& target) : target_(target) {}
    ~TImportBatch();
    TImportBatch(const TImportBatch&) = delete;
    TImportBatch& operator=(const TImportBatch&) = delete;
private:
    lib::TFTable& target_;
};

// Sets a text field; a text longer than the field fails the record.
void SetImportText(lib::TFTable& target, const QString& field, const QString& value);

// The table routines of a firm of the older DOS versions.
bool ImportGUCTTR(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                  int& notTransferred);
bool ImportGROZVRH(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);
// The firm record: the firm's record from its creation is updated (never
// emptied), and it keeps its organisation type.
bool ImportGSHRPAR(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);
bool ImportGADRESY(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);
bool ImportGADRUCT(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);

// The table routines of a firm of the other program.
bool ImportADRESY(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                  int& notTransferred);
bool ImportCISDRUH(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);
bool ImportCISDOKL(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);
bool ImportCISVYKON(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                    int& notTransferred);
// Receivables and payables: the partner's values copied from the address
// book, the direction and VAT type from the kind's column (both read once).
bool ImportPOHLZAV(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred);

// The other program's cash journal: the single-entry journal with, for every
// row, its cash document, bank statement item or internal document, each row's
// writes in one savepoint.
class TdmC;
bool ImportDENIK(TdmC& dmC, TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                 int& notTransferred);

// Sets a date field; 0 leaves it empty.
void SetImportDate(lib::TFTable& target, const QString& field, double value);

// The tables of a firm of the older DOS versions, announced (9) and imported
// one after another through the per-table runner; catalogFolder holds the
// installation's catalog.
void ImportOrbelaAgenda(TdmL& dmL, const QString& catalogFolder, int version, const QString& installationFolder,
                        const QString& firmFolder, const QString& serverFirmFolder, quint8 flag,
                        const data::TProgressCallback& tables, const data::TProgressCallback& records);
// The tables of a firm of the other program, announced (5) and imported one
// after another; catalogFolder holds the installation's catalog of version.
void ImportRofaAgenda(TdmL& dmL, const QString& catalogFolder, int version, const QString& installationFolder,
                      const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                      const data::TProgressCallback& tables, const data::TProgressCallback& records);

} // namespace orbela::ledger
