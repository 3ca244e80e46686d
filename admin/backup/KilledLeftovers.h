#pragma once
// The start-up sweep of what killed processes left beside their work: the
// temporary files with owner files (see OwnedTempFile.h) of backups, of
// restored settings files and of mends of the program data's databases, in
// every folder the program knows for them. Only files whose owner is gone
// are taken; the files of work still running (another user's backup, another
// station's restore) stay. A volume set whose replacement a killed backup
// recorded in its journal is put in place as every reading of the archive
// does (see Backup.h), never taken apart.

#include "data/params/QParametr.h"

#include <QStringList>

namespace orbela::admin::backup {

// The archive names used recently (the backup and the restore wizards).
class THistZipName : public data::TQParametrHist {};

// The folders the running program knows for such work: the backup folder of
// the logged-in user's settings and the folders of the archive names used
// recently, the folder of the users' ini files and those of the program data.
QStringList KnownLeftoverFolders();

// Removes what killed work left in each folder (a folder that is missing is
// passed over).
void RemoveKilledLeftovers(const QStringList& folders);

} // namespace orbela::admin::backup
