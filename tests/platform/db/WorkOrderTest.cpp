// Work orders of the table cursor: an order on any fields without an index of
// the file, read through the position index.
#include "DbFixture.h"

#include "platform/db/DBError.h"

#include <QStringList>

namespace orbela::db::test {
namespace {

// Runs a table cursor through orders that no index of its file provides and compares each walk
// with the same ORDER BY read straight from SQLite. The fixture's nine records are rebuilt for
// every test, with ties, missing amounts and accented towns to make the orders differ. Forward and
// backward walks go through the cursor, while the reference list bypasses it and works on the same
// connection. The tests then cover naming, events, reopening, replacement, failure, paging cost
// and a master range; in each, the order belongs to the table object and leaves the file's schema
// alone.
class WorkOrder : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        TTableDef d = PeopleDef();
        d.FieldDefs.Add("Mesto", TFieldType::ftString, 20);
        CreateTable(*db, d);
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        // Chosen for sorting trouble: Hradec twice, cheb in two cases, accented capitals, an empty
        // town, and Ch, which Czech sorts after H.
        const QStringList towns = {"Hradec", "Chrudim", "cheb", "Čáslav", "Cheb", "Ústí", "", "Brno", "Hradec"};
        for (int i = 0; i < towns.size(); ++i) {
            t.Append();
            t.FieldByName("Cislo").SetAsInteger(i + 1);
            // Names run J9 down to J1 while Cislo runs 1 to 9, so name order is the reverse of
            // entry order and can't be mistaken for it.
            t.FieldByName("Jmeno").SetAsString(QStringLiteral("J%1").arg(9 - i));
            t.FieldByName("Mesto").SetAsString(towns[i]);
            // Cislo 1, 4 and 7 keep Castka null; 2, 6 and 8 get 1, and 3, 5 and 9 get 0.
            if (i % 3 != 0)
                t.FieldByName("Castka").SetAsFloat(i % 2);
            t.Post();
        }
        t.Close();
    }
    // Cislo of every record, First to Eof.
    static QList<int> Walk(TTable& t)
    {
        QList<int> r;
        for (t.First(); !t.Eof(); t.Next())
            r << int(t.FieldByName("Cislo").AsInteger());
        return r;
    }
    static QList<int> WalkBack(TTable& t)
    {
        QList<int> r;
        for (t.Last(); !t.Bof(); t.Prior())
            r.prepend(int(t.FieldByName("Cislo").AsInteger()));
        // Prepending turns the backward walk round, so the result compares directly with a forward
        // list.
        return r;
    }
    // The same order straight from SQLite.
    QList<int> Raw(TTable& t, const QString& orderBy, const QString& where = "1")
    {
        QList<int> r;
        TStmt st(*session, QStringLiteral("SELECT Cislo FROM %1 WHERE %2 ORDER BY %3").arg(t.QualifiedName(), where, orderBy));
        while (st.Step())
            r << int(st.Int64(0));
        return r;
    }
    // SQLite changes this number with every schema change, so it also reveals an index that was
    // made and dropped again, which a count of indexes would miss.
    qint64 SchemaVersion() { return Scalar(QStringLiteral("PRAGMA %1.schema_version").arg(QuoteIdentifier(db->SchemaName()))); }
};

TEST_F(WorkOrder, LooksLikeTheIndexItStandsForAndReadsInItsOrder)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    const qint64 schema = SchemaVersion();
    const QString indexCount = QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='index'")
                                   .arg(QuoteIdentifier(db->SchemaName()));
    const qint64 indexes = Scalar(indexCount);
    struct Case {
        const char* fields;
        bool desc;
        const char* name;
        const char* rawOrder;
    };
    // A single ascending field lends the order its own name; a descending or multi-field one is
    // called PracIndex. Ties go by _rid ascending even under DESC, so both Hradec records keep the
    // order 1, 9. The last case gives 2, 6, 8 (Castka 1), then 3, 5, 9 (Castka 0), then 1, 4, 7,
    // because SQLite sorts nulls lowest.
    const Case cases[] = {
        {"Mesto", false, "Mesto", "Mesto COLLATE CZ, _rid"},
        {"Mesto", true, "PracIndex", "Mesto COLLATE CZ DESC, _rid"},
        {"Castka;Mesto", false, "PracIndex", "Castka, Mesto COLLATE CZ, _rid"},
        {"Castka;Jmeno", true, "PracIndex", "Castka DESC, Jmeno COLLATE CZ DESC, _rid"},
    };
    for (const Case& c : cases) {
        t.SetWorkOrder(c.fields, c.desc);
        EXPECT_TRUE(t.HasWorkOrder());
        EXPECT_EQ(t.IndexName(), QString(c.name)) << c.fields;
        EXPECT_EQ(t.IndexFieldNames(), QString()) << c.fields;
        ASSERT_GE(t.IndexDefs().Count(), 1);
        const TIndexDef& def = t.IndexDefs()[0];
        EXPECT_TRUE(def.IsWorkOrder());
        EXPECT_EQ(def.Name, QString(c.name));
        EXPECT_EQ(def.Fields, QString(c.fields));
        EXPECT_EQ(def.IsDescending(), c.desc);
        EXPECT_EQ(t.IndexDefs().Find(c.name), &def) << "found by its name first";
        const QList<int> raw = Raw(t, c.rawOrder);
        EXPECT_EQ(Walk(t), raw) << c.fields << (c.desc ? " desc" : "");
        EXPECT_EQ(WalkBack(t), raw) << c.fields << (c.desc ? " desc" : "");
        // Positions, long moves and bookmark comparisons follow the order.
        t.First();
        // Five steps from the first record reach the sixth: RecNo counts from 1, the raw list from
        // 0.
        EXPECT_EQ(t.MoveBy(5), 5);
        EXPECT_EQ(t.RecNo(), 6);
        EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), raw[5]);
        const TBookmark sixth = t.GetBookmark();
        t.Prior();
        EXPECT_LT(t.CompareBookmarks(t.GetBookmark(), sixth), 0);
    }
    EXPECT_EQ(SchemaVersion(), schema) << "no index was made on the file";
    EXPECT_EQ(Scalar(indexCount), indexes);
}

TEST_F(WorkOrder, AnOpenTableStaysOnItsRecordWithoutEvents)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    int opens = 0, closes = 0, scrolls = 0;
    t.AfterOpen = [&](TDataSet&) { ++opens; };
    t.BeforeClose = [&](TDataSet&) { ++closes; };
    t.AfterScroll = [&](TDataSet&) { ++scrolls; };
    ASSERT_TRUE(t.Locate("Cislo", 4));
    // Whatever the Locate above raised must not count; only events of the order change are
    // measured.
    scrolls = 0;
    t.SetWorkOrder("Mesto", true);
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 4);
    EXPECT_EQ(opens + closes + scrolls, 0);
    EXPECT_TRUE(t.Active());
    // The handlers hold references to this test's local counters, and the table belongs to the
    // fixture, so they are detached before the counters go out of scope.
    t.AfterOpen = t.BeforeClose = t.AfterScroll = nullptr;
}

TEST_F(WorkOrder, SurvivesCloseAndOpenAndIsDroppedByANewOrder)
{
    TTable& t = OpenTable("Osoby.DB");
    t.SetWorkOrder("Mesto", false); // set while closed
    t.Open();
    const QList<int> byTown = Raw(t, "Mesto COLLATE CZ, _rid");
    EXPECT_EQ(Walk(t), byTown);
    t.Close();
    t.Open();
    EXPECT_EQ(t.IndexName(), QStringLiteral("Mesto"));
    EXPECT_EQ(Walk(t), byTown);

    t.SetIndexName("Mesto"); // the work order is the index of that name
    EXPECT_TRUE(t.HasWorkOrder());
    t.SetIndexFieldNames(""); // nothing new
    EXPECT_TRUE(t.HasWorkOrder());

    t.SetIndexName("Podle jména");
    EXPECT_FALSE(t.HasWorkOrder());
    // The order's entry leaves the index list together with the order.
    EXPECT_EQ(t.IndexDefs().Find("Mesto"), nullptr);
    EXPECT_EQ(Walk(t), Raw(t, "Jmeno COLLATE CZ_CI, _rid"));

    t.SetWorkOrder("Mesto", true);
    t.SetIndexFieldNames("Castka");
    EXPECT_FALSE(t.HasWorkOrder());
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("Castka"));

    t.SetWorkOrder("Mesto", true);
    // Unlike the empty field list above, an empty index name does drop the work order, and the
    // table reads by its primary key again.
    t.SetIndexName("");
    EXPECT_FALSE(t.HasWorkOrder());
    EXPECT_EQ(Walk(t), Raw(t, "Cislo, _rid"));
}

TEST_F(WorkOrder, AMissingFieldFailsAndKeepsTheOrder)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    t.SetWorkOrder("Mesto", true);
    const QList<int> before = Walk(t);
    try {
        // The first field exists and only the second is missing, so the old order must not be
        // given up before all fields are found.
        t.SetWorkOrder("Mesto;Neni", false);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Neni")) << e.Message().toStdString();
    }
    EXPECT_EQ(t.IndexName(), QStringLiteral("PracIndex"));
    // The refused order would also have been named PracIndex, so only the walk proves that the
    // descending one is still in force.
    EXPECT_EQ(Walk(t), before);
}

TEST_F(WorkOrder, PagesComeFromThePositionIndexNotASortPerPage)
{
    TTable& w = OpenTable("Osoby.DB");
    w.Open();
    // One transaction for all 6,000 inserts avoids a commit to disk for each row.
    db->StartTransaction();
    {
        TStmt ins(*session, QStringLiteral("INSERT INTO %1(Cislo, Jmeno, Mesto) VALUES(?, ?, ?)").arg(w.QualifiedName()));
        for (int i = 100; i < 6100; ++i) {
            ins.Bind(1, i);
            ins.Bind(2, QStringLiteral("J%1").arg(i));
            // Scatters the towns: 6007 is prime, so the 6,000 consecutive numbers give distinct
            // values, far from entry order. For example, 100 gives M4983 and 101 gives M888.
            ins.Bind(3, QStringLiteral("M%1").arg((i * 7919) % 6007));
            ins.Run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            ins.Reset();
        }
    }
    db->Commit();
    w.Close();

    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    t.SetWorkOrder("Mesto", true);
    const QList<int> raw = Raw(t, "Mesto COLLATE CZ DESC, _rid");
    t.First(); // builds the position index: one sorted pass
    t.MoveBy(3000);
    // Taken after the build and the long move, so the limit below covers the reading alone: 60,000
    // steps for 1,500 records, or 40 for each.
    const quint64 steps = session->VmStepsRun();
    QList<int> seen;
    for (int i = 0; i < 1500; ++i) {
        seen << int(t.FieldByName("Cislo").AsInteger());
        t.Next();
    }
    // A sort per page would pass over all 6,009 records for each page.
    EXPECT_LT(session->VmStepsRun() - steps, 60000u);
    EXPECT_EQ(seen, raw.mid(3000, 1500));

    // A post that moves a record drops the index; the next read has the new order.
    ASSERT_TRUE(t.Locate("Cislo", 4));
    t.Edit();
    // Ž sorts behind every other town here, so in descending order record 4 must come first.
    t.FieldByName("Mesto").SetAsString("ŽŽŽ");
    t.Post();
    t.First();
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 4);
    EXPECT_EQ(Walk(t), Raw(t, "Mesto COLLATE CZ DESC, _rid"));
}

TEST_F(WorkOrder, AMasterRangeFollowsIt)
{
    TTable& master = OpenTable("Osoby.DB");
    master.Open();
    TDataSource src(&master);
    TTableDef lines;
    lines.TableName = "Radky.DB";
    lines.FieldDefs.Add("Doklad", TFieldType::ftInteger);
    lines.FieldDefs.Add("Radek", TFieldType::ftInteger);
    lines.FieldDefs.Add("Text", TFieldType::ftString, 10);
    lines.IndexDefs.Add("", "Doklad;Radek", ixPrimary);
    CreateTable(*db, lines);
    TTable& d = OpenTable("Radky.DB");
    d.Open();
    const QStringList texts = {"c", "a", "b", "a"};
    for (int doc = 1; doc <= 2; ++doc)
        for (int r = 0; r < texts.size(); ++r) {
            d.Append();
            d.FieldByName("Doklad").SetAsInteger(doc);
            d.FieldByName("Radek").SetAsInteger(r + 1);
            d.FieldByName("Text").SetAsString(texts[r]);
            d.Post();
        }
    d.SetMasterSource(&src);
    d.SetMasterFields("Cislo");
    ASSERT_TRUE(master.Locate("Cislo", 2));
    // Doklad leads the order because the master's Cislo is matched against it; Text then sorts
    // within the document.
    d.SetWorkOrder("Doklad;Text", true);
    QList<int> rows;
    for (d.First(); !d.Eof(); d.Next()) {
        EXPECT_EQ(d.FieldByName("Doklad").AsInteger(), 2);
        rows << int(d.FieldByName("Radek").AsInteger());
    }
    EXPECT_EQ(rows, QList<int>({1, 3, 2, 4}));
    // The count follows the range too: 4 of the 8 lines.
    EXPECT_EQ(d.RecordCount(), 4);
}

} // namespace
} // namespace orbela::db::test
