// New records in the grid: the duplicate-flagged fields of the previous record
// copied into every new record, the order of the dataset's handlers around
// that copy, and suggested values on entering an empty field.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/KeyMap.h"

#include <QApplication>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Counts the state changes a control bound to the same source hears.
class TEditingLink : public db::TDataLink {
public:
    // Tests set this to 0 just before the action they check, so the count covers that action alone
    // and not the setup or an earlier case.
    int changes = 0;

protected:
    void EditingChanged() override { ++changes; }
};

// Fixture for inserts on the items form. Two fields, Datum and Castka, carry the duplicate flag,
// and the dataset's insert handlers write their names into trace. Tests compare that list as a
// whole, so a missing, extra or misplaced call fails them.
class GridInsert : public lib::test::GridItemsFixture {
protected:
    void SetUp() override
    {
        GridItemsFixture::SetUp();
        MakeItemsForm();
        Activate();
        info->SetDuplikace("Datum", true);
        info->SetDuplikace("Castka", true);
        t->BeforeInsert = [this](db::TDataSet&) { trace << "BeforeInsert"; };
        // Castka is a flagged field, so a value in it here means the copy was made before this
        // call. The entry is written before the hook runs, so a hook that throws is still traced.
        t->OnNewRecord = [this](db::TDataSet& d) {
            trace << (d.FieldByName("Castka").IsNull() ? "OnNewRecord" : "OnNewRecord(copied)");
            if (onNewRecord)
                onNewRecord(d);
        };
        // Tells whether the record was already marked modified when the dataset's own handler ran.
        // The expected lists hold only the plain form, so the mark has to come after this handler.
        t->AfterInsert = [this](db::TDataSet& d) {
            trace << (d.Modified() ? "AfterInsert(modified)" : "AfterInsert");
        };
        link.SetDataSource(&source);
    }
    void TearDown() override
    {
        // The link is a member of this class and still exists while the base fixture tears down,
        // so it is taken off the source first.
        link.SetDataSource(nullptr);
        GridItemsFixture::TearDown();
    }
    // Sends the key to the grid itself, then runs the event loop so that queued work is done
    // before the test looks at the result.
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(grid, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    // Stored values of record n, read by position: in these tests 1 is compared with Nazev, 3 with
    // Castka and 4 with Datum.
    QVariantList Row(int n) { return ItemValues(n); }

    QStringList trace;
    // Per-test hook, empty unless a test sets it. One insert by the user can call it twice, first
    // for the inner insert and then for the outer one.
    std::function<void(db::TDataSet&)> onNewRecord;
    TEditingLink link;
};

TEST_F(GridInsert, TheFlaggedFieldsOfTheRecordBeforeComeIntoEveryNewRecord)
{
    // The outer insert's BeforeInsert; the insert made again with its own
    // handlers; the outer OnNewRecord on the copy; the dataset's AfterInsert
    // through the one-shot handler, which then marks the record modified.
    const QStringList copiedTrace = {"BeforeInsert", "BeforeInsert", "OnNewRecord", "AfterInsert",
                                     "OnNewRecord(copied)", "AfterInsert"};
    // Differs from copiedTrace only in the fifth entry: the insert is still made again, but Castka
    // is empty when the outer OnNewRecord runs.
    const QStringList plainTrace = {"BeforeInsert", "BeforeInsert", "OnNewRecord", "AfterInsert", "OnNewRecord",
                                    "AfterInsert"};
    const struct {
        const char* what;
        std::function<void()> start;
        std::function<void()> insert;
        // The value 30 also marks the append cases, since only those copy from the last record;
        // the Eof check below relies on this.
        int from;            // the record copied from; 0: nothing copied
        QStringList trace;
    } cases[] = {
        {"insert before the fifth record", [&] { t->Locate("Cislo", 5); }, [&] { t->Insert(); }, 4, copiedTrace},
        {"Ctrl+N", [&] { t->Locate("Cislo", 5); }, [&] { Key(Qt::Key_N, Qt::ControlModifier); }, 4, copiedTrace},
        {"append: from the last record", [&] { t->Locate("Cislo", 5); }, [&] { t->Append(); }, 30, copiedTrace},
        {"Ctrl+Insert appends", [&] { t->First(); }, [&] { Key(Qt::Key_Insert, Qt::ControlModifier); }, 30, copiedTrace},
        {"before the first record nothing is copied", [&] { t->First(); }, [&] { t->Insert(); }, 0, plainTrace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        // Cleared after start(), so that moving to the starting record leaves nothing in the
        // trace.
        trace.clear();
        link.changes = 0;
        c.insert();
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(link.changes, 1) << "no control hears the cancel and the insert made again";
        ASSERT_EQ(t->State(), db::TDataSetState::dsInsert);
        // The insert is made a second time inside, and that one has to keep the place of the
        // first: Eof is expected for the two append cases and not for the three that insert before
        // a record.
        EXPECT_EQ(t->Eof(), c.from == 30) << "an append stays an append";
        if (c.from) {
            // Inserting before record 5 takes the values of record 4, the one above the new row,
            // and not those of record 5 where the cursor stood.
            EXPECT_EQ(t->FieldByName("Datum").AsDateTime().date(), Row(c.from)[4].toDate());
            EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), Row(c.from)[3].toDouble());
            EXPECT_TRUE(t->Modified()) << "the copy counts as a change at once";
        } else {
            EXPECT_TRUE(t->FieldByName("Castka").IsNull());
            EXPECT_FALSE(t->Modified());
        }
        EXPECT_TRUE(t->FieldByName("Nazev").IsNull()) << "the other fields keep what the new record had";
        EXPECT_TRUE(t->FieldByName("Cislo").IsNull());
        // Tag and the control lock are checked after every case, because a value left behind would
        // carry over into the next insert on the same table.
        EXPECT_EQ(t->Tag, 0);
        EXPECT_FALSE(t->ControlsDisabled());
        EXPECT_EQ(grid->Duplicated(), false) << "the one-shot handler ran";
        // Drops the new record, so the next case starts from the same stored records.
        t->Cancel();
    }
}

TEST_F(GridInsert, TheOuterHandlersRunOnTheCopyAndMayOverwriteIt)
{
    // The new record's own values stay and the outer OnNewRecord may change a copy.
    onNewRecord = [](db::TDataSet& d) {
        // In the inner insert Castka is still empty and this is skipped. In the outer call it
        // holds the value from record 4 and becomes 7, so the 7 checked below proves that the
        // handler ran after the copy.
        if (!d.FieldByName("Castka").IsNull())
            d.FieldByName("Castka").SetAsFloat(7);
        d.FieldByName("Misto").SetAsString("Z handleru");
    };
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Insert();
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), 7.0);
    // The handler leaves Datum alone, so it still shows the value copied from record 4.
    EXPECT_EQ(t->FieldByName("Datum").AsDateTime().date(), Row(4)[4].toDate());
    EXPECT_EQ(t->FieldByName("Misto").AsString(), QStringLiteral("Z handleru"));
    t->Cancel();
}

TEST_F(GridInsert, AnEmptyTableCopiesNothingAndRaisesNothing)
{
    ui::TScriptedMessageService script;
    // No record has this number, which gives an empty view without deleting anything.
    t->SetFilter("Cislo=0");
    t->SetFiltered(true);
    ASSERT_TRUE(t->IsEmpty());
    trace.clear();
    Key(Qt::Key_Insert, Qt::ControlModifier);
    // No box was announced to the script, so this checks that the insert raised no message
    // although there was no record to copy from.
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(trace, (QStringList{"BeforeInsert", "BeforeInsert", "OnNewRecord", "AfterInsert", "OnNewRecord",
                                  "AfterInsert"}));
    EXPECT_TRUE(t->FieldByName("Castka").IsNull());
    EXPECT_FALSE(grid->Duplicated());
    t->Cancel();
    // The next insert runs the dataset's own AfterInsert (no one-shot left behind).
    trace.clear();
    t->Insert();
    EXPECT_EQ(trace.last(), QStringLiteral("AfterInsert"));
    t->Cancel();
    t->SetFiltered(false);
}

TEST_F(GridInsert, AppendModeCopiesIntoEachNextRecordAndEscEndsIt)
{
    // Starts on the first record on purpose: the values still come from record 30, because the
    // append mode adds after the last record.
    t->First();
    Key(Qt::Key_F2);
    ASSERT_TRUE(t->AppendMode());
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), Row(30)[3].toDouble());
    // Both values differ from those of record 30, so the checks after the save can tell a copy of
    // this record from a second copy of the old one.
    t->FieldByName("Cislo").SetAsInteger(1001);
    t->FieldByName("Castka").SetAsFloat(12.5);
    // Post may leave by EAbort once the append mode has started the next record. Both ways out are
    // accepted, and the checks after it decide.
    try {
        t->Post();
    } catch (const db::EAbort&) {
        // the append mode's next record follows the save
    }
    ASSERT_TRUE(t->AppendMode());
    ASSERT_EQ(t->State(), db::TDataSetState::dsInsert);
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), 12.5) << "copied from the record just saved";
    // Datum was never typed: it came from record 30 into 1001 and from there into this record, so
    // the copy is handed on from record to record.
    EXPECT_EQ(t->FieldByName("Datum").AsDateTime().date(), Row(30)[4].toDate());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(t->AppendMode());
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    // Esc drops only the unsaved record; the cursor rests on the one saved before it.
    EXPECT_EQ(Cislo(), 1001);
}

TEST_F(GridInsert, F4InANewRecordRunsNoSecondDuplication)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Insert();
    // Nazev carries no duplicate flag, so it is still empty in the new record and F4 has something
    // to fill.
    grid->SetSelectedIndex(ColumnOf("Nazev"));
    // Cleared after the insert, so the trace shows only what F4 causes: three entries, where a
    // full insert with duplication gives six.
    trace.clear();
    link.changes = 0;
    Key(Qt::Key_F4);
    EXPECT_EQ(t->State(), db::TDataSetState::dsInsert);
    // The value comes from record 4, the one before the new row, as with the flagged fields.
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), Row(4)[1].toString());
    EXPECT_EQ(trace, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert"})) << "one insert, made again once";
    EXPECT_EQ(link.changes, 0);
    EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Nazev") + 1) << "on to the next tab-stop column";
    EXPECT_FALSE(grid->Duplicated());
    t->Cancel();
}

TEST_F(GridInsert, AFailingInnerInsertLeavesTheTableSoundAndIsShownOnce)
{
    ui::TScriptedMessageService script;
    int calls = 0;
    onNewRecord = [&](db::TDataSet&) {
        // The first call belongs to the inner insert, so the failure comes before anything is
        // copied and while the outer insert is still under way.
        if (++calls == 1)
            throw db::EDatabaseError("Nový záznam nelze založit.");
    };
    ASSERT_TRUE(t->Locate("Cislo", 5));
    script.Expect(ui::IDOK, "Nový záznam nelze založit.");
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    // The error passes through both the inner and the outer insert, yet only one box may appear
    // for it.
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(t->Tag, 0);
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    // After the failure the cursor is back on the record from which the insert started, and no
    // half-made record is left.
    EXPECT_EQ(Cislo(), 5);
    EXPECT_FALSE(grid->Duplicated());
    // The next insert works and copies again.
    onNewRecord = nullptr;
    t->Insert();
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), Row(4)[3].toDouble());
    EXPECT_TRUE(t->Modified());
    t->Cancel();
}

TEST_F(GridInsert, AReadOnlyOrCalculatedFirstColumnDoesNotBreakIt)
{
    for (const char* field : {"Dvojnasobek", "KodNazev", "Misto"}) {
        SCOPED_TRACE(field);
        // Misto is an ordinary field and is made read-only for its own round only; the other two
        // rounds run with it writable.
        const bool readOnly = std::string(field) == "Misto";
        t->FieldByName("Misto").ReadOnly = readOnly;
        // This is the only tab stop in its round, so the new record has to select a column that
        // cannot be typed into, while the copy of Castka must still go through.
        info->SetTabelator(field, true);
        ASSERT_TRUE(t->Locate("Cislo", 5));
        ui::TScriptedMessageService script;
        Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
        ASSERT_EQ(t->State(), db::TDataSetState::dsInsert);
        EXPECT_EQ(grid->SelectedIndex(), ColumnOf(field)) << "the first tab-stop column";
        EXPECT_TRUE(t->Modified());
        EXPECT_DOUBLE_EQ(t->FieldByName("Castka").AsFloat(), Row(4)[3].toDouble());
        t->Cancel();
        // Taken back at the end of each round; a tab stop left on could be found first in the next
        // one.
        info->SetTabelator(field, false);
        t->FieldByName("Misto").ReadOnly = false;
    }
}

TEST_F(GridInsert, TheTargetColumnOfANewRecord)
{
    // Without flagged fields no copy is made, so the selected column depends only on the tab stops
    // and on whether the table is empty.
    info->SetDuplikace("Datum", false);
    info->SetDuplikace("Castka", false);
    // Starts away from column 0, so that the move to it can be seen.
    grid->SetSelectedIndex(ColumnOf("Misto"));
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Insert();
    EXPECT_EQ(grid->SelectedIndex(), 0) << "no tab stop: column 0 in a table with records";
    t->Cancel();

    info->SetTabelator("Castka", true);
    t->Insert();
    EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Castka")) << "the first tab-stop column";
    t->Cancel();
    info->SetTabelator("Castka", false);

    t->SetFilter("Cislo=0");
    t->SetFiltered(true);
    grid->SetSelectedIndex(ColumnOf("Misto"));
    t->Insert();
    EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Misto")) << "an empty table keeps the selected column";
    t->Cancel();
    t->SetFiltered(false);
}

// Ctrl+N in an empty table selects the first tab-stop column, also after a
// click on the grid's empty area under another column.
TEST_F(GridInsert, CtrlNInAnEmptyTableSelectsTheFirstTabStopColumn)
{
    info->SetDuplikace("Datum", false);
    info->SetDuplikace("Castka", false);
    info->SetTabelator("Castka", true);
    t->SetFilter("Cislo=0");
    t->SetFiltered(true);
    ASSERT_TRUE(t->IsEmpty());
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "after a click on the empty area" : "without a click");
        // Set again in each round, since the round before ends on Castka and would hide a failure
        // to move.
        grid->SetSelectedIndex(ColumnOf("Misto"));
        if (click) {
            const int x = grid->columnViewportPosition(ColumnOf("Misto")) + 5;
            // Five pixels above the lower edge of the viewport, where an empty table has no row:
            // the click lands under Misto but on no cell.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(x, grid->viewport()->height() - 5));
            QCoreApplication::processEvents();
        }
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(t->State(), db::TDataSetState::dsInsert);
        EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Castka"));
        ASSERT_TRUE(grid->SelectedField());
        // The field is checked besides the index, because the click might change one without the
        // other.
        EXPECT_EQ(grid->SelectedField()->FieldName(), "Castka");
        t->Cancel();
    }
    t->SetFiltered(false);
    info->SetTabelator("Castka", false);
}

TEST_F(GridInsert, SuggestedValuesOnEnteringAnEmptyFieldOfANewRecord)
{
    info->SetDuplikace("Datum", false);
    info->SetDuplikace("Castka", false);
    QStringList asked;
    grid->OnDefaultValue = [&](db::TDataSet&, db::TField& f) {
        // Every question is noted but only Misto gets an answer, so the other fields asked about
        // stay empty.
        asked << f.FieldName();
        if (f.FieldName() == "Misto")
            f.SetAsString("Navrženo");
    };
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Insert();
    // The insert selects a column itself and may ask about it; those questions do not count here.
    asked.clear();
    t->FieldByName("Nazev").SetAsString("Má hodnotu");
    // The cases run in order on one new record: the third expects no question for Misto because
    // the first has already filled it.
    const struct {
        const char* field;
        bool asked;
    } cases[] = {
        {"Misto", true},   // empty: suggested
        {"Nazev", false},  // has a value
        {"Misto", false},  // has its suggested value now
        {"Kod", true},
    };
    for (const auto& c : cases) {
        asked.clear();
        grid->SetSelectedIndex(ColumnOf(c.field));
        // Checks only for the field being entered, so a question about another field during the
        // move does not matter.
        EXPECT_EQ(asked.contains(c.field), c.asked) << c.field;
    }
    EXPECT_EQ(t->FieldByName("Misto").AsString(), QStringLiteral("Navrženo"));
    t->Cancel();

    // Browsing asks nothing; focus entry on an empty field of a new record does.
    asked.clear();
    grid->SetSelectedIndex(ColumnOf("Misto"));
    EXPECT_TRUE(asked.isEmpty());
    t->Insert();
    // Pozn is asked about here but gets no value, so it is still empty when the focus comes back.
    grid->SetSelectedIndex(ColumnOf("Pozn"));
    t->FieldByName("Nazev").SetAsString("x"); // a touched record stays when the grid is left
    auto* other = new QWidget(form.get());
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    // Cleared once the focus has left, so that only the return to the grid can add Pozn again.
    asked.clear();
    grid->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.contains("Pozn"));
    t->Cancel();
}

} // namespace
