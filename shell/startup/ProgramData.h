#pragma once
// The program's data for the run: the one database session with its record-lock
// provider, and the data modules in their order of creation (dmG, dmLsys, then
// the firm modules of the layers above the shell: dmL, dmC, dmK). Start-up
// reaches it through its seams (Install); shut-down frees it in reverse order.
//
// The session's main file lies in the shared data area (DATAPRG of the network
// folder): SQLite keeps the record of a commit over several files next to it,
// so it must be where every station sees the same files, never in a folder of
// this station alone.
//
// The current firm (TfmMain.Firma and its opening) is kept here as well, so the
// rules work without the main window; the main window shows it.

#include "shell/startup/Startup.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::db {
class TSession;
class IRecordLockProvider;
}

namespace orbela::data {
class TdmAbs;
}

namespace orbela::shell {

// A firm module of a layer above the shell, created by the program's entry.
struct TModuleFactory {
    QString ClassName;
    std::function<std::unique_ptr<data::TdmAbs>(db::TSession& session)> Create;
};

// The name of the session's main file inside a DATAPRG folder.
inline constexpr const char* kSessionMainFile = "OrbelaSession.sqlite";

class TProgramData {
public:
    TProgramData();
    ~TProgramData(); // Free()
    TProgramData(const TProgramData&) = delete;
    TProgramData& operator=(const TProgramData&) = delete;

    // The firm modules created after dmLsys, in this order (dmL, dmC, dmK).
    void AddFirmModule(TModuleFactory factory);

    // Opens the session on DATAPRG of the network folder (created when missing),
    // installs the record-lock provider and the message services' transaction
    // test. Throws std::exception with a Czech text on failure; nothing stays open.
    void OpenSession(const QString& netFileDir, const QString& privateDir);
    // The session; opened on the data root's DATAPRG when start-up could not open
    // it with the folders of the system ini.
    db::TSession& Session();
    bool SessionOpen() const { return session_ != nullptr; }

    // Creates dmG; answers whether its users table is open.
    bool CreateGlobalModule();
    // The text of the global module's failed connection (empty when none).
    QString GlobalConnectError() const;
    // dmLsys, then the firm modules, each followed by advance().
    void CreateDataModules(const std::function<void()>& advance);
    // The field dictionary labels dmG's own tables and those of every module.
    void ApplyMetadata();

    // Every module in its order of creation.
    std::vector<data::TdmAbs*> Modules() const;

    // Frees the modules in reverse order, then the lock provider and the session.
    // Any transaction still open is rolled back with the session.
    void Free();

    // Assigns the seams of session, modules, dictionary, firm, the modules'
    // settings, the windows of the last run, logon and shut-down. Logon: the
    // logon window (WindowHooks) when the administrator has a password, else
    // the silent logon of the administrator; logout: CurrentUser's. The audit stamp takes the mark of
    // CurrentUser; every table's post-error handler is KeyViolationHandler.
    void Install(TStartupSeams& seams);

private:
    std::vector<TModuleFactory> factories_;
    std::unique_ptr<db::IRecordLockProvider> locks_;
    std::unique_ptr<db::TSession> session_;
    std::vector<std::unique_ptr<data::TdmAbs>> modules_; // in order of creation
};

// Opens the session again on DATAPRG of another network folder (created when
// missing), keeping the data modules; refused while a table or a transaction
// is open (TSession::Reopen). Raises its error; the old connection then stays.
void ReopenSession(db::TSession& session, const QString& netFileDir);

// --- the current firm ------------------------------------------------------------------------------
// The code of the current firm; empty when none.
QString Firma();
bool IsFirmaOpen();
// TfmMain.OpenFirma: opens the firm of the firm list named code (see the main
// window). Answers IsFirmaOpen().
bool OpenFirma(const QString& code, bool showManager);
// TfmMain.SetFirma: records the firm and tells the data modules and the windows.
void SetFirma(const QString& code);
// TfmMain.CloseFirma: closes the data windows (each asking about its unsaved
// record), disconnects the firm modules and records no firm. False, with the
// firm and every window left open, when a window keeps its record.
bool CloseFirma();
// Closes the open firm and opens it again by its name from the firm list as
// it is now (after the list was replaced, e.g. by a restore of the program
// data). Answers IsFirmaOpen(); nothing happens without an open firm.
bool ReopenFirma();

// The open firm closed for a road that takes its data away (a move, a
// delete, an import). The road makes every check it can and asks its own
// questions first, with nothing changed; Close() is its last question: the
// previews close, every window asks about its typing, and the firm closes.
// A road that fails after that leaves the firm closed by it open again: the
// firm is opened anew as the guard goes, unless Keep() says the road ended as
// it meant to (the firm gone, or opened under its new name).
class TFirmClosedForRoad {
public:
    TFirmClosedForRoad() = default;
    ~TFirmClosedForRoad();
    TFirmClosedForRoad(const TFirmClosedForRoad&) = delete;
    TFirmClosedForRoad& operator=(const TFirmClosedForRoad&) = delete;
    // False, with the firm and every window left open, when a preview or a
    // window stays; true without an open firm.
    bool Close();
    void Keep() { firma_.clear(); }

private:
    QString firma_; // closed by Close(), to open again
};

// Hooks of the windows: the main window's own reaction to a firm change (its
// caption and menus), the firm manager, and the closing of previews and data
// windows. Unassigned: nothing to show, nothing to close.
struct TFirmaHooks {
    std::function<void()> FirmChanged;
    std::function<void()> ShowFirmManager;
    std::function<bool()> ClosePreviews;
    // Closes the data windows, each asking about its unsaved record as the
    // close of the program does; false when one stayed open.
    std::function<bool()> CloseAllDbForms;
};
TFirmaHooks& FirmaHooks();

// The main window as a logon sees it, and the logon window. Unassigned:
// nothing to rebuild, and without a logon window a user whose password is
// required cannot log on (start-up ends as after a cancelled logon).
struct TWindowHooks {
    std::function<void()> UpdateMenus;     // TfmMain.UpdateMenus
    std::function<void()> UpdateStatusBar; // TfmMain.UpdateStatusBar
    std::function<void()> AfterCreateAll;  // AfterCreate of every open MDI child
    std::function<void()> ShowLogon;       // the logon window, shown modally
};
TWindowHooks& WindowHooks();

// Who holds a record, as another station's lock error names it: the user's
// logon name (the system login when empty) and this station.
QString LockHolderName(const QString& userName = QString());
// The holder name of the program's record locks from now on, also for the
// lock files and records already held.
void SetLockHolderName(const QString& name);

} // namespace orbela::shell
