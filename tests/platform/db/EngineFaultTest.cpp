// Failures of the storage engine met while saving: a full disk, a failing
// disk, a file that cannot be opened, a read-only, damaged or locked file.
// Each is told in the program's own Czech text, never the engine's English
// one nor its internal names; the record being typed stays in edit and the
// same save goes through once the fault is gone.

#include "DbFixture.h"
#include "support/WrappingVfs.h"

#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace orbela::db::test {
namespace {

using orbela::test::ArmFault;
using orbela::test::DisarmFault;
using orbela::test::FaultHits;
using orbela::test::kFaultDatabase;
using orbela::test::kFaultJournal;
using orbela::test::kFaultLock;
using orbela::test::kFaultOpen;
using orbela::test::kFaultRead;
using orbela::test::kFaultSync;
using orbela::test::kFaultWrite;

// Where the fault is met.
enum class TPoint {
    Post,     // a handler's write before the record's own (the savepoint is open)
    Commit,   // the commit of an outer transaction holding the post
    Rollback, // the savepoint's rollback after a refused post
};

struct TFault {
    const char* Name;
    int Code;        // what the failing call answers
    int ErrorCode;   // the program's error code expected
    const char* Text;
    int SystemErrno; // the system's cause the engine reads with it, 0 none
};

const TFault kFaults[] = {
    {"FULL", SQLITE_FULL, kErrDiskFull, "Na disku není dost místa.", 0},
    {"IOERR", SQLITE_IOERR_WRITE, kErrFileAccess, "Soubor databáze nelze číst ani zapisovat (chyba disku).", 0},
    {"CANTOPEN", SQLITE_CANTOPEN, kErrFileAccess, "Soubor databáze nelze otevřít.", 0},
    {"READONLY", SQLITE_READONLY, kErrReadOnly, "Databázi nelze zapisovat (jen pro čtení).", 0},
    {"CORRUPT", SQLITE_CORRUPT, kErrCorrupt, "Databázový soubor je poškozen.", 0},
    {"BUSY", SQLITE_BUSY, kErrLocked, "Data jsou zamčena jiným uživatelem. Zkuste to prosím znovu.", 0},
    // A failing write or open whose system cause is known says that cause:
    // a full disk, a read-only folder (whose journal the engine could only
    // open for reading, so that writing to it fails on the descriptor).
    {"IOERR_NOSPACE", SQLITE_IOERR_WRITE, kErrDiskFull, "Na disku není dost místa.", ENOSPC},
    {"CANTOPEN_DENIED", SQLITE_CANTOPEN, kErrReadOnly, "Databázi nelze zapisovat (jen pro čtení).", EACCES},
    {"IOERR_READONLY_FOLDER", SQLITE_IOERR_WRITE, kErrReadOnly, "Databázi nelze zapisovat (jen pro čtení).", EBADF},
};

class EngineFaultTest : public ::testing::TestWithParam<std::tuple<TFault, TPoint>> {
protected:
    void SetUp() override
    {
        orbela::test::InstallFaultVfs();
        TSessionOptions quick;
        quick.BusyTimeoutMs = 20;
        session = std::make_unique<TSession>(tmp.file("main.sqlite"), quick);
        QDir(tmp.path()).mkpath("data");
        db = std::make_unique<TDatabase>(*session, "OrbelaLS", tmp.file("data"));
        TTableDef people;
        people.TableName = "Osoby.DB";
        people.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        people.FieldDefs.Add("Jmeno", TFieldType::ftString, 20);
        people.IndexDefs.Add("", "Cislo", ixPrimary);
        CreateTable(*db, people);
        TTableDef counter;
        counter.TableName = "Citac.DB";
        counter.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        counter.IndexDefs.Add("", "Cislo", ixPrimary);
        CreateTable(*db, counter);
        session->ExecSQL("INSERT INTO \"" + db->SchemaName() + "\".\"Citac.DB\"(Cislo) VALUES(1)");
        table = std::make_unique<TTable>(*session);
        table->SetDatabase(db.get());
        table->SetTableName("Osoby.DB");
        // Like a document's number raised in its own save: the handler writes first.
        table->BeforePost = [this](TDataSet&) {
            session->ExecSQL("UPDATE \"" + db->SchemaName() + "\".\"Citac.DB\" SET Cislo = Cislo + 1");
        };
        table->Open();
    }
    void TearDown() override
    {
        DisarmFault();
        table.reset();
        db.reset();
        session.reset();
    }
    qint64 Scalar(const QString& sql)
    {
        TStmt st(*session, QString(sql).replace("%s", db->SchemaName()));
        return st.Step() ? st.Int64(0) : -1;
    }
    void Type(qint64 cislo)
    {
        table->Append();
        if (cislo)
            table->FieldByName("Cislo").SetAsInteger(cislo);
        table->FieldByName("Jmeno").SetAsString("Novák");
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> table;
};

TEST_P(EngineFaultTest, TheCauseIsToldInCzechAndTheSameSaveWorksOnceTheFaultIsGone)
{
    const auto& [fault, point] = GetParam();
    // The engine's own words and the layer's internal names never reach the user.
    const QRegularExpression internal(QStringLiteral("sp\\d|f\\d|savepoint|such|disk I/O|database|locked|"
                                                     "malformed|readonly|full|unable|error|SQL"),
                                      QRegularExpression::CaseInsensitiveOption);
    const int files = fault.Code == SQLITE_BUSY ? kFaultDatabase : point == TPoint::Commit ? kFaultDatabase : kFaultJournal;
    const int calls = fault.Code == SQLITE_BUSY ? kFaultLock
                      : point == TPoint::Post   ? kFaultOpen | kFaultWrite
                      : point == TPoint::Commit ? kFaultWrite | kFaultSync
                                                : kFaultRead;

    if (point == TPoint::Commit)
        db->StartTransaction();
    // A refused post (the number is missing) rolls back what its handler wrote.
    Type(point == TPoint::Rollback ? 0 : 7);
    try {
        if (point == TPoint::Post || point == TPoint::Rollback) {
            ArmFault(fault.Code, files, calls, fault.SystemErrno);
            table->Post();
        } else {
            table->Post();
            ArmFault(fault.Code, files, calls, fault.SystemErrno);
            db->Commit();
        }
        FAIL() << "the save went through a fault";
    } catch (const EDBEngineError& e) {
        EXPECT_GT(FaultHits(), 0);
        // A file the engine still cannot read when the error is told is named.
        const QString file = QDir::toNativeSeparators(db->FilePath());
        const QString named = QStringLiteral("Soubor dat %1 je poškozen nebo nečitelný.").arg(file);
        if (!(fault.ErrorCode == kErrCorrupt && e.Message() == named)) {
            EXPECT_EQ(e.Message().toStdString(), fault.Text);
        }
        EXPECT_TRUE(e.HasCode(fault.ErrorCode)) << e.Message().toStdString();
        EXPECT_FALSE(internal.match(QString(e.Message()).remove(file)).hasMatch()) << e.Message().toStdString();
    }
    // Nothing stays open in the engine either: the next save is a transaction of its own.
    EXPECT_NE(sqlite3_get_autocommit(session->Handle()), 0);
    DisarmFault();
    EXPECT_FALSE(session->InTransaction());
    EXPECT_FALSE(db->InTransaction());
    if (point == TPoint::Commit) {
        // The posted record went with the transaction: typed again, it is saved.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"%s\".\"Osoby.DB\""), 0);
        db->StartTransaction();
        table->Refresh();
        Type(7);
        table->Post();
        db->Commit();
    } else {
        EXPECT_EQ(table->State(), TDataSetState::dsInsert);
        EXPECT_EQ(table->FieldByName("Jmeno").AsString(), QStringLiteral("Novák"));
        if (point == TPoint::Rollback)
            table->FieldByName("Cislo").SetAsInteger(7);
        table->Post();
    }
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"%s\".\"Osoby.DB\" WHERE Cislo = 7"), 1);
    // The handler's write of the failed attempt was undone: one raise only.
    EXPECT_EQ(Scalar("SELECT Cislo FROM \"%s\".\"Citac.DB\""), 2);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<TFault, TPoint>>& info)
{
    static const char* points[] = {"Post", "Commit", "Rollback"};
    return std::string(std::get<0>(info.param).Name) + "_at_" + points[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Faults, EngineFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values(TPoint::Post, TPoint::Commit, TPoint::Rollback)),
                         CaseName);

// A commit whose transaction a failure rolled back under it raises that
// failure: it never reports success for work that is gone.
TEST(EngineFaultHolders, AnOuterCommitAfterAFailureInsideRaisesTheFailure)
{
    orbela::test::InstallFaultVfs();
    orbela::test::TempDir tmp;
    TSession session(tmp.file("main.sqlite"));
    QDir(tmp.path()).mkpath("a");
    QDir(tmp.path()).mkpath("b");
    TDatabase a(session, "A", tmp.file("a"));
    TDatabase b(session, "B", tmp.file("b"));
    TTableDef def;
    def.TableName = "T.DB";
    def.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
    def.IndexDefs.Add("", "Cislo", ixPrimary);
    CreateTable(a, def);
    CreateTable(b, def);
    auto insert = [&](TDatabase& d) { session.ExecSQL("INSERT INTO \"" + d.SchemaName() + "\".\"T.DB\"(Cislo) VALUES(1)"); };
    a.StartTransaction();
    insert(a);
    ArmFault(SQLITE_FULL, kFaultJournal, kFaultOpen);
    // A routine that swallows the error of its own step.
    try {
        insert(b);
        ADD_FAILURE() << "the write went through a fault";
    } catch (const EDBEngineError&) {
    }
    DisarmFault();
    try {
        a.Commit();
        FAIL() << "a rolled-back transaction was committed";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(kErrDiskFull)) << e.Message().toStdString();
    }
    EXPECT_FALSE(session.InTransaction());
    TStmt st(session, "SELECT COUNT(*) FROM \"" + a.SchemaName() + "\".\"T.DB\"");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int64(0), 0);
}

// A statement the engine refuses is told in the program's words; only a
// trigger's own text (written for the user, in Czech) is passed on.
class EngineTexts : public DbFixture {};

TEST_F(EngineTexts, ARefusedStatementIsToldWithoutTheEnginesWords)
{
    CreateTable(*db, PeopleDef());
    const QString s = QLatin1Char('"') + db->SchemaName() + QLatin1Char('"');
    session->ExecSQL("CREATE TABLE " + s + ".Kladne(x INTEGER CHECK (x > 0))");
    session->ExecSQL("CREATE TEMP TRIGGER Zaporne BEFORE INSERT ON " + s + ".\"Osoby.DB\""
                     " WHEN NEW.Castka < 0 BEGIN SELECT RAISE(ABORT, 'Částka nesmí být záporná.'); END");
    const struct {
        const char* Sql;
        const char* Said;
    } cases[] = {
        {"INSERT INTO %s.\"Osoby.DB\"(Cislo, Castka) VALUES(1, -5)", "Porušení integrity dat: Částka nesmí být záporná."},
        {"INSERT INTO %s.Kladne(x) VALUES(-1)", "Porušení integrity dat."},
        {"INSERT INTO %s.Chybi(x) VALUES(1)", "Tabulka Chybi v souboru dat chybí."},
        {"SELEC 1", "Chyba databáze (kód 1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        try {
            session->ExecSQL(QString::fromUtf8(c.Sql).replace("%s", s));
            ADD_FAILURE() << "the statement went through";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Said));
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + s + ".\"Osoby.DB\""), 0);
}

// A firm's file emptied or overwritten under the running program and then put
// back is read again at the next command: what the engine read of it while it
// was gone does not stay until a restart.
class FilePutBack : public DbFixture {};

TEST_F(FilePutBack, AFilePutBackIsUsedAtTheNextCommand)
{
    const QString said = QStringLiteral("Soubor dat %1 je poškozen nebo nečitelný.")
                             .arg(QDir::toNativeSeparators(db->FilePath()));
    const struct {
        const char* Name;
        QByteArray Damage; // what the file holds meanwhile
    } cases[] = {
        {"emptied", QByteArray()},
        {"overwritten", QByteArray(8192, '\x5a')},
    };
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Adam");
    AddPerson(t, 2, "Bára");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile file(db->FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        file.write(c.Damage);
        file.flush();
        try {
            t.Refresh();
            t.Append();
            t.FieldByName("Cislo").SetAsInteger(3);
            t.Post();
            ADD_FAILURE() << "a record was saved into a damaged file";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Message().toStdString(), said.toStdString());
        }
        if (t.State() != TDataSetState::dsBrowse)
            t.Cancel();
        // Put back in place, as a copy over the file would.
        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        file.write(bytes);
        file.close();
        t.Refresh();
        EXPECT_EQ(t.RecordCount(), 2);
        AddPerson(t, 3, "Cyril");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"" + db->SchemaName() + "\".\"Osoby.DB\""), 3);
        ASSERT_TRUE(t.Locate("Cislo", 3));
        t.Delete();
    }
}

// Log lines the program writes while a test runs; a flood of them means a
// path that handles a fault runs from inside itself: the run stops there
// instead of overflowing its stack.
int g_logLines = 0;
QtMessageHandler g_previousLog = nullptr;

void CountLogLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (++g_logLines > 2000) {
        std::fprintf(stderr, "more than 2000 log lines: a fault's path runs from inside itself\n");
        std::abort();
    }
    if (g_previousLog)
        g_previousLog(type, context, text);
}

// One of several attached files damaged under the running program, then put
// back: every statement meanwhile fails once, with the text that names the
// damaged file, and tries to attach it once; the record being typed stays in
// insert and the same save stores it once the file is back.
TEST_F(FilePutBack, ADamagedFileAmongOthersFailsEachStatementOnceAndWorksWhenPutBack)
{
    enum class TDamage { Random, Half, Emptied };
    const struct {
        const char* Name;
        TDamage Damage;
        int Which; // which of the three files, in the order they were attached
    } cases[] = {
        {"random bytes over the first", TDamage::Random, 0},
        {"random bytes over the middle", TDamage::Random, 1},
        {"the first cut to half", TDamage::Half, 0},
        {"the middle cut to half", TDamage::Half, 1},
        {"the first emptied", TDamage::Emptied, 0},
        {"the last emptied", TDamage::Emptied, 2},
    };
    TDatabase gl(*session, "OrbelaGL", Folder("GDATA/L"));
    TDatabase ll(*session, "OrbelaLL", Folder("LDATA/L"));
    TDatabase* files[] = {db.get(), &gl, &ll};
    for (TDatabase* d : files) {
        CreateTable(*d, PeopleDef());
        // Enough rows for the table to live on pages the cut takes away.
        session->ExecSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                         "INSERT INTO \"" + d->SchemaName() + "\".\"Osoby.DB\"(Cislo, Jmeno, Castka) "
                         "SELECT i, 'Osoba číslo ' || i, i FROM n");
        OpenTable("Osoby.DB", d).Open();
    }
    g_previousLog = qInstallMessageHandler(CountLogLines);
    struct TRestoreLog {
        ~TRestoreLog() { qInstallMessageHandler(g_previousLog); }
    } restoreLog;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDatabase& damaged = *files[c.Which];
        TTable& t = *tables[size_t(c.Which)];
        const QString path = damaged.FilePath();
        const QString count = "SELECT COUNT(*) FROM \"" + damaged.SchemaName() + "\".\"Osoby.DB\"";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        QByteArray damage;
        switch (c.Damage) {
        case TDamage::Random: {
            QRandomGenerator random(132);
            damage.resize(bytes.size());
            for (char& b : damage)
                b = char(random.bounded(256));
            break;
        }
        case TDamage::Half:
            damage = bytes.left(bytes.size() / 2);
            break;
        case TDamage::Emptied:
            break;
        }
        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        file.write(damage);
        file.flush();

        t.Append();
        t.FieldByName("Cislo").SetAsInteger(5000);
        t.FieldByName("Jmeno").SetAsString("Nová");
        t.FieldByName("Castka").SetAsFloat(111);
        g_logLines = 0;
        const int statements = 5;
        for (int i = 0; i < statements; ++i) {
            SCOPED_TRACE(i);
            try {
                if (i == 0)
                    t.Post();
                else
                    Scalar(count);
                ADD_FAILURE() << "a damaged file was read or written";
            } catch (const EDBEngineError& e) {
                EXPECT_TRUE(e.HasCode(kErrCorrupt)) << e.Message().toStdString();
                EXPECT_EQ(e.Message().toStdString(), QStringLiteral("Soubor dat %1 je poškozen nebo nečitelný.")
                                                         .arg(QDir::toNativeSeparators(path))
                                                         .toStdString());
            }
        }
        EXPECT_LT(g_logLines, statements * 4);
        if (c.Damage != TDamage::Emptied) {
            // A file left out is named also where the engine finds no such file.
            try {
                Scalar("PRAGMA \"" + damaged.SchemaName() + "\".page_count");
                ADD_FAILURE() << "a file left out was read";
            } catch (const EDBEngineError& e) {
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.Message().toStdString();
            }
        }
        EXPECT_EQ(t.State(), TDataSetState::dsInsert);
        // The sound files are read meanwhile as ever.
        TDatabase& sound = *files[(c.Which + 1) % 3];
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"" + sound.SchemaName() + "\".\"Osoby.DB\""), 1000);

        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        file.write(bytes);
        file.close();
        t.Post();
        EXPECT_EQ(Scalar(count), 1001);
        EXPECT_EQ(Scalar(count + " WHERE Cislo = 5000 AND Castka = 111"), 1);
        ASSERT_TRUE(t.Locate("Cislo", 5000));
        t.Delete();
    }
}

// A data file left out while it is damaged is let go like any other: closing
// its table and its database raises nothing, and it opens again once back.
TEST_F(FilePutBack, ADamagedFileLeftOutIsClosedAndOpensAgainOnceBack)
{
    TDatabase gl(*session, "OrbelaGL", Folder("GDATA/L"));
    CreateTable(*db, PeopleDef());
    CreateTable(gl, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Adam");
    QFile file(db->FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(file.seek(0));
    file.write(QByteArray(bytes.size(), '\x5a'));
    file.flush();
    EXPECT_THROW(t.Refresh(), EDBEngineError);
    // The next statement leaves the damaged file out.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"" + gl.SchemaName() + "\".\"Osoby.DB\""), 0);
    EXPECT_NO_THROW(t.Close());
    EXPECT_NO_THROW(db->Close());
    EXPECT_FALSE(db->IsAttached());
    EXPECT_EQ(session->StandingAttachmentCount(), 1);

    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(session->StandingAttachmentCount(), 2);
}

// An emptied file while statements on other files run meanwhile (a window
// repaints): once its bytes are back, the first statement on it reads it,
// one the program ran before the file was emptied as well as a new one.
TEST_F(FilePutBack, AnEmptiedFileIsReadByTheFirstNewStatementOnceBackThoughOthersRanMeanwhile)
{
    TDatabase gl(*session, "OrbelaGL", Folder("GDATA/L"));
    CreateTable(*db, PeopleDef());
    CreateTable(gl, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Adam");
    const QString table = "\"" + db->SchemaName() + "\".\"Osoby.DB\"";
    const QString other = "SELECT COUNT(*) FROM \"" + gl.SchemaName() + "\".\"Osoby.DB\"";
    // A statement the program ran before: it is kept ready for the next use.
    const QString ranBefore = "SELECT Cislo FROM " + table + " WHERE Jmeno = 'Adam'";
    EXPECT_EQ(Scalar(ranBefore), 1);
    QFile file(db->FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(file.resize(0));
    file.flush();
    EXPECT_THROW(Scalar(ranBefore), EDBEngineError);
    EXPECT_THROW(Scalar("SELECT COUNT(*) FROM " + table), EDBEngineError);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Scalar(other), 0);

    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    EXPECT_EQ(Scalar(ranBefore), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + table + " WHERE Cislo = 1"), 1);
}

// A new record whose showing fails (a grid that cannot read the rows around
// it from a damaged file) is given up: no empty record stays in insert, and
// the dataset stands on the record it stood on.
TEST_F(FilePutBack, ANewRecordThatCannotBeShownIsGivenUp)
{
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Adam");
    AddPerson(t, 2, "Bára");
    TDataSource source(&t);
    bool fail = false;
    source.OnStateChange = [&](TDataSource&) {
        if (fail && t.State() == TDataSetState::dsInsert)
            throw EDBEngineError(kErrCorrupt, QStringLiteral("Databázový soubor je poškozen."));
    };
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        ASSERT_TRUE(t.Locate("Cislo", 1));
        fail = true;
        EXPECT_THROW(append ? t.Append() : t.Insert(), EDBEngineError);
        fail = false;
        EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), append ? 2 : 1);
        EXPECT_EQ(t.RecordCount(), 2);
    }
}

} // namespace
} // namespace orbela::db::test
