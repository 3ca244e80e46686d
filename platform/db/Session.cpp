#include "platform/db/Session.h"

#include "platform/db/Collation.h"
#include "platform/error/ErrorText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbela::db {

namespace {

std::atomic<int> gOpenTransactions{0};

QString Q(const char* s) { return QString::fromUtf8(s ? s : ""); }

QString QuoteIdent(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

constexpr size_t kChangesBytes = 4096;

// Maps "<file>.changes" (created when missing, with the database file's
// permissions, so every user who may write the data may raise the counter).
// nullptr when that fails: the cursors then look at the file itself on every
// step. A counter this user may only read is still watched (writable false).
quint64* MapChanges(const QString& databaseFile, bool& writable)
{
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral(".changes"));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat db {};
        if (::stat(QFile::encodeName(databaseFile).constData(), &db) == 0)
            ::fchmod(fd, db.st_mode & 0666);
    } else if (errno == EEXIST) {
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    }
    writable = fd >= 0;
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void* p = MAP_FAILED;
    // Grown, never shrunk: another process may have it mapped.
    if (::fstat(fd, &st) == 0
        && (st.st_size >= off_t(kChangesBytes) || (writable && ::ftruncate(fd, off_t(kChangesBytes)) == 0)))
        p = ::mmap(nullptr, kChangesBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<quint64*>(p);
}

} // namespace

bool AnyTransactionOpen() { return gOpenTransactions.load() > 0; }

// ---------------------------------------------------------------------------
// TStmt

TStmt::TStmt(TSession& session, const QString& sql) : session_(session), sql_(sql)
{
    session_.CheckOwner();
    if (session_.reattach_ || session_.retryUnattached_)
        session_.ReattachFiles();
    stmt_ = session_.AcquireStmt(sql);
    // A statement that writes never runs inside the read scope's transaction.
    if (session_.readScopeOpen_ && !sqlite3_stmt_readonly(stmt_))
        session_.EndReadScope();
    sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_VM_STEP, 1); // count this use only
    ++session_.statementsRun_;
}

TStmt::~TStmt()
{
    if (stmt_) {
        session_.vmStepsRun_ += quint64(VmSteps());
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        session_.ReturnStmt(sql_, stmt_);
    }
}

void TStmt::Bind(int i, const QVariant& v)
{
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt_, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
        case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong:
            rc = sqlite3_bind_int64(stmt_, i, v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, i, u.constData(), sqlite3_uint64(u.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        session_.RaiseError(rc, sql_);
}

void TStmt::BindAll(const QVariantList& values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        Bind(first + i, values[i]);
}

bool TStmt::Step()
{
    int rc = sqlite3_step(stmt_);
    if ((rc & 0xFF) == SQLITE_BUSY && !started_ && session_.readScopeOpen_) {
        // A file locked by a writer of another process, which may be waiting
        // for a file this scope holds: the scope gives its locks up, and the
        // statement waits for the file outside it (see OnBusy).
        sqlite3_reset(stmt_);
        session_.EndReadScope();
        rc = sqlite3_step(stmt_);
    }
    session_.AfterStep();
    if (rc == SQLITE_ROW) {
        started_ = true;
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    session_.RaiseError(rc, sql_);
}

void TStmt::Run()
{
    while (Step()) {}
}

void TStmt::Reset()
{
    started_ = false;
    sqlite3_reset(stmt_);
}

int TStmt::ColumnCount() const { return sqlite3_column_count(stmt_); }

QVariant TStmt::ColumnOf(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default: return QVariant();
    }
}

qint64 TStmt::Int64(int i) const { return sqlite3_column_int64(stmt_, i); }
double TStmt::Double(int i) const { return sqlite3_column_double(stmt_, i); }
QString TStmt::Text(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i));
}
bool TStmt::IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
int TStmt::VmSteps() const { return sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_VM_STEP, 0); }

// ---------------------------------------------------------------------------
// TSession

sqlite3* TSession::OpenConnection(const QString& mainFile, const TSessionOptions& options)
{
    sqlite3* db = nullptr;
    const QByteArray path = mainFile.toUtf8();
    const QByteArray vfs = options.Vfs.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             options.Vfs.isEmpty() ? nullptr : vfs.constData());
    if (rc != SQLITE_OK) {
        const QString cause = error::EngineFault(db, rc, mainFile);
        sqlite3_close_v2(db);
        const bool full = (rc & 0xFF) == SQLITE_FULL;
        throw EDBEngineError(full ? kErrDiskFull : kErrFileAccess,
                             QStringLiteral("Nelze otevřít databázi %1: %2.").arg(QDir::toNativeSeparators(mainFile), cause),
                             rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.BusyTimeoutMs);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 10);
    RegisterCzechCollations(db);
    return db;
}

TSession::TSession(const QString& mainFile, const TSessionOptions& options)
    : mainFile_(QFileInfo(mainFile).absoluteFilePath()), options_(options)
{
    owner_ = std::this_thread::get_id();
    db_ = OpenConnection(mainFile_, options_);
    sqlite3_busy_handler(db_, &TSession::OnBusy, this);
    sqlite3_commit_hook(db_, &TSession::OnCommit, this);
    try {
        ApplyFilePragmas(QStringLiteral("main"));
    } catch (...) {
        stmtCache_.Clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

void TSession::Reopen(const QString& mainFile)
{
    CheckOwner();
    EndReadScope();
    if (!stack_.empty())
        throw EDBInternalError(QStringLiteral("Databázové spojení nelze znovu otevřít uvnitř transakce."));
    for (TDatabase* d : databases_)
        if (d->UserCount() > 0)
            throw EDBInternalError(QStringLiteral("Databázové spojení nelze znovu otevřít, dokud jsou otevřeny tabulky databáze %1.")
                                       .arg(d->DatabaseName()));
    for (TDatabase* d : databases_)
        d->Close();
    FlushPendingDetaches();
    if (!attachments_.empty())
        throw EDBInternalError(QStringLiteral("Databázové spojení nelze znovu otevřít, dokud jsou připojeny soubory dat."));

    const QString file = QFileInfo(mainFile).absoluteFilePath();
    sqlite3* fresh = OpenConnection(file, options_);
    // The statements belong to the old connection: they go with it.
    stmtCache_.Clear();
    sqlite3* old = db_;
    const QString oldFile = mainFile_;
    db_ = fresh;
    mainFile_ = file;
    try {
        ApplyFilePragmas(QStringLiteral("main"));
    } catch (...) {
        stmtCache_.Clear();
        sqlite3_close_v2(fresh);
        db_ = old;
        mainFile_ = oldFile;
        throw;
    }
    sqlite3_commit_hook(old, nullptr, nullptr);
    sqlite3_close_v2(old);
    sqlite3_busy_handler(db_, &TSession::OnBusy, this);
    sqlite3_commit_hook(db_, &TSession::OnCommit, this);
    commitPending_ = false;
    // Whatever was read or answered belongs to the files of before.
    defCache_.clear();
    answered_.clear();
    ++generation_;
    for (auto& [key, stamp] : tableGen_)
        ++stamp;
}

TSession::TAttachment::~TAttachment()
{
    if (Changes)
        ::munmap(Changes, kChangesBytes);
}

int TSession::OnBusy(void* session, int count)
{
    auto* s = static_cast<TSession*>(session);
    // Inside the read scope no waiting: a writer that holds the file asked
    // for may itself wait for a file the scope holds (TStmt::Step).
    if (s->readScopeOpen_)
        return 0;
    // The engine's own busy timeout: short sleeps first, then 100 ms ones.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int n = int(std::size(kDelays));
    int delay = kDelays[std::min(count, n - 1)];
    const int prior = count < n ? kTotals[count] : kTotals[n - 1] + delay * (count - (n - 1));
    if (prior + delay > s->options_.BusyTimeoutMs) {
        delay = s->options_.BusyTimeoutMs - prior;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

int TSession::OnCommit(void* session)
{
    // Called as a write transaction begins to commit: note which shared files it
    // wrote. Their counters are raised only once the commit is through (AfterStep),
    // so a reader that sees the old count has read before the commit, and one
    // that read before it will see the new count.
    auto* s = static_cast<TSession*>(session);
    for (auto& a : s->attachments_) {
        if (sqlite3_txn_state(s->db_, a->Schema.toUtf8().constData()) != SQLITE_TXN_WRITE)
            continue;
        ++a->OwnCommits;
        if (a->Changes && a->ChangesWritable) {
            a->ChangePending = true;
            s->commitPending_ = true;
        }
    }
    return 0;
}

void TSession::PublishCommit()
{
    commitPending_ = false;
    for (auto& a : attachments_) {
        if (a->ChangePending) {
            a->ChangePending = false;
            std::atomic_ref<quint64>(*a->Changes).fetch_add(1, std::memory_order_release);
        }
    }
}

qint64 TSession::CoarseClockMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

quint64 TSession::ReadChanges(const quint64* counter)
{
    return std::atomic_ref<quint64>(*const_cast<quint64*>(counter)).load(std::memory_order_acquire);
}

TSession::~TSession()
{
    readScopeOpen_ = false; // closing the connection ends its read transaction
    if (!stack_.empty()) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        stack_.clear();
        UpdateOpenCount();
    }
    stmtCache_.Clear();
    sqlite3_close_v2(db_);
}

void TSession::TakeOwnership()
{
    if (owned_ && owner_ != std::this_thread::get_id())
        throw EDBInternalError(QStringLiteral("Databázové spojení patří jinému vláknu."));
    owner_ = std::this_thread::get_id();
    owned_ = true;
}

void TSession::ReleaseOwnership()
{
    CheckOwner();
    EndReadScope();
    owned_ = false;
}

void TSession::CheckOwner() const
{
    if (!owned_ || owner_ != std::this_thread::get_id())
        throw EDBInternalError(QStringLiteral("Databázové spojení bylo použito z vlákna, které je nevlastní."));
}

TDatabase* TSession::FindDatabase(const QString& name) const
{
    for (auto* d : databases_)
        if (d->DatabaseName().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

std::vector<TDatabase*> TSession::Databases() const { return databases_; }

int TSession::StandingAttachmentCount() const
{
    return int(std::count_if(attachments_.begin(), attachments_.end(),
                             [](const auto& a) { return !a->Temporary; }));
}

int TSession::TemporaryAttachmentCount() const
{
    return int(attachments_.size()) - StandingAttachmentCount();
}

void TSession::RegisterDatabase(TDatabase* db)
{
    if (FindDatabase(db->DatabaseName()))
        throw EDBInternalError(QStringLiteral("Databáze %1 už existuje.").arg(db->DatabaseName()));
    databases_.push_back(db);
}

void TSession::UnregisterDatabase(TDatabase* db)
{
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
}

void TSession::ExecRaw(const char* sql)
{
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    AfterStep();
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        RaiseError(rc, Q(sql));
}

void TSession::ExecCached(const QString& sql)
{
    TStmt st(*this, sql);
    st.Run();
}

// Savepoint names follow the depth in the stack, so a handful of prepared
// statements serve every transaction (names of live savepoints never repeat).
static QString SpName(size_t depth) { return QStringLiteral("sp%1").arg(depth); }

void TSession::ApplyFilePragmas(const QString& schema)
{
    const QString q = QuoteIdent(schema);
    if (sqlite3_db_readonly(db_, schema.toUtf8().constData()) == 1)
        throw EDBEngineError(kErrReadOnly, QStringLiteral("Do souboru dat %1 nelze zapisovat (jen pro čtení).")
                                               .arg(QDir::toNativeSeparators(Q(sqlite3_db_filename(db_, schema.toUtf8().constData())))));
    auto scalar = [&](const QString& sql) {
        TStmt st(*this, sql);
        return st.Step() ? st.Column(0) : QVariant();
    };
    QString mode = scalar(QStringLiteral("PRAGMA %1.journal_mode=TRUNCATE").arg(q)).toString();
    scalar(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(q));
    int sync = scalar(QStringLiteral("PRAGMA %1.synchronous").arg(q)).toInt();
    if (mode.compare(QLatin1String("truncate"), Qt::CaseInsensitive) != 0 || sync != 2)
        throw EDBEngineError(kErrGeneral,
                             QStringLiteral("Databázi nelze nastavit pro bezpečný zápis (journal_mode=%1, synchronous=%2).")
                                 .arg(mode).arg(sync));
}

void TSession::CheckCollationVersion(const QString& schema)
{
    const QString q = QuoteIdent(schema);
    {
        TStmt has(*this, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name='_orbela_meta'").arg(q));
        if (!has.Step())
            return;
    }
    QString stored;
    {
        TStmt st(*this, QStringLiteral("SELECT value FROM %1._orbela_meta WHERE key='icu_collation'").arg(q));
        if (st.Step())
            stored = st.Text(0);
    }
    const QString current = CzechCollationVersion();
    if (stored == current)
        return;
    // Indexes ordered under another ICU version may be out of order: rebuild them
    // with the file held exclusively before anything is written to it.
    ExecRaw("BEGIN EXCLUSIVE");
    try {
        std::vector<QString> indexes;
        {
            TStmt st(*this, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='index' AND sql IS NOT NULL").arg(q));
            while (st.Step())
                indexes.push_back(st.Text(0));
        }
        for (const auto& ix : indexes)
            ExecSQL(QStringLiteral("REINDEX %1.%2").arg(q, QuoteIdent(ix)));
        ExecSQL(QStringLiteral("INSERT OR REPLACE INTO %1._orbela_meta(key, value) VALUES('icu_collation', ?)").arg(q),
                {current});
        ExecRaw("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

TSession::TAttachment* TSession::Attach(const QString& path, bool temporary)
{
    CheckOwner();
    const QString canon = QFileInfo(path).absoluteFilePath();
    for (auto& a : attachments_) {
        if (a->Path == canon) {
            ++a->RefCount;
            pendingDetach_.erase(std::remove(pendingDetach_.begin(), pendingDetach_.end(), a.get()),
                                 pendingDetach_.end());
            return a.get();
        }
    }
    if (canon == mainFile_)
        throw EDBInternalError(QStringLiteral("Hlavní soubor spojení nelze připojit jako složku dat."));
    EndReadScope();
    if (InTransaction())
        throw EDBInternalError(QStringLiteral("Databázi nelze připojit uvnitř transakce."));
    FlushPendingDetaches();
    if (temporary ? TemporaryAttachmentCount() >= 3 : StandingAttachmentCount() >= 7)
        throw EDBInternalError(temporary ? QStringLiteral("Příliš mnoho dočasně připojených databází (nejvýše 3).")
                                         : QStringLiteral("Příliš mnoho připojených databází (nejvýše 7)."));
    auto a = std::make_unique<TAttachment>();
    a->Path = canon;
    a->Temporary = temporary;
    a->RefCount = 1;
    // Schema names are never reused within a session, so a stale name cannot point
    // at another file.
    a->Schema = QStringLiteral("f%1").arg(nextSchema_++);
    a->Serial = nextAttachSerial_++;
    // A file that cannot be read is named in the error.
    attaching_ = canon;
    struct TAttached {
        QString& file;
        ~TAttached() { file.clear(); }
    } attached{attaching_};
    ExecSQL(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QuoteIdent(a->Schema)), {canon});
    try {
        ApplyFilePragmas(a->Schema);
        CheckCollationVersion(a->Schema);
    } catch (...) {
        ExecSQL(QStringLiteral("DETACH DATABASE %1").arg(QuoteIdent(a->Schema)));
        throw;
    }
    if (!temporary)
        a->Changes = MapChanges(canon, a->ChangesWritable);
    attachments_.push_back(std::move(a));
    return attachments_.back().get();
}

void TSession::ReleaseAttachment(TAttachment* a)
{
    if (!a || --a->RefCount > 0)
        return;
    if (InTransaction()) {
        pendingDetach_.push_back(a);
        return;
    }
    DetachNow(a);
}

void TSession::DetachNow(TAttachment* a)
{
    EndReadScope();
    // Cached statements may refer to the schema: drop them all (cheap, rare).
    stmtCache_.Clear();
    // A file left out while damaged is not attached: it is only forgotten
    // (and so no longer tried). Not through a statement that could attach
    // the files anew first.
    if (sqlite3_db_filename(db_, a->Schema.toUtf8().constData()))
        ExecRaw(QByteArray("DETACH DATABASE " + QuoteIdent(a->Schema).toUtf8()).constData());
    attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(),
                                      [a](const auto& p) { return p.get() == a; }),
                       attachments_.end());
}

void TSession::ReattachFiles()
{
    // Its own statements (the file settings, the read scope's end) must not
    // start it again: a file that fails would be tried without end.
    if (reattaching_)
        return;
    reattaching_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{reattaching_};
    EndReadScope();
    // Savepoints armed but not begun hold nothing of the engine's yet.
    if (!sqlite3_get_autocommit(db_)
        || std::any_of(stack_.begin(), stack_.end(), [](const TSavepoint& s) { return s.Materialized; }))
        return;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st))
            return;
    const bool all = reattach_;
    reattach_ = false;
    retryUnattached_ = false;
    // Cached statements refer to the schemas: they are prepared again.
    if (all)
        stmtCache_.Clear();
    bool changed = all;
    bool again = false; // a file attached but still not usable
    for (auto& a : attachments_) {
        if (!all && !a->Unattached)
            continue;
        const QByteArray schema = a->Schema.toUtf8();
        const QByteArray quoted = QuoteIdent(a->Schema).toUtf8();
        int rc = SQLITE_OK;
        // A file whose attaching failed last time is attached only.
        if (sqlite3_db_filename(db_, schema.constData()))
            rc = sqlite3_exec(db_, QByteArray("DETACH DATABASE " + quoted).constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            rc = sqlite3_prepare_v2(db_, QByteArray("ATTACH DATABASE ? AS " + quoted).constData(), -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                const QByteArray path = a->Path.toUtf8();
                sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
                rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
            }
            sqlite3_finalize(st);
        }
        a->Serial = nextAttachSerial_++;
        a->Unattached = rc != SQLITE_OK && !sqlite3_db_filename(db_, schema.constData());
        if (rc == SQLITE_OK) {
            changed = true;
            try {
                ApplyFilePragmas(a->Schema);
            } catch (const std::exception&) {
                // Still damaged: the statement that reads it says so.
                again = true;
            }
            continue;
        }
        qWarning().noquote() << "file not attached again:" << a->Path << Q(sqlite3_errmsg(db_));
        if (a->Unattached)
            retryUnattached_ = true;
        else
            again = true;
    }
    // A file still damaged after it was attached is attached anew at the next
    // statement; one left out is only tried again. Either way this statement
    // goes on: those that read the damaged file fail naming it. (What the
    // file's own statements raised meanwhile is decided here.)
    reattach_ = again;
    if (!changed)
        return;
    defCache_.clear();
    ++generation_;
    for (auto& [key, stamp] : tableGen_)
        ++stamp;
}

void TSession::FlushPendingDetaches()
{
    auto pending = std::move(pendingDetach_);
    pendingDetach_.clear();
    for (auto* a : pending)
        if (a->RefCount <= 0)
            DetachNow(a);
}

sqlite3_stmt* TSession::AcquireStmt(const QString& sql)
{
    if (sqlite3_stmt* cached = stmtCache_.Take(sql))
        return cached;
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        RaiseError(rc, sql);
    }
    ++statementsPrepared_;
    return s;
}

void TSession::ReturnStmt(const QString& sql, sqlite3_stmt* stmt)
{
    stmtCache_.Put(sql, stmt);
}

sqlite3_stmt* TSession::TStmtCache::Take(const QString& sql)
{
    const auto it = bySql_.find(sql);
    if (it == bySql_.end())
        return nullptr;
    sqlite3_stmt* stmt = it->second->Stmt;
    order_.erase(it->second);
    bySql_.erase(it);
    return stmt;
}

void TSession::TStmtCache::Put(const QString& sql, sqlite3_stmt* stmt)
{
    if (order_.size() >= kCapacity) {
        const auto last = std::prev(order_.end());
        auto [from, to] = bySql_.equal_range(last->Sql);
        for (; from != to; ++from)
            if (from->second == last) {
                bySql_.erase(from);
                break;
            }
        sqlite3_finalize(last->Stmt);
        order_.erase(last);
    }
    order_.push_front({sql, stmt});
    bySql_.emplace(sql, order_.begin());
}

void TSession::TStmtCache::Clear()
{
    for (const TEntry& e : order_)
        sqlite3_finalize(e.Stmt);
    order_.clear();
    bySql_.clear();
}

void TSession::ExecSQL(const QString& sql, const QVariantList& params)
{
    CheckOwner();
    TStmt st(*this, sql);
    if (!sqlite3_stmt_readonly(st.Handle())) {
        const bool attachOrDetach = sql.startsWith(QLatin1String("ATTACH")) || sql.startsWith(QLatin1String("DETACH"));
        if (!attachOrDetach) {
            BeforeWrite();
            ++generation_;
        }
    }
    st.BindAll(params);
    st.Run();
}

void TSession::BeforeWrite()
{
    EndReadScope();
    // No write goes onto what the engine kept of a file it has to read afresh.
    if (reattach_ || retryUnattached_)
        ReattachFiles();
    for (size_t i = 0; i < stack_.size(); ++i) {
        auto& sp = stack_[i];
        if (!sp.Materialized) {
            ExecCached(QStringLiteral("SAVEPOINT ") + SpName(i));
            sp.Materialized = true;
            UpdateOpenCount();
        }
    }
}

void TSession::UpdateOpenCount()
{
    const bool open = std::any_of(stack_.begin(), stack_.end(), [](const TSavepoint& s) { return s.Materialized; });
    if (open != countedOpen_) {
        countedOpen_ = open;
        gOpenTransactions += open ? 1 : -1;
    }
}

void TSession::PushSavepoint(TDatabase* owner, bool materialize)
{
    TSavepoint sp;
    sp.Id = nextSavepoint_++;
    sp.Owner = owner;
    stack_.push_back(sp);
    if (materialize) {
        try {
            BeforeWrite();
        } catch (...) {
            stack_.pop_back();
            throw;
        }
    }
}

int TSession::ArmLazySavepoint()
{
    CheckOwner();
    PushSavepoint(nullptr, false);
    return stack_.back().Id;
}

int TSession::TopIndexOf(int id) const
{
    for (int i = int(stack_.size()) - 1; i >= 0; --i)
        if (stack_[size_t(i)].Id == id)
            return i;
    return -1;
}

bool TSession::SavepointAlive(int id) const { return TopIndexOf(id) >= 0; }

bool TSession::SavepointMaterialized(int id) const
{
    int i = TopIndexOf(id);
    return i >= 0 && stack_[size_t(i)].Materialized;
}

void TSession::ReleaseSavepoint(int id)
{
    CheckOwner();
    int i = TopIndexOf(id);
    if (i < 0) {
        // Its work was rolled back by a failure met meanwhile: it cannot commit.
        if (TakeLost(id))
            throw EDBEngineError(lostCause_);
        return;
    }
    if (stack_[size_t(i)].Materialized && EngineRolledBack()) {
        // The engine rolled the transaction back under a failure the caller did
        // not pass on: nothing of it can be committed.
        std::vector<TDBErrorEntry> cause{{kErrGeneral, QStringLiteral("Změny nebyly uloženy: transakce byla odvolána."), 0}};
        ForceRollbackAll(&cause);
        TakeLost(id);
        throw EDBEngineError(cause);
    }
    if (i != int(stack_.size()) - 1)
        throw EDBInternalError(QStringLiteral("Transakce se neuzavírají v opačném pořadí, než byly zahájeny."));
    TSavepoint sp = stack_.back();
    if (sp.Materialized) {
        try {
            ExecCached(QStringLiteral("RELEASE ") + SpName(stack_.size() - 1));
        } catch (const EDBEngineError& e) {
            // A failed commit (busy, disk full): the savepoint is still open; roll the
            // whole transaction back so nothing half-done stays behind.
            if (!stack_.empty())
                ForceRollbackAll(&e.Entries());
            throw;
        }
        stack_.pop_back();
        UpdateOpenCount();
    } else {
        stack_.pop_back();
    }
    if (stack_.empty())
        FlushPendingDetaches();
}

void TSession::RollbackSavepoint(int id, bool unwindNested)
{
    CheckOwner();
    int i = TopIndexOf(id);
    if (i < 0) {
        TakeLost(id); // already rolled back by a failure
        return;
    }
    if (EngineRolledBack()) {
        // The engine rolled the whole transaction back itself (disk full, I/O
        // error, read-only file): ROLLBACK TO would only fail and hide the cause.
        ForceRollbackAll();
        return;
    }
    if (unwindNested) {
        // Drop the savepoints above it; ROLLBACK TO below undoes their work as well.
        bool anyMaterialized = false;
        for (size_t k = size_t(i) + 1; k < stack_.size(); ++k)
            anyMaterialized = anyMaterialized || stack_[k].Materialized;
        stack_.resize(size_t(i) + 1);
        if (anyMaterialized && !stack_.back().Materialized) {
            // Cannot happen: materialisation goes bottom-up. Be safe anyway.
            ForceRollbackAll();
            return;
        }
    }
    if (i != int(stack_.size()) - 1)
        throw EDBInternalError(QStringLiteral("Transakce se neuzavírají v opačném pořadí, než byly zahájeny."));
    TSavepoint sp = stack_.back();
    if (sp.Materialized) {
        const QString name = SpName(stack_.size() - 1);
        int rc = SQLITE_OK;
        try {
            ExecCached(QStringLiteral("ROLLBACK TO ") + name);
            ExecCached(QStringLiteral("RELEASE ") + name);
        } catch (const EDBEngineError& e) {
            rc = e.Errors(0).NativeError ? e.Errors(0).NativeError : SQLITE_ERROR;
        }
        if (!stack_.empty() && stack_.back().Id == sp.Id)
            stack_.pop_back();
        UpdateOpenCount();
        ++generation_;
        // A rolled-back schema change brings an old schema_version back: definitions
        // cached since may describe tables that no longer exist.
        defCache_.clear();
        if (rc != SQLITE_OK) {
            // A rollback that failed half way may leave pages of the undone
            // work in the engine's cache, even once the whole transaction is
            // rolled back: the files are read afresh before the next statement.
            ForceRollbackAll();
            reattach_ = true;
            RaiseError(rc, QStringLiteral("ROLLBACK TO ") + name);
        }
    } else {
        stack_.pop_back();
    }
    if (stack_.empty())
        FlushPendingDetaches();
}

bool TSession::EngineRolledBack() const
{
    return sqlite3_get_autocommit(db_)
           && std::any_of(stack_.begin(), stack_.end(), [](const TSavepoint& s) { return s.Materialized; });
}

bool TSession::TakeLost(int id)
{
    auto it = std::find(lost_.begin(), lost_.end(), id);
    if (it == lost_.end())
        return false;
    lost_.erase(it);
    return true;
}

void TSession::ForceRollbackAll(const std::vector<TDBErrorEntry>* cause)
{
    readScopeOpen_ = false; // rolled back with the rest
    readScopeCounters_.clear();
    if (!sqlite3_get_autocommit(db_) && sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The engine could not undo the transaction in its cache (its journal
        // unreadable): what it holds cannot be trusted. The files are attached
        // anew before the next statement, and their journals undo it there.
        qWarning().noquote() << "SQLite rollback failed:" << Q(sqlite3_errmsg(db_));
        reattach_ = true;
    }
    if (cause) {
        for (const TSavepoint& sp : stack_)
            lost_.push_back(sp.Id);
        lostCause_ = *cause;
        // Holders that never end their savepoint must not make the list grow.
        if (lost_.size() > 64)
            lost_.erase(lost_.begin(), lost_.end() - 64);
    }
    stack_.clear();
    UpdateOpenCount();
    ++generation_;
    defCache_.clear();
}

void TSession::RaiseError(int rc, const QString& context)
{
    const int primary = rc & 0xFF;
    // The engine's own text names internal things (attachment aliases, temporary
    // files) and is English: it goes to the log, the user reads the program's text.
    const QString engineMsg = db_ ? Q(sqlite3_errmsg(db_)) : Q(sqlite3_errstr(rc));
    // The system's cause of a failing file (other failures leave a stale one).
    const bool fileFailure = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL;
    const int systemErrno = db_ && fileFailure ? sqlite3_system_errno(db_) : 0;
    qWarning().noquote() << "SQLite error" << rc << engineMsg
                         << (systemErrno ? QStringLiteral("(errno %1)").arg(systemErrno) : QString())
                         << (context.isEmpty() ? QString() : QStringLiteral("[%1]").arg(context));
    int code = kErrGeneral;
    // The user's text is worded where every failure is; here only its code
    // and what the failure leaves behind.
    QString msg = error::EngineMessage(rc, systemErrno, engineMsg);
    switch (error::EngineReason(rc, systemErrno)) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            code = kErrRequired;
        else if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            code = kErrKeyViol;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = kErrLocked;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        code = kErrReadOnly;
        break;
    case SQLITE_FULL:
        code = kErrDiskFull;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: {
        code = kErrCorrupt;
        const QString file = attaching_.isEmpty() ? DamagedFile() : attaching_;
        if (!file.isEmpty())
            msg = DamagedFileText(file);
        // What the engine read of the files may be stale: they are attached
        // anew at the next statement (one not attached yet is simply left).
        if (attaching_.isEmpty())
            reattach_ = true;
        break;
    }
    case SQLITE_CANTOPEN:
        code = kErrFileAccess;
        break;
    case SQLITE_IOERR:
        if (rc != SQLITE_IOERR_NOMEM)
            code = kErrFileAccess;
        break;
    default: {
        // The attachment's alias the engine names, if any.
        const QRegularExpressionMatch alias =
            QRegularExpression(QStringLiteral("^(?:no such table: |unknown database )\"?(f\\d+)\\b")).match(engineMsg);
        // A file left out after its attaching failed, or emptied under the
        // program, has no tables: the user's file is named, not a table.
        const QString damaged = alias.hasMatch() ? DamagedFile(alias.captured(1)) : QString();
        if (!damaged.isEmpty()) {
            code = kErrCorrupt;
            msg = DamagedFileText(damaged);
            // An emptied file reads without its tables until it is attached
            // again, also once its content is back (one left out is tried
            // again anyway).
            const QString schema = alias.captured(1);
            if (std::none_of(attachments_.begin(), attachments_.end(),
                             [&](const auto& a) { return a->Schema == schema && a->Unattached; }))
                reattach_ = true;
        } else if (!error::MissingTable(engineMsg).isEmpty()) {
            // A file emptied under the program reads without its tables until
            // it is attached again, also once its content is back.
            reattach_ = true;
        }
        break;
    }
    }
    std::vector<TDBErrorEntry> entries{{code, msg, rc}};
    if (primary == SQLITE_BUSY)
        entries.push_back({kErrBusy, QStringLiteral("Soubor databáze používá jiný proces."), rc});
    // Inside a transaction a busy file leaves it unusable: roll everything back
    // and let the caller ask whether to try again. A full disk, an I/O error or
    // a read-only file may have made the engine roll it back already: the
    // savepoints are gone, and what their holders do next must know it.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        if (!stack_.empty() || !sqlite3_get_autocommit(db_))
            ForceRollbackAll(&entries);
    } else if (EngineRolledBack()) {
        ForceRollbackAll(&entries);
    }
    throw EDBEngineError(std::move(entries));
}

QString TSession::DamagedFileText(const QString& file)
{
    return QStringLiteral("Soubor dat %1 je poškozen nebo nečitelný.").arg(QDir::toNativeSeparators(file));
}

QString TSession::DamagedFile(const QString& schema)
{
    if (!db_)
        return {};
    // Without waiting: a file another process holds is not damaged, and an
    // error is not to wait for its lock.
    sqlite3_busy_handler(db_, nullptr, nullptr);
    QString found;
    for (const auto& a : attachments_) {
        if (!schema.isEmpty() && a->Schema != schema)
            continue;
        if (a->Unattached) {
            found = a->Path;
            break;
        }
        // Not through TStmt: this runs inside the error of another statement
        // and must not start the files' attaching.
        const QByteArray sql = "SELECT count(*) FROM " + QuoteIdent(a->Schema).toUtf8() + ".sqlite_master";
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        // An attached folder always has its tables (a work file may have none yet).
        const bool emptied = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) == 0 && !a->Temporary;
        sqlite3_finalize(st);
        if (emptied || (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB) {
            found = a->Path;
            break;
        }
    }
    sqlite3_busy_handler(db_, &TSession::OnBusy, this);
    return found;
}

bool TSession::Ask(const QString& key, const std::function<bool()>& ask)
{
    auto it = answered_.find(key);
    if (it != answered_.end())
        return it.value();
    EndReadScope(); // a question waits for the user: no lock is held meanwhile
    const bool open = std::any_of(stack_.begin(), stack_.end(), [](const TSavepoint& s) { return s.Materialized; })
                      || !sqlite3_get_autocommit(db_);
    if (open)
        throw EDeferredQuestion(key, ask);
    const bool answer = ask();
    // Within a post or delete a later question may still be deferred and the
    // operation run again: this answer then stands without being asked twice.
    if (outerOps_ > 0)
        answered_.insert(key, answer);
    return answer;
}

TSession::TReadTxn::TReadTxn(TSession& s) : s_(s)
{
    if (sqlite3_get_autocommit(s_.db_)) {
        s_.ExecCached(QStringLiteral("BEGIN"));
        began_ = true;
    }
}

TSession::TReadTxn::~TReadTxn()
{
    if (began_ && !sqlite3_get_autocommit(s_.db_)) {
        try {
            s_.ExecCached(QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr); // a read: nothing to lose
        }
    }
}

TSession::TReadScope::TReadScope(TSession& s) : s_(s)
{
    s_.CheckOwner();
    if (s_.readScopeDepth_++ > 0)
        return; // joins the outer scope (or reads without one once it has ended)
    if (!s_.stack_.empty() || !sqlite3_get_autocommit(s_.db_) || s_.reattach_ || s_.retryUnattached_)
        return;
    // The queued call that ends the transaction needs this thread's event
    // loop: a thread without it opens no scope.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread())
        return;
    // The counters are read before the transaction takes its picture of the
    // files (see EndReadScope).
    s_.readScopeCounters_.clear();
    for (const auto& a : s_.attachments_)
        if (a->Changes)
            s_.readScopeCounters_.emplace_back(a->Changes, ReadChanges(a->Changes));
    try {
        s_.ExecCached(QStringLiteral("BEGIN"));
    } catch (const std::exception&) {
        return; // the reads run one by one, as without a scope
    }
    s_.readScopeVersions_.clear();
    s_.readScopeOpen_ = true;
    if (app && !s_.readScopeEndQueued_) {
        if (!s_.readScopeGuard_)
            s_.readScopeGuard_ = std::make_unique<QObject>();
        s_.readScopeEndQueued_ = true;
        TSession* session = &s_;
        QMetaObject::invokeMethod(
            s_.readScopeGuard_.get(),
            [session] {
                session->readScopeEndQueued_ = false;
                if (session->IsOwnedByThisThread())
                    session->EndReadScope();
            },
            Qt::QueuedConnection);
    }
}

TSession::TReadScope::~TReadScope()
{
    if (--s_.readScopeDepth_ == 0 && s_.IsOwnedByThisThread())
        s_.EndReadScope();
}

void TSession::EndReadScope()
{
    if (!readScopeOpen_)
        return;
    readScopeOpen_ = false;
    if (!sqlite3_get_autocommit(db_)) {
        try {
            ExecCached(QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); // a read: nothing to lose
        }
    }
    // A cursor that read a commit counter inside the scope may have kept rows
    // of the older picture the transaction began with against a count that
    // already includes another process's commit: with a counter moved since
    // the scope began, every cursor looks at its file again.
    bool moved = false;
    for (const auto& [counter, value] : readScopeCounters_)
        moved = moved || ReadChanges(counter) != value;
    readScopeCounters_.clear();
    if (moved)
        ++generation_;
}

qint64 TSession::DataVersion(const QString& quotedSchema)
{
    const bool scoped = readScopeOpen_ && !sqlite3_get_autocommit(db_);
    if (scoped)
        if (const auto it = readScopeVersions_.constFind(quotedSchema); it != readScopeVersions_.cend())
            return *it;
    qint64 version = -1;
    {
        TStmt st(*this, QStringLiteral("PRAGMA %1.data_version").arg(quotedSchema));
        if (st.Step())
            version = st.Int64(0);
    }
    // (A busy file may have ended the scope while the statement ran.)
    if (scoped && readScopeOpen_ && version >= 0)
        readScopeVersions_.insert(quotedSchema, version);
    return version;
}

// ---------------------------------------------------------------------------
// TDatabase

TDatabase::TDatabase(TSession& session, const QString& databaseName, const QString& folder, bool temporary)
    : session_(session), name_(databaseName), folder_(folder), temporary_(temporary)
{
    session_.CheckOwner();
    session_.RegisterDatabase(this);
}

TDatabase::~TDatabase()
{
    // Savepoints of this database still open are rolled back: nothing is committed
    // by forgetting a database.
    try {
        while (!ownSavepoints_.empty()) {
            int id = ownSavepoints_.back();
            ownSavepoints_.pop_back();
            if (session_.SavepointAlive(id))
                session_.RollbackSavepoint(id);
        }
        if (attachment_)
            session_.ReleaseAttachment(attachment_);
    } catch (...) {
    }
    session_.UnregisterDatabase(this);
}

QString TDatabase::FilePath() const
{
    if (filePath_.isEmpty())
        filePath_ = QFileInfo(QDir(folder_).absoluteFilePath(QLatin1String(kFolderFileName))).absoluteFilePath();
    return filePath_;
}

void TDatabase::SetFolder(const QString& folder)
{
    session_.CheckOwner();
    if (users_ > 0)
        throw EDBInternalError(QStringLiteral("Složku databáze %1 nelze změnit, když jsou otevřeny tabulky.").arg(name_));
    Close();
    folder_ = folder;
    filePath_.clear();
}

bool TDatabase::HasTables() const
{
    if (attachment_) {
        TStmt st(session_, QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' LIMIT 1")
                               .arg(attachment_->Schema));
        return st.Step();
    }
    return QFileInfo(FilePath()).size() > 0;
}

QString TDatabase::EnsureAttached(bool create)
{
    session_.CheckOwner();
    if (attachment_)
        return attachment_->Schema;
    const QString path = FilePath();
    if (!create && !QFileInfo::exists(path))
        return {};
    if (!QFileInfo(folder_).isDir())
        throw EDBEngineError(kErrGeneral, QStringLiteral("Složka dat %1 neexistuje.").arg(folder_));
    // Another alias may already have this file attached: share its attachment.
    attachment_ = session_.Attach(path, temporary_);
    return attachment_->Schema;
}

QString TDatabase::SchemaName() const { return attachment_ ? attachment_->Schema : QString(); }

std::optional<TDatabase::TContentStamp> TDatabase::ContentStamp()
{
    session_.CheckOwner();
    if (!attachment_)
        return std::nullopt;
    const QByteArray schema = attachment_->Schema.toUtf8();
    if (sqlite3_txn_state(session_.db_, schema.constData()) == SQLITE_TXN_WRITE)
        return std::nullopt;
    TContentStamp stamp{attachment_->Serial, attachment_->OwnCommits, -1};
    stamp.DataVersion = session_.DataVersion(QuoteIdent(attachment_->Schema));
    // The statement may have attached the files anew (a file found damaged).
    stamp.Attachment = attachment_->Serial;
    return stamp;
}

const quint64* TDatabase::ChangeCounter() const { return attachment_ ? attachment_->Changes : nullptr; }

void TDatabase::Close()
{
    session_.CheckOwner();
    if (users_ > 0 || !attachment_)
        return;
    session_.ReleaseAttachment(attachment_);
    attachment_ = nullptr;
}

void TDatabase::StartTransaction()
{
    session_.CheckOwner();
    session_.PushSavepoint(this, true);
    ownSavepoints_.push_back(session_.stack_.back().Id);
}

void TDatabase::Commit()
{
    session_.CheckOwner();
    // Savepoints already gone by a forced rollback: the failure that rolled
    // them back is this commit's failure.
    bool lost = false;
    while (!ownSavepoints_.empty() && !session_.SavepointAlive(ownSavepoints_.back())) {
        lost = session_.TakeLost(ownSavepoints_.back()) || lost;
        ownSavepoints_.pop_back();
    }
    if (lost)
        throw EDBEngineError(session_.lostCause_);
    if (ownSavepoints_.empty())
        throw EDBInternalError(QStringLiteral("Databáze %1 nemá otevřenou transakci.").arg(name_));
    int id = ownSavepoints_.back();
    if (session_.stack_.back().Id != id)
        throw EDBInternalError(QStringLiteral("Transakce databáze %1 není poslední zahájená: nelze ji potvrdit.").arg(name_));
    ownSavepoints_.pop_back();
    session_.ReleaseSavepoint(id);
}

void TDatabase::Rollback()
{
    session_.CheckOwner();
    while (!ownSavepoints_.empty() && !session_.SavepointAlive(ownSavepoints_.back())) {
        session_.TakeLost(ownSavepoints_.back());
        ownSavepoints_.pop_back();
    }
    if (ownSavepoints_.empty())
        return; // already rolled back (a busy database rolls back everything)
    int id = ownSavepoints_.back();
    if (session_.stack_.back().Id != id)
        throw EDBInternalError(QStringLiteral("Transakce databáze %1 není poslední zahájená: nelze ji odvolat.").arg(name_));
    ownSavepoints_.pop_back();
    session_.RollbackSavepoint(id);
}

bool TDatabase::InTransaction() const
{
    for (int id : ownSavepoints_)
        if (session_.SavepointAlive(id))
            return true;
    return false;
}

void TDatabase::ExecSQL(const QString& sql, const QVariantList& params)
{
    session_.ExecSQL(sql, params);
}

} // namespace orbela::db
