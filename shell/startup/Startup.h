#pragma once
// The program's entry and exit: the main procedure that runs after the
// single-instance guard. It opens the database session with the folders of
// the system ini, checks free disk space, shows the splash, creates the data
// modules and the main window, logs a user on, reopens the last firm and
// windows, runs the message loop and cleans up after it.
//
// The windows are reached through IStartupUi (shell/ui implements it) and the
// subsystems that come later through TStartupSeams: an unassigned seam is a
// step whose subsystem has not landed yet, and start-up goes on past it.

#include "platform/ini/IniFile.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbela::shell {

class TRootForm;

class IStartupUi {
public:
    virtual ~IStartupUi() = default;
    virtual void CreateSplash(int progressMax, int progressStep) = 0;
    virtual void AdvanceSplash() = 0;
    virtual void FreeSplash() = 0;
    virtual void CreateMainWindow() = 0; // hidden until ShowMainWindow
    virtual void ShowMainWindow() = 0;
    virtual void FreeMainWindow() = 0;   // unseen, settings not written
    virtual void BringAppToFront() = 0;
    virtual void LoadToolbars() = 0;
    virtual void UpdateMenus() = 0;
    virtual int RunMessageLoop() = 0;
};

struct TStartupSeams {
    // Opens the database session with its network and private folders; throws
    // a std::exception whose what() is shown on failure.
    std::function<void(const QString& netFileDir, const QString& privateDir)> OpenSession;
    // CheckDiskSpace(folder, needMB): false when the user declined to go on.
    std::function<bool(const QString& folder, int needMB)> CheckDiskSpace;
    // Creates dmG; answers whether its users table "GUziv.DB" is open.
    std::function<bool()> CreateGlobalModule;
    // Why the global module could not open the program data (empty: unknown);
    // shown below the message of the missing users table.
    std::function<QString()> GlobalModuleError;
    // Creates dmLsys, dmL, dmC and dmK in this order, each followed by advance().
    std::function<void(const std::function<void()>& advance)> CreateDataModules;
    std::function<void()> ApplyMetadata;
    // Logs a user on (logon window or automatic logon); answers LoggedIn.
    std::function<bool()> Logon;
    // After a logon: removes what killed work (a backup, a restore, a mend)
    // left in the folders the program knows; errors are not the user's business.
    std::function<void()> RemoveKilledLeftovers;
    // TfmMain.OpenFirma(code, true): opens the firm or the firm manager.
    std::function<void(const QString& firma)> OpenFirma;
    // Step 13.1 to 13.7: reopens the windows of the last run from the user ini.
    std::function<void(orbela::ini::TIniFile& userIni)> RestoreWindows;
    // Step 13.2: the data modules read their settings from the user ini.
    std::function<void(orbela::ini::TIniFile& userIni)> ReadModuleSettings;
    std::function<void()> LoadPlugins;
    std::function<void()> FreePlugins;
    std::function<void()> ApplyConfirmFlags;
    std::function<void()> Logout;
    // Frees the data modules in reverse order of creation, then the session;
    // runs before the work folders are removed, on every way out.
    std::function<void()> FreeDataModules;
};

// The seams the program runs with; the lead wires the subsystems into them
// before RunStartup.
TStartupSeams& StartupSeams();

// Step 3's check when no other is wired: the program's disk space check with
// its warning and question (free space below needMB asks whether to go on).
bool DefaultCheckDiskSpace(const QString& folder, int needMB);

// The folders the session opens with, from section "Params" of the system ini.
struct TSessionFolders {
    QString stationId;  // first two characters of "Stanice"
    QString netFileDir; // "NetFileDir", default the data root
    QString privateRoot; // "PrivateDir", default WorkDir
    QString privateDir; // this process's subfolder of privateRoot
};
TSessionFolders ReadSessionFolders(const orbela::ini::TIniFile& systemIni);

// The ini of the user who logged on last ("Logon"/"UID" of the system ini).
QString LastUserIniFile();
// Where the splash goes: centred on the place where the main window was left
// (section "Main" of the last user's ini), else centred on the screen.
QPoint SplashPosition(const orbela::ini::TIniFile& userIni, QSize screen, QSize splash);

class TInstanceManager;

// The main procedure, after the guard (which may be null). Answers the
// process's exit code.
int RunStartup(IStartupUi& ui, const TStartupSeams& seams, TInstanceManager* guard = nullptr);

// Shut-down, from the main window's close event: writes section "StartUp" of
// the logged-in user's ini, then logs the user off. The section is erased;
// every window of forms (the screen's list, in its order) writes its settings
// (SaveIfLoggedIn) into the same ini and, when it is remembered at start-up,
// gets the key of its class name; then "Active" (the active MDI child's
// class, when there is one) and "Firma".
void WriteStartUp(orbela::ini::TIniFile& userIni, const QList<TRootForm*>& forms, const QString& activeMdiClass,
                  const QString& firma);
void SaveStartUpAndLogout(const QList<TRootForm*>& forms, const QString& activeMdiClass, const QString& firma,
                          const TStartupSeams& seams);
// The same with the seams the running start-up was given (the main window's close).
void SaveStartUpAndLogout(const QList<TRootForm*>& forms, const QString& activeMdiClass, const QString& firma);

// Step 15: removes this process's work and temporary folders.
void CleanUpProcessFolders();
// Removes the work and temporary folders that processes of this computer
// which no longer run have left behind.
void RemoveStaleProcessFolders();

// Whether a user is logged on after step 10 (read by the main window's close).
bool StartupLoggedIn();
// Sets that answer outside a start-up (tests of windows that write settings).
void SetStartupLoggedIn(bool loggedIn);

} // namespace orbela::shell
