#pragma once
// The record-lock provider of a session over the "<file>.locks" files: one
// TLockFile per shared database file, opened on first use. Install it with
// TSession::SetLockProvider; the table class calls TableOpened/TableClosed
// around Open and Close (exclusive when TTable::Exclusive is set).
// Tables of temporary (station-private) databases lock nothing.

#include "platform/db/Session.h"
#include "platform/db/locks/LockFile.h"

#include <map>
#include <memory>

namespace orbela::db::locks {

class TFileLockProvider : public IRecordLockProvider {
public:
    explicit TFileLockProvider(const QString& userName);
    ~TFileLockProvider() override;

    bool LockRecord(TTable& table, qint64 rid, QString& error) override;
    void UnlockRecord(TTable& table, qint64 rid) override;

    // Throws ELockError (TableInUse for a refused exclusive open, TableExclusive
    // when another holder uses the table exclusively). A second call for the
    // same table object and table does nothing; each table object must be
    // closed (TableClosed) before it is destroyed.
    void TableOpened(TTable& table) override;
    void TableClosed(TTable& table) override;

    // The name this provider's locks carry: every lock file opened so far is
    // renamed at once (its side record rewritten), the later ones get it too.
    // Throws ELockError (Io) when a side record cannot be written.
    void SetUserName(const QString& userName);
    const QString& UserName() const { return user_; }

    // This process's lock file of a database file (its FilePath()), opened
    // now when none is open yet. Locks taken through it count as this
    // process's own: its open tables do not refuse its exclusive use.
    // Throws ELockError (Io) when it cannot be opened.
    TLockFile& LockFileOf(const QString& databaseFile);

    // The holder named by the last refused record lock (empty when unknown).
    const QString& LastHolder() const { return lastHolder_; }

private:
    TLockFile* FileOf(TTable& table);
    QString user_;
    QString lastHolder_;
    std::map<QString, std::unique_ptr<TLockFile>> files_;
    struct TOpen {
        TLockFile* file = nullptr;
        QString name;
        bool exclusive = false;
    };
    void Release(const TOpen& o);
    std::map<const TTable*, TOpen> open_;
};

} // namespace orbela::db::locks
