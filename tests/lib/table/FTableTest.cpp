// The table class: its questions, bans, filling of empty fields, append mode,
// bookmarks, exclusive opening and batch mode, on real SQLite files.
#include "TableFixture.h"

#include "platform/db/locks/FileLockProvider.h"

using namespace orbela;
using namespace orbela::lib;
using namespace orbela::lib::test;
using db::TDataSetState;

namespace {

// Records the order of the ordinary and the system handlers.
struct TTrace {
    std::vector<std::string> log;
    // The returned handler keeps a pointer to this trace, so the trace must stay in place for as
    // long as the table may still call the handler.
    db::TDataSetNotifyEvent Rec(const char* name)
    {
        return [this, name](db::TDataSet&) { log.push_back(name); };
    }
    // Joins the names with single spaces in the order of the calls, for example "BeforePost
    // AfterPost", so one comparison checks both which handlers ran and in what order.
    std::string Joined() const
    {
        std::string r;
        for (const auto& s : log)
            r += (r.empty() ? "" : " ") + s;
        return r;
    }
};

} // namespace

class FTableTest : public TableFixture {
protected:
    // Answers the questions of the table in the order queued by Expect. Verify has to be called by
    // the test itself, as this fixture has no teardown that does it.
    ui::TScriptedMessageService boxes;
};

TEST_F(FTableTest, PostQuestionDecidesAndKeepsTheTypedValues)
{
    struct Case {
        QString label;
        int answer;
        bool saved;
        QString caption;
    };
    const Case cases[] = {
        {"Osoby", ui::IDYES, true, "Orbela - Osoby"},
        {"Osoby", ui::IDNO, false, "Orbela - Osoby"},
        {"", ui::IDYES, true, "Orbela - "}, // the separator stays without a label
    };
    int cislo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " answer " + std::to_string(c.answer));
        TFTable& t = NewTable();
        t.ConfirmUsrPost = true;
        t.DisplayLabel = c.label;
        TTrace trace;
        t.BeforePost = trace.Rec("BeforePost");
        t.AfterPost = trace.Rec("AfterPost");
        t.Open();
        t.Append();
        // The key grows with each case because all cases write to the same file; a repeated key
        // would fail with a key violation instead of testing the question.
        t.FieldByName("Cislo").SetAsInteger(++cislo);
        t.FieldByName("Jmeno").SetAsString("Novák");
        // The answer must be queued before Post, which asks while it runs.
        boxes.Expect(c.answer, "Uložit záznam?", ui::MB_YESNO | ui::MB_ICONQUESTION);
        if (c.saved) {
            t.Post();
            EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
            EXPECT_EQ(trace.Joined(), "BeforePost AfterPost");
            EXPECT_EQ(StoredValue(cislo, "Jmeno").toString(), "Novák");
        } else {
            // A No ends Post with an EAbort before BeforePost is called. The record stays in
            // insert state with its typed values, so the user can go on editing.
            EXPECT_THROW(t.Post(), db::EAbort);
            EXPECT_EQ(t.State(), TDataSetState::dsInsert);
            EXPECT_EQ(t.FieldByName("Jmeno").AsString(), "Novák");
            EXPECT_TRUE(trace.log.empty()) << trace.Joined();
            EXPECT_EQ(StoredValue(cislo, "Jmeno").toString(), "<no row>");
            t.Cancel();
        }
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().caption, c.caption);
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(FTableTest, InitNullValuesFillsNumbersTextsAndBooleansOnly)
{
    for (bool init : {true, false}) {
        SCOPED_TRACE(init ? "InitNullValues on" : "off");
        TFTable& t = NewTable();
        t.InitNullValues = init;
        t.Open();
        // Both rounds write to the same file, so each needs a key of its own.
        const int cislo = init ? 1 : 2;
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(cislo);
        t.Post();
        if (init) {
            EXPECT_EQ(StoredValue(cislo, "Castka").toDouble(), 0.0);
            // A null value also converts to 0.0, so the number alone would not prove that the
            // field was filled.
            EXPECT_FALSE(StoredValue(cislo, "Castka").isNull());
            EXPECT_EQ(StoredValue(cislo, "Plati").toInt(), 0);
            EXPECT_FALSE(StoredValue(cislo, "Plati").isNull());
        } else {
            EXPECT_TRUE(StoredValue(cislo, "Castka").isNull());
            EXPECT_TRUE(StoredValue(cislo, "Plati").isNull());
        }
        EXPECT_TRUE(StoredValue(cislo, "Datum").isNull()); // dates stay empty either way
        // Holds in both rounds, because a null text also reads as an empty one.
        EXPECT_EQ(StoredValue(cislo, "Jmeno").toString(), "");
    }
}

TEST_F(FTableTest, InitNullValuesRunsBeforeTheOrdinaryHandlerAndLeavesTypedValues)
{
    TFTable& t = NewTable();
    QVariant seen;
    // Reads the amount inside the handler, which shows that the empty field was already filled
    // when BeforePost ran, not just before the write.
    t.BeforePost = [&](db::TDataSet& d) { seen = d.FieldByName("Castka").Value(); };
    t.Open();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    // Set to true on purpose: the filling gives empty Booleans 0, so a stored 1 proves that a
    // value already set is left alone.
    t.FieldByName("Plati").SetAsBoolean(true);
    t.Post();
    EXPECT_EQ(seen.toDouble(), 0.0);
    EXPECT_FALSE(seen.isNull());
    EXPECT_EQ(StoredValue(1, "Plati").toInt(), 1);
}

// An amount of money is kept at hundredths however it is set: typed as text,
// computed, cleared; its validation and change reaction see the kept value,
// and a number without fixed decimals keeps what it is given.
TEST_F(FTableTest, AMoneyFieldKeepsHundredthsHoweverItIsSet)
{
    TFTable& t = NewTable();
    t.Open();
    db::TField& castka = t.FieldByName("Castka");
    // Two decimals switch on the rounding that is tested here; the last part of the test sets -1
    // to switch it off.
    castka.Decimals = 2;
    QVariant validated, changed;
    castka.OnValidate = [&](db::TField& f) { validated = f.Value(); };
    castka.OnChange = [&](db::TField& f) { changed = f.Value(); };
    // Halves round away from zero: 12.345 gives 12.35 and -0.005 gives -0.01, while 0.0049 falls
    // to 0. The difference 8.2 - 0.2 lands slightly below 8 in binary and must be kept as exactly
    // 8. The rate gives 0.001 * 25.3 = 0.0253, kept as 0.03.
    const struct {
        const char* how;
        std::function<void(db::TField&)> set;
        QVariant kept;
    } cases[] = {
        {"typed half cent", [](db::TField& f) { f.SetText("12.345"); }, 12.35},
        {"computed", [](db::TField& f) { f.SetAsFloat(8.2 - 0.2); }, 8.0},
        {"negative half cent", [](db::TField& f) { f.SetAsFloat(-0.005); }, -0.01},
        {"below a half cent", [](db::TField& f) { f.SetAsFloat(0.0049); }, 0.0},
        {"at a rate", [](db::TField& f) { f.SetAsFloat(0.001 * 25.3); }, 0.03},
        {"cleared", [](db::TField& f) { f.SetAsFloat(5); f.Clear(); }, QVariant()},
    };
    int cislo = 0;
    for (const auto& c : cases) {
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(++cislo);
        c.set(castka);
        EXPECT_EQ(castka.Value(), c.kept) << c.how;
        // Validation and change must get the rounded value, not the raw input. In the last case
        // both run again for Clear, so they end with null and not with the 5 set before it.
        EXPECT_EQ(validated, c.kept) << c.how;
        EXPECT_EQ(changed, c.kept) << c.how;
        t.Post();
        // The cleared amount is null in the field but 0 in the file, because the table fills empty
        // numbers when it posts.
        EXPECT_EQ(StoredValue(cislo, "Castka"), c.kept.isNull() ? QVariant(0.0) : c.kept) << c.how;
    }
    // A number without fixed decimals is kept as given.
    castka.Decimals = -1;
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(++cislo);
    castka.SetAsFloat(0.005);
    t.Post();
    EXPECT_EQ(StoredValue(cislo, "Castka").toDouble(), 0.005);
}

TEST_F(FTableTest, BansOfExModeAbortSilently)
{
    FillNumbers(2);
    TFTable& t = NewTable();
    t.ConfirmUsrDelete = true; // a ban comes before the question
    TTrace trace;
    t.BeforeInsert = trace.Rec("BeforeInsert");
    t.BeforeDelete = trace.Rec("BeforeDelete");
    // The bans are flags that can be combined. They are checked before the ordinary handlers run,
    // which is why the trace must stay empty.
    t.ExMode = emNoInsert | emNoDelete;
    t.Open();
    EXPECT_THROW(t.Insert(), db::EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_THROW(t.Append(), db::EAbort);
    EXPECT_THROW(t.Delete(), db::EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(trace.log.empty()) << trace.Joined();
    EXPECT_EQ(Count(), 2);
    // Editing is not banned.
    t.Edit();
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.Cancel();
    // A banned action brings up neither a question nor an error box; the caller just gets the
    // EAbort.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FTableTest, DeleteQuestion)
{
    FillNumbers(2);
    TFTable& t = NewTable();
    t.ConfirmUsrDelete = true;
    t.Open();
    boxes.Expect(ui::IDNO, "Smazat záznam?", ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2); // No on Enter
    EXPECT_THROW(t.Delete(), db::EAbort);
    EXPECT_EQ(Count(), 2);
    // The style is left out here, as the first question has already checked it.
    boxes.Expect(ui::IDYES, "Smazat záznam?");
    t.Delete();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(boxes.Shown().back().caption, "Orbela - Osoby");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(FTableTest, SystemEventsRunAfterTheOrdinaryHandlers)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    TTrace trace;
    // The handlers are assigned in mixed order, so the expected texts follow from the table's own
    // order of calls and not from the order of assignment.
    t.BeforeEdit = trace.Rec("BeforeEdit");
    t.OnSysBeforeEdit = trace.Rec("SysBeforeEdit");
    t.BeforePost = trace.Rec("BeforePost");
    t.OnSysBeforePost = trace.Rec("SysBeforePost");
    t.AfterPost = trace.Rec("AfterPost");
    t.OnNewRecord = trace.Rec("OnNewRecord");
    t.OnSysNewRecord = trace.Rec("SysNewRecord");
    t.BeforeDelete = trace.Rec("BeforeDelete");
    t.OnSysBeforeDelete = trace.Rec("SysBeforeDelete");
    t.Open();
    struct Step {
        const char* name;
        std::function<void()> run;
        std::string expected;
    };
    // The steps build on one another: the delete removes record 7, which the insert step has just
    // saved and left current. No confirmations are switched on, so no step asks a question.
    const Step steps[] = {
        {"edit", [&] { t.Edit(); t.FieldByName("Jmeno").SetAsString("X"); t.Post(); },
         "BeforeEdit SysBeforeEdit BeforePost SysBeforePost AfterPost"},
        {"insert", [&] { t.Append(); t.FieldByName("Cislo").SetAsInteger(7); t.Post(); },
         "OnNewRecord SysNewRecord BeforePost SysBeforePost AfterPost"},
        {"delete", [&] { t.Delete(); }, "BeforeDelete SysBeforeDelete"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Drops the entries of the step before, and for the first step whatever opening the table
        // has logged.
        trace.log.clear();
        s.run();
        EXPECT_EQ(trace.Joined(), s.expected);
    }
}

TEST_F(FTableTest, HandlerAssignedThroughTheDataSetRunsWithTheTablesSteps)
{
    TFTable& t = NewTable();
    t.ConfirmUsrPost = true;
    t.Open();
    // Assigned through the dataset while the table is open: it runs at once, in
    // its place among the table's steps.
    db::TDataSet& asDataSet = t;
    // Collects marks from three handlers in one list, so their order relative to each other can be
    // checked.
    QStringList seen;
    asDataSet.BeforePost = [&](db::TDataSet& d) {
        seen << (d.FieldByName("Castka").IsNull() ? "null" : "filled"); // after InitNullValues
    };
    t.OnSysBeforePost = [&](db::TDataSet&) { seen << "sys"; };
    asDataSet.AfterScroll = [&](db::TDataSet&) { seen << "scroll"; };
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    boxes.Expect(ui::IDYES, "Uložit záznam?"); // the table's own step still runs
    t.Post();
    // The scroll comes from Append. At Post the amount is already filled when the ordinary handler
    // sees it, and the system handler follows.
    EXPECT_EQ(seen.join(" "), "scroll filled sys");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark()); // the table's AfterPost step ran
    // The slot holds the program's handler only: clearing it leaves the table's rules.
    asDataSet.BeforePost = nullptr;
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Jiný");
    boxes.Expect(ui::IDNO, "Uložit záznam?");
    // With the program's handler removed, the table still asks, and the No still stops the write
    // and leaves the record in edit state.
    EXPECT_THROW(t.Post(), db::EAbort);
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    t.Cancel();
}

TEST_F(FTableTest, AConfirmationIsNotAskedAgainWhenTheOperationRerunsAfterADeferredQuestion)
{
    TFTable& t = NewTable();
    t.ConfirmUsrPost = true;
    t.ConfirmUsrDelete = true;
    db::TTable& journal = NewPlainTable("Denik.DB");
    journal.Open();
    int runs = 0;
    // A handler that writes and then asks: its question waits for the rollback,
    // and the operation runs again with the answers given.
    auto writeThenAsk = [&](const QString& question) {
        // The question is captured by value because the returned handler outlives this call and
        // its parameter. The run counter and the journal belong to the test and are captured by
        // reference.
        return [&, question](db::TDataSet&) {
            ++runs;
            journal.Append();
            journal.FieldByName("Text").SetAsString(question);
            journal.Post();
            // On the first run the journal write is already pending, so the question is put off
            // until that write is rolled back. On the second run Ask returns the answer already
            // given and the handler goes through.
            const bool yes = session->Ask(question, [question] {
                return ui::MessageService().MessageBox(question, "Orbela", ui::MB_YESNO) == ui::IDYES;
            });
            if (!yes)
                throw db::EAbort();
        };
    };
    t.BeforePost = writeThenAsk("Zapsat do deníku?");
    t.BeforeDelete = writeThenAsk("Smazat i z deníku?");
    t.Open();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    // Each question is queued once although the operation runs twice, so asking either of them
    // again would fail the check at the end.
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    boxes.Expect(ui::IDYES, "Zapsat do deníku?");
    t.Post();
    // Two runs are the abandoned one and the one that was saved. A handler called under such a
    // session must therefore tolerate being repeated, including changes to variables outside the
    // database.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(StoredValue(1, "Cislo").toInt(), 1);

    runs = 0;
    boxes.Expect(ui::IDYES, "Smazat záznam?");
    boxes.Expect(ui::IDYES, "Smazat i z deníku?");
    t.Delete();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(StoredValue(1, "Cislo").toString(), "<no row>");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    journal.Refresh();
    // The handler ran four times in all, twice for the post and twice for the delete, but the
    // first write of each pair was rolled back, which leaves 2 records.
    EXPECT_EQ(journal.RecordCount(), 2); // one write of each operation stands
}

TEST_F(FTableTest, BeforePostThatCancelsWritesNothingAndAfterPostRuns)
{
    TFTable& t = NewTable();
    db::TTable& journal = NewPlainTable("Denik.DB");
    journal.Open();
    bool afterPost = false;
    t.BeforePost = [&](db::TDataSet& d) {
        journal.Append();
        journal.FieldByName("Text").SetAsString("zapsáno handlerem");
        journal.Post();
        // Cancelling inside the handler leaves Post with no record to write. Post must notice this
        // and return normally instead of raising an error.
        d.Cancel();
    };
    t.AfterPost = [&](db::TDataSet&) { afterPost = true; };
    t.Open();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    EXPECT_NO_THROW(t.Post());
    EXPECT_TRUE(afterPost);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Count("Denik.DB"), 0); // the handler's write is undone with the record
}

TEST_F(FTableTest, FailedWriteKeepsTheRecordAndSkipsAfterPost)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    bool afterPost = false;
    t.AfterPost = [&](db::TDataSet&) { afterPost = true; };
    t.Open();
    // Opening lands on the single record, and the failed insert has to lead back to it after
    // Cancel.
    const db::TBookmark before = t.LastBookmark();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1); // key violation
    try {
        t.Post();
        FAIL() << "key violation expected";
    } catch (const db::EDBEngineError& e) {
        // The error is recognised by its engine code, not by its text.
        EXPECT_TRUE(e.HasCode(db::kErrKeyViol));
    }
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    EXPECT_FALSE(afterPost);
    EXPECT_TRUE(t.LastBookmark().isEmpty()); // still the new record
    t.Cancel();
    EXPECT_EQ(t.LastBookmark(), before);
}

TEST_F(FTableTest, EditAndLastBookmarkAsCancelHandlersSeeThem)
{
    FillNumbers(3);
    TFTable& t = NewTable();
    db::TBookmark seenEdit;
    // Reads the bookmark while the cancel is running, because handlers rely on it at that moment
    // to learn which record was being edited. An empty one means that an insert was cancelled.
    t.AfterCancel = [&](db::TDataSet&) { seenEdit = t.EditBookmark(); };
    t.Open();
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark()); // after open
    Goto(t, 2);
    const db::TBookmark second = t.GetBookmark();
    EXPECT_EQ(t.LastBookmark(), second);          // after scroll
    t.Edit();
    EXPECT_EQ(t.EditBookmark(), second);
    t.Cancel();
    EXPECT_EQ(seenEdit, second);                  // cancel of an edit
    t.Append();
    EXPECT_TRUE(t.EditBookmark().isEmpty());      // the insert scrolled
    EXPECT_TRUE(t.LastBookmark().isEmpty());      // a new record has none
    t.Cancel();
    EXPECT_TRUE(seenEdit.isEmpty());              // cancel of an insert
    EXPECT_EQ(Current(t), 3);                     // an append goes back to the last record
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark());
    Goto(t, 2);
    t.Insert();
    t.Cancel();
    EXPECT_EQ(t.LastBookmark(), second);          // an insert back on the former record
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark()); // after save: the new record
    EXPECT_EQ(Current(t), 9);
}

TEST_F(FTableTest, AppendModeSavesAppendsTheNextAndStopsTheCaller)
{
    TFTable& t = NewTable();
    int afterPost = 0;
    t.AfterPost = [&](db::TDataSet&) { ++afterPost; };
    t.Open();
    // Switching the mode on starts a new record at once, so the table is in insert state without a
    // call to Append.
    t.SetAppendMode(true);
    ASSERT_EQ(t.State(), TDataSetState::dsInsert);
    t.FieldByName("Cislo").SetAsInteger(1);
    bool callerWentOn = false;
    // Post saves the record and appends the next one, then raises EAbort, so that code written
    // after it does not run on the new empty record as if it were the saved one. The EAbort here
    // does not mean that the save failed.
    try {
        t.Post();
        callerWentOn = true;
    } catch (const db::EAbort&) {
    }
    EXPECT_FALSE(callerWentOn);
    // Exactly one AfterPost: the appended empty record is not posted too.
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(t.State(), TDataSetState::dsInsert); // the next empty record
    EXPECT_TRUE(t.AppendMode());

    // The saved record is committed: another connection sees it.
    db::TSession other(tmp.file("other.sqlite"));
    db::TDatabase otherDb(other, "OrbelaLS", tmp.file("LDATA/S"));
    db::TTable seen(other);
    seen.SetDatabase(&otherDb);
    seen.SetTableName("Osoby.DB");
    seen.Open();
    EXPECT_EQ(seen.RecordCount(), 1);
    seen.Close();

    // Esc on the empty record ends append mode.
    t.Cancel();
    EXPECT_FALSE(t.AppendMode());
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
}

TEST_F(FTableTest, AppendModeSurvivesTheCancelOfADuplicateStep)
{
    TFTable& t = NewTable();
    t.Open();
    t.SetAppendMode(true);
    // With this Tag value a Cancel is taken as part of duplicating a record, so it must not end
    // append mode as the user's own cancel does.
    t.Tag = 100;
    t.Cancel();
    EXPECT_TRUE(t.AppendMode());
    t.Tag = 0;
    // The cancel above has closed the insert, so a new record is needed for the second Cancel to
    // act on.
    t.Append();
    t.Cancel();
    EXPECT_FALSE(t.AppendMode());
}

TEST_F(FTableTest, SwitchingAppendModeOffSavesAModifiedRecordAndCancelsAnUntouchedOne)
{
    TFTable& t = NewTable();
    t.Open();
    t.SetAppendMode(true);
    // Setting a field marks the record as modified, and that decides whether switching off saves
    // it or throws it away.
    t.FieldByName("Cislo").SetAsInteger(5);
    t.SetAppendMode(false);
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Count(), 1);

    t.SetAppendMode(true);
    t.SetAppendMode(false); // untouched
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    // Still 1: the untouched new record was dropped, and the table is back on record 5.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Current(t), 5);

    // Switching on while editing a modified record saves it first.
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Upraveno");
    t.SetAppendMode(true);
    EXPECT_EQ(StoredValue(5, "Jmeno").toString(), "Upraveno");
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(t.AppendMode());
}

TEST_F(FTableTest, AppendModeMisuseIsAnInternalErrorThatChangesNothing)
{
    TFTable& t = NewTable();
    t.Open();
    try {
        // The mode was never switched on, so switching it off is a programming error and raises an
        // exception instead of being ignored.
        t.SetAppendMode(false);
        FAIL() << "internal error expected";
    } catch (const EInternalError& e) {
        EXPECT_TRUE(e.Message().startsWith("Nasobne volani AppendMode:=False")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith("(FDBTable)"));
    }
    t.SetAppendMode(true);
    t.Cancel(); // mode off by the cancel
    EXPECT_FALSE(t.AppendMode());
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
}

TEST_F(FTableTest, AppendModeOnABannedTableStaysOff)
{
    TFTable& t = NewTable();
    t.ExMode = emNoInsert;
    t.Open();
    // The ban stops the insert with an abort, but switching the mode must absorb it. The caller
    // therefore has to look at AppendMode to learn whether it took effect.
    EXPECT_NO_THROW(t.SetAppendMode(true));
    EXPECT_FALSE(t.AppendMode());
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
}

TEST_F(FTableTest, MarkedOrAllWalksTheMarksOrEveryRecord)
{
    FillNumbers(5);
    TFTable& t = NewTable();
    t.Open();
    auto walk = [&] {
        std::vector<int> seen;
        // The count is taken before the walk starts and limits the loop, so the walk does not
        // depend on reaching the end of the table.
        const int n = t.MarkedOrAllCount();
        t.FirstMarkedOrAll();
        for (int i = 0; i < n; ++i) {
            seen.push_back(Current(t));
            t.NextMarkedOrAll();
        }
        return seen;
    };
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Marked in the order 4, 2 but walked as 2, 4: the walk follows the order of the table, not
    // the order of marking.
    for (int c : {4, 2}) {
        Goto(t, c);
        t.MarkedRows().ToggleCurrent();
    }
    EXPECT_EQ(t.MarkedOrAllCount(), 2);
    EXPECT_EQ(walk(), (std::vector<int>{2, 4}));
}

TEST_F(FTableTest, FieldSettingsStayOverAReopen)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    t.Open();
    db::TField& castka = t.FieldByName("Castka");
    castka.DisplayFormat = ",0.00";
    castka.SetDisplayLabel("Částka");
    castka.ReadOnly = true;
    int validated = 0;
    // The handler is set before the table is closed, so its one call after reopening shows that
    // handlers are kept like the other settings.
    t.FieldByName("Jmeno").OnValidate = [&](db::TField&) { ++validated; };
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("Castka").DisplayFormat, ",0.00");
    EXPECT_EQ(t.FieldByName("Castka").DisplayLabel(), "Částka");
    EXPECT_TRUE(t.FieldByName("Castka").ReadOnly);
    EXPECT_EQ(t.FieldByName("Jmeno").DisplayLabel(), "Jmeno");
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Nové");
    EXPECT_EQ(validated, 1);
    t.Cancel();
}

TEST_F(FTableTest, IsInDTIntervalAsksTheHandler)
{
    TFTable& t = NewTable();
    // Without a handler the answer is yes; a handler can only be heard once it is assigned.
    EXPECT_TRUE(t.IsInDTInterval());
    t.OnIsInDTInterval = [](TFTable&, bool& in) { in = false; };
    EXPECT_FALSE(t.IsInDTInterval());
}

// --- exclusive use and batch mode -------------------------------------------------

class FTableLockTest : public FTableTest {
protected:
    // The records are written before the lock provider is set, so filling the table takes no part
    // in the locking. Both stations use the same database file: "Jan" is the session under test
    // and "Eva" the other one.
    void SetUp() override
    {
        FTableTest::SetUp();
        FillNumbers(2);
        provider = std::make_unique<db::locks::TFileLockProvider>("Jan");
        session->SetLockProvider(provider.get());
        other = std::make_unique<db::locks::TLockFile>(db->FilePath(), "Eva");
    }
    // The order matters. The tables go first, while the provider they were opened with still
    // exists. The session then lets go of its pointer to the provider, and only after that is the
    // provider destroyed.
    void TearDown() override
    {
        tables.clear();
        session->SetLockProvider(nullptr);
        other.reset();
        provider.reset();
        FTableTest::TearDown();
    }
    std::unique_ptr<db::locks::TFileLockProvider> provider;
    std::unique_ptr<db::locks::TLockFile> other; // another station
};

TEST_F(FTableLockTest, ExclusiveOpenAsksAgainWhileAnotherStationHoldsTheTable)
{
    TFTable& t = NewTable();
    t.Open();
    other->OpenTable("Osoby.DB");
    // Each refused attempt asks once: two OK answers bring two more attempts, and Cancel ends
    // them, which makes 3 boxes.
    boxes.Expect(ui::IDOK, "Zkusit znovu ?", ui::MB_OKCANCEL | ui::MB_ICONINFORMATION)
        .Expect(ui::IDOK, "Zkusit znovu ?")
        .Expect(ui::IDCANCEL, "Zkusit znovu ?");
    // True means only that the table is open. A caller that needs the table for itself has to
    // check Exclusive as well, which is false here.
    EXPECT_TRUE(t.OpenExclusive()); // open again, as it was, but shared
    EXPECT_TRUE(t.Active());
    EXPECT_FALSE(t.Exclusive);
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown().front().caption, "Orbela");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

namespace {
// Answers the retry question after the other station has let the table go.
class TReleasingService : public ui::IMessageService {
public:
    std::function<void()> release;
    int shown = 0;
    // Lets the other station go before it answers OK, so the very next attempt finds the table
    // free. A scripted answer alone could not change the lock in between.
    int MessageBox(const QString&, const QString&, int) override
    {
        ++shown;
        if (release)
            release();
        return ui::IDOK;
    }
    void SetBusyCursor(bool) override {}
};
} // namespace

TEST_F(FTableLockTest, ExclusiveOpenSucceedsOnceTheOtherStationLetsGo)
{
    TFTable& t = NewTable();
    other->OpenTable("Osoby.DB");
    TReleasingService service;
    service.release = [&] { other->CloseTable("Osoby.DB"); };
    // Declared after the service, so it is destroyed first and never refers to a service that is
    // gone.
    ui::TScopedMessageService scope(&service);
    EXPECT_TRUE(t.OpenExclusive());
    EXPECT_TRUE(t.Exclusive);
    EXPECT_EQ(service.shown, 1);
    // Now the other station cannot open it.
    EXPECT_THROW(other->OpenTable("Osoby.DB"), db::locks::ELockError);
}

// The table was open before: the refused exclusive open leaves it open (shared),
// and the batch must not go on as if it had the table to itself.
TEST_F(FTableLockTest, RefusedExclusiveBatchPutsEverythingBack)
{
    TFTable& t = NewTable();
    t.ConfirmUsrPost = true;
    t.AutoCalcFields = true;
    // Counts calls to prove later that the handler was put back, not just that its slot is filled.
    int beforePost = 0;
    t.BeforePost = [&](db::TDataSet&) { ++beforePost; };
    t.Open();
    other->OpenTable("Osoby.DB");
    boxes.Expect(ui::IDCANCEL, "Zkusit znovu ?");
    // Starts as true, so a false can only come from the call.
    bool result = true;
    EXPECT_NO_THROW(result = t.OpenForBatch(true));
    EXPECT_FALSE(result);
    EXPECT_FALSE(t.LastBatchError().isEmpty());
    EXPECT_FALSE(t.InBatch());
    // From here on, each setting that a batch changes must read as it did before the call, since
    // no CloseForBatch follows a refused batch.
    EXPECT_TRUE(t.ConfirmUsrPost);
    EXPECT_TRUE(t.AutoCalcFields);
    EXPECT_TRUE(t.FlushAfterPost());
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_TRUE(t.Active());
    EXPECT_FALSE(t.Exclusive);
    ASSERT_TRUE(t.BeforePost);
    // The handlers are back and run again.
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Z");
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    t.Post();
    // One call, from the post after the refusal; the failed batch itself has posted nothing.
    EXPECT_EQ(beforePost, 1);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(FTableLockTest, ExclusiveBatchOnAClosedTableEndsClosedAndShared)
{
    TFTable& t = NewTable();
    // The table was closed and nobody else holds it, so no question is expected. The batch opens
    // the table itself and therefore has to close it again.
    ASSERT_TRUE(t.OpenForBatch(true));
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.Exclusive);
    EXPECT_THROW(other->OpenTable("Osoby.DB"), db::locks::ELockError);
    t.CloseForBatch();
    EXPECT_FALSE(t.Active());
    // The exclusive setting must be reset too, or the next ordinary open would lock out the other
    // stations.
    EXPECT_FALSE(t.Exclusive);
    EXPECT_NO_THROW(other->OpenTable("Osoby.DB")); // the exclusive lock is gone
}

TEST_F(FTableTest, BatchDetachesEveryHandlerButKeepsTheTablesOwnRules)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    t.ConfirmUsrPost = true;
    t.ConfirmUsrDelete = true;
    TTrace trace;
    // every ordinary handler that a post or insert runs
    t.BeforeInsert = trace.Rec("BeforeInsert");
    t.AfterInsert = trace.Rec("AfterInsert");
    t.BeforePost = trace.Rec("BeforePost");
    t.AfterPost = trace.Rec("AfterPost");
    t.OnNewRecord = trace.Rec("OnNewRecord");
    t.AfterScroll = trace.Rec("AfterScroll");
    t.BeforeScroll = trace.Rec("BeforeScroll");
    t.OnSysBeforePost = trace.Rec("SysBeforePost"); // not a dataset handler: stays
    int calcs = 0;
    t.OnCalcFields = [&](db::TDataSet&) { ++calcs; };
    t.AddCalcField("Calc", db::TFieldType::ftInteger);
    t.Open();
    int validate = 0;
    t.FieldByName("Jmeno").OnValidate = [&](db::TField&) { ++validate; };
    // Opening has already run some of the handlers, so the log and the counter start afresh before
    // the batch.
    trace.log.clear();
    calcs = 0;

    ASSERT_TRUE(t.OpenForBatch(false)) << t.LastBatchError().toStdString();
    EXPECT_TRUE(t.ControlsDisabled());
    EXPECT_FALSE(t.AutoCalcFields);
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(2);
    t.FieldByName("Jmeno").SetAsString("Dávka");
    t.Post(); // no question in batch mode
    // Only the system handler is left of all those assigned above. The handlers of single fields
    // and the calculated fields are silenced as well.
    EXPECT_EQ(trace.Joined(), "SysBeforePost");
    EXPECT_EQ(validate, 0);
    EXPECT_EQ(calcs, 0);
    EXPECT_EQ(StoredValue(2, "Castka").toDouble(), 0.0); // InitNullValues still applies
    // Batches do not nest. The second call is an internal error and must leave the running batch
    // as it is, so that the CloseForBatch below still works.
    EXPECT_THROW(t.OpenForBatch(false), EInternalError);
    t.CloseForBatch();

    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_TRUE(t.AutoCalcFields);
    EXPECT_TRUE(t.ConfirmUsrPost);
    EXPECT_TRUE(t.ConfirmUsrDelete);
    trace.log.clear();
    t.Edit();
    t.FieldByName("Jmeno").SetAsString("Zpět");
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    t.Post();
    EXPECT_EQ(validate, 1);
    EXPECT_EQ(trace.Joined(), "BeforePost SysBeforePost AfterPost") << "handlers are back";
    // Checks only that calculation runs again, as the exact number of recalculations is not fixed
    // here.
    EXPECT_GT(calcs, 0);
    // The batch has ended already, so a second close is as much an error as a second open.
    EXPECT_THROW(t.CloseForBatch(), EInternalError);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}
