#include "platform/db/locks/FileLockProvider.h"

#include "platform/db/Table.h"

namespace orbela::db::locks {

TFileLockProvider::TFileLockProvider(const QString& userName) : user_(userName) {}

TFileLockProvider::~TFileLockProvider() = default;

TLockFile* TFileLockProvider::FileOf(TTable& table)
{
    TDatabase* db = table.Database();
    if (!db || db->Temporary())
        return nullptr;
    const QString file = db->FilePath();
    auto it = files_.find(file);
    if (it == files_.end())
        it = files_.emplace(file, std::make_unique<TLockFile>(file, user_)).first;
    return it->second.get();
}

bool TFileLockProvider::LockRecord(TTable& table, qint64 rid, QString& error)
{
    TLockFile* f = FileOf(table);
    if (!f)
        return true;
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
    if (!f || open_.count(&table))
        return;
    if (table.Exclusive)
        f->OpenTableExclusive(table.TableName());
    else
        f->OpenTable(table.TableName());
    open_[&table] = table.Exclusive;
}

void TFileLockProvider::TableClosed(TTable& table)
{
    auto it = open_.find(&table);
    if (it == open_.end())
        return;
    if (TLockFile* f = FileOf(table)) {
        if (it->second)
            f->CloseTableExclusive(table.TableName());
        else
            f->CloseTable(table.TableName());
    }
    open_.erase(it);
}

} // namespace orbela::db::locks
