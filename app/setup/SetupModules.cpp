/*
 * Brings the session up in stages (paths, session folders, global module, administrator logon,
 * firm modules), hands the global module to the caller's work and resets the shared state on the
 * way out. If the global module or the logon fails, the run ends before work is called.
 */
#include "SetupModules.h"

#include "admin/firms/FirmDataModules.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/db/DBError.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/User.h"

namespace orbela::setup {

// error must point to a string: the failure branches write through it unchecked.
bool WithDataModules(const QString& programDir, const QString& root, QString* error,
                     const std::function<bool(data::TdmG&)>& work)
{
    data::InitPaths(programDir, root);
    // Declared ahead of programData and so destroyed after it: the user, paths and globals are
    // reset only once programData is gone, on early returns too.
    struct TFinalize {
        ~TFinalize()
        {
            shell::CurrentUser = shell::TUser();
            data::FinalizePaths();
            data::ResetGlobals();
        }
    } finalize;
    const shell::TSessionFolders folders = shell::ReadSessionFolders(ini::TIniFile(data::SystemIniFile()));
    data::SetSessionNetDir(folders.netFileDir);
    data::SessionOpened = true;
    shell::TProgramData programData;
    admin::AddFirmDataModules(programData);
    try {
        programData.OpenSession(folders.netFileDir, QString());
        if (!programData.CreateGlobalModule()) {
            *error = QStringLiteral("Tabulku uživatelů nelze otevřít: %1").arg(programData.GlobalConnectError());
            return false;
        }
        // The set-up's changes are the administrator's: nobody logged on has no right.
        shell::CurrentUser.PasswordRequired();
        if (!shell::CurrentUser.LogonWithoutWindow(shell::SpravceName())) {
            *error = QStringLiteral("Uživatele %1 nelze přihlásit.").arg(shell::SpravceName());
            return false;
        }
        programData.CreateDataModules({});
        data::TdmG& g = *data::dmG;
        g.SetConfirmFlags(false, false);
        g.SetConfirmFlagsAll(false, false);
        // The result goes back unchanged, so a work that returns false must have filled error
        // itself.
        return work(g);
    } catch (const db::EDatabaseError& e) {
        *error = e.Message();
    } catch (const db::EDBInternalError& e) {
        *error = e.Message();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
    // Reached only after a caught exception, with its message already in error.
    return false;
}

} // namespace orbela::setup
