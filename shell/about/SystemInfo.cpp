/*
 * Gathers facts about the running program for display: the database engine, Qt, the operating
 * system, the loaded libraries and the disk that holds the data. Read collects them into one
 * TSystemFacts and needs the global data module to exist. SystemInfoLines turns the engine part
 * and the Qt version into text without querying anything itself. FileFacts stands apart and
 * describes a single file by its path.
 */
#include "shell/about/SystemInfo.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysSystem.h"
#include "lib/utils/CzechLocale.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <link.h>
#include <stdexcept>

namespace orbela::shell {

TSystemFacts TProgramSystemFacts::Read()
{
    // The engine facts come from the data module's session, so without the module the call throws
    // before anything is collected.
    if (!data::dmG)
        throw std::runtime_error("Databázové spojení programu není otevřeno.");
    TSystemFacts facts;
    facts.Engine = db::ReadEngineInfo(data::dmG->Session());
    // qVersion() reports the Qt library loaded at run time, which can differ from the one the
    // program was built against.
    facts.QtVersion = QString::fromLatin1(qVersion());
    facts.Libraries = LoadedEngineLibraries();
    facts.SystemVersion = sys::GetWindowsVersion();
    const QString dataDir = data::DataDir();
    const QStorageInfo storage(dataDir);
    facts.DiskFolder = storage.isValid() ? storage.rootPath() : QString();
    // -1 marks free space as unknown, which keeps it distinct from a full disk with 0.
    facts.DiskFreeMB = facts.DiskFolder.isEmpty() ? -1 : sys::DiskFreeMB(dataDir);
    return facts;
}

QStringList SystemInfoLines(const TSystemFacts& facts)
{
    const db::TEngineInfo& e = facts.Engine;
    const QString tab = QStringLiteral("\t");
    // Label and value are separated by one tab, so a reader can split each line into two columns.
    // An invalid date or time formats to an empty string, and its line stays with the label alone.
    const auto line = [&tab](const char* label, const QString& value) {
        return QString::fromLatin1(label) + tab + value;
    };
    return {
        line("Database File:", e.DatabaseFile),
        line("SQLite Version:", e.Version),
        line("Version Date:", e.VersionDateTime.date().toString(lib::CzechLocale::ShortDateFormat)),
        line("Version Time:", e.VersionDateTime.time().toString(QStringLiteral("hh:mm"))),
        line("Qt Version:", facts.QtVersion),
        line("Collation:", e.Collation),
        line("Active Databases:", QString::number(e.ActiveDatabases)),
        line("Active Cursors:", QString::number(e.ActiveCursors)),
        line("Buffer Size:", QString::number(e.BufferSizeK) + QStringLiteral(" K")),
        line("Heap Size:", QString::number(e.HeapSizeK) + QStringLiteral(" K")),
    };
}

QStringList LoadedEngineLibraries()
{
    QStringList paths;
    // The callback is a plain C function pointer, so the lambda cannot capture; the list travels
    // through the void pointer instead.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // Entries without a name are skipped, as the main executable usually has none.
            if (info->dlpi_name && *info->dlpi_name) {
                const QString path = QString::fromLocal8Bit(info->dlpi_name);
                const QString name = QFileInfo(path).fileName();
                // Only the file name is tested, so a folder called "sqlite" does not make its
                // other libraries match.
                if (name.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)
                    || name.contains(QLatin1String("icu"), Qt::CaseInsensitive)
                    || name.contains(QLatin1String("Qt6")))
                    static_cast<QStringList*>(data)->append(path);
            }
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        &paths);
    // Ordered by file name, not by folder: /usr/lib/libicuuc.so comes before /opt/x/libsqlite3.so.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    // Full paths are compared, so same-named libraries from different folders both stay.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

TFileFacts FileFacts(const QString& path)
{
    qint64 size = 0;
    QDateTime time;
    // An empty path, a folder, a missing file or a failed query all give default facts instead of
    // an error.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !sys::GetFileInfo(path, size, time))
        return {};
    return {QString::number(size), time.date().toString(lib::CzechLocale::ShortDateFormat),
            time.time().toString(lib::CzechLocale::LongTimeFormat)};
}

} // namespace orbela::shell
