#include "platform/db/DatabaseCopy.h"

#include "platform/db/Collation.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/error/ErrorText.h"
#include "platform/file/KillPoint.h"
#include "platform/file/OwnedTempFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace orbela::db {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw EDBEngineError(kErrGeneral, message);
}

// A plain connection of our own, closed on every path.
struct TConnection {
    sqlite3* db = nullptr;
    ~TConnection() { sqlite3_close_v2(db); }
    // The cause of the connection's failing call rc about file, for the user.
    QString Error(int rc, const QString& file) const { return error::EngineFault(db, rc, file); }
};

struct TBackup {
    sqlite3_backup* b = nullptr;
    ~TBackup() { if (b) sqlite3_backup_finish(b); }
};

// A copy is built under a temporary name of its own beside the target (see
// OwnedTempFile.h), so what a killed one left is told from the files of a
// live one.
const QString kTempBase = QLatin1String(kFolderFileName);

// The mend's fault points, apart from the steps of the other work that writes files.
constexpr int kMendStepBase = 30;

int CountTables(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' AND name NOT LIKE '\\_orbela\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

} // namespace

void RemoveDeadCopies(const QString& folder)
{
    file::RemoveDeadTempFiles(folder, kTempBase);
}

int CopyFolderDatabase(const QString& sourceFolder, const QString& targetFolder, const TFolderCopyOptions& options)
{
    const QString sourceFile = QFileInfo(QDir(sourceFolder).absoluteFilePath(QLatin1String(kFolderFileName)))
                                   .absoluteFilePath();
    const QString targetDir = QFileInfo(targetFolder).absoluteFilePath();
    const QString targetFile = QDir(targetDir).absoluteFilePath(QLatin1String(kFolderFileName));
    // Before anything may refuse: a copy killed after its file was linked into
    // place left its temporary name beside it, and the refusal of a folder that
    // holds a database must not keep that full-size file there for good.
    RemoveDeadCopies(targetDir);
    if (QFileInfo(sourceFile).size() <= 0)
        Fail(QStringLiteral("Ve složce %1 nejsou žádná data ke zkopírování.").arg(QDir::toNativeSeparators(sourceFolder)));
    if (QFileInfo(sourceFile).canonicalPath() == QFileInfo(targetDir).canonicalFilePath())
        Fail(QStringLiteral("Složku %1 nelze kopírovat sama do sebe.").arg(QDir::toNativeSeparators(sourceFolder)));
    // A journal with content but without its database would be taken for a
    // crashed commit of the copy and rolled into it. (An empty one is what
    // journal_mode=TRUNCATE leaves behind: harmless.)
    if (QFileInfo::exists(targetFile) || QFileInfo(targetFile + QStringLiteral("-journal")).size() > 0
        || QFileInfo(targetFile + QStringLiteral("-wal")).size() > 0)
        Fail(QStringLiteral("Ve složce %1 už databáze je; nebude přepsána.").arg(QDir::toNativeSeparators(targetDir)));
    if (!QDir().mkpath(targetDir))
        Fail(QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(targetDir)));

    TConnection source;
    // Read-write without create: a hot journal of a crashed writer is rolled back
    // by SQLite before the copy reads the file.
    if (const int rc = sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &source.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        rc != SQLITE_OK)
        Fail(QStringLiteral("Databázi %1 nelze otevřít: %2")
                 .arg(QDir::toNativeSeparators(sourceFile), source.Error(rc, sourceFile)));
    sqlite3_busy_timeout(source.db, options.BusyTimeoutMs);

    file::TOwnedTempFile temp;
    if (!temp.Claim(targetDir, kTempBase))
        Fail(QStringLiteral("Kopii databáze ve složce %1 nelze vytvořit: %2")
                 .arg(QDir::toNativeSeparators(targetDir), error::SystemFault(errno, targetDir)));
    int tables = 0;
    {
        TConnection target;
        if (const int rc = sqlite3_open_v2(QFile::encodeName(temp.Path()).constData(), &target.db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            rc != SQLITE_OK)
            Fail(QStringLiteral("Kopii databáze ve složce %1 nelze vytvořit: %2")
                     .arg(QDir::toNativeSeparators(targetDir), target.Error(rc, temp.Path())));
        sqlite3_exec(target.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        TBackup backup;
        backup.b = sqlite3_backup_init(target.db, "main", source.db, "main");
        if (!backup.b)
            Fail(QStringLiteral("Kopii databáze %1 nelze začít: %2")
                     .arg(QDir::toNativeSeparators(sourceFile), target.Error(sqlite3_extended_errcode(target.db), sourceFile)));
        // All pages in one step: one read transaction, one committed picture.
        int rc;
        for (;;) {
            rc = sqlite3_backup_step(backup.b, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // busy handler of the source connection gave up: the writer held on too long
                Fail(QStringLiteral("Databáze %1 je zaneprázdněna jiným uživatelem; kopii zkuste znovu.")
                         .arg(QDir::toNativeSeparators(sourceFile)));
            }
            if (rc != SQLITE_OK)
                break;
        }
        const int finish = sqlite3_backup_finish(backup.b);
        backup.b = nullptr;
        // The step's failure is kept by the target's connection (a full disk
        // there), or is the source's (a damaged file), told by the step's code.
        if (rc != SQLITE_DONE || finish != SQLITE_OK)
            Fail(QStringLiteral("Kopie databáze %1 do složky %2 selhala: %3")
                     .arg(QDir::toNativeSeparators(sourceFile), QDir::toNativeSeparators(targetDir),
                          target.Error(rc != SQLITE_DONE ? rc : finish, temp.Path())));
        tables = CountTables(target.db);
    }

    // Into place without replacing anything (another copy may have finished
    // meanwhile): a hard link fails when the name is taken; where the file
    // system has no hard links (some network shares), a rename that refuses to
    // replace; where that is unknown too, a plain rename after a last look.
    const QByteArray from = QFile::encodeName(temp.Path()), to = QFile::encodeName(targetFile);
    int rc = ::link(from.constData(), to.constData());
    if (rc != 0 && errno != EEXIST) {
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            if (QFileInfo::exists(targetFile)) {
                errno = EEXIST;
            } else {
                rc = ::rename(from.constData(), to.constData());
            }
        }
        if (rc == 0)
            temp.Keep(); // the temporary name is gone: it is the target now
    }
    if (rc != 0) {
        const int err = errno;
        if (err == EEXIST)
            Fail(QStringLiteral("Ve složce %1 už databáze je; nebude přepsána.").arg(QDir::toNativeSeparators(targetDir)));
        Fail(QStringLiteral("Kopii databáze nelze uložit do složky %1: %2")
                 .arg(QDir::toNativeSeparators(targetDir), error::SystemFault(err, targetFile)));
    }
    file::SyncFolder(targetDir);
    return tables; // the temporary name goes with `temp`
}

int CopyFolderDatabase(TDatabase& source, const QString& targetFolder, const TFolderCopyOptions& options)
{
    source.Session().CheckOwner();
    return CopyFolderDatabase(source.Folder(), targetFolder, options);
}

namespace {

// The lines of a check's rows without the "*** in database X ***" headers;
// empty when the check answered "ok".
QStringList CheckLines(const std::function<bool(QString& row)>& nextRow)
{
    QStringList lines;
    QString row;
    while (nextRow(row)) {
        if (row == QLatin1String("ok"))
            continue;
        for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("*** in database ")))
                lines << line;
    }
    return lines;
}

QStringList CheckConnection(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); rc != SQLITE_OK)
        return {error::EngineFault(db, rc, QString::fromUtf8(sql))};
    int rc = SQLITE_ROW;
    QStringList lines = CheckLines([&](QString& row) {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            return false;
        row = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        return true;
    });
    if (rc != SQLITE_DONE)
        lines << error::EngineFault(db, rc, QString::fromUtf8(sql));
    sqlite3_finalize(st);
    return lines;
}

void Exec(sqlite3* db, const char* sql, const QString& failure)
{
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        Fail(failure.arg(error::EngineFault(db, rc, QString::fromUtf8(sql))));
}

// Copies every page of one database into another through the backup API.
void CopyPages(sqlite3* to, const char* toName, sqlite3* from, const char* fromName, const QString& failure)
{
    TBackup backup;
    backup.b = sqlite3_backup_init(to, toName, from, fromName);
    if (!backup.b)
        Fail(failure.arg(error::EngineFault(to, sqlite3_extended_errcode(to), QString::fromUtf8(toName))));
    const int rc = sqlite3_backup_step(backup.b, -1);
    const int finish = sqlite3_backup_finish(backup.b);
    backup.b = nullptr;
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        Fail(failure.arg(error::EngineFault(to, rc != SQLITE_DONE ? rc : finish, QString::fromUtf8(toName))));
}

} // namespace

QString CheckDatabaseFile(TDatabase& database, bool quick)
{
    const QString schema = database.EnsureAttached(true);
    try {
        TStmt st(database.Session(), QStringLiteral("PRAGMA %1.%2")
                                         .arg(QuoteIdentifier(schema),
                                              quick ? QStringLiteral("quick_check") : QStringLiteral("integrity_check")));
        return CheckLines([&st](QString& row) {
                   if (!st.Step())
                       return false;
                   row = st.Text(0);
                   return true;
               })
            .join(QLatin1Char('\n'));
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
}

void SetMendKillPoint(TMendStep step, int occurrence)
{
    file::SetKillPoint(kMendStepBase + int(step), occurrence);
}

bool MendIndexDamage(TDatabase& database)
{
    TSession& session = database.Session();
    session.CheckOwner();
    const QByteArray schema = database.EnsureAttached(true).toUtf8();
    const QString folder = QFileInfo(database.FilePath()).absolutePath();
    const QString failure = QStringLiteral("Databázi ve složce %1 nelze opravit: %2").arg(QDir::toNativeSeparators(folder));

    RemoveDeadCopies(folder);
    file::TOwnedTempFile temp;
    if (!temp.Claim(folder, kTempBase))
        Fail(failure.arg(error::SystemFault(errno, folder)));
    auto open = [&](TConnection& c) {
        if (const int rc = sqlite3_open_v2(QFile::encodeName(temp.Path()).constData(), &c.db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            rc != SQLITE_OK)
            Fail(failure.arg(c.Error(rc, temp.Path())));
        // The tables' text columns sort by the program's collations.
        RegisterCzechCollations(c.db);
    };
    {
        // The pages as they are, damaged ones too (the copy does not read the trees).
        TConnection copy;
        open(copy);
        CopyPages(copy.db, "main", session.Handle(), schema.constData(), failure);
        file::KillPoint(kMendStepBase + int(TMendStep::Copied));
        // The indexes set aside: their pages are left to no tree.
        Exec(copy.db, "PRAGMA writable_schema=ON; DELETE FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL; "
                      "PRAGMA writable_schema=OFF",
             failure);
    }
    {
        TConnection copy;
        open(copy);
        // With the indexes aside, pages no longer used are all that a sound file shows.
        static const QRegularExpression unused(QStringLiteral("^Page \\d+ is never used$"));
        for (const QString& line : CheckConnection(copy.db, "PRAGMA quick_check"))
            if (!unused.match(line).hasMatch())
                return false;
        // Built anew from the tables' rows, the unused pages gone.
        Exec(copy.db, "VACUUM", failure);
        file::KillPoint(kMendStepBase + int(TMendStep::Compacted));
        const QStringList left = CheckConnection(copy.db, "PRAGMA integrity_check");
        if (!left.isEmpty())
            return false;
        CopyPages(session.Handle(), schema.constData(), copy.db, "main", failure);
    }
    return true;
}

} // namespace orbela::db
