#pragma once
// What the main window's commands open in the libraries above the shell: the
// modal dialogs and wizards of program settings, backup, restore, maintenance,
// import, the calculator and the about box, the plug-ins' menu items and the
// desktop's default program for a document. Each library assigns its hooks
// when it is linked in; an unassigned hook is a command whose window has not
// arrived yet and does nothing.

#include <QString>
#include <functional>

namespace orbela::shell {

struct TMainCommandHooks {
    // The program settings window, prepared and shown modally.
    std::function<void()> ShowProgramSettings;
    // The backup wizard, modal.
    std::function<void()> ShowBackup;
    // The restore wizard, modal; answers whether it ended with OK.
    std::function<bool()> ShowRestore;
    // The maintenance dialog, modal.
    std::function<void()> ShowMaintenance;
    // The calculator, modal, starting at 0; its result is not used.
    std::function<void()> ShowKalkulacka;
    // The about box, modal.
    std::function<void()> ShowAbout;
    // The import wizard of the given kind (1: the older DOS versions, 2: the
    // other accounting program), modal; answers whether it ended with OK.
    std::function<bool(int kind)> ShowImportPruv;
    // The plug-ins refresh their menu items after a rebuild of the menus.
    std::function<void()> RefreshPlugins;
    // Opens the file with the desktop's default program; false when none
    // takes it. The main window installs the desktop's own.
    std::function<bool(const QString& file)> OpenDocument;
};

TMainCommandHooks& MainCommandHooks();

} // namespace orbela::shell
