// TQuery over two attached folders: the program's SQL is translated before it
// is prepared, report SQL runs under the read-only guard, ExecSQL carries DDL
// through the layer and DML with bound parameters.

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <sqlite3.h>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbela::db;

namespace {

// Gives each test a session with two databases in separate folders, LPokl in ls and Lpz in ks, so
// that a query naming both has to reach across files.
class QueryTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the parent folders as well; both paths must exist before the databases are
        // attached to them.
        QDir(tmp.path()).mkpath(QStringLiteral("LDATA/S"));
        QDir(tmp.path()).mkpath(QStringLiteral("KDATA/S"));
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        ls = std::make_unique<TDatabase>(*session, QStringLiteral("OrbelaLS"), tmp.file("LDATA/S"));
        ks = std::make_unique<TDatabase>(*session, QStringLiteral("OrbelaKS"), tmp.file("KDATA/S"));
        TTableDef p;
        p.TableName = QStringLiteral("LPokl.DB");
        p.FieldDefs.Add(QStringLiteral("Klic"), TFieldType::ftInteger, 0, true);
        p.FieldDefs.Add(QStringLiteral("DoklRada"), TFieldType::ftString, 5);
        p.FieldDefs.Add(QStringLiteral("Datum"), TFieldType::ftDate);
        p.FieldDefs.Add(QStringLiteral("Castka"), TFieldType::ftFloat);
        p.FieldDefs.Add(QStringLiteral("Zauctovano"), TFieldType::ftBoolean);
        p.IndexDefs.Add(QString(), QStringLiteral("Klic"), ixPrimary);
        CreateTable(*ls, p);
        TTableDef z;
        z.TableName = QStringLiteral("Lpz.DB");
        z.FieldDefs.Add(QStringLiteral("Klic"), TFieldType::ftInteger, 0, true);
        z.FieldDefs.Add(QStringLiteral("Celkem"), TFieldType::ftFloat);
        z.IndexDefs.Add(QString(), QStringLiteral("Klic"), ixPrimary);
        CreateTable(*ks, z);
        // The values are chosen to be told apart by the tests: two rows of series P and one of B,
        // dates on both sides of 1 April, and one row that is not booked.
        struct { int klic; const char* rada; QDate datum; double castka; bool zauct; } rows[] = {
            {1, "P", QDate(2024, 3, 15), 100, true},
            {2, "P", QDate(2024, 4, 1), 40, false},
            {3, "B", QDate(2024, 4, 20), 60, true}};
        // The rows are written through a cursor, so dates and booleans reach the file in the
        // layer's stored form, the one that translated literals and parameters have to match.
        TTable t(*session);
        t.SetDatabase(ls.get());
        t.SetTableName(QStringLiteral("LPokl.DB"));
        t.Open();
        for (const auto& r : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("Klic")).SetAsInteger(r.klic);
            t.FieldByName(QStringLiteral("DoklRada")).SetAsString(QString::fromUtf8(r.rada));
            t.FieldByName(QStringLiteral("Datum")).SetValue(r.datum);
            t.FieldByName(QStringLiteral("Castka")).SetAsFloat(r.castka);
            t.FieldByName(QStringLiteral("Zauctovano")).SetValue(r.zauct);
            t.Post();
        }
        t.Close();
        TTable k(*session);
        k.SetDatabase(ks.get());
        k.SetTableName(QStringLiteral("Lpz.DB"));
        k.Open();
        // Key 2 has no partner here, which gives an outer join its NULL. The totals are 10 and 30,
        // 40 together.
        for (int i : {1, 3}) {
            k.Append();
            k.FieldByName(QStringLiteral("Klic")).SetAsInteger(i);
            k.FieldByName(QStringLiteral("Celkem")).SetAsFloat(i * 10);
            k.Post();
        }
        k.Close();
    }

    // All rows of an open query as "a,b;c,d" (NULL for null values).
    static QString Rows(TQuery& q)
    {
        // Starts from First, so the position of the query does not matter, and leaves it at Eof.
        // An empty result gives an empty string.
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList vals;
            for (int i = 0; i < q.FieldCount(); ++i)
                vals << (q.Fields(i).IsNull() ? QStringLiteral("NULL") : q.Fields(i).AsString());
            rows << vals.join(u',');
        }
        return rows.join(u';');
    }

    static QStringList Names(const TQuery& q)
    {
        QStringList n;
        for (int i = 0; i < q.FieldCount(); ++i)
            n << q.Fields(i).FieldName();
        return n;
    }

    // Uses a query of its own, so counting does not disturb the one being tested.
    int Count(TDatabase& db, const QString& table)
    {
        TQuery q(*session);
        q.SetDatabase(&db);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table));
        q.Open();
        return int(q.Fields(0).AsInteger());
    }

    // Members are destroyed in reverse order: the databases go before the session they refer to,
    // and the folder goes last, when nothing has its files open.
    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> ls, ks;
};

TEST_F(QueryTranslatorTest, ProgramSqlIsTranslatedBeforeItIsPrepared)
{
    // No database is set, so tables are found by name in either folder, with or without the ending
    // and in any case. The first case reads '1.4.2024' as 1 April, which keeps rows 2 and 3. In
    // the second, a quoted word after an alias is a column, not a text. The UNION ALL joins keys
    // 1, 2 and 1, 3 and keeps the double 1.
    struct {
        const char* sql;
        const char* names;
        const char* rows;
    } cases[] = {
        {"SELECT Klic, Castka FROM \"LPokl.DB\" WHERE Datum >= '1.4.2024' ORDER BY Klic", "Klic|Castka", "2,40;3,60"},
        {"SELECT a.'Klic' FROM LPOKL a WHERE a.'DoklRada' = 'B'", "Klic", "3"},
        {"SELECT SUM(Celkem) FROM :ORBELAKS:Lpz", "SUM OF Celkem", "40"},
        {"SELECT p.Klic, z.Celkem FROM :OrbelaLS:LPokl p LEFT OUTER JOIN \"Lpz.DB\" z ON z.Klic = p.Klic "
         "ORDER BY p.Klic", "Klic|Celkem", "1,10;2,NULL;3,30"},
        {"SELECT Klic FROM LPokl WHERE DoklRada = 'P' UNION ALL SELECT Klic FROM Lpz ORDER BY Klic DESC",
         "Klic", "3;2;1;1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery q(*session);
        q.SetSQL(QString::fromUtf8(c.sql));
        q.Open();
        EXPECT_EQ(Names(q).join(u'|'), QString::fromUtf8(c.names));
        EXPECT_EQ(Rows(q), QString::fromUtf8(c.rows));
    }

    // An unknown table or database is a clear error of the layer, not SQLite's.
    TQuery bad(*session);
    bad.SetSQL(QStringLiteral("SELECT * FROM :OrbelaXS:LPokl"));
    try {
        bad.Open();
        ADD_FAILURE() << "opened a query over an unknown database";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("OrbelaXS"))) << e.Message().toStdString();
    }
    // After a failed Open the query must not count as open.
    EXPECT_FALSE(bad.Active());
}

TEST_F(QueryTranslatorTest, FieldsTakeTheSourceColumnsTypesAndParametersTheirStoredForms)
{
    TQuery q(*session);
    q.SetSQL(QStringLiteral("SELECT Klic, DoklRada, Datum, Castka * 2 AS Dvojnasobek, Zauctovano FROM LPokl "
                            "WHERE Datum >= :Od AND Zauctovano = :Zauct AND DoklRada <> :Rada AND Castka > :Min "
                            "AND Klic < :max"));
    // Row 1 is too early, row 2 is not booked and its 40 is below 50.5, so only row 3 passes all
    // five conditions. The date and the boolean must be bound as they are stored, or the
    // comparisons would not hold.
    q.ParamsByName = {{QStringLiteral("Od"), QDate(2024, 4, 1)},
                      {QStringLiteral("zauct"), true}, // names ignore case
                      {QStringLiteral("Rada"), QStringLiteral("X")},
                      {QStringLiteral("Min"), 50.5},
                      {QStringLiteral("Max"), 10}};
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Klic")).AsInteger(), 3);
    // The types and the size come from the definition of the source table. The computed column has
    // no source field and is given as a float.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Datum")).DataType(), TFieldType::ftDate);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Datum")).Value().toDate(), QDate(2024, 4, 20));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DoklRada")).DataType(), TFieldType::ftString);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DoklRada")).Size(), 5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Zauctovano")).DataType(), TFieldType::ftBoolean);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Dvojnasobek")).DataType(), TFieldType::ftFloat);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("Dvojnasobek")).AsFloat(), 120);

    // A parameter without a value is an error, not a silent NULL.
    q.Close();
    // The SQL still names :max, so now one parameter has no value.
    q.ParamsByName.remove(QStringLiteral("Max"));
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());

    // Positional parameters too.
    TQuery p(*session);
    p.SetSQL(QStringLiteral("SELECT Klic FROM LPokl WHERE Datum < ? AND DoklRada = ?"));
    // Values are taken in the order of the question marks: before 2 April and series P leaves rows
    // 1 and 2.
    p.Params = {QDate(2024, 4, 2), QStringLiteral("P")};
    p.Open();
    EXPECT_EQ(p.RecordCount(), 2);
}

TEST_F(QueryTranslatorTest, TheResultIsOnePictureAndHoldsNoLockWhileOpen)
{
    TQuery q(*session);
    // Only keys 1 and 3 exist in both tables, hence two rows.
    q.SetSQL(QStringLiteral("SELECT p.Klic, z.Celkem FROM LPokl p JOIN Lpz z ON z.Klic = p.Klic ORDER BY p.Klic"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);

    // Another connection writes both files at once while the result sits open:
    // it is not kept waiting (no statement or read lock is left open).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ls->FilePath().toUtf8().constData(), &other), SQLITE_OK);
    // With no waiting time, a lock still held by the open query would make the statements below
    // fail at once.
    sqlite3_busy_timeout(other, 0);
    const QByteArray attach = "ATTACH '" + ks->FilePath().toUtf8() + "' AS k";
    EXPECT_EQ(sqlite3_exec(other, attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Key 1 goes from one table and key 3 from the other. LPokl then has 2 and 3 and Lpz has 1, so
    // no pair is left and the join is empty after Refresh.
    EXPECT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE; DELETE FROM \"LPokl.DB\" WHERE Klic = 1; "
                           "DELETE FROM k.\"Lpz.DB\" WHERE Klic = 3; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    // The open result still shows what it read; Refresh reads the new state.
    EXPECT_EQ(Rows(q), QStringLiteral("1,10;3,30"));
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(QueryTranslatorTest, ReportSqlRunsUnderTheReadOnlyGuard)
{
    TQuery q(*session);
    q.SetReportSql(true);
    // Rows 1 and 2 are dated up to 1 April. The column has no alias, so the translation names it
    // "COUNT OF *".
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM :OrbelaLS:LPokl WHERE Datum <= :Do"));
    q.ParamsByName[QStringLiteral("Do")] = QDate(2024, 4, 1);
    q.Open();
    EXPECT_EQ(Names(q), QStringList{QStringLiteral("COUNT OF *")});
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Close();

    // The first word alone does not tell these apart: one delete follows a WITH, a DROP stands
    // after a complete SELECT, and load_extension is called inside an ordinary SELECT. The others
    // attach a file, change a setting or delete directly.
    const char* refused[] = {
        "WITH x AS (SELECT 1) DELETE FROM LPokl",
        "SELECT * FROM LPokl; DROP TABLE \"Lpz.DB\"",
        "ATTACH 'elsewhere.sqlite' AS e",
        "PRAGMA writable_schema = 1",
        "DELETE FROM :OrbelaKS:Lpz",
        "SELECT load_extension('x')",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        // Both ways of running must refuse the statement. The counts after the loop show that no
        // row was removed on the way to the error.
        q.SetSQL(QString::fromUtf8(sql));
        EXPECT_THROW(q.Open(), EDatabaseError);
        EXPECT_FALSE(q.Active());
        EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    }
    EXPECT_EQ(Count(*ls, QStringLiteral("LPokl.DB")), 3);
    EXPECT_EQ(Count(*ks, QStringLiteral("Lpz.DB")), 2);

    // The same delete as program SQL runs: the flag is what guards.
    q.SetReportSql(false);
    q.SetSQL(QStringLiteral("DELETE FROM :OrbelaKS:Lpz WHERE Klic = :k"));
    q.ParamsByName = {{QStringLiteral("k"), 3}};
    // ExecSQL returns the number of rows changed. Key 3 goes and key 1 stays.
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(Count(*ks, QStringLiteral("Lpz.DB")), 1);
}

TEST_F(QueryTranslatorTest, AReportAnswerBeyondItsMemoryBoundStopsWithALayerError)
{
    // Thirty thousand rows of a thousand characters: some 60 MB as read.
    const QString many = QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM r LIMIT 30000) "
                                        "SELECT i, printf('%.1000c', 'x') FROM r");
    TQuery q(*session);
    q.SetReportSql(true);
    q.SetSQL(many);
    // The whole answer needs far more than 8 MB, so the read has to stop partway and leave the
    // query closed.
    q.ReportOptions.MaxResultBytes = 8 * 1024 * 1024;
    try {
        q.Open();
        ADD_FAILURE() << "read an answer beyond its bound";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Výsledek dotazu sestavy by zabral víc než 8 MB paměti")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(q.Active());
    // The same query object is used again with a bound that the answer fits, so a stopped read
    // must leave nothing behind that spoils the next Open.
    q.ReportOptions.MaxResultBytes = 256 * 1024 * 1024;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 30000);
    q.Close();

    // Memory that runs out before the bound: still the layer's own error.
    const pid_t pid = fork();
    if (pid == 0) {
        // Stays 3 if an exception of another type arrives, because the last catch does not change
        // it.
        int code = 3;
        try {
            // Room for some 200 MB more than the process maps now.
            unsigned long pages = 0;
            // The first number in statm is the size of the process in pages; times the page size
            // it gives the bytes mapped now, and the limit is set 200 MB above that.
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%lu", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            rlimit lim {};
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = pages * size_t(sysconf(_SC_PAGESIZE)) + 200UL * 1024 * 1024;
            setrlimit(RLIMIT_AS, &lim);
            // A connection of its own: the parent's is not used across the fork.
            TSession own(tmp.file("child.sqlite"));
            TQuery big(own);
            big.SetReportSql(true);
            big.SetSQL(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM r LIMIT 2000000) "
                                      "SELECT i, printf('%.1000c', 'x') FROM r"));
            // Both limits are set to 0 so that memory ends the read, not the byte bound or the
            // clock. Two million rows of a thousand characters are far more than the 200 MB
            // allowed.
            big.ReportOptions.MaxResultBytes = 0;
            big.ReportOptions.TimeLimitMs = 0;
            big.Open();
            code = 2;
        } catch (const EDatabaseError&) {
            code = 0;
        } catch (const std::bad_alloc&) {
            code = 1;
        } catch (...) {
        }
        // Leaves without going back into the test runner and without running the exit handlers or
        // writing out the buffers copied from the parent.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // False if a signal ended the child, for example after an abort; the exit code would then mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: std::bad_alloc left TQuery::Open; 2: no error";
}

// An answer reads the same whatever its width (a row of many columns is kept
// otherwise than a narrow one) and whichever SQL ran it: values by row and
// column, nulls, moving, Locate and Lookup.
TEST_F(QueryTranslatorTest, AnAnswerReadsAlikeHoweverManyColumnsItHas)
{
    // Gives answers of 4 and of 74 columns, each run as program SQL and as report SQL.
    for (const int extra : {0, 70}) {
        for (const bool report : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 more columns, report SQL %2").arg(extra).arg(report).toStdString());
            QString columns = QStringLiteral("i, 'řádek ' || i AS t, NULL AS n, i * 1.5 AS d");
            // Both places of %1 take the same number, so column c7 holds i * 100 + 7 and each cell
            // tells its row and column: 407 can only be row 4, column c7.
            for (int k = 1; k <= extra; ++k)
                columns += QStringLiteral(", i * 100 + %1 AS c%1").arg(k);
            TQuery q(*session);
            q.SetReportSql(report);
            q.SetSQL(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r LIMIT 5) "
                                    "SELECT %1 FROM r ORDER BY i DESC").arg(columns));
            q.Open();
            ASSERT_EQ(q.FieldCount(), 4 + extra);
            EXPECT_EQ(q.RecordCount(), 5);
            // The reference is kept over all the moves below and must read the row that is current
            // when it is asked.
            TField& last = q.Fields(q.FieldCount() - 1);
            // The query sorts downwards, so i runs from 5 to 1 while RecNo runs from 1 to 5.
            for (int row = 5; row >= 1; --row) {
                SCOPED_TRACE(row);
                ASSERT_FALSE(q.Eof());
                EXPECT_EQ(q.FieldByName("i").AsInteger(), row);
                EXPECT_EQ(q.FieldByName("t").AsString(), QStringLiteral("řádek %1").arg(row));
                EXPECT_TRUE(q.FieldByName("n").IsNull());
                EXPECT_EQ(q.FieldByName("d").AsFloat(), row * 1.5);
                // Four fixed columns come first, at 0 to 3, so c1 is field 4.
                for (int k = 1; k <= extra; ++k)
                    ASSERT_EQ(q.Fields(3 + k).AsInteger(), row * 100 + k) << k;
                q.Next();
            }
            EXPECT_TRUE(q.Eof());
            // Eof left the cursor on the last row, i = 1, so Prior goes to i = 2 and not back to
            // 1. Two more back is i = 4, the second record.
            q.Prior();
            EXPECT_EQ(q.FieldByName("i").AsInteger(), 2);
            EXPECT_EQ(q.MoveBy(-2), -2);
            EXPECT_EQ(q.FieldByName("t").AsString(), QStringLiteral("řádek 4"));
            EXPECT_EQ(q.RecNo(), 2);

            // Ignoring case must also work for accented letters, Ř and Á here.
            ASSERT_TRUE(q.Locate("t", QStringLiteral("ŘÁDEK 2"), loCaseInsensitive));
            EXPECT_EQ(q.RecNo(), 4);
            EXPECT_EQ(q.FieldByName("i").AsInteger(), 2);
            // On row 2 the last column is d = 3.0 in the narrow answer and c70 = 270 in the wide
            // one.
            EXPECT_EQ(last.AsFloat(), extra ? 200 + extra : 3.0);
            EXPECT_FALSE(q.Locate("i", 9));
            EXPECT_EQ(q.FieldByName("i").AsInteger(), 2);
            // Lookup gives one value for one result field, a list for several and a null when
            // nothing matches. It must not move the cursor: the check after Refresh still expects
            // row 2.
            EXPECT_EQ(q.Lookup("i", 3, "t"), QVariant(QStringLiteral("řádek 3")));
            EXPECT_EQ(q.Lookup("d", 6.0, "i;t"), QVariant(QVariantList{qint64(4), QStringLiteral("řádek 4")}));
            EXPECT_TRUE(q.Lookup("i", 9, "t").isNull());

            const TBookmark mark = q.GetBookmark();
            q.Refresh();
            EXPECT_EQ(q.FieldByName("i").AsInteger(), 2);
            q.First();
            // The bookmark was taken before the answer was read again and must still lead to the
            // same row.
            q.GotoBookmark(mark);
            EXPECT_EQ(q.FieldByName("t").AsString(), QStringLiteral("řádek 2"));
        }
    }
}

TEST_F(QueryTranslatorTest, ExecSqlCreatesFillsAndDropsAWorkTableThroughTheLayer)
{
    TQuery q(*session);
    q.SetDatabase(ks.get());
    // The definition is read back below to show that the layer created the table: CHAR(20) comes
    // back with size 20 and DATE as a date field. A statement that defines a table returns 0 rows.
    q.SetSQL(QStringLiteral("CREATE TABLE \"Prace.DB\" (Klic INTEGER, Nazev CHAR(20), Datum DATE, "
                            "Castka NUMERIC(12,2), PRIMARY KEY (Klic))"));
    EXPECT_EQ(q.ExecSQL(), 0);
    ASSERT_TRUE(TableExists(*ks, QStringLiteral("Prace.DB")));
    const TTableDef def = ReadTableDef(*ks, QStringLiteral("Prace.DB"));
    ASSERT_EQ(def.FieldDefs.Count(), 4);
    EXPECT_EQ(def.FieldDefs[1].Size, 20);
    EXPECT_EQ(def.FieldDefs[2].DataType, TFieldType::ftDate);

    // The table filled is in the query's own database and the one read is in the other. Rows 1 and
    // 2 are dated before 2 April, so two are copied.
    q.SetSQL(QStringLiteral("INSERT INTO Prace (Klic, Nazev, Datum, Castka) "
                            "SELECT p.Klic, p.DoklRada, p.Datum, p.Castka FROM :OrbelaLS:LPokl p WHERE p.Datum < :Do"));
    q.ParamsByName = {{QStringLiteral("Do"), QDate(2024, 4, 2)}};
    EXPECT_EQ(q.ExecSQL(), 2);
    // The date literal stands among the values and not in a comparison, and must be stored as a
    // date all the same; the cursor below reads it as 5 May 2024.
    q.SetSQL(QStringLiteral("INSERT INTO \"Prace.DB\" (Klic, Nazev, Datum) VALUES (9, 'ručně', '5.5.2024')"));
    q.ParamsByName.clear();
    EXPECT_EQ(q.ExecSQL(), 1);

    // A second statement after the first would not run: refused, nothing written.
    q.SetSQL(QStringLiteral("DELETE FROM Prace WHERE Klic = 1; DELETE FROM Prace"));
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);

    // A table the layer wrote with the dates in their stored form and a cursor sees.
    TTable t(*session);
    t.SetDatabase(ks.get());
    t.SetTableName(QStringLiteral("Prace.DB"));
    t.Open();
    // Two copied rows and one added by hand; the refused pair of deletes above has removed none.
    EXPECT_EQ(t.RecordCount(), 3);
    ASSERT_TRUE(t.Locate(QStringLiteral("Klic"), 9));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Datum")).Value().toDate(), QDate(2024, 5, 5));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev")).AsString(), QStringLiteral("ručně"));
    // The cursor is closed before the statements below change and drop its table.
    t.Close();

    // A statement that returns no rows belongs to ExecSQL, not Open.
    q.SetSQL(QStringLiteral("UPDATE Prace SET Castka = 0"));
    EXPECT_THROW(q.Open(), EDatabaseError);

    q.SetSQL(QStringLiteral("DROP TABLE :OrbelaKS:Prace"));
    EXPECT_EQ(q.ExecSQL(), 0);
    EXPECT_FALSE(TableExists(*ks, QStringLiteral("Prace.DB")));
}

TEST_F(QueryTranslatorTest, FieldsReadingATablesColumnsTakeItsDisplayProperties)
{
    TTable t(*session);
    t.SetDatabase(ls.get());
    t.SetTableName(QStringLiteral("LPokl.DB"));
    t.Open();
    // Three of the five fields get settings of their own: Klic a label, Castka a label, a format
    // and an alignment, DoklRada its visibility.
    t.FieldByName(QStringLiteral("Klic")).SetDisplayLabel(QStringLiteral("Číslo dokladu"));
    t.FieldByName(QStringLiteral("Castka")).SetDisplayLabel(QStringLiteral("Částka"));
    t.FieldByName(QStringLiteral("Castka")).DisplayFormat = QStringLiteral("#,##0.00");
    t.FieldByName(QStringLiteral("Castka")).Alignment = Qt::AlignRight;
    t.FieldByName(QStringLiteral("DoklRada")).Visible = false;

    for (bool report : {false, true}) {
        SCOPED_TRACE(report ? "report SQL" : "program SQL");
        TQuery q(*session);
        q.SetReportSql(report);
        q.SetSQL(QStringLiteral("SELECT p.Klic, p.DoklRada AS Rada, p.Castka, p.Castka * 2 AS Dvakrat, z.Klic AS ZKlic "
                                "FROM LPokl p LEFT OUTER JOIN :OrbelaKS:Lpz z ON z.Klic = p.Klic"));
        q.Open();
        // The result counts the query columns that read a field of t: Klic, Rada and Castka.
        // Dvakrat is computed, and ZKlic comes from Lpz.
        EXPECT_EQ(q.CopyDisplayFrom(t), 3);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Klic")).DisplayLabel(), QStringLiteral("Číslo dokladu"));
        EXPECT_FALSE(q.FieldByName(QStringLiteral("Rada")).Visible) << "a renamed column still reads the table's field";
        // an expression and another table's column of the same name keep their own
        EXPECT_EQ(q.FieldByName(QStringLiteral("Dvakrat")).DisplayLabel(), QStringLiteral("Dvakrat"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("ZKlic")).DisplayLabel(), QStringLiteral("ZKlic"));
        // kept over Close and Open
        q.Close();
        // The copied settings must outlast a new Open without a second CopyDisplayFrom.
        q.Open();
        const TField& castka = q.FieldByName(QStringLiteral("Castka"));
        EXPECT_EQ(castka.DisplayLabel(), QStringLiteral("Částka"));
        EXPECT_EQ(castka.Alignment, Qt::AlignRight);
        EXPECT_EQ(castka.DisplayFormat, QStringLiteral("#,##0.00"));
    }
}

} // namespace
