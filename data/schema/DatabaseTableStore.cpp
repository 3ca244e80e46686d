/*
 * Turns the program's table definitions into the data layer's own and creates or repairs the
 * tables of one database from them. DatabaseTableStore carries out the steps of the creation
 * routine: BeginExclusive takes the optional folder lock and then attaches the database, which has
 * to happen before any transaction, and EndExclusive gives the lock back. GroupFolderLock locks a
 * folder by opening every table of its group exclusively through the lock file. CreateTables runs
 * the routine and, when it succeeds, passes the same database and lock on to UpgradeGroup.
 */
#include "data/schema/DatabaseTableStore.h"

#include "data/schema/SchemaUpgrade.h"

#include "platform/db/Session.h"
#include "platform/db/locks/LockFile.h"

namespace orbela::schema {

namespace {

QString Text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The two sets of flags are separate, so each one is carried over by name, and a bit with no line
// here is dropped. The primary flag does not pass through here: ToTableDef gives it to the layer
// directly.
db::TIndexOptions ToLayerOptions(unsigned options)
{
    db::TIndexOptions out = 0;
    if (options & ixUnique)
        out |= db::ixUnique;
    if (options & ixDescending)
        out |= db::ixDescending;
    if (options & ixCaseInsensitive)
        out |= db::ixCaseInsensitive;
    return out;
}

} // namespace

// A field without a default gives an invalid QVariant. A logical or numeric text that does not
// parse leaves the switch by break and ends in the throw: for an integer field "12" gives 12,
// while "12x" raises EDatabaseError. Types without a case of their own keep the text as it stands.
QVariant DefaultValueOf(const FieldDef& field)
{
    if (!field.HasDefault())
        return {};
    const QString text = QString::fromUtf8(field.defaultValue.data(), qsizetype(field.defaultValue.size()));
    bool ok = false;
    switch (field.type) {
    case db::TFieldType::ftBoolean:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftSmallint: {
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return v;
        break;
    }
    case db::TFieldType::ftFloat: {
        const double v = text.toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    default:
        return text;
    }
    throw db::EDatabaseError(QStringLiteral("Výchozí hodnota %1 pole %2 neodpovídá jeho typu.")
                                 .arg(text, Text(field.name)));
}

db::TTableDef ToTableDef(const TableDef& def)
{
    db::TTableDef out;
    out.TableName = Text(def.BaseName());
    for (const FieldDef& f : def.fields) {
        // The layer sizes alpha fields only; a memo's in-record part has no meaning here.
        const int size = f.type == db::TFieldType::ftString ? f.size : 0;
        out.FieldDefs.Add(Text(f.name), f.type, size, f.required, DefaultValueOf(f));
    }
    auto& primary = out.IndexDefs.Add(QString(), Text(def.primaryKey), db::ixPrimary);
    // The SQL name is worked out from the table name and the index entry itself, so the entry has
    // to be added first.
    primary.SqlName = db::IndexSqlName(out.TableName, primary);
    for (const IndexDef& ix : def.indexes) {
        auto& added = out.IndexDefs.Add(Text(ix.name), Text(ix.fields), ToLayerOptions(ix.options));
        added.SqlName = db::IndexSqlName(out.TableName, added);
    }
    return out;
}

GroupFolderLock::GroupFolderLock(TableGroup group, db::locks::TLockFile& lockFile)
    : group_(group), lockFile_(lockFile)
{
}

// Takes all tables or none. A name enters held_ only once its table is open, so when the third of
// three tables is refused, Release closes the second and then the first before the error goes out.
void GroupFolderLock::Acquire(db::TDatabase& database)
{
    holder_.clear();
    for (const TableDef& t : Tables(group_)) {
        const QString name = Text(t.BaseName());
        try {
            lockFile_.OpenTableExclusive(name);
        } catch (const db::locks::ELockError& e) {
            Release(database);
            holder_ = e.HolderName();
            // An I/O failure does not mean that another user is in the folder, so it keeps its own
            // message and the general error code.
            if (e.Kind() == db::locks::TLockErrorKind::Io)
                throw db::EDBEngineError(db::kErrGeneral, e.Message());
            const QString who = e.HolderName().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.HolderName());
            throw db::EDBEngineError(
                db::kErrLocked,
                QStringLiteral("Tabulky ve složce %1 nyní používá jiný uživatel%2, tabulka %3 je otevřena.\n"
                               "Opravu lze provést, až tabulky této složky nebude mít nikdo jiný otevřené.")
                    .arg(database.Folder(), who, Text(t.fileName)));
        }
        held_.push_back(name);
    }
}

void GroupFolderLock::Release(db::TDatabase&) noexcept
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        // Each close has its own try, so one failure does not keep the remaining tables from being
        // closed.
        try {
            lockFile_.CloseTableExclusive(*it);
        } catch (...) {
            // The lock goes with the file description at the latest.
        }
    }
    held_.clear();
}

DatabaseTableStore::DatabaseTableStore(db::TDatabase& database, FolderExclusiveLock* lock)
    : db_(database), lock_(lock)
{
}

QString DatabaseTableStore::FolderName() const
{
    return db_.Folder();
}

void DatabaseTableStore::BeginExclusive()
{
    if (lock_) {
        lock_->Acquire(db_);
        // Set only after Acquire has returned: when it throws, EndExclusive finds false and
        // releases nothing.
        locked_ = true;
    }
    try {
        // Attaching is allowed only outside transactions: do it before the first table.
        db_.EnsureAttached(true);
    } catch (...) {
        EndExclusive();
        throw;
    }
}

void DatabaseTableStore::EndExclusive() noexcept
{
    if (lock_ && locked_) {
        // Cleared before the release, so a second call does nothing.
        locked_ = false;
        lock_->Release(db_);
    }
}

void DatabaseTableStore::StartTransaction()
{
    db_.StartTransaction();
}

void DatabaseTableStore::Commit()
{
    db_.Commit();
}

void DatabaseTableStore::Rollback() noexcept
{
    try {
        db_.Rollback();
    } catch (...) {
        // A rollback that fails leaves SQLite to roll back when the connection
        // ends; the routine is raising the table's error already.
    }
}

bool DatabaseTableStore::TableExists(const TableDef& def)
{
    return db::TableExists(db_, Text(def.BaseName()));
}

void DatabaseTableStore::CreateTable(const TableDef& def)
{
    db::CreateTable(db_, ToTableDef(def));
}

void DatabaseTableStore::RepairTable(const TableDef& def)
{
    db::RepairTable(db_, ToTableDef(def));
}

void DatabaseTableStore::Compact()
{
    const QString schema = db_.SchemaName();
    // SQLite refuses VACUUM inside an open transaction, so the call is then skipped without an
    // error, as it is when there is no schema name.
    if (schema.isEmpty() || db_.Session().InTransaction())
        return;
    db_.Session().ExecSQL(QStringLiteral("VACUUM ") + db::QuoteIdentifier(schema));
}

bool CreateTables(TableGroup group, db::TDatabase& database, const ProgressCallback& progress,
                  FolderExclusiveLock* lock)
{
    DatabaseTableStore store(database, lock);
    // A false result ends here, before UpgradeGroup, so the file's version is not touched by an
    // unfinished run.
    if (!CreateTables(group, store, progress))
        return false;
    // The tables now stand as this program defines them; the file takes the
    // current version (after the steps still pending for tables that existed).
    return UpgradeGroup(group, database, lock);
}

} // namespace orbela::schema
