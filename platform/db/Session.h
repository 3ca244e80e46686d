#pragma once
// TSession: the one SQLite connection of the program, and TDatabase: a named
// database (an alias) onto one data folder's file, with savepoint transactions.
//
// Storage. Every data folder that holds tables is one SQLite file in that folder
// (kFolderFileName). The connection's main database is a real file given by the
// caller, in the shared data area: SQLite keeps the record of a multi-file commit next
// to it. Each distinct folder file is attached once and reference-counted; the names of
// TDatabase objects are aliases onto attachments, so two names may share one folder.
// A folder is attached only once it holds tables (or a table is created in it). At most
// 7 standing and 3 temporary attachments; attaching and detaching happen only outside
// transactions. Every attached file runs with journal_mode=TRUNCATE and
// synchronous=FULL, checked after the attach; the busy timeout is 5 s.
//
// Lifetime. Tables and queries go before their databases, databases before the
// session (data modules own them in that order).
//
// Threads. The session has one owner thread at a time (the creating thread first). A
// worker takes ownership for its whole run (TakeOwnership/ReleaseOwnership); any call
// from a thread that does not own the session is an internal error.
//
// Transactions. TDatabase::StartTransaction/Commit/Rollback are savepoints on the
// session's one stack, strictly last-in first-out across all databases; committing or
// rolling back anything but the innermost transaction is an internal error. Posts and
// deletes of datasets add "lazy" savepoints that open only at the first write (or the
// first StartTransaction) after they are armed. SQLITE_BUSY inside a transaction rolls
// back the whole (outermost) transaction and raises EDBEngineError kErrLocked.
//
// Commits seen by other processes. Beside each shared (non-temporary) folder file,
// "<file>.changes" holds a counter in shared memory that every session raises
// after each commit that wrote the file. A cursor reads it before it reads a page
// and compares it on each step it serves from its cached rows: a change costs one
// real look at the file's data_version, no change costs no system call.

#include "platform/db/DBError.h"
#include "platform/db/TableDefs.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbela::db {

class TSession;
class TDatabase;
class TTable;

// The file that holds a data folder's tables.
inline constexpr const char* kFolderFileName = "data.sqlite";

// Record locks between processes, provided by the lock layer. With none installed,
// Edit locks nothing.
class IRecordLockProvider {
public:
    virtual ~IRecordLockProvider() = default;
    // Locks the record for this process; on failure returns false with a Czech
    // message for the user in `error`.
    virtual bool LockRecord(TTable& table, qint64 rid, QString& error) = 0;
    virtual void UnlockRecord(TTable& table, qint64 rid) = 0;
    // Around a table's Open and Close: a shared lock per open table, exclusive when
    // TTable::Exclusive is set. A refusal throws (the table turns it into an
    // EDBEngineError kErrLocked with the provider's message).
    virtual void TableOpened(TTable& table) { (void)table; }
    virtual void TableClosed(TTable& table) { (void)table; }
};

struct TSessionOptions {
    QString Vfs;                 // SQLite VFS name; empty: the default
    int BusyTimeoutMs = 5000;
};

// A prepared statement borrowed from the session's cache for one use. The destructor
// resets it and returns it, so no statement stays open while the program is idle.
class TStmt {
public:
    TStmt(TSession& session, const QString& sql);
    ~TStmt();
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;

    void Bind(int index1, const QVariant& value); // 1-based; null QVariant binds NULL
    void BindAll(const QVariantList& values, int first = 1);
    // Steps once: true when a row is ready. Errors raise EDBEngineError.
    bool Step();
    // Runs to completion (for statements without result rows).
    void Run();
    void Reset();
    int ColumnCount() const;
    QVariant Column(int i) const { return ColumnOf(stmt_, i); } // NULL, qint64, double, QString or QByteArray
    static QVariant ColumnOf(sqlite3_stmt* stmt, int i);        // the same of any statement
    qint64 Int64(int i) const;
    double Double(int i) const;
    QString Text(int i) const;
    bool IsNull(int i) const;
    int VmSteps() const;          // SQLite VM steps of this use of the statement
    sqlite3_stmt* Handle() const { return stmt_; }
private:
    TSession& session_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool started_ = false; // a row was returned since the last reset
};

class TSession {
public:
    // Opens the connection with `mainFile` as main (created when missing). The folder
    // of the file must exist.
    explicit TSession(const QString& mainFile, const TSessionOptions& options = {});
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    QString MainFile() const { return mainFile_; }

    // Opens the connection again with another main file, keeping every database
    // (name and folder) registered: the data modules survive a move of the shared
    // data. Refused (EDBInternalError) inside a transaction and while a table is
    // open on any database; every attachment is let go first. When the new file
    // cannot be opened the old connection stays and the error is raised. Cached
    // statements, table definitions and deferred answers are forgotten and every
    // cursor's cached rows are dropped.
    void Reopen(const QString& mainFile);

    // --- owner thread ---------------------------------------------------------
    void TakeOwnership();     // the calling thread becomes the owner (none may hold it)
    void ReleaseOwnership();  // the owner gives it up
    void CheckOwner() const;  // internal error unless called on the owner thread
    // Whether the calling thread owns the session now (a worker may hold it).
    bool IsOwnedByThisThread() const { return owned_ && owner_ == std::this_thread::get_id(); }

    // --- counters, for tests and benchmarks ---------------------------------------
    // Statements run through TStmt and the SQLite VM steps they took, since the
    // session opened.
    quint64 StatementsRun() const { return statementsRun_; }
    quint64 VmStepsRun() const { return vmStepsRun_; }
    // Statements compiled (the others came prepared from the cache).
    quint64 StatementsPrepared() const { return statementsPrepared_; }
    // How many prepared statements the session keeps for reuse.
    static constexpr size_t StmtCacheCapacity() { return TStmtCache::kCapacity; }

    // --- databases --------------------------------------------------------------
    // The database with this name (case-insensitive), or nullptr.
    TDatabase* FindDatabase(const QString& name) const;
    std::vector<TDatabase*> Databases() const;
    int StandingAttachmentCount() const;
    int TemporaryAttachmentCount() const;

    // --- transactions ---------------------------------------------------------
    bool InTransaction() const { return !stack_.empty(); }
    int TransactionDepth() const { return int(stack_.size()); }

    // --- record locks -----------------------------------------------------------
    // The provider must outlive every table opened while it was installed: a table
    // gives its locks back to the provider that granted them.
    void SetLockProvider(IRecordLockProvider* provider) { lockProvider_ = provider; }
    IRecordLockProvider* LockProvider() const { return lockProvider_; }

    // --- deferred questions -------------------------------------------------------
    // A rule that must ask the user while a transaction may be open calls Ask. With no
    // transaction open the question is shown at once (ask() is called). Inside a
    // transaction it is deferred: EDeferredQuestion unwinds to the outermost post or
    // delete, which rolls everything back, asks with nothing open and re-runs the
    // operation; during the re-run Ask returns the answers given, keyed by `key`
    // (also those asked at once before the deferral). Answers are forgotten when
    // the outermost post or delete ends.
    bool Ask(const QString& key, const std::function<bool()>& ask);

    // --- for the layer's own classes ----------------------------------------------
    sqlite3* Handle() const { return db_; }
    // Runs SQL without result rows; writes go through BeforeWrite first.
    void ExecSQL(const QString& sql, const QVariantList& params = {});
    // Opens pending lazy savepoints: call before any write.
    void BeforeWrite();
    // Lazy savepoints of posts and deletes; ids are never reused.
    int ArmLazySavepoint();
    void ReleaseSavepoint(int id);   // commits the savepoint (no-op when gone)
    // Rolls it back (no-op when gone). With unwindNested, savepoints opened above it
    // and left open by a failing handler are rolled back with it (their owners'
    // later Rollback is a no-op); without, anything above it is an internal error.
    void RollbackSavepoint(int id, bool unwindNested = false);
    bool SavepointAlive(int id) const;
    bool SavepointMaterialized(int id) const;
    // Raises the engine error for a SQLite result code (rolling back everything when
    // the database was busy inside a transaction).
    [[noreturn]] void RaiseError(int rc, const QString& context = {});
    // Change stamps: Generation() grows with every rollback and with writes whose
    // table is unknown; TableGeneration with the layer's writes to that table.
    quint64 Generation() const { return generation_; }
    quint64 TableGeneration(const QString& tableKey) const
    {
        auto it = tableGen_.find(tableKey);
        return it == tableGen_.end() ? 0 : it->second;
    }
    // The shared commit counter of an attachment's file (see above); nullptr when
    // the file has none. ReadChanges reads it as other processes raise it.
    static quint64 ReadChanges(const quint64* counter);
    // A stable pointer to the table's stamp (valid for the session's life).
    const quint64* TableGenerationSlot(const QString& tableKey) { return &tableGen_[tableKey]; }
    void BumpTable(const QString& tableKey) { ++tableGen_[tableKey]; }
    void BumpAll() { ++generation_; }
    // The file's data_version (-1 when it cannot be read); schema is its
    // quoted name. Inside the read scope's transaction the file is read once:
    // the first look takes its shared lock, which keeps every other
    // connection's commit out until the transaction ends, and this
    // connection's own commits never move it.
    qint64 DataVersion(const QString& quotedSchema);
    // A read transaction for one batch of reads (nothing when a transaction is open).
    class TReadTxn {
    public:
        explicit TReadTxn(TSession& s);
        ~TReadTxn();
    private:
        TSession& s_;
        bool began_ = false;
    };
    // One deferred read transaction over a batch of work that reads many times
    // (a window's construction and first fill): its statements share one shared
    // lock of the files instead of taking and dropping it each. The outermost
    // scope opens it when nothing is open; a scope inside another joins it. The
    // session ends it by itself before anything that must not run inside it:
    // a statement that writes, a savepoint, an attach or detach, a question
    // (Ask), a key-set build, a change of the owner thread, and the return to
    // the event loop (also the loop of a modal window or a message box), so the
    // lock is held no longer than the work and a writer of another process
    // waits at most that long. The scope's end (also by an exception) ends it.
    class TReadScope {
    public:
        explicit TReadScope(TSession& s);
        ~TReadScope();
        TReadScope(const TReadScope&) = delete;
        TReadScope& operator=(const TReadScope&) = delete;
    private:
        TSession& s_;
    };
    // Whether the read scope's transaction is open now.
    bool InReadScope() const { return readScopeOpen_; }
    // Ends the read scope's transaction now (nothing when none is open); the
    // rest of the scope reads statement by statement.
    void EndReadScope();
    sqlite3_stmt* AcquireStmt(const QString& sql);
    void ReturnStmt(const QString& sql, sqlite3_stmt* stmt);

    // Table definitions read from the files, valid while the file's schema
    // version is unchanged.
    const TTableDef* CachedTableDef(const QString& tableKey, qint64 schemaVersion) const
    {
        auto it = defCache_.find(tableKey);
        return it != defCache_.end() && it->second.SchemaVersion == schemaVersion ? &it->second.Def : nullptr;
    }
    void CacheTableDef(const QString& tableKey, qint64 schemaVersion, const TTableDef& def)
    {
        defCache_[tableKey] = {schemaVersion, def};
    }
    void ForgetTableDef(const QString& tableKey) { defCache_.erase(tableKey); }
    // A cached definition whose schema version was confirmed with the file's
    // commit counter at `changes` lately (at most 100 ms ago, with no write or
    // rollback of this session since): while the counter stands there, no commit
    // has changed the schema, and the definition needs no look at the file.
    const TTableDef* ConfirmedTableDef(const QString& tableKey, quint64 changes, qint64 nowMs) const
    {
        auto it = defCache_.find(tableKey);
        if (it == defCache_.end() || !it->second.Confirmed)
            return nullptr;
        const TDefEntry& e = it->second;
        return e.Changes == changes && e.Generation == generation_ && nowMs - e.CheckedMs < 100 ? &e.Def : nullptr;
    }
    void ConfirmTableDef(const QString& tableKey, quint64 changes, qint64 nowMs)
    {
        auto it = defCache_.find(tableKey);
        if (it == defCache_.end())
            return;
        it->second.Confirmed = true;
        it->second.Changes = changes;
        it->second.Generation = generation_;
        it->second.CheckedMs = nowMs;
    }
    // A monotonic clock in milliseconds that costs no system call (a few ms of
    // resolution): for the "at most every 100 ms" checks.
    static qint64 CoarseClockMs();

    // Deferred-question bookkeeping (for datasets).
    struct TPendingQuestion { QString Key; std::function<bool()> AskFn; };
    QHash<QString, bool>& AnsweredQuestions() { return answered_; }
    int& OuterOperationDepth() { return outerOps_; }

private:
    friend class TDatabase;
    friend class TStmt;
    struct TAttachment {
        TAttachment() = default;
        TAttachment(const TAttachment&) = delete;
        TAttachment& operator=(const TAttachment&) = delete;
        ~TAttachment();
        QString Path;     // canonical path of the file
        QString Schema;   // SQLite schema name ("f1", …)
        int RefCount = 0;
        bool Temporary = false;
        quint64* Changes = nullptr; // the shared commit counter, mapped
        bool ChangesWritable = false;
        bool ChangePending = false; // the commit now running wrote the file
        quint64 Serial = 0;         // new for every attaching of the file
        quint64 OwnCommits = 0;     // this connection's commits that wrote the file
        // Its attaching anew failed (the file damaged): its schema is absent
        // and every statement tries to attach it once more.
        bool Unattached = false;
    };
    struct TSavepoint {
        int Id = 0;
        TDatabase* Owner = nullptr; // nullptr: lazy savepoint of a dataset
        bool Materialized = false;
    };

    // Opens a connection on the main file with the program's collations and
    // settings (busy timeout, attachment limit); raises on failure.
    static sqlite3* OpenConnection(const QString& mainFile, const TSessionOptions& options);
    TAttachment* Attach(const QString& path, bool temporary);
    void ReleaseAttachment(TAttachment* a);
    void DetachNow(TAttachment* a);
    void FlushPendingDetaches();
    void ApplyFilePragmas(const QString& schema);
    void CheckCollationVersion(const QString& schema);
    // Rolls the whole transaction back and empties the stack. With a cause, the
    // savepoints dropped are remembered as lost: committing one later raises
    // the cause (its work is gone), rolling one back is quiet.
    void ForceRollbackAll(const std::vector<TDBErrorEntry>* cause = nullptr);
    // Whether the engine has already rolled the open transaction back by itself
    // (a full disk, an I/O error, a read-only file).
    bool EngineRolledBack() const;
    // Forgets a lost savepoint; answers whether it was one.
    bool TakeLost(int id);
    // Attaches the files again after one was found damaged or without its
    // tables: the engine keeps what it read of a file (its schema, its
    // header) until the file is attached anew, so a file put back in place
    // under the running program would still read as damaged. Runs at the next
    // statement with nothing open; a statement still running defers it. A
    // file that cannot be attached stays out, and only it is tried again at
    // each later statement; the statements that read it fail naming it.
    // Never runs from inside itself (its own statements do not start it).
    void ReattachFiles();
    bool reattach_ = false;       // every file is to be attached anew
    bool retryUnattached_ = false; // a file whose attaching failed is to be tried again
    bool reattaching_ = false;
    // The file being attached (its damage is named by RaiseError).
    QString attaching_;
    // The attached file that cannot be read now (damaged, cut short or
    // emptied), asked of the engine without waiting for locks; empty when
    // none is found. With a schema, only that file is looked at.
    QString DamagedFile(const QString& schema = {});
    // The user's text of a damaged data file.
    static QString DamagedFileText(const QString& file);
    void UpdateOpenCount();
    void ExecRaw(const char* sql);
    static int OnCommit(void* session);
    static int OnBusy(void* session, int count);
    // After a statement ran: raises the counters of the files a commit wrote.
    void AfterStep() { if (commitPending_) PublishCommit(); }
    void PublishCommit();
    friend class TStmt;
    void ExecCached(const QString& sql); // a statement without parameters, prepared once
    void PushSavepoint(TDatabase* owner, bool materialize);
    int TopIndexOf(int id) const;
    void RegisterDatabase(TDatabase* db);
    void UnregisterDatabase(TDatabase* db);

    sqlite3* db_ = nullptr;
    QString mainFile_;
    TSessionOptions options_;
    std::thread::id owner_;
    bool owned_ = true;
    std::vector<std::unique_ptr<TAttachment>> attachments_;
    std::vector<TAttachment*> pendingDetach_;
    std::vector<TDatabase*> databases_;
    std::vector<TSavepoint> stack_;
    std::vector<int> lost_;                  // savepoints a failure rolled back under their holders
    std::vector<TDBErrorEntry> lostCause_;   // that failure
    int nextSavepoint_ = 1;
    int nextSchema_ = 1;
    quint64 nextAttachSerial_ = 1;
    quint64 generation_ = 1;
    std::unordered_map<QString, quint64> tableGen_;
    struct TDefEntry {
        qint64 SchemaVersion = -1;
        TTableDef Def;
        bool Confirmed = false;
        quint64 Changes = 0, Generation = 0;
        qint64 CheckedMs = 0;
    };
    std::unordered_map<QString, TDefEntry> defCache_;
    // Prepared statements kept for reuse; when full, the one returned longest
    // ago is given up for the new one.
    class TStmtCache {
    public:
        static constexpr size_t kCapacity = 400;
        TStmtCache() = default;
        TStmtCache(const TStmtCache&) = delete;
        TStmtCache& operator=(const TStmtCache&) = delete;
        ~TStmtCache() { Clear(); }
        // A cached statement of this text, out of the cache; nullptr if none.
        sqlite3_stmt* Take(const QString& sql);
        void Put(const QString& sql, sqlite3_stmt* stmt);
        // Finalizes every statement kept.
        void Clear();

    private:
        struct TEntry {
            QString Sql;
            sqlite3_stmt* Stmt;
        };
        std::list<TEntry> order_; // the most recently returned first
        std::multimap<QString, std::list<TEntry>::iterator> bySql_; // ordered: a long text is told apart early
    };
    TStmtCache stmtCache_;
    IRecordLockProvider* lockProvider_ = nullptr;
    QHash<QString, bool> answered_;
    int outerOps_ = 0;
    bool countedOpen_ = false;
    bool commitPending_ = false;
    quint64 statementsRun_ = 0;
    quint64 vmStepsRun_ = 0;
    quint64 statementsPrepared_ = 0;
    // The read scope (see TReadScope): its depth, whether its transaction is
    // open, the files' commit counters when it began, and the object whose
    // queued call ends it when the event loop runs.
    int readScopeDepth_ = 0;
    bool readScopeOpen_ = false;
    std::vector<std::pair<const quint64*, quint64>> readScopeCounters_;
    std::unique_ptr<QObject> readScopeGuard_;
    bool readScopeEndQueued_ = false;
    // The data_version of each file looked at in the read scope's transaction
    // (emptied as each such transaction begins).
    QHash<QString, qint64> readScopeVersions_;
};

// Unwinds to the outermost post or delete so that a question can be asked with no
// transaction open (see TSession::Ask).
class EDeferredQuestion : public std::exception {
public:
    EDeferredQuestion(QString key, std::function<bool()> ask)
        : key_(std::move(key)), ask_(std::move(ask)) {}
    const char* what() const noexcept override { return "Deferred question"; }
    const QString& Key() const { return key_; }
    bool AskNow() const { return ask_ ? ask_() : false; }
private:
    QString key_;
    std::function<bool()> ask_;
};

// A named database: an alias onto one data folder. Several names may share a folder.
class TDatabase {
public:
    // Registers the name in the session; nothing is attached until a table needs it.
    TDatabase(TSession& session, const QString& databaseName, const QString& folder,
              bool temporary = false);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    TSession& Session() const { return session_; }
    QString DatabaseName() const { return name_; }
    QString Folder() const { return folder_; }
    QString FilePath() const;
    bool Temporary() const { return temporary_; }

    // Points the database at another folder; refused while tables are open on it.
    // Lets go of the old file (detached once no transaction is open).
    void SetFolder(const QString& folder);

    // Whether the folder's file exists and holds tables.
    bool HasTables() const;
    // Attaches the folder's file (creating it when create is true) and returns the
    // SQLite schema name; without create, a missing file gives an empty name.
    QString EnsureAttached(bool create = true);
    QString SchemaName() const; // empty while not attached
    // The shared commit counter of the folder's file while attached (nullptr for a
    // temporary database, or when the counter file could not be mapped).
    const quint64* ChangeCounter() const;
    bool IsAttached() const { return attachment_ != nullptr; }
    // What a cache of the file's content is keyed on: it changes with every
    // commit that wrote the file, of this connection (by any road: a table, a
    // statement, the schema) and of any other connection or process, and with
    // every attaching of the file anew. Reads the file's data_version (a look at
    // the file outside a transaction). Empty while not attached, and while this
    // connection has a write transaction open on the file: what is read then may
    // still be rolled back, and must not be kept.
    struct TContentStamp {
        quint64 Attachment = 0;
        quint64 OwnCommits = 0;
        qint64 DataVersion = -1;
        bool operator==(const TContentStamp&) const = default;
    };
    std::optional<TContentStamp> ContentStamp();
    // Lets go of the attachment when no table uses it (the file is detached once
    // no other alias uses it and no transaction is open).
    void Close();

    // A savepoint on the session's one stack. Commit and Rollback take this
    // database's innermost one, which must be the session's innermost (else an
    // internal error). Commit with none open is an internal error; Rollback with
    // none open does nothing (a busy file may have rolled everything back already).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const; // a savepoint of this database is open

    // Runs program SQL with bound parameters; qualify table names with
    // SchemaName(). Writes count as writes to unknown tables (every cursor's
    // cached rows and counts are dropped).
    void ExecSQL(const QString& sql, const QVariantList& params = {});

    // Number of open tables using the attachment (keeps it attached).
    void AddUser() { ++users_; }
    void RemoveUser() { --users_; }
    int UserCount() const { return users_; }

private:
    TSession& session_;
    QString name_;
    QString folder_;
    mutable QString filePath_; // absolute path of the folder's file, computed once
    bool temporary_ = false;
    TSession::TAttachment* attachment_ = nullptr;
    int users_ = 0;
    std::vector<int> ownSavepoints_;
};

// Whether any session of the process has a transaction open: message services
// refuse to show a box then (a question must never wait while files are locked).
bool AnyTransactionOpen();

} // namespace orbela::db
