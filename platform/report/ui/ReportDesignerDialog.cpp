#include "platform/report/ui/ReportDesignerDialog.h"

#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/report/ui/RpPrintJob.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace orbela::report {

namespace {

void ShowError(const QString& text)
{
    ui::MessageService().MessageBox(text, QStringLiteral("Sestava"), ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

std::unique_ptr<TRpReport> TReportDesignerDialog::Load(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("Soubor předlohy sestavy %1 nelze otevřít.").arg(QDir::toNativeSeparators(path)));
        return nullptr;
    }
    std::unique_ptr<TRpReport> report;
    try {
        report = TRpTemplateIO::Read(path);
        if (OnAfterLoad)
            OnAfterLoad(*report);
    } catch (const ERpError& e) {
        ShowError(e.Message());
        return nullptr;
    }
    return report;
}

bool TReportDesignerDialog::Preview(const QString& path, bool modal)
{
    const auto report = Load(path);
    if (!report)
        return false;
    TRpDatasetResolver none;
    try {
        prepared_ = RpPreview(*report, resolver_ ? *resolver_ : none, RpTextMeasurer(), modal);
    } catch (const ERpError& e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

bool TReportDesignerDialog::Print(const QString& path)
{
    const auto report = Load(path);
    if (!report)
        return false;
    TRpDatasetResolver none;
    prepared_ = std::make_shared<TRpPreparedReport>();
    try {
        prepared_->Prepare(*report, resolver_ ? *resolver_ : none, RpTextMeasurer());
        prepared_->RunToEnd();
    } catch (const ERpError& e) {
        ShowError(e.Message());
        return false;
    }
    TRpPrintOptions options;
    options.PrinterName = PrinterName;
    options.OutputFile = OutputFile;
    options.Copies = Copies;
    options.DriverCopies = DriverCopies;
    TRpPrintJob job(*prepared_, options);
    if (!job.Run()) {
        ShowError(QStringLiteral("Sestavu nelze vytisknout: tiskárna %1 není dostupná.")
                      .arg(PrinterName.isEmpty() ? QStringLiteral("(výchozí)") : PrinterName));
        return false;
    }
    return true;
}

} // namespace orbela::report
