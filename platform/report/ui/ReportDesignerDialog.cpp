/*
 * Previews, prints or edits a template file, showing engine faults to the user and returning
 * false. Preview and Print work on a prepared report kept in prepared_, which Print has made by
 * Run before it opens the print job. Design reads the stored template itself and hands it to the
 * designer.
 */
#include "platform/report/ui/ReportDesignerDialog.h"

#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpDesigner.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/ui/ui/ModalRunner.h"

#include "platform/report/ui/RpPrintJob.h"

namespace orbela::report {

bool TReportDesignerDialog::Preview(const QString& path, bool modal)
{
    const auto report = Load(path);
    if (!report)
        return false;
    // Stands in when the program has set no resolver, since RpPreview takes one by reference.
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
    // Run has to succeed first, as the print job below dereferences prepared_.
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

bool TReportDesignerDialog::Design(const QString& path)
{
    if (!TemplateExists(path))
        return false;
    std::unique_ptr<TRpReport> report;
    try {
        // The after-load hook is not run here: the designer edits the template as
        // stored and runs the hook only on the copies it previews.
        report = TRpTemplateIO::Read(path);
    } catch (const ERpError& e) {
        ShowError(e.Message());
        return false;
    }
    TRpDesigner designer(*this, std::move(report), path);
    ui::RunModal(designer);
    // True once any save succeeded, even if later changes were thrown away on closing.
    return designer.SavedOnce();
}

} // namespace orbela::report
