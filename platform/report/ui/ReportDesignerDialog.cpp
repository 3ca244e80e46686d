#include "platform/report/ui/ReportDesignerDialog.h"

#include "platform/report/ui/RpPreview.h"
#include "platform/report/ui/RpPrintJob.h"

namespace orbela::report {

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
    if (!Run(path))
        return false;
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
