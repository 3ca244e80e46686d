// Work that must survive a crash whole: a child process is killed at each write,
// truncation or deletion in turn (through a small VFS shim). A transaction that
// writes two folder files leaves both old or both new; a table copied over
// another leaves its old rows or the new ones; a killed folder copy leaves
// nothing the next copy into that folder does not clear.
#include "DbFixture.h"

#include "platform/db/DatabaseCopy.h"
#include "support/CrashShim.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

using namespace orbela::db;
using namespace orbela::db::test;
using namespace orbela::test;

namespace {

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

namespace {

// "Osoby.DB" with rows of a state and a memo long enough for several pages.
void FillPeople(TSession& s, TDatabase& d, const QString& state, int rows)
{
    TTableDef def;
    def.TableName = "Osoby.DB";
    def.FieldDefs.Add("Stav", TFieldType::ftString, 10);
    def.FieldDefs.Add("Vypln", TFieldType::ftMemo);
    CreateTable(d, def);
    for (int i = 0; i < rows; ++i)
        s.ExecSQL(QStringLiteral("INSERT INTO %1.\"Osoby.DB\"(Stav, Vypln) VALUES(?, ?)").arg(QuoteIdentifier(d.EnsureAttached())),
                  {QStringLiteral("%1%2").arg(state).arg(i), QString(6000, 'x')});
}

QStringList Tmps(const QString& folder)
{
    return QDir(folder).entryList(QStringList{".data.sqlite.*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST_F(CrashAtomicity, ATableCopiedOverAnotherHoldsItsOldRowsOrTheNewAfterAKill)
{
    auto prepare = [&](const QString& root) {
        QDir().mkpath(root + "/A");
        QDir().mkpath(root + "/B");
        TSession s(root + "/main.sqlite");
        TDatabase a(s, "A", root + "/A"), b(s, "B", root + "/B");
        FillPeople(s, a, "new", 4);
        FillPeople(s, b, "old", 3);
    };
    auto copy = [&](const QString& root) {
        return [root] {
            TSessionOptions o;
            o.Vfs = "crashshim";
            TSession s(root + "/main.sqlite", o);
            TDatabase a(s, "A", root + "/A"), b(s, "B", root + "/B");
            CopyTable(a, b, "Osoby.DB");
        };
    };
    auto rowsOf = [](const QString& root) {
        TSession s(root + "/main.sqlite"); // recovery runs here, from the journal
        TDatabase b(s, "B", root + "/B");
        QStringList rows;
        if (TableExists(b, "Osoby.DB")) {
            TStmt st(s, QStringLiteral("SELECT Stav FROM %1.\"Osoby.DB\" ORDER BY _rid").arg(QuoteIdentifier(b.EnsureAttached())));
            while (st.Step())
                rows << st.Text(0);
        }
        return rows;
    };
    const QStringList before{"old0", "old1", "old2"}, after{"new0", "new1", "new2", "new3"};
    const QString dry = tmp.file("dry");
    prepare(dry);
    const int done = RunShimmed(-1, false, copy(dry));
    ASSERT_GE(done, 10) << "the copy failed in the child";
    EXPECT_EQ(rowsOf(dry), after);
    const int writes = done - 10;
    ASSERT_GT(writes, 4);
    for (int k = 1; k <= writes; ++k) {
        const QString root = tmp.file(QStringLiteral("copy%1").arg(k));
        prepare(root);
        ASSERT_EQ(RunShimmed(k, false, copy(root)), 77) << "the child was not stopped at write " << k;
        const QStringList rows = rowsOf(root);
        ASSERT_TRUE(rows == before || rows == after) << "write " << k << " of " << writes << ": "
                                                      << rows.join(',').toStdString();
    }
}

TEST_F(CrashAtomicity, TheNextFolderCopyClearsWhatAKilledOneLeftButNotALiveOnesFiles)
{
    const QString source = tmp.file("zdroj"), target = tmp.file("cil");
    QDir().mkpath(source);
    {
        TSession s(tmp.file("main.sqlite"));
        TDatabase d(s, "Z", source);
        FillPeople(s, d, "r", 20);
    }
    // One copy killed in the middle of writing its temporary file.
    ASSERT_EQ(RunShimmed(5, true, [&] { CopyFolderDatabase(source, target); }), 77);
    const QStringList dead = Tmps(target);
    ASSERT_FALSE(dead.isEmpty());

    // Another one waits in the middle of its work.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    pid_t live = fork();
    if (live == 0) {
        gPauseOut = toParent[1];
        gPauseIn = toChild[0];
        int code = 2;
        try {
            RegisterShim(true);
            gWrites = 0;
            gKillAt = 5;
            CopyFolderDatabase(source, target);
        } catch (const EDatabaseError&) {
            code = 3; // the database this process found in place meanwhile
        }
        _exit(code);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    QStringList liveFiles = Tmps(target);
    for (const QString& f : dead)
        liveFiles.removeAll(f);
    ASSERT_FALSE(liveFiles.isEmpty());

    // The next copy clears the dead one's files and leaves the live one's.
    EXPECT_EQ(CopyFolderDatabase(source, target), 1);
    EXPECT_EQ(Tmps(target), liveFiles);

    // The live one finds the database in place, refuses and clears its own.
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_TRUE(Tmps(target).isEmpty()) << Tmps(target).join(',').toStdString();
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}
