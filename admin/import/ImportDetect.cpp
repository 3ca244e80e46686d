/*
 * Recognises an older installation by a marker file together with the exact byte size of a second
 * file, and searches a directory tree for folders that pass that test. The size checks go through
 * one lookup, so a missing file and a file of another size fail alike. The search matches names
 * only while it walks and runs the full detection just on folders where a marker turned up.
 * Nothing is kept between calls, and the volume list supplies roots from which a search can start.
 */
#include "admin/import/ImportDetect.h"

#include "data/import/BrixPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <sys/stat.h>

namespace orbela::admin {

QString WithSlash(const QString& folder)
{
    // An empty folder stays empty, otherwise it would turn into "/", the root of the file system.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

qint64 ImportFileSize(const QString& folder, const QString& name)
{
    const QString path = data::FindIgnoringCase(folder, name);
    if (path.isEmpty())
        return -1;
    const QFileInfo fi(path);
    // A directory of that name counts as missing, while an existing empty file gives 0 and so
    // still counts as present.
    return fi.isFile() ? fi.size() : -1;
}

namespace {

bool HasFile(const QString& folder, const QString& name)
{
    return ImportFileSize(folder, name) >= 0;
}

bool MarkedBy(const QString& folder, const char* marker, const char* sized, qint64 size)
{
    // Both files are needed. With "s.rdb" present, an "orbela0.trg" of 561 bytes fails the version
    // 5 test and passes the version 6 one; without "s.rdb" it fails both.
    return HasFile(folder, QLatin1String(marker)) && ImportFileSize(folder, QLatin1String(sized)) == size;
}

} // namespace

bool IsOrbela5Dir(const QString& folder)
{
    return MarkedBy(folder, "s.rdb", "orbela0.trg", 560);
}

bool IsOrbela6Dir(const QString& folder)
{
    return MarkedBy(folder, "s.rdb", "orbela0.trg", 561);
}

bool IsOrbela5xDir(const QString& folder)
{
    return IsOrbela5Dir(folder) || IsOrbela6Dir(folder);
}

bool IsRofa98Dir(const QString& folder)
{
    return MarkedBy(folder, "rofa98.rdb", "param3.000", 1058);
}

bool IsRofa99Dir(const QString& folder)
{
    return MarkedBy(folder, "rofa99.rdb", "param3.000", 1092);
}

bool IsRofaDir(const QString& folder)
{
    return IsRofa98Dir(folder) || IsRofa99Dir(folder);
}

bool IsImportDir(int kind, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    switch (kind) {
    case kImportOrbela5x:
        return IsOrbela5xDir(folder);
    case kImportRofa:
        return IsRofaDir(folder);
    default:
        return false;
    }
}

bool IsPseudoFileSystem(const QByteArray& type)
{
    static const char* const pseudo[] = {
        "proc",       "sysfs",     "devtmpfs", "devpts",   "tmpfs",      "securityfs", "cgroup",   "cgroup2",
        "pstore",     "bpf",       "debugfs",  "tracefs",  "configfs",   "fusectl",    "mqueue",   "hugetlbfs",
        "autofs",     "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs",   "ramfs",
        "selinuxfs",  "fuse.gvfsd-fuse", "fuse.portal", "nfsd", "rootfs", "none"};
    // The names are compared whole, so the two "fuse." entries do not hide other FUSE file
    // systems, which may hold real disks.
    for (const char* p : pseudo)
        if (type == p)
            return true;
    // A volume whose type is not reported is treated as pseudo and so is not offered.
    return type.isEmpty();
}

std::vector<TImportVolume> ImportVolumes()
{
    std::vector<TImportVolume> volumes;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady() || IsPseudoFileSystem(s.fileSystemType()))
            continue;
        const QString root = WithSlash(s.rootPath());
        QString label = root;
        // A volume named DATA at "/media/usb" is shown as "/media/usb/ [DATA]"; a name that only
        // repeats the mount point is left out.
        if (!s.name().isEmpty() && s.name() != s.rootPath())
            label += QStringLiteral(" [%1]").arg(s.name());
        volumes.push_back({root, label});
    }
    return volumes;
}

QStringList FindInstallations(int kind, const QString& root, const std::function<bool()>& goOn, int* markersFound)
{
    QStringList found;
    // Zeroed before the early returns, so the caller never reads a stale count.
    if (markersFound)
        *markersFound = 0;
    if (kind != kImportOrbela5x && kind != kImportRofa)
        return found;
    // The pattern is anchored at both ends: "ROFA98.RDB" matches, "oldrofa98.rdb" does not.
    const QRegularExpression marker(kind == kImportOrbela5x ? QStringLiteral("^s\\.rdb$") : QStringLiteral("^rofa.*\\.rdb$"),
                                    QRegularExpression::CaseInsensitiveOption);
    struct stat rootStat {};
    // The device number read here is what each subfolder is compared with below. A root that is
    // missing or no directory gives an empty list.
    if (::lstat(QFile::encodeName(root).constData(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))
        return found;
    std::vector<QString> pending{QDir::cleanPath(root)};
    while (!pending.empty()) {
        if (goOn && !goOn())
            break;
        const QString folder = pending.back();
        pending.pop_back();
        QDir dir(folder);
        // An unreadable folder lists nothing and is passed over.
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
        bool marked = false;
        std::vector<QString> subfolders;
        for (const QFileInfo& fi : entries) {
            // Tested before isDir, which follows links: a link to a parent folder would otherwise
            // make the walk endless.
            if (fi.isSymLink())
                continue;
            if (fi.isDir()) {
                struct stat st {};
                // Another volume mounted inside is not walked.
                if (::lstat(QFile::encodeName(fi.filePath()).constData(), &st) == 0 && S_ISDIR(st.st_mode)
                    && st.st_dev == rootStat.st_dev)
                    subfolders.push_back(fi.filePath());
            } else if (fi.isFile() && marker.match(fi.fileName()).hasMatch()) {
                marked = true;
                if (markersFound)
                    ++*markersFound;
            }
        }
        // The flag adds a folder once: "rofa98.rdb" and "rofa99.rdb" side by side count as two
        // markers but one installation. The subfolders of a match are still searched.
        if (marked && IsImportDir(kind, folder))
            found << WithSlash(folder);
        // Depth first, in name order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(*it);
    }
    return found;
}

} // namespace orbela::admin
