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
class TTable;
}
namespace orbela::report {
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

// The print settings a definition gives.
struct TReportPrintSettings {
    QString PrinterName;
    int Copies = 1;
    QString MarkedRowsSource;   // "ZdrojOznacenychZaznamu": a table's component name
    int Range = 4;              // "RozsahTisku"
};

class TReportRec {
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
    // What the manager writes when its selection leaves the report.
    bool WritePrintChoices(int copies, bool useDefaultPrinter, const QString& printer);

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

    // --- the working state while the report is prepared and shown ------------------------------
    struct TUsedTable {
        QString Name;
        db::TTable* Table = nullptr;   // nullptr for a table of a window
    };
    struct TSavedFilter {
        QString Filter;
        bool Filtered = false;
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

private:
    bool Rename(const TReportFileName& to);
    TDefinitionFile& File() const;
    QString TemplateFolder(bool* valid) const;

    QString groupPath_;
    mutable std::unique_ptr<TDefinitionFile> file_;
};

} // namespace orbela::reports
