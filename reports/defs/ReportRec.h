#pragma once
// One report: its definition file in the folder of its report group.
//
// The file name carries the report's identity:
//   prefix + kind letter + state letter + "@" + [flags + "@"] + title + ".txt"
// The two letters stand just before the first "@"; the flags lie between the
// first and the second "@"; the title is the rest (further "@" included).
//
// The template is "Predloha" in the subfolder "PredlohaDir" (default
// "Predlohy") of the group folder. Definitions lie in a shared folder anyone may
// edit, so each of the two must be one plain file name: a definition naming
// anything else ("../x.qr2", "a/b.qr2", "/etc/x", "..") has no usable template,
// and no file operation ever touches what it names.

#include "reports/defs/DefinitionFile.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::db {
class TDataSet;
class TDatabase;
class TTable;
}
namespace orbela::report {
class TRpDatasetResolver;
class TRpReport;
}

namespace orbela::reports {

// The parts of a definition's file name.
struct TReportFileName {
    QString Prefix;
    QString Letters;     // kind and state letter
    QString Flags;
    QString Title;
    QString Extension = QStringLiteral(".txt");   // as the file has it (".TXT" stays)
    bool operator==(const TReportFileName&) const = default;
};

TReportFileName ParseReportFileName(const QString& fileName);
// Flags and their "@" only when there are flags — or when the title holds an
// "@", which would otherwise read back as the end of the flags.
QString ComposeReportFileName(const TReportFileName& name);

// The definitions of a group folder: its files whose names end in ".txt" in any
// case, sorted by name.
QStringList DefinitionFileNames(const QString& folder);

// A one-component file name: valid, and not "." or "..".
bool IsPlainFileName(const QString& name);

// The error box of a failed rename of a definition, with the old path.
QString DefinitionUpdateErrorText(const QString& oldPath);
// The message for a template that cannot be opened.
QString TemplateOpenErrorText(const QString& path);

// The copies a report prints: "Kopii" of a definition is held within them, as
// the manager's copy count is.
constexpr int kMaxReportCopies = 999;
int BoundedCopies(int copies);

// The smaller form's height and width ("MensiA4Vyska", "MensiA4Sirka") in mm
// are held within 0 and this; the page itself bounds them once it is known.
constexpr int kMaxSmallFormMm = 1000;

// The print settings a definition gives.
struct TReportPrintSettings {
    QString PrinterName;
    int Copies = 1;
    QString MarkedRowsSource;   // "ZdrojOznacenychZaznamu": a table's component name
    int Range = 4;              // "RozsahTisku"
};

// Held by its group through a shared pointer, so that a preview can hold it
// weakly (a rescan of the group frees it).
class TReportRec : public std::enable_shared_from_this<TReportRec> {
public:
    // groupPath: the group's folder under ReportsDir ("GSeznamy", "Ucetni/Pokladna").
    TReportRec(QString groupPath, const QString& fileName);
    ~TReportRec();
    TReportRec(const TReportRec&) = delete;
    TReportRec& operator=(const TReportRec&) = delete;

    // --- the name ------------------------------------------------------------------------------
    void SetFileName(const QString& fileName);
    void ParseFileName(const QString& fileName);
    QString GetFileName() const;
    // ReportsDir + "/" + the group's path + "/".
    QString GetFolder() const;
    QString GetPath() const;
    const QString& GroupPath() const { return groupPath_; }
    QString GetLetters() const { return Letters; }
    QString GetTitle() const { return Title; }
    QChar KindLetter() const;
    QChar StateLetter() const;

    bool IsDefault() const;
    bool IsGlobal() const;
    // A firm is open (firmType is given) and the flags less "#" are empty or hold firmType.
    bool MatchesFirmType(bool firmOpen, const QString& firmType) const;
    bool IsModified() const;     // state R or X
    bool CanDelete() const;      // K, U or X
    bool CanRestore() const;     // R or X
    bool IsEnvelope() const;     // the group's folder is "Obalky"

    // --- the file ------------------------------------------------------------------------------
    // The definition as read (again after Reload).
    const TDefinitionFile& Definition() const;
    void Reload();
    // The reading fault ("Definiční soubor %s nelze přečíst: %s"); empty when read.
    QString LoadError() const { return Definition().Error(); }
    // [Popis] with its line breaks as blanks.
    QString Description() const;

    int GetType() const;
    // "Predloha" is not empty: the report has a template (else the automatic layout).
    bool UsesTemplate() const;
    // The template file; empty when there is none or its name is not a plain
    // file name. When the exact file is missing, a file (and subfolder) whose
    // name differs only in case is taken.
    QString GetTemplatePath() const;
    QString GetBackupPath() const;   // the template's path with ".qro"
    // The message when the template cannot be opened (bad name or missing
    // file); empty when it can be or the report has none.
    QString TemplateError() const;
    // Writes "Predloha" (a plain file name; false for any other).
    bool SetTemplateName(const QString& name);

    // currentPrinter: the program's current printer.
    TReportPrintSettings GetPrintSettings(const QString& currentPrinter) const;
    // What the manager writes when its selection leaves the report: only the
    // choices that differ from the stored ones. False with the reason in
    // *error when they cannot be written (the definition gone among others).
    bool WritePrintChoices(int copies, bool useDefaultPrinter, const QString& printer, QString* error = nullptr);

    // Puts "#" in front of the flags (on) or removes every "#" (off) and renames
    // the file; nothing when the flag is already so. A failed rename (another
    // file has the name) keeps the old name and shows the update error box.
    bool SetDefault(bool on);
    // Changes the state letter and renames the file, as SetDefault does.
    bool SetStateLetter(QChar state);

    QString Prefix;
    QString Letters;
    QString Flags;
    QString Title;
    QString Extension = QStringLiteral(".txt");

    // --- preparation (reports/prepare/ReportPrepare.cpp) ---------------------------------------
    // Turns the definition into open datasets and a template: the period and
    // range into conditions, the tables of its [Data*] sections found, its SQL
    // opened as work queries, the data routine of its type run, the automatic
    // layout made when it has no template, and the designer dialog set. Every
    // change it makes to a table (controls, filter) and every work dataset is
    // undone by Release, whatever the outcome; callers hold a TReportRelease.
    //   mode: 0 preview, 1 print, 2 design; range: 0 all, 1 the current record,
    //   2 the marked records, 3 by the table's filter; the period as typed;
    //   smallPosition 1..3; margins of the printer in mm.
    // Gives TemplatePath and OwnTemplate; false when a routine refused (nothing shown).
    bool Prepare(int mode, int range, const QString& periodStart, const QString& periodEnd, int smallPosition,
                 const QMarginsF& margins);
    void BeginPrepare();
    void Release();            // ReleaseTables, then FreeWorkDatasets; idempotent
    void ReleaseTables();      // filters restored, controls enabled again
    void FreeWorkDatasets();
    void SaveFilters();
    // Each saved table back to its filter and to the record it stood on.
    void RestoreFilters();
    // The report's filter on a table it reads through (its source or the
    // dataset it runs over). A table with a pending edit or insert is refused
    // with the message the other commands give (EDatabaseError), so that the
    // report never posts the edit nor asks about it.
    void FilterSource(db::TDataSet& dataset, const QString& filter);
    // For a grid transcript.
    void SetCaptionAndMargins(const QString& caption, const QMarginsF& margins);
    // The designer dialog's after-load hook.
    void AfterReportLoaded(report::TRpReport& report);
    // Display format, label and width of the used tables' fields of the same names.
    void ApplyFieldLooks(db::TDataSet& dataset);
    // A temporary template for the dataset; empty without one.
    QString BuildAutoLayout(db::TDataSet* dataset);
    // An open work dataset of this preparation (already in WorkDatasets) made
    // the report's dataset: shown by the auxiliary data source, moved to the
    // front of the work datasets, given the used tables' looks, its name offered.
    void AdoptWorkDataset(db::TDataSet& dataset);

    // --- the working state while the report is prepared and shown ------------------------------
    struct TUsedTable {
        QString Name;
        db::TTable* Table = nullptr;   // nullptr for a table of a window
        bool ControlsDisabled = false; // this preparation disabled them (and enables them again)
    };
    struct TSavedFilter {
        QString Name;
        db::TTable* Table = nullptr;
        QString Filter;
        bool Filtered = false;
        QByteArray Bookmark;   // the record it stood on (empty: none)
    };
    std::vector<std::unique_ptr<db::TDataSet>> WorkDatasets;
    std::vector<TUsedTable> UsedTables;
    std::vector<TSavedFilter> SavedFilters;
    QString Caption;
    bool MarginsFromTemplate = false;
    QMarginsF Margins{10, 10, 10, 10};   // left, top, right, bottom in mm
    bool SmallFormat = false;
    int SmallHeight = 0;
    int SmallWidth = 0;
    int SmallPosition = 1;
    std::function<void(report::TRpReport&)> AfterLoad;
    bool CurrentOnly = false;

    int Mode = 0;
    db::TDataSet* DataSet = nullptr;     // the report's dataset
    QStringList DataSetNames;            // offered to the template
    QString TemplatePath;
    bool OwnTemplate = false;            // the definition's own template (else the automatic layout)
    std::unique_ptr<report::TRpDatasetResolver> Resolver;
    // The process's work database of the work tables, and the automatic layout's file.
    std::unique_ptr<db::TDatabase> WorkDatabase;
    QString AutoTemplate;

private:
    bool Rename(const TReportFileName& to);
    TDefinitionFile& File() const;
    QString TemplateFolder(bool* valid) const;

    QString groupPath_;
    mutable std::unique_ptr<TDefinitionFile> file_;
};

} // namespace orbela::reports
