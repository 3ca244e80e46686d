// The SQL translator and the read-only guard of report SQL on a fixture of two
// attached folder files.

#include "CzSqlite.h"

#include "platform/db/sql/ReadOnlyQuery.h"
#include "platform/db/sql/SqliteCatalog.h"
#include "platform/db/sql/SqlTranslator.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <chrono>
#include <thread>

using namespace orbela::db;
using namespace orbela::db::sql;
using orbela::test::TTestDb;

namespace {

// Works on one SQLite connection with two attached files, LPokl and LDoklady in ls and Lpz in ks.
// Translate only rewrites the text, Report also runs it under the read-only guard, and db->exec
// goes around both, which lets a test check the tables independently.
class SqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<TTestDb>(tmp.file("main.sqlite"));
        // Both paths are filled in by one arg call, so a percent sign in the first path can't be
        // taken for the second placeholder.
        db->exec(QStringLiteral("ATTACH '%1' AS ls; ATTACH '%2' AS ks")
                     .arg(tmp.file("l.sqlite"), tmp.file("k.sqlite")));
        // Dates are stored as ISO text, whose alphabetical order is the order of time. A literal
        // such as '1.4.2024' therefore has to become '2024-04-01' before SQLite compares it. The
        // collation CZ is not one of SQLite's own and must be known to the connection. Many
        // expected results below are counted from these rows, so a changed row changes them too.
        db->exec(R"(CREATE TABLE ls.LPokl(_rid INTEGER PRIMARY KEY AUTOINCREMENT,
            DoklRada VARCHAR(5) COLLATE CZ NOT NULL DEFAULT '', DoklCislo INTEGER, Datum DATE_TEXT,
            Zmena TIMESTAMP_TEXT, SmerPlatby VARCHAR(1) COLLATE CZ NOT NULL DEFAULT '',
            CastkaVlastni REAL, Klic INTEGER);
            CREATE TABLE ls.LDoklady(_rid INTEGER PRIMARY KEY AUTOINCREMENT,
            Rada VARCHAR(5) COLLATE CZ NOT NULL DEFAULT '', Nazev VARCHAR(30) COLLATE CZ NOT NULL DEFAULT '');
            CREATE TABLE ks.Lpz(_rid INTEGER PRIMARY KEY AUTOINCREMENT, Klic INTEGER, Celkem REAL, Datum DATE_TEXT);
            INSERT INTO ls.LPokl(DoklRada,DoklCislo,Datum,Zmena,SmerPlatby,CastkaVlastni,Klic) VALUES
              ('P',1,'2024-03-15','2024-03-15 10:00:00.000','P',100,1),
              ('P',2,'2024-04-01','2024-04-01 00:00:00.000','V',40,2),
              ('P',3,'2024-04-20','2024-04-20 23:59:59.999','P',60,3),
              ('B',1,'2024-04-05','2024-04-05 08:00:00.000','P',10,4);
            INSERT INTO ls.LDoklady(Rada,Nazev) VALUES ('P','Pokladna'),('X','Nepoužitá');
            INSERT INTO ks.Lpz(Klic,Celkem,Datum) VALUES (1,5,'2024-01-01'),(3,7,'2024-02-01'),(9,1,'2024-03-01');)");
        // One alias is given in capitals and the other in small letters, so a lookup that minds
        // case would fail in the tests. The last list names the schemas in which a table without
        // an alias is looked for; Lpz is found that way in ks.
        catalog = std::make_unique<TSqliteCatalog>(
            db->handle(),
            QHash<QString, QString>{{QStringLiteral("ORBELALS"), QStringLiteral("ls")},
                                    {QStringLiteral("orbelaks"), QStringLiteral("ks")}},
            QStringList{QStringLiteral("ls"), QStringLiteral("ks")});
    }

    QString Translate(const QString& text) { return TranslateSql(text, *catalog).Sql; }

    TQueryAnswer Report(const QString& text, const QVariantMap& params = {})
    {
        return RunReportSql(db->handle(), text, *catalog, params);
    }

    // The folder is declared first and so destroyed last, after the connection has let go of its
    // files.
    orbela::test::TempDir tmp;
    std::unique_ptr<TTestDb> db;
    std::unique_ptr<TSqliteCatalog> catalog;
};

// One row of a test table: the statement and the flattened answer it must give.
struct TShape {
    const char* sql;
    const char* columns;   // result column names joined by '|'
    const char* rows;      // rows joined by ';', values by ','
};

// Values aren't escaped, so expected texts only work for data without commas and semicolons. No
// rows give an empty string, while a null value gives NULL.
QString Flatten(const TQueryAnswer& a)
{
    QStringList rows;
    for (const auto& r : a.Rows) {
        QStringList vals;
        for (const QVariant& v : r)
            vals << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        rows << vals.join(u',');
    }
    return rows.join(u';');
}

TEST_F(SqlTest, ProgramAndReportShapesTranslateAndRun)
{
    // Each group isolates one rule. The sum 170 is 100 + 60 + 10, the rows with SmerPlatby P.
    // Zmena = '15.3.2024 10:00' matches only if the literal grows to the stored '2024-03-15
    // 10:00:00.000'. In "B AND 1 OR 2 OR 3" the AND binds first and record 1 has DoklRada P, so
    // 2;3 remain; regrouping the OR terms ahead of the AND would give nothing. In "1 OR 2 OR 4 AND
    // P" record 4 drops out for the same reason.
    const TShape shapes[] = {
        // table names: quoted with extension, bare, alias-qualified, any case
        {"SELECT MAX(Klic) FROM LPOKL", "MAX OF Klic", "4"},
        {"select max(Klic) from \"lpokl.db\"", "MAX OF Klic", "4"},
        {"SELECT SUM(p.CastkaVlastni) FROM \"LPokl.DB\" p WHERE p.'SmerPlatby'='P'", "SUM OF CastkaVlastni", "170"},
        {"SELECT COUNT(*), MIN(DoklCislo) AS Prvni FROM :ORBELALS:LPokl", "COUNT OF *|Prvni", "4,1"},
        {"SELECT SUM(Celkem) FROM :orbelaks:\"Lpz.DB\"", "SUM OF Celkem", "13"},
        {"SELECT SUM(Celkem * 2) FROM Lpz", "SUM OF Celkem * 2", "26"},
        // d.m.yyyy literals against date and timestamp columns, either side, BETWEEN, IN
        {"SELECT DoklCislo FROM :ORBELALS:\"LPokl.DB\" a WHERE (a.'Datum'>='1.4.2024')and(a.'Datum'<='30.4.2024') "
         "AND a.DoklRada='P' ORDER BY DoklCislo",
         "DoklCislo", "2;3"},
        {"SELECT Klic FROM LPOKL WHERE '5.4.2024' <= Datum ORDER BY Klic", "Klic", "3;4"},
        {"SELECT Klic FROM LPOKL WHERE Zmena >= '1.4.2024' AND Zmena < '20.4.2024' ORDER BY Klic", "Klic", "2;4"},
        {"SELECT Klic FROM LPOKL WHERE Zmena = '15.3.2024 10:00' ORDER BY Klic", "Klic", "1"},
        {"SELECT Klic FROM LPOKL WHERE Datum BETWEEN '1.4.2024' AND '5.4.2024' ORDER BY Klic", "Klic", "2;4"},
        {"SELECT Klic FROM LPOKL WHERE Datum IN ('15.3.2024', '20.4.2024') ORDER BY Klic", "Klic", "1;3"},
        {"SELECT Klic FROM LPOKL WHERE Datum < CAST('1.4.2024' AS DATE)", "Klic", "1"},
        // a literal that is no date comparison stays as it is
        {"SELECT COUNT(*) AS n FROM LPOKL WHERE DoklRada = '1.4.2024'", "n", "0"},
        {"SELECT 'FROM LPOKL' AS t FROM LPOKL WHERE Klic=1", "t", "FROM LPOKL"},
        // joins, also across folder files
        {"SELECT p.Klic, d.Nazev FROM LPOKL p LEFT OUTER JOIN LDoklady d ON p.DoklRada = d.Rada ORDER BY p.Klic",
         "Klic|Nazev", "1,Pokladna;2,Pokladna;3,Pokladna;4,NULL"},
        {"SELECT d.Rada, p.Klic FROM LPOKL p RIGHT OUTER JOIN LDoklady d ON p.DoklRada = d.Rada "
         "WHERE p.Klic IS NULL",
         "Rada|Klic", "X,NULL"},
        {"SELECT COUNT(*) FROM :ORBELALS:LPokl p, :ORBELAKS:Lpz z WHERE p.Klic = z.Klic", "COUNT OF *", "2"},
        {"SELECT \"LPokl.DB\".DoklCislo FROM \"LPokl.DB\" WHERE \"LPokl.DB\".Klic=3", "DoklCislo", "3"},
        {"SELECT COUNT(*) FROM ls.LPokl p, LDoklady d WHERE p.DoklRada = d.Rada", "COUNT OF *", "3"},
        // carry-over rows: UNION ALL with the ORDER BY of the union
        {"SELECT p.DoklRada, p.SmerPlatby, SUM(p.CastkaVlastni) AS Castka FROM LPOKL p "
         "WHERE p.Datum < '1.4.2024' GROUP BY p.DoklRada, p.SmerPlatby "
         "UNION ALL SELECT p.DoklRada, p.SmerPlatby, p.CastkaVlastni FROM LPOKL p WHERE p.Datum >= '1.4.2024' "
         "ORDER BY p.DoklRada, p.SmerPlatby, Castka",
         "DoklRada|SmerPlatby|Castka", "B,P,10;P,P,60;P,P,100;P,V,40"},
        {"SELECT Datum, SUM(CastkaVlastni) FROM :ORBELALS:LPokl WHERE SmerPlatby='P' GROUP BY Datum ORDER BY Datum",
         "Datum|SUM OF CastkaVlastni", "2024-03-15,100;2024-04-05,10;2024-04-20,60"},
        // common table expressions are not tables
        {"WITH x AS (SELECT Klic FROM LPOKL WHERE Klic > 2) SELECT COUNT(*) FROM x", "COUNT OF *", "2"},
        {"SELECT COUNT(*) FROM LPOKL WHERE Klic IN (SELECT Klic FROM Lpz)", "COUNT OF *", "2"},
        // a subquery after CASE, WHEN, THEN or ELSE reads its table, as one anywhere else does
        {"SELECT Klic, CASE WHEN Klic > 2 THEN (SELECT MAX(Celkem) FROM \"Lpz.DB\") ELSE (SELECT MIN(Celkem) FROM :ORBELAKS:Lpz) END "
         "AS c FROM LPOKL WHERE Klic IN (1, 3) ORDER BY Klic",
         "Klic|c", "1,1;3,7"},
        {"SELECT Klic, CASE (SELECT COUNT(*) FROM \"Lpz.DB\" z WHERE z.Klic = p.Klic) WHEN 1 THEN 'ano' ELSE 'ne' END AS c "
         "FROM LPOKL p WHERE Klic IN (1, 2) ORDER BY Klic",
         "Klic|c", "1,ano;2,ne"},
        {"SELECT Klic, CASE WHEN (SELECT COUNT(*) FROM :orbelaks:\"Lpz.DB\" z WHERE z.Klic = p.Klic) > 0 THEN 1 ELSE 0 END AS c "
         "FROM LPOKL p WHERE Klic IN (1, 2) ORDER BY Klic",
         "Klic|c", "1,1;2,0"},
        // or-chains keep their meaning next to AND and NOT
        {"SELECT Klic FROM LPOKL a WHERE (a.'Klic'=1)or\r\n(a.'Klic'=3)or\r\n(a.'Klic'=4) ORDER BY Klic", "Klic", "1;3;4"},
        {"SELECT Klic FROM LPOKL a WHERE a.DoklRada='B' AND (a.Klic=1) OR (a.Klic=2) OR (a.Klic=3) ORDER BY Klic",
         "Klic", "2;3"},
        {"SELECT Klic FROM LPOKL a WHERE (a.Klic=1) OR (a.Klic=2) OR (a.Klic=4) AND a.DoklRada='P' ORDER BY Klic",
         "Klic", "1;2"},
        {"SELECT Klic FROM LPOKL WHERE NOT (Klic=1) OR (Klic=2) OR (Klic=3) ORDER BY Klic", "Klic", "2;3;4"},
        {"SELECT Klic FROM LPOKL a WHERE ((a.'DoklRada'='P')and(a.'DoklCislo'=3))or((a.'DoklRada'='B')and(a.'DoklCislo'=1)) "
         "ORDER BY Klic", "Klic", "3;4"},
        {"SELECT Klic FROM LPOKL WHERE (Datum='1.4.2024') OR (Datum='20.4.2024') ORDER BY Klic", "Klic", "2;3"},
    };
    // A statement that throws is recorded as a failure and the loop goes on, so one run shows all
    // the shapes that broke.
    for (const TShape& s : shapes) {
        SCOPED_TRACE(s.sql);
        try {
            const TQueryAnswer a = Report(QString::fromUtf8(s.sql));
            EXPECT_EQ(a.Columns.join(u'|'), QString::fromUtf8(s.columns));
            EXPECT_EQ(Flatten(a), QString::fromUtf8(s.rows));
        } catch (const ESqlError& e) {
            // The translated text is printed along with the error, because SQLite's message refers
            // to that text and not to the one in the table.
            ADD_FAILURE() << e.what() << "\n" << Translate(QString::fromUtf8(s.sql)).toStdString();
        }
    }
}

TEST_F(SqlTest, MarkedRecordConditionsOfThousandsOfRecordsRun)
{
    // The SQL condition over marked records: one term per record joined by
    // "or" and a line break, far beyond SQLite's expression depth of 1,000.
    QStringList single, pairs;
    // Counts down so that the terms that match, Klic 4 to 1, stand at the very end of the chain.
    // If the tail were lost, the count would be 0 and not 4.
    for (int k = 5000; k >= 1; --k)
        single << QStringLiteral("(a.'Klic'=%1)").arg(k);
    // Terms 1 to 3 match the P records, that is Klic 1, 2 and 3; the others match nothing.
    for (int k = 1; k <= 3000; ++k)
        pairs << QStringLiteral("((a.'DoklRada'='P')and(a.'DoklCislo'=%1))").arg(k);
    // The last term has another DoklRada and a negative number, so the chain isn't uniform up to
    // its end. It matches no record.
    pairs << QStringLiteral("((a.'DoklRada'='B')and(a.'DoklCislo'=-1))");
    // There is no space around "or": it stands right after a closing bracket and is followed by a
    // line break.
    const QString sep = QStringLiteral("or\r\n");
    EXPECT_EQ(Flatten(Report(QStringLiteral("SELECT COUNT(*) FROM :ORBELALS:LPokl a WHERE ") + single.join(sep))),
              QStringLiteral("4"));
    // The chain sits in brackets next to an AND, which must apply to all of it. Klic 2 has
    // SmerPlatby V and drops out, leaving 1;3.
    EXPECT_EQ(Flatten(Report(QStringLiteral("SELECT Klic FROM :ORBELALS:LPokl a WHERE (") + pairs.join(sep)
                             + QStringLiteral(") AND a.SmerPlatby='P' ORDER BY Klic"))),
              QStringLiteral("1;3"));
}

TEST_F(SqlTest, ParametersPassThroughAndBindStoredForms)
{
    // A single colon marks a parameter, whereas an alias is closed by a second colon. The
    // translator must leave the first kind in the text for binding.
    const QString sql = QStringLiteral("SELECT Klic FROM LPOKL WHERE Datum >= :Od AND Datum <= :Do ORDER BY Klic");
    EXPECT_TRUE(Translate(sql).contains(QStringLiteral(":Od")));
    // The second name is given as "do" for :Do, so names are matched without regard to case. The
    // dates must be bound in the stored text form to compare with the column; 1.4. to 5.4. then
    // gives Klic 2 and 4.
    const TQueryAnswer a = Report(sql, {{QStringLiteral("Od"), QDate(2024, 4, 1)},
                                        {QStringLiteral("do"), QDate(2024, 4, 5)}});
    EXPECT_EQ(Flatten(a), QStringLiteral("2;4"));
    // SQLite itself treats an unbound parameter as NULL, which would give an empty report. A
    // missing value has to be an error instead.
    EXPECT_THROW(Report(sql, {{QStringLiteral("Od"), QDate(2024, 4, 1)}}), ESqlError);
}

TEST_F(SqlTest, CreateAndDropTableComeBackAsDefinitions)
{
    const TTranslatedSql c = TranslateSql(
        QStringLiteral("CREATE TABLE \"Prehled.DB\" (Datum DATE, \"Text\" CHAR(40) NOT NULL, Prijem NUMERIC(12,2), "
                       "Druh CHARACTER(5), Pocet INTEGER, Zmena TIMESTAMP, PRIMARY KEY (Datum, Druh))"),
        *catalog);
    EXPECT_EQ(c.Kind, TTranslatedSql::TKind::CreateTable);
    // The table doesn't exist yet, so the name comes back as written, extension included. In the
    // DROP below it is resolved to the existing table's own name.
    EXPECT_EQ(c.TableName, QStringLiteral("Prehled.DB"));
    EXPECT_TRUE(c.Alias.isEmpty());
    // The PRIMARY KEY clause is not a field and isn't counted. The ASSERT ends the test before the
    // indexes below could run past the end.
    ASSERT_EQ(c.Fields.size(), 6u);
    EXPECT_EQ(c.Fields[0].Type, TFieldType::ftDate);
    EXPECT_EQ(c.Fields[1].Name, QStringLiteral("Text"));
    EXPECT_EQ(c.Fields[1].Type, TFieldType::ftString);
    EXPECT_EQ(c.Fields[1].Size, 40);
    EXPECT_TRUE(c.Fields[1].Required);
    // NUMERIC becomes a float field; the 12 and 2 of the text are still handed over as precision
    // and scale.
    EXPECT_EQ(c.Fields[2].Type, TFieldType::ftFloat);
    EXPECT_EQ(c.Fields[2].Precision, 12);
    EXPECT_EQ(c.Fields[2].Scale, 2);
    EXPECT_EQ(c.Fields[3].Size, 5);
    EXPECT_EQ(c.Fields[4].Type, TFieldType::ftInteger);
    EXPECT_EQ(c.Fields[5].Type, TFieldType::ftDateTime);
    // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(c.PrimaryKey, (QStringList{QStringLiteral("Datum"), QStringLiteral("Druh")}));

    // Without an extension none is added, and the alias comes back as it was written.
    const TTranslatedSql w = TranslateSql(QStringLiteral("create table :ORBELAKS:Prace (A char(3))"), *catalog);
    EXPECT_EQ(w.Alias, QStringLiteral("ORBELAKS"));
    EXPECT_EQ(w.TableName, QStringLiteral("Prace"));

    const TTranslatedSql d = TranslateSql(QStringLiteral("DROP TABLE :ORBELAKS:\"LPZ.DB\""), *catalog);
    EXPECT_EQ(d.Kind, TTranslatedSql::TKind::DropTable);
    EXPECT_EQ(d.Alias, QStringLiteral("ORBELAKS"));
    // Alias is the name used in the text, Schema the attached file it stands for. "LPZ.DB" comes
    // back as Lpz, the way the table is really named.
    EXPECT_EQ(d.Schema, QStringLiteral("ks"));
    EXPECT_EQ(d.TableName, QStringLiteral("Lpz"));
    // Nothing was run.
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM ks.Lpz")).value(0).toInt(), 3);
}

TEST_F(SqlTest, ProgramStatementsKeepTheirKind)
{
    // A changing statement is translated like any other and left for the caller to run. Here it
    // goes to db->exec, because the report path would refuse it.
    const TTranslatedSql u = TranslateSql(
        QStringLiteral("UPDATE :ORBELALS:LPokl SET CastkaVlastni = 0 WHERE Datum < '1.4.2024'"), *catalog);
    EXPECT_EQ(u.Kind, TTranslatedSql::TKind::Statement);
    db->exec(u.Sql);
    // Only Klic 1 is dated before 1.4.2024. The 1LL matters since SQLite integers arrive as 64-bit
    // values.
    EXPECT_EQ(db->column(QStringLiteral("SELECT Klic FROM ls.LPokl WHERE CastkaVlastni = 0")), (QVariantList{1LL}));
    // The target lies in ks and the source in ls, and neither name says so; both have to be found
    // through the catalog.
    const TTranslatedSql i = TranslateSql(
        QStringLiteral("INSERT INTO \"Lpz.DB\" (Klic, Datum) SELECT Klic, Datum FROM LPOKL WHERE Klic = 4"), *catalog);
    EXPECT_EQ(i.Kind, TTranslatedSql::TKind::Statement);
    db->exec(i.Sql);
    EXPECT_EQ(db->column(QStringLiteral("SELECT Datum FROM ks.Lpz WHERE Klic=4")),
              (QVariantList{QStringLiteral("2024-04-05")}));
    // Dates written d.m.yyyy are stored in the stored form, never as written.
    db->exec(TranslateSql(QStringLiteral("INSERT INTO :ORBELAKS:Lpz (Klic, Datum, Celkem) VALUES "
                                         "(5, '6.4.2024', 1), (6, '7.4.2024', length('8.4.2024'))"),
                          *catalog)
                 .Sql);
    db->exec(TranslateSql(QStringLiteral("UPDATE Lpz SET Datum = '9.4.2024' WHERE Klic = 6"), *catalog).Sql);
    // A literal is converted where it goes into a date column, but not inside a function call:
    // length('8.4.2024') stays 8, while the converted '2024-04-08' would give 10. The ".0" comes
    // from the REAL column Celkem. Record 6 shows the date of the later UPDATE.
    EXPECT_EQ(db->column(QStringLiteral("SELECT Datum || '/' || Celkem FROM ks.Lpz WHERE Klic IN (5,6) ORDER BY Klic")),
              (QVariantList{QStringLiteral("2024-04-06/1.0"), QStringLiteral("2024-04-09/8.0")}));
}

TEST_F(SqlTest, BadProgramSqlIsAClearError)
{
    // In order: an unknown table, an unknown alias, a day that doesn't exist, an unclosed quote,
    // an unknown field type, a definition without fields and an empty text.
    const char* bad[] = {
        "SELECT * FROM Neexistuje",
        "SELECT * FROM :NEZNAMY:LPokl",
        "SELECT * FROM LPOKL WHERE Datum = '31.2.2024'",
        "SELECT * FROM LPOKL WHERE DoklRada = 'P",
        "CREATE TABLE X (A BITMAP)",
        "CREATE TABLE X",
        "",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        try {
            // The result is dropped because only the error counts. It must come from the
            // translation itself, as nothing is run here.
            TranslateSql(QString::fromUtf8(sql), *catalog);
            ADD_FAILURE() << "accepted";
        } catch (const ESqlError& e) {
            // The common beginning tells the user that the SQL is wrong, whatever the detail after
            // it.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Chyba v SQL"))) << e.what();
        }
    }
}

TEST_F(SqlTest, ReportSqlThatWouldChangeAnythingIsRefused)
{
    // Through the translator (report definitions) and straight to SQLite.
    const char* reportTexts[] = {
        "WITH x AS (SELECT 1) DELETE FROM LPOKL",
        "SELECT 1; DROP TABLE LPOKL",
        "SELECT 1 FROM LPOKL; DELETE FROM LPOKL",
        "ATTACH 'evil.sqlite' AS evil",
        "PRAGMA writable_schema=ON",
        "DELETE FROM LPOKL",
        "INSERT INTO LPOKL(Klic) VALUES (99)",
        "UPDATE LPOKL SET Klic = 0",
        "CREATE TABLE Zlo (A CHAR(1))",
        "DROP TABLE LPOKL",
        "BEGIN",
        "SELECT load_extension('evil')",
        "SELECT randomblob(1000000000)",
        "VACUUM INTO 'copy.sqlite'",
    };
    // These texts name the schema ls directly, since no translator stands in front to resolve
    // aliases. The guard has to refuse them by itself.
    const char* sqliteTexts[] = {
        "WITH x AS (SELECT 1) DELETE FROM ls.LPokl",
        "SELECT 1; DROP TABLE ls.LPokl",
        "SELECT 1 /* c */ ; DROP TABLE ls.LPokl",
        "ATTACH 'evil.sqlite' AS evil",
        "PRAGMA writable_schema=ON",
        "PRAGMA ls.journal_mode=OFF",
        "INSERT INTO ls.LPokl(Klic) SELECT 99",
        "CREATE TEMP TABLE z AS SELECT 1",
        "CREATE TEMP VIEW v AS SELECT 1",
        "SAVEPOINT s",
        "SELECT sqlite_compileoption_get(0)",
        "VACUUM INTO 'copy.sqlite'",
        "REINDEX",
        "ANALYZE",
    };
    for (const char* text : reportTexts) {
        SCOPED_TRACE(text);
        try {
            Report(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const ESqlError& e) {
            // Either layer may be the one to refuse: the translator with "Chyba v SQL" or the
            // guard with its read-only message.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("jen číst")) || e.Message().startsWith(QStringLiteral("Chyba v SQL")))
                << e.what();
        }
    }
    for (const char* text : sqliteTexts) {
        SCOPED_TRACE(text);
        try {
            // Bypasses the translator, so only the guard's own message is accepted.
            RunReadOnlyQuery(db->handle(), QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const ESqlError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("SQL sestavy bylo odmítnuto"))) << e.what();
        }
    }
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM ls.LPokl")).value(0).toInt(), 4);
    EXPECT_EQ(db->column(QStringLiteral("PRAGMA writable_schema")).value(0).toInt(), 0);
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM pragma_database_list")).value(0).toInt(), 3);
    // The name in the VACUUM texts is relative, so a copy would appear in the working directory
    // and not in the test's folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("copy.sqlite")));
    // The guard leaves the connection as it was: ordinary writes work again.
    db->exec(QStringLiteral("INSERT INTO ls.LDoklady(Rada,Nazev) VALUES ('Z','Zkouška')"));
    // Two rows from the set-up and the one just inserted.
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM ls.LDoklady")).value(0).toInt(), 3);
    // A trailing comment or semicolon is not a second statement.
    EXPECT_EQ(Flatten(RunReadOnlyQuery(db->handle(), QStringLiteral("SELECT count(*) FROM ls.LPokl; -- konec\n"))),
              QStringLiteral("4"));
}

TEST_F(SqlTest, ReportQueriesStopOnCancelAndTimeLimit)
{
    // The recursion has no end condition and count needs all rows, so it never returns by itself.
    // Each step is tiny, which leaves plenty of points at which it can be interrupted.
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c) SELECT count(*) FROM c");
    TReadOnlyOptions limited;
    limited.TimeLimitMs = 200;
    try {
        RunReadOnlyQuery(db->handle(), endless, {}, limited);
        ADD_FAILURE() << "ran forever";
    } catch (const ESqlError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("přerušen"))) << e.what();
    }
    // Atomic because one thread sets it while the query on the other keeps reading it. It must
    // outlive the query, which gets only its address.
    std::atomic<bool> cancel{false};
    TReadOnlyOptions cancellable;
    // Zero has to mean no time limit, so that the flag is the only thing that can stop this query.
    cancellable.TimeLimitMs = 0;
    cancellable.Cancel = &cancel;
    // The delay lets the query get going first, so the cancel arrives in the middle of the run.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    // Catching the error here also makes sure that join is reached. Destroying a thread that is
    // still joinable would end the whole program.
    try {
        RunReadOnlyQuery(db->handle(), endless, {}, cancellable);
        ADD_FAILURE() << "ran forever";
    } catch (const ESqlError& e) {
        // The exact text is compared, because a cancel must not be reported as an exceeded time
        // limit.
        EXPECT_EQ(e.Message(), QStringLiteral("Příprava sestavy byla přerušena."));
    }
    stopper.join();

    // A value may not grow without bound; the connection's limit is restored.
    EXPECT_THROW(RunReadOnlyQuery(db->handle(), QStringLiteral("WITH RECURSIVE c(s) AS (SELECT 'x' UNION ALL "
                                                               "SELECT s||s FROM c LIMIT 30) SELECT max(length(s)) FROM c")),
                 ESqlError);
    // A limit of -1 changes nothing and returns the current value. The query above doubles a
    // string up to 2^29, about 537 million characters, which is below this 1,000,000,000, so the
    // connection's own limit wouldn't have refused it.
    EXPECT_EQ(sqlite3_limit(db->handle(), SQLITE_LIMIT_LENGTH, -1), 1000000000);
}

// One function call on megabytes of text cannot be interrupted by the progress
// handler: the text functions of report SQL must each stay within the limit.
TEST_F(SqlTest, OneFunctionCallOnMegabytesOfTextStopsWithinTheTimeLimit)
{
    // A is four million letters a, B two million letters a and then a b. B almost matches at every
    // position of A and fails only on its last letter, so a plain search would need around
    // 2,000,000 times 2,000,000 comparisons.
    db->exec(QStringLiteral("CREATE TABLE ks.Texty(A TEXT, B TEXT); "
                            "INSERT INTO ks.Texty VALUES(printf('%.*c', 4000000, 'a'), printf('%.*c', 2000000, 'a') || 'b')"));
    TReadOnlyOptions limited;
    limited.TimeLimitMs = 1000;
    // The answers also check meaning: positions count characters and not bytes, so 'ou' in
    // 'žluťoučký' is at 5, and trim(A, B) takes B as a set of letters and leaves nothing. The LIKE
    // and GLOB cases with 900 letters a before the b may not finish: about four million starting
    // points times 900 comparisons.
    const struct {
        const char* sql;
        const char* answer; // nullptr: stopped at the time limit
    } cases[] = {
        {"SELECT instr(A, B), instr(B, 'b'), instr('žluťoučký', 'ou') FROM ks.Texty", "0,2000001,5"},
        {"SELECT length(replace(A, B, 'x')), replace('abcabc', 'bc', 'Ř') FROM ks.Texty", "4000000,aŘaŘ"},
        {"SELECT length(trim(A, B)), ltrim('xxžxy', 'x'), rtrim('xyžyy', 'y'), trim('ééaé', 'é') FROM ks.Texty",
         "0,žxy,xyž,a"},
        {"SELECT A LIKE ('%' || substr(B, 1, 900) || 'b%') FROM ks.Texty", nullptr},
        {"SELECT A GLOB ('*' || substr(B, 1, 900) || 'b*') FROM ks.Texty", nullptr},
        {"SELECT 'Abc' LIKE 'a%', 'a_c' LIKE 'a!_c' ESCAPE '!', 'abc' LIKE 'a!_c' ESCAPE '!', 'Abc' GLOB 'a*', "
         "B LIKE '%b' FROM ks.Texty", "1,1,0,0,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The steady clock isn't moved by changes of the system time.
        const auto start = std::chrono::steady_clock::now();
        try {
            const QString got = Flatten(RunReadOnlyQuery(db->handle(), QString::fromUtf8(c.sql), {}, limited));
            // Checked both ways: a case with no answer must not finish, and below, a case with an
            // answer must not be stopped.
            EXPECT_NE(c.answer, nullptr) << "ran to the end: " << got.toStdString();
            if (c.answer) {
                EXPECT_EQ(got, QString::fromUtf8(c.answer));
            }
        } catch (const ESqlError& e) {
            EXPECT_EQ(c.answer, nullptr) << e.what();
            // The limit of 1000 ms appears in the message as whole seconds.
            EXPECT_EQ(e.Message(), QStringLiteral("Dotaz sestavy trval déle než 1 s a byl přerušen."));
        }
        // A bound on a runaway (minutes before), not a measure of speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    // The built-in functions and limits are back for the program's own SQL.
    EXPECT_EQ(db->column(QStringLiteral("SELECT instr('abc', 'c') || replace('aa', 'a', 'b') || ('ABC' LIKE 'a%')")).value(0),
              QVariant(QStringLiteral("3bb1")));
    // 50000 is SQLite's default for the length of a LIKE pattern, so whatever the report run set
    // has been undone.
    EXPECT_EQ(sqlite3_limit(db->handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1), 50000);
}

// printf and format of report SQL refuse a width or precision beyond the length
// limit before they format, and otherwise give what SQLite's own give.
TEST_F(SqlTest, PrintfOfReportSqlIsBoundedAndGivesTheBuiltInsResults)
{
    // SQL functions are registered per connection, so this one still has SQLite's own printf. It
    // supplies the expected values, which therefore need not be written down and follow the linked
    // SQLite library.
    TTestDb builtIn(tmp.file("plain.sqlite"));   // a connection that never ran report SQL
    // Covers widths and precisions given in the text and as arguments, negative widths, too few
    // arguments, a null or empty format, unknown conversions and letters of several bytes. The
    // last entry joins two lengths, so it reads "10001000".
    const char* formats[] = {
        "printf('%d|%5.2f|%-6s|%06.1f|%x|%X|%o|%+d|% d', 42, 3.14159, 'ab', -2.5, 255, 255, 8, 7, 7)",
        "printf('%c|%.3c|%5c|%-3c|', 'žluť', 'x', 'y', 'z')",
        "printf('%q|%Q|%Q|%w|%%|%5%|%s', 'it''s', NULL, 'a', 'a\"b', NULL)",
        "printf('%*d|%-*d|%.*s|%*.*f', 5, 42, -4, 7, 2, 'abcdef', 8, 3, 2.5)",
        "format('%s and %s, %d', 'a')",
        "printf('%lld %llu %i', 9007199254740993, 5, '12abc')",
        "printf('%e|%E|%g|%G|%!.3g|%#x|%.0f', 12345.678, 0.5, 1e20, 1e-7, 1.5, 255, 2.5)",
        "printf('%,d|%z|%n|%r|%5r|abc%', 1234567, 'dyn', 3, 22)",
        "printf('%5.2s|%.20s|%.0s|', 'abcdef', 'ab', 'xyz')",
        "printf('%T and the rest', 1)",
        "printf('')",
        "printf(NULL)",
        "length(printf('%.*c', 1000, 'x')) || length(printf('%1000s', ''))",
    };
    for (const char* f : formats) {
        SCOPED_TRACE(f);
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(f);
        const QVariantList expected = builtIn.column(sql);
        // Each expression gives one row; without it the index below would run past the end of the
        // list.
        ASSERT_EQ(expected.size(), 1);
        // The reference is turned into text in the same way as Flatten does it, so a null compares
        // equal on both sides.
        EXPECT_EQ(Flatten(RunReadOnlyQuery(db->handle(), sql)),
                  expected[0].isNull() ? QStringLiteral("NULL") : expected[0].toString());
    }

    TReadOnlyOptions limited;
    limited.TimeLimitMs = 1000;
    // Three sizes of 2,000,000,000 exceed the connection's length limit of 1,000,000,000, and the
    // last precision doesn't even fit into 32 bits. They come as an argument and in the format
    // text, because the two are read in different ways.
    for (const char* sql : {"SELECT printf('%.*c', 2000000000, 'x')", "SELECT format('%2000000000d', 1)",
                            "SELECT printf('%*s', 2000000000, 'x')", "SELECT printf('%.9999999999f', 1.5)"}) {
        SCOPED_TRACE(sql);
        const auto start = std::chrono::steady_clock::now();
        // Only the type of error is checked. That the size was refused before any formatting shows
        // in the elapsed time measured next.
        EXPECT_THROW(RunReadOnlyQuery(db->handle(), QString::fromUtf8(sql), {}, limited), ESqlError);
        // A bound on a runaway (seconds before), not a measure of speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

} // namespace

namespace {

// Every cut of real statements (as an editor might leave a definition) either
// translates or gives a clear error; nothing crashes or hangs.
TEST_F(SqlTest, CutStatementsNeverCrashTheTranslator)
{
    // Together the texts pass through the main branches of the parser: aliases, joins, date
    // literals, common table expressions, or-chains, both table definitions and an UPDATE. Some
    // whole texts name columns that don't exist, which is fine because nothing is run.
    const QString texts[] = {
        QStringLiteral("SELECT p.DoklRada, SUM(p.CastkaVlastni) FROM :ORBELALS:\"LPokl.DB\" p LEFT OUTER JOIN LDoklady d "
                       "ON p.DoklRada = d.Rada WHERE (p.'Datum' BETWEEN '1.4.2024' AND '30.4.2024') AND p.Datum IN "
                       "('1.4.2024') AND Datum < CAST('1.5.2024' AS DATE) GROUP BY p.DoklRada UNION ALL SELECT "
                       "DoklRada, 0 FROM LPOKL ORDER BY p.DoklRada"),
        QStringLiteral("WITH RECURSIVE x(a) AS (SELECT 1), y AS (SELECT MAX(Klic) FROM LPOKL) SELECT * FROM x, y "
                       "WHERE ((a.'K'=1)and(a.'L'='x'))or((a.'K'=2)and(a.'L'='y'))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS :ORBELAKS:\"P.DB\" (A CHAR(3) NOT NULL, B NUMERIC(12,2), "
                       "PRIMARY KEY (A))"),
        QStringLiteral("DROP TABLE IF EXISTS :ORBELAKS:\"Lpz.DB\""),
        QStringLiteral("UPDATE OR REPLACE LPOKL SET Klic = -1 WHERE (Klic=1) OR (Klic=-2)"),
    };
    for (const QString& text : texts) {
        // Runs from the empty text up to and including the whole one, so a cut falls inside every
        // quote, bracket, alias and number.
        for (int n = 0; n <= text.size(); ++n) {
            try {
                // Both outcomes are accepted, a result or an ESqlError. Any other exception type
                // leaves the loop and fails the test.
                TranslateSql(text.left(n), *catalog);
            } catch (const ESqlError&) {
            }
        }
    }
    // Reaching this point is the whole result, since the loop itself expects nothing.
    SUCCEED();
}

} // namespace
