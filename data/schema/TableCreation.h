#pragma once
// The creation and repair routines: one per module and data folder. Given the
// database of that folder, a routine creates every table of its group that is
// missing and repairs every table that exists, each table in its own
// transaction, so a failing table is rolled back alone and the tables before it
// stay done.
//
// Repair keeps the rows. It adds a column the definition has and the table
// lacks (code that opens the field would fail otherwise) but never drops,
// retypes or narrows a column; it rebuilds the definition's indexes. After the
// tables, the database file is compacted.

#include "data/schema/Schema.h"
#include "platform/db/DBError.h"

#include <QString>

#include <functional>

namespace orbela::schema {

// The program's progress callback: current count, total, text; returns whether
// to go on. A current count of 0 announces the total.
using ProgressCallback = std::function<bool(int current, int total, const QString& text)>;

// The database a routine works on. The data layer's implementation is
// DatabaseTableStore (DatabaseTableStore.h); tests may give their own.
class TableStore {
public:
    virtual ~TableStore() = default;

    // Folder of the database, for messages.
    virtual QString FolderName() const = 0;
    // Takes the folder for this routine's exclusive use for the whole run.
    // Throws (an engine error) while another process has a table of the folder
    // open; then nothing is touched.
    virtual void BeginExclusive() = 0;
    virtual void EndExclusive() noexcept = 0;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;

    virtual bool TableExists(const TableDef& def) = 0;
    virtual void CreateTable(const TableDef& def) = 0;
    // Rebuilds the definition's indexes and adds the definition's missing
    // columns; rows are kept. Throws when the table cannot be brought to the
    // definition (for instance rows that break a unique index).
    virtual void RepairTable(const TableDef& def) = 0;
    // Reclaims free space of the file; runs outside any transaction.
    virtual void Compact() = 0;
};

// Raised by a routine at the first table that could not be created or
// repaired, after that table's changes were rolled back. The engine's own
// entries follow the first one.
class ETableCreationError : public db::EDBEngineError {
public:
    ETableCreationError(const QString& table, const QString& folder, const QString& reason,
                        std::vector<db::TDBErrorEntry> engineEntries);
    const QString& TableName() const { return table_; }
private:
    QString table_;
};

// Creates and repairs the tables of one group in the store. Calls progress
// (when given) with 0 and the number of tables, then with 1…N and each table's
// file name before that table; when the callback answers false the routine
// stops there and returns false (at the announcement, nothing is touched).
// Returns true when every table was processed.
bool CreateTables(TableGroup group, TableStore& store, const ProgressCallback& progress = {});

bool CreateTablesGL(TableStore& store, const ProgressCallback& progress = {});
bool CreateTablesGS(TableStore& store, const ProgressCallback& progress = {});
bool CreateTablesLL(TableStore& store, const ProgressCallback& progress = {});
bool CreateTablesLS(TableStore& store, const ProgressCallback& progress = {});
bool CreateTablesCS(TableStore& store, const ProgressCallback& progress = {});
bool CreateTablesKS(TableStore& store, const ProgressCallback& progress = {});

} // namespace orbela::schema
