#pragma once
// Restoring the chosen areas, or only marked entries, from a backup archive.
//
// Nothing before the one commit changes anything:
//   1. Stage: the wanted entries are extracted into a new folder of this
//      process's temporary folder, each bounded by its declared size and
//      checked against its CRC; every database is checked (opened with
//      untrusted schema, quick_check, only the tables and indexes the
//      program defines for its folder, no view or trigger, every table with
//      its _rid), brought to this program's schema version (a newer one is
//      refused) and merged into one staging database (tables prefixed by
//      their folder).
//   2. Lock: the datasets are closed and each destination folder taken for
//      exclusive use; another station using it refuses the restore.
//   3. Swap: one transaction of the program's connection replaces the
//      destination tables of every chosen folder, program data and firm data
//      together (rows with their _rid, sequences kept; a table the archive
//      lacks stays).
//   4. After the commit each ini file is written under a temporary name
//      beside its destination and renamed onto it (a link of that name is
//      replaced, never followed); this process writes it no more until the
//      program starts anew (ini::SealUntilRestart).
//   5. The locks go, the datasets are reopened, the staging folder removed.
// A kill before the commit leaves the old data, after it the restored data
// (with old settings until step 4 ends).

#include "admin/backup/BackupAreas.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::db {
class TSession;
}

namespace orbela::admin::backup {

// An archive read for a restore.
class TRestoreArchive {
public:
    // Reads the directory; see Readable, Refusal.
    explicit TRestoreArchive(const QString& path);
    ~TRestoreArchive();

    const QString& Path() const { return path_; }
    // The archive opened as a zip archive (it may still be refused).
    bool Readable() const { return reader_ && reader_->Status() == zip::TZipReader::TOpen::Ok; }
    // No end of the zip directory: a volume set missing its last piece, or a damaged file.
    bool Incomplete() const { return reader_ && reader_->Status() == zip::TZipReader::TOpen::Incomplete; }
    // Why the archive cannot be read (empty when readable).
    const QString& Error() const { return error_; }
    // Why the archive is refused whole (an unfit entry name, too many entries).
    const QString& Refusal() const { return refusal_; }

    const QString& Firma() const { return firma_; }
    const QString& Comment() const { return comment_; }
    const std::vector<TEntryInfo>& Entries() const { return entries_; }
    // The entries of an area (entries of no area are not counted).
    int Count(TArea area) const;
    const zip::TZipReader* Reader() const { return reader_.get(); }

private:
    QString path_;
    std::unique_ptr<zip::TZipReader> reader_;
    QString error_, refusal_, firma_, comment_;
    std::vector<TEntryInfo> entries_;
};

// What the user chose.
struct TRestoreChoice {
    bool Areas[kAreaCount] = {true, true, true}; // by TArea
    bool OnlyMarked = false;
    std::vector<bool> Marks; // by entry, when only marked entries are restored
    // Whether entry number index is wanted (its area checked, or it is marked).
    bool Wanted(size_t index, const TEntryInfo& entry) const;
};

struct TRestoreHooks {
    std::function<void()> CloseDataSets;  // before the folders are taken
    std::function<void()> ReopenDataSets; // after, also when the restore failed
    std::function<void(TArea area)> AreaStarted;
    std::function<void(int percent)> Percent;
    std::function<bool()> Cancelled;      // asked while entries are extracted
};

// Whether the archive's wanted firm data belong to another firm than roots.Firma.
bool HasForeignFirmData(const TRestoreArchive& archive, const TAreaRoots& roots, const TRestoreChoice& choice);

// Reads every entry the restore of the choice would read and checks it (its
// CRC and declared size), changing nothing and needing no closed data: a
// damaged archive is refused before the restore asks anything. False with
// the user's text in error (raises nothing; a cancel is an error too). An
// archive that cannot be read or is refused whole passes: the restore says
// why.
bool CheckRestoreEntries(const TRestoreArchive& archive, const TAreaRoots& roots, const TRestoreChoice& choice,
                         const std::function<bool()>& cancelled, QString& error);

// Restores into the roots through the session's connection. False with the
// user's text in error; then nothing was changed, unless the data were
// committed and a settings file could not be put in place afterwards (the
// text names it).
bool RestoreArchive(db::TSession& session, const TRestoreArchive& archive, const TAreaRoots& roots,
                    const TRestoreChoice& choice, const TRestoreHooks& hooks, QString& error);

// Test-only fault points: the process ends (_exit(77)) at the named step.
enum class TRestoreStep { Staging, Locking, IniRename };
void SetRestoreKillPoint(TRestoreStep step, int occurrence);

} // namespace orbela::admin::backup
