/*
 * Plugs the administration windows into the shell as callbacks, so the shell can open them while
 * the includes run only from here to the shell. The lambdas open their windows later, when a class
 * name is looked up or a command hook fires.
 */
#include "admin/ui/AdminForms.h"
#include "admin/ui/TfmFirmaNastaveni.h"
#include "admin/ui/TfmFirmaPruvA.h"
#include "admin/ui/TfmFirmy.h"
#include "admin/ui/TfmImportPruv.h"
#include "admin/ui/TfmUdrzba.h"
#include "admin/ui/TfmZalArchivace.h"
#include "admin/ui/TfmZalObnova.h"

#include "shell/forms/FormRegistry.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmGrMapa.h"
#include "shell/ui/TfmMain.h"

#include <QToolBar>

namespace orbela::admin {

void RegisterAdminForms()
{
    shell::FormRegistry().Register(QStringLiteral("TfmFirmy"), [](QPointer<QObject>& slot) { slot = ShowFirmy(); });
    shell::FormRegistry().Register(QStringLiteral("TfmFirmaNastaveni"),
                                   [](QPointer<QObject>& slot) { slot = ShowFirmaNastaveni(); });
    shell::TfmMain::SetFirmManagerOpener([] { ShowFirmy(); });
    shell::MainCommandHooks().ShowMaintenance = [] { ShowUdrzba(); };
    shell::MapCommands().Set(QStringLiteral("IdSprava"), QStringLiteral("ZavedeniNoveDomacnosti"),
                             [] { ShowFirmaPruvA(); });
    shell::MainCommandHooks().ShowBackup = [] { ShowZalArchivace(); };
    // Restore and import pass their result back to the caller; the other hooks only open a window.
    shell::MainCommandHooks().ShowRestore = [] { return ShowZalObnovaModal(); };
    shell::MainCommandHooks().ShowImportPruv = [](int kind) { return ShowImportPruv(kind); };
    FirstFirmCreatedHook() = [] {
        if (!shell::fmMain)
            return;
        // A toolbar the menu bar does not return is skipped, so DockToolbars still runs for
        // whatever was shown.
        for (const char* name : {"tbAgendy", "tbNavigator"})
            if (QToolBar* bar = shell::fmMain->Menus()->Toolbar(QLatin1String(name)))
                bar->show();
        shell::fmMain->DockToolbars();
    };
}

} // namespace orbela::admin
