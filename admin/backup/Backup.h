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
// name. What a killed backup left in the folder is removed by the next one
// and by every reading of the archive (CompleteVolumeSet); the files of a
// backup still running stay.
//
// Volumes: with a first block size and a block size, the finished archive is
// cut into the file itself (the first block's bytes), then ".002", ".003" …
// (a block each). TZipReader reads them back as one archive, so a set must
// never mix pieces of two backups: every piece is first written under a
// temporary name, then a journal naming them is put beside the archive (the
// commit point), and only then are they renamed into place, the first file
// last, and the pieces of an older, longer set removed. A kill before the
// journal leaves the old set whole; after it, CompleteVolumeSet (run by the
// next backup and by every restore's reading) finishes the new set.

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

// Finishes the replacement of the archive's volume set that a journal beside
// it records (see above), then removes what killed backups left beside the
// archive. False with the reason when a rename fails (the journal and the
// files it names then stay for the next try).
bool CompleteVolumeSet(const QString& archive, QString* error = nullptr);

// Test-only fault points: the process ends (_exit(77)) at the named step.
enum class TBackupStep { Snapshot, Compression, Piece, Rename, Journal };
void SetBackupKillPoint(TBackupStep step, int occurrence);

} // namespace orbela::admin::backup
