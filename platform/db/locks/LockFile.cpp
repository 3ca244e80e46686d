/*
 * Coordinates processes through byte-range locks on one side file. A table name becomes a slot in
 * the registry near the start of the file, and slot and record number become a byte offset on
 * which SetLock asks the kernel for a lock. tables_ and records_ track what this object has taken,
 * because locks of the same file description do not conflict with one another. Side records serve
 * to name the holder after a refusal, and a locked holder byte shows which of them belong to live
 * holders.
 */
#include "platform/db/locks/LockFile.h"

#include "platform/db/TableDefs.h"
#include "platform/error/ErrorText.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbela::db::locks {

namespace {

// Layout of the lock file. Data (the table registry and the holders' side
// records) sits at the start; locks are taken on byte ranges far beyond it,
// which need no data.
constexpr qint64 kMutexByte = 0;                  // guards the registry while it grows
constexpr qint64 kRegistryStart = 64;             // "NAME\n" per table; line index = slot
constexpr qint64 kRegistryEnd = qint64(1) << 20;
constexpr qint64 kHolderDataBase = qint64(1) << 20;
constexpr int kHolderRecordSize = 512;
constexpr int kHolderSlots = 1024;
constexpr int kNameBytes = 64;
// 64 name bytes + 4 for the count + 36 * 12 = 500, which fits the 512 of a record. Raising one of
// these needs the others checked.
constexpr int kMaxNamedRecords = 36;              // (slot u32, rid i64) entries of a side record
constexpr qint64 kHolderLockBase = qint64(1) << 30;
constexpr qint64 kTableBase = qint64(1) << 32;
constexpr int kTableShift = 40;                   // 2^40 bytes per table: open byte + one per _rid
constexpr qint64 kMaxRid = (qint64(1) << kTableShift) - 2;
constexpr quint32 kMaxTables = 1u << 20;
const char kHeader[] = "ORBELA LOCKS 1\n";

// The returned byte stands for the open table; record rid follows at + 1 + rid. Slot 2, rid 5
// gives 2^32 + 2 * 2^40 + 6.
qint64 TableByte(quint32 slot)
{
    return kTableBase + (qint64(slot) << kTableShift);
}

// "LPokl.DB", "lpokl" and "LPOKL" name one table: they take the same locks.
QString Norm(const QString& table)
{
    return TableBaseName(table).toUpper();
}

[[noreturn]] void IoError(const QString& path, const QString& what)
{
    throw ELockError(TLockErrorKind::Io,
                     QStringLiteral("Soubor zámků %1 nelze použít (%2): %3")
                         .arg(path, what, error::SystemFault(errno, path)));
}

} // namespace

QString TLockFile::LockFileName(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".locks");
}

TLockFile::TLockFile(const QString& databaseFile, const QString& userName)
    : path_(LockFileName(databaseFile)), userName_(userName)
{
    // The locks belong to the open file description. O_CLOEXEC keeps a started program from
    // inheriting it and holding the locks on after this process ends.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        IoError(path_, QStringLiteral("otevření"));
    // Write the header once, under the registry mutex.
    SetLock(F_WRLCK, kMutexByte, 1, true);
    char head[sizeof(kHeader)] = {};
    if (::pread(fd_, head, sizeof(kHeader) - 1, 0) != qint64(sizeof(kHeader) - 1)
        || std::memcmp(head, kHeader, sizeof(kHeader) - 1) != 0) {
        struct stat st {};
        ::fstat(fd_, &st);
        if (st.st_size == 0 && ::pwrite(fd_, kHeader, sizeof(kHeader) - 1, 0) < 0) {
            SetLock(F_UNLCK, kMutexByte, 1);
            IoError(path_, QStringLiteral("zápis"));
        }
    }
    SetLock(F_UNLCK, kMutexByte, 1);
    // The first free byte is this holder's slot, locked as long as the file is open. The lock
    // comes before WriteSideRecord, so two live holders do not write to the same place, and a slot
    // left by a dead process can be taken again.
    for (int s = 0; s < kHolderSlots; ++s) {
        if (SetLock(F_WRLCK, kHolderLockBase + s, 1)) {
            holderSlot_ = s;
            break;
        }
    }
    if (holderSlot_ < 0) {
        ::close(fd_);
        fd_ = -1;
        errno = EAGAIN;
        IoError(path_, QStringLiteral("příliš mnoho současných uživatelů"));
    }
    WriteSideRecord();
}

TLockFile::~TLockFile()
{
    if (fd_ >= 0)
        ::close(fd_); // drops every lock of this description
}

// Returns false when another description holds a conflicting lock; other failures throw. A range
// this object has already locked is converted to the new type instead of being refused, which the
// table methods use to move between shared and exclusive.
bool TLockFile::SetLock(short type, qint64 start, qint64 len, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    for (;;) {
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        IoError(path_, QStringLiteral("zámek"));
    }
}

// A slot is the line number of a name in the registry. Lines are only appended, under the mutex
// byte, so a number holds for every process and the cached ones need no refresh.
quint32 TLockFile::TableSlot(const QString& table)
{
    const QString name = Norm(table);
    if (name.isEmpty() || name.contains(QLatin1Char('\n')))
        throw ELockError(TLockErrorKind::Io, QStringLiteral("Neplatný název tabulky pro zámek: „%1“.").arg(table));
    if (auto it = slots_.find(name); it != slots_.end())
        return *it;
    SetLock(F_WRLCK, kMutexByte, 1, true);
    struct stat st {};
    ::fstat(fd_, &st);
    // Side records lie beyond the registry, so the file size does not tell where the names end;
    // the first zero byte does. A file holding just the header gives an empty range.
    const qint64 end = std::min<qint64>(std::max<qint64>(st.st_size, kRegistryStart), kRegistryEnd);
    QByteArray data(int(end - kRegistryStart), '\0');
    const ssize_t got = data.isEmpty() ? 0 : ::pread(fd_, data.data(), size_t(data.size()), kRegistryStart);
    data.truncate(got < 0 ? 0 : int(got));
    const int used = data.indexOf('\0') < 0 ? int(data.size()) : int(data.indexOf('\0'));
    data.truncate(used);
    const QList<QByteArray> lines = data.split('\n');
    quint32 count = 0;
    bool found = false;
    const QByteArray utf8 = name.toUtf8();
    qint64 appendAt = kRegistryStart;
    // The split leaves an empty piece after the last newline, which ends the loop. For
    // "LPOKL\nAB\n" count is 2 and appendAt is 64 + 6 + 3 = 73, the place of the next name.
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            break;
        slots_.insert(QString::fromUtf8(line), count);
        if (line == utf8)
            found = true;
        appendAt += line.size() + 1;
        ++count;
    }
    const quint32 slot = count;
    if (!found) {
        const QByteArray entry = utf8 + '\n';
        if (slot >= kMaxTables || appendAt + entry.size() > kRegistryEnd
            || ::pwrite(fd_, entry.constData(), size_t(entry.size()), appendAt) != entry.size()) {
            // Released before the throw: the description stays open, and other processes would go
            // on waiting for the mutex.
            SetLock(F_UNLCK, kMutexByte, 1);
            IoError(path_, QStringLiteral("rejstřík tabulek"));
        }
        slots_.insert(name, slot);
    }
    SetLock(F_UNLCK, kMutexByte, 1);
    return slots_.value(name);
}

void TLockFile::OpenTable(const QString& table)
{
    const quint32 slot = TableSlot(table);
    TTableState& s = tables_[slot];
    // The kernel lock is taken for the first open; later ones are just counted. While this object
    // has the table exclusively it must not ask for F_RDLCK, which would turn its write lock into
    // a shared one.
    if (s.shared == 0 && s.exclusive == 0 && !SetLock(F_RDLCK, TableByte(slot), 1))
        throw ELockError(TLockErrorKind::TableExclusive,
                         QStringLiteral("Tabulku %1 právě výhradně používá jiný uživatel.").arg(table));
    ++s.shared;
}

void TLockFile::CloseTable(const QString& table)
{
    const quint32 slot = TableSlot(table);
    TTableState& s = tables_[slot];
    if (s.shared == 0)
        return;
    if (--s.shared == 0 && s.exclusive == 0)
        SetLock(F_UNLCK, TableByte(slot), 1);
}

void TLockFile::OpenTableExclusive(const QString& table)
{
    const quint32 slot = TableSlot(table);
    TTableState& s = tables_[slot];
    // Own shared opens do not stand in the way: their read lock is converted. If another holder
    // has the table open, the request fails and the read lock stays.
    if (s.exclusive == 0 && !SetLock(F_WRLCK, TableByte(slot), 1))
        throw ELockError(TLockErrorKind::TableInUse,
                         QStringLiteral("Tabulku %1 nelze otevřít výhradně, používá ji jiný uživatel.").arg(table),
                         OtherHolders().join(QStringLiteral(", ")));
    ++s.exclusive;
}

void TLockFile::CloseTableExclusive(const QString& table)
{
    const quint32 slot = TableSlot(table);
    TTableState& s = tables_[slot];
    if (s.exclusive == 0)
        return;
    if (--s.exclusive == 0)
        SetLock(s.shared > 0 ? F_RDLCK : F_UNLCK, TableByte(slot), 1);
}

bool TLockFile::TryLockRecord(const QString& table, qint64 rid, QString* error, QString* holder)
{
    // A rid of -1 would hit the byte of the open table, and one above the limit the next table's
    // range.
    if (rid < 0 || rid > kMaxRid)
        throw ELockError(TLockErrorKind::Io, QStringLiteral("Neplatné číslo záznamu pro zámek: %1.").arg(rid));
    const quint32 slot = TableSlot(table);
    const auto key = qMakePair(slot, rid);
    QString who;
    bool ok = false;
    // The kernel would grant the same description this lock again, so a second edit through this
    // object is refused here, naming its own user.
    if (records_.contains(key)) {
        who = userName_;
    } else if (SetLock(F_WRLCK, TableByte(slot) + 1 + rid, 1)) {
        ok = true;
    } else {
        who = HolderOf(slot, rid);
    }
    if (!ok) {
        if (error)
            *error = RecordLockedMessage();
        if (holder)
            *holder = who;
        return false;
    }
    // The lock comes first and the side record after it, so a process refused in between finds no
    // holder and gets an empty name.
    records_.insert(key);
    WriteSideRecord();
    return true;
}

void TLockFile::LockRecord(const QString& table, qint64 rid)
{
    QString error, holder;
    if (!TryLockRecord(table, rid, &error, &holder))
        throw ELockError(TLockErrorKind::RecordLocked, error, holder);
}

void TLockFile::UnlockRecord(const QString& table, qint64 rid)
{
    const quint32 slot = TableSlot(table);
    if (!records_.remove(qMakePair(slot, rid)))
        return;
    SetLock(F_UNLCK, TableByte(slot) + 1 + rid, 1);
    WriteSideRecord();
}

void TLockFile::SetUserName(const QString& userName)
{
    if (userName == userName_)
        return;
    userName_ = userName;
    WriteSideRecord();
}

bool TLockFile::HoldsRecord(const QString& table, qint64 rid) const
{
    auto it = slots_.find(Norm(table));
    return it != slots_.end() && records_.contains(qMakePair(*it, rid));
}

// Side record: name (64 bytes, UTF-8, zero-padded), count (u32), entries of
// table slot (u32) and _rid (i64). Written only by its holder.
void TLockFile::WriteSideRecord()
{
    QByteArray rec(kHolderRecordSize, '\0');
    const QByteArray name = userName_.toUtf8().left(kNameBytes - 1);
    std::memcpy(rec.data(), name.constData(), size_t(name.size()));
    quint32 count = 0;
    int at = kNameBytes + 4;
    // With more than 36 records locked the rest stay locked but are not listed, and a refusal on
    // them carries no name.
    for (const auto& r : records_) {
        if (count == kMaxNamedRecords)
            break;
        std::memcpy(rec.data() + at, &r.first, 4);
        std::memcpy(rec.data() + at + 4, &r.second, 8);
        at += 12;
        ++count;
    }
    std::memcpy(rec.data() + kNameBytes, &count, 4);
    if (::pwrite(fd_, rec.constData(), size_t(rec.size()), kHolderDataBase + qint64(holderSlot_) * kHolderRecordSize) < 0)
        IoError(path_, QStringLiteral("zápis"));
}

bool TLockFile::StillOnDisk() const
{
    struct stat held {}, now {};
    if (::fstat(fd_, &held) != 0 || ::stat(QFile::encodeName(path_).constData(), &now) != 0)
        return false;
    return held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

std::vector<QByteArray> TLockFile::OtherHolderRecords() const
{
    // Live holders are those whose slot byte is locked by another description.
    std::vector<QByteArray> records;
    for (int s = 0; s < kHolderSlots; ++s) {
        if (s == holderSlot_)
            continue;
        struct flock fl {};
        // F_OFD_GETLK tests whether this lock could be placed, without placing it: F_UNLCK in the
        // answer means the slot is free, and its old record is passed over. The own slot is
        // skipped above, as it would look free.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kHolderLockBase + s;
        fl.l_len = 1;
        if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
            continue;
        QByteArray rec(kHolderRecordSize, '\0');
        if (::pread(fd_, rec.data(), size_t(rec.size()), kHolderDataBase + qint64(s) * kHolderRecordSize)
            == rec.size())
            records.push_back(rec);
    }
    return records;
}

namespace {
QString HolderName(const QByteArray& rec)
{
    return QString::fromUtf8(rec.constData(), int(qstrnlen(rec.constData(), kNameBytes)));
}
} // namespace

QStringList TLockFile::OtherHolders() const
{
    QStringList names;
    for (const QByteArray& rec : OtherHolderRecords()) {
        const QString name = HolderName(rec);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString TLockFile::HolderOf(quint32 slot, qint64 rid) const
{
    for (const QByteArray& rec : OtherHolderRecords()) {
        quint32 count = 0;
        std::memcpy(&count, rec.constData() + kNameBytes, 4);
        // Capped so that a damaged count cannot lead past the record; the last entry allowed, i =
        // 35, ends at byte 500.
        count = std::min<quint32>(count, kMaxNamedRecords);
        for (quint32 i = 0; i < count; ++i) {
            quint32 es = 0;
            qint64 er = 0;
            std::memcpy(&es, rec.constData() + kNameBytes + 4 + i * 12, 4);
            std::memcpy(&er, rec.constData() + kNameBytes + 8 + i * 12, 8);
            if (es == slot && er == rid)
                return HolderName(rec);
        }
    }
    return {};
}

} // namespace orbela::db::locks
