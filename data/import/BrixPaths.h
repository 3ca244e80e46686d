#pragma once
// Files and folders of an older installation, copied from DOS to this
// computer: names in any case, and paths of another machine.
//
// Everything found here stays inside the folder it was asked under: a name is
// one path component (no separator, no ".."), and an entry that is a symbolic
// link pointing out of that folder counts as missing.

#include <QString>
#include <QStringList>

namespace orbela::data {

// The path of the entry of Folder named Name, an exact match first, else one
// whose name differs only in case. Empty when there is none, when Name is not
// a single plain component, or when the entry leads out of Folder.
QString FindIgnoringCase(const QString& Folder, const QString& Name);

// Folder followed by the components, each found ignoring case; a component
// that does not exist is kept as given, so the result names where the entry
// would be. Empty when a component is not a single plain name or an existing
// one leads out of Folder.
QString JoinIgnoringCase(const QString& Folder, const QStringList& Components);

// The file-name part of a DOS path ("C:\ROFA99\FAKT.DAT" gives "FAKT.DAT").
QString DosFileNamePart(const QString& DosPath);

// A folder path taken from an older installation's own data (a DOS path of
// another machine) placed into the installation's folder on this computer:
// the drive letter dropped, the path split at "\", and the longest trailing run
// of its components that exists as a folder under Installation (ignoring case)
// is the result. When no run exists (an empty path, a path of ".." only, a
// link out of the installation), the result is Installation itself. The result
// always lies in Installation; a run holding ".." is never taken.
QString MapDosFolder(const QString& Installation, const QString& DosPath);

} // namespace orbela::data
