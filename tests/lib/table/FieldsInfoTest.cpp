// The fields information companion on real files: title clicks and the orders
// they give, tab and duplicate flags and who hears of them, the query route.
#include "lib/support/DataControlsFixture.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/MarkedRows.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QObject>
#include <QStringList>

using namespace orbela;
using namespace orbela::lib;
using orbela::lib::test::kItems;
using orbela::lib::test::kLines;

namespace {

// A grid and a label as the companion sees them: they note what they are told.
class FakeGrid : public QObject, public IFieldsInfoGrid {
public:
    // The object name matters where an error names the grid: the refused RemoveGrid call in
    // InternalErrorTexts must quote grCizi.
    explicit FakeGrid(const QString& name) { setObjectName(name); }
    QObject* GridObject() override { return this; }
    void ApplyTabStops() override { told << "tabs"; }
    void InvalidateTitles() override { told << "titles"; }
    void InvalidateFieldTitles(const QString& f) override { told << "title " + f; }
    void FieldsInfoLayoutChanged() override { told << "layout"; }
    // Calls are noted in the order they arrive and compared as a whole list, so one extra or
    // swapped notice fails a test. Clear it before the step to be checked.
    QStringList told;
};

// The field name ties a label to one field, so a flag change on another field must leave it
// untold. The text is what the label errors quote.
class FakeLabel : public QObject, public IFieldsInfoLabel {
public:
    FakeLabel(const QString& text, const QString& field) : text_(text), field_(field) {}
    QObject* LabelObject() override { return this; }
    QString LabelText() const override { return text_; }
    QString LabelFieldName() const override { return field_; }
    void FieldsInfoLayoutChanged() override { told << "layout"; }
    QStringList told;

private:
    QString text_, field_;
};

class FieldsInfo : public lib::test::DataControlsFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because Generate needs its database. The tests rely on the
        // generated rows holding Cislo 3 and 7.
        DataControlsFixture::SetUp();
        Generate(40);
    }
    void TearDown() override
    {
        // The companion holds a pointer to source and works on the data set behind it, so it goes
        // before the base class takes down its own objects.
        info.reset();
        DataControlsFixture::TearDown();
    }
    // Builds a fresh companion over the given data set, replacing any earlier one. With an open
    // data set the items are filled at once: Keys can be read straight after this call. The data
    // set must outlive its use through source.
    TFFieldsInfo& Info(db::TDataSet& ds)
    {
        source.SetDataSet(&ds);
        info = std::make_unique<TFFieldsInfo>();
        info->SetDataSource(&source);
        // Hooked up only after SetDataSource, so nothing that happens while attaching is counted
        // in reordered.
        info->OnReOrderDataSet = [this](TFFieldsInfo& s) {
            EXPECT_EQ(&s, info.get());
            ++reordered;
        };
        return *info;
    }
    // The keys as "Field:order", in key order.
    QStringList Keys() const
    {
        // Relies on the sort keys standing first in Items, in key order, with SortKeyCount giving
        // how many there are. Order is 1 for ascending and 2 for descending, so Misto then Castka,
        // both ascending, reads as Misto:1, Castka:1.
        QStringList r;
        for (int i = 0; i < info->SortKeyCount(); ++i)
            r << QStringLiteral("%1:%2").arg(info->Items()[size_t(i)].FieldName).arg(info->Items()[size_t(i)].Order);
        return r;
    }
    static QList<int> Walk(db::TDataSet& t, const QString& key = "Cislo")
    {
        // Moves the table's own cursor and leaves it at the end, so check the current record
        // before calling this.
        QList<int> r;
        for (t.First(); !t.Eof(); t.Next())
            r << int(t.FieldByName(key).AsInteger());
        return r;
    }
    QList<int> Raw(const QString& table, const QString& orderBy, const QString& key = "Cislo", const QString& where = "1")
    {
        // Reads past the table component with plain SQL, which gives an expected order that owes
        // nothing to the code under test. The arguments go in as SQL text, and the default
        // condition 1 lets every row through.
        QList<int> r;
        db::TStmt st(*session, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                   .arg(key, SqlName(*db, table), where, orderBy));
        while (st.Step())
            r << int(st.Int64(0));
        return r;
    }
    qint64 SchemaVersion()
    {
        // SQLite raises this number whenever the schema changes, so equal values before and after
        // a step show that no index was created or dropped in that database file.
        db::TStmt st(*session, QStringLiteral("PRAGMA %1.schema_version").arg(db::QuoteIdentifier(db->SchemaName())));
        st.Step();
        return st.Int64(0);
    }
    static QString ErrorOf(const std::function<void()>& f)
    {
        // Only EInternalError is turned into text; another kind of exception escapes and fails the
        // test. The text for no error has neither the expected start nor the expected ending, so a
        // call that fails to throw is caught too.
        try {
            f();
        } catch (const EInternalError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    // Declared before info, so that it is destroyed after it.
    db::TDataSource source;
    std::unique_ptr<TFFieldsInfo> info;
    int reordered = 0;
};

TEST_F(FieldsInfo, TitleClicksGiveOrdersIndexesAndRows)
{
    TFTable& t = Items();
    TFFieldsInfo& fi = Info(t);
    EXPECT_EQ(Keys(), QStringList({"Cislo:1"})) << "the primary index at the start";
    const qint64 schema = SchemaVersion();

    // Another station's view of the table.
    db::TSession other(tmp.file("main.sqlite"));
    // A second connection to the same file with its own table object. It must keep the primary
    // order through all the clicks, which shows that a chosen order belongs to one table object
    // alone.
    db::TDatabase otherDb(other, "OrbelaLS", tmp.file("LDATA/S"));
    db::TTable otherItems(other);
    otherItems.SetDatabase(&otherDb);
    otherItems.SetTableName(kItems);
    otherItems.Open();
    const QList<int> byNumber = Raw(kItems, "Cislo");

    // One click and the state expected after it. Each case starts from the order the previous one
    // left, so cases cannot be moved, removed or run alone without working out the later ones
    // again.
    struct Case {
        const char* field;
        bool shift;
        QStringList keys;
        // Empty means the primary index. A work order on one ascending field bears the field's
        // name, as with Misto; one that is descending or has several fields is PracIndex.
        const char* indexName;
        // Decides two checks: a reported change raises reordered to 1 and drops the marked rows,
        // while an unreported one leaves both the counter at 0 and the single mark in place.
        bool changed;
        // The closing _rid settles ties, so rows with equal values come in ascending _rid order,
        // even where the field itself is descending.
        const char* order; // the raw ORDER BY of the rows
    };
    const Case cases[] = {
        {"Nazev", false, {"Nazev:1"}, "Nazvy", true, "Nazev COLLATE CZ, _rid"},
        {"Nazev", false, {"Nazev:2"}, "PracIndex", true, "Nazev COLLATE CZ DESC, _rid"},
        {"Nazev", false, {"Cislo:1"}, "", false, "Cislo"}, // back to the primary: no change reported
        {"Misto", false, {"Misto:1"}, "Misto", true, "Misto COLLATE CZ, _rid"},
        {"Castka", true, {"Misto:1", "Castka:1"}, "PracIndex", true, "Misto COLLATE CZ, Castka, _rid"},
        // Shift+click on a further ascending key removes it; the work order on both
        // fields begins with the one left, so it stays (and the next data change
        // takes its second field back as a key).
        {"Castka", true, {"Misto:1"}, "PracIndex", false, "Misto COLLATE CZ, Castka, _rid"},
        // Shift+click on the leading key turning descending drops the others.
        {"Misto", true, {"Misto:2"}, "PracIndex", true, "Misto COLLATE CZ DESC, _rid"},
        {"Datum", false, {"Datum:1"}, "Datum", true, "Datum, _rid"},
        {"Datum", false, {"Datum:2"}, "Data", true, "Datum DESC, _rid"}, // the existing descending index
        {"Pozn", false, {"Datum:2"}, "Data", false, "Datum DESC, _rid"}, // a memo is not sorted
        {"Dvojnasobek", false, {"Datum:2"}, "Data", false, "Datum DESC, _rid"}, // nor a calculated field
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.field) + (c.shift ? " with Shift" : "");
        // The walks of the previous case left the table at its end. Standing on record 7 with
        // exactly one mark gives each click the same start.
        ASSERT_TRUE(t.Locate("Cislo", 7));
        t.MarkedRows().Clear();
        t.MarkedRows().SetCurrentMarked(true);
        reordered = 0;
        fi.TitleClick(&t.FieldByName(c.field), c.shift);
        EXPECT_EQ(Keys(), c.keys) << at;
        // Each field is found by its name, in any case, where the orders moved it.
        for (size_t k = 0; k < info->Items().size(); ++k) {
            const TFFieldsInfoItem& item = info->Items()[k];
            // A value GetOrder does not give back, so a position left unwritten shows up. A field
            // without an order must give -1, a key its index in Items: with Misto and Castka as
            // keys, 0 and 1.
            int position = -2;
            EXPECT_EQ(fi.GetOrder(item.FieldName.toLower(), &position), item.Order) << at;
            EXPECT_EQ(position, item.Order == 0 ? -1 : int(k)) << at << " " << item.FieldName.toStdString();
        }
        // Asking about an unknown field gives 0 and no error, whereas SetOrder throws for one.
        EXPECT_EQ(fi.GetOrder("Chybi"), 0) << at;
        EXPECT_EQ(t.IndexName(), QString(c.indexName)) << at;
        EXPECT_EQ(reordered, c.changed ? 1 : 0) << at;
        EXPECT_EQ(t.MarkedRows().Count(), c.changed ? 0 : 1) << at;
        // Has to stand before Walk, which moves the cursor off the record.
        EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 7) << at << ": the table stays on its record";
        EXPECT_EQ(Walk(t), Raw(kItems, c.order)) << at;
        EXPECT_EQ(SchemaVersion(), schema) << at;
        // Makes the second table read its rows again, so the comparison is not made on what it
        // held before the click.
        otherItems.Refresh();
        EXPECT_EQ(otherItems.IndexName(), QString()) << at;
        EXPECT_EQ(Walk(otherItems), byNumber) << at;
    }
}

TEST_F(FieldsInfo, ADetailKeepsItsMasterFieldsLeading)
{
    TFTable& items = Items();
    db::TDataSource master(&items);
    // The line of document 4 belongs to another master record and must not turn up in the walks
    // below, which expect three lines only.
    AddLines({{3, 1}, {3, 2}, {3, 3}, {4, 1}});
    TFTable& lines = DetailOf(master);
    {
        db::TTable raw(*session);
        raw.SetDatabase(db.get());
        raw.SetTableName(kLines);
        raw.Open();
        for (const int radek : {1, 3, 2}) {
            raw.Locate("Doklad;Radek", QVariantList{3, radek});
            raw.Edit();
            raw.FieldByName("Text").SetAsString(QStringLiteral("T%1").arg(4 - radek));
            raw.Post();
        }
    }
    lines.Open();
    ASSERT_TRUE(items.Locate("Cislo", 3));
    TFFieldsInfo& fi = Info(lines);
    EXPECT_EQ(Keys(), QStringList({"Doklad:1", "Radek:1"}));

    // A plain click normally leaves the clicked field as the sole key. Here Text takes the place
    // of Radek, but Doklad, the field linked to the master, stays in front.
    fi.TitleClick(&lines.FieldByName("Text"), false);
    EXPECT_EQ(Keys(), QStringList({"Doklad:1", "Text:1"}));
    EXPECT_EQ(lines.IndexName(), QStringLiteral("PracIndex"));
    EXPECT_EQ(Walk(lines, "Radek"), QList<int>({3, 2, 1}));
    fi.TitleClick(&lines.FieldByName("Text"), false);
    // The master field turns descending together with Text. All visible lines share Doklad 3, so
    // only the turn of Text shows in the rows.
    EXPECT_EQ(Keys(), QStringList({"Doklad:2", "Text:2"}));
    EXPECT_EQ(Walk(lines, "Radek"), QList<int>({1, 2, 3}));
    // The third click ends the cycle of ascending, descending and primary order, as it does in a
    // table without a master.
    fi.TitleClick(&lines.FieldByName("Text"), false);
    EXPECT_EQ(Keys(), QStringList({"Doklad:1", "Radek:1"}));
    EXPECT_EQ(lines.IndexName(), QString());
}

TEST_F(FieldsInfo, IndexesThatCannotServe)
{
    db::TTableDef d;
    d.TableName = "Bez.DB";
    d.FieldDefs.Add("Kod", db::TFieldType::ftString, 10);
    d.FieldDefs.Add("Kodovani", db::TFieldType::ftString, 10);
    // Kodovani begins with Kod, so a search by the start of the index's field list would wrongly
    // take this index for a click on Kod.
    d.IndexDefs.Add("PodleKodovani", "Kodovani", 0);
    db::CreateTable(*db, d);
    TFTable& t = NewTable("Bez.DB");
    t.Open();
    for (const char* k : {"b", "c", "a"}) {
        t.Append();
        t.FieldByName("Kod").SetAsString(k);
        t.FieldByName("Kodovani").SetAsString(QString(k) + "x");
        t.Post();
    }
    TFFieldsInfo& fi = Info(t);

    // Without a primary index a click leaves the order as it is, and no arrow
    // shows another.
    fi.TitleClick(&t.FieldByName("Kod"), false);
    EXPECT_EQ(t.IndexName(), QString());
    EXPECT_FALSE(t.HasWorkOrder());
    EXPECT_EQ(reordered, 0);
    EXPECT_EQ(Keys(), QStringList());
    EXPECT_EQ(fi.GetOrder("Kod"), 0);

    // With one, an index on a field whose name merely begins with the wanted
    // field's name is not taken.
    t.Close();
    // An empty name with ixPrimary makes the primary index. The values bx, cx and ax are all
    // different, as its key requires.
    t.AddIndex("", "Kodovani", db::ixPrimary);
    t.Open();
    fi.TitleClick(&t.FieldByName("Kod"), false);
    EXPECT_EQ(t.IndexName(), QStringLiteral("Kod"));
    // Shows that the order was made for this click and that PodleKodovani was passed over.
    EXPECT_TRUE(t.HasWorkOrder());
    EXPECT_EQ(t.IndexDefs()[0].Fields, QStringLiteral("Kod"));
}

TEST_F(FieldsInfo, AFailedReOrderLeavesTheArrowsOfTheOrderTheRowsHave)
{
    // The record being edited must be saved before the order changes; its
    // save is refused, so the table keeps its order.
    TFTable& t = Items();
    TFFieldsInfo& fi = Info(t);
    FakeGrid grid("grid");
    fi.AddGrid(&grid);
    // Stands for a save refused by the application. The exception has to pass through TitleClick
    // to the caller.
    t.BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Záznam nelze uložit."); };
    struct Case {
        const char* field;
        bool shift;
    };
    const Case cases[] = {
        {"Nazev", false}, // an index serves
        {"Misto", false}, // a work order
        {"Castka", true}, // a further key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        t.First();
        // A changed, unsaved record is what forces a save when the order changes; without the edit
        // BeforePost would not be called.
        t.Edit();
        t.FieldByName("Nazev").SetAsString("Rozepsáno");
        grid.told.clear();
        EXPECT_ANY_THROW(fi.TitleClick(&t.FieldByName(c.field), c.shift));
        EXPECT_EQ(t.IndexName(), QString());
        // The clicked field must not linger as a key: the companion has to show the order the
        // table really has, not the one asked for.
        EXPECT_EQ(Keys(), QStringList({"Cislo:1"}));
        EXPECT_EQ(fi.GetOrder(c.field), 0);
        EXPECT_TRUE(grid.told.contains("titles")) << "the arrows are painted anew";
        // Drops the edit, so that the next case can move to the first record without meeting the
        // refused save.
        t.Cancel();
    }
    t.BeforePost = nullptr;
    fi.RemoveGrid(&grid);
}

TEST_F(FieldsInfo, FlagsAndWhoIsTold)
{
    TFTable& t = Items();
    TFFieldsInfo& fi = Info(t);
    FakeGrid grid("grPolozky");
    FakeLabel nazev("Název", "Nazev"), misto("Místo", "Misto");
    fi.AddGrid(&grid);
    fi.AddLabel(&nazev);
    fi.AddLabel(&misto);

    fi.SetTabelator("Nazev", true);
    // A tab flag touches the tab stops and one title. The duplicate flag below gives the title
    // notice alone.
    EXPECT_EQ(grid.told, QStringList({"tabs", "title Nazev"}));
    EXPECT_EQ(nazev.told, QStringList({"layout"}));
    EXPECT_TRUE(misto.told.isEmpty());
    grid.told.clear();
    nazev.told.clear();
    fi.SetTabelator("Nazev", true); // no change: nobody is told
    fi.SetDuplikace("Misto", true);
    EXPECT_EQ(grid.told, QStringList({"title Misto"}));
    EXPECT_EQ(misto.told, QStringList({"layout"}));
    EXPECT_TRUE(nazev.told.isEmpty());

    grid.told.clear();
    misto.told.clear();
    // The batch calls only store flags. BatchApply then sends one round for all of them: tab stops
    // and layout to the grid, and layout to the labels, even to Misto, whose flags the batch did
    // not touch.
    fi.BatchSetTabelator("Castka", true);
    fi.BatchSetDuplikace("Castka", true);
    fi.BatchSetDuplTab("Datum", true, false);
    EXPECT_TRUE(grid.told.isEmpty());
    fi.BatchApply();
    EXPECT_EQ(grid.told, QStringList({"tabs", "layout"}));
    EXPECT_EQ(misto.told, QStringList({"layout"}));

    // Nazev from the single call and Castka from the batch; Datum was given the duplicate flag
    // only.
    EXPECT_EQ(fi.TabCount(), 2);
    EXPECT_TRUE(fi.AnyDupl());
    // Both start opposite to the expected result, so GetDuplTab has to write each of them.
    bool dupl = false, tab = true;
    fi.GetDuplTab("Datum", dupl, tab);
    EXPECT_TRUE(dupl);
    EXPECT_FALSE(tab);
    EXPECT_FALSE(fi.GetTabelator("Neni"));

    // A freed grid or label is gone from the lists.
    {
        // Leaves its list by being destroyed at the end of the block, with no call to RemoveGrid.
        FakeGrid second("grDruha");
        fi.AddGrid(&second);
        EXPECT_EQ(fi.GridCount(), 2);
    }
    EXPECT_EQ(fi.GridCount(), 1);
    fi.RemoveLabel(&misto);
    EXPECT_EQ(fi.LabelCount(), 1);

    // Reopening the table forgets the flags; a work order stays.
    fi.TitleClick(&t.FieldByName("Misto"), false);
    grid.told.clear();
    t.Close();
    EXPECT_EQ(fi.Items().size(), 0u);
    EXPECT_FALSE(fi.GetTabelator("Nazev"));
    t.Open();
    EXPECT_FALSE(fi.GetTabelator("Nazev"));
    EXPECT_FALSE(fi.AnyDupl());
    EXPECT_EQ(t.IndexName(), QStringLiteral("Misto"));
    EXPECT_EQ(Keys(), QStringList({"Misto:1"}));
    // The list was cleared before Close, so the single entry also shows that closing tells the
    // grid nothing.
    EXPECT_EQ(grid.told, QStringList({"layout"})) << "the open lays the grid out again";
}

TEST_F(FieldsInfo, InternalErrorTexts)
{
    TFTable& t = Items();
    TFFieldsInfo& fi = Info(t);
    FakeGrid grid("grPolozky");
    FakeLabel label("Název", "Nazev");
    // AddLabel accepts any QObject when compiled and refuses one that is not a label only when
    // run.
    QObject notALabel;
    fi.AddGrid(&grid);
    fi.AddLabel(&label);
    FakeGrid stranger("grCizi");
    // The calls run in order on the same companion and table, and some leave state behind. The one
    // that closes the table has to stay last, since those before it need it open.
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { fi.SetTabelator("Neni", true); }, "SetTabelator: udaj Neni nenalezen"},
        {[&] { fi.BatchSetTabelator("Neni", true); }, "BatchSetTabelator: udaj Neni nenalezen"},
        {[&] { fi.SetDuplikace("Neni", true); }, "SetDuplikace: udaj Neni nenalezen"},
        {[&] { fi.BatchSetDuplikace("Neni", true); }, "BatchSetDuplikace: udaj Neni nenalezen"},
        {[&] { fi.BatchSetDuplTab("Neni", true, true); }, "BatchSetDuplTab: udaj Neni nenalezen"},
        {[&] { fi.SetOrder("Neni", 1, false); }, "chyba: neaktualizovany seznam"},
        {[&] { fi.AddGrid(&grid); }, "Pokus o duplicitni zarazeni mrizky do seznamu"},
        {[&] { fi.RemoveGrid(nullptr); }, "RemoveGrid: AGrid je nil"},
        {[&] { fi.RemoveGrid(&stranger); }, "RemoveGrid: pokus odstranit nezarazenou mrizku <grCizi>"},
        {[&] { fi.AddLabel(&notALabel); }, "AddLabel: ALabel neni TFLabel"},
        {[&] { fi.AddLabel(&label); }, "AddLabel: duplicitni vyskyt TLabel=Název"},
        {[&] {
             // Has the same field as the listed label but is another object: membership goes by
             // the object, not by the field name.
             FakeLabel other("Jiný", "Nazev");
             fi.RemoveLabel(&other);
         },
         "RemoveLabel: nezarazeny TLabel <Jiný>"},
        {[&] {
             // SetOrder only notes the keys, the last argument adding to those already there. The
             // table is asked for the order in ReOrderDataSet, so that is where the error arises.
             fi.SetOrder("Misto", 1, false);
             fi.SetOrder("Dvojnasobek", 1, true); // a key the table cannot order by
             fi.ReOrderDataSet();
         },
         "ReOrderByIndex: chyba pri vytvareni pracovniho indexu: "},
        {[&] {
             t.Close();
             fi.SetOrder("Nazev", 1, false);
         },
         "SetOrder: DataSet neni aktivni"},
    };
    for (const auto& c : cases) {
        const QString error = ErrorOf(c.call);
        // Only the start is compared, because some texts go on with details, such as the reason
        // the work index could not be made.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.text))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral(" (FFieldsInfo)"))) << error.toStdString();
    }
    // The table must still open after all the refused calls, the failed work order among them.
    t.Open();
    EXPECT_TRUE(t.Active());
}

TEST_F(FieldsInfo, TheQueryRouteOrdersByQuotedNames)
{
    ui::TScriptedMessageService script;
    // Puts the scripted service in place for this scope, so the question below is answered by the
    // script instead of waiting for a user.
    ui::TScopedMessageService scoped(&script);
    db::TQuery q(*session);
    q.SetDatabase(db.get());
    q.SetSQL("SELECT Cislo, Nazev, Misto FROM \"Polozky.DB\"\nWHERE Cislo < 30");
    q.Open();
    TFFieldsInfo& fi = Info(q); // a query has no index: no orders, no error
    EXPECT_EQ(fi.Items().size(), 3u);
    EXPECT_EQ(Keys(), QStringList());

    fi.SetOrder("Misto", 2, false);
    fi.ReOrderDataSet();
    // The new text is the first line of the old one followed by an ORDER BY line. The WHERE line
    // is gone, which is why the rows are compared with Raw over the whole table.
    EXPECT_EQ(q.SQL(), QStringLiteral("SELECT Cislo, Nazev, Misto FROM \"Polozky.DB\"\nORDER BY \"Misto\" DESC"));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(Walk(q), Raw(kItems, "Misto COLLATE CZ DESC"));

    // No keys: the physical order, after a word to the user.
    script.Expect(ui::IDOK, "DBG Query: nastaveno fyzicke poradi vet?");
    // Order 0 takes the field out of the keys, which leaves none here.
    fi.SetOrder("Misto", 0, false);
    fi.ReOrderDataSet();
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(q.SQL(), QStringLiteral("SELECT Cislo, Nazev, Misto FROM \"Polozky.DB\""));
    EXPECT_TRUE(q.Active());
}

TEST_F(FieldsInfo, WithTheWorkQueryATableWithoutPrimaryIndexIsOrderedByQuery)
{
    db::TTableDef d;
    d.TableName = "Bez.DB";
    d.FieldDefs.Add("Kod", db::TFieldType::ftString, 10);
    db::CreateTable(*db, d);
    TFTable& t = NewTable("Bez.DB");
    t.Open();
    // Entered out of order, and chosen so that Czech sorting shows: č follows c, and ch counts as
    // one letter after h. Sorting by single characters would put ch before h.
    for (const char* k : {"č", "c", "ch", "h"}) {
        t.Append();
        t.FieldByName("Kod").SetAsString(QString::fromUtf8(k));
        t.Post();
    }
    TFFieldsInfo& fi = Info(t);
    // Must be set before the click. Without it, the same click on a table with no primary index
    // changes nothing, as IndexesThatCannotServe checks.
    fi.UseWrkQuery = true;
    fi.TitleClick(&t.FieldByName("Kod"), false);
    ASSERT_NE(fi.WorkQuery(), nullptr);
    // The companion points the source at its own query and closes the table, so whatever reads
    // through the source now gets the query's rows, and t no longer follows it.
    EXPECT_EQ(source.DataSet(), fi.WorkQuery());
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(fi.WorkQuery()->SQL(), QStringLiteral("SELECT * FROM \"Bez.DB\"\nORDER BY \"Kod\" ASC"));
    QStringList kody;
    for (fi.WorkQuery()->First(); !fi.WorkQuery()->Eof(); fi.WorkQuery()->Next())
        kody << fi.WorkQuery()->FieldByName("Kod").AsString();
    EXPECT_EQ(kody, QStringList({"c", "č", "h", "ch"}));
}

} // namespace
