#pragma once
// What a backup archive holds and where it goes back to.
//
// Up to three areas: the current firm's data (its module folders "LDATA",
// "CDATA", "KData", each with "S" under the firm's shared folder and "L" under
// its local one), the users' settings (the "*.ini" files of the installation's
// shared folder, at the archive's top level) and the program data ("GDATA/S"
// under the shared, "GDATA/L" under the local program-data folder). Each file
// is stored with its folder relative to its area's root: "LDATA/S/data.sqlite",
// "GDATA/L/data.sqlite", "Orbela.ini".
//
// Reading an archive, every entry name is checked before anything is written:
// "\" is read as "/"; a name with a leading "/", a drive ("C:"), a ".", ".." or
// empty component, a control character, a component over 255 bytes, the mode
// of a symbolic link, or a twin differing only in case makes the whole archive
// unfit for a restore. The area of an entry comes from the program's own list
// of folders (the stored folder compared ignoring case): inside a data folder
// only its database "data.sqlite", at the top only "*.ini"; anything else
// belongs to no area and is never restored. The destination of an entry is
// built from the program's folder names, never from the archive's spelling.

#include "data/schema/Schema.h"
#include "platform/zip/Zip.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orbela::admin::backup {

// In the order the archive and the wizards list them.
enum class TArea { None = -1, FirmData = 0, UserSettings = 1, ProgramData = 2 };
inline constexpr int kAreaCount = 3;
enum class TPart { None, Local, Shared };

// The roots of the areas, each a folder path ("/" separated); an empty firm
// root: no firm is open.
struct TAreaRoots {
    QString Firma;       // the current firm's name
    QString FirmLocal;   // the firm's local folder
    QString FirmShared;  // the firm's shared folder (the local one when not shared)
    QString Shared;      // the installation's shared folder: the users' ini files
    QString PrgLocal;    // the local program-data root (DATAPRG)
    QString PrgShared;   // the shared program-data root
    // The roots of the running program.
    static TAreaRoots Current();
    bool HasFirm() const { return !FirmLocal.isEmpty() && !FirmShared.isEmpty(); }
};

// One folder an area archives.
struct TAreaFolder {
    TArea Area = TArea::None;
    TPart Part = TPart::None;
    QString Stored;  // "LDATA/S/"; empty for the users' settings
    std::optional<schema::TableGroup> Group; // the tables of its database, when it holds any
    QString Folder;  // absolute folder under the given roots
};

// The folders of the chosen areas in archive order: firm data (shared, then
// local), users' settings, program data (shared, then local). The firm's
// folders only when a firm is open.
std::vector<TAreaFolder> AreaFolders(const TAreaRoots& roots, bool firmData, bool userSettings, bool programData);

// Whether a file of an archived folder goes into the archive: a regular file
// (no link, no folder) without a leading dot that is neither a lock, change
// counter, journal or copy leftover of a database; in the users' settings
// area only "*.ini".
bool IsArchivedFile(const TAreaFolder& folder, const QString& path);

// The area check boxes' captions of the backup and the restore wizards.
QString AreaCaption(TArea area, bool restore);
// The caption shown while an area is written or restored: without "&" and
// with its first letter in upper case ("Data", "Data programu", …).
QString AreaStatusText(TArea area, bool restore);

// The comment's generated header (two lines, "\r\n" between and none after):
// "Zapsal <user> dne <dd.mm.yyyy hh:mm:ss>. Obsahuje:" (the Czech date) and the chosen areas.
QString CommentHeader(const QString& user, const QDateTime& when, const QString& firma, bool firmData,
                      bool userSettings, bool programData);
// The memo with its first two lines replaced by the header (a memo with
// fewer lines loses what it has).
QString ReplaceCommentHeader(const QString& memo, const QString& header);
// The archive comment: the firm's name, "\r\n", the memo.
QString ArchiveComment(const QString& firma, const QString& memo);
// The archive comment split into the firm's name (its first line) and the rest.
void SplitArchiveComment(const QString& comment, QString& firma, QString& text);

// An archive entry as a restore sees it.
struct TEntryInfo {
    zip::TZipEntry Zip;
    QString Name;            // the stored name with "/" only
    bool Refused = false;    // an unfit name: the whole archive is refused
    TArea Area = TArea::None;
    TPart Part = TPart::None;
    QString Folder;          // the program's own folder name of the area ("KData/S"; empty at the top)
    QString FileName;        // "data.sqlite" or the ini file's name
    std::optional<schema::TableGroup> Group; // a database's tables
    bool Restorable() const { return Area != TArea::None && !Refused && !Zip.Encrypted; }
};

// Classifies one entry by its name and attributes (not the twin rule).
TEntryInfo ClassifyEntry(const zip::TZipEntry& entry);
// Classifies every entry and marks twins differing only in case as refused.
std::vector<TEntryInfo> ClassifyEntries(const std::vector<zip::TZipEntry>& entries);

// The destination file of a restorable entry under the roots ("" when its
// area has no root, e.g. firm data without an open firm).
QString DestinationOf(const TEntryInfo& entry, const TAreaRoots& roots);

// The most entries an archive may have to be read for a restore.
inline constexpr qint64 kMaxEntries = 10000;

} // namespace orbela::admin::backup
