// The creation routines' protocol over a recording store: progress and stopping,
// one transaction per table, the first failing table rolled back and named, and
// the refusal while another process holds the folder.

#include "data/schema/TableCreation.h"

#include <gtest/gtest.h>

#include <set>

using namespace orbela::schema;
namespace db = orbela::db;

namespace {

class RecordingStore : public TableStore {
public:
    std::set<std::string> existing;       // tables already in the folder
    std::string failOn;                   // the table whose create/repair fails
    bool inUse = false;                   // another process has a table open
    std::vector<std::string> log;

    QString FolderName() const override { return QStringLiteral("/data/LDATA/S"); }
    void BeginExclusive() override
    {
        if (inUse)
            throw db::EDBEngineError(db::kErrBusy, QStringLiteral("folder in use"));
        log.push_back("exclusive");
    }
    void EndExclusive() noexcept override { log.push_back("release"); }
    void StartTransaction() override { log.push_back("begin"); }
    void Commit() override { log.push_back("commit"); }
    void Rollback() noexcept override { log.push_back("rollback"); }
    bool TableExists(const TableDef& def) override { return existing.count(std::string(def.fileName)) > 0; }
    void CreateTable(const TableDef& def) override { Touch("create", def); }
    void RepairTable(const TableDef& def) override { Touch("repair", def); }
    void Compact() override { log.push_back("compact"); }

private:
    void Touch(const char* what, const TableDef& def)
    {
        log.push_back(std::string(what) + " " + std::string(def.fileName));
        if (def.fileName == failOn)
            throw db::EDBEngineError(db::kErrKeyViol, QStringLiteral("duplicate key"));
    }
};

struct ProgressLog {
    std::vector<std::tuple<int, int, QString>> calls;
    int stopAt = -1; // answer false at this current count
    ProgressCallback Callback()
    {
        return [this](int current, int total, const QString& text) {
            calls.emplace_back(current, total, text);
            return current != stopAt;
        };
    }
};

} // namespace

TEST(TableCreationRoutine, CreatesMissingAndRepairsExistingEachInItsTransaction)
{
    RecordingStore store;
    store.existing = {"KTypySP.DB", "Kauta.DB"};
    ProgressLog progress;
    EXPECT_TRUE(CreateTablesKS(store, progress.Callback()));

    const std::vector<std::string> expected = {
        "exclusive",
        "begin", "repair Kauta.DB", "commit",
        "begin", "create Kcesty.DB", "commit",
        "begin", "create Kjizdy.DB", "commit",
        "begin", "create Kposta.DB", "commit",
        "begin", "repair KTypySP.DB", "commit",
        "begin", "create KSpotreb.DB", "commit",
        "begin", "create KtskpD.DB", "commit",
        "begin", "create KtskpM.DB", "commit",
        "compact", "release",
    };
    EXPECT_EQ(store.log, expected);

    ASSERT_EQ(progress.calls.size(), 9u);
    EXPECT_EQ(progress.calls[0], std::make_tuple(0, 8, QString()));
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(progress.calls[size_t(i)],
                  std::make_tuple(i, 8, QString::fromLatin1(TablesKS()[size_t(i - 1)].fileName.data())));
}

TEST(TableCreationRoutine, RunsWithoutCallback)
{
    RecordingStore store;
    EXPECT_TRUE(CreateTablesCS(store));
    EXPECT_EQ(store.log, (std::vector<std::string>{"exclusive", "begin", "create CUzavop.DB", "commit",
                                                   "begin", "create Cdenik.DB", "commit", "compact",
                                                   "release"}));
}

TEST(TableCreationRoutine, StopsWhereTheCallbackSaysSo)
{
    struct Case { int stopAt; std::vector<std::string> log; };
    const Case cases[] = {
        // At the announcement nothing is touched, not even the folder lock.
        {0, {}},
        // At the first table: the folder was taken and released, no table touched.
        {1, {"exclusive", "release"}},
        // At the second table: the first one is done and compacted.
        {2, {"exclusive", "begin", "create CUzavop.DB", "commit", "compact", "release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        RecordingStore store;
        ProgressLog progress;
        progress.stopAt = c.stopAt;
        EXPECT_FALSE(CreateTablesCS(store, progress.Callback()));
        EXPECT_EQ(store.log, c.log);
        EXPECT_EQ(int(progress.calls.size()), c.stopAt + 1);
    }
}

TEST(TableCreationRoutine, FirstFailingTableIsRolledBackAndNamed)
{
    RecordingStore store;
    store.existing = {"LKlice.DB"};
    store.failOn = "LKlice.DB";
    ProgressLog progress;
    try {
        CreateTablesLL(store, progress.Callback());
        FAIL() << "no error raised";
    } catch (const ETableCreationError& e) {
        EXPECT_EQ(e.TableName(), QStringLiteral("LKlice.DB"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("LKlice.DB")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/data/LDATA/S")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("duplicate key")));
        // The engine's code stays visible to callers that test it.
        EXPECT_TRUE(e.HasCode(db::kErrKeyViol));
    }
    // LMsg done, LKlice rolled back, Lagendy never touched; the folder released.
    EXPECT_EQ(store.log, (std::vector<std::string>{"exclusive", "begin", "create LMsg.DB", "commit", "begin",
                                                   "repair LKlice.DB", "rollback", "release"}));
    EXPECT_EQ(progress.calls.size(), 3u);
}

TEST(TableCreationRoutine, RefusesWhileAnotherProcessHoldsTheFolder)
{
    RecordingStore store;
    store.inUse = true;
    EXPECT_THROW(CreateTablesGS(store), db::EDBEngineError);
    EXPECT_TRUE(store.log.empty());
}
