// Locks between processes: a forked agent process takes and asks for locks on
// command, so each test reads as a script of two users.

#include "Agent.h"

#include "platform/db/locks/LockFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QFile>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbela::db::locks;
using orbela::test::ReadLine;
using orbela::test::WriteLine;

namespace {

// The agent's side: one TLockFile of its own, commands "lock T rid",
// "unlock T rid", "open T", "close T", "excl T", "unexcl T", "exit".
[[noreturn]] void AgentMain(int in, int out, const QString& dbFile, const QString& user)
{
    // Declared outside the try so that the lock file outlives its construction and serves the
    // whole command loop. The constructor reports failure only by throwing, and that becomes an
    // "error:" line and exit code 1.
    std::unique_ptr<TLockFile> locks;
    try {
        locks = std::make_unique<TLockFile>(dbFile, user);
    } catch (const ELockError& e) {
        WriteLine(out, std::string("error:") + e.what());
        ::_exit(1);
    }
    // Sent only once the lock file is open, so the first line on the pipe is either "ready" or
    // "error:...".
    WriteLine(out, "ready");
    std::string line;
    // Every command gets exactly one reply line, which keeps the two processes in step. When the
    // pipe closes, the loop ends in _exit, which runs no destructors: locks still held go with the
    // process, not through ~TLockFile.
    while (ReadLine(in, line)) {
        // Words are cut at single spaces, so a table name must not contain one. QStringList::value
        // gives an empty string for a missing word, and a missing rid then becomes 0.
        const QStringList w = QString::fromStdString(line).split(QLatin1Char(' '));
        const QString cmd = w.value(0);
        std::string reply = "ok";
        try {
            if (cmd == u"lock") {
                QString error, holder;
                // A record held elsewhere is an ordinary answer with the holder's name, for
                // example "locked:Novák". The table commands have no such result and are refused
                // by an exception, which turns into "refused" below.
                if (!locks->TryLockRecord(w.value(1), w.value(2).toLongLong(), &error, &holder))
                    reply = "locked:" + holder.toStdString();
            } else if (cmd == u"unlock") {
                locks->UnlockRecord(w.value(1), w.value(2).toLongLong());
            } else if (cmd == u"open") {
                locks->OpenTable(w.value(1));
            } else if (cmd == u"close") {
                locks->CloseTable(w.value(1));
            } else if (cmd == u"excl") {
                locks->OpenTableExclusive(w.value(1));
            } else if (cmd == u"unexcl") {
                locks->CloseTableExclusive(w.value(1));
            } else if (cmd == u"exit") {
                // Replies here because _exit is reached before the common reply at the end of the
                // loop.
                WriteLine(out, "bye");
                ::_exit(0);
            }
        } catch (const ELockError&) {
            reply = "refused";
        }
        WriteLine(out, reply);
    }
    ::_exit(0);
}

// A second user in its own process.
class TAgent : public orbela::test::TAgent {
public:
    // The lambda copies both strings, so it doesn't depend on the caller's temporaries when the
    // base class runs it.
    TAgent(const QString& dbFile, const QString& user)
        : orbela::test::TAgent([=](int in, int out) { AgentMain(in, out, dbFile, user); }) {}
};

class LockTest : public ::testing::Test {
protected:
    // Both users of a test must pass this same path, since the lock file is found by it: the path
    // with ".locks" appended.
    QString db() const { return tmp.file("data.sqlite"); }
    orbela::test::TempDir tmp;
};

TEST_F(LockTest, ARecordEditedByOneUserIsRefusedToAnotherUntilReleased)
{
    TLockFile me(db(), QStringLiteral("Novák"));
    // The constructor alone creates the lock file. The test never makes data.sqlite itself, so
    // locking doesn't need the database to exist.
    EXPECT_TRUE(QFile::exists(db() + QStringLiteral(".locks")));
    TAgent other(db(), QStringLiteral("Svoboda"));

    me.OpenTable(QStringLiteral("LPokl"));
    EXPECT_EQ(other.Do("open LPokl"), "ok");
    me.LockRecord(QStringLiteral("LPokl"), 5);
    EXPECT_EQ(other.Do("lock LPokl 5"), "locked:Novák");
    EXPECT_EQ(other.Do("lock LPOKL 5"), "locked:Novák");      // table names ignore case
    EXPECT_EQ(other.Do("lock LPokl 6"), "ok");                // another record
    // The agent never opened LDoklady, so a record lock doesn't require an open table.
    EXPECT_EQ(other.Do("lock LDoklady 5"), "ok");             // the same _rid of another table

    QString error, holder;
    // The roles are now reversed: the agent took record 6 above. A refusal fills both the message
    // and the holder.
    EXPECT_FALSE(me.TryLockRecord(QStringLiteral("lpokl"), 6, &error, &holder));
    EXPECT_EQ(error, QStringLiteral("Záznam je uzamčen jiným uživatelem."));
    EXPECT_EQ(holder, QStringLiteral("Svoboda"));
    // LockRecord meets the same conflict as TryLockRecord but throws, and the kind lets a caller
    // tell a locked record from a table in use.
    try {
        me.LockRecord(QStringLiteral("LPokl"), 6);
        ADD_FAILURE() << "locked twice";
    } catch (const ELockError& e) {
        EXPECT_EQ(e.Kind(), TLockErrorKind::RecordLocked);
        EXPECT_EQ(e.Message(), RecordLockedMessage());
    }
    // A record already edited through this lock file is refused too.
    EXPECT_FALSE(me.TryLockRecord(QStringLiteral("LPokl"), 5));

    // Post or cancel releases it.
    me.UnlockRecord(QStringLiteral("LPokl"), 5);
    EXPECT_FALSE(me.HoldsRecord(QStringLiteral("LPokl"), 5));
    // The agent gets 5 as soon as it is released, then gives up 6, which changes hands the other
    // way.
    EXPECT_EQ(other.Do("lock LPokl 5"), "ok");
    EXPECT_EQ(other.Do("unlock LPokl 6"), "ok");
    EXPECT_TRUE(me.TryLockRecord(QStringLiteral("LPokl"), 6));
    EXPECT_EQ(other.Do("lock LPokl 6"), "locked:Novák");
}

TEST_F(LockTest, ExclusiveUseIsRefusedWhileAnotherHasTheTableOpen)
{
    TLockFile me(db(), QStringLiteral("Novák"));
    TAgent other(db(), QStringLiteral("Svoboda"));

    EXPECT_EQ(other.Do("open LUcty"), "ok");
    try {
        me.OpenTableExclusive(QStringLiteral("LUcty"));
        ADD_FAILURE() << "exclusive while open elsewhere";
    } catch (const ELockError& e) {
        EXPECT_EQ(e.Kind(), TLockErrorKind::TableInUse);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("výhradně"))) << e.what();
    }
    EXPECT_EQ(other.Do("close LUcty"), "ok");
    // The same object that was refused above now succeeds, so a failed attempt leaves nothing
    // behind that blocks a retry.
    me.OpenTableExclusive(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("open LUcty"), "refused");
    EXPECT_EQ(other.Do("excl LUcty"), "refused");
    EXPECT_EQ(other.Do("open LPokl"), "ok");                  // other tables are free
    me.CloseTableExclusive(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("open LUcty"), "ok");
    EXPECT_EQ(other.Do("close LUcty"), "ok");

    // Opens are counted: the table stays open until the last close.
    me.OpenTable(QStringLiteral("LUcty"));
    // Two opens and one close leave a count of one, which still refuses the agent's "excl". The
    // second close brings it to zero and the same command passes.
    me.OpenTable(QStringLiteral("LUcty"));
    me.CloseTable(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("excl LUcty"), "refused");
    me.CloseTable(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("excl LUcty"), "ok");
    EXPECT_EQ(other.Do("unexcl LUcty"), "ok");

    // Exclusive use on top of an own open falls back to shared when it ends.
    me.OpenTable(QStringLiteral("LUcty"));
    // A user's own shared open doesn't stand in the way of its exclusive use. Afterwards the count
    // is still one, so the agent may open the table but not take it exclusively.
    me.OpenTableExclusive(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("open LUcty"), "refused");
    me.CloseTableExclusive(QStringLiteral("LUcty"));
    EXPECT_EQ(other.Do("open LUcty"), "ok");
    EXPECT_EQ(other.Do("close LUcty"), "ok");
    EXPECT_EQ(other.Do("excl LUcty"), "refused");
}

TEST_F(LockTest, AKilledProcessLeavesNoLocksBehind)
{
    TLockFile me(db(), QStringLiteral("Novák"));
    {
        // The agent takes both kinds of lock, an exclusive table and a record, and gets no unlock
        // or exit command. Only the end of its process can free them.
        TAgent doomed(db(), QStringLiteral("Svoboda"));
        EXPECT_EQ(doomed.Do("excl LDoklady"), "ok");
        EXPECT_EQ(doomed.Do("lock LPokl 7"), "ok");
        EXPECT_FALSE(me.TryLockRecord(QStringLiteral("LPokl"), 7));
        EXPECT_THROW(me.OpenTable(QStringLiteral("LDoklady")), ELockError);
        doomed.Kill9();
    }
    EXPECT_TRUE(me.TryLockRecord(QStringLiteral("LPokl"), 7));
    me.OpenTableExclusive(QStringLiteral("LDoklady"));

    // A newcomer may take the dead holder's slot; names stay right.
    TAgent next(db(), QStringLiteral("Dvořák"));
    // Record 7 was held first by Svoboda and now by Novák, so a name left over from the dead
    // process would show up here.
    EXPECT_EQ(next.Do("lock LPokl 7"), "locked:Novák");
    EXPECT_EQ(next.Do("lock LPokl 8"), "ok");
    QString holder;
    EXPECT_FALSE(me.TryLockRecord(QStringLiteral("LPokl"), 8, nullptr, &holder));
    EXPECT_EQ(holder, QStringLiteral("Dvořák"));
}

TEST_F(LockTest, TwoLockFilesInOneProcessConflictLikeTwoProcesses)
{
    // Classic POSIX record locks belong to the process and never conflict within it, so this case
    // has to be checked apart from the forked ones.
    TLockFile a(db(), QStringLiteral("A"));
    TLockFile b(db(), QStringLiteral("B"));
    a.LockRecord(QStringLiteral("T"), 1);
    QString holder;
    EXPECT_FALSE(b.TryLockRecord(QStringLiteral("T"), 1, nullptr, &holder));
    EXPECT_EQ(holder, QStringLiteral("A"));
    b.OpenTable(QStringLiteral("T"));
    EXPECT_THROW(a.OpenTableExclusive(QStringLiteral("T")), ELockError);
    // Locks go with the lock file.
    {
        // No UnlockRecord follows: leaving the block destroys the lock file, and that must free
        // record 2 for the other one.
        TLockFile c(db(), QStringLiteral("C"));
        c.LockRecord(QStringLiteral("T"), 2);
        EXPECT_FALSE(a.TryLockRecord(QStringLiteral("T"), 2));
    }
    EXPECT_TRUE(a.TryLockRecord(QStringLiteral("T"), 2));
    // A negative rid is an error even though nobody holds it.
    EXPECT_THROW(a.LockRecord(QStringLiteral("T"), -1), ELockError);
}

TEST_F(LockTest, ARenamedHolderIsNamedAlsoForTheRecordsItAlreadyHolds)
{
    TLockFile me(db(), QStringLiteral("novak (stanice 01)"));
    TLockFile other(db(), QStringLiteral("B"));
    me.LockRecord(QStringLiteral("T"), 1);
    me.SetUserName(QStringLiteral("Jan (stanice 01)"));
    me.LockRecord(QStringLiteral("T"), 2);
    // Record 1 was locked under the old name and record 2 under the new one. Both must report the
    // new name, so a rename has to reach locks taken earlier.
    for (qint64 rid : {1, 2}) {
        QString holder;
        EXPECT_FALSE(other.TryLockRecord(QStringLiteral("T"), rid, nullptr, &holder));
        EXPECT_EQ(holder, QStringLiteral("Jan (stanice 01)")) << rid;
    }
}

} // namespace
