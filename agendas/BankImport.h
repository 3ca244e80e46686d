#pragma once
// The import of the statement files a bank delivers into the bank statements
// of a series: one file the user chooses, or every file of a folder that
// matches the mask set for the series' bank account.
//
// A file is imported whole or not at all. It is read and checked first
// (agendas/AboStatement.h); then one transaction holds the statement's header
// and its items, appended with both tables' dataset handlers detached (their
// field handlers kept), and the statement's one save through its rules, which
// takes its sums from its stored items, moves the series' totals and raises
// the series' next number. Nothing inside the transaction shows a box: a
// question a rule would ask rolls the import back and its text is the
// failure's. The tables' positions, handlers and confirmations come back on
// every way out.
//
// The items come without a kind, unposted ("Uctovano" "N") and paying no
// document: the file names none. The user completes each item in the window,
// and its save through the item rules posts it.

#include <QString>
#include <QStringList>

#include <functional>

namespace orbela::agendas {

struct TBankImportResult {
    bool Ok = false;      // imported, or skipped as existing when that is no failure
    bool Skipped = false; // the statement existed: nothing written
    QString Error;        // why not
    QString Doklad;       // the statement's designation (also of an existing one)
};

// Imports one statement file into the series rada (never empty). An existing
// statement is a failure when reportExisting, else a silent skip.
TBankImportResult ImportVypis(const QString& path, const QString& rada, bool reportExisting);
// The same for bytes already read (fileName names the file in the texts and
// in the statement's note).
TBankImportResult ImportVypisBytes(const QByteArray& bytes, const QString& fileName, const QString& rada,
                                   bool reportExisting);

// Whether the statement path of a bank account names a mask ("*" or "?").
bool IsVypisMask(const QString& path);
// The files a mask path names: the regular files of its folder (never its
// subfolders, pipes or devices) whose name matches the mask, case ignored, in
// name order, each with its full path.
QStringList VypisyByMask(const QString& path);

// The statement path ("CestaKVypisu") of the firm's bank account of the
// series, read by key; empty when there is none.
QString CestaKVypisu(const QString& rada);

// The choice of files of the bank window's import: the series chosen in the
// window (empty for the root), the boxes' context, the folder remembered for
// the open dialog (updated after the dialog), and the dialog itself (its
// starting folder in, the chosen file out; empty when cancelled).
struct TImportVypisy {
    QString Rada;
    QString Caption;
    QString ImportDir;
    std::function<QString(const QString& folder)> OpenFile;
};
// Runs the choice and the imports, telling the user through the message
// service; true when at least one statement was imported.
bool ImportVypisy(TImportVypisy& choice);

// The texts of the choice.
QString ImportRootRefusedText();
QString ImportDoneText();

} // namespace orbela::agendas
