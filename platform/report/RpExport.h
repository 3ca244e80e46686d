#pragma once
// Export filters over prepared pages. The list is ordered and its first entry is
// the engine's own prepared-report file ("Sestavy (*.qrp)"); the core adds text,
// CSV, HTML and XLSX, the window library adds PDF and PNG
// (RpRegisterPictureExports). Every filter reads prepared pages only, so a loaded
// ".qrp" exports like a report just made.

#include "platform/report/RpPreparedReport.h"

#include <functional>
#include <vector>

namespace orbela::report {

struct TRpExportFilter {
    QString Description;   // "Sestavy"
    QString Extension;     // "qrp" (without the dot)
    std::function<void(TRpPreparedReport&, const QString& path)> Export;   // throws ERpError
    // The name filter of a file dialog: "Sestavy (*.qrp)".
    QString NameFilter() const;
};

class TRpExportFilters {
public:
    // The program's list: the own format, TXT, CSV, HTML, XLSX and what was registered.
    static TRpExportFilters& Instance();
    const std::vector<TRpExportFilter>& Filters() const { return filters_; }
    // Adds a filter at the end; a filter of the same extension is replaced in place.
    void Register(TRpExportFilter filter);
    // The filter whose NameFilter() is nameFilter, or none.
    const TRpExportFilter* ByNameFilter(const QString& nameFilter) const;
    // All name filters joined by ";;", as a Qt file dialog takes them.
    QString DialogFilter() const;
private:
    TRpExportFilters();
    std::vector<TRpExportFilter> filters_;
};

// The filters of the core, for callers and tests that want one directly.
void RpExportText(TRpPreparedReport& report, const QString& path);
void RpExportCsv(TRpPreparedReport& report, const QString& path);
void RpExportHtml(TRpPreparedReport& report, const QString& path);
void RpExportXlsx(TRpPreparedReport& report, const QString& path);

// The file a chosen name means under a filter: a file name without "." gets the
// filter's extension ("report" -> "report.qrp"); a dot in a folder's name does not count.
QString RpExportFileName(const QString& chosen, const TRpExportFilter& filter);

// A number mask of the report ("#,##0.00", "0.0 Kč") as a spreadsheet's number format.
QString RpSpreadsheetFormat(const QString& mask);

} // namespace orbela::report
