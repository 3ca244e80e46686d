// Marked records: marking by click, Ctrl and Shift, stepping through the marks,
// their order under every index, deleting them and the conditions over them.
#include "TableFixture.h"

#include "platform/db/TableDefs.h"

#include <algorithm>
#include <random>

using namespace orbela;
using namespace orbela::lib;
using namespace orbela::lib::test;

// Exercises the set of marked records that a TFTable keeps, reached through MarkedRows(), and the
// adapters that let data controls use the same set. The helpers position the table and read the
// marks back as Cislo values, so a test can compare the set's order with a walk over the table
// itself. MarkAll, BookmarkOf and TableOrder move the table's cursor, so checks of the current
// record depend on what ran before them. Message boxes are answered from a script in the boxes
// member, and expected questions have to be queued before the call that asks them.
class MarkedRowsTest : public TableFixture {
protected:
    // The Cislo values of the marks, in the order of the set.
    std::vector<int> Marked(TFTable& t)
    {
        std::vector<int> r;
        // Looks each mark up by its record id instead of going to it, so a mark whose record is
        // gone gives -1 here and doesn't throw. Values[0] is the table's first column, so the
        // helper suits tables where that is Cislo.
        for (const auto& b : t.MarkedRows().Bookmarks()) {
            const auto rows = t.FetchRows({db::TDataSet::BookmarkRid(b)});
            r.push_back(rows.empty() ? -1 : rows.front().Values[0].toInt());
        }
        return r;
    }
    // Sets the mark instead of toggling it, so a number given twice stays marked. The cursor is
    // left on the last number given.
    void MarkAll(TFTable& t, std::initializer_list<int> numbers)
    {
        for (int c : numbers) {
            Goto(t, c);
            t.MarkedRows().SetCurrentMarked(true);
        }
    }
    // Moves the cursor as a side effect: the table stays on the record whose bookmark is returned.
    db::TBookmark BookmarkOf(TFTable& t, int cislo)
    {
        Goto(t, cislo);
        return t.GetBookmark();
    }
    // The Cislo values in the table's own order.
    std::vector<int> TableOrder(TFTable& t)
    {
        // Walks the open table under its current index and filter, and leaves the cursor at the
        // end. Callers that need a position must go there again.
        std::vector<int> r;
        for (t.First(); !t.Eof(); t.Next())
            r.push_back(Current(t));
        return r;
    }
    // A member, so each test starts with an empty script and an empty list of shown boxes.
    ui::TScriptedMessageService boxes;
};

TEST_F(MarkedRowsTest, PlainAndCtrlClicks)
{
    FillNumbers(6);
    TFTable& t = NewTable();
    t.Open();
    struct Step {
        int row;
        bool ctrl;
        std::vector<int> marked;
    };
    // The steps run on one table and build on each other: a row can't be moved or dropped without
    // reworking the ones after it. The expected lists are in table order, not click order, so Ctrl
    // on 1 after 5 gives {1, 5}.
    const Step steps[] = {
        {2, false, {2}},
        {2, false, {}},     // a plain click on the only marked record unmarks it
        {3, false, {3}},
        {5, false, {5}},    // a plain click moves the single mark
        {1, true, {1, 5}},  // Ctrl adds
        {5, true, {1}},     // Ctrl removes
        {4, false, {4}},
        {6, true, {4, 6}},
        {4, false, {4}},    // a plain click on one of several keeps only it
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.row) + (s.ctrl ? " ctrl" : ""));
        Goto(t, s.row);
        t.MarkedRows().Mark(s.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(Marked(t), s.marked);
    }
}

TEST_F(MarkedRowsTest, ShiftClickGivesTheRangeTheStateOfTheRecordCurrentBefore)
{
    FillNumbers(6);
    // from is the record current before the click, to is the clicked one. The state of from, read
    // before the range changes, decides what the range becomes.
    struct Case {
        std::vector<int> before;
        int from, to;
        std::vector<int> after;
    };
    // In {1, 6} with 1->4, record 1 is marked, so 1 to 4 become marked and 6, outside the range,
    // keeps its mark. In {2, 3, 4} with 6->3, record 6 is unmarked, so 3 to 6 are unmarked and 2
    // is left.
    const Case cases[] = {
        {{5}, 2, 5, {}},                // from an unmarked record: the range is unmarked, ends included
        {{5}, 5, 2, {2, 3, 4, 5}},      // from a marked one: the range is marked
        {{1, 6}, 1, 4, {1, 2, 3, 4, 6}},
        {{2, 3, 4}, 6, 3, {2}},         // upwards from an unmarked record
        {{3}, 3, 3, {}},                // on the current record: toggles
        {{}, 3, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        // A new table for each case, so no marks carry over from the one before.
        TFTable& t = NewTable();
        t.Open();
        for (int m : c.before) {
            Goto(t, m);
            t.MarkedRows().SetCurrentMarked(true);
        }
        // The order of these two calls matters: BookmarkOf moves the cursor, and the record
        // clicked must be the current one when MarkRange runs.
        const db::TBookmark a = BookmarkOf(t, c.from);
        const db::TBookmark b = BookmarkOf(t, c.to); // the grid is on the clicked record
        t.MarkedRows().MarkRange(a, b);
        EXPECT_EQ(Marked(t), c.after);
        // Walking the range must not leave the table elsewhere, and the controls must be enabled
        // again afterwards, or the grid would stop following the table.
        EXPECT_EQ(Current(t), c.to);
        EXPECT_FALSE(t.ControlsDisabled());
    }
}

TEST_F(MarkedRowsTest, SteppingThroughTheMarks)
{
    FillNumbers(5);
    TFTable& t = NewTable();
    t.Open();
    TMarkedRows& m = t.MarkedRows();
    // With an empty set the stepping calls return false and AtLastMarked is true, so a loop that
    // runs until the last mark ends at once.
    EXPECT_FALSE(m.FirstMarked());
    EXPECT_FALSE(m.NextMarked());
    EXPECT_TRUE(m.AtLastMarked()); // nothing marked
    // Marked in the reverse of table order, so that FirstMarked landing on 2 shows it goes by the
    // table's order and not by the order of marking.
    MarkAll(t, {4, 2});
    ASSERT_TRUE(m.FirstMarked());
    EXPECT_EQ(Current(t), 2);
    EXPECT_TRUE(m.AtFirstMarked());
    EXPECT_FALSE(m.AtLastMarked());
    ASSERT_TRUE(m.NextMarked());
    EXPECT_EQ(Current(t), 4);
    EXPECT_FALSE(m.NextMarked()); // on the last mark: stays
    EXPECT_EQ(Current(t), 4);
    EXPECT_TRUE(m.AtLastMarked());
    ASSERT_TRUE(m.PriorMarked());
    EXPECT_EQ(Current(t), 2);
    EXPECT_FALSE(m.PriorMarked());
    EXPECT_TRUE(m.AtFirstMarked());
    // From an unmarked record between them.
    Goto(t, 3);
    // The current record need not be marked: stepping looks for the nearest mark after or before
    // its place, here 4 forwards and 2 backwards.
    ASSERT_TRUE(m.NextMarked());
    EXPECT_EQ(Current(t), 4);
    Goto(t, 3);
    ASSERT_TRUE(m.PriorMarked());
    EXPECT_EQ(Current(t), 2);
    ASSERT_TRUE(m.LastMarked());
    EXPECT_EQ(Current(t), 4);
    EXPECT_TRUE(m.AtLastMarked());
}

TEST_F(MarkedRowsTest, MarksFollowTheTablesOrderUnderEveryIndex)
{
    // Czech order (ch after h), case-insensitive ties, equal amounts broken by
    // the bookmark, and a descending index.
    const QStringList names = {"Hora", "Chlup", "cyril", "Cyril", "Čáp", "Adam", "hora", "Bára"};
    {
        db::TTable& p = NewPlainTable("Osoby.DB");
        p.Open();
        int i = 0;
        for (const QString& n : names) {
            p.Append();
            // Cislo follows the position in names, from 1 for Hora to 8 for Bára. The marks are
            // compared by these numbers.
            p.FieldByName("Cislo").SetAsInteger(++i);
            p.FieldByName("Jmeno").SetAsString(n);
            // i % 3 makes ties on purpose: amount 0 for records 3 and 6, 1 for 1, 4 and 7, 2 for
            // 2, 5 and 8. Within such a group the index on Castka alone can't decide the order.
            p.FieldByName("Castka").SetAsFloat(i % 3);
            p.Post();
        }
        p.Close();
    }
    db::AddIndex(*db, "Osoby.DB", db::TIndexDef{"Castka dolu", "Castka", db::ixDescending, {}});
    struct Order {
        const char* indexName;
        const char* fieldNames;
    };
    // An empty pair means the table's default order. The others select an index by name or by its
    // fields, the last one being the descending index added above.
    const Order orders[] = {{"", ""}, {"Jmena", ""}, {"", "Jmeno"}, {"", "Castka;Jmeno"}, {"Castka dolu", ""}};
    // A fixed seed, so the generator gives the same numbers on each run and a failure can be
    // repeated.
    std::mt19937 rng(7);
    for (const Order& o : orders) {
        SCOPED_TRACE(std::string(o.indexName) + "/" + o.fieldNames);
        TFTable& t = NewTable();
        t.SetIndexName(o.indexName);
        // Called just when there are field names, so that a case with an index name doesn't have
        // its choice touched by an empty list.
        if (*o.fieldNames)
            t.SetIndexFieldNames(o.fieldNames);
        t.Open();
        std::vector<int> all(size_t(names.size()));
        std::iota(all.begin(), all.end(), 1);
        // The marks are set in shuffled order, so a sorted result can come from the set's own
        // ordering and not from the order of marking.
        std::shuffle(all.begin(), all.end(), rng);
        for (int c : all) {
            Goto(t, c);
            t.MarkedRows().SetCurrentMarked(true);
        }
        // Every record is marked, so the list of marks must equal the whole walk over the table,
        // ties included.
        EXPECT_EQ(Marked(t), TableOrder(t));
        // Every record is found as marked, and stepping visits them in order.
        std::vector<int> walked;
        // NextMarked returns false on the last mark, which ends the loop.
        for (bool ok = t.MarkedRows().FirstMarked(); ok; ok = t.MarkedRows().NextMarked()) {
            EXPECT_TRUE(t.MarkedRows().IsCurrentMarked());
            walked.push_back(Current(t));
        }
        EXPECT_EQ(walked, TableOrder(t));
    }
}

TEST_F(MarkedRowsTest, OrderSurvivesEditedKeysDeletedRowsAndAChangeOfIndex)
{
    Fill({{1, "Dan"}, {2, "Adam"}, {3, "Cyril"}, {4, "Bára"}, {5, "Eva"}});
    TFTable& t = NewTable();
    // By name the records run Adam 2, Bára 4, Cyril 3, Dan 1, Eva 5. The expected lists below
    // follow from this.
    t.SetIndexName("Jmena");
    t.Open();
    MarkAll(t, {1, 3, 2});
    EXPECT_EQ(Marked(t), (std::vector<int>{2, 3, 1})); // Adam, Cyril, Dan

    // Cyril becomes Zdeněk: the mark stays and moves to its place.
    Goto(t, 3);
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Zdeněk");
    t.Post();
    // The mark belongs to the record and not to its key values, so changing the indexed field
    // doesn't lose it.
    EXPECT_TRUE(t.MarkedRows().IsCurrentMarked());
    // Now Adam, Dan, Zdeněk. The set has to notice the changed key: with the old order kept, 3
    // would still stand before 1.
    EXPECT_EQ(Marked(t), (std::vector<int>{2, 1, 3}));
    std::vector<int> walked;
    for (bool ok = t.MarkedRows().FirstMarked(); ok; ok = t.MarkedRows().NextMarked())
        walked.push_back(Current(t));
    EXPECT_EQ(walked, (std::vector<int>{2, 1, 3}));

    // Dan is deleted by someone else: his mark stays, going to it fails.
    {
        // Deleting through a second table object goes round t and its marks, as another user's
        // delete would.
        db::TTable& other = NewPlainTable("Osoby.DB");
        other.Open();
        ASSERT_TRUE(other.Locate("Cislo", 1));
        other.Delete();
        other.Close();
    }
    t.Refresh();
    // Refresh doesn't prune the set, so the mark of the deleted record still counts.
    EXPECT_EQ(t.MarkedRows().Count(), 3);
    ASSERT_TRUE(t.MarkedRows().FirstMarked());
    EXPECT_EQ(Current(t), 2);
    try {
        // The next mark after Adam is Dan's, whose record is gone. Stepping reports this as an
        // error and doesn't skip on to Zdeněk.
        t.MarkedRows().NextMarked();
        FAIL() << "record not found expected";
    } catch (const db::EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(db::kErrRecordNotFound));
    }
    // Marking others still keeps the list sorted around the dead mark.
    Goto(t, 5);
    t.MarkedRows().SetCurrentMarked(true);
    Goto(t, 4);
    t.MarkedRows().SetCurrentMarked(true);
    std::vector<int> alive;
    // Marked gives -1 for the dead mark. It is left out because just the order of the living ones
    // is checked.
    for (int c : Marked(t))
        if (c != -1)
            alive.push_back(c);
    EXPECT_EQ(alive, (std::vector<int>{2, 4, 5, 3})); // Adam, Bára, Eva, Zdeněk

    // Another index re-sorts the marks.
    t.SetIndexName("");
    // Without an index name the order is by Cislo again. The set is re-sorted without being marked
    // anew, and the dead mark is still among the five counted below.
    alive.clear();
    for (int c : Marked(t))
        if (c != -1)
            alive.push_back(c);
    EXPECT_EQ(alive, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(t.MarkedRows().Count(), 5);
}

// Random marking, key edits through the table and changes of index: after every
// step the marks stand in the table's own order.
TEST_F(MarkedRowsTest, RandomMarkingAndEditingKeepsTheMarksInTableOrder)
{
    // Names that differ in case alone, accented ones and an empty one. Twelve records drawn from
    // eleven names must repeat at least one, so equal keys are certain to occur at the start.
    const QStringList pool = {"Adam", "adam", "Bára", "Čeněk", "Cyril", "Hora", "Chlup", "Íva", "Žofie", "zdena", ""};
    Fill({});
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives a number from 0 to n - 1, so n must be above zero.
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        db::EmptyTable(*db, "Osoby.DB");
        QList<QPair<int, QString>> rows;
        for (int i = 1; i <= 12; ++i)
            rows << qMakePair(i, pool[pick(int(pool.size()))]);
        Fill(rows);
        TFTable& t = NewTable();
        t.Open();
        for (int step = 0; step < 120; ++step) {
            const int row = 1 + pick(12);
            // Two of the four outcomes toggle a mark, so marking is about twice as frequent as
            // editing a key or changing the index.
            switch (pick(4)) {
            case 0:
            case 1:
                Goto(t, row);
                t.MarkedRows().ToggleCurrent();
                break;
            case 2:
                Goto(t, row);
                t.Edit();
                t.FieldByName("Jmeno").SetAsString(pool[pick(int(pool.size()))]);
                t.Post();
                break;
            default:
                // The index changes while the table is open and marks exist, so the next
                // comparison needs a set already re-sorted.
                t.SetIndexName(pick(2) ? "Jmena" : "");
                break;
            }
            // The expected list is built the other way round: walk the table and ask of each
            // record whether it is marked. It checks both the order and the lookup by bookmark,
            // which would miss marks in a badly sorted set.
            std::vector<int> expected;
            for (int c : TableOrder(t)) {
                Goto(t, c);
                if (t.MarkedRows().IsMarked(t.GetBookmark()))
                    expected.push_back(c);
            }
            // ASSERT ends the test at the first bad step, since later steps would build on a wrong
            // set. The seed and step name the place.
            ASSERT_EQ(Marked(t), expected) << "step " << step;
        }
    }
}

TEST_F(MarkedRowsTest, ANewUnsavedRecordCannotBeMarked)
{
    FillNumbers(2);
    TFTable& t = NewTable();
    t.Open();
    // Appended but not posted, so the record isn't stored yet and has no lasting bookmark to mark.
    // Both ways of marking must leave the set empty.
    t.Append();
    t.MarkedRows().SetCurrentMarked(true);
    t.MarkedRows().Mark(Qt::NoModifier);
    EXPECT_EQ(t.MarkedRows().Count(), 0);
    EXPECT_FALSE(t.MarkedRows().IsCurrentMarked());
}

TEST_F(MarkedRowsTest, MarksSurviveClosingAndReopening)
{
    FillNumbers(3);
    TFTable& t = NewTable();
    t.Open();
    MarkAll(t, {3, 1});
    t.Close();
    // The set belongs to the table object and not to its open state, so it can be counted while
    // the table is closed.
    EXPECT_EQ(t.MarkedRows().Count(), 2);
    t.Open();
    EXPECT_EQ(Marked(t), (std::vector<int>{1, 3}));
}

namespace {
// Counts what a bound control would be told. A change of marks arrives as LayoutChanged.
class TLayoutCounter : public db::TDataLink {
public:
    int layouts = 0;
    int changes = 0;
protected:
    void LayoutChanged() override { ++layouts; }
    void DataSetChanged() override { ++changes; }
};
} // namespace

TEST_F(MarkedRowsTest, ChangesOfMarksRepaintTheControls)
{
    FillNumbers(3);
    TFTable& t = NewTable();
    t.Open();
    // The source is declared before the link, so the link is destroyed first and doesn't outlive
    // what it is attached to.
    db::TDataSource source(&t);
    TLayoutCounter link;
    link.SetDataSource(&source);
    t.MarkedRows().Clear(); // empty: nothing to tell
    EXPECT_EQ(link.layouts, 0);
    t.MarkedRows().ToggleCurrent();
    EXPECT_EQ(link.layouts, 1);
    t.MarkedRows().ToggleCurrent();
    EXPECT_EQ(link.layouts, 2);
    t.MarkedRows().SetCurrentMarked(false); // no change
    EXPECT_EQ(link.layouts, 2);
    t.MarkedRows().ToggleCurrent();
    t.MarkedRows().Clear();
    // One notification for the toggle and one for clearing a set that isn't empty: 2 + 1 + 1 = 4.
    EXPECT_EQ(link.layouts, 4);
}

// --- deleting the marked records ----------------------------------------------------

TEST_F(MarkedRowsTest, DeleteMarkedAsksOnceAndDeletesFromTheLast)
{
    struct Case {
        std::vector<int> marks;
        bool confirm;
        int answer;
        QString question;
        std::vector<int> deletedInOrder;
    };
    // The question is in the singular for one mark and in the plural for several. In the last case
    // no box is expected, so its answer and question serve no call.
    const Case cases[] = {
        {{3}, true, ui::IDYES, "Smazat označený záznam?", {3}},
        {{1, 3, 5}, true, ui::IDYES, "Smazat označené záznamy?", {5, 3, 1}},
        {{1, 3, 5}, true, ui::IDNO, "Smazat označené záznamy?", {}},
        {{2, 4}, false, 0, "", {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString() + (c.confirm ? "" : " no question"));
        db::EmptyTable(*db, "Osoby.DB");
        FillNumbers(5);
        TFTable& t = NewTable();
        t.ConfirmUsrDelete = c.confirm;
        std::vector<int> deleted;
        bool confirmSeen = false;
        // Runs before each delete, recording the order and whether the table would ask about that
        // single record. It holds references to this iteration's locals, so nothing may be deleted
        // through t once the iteration is over.
        t.BeforeDelete = [&](db::TDataSet& d) {
            deleted.push_back(int(d.FieldByName("Cislo").AsInteger()));
            confirmSeen = t.ConfirmUsrDelete;
        };
        t.Open();
        for (int m : c.marks) {
            Goto(t, m);
            t.MarkedRows().SetCurrentMarked(true);
        }
        // The expected box is queued before DeleteMarked, which shows it at once and needs the
        // answer.
        if (c.confirm)
            boxes.Expect(c.answer, c.question, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2); // No on Enter
        t.MarkedRows().DeleteMarked();
        EXPECT_EQ(deleted, c.deletedInOrder);
        // DeleteMarked asks for the whole set, so the table's own question is off while it deletes
        // and is put back afterwards, as the next check shows.
        EXPECT_FALSE(confirmSeen) << "no question per record";
        EXPECT_EQ(t.ConfirmUsrDelete, c.confirm);
        EXPECT_EQ(Count(), 5 - qint64(c.deletedInOrder.size()));
        // Answering No keeps the marks, 3 in that case. After the deletes the set is empty.
        EXPECT_EQ(t.MarkedRows().Count(), c.deletedInOrder.empty() ? int(c.marks.size()) : 0);
        if (!c.deletedInOrder.empty()) {
            EXPECT_TRUE(t.MarkedRows().AtLastMarked());
        }
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        // Guards the call of back(), which needs at least one box shown.
        if (c.confirm) {
            EXPECT_EQ(boxes.Shown().back().caption, "Orbela - Osoby");
        }
    }
}

TEST_F(MarkedRowsTest, ARefusalEndsDeleteMarkedAndKeepsWhatWasDeleted)
{
    FillNumbers(5);
    TFTable& t = NewTable();
    t.BeforeDelete = [](db::TDataSet& d) {
        if (d.FieldByName("Cislo").AsInteger() == 3)
            throw db::EAbort();
    };
    t.Open();
    MarkAll(t, {1, 3, 5});
    // Deleting runs from the last mark: 5 goes, 3 is refused, and the exception leaves before 1 is
    // reached.
    EXPECT_THROW(t.MarkedRows().DeleteMarked(), db::EAbort);
    EXPECT_EQ(Count(), 4);                              // 5 is gone
    EXPECT_EQ(Marked(t), (std::vector<int>{1, 3}));     // the rest stays marked
    EXPECT_FALSE(t.ConfirmUsrDelete);                   // as it was (the fixture's)
}

// A delete that cannot run is refused before its question, as the delete of
// one record is: a ban aborts silently, a right the user lacks says so.
TEST_F(MarkedRowsTest, ARefusedDeleteOfMarksAsksNothing)
{
    struct Case {
        const char* what;
        bool ban;
        QString right; // the rights gate's refusal
    };
    const Case cases[] = {
        {"a ban", true, QString()},
        {"a right the user lacks", false, QStringLiteral("Nemáte oprávnění „Mazat data účetnictví“.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::EmptyTable(*db, "Osoby.DB");
        FillNumbers(5);
        TFTable& t = NewTable();
        t.ExMode = c.ban ? TTableExtendedMode(emNoDelete) : TTableExtendedMode(0);
        // The gate returns the text of the refusal, and an empty text allows the change. It is
        // shared by the tables and captures c by reference, so it has to be reset before this
        // iteration ends.
        TableRightsGate() = [&c](const TFTable&, db::TDataChange change) {
            return change == db::TDataChange::Delete ? c.right : QString();
        };
        // Switched on so that a question would really come if the refusal were checked too late.
        t.ConfirmUsrDelete = true;
        t.Open();
        MarkAll(t, {1, 3});
        if (c.ban) {
            EXPECT_THROW(t.MarkedRows().DeleteMarked(), db::EAbort);
        } else {
            try {
                t.MarkedRows().DeleteMarked();
                // ADD_FAILURE and not FAIL, because FAIL would return from the test and skip
                // resetting the gate below.
                ADD_FAILURE() << "not refused";
            } catch (const db::EDatabaseError& e) {
                EXPECT_EQ(e.Message(), c.right);
            }
        }
        TableRightsGate() = nullptr;
        EXPECT_TRUE(boxes.Shown().empty()) << "asked before the refusal";
        EXPECT_EQ(Count(), 5);
        EXPECT_EQ(Marked(t), (std::vector<int>{1, 3}));
        EXPECT_TRUE(t.ConfirmUsrDelete);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

// --- conditions over the marks ------------------------------------------------------

TEST_F(MarkedRowsTest, FilterTextAndSqlConditionSelectExactlyTheMarks)
{
    FillNumbers(6);
    TFTable& t = NewTable();
    t.Open();
    EXPECT_EQ(t.MarkedRows().GetFilterText(), "");
    MarkAll(t, {5, 2});
    // An unmarked record is made current, so the check below would notice if building the
    // conditions moved the table.
    Goto(t, 4);
    // Conditions stand in table order although 5 was marked first. The SQL form breaks the line
    // after each or, and an alias brings quotes round the field name.
    EXPECT_EQ(t.MarkedRows().GetFilterText(), "(Cislo=2)or(Cislo=5)");
    EXPECT_EQ(t.MarkedRows().GetSqlCondition(""), "(Cislo=2)or\r\n(Cislo=5)");
    EXPECT_EQ(t.MarkedRows().GetSqlCondition("a"), "(a.'Cislo'=2)or\r\n(a.'Cislo'=5)");
    EXPECT_EQ(Current(t), 4); // the table stays where it was

    // The text is put to work on a second table, which shows that the filter parser accepts it and
    // selects just the two records.
    TFTable& filtered = NewTable();
    filtered.SetFilter(t.MarkedRows().GetFilterText());
    filtered.SetFiltered(true);
    filtered.Open();
    EXPECT_EQ(TableOrder(filtered), (std::vector<int>{2, 5}));
}

TEST_F(MarkedRowsTest, ConditionsOverACompositeKeyWithAwkwardTexts)
{
    db::TTableDef d;
    d.TableName = "Doklady.DB";
    d.FieldDefs.Add("Rada", db::TFieldType::ftString, 10, true);
    d.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
    d.FieldDefs.Add("Datum", db::TFieldType::ftDate);
    d.IndexDefs.Add("", "Rada;Cislo", db::ixPrimary);
    db::CreateTable(*db, d);
    TFTable& t = NewTable("Doklady.DB");
    t.Open();
    // The texts hold a quote, brackets with an or, and a space. Left unquoted, they would end the
    // value early or change the meaning of the condition.
    const QStringList series = {"FV", "O'B", "a)or(1=1", "FV", "X Y"};
    for (int i = 0; i < series.size(); ++i) {
        t.Append();
        t.FieldByName("Rada").SetAsString(series[i]);
        t.FieldByName("Cislo").SetAsInteger(i + 1);
        t.Post();
    }
    // The bookmark is the record id written in decimal. In this new table the ids follow the order
    // of appending, so 2, 3 and 5 are the three awkward texts.
    for (int rid : {2, 3, 5}) {
        t.GotoBookmark(QByteArray::number(rid));
        t.MarkedRows().SetCurrentMarked(true);
    }
    const QString filter = t.MarkedRows().GetFilterText();
    // With two key fields each record's condition is a bracketed group of bracketed parts, hence
    // the double bracket at the start.
    EXPECT_TRUE(filter.startsWith("((")) << filter.toStdString();
    TFTable& check = NewTable("Doklady.DB");
    check.SetFilter(filter);
    check.SetFiltered(true);
    check.Open();
    std::vector<int> seen;
    for (check.First(); !check.Eof(); check.Next())
        seen.push_back(int(check.FieldByName("Cislo").AsInteger()));
    // The table is ordered by Rada first, so the numbers are sorted before comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 5}));
    // Three marks are joined by two ors. The or inside the text isn't counted, as no line break
    // follows it.
    EXPECT_EQ(t.MarkedRows().GetSqlCondition("x").count("or\r\n"), 2);
}

TEST_F(MarkedRowsTest, NoConditionWithoutAPrimaryIndexAndGoneRowsLeftOut)
{
    db::TTableDef d;
    d.TableName = "Bez.DB";
    d.FieldDefs.Add("Text", db::TFieldType::ftString, 10);
    db::CreateTable(*db, d);
    TFTable& noKey = NewTable("Bez.DB");
    noKey.Open();
    noKey.Append();
    noKey.FieldByName("Text").SetAsString("a");
    noKey.Post();
    noKey.MarkedRows().SetCurrentMarked(true);
    // Conditions are built from the primary key's fields. Without a primary index nothing names
    // the marked record for certain, so the text is empty.
    EXPECT_EQ(noKey.MarkedRows().GetFilterText(), "");
    EXPECT_EQ(noKey.MarkedRows().GetSqlCondition("a"), "");

    FillNumbers(3);
    TFTable& t = NewTable();
    t.Open();
    MarkAll(t, {1, 2});
    Goto(t, 2);
    t.ConfirmUsrDelete = false;
    t.Delete();
    // Record 2 was marked and then deleted. The condition covers 1 alone, with no or left hanging.
    EXPECT_EQ(t.MarkedRows().GetFilterText(), "(Cislo=1)");
}

// --- adapters of the data controls ---------------------------------------------------

namespace {
// Stands for a control bound to whatever source points to, null meaning unbound. It doesn't own
// the source, and the binding can change after an adapter is made.
class TFakeControl : public IDataControl {
public:
    db::TDataSource* source = nullptr;
    db::TDataSource* DataSource() const override { return source; }
};
} // namespace

TEST_F(MarkedRowsTest, AdaptersReachTheSetOfTheBoundTable)
{
    FillNumbers(3);
    TFTable& t = NewTable();
    t.Open();
    t.SetMarkColor(0x00ABCDEF);
    db::TDataSource source(&t);
    TFakeControl control;
    control.source = &source;

    // The four adapters share one control and so one set: a mark made through one is seen by the
    // others, which the checks below rely on.
    TGridMarkedRows grid(control);
    TEditMarkedRows edit(control);
    TCbMarkedRows check(control);
    TRgMarkedRows radio(control);
    for (TDataControlMarkedRows* a : std::initializer_list<TDataControlMarkedRows*>{&grid, &edit, &check, &radio})
        EXPECT_TRUE(a->IsConnected());

    // Marking by click, range and Clear are the grid's.
    Goto(t, 2);
    // The edit's adapter ignores Mark, so the count stays 0 until the grid's adapter marks record
    // 2.
    edit.Mark(Qt::NoModifier);
    EXPECT_EQ(edit.Count(), 0);
    grid.Mark(Qt::NoModifier);
    EXPECT_EQ(radio.Count(), 1);
    EXPECT_TRUE(check.IsCurrentMarked());
    // On a marked record the table's mark colour replaces the one passed in. On an unmarked one,
    // such as 3 below, the passed colour comes back.
    EXPECT_EQ(edit.MarkColorFor(0x111111), 0x00ABCDEFu);
    Goto(t, 3);
    EXPECT_EQ(edit.MarkColorFor(0x111111), 0x111111u);
    edit.ToggleCurrent(); // toggling is everyone's
    EXPECT_EQ(grid.Count(), 2);
    EXPECT_TRUE(grid.FirstMarked());
    EXPECT_TRUE(grid.AtFirstMarked());
    EXPECT_FALSE(edit.AtFirstMarked()); // the base's answer
    EXPECT_TRUE(grid.NextMarked());
    EXPECT_FALSE(grid.NextMarked());
    EXPECT_TRUE(grid.AtLastMarked());
    // Clear through the edit leaves both marks, 2 and 3, in place. The grid's Clear empties the
    // set for everyone.
    edit.Clear();
    EXPECT_EQ(grid.Count(), 2);
    grid.Clear();
    EXPECT_EQ(edit.Count(), 0);
}

TEST_F(MarkedRowsTest, AdaptersOfUnboundControlsAnswerHarmlessly)
{
    FillNumbers(2);
    db::TTable& plainTable = NewPlainTable("Osoby.DB");
    plainTable.Open();
    db::TDataSource plainSource(&plainTable);
    // Two ways to have no set: a control without a source, and one whose source leads to a plain
    // table, which isn't a TFTable.
    TFakeControl none, onPlain;
    onPlain.source = &plainSource;
    for (TFakeControl* c : {&none, &onPlain}) {
        TGridMarkedRows grid(*c);
        EXPECT_FALSE(grid.IsConnected());
        // The acting calls must do nothing and the queries answer as for an empty set, with
        // AtLastMarked true so that a loop over the marks ends.
        grid.Mark(Qt::NoModifier);
        grid.ToggleCurrent();
        grid.DeleteMarked();
        EXPECT_EQ(grid.Count(), 0);
        EXPECT_FALSE(grid.FirstMarked());
        EXPECT_FALSE(grid.AtFirstMarked());
        EXPECT_TRUE(grid.AtLastMarked());
        EXPECT_EQ(grid.MarkColorFor(0x123), 0x123u);
        EXPECT_EQ(grid.GetFilterText(), "");
    }
    // Bound later: Connect finds the set.
    FillNumbers(0);
    TFTable& t = NewTable();
    t.Open();
    db::TDataSource source(&t);
    TFakeControl later;
    TEditMarkedRows edit(later);
    EXPECT_FALSE(edit.IsConnected());
    later.source = &source;
    // The source was set after the adapter was made, so Connect has to ask the control again and
    // not rely on what it found at construction.
    EXPECT_EQ(edit.Connect(), &t.MarkedRows());
    EXPECT_TRUE(edit.AtLastMarked());
}

// --- companions of the data controls ----------------------------------------------

namespace {
// Reports a field but no data source, so FieldOfControl has to take its answer from Field().
class TFieldControl : public IDataControl {
public:
    db::TField* field = nullptr;
    db::TDataSource* DataSource() const override { return nullptr; }
    db::TField* Field() const override { return field; }
};
} // namespace

TEST_F(MarkedRowsTest, FieldOfControlAndTheGridsInsertLink)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    t.Open();
    TFieldControl edit;
    edit.field = &t.FieldByName("Jmeno");
    EXPECT_EQ(FieldOfControl(&edit), edit.field);
    EXPECT_EQ(FieldOfControl(nullptr), nullptr);

    db::TDataSource source(&t);
    int insertSteps = 0;
    // The callback runs when the table enters insert state. Editing, and cancelling either state,
    // must not trigger it, so the count stays at 1 after the last Cancel.
    TFGridDataLink link([&] { ++insertSteps; });
    link.SetDataSource(&source);
    t.Edit();
    t.Cancel();
    EXPECT_EQ(insertSteps, 0);
    t.Append();
    EXPECT_EQ(insertSteps, 1);
    t.Cancel();
    EXPECT_EQ(insertSteps, 1);
}
