#pragma once
// The report types: the data routine a definition's "Typ" names.
//
// A data routine builds what a report reads beyond the definition's own
// sources (work queries, work tables, the template's after-load hook). It gets
// the preparation's record and conditions and may replace the report's dataset,
// the template path, the margins and the caption. False stops the report
// without a message.
//
// Adding a report type: write its routine and add one line to kReportTypes in
// ReportTypes.cpp, in the order of the program's table of report types. Find
// takes the first line of a number; a number that has no line (or a definition
// without "Typ") gets the default filtering of the preparation.

#include "reports/prepare/ReportConditions.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orbela::db {
class TDataSet;
}

namespace orbela::reports {

class TReportRec;

struct TReportRoutineArgs {
    TReportRec& Rec;
    db::TDataSet*& DataSet;              // the report's dataset (in/out)
    QStringList& DataSetNames;           // offered to the template; a routine adds its own
    int Mode;                            // 0 preview, 1 print, 2 design
    QString& TemplatePath;               // in/out
    const TReportConditions& Conditions; // range, filters, SQL conditions, the period as typed
    QMarginsF& Margins;                  // in/out
    QString& Caption;                    // in/out
};

using TReportRoutine = bool (*)(TReportRoutineArgs& args);

struct TReportType {
    int Number;
    TReportRoutine Routine;
};

class TReportTypes {
public:
    void Add(int number, TReportRoutine routine) { list_.push_back({number, routine}); }
    // The first entry of the number, or nullptr.
    const TReportType* Find(int number) const;
    const std::vector<TReportType>& Entries() const { return list_; }

private:
    std::vector<TReportType> list_;
};

// The program's report types, filled from kReportTypes on first use.
const TReportTypes& ReportTypes();

} // namespace orbela::reports
