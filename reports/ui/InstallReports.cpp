/*
 * Wires the reports library into the running program by assigning functions to the hooks of the
 * shell, the report engine and the library itself. InstallReports does this in one pass, with the
 * core, the fonts and the text measurer first and the windows and services after them. Control
 * later comes back through these hooks, and small lambdas adapt the call where the two sides
 * differ.
 */
#include "reports/ui/InstallReports.h"

#include "platform/report/ui/ReportDesignerDialog.h"
#include "platform/report/ui/RpQtMeasurer.h"
#include "reports/defs/InstallReportsCore.h"
#include "reports/groups/DefaultReport.h"
#include "reports/groups/ReportGroups.h"
#include "reports/prepare/ReportAsk.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/statements/Vykaz.h"
#include "reports/ui/AddonDialogs.h"
#include "reports/ui/GridTranscript.h"
#include "reports/ui/TfmKalkulacka.h"
#include "reports/ui/TfmPreview.h"
#include "reports/ui/TfmSestavy.h"
#include "shell/common/ReportServices.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/TfmAsk.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/ui/TfmProgress.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"

namespace orbela::reports {

void InstallReports()
{
    InstallReportsCore();
    // Layout measures with the fonts that screen, PDF and paper use.
    static report::TRpQtMeasurer measurer;
    report::RpInstallFonts();
    // The measurer is handed over by pointer; being static, it stays valid after this function
    // returns.
    report::RpSetTextMeasurer(&measurer);

    // The menu's calculator starts at 0, and its result goes into a local that is dropped, as
    // there is no field to take it.
    shell::MainCommandHooks().ShowKalkulacka = [] {
        double value = 0;
        ShowKalkulacka(value, 0);
    };
    // The same variable is start and result. The start is passed by value, so writing the result
    // cannot disturb it, and a cancelled dialog leaves the variable unchanged.
    shell::DataWindowServices().ShowKalkulacka = [](double& value) { return ShowKalkulacka(value, value); };
    shell::DataWindowServices().ShowKalkulackaDPH = [](bool& snizena, double& value, bool& dphShown, double amount,
                                                       double datumDPH, double& zaklad, double& dph) {
        return ShowKalkulackaDPH(snizena, value, dphShown, amount, datumDPH, zaklad, dph);
    };
    // The hook has a single string for messages, so the warnings are joined with line breaks, and
    // no warnings give an empty text. The bookmark is not passed on.
    shell::DataWindowServices().RecalcVykaz = [](int period, const QString& id, bool thousands, QString& text) {
        QStringList warnings;
        db::TBookmark bookmark;
        const bool ok = RecalcVykaz(period, id, thousands, warnings, bookmark);
        text = warnings.join(QLatin1Char('\n'));
        return ok;
    };
    InstallPreview();
    InstallAddonDesignerHooks();
    SetReportDesignerDialog(std::make_unique<report::TReportDesignerDialog>());
    // The report groups, the windows' default reports and transcripts.
    shell::ReportServices().BuildReportGroups = BuildReportGroups;
    shell::DataWindowServices().HasDefaultReport = HasDefaultReport;
    shell::DataWindowServices().PrintDefaultReport = PrintDefaultReport;
    shell::DataWindowServices().PrintGridTranscript = PrintGridTranscript;
    RegisterReportManager();
    ReportAsk().ManagerButton = [](int mode) { return ManagerButtonRect(mode); };
    // Only weak pointers are handed over, so the preview does not keep the record alive. The
    // release callback locks first and does nothing once the record is gone, or when no shared_ptr
    // ever owned it, since weak_from_this is then empty.
    ReportRunHooks().SetPreviewReport = [](TReportRec& record) {
        const std::weak_ptr<TReportRec> held = record.weak_from_this();
        SetPreviewReport({held, [held] {
                              if (const auto r = held.lock())
                                  r->ReleaseTables();
                          }});
    };
    ReportAsk().AskInteger = [](int& value, int min, int max, const QString& caption, const QString& text, int left,
                                int top) { return shell::AskInteger(value, min, max, caption, text, left, top); };
    // A new form is made for each run and freed by its TFormPtr on return. Prepare has to come
    // before RunModal, as it hands over the step to be run; the result is true only when the form
    // ended with IDOK.
    ReportAsk().RunProgress = [](const QString& text, const std::function<void(int&)>& step, int max) {
        shell::TFormPtr<shell::TfmProgress> progress(shell::CreateForm(&shell::fmProgress));
        progress->Prepare(QStringLiteral("Sestavy"), text, step, max);
        return ui::RunModal(*progress) == ui::IDOK;
    };
}

} // namespace orbela::reports
