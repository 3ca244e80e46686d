/*
 * Keeps named record texts as files and turns them back into new records. TRecordTemplates holds
 * the names in memory: Load fills them from the list file, Save and Delete change them, and
 * WriteList puts them back on disk. Each path is built from the form key and a name that passed
 * CheckName, then matched with an existing file by FindFile. The free functions at the end convert
 * between a dataset's record and the "name=value" lines stored in a template.
 */
#include "shell/forms/RecordTemplates.h"
#include "lib/sys/FSysFiles.h"
#include "lib/utils/TextUtils.h"
#include "platform/db/DataSet.h"
#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>

namespace orbela::shell {

namespace {

constexpr int kCodePage = 1250;
constexpr int kMaxFileNameBytes = 255;
const QString kExt = QStringLiteral(".txt");

// Czech case folding is plain Unicode folding: the Czech letters fold one to one.
bool SameName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// The encoded bytes are dropped; only the characters that the code page cannot hold matter here,
// and an empty answer means that all fit.
QString Unholdable(const QString& text)
{
    QString bad;
    text::FromUnicode(text, kCodePage, &bad);
    return bad;
}

QStringList SplitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // The last line end leaves one empty piece, which is dropped: "a\r\nb\r\n" gives "a" and "b".
    // Empty lines further up stay, and an empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The folder is stored with its closing separator, because the file names are simply appended to
// it.
TRecordTemplates::TRecordTemplates(QString folder, QString formKey)
    : folder_(sys::WithBackslash(std::move(folder))), formKey_(std::move(formKey))
{
}

QString TRecordTemplates::ListFileName() const
{
    return folder_ + formKey_ + kExt;
}

QString TRecordTemplates::FindFile(const QString& fileName) const
{
    const QDir dir(folder_);
    // An exact match wins; the folder is searched for another casing only without one. An empty
    // result means there is no such file.
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (SameName(f, fileName))
            return dir.filePath(f);
    return {};
}

QString TRecordTemplates::TemplateFileName(const QString& name) const
{
    // With the form key "Adr" the name "faktura" gives "AdrFaktura.txt".
    const QString fileName = formKey_ + lib::UpperFirstChar(name) + kExt;
    const QString found = FindFile(fileName);
    return found.isEmpty() ? folder_ + fileName : found;
}

QString TRecordTemplates::CheckName(const QString& name) const
{
    // The limit applies to the whole file name, key and extension included, in UTF-8 bytes, where
    // a letter such as "č" takes two.
    const QString fileName = formKey_ + lib::UpperFirstChar(name) + kExt;
    if (name.isEmpty() || !sys::IsValidFileName(name) || !Unholdable(name).isEmpty()
        || fileName.toUtf8().size() > kMaxFileNameBytes)
        return QStringLiteral("Název vzoru nelze použít: %1").arg(name);
    return {};
}

int TRecordTemplates::IndexOf(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (SameName(names_[i], name))
            return i;
    return -1;
}

void TRecordTemplates::Load()
{
    // Cleared before anything can fail, so an unreadable list file leaves no names rather than the
    // earlier ones.
    names_.clear();
    if (!Enabled())
        return;
    const QString path = FindFile(formKey_ + kExt);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ETemplateError(QStringLiteral("Soubor %1 nelze číst: %2").arg(path, error::FileFault(f)));
    for (const QString& line : SplitLines(text::ToUnicode(f.readAll(), kCodePage))) {
        // The folder is open to every user: a line is a name only when it
        // could have been saved as one.
        if (CheckName(line).isEmpty() && IndexOf(line) < 0)
            names_ << line;
    }
}

void TRecordTemplates::WriteFile(const QString& path, const QString& text)
{
    QString bad;
    // Encoding comes before any disk access, so a refused character leaves the existing file as it
    // was.
    const QByteArray bytes = text::FromUnicode(text, kCodePage, &bad);
    if (!bad.isEmpty())
        throw ETemplateError(
            QStringLiteral("Znaky „%1“ nelze zapsat v kódové stránce 1250, soubor %2 nebyl uložen.").arg(bad, path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!file::WriteFileReplacing(path, bytes, &error))
        throw ETemplateError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, error));
}

void TRecordTemplates::WriteList() const
{
    if (!Enabled())
        return;
    if (names_.isEmpty()) {
        const QString path = FindFile(formKey_ + kExt);
        if (!path.isEmpty() && !QFile::remove(path))
            throw ETemplateError(QStringLiteral("Soubor %1 nelze smazat.").arg(path));
        return;
    }
    QString text;
    for (const QString& n : names_)
        text += n + QStringLiteral("\r\n");
    // An existing list file keeps its own casing, so no second one appears beside it where the
    // file system tells case apart.
    const QString found = FindFile(formKey_ + kExt);
    WriteFile(found.isEmpty() ? ListFileName() : found, text);
}

void TRecordTemplates::Save(const QString& name, const QString& text)
{
    if (!Enabled())
        return;
    const QString error = CheckName(name);
    if (!error.isEmpty())
        throw ETemplateError(error);
    // Line ends are first reduced to LF, otherwise an existing CR LF would become CR CR LF.
    QString body = text;
    // The lines end with CR LF whatever the text brought.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const int i = IndexOf(name);
    // The listed spelling decides the file, so saving "FAKTURA" over a listed "faktura" replaces
    // that template. The name is added only after this write, so a failure lists nothing new.
    WriteFile(TemplateFileName(i >= 0 ? names_[i] : name), body);
    if (i < 0)
        names_ << name;
    WriteList();
}

void TRecordTemplates::Delete(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return;
    const QString listed = names_.takeAt(i);
    // Built from the listed spelling, not the caller's. A file that is already gone counts as
    // deleted.
    const QString path = FindFile(formKey_ + lib::UpperFirstChar(listed) + kExt);
    if (!path.isEmpty() && !QFile::remove(path))
        throw ETemplateError(QStringLiteral("Soubor %1 nelze smazat.").arg(path));
}

QString TRecordTemplates::Text(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        throw ETemplateError(QStringLiteral("Vzor %1 neexistuje.").arg(name));
    const QString path = TemplateFileName(names_[i]);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ETemplateError(QStringLiteral("Soubor %1 nelze číst: %2").arg(path, error::FileFault(f)));
    return text::ToUnicode(f.readAll(), kCodePage);
}

QString TemplateMenuCaption(int index, const QString& name)
{
    const int position = index + 1;
    // Index 0 gives "&1. "; index 9 is position 10, so character 75 and "&K. ".
    const QChar marker = position <= 9 ? QChar(u'0' + position) : QChar(65 + position);
    return QStringLiteral("&") + marker + QStringLiteral(". ") + name;
}

QString RecordTemplateText(db::TDataSet& dataSet)
{
    QString text;
    // Every field is written, also the calculated ones; InsertTemplateText does the choosing.
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        db::TField& f = dataSet.Fields(i);
        text += f.FieldName() + QLatin1Char('=') + f.Text() + QStringLiteral("\r\n");
    }
    return text;
}

void InsertTemplateText(db::TDataSet& dataSet, const QString& text, const QString& keyFields)
{
    // The lambda selects the overload below. It holds keyFields by reference, which is enough
    // because skip is used only during the call.
    InsertTemplateText(dataSet, text, [&keyFields](const db::TField& f) { return keyFields.contains(f.FieldName()); });
}

void InsertTemplateText(db::TDataSet& dataSet, const QString& text,
                        const std::function<bool(const db::TField& field)>& skip)
{
    QList<QPair<QString, QString>> lines;
    for (const QString& line : SplitLines(text)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // The split is at the first "=", so "Vzorec=a=b" gives the value "a=b". A line without "="
        // or with nothing before it is ignored.
        if (eq > 0)
            lines << qMakePair(line.left(eq), line.mid(eq + 1));
    }
    // Has to come before the loop, so that the values go into the new record and not into the
    // current one.
    dataSet.Insert();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        db::TField& f = dataSet.Fields(i);
        // An empty skip is allowed and leaves out no further fields. A field passed over here
        // keeps what Insert gave it.
        if (f.Calculated() || !f.CanModify() || (skip && skip(f)))
            continue;
        QString value;
        // When a field name is repeated in the text, its first line counts.
        for (const auto& l : lines)
            if (QString::compare(l.first, f.FieldName(), Qt::CaseInsensitive) == 0) {
                value = l.second;
                break;
            }
        if (value.isEmpty())
            f.Clear();
        else
            f.SetText(value);
    }
}

} // namespace orbela::shell
