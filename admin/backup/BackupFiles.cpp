/*
 * Puts finished files in place for the backup and the restore. Work is prepared in a
 * TStagingFolder, which its destructor deletes; a file beside its destination is then flushed with
 * FsyncFile before RenameOnto gives it the final name. Failed system calls become TBackupError.
 */
#include "admin/backup/BackupFiles.h"

#include "data/paths/Paths.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "platform/error/ErrorText.h"
#include "platform/file/KillPoint.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orbela::admin::backup {

TStagingFolder::TStagingFolder(const QString& prefix)
{
    // The fresh id keeps two folders of one prefix apart, which mkpath would not do: it also
    // succeeds when the folder exists.
    path_ = QDir(data::ProcessTempDir()).filePath(prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkpath(path_))
        throw TBackupError(QStringLiteral("Pracovní složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(path_)));
}

TStagingFolder::~TStagingFolder()
{
    sys::DeleteDirectory(path_);
}

QString TStagingFolder::File(const QString& name) const
{
    return QDir(path_).filePath(name);
}

void RenameOnto(const QString& from, const QString& to)
{
    // rename works within one file system only, so from must already lie on the one that holds to.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw TBackupError(QStringLiteral("Soubor %1 nelze uložit: %2")
                               .arg(QDir::toNativeSeparators(to), error::SystemFault(errno, from)));
}

void FsyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw TBackupError(QStringLiteral("Soubor %1 nelze zapsat: %2")
                               .arg(QDir::toNativeSeparators(path), error::SystemFault(err, path)));
}

bool HasFreeSpace(const QString& folder, qint64 needMB)
{
    // CheckDiskSpace takes an int, so a need of 2147483648 MB or more is answered with false
    // instead of being narrowed.
    return needMB > std::numeric_limits<int>::max() ? false : data::CheckDiskSpace(folder, int(needMB), false, false);
}

void SetKillPoint(int step, int occurrence)
{
    file::SetKillPoint(step, occurrence);
}

void KillPoint(int step)
{
    file::KillPoint(step);
}

} // namespace orbela::admin::backup
