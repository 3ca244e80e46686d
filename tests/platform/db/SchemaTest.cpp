// Table definitions as data: declared types and affinity, required and default
// values, index names with blanks, and the operations that must never lose rows or
// reuse bookmarks (empty, repair, copy).
#include "DbFixture.h"

#include <cmath>
#include <limits>

using namespace orbela::db;
using namespace orbela::db::test;

// Exercises table definitions against real SQLite files: a test builds a TTableDef, creates the
// table, then checks it through two views. TTable and ReadTableDef show what the layer reports,
// while raw SQL run on the same session shows what SQLite stored. Both views reach the file
// through its schema name, which S() quotes for use in SQL. Tests that change a table's structure
// by repair close the TTable first and open it again afterwards, so that the cursor picks up the
// new definition.
class SchemaTest : public DbFixture {
protected:
    QString S() { return QuoteIdentifier(db->SchemaName()); }
};

TEST_F(SchemaTest, TextLikeTypesKeepNumericLookingTextByteEqual)
{
    TTableDef d;
    d.TableName = "Typy.DB";
    const std::pair<const char*, TFieldType> types[] = {
        {"A", TFieldType::ftString}, {"M", TFieldType::ftMemo}, {"D", TFieldType::ftDate},
        {"T", TFieldType::ftTime}, {"TS", TFieldType::ftDateTime},
    };
    // Only the string column has a length; the other types are declared with size 0.
    for (const auto& [name, type] : types)
        d.FieldDefs.Add(name, type, type == TFieldType::ftString ? 10 : 0);
    CreateTable(*db, d);
    // These texts would change under numeric affinity: SQLite would keep 00123 as the integer 123
    // and 1.50 as the real 1.5. Checking typeof as well as the text shows that the column's
    // declared type did not invite such a conversion.
    for (const QString value : {"00123", "1e5", "0100", "0", " 7", "1.50"}) {
        for (const auto& [name, type] : types) {
            // Emptying the table first leaves exactly one row, so the SELECT below needs no WHERE
            // and cannot pick up the value of a previous column.
            session->ExecSQL(QStringLiteral("DELETE FROM %1.\"Typy.DB\"").arg(S()));
            session->ExecSQL(QStringLiteral("INSERT INTO %1.\"Typy.DB\"(\"%2\") VALUES(?)").arg(S(), name), {value});
            TStmt st(*session, QStringLiteral("SELECT \"%2\", typeof(\"%2\") FROM %1.\"Typy.DB\"").arg(S(), name));
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.Text(0), value) << name;
            EXPECT_EQ(st.Text(1), "text") << name << " " << value.toStdString();
        }
    }
}

TEST_F(SchemaTest, DeclaredTypesDescribeTheFile)
{
    TTableDef d;
    d.TableName = "Vse.DB";
    d.FieldDefs.Add("Kod", TFieldType::ftString, 30);
    d.FieldDefs.Add("Pozn", TFieldType::ftMemo);
    d.FieldDefs.Add("Castka", TFieldType::ftFloat);
    d.FieldDefs.Add("Pocet", TFieldType::ftInteger);
    d.FieldDefs.Add("Kratke", TFieldType::ftSmallint);
    d.FieldDefs.Add("Ano", TFieldType::ftBoolean);
    d.FieldDefs.Add("Den", TFieldType::ftDate);
    d.FieldDefs.Add("Kdy", TFieldType::ftDateTime);
    CreateTable(*db, d);
    // The lookup uses another letter case than the creation did, so table names have to match
    // regardless of case.
    const TTableDef read = ReadTableDef(*db, "vse.db");
    // Fatal on a mismatch, because the loop indexes the definition read back with the count of the
    // one written.
    ASSERT_EQ(read.FieldDefs.Count(), d.FieldDefs.Count());
    for (int i = 0; i < d.FieldDefs.Count(); ++i) {
        EXPECT_EQ(read.FieldDefs[i].DataType, d.FieldDefs[i].DataType) << d.FieldDefs[i].Name.toStdString();
        EXPECT_EQ(read.FieldDefs[i].Size, d.FieldDefs[i].Size);
    }
    TStmt st(*session, QStringLiteral("SELECT type FROM pragma_table_info('Vse.DB', %1) WHERE name='Kod'").arg(
                           QStringLiteral("'") + db->SchemaName() + QStringLiteral("'")));
    ASSERT_TRUE(st.Step());
    // The length survives only as part of the declared type; SQLite itself does not enforce it, so
    // the size read back above has to come from a recorded declaration like this one.
    EXPECT_EQ(st.Text(0), "VARCHAR(30)");
}

TEST_F(SchemaTest, ExistingTableIsReportedWithItsCode)
{
    CreateTable(*db, PeopleDef());
    EXPECT_TRUE(TableExists(*db, "OSOBY.DB"));
    try {
        // Differs from the existing table only in letter case and must still collide with it.
        CreateTable(*db, PeopleDef("osoby.db"));
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Errors(0).ErrorCode, kErrTableExists);
    }
}

TEST_F(SchemaTest, RequiredAndDefaultValuesAreEnforcedByTheLayer)
{
    TTableDef d;
    d.TableName = "Pov.DB";
    d.FieldDefs.Add("Kod", TFieldType::ftString, 10, true);
    d.FieldDefs.Add("Sazba", TFieldType::ftFloat, 0, false, 21.0);
    d.FieldDefs.Add("Aktivni", TFieldType::ftBoolean, 0, false, true);
    d.FieldDefs.Add("Popis", TFieldType::ftString, 10, false, "nic");
    CreateTable(*db, d);
    TTable& t = OpenTable("Pov.DB");
    t.Open();
    t.Append();
    // Defaults are filled in by Append, before anything is posted, so a form can show them on the
    // new record.
    EXPECT_EQ(t.FieldByName("Sazba").AsFloat(), 21.0);
    EXPECT_TRUE(t.FieldByName("Aktivni").AsBoolean());
    EXPECT_EQ(t.FieldByName("Popis").AsString(), "nic");
    // Missing, and an empty text counts as missing.
    for (const QString& value : {QString(), QString("")}) {
        t.FieldByName("Kod").SetAsString(value);
        try {
            t.Post();
            FAIL() << "posted without a required value";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Errors(0).ErrorCode, kErrRequired);
        }
        // A refused Post keeps the record in insert state with its other values. The second round
        // and the final Post therefore work on the same appended record, and the count of 1 at the
        // end shows that the refused attempts stored nothing.
        EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    }
    t.FieldByName("Kod").SetAsString("X");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(SchemaTest, NumbersAndTimestampsRoundTripExactly)
{
    TTableDef d;
    d.TableName = "Presne.DB";
    d.FieldDefs.Add("N", TFieldType::ftFloat);
    d.FieldDefs.Add("TS", TFieldType::ftDateTime);
    d.FieldDefs.Add("I", TFieldType::ftInteger);
    d.IndexDefs.Add("", "N;TS", ixPrimary);
    CreateTable(*db, d);
    TTable& t = OpenTable("Presne.DB");
    t.Open();
    // Includes the smallest and the largest positive double, and fractions with no exact binary
    // form, where a conversion through shortened text would show.
    const double numbers[] = {0.1, 1.0 / 3.0, -123456789.123456789, 5e-324, 1.7976931348623157e308, 2.675};
    // 2:30 on the night the clocks go forward does not exist in local time.
    const QDateTime stamp(QDate(2026, 3, 29), QTime(2, 30, 15, 123), Qt::UTC);
    for (double n : numbers) {
        t.Append();
        t.FieldByName("N").SetAsFloat(n);
        t.FieldByName("TS").SetAsDateTime(stamp);
        // The largest 64-bit integer lies far above 2^53, so a detour through a double would round
        // it and fail the comparison below.
        t.FieldByName("I").SetAsInteger(std::numeric_limits<qint64>::max());
        t.Post();
        // The key is matched in the order of the primary index, N then TS. Equality on a double
        // finds the row only if the stored and the searched value agree to the last bit.
        ASSERT_TRUE(t.FindKey({n, stamp})) << n;
        EXPECT_EQ(t.FieldByName("N").AsFloat(), n); // bit-exact, no text round trip
        EXPECT_EQ(t.FieldByName("TS").AsDateTime(), stamp);
        EXPECT_EQ(t.FieldByName("I").AsInteger(), std::numeric_limits<qint64>::max());
        t.Delete();
    }
}

TEST_F(SchemaTest, IndexNamesWithBlanksAreUniquePerFile)
{
    CreateTable(*db, PeopleDef("A.DB"));
    CreateTable(*db, PeopleDef("B.DB")); // same index name "Podle jména" in both
    AddIndex(*db, "A.DB", TIndexDef{"Podle částky a jména", "Castka;Jmeno", ixDescending, {}});
    TTable& t = OpenTable("A.DB");
    t.Open();
    // Searched with a lower-case first letter: index names are found regardless of case, with
    // blanks and accents intact.
    ASSERT_NE(t.IndexDefs().Find("podle částky a jména"), nullptr);
    EXPECT_TRUE(t.IndexDefs().Find("Podle částky a jména")->IsDescending());
    t.Close();
    DeleteIndex(*db, "A.DB", "Podle jména");
    // B.DB keeps both its indexes although A.DB just lost one of the same name. A.DB had two,
    // gained one and lost one, so it also ends at 2.
    EXPECT_EQ(ReadTableDef(*db, "B.DB").IndexDefs.Count(), 2);
    EXPECT_EQ(ReadTableDef(*db, "A.DB").IndexDefs.Count(), 2);
    // SQLite's automatic indexes for constraints have a null sql column and are left out, so this
    // counts just the indexes created by a statement.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='index' AND tbl_name='A.DB' AND sql IS NOT NULL").arg(S())), 2);
}

TEST_F(SchemaTest, EmptyRepairAndCopyKeepRowsAndNeverReuseBookmarks)
{
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    for (int i = 1; i <= 5; ++i)
        AddPerson(t, i, QStringLiteral("P%1").arg(i));
    // AddPerson leaves the cursor on the row it added, so this is the bookmark of the fifth
    // person.
    const qint64 maxRid = t.CurrentRid();
    t.Last();
    t.Delete(); // the highest bookmark is gone, its number must still not return

    // Repair: the definition gains a column and an index, the table keeps its rows.
    TTableDef wanted = PeopleDef();
    wanted.FieldDefs.Add("Poznamka", TFieldType::ftString, 40, false, "");
    wanted.FieldDefs.Add("Sazba", TFieldType::ftFloat, 0, false, 15.0);
    wanted.IndexDefs.Add("Podle částky", "Castka", 0);
    t.Close();
    // The stored name joins the table name, a dollar sign and the index name in lower case. SQLite
    // wants index names unique within a schema, and the table prefix lets two tables use the same
    // one.
    session->ExecSQL(QStringLiteral("DROP INDEX %1.\"Osoby.DB$podle jména\"").arg(S())); // damaged by hand
    RepairTable(*db, wanted);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 4);
    ASSERT_NE(t.FindField("Sazba"), nullptr);
    // Rows that existed before the repair read the new column's default, not null.
    EXPECT_EQ(t.FieldByName("Sazba").AsFloat(), 15.0);
    // The two original indexes, including the one dropped by hand, plus the new one. Selecting the
    // rebuilt index and reading P1 first shows that it is usable, not merely listed.
    EXPECT_EQ(t.IndexDefs().Count(), 3);
    t.SetIndexName("Podle jména");
    t.First();
    EXPECT_EQ(t.FieldByName("Jmeno").AsString(), "P1");

    // A repair that would violate a unique index fails whole and loses nothing.
    TTableDef clash = wanted;
    // The four remaining rows hold 15.0 in Sazba, so a unique index on it cannot be built.
    clash.IndexDefs.Add("Unikátní sazba", "Sazba", ixUnique);
    t.Close();
    EXPECT_THROW(RepairTable(*db, clash), EDBEngineError);
    EXPECT_EQ(ReadTableDef(*db, "Osoby.DB").IndexDefs.Count(), 3);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 4);

    TDatabase copy(*session, "Kopie", Folder("kopie"));
    // Copied before the table is emptied, because the copy is later expected to hold the four
    // rows.
    CopyTable(*db, copy, "Osoby.DB");

    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.IsEmpty());
    AddPerson(t, 9, "nový");
    // Numbering from the rows present would start over in an empty table. The last number used has
    // to outlive both the deleted row and the emptying, or an old bookmark could point to a
    // different person.
    EXPECT_GT(t.CurrentRid(), maxRid);

    TTable& c = OpenTable("Osoby.DB", &copy);
    c.Open();
    EXPECT_EQ(c.RecordCount(), 4);
    EXPECT_EQ(c.IndexDefs().Count(), 3);
    AddPerson(c, 10, "v kopii");
    // The copy holds only the four surviving rows, and continuing from the highest of them could
    // hand out the deleted row's number again. The copy must therefore carry the numbering on as
    // well.
    EXPECT_GT(c.CurrentRid(), maxRid);
    c.Close(); // before its database goes with this test's frame
}

// A staging copy leaves its indexes unbuilt; the copy made from it has every
// index the definition names, in force and in order.
TEST_F(SchemaTest, CopyThroughAStagingFileBuildsTheIndexesAtTheEnd)
{
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 3, "Cyril");
    AddPerson(t, 1, "adam");
    AddPerson(t, 2, "Bára");
    t.Close();

    auto sqlIndexes = [&](TDatabase& d) {
        TStmt st(*session, QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master WHERE type='index' AND tbl_name=?1"
                                          " AND name NOT LIKE 'sqlite_%'")
                               .arg(d.SchemaName()));
        st.Bind(1, QStringLiteral("Osoby.DB"));
        return st.Step() ? st.Int64(0) : -1;
    };
    TDatabase staging(*session, "Staging", Folder("staging"));
    CopyTable(*db, "Osoby.DB", staging, "Osoby.DB", TCopyIndexes::DefinitionOnly);
    EXPECT_EQ(sqlIndexes(staging), 0);
    // The definition still lists both indexes while the file has none built, so the next copy can
    // learn from it what to build.
    EXPECT_EQ(ReadTableDef(staging, "Osoby.DB").IndexDefs.Count(), 2);

    TDatabase target(*session, "Cil", Folder("cil"));
    CopyTable(staging, "Osoby.DB", target, "Osoby.DB");
    EXPECT_EQ(sqlIndexes(target), 2);
    TTable& c = OpenTable("Osoby.DB", &target);
    c.Open();
    EXPECT_EQ(c.RecordCount(), 3);
    c.SetIndexName("Podle jména");
    c.First();
    // Byte order would put the capital B of Bára before the small a; the index sorts names by
    // collation, so adam comes first.
    EXPECT_EQ(c.FieldByName("Jmeno").AsString(), "adam");
    c.Last();
    EXPECT_EQ(c.FieldByName("Jmeno").AsString(), "Cyril");
    c.SetIndexName("");
    // Number 2 is already taken by Bára, so the refusal shows that the rebuilt index enforces
    // uniqueness as well as order.
    EXPECT_ANY_THROW(AddPerson(c, 2, "dvojník"));
    c.Close(); // before its database goes with this test's frame
}

TEST_F(SchemaTest, DefinitionReadInsideARolledBackTransactionIsForgotten)
{
    CreateTable(*db, PeopleDef("Stala.DB"));
    db->StartTransaction();
    CreateTable(*db, PeopleDef("Docasna.DB"));
    // Reading here lets the session remember the definition while the table exists; without this
    // read the checks after the rollback would have nothing to forget.
    EXPECT_EQ(ReadTableDef(*db, "Docasna.DB").FieldDefs.Count(), 4);
    db->Rollback();
    // Another change brings the file's schema version to the number it had inside
    // the rolled-back transaction.
    CreateTable(*db, PeopleDef("Jina.DB")); // as many schema changes as the rolled-back one
    EXPECT_FALSE(TableExists(*db, "Docasna.DB"));
    EXPECT_THROW(ReadTableDef(*db, "Docasna.DB"), EDBEngineError);
    TTable& t = OpenTable("Docasna.DB");
    EXPECT_THROW(t.Open(), EDBEngineError);
    EXPECT_FALSE(t.Active());
}

// A definition read a moment ago is taken again without a look at the file, but
// never past a schema change: one committed by another connection, or one of
// this session's own (also inside its transaction).
TEST_F(SchemaTest, ADefinitionKnownAMomentAgoFollowsEverySchemaChange)
{
    CreateTable(*db, PeopleDef());
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    t.Close();
    {
        // A separate session with its own main file opens the same data folder, so its repair
        // reaches the first session only as another connection's commit. The block ends that
        // session before the table is opened again.
        TSession other(tmp.file("other.sqlite"));
        TDatabase od(other, "OrbelaLS", Folder("LDATA/S"));
        TTableDef wider = PeopleDef();
        wider.FieldDefs.Add("Poznamka", TFieldType::ftString, 30);
        RepairTable(od, wider);
    }
    t.Open();
    EXPECT_NE(t.FindField("Poznamka"), nullptr);
    t.Close();
    db->StartTransaction();
    AddIndex(*db, "Osoby.DB", TIndexDef{"Podle částky", "Castka", 0, {}});
    // The read inside the transaction must see the uncommitted index. It also gives the session a
    // definition that the rollback makes obsolete, which the last check expects to be gone.
    EXPECT_NE(ReadTableDef(*db, "Osoby.DB").IndexDefs.Find("Podle částky"), nullptr);
    db->Rollback();
    EXPECT_EQ(ReadTableDef(*db, "Osoby.DB").IndexDefs.Find("Podle částky"), nullptr);
}
