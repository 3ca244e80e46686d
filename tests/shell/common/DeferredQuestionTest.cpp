// The question after a failed cumulation: a trip's save or delete whose handler
// writes a journal-like row and then fails a cumulation inside its own
// transaction asks only after everything is rolled back, and runs again on Yes.
#include "CumulationFixture.h"

#include "shell/common/Kumulace.h"

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::shell::test;
using ui::IDNO;
using ui::IDOK;
using ui::IDYES;

// Sets up a save that fails halfway: the vehicle exists, so the first cumulation has a target, but
// the route does not, so the second fails. What the first one did must then be undone. Post and
// delete share one handler, differing only in the deleting flag.
class DeferredQuestion : public CumulationFixture {
protected:
    void SetUp() override
    {
        CumulationFixture::SetUp();
        AddVehicle("A", 120);
        AddTrip(1, "A", 120, 0.0, "R1");  // route R1 does not exist: the second cumulation fails
        vehicles->Open();
        routes->Open();
        trips->Open();
        trips->ConfirmUsrPost = true;
        trips->ConfirmUsrDelete = true;
        GotoTrip(1);
        // A snapshot of the stored trip with its 120 km, taken before any edit. The cumulations
        // get it as the old state, so it must be read after GotoTrip and before EditTrip.
        old = lib::RecordToVarArray(*trips);
        auto aditivni = [this](bool deleting) {
            ++handlerRuns;
            // Written before KumulaceInTransaction is entered, so undoing its steps alone would
            // leave the row behind. An empty "Denik" afterwards therefore shows that the whole
            // save was rolled back.
            Sql("INSERT INTO " + From("Denik") + "(Text) VALUES('řádek deníku')");
            KumulaceInTransaction(*db, "Kniha jízd", [&] {
                // With the trip edited from 120 to 100 km this step would lower the vehicle's sum
                // to 100. The tests expect 120 because the failure of the next step takes it back.
                Kumuluj("Vozidlo", {0}, trips->FieldByName("Vzdalenost"), vehicles->FieldByName("CelkemUjeteKm"),
                        old, deleting, true, true);
                Kumuluj("Cesta", {trips->FieldByName("Cesta").Index()}, trips->FieldByName("Vzdalenost"),
                        routes->FieldByName("Vzdalenost"), old, deleting, true, true);
            }, [this] { vehicles->Refresh(); routes->Refresh(); });
        };
        // Each event holds its own copy of the lambda, but both copies work on this fixture's
        // counter and snapshot through the captured pointer.
        trips->BeforePost = [aditivni](db::TDataSet&) { aditivni(false); };
        trips->BeforeDelete = [aditivni](db::TDataSet&) { aditivni(true); };
    }
    // Leaves the trip in edit with 100 typed in place of 120; the test itself decides when to
    // post.
    void EditTrip()
    {
        trips->Edit();
        trips->FieldByName("Vzdalenost").SetAsInteger(100);
    }

    QVariant old;
    int handlerRuns = 0;
    ui::TScriptedMessageService boxes;
};

// After No, the typed value has to survive in the edit while the database is as it was before the
// save.
TEST_F(DeferredQuestion, NoLeavesTheRecordInEditWithNothingWritten)
{
    EditTrip();
    // The order counts: first the ordinary confirmation of the save, then the question about the
    // failed cumulation.
    boxes.Expect(IDYES, "Uložit záznam?").Expect(IDNO, "Nelze provést kumulace");
    EXPECT_THROW(trips->Post(), db::EAbort);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(trips->State(), db::TDataSetState::dsEdit);
    // The edit still holds 100, so the user can correct the record and try again without retyping.
    EXPECT_EQ(trips->FieldByName("Vzdalenost").AsInteger(), 100);
    EXPECT_EQ(Count("Denik"), 0);
    EXPECT_EQ(VehicleValue("A", "CelkemUjeteKm").toLongLong(), 120);
    EXPECT_FALSE(session->InTransaction());
    // The failure must also end the cumulation state, not just the transaction.
    EXPECT_TRUE(NotInKumulace());
}

TEST_F(DeferredQuestion, YesWarnsOnceAndTheRerunSavesTheRecordWithItsRowOnce)
{
    EditTrip();
    // Besides the text, the second entry fixes the look of the question: an error icon and No as
    // the default button, so a hasty Enter does not save without the totals.
    boxes.Expect(IDYES, "Uložit záznam?")
        .Expect(IDYES, "Nelze provést kumulace", ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONERROR)
        .Expect(IDOK, "Nebyly provedeny kumulace");
    // The question, the warning and the second run all take place inside this one call, which then
    // returns normally.
    trips->Post();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].caption, "Orbela - Kniha jízd");
    EXPECT_EQ(handlerRuns, 2);  // the first run, rolled back, and the re-run
    EXPECT_EQ(trips->State(), db::TDataSetState::dsBrowse);
    // Two runs of the handler leave one row, because the row of the first was rolled back before
    // the question.
    EXPECT_EQ(Count("Denik"), 1);
    EXPECT_EQ(VehicleValue("A", "CelkemUjeteKm").toLongLong(), 120);  // the cumulations were rolled back
    // Rereads the stored record, so the 100 below comes from the database and not from the edit.
    trips->Refresh();
    EXPECT_EQ(trips->FieldByName("Vzdalenost").AsInteger(), 100);
}

// Both answers are tried on the same trip. After No it must still be there and current, or the
// second Delete would have nothing to remove. After Yes the trip is gone, yet the vehicle keeps
// its 120 km.
TEST_F(DeferredQuestion, TheSameForADelete)
{
    boxes.Expect(IDYES, "Smazat záznam?").Expect(IDNO, "Nelze provést kumulace");
    EXPECT_THROW(trips->Delete(), db::EAbort);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Count("Kjizdy"), 1);
    EXPECT_EQ(Count("Denik"), 0);
    EXPECT_EQ(VehicleValue("A", "CelkemUjeteKm").toLongLong(), 120);

    boxes.Expect(IDYES, "Smazat záznam?").Expect(IDYES, "Nelze provést kumulace").Expect(IDOK, "Nebyly provedeny");
    trips->Delete();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Count("Kjizdy"), 0);
    EXPECT_EQ(Count("Denik"), 1);
    EXPECT_EQ(VehicleValue("A", "CelkemUjeteKm").toLongLong(), 120);
}

// Called directly, with no save around it to roll back or run again: Yes shows the warning and
// returns true, No throws EAbort.
TEST_F(DeferredQuestion, WithNothingOpenItAsksAtOnce)
{
    boxes.Expect(IDYES, "Nelze provést kumulace").Expect(IDOK, "Nebyly provedeny");
    EXPECT_TRUE(ConfirmSaveWithoutKumulace(*session, "Kniha jízd"));
    boxes.Expect(IDNO, "Nelze provést kumulace");
    EXPECT_THROW(ConfirmSaveWithoutKumulace(*session, "Kniha jízd"), db::EAbort);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DeferredQuestion, ACallersOwnTransactionGetsAnErrorAndNoBox)
{
    trips->BeforePost = nullptr;
    // The transaction now belongs to the caller. KumulaceInTransaction may not roll it back in
    // order to ask, so the failure has to come out as an exception.
    db->StartTransaction();
    Sql("INSERT INTO " + From("Denik") + "(Text) VALUES('dávka')");
    try {
        KumulaceInTransaction(*db, "Kniha jízd", [&] {
            Kumuluj("Cesta", {trips->FieldByName("Cesta").Index()}, trips->FieldByName("Vzdalenost"),
                    routes->FieldByName("Vzdalenost"), old, true, true, true);
        });
        ADD_FAILURE() << "no error";
    } catch (const db::EDatabaseError& e) {
        // An ordinary database error with the wording of the question, so the caller has a text to
        // show after its own rollback.
        EXPECT_EQ(e.Message(), "Nelze provést kumulace");
    }
    EXPECT_TRUE(session->InTransaction());  // the caller's own, for the caller to roll back
    db->Rollback();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Count("Denik"), 0);
}

// Only a failure of the totals themselves is asked about: a refusal or a locked
// file inside the steps passes on after the rollback, with no box, so "save
// anyway" can never store a record whose totals a busy file refused.
TEST_F(DeferredQuestion, ARefusalOrALockedFileInTheStepsPassesOnWithoutTheQuestion)
{
    trips->BeforePost = nullptr;
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool isAbort;
    };
    // Each case throws a different error from inside the steps; isAbort says which type has to
    // arrive outside.
    const std::vector<Case> cases = {
        {"silent abort", [] { throw db::EAbort(); }, true},
        {"locked", [] { throw db::EDBEngineError(db::kErrLocked, "Záznam je uzamčen"); }, false},
        {"busy", [] { throw db::EDBEngineError(db::kErrBusy, "Soubor používá jiný proces"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool refreshed = false;
        try {
            // The row goes in before the error, so the empty "Denik" below proves a rollback and
            // not merely that nothing was written.
            KumulaceInTransaction(*db, "Kniha jízd", [&] {
                Sql("INSERT INTO " + From("Denik") + "(Text) VALUES('řádek deníku')");
                c.fail();
            }, [&] { refreshed = true; });
            ADD_FAILURE() << "no error";
        } catch (const db::EAbort&) {
            EXPECT_TRUE(c.isAbort);
        } catch (const db::EDBEngineError& e) {
            EXPECT_FALSE(c.isAbort);
            // The engine's error code must survive the rollback, so that callers can still tell a
            // lock from other errors.
            EXPECT_TRUE(e.HasCode(db::kErrLocked) || e.HasCode(db::kErrBusy));
        }
        // The refresh callback is for steps that went through; here it must not run.
        EXPECT_FALSE(refreshed);
        EXPECT_FALSE(session->InTransaction());
        EXPECT_EQ(Count("Denik"), 0);
    }
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}
