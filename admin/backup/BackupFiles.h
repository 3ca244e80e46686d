#pragma once
// Files of the backup and the restore: their error, the staging folder in
// this process's temporary folder, and the steps that put a finished file in
// place.

#include <QString>

#include <stdexcept>

namespace orbela::admin::backup {

// A failure of a backup or a restore, with the user's text.
class TBackupError : public std::runtime_error {
public:
    explicit TBackupError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

// A new folder under this process's temporary folder, removed with
// everything in it when the object goes.
class TStagingFolder {
public:
    explicit TStagingFolder(const QString& prefix);
    ~TStagingFolder();
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;
    const QString& Path() const { return path_; }
    QString File(const QString& name) const;
private:
    QString path_;
};

// Renames from onto to (replacing a file there, never following a link of
// that name); raises TBackupError.
void RenameOnto(const QString& from, const QString& to);
// Flushes the file's content to the disk; raises TBackupError.
void FsyncFile(const QString& path);
// Whether the file system of folder has needMB megabytes free (true when
// unknown); the program's free-space source, which tests replace.
bool HasFreeSpace(const QString& folder, qint64 needMB);

// Test-only fault points of the backup and the restore: the process ends
// (_exit(77)) at the given occurrence of a step (numbered by the caller).
void SetKillPoint(int step, int occurrence);
void KillPoint(int step);

} // namespace orbela::admin::backup
