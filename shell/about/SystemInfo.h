#pragma once
// The facts the system information window "Systémové informace" shows: the
// database engine (platform/db/EngineInfo.h), Qt, the libraries of the
// process the data stand on, the system and the free space where the data
// lie. They are gathered by a source, so the window only shows them and tests
// give it facts of their own.

#include "platform/db/EngineInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orbela::shell {

struct TSystemFacts {
    db::TEngineInfo Engine;
    QString QtVersion;
    // Full paths of the loaded libraries, in the order of their file names.
    QStringList Libraries;
    QString SystemVersion;
    // The mount point of the data folder and its free space in MB (-1: unknown).
    QString DiskFolder;
    qint64 DiskFreeMB = -1;
};

class ISystemFactsSource {
public:
    virtual ~ISystemFactsSource() = default;
    // Raises an exception with a Czech message when the facts cannot be read.
    virtual TSystemFacts Read() = 0;
};

// The program's own: the engine of the data modules' session, the process's
// SQLite, ICU and Qt libraries, the system and DataDir's disk.
class TProgramSystemFacts final : public ISystemFactsSource {
public:
    TSystemFacts Read() override;
};

// The lines of the configuration list, each label followed by one tab.
QStringList SystemInfoLines(const TSystemFacts& facts);

// The shared libraries loaded into the process whose file names contain
// "sqlite", "icu" or "Qt6", as full paths in the order of their file names.
QStringList LoadedEngineLibraries();

// A file's size in bytes, Czech short date and time of its last write; all
// empty when the path is empty or names no file.
struct TFileFacts {
    QString Size;
    QString Date;
    QString Time;
};
TFileFacts FileFacts(const QString& path);

} // namespace orbela::shell
