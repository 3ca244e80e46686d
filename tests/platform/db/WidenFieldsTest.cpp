// Widening alpha fields of an existing table: rows, bookmarks, the bookmark
// sequence and indexes survive; the wider text saves; narrowing and a failure
// leave the table as it was.
#include "DbFixture.h"

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

class WidenFields : public DbFixture {
protected:
    // Osoby with rows 1..5, of which 2 and 5 (the highest bookmark) are deleted.
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef("Osoby"));
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        for (int i = 1; i <= 5; ++i)
            AddPerson(t, i * 10, QStringLiteral("Osoba %1").arg(i), i * 1.5);
        for (int cislo : {20, 50}) {
            ASSERT_TRUE(t.Locate("Cislo", cislo, {}));
            t.Delete();
        }
        t.Close();
    }
    QString S() { return QuoteIdentifier(db->SchemaName()); }
    QStringList Rows()
    {
        QStringList out;
        TStmt st(*session, QStringLiteral("SELECT _rid, Cislo, Jmeno, Castka FROM %1.Osoby ORDER BY _rid").arg(S()));
        while (st.Step())
            out << QStringLiteral("%1|%2|%3|%4").arg(st.Int64(0)).arg(st.Int64(1)).arg(st.Text(2)).arg(st.Double(3));
        return out;
    }
    QString Declared(const QString& column)
    {
        TStmt st(*session, QStringLiteral("SELECT type FROM pragma_table_info('Osoby', ?) WHERE name=?"));
        st.Bind(1, db->SchemaName());
        st.Bind(2, column);
        return st.Step() ? st.Text(0) : QString();
    }
    QString Schema()
    {
        QStringList out;
        TStmt st(*session, QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master WHERE tbl_name='Osoby' ORDER BY type, name").arg(S()));
        while (st.Step())
            out << st.Text(0) + QLatin1Char('|') + st.Text(1) + QLatin1Char('|') + st.Text(2);
        TStmt def(*session, QStringLiteral("SELECT def FROM %1._orbela_tables WHERE name='Osoby'").arg(S()));
        if (def.Step())
            out << def.Text(0);
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(WidenFields, KeepsRowsBookmarksSequenceAndIndexesAndTakesTheWiderText)
{
    const QStringList before = Rows();
    const qint64 seq = Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Osoby'").arg(S()));
    ASSERT_EQ(seq, 5);

    orbela::db::WidenFields(*db, "Osoby.DB", {{"jmeno", 60}});

    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Declared("Jmeno"), "VARCHAR(60)");
    EXPECT_EQ(ReadTableDef(*db, "Osoby").FieldDefs.Find("Jmeno")->Size, 60);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Osoby'").arg(S())), 5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name LIKE '%widen%'").arg(S())), 0);

    // The secondary index pages in its order, and a new row takes a fresh bookmark
    // with a text of the new width.
    TTable& t = OpenTable("Osoby.DB");
    t.SetIndexName("Podle jména");
    t.Open();
    const QString wide(60, QLatin1Char('x'));
    AddPerson(t, 60, QStringLiteral("Adam ") + wide.left(55));
    EXPECT_EQ(t.FieldByName("Jmeno").AsString().size(), 60);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT max(_rid) FROM %1.Osoby").arg(S())), 6);
    QStringList order;
    for (t.First(); !t.Eof(); t.Next())
        order << t.FieldByName("Jmeno").AsString().left(7);
    EXPECT_EQ(order, (QStringList{"Adam xx", "Osoba 1", "Osoba 3", "Osoba 4"}));
    // The primary key still refuses a taken number.
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(10);
    EXPECT_THROW(t.Post(), EDBEngineError);
    t.Cancel();
}

TEST_F(WidenFields, NarrowingOrANonTextFieldIsRefusedAndAFieldAlreadyWideIsLeftAlone)
{
    const QString schema = Schema();
    EXPECT_THROW(orbela::db::WidenFields(*db, "Osoby", {{"Jmeno", 10}}), EDBInternalError);
    EXPECT_THROW(orbela::db::WidenFields(*db, "Osoby", {{"Castka", 30}}), EDBInternalError);
    EXPECT_THROW(orbela::db::WidenFields(*db, "Osoby", {{"Neni", 30}}), EDBInternalError);
    orbela::db::WidenFields(*db, "Osoby", {{"Jmeno", 20}});
    EXPECT_EQ(Schema(), schema);
}

TEST_F(WidenFields, AFailureLeavesTheTableAsItWas)
{
    // Rows that break the primary index the definition names: the rebuild of
    // the indexes fails after the rows were copied and the old table dropped.
    session->ExecSQL(QStringLiteral("DROP INDEX %1.\"Osoby$primary\"").arg(S()));
    session->ExecSQL(QStringLiteral("INSERT INTO %1.Osoby(Cislo, Jmeno) VALUES(10, 'Dvojník')").arg(S()));
    const QStringList rows = Rows();
    const QString schema = Schema();
    const qint64 seq = Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Osoby'").arg(S()));

    EXPECT_THROW(orbela::db::WidenFields(*db, "Osoby", {{"Jmeno", 40}}), EDBEngineError);

    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Schema(), schema);
    EXPECT_EQ(Declared("Jmeno"), "VARCHAR(20)");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Osoby'").arg(S())), seq);
}
