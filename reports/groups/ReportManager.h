#pragma once
// The report manager's rules, apart from its window: which of its controls a
// selection enables, and its actions on the files of a report (edit in the
// designer, restore the template, copy, delete, the default flag) and on the
// printer settings.
//
// Templates and their ".qro" backups are compared by size and last-write
// time, so every copy between the two keeps the source's modification time: a
// fresh time would count as an edit.

#include "reports/groups/DefaultReport.h"

#include <QString>

#include <functional>

namespace orbela::reports {

class TReportGroup;
class TReportRec;

// The table that supplies a report's marks and ranges, as it is now.
struct TMarkedSource {
    bool Exists = false;
    int Marked = 0;
};
TMarkedSource MarkedSourceOf(const TReportRec& report);

// The range radios, as GetRange numbers them.
enum TManagerRange { mrAll = 0, mrCurrent = 1, mrMarked = 2, mrFilter = 3 };

// Each control of the manager as the selection leaves it.
struct TManagerControls {
    bool Nahled = false, Tisk = false, Upravit = false, Obnovit = false, Zkopirovat = false, Smazat = false;
    bool Zakladni = false;
    QString ZakladniCaption = QStringLiteral("Nastavit jako základní sestavu");
    bool Aktualni = false, Oznacene = false, PodleFiltru = false, Vsechny = false;
    bool Kopii = false;
    bool DatumOd = true, DatumDo = true;
    bool PrinterChoice = false;   // the report's printer radios and list
    bool PrinterPage = false;     // the program's printer page
    // The report's print settings (a report is selected).
    int Copies = 1;
    bool UseDefaultPrinter = true;
    QString Printer;
    QString Description;
};

// report: the selected report (nullptr for a group or nothing); range: the
// selected range radio; currentPrinter: the program's printer (empty: none).
TManagerControls ManagerControls(const TReportRec* report, const TMarkedSource& source, int range,
                                 const QString& currentPrinter);

// --- actions on the files ----------------------------------------------------------------------

// Edits the report's template in the designer: for an envelope only when
// askEnvelope answers true ("&Upravit"). A missing backup is made first; a
// template the designer changed turns S into R and K into X.
void EditReport(TReportRec& report, const TReportRun& run, const std::function<bool()>& askEnvelope);
// Copies the backup over the template (R becomes S, X becomes K).
bool RestoreReport(TReportRec& report);
// Copies the report into its group under the name the user confirms
// (askTitle edits the proposed title; false cancels). The copy, or nullptr.
TReportRec* CopyReport(TReportGroup& group, TReportRec& report, const std::function<bool(QString& title)>& askTitle);
// Asks, then deletes the definition and its template, unless another
// definition of the folder names the same template. True when deleted (the
// record is gone then).
bool DeleteReport(TReportGroup& group, TReportRec& report);
// Makes the report the group's only default, or takes the flag off when it is it.
void ToggleDefaultReport(TReportGroup& group, TReportRec& report);

// A title refused for a copy, with the reason; empty when it can be used.
QString CopyTitleError(const TReportRec& report, const QString& prefix, const QString& flags, const QString& title);

// Copies from over to (replacing it through a temporary file in to's folder)
// with from's modification time.
bool CopyKeepingTime(const QString& from, const QString& to, bool overwrite);

// --- the program's printer ------------------------------------------------------------------

// The settings of a printer as the manager's printer page edits them.
struct TPrinterPage {
    int Top = 10, Left = 10, Right = 10, Bottom = 10;
    bool UmiKopie = true;
    int MensiFormat = 2;   // 1 top right, 2 middle right, 3 bottom left
};
// Section "Tiskarna " + name of the system ini; driverCopies is the default of "UmiKopie".
TPrinterPage ReadPrinterPage(const QString& printer, bool driverCopies);
bool WritePrinterPage(const QString& printer, const TPrinterPage& page);

} // namespace orbela::reports
