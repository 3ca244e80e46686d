// Saving, clearing and restoring handlers by mask.
#include "TableFixture.h"

using namespace orbela;
using namespace orbela::lib;
using namespace orbela::lib::test;

namespace {

// One flag for each of a field's four handler kinds. As a result it says which are set; in a test
// case it says which a mask must clear.
struct TFieldHandlers {
    bool getText, validate, setText, change;
};

TFieldHandlers Present(db::TField& f)
{
    // The values fill the struct by position, so their order must stay that of the members.
    return {bool(f.OnGetText), bool(f.OnValidate), bool(f.OnSetText), bool(f.OnChange)};
}

void SetAllFieldHandlers(db::TDataSet& d)
{
    for (int i = 0; i < d.FieldCount(); ++i) {
        db::TField& f = d.Fields(i);
        f.OnGetText = [](db::TField&, QString&, bool) {};
        f.OnValidate = [](db::TField&) {};
        f.OnSetText = [](db::TField&, const QString&) {};
        f.OnChange = [](db::TField&) {};
    }
}

// Every dataset handler records its own index when called.
void SetAllDataSetHandlers(db::TDataSet& d, std::vector<int>& calls)
{
    // A handler's place in this list is its number: BeforePost is 8 and AfterPost 9. The masks
    // made with seDataSetHandler and the texts in kHandlerNames use the same numbers, so a handler
    // moved here must move there and in PresentDataSetHandlers too.
    std::vector<db::TDataSetNotifyEvent*> notify = {
        &d.BeforeOpen, &d.AfterOpen, &d.BeforeClose, &d.AfterClose, &d.BeforeInsert, &d.AfterInsert,
        &d.BeforeEdit, &d.AfterEdit, &d.BeforePost, &d.AfterPost, &d.BeforeCancel, &d.AfterCancel,
        &d.BeforeDelete, &d.AfterDelete, &d.BeforeScroll, &d.AfterScroll, &d.OnNewRecord, &d.OnCalcFields};
    for (size_t i = 0; i < notify.size(); ++i)
        *notify[i] = [&calls, i](db::TDataSet&) { calls.push_back(int(i)); };
    // The error handlers and the filter have other signatures than the notify list, so they get
    // their numbers 18 to 21 by hand, following the list's 0 to 17.
    d.OnEditError = [&calls](db::TDataSet&, db::EDatabaseError&, db::TDataAction&) { calls.push_back(18); };
    d.OnPostError = [&calls](db::TDataSet&, db::EDatabaseError&, db::TDataAction&) { calls.push_back(19); };
    d.OnDeleteError = [&calls](db::TDataSet&, db::EDatabaseError&, db::TDataAction&) { calls.push_back(20); };
    d.SetOnFilterRecord([&calls](db::TDataSet&, bool&) { calls.push_back(21); });
}

std::vector<bool> PresentDataSetHandlers(db::TDataSet& d)
{
    // Position i of the result answers for handler i of SetAllDataSetHandlers.
    return {bool(d.BeforeOpen),   bool(d.AfterOpen),    bool(d.BeforeClose),  bool(d.AfterClose),
            bool(d.BeforeInsert), bool(d.AfterInsert),  bool(d.BeforeEdit),   bool(d.AfterEdit),
            bool(d.BeforePost),   bool(d.AfterPost),    bool(d.BeforeCancel), bool(d.AfterCancel),
            bool(d.BeforeDelete), bool(d.AfterDelete),  bool(d.BeforeScroll), bool(d.AfterScroll),
            bool(d.OnNewRecord),  bool(d.OnCalcFields), bool(d.OnEditError),  bool(d.OnPostError),
            bool(d.OnDeleteError), bool(d.OnFilterRecord())};
}

} // namespace

class StoreEventsTest : public TableFixture {
protected:
    // The handlers hold a reference to this vector. TearDown destroys the tables before the test
    // object's own members go, so the handlers are gone by then.
    std::vector<int> calls; // outlives the fixture's tables and their handlers
};

TEST_F(StoreEventsTest, FieldMasksSelectTheKindsAndAttachPutsThemBack)
{
    db::TTable& t = NewPlainTable("Osoby.DB");
    t.Open();
    struct Case {
        int mask;
        TFieldHandlers cleared;
    };
    const Case cases[] = {
        {seAllFieldHandlers, {true, true, true, true}},
        {seOnGetText, {true, false, false, false}},
        {seOnValidate, {false, true, false, false}},
        {seOnSetText, {false, false, true, false}},
        {seOnChange, {false, false, false, true}},
        {seOnValidate | seOnChange, {false, true, false, true}}, // 20: validation and change off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // All four handlers are set anew, so a case does not depend on what the one before it
        // left.
        SetAllFieldHandlers(t);
        TStoreEvents store(t);
        store.Detach(c.mask);
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TFieldHandlers p = Present(t.Fields(i));
            EXPECT_EQ(p.getText, !c.cleared.getText);
            EXPECT_EQ(p.validate, !c.cleared.validate);
            EXPECT_EQ(p.setText, !c.cleared.setText);
            EXPECT_EQ(p.change, !c.cleared.change);
        }
        // Attach gives back what Detach saved; without it Release would throw, as the misuse test
        // below shows.
        store.Attach();
        EXPECT_NO_THROW(store.Release());
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TFieldHandlers p = Present(t.Fields(i));
            EXPECT_TRUE(p.getText && p.validate && p.setText && p.change);
        }
    }
}

TEST_F(StoreEventsTest, DataSetMasksClearTheChosenHandlersAndAttachTableRestoresAll22)
{
    db::TTable& t = NewPlainTable("Osoby.DB");
    struct Case {
        int mask;
        std::vector<int> cleared;
    };
    std::vector<int> all(22);
    for (int i = 0; i < 22; ++i)
        all[size_t(i)] = i;
    const Case cases[] = {
        {seAllDataSetHandlers, all},
        {seBeforePost | seAfterPost, {8, 9}},                           // 49152
        {seDataSetHandler(0) | seDataSetHandler(21), {0, 21}},         // BeforeOpen, OnFilterRecord
        {seDataSetHandler(18), {18}},                                   // OnEditError
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        SetAllDataSetHandlers(t, calls);
        TStoreEvents store(t);
        store.DetachTable(c.mask);
        const std::vector<bool> present = PresentDataSetHandlers(t);
        for (int i = 0; i < 22; ++i) {
            // A handler's number found in the case's list means it must be absent; 8 and 9 for the
            // post pair, for example, leave 20 present.
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), i) != c.cleared.end();
            EXPECT_EQ(present[size_t(i)], !cleared) << TStoreEvents::kHandlerNames[size_t(i)];
        }
        store.AttachTable();
        const std::vector<bool> back = PresentDataSetHandlers(t);
        EXPECT_EQ(std::count(back.begin(), back.end(), true), 22);
    }
    EXPECT_EQ(std::string(TStoreEvents::kHandlerNames[8]), "BeforePost");
}

TEST_F(StoreEventsTest, AttachTableOverwritesAHandlerChangedInBetween)
{
    db::TTable& t = NewPlainTable("Osoby.DB");
    SetAllDataSetHandlers(t, calls);
    TStoreEvents store(t);
    // The mask names BeforePost alone, yet AttachTable writes back all 22 handlers as they stood
    // at this call, so the AfterPost assigned next is lost.
    store.DetachTable(seBeforePost);
    t.AfterPost = [&](db::TDataSet&) { calls.push_back(99); };
    store.AttachTable();
    t.Open();
    // Open has already recorded calls of its own through the restored handlers; only those of
    // Append and Post are to be counted.
    calls.clear();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    t.Post();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 99), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 9), 1); // the saved AfterPost
}

TEST_F(StoreEventsTest, DetachingTheRecordFilterShowsEveryRecordUntilAttached)
{
    FillNumbers(6);
    db::TTable& t = NewPlainTable("Osoby.DB");
    // Of the records 1 to 6 the filter lets through 2, 4 and 6, so the count is 3.
    t.SetOnFilterRecord([](db::TDataSet& d, bool& accept) { accept = d.FieldByName("Cislo").AsInteger() % 2 == 0; });
    t.SetFiltered(true);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    TStoreEvents store(t);
    // Filtered stays true meanwhile; with no handler to ask, all six records show, and the open
    // table follows both changes without being reopened.
    store.DetachTable(seDataSetHandler(21));
    EXPECT_EQ(t.RecordCount(), 6);
    store.AttachTable();
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(StoreEventsTest, MisusedOrderIsAnInternalErrorThatChangesNothing)
{
    db::TTable& t = NewPlainTable("Osoby.DB");
    t.Open();
    SetAllFieldHandlers(t);
    SetAllDataSetHandlers(t, calls);
    TStoreEvents store(t);

    // Runs a misuse and compares the whole message, the name in brackets included. A call that
    // does not throw is recorded as a failure and the test goes on.
    auto expectError = [](const std::function<void()>& f, const QString& text) {
        try {
            f();
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EInternalError& e) {
            EXPECT_EQ(e.Message(), text + " (FDBTable)");
        }
    };
    expectError([&] { store.AttachTable(); }, "Chybi volani DetachTable");

    store.Detach(seOnValidate);
    // A second Detach naming a saved kind refuses as a whole: OnChange stays set.
    expectError([&] { store.Detach(seOnChange | seOnValidate); }, "FOnValidateList neni nil, duplicitni volani Detach");
    EXPECT_TRUE(t.Fields(0).OnChange);
    // Release refuses while the validation handlers are still saved, and it leaves them so: the
    // Attach below can still put them back.
    expectError([&] { store.Release(); }, "FOnValidateList neni nil");

    store.DetachTable(seAllDataSetHandlers);
    expectError([&] { store.DetachTable(seBeforePost); }, "Duplicitni volani DetachTable");
    // Attach settles only the fields' half; the table's handlers are still saved, so Release goes
    // on refusing until AttachTable.
    store.Attach();
    expectError([&] { store.Release(); }, "Chybi volani AttachTable");
    store.AttachTable();
    EXPECT_NO_THROW(store.Release());
}

TEST_F(StoreEventsTest, DestroyingWithHandlersDetachedPutsThemBack)
{
    db::TTable& t = NewPlainTable("Osoby.DB");
    t.Open();
    SetAllFieldHandlers(t);
    SetAllDataSetHandlers(t, calls);
    {
        // The inner block ends the store's life without Attach or AttachTable; its destructor has
        // to restore both sets.
        TStoreEvents store(t);
        store.DetachAll();
        EXPECT_FALSE(t.BeforePost);
        EXPECT_FALSE(t.Fields(1).OnValidate);
    }
    EXPECT_TRUE(t.BeforePost);
    EXPECT_TRUE(t.Fields(1).OnValidate);
}

TEST_F(StoreEventsTest, OnATableTheOrdinaryHandlersAreDetachedNotTheTablesOwnSteps)
{
    FillNumbers(1);
    TFTable& t = NewTable();
    t.ConfirmUsrDelete = true;
    int beforeDelete = 0;
    t.BeforeDelete = [&](db::TDataSet&) { ++beforeDelete; };
    t.Open();
    ui::TScriptedMessageService boxes;
    TStoreEvents store(t);
    store.DetachTable(seAllDataSetHandlers);
    EXPECT_FALSE(t.BeforeDelete);
    boxes.Expect(ui::IDNO, "Smazat záznam?"); // the table's question still comes
    EXPECT_THROW(t.Delete(), db::EAbort);
    store.AttachTable();
    boxes.Expect(ui::IDYES, "Smazat záznam?");
    t.Delete();
    // The refused delete ran with the handler detached and the confirmed one with it attached, so
    // one call is counted, not two.
    EXPECT_EQ(beforeDelete, 1);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}
