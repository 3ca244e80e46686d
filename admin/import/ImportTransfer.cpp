/*
 * Reads the firm list of an older installation, creates a new firm for each chosen entry and runs
 * the supplied import on it. RunImportTransfer filters the firms, closes the open firm and hands
 * over to the routine of the kind, which creates, selects and imports one firm after another and
 * finally opens the first one created. For ROFA, a list of folders is written and an exporter run
 * before that loop. The import itself and the progress steps come from the caller's hooks. The
 * import log is shared state, so each firm's log is cleared before the next firm starts.
 */
#include "admin/import/ImportTransfer.h"

#include "admin/import/ImportDetect.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/import/BrixPaths.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysUtils.h"
#include "platform/error/ErrorText.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "shell/forms/Openers.h"
#include "shell/startup/ProgramData.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace orbela::admin {

QString OwnFirmFolder() { return QStringLiteral("{DATA}"); }
QString OwnFirmName() { return QStringLiteral("Vlastní firma"); }

QString Orbela98NotSupportedText()
{
    return QStringLiteral("Převod dat z programu Orbela 98 - daňová kancelář v1.0.1 tato verze programu neumí.");
}

namespace {

QString CannotOpen(const QString& path) { return QStringLiteral("Nelze otevřít %1.").arg(path); }

} // namespace

bool ReadImportFirms(int kind, const QString& source, std::vector<TImportFirm>& firms, QString& error)
{
    firms.clear();
    error.clear();
    if (kind == kImportOrbela5x) {
        const QString dataPrg = data::JoinIgnoringCase(source, {QStringLiteral("DATAPRG")});
        data::TOrbelaFirmy list(dataPrg);
        list.Open();
        if (!list.Active()) {
            error = CannotOpen(list.FileName());
            return false;
        }
        // The folder is built from two fields joined by a dot: "ABC" and "98" give "ABC.98", which
        // is later looked up as the firm's folder in the installation.
        for (list.First(); !list.Eof(); list.Next())
            firms.push_back({list.Adresar->AsTrimmedString() + QLatin1Char('.') + list.Rok->AsTrimmedString(),
                             list.Nazev->AsTrimmedString()});
        return true;
    }
    if (kind == kImportRofa) {
        data::TRofaFirmy list(source, false);
        list.Open();
        if (!list.Active()) {
            error = CannotOpen(list.FileName());
            return false;
        }
        // The installation's own firm goes ahead of the listed ones, and only when its folder
        // exists. The folder name is taken as it is spelled on the disk.
        const QString own = data::FindIgnoringCase(source, OwnFirmFolder());
        if (!own.isEmpty() && QFileInfo(own).isDir())
            firms.push_back({QFileInfo(own).fileName(), OwnFirmName()});
        for (list.First(); !list.Eof(); list.Next())
            firms.push_back({list.Dir->AsTrimmedString(), list.Firma->AsTrimmedString()});
        return true;
    }
    // An unsupported kind fails with an empty error text, unlike a list that cannot be opened.
    return false;
}

// A two-way choice that presumes a source already detected as this kind: a folder that is neither
// version still gives 6 or 99.
int ImportVersion(int kind, const QString& source)
{
    if (kind == kImportOrbela5x)
        return IsOrbela5Dir(source) ? 5 : 6;
    return IsRofa98Dir(source) ? 98 : 99;
}

bool OpenImportCatalogs(int kind, const QString& source, std::unique_ptr<data::TBrixCatalog>& catalog,
                        QString& error)
{
    // The caller's pointer is emptied first and filled only when everything is open, so after a
    // false answer it holds null and never a half-opened catalog.
    catalog.reset();
    std::unique_ptr<data::TBrixCatalog> opened;
    // Any kind other than kImportOrbela5x is opened as ROFA, so the caller must pass one of the
    // two supported kinds.
    if (kind == kImportOrbela5x)
        opened = std::make_unique<data::TOrbela5xCatalog>(source);
    else
        opened = std::make_unique<data::TRofaCatalog>(source, ImportVersion(kind, source));
    opened->Open();
    if (!opened->Active()) {
        error = CannotOpen(opened->FileName());
        return false;
    }
    if (!data::dmG || !data::dmG->OpenImportCatalog()) {
        error = QStringLiteral("Nelze otevřít tabulky s popisem struktur.");
        return false;
    }
    catalog = std::move(opened);
    return true;
}

QByteArray RofaTransferListText(const QString& source, const QStringList& folders)
{
    // Without short names here, the folder stands as it is.
    QStringList lines{QStringLiteral("DK=0"), WithSlash(source)};
    lines << folders;
    QByteArray out;
    // Every line ends with CR LF, the last one too. For "/mnt/rofa" and the folders A and B the
    // text has four lines: "DK=0", "/mnt/rofa/", "A" and "B".
    for (const QString& line : lines)
        out += text::FromUnicode(line, 1250) + "\r\n";
    return out;
}

QString RofaTransferFile(int version, const QString& extension)
{
    // Version 98 with ".txt" gives "u98o2000.txt"; any other version gives "u99o2000.txt". The
    // list and the ".rdb" file differ only in extension.
    return WithSlash(data::UtilsDir()) + QStringLiteral("u%1o2000%2").arg(version == 98 ? 98 : 99).arg(extension);
}

TRofaExporter& RofaExporterHook()
{
    // One object for the whole program, returned by reference: assigning to it replaces the
    // exporter for later transfers. While it is empty, the configured command is used.
    static TRofaExporter hook;
    return hook;
}

bool RunConfiguredRofaExporter(const QString& source, const QString& rdbFile)
{
    const QString command =
        ini::TIniFile(data::SystemIniFile()).ReadString(QStringLiteral("Import"), QStringLiteral("RofaExporter")).trimmed();
    // Splits as a command line does: a program path or argument containing spaces has to stand in
    // double quotes in the setting.
    QStringList arguments = QProcess::splitCommand(command);
    // No configured command is not a failure: the user is told, and true lets the transfer go on
    // with the data already there.
    if (arguments.isEmpty()) {
        sys::InfoBox(QString(), QStringLiteral("Převodní program systému ROFA není k dispozici; převedou se data, "
                                               "která jsou ve složce %1.")
                                    .arg(source));
        return true;
    }
    const QString program = arguments.takeFirst();
    // Each argument is one argument of the process: the path replaces "%1"
    // inside it and is never split or read by a shell.
    for (QString& a : arguments)
        a.replace(QLatin1String("%1"), rdbFile);
    const sys::TProcessResult r = sys::RunProcess(program, arguments, -1, source);
    if (!r.started) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba v provedení programu %1")
                                     .arg(QStringList(QStringList{program} + arguments).join(QLatin1Char(' '))));
        return false;
    }
    // A program that started but did not finish gets no box here; the false answer leads to the
    // warning in ImportRofaFirms.
    return r.finished;
}

bool WriteRofaTransferList(int version, const QString& source, const QStringList& folders)
{
    const QString listFile = RofaTransferFile(version, QStringLiteral(".txt"));
    // The text goes to a temporary file and replaces the list only on commit, so a failed write
    // leaves an earlier list whole.
    QSaveFile file(listFile);
    const QByteArray text = RofaTransferListText(source, folders);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při zápisu do %1: %2.").arg(listFile, error::FileFault(file)));
        return false;
    }
    for (const QString& folder : folders) {
        // Only a firm whose folder is one folder name comes here; the file is
        // found in UTILS and never outside it.
        const QString ini = data::FindIgnoringCase(data::UtilsDir(), folder + QStringLiteral(".ini"));
        // Removed before the exporter runs, so a firm's ".ini" found here afterwards cannot be
        // left over from an earlier transfer.
        if (!ini.isEmpty() && QFileInfo(ini).isFile())
            QFile::remove(ini);
    }
    const QString rdb = RofaTransferFile(version, QStringLiteral(".rdb"));
    const TRofaExporter& hook = RofaExporterHook();
    // An installed hook takes precedence over the configured command; both get the same source and
    // ".rdb" path.
    return hook ? hook(source, rdb) : RunConfiguredRofaExporter(source, rdb);
}

QString ImportLogName(const QString& firmName)
{
    QString name = firmName;
    // Separators would make the name point into another folder, so they become "_", as control
    // characters do. "A/B s.r.o." gives "A_B s.r.o.txt" at the end of the log name: its own last
    // dot serves the extension, while "Alfa" gets one added.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    return QStringLiteral("Průběh importu %1txt").arg(name);
}

namespace {

// The firms whose folder is one folder name; a warning for each other one.
std::vector<TImportFirm> TransferableFirms(const std::vector<TImportFirm>& firms)
{
    std::vector<TImportFirm> out;
    for (const TImportFirm& f : firms) {
        if (data::IsFirmFolderName(f.Folder))
            out.push_back(f);
        else
            sys::WarningBox(QString(), QStringLiteral("Firmu %1 nelze převést: název složky %2 není platný.")
                                           .arg(f.Name, f.Folder));
    }
    return out;
}

QString NameOf(const TImportFirm& f) { return f.Name.isEmpty() ? f.Folder : f.Name; }

// The firm's import with its log, offered afterwards.
void RunLogged(const QString& firm, const TImportParams& params, quint8 modules, const TTransferHooks& hooks)
{
    // The file of an earlier import of the same firm name is removed, so the log offered below
    // belongs to this run.
    if (data::StartImportLog(ImportLogName(firm)))
        QFile::remove(data::ImportLogFile());
    try {
        hooks.RunImport(params, modules);
    } catch (...) {
        // Cleared on failure as well, otherwise later messages would still go to this firm's log;
        // the exception then goes on to the caller.
        data::ClearImportLog();
        throw;
    }
    // The path is read before the log is cleared, because it comes from the state that the
    // clearing ends.
    const QString log = data::ImportLogFile();
    data::ClearImportLog();
    // The conditions run from left to right, so the question is asked only when the import really
    // left a file.
    if (!log.isEmpty() && QFileInfo(log).isFile()
        && sys::QuestionBox(QString(), QStringLiteral("Záznam o průběhu importu dat firmy je uložen v souboru\n%1\n"
                                                      "Chcete jej zobrazit?")
                                           .arg(log))
               == ui::IDYES)
        ui::OpenUrl(QUrl::fromLocalFile(log));
}

void Step(const TTransferHooks& hooks)
{
    // This hook may be left unset. RunImport is called without such a test, so the caller has to
    // supply it.
    if (hooks.Step)
        hooks.Step();
}

// After the loop: the first firm created is opened, the firm manager reloads.
bool FinishTransfer(const QString& first)
{
    if (!first.isEmpty())
        shell::OpenFirma(first, false);
    shell::RefreshFirmList();
    // The answer says that a firm was created, not that its data came over: the name is noted
    // before the import of that firm runs.
    return !first.isEmpty();
}

// The registered name of the firm NewFirma created from the list's entry.
QString CreatedName(const TImportFirm& f)
{
    // Has to give the name under which the firm was registered, since the firm is selected and
    // opened by it. A name made only of blanks passes NameOf but trims to nothing, hence the
    // second fallback to the folder.
    const QString name = NameOf(f).trimmed();
    return name.isEmpty() ? f.Folder : name;
}

// The server path of a firm of an older DOS version: "CestaNaServer" of its
// "GPAR", placed into the installation (empty stays empty). False with its
// error box shown when it cannot be read.
bool ReadOrbela5xServerPath(const QString& source, int version, const QString& firmSource, QString& serverPath)
{
    serverPath.clear();
    // Declared before the table, so the catalog outlives the table opened through it.
    data::TOrbela5xCatalog catalog(source);
    catalog.Open();
    std::unique_ptr<data::TBrixData> gpar =
        data::dmG ? data::dmG->OpenOrbela5xTable(catalog, version, QStringLiteral("GPAR"), QString(), firmSource, QString())
                  : nullptr;
    // With no table object to ask, the message names the path where "GPAR" was expected.
    if (!gpar || !gpar->Active()) {
        sys::ErrorBox(QString(), CannotOpen(gpar ? gpar->FileName() : WithSlash(firmSource) + QStringLiteral("GPAR")));
        return false;
    }
    data::TBrixField* field = gpar->Fields().FindField(QStringLiteral("CestaNaServer"));
    if (!field) {
        sys::ErrorBox(QString(), QStringLiteral("Nenalezeny definice údajů tabulky GPar."));
        return false;
    }
    // Only the first record counts. An empty table or an empty value is a success with an empty
    // path, and the caller then uses the installation's own folder.
    gpar->First();
    const QString path = gpar->Eof() ? QString() : field->AsTrimmedString();
    if (!path.isEmpty())
        serverPath = WithSlash(data::MapDosFolder(source, path));
    return true;
}

} // namespace

bool ImportOrbela5xFirms(const QString& source, const std::vector<TImportFirm>& firms, const TTransferHooks& hooks)
{
    const int version = ImportVersion(kImportOrbela5x, source);
    // A list from RunImportTransfer has been filtered already and passes unchanged, without second
    // warnings; the filter here holds the rule for direct calls.
    const std::vector<TImportFirm> chosen = TransferableFirms(firms);
    Step(hooks);
    QString first;
    for (const TImportFirm& f : chosen) {
        // A firm that could not be created is skipped, and the others still get their turn.
        if (!data::dmG || !data::dmG->NewFirma(NameOf(f), data::DataDir(), f.Folder, QStringLiteral("P")))
            continue;
        const QString name = CreatedName(f);
        // The new firm is made the current one before its import runs.
        shell::SetFirma(name);
        if (first.isEmpty())
            first = name;
        const QString firmSource = WithSlash(data::JoinIgnoringCase(source, {f.Folder}));
        QString serverPath;
        // Only this firm's data is given up: the firm just created stays, and the loop goes on to
        // the next.
        if (!ReadOrbela5xServerPath(source, version, firmSource, serverPath)) {
            sys::ErrorBox(QString(), QStringLiteral("Chyba při importu dat firmy %1.\nData nebyla převedena.").arg(name));
            continue;
        }
        // Without a server path both folders are the same: source "/mnt/o" and folder "ABC.98"
        // give "/mnt/o/ABC.98/" twice. With the server path "/mnt/o/SRV/" this one becomes
        // "/mnt/o/SRV/ABC.98/".
        const QString serverFirm =
            WithSlash(data::JoinIgnoringCase(serverPath.isEmpty() ? source : serverPath, {f.Folder}));
        // The modules are passed as a bit mask, one bit for each module to import; here it is a
        // single one.
        RunLogged(name, {'S', source, version, source, firmSource, serverFirm, 1}, 1 << kModuleL, hooks);
    }
    return FinishTransfer(first);
}

bool ImportRofaFirms(const QString& source, const std::vector<TImportFirm>& firms, const TTransferHooks& hooks)
{
    const int version = ImportVersion(kImportRofa, source);
    const std::vector<TImportFirm> chosen = TransferableFirms(firms);
    QStringList folders;
    for (const TImportFirm& f : chosen)
        folders << f.Folder;
    // A failed export only warns, and the import goes on with the data found in the source.
    if (!WriteRofaTransferList(version, source, folders))
        sys::WarningBox(QString(), QStringLiteral("Chyba při exportu dat z ROFA\n%1").arg(source));
    // One step for the export and one after each firm, created or not: three firms give four
    // steps.
    Step(hooks);
    QString adr01;
    {
        // The inner block ends the catalog's life before the first firm is created; only the
        // folder it names is kept.
        data::TRofaCatalog catalog(source, version);
        catalog.Open();
        if (catalog.Active())
            adr01 = catalog.Adr01Folder();
    }
    // A catalog that did not open, or names no folder, leaves the installation's own folder in its
    // place.
    adr01 = WithSlash(adr01.isEmpty() ? source : data::MapDosFolder(source, adr01));
    QString first;
    for (const TImportFirm& f : chosen) {
        QString reason;
        if (data::dmG && data::dmG->NewFirma(NameOf(f), data::DataDir(), f.Folder, QStringLiteral("J"), &reason)) {
            const QString name = CreatedName(f);
            shell::SetFirma(name);
            if (first.isEmpty())
                first = name;
            // Unlike the DOS import, the firm is passed by its bare folder name, next to one
            // folder shared by all the firms, and two module bits are set.
            RunLogged(name, {'U', source, version, source, adr01, f.Folder, 1}, (1 << kModuleL) | (1 << kModuleUC),
                      hooks);
        } else {
            // The reason stays empty when there was no data module to ask, and the message then
            // ends after its first line.
            sys::WarningBox(QString(), QStringLiteral("Firmu %1 nelze vytvořit.\n%2").arg(f.Folder, reason));
        }
        Step(hooks);
    }
    return FinishTransfer(first);
}

bool RunImportTransfer(int kind, const QString& source, const std::vector<TImportFirm>& firms,
                       const TTransferHooks& hooks)
{
    // The firms that cannot be transferred are refused before the open firm
    // closes: an import that will not run leaves its windows as they are.
    const std::vector<TImportFirm> chosen = TransferableFirms(firms);
    if (chosen.empty())
        return false;
    // An import that makes no firm opens the firm it closed again.
    shell::TFirmClosedForRoad closed;
    // A refused closing ends the transfer before any firm is created.
    if (!closed.Close())
        return false;
    bool made = false;
    if (kind == kImportOrbela5x)
        made = ImportOrbela5xFirms(source, chosen, hooks);
    else if (kind == kImportRofa)
        made = ImportRofaFirms(source, chosen, hooks);
    // FinishTransfer has opened the first new firm by now, so the one closed above must not be
    // opened again over it.
    if (made)
        closed.Keep();
    return made;
}

} // namespace orbela::admin
