// Data layer benchmarks: each workload as BM_<Workload>/raw (hand-written SQLite C
// API code giving the same rows: the floor) and BM_<Workload>/orbela (the data
// layer), on identical copies of a generated table (200,000 rows; ORBELA_BENCH_ROWS
// sets another count, so growth can be read at 20,000, 200,000 and 2,000,000) with
// a CZ_CI secondary index, on disk. BM_UpgradeWiden widens a field of a fresh
// copy (read it at ORBELA_BENCH_ROWS=1000000). Checks that both give the same rows run
// outside the timing; the ratio orbela/raw is the figure to read.
//
// The data folder is ORBELA_BENCH_DIR or orbela-bench-db in the system's temporary
// folder (set ORBELA_BENCH_DIR to a disk folder where /tmp is a tmpfs). The
// generated table is kept there for later runs (built under a temporary name and
// renamed into place); each run works on its own copies in a folder of its own,
// removed at the end, so runs at the same time never meet.

#include "platform/db/Collation.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QUuid>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <random>

using namespace orbela::db;

namespace {

// A missing or unreadable number, or one below 1000, falls back to 200,000. The value is also part
// of the template folder's name, so runs of different sizes keep separate templates.
const int kRows = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORBELA_BENCH_ROWS", &ok);
    return ok && n >= 1000 ? n : 200000;
}();
// The raw statements spell this name out, so it can't be changed here alone.
const char* kTable = "Zbozi.DB";
const char* kIndex = "Podle kódu";

QString Root()
{
    // Computed and created on the first call; later calls return the same path.
    static const QString root = [] {
        QString r = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir(QDir::tempPath()).absoluteFilePath("orbela-bench-db"));
        QDir().mkpath(r);
        return r;
    }();
    return root;
}

// This run's own folder for the working copies.
QString RunRoot()
{
    static const QString root = [] {
        const QString r = Root() + QStringLiteral("/run-%1").arg(QCoreApplication::applicationPid());
        QDir(r).removeRecursively(); // a folder of a dead run that had this pid
        QDir().mkpath(r);
        return r;
    }();
    return root;
}

// --- fsync counting (a pass-through VFS) -----------------------------------------------

std::atomic<long> gSyncs{0};
// A copy of the default VFS with its own open and delete; the other functions stay those of the
// default.
sqlite3_vfs gCountVfs;
// Null until RegisterCountingVfs has run, which doubles as the mark that it has not.
sqlite3_vfs* gBase = nullptr;
// SQLite sees the first member, so a pointer to it is also a pointer to the whole CFile. The real
// file of the default VFS lies in the memory right behind this struct.
struct CFile { sqlite3_file base; sqlite3_file* real; };
// Gets from the handle SQLite passes to the real file. The functions below forward to that file's
// own methods.
sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<CFile*>(f)->real; }
int CClose(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
int CRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), p, n, o); }
int CWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) { return R(f)->pMethods->xWrite(R(f), p, n, o); }
int CTrunc(sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); }
// Counts the request before passing it on, so a sync that fails is counted as well.
int CSync(sqlite3_file* f, int fl) { ++gSyncs; return R(f)->pMethods->xSync(R(f), fl); }
int CSize(sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); }
int CLock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
int CUnlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
int CCheck(sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); }
int CCtl(sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); }
int CSector(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
int CChars(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
// Version 1 tells SQLite that the methods after xDeviceCharacteristics do not exist, so the null
// entries for shared memory and mapping are not called. Without shared memory, ordinary WAL is not
// available through this VFS.
const sqlite3_io_methods kCMethods = {1, CClose, CRead, CWrite, CTrunc, CSync, CSize, CLock, CUnlock,
                                      CCheck, CCtl, CSector, CChars, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
int COpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out)
{
    auto* cf = reinterpret_cast<CFile*>(f);
    // The memory behind CFile was requested through szOsFile in RegisterCountingVfs; the two
    // places belong together.
    cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
    int rc = gBase->xOpen(gBase, name, cf->real, flags, out);
    // SQLite calls xClose when pMethods is set, so it is set just for a file that really opened.
    cf->base.pMethods = rc == SQLITE_OK && cf->real->pMethods ? &kCMethods : nullptr;
    return rc;
}
int CDirSyncDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Deleting a file with syncDir set also asks for a sync of its directory. This costs a sync
    // that does not pass through CSync, so it is counted here.
    if (syncDir)
        ++gSyncs;
    return gBase->xDelete(gBase, name, syncDir);
}
void RegisterCountingVfs()
{
    if (gBase)
        return;
    gBase = sqlite3_vfs_find(nullptr);
    gCountVfs = *gBase;
    gCountVfs.zName = "countsync";
    // SQLite allocates this many bytes for a file handle: room for the wrapper and for the default
    // VFS's own structure after it.
    gCountVfs.szOsFile = int(sizeof(CFile)) + gBase->szOsFile;
    gCountVfs.xOpen = COpen;
    gCountVfs.xDelete = CDirSyncDelete;
    // The 0 keeps the default VFS as it is, so a connection goes through the counter when it names
    // countsync.
    sqlite3_vfs_register(&gCountVfs, 0);
}

// --- fixture ---------------------------------------------------------------------------

// One template per row count (and per shape of the table).
QString TemplateFolder() { return Root() + QStringLiteral("/template2-%1").arg(kRows); }

// The generator has a fixed seed and its numbers are drawn in a fixed order, so two builds with
// the same row count hold the same rows. Otherwise figures from different templates could not be
// compared.
void FillTemplate(TSession& s, TDatabase& db)
{
    TTableDef d;
    d.TableName = kTable;
    d.FieldDefs.Add("Id", TFieldType::ftInteger);
    d.FieldDefs.Add("Kod", TFieldType::ftString, 20);
    d.FieldDefs.Add("Nazev", TFieldType::ftString, 40);
    d.FieldDefs.Add("Castka", TFieldType::ftFloat);
    d.FieldDefs.Add("Skupina", TFieldType::ftInteger);
    d.FieldDefs.Add("Datum", TFieldType::ftDate);
    d.IndexDefs.Add("", "Id", ixPrimary);
    // This index orders codes without regard to case; the raw statements get the same order by
    // naming CZ_CI.
    d.IndexDefs.Add(kIndex, "Kod", ixCaseInsensitive);
    d.IndexDefs.Add("Podle skupiny", "Skupina", 0);
    CreateTable(db, d);
    // A second table with the ten group numbers: the master in FilteredCount and the joined table
    // in ReportQuery.
    TTableDef g;
    g.TableName = "Skupiny.DB";
    g.FieldDefs.Add("Skupina", TFieldType::ftInteger);
    g.IndexDefs.Add("", "Skupina", ixPrimary);
    CreateTable(db, g);
    // Accents, mixed case and ch, which Czech sorts as one letter, make the collation do real
    // work. Four draws from 16 entries give at most 65,536 codes, so at 200,000 rows codes repeat
    // and the order needs _rid to settle ties.
    const QStringList syllables{"ča", "ch", "ra", "ře", "No", "vá", "k", "Šť", "as", "ný", "BA", "ch", "Ž", "ol", "c", "ie"};
    std::mt19937 rng(2024);
    // One transaction around all the inserts; otherwise each row would be committed by itself.
    db.StartTransaction();
    const QString ins = QStringLiteral("INSERT INTO %1.\"%2\"(Id, Kod, Nazev, Castka, Skupina, Datum) VALUES(?,?,?,?,?,?)")
                            .arg(QuoteIdentifier(db.SchemaName()), kTable);
    const QDate day0(2015, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        QString kod;
        for (int k = 0; k < 4; ++k)
            kod += syllables[int(rng() % syllables.size())];
        // Amounts run from 0 to 999.99, groups from 0 to 9, and dates over 4,000 days from 1
        // January 2015. The share checked in FilterScan follows from the first two ranges.
        s.ExecSQL(ins, {qint64(i + 1), kod, QStringLiteral("Položka %1").arg(i), double(rng() % 100000) / 100.0,
                        qint64(rng() % 10), day0.addDays(qint64(rng() % 4000)).toString(Qt::ISODate)});
    }
    for (int gidx = 0; gidx < 10; ++gidx)
        s.ExecSQL(QStringLiteral("INSERT INTO %1.\"Skupiny.DB\"(Skupina) VALUES(?)").arg(QuoteIdentifier(db.SchemaName())),
                  {qint64(gidx)});
    db.Commit();
}

void BuildTemplate()
{
    const QString file = TemplateFolder() + "/" + kFolderFileName;
    // The database appears under this name by a rename of the finished folder, so its existence
    // means that the template is complete.
    if (QFile::exists(file))
        return;
    // A unique name keeps two runs that build at the same time out of each other's folder.
    const QString building = Root() + "/building-" + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(building);
    {
        // The inner block closes the database and the session before their folder is renamed.
        TSession s(building + "-main.sqlite");
        TDatabase db(s, "T", building);
        FillTemplate(s, db);
    }
    QFile::remove(building + "-main.sqlite");
    QFile::remove(building + "-main.sqlite-journal");
    // Another run may have finished its template first: then ours goes.
    if (!QDir().rename(building, TemplateFolder()))
        QDir(building).removeRecursively();
}

// A fresh copy of the template for one side, so raw and orbela never share a file.
QString FreshCopy(const char* side)
{
    // Copies the template anew on each call, so changes from an earlier run of a benchmark are
    // gone. Connections to the same side must be closed by then, because its folder is removed
    // first.
    BuildTemplate();
    const QString folder = RunRoot() + "/" + side;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(TemplateFolder() + "/" + kFolderFileName, folder + "/" + kFolderFileName);
    return folder;
}

// A plain SQLite connection for the raw side, also opened beside the data layer to check its
// results on the same file.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& folder, const char* sync = "FULL")
    {
        RegisterCountingVfs();
        sqlite3_open_v2((folder + "/" + kFolderFileName).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, "countsync");
        // The collations belong to the connection, so they have to be there before a statement
        // that names CZ or CZ_CI is prepared.
        RegisterCzechCollations(db);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
        // This setting also belongs to the connection. PostEdit opens the same file once with FULL
        // to count syncs and once with OFF to time.
        sqlite3_exec(db, (QByteArray("PRAGMA synchronous=") + sync).constData(), nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept and reused, as most of the raw
        // loops do.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        // Prints the reason and returns null. Stepping a null statement gives an error code and
        // not a row, so the reading loops end at once.
        if (!st)
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        return st;
    }
};

struct Orbela {
    // The session is declared before the database, so the database is destroyed first and still
    // finds its session.
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    explicit Orbela(const QString& folder, const char* sync = "FULL")
    {
        RegisterCountingVfs();
        TSessionOptions o;
        o.Vfs = "countsync";
        // The session's main file is made anew; the copied table lives in the folder's own
        // database, which is attached next.
        QFile::remove(folder + "/main.sqlite");
        session = std::make_unique<TSession>(folder + "/main.sqlite", o);
        db = std::make_unique<TDatabase>(*session, "B", folder);
        db->EnsureAttached(false);
        session->ExecSQL(QStringLiteral("PRAGMA %1.synchronous=%2").arg(QuoteIdentifier(db->SchemaName()), sync));
    }
    // The table is returned closed, so the caller can still set a filter or a master before
    // opening it.
    std::unique_ptr<TTable> Table(const QString& index = QString())
    {
        auto t = std::make_unique<TTable>(*session);
        t->SetDatabase(db.get());
        t->SetTableName(kTable);
        t->SetIndexName(index);
        return t;
    }
};

QString Text(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// --- OpenFirstScreen ---------------------------------------------------------------------

double RawFirstScreen(Raw& r)
{
    // Ordered like the index Podle kódu, with _rid deciding between equal codes, so that the fifty
    // rows can be compared with those of the data layer.
    sqlite3_stmt* st = r.Prepare("SELECT _rid, Id, Kod, Castka FROM \"Zbozi.DB\" ORDER BY Kod COLLATE CZ_CI, _rid LIMIT 50");
    double sum = 0;
    // The sum takes in the bookmark, the amount and the length of the code. OrbelaFirstScreen adds
    // the same terms in the same order, so the two doubles can be compared exactly.
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += double(sqlite3_column_int64(st, 0)) + sqlite3_column_double(st, 3) + Text(st, 2).size();
    sqlite3_finalize(st);
    return sum;
}

double OrbelaFirstScreen(Orbela& o)
{
    // A new table object is made and opened in each call, so the cost of opening is part of the
    // figure.
    auto t = o.Table(kIndex);
    t->Open();
    double sum = 0;
    for (int i = 0; i < 50 && !t->Eof(); ++i, t->Next())
        sum += double(t->CurrentRid()) + t->FieldByName("Castka").AsFloat() + t->FieldByName("Kod").AsString().size();
    return sum;
}

void BM_OpenFirstScreen_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    // An untimed pass first, so that reading the file for the first time does not fall into the
    // timing.
    RawFirstScreen(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawFirstScreen(r));
}

void BM_OpenFirstScreen_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    {
        // The check lives in its own block, so its connection is closed again before the timed
        // loop.
        Raw check(folder);
        if (RawFirstScreen(check) != OrbelaFirstScreen(o))
            state.SkipWithError("orbela and raw read different first screens");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaFirstScreen(o));
    // Heap added by keeping the big table open with its count and position index.
    struct mallinfo2 before = mallinfo2();
    // Runs after the timed loop. Opening, counting and moving to the middle are done between the
    // two readings of the heap, whose difference is reported in MB.
    auto t = o.Table(kIndex);
    t->Open();
    t->RecordCount();
    t->MoveBy(kRows / 2); // builds the position index
    struct mallinfo2 after = mallinfo2();
    state.counters["open_heap_MB"] = double(after.uordblks - before.uordblks) / (1024.0 * 1024.0);
}

// --- heap of an open table ----------------------------------------------------------------
// Each run opens the table once more and keeps it open, so the memory manager's
// net heap growth (JSON output: net_heap_growth) is what one open table of the rows
// costs, with its count and position index.

struct TOpenHolder {
    // Declared before the tables, so that in destruction the tables go first and the session they
    // use goes last.
    std::unique_ptr<Orbela> o;
    std::vector<std::unique_ptr<TTable>> open; // every table opened stays open
};
TOpenHolder& OpenHolder()
{
    static TOpenHolder h;
    return h;
}

void BM_OpenTableHeap_orbela(benchmark::State& state)
{
    auto& h = OpenHolder();
    // The copy and the session are made once. In a later run just one more table is added, so its
    // heap growth is the cost of the table and not of the session.
    if (!h.o)
        h.o = std::make_unique<Orbela>(FreshCopy("orbela-heap"));
    for (auto _ : state) {
        auto t = h.o->Table(kIndex);
        t->Open();
        benchmark::DoNotOptimize(t->RecordCount());
        t->MoveBy(kRows / 2); // builds the position index
        // Keeping the table open holds its memory until main clears the list; a table closed here
        // would show as no growth.
        h.open.push_back(std::move(t));
    }
}

// --- ScanAll -----------------------------------------------------------------------------

double RawScan(Raw& r)
{
    // Ordered by Id, the primary key, which is the order in which the data layer walks a table
    // with no index set.
    sqlite3_stmt* st = r.Prepare("SELECT Id, Kod, Castka FROM \"Zbozi.DB\" ORDER BY Id");
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += double(sqlite3_column_int64(st, 0)) + Text(st, 1).size() + sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    return sum;
}

double OrbelaScan(TTable& t)
{
    double sum = 0;
    // The fields are looked up once before the loop, as the raw side reads by column number, so
    // the walk does not pay for finding names.
    TField& id = t.FieldByName("Id");
    TField& kod = t.FieldByName("Kod");
    TField& castka = t.FieldByName("Castka");
    for (t.First(); !t.Eof(); t.Next())
        sum += double(id.AsInteger()) + kod.AsString().size() + castka.AsFloat();
    return sum;
}

void BM_ScanAll_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    RawScan(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawScan(r));
}

void BM_ScanAll_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    auto t = o.Table();
    // Opened once before the timing. Unlike OpenFirstScreen, this measures the walk and not the
    // opening; First in OrbelaScan starts each pass again at the top.
    t->Open();
    {
        Raw check(folder);
        if (RawScan(check) != OrbelaScan(*t))
            state.SkipWithError("orbela and raw scanned different rows");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaScan(*t));
}

// --- Locate ------------------------------------------------------------------------------

std::vector<QString> LocatePrefixes()
{
    // Called because the template itself is read here and not a copy; it may not have been built
    // yet.
    BuildTemplate();
    Raw r(TemplateFolder());
    std::vector<QString> keys;
    sqlite3_stmt* st = r.Prepare("SELECT Kod FROM \"Zbozi.DB\" ORDER BY _rid");
    while (sqlite3_step(st) == SQLITE_ROW)
        keys.push_back(Text(st, 0));
    sqlite3_finalize(st);
    // The fixed seed gives both sides the same 1,000 prefixes.
    std::mt19937 rng(99);
    std::vector<QString> prefixes;
    for (int i = 0; i < 1000; ++i) {
        // A code has at least four characters, so three make a true prefix of an existing record.
        // Changing the case to all upper or all lower makes a case-insensitive search necessary.
        QString p = keys[rng() % keys.size()].left(3);
        prefixes.push_back(rng() % 2 ? p.toUpper() : p.toLower());
    }
    return prefixes;
}

qint64 RawLocate(Raw& r, const std::vector<QString>& prefixes)
{
    // The two bounds let the index narrow the range, CZ_PREFIX then tests the prefix itself, and
    // the order with LIMIT 1 picks the first match.
    sqlite3_stmt* st = r.Prepare("SELECT _rid FROM \"Zbozi.DB\" WHERE Kod COLLATE CZ_CI >= ?1 AND Kod COLLATE CZ_CI <= ?2 "
                                 "AND CZ_PREFIX(Kod, ?1, 1) ORDER BY Kod COLLATE CZ_CI, _rid LIMIT 1");
    qint64 sum = 0;
    for (const auto& p : prefixes) {
        const QByteArray lo = p.toUtf8(), hi = CzechPrefixUpperBound(p).toUtf8();
        // TRANSIENT makes SQLite take its own copy of the text, so the bound value does not depend
        // on the life of these byte arrays.
        sqlite3_bind_text(st, 1, lo.constData(), int(lo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, hi.constData(), int(hi.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int64(st, 0);
        // The statement has to be reset before new values can be bound in the next round. A prefix
        // without a match adds nothing to the sum.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sum;
}

qint64 OrbelaLocate(TTable& t, const std::vector<QString>& prefixes)
{
    qint64 sum = 0;
    for (const auto& p : prefixes)
        if (t.Locate("Kod", p, loCaseInsensitive | loPartialKey))
            sum += t.CurrentRid();
    return sum;
}

void BM_Locate_raw(benchmark::State& state)
{
    const auto prefixes = LocatePrefixes();
    Raw r(FreshCopy("raw"));
    RawLocate(r, prefixes);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawLocate(r, prefixes));
}

void BM_Locate_orbela(benchmark::State& state)
{
    const auto prefixes = LocatePrefixes();
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    auto t = o.Table(kIndex);
    t->Open();
    {
        Raw check(folder);
        if (RawLocate(check, prefixes) != OrbelaLocate(*t, prefixes))
            state.SkipWithError("orbela and raw located different records");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaLocate(*t, prefixes));
}

// --- PostEdit ----------------------------------------------------------------------------
// Timed at synchronous=OFF; the fsyncs of one post at synchronous=FULL are counted
// separately (fsyncs_per_post).

void RawPost(Raw& r, sqlite3_stmt* upd, qint64 rid, double v)
{
    // No transaction is open, so SQLite commits each update by itself. This is what makes it
    // comparable to one Post.
    sqlite3_bind_double(upd, 1, v);
    sqlite3_bind_int64(upd, 2, rid);
    sqlite3_step(upd);
    sqlite3_reset(upd);
    (void)r;
}

void BM_PostEdit_raw(benchmark::State& state)
{
    const QString folder = FreshCopy("raw");
    double fsyncs = 0;
    {
        // Counts the syncs of 20 posts at FULL and averages them. The block closes this connection
        // before the one for the timing is opened.
        Raw full(folder, "FULL");
        sqlite3_stmt* upd = full.Prepare("UPDATE \"Zbozi.DB\" SET Castka = ? WHERE _rid = ?");
        const long before = gSyncs;
        for (int i = 1; i <= 20; ++i)
            RawPost(full, upd, i, i * 1.5);
        fsyncs = double(gSyncs - before) / 20.0;
        sqlite3_finalize(upd);
    }
    Raw r(folder, "OFF");
    sqlite3_stmt* upd = r.Prepare("UPDATE \"Zbozi.DB\" SET Castka = ? WHERE _rid = ?");
    qint64 rid = 1;
    for (auto _ : state) {
        RawPost(r, upd, rid, double(rid) * 0.25);
        // Runs from 1 to kRows and starts again: after the last record, kRows % kRows + 1 gives 1.
        rid = rid % kRows + 1;
    }
    sqlite3_finalize(upd);
    state.counters["fsyncs_per_post"] = fsyncs;
}

void OrbelaPost(TTable& t, double v)
{
    t.Edit();
    t.FieldByName("Castka").SetAsFloat(v);
    t.Post();
    // Moves on so that the next call edits another record, and goes back to the first one after
    // the last.
    t.Next();
    if (t.Eof())
        t.First();
}

void BM_PostEdit_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    double fsyncs = 0;
    {
        // This session must be gone before the timed one is made in the same folder, because the
        // Orbela constructor removes main.sqlite.
        Orbela full(folder, "FULL");
        auto t = full.Table();
        t->Open();
        const long before = gSyncs;
        for (int i = 1; i <= 20; ++i)
            OrbelaPost(*t, i * 1.5);
        fsyncs = double(gSyncs - before) / 20.0;
        // The same rows as raw's posts.
        Raw check(folder);
        sqlite3_stmt* st = check.Prepare("SELECT sum(Castka) FROM \"Zbozi.DB\" WHERE _rid <= 20");
        sqlite3_step(st);
        // 1.5 times the numbers 1 to 20 adds up to 1.5 * 210 = 315. Multiples of a half are exact
        // in a double, so the comparison needs no tolerance.
        if (sqlite3_column_double(st, 0) != 1.5 * 210)
            state.SkipWithError("orbela posted different values");
        sqlite3_finalize(st);
    }
    Orbela o(folder, "OFF");
    auto t = o.Table();
    t->Open();
    qint64 n = 0;
    for (auto _ : state)
        OrbelaPost(*t, double(++n) * 0.25);
    state.counters["fsyncs_per_post"] = fsyncs;
}

// --- BatchAppend -------------------------------------------------------------------------

void BM_BatchAppend_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    sqlite3_stmt* ins = r.Prepare("INSERT INTO \"Zbozi.DB\"(Id, Kod, Nazev, Castka, Skupina) VALUES(?,?,?,?,?)");
    for (auto _ : state) {
        // All 10,000 rows go into one transaction, as on the other side, so the cost of a single
        // commit is spread over them.
        sqlite3_exec(r.db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            const QByteArray kod = QStringLiteral("Nový %1").arg(i).toUtf8();
            // Ids continue after the last one in the template; a lower number would collide with
            // the unique primary key.
            sqlite3_bind_int64(ins, 1, kRows + 1 + i);
            sqlite3_bind_text(ins, 2, kod.constData(), int(kod.size()), SQLITE_TRANSIENT);
            // A literal lives as long as the program, so SQLite may use it without a copy. The
            // code above is a temporary and needs TRANSIENT.
            sqlite3_bind_text(ins, 3, "Přidaná", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, 4, i * 0.5);
            sqlite3_bind_int64(ins, 5, i % 10);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_exec(r.db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        // Removes the added rows outside the timing. Without this the next iteration would insert
        // the same Ids again and fail on the primary key.
        sqlite3_exec(r.db, QByteArray("DELETE FROM \"Zbozi.DB\" WHERE Id > " + QByteArray::number(kRows)).constData(),
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(ins);
}

void BM_BatchAppend_orbela(benchmark::State& state)
{
    Orbela o(FreshCopy("orbela"));
    auto t = o.Table(kIndex);
    t->Open();
    for (auto _ : state) {
        // Begun on the database and not on the table, so that the 10,000 posts share one commit.
        o.db->StartTransaction();
        for (int i = 0; i < 10000; ++i) {
            t->Append();
            t->FieldByName("Id").SetAsInteger(kRows + 1 + i);
            t->FieldByName("Kod").SetAsString(QStringLiteral("Nový %1").arg(i));
            t->FieldByName("Nazev").SetAsString(QStringLiteral("Přidaná"));
            t->FieldByName("Castka").SetAsFloat(i * 0.5);
            t->FieldByName("Skupina").SetAsInteger(i % 10);
            t->Post();
        }
        o.db->Commit();
        state.PauseTiming();
        // Each iteration starts with kRows records, so any other count means that a post did not
        // reach the table.
        if (t->RecordCount() != kRows + 10000)
            state.SkipWithError("appends lost");
        // Deletes by SQL, past the open table, which therefore has to be refreshed before the next
        // iteration appends to it.
        o.session->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE Id > %2").arg(t->QualifiedName()).arg(kRows));
        t->Refresh();
        state.ResumeTiming();
    }
}

// --- FilteredCount -----------------------------------------------------------------------

void BM_FilteredCount_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    sqlite3_stmt* st = r.Prepare("SELECT count(*) FROM \"Zbozi.DB\" WHERE Skupina = ?");
    qint64 g = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, g);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
        // Goes through the groups 0 to 9 in turn, as the data layer's side does by moving its
        // master.
        g = (g + 1) % 10;
    }
    sqlite3_finalize(st);
}

void BM_FilteredCount_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    TTable master(*o.session);
    master.SetDatabase(o.db.get());
    master.SetTableName("Skupiny.DB");
    master.Open();
    // Links the two tables: the detail, ordered by group, shows the rows whose Skupina equals that
    // of the master's current record. It is declared before the detail and so outlives it.
    TDataSource src(&master);
    auto detail = o.Table("Podle skupiny");
    detail->SetMasterFields("Skupina");
    detail->SetMasterSource(&src);
    detail->Open();
    {
        Raw check(folder);
        sqlite3_stmt* st = check.Prepare("SELECT count(*) FROM \"Zbozi.DB\" WHERE Skupina = 3");
        sqlite3_step(st);
        // Moving the master to group 3 is enough to make the detail count that group; afterwards
        // the master returns to the first record for the timed loop.
        master.FindKey({3});
        if (sqlite3_column_int64(st, 0) != detail->RecordCount())
            state.SkipWithError("orbela and raw counted differently");
        sqlite3_finalize(st);
        master.First();
    }
    for (auto _ : state) {
        // The count is taken first and the master moved after it, both inside the timing, so the
        // figure includes making the detail follow.
        benchmark::DoNotOptimize(detail->RecordCount());
        master.Next();
        if (master.Eof())
            master.First();
    }
}

// --- FilterScan --------------------------------------------------------------------------
// A filter text of two conditions keeping about 10 % of the rows (two groups of
// ten, amounts under half the range), then a walk over all it keeps.

const char* kFilter = "(Skupina<=1)and(Castka<500)";

double RawFilterScan(Raw& r)
{
    sqlite3_stmt* st = r.Prepare("SELECT _rid, Id, Kod, Castka FROM \"Zbozi.DB\" WHERE Skupina <= ?1 AND Castka < ?2 "
                                 "ORDER BY Id");
    // These two values are the same limits as in kFilter; if one changes, the other must too.
    sqlite3_bind_int64(st, 1, 1);
    sqlite3_bind_double(st, 2, 500);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += double(sqlite3_column_int64(st, 0)) + double(sqlite3_column_int64(st, 1)) + Text(st, 2).size()
            + sqlite3_column_double(st, 3);
    sqlite3_finalize(st);
    return sum;
}

double OrbelaFilterScan(TTable& t)
{
    // The filter is set while the table is closed, and the table is closed again at the end. Each
    // pass thus pays for preparing the filter, opening and walking, as the raw side pays for
    // preparing its statement.
    t.SetFilter(kFilter);
    t.SetFiltered(true);
    t.Open();
    double sum = 0;
    // The fields are taken after Open and used until Close, so they are looked up again in each
    // pass.
    TField& id = t.FieldByName("Id");
    TField& kod = t.FieldByName("Kod");
    TField& castka = t.FieldByName("Castka");
    for (t.First(); !t.Eof(); t.Next())
        sum += double(t.CurrentRid()) + double(id.AsInteger()) + kod.AsString().size() + castka.AsFloat();
    t.Close();
    return sum;
}

void BM_FilterScan_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    RawFilterScan(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawFilterScan(r));
}

void BM_FilterScan_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    auto t = o.Table();
    {
        Raw check(folder);
        sqlite3_stmt* st = check.Prepare("SELECT count(*) FROM \"Zbozi.DB\" WHERE Skupina <= 1 AND Castka < 500");
        sqlite3_step(st);
        const double share = double(sqlite3_column_int64(st, 0)) / kRows;
        sqlite3_finalize(st);
        // Two groups of ten and half the range of amounts should keep 0.2 * 0.5 = 0.1 of the rows.
        // A share far from that means the data no longer fits the workload.
        if (share < 0.08 || share > 0.12)
            state.SkipWithError("the filter does not keep about 10 % of the rows");
        if (RawFilterScan(check) != OrbelaFilterScan(*t))
            state.SkipWithError("orbela and raw walked different rows");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaFilterScan(*t));
}

// --- ReportQuery ---------------------------------------------------------------------------
// A report's SQL: a join of two tables grouped over all the rows, written as
// report definitions write it ("Table.DB", a.'Field', an unnamed aggregate) and
// run through the translator and the read-only guard; raw runs SQLite's form.

const char* kReportSql =
    "SELECT g.'Skupina', COUNT(*), SUM(z.'Castka') FROM \"Zbozi.DB\" z JOIN \"Skupiny.DB\" g "
    "ON g.'Skupina' = z.'Skupina' WHERE z.'Castka' >= :Od GROUP BY g.'Skupina' ORDER BY g.'Skupina'";

double RawReport(Raw& r)
{
    sqlite3_stmt* st = r.Prepare("SELECT g.Skupina, COUNT(*), SUM(z.Castka) FROM \"Zbozi.DB\" z JOIN \"Skupiny.DB\" g "
                                 "ON g.Skupina = z.Skupina WHERE z.Castka >= ?1 GROUP BY g.Skupina ORDER BY g.Skupina");
    // The same limit as the parameter Od on the other side.
    sqlite3_bind_double(st, 1, 100);
    // The group number is weighted with 1e9, so a missing group shows clearly: the ten groups 0 to
    // 9 add 45,000,000,000 before counts and amounts.
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sum += double(sqlite3_column_int64(st, 0)) * 1e9 + double(sqlite3_column_int64(st, 1))
            + sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    return sum;
}

double OrbelaReport(TQuery& q)
{
    // Opened and closed in each call, so the figure covers running the query and not just reading
    // its rows.
    q.Open();
    double sum = 0;
    TField& g = q.Fields(0);
    // The aggregates have no alias in the report's SQL, so their fields are found under the names
    // the data layer gives them, built from the function and the column.
    TField& n = q.FieldByName("COUNT OF *");
    TField& total = q.FieldByName("SUM OF Castka");
    for (q.First(); !q.Eof(); q.Next())
        sum += double(g.AsInteger()) * 1e9 + double(n.AsInteger()) + total.AsFloat();
    q.Close();
    return sum;
}

void BM_ReportQuery_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    RawReport(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawReport(r));
}

void BM_ReportQuery_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    TQuery q(*o.session);
    q.SetDatabase(o.db.get());
    // Marks the text as report SQL before it is set, since kReportSql quotes its fields in the
    // report's way and SQLite's own form differs.
    q.SetReportSql(true);
    q.SetSQL(kReportSql);
    q.ParamsByName["Od"] = 100.0;
    {
        Raw check(folder);
        if (RawReport(check) != OrbelaReport(q))
            state.SkipWithError("orbela and raw reported different sums");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaReport(q));
}

// --- DateScan ------------------------------------------------------------------------------
// A walk over all rows reading a date field as a grid shows it (d.M.yyyy).

double RawDateScan(Raw& r)
{
    sqlite3_stmt* st = r.Prepare("SELECT Datum FROM \"Zbozi.DB\" ORDER BY Id");
    double sum = 0;
    char buf[16];
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The date is stored as yyyy-MM-dd, so year, month and day start at 0, 5 and 8, and atoi
        // stops at the hyphen. The text 2015-01-09 gives 9.1.2015, which adds 8 to the sum.
        const int y = std::atoi(t), m = std::atoi(t + 5), d = std::atoi(t + 8);
        sum += std::snprintf(buf, sizeof buf, "%d.%d.%d", d, m, y);
    }
    sqlite3_finalize(st);
    return sum;
}

double OrbelaDateScan(TTable& t)
{
    double sum = 0;
    TField& datum = t.FieldByName("Datum");
    for (t.First(); !t.Eof(); t.Next())
        sum += datum.DisplayText().size();
    return sum;
}

void BM_DateScan_raw(benchmark::State& state)
{
    Raw r(FreshCopy("raw"));
    RawDateScan(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawDateScan(r));
}

void BM_DateScan_orbela(benchmark::State& state)
{
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    auto t = o.Table();
    t->Open();
    {
        Raw check(folder);
        if (RawDateScan(check) != OrbelaDateScan(*t))
            state.SkipWithError("orbela and raw read different dates");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaDateScan(*t));
}

// --- RecNo -------------------------------------------------------------------------------
// The position of a record in the order, as a grid asks for its current row: 200
// records reached by bookmark, each asked its number. Raw counts the records
// before it in the index.

std::vector<qint64> RandomRids()
{
    // A fixed seed again, so both sides get the same records. The numbers lie between 1 and kRows,
    // the bookmarks given to the rows when the template was filled.
    std::mt19937 rng(7);
    std::vector<qint64> rids;
    for (int i = 0; i < 200; ++i)
        rids.push_back(qint64(rng() % kRows) + 1);
    return rids;
}

qint64 RawRecNo(Raw& r, const std::vector<qint64>& rids)
{
    // One statement fetches the code of the record, the other counts the codes below it and the
    // equal ones up to its own _rid. The record counts itself, so the first position is 1, not 0.
    sqlite3_stmt* key = r.Prepare("SELECT Kod FROM \"Zbozi.DB\" WHERE _rid = ?");
    sqlite3_stmt* count = r.Prepare("SELECT count(*) FROM \"Zbozi.DB\" WHERE Kod COLLATE CZ_CI < ?1 "
                                    "OR (Kod COLLATE CZ_CI = ?1 AND _rid <= ?2)");
    qint64 sum = 0;
    for (qint64 rid : rids) {
        sqlite3_bind_int64(key, 1, rid);
        sqlite3_step(key);
        // Hands the code over as a stored value, without a detour through a QString. The key
        // statement must still stand on its row at this point, which is why it is reset after the
        // counting.
        sqlite3_bind_value(count, 1, sqlite3_column_value(key, 0));
        sqlite3_bind_int64(count, 2, rid);
        sqlite3_step(count);
        sum += sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
        sqlite3_reset(key);
    }
    sqlite3_finalize(key);
    sqlite3_finalize(count);
    return sum;
}

qint64 OrbelaRecNo(TTable& t, const std::vector<qint64>& rids)
{
    qint64 sum = 0;
    for (qint64 rid : rids) {
        // A bookmark is the _rid written as decimal text.
        t.GotoBookmark(QByteArray::number(rid));
        sum += t.RecNo();
    }
    return sum;
}

void BM_RecNo_raw(benchmark::State& state)
{
    const auto rids = RandomRids();
    Raw r(FreshCopy("raw"));
    RawRecNo(r, rids);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawRecNo(r, rids));
}

void BM_RecNo_orbela(benchmark::State& state)
{
    const auto rids = RandomRids();
    const QString folder = FreshCopy("orbela");
    Orbela o(folder);
    auto t = o.Table(kIndex);
    t->Open();
    {
        Raw check(folder);
        if (RawRecNo(check, rids) != OrbelaRecNo(*t, rids))
            state.SkipWithError("orbela and raw numbered differently");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelaRecNo(*t, rids));
}

// --- UpgradeWiden: "Nazev" widened from 40 to 80 characters on a fresh copy --------------
// The raw floor builds the wider table, copies the rows with their bookmarks,
// swaps the tables, keeps the sequence and builds the three indexes in one
// transaction, as the layer does.

qint64 CountRows(const QString& folder)
{
    Raw r(folder);
    // Adding the bookmarks to the count shows a lost row as well as a changed _rid. With 200,000
    // rows the result is 200,000 + 20,000,100,000. Rows whose name became empty drop out of both
    // parts.
    sqlite3_stmt* st = r.Prepare("SELECT count(*) + sum(_rid) FROM \"Zbozi.DB\" WHERE length(Nazev) > 0");
    // -1 marks a failed query; a real result can't be negative because the bookmarks are positive.
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

void RawWiden(Raw& r)
{
    // The sequence is saved in a temporary table because dropping a table also drops its entry in
    // sqlite_sequence, and the renamed table would bring the entry of w instead. Both names are
    // cleared before the saved number is put back, so a _rid once used is not given out again. The
    // indexes are built last, on the full table.
    const char* sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE w(\"_rid\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Id\" INTEGER,"
        " \"Kod\" VARCHAR(20) COLLATE CZ NOT NULL DEFAULT '', \"Nazev\" VARCHAR(80) COLLATE CZ NOT NULL DEFAULT '',"
        " \"Castka\" REAL, \"Skupina\" INTEGER, \"Datum\" DATE_TEXT);"
        "INSERT INTO w(_rid, Id, Kod, Nazev, Castka, Skupina, Datum)"
        " SELECT _rid, Id, Kod, Nazev, Castka, Skupina, Datum FROM \"Zbozi.DB\";"
        "CREATE TEMP TABLE seq AS SELECT seq FROM sqlite_sequence WHERE name='Zbozi.DB';"
        "DROP TABLE \"Zbozi.DB\";"
        "ALTER TABLE w RENAME TO \"Zbozi.DB\";"
        "DELETE FROM sqlite_sequence WHERE name IN ('Zbozi.DB', 'w');"
        "INSERT INTO sqlite_sequence(name, seq) SELECT 'Zbozi.DB', seq FROM temp.seq;"
        "DROP TABLE temp.seq;"
        "CREATE UNIQUE INDEX \"Zbozi.DB$primary\" ON \"Zbozi.DB\"(\"Id\");"
        "CREATE INDEX \"Zbozi.DB$podle kódu\" ON \"Zbozi.DB\"(\"Kod\" COLLATE CZ_CI);"
        "CREATE INDEX \"Zbozi.DB$podle skupiny\" ON \"Zbozi.DB\"(\"Skupina\");"
        "COMMIT;";
    char* error = nullptr;
    // sqlite3_exec stops at the first failing statement, which leaves the transaction open; the
    // rollback ends it and restores the old table. The message belongs to SQLite and is freed with
    // its own function.
    if (sqlite3_exec(r.db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw widen failed: %s\n", error ? error : "?");
        sqlite3_free(error);
        sqlite3_exec(r.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Times `widen` on a fresh copy per iteration; the rows are checked outside the timing.
template <class Side, class Widen>
void RunWiden(benchmark::State& state, const char* side, Widen widen)
{
    // The expected figure comes from an untouched copy, counted before the loop.
    const qint64 expected = CountRows(FreshCopy(side));
    for (auto _ : state) {
        // Copying the file and opening the connection are kept out of the timing; the clock runs
        // for the widening alone.
        state.PauseTiming();
        const QString folder = FreshCopy(side);
        {
            // The block closes this side with the clock stopped, and before CountRows opens the
            // same file.
            Side s(folder);
            state.ResumeTiming();
            widen(s);
            state.PauseTiming();
        }
        if (CountRows(folder) != expected)
            state.SkipWithError("the widening lost rows");
        // The iteration began with the clock running and has to end that way too.
        state.ResumeTiming();
    }
}

void BM_UpgradeWiden_raw(benchmark::State& state)
{
    RunWiden<Raw>(state, "widen-raw", [](Raw& r) { RawWiden(r); });
}

void BM_UpgradeWiden_orbela(benchmark::State& state)
{
    // The layer gets the table's name and the new length, and works out the rebuilding itself; the
    // raw side has its steps written out in RawWiden.
    RunWiden<Orbela>(state, "widen-orbela", [](Orbela& o) {
        WidenFields(*o.db, QString::fromLatin1(kTable), {{QStringLiteral("Nazev"), 80}});
    });
}

// Heap growth per run, from glibc's allocator statistics.
class TMallocMemoryManager : public benchmark::MemoryManager {
public:
    // The library calls Start and Stop around a run of its own for measuring memory. The
    // difference between the two readings covers the whole process.
    void Start() override { start_ = mallinfo2().uordblks; }
    void Stop(Result* r) override
    {
        const auto now = mallinfo2().uordblks;
        // The statistics used here hold neither a number of allocations nor a peak. The first is
        // therefore reported as 0, and max_bytes_used is what is in use at the end of the run.
        r->num_allocs = 0;
        r->max_bytes_used = int64_t(now);
        r->net_heap_growth = int64_t(now) - int64_t(start_);
        r->total_allocated_bytes = r->net_heap_growth;
    }
private:
    size_t start_ = 0;
};

} // namespace

BENCHMARK(BM_OpenFirstScreen_raw)->Name("BM_OpenFirstScreen/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFirstScreen_orbela)->Name("BM_OpenFirstScreen/orbela")->Unit(benchmark::kMicrosecond);
// One iteration, because each one leaves another table open and the growth is meant to be that of
// a single table.
BENCHMARK(BM_OpenTableHeap_orbela)->Name("BM_OpenTableHeap/orbela")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanAll_raw)->Name("BM_ScanAll/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAll_orbela)->Name("BM_ScanAll/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_raw)->Name("BM_Locate/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_orbela)->Name("BM_Locate/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostEdit_raw)->Name("BM_PostEdit/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostEdit_orbela)->Name("BM_PostEdit/orbela")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchAppend_raw)->Name("BM_BatchAppend/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAppend_orbela)->Name("BM_BatchAppend/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredCount_raw)->Name("BM_FilteredCount/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilteredCount_orbela)->Name("BM_FilteredCount/orbela")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterScan_raw)->Name("BM_FilterScan/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterScan_orbela)->Name("BM_FilterScan/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateScan_raw)->Name("BM_DateScan/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateScan_orbela)->Name("BM_DateScan/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecNo_raw)->Name("BM_RecNo/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecNo_orbela)->Name("BM_RecNo/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportQuery_raw)->Name("BM_ReportQuery/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportQuery_orbela)->Name("BM_ReportQuery/orbela")->Unit(benchmark::kMillisecond);
// A fixed number of iterations, since each one copies the whole database outside the timing and
// the library would otherwise go on until enough timed work had been gathered.
BENCHMARK(BM_UpgradeWiden_raw)->Name("BM_UpgradeWiden/raw")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeWiden_orbela)->Name("BM_UpgradeWiden/orbela")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TMallocMemoryManager mm;
    // Registered before the benchmarks run and taken out again at the end, because the library
    // keeps a pointer to this local object.
    benchmark::RegisterMemoryManager(&mm);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The tables left open by OpenTableHeap are closed first, then their session, and after that
    // the folder with their files is removed. The template lies outside this folder and stays for
    // later runs.
    OpenHolder().open.clear();
    OpenHolder().o.reset();
    QDir(RunRoot()).removeRecursively();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
