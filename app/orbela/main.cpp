#include "admin/backup/KilledLeftovers.h"
#include "admin/firms/FirmDataModules.h"
#include "admin/ui/AdminForms.h"
#include "agendas/ui/AgendaForms.h"
#include "data/paths/Paths.h"
#include "office/ui/OfficeForms.h"
#include "lib/sys/FSysFiles.h"
#include "platform/ui/ui/Application.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/QtMessageService.h"
#include "reports/ui/InstallReports.h"
#include "shell/plugins/Plugins.h"
#include "shell/startup/InstanceManager.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/QtTranslations.h"
#include "shell/startup/Startup.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/ShellDialogService.h"
#include "shell/ui/StartupUi.h"
#include "shell/ui/TfmMain.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

using namespace orbela;

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// ORBELA_TEST_PROBE=<file>: the program notes in that file when its message
// loop starts and every time it is brought to the front with the argument
// list of the hand-over; with ORBELA_TEST_CLOSE_ON_HANDOVER set it then closes
// its main window. Used by the tests of the single-instance hand-over.
void InstallTestProbe(shell::TStartupUi& ui, shell::TInstanceManager& guard)
{
    const QString probe = qEnvironmentVariable("ORBELA_TEST_PROBE");
    if (probe.isEmpty())
        return;
    const bool closeOnHandOver = !qEnvironmentVariableIsEmpty("ORBELA_TEST_CLOSE_ON_HANDOVER");
    ui.BeforeMessageLoop = [probe] {
        sys::AppendToFile(probe, QStringLiteral("ready %1 %2\n")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(shell::fmMain ? shell::fmMain->windowTitle() : QString()));
    };
    ui.AfterBringToFront = [probe, closeOnHandOver, &guard] {
        if (guard.LastCommandLine.isEmpty())
            return; // the bring-to-front of the start itself
        QApplication::processEvents();
        sys::AppendToFile(probe, QStringLiteral("front %1 visible=%2 active=%3\n")
                                     .arg(guard.LastCommandLine.join(QLatin1Char('\t')))
                                     .arg(shell::fmMain && shell::fmMain->isVisible() ? 1 : 0)
                                     .arg(shell::fmMain && shell::fmMain->isActiveWindow() ? 1 : 0));
        guard.LastCommandLine.clear();
        if (closeOnHandOver)
            QTimer::singleShot(0, [] {
                if (shell::fmMain)
                    shell::fmMain->close();
            });
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fputs("Orbela potřebuje grafické prostředí: není nastaven DISPLAY ani WAYLAND_DISPLAY.\n", stderr);
        return 1;
    }
    ui::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbela"));
    // Czech texts whatever the system's locale: the names of days and months,
    // numbers and dates the program formats, and Qt's own texts (without Qt's
    // translations the standard dialogs stay in English).
    shell::UseCzechLocale();
    shell::InstallQtTranslations(app, QString());
    const QStringList args = QApplication::arguments();
    data::InitPaths(QCoreApplication::applicationDirPath(), args.size() > 1 ? args.at(1) : QString());

    // Only one copy per data root and user: a second start hands over and ends.
    shell::TInstanceManager guard;
    switch (guard.Start(data::DataRootDir(), args, 5000)) {
    case shell::TInstanceManager::TResult::HandedOver:
    case shell::TInstanceManager::TResult::TimedOut:
        return 0;
    case shell::TInstanceManager::TResult::Failed:
        QTextStream(stderr) << "Orbela: " << guard.ErrorString() << Qt::endl;
        break;
    case shell::TInstanceManager::TResult::First:
        break;
    }

    ui::TQtMessageService messages;
    shell::TQtShellDialogService dialogs;
    ui::TQtModalRunner modal;
    ui::SetMessageService(&messages);
    ui::SetDialogService(&dialogs);
    ui::SetModalRunner(&modal);

    // The session and the data modules: dmG and dmLsys by the shell, the firm
    // modules of the ledger and the office after them, in this order.
    shell::TProgramData programData;
    admin::AddFirmDataModules(programData);
    programData.Install(shell::StartupSeams());
    shell::StartupSeams().RemoveKilledLeftovers = [] {
        admin::backup::RemoveKilledLeftovers(admin::backup::KnownLeftoverFolders());
    };
    // The plug-ins beside the program, loaded after the last run's windows.
    shell::InstallPluginSeams(shell::StartupSeams());
    // The windows that open by class name and are reopened at start.
    shell::RegisterShellForms();
    agendas::RegisterAgendaForms();
    office::RegisterOfficeForms();
    // The firm manager and the new-firm wizard.
    admin::RegisterAdminForms();
    // The calculator and the other windows of the reports library.
    reports::InstallReports();

    shell::TStartupUi startupUi;
    InstallTestProbe(startupUi, guard);
    const int code = shell::RunStartup(startupUi, shell::StartupSeams(), &guard);
    programData.Free();

    ui::SetModalRunner(nullptr);
    ui::SetDialogService(nullptr);
    ui::SetMessageService(nullptr);
    data::FinalizePaths();
    return code;
}
