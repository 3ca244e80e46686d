// The change-notification hub on a real table: fan-out order, masks, disabled
// controls, and the internal errors of misuse.
#include "data/notify/NotifyEvents.h"

#include "lib/table/FTable.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orbela;
using namespace orbela::data;
using namespace orbela::db;

namespace {

// Window and module callbacks alike append "who:event" here, so a single vector shows the order
// across all of them. It is global because the module handlers are lambdas without captures. A
// test clears it again when it wants to measure a later step alone.
std::vector<std::string> gLog;

// A subscriber that only records what reached it, prefixed with its name. Tests hand its address
// to a hub declared earlier, so the window is destroyed before the hub; each test therefore
// unsubscribes it before the scope ends.
class TWindow : public INotifySubscriber {
public:
    explicit TWindow(std::string name) : name_(std::move(name)) {}
    QString SubscriberName() const override { return QString::fromStdString(name_); }
    void DataChange(TDataSource&, TField*) override { gLog.push_back(name_ + ":DataChange"); }
    void StateChange(TDataSource&) override { gLog.push_back(name_ + ":StateChange"); }
    void AfterScroll(TDataSet&) override { gLog.push_back(name_ + ":AfterScroll"); }
    void AfterInsert(TDataSet&) override { gLog.push_back(name_ + ":AfterInsert"); }
    void AfterDelete(TDataSet&) override { gLog.push_back(name_ + ":AfterDelete"); }
private:
    std::string name_;
};

// Matches whole entries, so "A:AfterInsert" does not count "B:AfterInsert". An event that never
// came gives 0.
size_t CountOf(const std::string& entry)
{
    return size_t(std::count(gLog.begin(), gLog.end(), entry));
}

class NotifyEvents : public ::testing::Test {
protected:
    // The module's handlers are assigned before any test builds a hub on this source, so a hub
    // finds them already in place and has to pass events on to them.
    void SetUp() override
    {
        gLog.clear();
        QDir(tmp.path()).mkpath("S");
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        db = std::make_unique<TDatabase>(*session, "Pokus", tmp.file("S"));
        TTableDef def;
        def.TableName = "Obce.DB";
        def.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        def.FieldDefs.Add("Nazev", TFieldType::ftString, 20);
        def.IndexDefs.Add("", "Cislo", ixPrimary);
        CreateTable(*db, def);
        table = std::make_unique<TTable>(*session);
        table->SetDatabase(db.get());
        table->SetTableName("Obce.DB");
        table->AfterScroll = [](TDataSet&) { gLog.push_back("module:AfterScroll"); };
        table->AfterInsert = [](TDataSet&) { gLog.push_back("module:AfterInsert"); };
        table->AfterDelete = [](TDataSet&) { gLog.push_back("module:AfterDelete"); };
        source = std::make_unique<TDataSource>(table.get());
        // OnDataChange stays unassigned. That is why no expected log contains "module:DataChange".
        source->OnStateChange = [](TDataSource&) { gLog.push_back("module:StateChange"); };
        table->Open();
        for (int i = 1; i <= 3; ++i) {
            table->Append();
            table->FieldByName("Cislo").SetAsInteger(i);
            table->FieldByName("Nazev").SetAsString(QStringLiteral("Obec %1").arg(i));
            table->Post();
        }
        // Filling leaves the cursor on the last row. Starting from row 1 gives a test two
        // successful Next calls, 1 to 2 and 2 to 3; the second clear then drops the entries made
        // by opening and filling.
        table->First();
        gLog.clear();
    }
    // Each object was built on the one before it, so they are released in reverse: source, table,
    // database, session. The folder in tmp outlives them all.
    void TearDown() override
    {
        source.reset();
        table.reset();
        db.reset();
        session.reset();
    }

    test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> table;
    std::unique_ptr<TDataSource> source;
};

} // namespace

TEST_F(NotifyEvents, WindowsHearEveryEventInSubscriptionOrderBeforeTheModule)
{
    TNotifyEvents hub(*source);
    TWindow a("A"), b("B");
    hub.AddHooks(&a, kHookAll);
    hub.AddHooks(&b, kHookAll);

    table->Next();
    // Fan-out goes event by event, not window by window: both windows get DataChange before either
    // gets AfterScroll.
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:DataChange", "B:DataChange", "A:AfterScroll",
                                              "B:AfterScroll", "module:AfterScroll"}));

    gLog.clear();
    table->Append();
    // Append raises several events, so only relative positions are compared. A missing entry is
    // found as end(), which is never less than anything: if B's entry were absent, the next
    // comparison would fail.
    EXPECT_LT(std::find(gLog.begin(), gLog.end(), "A:StateChange"),
              std::find(gLog.begin(), gLog.end(), "B:StateChange"));
    EXPECT_LT(std::find(gLog.begin(), gLog.end(), "B:StateChange"),
              std::find(gLog.begin(), gLog.end(), "module:StateChange"));
    EXPECT_LT(std::find(gLog.begin(), gLog.end(), "B:AfterInsert"),
              std::find(gLog.begin(), gLog.end(), "module:AfterInsert"));
    EXPECT_EQ(CountOf("A:AfterInsert"), 1u);
    // Leaves insert mode, so the Delete below acts on a stored row and not on the pending one.
    table->Cancel();

    gLog.clear();
    table->Delete();
    EXPECT_EQ(CountOf("A:AfterDelete"), 1u);
    EXPECT_EQ(CountOf("B:AfterDelete"), 1u);
    EXPECT_EQ(CountOf("module:AfterDelete"), 1u);

    hub.RemoveHooks(&a, kHookAll);
    hub.RemoveHooks(&b, kHookAll);
}

TEST_F(NotifyEvents, MaskSevenLeavesOutInsertsAndDeletes)
{
    TNotifyEvents hub(*source);
    TWindow w("W");
    hub.AddHooks(&w, kHookBrowse);
    table->Append();
    table->Cancel();
    table->Delete();
    table->Next();
    // Counts cannot be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(CountOf("W:AfterInsert") + CountOf("W:AfterDelete"), 0u);
    EXPECT_GT(CountOf("W:StateChange"), 0u);
    EXPECT_GT(CountOf("W:AfterScroll"), 0u);
    // The mask limits only the window it was given with; the module's handlers still hear the
    // insert and the delete.
    EXPECT_EQ(CountOf("module:AfterInsert"), 1u);
    EXPECT_EQ(CountOf("module:AfterDelete"), 1u);
    hub.RemoveHooks(&w, kHookBrowse);

    // After unsubscribing nothing reaches the window, the module still hears it.
    gLog.clear();
    table->First();
    EXPECT_EQ(CountOf("module:AfterScroll"), 1u);
    EXPECT_EQ(CountOf("W:AfterScroll") + CountOf("W:DataChange"), 0u);
}

TEST_F(NotifyEvents, DisabledControlsReachNoWindowButTheModulesHandler)
{
    TNotifyEvents hub(*source);
    TWindow w("W");
    hub.AddHooks(&w, kHookAll);
    table->DisableControls();
    table->Next();
    table->Append();
    table->Cancel();
    table->Delete();
    table->EnableControls();
    // rfind with position 0 can match only at the front, so it works as a starts-with test. Only
    // the three dataset events are ruled out; StateChange or DataChange entries for W would pass.
    for (const auto& e : gLog)
        EXPECT_EQ(e.rfind("W:AfterScroll", 0) == 0 || e.rfind("W:AfterInsert", 0) == 0
                      || e.rfind("W:AfterDelete", 0) == 0,
                  false)
            << e;
    // Several of the steps above can scroll, so only a minimum is required here, while the single
    // insert and the single delete are counted exactly.
    EXPECT_GE(CountOf("module:AfterScroll"), 1u);
    EXPECT_EQ(CountOf("module:AfterInsert"), 1u);
    EXPECT_EQ(CountOf("module:AfterDelete"), 1u);
    hub.RemoveHooks(&w, kHookAll);
}

TEST_F(NotifyEvents, MisuseIsAnInternalError)
{
    TNotifyEvents hub(*source);
    TWindow w("fmGObce"), other("fmGBanky");
    hub.AddHook(&w, htAfterScroll);

    // Runs the call and returns the internal error's text, or a marker when nothing was thrown.
    // Any other exception type passes through and fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const lib::EInternalError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_TRUE(message([&] { hub.AddHook(&w, htAfterScroll); })
                    .startsWith("AddHook: duplicitni Hook pro fmGObce"));
    EXPECT_TRUE(message([&] { hub.RemoveHook(&other, htAfterScroll); })
                    .startsWith("RemoveHooks: Hook pro fmGBanky nenalezen"));
    EXPECT_TRUE(message([&] { hub.AddHook(&w, 5); }).startsWith("Neznama hodnota AHookType"));
    // The failed calls above left w subscribed to AfterScroll, so that is the list reported as not
    // empty.
    EXPECT_TRUE(message([&] { hub.CheckNoSubscribers(); }).startsWith("FliAfterScroll.Count<>0"));
    // A second hub on a source that already has one.
    EXPECT_TRUE(message([&] { TNotifyEvents second(*source); })
                    .startsWith("FDataSource.OnDataChange<>nil"));

    // Removal works after the cache pointed elsewhere, and the list is empty again.
    hub.AddHook(&other, htAfterScroll);
    hub.RemoveHook(&w, htAfterScroll);
    hub.RemoveHook(&other, htAfterScroll);
    // One removal per window is enough to reach 0, which also shows that the rejected duplicate
    // added no second entry.
    EXPECT_EQ(hub.List(htAfterScroll).Count(), 0);
}

TEST_F(NotifyEvents, FreeingTheHubGivesTheHandlersBack)
{
    {
        TNotifyEvents hub(*source);
    }
    EXPECT_FALSE(static_cast<bool>(source->OnDataChange));
    table->Next();
    EXPECT_EQ(gLog, std::vector<std::string>{"module:AfterScroll"});
    // A new hub can take the source over again.
    TNotifyEvents again(*source);
    TWindow w("W");
    again.AddHook(&w, htAfterScroll);
    gLog.clear();
    // The second Next of this test, from row 2 to row 3, the last one in the fixture.
    table->Next();
    EXPECT_EQ(gLog, (std::vector<std::string>{"W:AfterScroll", "module:AfterScroll"}));
    again.RemoveHook(&w, htAfterScroll);
}

TEST_F(NotifyEvents, SourceWithoutDataSetGetsNoDataSetDispatchers)
{
    TDataSource bare;
    TNotifyEvents hub(bare);
    TWindow w("W");
    hub.AddHooks(&w, kHookAll);
    bare.SetDataSet(table.get());  // assigned later: not taken over
    table->Next();
    EXPECT_EQ(CountOf("W:AfterScroll"), 0u);
    // The log is not cleared after the dataset is attached, so this 1 covers SetDataSet and Next
    // together.
    EXPECT_EQ(CountOf("W:DataChange"), 1u);
    hub.RemoveHooks(&w, kHookAll);
    // Detached before the hub is destroyed, so the hub again sees a source without a dataset, as
    // when it was built.
    bare.SetDataSet(nullptr);
}

TEST_F(NotifyEvents, OnAProgramTableTheHubTheTablesStepsAndTheModulesHandlerAllRun)
{
    // The fixture's table is closed first because t opens the same table below.
    table->Close();
    lib::TFTable t(*session);
    t.SetDatabase(db.get());
    t.SetTableName("obce"); // the base name opens "Obce.DB" as well
    t.AfterScroll = [](TDataSet&) { gLog.push_back("module:AfterScroll"); };
    TDataSource src(&t);
    {
        TNotifyEvents hub(src);
        TWindow w("W");
        // Only AfterScroll is hooked, so no DataChange entry appears in the exact comparison
        // below.
        hub.AddHooks(&w, kHookAfterScroll);
        // Here the hub takes over the handler while the table is still closed, unlike in the tests
        // that use the fixture's open table.
        t.Open();
        gLog.clear();
        t.Next();
        EXPECT_EQ(gLog, (std::vector<std::string>{"W:AfterScroll", "module:AfterScroll"}));
        // The table's own step writes nothing to the log; its trace is the remembered bookmark,
        // which must equal the current position.
        EXPECT_EQ(t.LastBookmark(), t.GetBookmark()); // the table's own step ran too
        hub.RemoveHooks(&w, kHookAfterScroll);
    }
    // Without the hub the module's handler is back in the slot, alone.
    gLog.clear();
    t.Next();
    EXPECT_EQ(gLog, (std::vector<std::string>{"module:AfterScroll"}));
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark());
}
