/*
 * Connects table objects with the lock file of their database. A call goes from the table through
 * FileOf and LockFileOf to the TLockFile that does the locking. files_ owns the lock files, while
 * open_ points into them and remembers what was taken for each open table object, so a file that
 * open_ refers to must not be replaced or destroyed before its entry is released.
 */
#include "platform/db/locks/FileLockProvider.h"

#include "platform/db/Table.h"

#include <algorithm>

namespace orbela::db::locks {

TFileLockProvider::TFileLockProvider(const QString& userName) : user_(userName) {}

TFileLockProvider::~TFileLockProvider() = default;

void TFileLockProvider::SetUserName(const QString& userName)
{
    user_ = userName;
    for (auto& [file, lockFile] : files_)
        lockFile->SetUserName(userName);
}

// Null means there is nothing to share with other processes; LockRecord then reports success
// without a lock.
TLockFile* TFileLockProvider::FileOf(TTable& table)
{
    TDatabase* db = table.Database();
    if (!db || db->Temporary())
        return nullptr;
    return &LockFileOf(db->FilePath());
}

TLockFile& TFileLockProvider::LockFileOf(const QString& databaseFile)
{
    auto it = files_.find(databaseFile);
    if (it != files_.end() && !it->second->StillOnDisk()) {
        // The folder was deleted and made again since: locks on the old file
        // would reach no other process. Replaced unless a table still uses it.
        const bool inUse = std::any_of(open_.begin(), open_.end(),
                                       [&](const auto& o) { return o.second.file == it->second.get(); });
        if (!inUse)
            it->second = std::make_unique<TLockFile>(databaseFile, user_);
    }
    if (it == files_.end())
        it = files_.emplace(databaseFile, std::make_unique<TLockFile>(databaseFile, user_)).first;
    return *it->second;
}

bool TFileLockProvider::LockRecord(TTable& table, qint64 rid, QString& error)
{
    TLockFile* f = FileOf(table);
    if (!f)
        return true;
    // Cleared first, so that a holder from an earlier refusal is not reported for this call.
    lastHolder_.clear();
    return f->TryLockRecord(table.TableName(), rid, &error, &lastHolder_);
}

void TFileLockProvider::UnlockRecord(TTable& table, qint64 rid)
{
    if (TLockFile* f = FileOf(table))
        f->UnlockRecord(table.TableName(), rid);
}

void TFileLockProvider::TableOpened(TTable& table)
{
    TLockFile* f = FileOf(table);
    if (!f)
        return;
    // Name and mode are copied because the table object's own may have changed by the time
    // TableClosed has to release exactly what was taken.
    TOpen now{f, table.TableName(), table.Exclusive};
    if (auto it = open_.find(&table); it != open_.end()) {
        const TOpen& was = it->second;
        if (was.file == now.file && was.name.compare(now.name, Qt::CaseInsensitive) == 0
            && was.exclusive == now.exclusive)
            return;
        // The object now names another table (or the old one was never closed).
        Release(was);
        open_.erase(it);
    }
    // Either open may throw. The entry is stored after it, so a refused table leaves nothing for
    // TableClosed to release.
    if (now.exclusive)
        f->OpenTableExclusive(now.name);
    else
        f->OpenTable(now.name);
    open_[&table] = now;
}

void TFileLockProvider::TableClosed(TTable& table)
{
    auto it = open_.find(&table);
    if (it == open_.end())
        return;
    Release(it->second);
    open_.erase(it);
}

void TFileLockProvider::Release(const TOpen& o)
{
    if (o.exclusive)
        o.file->CloseTableExclusive(o.name);
    else
        o.file->CloseTable(o.name);
}

} // namespace orbela::db::locks
