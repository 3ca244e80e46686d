/*
 * Decides which actions the selected report allows, carries them out on its files and keeps the
 * page settings of each printer. EditReport makes the backup of a template that RestoreReport
 * later copies back, and the state letter records the difference: S and K stand for an untouched
 * template, R and X for a changed one. CopyReport and DeleteReport change the disk first and the
 * group's list afterwards, which may free the record they were given. Callers should therefore not
 * use that record once either has succeeded.
 */
#include "reports/groups/ReportManager.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "reports/groups/ReportGroups.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/prepare/ReportTables.h"
#include "shell/startup/MainOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace orbela::reports {

namespace {

const QString kNastaveni = QStringLiteral("Nastaveni");
constexpr int kMaxFileNameBytes = 255;

// A key absent from the definition counts as 1, so a control is allowed unless the definition
// turns it off; a value other than 1 turns it off.
bool Mark(const TDefinitionFile& def, const char* key)
{
    return def.ReadInteger(kNastaveni, QLatin1String(key), 1) == 1;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The template a definition file of the folder names, as TReportRec finds it.
QString TemplateNamedBy(const QString& groupPath, const QString& fileName)
{
    const TReportRec other(groupPath, fileName);
    const QString path = other.GetTemplatePath();
    // Made absolute so that DeleteReport can compare two templates as plain text. An empty result
    // stands for no template and equals no real path.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

// A table that is not found leaves Exists false, which ManagerControls treats differently from a
// table found with no marks.
TMarkedSource MarkedSourceOf(const TReportRec& report)
{
    TMarkedSource s;
    if (lib::TFTable* t = FindTableComponent(report.Definition().ReadString(kNastaveni,
                                                                          QStringLiteral("ZdrojOznacenychZaznamu")))) {
        s.Exists = true;
        s.Marked = t->MarkedRows().Count();
    }
    return s;
}

// Works in layers: the definition's marks come first, then the source table and the chosen range
// can only take controls away. The printer page is filled before the check for a report, so it is
// usable with nothing selected.
TManagerControls ManagerControls(const TReportRec* report, const TMarkedSource& source, int range,
                                 const QString& currentPrinter)
{
    TManagerControls c;
    c.PrinterPage = !currentPrinter.isEmpty();
    c.Printer = currentPrinter;
    if (!report)
        return c;
    const TDefinitionFile& def = report->Definition();
    c.Nahled = Mark(def, "acNahled");
    c.Tisk = Mark(def, "acTisk");
    c.Upravit = Mark(def, "acUpravit");
    c.Obnovit = Mark(def, "acObnovit") && report->IsModified();
    c.Zkopirovat = Mark(def, "acZkopirovat");
    c.Smazat = Mark(def, "acSmazat") && report->CanDelete();
    c.Aktualni = Mark(def, "Aktualni");
    c.Oznacene = Mark(def, "Oznacene");
    c.PodleFiltru = Mark(def, "PodleFiltru");
    c.Vsechny = Mark(def, "Vsechny");
    c.Kopii = Mark(def, "fseKopii");
    c.DatumOd = Mark(def, "DatumOd");
    c.DatumDo = Mark(def, "DatumDo");
    c.Copies = BoundedCopies(def.ReadInteger(kNastaveni, QStringLiteral("Kopii"), 1));
    c.UseDefaultPrinter = def.ReadBool(kNastaveni, QStringLiteral("PouzitVychoziTiskarnu"), true);
    c.Printer = def.ReadString(kNastaveni, QStringLiteral("Tiskarna"), currentPrinter);
    // A printer name stored empty falls back to the current printer just as a missing one does.
    if (c.Printer.isEmpty())
        c.Printer = currentPrinter;
    c.PrinterChoice = !currentPrinter.isEmpty();

    if (source.Exists) {
        if (source.Marked == 0)
            c.Oznacene = false;
    } else {
        // With no source table there is no current row, no mark and no filter to print by, so only
        // the whole range can remain.
        c.Aktualni = c.Oznacene = c.PodleFiltru = false;
        const QString name = def.ReadString(kNastaveni, QStringLiteral("ZdrojOznacenychZaznamu")).trimmed();
        const QStringList tables = def.ReadString(QStringLiteral("Data"), QStringLiteral("Tabulky")).split(QLatin1Char(';'));
        // When the absent source is itself one of the report's tables, the whole range goes too.
        // Names are compared trimmed and without regard to case: source "a" with tables "b; A"
        // matches, so Vsechny turns false and preview, print and edit follow it.
        if (!name.isEmpty())
            for (const QString& t : tables)
                if (t.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    c.Vsechny = false;
        c.Nahled = c.Nahled && c.Vsechny;
        c.Tisk = c.Tisk && c.Vsechny;
        c.Upravit = c.Upravit && c.Vsechny;
    }
    // A value other than the three named ranges counts as all. With mrMarked and a table without
    // marks, Oznacene is false, so preview, print and edit go off while copy and delete keep their
    // state.
    const bool rangeEnabled = range == mrCurrent ? c.Aktualni
        : range == mrMarked                      ? c.Oznacene
        : range == mrFilter                      ? c.PodleFiltru
                                                 : c.Vsechny;
    if (!rangeEnabled)
        c.Nahled = c.Tisk = c.Upravit = false;
    c.Zakladni = true;
    c.ZakladniCaption = report->IsDefault() ? QStringLiteral("Zrušit označení sestavy jako základní")
                                            : QStringLiteral("Nastavit jako základní sestavu");
    c.Description = report->Description();
    // Marked records and the current one are picked directly, so the date limits are off whatever
    // the definition says.
    if (range == mrMarked || range == mrCurrent)
        c.DatumOd = c.DatumDo = false;
    return c;
}

// --- files ------------------------------------------------------------------------------------------

bool CopyKeepingTime(const QString& from, const QString& to, bool overwrite)
{
    // Opened first so that an unreadable source fails before anything is done at the target.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QDateTime time = QFileInfo(from).lastModified();
    if (!overwrite) {
        // QFile::copy refuses an existing target, so without overwrite a file already there stays
        // as it was.
        if (!QFile::copy(from, to))
            return false;
        QFile copy(to);
        // The time can be set only on an open file. ReadWrite keeps the content, whereas WriteOnly
        // would truncate the copy just made.
        return copy.open(QIODevice::ReadWrite) && copy.setFileTime(time, QFileDevice::FileModificationTime);
    }
    // A temporary file beside the target, renamed over it: the template is
    // never half written.
    const QString temp = QFileInfo(to).path() + QStringLiteral("/_") +
        QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // Flushed before the time is set, since data written later would give the file a fresh time
    // again.
    const bool written = out.write(bytes) == bytes.size() && out.flush() && out.setFileTime(time, QFileDevice::FileModificationTime);
    out.close();
    // std::rename is used because QFile::rename refuses an existing target. The temporary file
    // lies in the same folder, so the rename stays within one file system.
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void EditReport(TReportRec& report, const TReportRun& run, const std::function<bool()>& askEnvelope)
{
    // An envelope without a callback counts as refused.
    if (report.IsEnvelope() && !(askEnvelope && askEnvelope()))
        return;
    // Lives until the function returns, so it spans both the preparation and the designer, and it
    // ends on the early returns as well.
    TReportRelease release(report);
    bool prepared = false;
    {
        // The inner block ends the wait cursor before a message or the designer appears.
        sys::TWaitCursor busy;
        const shell::TPrinterSettings printer = shell::TMainOptions::ReadPrinterSettings(run.Printer);
        const QMargins& m = printer.Margins;
        report.BeginPrepare();
        prepared = report.Prepare(2, run.Range, run.PeriodStart, run.PeriodEnd, printer.MensiFormat,
                                  QMarginsF(m.left(), m.top(), m.right(), m.bottom()));
        if (ReportRunHooks().SetPreviewReport)
            ReportRunHooks().SetPreviewReport(report);
    }
    if (!prepared)
        return;
    // Empty for a report without a template: the designer still opens, but there is nothing to
    // back up or compare afterwards.
    const QString templatePath = report.UsesTemplate() ? report.GetTemplatePath() : QString();
    if (!templatePath.isEmpty()) {
        const QString backup = report.GetBackupPath();
        // Only a missing backup is made. Renewing it on each edit would replace the original with
        // an already changed template. A failure is reported, but the editing goes on.
        if (!QFileInfo::exists(backup) && !CopyKeepingTime(templatePath, backup, false))
            sys::ErrorBox(QString(), QStringLiteral("Chyba při zálohování souboru s předlohou sestavy\n%1\nOriginál "
                                                    "předlohy nebude možno po případných změnách obnovit.")
                                         .arg(Native(backup)));
    }
    ReportDesignerDialog1().Design(report.TemplatePath);
    if (templatePath.isEmpty())
        return;
    const QString backup = report.GetBackupPath();
    qint64 templateSize = 0, backupSize = 0;
    QDateTime templateTime, backupTime;
    // Both files are read again after the designer; if either cannot be read, the state letter
    // stays as it was.
    if (!sys::GetFileInfo(templatePath, templateSize, templateTime)) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při přístupu k souboru\n%1").arg(Native(templatePath)));
        return;
    }
    if (!sys::GetFileInfo(backup, backupSize, backupTime)) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při přístupu k souboru\n%1").arg(Native(backup)));
        return;
    }
    // Works because the backup carries the template's own time. A template saved at the same size
    // but a later time still counts as changed.
    if (templateSize == backupSize && templateTime == backupTime)
        return;
    const QChar state = report.StateLetter();
    // R and X already mean a changed template, so a further edit leaves them alone.
    if (state == QLatin1Char('S'))
        report.SetStateLetter(QLatin1Char('R'));
    else if (state == QLatin1Char('K'))
        report.SetStateLetter(QLatin1Char('X'));
}

bool RestoreReport(TReportRec& report)
{
    const QString templatePath = report.GetTemplatePath();
    if (templatePath.isEmpty())
        return false;
    const QString backup = report.GetBackupPath();
    // The template also takes over the backup's time, so the next comparison in EditReport finds
    // the two equal.
    if (!CopyKeepingTime(backup, templatePath, true)) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při obnovení předlohy sestavy \n%1\nze záložního souboru\n%2")
                                     .arg(Native(templatePath), Native(backup)));
        return false;
    }
    const QChar state = report.StateLetter();
    if (state == QLatin1Char('R'))
        return report.SetStateLetter(QLatin1Char('S'));
    if (state == QLatin1Char('X'))
        return report.SetStateLetter(QLatin1Char('K'));
    // In the other states there is no letter to turn back, and the template has been restored.
    return true;
}

QString CopyTitleError(const TReportRec& report, const QString& prefix, const QString& flags, const QString& title)
{
    // Composes the same name CopyReport will use, so the check covers the whole file name and not
    // just the title. The limit counts UTF-8 bytes: "Účet" has four letters but takes six. A name
    // of exactly 255 bytes passes.
    const QString fileName = ComposeReportFileName(
        {prefix, QString(report.KindLetter()) + QLatin1Char('K'), flags, title, report.Extension});
    if (!IsPlainFileName(title) || fileName.toUtf8().size() > kMaxFileNameBytes)
        return QStringLiteral("Název sestavy nelze použít: %1").arg(title);
    return QString();
}

TReportRec* CopyReport(TReportGroup& group, TReportRec& report, const std::function<bool(QString& title)>& askTitle)
{
    const TCopyNames names = group.MakeCopyNames(report.Prefix, report.Flags, report.Title);
    QString title = names.Title;
    // Asks until the title can be used or the user cancels. The title is not reset between rounds,
    // so the user goes on from the refused text.
    for (;;) {
        if (!askTitle || !askTitle(title))
            return nullptr;
        const QString error = CopyTitleError(report, names.Prefix, names.Flags, title);
        if (error.isEmpty())
            break;
        sys::ErrorBox(QString(), error);
    }
    // The state letter K marks the new file as a copy, whatever the state of the source.
    const QString fileName = ComposeReportFileName(
        {names.Prefix, QString(report.KindLetter()) + QLatin1Char('K'), names.Flags, title, report.Extension});
    const QString path = report.GetFolder() + fileName;
    // An existing file is not overwritten; the copy ends here with the group unchanged.
    if (!QFile::copy(report.GetPath(), path)) {
        sys::ErrorBox(QString(), QStringLiteral("Soubor již existuje\n%1\nVyberte jiný název pro pojmenování kopie.")
                                     .arg(fileName));
        return nullptr;
    }
    // Read before the Rescan, which drops the group's records and may free report. Nothing below
    // may touch report any more.
    const QString templatePath = report.GetTemplatePath();
    group.Rescan();
    TReportRec* copy = group.FindReport(fileName);
    if (copy && !templatePath.isEmpty() && QFileInfo(templatePath).isFile()) {
        // The copy gets a template of its own under a free name, so editing it leaves the source's
        // template alone. If this fails, the copy goes on naming the source's template, a case
        // DeleteReport allows for.
        const QString target = sys::UniqueFileName(templatePath);
        if (QFile::copy(templatePath, target))
            copy->SetTemplateName(QFileInfo(target).fileName());
        else
            sys::ErrorBox(QString(), QStringLiteral("Soubor již existuje\n%1\nVyberte jiný název pro pojmenování kopie.")
                                         .arg(QFileInfo(target).fileName()));
    }
    return copy;
}

bool DeleteReport(TReportGroup& group, TReportRec& report)
{
    if (!report.CanDelete())
        return false;
    // The second button, No, is preselected, so a hasty Enter does not delete.
    if (sys::QuestionBox(QString(), QStringLiteral("Opravdu chcete smazat sestavu \n%1?").arg(report.Title),
                         ui::MB_YESNO | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return false;
    const QString templatePath = report.GetTemplatePath();
    const QString fileName = report.GetFileName();
    // The definition goes first: if it cannot be removed, the record stays in the group and the
    // template is untouched.
    if (!QFile::remove(report.GetPath())) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při pokusu smazat sestavu \n%1").arg(report.Title));
        return false;
    }
    // Taken before RemoveReport, which may free report; the steps after it use only these copies.
    const QString groupPath = report.GroupPath();
    const QString folder = report.GetFolder();
    group.RemoveReport(&report);
    if (templatePath.isEmpty() || !QFileInfo(templatePath).isFile())
        return true;
    // A copy whose template was not copied, or a user's report, names the
    // template of another report: that one stays.
    const QString absolute = QFileInfo(templatePath).absoluteFilePath();
    for (const QString& other : DefinitionFileNames(folder))
        if (other != fileName && TemplateNamedBy(groupPath, other) == absolute)
            return true;
    // A template that cannot be removed is reported, but the result stays true because the report
    // itself is gone.
    if (!QFile::remove(templatePath))
        sys::ErrorBox(QString(), QStringLiteral("Chyba při pokusu smazat sestavu \n%1").arg(Native(templatePath)));
    return true;
}

void ToggleDefaultReport(TReportGroup& group, TReportRec& report)
{
    TReportRec* current = group.DefaultReport;
    if (current == &report) {
        // The pointer follows the flag only when SetDefault succeeded, so the group does not
        // forget a report that is still flagged.
        if (report.SetDefault(false))
            group.DefaultReport = nullptr;
        return;
    }
    // Every other "#" of the group goes, so that exactly one stays.
    for (const auto& r : group.Reports)
        if (r.get() != &report && r->IsDefault() && !r->SetDefault(false))
            return;
    // The former default has lost its flag by now, so on failure the group is left with no default
    // instead of the old one.
    if (report.SetDefault(true))
        group.DefaultReport = &report;
    else
        group.DefaultReport = nullptr;
}

// --- the printer ------------------------------------------------------------------------------------

TPrinterPage ReadPrinterPage(const QString& printer, bool driverCopies)
{
    // Each printer has its own section. Missing margins and a missing MensiFormat give the same
    // values as a fresh TPrinterPage, while UmiKopie falls back to what the caller passes for the
    // driver.
    const ini::TIniFile ini(data::SystemIniFile());
    const QString s = QStringLiteral("Tiskarna ") + printer;
    TPrinterPage p;
    p.Top = ini.ReadInteger(s, QStringLiteral("Top"), 10);
    p.Left = ini.ReadInteger(s, QStringLiteral("Left"), 10);
    p.Right = ini.ReadInteger(s, QStringLiteral("Right"), 10);
    p.Bottom = ini.ReadInteger(s, QStringLiteral("Bottom"), 10);
    p.UmiKopie = ini.ReadBool(s, QStringLiteral("UmiKopie"), driverCopies);
    p.MensiFormat = ini.ReadInteger(s, QStringLiteral("MensiFormat"), 2);
    return p;
}

bool WritePrinterPage(const QString& printer, const TPrinterPage& page)
{
    ini::TIniFile ini(data::SystemIniFile());
    const QString s = QStringLiteral("Tiskarna ") + printer;
    ini.WriteInteger(s, QStringLiteral("Top"), page.Top);
    ini.WriteInteger(s, QStringLiteral("Left"), page.Left);
    ini.WriteInteger(s, QStringLiteral("Right"), page.Right);
    ini.WriteInteger(s, QStringLiteral("Bottom"), page.Bottom);
    ini.WriteBool(s, QStringLiteral("UmiKopie"), page.UmiKopie);
    // Kept within 0 to 127 on writing: 200 is stored as 127 and -5 as 0.
    ini.WriteInteger(s, QStringLiteral("MensiFormat"), std::clamp(page.MensiFormat, 0, 127));
    // The result of UpdateFile is the only sign of failure the caller gets.
    return ini.UpdateFile();
}

} // namespace orbela::reports
