/*
 * Helpers for paths, file names, drives and whole folder trees, built on Qt's file classes and
 * holding no state between calls. Public functions convert backslashes to slashes on entry, so the
 * private helpers that walk a tree already receive normalized folder paths. Listing, copying and
 * deleting all read a folder through Entries, and the mask functions share MatchesMask. Failure is
 * reported in the result (false, -1 or an empty value), except in AppendToFile, which throws.
 */
#include "lib/sys/FSysFiles.h"
#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cmath>
#include <stdexcept>

namespace orbela::sys {

QString NormalizePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Whatever its name says, the separator added is "/". An empty path stays empty, because adding
// the slash would turn it into the root folder.
QString WithBackslash(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString p = NormalizePath(path);
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// Two existing paths are compared with links resolved, so a link and its target count as the same
// folder. If either is missing, only the cleaned absolute spelling can be compared. An empty path
// equals only another empty one and does not stand for the current folder.
bool SameDirectory(const QString& a, const QString& b)
{
    const QFileInfo fa(NormalizePath(a)), fb(NormalizePath(b));
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool IsValidFileName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString UniqueFileName(const QString& fileName)
{
    const QFileInfo fi(NormalizePath(fileName));
    const QString folder = fi.path();
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Lets QTemporaryFile find an unused name, then appends the extension. No file is left behind, so
// the caller gets only a name and has to create the file itself. An empty result means that no
// temporary file could be created in the folder.
QString MakeTempFileName(const QString& folder, const QString& ext)
{
    QString name;
    {
        QTemporaryFile f(WithBackslash(folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("_XXXXXX"));
        f.setAutoRemove(true);
        if (!f.open())
            return {};
        name = f.fileName();
    }
    QString result = name + ext;
    // The temporary file's own name is gone now; make sure the new one is free too.
    while (QFileInfo::exists(result)) {
        QTemporaryFile f(WithBackslash(folder) + QStringLiteral("_XXXXXX"));
        if (!f.open())
            return {};
        result = f.fileName() + ext;
    }
    return result;
}

QString GetTempDir()
{
    return WithBackslash(QDir::tempPath());
}

// No shortening takes place: an existing path comes back normalized, a missing one as an empty
// string.
QString GetShortPath(const QString& path)
{
    const QString p = NormalizePath(path);
    return !p.isEmpty() && QFileInfo::exists(p) ? p : QString();
}

bool MatchesMask(const QString& name, const QString& mask)
{
    // "*.*" has to be handled here, because as a wildcard it would demand a dot and miss names
    // such as "README".
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    mask),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

namespace {

QStorageInfo StorageOf(const QString& path)
{
    QFileInfo fi(QDir(NormalizePath(path)).absolutePath());
    QString p = fi.absoluteFilePath();
    // A target that does not exist yet is judged by its nearest existing ancestor: for
    // "/media/x/new/sub" with only "/media/x" present, that folder decides. The root is its own
    // parent, which ends the climb.
    while (!QFileInfo::exists(p)) {
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    return QStorageInfo(p);
}

bool DeviceRemovable(const QStorageInfo& s)
{
    const QString dev = QString::fromLocal8Bit(s.device());
    // Network and virtual file systems have no device node here and so count as not removable.
    if (!dev.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = QFileInfo(QFileInfo(dev).canonicalFilePath()).fileName();
    QString sys = QStringLiteral("/sys/class/block/") + name;
    // The "removable" flag belongs to the whole disk. For a partition such as sda1 the resolved
    // path ends in "sda/sda1", so its parent folder is the disk to ask.
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(QFileInfo(sys).canonicalFilePath()).path();
    QFile f(sys + QStringLiteral("/removable"));
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

} // namespace

bool IsRemovableDrive(const QString& path)
{
    const QStorageInfo s = StorageOf(path);
    return s.isValid() && DeviceRemovable(s);
}

// Not the plain opposite of IsRemovableDrive: for an invalid volume both return false.
bool IsFixedOrRemoteDrive(const QString& path)
{
    const QStorageInfo s = StorageOf(path);
    return s.isValid() && s.isReady() && !DeviceRemovable(s);
}

qint64 DiskFreeMB(const QString& path)
{
    const QStorageInfo s = StorageOf(path);
    if (!s.isValid() || !s.isReady())
        return -1;
    const qint64 bytes = s.bytesAvailable();
    if (bytes < 0)
        return -1;
    // For example, 2621440 bytes are 2.5 MB and give 2, while 3670016 bytes are 3.5 MB and give 4.
    return static_cast<qint64>(std::nearbyint(static_cast<double>(bytes) / 1048576.0)); // halves to even
}

void AppendToFile(const QString& fileName, const QString& text)
{
    QFile f(NormalizePath(fileName));
    const QByteArray bytes = text.toUtf8();
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed, when nobody checks them.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(QStringLiteral("Nelze zapsat do souboru %1: %2")
                                     .arg(fileName, error::FileFault(f))
                                     .toStdString());
}

QDateTime GetFileDateTime(const QString& fileName)
{
    const QFileInfo fi(NormalizePath(fileName));
    return fi.exists() ? fi.lastModified() : QDateTime();
}

qint64 GetFileSizeOf(const QString& fileName)
{
    const QFileInfo fi(NormalizePath(fileName));
    return fi.isFile() ? fi.size() : -1;
}

bool GetFileInfo(const QString& fileName, qint64& size, QDateTime& time)
{
    const QFileInfo fi(NormalizePath(fileName));
    if (!fi.exists())
        return false;
    size = fi.size();
    // For a folder the call succeeds but leaves the caller's time untouched.
    if (!fi.isDir())
        time = fi.lastModified();
    return true;
}

namespace {

QFileInfoList Entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

} // namespace

// Stops at the first file that cannot be copied and returns -1; files copied before it stay in the
// destination.
int CopyFilesByMask(const QString& source, const QString& dest, const QString& mask)
{
    const QString src = NormalizePath(source), dst = NormalizePath(dest);
    if (src.isEmpty() || !QFileInfo(src).isDir())
        return -1;
    if (!QDir().mkpath(dst))
        return -1;
    int count = 0;
    for (const QFileInfo& fi : Entries(src)) {
        if (fi.isDir() || !MatchesMask(fi.fileName(), mask))
            continue;
        // An existing target is replaced only by a complete copy.
        if (!file::CopyFileReplacing(fi.absoluteFilePath(), dst + QLatin1Char('/') + fi.fileName()))
            return -1;
        ++count;
    }
    return count;
}

// Unlike copying, a missing folder counts as nothing to do and gives 0. A failure does not stop
// the loop: with two files deleted and one matching subfolder the result is -1, though both files
// are gone.
int DeleteFilesByMask(const QString& folder, const QString& mask)
{
    const QString dir = NormalizePath(folder);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return 0;
    int count = 0;
    bool failed = false;
    for (const QFileInfo& fi : Entries(dir)) {
        if (!MatchesMask(fi.fileName(), mask))
            continue;
        if (fi.isDir() && !fi.isSymLink()) {
            failed = true; // a folder is not a file to delete
            continue;
        }
        if (QFile::remove(fi.absoluteFilePath()))
            ++count;
        else
            failed = true;
    }
    return failed ? -1 : count;
}

namespace {

bool RemoveTree(const QString& dir)
{
    bool ok = true;
    for (const QFileInfo& fi : Entries(dir)) {
        const QString p = fi.absoluteFilePath();
        // Links must be tested first, because isDir follows them and the recursion would then
        // empty the folder a link points to.
        if (fi.isSymLink()) {
            ok = QFile::remove(p) && ok;
        } else if (fi.isDir()) {
            ok = RemoveTree(p) && ok;
        } else {
            if (!QFile::remove(p)) {
                // A second attempt is made after adding the owner's write permission.
                QFile::setPermissions(p, fi.permissions() | QFileDevice::WriteOwner);
                ok = QFile::remove(p) && ok;
            }
        }
    }
    // rmdir removes only an empty folder, so anything that could not be deleted also keeps its
    // parent folders.
    return QDir().rmdir(dir) && ok;
}

} // namespace

bool DeleteDirectory(const QString& folder)
{
    // Cleaning comes before the checks so that spellings such as "/x/.." are recognized as the
    // root and refused.
    const QString dir = QDir::cleanPath(NormalizePath(folder));
    if (folder.trimmed().isEmpty() || dir == QLatin1String("/") || dir == QLatin1String("."))
        return false;
    const QFileInfo fi(dir);
    if (fi.isSymLink() || !fi.isDir())
        return false;
    return RemoveTree(fi.absoluteFilePath());
}

namespace {

// Returns the bytes copied and carries on after a failure, which it records in the flag shared by
// the whole recursion. Names starting with a dot are left out.
qint64 CopyTree(const QString& src, const QString& dst, bool& failed)
{
    if (!QDir().mkpath(dst)) {
        failed = true;
        return 0;
    }
    qint64 bytes = 0;
    for (const QFileInfo& fi : Entries(src)) {
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        const QString target = dst + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            if (fi.isSymLink())
                continue; // never follow a link out of the tree
            bytes += CopyTree(fi.absoluteFilePath(), target, failed);
        } else if (file::CopyFileReplacing(fi.absoluteFilePath(), target)) {
            bytes += fi.size();
        } else {
            failed = true;
        }
    }
    return bytes;
}

} // namespace

qint64 CopyDirectory(const QString& source, const QString& dest)
{
    const QString src = NormalizePath(source);
    if (src.isEmpty() || !QFileInfo(src).isDir())
        return -1;
    bool failed = false;
    const qint64 bytes = CopyTree(QFileInfo(src).absoluteFilePath(), NormalizePath(dest), failed);
    // After a partial failure the byte count is dropped, but the files already copied remain.
    return failed ? -1 : bytes;
}

namespace {

int ListInto(const QString& dir, const QString& mask, bool withSubfolders, QStringList& list)
{
    int count = 0;
    for (const QFileInfo& fi : Entries(dir)) {
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        // With subfolders, folders are entered whatever the mask says and are not listed
        // themselves. Without them, a folder whose name matches is listed like a file.
        if (withSubfolders && fi.isDir()) {
            if (fi.isSymLink())
                continue;
            const int sub = ListInto(fi.absoluteFilePath(), mask, true, list);
            if (sub < 0)
                return -1;
            count += sub;
        } else if (MatchesMask(fi.fileName(), mask)) {
            list << fi.absoluteFilePath();
            ++count;
        }
    }
    return count;
}

} // namespace

// Appends absolute paths to the list without clearing it, so the result counts only the entries
// added by this call.
int ListFiles(const QString& folder, const QString& mask, bool withSubfolders, QStringList& list)
{
    const QString dir = NormalizePath(folder);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return -1;
    return ListInto(QFileInfo(dir).absoluteFilePath(), mask, withSubfolders, list);
}

} // namespace orbela::sys
