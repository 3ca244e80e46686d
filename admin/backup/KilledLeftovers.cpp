/*
 * Finds the folders where interrupted work may have left files, and clears them.
 * KnownLeftoverFolders gathers the list from the settings and the program data.
 * RemoveKilledLeftovers goes through such a list: in each folder it notes the archives that have a
 * volume journal, removes dead temporary files of other names and hands the noted archives to
 * CompleteVolumeSet.
 */
#include "admin/backup/KilledLeftovers.h"

#include "admin/backup/Backup.h"
#include "admin/backup/BackupAreas.h"
#include "data/paths/Paths.h"
#include "platform/file/OwnedTempFile.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/MainOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orbela::admin::backup {

namespace {

void AddFolder(QStringList& folders, const QString& folder)
{
    if (folder.isEmpty())
        return;
    // One spelling for each path, so that a folder is listed once: /a/b/ and /a/./b both become
    // /a/b.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!folders.contains(clean))
        folders << clean;
}

// The archive a backup's file in the folder belongs to: a journal of a volume
// set (".<archive>.volumes") and the temporary files of one are the
// archive's; anything else stands for itself.
QString ArchiveOfJournal(const QString& name)
{
    // .a.zip.volumes gives a.zip; a name of another form gives an empty string, which the callers
    // take as no journal.
    static const QRegularExpression journal(QStringLiteral("^\\.(.+)\\.volumes$"));
    const QRegularExpressionMatch m = journal.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QStringList KnownLeftoverFolders()
{
    QStringList folders;
    if (!data::LoggedInUserId().isEmpty()) {
        ini::TIniFile ini(data::UserIniFile());
        AddFolder(folders, shell::TMainOptions::BackupDirOf(ini));
        THistZipName names;
        names.RestoreFromIni(ini);
        for (const QString& name : names.History())
            if (!name.trimmed().isEmpty())
                AddFolder(folders, QFileInfo(name).absolutePath());
        AddFolder(folders, QFileInfo(data::UserIniFile()).absolutePath());
    }
    AddFolder(folders, QFileInfo(data::SystemIniFile()).absolutePath());
    TAreaRoots roots = TAreaRoots::Current();
    // Without the firm roots the list keeps to the program data.
    roots.FirmLocal.clear();
    roots.FirmShared.clear();
    for (const TAreaFolder& f : AreaFolders(roots, false, true, true))
        AddFolder(folders, f.Folder);
    return folders;
}

void RemoveKilledLeftovers(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        QStringList archives;
        // Hidden is needed because a journal's name starts with a dot.
        for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (const QString archive = ArchiveOfJournal(entry); !archive.isEmpty() && !archives.contains(archive))
                archives << archive;
        for (const QString& base : file::TempFileBases(folder)) {
            const QString archive = ArchiveOfJournal(base);
            if (!archive.isEmpty()) {
                if (!archives.contains(archive))
                    archives << archive;
            } else if (!archives.contains(base)) {
                // With .a.zip.volumes in the folder, a.zip is already in archives and does not get
                // here, as its temporary files may be pieces of the set.
                file::RemoveDeadTempFiles(folder, base);
            }
        }
        // A journal's set is completed before its pieces may go.
        for (const QString& archive : archives)
            CompleteVolumeSet(QDir(folder).filePath(archive));
    }
}

} // namespace orbela::admin::backup
