#pragma once
// The firm's logo file, which every report prints. A new logo is written
// under a temporary name in the firm's folder and renamed over the old one,
// so a failed write leaves the previous logo as it was and never a
// truncated one.

#include <QByteArray>
#include <QString>

namespace orbela::admin {

// Replaces the file at path by the bytes. False with the reason when the
// bytes could not be written; the file at path is then untouched.
bool ReplaceLogoFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Deletes the logo file; a file that cannot be deleted stays (no error).
void DeleteLogoFile(const QString& path);

} // namespace orbela::admin
