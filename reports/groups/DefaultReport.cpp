#include "reports/groups/DefaultReport.h"

#include "data/modules/DataModule.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpDataset.h"
#include "reports/builder/RecordRange.h"
#include "reports/defs/ReportFiles.h"
#include "reports/groups/ReportGroups.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/prepare/ReportTables.h"
#include "shell/startup/MainOptions.h"

#include <QFile>

namespace orbela::reports {

TReportRunHooks& ReportRunHooks()
{
    static TReportRunHooks hooks;
    return hooks;
}

namespace {

void HandToPreview(TReportRec& record)
{
    if (ReportRunHooks().SetPreviewReport)
        ReportRunHooks().SetPreviewReport(record);
}

// Prints the prepared template: once with the copies when the driver makes
// copies, else once per copy.
void PrintCopies(report::TReportDesignerDialogCore& dialog, const QString& path, int copies, bool driverCopies)
{
    copies = std::max(1, copies);
    dialog.DriverCopies = driverCopies;
    if (driverCopies) {
        dialog.Copies = copies;
        dialog.Print(path);
        return;
    }
    dialog.Copies = 1;
    for (int i = 0; i < copies; ++i)
        if (!dialog.Print(path))
            return;
}

} // namespace

bool RunReport(TReportRec& record, const TReportRun& run, bool preview)
{
    const shell::TPrinterSettings printer = shell::TMainOptions::ReadPrinterSettings(run.Printer);
    const QMargins& m = printer.Margins;
    TReportRelease release(record);
    bool prepared = false;
    {
        sys::TWaitCursor busy;
        record.BeginPrepare();
        prepared = record.Prepare(run.Mode, run.Range, run.PeriodStart, run.PeriodEnd, printer.MensiFormat,
                                  QMarginsF(m.left(), m.top(), m.right(), m.bottom()));
        HandToPreview(record);
    }
    if (!prepared)
        return false;
    auto& dialog = ReportDesignerDialog1();
    dialog.PrinterName = run.Printer;
    dialog.Copies = run.Copies;
    if (preview)
        dialog.Preview(record.TemplatePath);
    else
        PrintCopies(dialog, record.TemplatePath, run.Copies, printer.UmiKopie);
    return true;
}

QString NoDefaultReportText()
{
    return QStringLiteral("Základní sestava není definována.\nZákladní sestavu určíte ve Správci sestav pomocí "
                          "kontextového menu \nv okénku se seznamem sestav.");
}

bool HasDefaultReport(const QString& key)
{
    const TReportGroup* group = FindShownGroup(key);
    return group && group->GetDefaultReport();
}

void PrintDefaultReport(const QString& key, bool preview)
{
    const TReportGroup* group = FindShownGroup(key);
    TReportRec* report = group ? group->GetDefaultReport() : nullptr;
    if (!report) {
        sys::InfoBox(QString(), NoDefaultReportText());
        return;
    }
    // The group may be rescanned while the report runs (the manager): hold it.
    const std::shared_ptr<TReportRec> held = ReportGroups().SharedReport(report);
    const TReportPrintSettings settings = report->GetPrintSettings(shell::MainOptions.PrinterName());
    TReportRun run;
    run.Mode = 0;
    run.Range = settings.Range == 1 ? 1 : 3;
    if (lib::TFTable* source = FindTableComponent(settings.MarkedRowsSource); source && source->MarkedRows().Count() > 0)
        run.Range = 2;
    shell::MainOptions.GetPrintRange(run.PeriodStart, run.PeriodEnd);
    run.Printer = settings.PrinterName;
    run.Copies = settings.Copies;
    RunReport(*report, run, preview);
}

// --- the transcript ----------------------------------------------------------------------------------

namespace {

// Gives the dataset back its filter and controls, removes the temporary
// template and releases the transcript's record, however the transcript ends.
class TTranscriptScope {
public:
    TTranscriptScope(db::TDataSet& dataset, TReportRec& record)
        : dataset_(dataset), record_(record), filter_(dataset.Filter()), filtered_(dataset.Filtered())
    {
        dataset_.DisableControls();
    }
    // Nothing leaves it: the controls' notification may raise (a detail's
    // refused save), and an exception out of a destructor ends the program.
    ~TTranscriptScope()
    {
        db::RunRestoreStep([&] { record_.Release(); });
        if (!path_.isEmpty())
            QFile::remove(path_);
        try {
            dataset_.SwitchFilter(filter_, filtered_);
        } catch (...) {
            // It had this filter before; a dataset that cannot take it again
            // goes unfiltered rather than keep the transcript's.
            db::RunRestoreStep([&] { dataset_.SwitchFilter(QString(), false); });
        }
        db::EnableControlsQuietly(dataset_);
    }
    TTranscriptScope(const TTranscriptScope&) = delete;
    TTranscriptScope& operator=(const TTranscriptScope&) = delete;
    void SetPath(const QString& path) { path_ = path; }

private:
    db::TDataSet& dataset_;
    TReportRec& record_;
    QString filter_;
    bool filtered_;
    QString path_;
};

} // namespace

void PrintTranscript(db::TDataSet& dataset, const std::vector<TGridColumn>& columns, const QString& title,
                     bool preview)
{
    // A record being edited is saved first (a grid's open editor writing its
    // value), as any move of the dataset would save it: with the controls
    // quiet the editor would not be asked for its value. A refusal ends the
    // transcript with its message and leaves the record in edit.
    try {
        if (dataset.State() == db::TDataSetState::dsEdit || dataset.State() == db::TDataSetState::dsInsert)
            dataset.CheckBrowseMode();
    } catch (const db::EAbort&) {
        return;
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    const std::shared_ptr<TReportRec> record = TranscriptReport();
    TTranscriptScope scope(dataset, *record);
    QString path;
    QString caption;
    try {
        sys::TWaitCursor busy;
        record->BeginPrepare();
        if (dynamic_cast<db::TTable*>(&dataset)) {
            auto* marked = dynamic_cast<lib::TFTable*>(&dataset);
            const int range = marked && marked->MarkedRows().Count() > 0 ? 2 : dataset.Filtered() ? 3 : 0;
            const TRecordRangeTexts texts = RecordRangeFilterTexts(dataset, range);
            caption = texts.Caption;
            if (!texts.Filter.isEmpty())
                dataset.SwitchFilter(texts.Filter, true);
        } else {
            caption = dataset.Filtered() ? QStringLiteral("Podle filtru %1").arg(dataset.Filter())
                                         : QStringLiteral("Všechny záznamy");
        }
        const QMargins m = shell::TMainOptions::ReadPrinterSettings(shell::MainOptions.PrinterName()).Margins;
        const QMarginsF margins(m.left(), m.top(), m.right(), m.bottom());
        path = NewScratchTemplatePath();
        scope.SetPath(path);
        const QString name = dataset.Name.isEmpty() ? QStringLiteral("Opis") : dataset.Name;
        {
            report::TRpDbDataset adapter(name, dataset, true);
            BuildGridReport(path, adapter, columns, title, caption, margins);
        }
        record->SetCaptionAndMargins(caption, margins);
        record->DataSetNames = {name};
        record->Resolver = std::make_unique<report::TRpDatasetResolver>();
        record->Resolver->Add(std::make_unique<report::TRpDbDataset>(name, dataset, true));
        auto& dialog = ReportDesignerDialog1();
        dialog.DataSetNames = record->DataSetNames;
        dialog.SetResolver(record->Resolver.get());
        dialog.OnAfterLoad = [rec = record.get()](report::TRpReport& r) { rec->AfterReportLoaded(r); };
        HandToPreview(*record);
        dialog.PrinterName = shell::MainOptions.PrinterName();
        dialog.Copies = 1;
    } catch (const EAutoReportError& e) {
        sys::ErrorBox(QString(), e.Text());
        return;
    } catch (const db::EAbort&) {
        return; // refused, its message shown
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    if (preview)
        ReportDesignerDialog1().Preview(path);
    else
        ReportDesignerDialog1().Design(path);
}

} // namespace orbela::reports
