#pragma once
// The one way the program writes a file that replaces another: the new content
// goes into a temporary file beside the target (QSaveFile), which is renamed
// over the target only once it is complete and flushed. So
//   - the old file stays whole until a complete new one takes its place: a
//     failure at any step (a full disk, a source that cannot be read, a folder
//     that refuses the temporary file) leaves it untouched and removes the
//     temporary file;
//   - a new file gets the ordinary mode of a new file (0666 less the umask),
//     and a replaced file keeps its own mode, so colleagues on a shared folder
//     open it as before;
//   - the target's folder must exist and be writable (a file is never written
//     in place as a fallback).
// Each function answers true on success; else false, with the reason in Czech
// (see platform/error/ErrorText.h) in error when given.

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace orbela::file {

// write fills the new file; its false (or a failed write) drops the new file.
bool SaveFileReplacing(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error = nullptr);
// The file holds bytes.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The file holds a copy of the file from (which may lie on another file system).
bool CopyFileReplacing(const QString& from, const QString& path, QString* error = nullptr);
// A scratch file of this process (a template built to be run at once and then
// removed, in the process's own work folder): made afresh under its name (what
// stood there, a link included, goes first and is never followed) with no flush
// to disk, since nothing reads it after a crash. A failed write removes it.
bool WriteScratchFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace orbela::file
