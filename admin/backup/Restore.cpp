/*
 * Puts chosen entries of a backup archive back over the live data. TRestoreArchive opens and
 * classifies the archive, TRestoreChoice picks entries, and CheckRestoreEntries reads them without
 * storing anything. RestoreArchive extracts them to a staging folder, then checks, upgrades and
 * merges the staged databases; only then does it close the datasets, take the locks, copy the
 * tables in one transaction and rename the settings files into place. A damaged archive thus ends
 * the restore while the live data are still untouched. Failures travel as exceptions and become
 * the error text at the end.
 */
#include "admin/backup/Restore.h"

#include "admin/backup/Backup.h"

#include "admin/backup/BackupFiles.h"
#include "data/global/FirmFolderUse.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DatabaseTableStore.h"
#include "data/schema/SchemaUpgrade.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/error/ErrorText.h"
#include "platform/file/OwnedTempFile.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <sqlite3.h>

namespace orbela::admin::backup {

namespace {

// Added by both KillPoint and SetRestoreKillPoint, which must agree: a step of value 2 is number
// 12 in the numbering shared with the backup.
constexpr int kRestoreStepBase = 10;

void KillPoint(TRestoreStep step)
{
    // The qualifier is needed: inside this unnamed namespace the bare name finds this function,
    // which hides the one taking an int.
    backup::KillPoint(kRestoreStepBase + int(step));
}

QString NativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Ends the restore with the archive named as the cause. The text puts a full stop after why, so
// why must come without one.
[[noreturn]] void Damaged(const QString& archive, const QString& why)
{
    throw TBackupError(QStringLiteral("Záloha %1 je poškozená: %2. Obnova nebyla provedena.").arg(NativeName(archive), why));
}

// The program's own tables of a database file, which a restore keeps apart
// from the rows it replaces.
bool IsInternalTable(const QString& name)
{
    // Case is ignored because SQLite ignores it in table names. Tables matched here pass the check
    // of a staged file without a look-up in the group, and TablesOf leaves them out, so they are
    // not copied to the live data.
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("_orbela_"), Qt::CaseInsensitive);
}

// Why SQLite could not read a staged file, in the user's words.
QString ReadFailure(int code)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xFF is 10, SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_NOTADB: return QStringLiteral("soubor není databáze");
    case SQLITE_CORRUPT: return QStringLiteral("databáze je poškozená");
    case SQLITE_CANTOPEN: return QStringLiteral("databázi nelze otevřít");
    case SQLITE_IOERR: return QStringLiteral("soubor databáze nelze číst");
    case SQLITE_NOMEM: return QStringLiteral("nedostatek paměti");
    case SQLITE_FULL: return QStringLiteral("na disku není dost místa");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("databáze je zaneprázdněna");
    case SQLITE_ERROR: return QStringLiteral("databáze obsahuje nepřípustná data");
    default: return QStringLiteral("databázi nelze číst (kód chyby %1)").arg(code & 0xFF);
    }
}

// A plain read-only connection that trusts nothing in the file's schema.
struct TCheckConnection {
    sqlite3* db = nullptr;
    // SQLite usually hands out a handle even when opening fails, and that one must be closed too;
    // closing a null handle does nothing.
    ~TCheckConnection() { sqlite3_close_v2(db); }
    // After a failed open a null handle means that SQLite had no memory for it, so there is no
    // connection to ask for a code.
    QString Error() const { return ReadFailure(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM); }
    // Runs sql and hands each row to row; false with the engine's text in error.
    bool Each(const QString& sql, const std::function<void(sqlite3_stmt*)>& row, QString& error)
    {
        sqlite3_stmt* st = nullptr;
        // A failed prepare leaves its code in rc and skips the stepping, so it ends in the same
        // branch as a failed step. As an error may come after some rows, a caller must not use
        // what row gathered when the result is false.
        int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                row(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            error = Error();
            return false;
        }
        return true;
    }
};

// A file of the staging folder is thrown away after the restore, whatever
// happens to it: it is written without waiting for the disk, and its undo
// journal is kept in memory (a crash leaves only a staging folder).
void ThrowAwayFile(db::TSession& session, db::TDatabase& database)
{
    // Naming the schema limits both settings to this one attached file. They are made before a
    // transaction starts, since SQLite does not change synchronous inside one.
    const QString schema = db::QuoteIdentifier(database.SchemaName());
    session.ExecSQL(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(schema));
    session.ExecSQL(QStringLiteral("PRAGMA %1.journal_mode=MEMORY").arg(schema));
}

QString Text(sqlite3_stmt* st, int column)
{
    // A NULL column gives a null pointer, which fromUtf8 turns into an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

// Why the staged database of a folder of the group is unfit (empty: fit).
QString CheckStagedDatabase(const QString& file, schema::TableGroup group)
{
    TCheckConnection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return c.Error();
    // Both settings come before the first statement, so that even reading the schema happens under
    // them.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // SQLite cannot compare by a collation the connection does not know, so the program's own must
    // be registered before a query needs them.
    db::RegisterCzechCollations(c.db);
    QString error;
    QStringList check;
    if (!c.Each(QStringLiteral("PRAGMA quick_check"), [&](sqlite3_stmt* st) { check << Text(st, 0); }, error))
        return error;
    // A sound file gives exactly one row, ok. Otherwise each row is one problem, and the message
    // gives their number.
    if (check != QStringList{QStringLiteral("ok")})
        return QStringLiteral("kontrola databáze našla chyby (%1)").arg(check.size());

    struct TObject {
        QString Type, Name, Table;
    };
    std::vector<TObject> objects;
    if (!c.Each(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_schema"),
                [&](sqlite3_stmt* st) { objects.push_back({Text(st, 0), Text(st, 1), Text(st, 2)}); }, error))
        return error;
    QSet<QString> tables; // the tables of the file, in lower case
    // Tables go first and indexes in a second pass, so that an index is compared with the complete
    // set of tables whatever the order of the rows in sqlite_schema. Types other than these two,
    // such as views and triggers, are refused.
    for (const TObject& o : objects) {
        if (o.Type == QLatin1String("table")) {
            if (IsInternalTable(o.Name)) {
                tables.insert(o.Name.toLower());
                continue;
            }
            if (!schema::FindTable(group, o.Name))
                return QStringLiteral("obsahuje neznámou tabulku %1").arg(o.Name);
            bool rid = false;
            if (!c.Each(QStringLiteral("PRAGMA table_info(%1)").arg(db::QuoteIdentifier(o.Name)),
                        [&](sqlite3_stmt* st) {
                            // In table_info column 1 is the name and column 5 the place in the
                            // primary key, counted from 1, with 0 for a column outside it. So _rid
                            // must be the key's first column; a plain column of that name is not
                            // enough.
                            if (Text(st, 1) == QLatin1String("_rid") && sqlite3_column_int(st, 5) == 1)
                                rid = true;
                        },
                        error))
                return error;
            if (!rid)
                return QStringLiteral("tabulka %1 nemá sloupec _rid").arg(o.Name);
            tables.insert(o.Name.toLower());
        } else if (o.Type != QLatin1String("index")) {
            return QStringLiteral("obsahuje objekt %1 typu %2").arg(o.Name, o.Type);
        }
    }
    for (const TObject& o : objects) {
        if (o.Type != QLatin1String("index"))
            continue;
        if (!tables.contains(o.Table.toLower()))
            return QStringLiteral("obsahuje neznámý index %1").arg(o.Name);
        // SQLite makes the autoindexes itself for UNIQUE and PRIMARY KEY constraints, so they are
        // not looked for among the group's index definitions.
        if (o.Name.startsWith(QLatin1String("sqlite_autoindex_")) || IsInternalTable(o.Table))
            continue;
        // The dereference relies on the first loop: a table that is not internal got into tables
        // only after FindTable had found it.
        const db::TTableDef def = schema::ToTableDef(*schema::FindTable(group, o.Table));
        bool known = false;
        // An index's name is built from its table's name, so it is tried with the name in the
        // definition and with the one the file uses.
        for (const db::TIndexDef& ix : def.IndexDefs)
            known = known || db::IndexSqlName(def.TableName, ix).compare(o.Name, Qt::CaseInsensitive) == 0
                    || db::IndexSqlName(o.Table, ix).compare(o.Name, Qt::CaseInsensitive) == 0;
        if (!known)
            return QStringLiteral("obsahuje neznámý index %1").arg(o.Name);
    }
    return {};
}

// A staged database: the entry, its folder in the staging area, its prefix
// in the merged database.
struct TStagedDatabase {
    // Points into the archive's own list, so the archive must outlive the staged records.
    const TEntryInfo* Entry = nullptr;
    // Holds a single database file, named kFolderFileName.
    QString Folder;
    QString Prefix;
    // Filled by BringUp, without the prefix; the merged database has them as Prefix + name.
    QStringList Tables;
    QString Destination; // the destination folder
};

// A settings file waiting in the staging folder; Destination is the full path of the file, not its
// folder as for a database.
struct TStagedIni {
    const TEntryInfo* Entry = nullptr;
    QString File;
    QString Destination;
};

// Datasets closed for the swap are reopened on every way out.
struct TDataSetsClosed {
    const TRestoreHooks& hooks;
    bool closed = false;
    void Close()
    {
        if (hooks.CloseDataSets)
            hooks.CloseDataSets();
        // Set even when there is no CloseDataSets hook, so a ReopenDataSets hook given alone is
        // still called.
        closed = true;
    }
    ~TDataSetsClosed()
    {
        if (closed && hooks.ReopenDataSets)
            hooks.ReopenDataSets();
    }
};

QStringList TablesOf(db::TSession& session, db::TDatabase& database)
{
    QStringList names;
    db::TStmt st(session, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type='table' ORDER BY name")
                              .arg(db::QuoteIdentifier(database.SchemaName())));
    while (st.Step())
        if (!IsInternalTable(st.Text(0)))
            names << st.Text(0);
    return names;
}

// Brings a staged database to this program's version and lists its tables.
void BringUp(const QString& archive, db::TSession& session, db::TDatabase& source, TStagedDatabase& s)
{
    // Needs an entry with a group, which RestoreArchive ensures by making a TStagedDatabase for
    // such entries only.
    const schema::TableGroup group = *s.Entry->Group;
    // A newer schema is told apart from damage: the archive is sound, but this program cannot
    // bring its data down to its own version. An equal or older one goes on to UpgradeGroup.
    if (schema::StoredSchemaVersion(source) > schema::CurrentSchemaVersion(group))
        throw TBackupError(QStringLiteral("Zálohu %1 zapsala novější verze programu. Obnova nebyla provedena.")
                               .arg(NativeName(archive)));
    try {
        schema::UpgradeGroup(group, source);
    } catch (const schema::ESchemaUpgradeError& e) {
        Damaged(archive, e.Reason());
    }
    // Listed after the upgrade, so that tables it added or dropped are counted right.
    s.Tables = TablesOf(session, source);
}

// Brings each staged database to this program's version and gathers the
// tables of them all in one database, each prefixed by its folder; returns
// that database's folder. The largest staged database becomes it: its
// tables are only renamed (with their definitions), the other databases'
// tables are copied into it.
QString MergeStaged(const QString& archive, std::vector<TStagedDatabase>& staged, const TStagingFolder& stage)
{
    // Finds the first of the largest files: sizes 5, 9, 9 give index 1. Starting from -1 lets even
    // an empty file be chosen. The list must not be empty, as staged[largest] is used without a
    // test.
    size_t largest = 0;
    qint64 largestSize = -1;
    for (size_t i = 0; i < staged.size(); ++i) {
        const qint64 size = QFileInfo(QDir(staged[i].Folder).filePath(QLatin1String(db::kFolderFileName))).size();
        if (size > largestSize) {
            largest = i;
            largestSize = size;
        }
    }
    db::TSession session(stage.File(QStringLiteral("staging.sqlite")));
    TStagedDatabase& base = staged[largest];
    db::TDatabase merged(session, QStringLiteral("Merged"), base.Folder);
    merged.EnsureAttached(false);
    ThrowAwayFile(session, merged);
    // The upgrade must come before the renaming, while the tables still have the names the group
    // knows.
    BringUp(archive, session, merged, base);
    const QString schema = db::QuoteIdentifier(merged.SchemaName());
    merged.StartTransaction();
    try {
        // In folder A with the prefix A/, table T becomes A/T, so tables of the same name from two
        // folders can live in one file. SQLite's rename does not touch the name kept as data in
        // _orbela_tables, so that row is changed too, in the same transaction, and the two cannot
        // disagree.
        for (const QString& table : base.Tables) {
            const QString prefixed = base.Prefix + table;
            session.ExecSQL(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                                .arg(schema, db::QuoteIdentifier(table), db::QuoteIdentifier(prefixed)));
            session.ExecSQL(QStringLiteral("UPDATE %1._orbela_tables SET name = ? WHERE name = ?").arg(schema),
                            {prefixed, table});
        }
    } catch (...) {
        merged.Rollback();
        throw;
    }
    merged.Commit();
    // Numbers the sources without a gap where the largest is skipped. Each is closed before the
    // next is attached, so only one is open beside the merged database.
    int n = 0;
    for (size_t i = 0; i < staged.size(); ++i) {
        if (i == largest)
            continue;
        TStagedDatabase& s = staged[i];
        db::TDatabase source(session, QStringLiteral("Staged%1").arg(++n), s.Folder);
        source.EnsureAttached(false);
        ThrowAwayFile(session, source);
        BringUp(archive, session, source, s);
        for (const QString& table : s.Tables)
            db::CopyTable(source, table, merged, s.Prefix + table);
        source.Close();
    }
    // Closed so that RestoreArchive can attach the same file again under another name, in the
    // session of the live data.
    merged.Close();
    return base.Folder;
}

} // namespace

// ---------------------------------------------------------------------------

TRestoreArchive::TRestoreArchive(const QString& path) : path_(path)
{
    // A volume set whose replacement a killed backup left half done is
    // finished first: its pieces are read as one set only when they are of
    // one backup. Where that cannot be done (a read-only medium), the files
    // are read as they are.
    CompleteVolumeSet(path);
    // The constructor records failures instead of raising them: error_ says why the archive cannot
    // be read, refusal_ why a readable one will not be restored. RestoreArchive turns either into
    // its error.
    try {
        reader_ = std::make_unique<zip::TZipReader>(path);
    } catch (const zip::EZipError& e) {
        error_ = e.Message();
        return;
    }
    if (reader_->Status() != zip::TZipReader::TOpen::Ok) {
        error_ = QStringLiteral("Archiv %1 nelze číst: %2").arg(NativeName(path), reader_->StatusReason());
        return;
    }
    // Done before the entries are judged, so the firm and the comment are known even for an
    // archive that is then refused.
    SplitArchiveComment(reader_->Comment(), firma_, comment_);
    // Checked before classification, so an oversized list is not gone through. Exactly kMaxEntries
    // entries still pass.
    if (reader_->Count() > kMaxEntries) {
        refusal_ = QStringLiteral("Archiv %1 má příliš mnoho položek (%2). Obnova nebyla provedena.")
                       .arg(NativeName(path))
                       .arg(reader_->Count());
        return;
    }
    try {
        entries_ = ClassifyEntries(reader_->Entries());
    } catch (const zip::EZipError& e) {
        error_ = e.Message();
        reader_.reset();
        return;
    }
    for (const TEntryInfo& e : entries_)
        if (e.Refused) {
            // One refused entry bars the whole archive, even when it is not among the chosen ones;
            // the first is named.
            refusal_ = QStringLiteral("Archiv %1 obsahuje nepřípustnou položku %2. Obnova nebyla provedena.")
                           .arg(NativeName(path), e.Zip.Name);
            break;
        }
}

TRestoreArchive::~TRestoreArchive() = default;

int TRestoreArchive::Count(TArea area) const
{
    int n = 0;
    // Goes by the area alone, so entries that cannot be restored count too.
    for (const TEntryInfo& e : entries_)
        n += e.Area == area ? 1 : 0;
    return n;
}

bool TRestoreChoice::Wanted(size_t index, const TEntryInfo& entry) const
{
    // Comes first, so that neither a mark nor a chosen area can bring in an entry that is not
    // restorable.
    if (!entry.Restorable())
        return false;
    // index is the entry's place in the archive's list. Marks may be shorter than the list: with
    // three marks, entry 3 is simply not wanted. In this mode the areas play no part.
    if (OnlyMarked)
        return index < Marks.size() && Marks[index];
    return Areas[int(entry.Area)];
}

bool HasForeignFirmData(const TRestoreArchive& archive, const TAreaRoots& roots, const TRestoreChoice& choice)
{
    // The answer depends on the choice as well: an archive of firm A with firm B open is foreign
    // only if some of its firm data are wanted, not when just settings are.
    if (archive.Firma() == roots.Firma)
        return false;
    for (size_t i = 0; i < archive.Entries().size(); ++i)
        if (archive.Entries()[i].Area == TArea::FirmData && choice.Wanted(i, archive.Entries()[i]))
            return true;
    return false;
}

void SetRestoreKillPoint(TRestoreStep step, int occurrence)
{
    SetKillPoint(kRestoreStepBase + int(step), occurrence);
}

namespace {

// The station log's rows of this station are its own record of its logons,
// not data of the moment the archive was made: a restore keeps them, so that
// the next logon of this station finds its own last logon, not the backup's.
struct TStationRows {
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

bool IsStationLog(const TStagedDatabase& s, const QString& table)
{
    return s.Entry->Area == TArea::ProgramData && table.compare(QLatin1String("GLogSt"), Qt::CaseInsensitive) == 0;
}

TStationRows ReadStationRows(db::TSession& session, db::TDatabase& target, const QString& table)
{
    TStationRows kept;
    // A target without the table has nothing to keep; the empty result then makes
    // PutStationRowsBack only delete the backup's rows of this station.
    if (!db::TableExists(target, table))
        return kept;
    const QString qualified = QStringLiteral("\"%1\".%2").arg(target.SchemaName(), db::QuoteIdentifier(table));
    db::TStmt st(session, QStringLiteral("SELECT * FROM %1 WHERE SID = ?").arg(qualified));
    st.Bind(1, data::StationId);
    // Column names come from the prepared statement, so they are known even when no row follows.
    // Each row keeps its values in this order.
    for (int c = 0; c < sqlite3_column_count(st.Handle()); ++c)
        kept.Columns << QString::fromUtf8(sqlite3_column_name(st.Handle(), c));
    while (st.Step()) {
        QVariantList row;
        for (int c = 0; c < st.ColumnCount(); ++c)
            row << st.Column(c);
        kept.Rows.push_back(row);
    }
    return kept;
}

void PutStationRowsBack(db::TSession& session, db::TDatabase& target, const QString& table, const TStationRows& kept)
{
    const QString qualified = QStringLiteral("\"%1\".%2").arg(target.SchemaName(), db::QuoteIdentifier(table));
    // The copied table brought the backup's rows of this station; they go first, or they would
    // stand beside the kept ones.
    session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE SID = ?").arg(qualified), {data::StationId});
    // The bookmarks are the restored table's own: the kept rows get new ones.
    QStringList columns, marks;
    // Positions of the kept columns that the restored table also has. With kept columns _rid, SID,
    // X and no X in the restored table, taken is {1} and the statement inserts SID alone. Columns
    // that only the restored table has get their defaults.
    QList<int> taken;
    const db::TTableDef def = db::ReadTableDef(target, table);
    for (int c = 0; c < kept.Columns.size(); ++c)
        if (kept.Columns[c] != QLatin1String("_rid") && def.FieldDefs.IndexOf(kept.Columns[c]) >= 0) {
            columns << db::QuoteIdentifier(kept.Columns[c]);
            marks << QStringLiteral("?");
            taken << c;
        }
    for (const QVariantList& row : kept.Rows) {
        QVariantList values;
        for (int c : taken)
            values << row[c];
        session.ExecSQL(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(qualified, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        values);
    }
}

// The entries the restore of the choice reads, in the archive's order.
// Firm data without an open firm are never extracted.
std::vector<const TEntryInfo*> WantedEntries(const TRestoreArchive& archive, const TAreaRoots& roots,
                                             const TRestoreChoice& choice)
{
    std::vector<const TEntryInfo*> wanted;
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        const TEntryInfo& e = archive.Entries()[i];
        // An entry without a destination is dropped silently, so the callers may use DestinationOf
        // on the result without testing for an empty path.
        if (choice.Wanted(i, e) && !DestinationOf(e, roots).isEmpty())
            wanted.push_back(&e);
    }
    return wanted;
}

// Writes the entry's bytes to out; damage (a bad CRC, a size other than the
// declared one) is the archive's damage in the user's words.
void ExtractEntry(const TRestoreArchive& archive, const TEntryInfo& e, QIODevice& out,
                  const std::function<bool()>& cancelled)
{
    try {
        archive.Reader()->Extract(e.Zip.Index, out, e.Zip.Size, cancelled);
    } catch (const zip::EZipCancelled&) {
        // Passed on unchanged, so that stopping the work is not reported as a damaged archive.
        throw;
    } catch (const zip::EZipError& x) {
        QString why = x.Message();
        // Damaged adds its own full stop, and this avoids two in a row.
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        Damaged(archive.Path(), why);
    }
}

// Takes the bytes of an entry that is only checked.
class TDiscardDevice final : public QIODevice {
public:
    TDiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports everything as written; a smaller number would look like a failed write and not like
    // a good entry.
    qint64 writeData(const char*, qint64 size) override { return size; }
};

} // namespace

// Reads each wanted entry to its end, which brings out a bad CRC or a wrong size, but stores
// nothing and does not look inside the databases; that is left to the staging in RestoreArchive.
bool CheckRestoreEntries(const TRestoreArchive& archive, const TAreaRoots& roots, const TRestoreChoice& choice,
                         const std::function<bool()>& cancelled, QString& error)
{
    error.clear();
    if (!archive.Readable() || !archive.Refusal().isEmpty())
        return true; // the restore itself says why
    try {
        for (const TEntryInfo* e : WantedEntries(archive, roots, choice)) {
            TDiscardDevice sink;
            ExtractEntry(archive, *e, sink, cancelled);
        }
        return true;
    } catch (const zip::EZipError& e) {
        error = e.Message();
    } catch (const TBackupError& e) {
        error = e.Message();
    }
    return false;
}

bool RestoreArchive(db::TSession& session, const TRestoreArchive& archive, const TAreaRoots& roots,
                    const TRestoreChoice& choice, const TRestoreHooks& hooks, QString& error)
{
    error.clear();
    try {
        if (!archive.Readable())
            throw TBackupError(archive.Error());
        if (!archive.Refusal().isEmpty())
            throw TBackupError(archive.Refusal());

        // What goes where.
        const std::vector<const TEntryInfo*> wanted = WantedEntries(archive, roots, choice);
        quint64 bytes = 0;
        for (const TEntryInfo* e : wanted)
            bytes += e->Zip.Size;
        if (wanted.empty())
            throw TBackupError(QStringLiteral("V archivu nejsou vybrána žádná data k obnově."));
        // Rounded down and then one added, so the need is at least 1: 100 bytes ask for 1 MB,
        // 3145728 bytes for 4 MB.
        const qint64 needMB = qint64(bytes / (1u << 20)) + 1;
        // The temporary folder and each destination are asked for the whole sum, not for their own
        // share. After the first refusal the others are not asked.
        bool space = HasFreeSpace(sys::GetTempDir(), needMB);
        for (const TEntryInfo* e : wanted)
            space = space && HasFreeSpace(QFileInfo(DestinationOf(*e, roots)).absolutePath(), needMB);
        if (!space)
            throw TBackupError(QStringLiteral("Na disku není dost místa pro obnovu (potřeba %1 MB).").arg(needMB));

        // 1. Stage and check.
        TStagingFolder stage(QStringLiteral("obnova"));
        std::vector<TStagedDatabase> databases;
        std::vector<TStagedIni> inis;
        quint64 done = 0;
        TArea area = TArea::None;
        for (const TEntryInfo* e : wanted) {
            // Reports a change from the entry before: areas A, A, B give two calls. Entries of one
            // area that do not stand together would report it again.
            if (e->Area != area && hooks.AreaStarted)
                hooks.AreaStarted(e->Area);
            area = e->Area;
            KillPoint(TRestoreStep::Staging);
            // Taken before either list grows, so names in the staging folder do not repeat: a
            // database, a settings file and a database become 0, 1.ini and 2.
            const QString id = QString::number(databases.size() + inis.size());
            QString file;
            if (e->Group) {
                TStagedDatabase s;
                s.Entry = e;
                s.Folder = stage.File(id);
                s.Prefix = e->Folder + QLatin1Char('/');
                s.Destination = QFileInfo(DestinationOf(*e, roots)).absolutePath();
                QDir().mkpath(s.Folder);
                file = QDir(s.Folder).filePath(QLatin1String(db::kFolderFileName));
                databases.push_back(s);
            } else {
                file = stage.File(id + QStringLiteral(".ini"));
                inis.push_back({e, file, DestinationOf(*e, roots)});
            }
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly))
                throw TBackupError(QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(NativeName(file), error::FileFault(out)));
            ExtractEntry(archive, *e, out, hooks.Cancelled);
            // QFile buffers its writes, so a full disk may show only now; without the flush the
            // error would pass unnoticed when the file closes.
            if (!out.flush())
                throw TBackupError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(NativeName(file), error::FileFault(out)));
            done += e->Zip.Size;
            // Extraction fills the first 80 percent: 50 bytes of 200 give 20. The test of bytes
            // avoids a division by zero when all the entries are empty.
            if (hooks.Percent && bytes > 0)
                hooks.Percent(int(done * 80 / bytes));
        }
        // All files are checked before MergeStaged opens any of them for writing.
        for (const TStagedDatabase& s : databases) {
            const QString why = CheckStagedDatabase(QDir(s.Folder).filePath(QLatin1String(db::kFolderFileName)), *s.Entry->Group);
            if (!why.isEmpty())
                Damaged(archive.Path(), QStringLiteral("%1: %2").arg(s.Entry->Name, why));
        }
        // MergeStaged needs at least one database, so a restore of settings files alone skips it.
        const QString mergedFolder = databases.empty() ? QString() : MergeStaged(archive.Path(), databases, stage);

        // 2. Lock.
        TDataSetsClosed closed{hooks};
        // The Cancelled hook is consulted during extraction only, so from here on the restore runs
        // to its end or to an error. As closed is declared before use, it is destroyed after it,
        // and the datasets reopen once use is gone.
        closed.Close();
        data::TFirmFolderUse use(session);
        // Only databases count here; a restore of settings files alone takes neither lock.
        bool firm = false, program = false;
        for (const TStagedDatabase& s : databases) {
            firm = firm || s.Entry->Area == TArea::FirmData;
            program = program || s.Entry->Area == TArea::ProgramData;
        }
        QString holder;
        if (firm && !use.Take(roots.FirmLocal, roots.FirmShared, holder))
            throw TBackupError(QStringLiteral("Data %1 právě používá jiný uživatel (%2). Obnova nebyla provedena.")
                                   .arg(roots.Firma, holder));
        if (program && !use.TakeProgramData(roots.PrgLocal, roots.PrgShared, holder))
            throw TBackupError(QStringLiteral("Data %1 právě používá jiný uživatel (%2). Obnova nebyla provedena.")
                                   .arg(QStringLiteral("programu"), holder));
        KillPoint(TRestoreStep::Locking);

        // 3. Swap: every table of every chosen folder in one transaction.
        if (!databases.empty()) {
            db::TDatabase staged(session, QStringLiteral("ZalObnovaZdroj"), mergedFolder, true);
            std::vector<std::unique_ptr<db::TDatabase>> targets;
            staged.EnsureAttached(false);
            for (const TStagedDatabase& s : databases) {
                if (!QDir().mkpath(s.Destination))
                    throw TBackupError(QStringLiteral("Složku %1 nelze vytvořit.").arg(NativeName(s.Destination)));
                // targets[i] belongs to databases[i], and the swap relies on that order. The
                // number makes each attached name different.
                targets.push_back(std::make_unique<db::TDatabase>(
                    session, QStringLiteral("ZalObnovaCil%1").arg(targets.size() + 1), s.Destination));
                targets.back()->EnsureAttached(true);
            }
            // An SQLite transaction belongs to the connection, so starting it through the first
            // target covers all of them. They are all attached by now.
            targets.front()->StartTransaction();
            try {
                for (size_t i = 0; i < databases.size(); ++i)
                    for (const QString& table : databases[i].Tables) {
                        // The station's rows must be read before CopyTable replaces the table and
                        // put back after it, all within the transaction, so a rollback undoes
                        // these changes as well.
                        const bool stationLog = IsStationLog(databases[i], table);
                        TStationRows kept;
                        if (stationLog)
                            kept = ReadStationRows(session, *targets[i], table);
                        db::CopyTable(staged, databases[i].Prefix + table, *targets[i], table);
                        if (stationLog)
                            PutStationRowsBack(session, *targets[i], table, kept);
                    }
            } catch (...) {
                // The rollback comes first, so that no database is closed while the transaction is
                // open.
                targets.front()->Rollback();
                for (auto& t : targets)
                    t->Close();
                staged.Close();
                throw;
            }
            targets.front()->Commit();
            for (auto& t : targets)
                t->Close();
            staged.Close();
        }
        if (hooks.Percent)
            hooks.Percent(95);

        // 4. The settings files, each renamed into place.
        for (const TStagedIni& ini : inis) {
            const QString folder = QFileInfo(ini.Destination).absolutePath();
            const QString base = QFileInfo(ini.Destination).fileName();
            QDir().mkpath(folder);
            file::RemoveDeadTempFiles(folder, base);
            file::TOwnedTempFile temp;
            // The copy is made beside the destination because the staging folder may be on another
            // file system, where a rename could not reach. QFile::copy does not overwrite, so it
            // needs a path where no file exists yet.
            if (!temp.Claim(folder, base) || !QFile::copy(ini.File, temp.Path()))
                throw TBackupError(QStringLiteral("Soubor %1 nelze obnovit.").arg(NativeName(ini.Destination)));
            // Flushed before the rename; otherwise a crash could leave the final name on a file
            // whose content had not reached the disk.
            FsyncFile(temp.Path());
            KillPoint(TRestoreStep::IniRename);
            // What the running program holds of the file would write over it.
            ini::SealUntilRestart(ini.Destination);
            RenameOnto(temp.Path(), ini.Destination);
            // Comes after the rename, when the temporary file has already become the destination.
            temp.Keep();
            file::SyncFolder(folder);
        }
        if (hooks.Percent)
            hooks.Percent(100);
        return true;
    } catch (const zip::EZipError& e) {
        // When a handler runs, unwinding has already removed the staging folder and reopened any
        // closed datasets. Exceptions of other types pass on to the caller.
        error = e.Message();
    } catch (const TBackupError& e) {
        error = e.Message();
    } catch (const db::EDatabaseError& e) {
        // The database's message alone does not say what became of the restore, so that is put in
        // front of it; the other two texts are passed on as they are.
        error = QStringLiteral("Obnova nebyla provedena: %1").arg(e.Message());
    }
    return false;
}

} // namespace orbela::admin::backup
