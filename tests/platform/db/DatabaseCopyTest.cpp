// Work on a folder's whole database: copying it while other connections read
// and write it (one committed picture, bookmarks and sequences kept, never over
// an existing database, nothing left behind on failure), and closing and
// reopening every dataset of a database around such work.

#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseDataSets.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/file/OwnedTempFile.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbela::db;

namespace {

class DatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("Sablony"));
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        source = std::make_unique<TDatabase>(*session, QStringLiteral("Zdroj"), tmp.file("Sablony"));
        TTableDef def;
        def.TableName = QStringLiteral("Ucty.DB");
        def.FieldDefs.Add(QStringLiteral("Ucet"), TFieldType::ftString, 6, true);
        def.FieldDefs.Add(QStringLiteral("Nazev"), TFieldType::ftString, 40);
        def.IndexDefs.Add(QString(), QStringLiteral("Ucet"), ixPrimary);
        def.IndexDefs.Add(QStringLiteral("Podle názvu"), QStringLiteral("Nazev"), ixCaseInsensitive);
        CreateTable(*source, def);
        TTableDef other;
        other.TableName = QStringLiteral("Strediska.DB");
        other.FieldDefs.Add(QStringLiteral("Kod"), TFieldType::ftInteger);
        CreateTable(*source, other);
        TTable t(*session);
        t.SetDatabase(source.get());
        t.SetTableName(QStringLiteral("Ucty.DB"));
        t.Open();
        for (int i = 1; i <= 300; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Ucet")).SetAsString(QStringLiteral("%1").arg(100000 + i));
            t.FieldByName(QStringLiteral("Nazev")).SetAsString(QStringLiteral("Účet č. %1").arg(i));
            t.Post();
        }
        // A deleted last row: its bookmark must not come back in the copy.
        t.Last();
        t.Delete();
        t.Close();
    }

    QStringList Accounts(TDatabase& db)
    {
        TTable t(*session);
        t.SetDatabase(&db);
        t.SetTableName(QStringLiteral("Ucty.DB"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << QStringLiteral("%1:%2").arg(t.CurrentRid()).arg(t.FieldByName(QStringLiteral("Ucet")).AsString());
        return out;
    }

    static QStringList FolderEntries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> source;
};

TEST_F(DatabaseCopyTest, CopyWhileOthersReadAndWriteIsOneCommittedPicture)
{
    const QStringList before = Accounts(*source);
    ASSERT_EQ(before.size(), 299);

    // One connection sits in a read transaction; another has written a row it
    // has not committed.
    sqlite3* reader = nullptr;
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(source->FilePath().toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(source->FilePath().toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM \"Strediska.DB\"", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(reader);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO \"Strediska.DB\" (Kod) VALUES (7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(writer);

    const QString target = tmp.file(QStringLiteral("Firmy/Nova/S"));
    EXPECT_EQ(CopyFolderDatabase(*source, target), 2);

    EXPECT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << "the copy left no lock behind";
    sqlite3_close(writer);
    sqlite3_close(reader);

    EXPECT_EQ(FolderEntries(target), QStringList{QLatin1String(kFolderFileName)}) << "no temporary file is left";
    TDatabase copy(*session, QStringLiteral("Kopie"), target);
    EXPECT_EQ(Accounts(copy), before) << "bookmarks are kept";
    TTable s(*session);
    s.SetDatabase(&copy);
    s.SetTableName(QStringLiteral("Strediska.DB"));
    s.Open();
    EXPECT_EQ(s.RecordCount(), 0) << "the uncommitted row is not in the copy";
    s.Close();
    const TTableDef def = ReadTableDef(copy, QStringLiteral("Ucty.DB"));
    EXPECT_NE(def.IndexDefs.Find(QStringLiteral("Podle názvu")), nullptr);
    EXPECT_TRUE(TableExists(copy, QStringLiteral("Strediska.DB")));

    // The _rid sequence travelled: a new row never takes the deleted row's bookmark.
    TTable t(*session);
    t.SetDatabase(&copy);
    t.SetTableName(QStringLiteral("Ucty.DB"));
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("Ucet")).SetAsString(QStringLiteral("500000"));
    t.Post();
    EXPECT_EQ(t.CurrentRid(), 301);
    t.Close();
    // The source is untouched by the copy and still takes its own writes.
    EXPECT_EQ(Accounts(*source), before);
}

TEST_F(DatabaseCopyTest, RefusesWhatWouldLoseOrCorruptData)
{
    // A folder that holds a database is never overwritten.
    const QString firm = tmp.file(QStringLiteral("Firma"));
    ASSERT_EQ(CopyFolderDatabase(*source, firm), 2);
    TDatabase existing(*session, QStringLiteral("Firma"), firm);
    TTableDef mark;
    mark.TableName = QStringLiteral("Vlastni.DB");
    mark.FieldDefs.Add(QStringLiteral("A"), TFieldType::ftInteger);
    CreateTable(existing, mark);
    EXPECT_THROW(CopyFolderDatabase(*source, firm), EDBEngineError);
    EXPECT_TRUE(TableExists(existing, QStringLiteral("Vlastni.DB")));
    EXPECT_TRUE(FolderEntries(firm).filter(QStringLiteral(".tmp")).isEmpty());

    // A journal left without its database would be rolled into the copy.
    const QString stray = tmp.file(QStringLiteral("Zbytek"));
    QDir().mkpath(stray);
    {
        QFile j(QDir(stray).filePath(QLatin1String(kFolderFileName) + QStringLiteral("-journal")));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("old journal");
    }
    EXPECT_THROW(CopyFolderDatabase(*source, stray), EDBEngineError);
    EXPECT_FALSE(QFileInfo::exists(QDir(stray).filePath(QLatin1String(kFolderFileName))));

    // A folder without data has nothing to copy; nothing is created.
    const QString empty = tmp.file(QStringLiteral("Prazdna"));
    QDir().mkpath(empty);
    const QString nowhere = tmp.file(QStringLiteral("Nikam"));
    try {
        CopyFolderDatabase(empty, nowhere);
        ADD_FAILURE() << "copied a folder without data";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nejsou žádná data"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(nowhere).filePath(QLatin1String(kFolderFileName))));
}

TEST_F(DatabaseCopyTest, AWriterHoldingTheFileTooLongFailsTheCopyCleanly)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(source->FilePath().toUtf8().constData(), &writer), SQLITE_OK);
    // An exclusive lock (a commit in progress) keeps every reader out.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString target = tmp.file(QStringLiteral("Cil"));
    TFolderCopyOptions quick;
    quick.BusyTimeoutMs = 50;
    try {
        CopyFolderDatabase(*source, target, quick);
        ADD_FAILURE() << "copied a file another connection held exclusively";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zaneprázdněna"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(FolderEntries(target).isEmpty()) << FolderEntries(target).join(u' ').toStdString();
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(CopyFolderDatabase(*source, target), 2);
}

// A copy that cannot be made says the true cause in Czech with the user's
// folder or file, never the engine's English: a full target, a damaged source.
TEST_F(DatabaseCopyTest, AFailedCopySaysItsCauseInCzech)
{
    // A source larger than the small target.
    session->ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                    "INSERT INTO \"%1\".\"Strediska.DB\"(Kod) SELECT i * 1000003 FROM n")
                         .arg(source->SchemaName()));
    orbela::test::TSmallFileSystem fs(64);
    ORBELA_NEED_SMALL_FS(fs);
    const QString full = fs.File(QStringLiteral("Firma"));
    try {
        CopyFolderDatabase(*source, full);
        ADD_FAILURE() << "copied onto a full disk";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": na disku není dost místa"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(full))) << e.Message().toStdString();
    }
    EXPECT_TRUE(FolderEntries(full).isEmpty()) << FolderEntries(full).join(u' ').toStdString();

    const QString damaged = tmp.file(QStringLiteral("Poskozena"));
    QDir().mkpath(damaged);
    {
        QFile f(QDir(damaged).filePath(QLatin1String(kFolderFileName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    try {
        CopyFolderDatabase(damaged, tmp.file(QStringLiteral("Kam")));
        ADD_FAILURE() << "copied a file that is no database";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": soubor je poškozený nebo to není soubor dat")))
            << e.Message().toStdString();
    }
}

// A copy killed at any moment leaves its files in the target folder only
// until the next copy into it, also when that copy is refused because the
// killed one had got its file into place; a running copy's files stay.
TEST_F(DatabaseCopyTest, WhatAKilledCopyLeftGoesWithTheNextCopyIntoTheFolderRefusedOrNot)
{
    const QString from = source->Folder();
    const QString target = tmp.file(QStringLiteral("Cil"));
    const QString targetFile = QDir(target).filePath(QLatin1String(kFolderFileName));
    // The children copy without the fixture's connection: none is shared over a fork.
    source.reset();
    session.reset();
    QDir().mkpath(target);

    orbela::file::TOwnedTempFile running;
    ASSERT_TRUE(running.Claim(target, QLatin1String(kFolderFileName)));
    {
        QFile f(running.Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a copy being written");
    }
    const QStringList runningFiles{QFileInfo(running.Path()).fileName(),
                                   QFileInfo(running.Path()).fileName() + QStringLiteral(".owner")};
    // Everything in the folder but the database and the running copy's files.
    auto leftovers = [&] {
        QStringList left = FolderEntries(target);
        left.removeAll(QLatin1String(kFolderFileName));
        for (const QString& f : runningFiles)
            left.removeAll(f);
        return left;
    };
    auto nextCopy = [&] {
        try {
            CopyFolderDatabase(from, target);
            return true;
        } catch (const EDBEngineError&) {
            return false;
        }
    };
    auto killed = [](const std::function<void()>& work, qint64 afterMicroseconds) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                work();
            } catch (...) {
            }
            _exit(0);
        }
        if (afterMicroseconds >= 0) {
            usleep(useconds_t(afterMicroseconds));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };

    // Killed just after linking its file into place, before the temporary
    // name went: the next copy is refused and still sweeps.
    killed(
        [&] {
            orbela::file::TOwnedTempFile temp;
            if (temp.Claim(target, QLatin1String(kFolderFileName))
                && QFile::copy(QDir(from).filePath(QLatin1String(kFolderFileName)), temp.Path())
                && ::link(QFile::encodeName(temp.Path()).constData(), QFile::encodeName(targetFile).constData()) == 0)
                raise(SIGKILL);
        },
        -1);
    ASSERT_TRUE(QFileInfo::exists(targetFile));
    ASSERT_EQ(leftovers().size(), 2) << leftovers().join(u' ').toStdString();
    EXPECT_FALSE(nextCopy());
    EXPECT_EQ(leftovers().join(u' '), QString());

    // Killed at random moments of a whole copy.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QFile::remove(targetFile));
    ASSERT_TRUE(nextCopy());
    const qint64 span = std::max<qint64>(clock.nsecsElapsed() / 1000 * 3 / 2, 200);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> moment(0, span);
    int refused = 0;
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        SCOPED_TRACE(i);
        QFile::remove(targetFile);
        killed([&] { CopyFolderDatabase(from, target); }, moment(random));
        refused += !nextCopy();
        EXPECT_EQ(leftovers().join(u' '), QString());
        ASSERT_TRUE(QFileInfo::exists(targetFile));
    }
    EXPECT_EQ(FolderEntries(target).filter(runningFiles.first()), runningFiles) << "the running copy's files stay";
    RecordProperty("refused", refused); // the kills that came after the killed copy's file was in place
}

TEST_F(DatabaseCopyTest, DataSetsOfADatabaseCloseLastToFirstAndReopenInTheirOrder)
{
    QDir(tmp.path()).mkpath(QStringLiteral("Jinde"));
    TDatabase alias(*session, QStringLiteral("Zdroj2"), tmp.file("Sablony")); // the same folder
    TDatabase elsewhere(*session, QStringLiteral("Jinde"), tmp.file("Jinde"));
    TTableDef j;
    j.TableName = QStringLiteral("Jine.DB");
    j.FieldDefs.Add(QStringLiteral("A"), TFieldType::ftInteger);
    CreateTable(elsewhere, j);

    QStringList log;
    auto table = [&](TDatabase& db, const char* name, const char* tableName) {
        auto t = std::make_unique<TTable>(*session);
        t->Name = QString::fromUtf8(name);
        t->SetDatabase(&db);
        t->SetTableName(QString::fromUtf8(tableName));
        t->AfterOpen = [&log](TDataSet& d) { log << QStringLiteral("open ") + d.Name; };
        t->AfterClose = [&log](TDataSet& d) { log << QStringLiteral("close ") + d.Name; };
        return t;
    };
    auto ucty = table(*source, "ucty", "Ucty.DB");
    auto strediska = table(alias, "strediska", "Strediska.DB");
    auto jine = table(elsewhere, "jine", "Jine.DB");
    auto zavrena = table(*source, "zavrena", "Ucty.DB"); // stays closed throughout
    TQuery dotaz(*session);
    dotaz.Name = QStringLiteral("dotaz");
    dotaz.SetDatabase(source.get());
    dotaz.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM Ucty"));
    dotaz.AfterOpen = [&log](TDataSet& d) { log << QStringLiteral("open ") + d.Name; };
    dotaz.AfterClose = [&log](TDataSet& d) { log << QStringLiteral("close ") + d.Name; };
    ucty->Open();
    strediska->Open();
    dotaz.Open();
    jine->Open();
    const std::vector<TDataSet*> all{ucty.get(), strediska.get(), &dotaz, jine.get(), zavrena.get()};

    // Inside a transaction the file cannot be let go: refused, nothing closed.
    elsewhere.StartTransaction();
    EXPECT_THROW(CloseDataSets(*source, all), EDBInternalError);
    elsewhere.Rollback();
    EXPECT_TRUE(ucty->Active() && strediska->Active() && dotaz.Active());

    // A record being typed is given up, not stored: its window asked first.
    ucty->First();
    ucty->Edit();
    ucty->FieldByName(QStringLiteral("Nazev")).SetAsString(QStringLiteral("Pokladna"));
    log.clear();
    const std::vector<TDataSet*> closed = CloseDataSets(*source, all);
    EXPECT_EQ(log, (QStringList{QStringLiteral("close dotaz"), QStringLiteral("close strediska"),
                                QStringLiteral("close ucty")}));
    EXPECT_EQ(closed, (std::vector<TDataSet*>{ucty.get(), strediska.get(), &dotaz}));
    EXPECT_FALSE(source->IsAttached());
    EXPECT_FALSE(alias.IsAttached());
    EXPECT_TRUE(jine->Active());
    EXPECT_TRUE(ucty->ControlsDisabled());

    // Meanwhile one table goes away; the reopen tries every dataset and names the one lost.
    DeleteTable(*source, QStringLiteral("Strediska.DB"));
    source->Close();
    log.clear();
    try {
        ReopenDataSets(closed);
        ADD_FAILURE() << "a missing table was reopened without a word";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("strediska"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("ucty"))) << e.Message().toStdString();
    }
    EXPECT_EQ(log, (QStringList{QStringLiteral("open ucty"), QStringLiteral("open dotaz")}));
    EXPECT_TRUE(source->IsAttached());
    EXPECT_FALSE(strediska->Active());
    EXPECT_FALSE(zavrena->Active());
    for (TDataSet* d : closed)
        EXPECT_FALSE(d->ControlsDisabled()) << d->Name.toStdString();
    EXPECT_FALSE(ucty->Locate(QStringLiteral("Nazev"), QStringLiteral("Pokladna")));
}

} // namespace
