// A transaction that writes two folder files is atomic across a crash: a child
// process is killed at each write, truncation or deletion of the commit in turn (through a small VFS shim),
// and afterwards both files show the old state or both the new one.
#include "DbFixture.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

// --- the shim: the default VFS with a write counter that kills the process -----------

int gWrites = 0;
int gKillAt = -1;
sqlite3_vfs gShim;
sqlite3_vfs* gReal = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    if (++gWrites == gKillAt)
        _exit(77); // the power goes out before this write reaches the disk
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    if (++gWrites == gKillAt)
        _exit(77);
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
int ShimSync(sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); }
int ShimSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int ShimCheck(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int ShimControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int ShimSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimChars(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

const sqlite3_io_methods kShimMethods = {
    1, ShimClose, ShimRead, ShimWrite, ShimTruncate, ShimSync, ShimSize, ShimLock, ShimUnlock,
    ShimCheck, ShimControl, ShimSector, ShimChars, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* sf = reinterpret_cast<ShimFile*>(f);
    sf->real = reinterpret_cast<sqlite3_file*>(sf + 1);
    int rc = gReal->xOpen(gReal, name, sf->real, flags, outFlags);
    sf->base.pMethods = rc == SQLITE_OK && sf->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

// Deleting the super-journal is the commit point of a multi-file transaction.
int ShimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (++gWrites == gKillAt)
        _exit(77);
    return gReal->xDelete(gReal, name, syncDir);
}

void RegisterShim()
{
    if (gReal)
        return;
    gReal = sqlite3_vfs_find(nullptr);
    gShim = *gReal;
    gShim.zName = "crashshim";
    gShim.szOsFile = int(sizeof(ShimFile)) + gReal->szOsFile;
    gShim.xOpen = ShimOpen;
    gShim.xDelete = ShimDelete;
    sqlite3_vfs_register(&gShim, 0);
}

const char* kTables[] = {"Banka.DB", "Denik.DB"};

} // namespace

class CrashAtomicity : public ::testing::Test {
protected:
    // Both tables hold one row "old"; the transaction turns it into "new" in both.
    void Prepare(const QString& root)
    {
        QDir().mkpath(root + "/A");
        QDir().mkpath(root + "/B");
        TSession s(root + "/main.sqlite");
        TDatabase a(s, "A", root + "/A"), b(s, "B", root + "/B");
        int i = 0;
        for (TDatabase* d : {&a, &b}) {
            TTableDef def;
            def.TableName = kTables[i++];
            def.FieldDefs.Add("Stav", TFieldType::ftString, 10);
            def.FieldDefs.Add("Vypln", TFieldType::ftMemo);
            CreateTable(*d, def);
            TTable t(s);
            t.SetDatabase(d);
            t.SetTableName(def.TableName);
            t.Open();
            t.Append();
            t.FieldByName("Stav").SetAsString("old");
            t.Post();
        }
    }
    // Runs the two-file transaction in a child killed at write `killAt` (-1: never).
    int RunChild(const QString& root, int killAt)
    {
        pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                RegisterShim();
                TSessionOptions o;
                o.Vfs = "crashshim";
                TSession s(root + "/main.sqlite", o);
                TDatabase a(s, "A", root + "/A"), b(s, "B", root + "/B");
                TTable ta(s), tb(s);
                ta.SetDatabase(&a);
                ta.SetTableName(kTables[0]);
                tb.SetDatabase(&b);
                tb.SetTableName(kTables[1]);
                ta.Open();
                tb.Open();
                gWrites = 0;
                gKillAt = killAt;
                a.StartTransaction();
                for (TTable* t : {&ta, &tb}) {
                    t->Edit();
                    t->FieldByName("Stav").SetAsString("new");
                    t->FieldByName("Vypln").SetAsString(QString(20000, 'x')); // several pages
                    t->Post();
                }
                a.Commit();
                code = 10 + std::min(gWrites, 200);
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    QString StateOf(TSession& s, TDatabase& d, const char* table)
    {
        TTable t(s);
        t.SetDatabase(&d);
        t.SetTableName(table);
        t.Open();
        return t.FieldByName("Stav").AsString();
    }
    orbela::test::TempDir tmp;
};

TEST_F(CrashAtomicity, KilledAtAnyWriteOfATwoFileCommitLeavesBothOldOrBothNew)
{
    // A dry run counts the writes of the whole transaction.
    const QString dry = tmp.file("dry");
    Prepare(dry);
    const int done = RunChild(dry, -1);
    ASSERT_GE(done, 10) << "the transaction failed in the child";
    const int writes = done - 10;
    ASSERT_GT(writes, 4);
    int sawOld = 0, sawNew = 0;
    for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE(k);
        const QString root = tmp.file(QStringLiteral("run%1").arg(k));
        Prepare(root);
        const int rc = RunChild(root, k);
        ASSERT_EQ(rc, 77) << "the child was not stopped at write " << k;
        TSession s(root + "/main.sqlite"); // recovery runs here, from the journals
        TDatabase a(s, "A", root + "/A"), b(s, "B", root + "/B");
        const QString sa = StateOf(s, a, kTables[0]), sb = StateOf(s, b, kTables[1]);
        EXPECT_EQ(sa, sb) << "write " << k << " of " << writes;
        (sa == "new" ? sawNew : sawOld)++;
        for (TDatabase* d : {&a, &b}) {
            TStmt st(s, QStringLiteral("PRAGMA %1.integrity_check").arg(QuoteIdentifier(d->SchemaName())));
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.Text(0), "ok");
        }
    }
    // Both outcomes happen: before and after the commit point.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
