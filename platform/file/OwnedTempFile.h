#pragma once
// A file built under a temporary name in the folder of its target, and the
// removal of what killed builders left behind.
//
// The temporary file is "." + base + "." + 32 hex digits + ".tmp". Beside it,
// "<that>.owner" carries an open-file-description lock for as long as the
// builder runs: the lock vanishes with the process, so the next builder in the
// folder can tell the leftovers of a killed one from the files of a live one.
// Companion files a builder makes beside its temporary file (a journal, a
// library's own temporary file) are named by the temporary name followed by
// anything; they go with it.

#include <QString>
#include <QStringList>

#include <functional>

namespace orbela::file {

class TOwnedTempFile {
public:
    TOwnedTempFile() = default;
    // Removes the temporary file and its companions unless Keep() was called,
    // then the owner file, the lock last.
    ~TOwnedTempFile();
    TOwnedTempFile(const TOwnedTempFile&) = delete;
    TOwnedTempFile& operator=(const TOwnedTempFile&) = delete;

    // Picks a name for base in folder and takes its owner lock; false (errno
    // set) when the owner file cannot be made. The temporary file itself is
    // not created.
    bool Claim(const QString& folder, const QString& base);
    const QString& Path() const { return path_; }
    // The temporary name was renamed into place: nothing of it is to be removed.
    void Keep() { keep_ = true; }

private:
    QString path_;
    int ownerFd_ = -1;
    bool keep_ = false;
};

// Removes the temporary files of base (with their companions and owner files)
// in folder whose owner lock is free or whose owner file is gone. keep, when
// given, is asked about each such file's name once its builder is known to be
// gone (its owner lock then held here, so nothing the builder did can follow):
// true leaves the file with its companions and owner file.
void RemoveDeadTempFiles(const QString& folder, const QString& base,
                         const std::function<bool(const QString& name)>& keep = {});

// The bases of the temporary files (with their companions and owner files)
// in folder, live or dead, each once: what RemoveDeadTempFiles takes.
QStringList TempFileBases(const QString& folder);

// Flushes the folder's entries (a rename into it) to the disk.
void SyncFolder(const QString& folder);

} // namespace orbela::file
