/*
 * Splits a definition's file name into parts and joins them again, and reads and writes the
 * definition's settings through TReportRec. GetPath builds the path from the group folder and the
 * name parts; File() opens the definition there on first use and keeps it until Reload,
 * SetFileName or a rename drops it. Changes of state and default are file renames, and Rename
 * alters the parts only once the disk has followed. Template paths come from names inside the
 * definition and are given out only when both names pass IsPlainFileName.
 */
#include "reports/defs/ReportRec.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/report/RpDataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orbela::reports {

namespace {

const QString kNastaveni = QStringLiteral("Nastaveni");

// The entry of folder whose name equals name ignoring case; empty when none.
QString FindIgnoringCase(const QString& folder, const QString& name, QDir::Filters kind)
{
    // Hidden and system entries are listed too, as a plain listing would leave them out. When
    // several names differ only in case, the first one listed is taken.
    const QStringList entries = QDir(folder).entryList(kind | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return QString();
}

} // namespace

TReportFileName ParseReportFileName(const QString& fileName)
{
    TReportFileName n;
    QString base = fileName;
    if (base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        n.Extension = base.right(4);
        base.chop(4);
    }
    const qsizetype at = base.indexOf(QLatin1Char('@'));
    // A name without "@" yields only its extension; the other parts stay empty.
    if (at < 0)
        return n;
    const qsizetype letters = std::max<qsizetype>(0, at - 2);
    n.Prefix = base.left(letters);
    n.Letters = base.mid(letters, at - letters);
    const qsizetype second = base.indexOf(QLatin1Char('@'), at + 1);
    if (second < 0) {
        n.Title = base.mid(at + 1);
    } else {
        n.Flags = base.mid(at + 1, second - at - 1);
        n.Title = base.mid(second + 1);
    }
    return n;
}

QString ComposeReportFileName(const TReportFileName& n)
{
    QString s = n.Prefix + n.Letters + QLatin1Char('@');
    // With no flags and the title "a@b", "SR@a@b" would read back as flags "a" and title "b". The
    // extra "@" makes it "SR@@a@b", which gives empty flags and the whole title.
    if (!n.Flags.isEmpty() || n.Title.contains(QLatin1Char('@')))
        s += n.Flags + QLatin1Char('@');
    return s + n.Title + n.Extension;
}

QStringList DefinitionFileNames(const QString& folder)
{
    QStringList out;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : files)
        if (f.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            out << f;
    return out;
}

bool IsPlainFileName(const QString& name)
{
    return sys::IsValidFileName(name) && name != QLatin1String(".") && name != QLatin1String("..");
}

QString DefinitionUpdateErrorText(const QString& oldPath)
{
    return QStringLiteral("Chyba při aktualizaci definičního souboru \n%1").arg(QDir::toNativeSeparators(oldPath));
}

QString TemplateOpenErrorText(const QString& path)
{
    return QStringLiteral("Soubor předlohy sestavy %1 nelze otevřít.").arg(QDir::toNativeSeparators(path));
}

// --- TReportRec ------------------------------------------------------------------------------------

TReportRec::TReportRec(QString groupPath, const QString& fileName) : groupPath_(std::move(groupPath))
{
    SetFileName(fileName);
}

// A record freed while still prepared undoes its changes to the tables here, before its members
// go.
TReportRec::~TReportRec()
{
    Release();
}

void TReportRec::SetFileName(const QString& fileName)
{
    ParseFileName(fileName);
    // The open definition belongs to the old path and must go with the old name. ParseFileName
    // alone changes the parts but keeps it.
    file_.reset();
}

void TReportRec::ParseFileName(const QString& fileName)
{
    const TReportFileName n = ParseReportFileName(fileName);
    Prefix = n.Prefix;
    Letters = n.Letters;
    Flags = n.Flags;
    Title = n.Title;
    Extension = n.Extension;
}

QString TReportRec::GetFileName() const
{
    return ComposeReportFileName({Prefix, Letters, Flags, Title, Extension});
}

QString TReportRec::GetFolder() const
{
    QString f = data::ReportsDir();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    if (!groupPath_.isEmpty())
        f += groupPath_ + QLatin1Char('/');
    return f;
}

QString TReportRec::GetPath() const { return GetFolder() + GetFileName(); }

// Unless there are exactly two letters, both give the null QChar. It equals no state letter, so
// such a report can be neither deleted nor restored.
QChar TReportRec::KindLetter() const { return Letters.size() == 2 ? Letters[0] : QChar(); }
QChar TReportRec::StateLetter() const { return Letters.size() == 2 ? Letters[1] : QChar(); }

bool TReportRec::IsDefault() const { return Flags.contains(QLatin1Char('#')); }
bool TReportRec::IsGlobal() const { return Flags.contains(QLatin1Char('G')); }

bool TReportRec::MatchesFirmType(bool firmOpen, const QString& firmType) const
{
    if (!firmOpen)
        return false;
    // The default mark does not restrict the firm: "#" leaves nothing and fits any open firm.
    // "#AB" leaves "AB", which fits the types "A", "B" and "AB", as the test looks for a part of
    // the text. An empty firmType is ruled out first because contains is true for an empty string.
    QString rest = Flags;
    rest.remove(QLatin1Char('#'));
    return rest.isEmpty() || (!firmType.isEmpty() && rest.contains(firmType));
}

bool TReportRec::IsModified() const
{
    const QChar s = StateLetter();
    return s == QLatin1Char('R') || s == QLatin1Char('X');
}

bool TReportRec::CanDelete() const
{
    const QChar s = StateLetter();
    return s == QLatin1Char('K') || s == QLatin1Char('U') || s == QLatin1Char('X');
}

bool TReportRec::CanRestore() const { return IsModified(); }

bool TReportRec::IsEnvelope() const
{
    // Only the last folder counts, so "Ucetni/Obalky" is an envelope group and "Obalky/Ucetni" is
    // not.
    const QString last = groupPath_.section(QLatin1Char('/'), -1);
    return last == QLatin1String("Obalky");
}

// Opening on first use from const methods is why file_ is mutable. The reference ends with Reload,
// SetFileName or a rename, so do not hold it across those calls.
TDefinitionFile& TReportRec::File() const
{
    if (!file_)
        file_ = std::make_unique<TDefinitionFile>(GetPath());
    return *file_;
}

const TDefinitionFile& TReportRec::Definition() const { return File(); }

void TReportRec::Reload() { file_.reset(); }

QString TReportRec::Description() const
{
    return File().ReadRawSection(QStringLiteral("Popis")).join(QLatin1Char(' '));
}

int TReportRec::GetType() const { return File().ReadInteger(kNastaveni, QStringLiteral("Typ"), -1); }

bool TReportRec::UsesTemplate() const
{
    return !File().ReadString(kNastaveni, QStringLiteral("Predloha")).isEmpty();
}

// *valid is always written, so the pointer must not be null. The path is built even from a bad
// folder name, because TemplateError needs its text; check *valid before using it on disk.
QString TReportRec::TemplateFolder(bool* valid) const
{
    QString dir = File().ReadString(kNastaveni, QStringLiteral("PredlohaDir"));
    if (dir.isEmpty())
        dir = QStringLiteral("Predlohy");
    *valid = IsPlainFileName(dir);
    return GetFolder() + dir;
}

QString TReportRec::GetTemplatePath() const
{
    const QString name = File().ReadString(kNastaveni, QStringLiteral("Predloha"));
    bool validDir = false;
    QString folder = TemplateFolder(&validDir);
    if (name.isEmpty() || !validDir || !IsPlainFileName(name))
        return QString();
    QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    // Definitions written where case does not matter.
    if (!QFileInfo(folder).isDir()) {
        // The folder has to be found before the file can be searched in it. If no spelling of it
        // exists, the path as written goes back, so that the message can name it.
        const QString dir = FindIgnoringCase(GetFolder(), QFileInfo(folder).fileName(), QDir::Dirs | QDir::NoDotAndDotDot);
        if (dir.isEmpty())
            return path;
        folder = GetFolder() + dir;
    }
    const QString file = FindIgnoringCase(folder, name, QDir::Files);
    // A returned path does not prove that the file exists: without a match the written name is
    // kept, and callers check the file themselves, as TemplateError does.
    return folder + QLatin1Char('/') + (file.isEmpty() ? name : file);
}

QString TReportRec::GetBackupPath() const
{
    const QString t = GetTemplatePath();
    if (t.isEmpty())
        return QString();
    const QFileInfo fi(t);
    // Only the last extension is replaced: "List.v2.qr2" gives "List.v2.qro" in the same folder.
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".qro");
}

QString TReportRec::TemplateError() const
{
    if (!UsesTemplate())
        return QString();
    // GetTemplatePath also accepts a folder of that name, hence the isFile test; such a template
    // is reported as one that cannot be opened.
    const QString path = GetTemplatePath();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return QString();
    if (!path.isEmpty())
        return TemplateOpenErrorText(path);
    bool validDir = false;
    const QString folder = TemplateFolder(&validDir);
    // Only the text of what the definition names; nothing touches that path.
    return TemplateOpenErrorText(folder + QLatin1Char('/') + File().ReadString(kNastaveni, QStringLiteral("Predloha")));
}

bool TReportRec::SetTemplateName(const QString& name)
{
    if (!IsPlainFileName(name))
        return false;
    return File().WriteString(kNastaveni, QStringLiteral("Predloha"), name);
}

int BoundedCopies(int copies)
{
    // 0 and negative numbers become 1, and 5000 becomes 999.
    return std::clamp(copies, 1, kMaxReportCopies);
}

TReportPrintSettings TReportRec::GetPrintSettings(const QString& currentPrinter) const
{
    const TDefinitionFile& f = File();
    TReportPrintSettings s;
    if (f.ReadBool(kNastaveni, QStringLiteral("PouzitVychoziTiskarnu"), true))
        s.PrinterName = currentPrinter;
    else
        s.PrinterName = f.ReadString(kNastaveni, QStringLiteral("Tiskarna"), currentPrinter);
    // Covers an empty stored "Tiskarna", which WritePrintChoices leaves when the default printer
    // is chosen.
    if (s.PrinterName.isEmpty())
        s.PrinterName = currentPrinter;
    s.Copies = BoundedCopies(f.ReadInteger(kNastaveni, QStringLiteral("Kopii"), 1));
    s.MarkedRowsSource = f.ReadString(kNastaveni, QStringLiteral("ZdrojOznacenychZaznamu"));
    s.Range = f.ReadInteger(kNastaveni, QStringLiteral("RozsahTisku"), 4);
    return s;
}

bool TReportRec::WritePrintChoices(int copies, bool useDefaultPrinter, const QString& printer, QString* error)
{
    // The three settings are written one after another, and the first failure returns at once
    // without undoing the earlier ones. Comparison is with the raw stored number, not the bounded
    // one: with "Kopii" at 0 and 1 chosen, 1 is written.
    TDefinitionFile& f = File();
    const QString name = useDefaultPrinter ? QString() : printer;
    // A choice equal to what the definition gives already is not written.
    if (f.ReadInteger(kNastaveni, QStringLiteral("Kopii"), 1) != copies
        && !f.WriteInteger(kNastaveni, QStringLiteral("Kopii"), copies, error))
        return false;
    if (f.ReadBool(kNastaveni, QStringLiteral("PouzitVychoziTiskarnu"), true) != useDefaultPrinter
        && !f.WriteBool(kNastaveni, QStringLiteral("PouzitVychoziTiskarnu"), useDefaultPrinter, error))
        return false;
    if (f.ReadString(kNastaveni, QStringLiteral("Tiskarna")) != name
        && !f.WriteString(kNastaveni, QStringLiteral("Tiskarna"), name, error))
        return false;
    return true;
}

bool TReportRec::Rename(const TReportFileName& to)
{
    // Both paths are fixed before any part changes, since GetPath is composed from the parts.
    const QString oldPath = GetPath();
    const QString newPath = GetFolder() + ComposeReportFileName(to);
    // An unreadable definition does nothing at all.
    if (!LoadError().isEmpty()) {
        sys::ErrorBox(QString(), LoadError());
        return false;
    }
    // QFile::rename refuses an existing target, where a POSIX rename would
    // silently replace another definition of the same name.
    if (newPath != oldPath && !QFile::rename(oldPath, newPath)) {
        sys::ErrorBox(QString(), DefinitionUpdateErrorText(oldPath));
        return false;
    }
    // Reached only when the file bears its new name, so after a failure the parts still lead to
    // the old file. The open definition holds the old path and is dropped; the next use reads it
    // from the new one.
    Prefix = to.Prefix;
    Letters = to.Letters;
    Flags = to.Flags;
    Title = to.Title;
    Extension = to.Extension;
    file_.reset();
    return true;
}

bool TReportRec::SetDefault(bool on)
{
    if (IsDefault() == on)
        return true;
    TReportFileName to{Prefix, Letters, Flags, Title, Extension};
    // The early return ensures that there is no "#" yet, so it is not doubled: "G" becomes "#G".
    // Only this report is renamed; another default in the group keeps its mark.
    if (on)
        to.Flags.prepend(QLatin1Char('#'));
    else
        to.Flags.remove(QLatin1Char('#'));
    return Rename(to);
}

bool TReportRec::SetStateLetter(QChar state)
{
    if (StateLetter() == state)
        return true;
    TReportFileName to{Prefix, Letters, Flags, Title, Extension};
    if (to.Letters.size() != 2)
        return false;   // a name without its two letters has no state to change
    to.Letters[1] = state;
    return Rename(to);
}

} // namespace orbela::reports
