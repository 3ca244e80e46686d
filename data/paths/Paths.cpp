/*
 * Holds the program folder, the data root, the session folders, the user id and the import log
 * path in strings shared by the whole process, and builds the other paths from them on each call.
 * InitPaths has to run before the derived paths mean anything, and a later change of a root or
 * session folder shows in the next call. Most functions only join text; EnsureDataRootLayout
 * creates folders and AddImportLog writes to a file.
 */
#include "data/paths/Paths.h"
#include "data/paths/Globals.h"
#include "lib/sys/FSysFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

namespace orbela::data {

using sys::WithBackslash;

namespace {
QString g_programDir;
QString g_dataRoot;
QString g_sessionNetDir;
QString g_sessionPrivateDir;
QString g_userId;
QString g_importLog;

// Joins by way of WithBackslash, so the folder may come with or without its closing separator.
QString Under(const QString& folder, const QString& name)
{
    return WithBackslash(folder) + name;
}

// "." and ".." are refused separately because they name the folder itself or its parent, not an
// entry in it.
bool IsOneComponent(const QString& name)
{
    return sys::IsValidFileName(name) && name != QLatin1String(".") && name != QLatin1String("..");
}

// The comparison is exact: "J" gives "JU", "P" gives "PU", and everything else, including "j" and
// an empty type, gives "DU".
QString PictureTypeFolder(const QString& orgType)
{
    if (orgType == QLatin1String("J"))
        return QStringLiteral("JU");
    if (orgType == QLatin1String("P"))
        return QStringLiteral("PU");
    return QStringLiteral("DU");
}
} // namespace

// Drops a log left from an earlier run, but leaves the session folders and the user id as they
// are; FinalizePaths clears those as well.
void InitPaths(const QString& programDir, const QString& dataRootArgument)
{
    g_importLog.clear();
    g_programDir = WithBackslash(programDir);
    g_dataRoot = dataRootArgument.isEmpty() ? DefaultDataRoot() : sys::NormalizePath(dataRootArgument);
}

void FinalizePaths()
{
    g_importLog.clear();
    g_dataRoot.clear();
    g_programDir.clear();
    g_sessionNetDir.clear();
    g_sessionPrivateDir.clear();
    g_userId.clear();
}

QString DefaultDataRoot()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Orbela");
}

QString ProgramDir() { return g_programDir; }
QString DataRootDir() { return g_dataRoot; }

void SetSessionNetDir(const QString& folder) { g_sessionNetDir = sys::NormalizePath(folder); }
QString SessionNetDir() { return g_sessionNetDir; }

void SetSessionPrivateDir(const QString& folder) { g_sessionPrivateDir = sys::NormalizePath(folder); }
QString SessionPrivateDir() { return g_sessionPrivateDir; }

QString SessionPrivateProcessDir()
{
    // Without this test an unset private folder would still give a path, built on an empty folder
    // name, and callers could not see that none is set.
    return g_sessionPrivateDir.isEmpty() ? QString() : Under(g_sessionPrivateDir, ProcessFolderName());
}

// The answer changes with SessionOpened, and SharedDataPrgDir and UserIniFileOf change with it, so
// a path taken before the session opens must not be kept for use after it.
QString SharedDir() { return SessionOpened ? g_sessionNetDir : g_programDir; }
QString DataDir() { return Under(g_dataRoot, QStringLiteral("DATA")); }

QString DataFileName(const QString& name)
{
    return IsOneComponent(name) ? Under(DataDir(), name) : QString();
}

QString DataPrgDir() { return Under(g_dataRoot, QStringLiteral("DATAPRG")); }
QString SharedDataPrgDir() { return Under(SharedDir(), QStringLiteral("DATAPRG")); }
QString WorkDir() { return Under(DataPrgDir(), QStringLiteral("WORK")); }
QString ResourceDir() { return Under(DataPrgDir(), QStringLiteral("RESOURCE")); }
QString MapDir() { return Under(ResourceDir(), QStringLiteral("MAPA")); }

QString OrderFormFile()
{
    return sys::GetShortPath(Under(ResourceDir(), QStringLiteral("Objednavka.wri")));
}

QString SeznamFUFile() { return Under(ResourceDir(), QStringLiteral("SeznamFU.txt")); }
QString SystemIniFile() { return Under(DataPrgDir(), QStringLiteral("OrbelaSyst.ini")); }
// A scratch file of the reports being prepared: this process's own, as every work file.
QString ReportsIniFile() { return Under(ProcessWorkDir(), QStringLiteral("Sestavy.ini")); }

// The id "AB" gives "OrbelaUsrAB.ini"; an empty id or "ABC" gives "Orbela.ini". With nobody logged
// in, UserIniFile therefore answers the shared ini.
QString UserIniFileOf(const QString& userId)
{
    // The id becomes part of a file name: one that would reach another folder
    // falls back to the shared ini like an id that is too long.
    if (!userId.isEmpty() && userId.size() <= 2 && sys::IsValidFileName(userId))
        return Under(SharedDir(), QStringLiteral("OrbelaUsr") + userId + QStringLiteral(".ini"));
    return Under(SharedDir(), QStringLiteral("Orbela.ini"));
}

void SetLoggedInUserId(const QString& userId) { g_userId = userId; }
QString LoggedInUserId() { return g_userId; }
QString UserIniFile() { return UserIniFileOf(g_userId); }

// Plug-ins are code: they load from beside the program file, which only the
// installation writes. The data root (on a network the shared folder) is
// writable by every user of every station; its "PLUGIN" folder stays in the
// layout but nothing there is ever loaded.
QString PluginDir() { return Under(g_programDir, QStringLiteral("PLUGIN")); }
QString HelpDir() { return Under(g_dataRoot, QStringLiteral("HELP")); }
QString UtilsDir() { return Under(g_dataRoot, QStringLiteral("UTILS")); }
QString ReportsDir() { return Under(g_dataRoot, QStringLiteral("Sestavy")); }
QString TemplatesDir() { return Under(g_dataRoot, QStringLiteral("Vzory")); }
// Lies under the user's home folder, so neither root has any influence on it.
QString BackupDir() { return QDir::homePath() + QStringLiteral("/ZALOHY/ORBELA"); }

// The picture folders hang on the program folder, not the data root. This one and NewPicturesDir
// spell the same relative paths as NewFirmTemplateFolders in DataSetup.cpp, so the two places must
// change together.
QString CommonPicturesDir()
{
    return Under(g_programDir, QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE"));
}

QString NewPicturesDir(const QString& orgType)
{
    return Under(g_programDir, QStringLiteral("DATAPRG/OBRAZY/NOVA/") + PictureTypeFolder(orgType));
}

QString SamplePicturesDir(const QString& orgType)
{
    return Under(g_programDir, QStringLiteral("DATAPRG/OBRAZY/PRIKLADY/") + PictureTypeFolder(orgType));
}

QString ProcessFolderName()
{
    QString host = QSysInfo::machineHostName();
    // Characters that might not suit a folder name become "_": host "PC 7" with process id 1234
    // gives "PC_7-1234".
    for (QChar& c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    if (host.isEmpty())
        host = QStringLiteral("host");
    return host + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
}

QString ProcessWorkDir() { return Under(WorkDir(), ProcessFolderName()); }

QString ProcessTempDir()
{
    // The prefix is appended directly, so the folder from GetTempDir must already end with a
    // separator.
    return sys::GetTempDir() + QStringLiteral("orbela-") + ProcessFolderName();
}

bool EnsureDataRootLayout(const QString& dataRoot, QString* error)
{
    const QString root = WithBackslash(sys::NormalizePath(dataRoot));
    if (root.isEmpty()) {
        if (error)
            *error = QStringLiteral("Není zadána složka s daty.");
        return false;
    }
    static const char* const folders[] = {
        "DATA", "DATAPRG", "DATAPRG/GDATA/L", "DATAPRG/GDATA/S", "DATAPRG/WORK", "DATAPRG/RESOURCE",
        "PLUGIN", "HELP", "UTILS", "Sestavy", "Vzory",
    };
    // mkpath also makes missing parents, which is how "DATAPRG/GDATA" appears without an entry of
    // its own, and it succeeds for a folder that exists, so the layout can be repeated. After a
    // failure the folders already made stay.
    for (const char* f : folders) {
        const QString path = root + QLatin1String(f);
        if (!QDir().mkpath(path)) {
            if (error)
                *error = QStringLiteral("Nelze vytvořit složku %1.").arg(path);
            return false;
        }
    }
    return true;
}

// Only remembers the path; nothing is written until AddImportLog is called.
bool StartImportLog(const QString& name)
{
    // Cleaning comes before the tests so that inner ".." steps are resolved first: "a/../x.txt"
    // becomes "x.txt" and is accepted, "a/../../x.txt" becomes "../x.txt" and is refused.
    const QString rel = QDir::cleanPath(sys::NormalizePath(name));
    if (rel.isEmpty() || rel == QLatin1String(".") || QDir::isAbsolutePath(rel) || rel == QLatin1String("..")
        || rel.startsWith(QLatin1String("../"))) {
        // A refused name also ends the previous log, otherwise the lines of this import would go
        // to the file of the one before.
        g_importLog.clear();
        return false;
    }
    g_importLog = DataDir() + QLatin1Char('/') + rel;
    return true;
}

void ClearImportLog() { g_importLog.clear(); }

void AddImportLog(const QString& line)
{
    if (g_importLog.isEmpty())
        return;
    sys::AppendToFile(g_importLog, line + QLatin1Char('\n'));
}

QString ImportLogFile() { return g_importLog; }

} // namespace orbela::data
