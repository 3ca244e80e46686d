#include "shell/startup/Startup.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/Session.h"
#include "shell/forms/RootForm.h"
#include "shell/startup/InstanceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <unistd.h>

namespace orbela::shell {

using orbela::ini::TIniFile;
namespace data = orbela::data;
namespace sys = orbela::sys;

namespace {
bool g_loggedIn = false;
const TStartupSeams* g_running = nullptr; // the seams of the running start-up

void MakeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Nelze vytvořit složku %1.").arg(folder).toStdString());
}

// A folder in the shared temporary folder that only this user may use: one
// that another user made (or a link planted in its place) is refused.
void MakeOwnFolder(const QString& folder)
{
    MakeFolder(folder);
    const QFileInfo fi(folder);
    if (fi.isSymLink() || !fi.isDir() || fi.ownerId() != geteuid())
        throw std::runtime_error(QStringLiteral("Složka %1 patří jinému uživateli.").arg(folder).toStdString());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The program data that could not be used. Data whose files are all there
// but cannot be opened (read-only, locked, damaged) are not said to be missing.
QString MissingDataText()
{
    const QString local = sys::WithBackslash(data::DataPrgDir()) + QStringLiteral("GDATA/L");
    const QString shared = sys::WithBackslash(data::SharedDataPrgDir()) + QStringLiteral("GDATA/S");
    const QString folders = sys::SameDirectory(data::DataPrgDir(), data::SharedDataPrgDir())
                                ? local
                                : local + QLatin1Char('\n') + shared;
    const QLatin1String file(db::kFolderFileName);
    const bool found = QFileInfo(QDir(local).filePath(file)).isFile() && QFileInfo(QDir(shared).filePath(file)).isFile();
    return QStringLiteral("Program nemůže být spuštěn. %1\n%2\n"
                          "Nastavení programu je uloženo v souboru %3")
        .arg(found ? QStringLiteral("Data programu nelze otevřít.") : QStringLiteral("Nebyla nalezena data programu."),
             folders, data::SystemIniFile());
}
} // namespace

TStartupSeams& StartupSeams()
{
    static TStartupSeams seams;
    return seams;
}

bool StartupLoggedIn()
{
    return g_loggedIn;
}

void SetStartupLoggedIn(bool loggedIn)
{
    g_loggedIn = loggedIn;
}

bool DefaultCheckDiskSpace(const QString& folder, int needMB)
{
    return data::CheckDiskSpace(folder, needMB, true, true);
}

TSessionFolders ReadSessionFolders(const TIniFile& systemIni)
{
    TSessionFolders f;
    const QString station = systemIni.ReadString(QStringLiteral("Params"), QStringLiteral("Stanice"), data::StationId);
    f.stationId = station.trimmed().isEmpty() ? data::StationId : station.left(2);
    f.netFileDir = sys::NormalizePath(systemIni.ReadString(QStringLiteral("Params"), QStringLiteral("NetFileDir")));
    if (f.netFileDir.trimmed().isEmpty())
        f.netFileDir = data::DataRootDir();
    QString priv = sys::NormalizePath(systemIni.ReadString(QStringLiteral("Params"), QStringLiteral("PrivateDir")));
    if (priv.trimmed().isEmpty())
        priv = data::WorkDir();
    // This process's own subfolder: two processes never share private files.
    f.privateRoot = priv;
    f.privateDir = sys::WithBackslash(priv) + data::ProcessFolderName();
    return f;
}

QString LastUserIniFile()
{
    const TIniFile systemIni(data::SystemIniFile());
    return data::UserIniFileOf(systemIni.ReadString(QStringLiteral("Logon"), QStringLiteral("UID")));
}

QPoint SplashPosition(const TIniFile& userIni, QSize screen, QSize splash)
{
    const int w = userIni.ReadInteger(QStringLiteral("Main"), QStringLiteral("W"), -1);
    const int h = userIni.ReadInteger(QStringLiteral("Main"), QStringLiteral("H"), -1);
    if (w == -1)
        return QPoint((screen.width() - splash.width()) / 2, (screen.height() - splash.height()) / 2);
    const int l = userIni.ReadInteger(QStringLiteral("Main"), QStringLiteral("L"), 0);
    const int t = userIni.ReadInteger(QStringLiteral("Main"), QStringLiteral("T"), 0);
    const int l1 = std::max(0, std::min(l, screen.width() - w));
    const int t1 = std::max(0, std::min(t, screen.height() - h));
    // C++ division truncates towards zero, as the position rule wants.
    return QPoint(l1 + (w - splash.width()) / 2, t1 + (h - splash.height()) / 2);
}

void RemoveStaleProcessFolders()
{
    // Folders of processes of this computer that ended without cleaning up
    // (a crash, a kill). Another computer's folders are never touched.
    const QString mine = data::ProcessFolderName();
    const QString host = mine.section(QLatin1Char('-'), 0, -2);
    const auto sweep = [&](const QString& parent, const QString& prefix) {
        const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : names) {
            if (!name.startsWith(prefix + host + QLatin1Char('-')))
                continue;
            bool ok = false;
            const qint64 pid = name.section(QLatin1Char('-'), -1).toLongLong(&ok);
            if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
                continue;
            const QFileInfo folder(sys::WithBackslash(parent) + name);
            if (folder.ownerId() != geteuid() || folder.isSymLink())
                continue; // another user's folder is not ours to remove
            if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                sys::DeleteDirectory(folder.filePath());
        }
    };
    sweep(data::WorkDir(), QString());
    sweep(QDir::tempPath(), QStringLiteral("orbela-"));
}

void CleanUpProcessFolders()
{
    // Report-engine temporary files ("QRP*.tmp") and work tables of this
    // process only: both folders go as a whole. DeleteDirectory never follows
    // a link planted in place of a folder.
    sys::DeleteDirectory(data::ProcessTempDir());
    sys::DeleteDirectory(data::ProcessWorkDir());
}

int RunStartup(IStartupUi& ui, const TStartupSeams& seams, TInstanceManager* guard)
{
    g_loggedIn = false;
    g_running = &seams;
    struct TForget {
        ~TForget() { g_running = nullptr; }
    } forget;
    // 1. No menu rebuilds until the main window is ready.
    data::MenuUpdateLocked = true;

    // 2. The database session with the folders of the system ini.
    QString privateDir;
    {
        const TIniFile systemIni(data::SystemIniFile());
        try {
            const TSessionFolders f = ReadSessionFolders(systemIni);
            data::StationId = f.stationId;
            data::SetSessionNetDir(f.netFileDir);
            data::SetSessionPrivateDir(f.privateRoot);
            privateDir = f.privateDir;
            MakeFolder(privateDir);
            if (seams.OpenSession)
                seams.OpenSession(f.netFileDir, privateDir);
            data::SessionOpened = true;
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
            data::SessionOpened = false;
            data::SetSessionNetDir(QString());
            data::SetSessionPrivateDir(QString());
            privateDir.clear();
        }
    }

    // 3. Free disk space: 30 MB where the private files go, 5 MB on the
    // shared folder when it is another one. A "no" ends the program at once.
    const auto check = seams.CheckDiskSpace ? seams.CheckDiskSpace : DefaultCheckDiskSpace;
    const QString diskPrivate = privateDir.isEmpty() ? data::WorkDir() : privateDir;
    const QString diskShared = data::SessionNetDir().isEmpty() ? data::DataRootDir() : data::SessionNetDir();
    // The warning names a folder the user knows on that disk: the data root
    // where the private files lie in it (the work folder does unless set
    // elsewhere), else the private folder the settings give; never this
    // process's own work folder.
    const auto inside = [](const QString& folder, const QString& root) {
        const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        return !root.isEmpty() && (f == r || f.startsWith(r + QLatin1Char('/')));
    };
    const QString shownPrivate = inside(diskPrivate, data::DataRootDir())       ? data::DataRootDir()
                                 : inside(diskPrivate, data::SessionPrivateDir()) ? data::SessionPrivateDir()
                                                                                  : diskPrivate;
    const auto freeData = [&seams] {
        if (seams.FreeDataModules)
            seams.FreeDataModules();
    };
    if (!check(shownPrivate, 30) || (!sys::SameDirectory(diskPrivate, diskShared) && !check(diskShared, 5))) {
        freeData();
        sys::DeleteDirectory(privateDir); // only this process's empty folder
        return 1;
    }

    // 4. Splash and busy cursor.
    ui.CreateSplash(1000, 1000 / 12);
    sys::WaitCursorOn();
    auto abandon = [&](const QString& message) {
        sys::WaitCursorOff();
        ui.FreeSplash();
        sys::ErrorBox(QString(), message);
        freeData();
        CleanUpProcessFolders();
        sys::DeleteDirectory(privateDir);
        return 1;
    };

    // 5. Folders of templates and work files.
    try {
        RemoveStaleProcessFolders();
        MakeFolder(data::TemplatesDir());
        MakeFolder(data::WorkDir());
        MakeFolder(data::ProcessWorkDir());
        MakeOwnFolder(data::ProcessTempDir());
    } catch (const std::exception& e) {
        return abandon(QString::fromUtf8(e.what()));
    }

    // 6. The global data module; without its users table nothing can start.
    bool mainWindowCreated = false;
    try {
        const bool usersOpen = seams.CreateGlobalModule ? seams.CreateGlobalModule() : true;
        ui.AdvanceSplash();
        if (!usersOpen) {
            // The cause (a locked or damaged file, a missing table) helps whoever
            // has to mend the installation.
            const QString cause = seams.GlobalModuleError ? seams.GlobalModuleError() : QString();
            return abandon(cause.isEmpty() ? MissingDataText() : MissingDataText() + QStringLiteral("\n\n") + cause);
        }

        // 7. The main window, hidden; hand-overs from now on bring it forward.
        ui.CreateMainWindow();
        mainWindowCreated = true;
        ui.AdvanceSplash();
        if (guard)
            guard->OnOtherInstance = [&ui] { ui.BringAppToFront(); };

        // 8, 9. The other data modules and the labels of the program-wide tables.
        const auto advance = [&ui] { ui.AdvanceSplash(); };
        if (seams.CreateDataModules)
            seams.CreateDataModules(advance);
        else
            for (int i = 0; i < 4; ++i)
                advance();
        if (seams.ApplyMetadata)
            seams.ApplyMetadata();
        ui.AdvanceSplash();

        // 10. Logon.
        g_loggedIn = seams.Logon ? seams.Logon() : true;
    } catch (const std::exception& e) {
        if (guard)
            guard->OnOtherInstance = nullptr;
        // The main window goes unseen before the modules it may show.
        if (mainWindowCreated)
            ui.FreeMainWindow();
        return abandon(QString::fromUtf8(e.what()));
    }

    // 11. The firm of the last run, menus, and the main window shown.
    QString failure;
    if (g_loggedIn) {
        try {
            TIniFile userIni(data::UserIniFile());
            sys::SetApplicationTitle(QStringLiteral("Orbela 2000"));
            const QString firma = userIni.ReadString(QStringLiteral("StartUp"), QStringLiteral("Firma"));
            if (seams.RemoveKilledLeftovers)
                seams.RemoveKilledLeftovers();
            if (seams.OpenFirma)
                seams.OpenFirma(firma);
            data::MenuUpdateLocked = false;
            try {
                ui.LoadToolbars();
                ui.UpdateMenus();
            } catch (...) {
                data::MenuUpdateLocked = true;
                throw;
            }
            data::MenuUpdateLocked = true;
            ui.ShowMainWindow();
            ui.AdvanceSplash();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // 12. In every case: busy cursor off, splash gone.
    sys::WaitCursorOff();
    ui.FreeSplash();

    int exitCode = 0;
    if (!failure.isEmpty()) {
        sys::ErrorBox(QString(), failure);
        g_loggedIn = false;
        exitCode = 1;
    }

    if (g_loggedIn) {
        // 13. Windows of the last run, plug-ins, and the message loop.
        try {
            if (seams.RestoreWindows || seams.ReadModuleSettings) {
                TIniFile userIni(data::UserIniFile());
                if (seams.ReadModuleSettings)
                    seams.ReadModuleSettings(userIni);
                if (seams.RestoreWindows)
                    seams.RestoreWindows(userIni);
            }
            if (seams.LoadPlugins)
                seams.LoadPlugins();
        } catch (const std::exception& e) {
            // A window that failed to reopen stops the rest of the restore.
            sys::ErrorBoxOf(e);
        }
        ui.BringAppToFront();
        data::MenuUpdateLocked = false;
        ui.UpdateMenus();
        if (seams.ApplyConfirmFlags)
            seams.ApplyConfirmFlags();
        try {
            exitCode = ui.RunMessageLoop();
        } catch (...) {
            if (seams.FreePlugins)
                seams.FreePlugins();
            throw;
        }
        if (seams.FreePlugins)
            seams.FreePlugins();
    } else {
        // 14. Nobody logged on: the main window goes unseen.
        ui.FreeMainWindow();
    }
    if (guard)
        guard->OnOtherInstance = nullptr;

    // 15. The data modules and the session go, then this process's work and
    // temporary files.
    freeData();
    CleanUpProcessFolders();
    sys::DeleteDirectory(privateDir);
    // A change of the shared folders during the run moved the private files.
    if (!data::SessionPrivateProcessDir().isEmpty() && data::SessionPrivateProcessDir() != privateDir)
        sys::DeleteDirectory(data::SessionPrivateProcessDir());
    return exitCode;
}

void WriteStartUp(TIniFile& userIni, const QList<TRootForm*>& forms, const QString& activeMdiClass,
                  const QString& firma)
{
    const QString section = QStringLiteral("StartUp");
    userIni.EraseSection(section);
    for (TRootForm* form : forms) {
        form->SaveIfLoggedIn(userIni);
        if (form->RememberAtStartUp())
            userIni.WriteBool(section, form->ClassName(), true);
    }
    if (!activeMdiClass.isEmpty())
        userIni.WriteString(section, QStringLiteral("Active"), activeMdiClass);
    userIni.WriteString(section, QStringLiteral("Firma"), firma);
    userIni.UpdateFile();
}

void SaveStartUpAndLogout(const QList<TRootForm*>& forms, const QString& activeMdiClass, const QString& firma,
                          const TStartupSeams& seams)
{
    if (!g_loggedIn)
        return;
    {
        TIniFile userIni(data::UserIniFile());
        WriteStartUp(userIni, forms, activeMdiClass, firma);
        if (userIni.Modified())
            sys::ErrorBox(QString(), QStringLiteral("Nastavení nelze uložit do souboru %1.\n%2")
                                         .arg(userIni.FileName(), userIni.LastError()));
    }
    if (seams.Logout)
        seams.Logout();
    g_loggedIn = false;
}

void SaveStartUpAndLogout(const QList<TRootForm*>& forms, const QString& activeMdiClass, const QString& firma)
{
    SaveStartUpAndLogout(forms, activeMdiClass, firma, g_running ? *g_running : StartupSeams());
}

} // namespace orbela::shell
