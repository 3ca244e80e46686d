#pragma once
// Writing a backup archive of the chosen areas (see BackupAreas.h).
//
// The databases go in as one committed picture: one read transaction over
// every archived database file at once, each copied through SQLite's backup
// API into this process's temporary folder, so a document and its journal
// rows written by another station in one transaction are both in or both
// out. The folders' other regular files go in as they are.
//
// The archive is written under a temporary name in its folder and renamed
// onto its name only when complete: a failure, a full disk or a kill leaves
// the archive that was there before, or none, never a partial file under the
// name. What a killed backup left in the folder is removed by the next one;
// the files of a backup still running stay.
//
// Volumes: with a first block size and a block size, the finished archive is
// cut into the file itself (the first block's bytes), then ".002", ".003" …
// (a block each), every piece under a temporary name first and renamed, the
// first file last. TZipReader reads them back as one archive.

#include "admin/backup/BackupAreas.h"

#include <QString>

#include <functional>

namespace orbela::admin::backup {

struct TBackupOptions {
    QString Archive;           // the archive's file name
    bool FirmData = true;
    bool UserSettings = true;
    bool ProgramData = true;
    QString Comment;           // the whole archive comment (ArchiveComment)
    int Level = 3;             // compression 1..9
    bool Blocks = false;       // cut into volumes
    qint64 FirstBlock = 1457600;
    qint64 Block = 1457600;
};

struct TBackupProgress {
    std::function<void(TArea area)> AreaStarted; // the files of an area are being taken
    std::function<void(int percent)> Percent;
    std::function<bool()> Cancelled;              // asked while the archive is written
};

// Writes the archive. False with the reason in error (Czech; a cancel gives
// zip::CancelledText()); the archive's name then holds what it held before.
bool MakeBackup(const TAreaRoots& roots, const TBackupOptions& options, const TBackupProgress& progress,
                QString& error);

// Test-only fault points: the process ends (_exit(77)) at the named step.
enum class TBackupStep { Snapshot, Compression, Piece, Rename };
void SetBackupKillPoint(TBackupStep step, int occurrence);

} // namespace orbela::admin::backup
