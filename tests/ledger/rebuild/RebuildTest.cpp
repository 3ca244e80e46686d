// The rebuild of the running totals: it gives back exactly what the saves
// kept (for a household its journal too), and it is all or nothing.
#include "ledger/rebuild/RebuildFixture.h"

#include "lib/sys/FSysUtils.h"
#include "platform/db/locks/FileLockProvider.h"
#include "support/Worker.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class Rebuild : public RebuildFixture {
protected:
    void DestroyModules() override
    {
        RebuildFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    // Record and table locks between stations, where a test sets them.
    std::unique_ptr<db::locks::TFileLockProvider> locks;

    // Books kept by the saves: cash documents in three series (one in euros,
    // one of the opening-balance kind, one posted later), receivables paid by
    // cash and bank, statements with an opening-balance item and amounts
    // whose hundredths a per-item rounding would get wrong.
    void Documents()
    {
        Add("p0001", "TR", 1200, "f0001");
        Add("p0002", "NA", 250.5, "f0002");
        Add("pa0001", "PS", 5000);
        Fill("pa0002", "NA", 99.99);
        Pokl().FieldByName("ZpusobUctovani").SetAsString("P");
        Pokl().Post();
        Fill("e0001", "TR", 33.33);
        Pays("f0001");
        Pokl().Post();
        NewStatement("b0001");
        AddItem("TR", 100, "f0001");
        AddItem("NA", 30, "f0002");
        AddItem("PS", 50);
        NewStatement("b0002", QDate(2026, 4, 2));
        AddItem("TR", 0.105);
        AddItem("TR", 0.105, {}, "P");
        AddItem("NA", 12.345, "f0002");
    }
};

class RebuildByType : public Rebuild, public ::testing::WithParamInterface<const char*> {};

TEST_P(RebuildByType, GivesBackWhatTheSavesKept)
{
    Open(GetParam(), true);
    Documents();
    const std::string kept = Book();
    Spoil();
    ASSERT_NE(Book(), kept);
    Maintenance();
    EXPECT_EQ(Book(), kept);
    // Twice changes nothing.
    Maintenance();
    EXPECT_EQ(Book(), kept);
    EXPECT_EQ(LeftOver(), "");
}

INSTANTIATE_TEST_SUITE_P(OrganisationTypes, RebuildByType, ::testing::Values("J", "H", "P"));

// The household's journal is written only from its documents: one row for
// each cash document and each item posted "A", the same rows the postings
// write, and nothing else.
TEST_F(Rebuild, AHouseholdsJournalHoldsOneRowPerDocumentPostedA)
{
    Open("H");
    Documents();
    const QString denik = ledger::StoredTableName(dmC->taDenik());
    const std::string kept = Book();
    session->ExecSQL("INSERT INTO " + denik + "(DoklRada, DoklCislo, Klic, Celkem) VALUES ('x', '1', 0, 7)");
    Maintenance();
    EXPECT_EQ(Book(), kept);
    // Four of the five cash documents and five of the six items are posted "A".
    EXPECT_EQ(Query("SELECT Agenda, count(*) FROM " + denik + " GROUP BY Agenda ORDER BY Agenda"), "B|5\nP|4");
}

// What single documents add, written behind the program's back.
TEST_F(Rebuild, SumsWhatEachDocumentDeclares)
{
    Open("J", true);
    // A cash document of a series that no longer exists still pays its receivable.
    Other("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, Castka, Kurz, KurzMn,"
          " DoklSRada, DoklSCislo) VALUES ('zz', '1', 'zz1', '2026-03-01', 'TR', 'P', 40, 1, 1, 'f', '0001')");
    // An expense in euros paying the payable, at 25.3 per 1 (its own-currency
    // amount rounded to hundredths).
    Other("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, Castka, Kurz, KurzMn,"
          " DoklSRada, DoklSCislo) VALUES ('e', '1', 'e1', '2026-03-01', 'NA', 'V', 10.01, 25.3, 1, 'f', '0002')");
    // A statement in euros at 25 per 100 holding an opening-balance item:
    // wholly an opening balance, credit minus debit.
    Other("INSERT INTO %1.LBanka(DoklRada, DoklCislo, Doklad, Datum, Kurz, KurzMn) VALUES ('be', '1', 'be1',"
          " '2026-03-01', 25, 100)");
    Other("INSERT INTO %1.LBankap(DoklRada, DoklCislo, Klic, Druh, SmerPlatby, Castka, DoklSRada, DoklSCislo)"
          " VALUES ('be', '1', 1, 'PS', 'P', 80, '', ''), ('be', '1', 2, 'NA', 'V', 30.5, 'f', '0001')");
    dmL->RebuildAditivniVazby(nullptr, nullptr);
    EXPECT_EQ(Query("SELECT Rada, PS, Prijem, Vydej FROM " + ledger::StoredTableName(dmL->taDoklRady())
                    + " WHERE Rada IN ('e', 'be') ORDER BY Rada"),
              "be|49.5|0|0\ne|0|0|10.01");
    // f0001: 40 by cash, then a bank expense of 30.5 (7.625, at hundredths 7.63).
    EXPECT_EQ(Totals(), "p: 0 0 0 | pa: 0 0 0 | f0001: 9.5 32.37 | f0002: 10.01 253.25");
    EXPECT_EQ(Query("SELECT PocetPolozek, CelkemKredit, CelkemDebet, ZaznamPS FROM "
                    + ledger::StoredTableName(Banka())),
              "2|80|30.5|1");
}

// The record callback hears of every max(1, count div 100)-th record, counted
// by the walk.
class RebuildProgress : public Rebuild, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RebuildProgress, ReportsEveryHundredthRecord)
{
    const auto [documents, step] = GetParam();
    Open();
    Other("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
          " INSERT INTO %1.LPokl(DoklRada, DoklCislo, Doklad, Datum, Druh, SmerPlatby, Castka)"
          " SELECT 'p', substr('0000' || i, -5), 'p' || substr('0000' || i, -5), '2026-03-01', 'TR', 'P', 1 FROM n",
          {documents});
    QList<int> cash;
    QStringList steps;
    dmL->RebuildAditivniVazby(
        [&](int i, int n, const QString& text) {
            steps << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(text);
            return true;
        },
        [&](int i, int n, const QString& text) {
            if (text == dmL->NazevPokladna) {
                EXPECT_EQ(n, documents);
                cash << i;
            }
            return true;
        });
    EXPECT_EQ(steps,
              (QStringList{"0/3 ", "1/3 Pokladna", "2/3 Bankovní výpisy", "3/3 Bankovní výpisy", "3/3 Hotovo"}));
    QList<int> expected{0};
    for (int i = step; i <= documents; i += step)
        expected << i;
    EXPECT_EQ(cash, expected);
    EXPECT_EQ(Totals(), QStringLiteral("p: %1 0 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0").arg(documents));
}

INSTANTIATE_TEST_SUITE_P(Counts, RebuildProgress,
                         ::testing::Values(std::pair{50, 1}, std::pair{250, 2}));

// A false answer at any call of either callback, or an error in any walk,
// leaves every total and the household's journal as they were, and gives
// back every table, the item table linked to its statement again.
TEST_F(Rebuild, AStopOrAnErrorAnywhereLeavesEverythingAsItWas)
{
    Open("H");
    Documents();
    Banka().First();
    const int itemsShown = int(Items().RecordCount());
    ASSERT_EQ(itemsShown, 3);
    int calls = 0;
    auto count = [&](int, int, const QString&) { return ++calls > 0; };
    dmL->RebuildAditivniVazby(count, count);
    Spoil();
    const std::string spoilt = Book();
    const bool period = dmL->CheckObdobi();
    // The last call ("Hotovo") comes after the commit; its answer is not used.
    for (int stopAt = 0; stopAt < calls - 1; ++stopAt) {
        int call = 0;
        auto stop = [&](int, int, const QString&) { return call++ != stopAt; };
        dmL->RebuildAditivniVazby(stop, stop);
        EXPECT_EQ(Book(), spoilt) << stopAt;
        EXPECT_EQ(LeftOver(), "") << stopAt;
        EXPECT_EQ(dmL->CheckObdobi(), period);
    }
    EXPECT_EQ(Items().RecordCount(), itemsShown);
    for (int walk = 1; walk <= 4; ++walk) {
        dmL->RebuildFault = [walk](int at) {
            if (at == walk)
                throw db::EDatabaseError("injected");
        };
        EXPECT_THROW(dmL->RebuildAditivniVazby(nullptr, nullptr), db::EDatabaseError) << walk;
        EXPECT_EQ(Book(), spoilt) << walk;
        EXPECT_EQ(LeftOver(), "") << walk;
    }
    dmL->RebuildFault = nullptr;
    EXPECT_EQ(Items().RecordCount(), itemsShown);
}

// Another station holding one of the tables: the exclusive use is not
// taken, nothing is written, the tables taken before it are given back, and
// the box comes with nothing open.
TEST_F(Rebuild, TablesHeldByAnotherStationStopItBeforeAnyChange)
{
    locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
    session->SetLockProvider(locks.get());
    Open();
    Documents();
    Spoil();
    const std::string spoilt = Book();
    db::locks::TLockFile otherStation(dmL->taDoklRady().Database()->FilePath(), "Eva");
    otherStation.OpenTable("LBankap.DB");
    boxes.Expect(ui::IDCANCEL, "Zkusit znovu ?")
        .Expect(ui::IDOK, "Nelze připravit tabulky pro údržbu aditivních vazeb, příčinou může být zablokování "
                          "záznamu jiným procesem. Zkuste ukončit program a spustit znovu.");
    QStringList steps;
    dmL->RebuildAditivniVazby([&](int i, int, const QString&) { steps << QString::number(i); return true; }, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Údržba aditivních změn"));
    EXPECT_EQ(steps, QStringList{"0"});
    EXPECT_EQ(Book(), spoilt);
    EXPECT_EQ(LeftOver(), "");
    // The series taken first is free again.
    EXPECT_NO_THROW(otherStation.OpenTable("Ldoklady.DB"));
    otherStation.CloseTable("Ldoklady.DB");
    otherStation.CloseTable("LBankap.DB");
}

// The data maintenance runs it on its worker, which owns the connection.
TEST_F(Rebuild, RunsOnTheMaintenanceWorker)
{
    Open("H");
    Documents();
    const std::string kept = Book();
    Spoil();
    int calls = 0;
    const QString failure = OnWorker(*session, [&] {
        dmL->RebuildAditivniVazby(nullptr, [&](int, int, const QString&) { return ++calls > 0; });
        dmC->RebuildAditivniVazby(nullptr, nullptr);
    });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Book(), kept);
}

} // namespace
