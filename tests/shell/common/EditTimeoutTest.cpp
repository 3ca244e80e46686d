// The edit timeout's pure parts: when the window's timer runs, the countdown's
// texts and end, and what the countdown dialog's answer does to the window's
// data sources.
#include "CumulationFixture.h"

#include "shell/common/EditTimeout.h"

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::shell::test;

// Puts three open tables behind three data sources, as a window would have them, and logs each
// post and cancel with the table's name. The log is how the tests see in which order the sources
// were handled.
class EditTimeout : public CumulationFixture {
protected:
    void SetUp() override
    {
        CumulationFixture::SetUp();
        AddVehicle("A", 1);
        AddTrip(1, "A", 10, 0.0, "R");
        Sql("INSERT INTO " + From("Kcesty") + "(Cesta, Vzdalenost) VALUES('R', 5)");
        for (auto* t : {vehicles, trips, routes}) {
            t->Open();
            t->AfterPost = [this](db::TDataSet& d) { log << "post " + d.Name; };

            t->AfterCancel = [this](db::TDataSet& d) { log << "cancel " + d.Name; };
        }
        main.SetDataSet(vehicles);
        second.SetDataSet(trips);
        third.SetDataSet(routes);
        // The order matters: the tests expect the sources to be worked through from the back,
        // routes first and vehicles last.
        sources = {&main, &second, &third};
    }
    db::TDataSource main, second, third;
    std::vector<db::TDataSource*> sources;
    QStringList log;
};

TEST_F(EditTimeout, TheTimerRunsOnlyWhenSwitchedOnWithSeconds)
{
    // The interval is the seconds times 1000, so 30 gives 30000. Switched off or with zero seconds
    // it is 0, meaning no timer.
    struct {
        bool enabled;
        int seconds;
        int interval;
    } cases[] = {{true, 30, 30000}, {true, 0, 0}, {false, 30, 0}, {true, 1, 1000}};
    for (const auto& c : cases) {
        TEditTimeoutSettings s;
        s.Enabled = c.enabled;
        s.EditSeconds = c.seconds;
        EXPECT_EQ(EditTimerInterval(s), c.interval) << c.enabled << " " << c.seconds;
    }
    TEditTimeoutSettings s;
    // Relies on the default settings being switched on with 30 seconds: 30 × 2 = 60.
    EXPECT_EQ(EditTimerInterval(s, 2), 60);  // injected: 2 ms a second
}

TEST_F(EditTimeout, TheCountdownShowsEverySecondDownToZeroAndEndsInThatSecond)
{
    struct {
        int seconds;
        std::vector<QString> texts;  // the first, then after each tick
    } cases[] = {
        {3, {"3 s", "2 s", "1 s", "0 s"}},
        {1, {"1 s", "0 s"}},
        {0, {"0 s", "0 s"}},  // ends after the first second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        TEditCountdown countdown(c.seconds);
        EXPECT_EQ(countdown.Text(), c.texts[0]);
        for (size_t i = 1; i < c.texts.size(); ++i) {
            // Tick() returns true only on the tick that reaches the last text: for 3 seconds
            // false, false, true. A countdown of 0 still takes one tick and stays at "0 s" instead
            // of going negative.
            const bool end = countdown.Tick();
            EXPECT_EQ(countdown.Text(), c.texts[i]);
            EXPECT_EQ(end, i + 1 == c.texts.size()) << "tick " << i;
            EXPECT_EQ(countdown.Elapsed(), int(i));
        }
    }
    TEditCountdown thirty(30);
    int ticks = 0;
    while (!thirty.Tick())
        ++ticks;
    // The loop counts only the ticks that returned false, 29 of them, so the final one is added.
    EXPECT_EQ(ticks + 1, 30);
    EXPECT_EQ(thirty.Text(), "0 s");
    // The same object can be started again, with the elapsed time back at zero.
    thirty.Prepare(30);
    EXPECT_EQ(thirty.Text(), "30 s");
    EXPECT_EQ(thirty.Elapsed(), 0);
}

TEST_F(EditTimeout, SavePostsTheTypedOnesNewOnesTooFromTheLastToTheFirst)
{
    vehicles->Edit();
    vehicles->FieldByName("Nazev").SetAsString("Nové");
    // A new record is saved as the save key saves it.
    trips->Append();
    trips->FieldByName("Vozidlo").SetAsString("A");
    trips->FieldByName("Datum").SetValue(QDate(2024, 3, 1));
    trips->FieldByName("Stanice").SetAsString("01");
    // A key other than that of the existing trip 1, so the post adds a second row.
    trips->FieldByName("Klic").SetAsInteger(2);
    routes->Edit();
    routes->FieldByName("Odkud").SetAsString("Brno");
    // False means the timer is not to be restarted, since the edits are finished.
    EXPECT_FALSE(ApplyAbortEditResult(ui::IDYES, sources));
    EXPECT_EQ(log, QStringList({"post taKcesty", "post taKjizdy", "post taKauta"}));
    EXPECT_EQ(trips->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Count("Kjizdy"), 2);
    EXPECT_EQ(VehicleValue("A", "Nazev").toString(), "Nové");
}

// Ignore returns true and touches nothing, so the same edits are still open for the cancel that
// follows. Trips is not being edited and so leaves no entry in the log.
TEST_F(EditTimeout, CancelCancelsEveryOneFromTheLastToTheFirstAndIgnoreRestartsTheTimer)
{
    vehicles->Edit();
    vehicles->FieldByName("Nazev").SetAsString("Nové");
    routes->Edit();
    routes->FieldByName("Odkud").SetAsString("Brno");
    EXPECT_TRUE(ApplyAbortEditResult(ui::IDIGNORE, sources));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(vehicles->State(), db::TDataSetState::dsEdit);

    EXPECT_FALSE(ApplyAbortEditResult(ui::IDCANCEL, sources));
    EXPECT_EQ(log, QStringList({"cancel taKcesty", "cancel taKauta"}));
    EXPECT_EQ(vehicles->State(), db::TDataSetState::dsBrowse);
    // AddVehicle never filled Nazev, so the empty text shows that the typed name was not stored.
    EXPECT_EQ(VehicleValue("A", "Nazev").toString(), "");
}

// The error of a refused post must reach the caller, and the record stays in edit so the typed
// text is not lost.
TEST_F(EditTimeout, ARefusedSaveRaisesAndLeavesTheRecordInEdit)
{
    routes->Edit();
    routes->FieldByName("Odkud").SetAsString("Brno");
    routes->BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Nesrovnalosti"); };
    EXPECT_THROW(ApplyAbortEditResult(ui::IDYES, sources), db::EDatabaseError);
    EXPECT_EQ(routes->State(), db::TDataSetState::dsEdit);
}
