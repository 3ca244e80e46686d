// The read scope: the reads of one batch of work share one read transaction,
// and the session ends it before anything that must not run inside it.
#include "DbFixture.h"

#include "platform/db/Collation.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <thread>
#include <sqlite3.h>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

class ReadScopeTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        for (int i = 1; i <= 5; ++i)
            AddPerson(t, i, QStringLiteral("Osoba %1").arg(i));
    }
    void TearDown() override
    {
        if (other_)
            sqlite3_close(other_);
        DbFixture::TearDown();
    }

    // Each statement the session runs, with whether it ran in autocommit
    // (each such statement takes and drops the file's lock on its own).
    struct TTraced {
        QString Sql;
        bool Autocommit;
    };
    void Trace()
    {
        sqlite3_trace_v2(
            session->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* stmt, void* sql) {
                auto* seen = static_cast<std::vector<TTraced>*>(context);
                seen->push_back({QString::fromUtf8(static_cast<const char*>(sql)),
                                 sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt))) != 0});
                return 0;
            },
            &traced_);
    }
    QStringList LockedOneByOne() const
    {
        QStringList r;
        for (const TTraced& t : traced_)
            if (t.Autocommit && t.Sql != QLatin1String("BEGIN"))
                r << t.Sql;
        return r;
    }
    int Begins() const
    {
        return int(std::count_if(traced_.begin(), traced_.end(),
                                 [](const TTraced& t) { return t.Sql == QLatin1String("BEGIN"); }));
    }

    // Another connection to the folder's file that gives up at once when the
    // file is locked.
    sqlite3* Other()
    {
        if (!other_) {
            EXPECT_EQ(sqlite3_open(db->FilePath().toUtf8().constData(), &other_), SQLITE_OK);
            RegisterCzechCollations(other_);
        }
        return other_;
    }
    int OtherWrites(int cislo)
    {
        const QByteArray sql = QStringLiteral("INSERT INTO \"Osoby.DB\"(Cislo, Jmeno) VALUES(%1, 'cizí')").arg(cislo).toUtf8();
        return sqlite3_exec(Other(), sql.constData(), nullptr, nullptr, nullptr);
    }
    qint64 OtherCounts(int cislo)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"Osoby.DB\" WHERE Cislo = %1").arg(cislo).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(Other(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    // Reads as a window's construction does: a second table opened on the
    // file, moves, a locate, a count.
    void ReadLikeAWindow()
    {
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        t.First();
        t.Next();
        EXPECT_TRUE(t.Locate("Cislo", 4, {}));
        EXPECT_GE(t.RecordCount(), 5);
        t.Last();
        t.Close();
    }

    std::vector<TTraced> traced_;
    sqlite3* other_ = nullptr;
};

TEST_F(ReadScopeTest, TheReadsOfAScopeShareOneLockAndTheFileIsFreeForWritersRightAfter)
{
    ReadLikeAWindow(); // once without tracing: the file's definition is known
    Trace();
    ReadLikeAWindow();
    const size_t unscoped = traced_.size();
    EXPECT_GT(LockedOneByOne().size() + size_t(Begins()), 3u); // the fault the scope mends
    traced_.clear();
    {
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        EXPECT_TRUE(session->InReadScope());
        // The lock is held meanwhile: another connection cannot commit.
        EXPECT_EQ(OtherWrites(100), SQLITE_BUSY);
    }
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
    EXPECT_FALSE(session->InReadScope());
    EXPECT_EQ(Begins(), 1);
    EXPECT_TRUE(LockedOneByOne().isEmpty()) << LockedOneByOne().join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(traced_.size(), unscoped + 1); // BEGIN and COMMIT instead of the batches' own
    EXPECT_TRUE(sqlite3_get_autocommit(session->Handle()));
    EXPECT_EQ(OtherWrites(101), SQLITE_OK);
}

TEST_F(ReadScopeTest, AWriteInsideTheScopeCommitsAtOnceAndTheReadsAfterItRunWithout)
{
    // A post, a transaction of the program's own and a plain statement: each
    // is visible to another connection while the scope still stands.
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        int Cislo;
    };
    auto person = [this](int cislo) {
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        AddPerson(t, cislo, QStringLiteral("nový"));
    };
    const std::vector<TCase> cases{
        {"post", [&] { person(200); }, 200},
        {"transaction",
         [&] {
             db->StartTransaction();
             person(201);
             db->Commit();
         },
         201},
        {"statement",
         [this] {
             session->ExecSQL(QStringLiteral("INSERT INTO %1.\"Osoby.DB\"(Cislo, Jmeno) VALUES(202, 'přímo')")
                                  .arg(QuoteIdentifier(db->SchemaName())));
         },
         202},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        c.Write();
        EXPECT_FALSE(session->InReadScope());
        EXPECT_FALSE(session->InTransaction());
        EXPECT_EQ(OtherCounts(c.Cislo), 1);
        ReadLikeAWindow();
        EXPECT_TRUE(sqlite3_get_autocommit(session->Handle()));
    }
}

// Inside the scope's transaction no other connection can commit to a file it
// has looked at: the file's commit version is read once however many cursors
// and caches ask, and read afresh by the next scope, which sees another
// connection's commit made in between.
TEST_F(ReadScopeTest, AFilesCommitVersionIsReadOnceInAScopeAndAgainInTheNext)
{
    TTable& kept = OpenTable("Osoby.DB");
    kept.Open();
    auto versionReads = [this] {
        return std::count_if(traced_.begin(), traced_.end(),
                             [](const TTraced& t) { return t.Sql.contains(QLatin1String("data_version")); });
    };
    auto scoped = [&](int& rows) {
        TSession::TReadScope scope(*session);
        const auto stamp = db->ContentStamp();
        ReadLikeAWindow();
        ReadLikeAWindow();
        kept.Refresh();
        rows = kept.RecordCount();
        EXPECT_TRUE(session->InReadScope());
        EXPECT_EQ(db->ContentStamp(), stamp);
        return stamp;
    };
    Trace();
    int before = 0;
    const auto first = scoped(before);
    EXPECT_EQ(versionReads(), 1);
    EXPECT_EQ(OtherWrites(400), SQLITE_OK);
    traced_.clear();
    int after = 0;
    const auto second = scoped(after);
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
    EXPECT_EQ(versionReads(), 1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->DataVersion, second->DataVersion);
    EXPECT_EQ(after, before + 1);
    EXPECT_TRUE(kept.Locate("Cislo", 400, {}));
}

TEST_F(ReadScopeTest, AnErrorEndsTheScopeAndNestedScopesOpenOneTransaction)
{
    try {
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        TTable& missing = OpenTable("Chybí.DB");
        missing.Open();
        FAIL() << "a missing table opened";
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(session->InReadScope());
    EXPECT_TRUE(sqlite3_get_autocommit(session->Handle()));
    EXPECT_EQ(OtherWrites(300), SQLITE_OK);

    Trace();
    {
        TSession::TReadScope outer(*session);
        {
            TSession::TReadScope inner(*session); // a window opening another
            ReadLikeAWindow();
        }
        EXPECT_TRUE(session->InReadScope()); // the inner end leaves the outer's open
        ReadLikeAWindow();
    }
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
    EXPECT_EQ(Begins(), 1);
    EXPECT_TRUE(LockedOneByOne().isEmpty()) << LockedOneByOne().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(session->InReadScope());
}

TEST_F(ReadScopeTest, AQuestionAndTheEventLoopEndTheScopeSoNoLockIsHeldWhileTheUserIsAsked)
{
    {
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        bool freeWhileAsked = false;
        // Asked at once (not deferred as inside a transaction), with the file free.
        EXPECT_TRUE(session->Ask(QStringLiteral("otázka"), [&] {
            freeWhileAsked = sqlite3_get_autocommit(session->Handle()) && OtherWrites(400) == SQLITE_OK;
            return true;
        }));
        EXPECT_TRUE(freeWhileAsked);
    }
    {
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        ASSERT_TRUE(session->InReadScope());
        // A modal loop, a message box or the return to the main loop.
        QCoreApplication::processEvents();
        EXPECT_FALSE(session->InReadScope());
        EXPECT_EQ(OtherWrites(401), SQLITE_OK);
        ReadLikeAWindow();
    }
    // A scope opened after the loop ran is ended by the next loop as well.
    {
        TSession::TReadScope scope(*session);
        ReadLikeAWindow();
        QCoreApplication::processEvents();
        EXPECT_FALSE(session->InReadScope());
    }
}

TEST_F(ReadScopeTest, AFileLockedByAWriterWaitingForTheScopeMakesTheScopeGiveItsLocksUpInsteadOfBothWaiting)
{
    // A second file, attached before the scope as a window's modules have it.
    TDatabase second(*session, "Druha", Folder("GDATA/S"));
    CreateTable(second, PeopleDef("Jine.DB"));
    TTable& kept = OpenTable("Jine.DB", &second);
    kept.Open();
    const QString countFirst = QStringLiteral("SELECT count(*) FROM %1.\"Osoby.DB\"").arg(QuoteIdentifier(db->SchemaName()));
    const QString countSecond = QStringLiteral("SELECT count(*) FROM %1.\"Jine.DB\"").arg(QuoteIdentifier(second.SchemaName()));

    // Another process commits over both files: it holds the second file and
    // waits for the first, which the scope has read.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(second.FilePath().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int written = -1;
    {
        TSession::TReadScope scope(*session);
        EXPECT_EQ(Scalar(countFirst), 5);
        std::thread writer([&] {
            sqlite3* w = nullptr;
            sqlite3_open(db->FilePath().toUtf8().constData(), &w);
            RegisterCzechCollations(w);
            sqlite3_busy_timeout(w, 4000);
            written = sqlite3_exec(w, "INSERT INTO \"Osoby.DB\"(Cislo, Jmeno) VALUES(500, 'zapisovatel')", nullptr,
                                   nullptr, nullptr);
            sqlite3_close(w);
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr); // the second file is free again
        });
        EXPECT_EQ(Scalar(countSecond), 0); // waits for the second file outside the scope
        writer.join();
        EXPECT_FALSE(session->InReadScope());
    }
    sqlite3_close(holder);
    EXPECT_EQ(written, SQLITE_OK);
    EXPECT_EQ(Scalar(countFirst), 6);
}

} // namespace
