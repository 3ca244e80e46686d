#pragma once
// What the agenda windows print: the default report of their group, and the
// transcript ("Opis") of a grid as an automatic report. Both run a report the
// same way the manager does (RunReport): prepared, handed to the preview,
// previewed or printed through the process's designer dialog and released,
// whatever happens.

#include "reports/builder/AutoReport.h"

#include <QString>

#include <functional>
#include <vector>

namespace orbela::db {
class TDataSet;
}

namespace orbela::reports {

class TReportRec;

// What the windows of the reports library provide. Unassigned: nothing.
struct TReportRunHooks {
    // The record becomes the preview's current report.
    std::function<void(TReportRec& record)> SetPreviewReport;
};
TReportRunHooks& ReportRunHooks();

// One run of a report: the mode (0 preview, 1 print, 2 design), the range (0
// all, 1 the current record, 2 the marked records, 3 by the table's filter),
// the period as typed, the printer and the copies.
struct TReportRun {
    int Mode = 0;
    int Range = 0;
    QString PeriodStart;
    QString PeriodEnd;
    QString Printer;
    int Copies = 1;
};

// Prepares the report with the printer's margins and small-format position,
// hands it to the preview and, when prepared, previews it (preview) or prints
// it: once with the copies when the printer's driver makes copies, else once
// per copy. The record is released at the end in every case. True when prepared.
bool RunReport(TReportRec& record, const TReportRun& run, bool preview);

// Whether the shown group of the key (or a subgroup) has a default report.
bool HasDefaultReport(const QString& key);
// The default report of the key's group previewed or printed; without one the
// information box and nothing else.
void PrintDefaultReport(const QString& key, bool preview);
// The message when the group has no default report.
QString NoDefaultReportText();

// The transcript of a dataset's columns: the marked records, else the
// filtered ones, else all; previewed, or opened in the designer. The dataset
// gets back its filter and controls, and the temporary template goes, in
// every case.
void PrintTranscript(db::TDataSet& dataset, const std::vector<TGridColumn>& columns, const QString& title,
                     bool preview);

} // namespace orbela::reports
