/*
 * Marks temporary files as live through a lock on an owner file beside each one. Claim makes and
 * locks the owner file before the temporary name is used, and the destructor removes that owner
 * file last, so a free lock or an absent owner file means the builder is gone. RemoveDeadTempFiles
 * relies on this order when it tests each name it finds.
 */
#include "platform/file/OwnedTempFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbela::file {

namespace {

const QString kOwnerSuffix = QStringLiteral(".owner");

// Does not wait: a lock held elsewhere gives false at once. It belongs to the open file
// description, so a second open of the same file conflicts even within one process. One byte can
// be locked in an empty file.
bool LockOwner(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The companions of a temporary file: its name followed by anything but the
// owner suffix.
void RemoveWithCompanions(const QString& path)
{
    // The owner file is spared here because callers remove it themselves, after everything it
    // protects.
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString name = info.fileName();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.startsWith(name) && entry != name + kOwnerSuffix)
            QFile::remove(dir.absoluteFilePath(entry));
}

} // namespace

TOwnedTempFile::~TOwnedTempFile()
{
    if (!keep_ && !path_.isEmpty())
        RemoveWithCompanions(path_);
    // The name goes while the lock is still held; closing the descriptor then frees the lock.
    if (ownerFd_ >= 0) {
        QFile::remove(path_ + kOwnerSuffix);
        ::close(ownerFd_);
    }
}

bool TOwnedTempFile::Claim(const QString& folder, const QString& base)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QDir(folder).absoluteFilePath(
            QStringLiteral(".%1.%2.tmp").arg(base, QUuid::createUuid().toString(QUuid::Id128)));
        const QByteArray owner = QFile::encodeName(name + kOwnerSuffix);
        const int fd = ::open(owner.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A cleaner may have taken the fresh file for a dead one and removed
        // it before the lock: then the name is given up.
        struct stat byFd {}, byName {};
        // The inode and device tell whether the name still leads to the file that was locked.
        // Without this check the builder could hold a lock on a deleted file that no cleaner would
        // find.
        if (LockOwner(fd) && ::fstat(fd, &byFd) == 0 && ::stat(owner.constData(), &byName) == 0
            && byFd.st_ino == byName.st_ino && byFd.st_dev == byName.st_dev) {
            path_ = name;
            ownerFd_ = fd;
            return true;
        }
        ::close(fd);
    }
    // Set again because the calls in the loop may have left another errno.
    errno = EEXIST;
    return false;
}

void RemoveDeadTempFiles(const QString& folder, const QString& base, const std::function<bool(const QString& name)>& keep)
{
    // With no end anchor, a temporary file, its companions and its owner file all yield the same
    // captured name, and seen lets that name be handled once.
    static const QString kPattern = QStringLiteral("^\\.%1\\.[0-9a-f]{32}\\.tmp");
    const QRegularExpression tmpName(kPattern.arg(QRegularExpression::escape(base)));
    const QDir dir(folder);
    QStringList seen;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = tmpName.match(entry);
        if (!m.hasMatch() || seen.contains(m.captured(0)))
            continue;
        seen << m.captured(0);
        const QString path = dir.absoluteFilePath(m.captured(0));
        const int fd = ::open(QFile::encodeName(path + kOwnerSuffix).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            // Every builder makes its owner file first and removes it last:
            // with none, the builder is gone.
            if (errno != ENOENT)
                continue;
        } else if (!LockOwner(fd)) {
            ::close(fd); // a live builder
            continue;
        }
        if (keep && keep(m.captured(0))) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        RemoveWithCompanions(path);
        if (fd >= 0) {
            QFile::remove(path + kOwnerSuffix);
            ::close(fd);
        }
    }
}

QStringList TempFileBases(const QString& folder)
{
    // The greedy group lets a base contain dots: "data.db" comes back whole.
    static const QRegularExpression tmpName(QStringLiteral("^\\.(.+)\\.[0-9a-f]{32}\\.tmp"));
    QStringList bases;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = tmpName.match(entry);
        if (m.hasMatch() && !bases.contains(m.captured(1)))
            bases << m.captured(1);
    }
    return bases;
}

void SyncFolder(const QString& folder)
{
    // Makes a finished rename durable; a folder that cannot be opened is passed over silently.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace orbela::file
