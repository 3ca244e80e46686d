// Program and report SQL on a real session: aliases are the session's database
// names, CREATE/DROP TABLE go through the layer.

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/db/sql/AnswerTable.h"
#include "platform/db/sql/ReadOnlyQuery.h"
#include "platform/db/sql/SessionCatalog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>

using namespace orbela::db;
using namespace orbela::db::sql;

namespace {

// Each test starts from one session with two databases in separate folders: LPokl with three
// records in OrbelaLS, Lpz with two in OrbelaKS. The tables are filled through TTable and read
// back through SQL, so both paths must agree on names and stored forms.
class SessionSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are made first because each database is then opened on its own.
        QDir(tmp.path()).mkpath(QStringLiteral("LDATA/S"));
        QDir(tmp.path()).mkpath(QStringLiteral("KDATA/S"));
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        // The names given here are the aliases that SQL writes between colons. The tests write
        // them in other case too, as in :ORBELALS:.
        ls = std::make_unique<TDatabase>(*session, QStringLiteral("OrbelaLS"), tmp.file("LDATA/S"));
        ks = std::make_unique<TDatabase>(*session, QStringLiteral("OrbelaKS"), tmp.file("KDATA/S"));
        TTableDef p;
        p.TableName = QStringLiteral("LPokl.DB");
        p.FieldDefs.Add(QStringLiteral("Klic"), TFieldType::ftInteger, 0, true);
        p.FieldDefs.Add(QStringLiteral("DoklRada"), TFieldType::ftString, 5);
        p.FieldDefs.Add(QStringLiteral("Datum"), TFieldType::ftDate);
        p.FieldDefs.Add(QStringLiteral("Castka"), TFieldType::ftFloat);
        // The primary index has no name of its own; it is known by ixPrimary.
        p.IndexDefs.Add(QString(), QStringLiteral("Klic"), ixPrimary);
        CreateTable(*ls, p);
        TTableDef z;
        z.TableName = QStringLiteral("Lpz.DB");
        z.FieldDefs.Add(QStringLiteral("Klic"), TFieldType::ftInteger, 0, true);
        z.FieldDefs.Add(QStringLiteral("Celkem"), TFieldType::ftFloat);
        z.IndexDefs.Add(QString(), QStringLiteral("Klic"), ixPrimary);
        CreateTable(*ks, z);
        TTable t(*session);
        t.SetDatabase(ls.get());
        t.SetTableName(QStringLiteral("LPokl.DB"));
        t.Open();
        const struct { int klic; const char* rada; QDate datum; double castka; } rows[] = {
            {1, "P", QDate(2024, 3, 15), 100}, {2, "P", QDate(2024, 4, 1), 40}, {3, "B", QDate(2024, 4, 20), 60}};
        for (const auto& r : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("Klic")).SetAsInteger(r.klic);
            t.FieldByName(QStringLiteral("DoklRada")).SetAsString(QString::fromUtf8(r.rada));
            t.FieldByName(QStringLiteral("Datum")).SetAsDateTime(QDateTime(r.datum, QTime(0, 0)));
            t.FieldByName(QStringLiteral("Castka")).SetAsFloat(r.castka);
            t.Post();
        }
        t.Close();
        TTable k(*session);
        k.SetDatabase(ks.get());
        k.SetTableName(QStringLiteral("Lpz.DB"));
        k.Open();
        // Klic 2 is left out on purpose, so that an outer join from LPokl has a record without a
        // partner. Celkem becomes 10 and 30.
        for (int i : {1, 3}) {
            k.Append();
            k.FieldByName(QStringLiteral("Klic")).SetAsInteger(i);
            k.FieldByName(QStringLiteral("Celkem")).SetAsFloat(i * 10);
            k.Post();
        }
        k.Close();
        // LS is passed as the session's own database, yet the catalog also finds a bare name that
        // exists only in KS, as the COUNT over Lpz shows.
        catalog = std::make_unique<TSessionCatalog>(*session, ls.get());
    }

    // Runs the text as report SQL and flattens the answer to "columns=rows", for example
    // "Klic|Celkem=1,10;2,NULL;3,30". A null prints as NULL, so it can't be taken for an empty
    // string, and an answer without records ends at the equals sign.
    QString Answer(const QString& sql, const QVariantMap& params = {})
    {
        const TQueryAnswer a = RunReportSql(session->Handle(), sql, *catalog, params);
        QStringList rows;
        for (const auto& r : a.Rows) {
            QStringList vals;
            for (const QVariant& v : r)
                vals << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            rows << vals.join(u',');
        }
        return a.Columns.join(u'|') + QLatin1Char('=') + rows.join(u';');
    }

    // Members are destroyed from the last to the first: the catalog goes before the databases and
    // session it refers to, and the folder goes last, after everything that has files open in it.
    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> ls, ks;
    std::unique_ptr<TSessionCatalog> catalog;
};

TEST_F(SessionSqlTest, ReportSqlNamesTheSessionsDatabasesAndTables)
{
    // The date keeps the records of 1.4. and 20.4., 40 + 60 = 100. Without the condition the sum
    // would be 200.
    EXPECT_EQ(Answer(QStringLiteral("SELECT SUM(Castka) FROM :ORBELALS:LPOKL WHERE Datum >= '1.4.2024'")),
              QStringLiteral("SUM OF Castka=100"));
    EXPECT_EQ(Answer(QStringLiteral("SELECT MAX(Klic) FROM \"LPokl.DB\"")), QStringLiteral("MAX OF Klic=3"));
    EXPECT_EQ(Answer(QStringLiteral("SELECT p.Klic, z.Celkem FROM LPokl p LEFT OUTER JOIN :OrbelaKS:\"Lpz.DB\" z "
                                    "ON z.Klic = p.Klic WHERE p.Datum <= :Do ORDER BY p.Klic"),
                     {{QStringLiteral("Do"), QDate(2024, 4, 30)}}),
              QStringLiteral("Klic|Celkem=1,10;2,NULL;3,30"));
    EXPECT_EQ(Answer(QStringLiteral("SELECT COUNT(*) FROM Lpz")), QStringLiteral("COUNT OF *=2"));
    // An alias the session doesn't know is an error, not a search in other databases. A DELETE is
    // refused even though its table exists.
    EXPECT_THROW(Answer(QStringLiteral("SELECT * FROM :OrbelaXS:LPokl")), ESqlError);
    EXPECT_THROW(Answer(QStringLiteral("DELETE FROM :ORBELALS:LPOKL")), ESqlError);
}

TEST_F(SessionSqlTest, CreateAndDropTableKeepTheFieldDefinitions)
{
    // TranslateSql only parses the definition; the table appears when ExecTableDefinition runs it.
    // The alias in the text sends it to KS although ls is the database passed along.
    const TTranslatedSql c = TranslateSql(
        QStringLiteral("CREATE TABLE :ORBELAKS:\"Prehled.DB\" (Datum DATE, \"Text\" CHAR(40), Prijem NUMERIC(12,2), "
                       "Druh CHARACTER(5), PRIMARY KEY (Datum, Druh))"),
        *catalog);
    ExecTableDefinition(*session, c, ls.get());
    ASSERT_TRUE(TableExists(*ks, QStringLiteral("Prehled.DB")));
    const TTableDef def = ReadTableDef(*ks, QStringLiteral("Prehled.DB"));
    ASSERT_EQ(def.FieldDefs.Count(), 4);
    EXPECT_EQ(def.FieldDefs[0].DataType, TFieldType::ftDate);
    EXPECT_EQ(def.FieldDefs[1].DataType, TFieldType::ftString);
    EXPECT_EQ(def.FieldDefs[1].Size, 40);
    EXPECT_EQ(def.FieldDefs[2].DataType, TFieldType::ftFloat);
    EXPECT_EQ(def.FieldDefs[3].Size, 5);
    bool primary = false;
    // A key of several fields is kept as one string joined by semicolons, in the order of the
    // PRIMARY KEY clause.
    for (const auto& ix : def.IndexDefs)
        if (ix.IsPrimary())
            primary = ix.Fields.compare(QStringLiteral("Datum;Druh"), Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(primary);

    // The new table is found by the translator like any other.
    EXPECT_EQ(Answer(QStringLiteral("SELECT COUNT(*) AS n FROM :ORBELAKS:Prehled")), QStringLiteral("n=0"));

    // The name is written in capitals and without the extension, yet must find Prehled.DB.
    ExecTableDefinition(*session, TranslateSql(QStringLiteral("DROP TABLE :ORBELAKS:PREHLED"), *catalog), ls.get());
    EXPECT_FALSE(TableExists(*ks, QStringLiteral("Prehled.DB")));
    // A statement that defines no table must be refused here, not quietly run or ignored.
    EXPECT_THROW(ExecTableDefinition(*session, TranslateSql(QStringLiteral("SELECT 1"), *catalog), ls.get()), ESqlError);
}

TEST_F(SessionSqlTest, AnAnswerKeptAsATableHasTheSourceFieldsAndReplacesAnOldOne)
{
    // The columns cover the ways an answer field gets its definition: a plain source field, two
    // aggregates, the same field twice and a literal that has no source field.
    const QString sql = QStringLiteral(
        "SELECT p.DoklRada, p.Datum, SUM(p.Castka), COUNT(*), p.DoklRada, '' AS Znacka FROM :ORBELALS:LPokl p "
        "WHERE p.Datum >= :Od GROUP BY p.DoklRada, p.Datum ORDER BY p.Datum");
    // The result is the number of records kept. The three records have three different dates, so
    // grouping leaves three groups.
    EXPECT_EQ(KeepAnswerAsTable(*session, *ks, QStringLiteral("Odpoved.DB"), sql, *catalog,
                                {{QStringLiteral("Od"), QDate(2024, 1, 1)}}),
              3);
    const TTableDef def = ReadTableDef(*ks, QStringLiteral("Odpoved.DB"));
    ASSERT_EQ(def.FieldDefs.Count(), 6);
    EXPECT_EQ(def.FieldDefs[0].Name, QStringLiteral("DoklRada"));
    EXPECT_EQ(def.FieldDefs[0].DataType, TFieldType::ftString);
    // The length 5 comes from the definition of LPokl; the longest value in the data has one
    // character.
    EXPECT_EQ(def.FieldDefs[0].Size, 5);
    EXPECT_EQ(def.FieldDefs[1].DataType, TFieldType::ftDate);
    EXPECT_EQ(def.FieldDefs[2].Name, QStringLiteral("SUM OF Castka"));
    EXPECT_EQ(def.FieldDefs[2].DataType, TFieldType::ftFloat);
    EXPECT_EQ(def.FieldDefs[3].DataType, TFieldType::ftInteger);
    // Field names must be unique within a table, so the second DoklRada gets a suffix.
    EXPECT_EQ(def.FieldDefs[4].Name, QStringLiteral("DoklRada_1"));
    EXPECT_EQ(def.FieldDefs[5].DataType, TFieldType::ftString);
    // Reading by _rid shows the order in which records were stored, and it follows the ORDER BY of
    // the kept query.
    EXPECT_EQ(Answer(QStringLiteral("SELECT DoklRada, Datum, \"SUM OF Castka\" FROM :ORBELAKS:Odpoved ORDER BY _rid")),
              QStringLiteral("DoklRada|Datum|SUM OF Castka=P,2024-03-15,100;P,2024-04-01,40;B,2024-04-20,60"));

    // Kept again with fewer records: the old table is replaced.
    EXPECT_EQ(KeepAnswerAsTable(*session, *ks, QStringLiteral("Odpoved.DB"),
                                QStringLiteral("SELECT Klic FROM LPOKL WHERE Klic > 2"), *catalog),
              1);
    // Only Klic 3 passes the condition. The single field Klic and the _rid starting again at 1
    // show that the table was made anew, not emptied or added to.
    EXPECT_EQ(Answer(QStringLiteral("SELECT * FROM :ORBELAKS:Odpoved")), QStringLiteral("_rid|Klic=1,3"));
}

} // namespace
