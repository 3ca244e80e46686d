#include "admin/backup/Backup.h"

#include "admin/backup/BackupFiles.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/error/ErrorText.h"
#include "platform/file/OwnedTempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace orbela::admin::backup {

namespace {

void KillPoint(TBackupStep step)
{
    backup::KillPoint(int(step));
}

struct TBackupFile {
    const TAreaFolder* Folder = nullptr;
    QString Path;     // the file in its folder
    QString Entry;    // its stored name
    QString Snapshot; // a database's committed picture (empty for other files)
};

// A plain connection of our own, closed on every path.
struct TConnection {
    sqlite3* db = nullptr;
    ~TConnection() { sqlite3_close_v2(db); }
    // The cause of the connection's failing call rc about file, for the user.
    QString Error(int rc, const QString& file) const { return error::EngineFault(db, rc, file); }
};

void Exec(sqlite3* db, const char* sql, const QString& what)
{
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throw TBackupError(QStringLiteral("%1: %2").arg(what, error::EngineFault(db, rc, QString::fromUtf8(sql))));
}

// A database of the backup that cannot be opened or read: held by another
// process, the backup is to be tried again; otherwise the cause.
[[noreturn]] void DatabaseFailure(const TConnection& c, int rc, const QString& path, const QString& failure)
{
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        c.Error(rc, path); // to the log
        throw TBackupError(QStringLiteral("Databáze %1 je zaneprázdněna jiným uživatelem; zálohu zkuste znovu.")
                               .arg(QDir::toNativeSeparators(path)));
    }
    throw TBackupError(failure.arg(QDir::toNativeSeparators(path), c.Error(rc, path)));
}

// Copies every database into its snapshot file from one read transaction
// over all of them: the pictures are of one moment.
void TakeSnapshots(std::vector<TBackupFile*>& databases)
{
    if (databases.empty())
        return;
    TConnection source;
    if (const int rc = sqlite3_open_v2(":memory:", &source.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        rc != SQLITE_OK)
        throw TBackupError(QStringLiteral("Zálohu nelze začít: %1").arg(source.Error(rc, QString())));
    db::RegisterCzechCollations(source.db);
    sqlite3_busy_timeout(source.db, 5000);
    for (size_t i = 0; i < databases.size(); ++i) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("ATTACH ?1 AS s%1").arg(i).toUtf8();
        const QByteArray path = QFile::encodeName(databases[i]->Path);
        int rc = sqlite3_prepare_v2(source.db, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, path.constData(), path.size(), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            DatabaseFailure(source, rc, databases[i]->Path, QStringLiteral("Databázi %1 nelze otevřít: %2"));
    }
    Exec(source.db, "BEGIN", QStringLiteral("Zálohu nelze začít"));
    // The read transaction takes each file at its first read; a writer that
    // commits to several files holds all of them until its commit ends.
    for (size_t i = 0; i < databases.size(); ++i) {
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM s%1.sqlite_schema").arg(i).toUtf8();
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(source.db, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            DatabaseFailure(source, rc, databases[i]->Path, QStringLiteral("Databázi %1 nelze číst: %2"));
    }
    for (size_t i = 0; i < databases.size(); ++i) {
        KillPoint(TBackupStep::Snapshot);
        TConnection target;
        const QString path = QDir::toNativeSeparators(databases[i]->Path);
        if (const int rc = sqlite3_open_v2(QFile::encodeName(databases[i]->Snapshot).constData(), &target.db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            rc != SQLITE_OK)
            throw TBackupError(QStringLiteral("Kopii databáze %1 nelze vytvořit: %2")
                                   .arg(path, target.Error(rc, databases[i]->Snapshot)));
        sqlite3_backup* b = sqlite3_backup_init(target.db, "main", source.db, QStringLiteral("s%1").arg(i).toUtf8().constData());
        if (!b)
            throw TBackupError(QStringLiteral("Kopii databáze %1 nelze začít: %2")
                                   .arg(path, target.Error(sqlite3_extended_errcode(target.db), databases[i]->Snapshot)));
        const int rc = sqlite3_backup_step(b, -1);
        const int finish = sqlite3_backup_finish(b);
        // The step's failure is kept by the snapshot's connection (a full
        // disk there), or is the source's (a damaged file), told by its code.
        if (rc != SQLITE_DONE || finish != SQLITE_OK)
            throw TBackupError(QStringLiteral("Kopie databáze %1 selhala: %2")
                                   .arg(path, target.Error(rc != SQLITE_DONE ? rc : finish, databases[i]->Snapshot)));
    }
    Exec(source.db, "COMMIT", QStringLiteral("Zálohu nelze dokončit"));
}

// The replacement of a volume set is recorded in a journal beside the
// archive before any file of the old set is touched: its first line is the
// number of pieces, then the temporary name of each piece after the first
// and last that of the first file. Once the journal is in place the new set
// is complete under its temporary names, and whoever finds the journal
// (this backup, the next one, a restore) finishes the renames; before it,
// the old set is untouched.
QString JournalOf(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".volumes"));
}

// A name the journal may give: a temporary file of this archive in its folder.
bool IsTempOf(const QString& name, const QString& base)
{
    return !name.contains(QLatin1Char('/')) && name.startsWith(QLatin1Char('.') + base + QLatin1Char('.'))
           && name.endsWith(QLatin1String(".tmp"));
}

void WriteJournal(const QString& target, const QStringList& temps)
{
    const QString journal = JournalOf(target);
    const QString folder = QFileInfo(target).absolutePath();
    file::TOwnedTempFile temp;
    if (!temp.Claim(folder, QFileInfo(journal).fileName()))
        throw TBackupError(QStringLiteral("Archiv nelze vytvořit ve složce %1.").arg(QDir::toNativeSeparators(folder)));
    QFile out(temp.Path());
    QStringList names;
    for (const QString& t : temps)
        names << QFileInfo(t).fileName();
    const QByteArray text = (QString::number(temps.size()) + QLatin1Char('\n') + names.join(QLatin1Char('\n'))
                             + QLatin1Char('\n'))
                                .toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush())
        throw TBackupError(QStringLiteral("Archiv %1 nelze zapsat: %2")
                               .arg(QDir::toNativeSeparators(target), error::FileFault(out)));
    out.close();
    FsyncFile(temp.Path());
    KillPoint(TBackupStep::Journal);
    RenameOnto(temp.Path(), journal);
    temp.Keep();
    file::SyncFolder(folder);
}

// Builds the pieces of the finished archive at temp under temporary names:
// the first file is temp itself, cut to the first block. Gives every piece's
// temporary name, the first file's last.
QStringList CutIntoPieces(file::TOwnedTempFile& temp, const QString& target, const TBackupOptions& options,
                          std::vector<std::unique_ptr<file::TOwnedTempFile>>& pieces)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString base = QFileInfo(target).fileName();
    QStringList names;
    if (options.Blocks) {
        if (options.FirstBlock <= 0 || options.Block <= 0)
            throw TBackupError(QStringLiteral("Velikost bloku musí být kladné číslo."));
        QFile whole(temp.Path());
        if (!whole.open(QIODevice::ReadWrite))
            throw TBackupError(QStringLiteral("Archiv %1 nelze rozdělit na bloky: %2")
                                   .arg(QDir::toNativeSeparators(target), error::FileFault(whole)));
        const qint64 size = whole.size();
        for (qint64 offset = options.FirstBlock; offset < size; offset += options.Block) {
            if (pieces.size() + 2 > 999)
                throw TBackupError(QStringLiteral("Archiv by měl více než 999 bloků; zvolte větší blok."));
            pieces.push_back(std::make_unique<file::TOwnedTempFile>());
            file::TOwnedTempFile& piece = *pieces.back();
            if (!piece.Claim(folder, base))
                throw TBackupError(QStringLiteral("Blok archivu nelze vytvořit ve složce %1.").arg(QDir::toNativeSeparators(folder)));
            QFile out(piece.Path());
            // Both parts in one arg(): a "%1" in the folder's name stays as it is.
            const auto failure = [&target](const QString& cause) {
                return QStringLiteral("Blok archivu %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(target), cause);
            };
            if (!whole.seek(offset))
                throw TBackupError(failure(error::FileFault(whole)));
            if (!out.open(QIODevice::WriteOnly))
                throw TBackupError(failure(error::FileFault(out)));
            qint64 left = std::min(options.Block, size - offset);
            while (left > 0) {
                const QByteArray chunk = whole.read(std::min<qint64>(left, 1 << 20));
                if (chunk.isEmpty())
                    throw TBackupError(failure(error::FileFault(whole)));
                if (out.write(chunk) != chunk.size())
                    throw TBackupError(failure(error::FileFault(out)));
                left -= chunk.size();
            }
            if (!out.flush())
                throw TBackupError(failure(error::FileFault(out)));
            // QFile knows nothing of a failed fsync: its cause is errno.
            if (::fsync(out.handle()) != 0)
                throw TBackupError(failure(error::SystemFault(errno, out.fileName())));
            out.close();
            KillPoint(TBackupStep::Piece);
            names << piece.Path();
        }
        if (size > options.FirstBlock && !whole.resize(options.FirstBlock))
            throw TBackupError(QStringLiteral("Archiv %1 nelze rozdělit na bloky: %2")
                                   .arg(QDir::toNativeSeparators(target), error::FileFault(whole)));
    }
    FsyncFile(temp.Path());
    names << temp.Path();
    return names;
}

// The journal's lines (the count, then the names), blank lines left out.
QStringList ReadJournal(const QString& journal)
{
    QFile in(journal);
    if (!in.open(QIODevice::ReadOnly))
        throw TBackupError(QStringLiteral("Soubor %1 nelze číst.").arg(QDir::toNativeSeparators(journal)));
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Removes what killed backups of the archive left beside it (pieces cut before
// a journal named them, the owner markers beside names a journal's set
// renamed); the files of a live backup stay. A piece a journal names is part
// of a set: a backup that wrote its journal after the caller looked for one and
// was killed then has left a set for the next reading to complete.
void RemoveDeadPieces(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString journal = JournalOf(target);
    file::RemoveDeadTempFiles(folder, QFileInfo(target).fileName(), [&journal](const QString& name) {
        if (!QFileInfo::exists(journal))
            return false;
        try {
            return ReadJournal(journal).mid(1).contains(name);
        } catch (const TBackupError&) {
            return true; // unreadable just now: nothing it may name is taken away
        }
    });
    file::RemoveDeadTempFiles(folder, QFileInfo(journal).fileName());
    file::SyncFolder(folder);
}

} // namespace

bool CompleteVolumeSet(const QString& archive, QString* error)
{
    const QString target = QFileInfo(archive).absoluteFilePath();
    const QString journal = JournalOf(target);
    if (!QFileInfo::exists(journal)) {
        RemoveDeadPieces(target);
        return true;
    }
    try {
        const QString folder = QFileInfo(target).absolutePath();
        const QString base = QFileInfo(target).fileName();
        const QStringList lines = ReadJournal(journal);
        bool numeric = false;
        const int count = lines.isEmpty() ? 0 : lines.first().toInt(&numeric);
        bool valid = numeric && count >= 1 && count <= 999 && lines.size() == count + 1;
        for (int i = 1; valid && i < lines.size(); ++i)
            valid = IsTempOf(lines[i], base);
        if (valid) {
            // The pieces first, the first file last: a piece whose temporary
            // file is gone was renamed already.
            for (int n = 2; n <= count; ++n) {
                const QString temp = QDir(folder).filePath(lines[n - 1]);
                if (QFileInfo::exists(temp)) {
                    KillPoint(TBackupStep::Rename);
                    RenameOnto(temp, zip::VolumeName(target, n));
                }
            }
            const QString first = QDir(folder).filePath(lines[count]);
            if (QFileInfo::exists(first)) {
                KillPoint(TBackupStep::Rename);
                RenameOnto(first, target);
            }
            // No piece of an older, longer set stays beside the new one.
            for (int n = count + 1; n <= 999 && QFileInfo::exists(zip::VolumeName(target, n)); ++n) {
                KillPoint(TBackupStep::Rename);
                QFile::remove(zip::VolumeName(target, n));
            }
            file::SyncFolder(folder);
        }
        // A journal that names no file of this archive is nobody's: it goes.
        QFile::remove(journal);
        RemoveDeadPieces(target);
        return true;
    } catch (const TBackupError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}


void SetBackupKillPoint(TBackupStep step, int occurrence)
{
    SetKillPoint(int(step), occurrence);
}

bool MakeBackup(const TAreaRoots& roots, const TBackupOptions& options, const TBackupProgress& progress,
                QString& error)
{
    error.clear();
    try {
        const QString target = QFileInfo(options.Archive).absoluteFilePath();
        const QString folder = QFileInfo(target).absolutePath();
        const std::vector<TAreaFolder> folders =
            AreaFolders(roots, options.FirmData, options.UserSettings, options.ProgramData);
        for (const TAreaFolder& f : folders)
            if (sys::SameDirectory(f.Folder, folder))
                throw TBackupError(QStringLiteral("Zálohu nelze uložit do složky se zálohovanými daty."));
        if (!QDir().mkpath(folder))
            throw TBackupError(QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));

        std::vector<TBackupFile> files;
        qint64 total = 0, databaseBytes = 0;
        for (const TAreaFolder& f : folders) {
            const QDir dir(f.Folder);
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
                const QString path = dir.filePath(name);
                if (!IsArchivedFile(f, path))
                    continue;
                files.push_back({&f, path, f.Stored + name, {}});
                total += QFileInfo(path).size();
                if (name == QLatin1String(db::kFolderFileName))
                    databaseBytes += QFileInfo(path).size();
            }
        }
        if (files.empty())
            throw TBackupError(QStringLiteral("Ve vybraných oblastech nejsou žádné soubory k zálohování."));
        const qint64 needMB = total / (1 << 20) + 1;
        if (!HasFreeSpace(folder, needMB) || !HasFreeSpace(sys::GetTempDir(), databaseBytes / (1 << 20) + 1))
            throw TBackupError(QStringLiteral("Na disku není dost místa pro zálohu (potřeba %1 MB).").arg(needMB));

        TStagingFolder stage(QStringLiteral("zaloha"));
        std::vector<TBackupFile*> databases;
        for (TBackupFile& f : files)
            if (QFileInfo(f.Path).fileName() == QLatin1String(db::kFolderFileName)) {
                f.Snapshot = stage.File(QStringLiteral("%1.sqlite").arg(databases.size()));
                databases.push_back(&f);
            }
        TakeSnapshots(databases);

        const QString base = QFileInfo(target).fileName();
        // A set a killed backup left complete under temporary names is put in
        // place first, and the rest of what killed backups left is removed.
        QString unfinished;
        if (!CompleteVolumeSet(target, &unfinished))
            throw TBackupError(unfinished);
        file::TOwnedTempFile temp;
        if (!temp.Claim(folder, base))
            throw TBackupError(QStringLiteral("Archiv nelze vytvořit ve složce %1.").arg(QDir::toNativeSeparators(folder)));
        {
            zip::TZipWriter writer(temp.Path(), target);
            writer.SetComment(options.Comment);
            writer.SetLevel(std::clamp(options.Level, 1, 9));
            writer.SetCallbacks({[&](double fraction) {
                                     KillPoint(TBackupStep::Compression);
                                     if (progress.Percent)
                                         progress.Percent(int(fraction * 100));
                                 },
                                 progress.Cancelled});
            TArea last = TArea::None;
            for (const TBackupFile& f : files) {
                if (f.Folder->Area != last && progress.AreaStarted)
                    progress.AreaStarted(f.Folder->Area);
                last = f.Folder->Area;
                const QDateTime time = QFileInfo(f.Path).lastModified();
                writer.AddFile(f.Entry, f.Snapshot.isEmpty() ? f.Path : f.Snapshot, time);
            }
            writer.Commit();
        }
        std::vector<std::unique_ptr<file::TOwnedTempFile>> pieces;
        const QStringList names = CutIntoPieces(temp, target, options, pieces);
        // The commit point: from here on the new set is the archive.
        WriteJournal(target, names);
        temp.Keep();
        for (auto& piece : pieces)
            piece->Keep();
        if (!CompleteVolumeSet(target, &unfinished))
            throw TBackupError(unfinished);
        if (progress.Percent)
            progress.Percent(100);
        return true;
    } catch (const zip::EZipError& e) {
        error = e.Message();
    } catch (const TBackupError& e) {
        error = e.Message();
    }
    return false;
}

} // namespace orbela::admin::backup
