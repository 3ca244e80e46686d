#pragma once
// TReportDesignerDialogCore: the designer dialog as the program's report code
// drives it without windows. It holds what a preparation sets — the dataset
// names a template may use and the resolver behind them, the after-load and
// new-report hooks, the printer and copies — and runs a template file to its
// prepared pages.
//
// The window library's TReportDesignerDialog derives from it and replaces
// Preview and Print by the preview window and the printer; without windows
// both run the report to its end, and Design opens nothing.

#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"
#include "platform/report/RpPreparedReport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orbela::report {

class TReportDesignerDialogCore {
public:
    TReportDesignerDialogCore() = default;
    virtual ~TReportDesignerDialogCore() = default;
    TReportDesignerDialogCore(const TReportDesignerDialogCore&) = delete;
    TReportDesignerDialogCore& operator=(const TReportDesignerDialogCore&) = delete;

    // The datasets a template may name (the designer's field lists).
    QStringList DataSetNames;
    // Runs on every load for preview, print and run.
    std::function<void(TRpReport&)> OnAfterLoad;
    // Fills the report the designer creates as new.
    std::function<void(TRpReport&)> OnNewReport;
    QString PrinterName;           // empty: the system's default printer
    int Copies = 1;
    bool DriverCopies = true;      // the printer's "UmiKopie"
    QString OutputFile;            // print into a file instead (tests, "to file")

    void SetResolver(TRpDatasetResolver* resolver) { resolver_ = resolver; }
    TRpDatasetResolver* Resolver() const { return resolver_; }

    // Loads the template and runs the after-load hook. nullptr, with the message
    // shown, when the file is missing or unreadable.
    std::unique_ptr<TRpReport> Load(const QString& path);
    // Loads the template, runs the hook and generates the report to its end: the
    // prepared report, also kept as Prepared(). nullptr, with the message shown,
    // when the file cannot be loaded or the report cannot be made.
    std::shared_ptr<TRpPreparedReport> Run(const QString& path);
    // A new report, filled by OnNewReport.
    std::unique_ptr<TRpReport> NewReport() const;

    virtual bool Preview(const QString& path, bool modal = false);
    virtual bool Print(const QString& path);
    virtual bool Design(const QString& path);

    // The report the last Run, Preview or Print made.
    std::shared_ptr<TRpPreparedReport> Prepared() const { return prepared_; }

protected:
    static void ShowError(const QString& text);
    // True when path is a file; else shows the dialog's message for a missing template.
    static bool TemplateExists(const QString& path);

    TRpDatasetResolver* resolver_ = nullptr;
    std::shared_ptr<TRpPreparedReport> prepared_;
};

} // namespace orbela::report
