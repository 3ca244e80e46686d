// Order of dataset events around each operation, as traces compared against case
// tables, and what post and delete do with the handlers' writes on failure.
#include "DbFixture.h"

#include <functional>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

// Records the events of a dataset and the notifications of one data link.
class TTrace : public TDataLink {
public:
    std::vector<std::string> log;
    // Lets a test act on the dataset from inside a notification; DataSetChanged calls it and adds
    // nothing to the log.
    std::function<void()> onDataSetChanged;

    // Replaces the handlers of the dataset, so a test that wants one of its own sets it after this
    // call and logs the name itself. The recorders hold a pointer to this trace, which must
    // outlive them or be unhooked.
    void Hook(TDataSet& d)
    {
        auto rec = [this](const char* name) { return [this, name](TDataSet&) { log.push_back(name); }; };
        d.BeforeOpen = rec("BeforeOpen");
        d.AfterOpen = rec("AfterOpen");
        d.BeforeClose = rec("BeforeClose");
        d.AfterClose = rec("AfterClose");
        d.BeforeInsert = rec("BeforeInsert");
        d.AfterInsert = rec("AfterInsert");
        d.BeforeEdit = rec("BeforeEdit");
        d.AfterEdit = rec("AfterEdit");
        d.BeforePost = rec("BeforePost");
        d.AfterPost = rec("AfterPost");
        d.BeforeCancel = rec("BeforeCancel");
        d.AfterCancel = rec("AfterCancel");
        d.BeforeDelete = rec("BeforeDelete");
        d.AfterDelete = rec("AfterDelete");
        d.BeforeScroll = rec("BeforeScroll");
        d.AfterScroll = rec("AfterScroll");
        d.OnNewRecord = rec("OnNewRecord");
    }
    std::string Joined() const
    {
        std::string r;
        for (const auto& s : log)
            r += (r.empty() ? "" : " ") + s;
        return r;
    }

protected:
    void UpdateData() override { log.push_back("link:UpdateData"); }
    void DataSetChanged() override
    {
        if (onDataSetChanged)
            onDataSetChanged();
    }
};

} // namespace

// Gives the tests two tables of the same structure: t, whose events are watched, and journal, into
// which handlers write so that a rollback shows as missing rows. t stays closed until Fill, and
// trace listens to it through src.
class DataSetEvents : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
        CreateTable(*db, PeopleDef("Denik.DB"));
        t = &OpenTable("Osoby.DB");
        journal = &OpenTable("Denik.DB");
        journal->Open();
        src.SetDataSet(t);
        trace.SetDataSource(&src);
    }
    // Opens t, posts records 1 to n named "P1" to "Pn" and goes to the first. Handlers already set
    // on t would run for these posts, so the tests fill first and hook afterwards.
    void Fill(int n)
    {
        t->Open();
        for (int i = 1; i <= n; ++i)
            AddPerson(*t, i, QStringLiteral("P%1").arg(i));
        t->First();
    }
    // Refreshes first, so that rows rolled back since the last look are not counted.
    qint64 JournalRows()
    {
        journal->Refresh();
        return journal->RecordCount();
    }
    TTable* t = nullptr;
    TTable* journal = nullptr;
    TDataSource src;
    // Members are destroyed in reverse order, trace before src, and both before the base fixture;
    // the link is thus gone before the source it listens to.
    TTrace trace;
};

TEST_F(DataSetEvents, OperationsFireTheirEventsInOrder)
{
    struct Case {
        const char* name;
        int rows;                                   // records before the step
        std::function<void(TTable&)> prepare;       // untraced
        std::function<void(TTable&)> step;          // traced
        const char* expected;
        TDataSetState stateAfter;
    };
    auto setJmeno = [](TTable& x) { x.FieldByName("Jmeno").SetAsString("změna"); };
    // The table sets near cases against each other. A modified edit left by Append or Next is
    // posted, an unmodified one left by Append is cancelled, and link:UpdateData comes before
    // either, so a link can still write its value first. Open fires AfterScroll when there is a
    // record to show. Next on the last record fires BeforeScroll without AfterScroll, because it
    // does not move; once at the end it fires nothing.
    const Case cases[] = {
        {"open", 2, [](TTable& x) { x.Close(); }, [](TTable& x) { x.Open(); },
         "BeforeOpen AfterOpen AfterScroll", TDataSetState::dsBrowse},
        {"open empty", 0, [](TTable& x) { x.Close(); }, [](TTable& x) { x.Open(); },
         "BeforeOpen AfterOpen", TDataSetState::dsBrowse},
        {"close", 1, nullptr, [](TTable& x) { x.Close(); }, "BeforeClose AfterClose", TDataSetState::dsInactive},
        {"insert", 1, nullptr, [](TTable& x) { x.Insert(); },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", TDataSetState::dsInsert},
        {"insert while a modified edit is open", 1, [&](TTable& x) { x.Edit(); setJmeno(x); },
         [](TTable& x) { x.Append(); },
         "link:UpdateData BeforePost AfterPost BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll",
         TDataSetState::dsInsert},
        {"insert while an unmodified edit is open", 1, [](TTable& x) { x.Edit(); }, [](TTable& x) { x.Append(); },
         "link:UpdateData BeforeCancel AfterCancel BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll",
         TDataSetState::dsInsert},
        {"edit", 1, nullptr, [](TTable& x) { x.Edit(); }, "BeforeEdit AfterEdit", TDataSetState::dsEdit},
        {"edit on empty inserts", 0, nullptr, [](TTable& x) { x.Edit(); },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", TDataSetState::dsInsert},
        {"post edit", 1, [&](TTable& x) { x.Edit(); setJmeno(x); }, [](TTable& x) { x.Post(); },
         "link:UpdateData BeforePost AfterPost", TDataSetState::dsBrowse},
        {"cancel edit", 1, [&](TTable& x) { x.Edit(); setJmeno(x); }, [](TTable& x) { x.Cancel(); },
         "BeforeCancel AfterCancel", TDataSetState::dsBrowse},
        {"delete", 2, nullptr, [](TTable& x) { x.Delete(); },
         "BeforeDelete BeforeScroll AfterDelete AfterScroll", TDataSetState::dsBrowse},
        {"delete in insert cancels", 1, [](TTable& x) { x.Insert(); }, [](TTable& x) { x.Delete(); },
         "BeforeCancel AfterCancel", TDataSetState::dsBrowse},
        {"next", 2, nullptr, [](TTable& x) { x.Next(); }, "BeforeScroll AfterScroll", TDataSetState::dsBrowse},
        {"next on the last record does not move", 1, nullptr, [](TTable& x) { x.Next(); }, "BeforeScroll",
         TDataSetState::dsBrowse},
        {"next at eof", 1, [](TTable& x) { x.Next(); }, [](TTable& x) { x.Next(); }, "", TDataSetState::dsBrowse},
        {"first", 2, nullptr, [](TTable& x) { x.First(); }, "BeforeScroll AfterScroll", TDataSetState::dsBrowse},
        {"scroll posts a modified edit", 2, [&](TTable& x) { x.Edit(); setJmeno(x); }, [](TTable& x) { x.Next(); },
         "link:UpdateData BeforePost AfterPost BeforeScroll AfterScroll", TDataSetState::dsBrowse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->Close();
        t->BeforeOpen = nullptr;
        EmptyTable(*db, "Osoby.DB");
        Fill(c.rows);
        if (c.prepare)
            c.prepare(*t);
        // The link has been listening since SetUp, so Fill and prepare may have left
        // link:UpdateData entries; they go before the step is traced.
        trace.log.clear();
        trace.Hook(*t);
        c.step(*t);
        EXPECT_EQ(trace.Joined(), c.expected);
        EXPECT_EQ(t->State(), c.stateAfter);
        TTrace none;
        none.Hook(*t); // detach the recorders from this table
        // The handlers taken from none point into it, and it dies at the end of this pass. They
        // are cleared here, so the Cancel below and the next Close run without them.
        t->BeforeOpen = nullptr; t->AfterOpen = nullptr; t->BeforeClose = nullptr; t->AfterClose = nullptr;
        t->BeforeInsert = nullptr; t->AfterInsert = nullptr; t->BeforeEdit = nullptr; t->AfterEdit = nullptr;
        t->BeforePost = nullptr; t->AfterPost = nullptr; t->BeforeCancel = nullptr; t->AfterCancel = nullptr;
        t->BeforeDelete = nullptr; t->AfterDelete = nullptr; t->BeforeScroll = nullptr; t->AfterScroll = nullptr;
        t->OnNewRecord = nullptr;
        if (t->Active())
            t->Cancel();
    }
}

TEST_F(DataSetEvents, BeforePostThatCancelsRollsBackHandlerWritesAndStillSeesAfterPost)
{
    Fill(1);
    trace.Hook(*t);
    // Set after Hook because it takes the recorder's place, which is why it logs its own name. The
    // journal write opens the transaction that the check then finds.
    t->BeforePost = [&](TDataSet& d) {
        trace.log.push_back("BeforePost");
        AddPerson(*journal, 1, "zápis obsluhy");
        EXPECT_TRUE(session->InTransaction());
        // Leaves the edit from inside Post. Post then has nothing to save: it rolls back the
        // journal row written above and still goes on to AfterPost.
        d.Cancel();
    };
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("neuloží se");
    trace.log.clear();
    t->Post();
    EXPECT_EQ(trace.Joined(), "link:UpdateData BeforePost BeforeCancel AfterCancel AfterPost");
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->FieldByName("Jmeno").AsString(), "P1");
    EXPECT_EQ(JournalRows(), 0);
    EXPECT_FALSE(session->InTransaction());
}

TEST_F(DataSetEvents, SavepointOpensOnlyAtTheFirstWriteAndNestsHandlerTransactions)
{
    Fill(1);
    // Both flags start at the opposite of what is expected, so the checks fail if the handler does
    // not run.
    bool openBeforeWrite = true, openAfterWrite = false;
    int journalKey = 0;
    t->BeforePost = [&](TDataSet&) {
        openBeforeWrite = AnyTransactionOpen(); // checks and questions run with nothing open
        db->StartTransaction();                 // opens the post's savepoint first, then its own
        AddPerson(*journal, ++journalKey, "x");
        openAfterWrite = AnyTransactionOpen();
        db->Commit();                           // inner commit: still inside the post's savepoint
    };
    t->OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& a) { a = TDataAction::daFail; };
    t->Edit();
    t->FieldByName("Cislo").SetAsInteger(1); // unchanged key: fine
    t->Post();
    EXPECT_FALSE(openBeforeWrite);
    EXPECT_TRUE(openAfterWrite);
    EXPECT_EQ(JournalRows(), 1);

    // A failing write rolls back the handler's committed inner transaction too.
    AddPerson(*t, 2, "druhý");
    t->Edit();
    t->FieldByName("Cislo").SetAsInteger(1); // key violation
    EXPECT_THROW(t->Post(), EDBEngineError);
    EXPECT_EQ(JournalRows(), 2);
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);

    // A handler that fails with its own transaction still open: the post rolls back
    // everything, its transaction included.
    t->FieldByName("Cislo").SetAsInteger(3);
    t->BeforePost = [&](TDataSet&) {
        db->StartTransaction();
        AddPerson(*journal, 1000, "x");
        throw EDatabaseError("pravidlo selhalo");
    };
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_FALSE(session->InTransaction());
    EXPECT_FALSE(db->InTransaction());
    // The post's rollback has already closed the handler's transaction, so a late Rollback finds
    // nothing open and must not throw.
    EXPECT_NO_THROW(db->Rollback());
    EXPECT_EQ(JournalRows(), 2);
}

TEST_F(DataSetEvents, PostErrorActionsRunAfterTheRollback)
{
    struct Case { TDataAction action; const char* expected; bool throwsEngine; bool throwsAbort; };
    const Case cases[] = {
        {TDataAction::daFail, "BeforePost write OnPostError", true, false},
        {TDataAction::daAbort, "BeforePost write OnPostError", false, true},
        {TDataAction::daRetry, "BeforePost write OnPostError BeforePost write AfterPost", false, false},
    };
    Fill(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        std::vector<std::string> log;
        bool fixed = false;
        int journalInHandler = -1;
        bool openInHandler = true;
        t->BeforePost = [&](TDataSet&) {
            log.push_back("BeforePost");
            // The key comes from the row count: with no rows it is 100. The first attempt's row is
            // rolled back, so the retry finds no rows again and may take 100 once more.
            AddPerson(*journal, int(JournalRows()) + 100, "zápis");
            log.push_back("write");
        };
        t->AfterPost = [&](TDataSet&) { log.push_back("AfterPost"); };
        t->OnPostError = [&](TDataSet& d, EDatabaseError& e, TDataAction& a) {
            log.push_back("OnPostError");
            // By the time the handler is asked, the failed post's transaction is closed and its
            // journal row gone; the values read here are checked after the post.
            openInHandler = session->InTransaction();
            journalInHandler = int(JournalRows());
            auto* engine = dynamic_cast<EDBEngineError*>(&e);
            EXPECT_TRUE(engine && engine->HasCode(kErrKeyViol));
            a = c.action;
            // Changes the key once. The retry then starts from BeforePost, as the second
            // "BeforePost write" in the expected log shows.
            if (c.action == TDataAction::daRetry && !fixed) {
                fixed = true;
                d.FieldByName("Cislo").SetAsInteger(500); // a free key for the retry
            }
        };
        const qint64 before = JournalRows();
        t->Append();
        t->FieldByName("Cislo").SetAsInteger(1); // taken
        if (c.throwsEngine)
            EXPECT_THROW(t->Post(), EDBEngineError);
        else if (c.throwsAbort)
            EXPECT_THROW(t->Post(), EAbort);
        else
            EXPECT_NO_THROW(t->Post());
        std::string joined;
        for (const auto& s : log)
            joined += (joined.empty() ? "" : " ") + s;
        EXPECT_EQ(joined, c.expected);
        EXPECT_FALSE(openInHandler);
        EXPECT_EQ(journalInHandler, before);  // the handler's write was rolled back first
        // daFail and daAbort leave the record in insert with its refused key 1; after daRetry the
        // table is in browse and there is nothing to cancel.
        if (t->State() == TDataSetState::dsInsert) {
            EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 1); // the typed values stay
            t->Cancel();
        }
    }
    // The record from Fill and the one the retry saved under key 500.
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_F(DataSetEvents, DeleteErrorRollsBackAndOffersTheSameActions)
{
    Fill(2);
    int attempts = 0;
    // attempts serves as the journal key and picks out the first attempt, in which the row is
    // deleted by SQL behind the dataset. The dataset's own delete then finds no row and reports
    // kErrRecordNotFound.
    t->BeforeDelete = [&](TDataSet&) {
        AddPerson(*journal, ++attempts, "před smazáním");
        if (attempts == 1) // the first attempt's record vanishes under it
            session->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE \"_rid\"=?").arg(t->QualifiedName()), {t->CurrentRid()});
    };
    t->OnDeleteError = [&](TDataSet&, EDatabaseError& e, TDataAction& a) {
        EXPECT_TRUE(dynamic_cast<EDBEngineError*>(&e) && static_cast<EDBEngineError&>(e).HasCode(kErrRecordNotFound));
        EXPECT_FALSE(session->InTransaction());
        a = TDataAction::daAbort;
    };
    EXPECT_THROW(t->Delete(), EAbort);
    EXPECT_EQ(JournalRows(), 0);
    EXPECT_EQ(t->RecordCount(), 2); // the vanishing delete was rolled back with the handler's write
    // The second attempt deletes without interference: one record is left, and its journal row,
    // with key 2, stays.
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(JournalRows(), 1);
}

TEST_F(DataSetEvents, DataLinkMayCancelAndInsertAgainFromItsNotification)
{
    Fill(1);
    trace.Hook(*t);
    int reentered = 0;
    trace.onDataSetChanged = [&] {
        // Acts once: the Insert made here notifies the link again in the same state, and without
        // the counter it would go on cancelling and inserting.
        if (t->State() == TDataSetState::dsInsert && reentered == 0) {
            ++reentered;
            t->Cancel();
            t->Insert();
        }
    };
    int newRecords = 0;
    t->OnNewRecord = [&](TDataSet& d) {
        ++newRecords;
        trace.log.push_back("OnNewRecord");
        d.FieldByName("Jmeno").SetAsString("výchozí");
    };
    trace.log.clear();
    t->Insert();
    // The insert made again runs its own events; then the first insert's own
    // steps run on that record (the grid's copy of the previous record's
    // values relies on it).
    EXPECT_EQ(trace.Joined(),
              "BeforeInsert BeforeScroll BeforeCancel AfterCancel BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "
              "OnNewRecord AfterInsert AfterScroll");
    // One call for the insert made inside the notification, one for the first insert carrying on.
    // The default written by the handler does not count as a modification.
    EXPECT_EQ(newRecords, 2);
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(t->FieldByName("Jmeno").AsString(), "výchozí");
}

TEST_F(DataSetEvents, AbortInHandlerKeepsTheState)
{
    Fill(1);
    // BeforeEdit runs before the state changes, so an abort there leaves the table in browse;
    // BeforeInsert below behaves likewise.
    t->BeforeEdit = [](TDataSet&) { throw EAbort(); };
    EXPECT_THROW(t->Edit(), EAbort);
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    t->BeforeEdit = nullptr;
    t->BeforeInsert = [](TDataSet&) { throw EAbort(); };
    EXPECT_THROW(t->Insert(), EAbort);
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("x");
    t->BeforePost = [](TDataSet&) { throw EAbort(); };
    // An abort in BeforePost stops the save but not the edit: the typed text and the edit state
    // stay.
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("Jmeno").AsString(), "x");
    EXPECT_FALSE(session->InTransaction());
}

// A validation that refuses a value after it (or what it called) left the
// edited record: the record it left is not written into, and the record shown
// afterwards is the one the handler moved to, untouched.
TEST_F(DataSetEvents, RefusedValueAfterTheRecordWasReadAgainLeavesTheNewRecordAlone)
{
    struct Case {
        const char* name;
        std::function<void(TTable&)> leave;
        TDataSetState state;
        const char* jmeno;
    };
    const std::vector<Case> cases = {
        {"cancel", [](TTable& d) { d.Cancel(); }, TDataSetState::dsBrowse, "P1"},
        {"refresh", [](TTable& d) { d.Refresh(); }, TDataSetState::dsBrowse, "P1"},
        {"cancel and edit again", [](TTable& d) { d.Cancel(); d.Edit(); }, TDataSetState::dsEdit, "P1"},
        {"next record", [](TTable& d) { d.Next(); }, TDataSetState::dsBrowse, "P2"},
        {"next record in edit", [](TTable& d) { d.Next(); d.Edit(); }, TDataSetState::dsEdit, "P2"},
    };
    Fill(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->First();
        t->Edit();
        TField& jmeno = t->FieldByName("Jmeno");
        // The value under test is already in the field when the handler runs. leave takes the
        // table off that edit, and the throw then asks for the old value back, which must not land
        // in whatever record is current by then.
        jmeno.OnValidate = [&](TField& f) {
            if (f.AsString() != "odmítnuto")
                return;
            c.leave(*t);
            throw EDatabaseError("odmítnuto");
        };
        EXPECT_THROW(jmeno.SetAsString("odmítnuto"), EDatabaseError);
        jmeno.OnValidate = nullptr;
        EXPECT_EQ(t->State(), c.state);
        // jmeno reads the current record, so this is "P2" after a move to the second record and
        // "P1" otherwise.
        EXPECT_EQ(jmeno.AsString(), c.jmeno);
        EXPECT_FALSE(t->Modified());
        // The record left in edit takes values as any other.
        if (t->State() == TDataSetState::dsEdit) {
            jmeno.SetAsString("X");
            t->Post();
            EXPECT_EQ(Scalar("SELECT count(*) FROM " + t->QualifiedName() + " WHERE Jmeno = 'X'"), 1);
            // Puts the former name back, because the next case expects "P1" and "P2" in the table.
            t->Edit();
            jmeno.SetAsString(c.jmeno);
            t->Post();
        }
        // Next posts a modified record it leaves, yet the refused text must not reach the table by
        // that road either.
        EXPECT_EQ(Scalar("SELECT count(*) FROM " + t->QualifiedName() + " WHERE Jmeno = 'odmítnuto'"), 0);
    }
}

// The record's values may be held elsewhere while a validation runs (a copy of
// the current record, as a control keeps one) and the validation may set other
// fields: the refused value still goes back in the edited record itself.
TEST_F(DataSetEvents, RefusedValueGoesBackWhileACopyOfTheRecordIsHeld)
{
    Fill(1);
    t->Edit();
    TField& jmeno = t->FieldByName("Jmeno");
    TRow held;
    jmeno.OnValidate = [&](TField&) {
        // held is declared outside the handler, so the copy is still there when the old value is
        // put back.
        held = t->CurrentRecord();
        t->FieldByName("Castka").SetAsFloat(7);
        throw EDatabaseError("odmítnuto");
    };
    EXPECT_THROW(jmeno.SetAsString("odmítnuto"), EDatabaseError);
    jmeno.OnValidate = nullptr;
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    EXPECT_EQ(jmeno.AsString(), "P1");
    EXPECT_EQ(t->FieldByName("Castka").AsFloat(), 7); // what the validation set itself stays
    t->Post();
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t->QualifiedName() + " WHERE Jmeno = 'P1' AND Castka = 7"), 1);
}

TEST_F(DataSetEvents, ReadOnlyCanBeSetWhileOpenAndKeepsARecordInEdit)
{
    Fill(2);
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("upraveno");
    t->SetReadOnly(true);
    EXPECT_TRUE(t->Active());
    EXPECT_FALSE(t->CanModify());
    // The record in edit keeps its changes and may still be saved.
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("Jmeno").AsString(), "upraveno");
    t->Post();
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + t->QualifiedName() + " WHERE Jmeno = 'upraveno'"), 1);
    // New edits are refused.
    EXPECT_THROW(t->Edit(), EDatabaseError);
    EXPECT_THROW(t->Insert(), EDatabaseError);
    EXPECT_THROW(t->Delete(), EDatabaseError);
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->RecordCount(), 2);

    t->SetReadOnly(false);
    EXPECT_TRUE(t->CanModify());
    t->Edit();
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
}

TEST_F(DataSetEvents, SwitchFilterKeepsTheCurrentRecordUntilTheCallerMoves)
{
    Fill(5);
    t->SetFilter("Cislo >= 3");
    t->SetFiltered(true);
    // Setting the filter moves off record 1, which does not match, to 3. SwitchFilter below
    // differs in that it leaves the current record where it is.
    ASSERT_EQ(t->FieldByName("Cislo").AsInteger(), 3);
    t->SwitchFilter(QString(), false);
    EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 3);
    EXPECT_FALSE(t->Filtered());
    ASSERT_TRUE(t->Locate("Cislo", 1));
    // Back on: the located record stays current until the caller moves.
    t->SwitchFilter("Cislo >= 3", true);
    EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 1);
    // The count follows the new filter (3, 4 and 5) although the current record 1 lies outside it.
    EXPECT_EQ(t->RecordCount(), 3);
    t->First();
    EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 3);
    // A filter that cannot be applied leaves the former one.
    EXPECT_ANY_THROW(t->SwitchFilter("Cislo >>", true));
    // The count of 3 shows that the old filter is still in force, not just its text.
    EXPECT_EQ(t->Filter(), "Cislo >= 3");
    EXPECT_EQ(t->RecordCount(), 3);
}

namespace {

// A control that takes the focus for one field.
class TFocusLink : public TDataLink {
public:
    explicit TFocusLink(QString name) : name_(std::move(name)) {}
    int focused = 0;
protected:
    // True means the control took the focus and ends the search; false passes the question to the
    // next link.
    bool FocusControl(TField& field) override
    {
        if (field.FieldName() != name_)
            return false;
        ++focused;
        return true;
    }
private:
    QString name_;
};

} // namespace

TEST_F(DataSetEvents, FocusControlGoesToTheFirstControlOfTheField)
{
    Fill(1);
    TFocusLink jmeno("Jmeno"), jmeno2("Jmeno"), cislo("Cislo");
    TDataSource other(t);
    jmeno.SetDataSource(&src);
    cislo.SetDataSource(&src);
    jmeno2.SetDataSource(&other);
    // jmeno hangs on src, which was on the table before other, so it is asked before jmeno2.
    t->FieldByName("Jmeno").FocusControl();
    EXPECT_EQ(jmeno.focused, 1);
    EXPECT_EQ(jmeno2.focused, 0);
    EXPECT_EQ(cislo.focused, 0);
    t->FieldByName("Cislo").FocusControl();
    EXPECT_EQ(cislo.focused, 1);
    // A disabled source passes it on; disabled controls take nothing.
    src.SetEnabled(false);
    t->FieldByName("Jmeno").FocusControl();
    EXPECT_EQ(jmeno2.focused, 1);
    t->DisableControls();
    t->FieldByName("Jmeno").FocusControl();
    // The count is still 1: with controls disabled jmeno2 does not take the focus, though its
    // source is enabled.
    EXPECT_EQ(jmeno2.focused, 1);
    t->EnableControls();
}

TEST_F(DataSetEvents, AValueSetAgainIsNoChangeAndAnotherOneIs)
{
    Fill(1);
    t->Edit();
    t->FieldByName("Datum").SetValue(QDate(2026, 3, 1));
    t->Post();
    // Each field set to the value it holds, then to another: "validations
    // changes modified" after each (a set touches the record either way).
    struct Case {
        const char* field;
        QVariant same, other;
    };
    const Case cases[] = {
        {"Jmeno", QStringLiteral("P1"), QStringLiteral("P2")},
        {"Cislo", 1, 2},
        {"Castka", 0.0, 0.5},
        {"Datum", QDate(2026, 3, 1), QDate(2026, 3, 2)},
        // An empty field emptied again.
        {"Castka", QVariant(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TField& f = t->FieldByName(c.field);
        int validations = 0, changes = 0;
        f.OnValidate = [&](TField&) { ++validations; };
        f.OnChange = [&](TField&) { ++changes; };
        t->Edit();
        // An invalid value stands for an empty field. The field is emptied and posted first, so
        // the case starts from null in the table, and the counters are reset because emptying it
        // is itself a change.
        if (!c.same.isValid()) {
            f.Clear();
            validations = changes = 0;
            t->Post();
            t->Edit();
        }
        auto seen = [&] { return QStringLiteral("%1 %2 %3").arg(validations).arg(changes).arg(int(t->Modified())); };
        f.SetValue(c.same);
        // Setting the held value runs neither handler yet marks the record modified. The other
        // value adds one of each, and setting it again adds nothing.
        EXPECT_EQ(seen(), "0 0 1");
        f.SetValue(c.other);
        EXPECT_EQ(seen(), "1 1 1");
        f.SetValue(c.other);
        EXPECT_EQ(seen(), "1 1 1");
        // Throws away the new value, so the next case on the same field starts from the stored
        // one.
        t->Cancel();
        // The handlers refer to counters that end with this pass, while the field lives on.
        f.OnValidate = nullptr;
        f.OnChange = nullptr;
    }
}
