#pragma once
// Locks between processes beside a shared database file: "<file>.locks" carries
// Linux open-file-description byte-range locks (F_OFD_SETLK). They need no
// commit, never touch the database file itself, and vanish when the process
// that holds them dies.
//
//   - a shared lock per open table, an exclusive one for exclusive use;
//   - an exclusive lock per edited record (table and _rid map to one byte);
//   - each holder keeps a small side record with its user name and the
//     records it has locked, so a refused lock can say who holds it.
//
// Each TLockFile is one open file description: two of them conflict with each
// other exactly as two processes do. Within one TLockFile, opens of a table are
// counted, and a record already locked through it is refused like another
// user's lock (two windows must not edit one record). Use from one thread.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orbela::db::locks {

enum class TLockErrorKind {
    RecordLocked,     // another holder edits the record
    TableInUse,       // exclusive use refused: another holder has the table open
    TableExclusive,   // opening refused: another holder uses the table exclusively
    Io,               // the lock file cannot be opened or used
};

class ELockError : public std::runtime_error {
public:
    ELockError(TLockErrorKind kind, const QString& message, const QString& holder = {})
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message), holder_(holder) {}
    TLockErrorKind Kind() const { return kind_; }
    const QString& Message() const { return message_; }
    // The user name of the holder when it is known, else empty.
    const QString& HolderName() const { return holder_; }
private:
    TLockErrorKind kind_;
    QString message_;
    QString holder_;
};

// The text of a refused record lock.
inline QString RecordLockedMessage()
{
    return QStringLiteral("Záznam je uzamčen jiným uživatelem.");
}

class TLockFile {
public:
    // Opens (creating when missing) the lock file of databaseFile and takes a
    // holder slot whose side record names userName. Throws ELockError (Io).
    TLockFile(const QString& databaseFile, const QString& userName);
    ~TLockFile();
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;

    static QString LockFileName(const QString& databaseFile);

    // Table names ignore case. Each Open must be matched by its Close.
    void OpenTable(const QString& table);
    void CloseTable(const QString& table);
    void OpenTableExclusive(const QString& table);
    void CloseTableExclusive(const QString& table);

    // Throws ELockError (RecordLocked) with RecordLockedMessage().
    void LockRecord(const QString& table, qint64 rid);
    // The same without an exception: false with the message in *error.
    bool TryLockRecord(const QString& table, qint64 rid, QString* error = nullptr, QString* holder = nullptr);
    void UnlockRecord(const QString& table, qint64 rid);
    bool HoldsRecord(const QString& table, qint64 rid) const;

    const QString& UserName() const { return userName_; }
    // Whether the lock file on disk is still the one this object holds (a
    // folder deleted and made again has a new lock file: locks on the old one
    // reach nobody).
    bool StillOnDisk() const;
    // The user names of the other live holders of the file, in slot order.
    // A refused exclusive open names them (ELockError::HolderName): tables
    // carry no names of their own, and only users of the folder's tables
    // hold its lock file.
    QStringList OtherHolders() const;
    // Names another holder from now on: the side record is rewritten at once,
    // so a lock refused to someone else names the new holder, also for the
    // records already locked. Throws ELockError (Io) when it cannot be written.
    void SetUserName(const QString& userName);

private:
    struct TTableState {
        int shared = 0;
        int exclusive = 0;
    };
    quint32 TableSlot(const QString& table);
    bool SetLock(short type, qint64 start, qint64 len, bool wait = false);
    QString HolderOf(quint32 slot, qint64 rid) const;
    // The side records of the other live holders.
    std::vector<QByteArray> OtherHolderRecords() const;
    void WriteSideRecord();

    int fd_ = -1;
    QString path_;
    QString userName_;
    int holderSlot_ = -1;
    QHash<QString, quint32> slots_;                 // upper-case table name → slot
    QHash<quint32, TTableState> tables_;
    QSet<QPair<quint32, qint64>> records_;
};

} // namespace orbela::db::locks
