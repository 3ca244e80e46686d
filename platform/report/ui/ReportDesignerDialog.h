#pragma once
// TReportDesignerDialog: how the program's report code previews and prints a
// template file. It loads the template, lets the program change it by name
// (OnAfterLoad: margins, captions, the logo, the detail height), resolves its
// datasets through the program's resolver and previews it progressively or
// prints it on the chosen printer.
//
// This holds the preview and print entry points; the program's report
// preparation fills in the rest of the dialog (design, new reports) around them.

#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"
#include "platform/report/RpPreparedReport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orbela::report {

class TReportDesignerDialog {
public:
    QStringList DataSetNames;
    // Runs on every load for preview and print.
    std::function<void(TRpReport&)> OnAfterLoad;
    QString PrinterName;           // empty: the system's default printer
    int Copies = 1;
    bool DriverCopies = true;      // the printer's "UmiKopie"
    QString OutputFile;            // print into a file instead (tests, "to file")

    void SetResolver(TRpDatasetResolver* resolver) { resolver_ = resolver; }

    // Loads, prepares and shows the template through the preview interface;
    // returns when the report is finished or cancelled. False (with the message
    // shown) when the file is missing or unreadable or the report cannot be made.
    bool Preview(const QString& path, bool modal = false);
    // Loads and prepares the template, then prints its pages. False as for Preview.
    bool Print(const QString& path);

    // The report the last Preview or Print made.
    std::shared_ptr<TRpPreparedReport> Prepared() const { return prepared_; }

private:
    std::unique_ptr<TRpReport> Load(const QString& path);

    TRpDatasetResolver* resolver_ = nullptr;
    std::shared_ptr<TRpPreparedReport> prepared_;
};

} // namespace orbela::report
