#pragma once
// Files, folders and disks. Paths use "/" inside the program; a path read
// from settings or older files may use backslashes and is normalised first.
// No function changes the process's working directory.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orbela::sys {

// Backslashes become "/"; nothing else changes (a relative path stays relative).
QString NormalizePath(const QString& path);

// The path with a trailing "/": empty stays empty, a path ending in "/" (or a
// backslash) is kept, anything else gets "/". Backslashes are normalised.
QString WithBackslash(const QString& path);

// Both name the same folder: the same resolved folder when both exist,
// else the same absolute, cleaned path. Linux file names are case-sensitive.
bool SameDirectory(const QString& a, const QString& b);

// Not empty and none of / \ : * ? " < > | nor a control character.
bool IsValidFileName(const QString& name);

// "base (n).ext" in the folder of fileName with the first n from 2 up whose
// file does not exist; the result includes the folder.
QString UniqueFileName(const QString& fileName);

// A new, not yet existing name in folder beginning with "_", with the
// extension ext (".tmp" style, the dot included).
QString MakeTempFileName(const QString& folder, const QString& ext);

// The system's temporary folder with a trailing "/".
QString GetTempDir();

// The path as it is when it exists (there are no short names here); empty otherwise.
QString GetShortPath(const QString& path);

// Windows-style mask match: * any run, ? one character, [set]; "*.*" is
// everything; case does not count.
bool MatchesMask(const QString& name, const QString& mask);

bool IsRemovableDrive(const QString& path);
bool IsFixedOrRemoteDrive(const QString& path);
// Free megabytes on the file system of path (bytes / 1048576, halves to even);
// -1 when it cannot be read. A path that does not exist yet is measured on its
// nearest existing parent.
qint64 DiskFreeMB(const QString& path);

// Appends text (UTF-8) to the file, creating it when missing. Throws
// std::runtime_error when the file can be neither opened nor created.
void AppendToFile(const QString& fileName, const QString& text);

// Last-write time; invalid when the file does not exist.
QDateTime GetFileDateTime(const QString& fileName);
// Size in bytes; -1 when it does not exist.
qint64 GetFileSizeOf(const QString& fileName);
// False when nothing of that name exists; else the size and, for a file, its
// last-write time (a folder leaves time unchanged).
bool GetFileInfo(const QString& fileName, qint64& size, QDateTime& time);

// Copies the files of source matching mask into dest (created with its
// parents; existing targets are replaced). The number copied; -1 when source
// does not exist, dest cannot be created or a copy fails (the rest is not copied).
int CopyFilesByMask(const QString& source, const QString& dest, const QString& mask);

// Deletes the files of folder matching mask. The number deleted; 0 when
// nothing matches; -1 when any deletion failed or a matching entry is a folder
// (the rest is still attempted).
int DeleteFilesByMask(const QString& folder, const QString& mask);

// Deletes folder with everything in it (read-only files too); symbolic links
// are removed, never followed. Refuses an empty path and the root. True when
// everything went.
bool DeleteDirectory(const QString& folder);

// Copies the tree of source (names beginning with "." skipped) into dest. The
// number of bytes copied; -1 when source does not exist or anything failed to
// copy (the rest is still copied).
qint64 CopyDirectory(const QString& source, const QString& dest);

// Adds to list the full paths of folder's entries matching mask (names
// beginning with "." skipped), sorted by name. With withSubfolders the
// subfolders are listed too and only files are added. The number added; -1
// when folder does not exist.
int ListFiles(const QString& folder, const QString& mask, bool withSubfolders, QStringList& list);

} // namespace orbela::sys
