// The rebuild of the office masters' totals: what the trips and readings give,
// no trip or reading written, all or nothing.

#include "office/rules/OfficeFixture.h"

#include "lib/sys/FSysUtils.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

namespace orbela::test {

class OfficeRebuild : public OfficeFixture {
protected:
    // Two vehicles and a type with details, then totals spoilt behind the
    // rules' back (as a crash of an older program could leave them).
    void SpoiltBook()
    {
        Vehicle("V1", 1000);
        Vehicle("V2", 300);
        Vehicle("V3", 0);
        Type("E");
        Trip({"V1", QDate(2026, 3, 1), 100, 1000, 8, 240});
        // A gap of 50 km between the trips: a fact the book keeps.
        Trip({"V1", QDate(2026, 3, 2), 20, 1150, 0, 0});
        Trip({"V2", QDate(2025, 6, 1), 10, 300, 1, 30});
        Reading({"E", QDate(2026, 2, 1), 10, 30, 2.5, 0, 0, 0, 100});
        OtherK("UPDATE %1.Kauta SET CelkemUjeteKm = 999, KonStavTach = 5000, Celkem = 1");
        OtherK("UPDATE %1.KTypySP SET Celkem = 7, PoslStav = 1");
    }
};

TEST_F(OfficeRebuild, MastersGetWhatTheirDetailsGiveAndNoDetailIsWritten)
{
    SpoiltBook();
    const std::string details = Details();
    std::vector<std::string> outer, inner;
    auto log = [](std::vector<std::string>& to) {
        return [&to](int current, int total, const QString& text) {
            to.push_back(QStringLiteral("%1/%2 %3").arg(current).arg(total).arg(text).toStdString());
            return true;
        };
    };
    ASSERT_EQ(Rebuild(log(outer), log(inner)), "");
    EXPECT_EQ(Vehicles(), "V1: 120 8 240 1170\nV2: 0 0 0 310\nV3: 0 0 0 0");
    EXPECT_EQ(Types(), "E: 100 50 0 20 0 30 0");
    EXPECT_EQ(Details(), details);
    EXPECT_EQ(outer, (std::vector<std::string>{"0/2 ", "0/2 Spotřeby", "1/2 Kniha jízd", "2/2 Hotovo"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"0/1 Spotřeby", "1/1 Spotřeby", "0/3 Kniha jízd", "1/3 Kniha jízd",
                                               "2/3 Kniha jízd", "3/3 Kniha jízd"}));
}

TEST_F(OfficeRebuild, AStopAtAnyCallbackLeavesTheOldTotals)
{
    SpoiltBook();
    const std::string vehicles = Vehicles(), types = Types();
    // Which callback says no, at its n-th call.
    const struct {
        bool outer;
        int call;
    } cases[] = {{true, 1}, {true, 2}, {true, 3}, {true, 4}, {false, 1}, {false, 2}, {false, 3}, {false, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.outer ? "outer " : "inner ") << c.call);
        int outerCalls = 0, innerCalls = 0;
        auto outer = [&](int, int, const QString&) { return !(c.outer && ++outerCalls == c.call); };
        auto inner = [&](int, int, const QString&) { return !(!c.outer && ++innerCalls == c.call); };
        ASSERT_EQ(Rebuild(outer, inner), "");
        EXPECT_EQ(Vehicles(), vehicles);
        EXPECT_EQ(Types(), types);
    }
    // The tables are free again: a full rebuild goes through.
    ASSERT_EQ(Rebuild(), "");
    EXPECT_NE(Vehicles(), vehicles);
}

// Another station holding one of the tables: the box, and no total changed.
class OfficeRebuildLocked : public OfficeRebuild {
protected:
    void BeforeConnect() override
    {
        locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
        session->SetLockProvider(locks.get());
    }
    void DestroyModules() override
    {
        OfficeRebuild::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    std::unique_ptr<db::locks::TFileLockProvider> locks;
};

TEST_F(OfficeRebuildLocked, TablesHeldByAnotherStationStopItWithItsBox)
{
    SpoiltBook();
    const std::string vehicles = Vehicles(), types = Types();
    for (const char* held : {"KTypySP.DB", "Kjizdy.DB", "Kauta.DB"}) {
        SCOPED_TRACE(held);
        db::locks::TLockFile otherStation(Auta().Database()->FilePath(), "Eva");
        otherStation.OpenTable(held);
        boxes.Expect(ui::IDCANCEL, "Zkusit znovu ?")
            .Expect(ui::IDOK, "Nelze připravit tabulky pro údržbu aditivních vazeb, v síti může být příčinou "
                              "blokování jiným uživatelem");
        QStringList steps;
        dmK->RebuildAditivniVazby(
            [&](int i, int, const QString&) {
                steps << QString::number(i);
                return true;
            },
            nullptr);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Údržba aditivních změn"));
        EXPECT_EQ(steps, QStringList{"0"});
        EXPECT_EQ(Vehicles(), vehicles);
        EXPECT_EQ(Types(), types);
        otherStation.CloseTable(held);
    }
    // Given back: the rebuild goes through.
    ASSERT_EQ(Rebuild(), "");
    EXPECT_NE(Vehicles(), vehicles);
}

} // namespace orbela::test
