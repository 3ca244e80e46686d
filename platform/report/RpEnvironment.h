#pragma once
// What the engine needs from the program above it, handed in at start-up: the
// clock, the spool folder and the only files INIREAD may read.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbela::report {

// DATE and TIME read this clock (default: the system's local time).
void RpSetClock(std::function<QDateTime()> clock);
QDateTime RpNow();

// Prepared pages spool into "QRP*.tmp" files here (default: the system's temp folder).
void RpSetSpoolDir(const QString& folder);
QString RpSpoolDir();

// The ini files INIREAD may read; kept as canonical paths (a file that does not
// exist yet is kept by its absolute clean path).
void RpSetIniReadFiles(const QStringList& files);
// The canonical form of a path as compared with the allowed files.
QString RpCanonicalFile(const QString& file);
bool RpIniReadAllowed(const QString& file);

} // namespace orbela::report
