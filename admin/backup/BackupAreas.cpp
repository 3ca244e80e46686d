/*
 * Holds the rules that tie archive entry names to folders on disk, in both directions. One table,
 * kFolders, serves both ways: a backup walks it through AreaFolders and filters the files with
 * IsArchivedFile, and a restore matches entry names against it in ClassifyEntries and then asks
 * DestinationOf for the path. RootOf turns an area and a part into a root folder, where an empty
 * string means the area is not available. The remaining functions build and split the captions and
 * the archive comment. Apart from the constant table there is no shared state; TAreaRoots::Current
 * takes the running program's paths, and the other functions work on what they are given.
 */
#include "admin/backup/BackupAreas.h"

#include "data/paths/Paths.h"
#include "platform/db/Session.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace orbela::admin::backup {

namespace {

using schema::TableGroup;

// A row without a Group is archived, but ClassifyEntry skips it, so entries from such a folder
// ("CDATA/L", "KData/L") are listed and never restored. Each row's Folder is both the path under
// the root and the prefix of the stored name, so changing one makes entries of existing archives
// unrecognised.
struct TFolderDef {
    TArea Area;
    TPart Part;
    const char* Folder;
    std::optional<TableGroup> Group;
};

// The archived folders in archive order; the firm's modules as the ledger,
// single-entry and office modules name their folders.
const TFolderDef kFolders[] = {
    {TArea::FirmData, TPart::Shared, "LDATA/S", TableGroup::LS},
    {TArea::FirmData, TPart::Shared, "CDATA/S", TableGroup::CS},
    {TArea::FirmData, TPart::Shared, "KData/S", TableGroup::KS},
    {TArea::FirmData, TPart::Local, "LDATA/L", TableGroup::LL},
    {TArea::FirmData, TPart::Local, "CDATA/L", std::nullopt},
    {TArea::FirmData, TPart::Local, "KData/L", std::nullopt},
    {TArea::ProgramData, TPart::Shared, "GDATA/S", TableGroup::GS},
    {TArea::ProgramData, TPart::Local, "GDATA/L", TableGroup::GL},
};

// The users' settings have a single root whatever the part. Callers must test for an empty result
// before joining paths.
QString RootOf(const TAreaRoots& roots, TArea area, TPart part)
{
    switch (area) {
    case TArea::FirmData: return part == TPart::Local ? roots.FirmLocal : roots.FirmShared;
    case TArea::ProgramData: return part == TPart::Local ? roots.PrgLocal : roots.PrgShared;
    case TArea::UserSettings: return roots.Shared;
    case TArea::None: break;
    }
    return {};
}

bool IsIni(const QString& name)
{
    // The length test turns away a file named just ".ini", which has an extension and no name.
    return name.size() > 4 && name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

} // namespace

TAreaRoots TAreaRoots::Current()
{
    TAreaRoots r;
    // Without an open firm the three firm fields stay empty, which makes HasFirm() false and
    // leaves the firm's folders out.
    if (shell::IsFirmaOpen()) {
        r.Firma = shell::Firma();
        r.FirmLocal = shell::TMainOptions::GetFirmaLocalDir();
        r.FirmShared = shell::TMainOptions::GetFirmaSharedDir();
    }
    r.Shared = data::SharedDir();
    r.PrgLocal = data::DataPrgDir();
    r.PrgShared = data::SharedDataPrgDir();
    return r;
}

std::vector<TAreaFolder> AreaFolders(const TAreaRoots& roots, bool firmData, bool userSettings, bool programData)
{
    std::vector<TAreaFolder> list;
    auto add = [&](const TFolderDef& def) {
        const QString root = RootOf(roots, def.Area, def.Part);
        // With an empty root the joined path would be relative and resolve against the working
        // directory.
        if (root.isEmpty())
            return;
        const QString folder = QLatin1String(def.Folder);
        // The stored prefix ends in "/" so that a file name can be appended directly: "LDATA/S/"
        // and "data.sqlite" give "LDATA/S/data.sqlite".
        list.push_back({def.Area, def.Part, folder + QLatin1Char('/'), def.Group, QDir(root).filePath(folder)});
    };
    if (firmData && roots.HasFirm())
        for (const TFolderDef& def : kFolders)
            if (def.Area == TArea::FirmData)
                add(def);
    if (userSettings && !roots.Shared.isEmpty())
        list.push_back({TArea::UserSettings, TPart::None, QString(), std::nullopt, QDir::cleanPath(roots.Shared)});
    if (programData)
        for (const TFolderDef& def : kFolders)
            if (def.Area == TArea::ProgramData)
                add(def);
    return list;
}

bool IsArchivedFile(const TAreaFolder& folder, const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The link test is needed besides isFile(), which follows a link and is true for one that
    // points to a regular file.
    if (info.isSymLink() || !info.isFile() || name.startsWith(QLatin1Char('.')))
        return false;
    if (folder.Area == TArea::UserSettings)
        return IsIni(name);
    // The database itself goes in; its lock, change-counter and journal files
    // ("data.sqlite.locks", "data.sqlite-journal" …) never do.
    static const QString db = QLatin1String(db::kFolderFileName);
    // Whatever begins with the database's name is decided here: "data.sqlite" passes,
    // "data.sqlite-wal" does not. The suffix tests below are left for files with other names.
    if (name.startsWith(db, Qt::CaseInsensitive))
        return name.compare(db, Qt::CaseInsensitive) == 0;
    return !name.endsWith(QLatin1String(".locks")) && !name.endsWith(QLatin1String(".changes"))
           && !name.endsWith(QLatin1String("-journal")) && !name.endsWith(QLatin1String("-wal"))
           && !name.endsWith(QLatin1String("-shm"));
}

QString AreaCaption(TArea area, bool restore)
{
    switch (area) {
    case TArea::FirmData: return restore ? QStringLiteral("d&ata") : QStringLiteral("data &firmy");
    case TArea::ProgramData: return QStringLiteral("data p&rogramu");
    case TArea::UserSettings: return QStringLiteral("&uživatelská nastavení");
    case TArea::None: break;
    }
    return {};
}

QString AreaStatusText(TArea area, bool restore)
{
    // The backup shows the firm's area as the restore names it ("Data").
    (void)restore;
    QString text = AreaCaption(area, true).remove(QLatin1Char('&'));
    // An empty caption (TArea::None) has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString CommentHeader(const QString& user, const QDateTime& when, const QString& firma, bool firmData,
                      bool userSettings, bool programData)
{
    QStringList areas;
    auto caption = [](TArea a) { return AreaCaption(a, false).remove(QLatin1Char('&')); };
    if (firmData)
        areas << QStringLiteral("data ") + firma;
    if (userSettings)
        areas << caption(TArea::UserSettings);
    if (programData)
        areas << caption(TArea::ProgramData);
    // Both values go in through one arg() call, so a "%2" inside the user's name is not taken for
    // the date's place. The areas are appended afterwards for the same reason.
    return QStringLiteral("Zapsal %1 dne %2. Obsahuje:").arg(user, when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
           + QStringLiteral("\r\n") + areas.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString ReplaceCommentHeader(const QString& memo, const QString& header)
{
    QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    if (memo.isEmpty())
        lines.clear();
    for (int i = 0; i < 2 && !lines.isEmpty(); ++i)
        lines.removeFirst();
    return lines.isEmpty() ? header : header + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
}

QString ArchiveComment(const QString& firma, const QString& memo)
{
    return firma + QStringLiteral("\r\n") + memo;
}

void SplitArchiveComment(const QString& comment, QString& firma, QString& text)
{
    firma.clear();
    text.clear();
    if (comment.isEmpty())
        return;
    // Bare "\n" breaks are accepted too and come out as "\r\n". The split gives at least one
    // element, so takeFirst() has something to take.
    QStringList lines = comment.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    firma = lines.takeFirst();
    text = lines.join(QStringLiteral("\r\n"));
}

namespace {

bool IsFitComponent(const QString& c)
{
    // The limit counts UTF-8 bytes, not characters: 200 letters "ř" are 400 bytes and are refused.
    if (c.isEmpty() || c == QLatin1String(".") || c == QLatin1String("..") || c.toUtf8().size() > 255)
        return false;
    for (QChar ch : c)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return false;
    return true;
}

} // namespace

// There are three outcomes: refused, which spoils the whole archive; fit but with Area left at
// None, which is listed and skipped; and fit with an area and a file name set.
TEntryInfo ClassifyEntry(const zip::TZipEntry& entry)
{
    TEntryInfo info;
    info.Zip = entry;
    info.Name = QString(entry.Name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = info.Name;
    // A folder entry (a name ending in "/") is listed and never restored.
    const bool folderEntry = name.endsWith(QLatin1Char('/')) && name.size() > 1;
    // Left in place, the final "/" would give an empty last component and the folder entry would
    // be refused. A lone "/" keeps its slash and fails the leading-slash test.
    if (folderEntry)
        name.chop(1);
    const QStringList parts = name.split(QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    bool fit = !name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !drive.match(name).hasMatch()
               && !entry.IsSymLink() && !name.contains(QChar(0));
    for (const QString& c : parts)
        fit = fit && IsFitComponent(c);
    if (!fit) {
        info.Refused = true;
        return info;
    }
    // Folder entries leave only after the name check, so "../" still counts as refused.
    if (folderEntry)
        return info;
    if (parts.size() == 1) {
        if (IsIni(parts[0])) {
            info.Area = TArea::UserSettings;
            info.FileName = parts[0];
        }
        return info;
    }
    if (parts.size() != 3 || parts[2].compare(QLatin1String(db::kFolderFileName), Qt::CaseInsensitive) != 0)
        return info;
    const QString folder = parts[0] + QLatin1Char('/') + parts[1];
    for (const TFolderDef& def : kFolders) {
        if (!def.Group || folder.compare(QLatin1String(def.Folder), Qt::CaseInsensitive) != 0)
            continue;
        // Folder and file name are taken from the program's constants: an entry
        // "ldata/s/DATA.SQLITE" is restored as "LDATA/S/data.sqlite".
        info.Area = def.Area;
        info.Part = def.Part;
        info.Folder = QLatin1String(def.Folder);
        info.FileName = QLatin1String(db::kFolderFileName);
        info.Group = def.Group;
    }
    return info;
}

std::vector<TEntryInfo> ClassifyEntries(const std::vector<zip::TZipEntry>& entries)
{
    std::vector<TEntryInfo> list;
    list.reserve(entries.size());
    QHash<QString, size_t> seen;
    for (const zip::TZipEntry& e : entries) {
        list.push_back(ClassifyEntry(e));
        // The key is made from the name with "/" separators, so "A\b" and "a/B" are twins. The map
        // keeps the index of the first one; a third twin finds it again, and all three end up
        // refused.
        const QString key = list.back().Name.toCaseFolded();
        auto it = seen.find(key);
        if (it != seen.end()) {
            list.back().Refused = true;
            list[*it].Refused = true;
        } else {
            seen.insert(key, list.size() - 1);
        }
    }
    return list;
}

QString DestinationOf(const TEntryInfo& entry, const TAreaRoots& roots)
{
    if (!entry.Restorable())
        return {};
    const QString root = RootOf(roots, entry.Area, entry.Part);
    // Stops a path relative to the working directory from being returned when the area has no
    // root.
    if (root.isEmpty())
        return {};
    return entry.Folder.isEmpty() ? QDir(root).filePath(entry.FileName)
                                  : QDir(QDir(root).filePath(entry.Folder)).filePath(entry.FileName);
}

} // namespace orbela::admin::backup
