#pragma once
// The files around the definitions: scratch templates of one preparation, and
// the delivered definitions and templates a data root starts with.

#include <QString>

namespace orbela::reports {

// A free name "_<n>.qr2" in this process's work folder (created when missing):
// for an automatic layout or a grid transcript, deleted after use.
QString NewScratchTemplatePath();

// Copies every file of the folder from (with its subfolders) that is missing
// under to; an existing file is never replaced, so the user's edits and the
// state letters of renamed definitions stay. A delivered definition is also
// skipped when the folder holds it under another state letter or other flags
// (the same prefix, kind letter and title), which would otherwise come back as
// a second report. Names beginning with "." are skipped. False with the reason in *error when a folder or file cannot be made.
bool CopyDeliveredReports(const QString& from, const QString& to, QString* error = nullptr);

} // namespace orbela::reports
