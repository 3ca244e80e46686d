#pragma once
// The creation routines over the data layer: a table definition turned into
// the layer's field and index definitions, and the table store of one
// database (one data folder).

#include "data/schema/TableCreation.h"
#include "platform/db/TableDefs.h"

namespace orbela::db {
class TDatabase;
namespace locks {
class TLockFile;
}
}

namespace orbela::schema {

// The data layer's definition of a table: named by its base name ("LPokl"),
// its fields in order with required flags and defaults, the primary index on
// the leading fields and the secondary indexes with their options.
db::TTableDef ToTableDef(const TableDef& def);
// A default value text of the definitions as the value of the field's type:
// "true"/"false" for logical fields, a number for numeric ones.
QVariant DefaultValueOf(const FieldDef& field);

// Exclusive use of a data folder, given by the lock layer between processes.
class FolderExclusiveLock {
public:
    virtual ~FolderExclusiveLock() = default;
    // Throws an engine error (kErrLocked) while another process has a table of
    // the folder open.
    virtual void Acquire(db::TDatabase& database) = 0;
    virtual void Release(db::TDatabase& database) noexcept = 0;
};

// Exclusive use of a group's folder through the lock file of the database:
// every table of the group is opened exclusively, so the routine is refused
// while another holder has any of them open. Give it the lock file this
// process uses for the folder, so its own open tables do not count as another
// user's.
class GroupFolderLock : public FolderExclusiveLock {
public:
    GroupFolderLock(TableGroup group, db::locks::TLockFile& lockFile);
    void Acquire(db::TDatabase& database) override;
    void Release(db::TDatabase& database) noexcept override;
    // Who holds the folder when Acquire was refused (empty when unknown).
    const QString& HolderName() const { return holder_; }
private:
    TableGroup group_;
    QString holder_;
    db::locks::TLockFile& lockFile_;
    std::vector<QString> held_;
};

// The table store of one database. Attaches the folder (creating its file) when
// the routine begins, so that nothing is attached inside a transaction.
// Without a lock the folder is not checked for other processes: fit only for a
// folder no program uses yet (setting up a data root, templates, tests).
class DatabaseTableStore : public TableStore {
public:
    explicit DatabaseTableStore(db::TDatabase& database, FolderExclusiveLock* lock = nullptr);

    QString FolderName() const override;
    void BeginExclusive() override;
    void EndExclusive() noexcept override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() noexcept override;
    bool TableExists(const TableDef& def) override;
    void CreateTable(const TableDef& def) override;
    void RepairTable(const TableDef& def) override;
    void Compact() override;

private:
    db::TDatabase& db_;
    FolderExclusiveLock* lock_ = nullptr;
    bool locked_ = false;
};

// Runs a group's routine on a database of the data layer; a completed run
// leaves the file at the group's current schema version (SchemaUpgrade.h).
bool CreateTables(TableGroup group, db::TDatabase& database, const ProgressCallback& progress = {},
                  FolderExclusiveLock* lock = nullptr);

} // namespace orbela::schema
