#pragma once
// The data transfer from an older installation, without windows: the firm
// list of the installation, its catalog, the transfer list and the exporter of
// the other program, and the loop that creates each chosen firm and imports it
// through its own import run.
//
// A firm's folder comes from the installation's own firm list. It is used
// (as the new firm's folder, a line of the transfer list, the name of the
// ".ini" file deleted from UTILS and the subfolder the tables are read from)
// only when it is one folder name; any other firm is skipped with a warning.

#include "admin/import/ImportDetect.h"
#include "admin/run/ImportRun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::data {
class TBrixCatalog;
}

namespace orbela::admin {

// A firm of the installation's list.
struct TImportFirm {
    QString Folder;
    QString Name;
};

// The folder of the other program's own firm and its name in the list.
QString OwnFirmFolder();   // "{DATA}"
QString OwnFirmName();     // "Vlastní firma"

// The installation's firms (kind 1: "DATAPRG/FIRMY.000", the folder Adresář +
// "." + Rok; kind 2: "FIRMY.000", the own firm first when its folder is
// there). False with the error's text when the list cannot be opened; true
// with no firms for an empty list.
bool ReadImportFirms(int kind, const QString& source, std::vector<TImportFirm>& firms, QString& error);

// The version of the installation: 5 or 6 (kind 1), 98 or 99 (kind 2).
int ImportVersion(int kind, const QString& source);

// Opens the installation's catalog ("S.CAT" or "rofaNN.cat") and the import
// catalog tables. False with the error's text; the catalog is not kept then.
bool OpenImportCatalogs(int kind, const QString& source, std::unique_ptr<data::TBrixCatalog>& catalog,
                        QString& error);

// The text of the transfer list: "DK=0", the source folder with a trailing
// separator, then the firms' folders, each line ended by CR LF, in code page
// 1250.
QByteArray RofaTransferListText(const QString& source, const QStringList& folders);
// "u98o2000" or "u99o2000" with the extension in UTILS.
QString RofaTransferFile(int version, const QString& extension);

// The exporter of the other program: runs with the source folder and the
// path of the ".rdb" file in UTILS and answers whether it ran to its end. It
// may show its own boxes.
using TRofaExporter = std::function<bool(const QString& source, const QString& rdbFile)>;
// The exporter in use; unassigned: the one the system ini configures.
TRofaExporter& RofaExporterHook();
// The configured exporter: the command of "RofaExporter" in the section
// "Import" of the system ini (the program and its arguments, "%1" standing
// for the ".rdb" file), run without a shell in the source folder and waited
// for. Nothing configured: an information box, and the transfer goes on
// with the data already in the folder.
bool RunConfiguredRofaExporter(const QString& source, const QString& rdbFile);

// Writes the transfer list, deletes each firm's ".ini" in UTILS and runs the
// exporter. False when the list cannot be written (its error box shown) or
// the exporter did not run to its end.
bool WriteRofaTransferList(int version, const QString& source, const QStringList& folders);

// The import log's name of a firm: "Průběh importu " + the name + "." +
// "txt" (no second dot), with "/", "\" and control characters made "_".
QString ImportLogName(const QString& firmName);

// What the transfer asks of its caller.
struct TTransferHooks {
    // Runs the import of one firm and waits for its end (the progress window).
    std::function<void(const TImportParams& params, quint8 modules)> RunImport;
    // The progress bar's step.
    std::function<void()> Step;
};

// The transfers of kinds 1 and 2 (firms in list order). Each firm is created
// and registered, made the current firm and imported in its own run, its log
// offered after it. The first firm created is opened at the end and the firm
// manager reloads its list. Answers whether a firm was created.
bool ImportOrbela5xFirms(const QString& source, const std::vector<TImportFirm>& firms, const TTransferHooks& hooks);
bool ImportRofaFirms(const QString& source, const std::vector<TImportFirm>& firms, const TTransferHooks& hooks);

// The wizard's finish: with at least one firm chosen, the current firm is
// closed, and only when none is open afterwards the kind's transfer runs.
// Answers the transfer's answer (false when it did not run).
bool RunImportTransfer(int kind, const QString& source, const std::vector<TImportFirm>& firms,
                       const TTransferHooks& hooks);

// The text of kind 0, which this program does not take over.
QString Orbela98NotSupportedText();

} // namespace orbela::admin
