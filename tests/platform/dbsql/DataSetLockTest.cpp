// Record locks between two processes through the datasets: a second user in a
// forked process edits, posts and cancels while this process tries to edit.

#include "Agent.h"

#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/db/locks/FileLockProvider.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace orbela::db;
using namespace orbela::db::locks;
using orbela::test::ReadLine;
using orbela::test::WriteLine;

namespace {

class DataSetLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("LDATA/S"));
        mainFile = tmp.file("main.sqlite");
        folder = tmp.file("LDATA/S");
        // The fixture is written and its connection closed before any process forks.
        TSession s(mainFile);
        TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
        TTableDef d;
        d.TableName = QStringLiteral("Osoby.DB");
        d.FieldDefs.Add(QStringLiteral("Cislo"), TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add(QStringLiteral("Jmeno"), TFieldType::ftString, 20);
        d.IndexDefs.Add(QString(), QStringLiteral("Cislo"), ixPrimary);
        CreateTable(db, d);
        TTable t(s);
        t.SetDatabase(&db);
        t.SetTableName(QStringLiteral("Osoby.DB"));
        t.Open();
        for (int i = 1; i <= 3; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Cislo")).SetAsInteger(i);
            t.FieldByName(QStringLiteral("Jmeno")).SetAsString(QStringLiteral("Osoba %1").arg(i));
            t.Post();
        }
        t.Close();
    }

    // The second user: its own session, provider and table.
    std::function<void(int, int)> SecondUser()
    {
        const QString mf = mainFile, fo = folder;
        return [mf, fo](int in, int out) {
            TSession s(mf);
            TDatabase db(s, QStringLiteral("OrbelaLS"), fo);
            TFileLockProvider locks(QStringLiteral("Svoboda"));
            s.SetLockProvider(&locks);
            TTable t(s);
            t.SetDatabase(&db);
            t.SetTableName(QStringLiteral("Osoby.DB"));
            t.Open();
            locks.TableOpened(t);
            TTable excl(s);
            excl.SetDatabase(&db);
            excl.Exclusive = true;
            WriteLine(out, "ready");
            std::string line;
            while (ReadLine(in, line)) {
                const QStringList w = QString::fromStdString(line).split(QLatin1Char(' '));
                std::string reply = "ok";
                try {
                    if (w[0] == u"edit") {
                        t.Locate(QStringLiteral("Cislo"), w.value(1).toInt());
                        t.Edit();
                    } else if (w[0] == u"set") {
                        t.FieldByName(QStringLiteral("Jmeno")).SetAsString(w.value(1));
                    } else if (w[0] == u"post") {
                        t.Post();
                    } else if (w[0] == u"cancel") {
                        t.Cancel();
                    } else if (w[0] == u"read") {
                        t.Refresh();
                        t.Locate(QStringLiteral("Cislo"), w.value(1).toInt());
                        reply = t.FieldByName(QStringLiteral("Jmeno")).AsString().toStdString();
                    } else if (w[0] == u"excl") {
                        excl.SetTableName(w.value(1));
                        locks.TableOpened(excl);
                    } else if (w[0] == u"unexcl") {
                        locks.TableClosed(excl);
                    } else if (w[0] == u"hold") {
                        // The files held exclusively, as by a long commit.
                        if (sqlite3_exec(s.Handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
                            reply = "busy";
                    } else if (w[0] == u"unhold") {
                        sqlite3_exec(s.Handle(), "COMMIT", nullptr, nullptr, nullptr);
                    } else if (w[0] == u"exit") {
                        locks.TableClosed(t);
                        t.Close();
                        WriteLine(out, "bye");
                        return;
                    }
                } catch (const EDatabaseError& e) {
                    reply = "error:" + e.Message().toStdString();
                } catch (const ELockError& e) {
                    reply = "refused:" + e.Message().toStdString();
                }
                WriteLine(out, reply);
            }
        };
    }

    orbela::test::TempDir tmp;
    QString mainFile;
    QString folder;
};

TEST_F(DataSetLockTest, EditingARecordLocksItForTheOtherProcessUntilPostOrCancel)
{
    orbela::test::TAgent other(SecondUser());
    ASSERT_TRUE(other.Ready());

    TSession s(mainFile);
    TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
    TFileLockProvider locks(QStringLiteral("Novák"));
    s.SetLockProvider(&locks);
    TTable t(s);
    t.SetDatabase(&db);
    t.SetTableName(QStringLiteral("Osoby.DB"));
    t.Open();
    locks.TableOpened(t);
    QString seen;
    t.OnEditError = [&](TDataSet&, EDatabaseError& e, TDataAction& action) {
        seen = e.Message();
        action = TDataAction::daFail;
    };

    EXPECT_EQ(other.Do("edit 2"), "ok");
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 2));
    EXPECT_THROW(t.Edit(), EDatabaseError);
    EXPECT_EQ(seen, QStringLiteral("Záznam je uzamčen jiným uživatelem."));
    EXPECT_EQ(locks.LastHolder(), QStringLiteral("Svoboda"));
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);

    // Another record is free; an inserted record locks nothing.
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 3));
    t.Edit();
    EXPECT_EQ(other.Do("cancel"), "ok");
    EXPECT_EQ(other.Do("edit 3"), "error:Záznam je uzamčen jiným uživatelem.");
    t.Cancel();
    EXPECT_EQ(other.Do("edit 3"), "ok");
    EXPECT_EQ(other.Do("set Změněno"), "ok");
    EXPECT_EQ(other.Do("post"), "ok");

    // Post released it, and the other process's commit shows after Refresh.
    t.Refresh();
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 3));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Jmeno")).AsString(), QStringLiteral("Změněno"));
    t.Edit();
    t.FieldByName(QStringLiteral("Jmeno")).SetAsString(QStringLiteral("Moje"));
    t.Post();
    EXPECT_EQ(other.Do("read 3"), "Moje");
    EXPECT_EQ(other.Do("edit 3"), "ok");
    EXPECT_EQ(other.Do("cancel"), "ok");

    // Exclusive use is refused while the other process has the table open.
    TTable excl(s);
    excl.SetDatabase(&db);
    excl.SetTableName(QStringLiteral("Osoby.DB"));
    excl.Exclusive = true;
    try {
        locks.TableOpened(excl);
        ADD_FAILURE() << "exclusive while open elsewhere";
    } catch (const ELockError& e) {
        EXPECT_EQ(e.Kind(), TLockErrorKind::TableInUse);
    }
    locks.TableClosed(t);
    t.Close();
}

// This process's side of the tests below: a session that gives up on a busy
// file quickly, with its lock provider and the table.
struct TFirstUser {
    TFirstUser(const QString& mainFile, const QString& folder)
        : s(mainFile, [] { TSessionOptions o; o.BusyTimeoutMs = 100; return o; }()),
          db(s, QStringLiteral("OrbelaLS"), folder), locks(QStringLiteral("Novák")), t(s)
    {
        s.SetLockProvider(&locks);
        t.SetDatabase(&db);
        t.SetTableName(QStringLiteral("Osoby.DB"));
        t.Open();
    }
    ~TFirstUser() { t.Close(); }
    TSession s;
    TDatabase db;
    TFileLockProvider locks;
    TTable t;
};

TEST_F(DataSetLockTest, DeletingARecordEditedElsewhereIsRefusedLikeASecondEdit)
{
    orbela::test::TAgent other(SecondUser());
    ASSERT_TRUE(other.Ready());
    TFirstUser me(mainFile, folder);
    TTable& t = me.t;

    EXPECT_EQ(other.Do("edit 2"), "ok");
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 2));
    try {
        t.Delete();
        ADD_FAILURE() << "deleted a record edited elsewhere";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(kErrLocked));
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam je uzamčen jiným uživatelem."));
    }
    // The editor's work is not lost.
    EXPECT_EQ(other.Do("set Opraveno"), "ok");
    EXPECT_EQ(other.Do("post"), "ok");
    t.Refresh();
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 2));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Jmeno")).AsString(), QStringLiteral("Opraveno"));

    // A delete that fails on a busy file gives its lock back as well.
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 3));
    EXPECT_EQ(other.Do("hold"), "ok");
    EXPECT_THROW(t.Delete(), EDatabaseError);
    EXPECT_EQ(other.Do("unhold"), "ok");
    EXPECT_EQ(other.Do("edit 3"), "ok");
    EXPECT_EQ(other.Do("cancel"), "ok");

    // A free record is deleted, and its lock does not outlive it.
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 3));
    const qint64 rid = t.CurrentRid();
    t.Delete();
    EXPECT_FALSE(t.Locate(QStringLiteral("Cislo"), 3));
    TLockFile probe(me.db.FilePath(), QStringLiteral("zkouška"));
    EXPECT_TRUE(probe.TryLockRecord(QStringLiteral("Osoby.DB"), rid));
}

TEST_F(DataSetLockTest, AnEditWhoseReReadFailsGivesItsLockBack)
{
    orbela::test::TAgent other(SecondUser());
    ASSERT_TRUE(other.Ready());
    TFirstUser me(mainFile, folder);
    TTable& t = me.t;

    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 1));
    EXPECT_EQ(other.Do("hold"), "ok");
    EXPECT_THROW(t.Edit(), EDatabaseError);  // the record is locked, its re-read finds the file busy
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(other.Do("unhold"), "ok");

    // Neither the other station nor this process is refused the record now.
    EXPECT_EQ(other.Do("edit 1"), "ok");
    EXPECT_EQ(other.Do("cancel"), "ok");
    t.Edit();
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.Cancel();
}

TEST_F(DataSetLockTest, ARecordLockOfAKilledProcessIsGone)
{
    // Processes fork before this one opens a connection (SQLite's rule).
    auto other = std::make_unique<orbela::test::TAgent>(SecondUser());
    ASSERT_TRUE(other->Ready());
    EXPECT_EQ(other->Do("edit 1"), "ok");
    EXPECT_EQ(other->Do("set Rozepsáno"), "ok");

    TSession s(mainFile);
    TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
    TFileLockProvider locks(QStringLiteral("Novák"));
    s.SetLockProvider(&locks);
    TTable t(s);
    t.SetDatabase(&db);
    t.SetTableName(QStringLiteral("Osoby.DB"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Cislo"), 1));
    EXPECT_THROW(t.Edit(), EDatabaseError);
    other->Kill9();
    other.reset();

    t.Edit();
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Jmeno")).AsString(), QStringLiteral("Osoba 1"));
    t.Cancel();
    t.Close();
}

TEST_F(DataSetLockTest, TheProviderCountsATableOnceAndFollowsARenamedObject)
{
    {
        // The fixture's second table, created before any process forks.
        TSession s(mainFile);
        TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
        TTableDef d;
        d.TableName = QStringLiteral("Druha.DB");
        d.FieldDefs.Add(QStringLiteral("A"), TFieldType::ftInteger);
        CreateTable(db, d);
    }
    orbela::test::TAgent other(SecondUser());
    ASSERT_TRUE(other.Ready());
    EXPECT_EQ(other.Do("exit"), "bye");   // the second user leaves Osoby closed

    TSession s(mainFile);
    TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
    TFileLockProvider locks(QStringLiteral("Novák"));
    s.SetLockProvider(&locks);
    TTable t(s);
    t.SetDatabase(&db);
    t.SetTableName(QStringLiteral("Osoby.DB"));
    locks.TableOpened(t);
    locks.TableOpened(t);                        // the layer and the table class both tell it
    TLockFile probe(db.FilePath(), QStringLiteral("zkouška"));
    EXPECT_THROW(probe.OpenTableExclusive(QStringLiteral("Osoby.DB")), ELockError);
    locks.TableClosed(t);                        // once is enough
    probe.OpenTableExclusive(QStringLiteral("Osoby.DB"));
    probe.CloseTableExclusive(QStringLiteral("Osoby.DB"));

    // The same object opened on another table releases the first one.
    locks.TableOpened(t);
    t.SetTableName(QStringLiteral("Druha.DB"));
    locks.TableOpened(t);
    probe.OpenTableExclusive(QStringLiteral("Osoby.DB"));
    EXPECT_THROW(probe.OpenTableExclusive(QStringLiteral("Druha.DB")), ELockError);
    locks.TableClosed(t);
    probe.OpenTableExclusive(QStringLiteral("Druha.DB"));
}

TEST_F(DataSetLockTest, ARefusedExclusiveUseNamesItsHoldersAndAFolderMadeAgainGetsANewLockFile)
{
    TSession s(mainFile);
    TDatabase db(s, QStringLiteral("OrbelaLS"), folder);
    TFileLockProvider locks(QStringLiteral("Novák"));
    TTable t(s);
    t.SetDatabase(&db);
    t.SetTableName(QStringLiteral("Osoby.DB"));
    locks.TableOpened(t);
    TLockFile probe(db.FilePath(), QStringLiteral("zkouška"));
    try {
        probe.OpenTableExclusive(QStringLiteral("Osoby.DB"));
        ADD_FAILURE() << "exclusive use granted while the table is open";
    } catch (const ELockError& e) {
        EXPECT_EQ(e.Kind(), TLockErrorKind::TableInUse);
        EXPECT_EQ(e.HolderName(), QStringLiteral("Novák"));
    }
    // The provider's own lock file does not refuse its own exclusive use.
    TLockFile& own = locks.LockFileOf(db.FilePath());
    own.OpenTableExclusive(QStringLiteral("Druha.DB"));
    own.CloseTableExclusive(QStringLiteral("Druha.DB"));
    locks.TableClosed(t);

    // The folder deleted and made again: the provider's next opening must be
    // seen by other processes, not kept on the deleted lock file.
    ASSERT_TRUE(QFile::remove(TLockFile::LockFileName(db.FilePath())));
    locks.TableOpened(t);
    TLockFile again(db.FilePath(), QStringLiteral("zkouška"));
    EXPECT_THROW(again.OpenTableExclusive(QStringLiteral("Osoby.DB")), ELockError);
    locks.TableClosed(t);
}

} // namespace
