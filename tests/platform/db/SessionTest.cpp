// The connection: attachments and aliases, savepoint transactions, the owner thread,
// busy files and the file settings every attachment must carry.
#include "DbFixture.h"

#include "platform/db/Collation.h"

#include <sqlite3.h>
#include <thread>

using namespace orbela::db;
using namespace orbela::db::test;

class SessionTest : public DbFixture {
protected:
    qint64 CountIn(TDatabase& d, const QString& table)
    {
        return Scalar(QStringLiteral("SELECT count(*) FROM %1.%2").arg(QuoteIdentifier(d.SchemaName()), QuoteIdentifier(table)));
    }
};

TEST_F(SessionTest, FolderWithoutTablesIsNotAttachedAndAliasesShareOneAttachment)
{
    EXPECT_FALSE(TableExists(*db, "Osoby.DB"));
    EXPECT_FALSE(db->IsAttached());
    EXPECT_FALSE(QFile::exists(db->FilePath()));
    CreateTable(*db, PeopleDef());
    TDatabase second(*session, "OrbelaLsysS", db->Folder());
    EXPECT_TRUE(TableExists(second, "osoby.db")); // names are case-insensitive
    EXPECT_EQ(second.SchemaName(), db->SchemaName());
    EXPECT_EQ(session->StandingAttachmentCount(), 1);
    EXPECT_EQ(session->FindDatabase("orbelalsyss"), &second);
}

TEST_F(SessionTest, EveryAttachedFileRunsWithTruncateJournalAndFullSync)
{
    CreateTable(*db, PeopleDef());
    const QString s = QuoteIdentifier(db->SchemaName());
    TStmt j(*session, QStringLiteral("PRAGMA %1.journal_mode").arg(s));
    ASSERT_TRUE(j.Step());
    EXPECT_EQ(j.Text(0), "truncate");
    EXPECT_EQ(Scalar(QStringLiteral("PRAGMA %1.synchronous").arg(s)), 2);
    EXPECT_EQ(sqlite3_busy_timeout(session->Handle(), 5000), SQLITE_OK);
}

TEST_F(SessionTest, TwoAliasesOfOneFolderWrittenAndReadInOneTransaction)
{
    CreateTable(*db, PeopleDef());
    TDatabase lsys(*session, "OrbelaLsysS", db->Folder());
    TTable& a = OpenTable("Osoby.DB", db.get());
    TTable& b = OpenTable("Osoby.DB", &lsys);
    a.Open();
    b.Open();
    db->StartTransaction();
    AddPerson(a, 1, "Novák");
    lsys.StartTransaction();
    b.Refresh();
    EXPECT_EQ(b.RecordCount(), 1);
    AddPerson(b, 2, "Svoboda");
    lsys.Commit();
    db->Rollback();
    a.Refresh();
    EXPECT_EQ(a.RecordCount(), 0);
    EXPECT_FALSE(session->InTransaction());
    b.Close(); // before its database goes with this test's frame
}

TEST_F(SessionTest, NestedTransactionsAreLastInFirstOutAcrossDatabases)
{
    CreateTable(*db, PeopleDef());
    TDatabase other(*session, "OrbelaCS", Folder("CDATA/S"));
    CreateTable(other, PeopleDef("Cdenik.DB"));
    TTable& a = OpenTable("Osoby.DB");
    TTable& c = OpenTable("Cdenik.DB", &other);
    a.Open();
    c.Open();

    db->StartTransaction();
    AddPerson(a, 1, "A");
    other.StartTransaction();
    AddPerson(c, 1, "C");
    EXPECT_TRUE(db->InTransaction());
    EXPECT_TRUE(other.InTransaction());
    // The outer one cannot be committed while the inner one is open.
    EXPECT_THROW(db->Commit(), EDBInternalError);
    EXPECT_THROW(db->Rollback(), EDBInternalError);
    other.Rollback();              // inner rolled back: C's row goes
    db->StartTransaction();        // nested twice in the same database
    AddPerson(a, 2, "B");
    db->Commit();
    EXPECT_TRUE(db->InTransaction());
    db->Commit();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(CountIn(*db, "Osoby.DB"), 2);
    EXPECT_EQ(CountIn(other, "Cdenik.DB"), 0);
    EXPECT_THROW(db->Commit(), EDBInternalError); // nothing open
    c.Close(); // before its database goes with this test's frame
}

TEST_F(SessionTest, AttachOnlyOutsideTransactionsAndWithinTheLimits)
{
    CreateTable(*db, PeopleDef());
    db->StartTransaction();
    TDatabase late(*session, "Late", Folder("late"));
    EXPECT_THROW(CreateTable(late, PeopleDef()), EDBInternalError);
    db->Rollback();

    std::vector<std::unique_ptr<TDatabase>> more;
    for (int i = 0; i < 6; ++i) {
        more.push_back(std::make_unique<TDatabase>(*session, QStringLiteral("S%1").arg(i), Folder(QStringLiteral("s%1").arg(i))));
        CreateTable(*more.back(), PeopleDef());
    }
    EXPECT_EQ(session->StandingAttachmentCount(), 7);
    TDatabase eighth(*session, "S8", Folder("s8"));
    EXPECT_THROW(CreateTable(eighth, PeopleDef()), EDBInternalError);
    std::vector<std::unique_ptr<TDatabase>> temps;
    for (int i = 0; i < 3; ++i) {
        temps.push_back(std::make_unique<TDatabase>(*session, QStringLiteral("T%1").arg(i), Folder(QStringLiteral("t%1").arg(i)), true));
        CreateTable(*temps.back(), PeopleDef());
    }
    TDatabase fourthTemp(*session, "T4", Folder("t4"), true);
    EXPECT_THROW(CreateTable(fourthTemp, PeopleDef()), EDBInternalError);
    // Releasing a temporary one frees its place.
    temps.pop_back();
    EXPECT_EQ(session->TemporaryAttachmentCount(), 2);
    CreateTable(fourthTemp, PeopleDef());
    EXPECT_EQ(session->TemporaryAttachmentCount(), 3);
}

TEST_F(SessionTest, CallFromAnotherThreadIsAnInternalError)
{
    CreateTable(*db, PeopleDef());
    bool refused = false;
    std::thread([&] {
        try {
            TableExists(*db, "Osoby.DB");
        } catch (const EDBInternalError&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);

    // A worker takes the session for its run, then gives it back.
    session->ReleaseOwnership();
    bool worked = false;
    std::thread([&] {
        session->TakeOwnership();
        worked = TableExists(*db, "Osoby.DB");
        session->ReleaseOwnership();
    }).join();
    EXPECT_TRUE(worked);
    EXPECT_THROW(session->CheckOwner(), EDBInternalError);
    session->TakeOwnership();
    EXPECT_NO_THROW(session->CheckOwner());
}

TEST_F(SessionTest, BusyInsideTransactionRollsBackEverythingAndReportsLocked)
{
    CreateTable(*db, PeopleDef());
    // Another connection holds the write lock of the folder's file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db->FilePath().toUtf8().constData(), &other), SQLITE_OK);
    RegisterCzechCollations(other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO \"Osoby.DB\"(Cislo) VALUES(99)", nullptr, nullptr, nullptr), SQLITE_OK);

    TSessionOptions quick;
    quick.BusyTimeoutMs = 50;
    TSession s2(tmp.file("main2.sqlite"), quick);
    TDatabase d2(s2, "X", db->Folder());
    TDatabase work(s2, "W", Folder("work"));
    CreateTable(work, PeopleDef("Prace.DB"));
    TTable w(s2);
    w.SetDatabase(&work);
    w.SetTableName("Prace.DB");
    w.Open();
    TTable t(s2);
    t.SetDatabase(&d2);
    t.SetTableName("Osoby.DB");
    t.Open();

    work.StartTransaction();
    AddPerson(w, 1, "written first");
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    try {
        t.Post();
        FAIL() << "post into a locked file succeeded";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(kErrLocked));
        EXPECT_TRUE(e.HasCode(kErrBusy));
    }
    EXPECT_FALSE(s2.InTransaction());
    EXPECT_FALSE(work.InTransaction());
    EXPECT_NO_THROW(work.Rollback()); // already rolled back: harmless
    EXPECT_EQ(t.State(), TDataSetState::dsInsert); // the user may try again
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    w.Refresh();
    EXPECT_EQ(w.RecordCount(), 0);
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(SessionTest, FileWrittenUnderAnotherCollationVersionIsReindexedOnAttach)
{
    CreateTable(*db, PeopleDef());
    {
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        AddPerson(t, 1, "Chalupa");
        AddPerson(t, 2, "Hrubý");
        tables.clear();
    }
    session->ExecSQL(QStringLiteral("UPDATE %1._orbela_meta SET value='0.0.0.0' WHERE key='icu_collation'")
                         .arg(QuoteIdentifier(db->SchemaName())));
    db.reset();
    session.reset();
    session = std::make_unique<TSession>(tmp.file("main.sqlite"));
    db = std::make_unique<TDatabase>(*session, "OrbelaLS", Folder("LDATA/S"));
    ASSERT_TRUE(TableExists(*db, "Osoby.DB"));
    TStmt st(*session, QStringLiteral("SELECT value FROM %1._orbela_meta WHERE key='icu_collation'")
                           .arg(QuoteIdentifier(db->SchemaName())));
    ASSERT_TRUE(st.Step());
    EXPECT_NE(st.Text(0), "0.0.0.0");
    TStmt check(*session, QStringLiteral("PRAGMA %1.integrity_check").arg(QuoteIdentifier(db->SchemaName())));
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
}

TEST_F(SessionTest, DeferredQuestionIsAskedWithNothingOpenAndTheOperationReruns)
{
    CreateTable(*db, PeopleDef());
    CreateTable(*db, PeopleDef("Sumy.DB"));
    TTable& t = OpenTable("Osoby.DB");
    TTable& sums = OpenTable("Sumy.DB");
    t.Open();
    sums.Open();
    int asked = 0, beforePostRuns = 0, confirmations = 0;
    bool transactionOpenWhileAsking = true;
    t.BeforePost = [&](TDataSet&) {
        ++beforePostRuns;
        // Asked at once (nothing is open yet), and not again on the re-run.
        EXPECT_TRUE(session->Ask("confirm-save", [&] { ++confirmations; return true; }));
        AddPerson(sums, beforePostRuns, "sum"); // a write: the savepoint is open now
        const bool yes = session->Ask("save-without-totals", [&] {
            ++asked;
            transactionOpenWhileAsking = AnyTransactionOpen();
            return true;
        });
        if (!yes)
            throw EAbort();
    };
    AddPerson(t, 1, "Novák");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(confirmations, 1);
    EXPECT_FALSE(transactionOpenWhileAsking);
    EXPECT_EQ(beforePostRuns, 2);
    sums.Refresh();
    EXPECT_EQ(sums.RecordCount(), 1); // the first run's write was rolled back
    EXPECT_EQ(sums.FieldByName("Cislo").AsInteger(), 2);
    EXPECT_EQ(t.RecordCount(), 1);
    // The answer is forgotten after the operation: the next post asks again.
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Nováková");
    t.Post();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(confirmations, 2);
}

TEST_F(SessionTest, ANestedPostRefusedAfterADeferredQuestionLeavesNoOperationOpen)
{
    CreateTable(*db, PeopleDef());
    CreateTable(*db, PeopleDef("Sumy.DB"));
    TTable& outer = OpenTable("Osoby.DB");
    TTable& inner = OpenTable("Sumy.DB");
    outer.Open();
    inner.Open();
    // The inner save writes, then asks; the answer No refuses it on the re-run.
    inner.BeforePost = [&](TDataSet&) {
        session->ExecSQL(QStringLiteral("UPDATE \"%1\".\"Osoby.DB\" SET Castka = 1").arg(db->SchemaName()));
        if (!session->Ask("inner", [] { return false; }))
            throw EAbort();
    };
    outer.BeforePost = [&](TDataSet&) { inner.Post(); };
    inner.Append();
    inner.FieldByName("Cislo").SetAsInteger(1);
    outer.Append();
    outer.FieldByName("Cislo").SetAsInteger(1);
    EXPECT_THROW(outer.Post(), EAbort);
    // No operation is left counted: the next save is an outermost one again
    // and asks its question itself.
    EXPECT_EQ(session->OuterOperationDepth(), 0);
    outer.Cancel();
    inner.BeforePost = [&](TDataSet&) {
        session->ExecSQL(QStringLiteral("UPDATE \"%1\".\"Osoby.DB\" SET Castka = 1").arg(db->SchemaName()));
        if (!session->Ask("again", [] { return true; }))
            throw EAbort();
    };
    EXPECT_NO_THROW(inner.Post());
    EXPECT_EQ(session->OuterOperationDepth(), 0);
}

TEST_F(SessionTest, DamagedFolderFileIsReportedAsCorrupt)
{
    QFile f(db->FilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        TableExists(*db, "Osoby.DB");
        FAIL() << "a damaged file was attached";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(kErrCorrupt)) << e.Message().toStdString();
        // The user's file is named.
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(db->FilePath()))) << e.Message().toStdString();
    }
    EXPECT_FALSE(db->IsAttached());
    EXPECT_EQ(session->StandingAttachmentCount(), 0);
}

TEST_F(SessionTest, ReopenKeepsTheDatabasesAndIsRefusedWhileATableOrATransactionIsOpen)
{
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Novák");
    const QString otherMain = Folder("jinam") + "/main.sqlite";

    // An open table holds its file; an open transaction holds the connection.
    EXPECT_THROW(session->Reopen(otherMain), EDBInternalError);
    t.Close();
    db->StartTransaction();
    EXPECT_THROW(session->Reopen(otherMain), EDBInternalError);
    db->Rollback();
    EXPECT_EQ(session->MainFile(), tmp.file("main.sqlite"));

    // A main file that cannot be made leaves the old connection working.
    EXPECT_THROW(session->Reopen(tmp.file("chybi/main.sqlite")), EDBEngineError);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Close();

    session->Reopen(otherMain);
    EXPECT_EQ(session->MainFile(), otherMain);
    EXPECT_TRUE(QFile::exists(otherMain));
    EXPECT_EQ(session->StandingAttachmentCount(), 0);
    EXPECT_EQ(session->FindDatabase("OrbelaLS"), db.get());
    t.Open(); // the database attaches again on the new connection
    EXPECT_EQ(t.RecordCount(), 1);
    AddPerson(t, 2, "Svoboda");
    EXPECT_EQ(CountIn(*db, "Osoby.DB"), 2);
    TStmt j(*session, "PRAGMA main.journal_mode");
    ASSERT_TRUE(j.Step());
    EXPECT_EQ(j.Text(0), "truncate");
}

// Prepared statements are kept for reuse: more distinct statements than the
// cache holds give up the ones used longest ago, never the recent ones, and a
// statement in use twice at once comes back to the cache as two.
TEST_F(SessionTest, TheStatementsUsedLastStayPreparedWhenMoreThanTheCacheHoldsAreRun)
{
    const auto run = [&](int i) {
        TStmt st(*session, QStringLiteral("SELECT %1").arg(i));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int64(0), i);
    };
    const int many = int(TSession::StmtCacheCapacity()) + 100;
    for (int i = 0; i < many; ++i)
        run(i);
    const quint64 prepared = session->StatementsPrepared();
    for (int i = many - 50; i < many; ++i) // the latest ones: all still prepared
        run(i);
    EXPECT_EQ(session->StatementsPrepared(), prepared);
    run(0); // the oldest one was given up
    EXPECT_EQ(session->StatementsPrepared(), prepared + 1);

    {
        TStmt outer(*session, QStringLiteral("SELECT 1"));
        TStmt inner(*session, QStringLiteral("SELECT 1"));
        ASSERT_TRUE(outer.Step());
        ASSERT_TRUE(inner.Step());
    }
    const quint64 both = session->StatementsPrepared();
    {
        TStmt outer(*session, QStringLiteral("SELECT 1"));
        TStmt inner(*session, QStringLiteral("SELECT 1"));
        ASSERT_TRUE(outer.Step());
        ASSERT_TRUE(inner.Step());
        EXPECT_EQ(inner.Int64(0), 1);
    }
    EXPECT_EQ(session->StatementsPrepared(), both);
}
