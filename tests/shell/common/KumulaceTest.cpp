// Cumulation of trips into their vehicles on real files: one case table run
// through the master's cursor and through a recording writer, and what the
// master table looks like afterwards.
#include "CumulationFixture.h"

#include "lib/table/StoreEvents.h"
#include "shell/common/Kumulace.h"

#include <map>
#include <optional>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::shell::test;

namespace {

// One row of the table: the sums before, the trip before and after, the flags passed to Kumuluj
// and the sums expected. With A at 120 and the trip edited from 120 to 100, the difference is -20
// and A must end at 100. The rows are filled by position, so a new member belongs at the end with
// a default, as CursorOnly is.
struct TCase {
    const char* Name;
    const char* DetailField;   // of the trip
    const char* MasterField;   // of the vehicle
    QVariant StartA, StartB;   // the sums of A and B before; B absent when "none"
    const char* OldVehicle;    // the trip before (nullptr: a new trip)
    QVariant OldAmount;
    const char* NewVehicle;    // the trip after
    QVariant NewAmount;
    bool Deleting, Accumulate, MustExist;
    QVariant EndA, EndB;       // the sums after
    const char* Error;         // the error's text, or nullptr
    bool CursorOnly = false;   // the field type's rounding: not the writer's concern
};

// A marker, not a value: as StartB it keeps vehicle B from being created, as EndB it skips the
// check of B. It and kNull must stay above kCases, which copies them at start-up; objects of one
// file are initialised in the order of their definition.
const QVariant kNone = QStringLiteral("none");
const QVariant kNull;

// Worked rows: a trip of 100 on A that becomes 30 on B takes A from 100 to 0 and B from 7 to 37.
// An integer sum of 10 plus 2.6 is 12.6 and is stored as 13. The calculated field doubles the
// kilometres, so 10 to 15 counts as 20 to 30 and adds 10.
const TCase kCases[] = {
    {"new trip adds its kilometres", "Vzdalenost", "CelkemUjeteKm", 0, 0, nullptr, {}, "A", 120,
     false, true, true, 120, 0, nullptr},
    {"edited 120 to 100 takes 20 off", "Vzdalenost", "CelkemUjeteKm", 120, 0, "A", 120, "A", 100,
     false, true, true, 100, 0, nullptr},
    {"moved from A to B", "Vzdalenost", "CelkemUjeteKm", 100, 0, "A", 100, "B", 100,
     false, true, true, 0, 100, nullptr},
    {"moved and changed: the old amount leaves, the whole new one arrives", "Vzdalenost", "CelkemUjeteKm", 100, 7,
     "A", 100, "B", 30, false, true, true, 0, 37, nullptr},
    {"deleted: the old amount leaves, nothing is added", "Vzdalenost", "CelkemUjeteKm", 0, 100, "B", 100, "B", 100,
     true, true, true, 0, 0, nullptr},
    {"store mode puts the detail value in", "Vzdalenost", "CelkemUjeteKm", 500, 0, nullptr, {}, "A", 120,
     false, false, true, 120, 0, nullptr},
    {"store mode on delete changes nothing", "Vzdalenost", "CelkemUjeteKm", 500, 0, "A", 120, "A", 120,
     true, false, true, 500, 0, nullptr},
    {"a missing master with MustExist raises", "Vzdalenost", "CelkemUjeteKm", 10, 0, nullptr, {}, "X", 5,
     false, true, true, 10, 0, "Neexistuje nadřízený záznam - taKauta"},
    {"a missing master without MustExist is skipped", "Vzdalenost", "CelkemUjeteKm", 10, 0, nullptr, {}, "X", 5,
     false, true, false, 10, 0, nullptr},
    {"moved to a missing master: rolled back with the caller's transaction", "Vzdalenost", "CelkemUjeteKm", 100,
     kNone, "A", 100, "B", 100, false, true, true, 100, kNone, "Neexistuje nadřízený záznam - taKauta"},
    {"a null amount counts as 0", "Vzdalenost", "CelkemUjeteKm", 50, 0, "A", 20, "A", kNull,
     false, true, true, 30, 0, nullptr},
    {"a null sum counts as 0", "Vzdalenost", "CelkemUjeteKm", kNull, 0, nullptr, {}, "A", 30,
     false, true, true, 30, 0, nullptr},
    {"0.1 + 0.2 - 0.3 stores 0", "PlacenoPHM", "Celkem", 0.1, 0.0, "A", 0.3, "A", 0.2,
     false, true, true, 0.0, 0.0, nullptr},
    {"an integer sum takes the whole value", "PlacenoPHM", "CelkemUjeteKm", 10, 0, nullptr, {}, "A", 2.6,
     false, true, true, 13, 0, nullptr, true},
    {"a calculated amount, its field number after the data fields", "caDvojnasobek", "CelkemUjeteKm", 0, 0,
     "A", 10, "A", 15, false, true, true, 10, 0, nullptr},
};

// An invalid variant and a typed null both count as null, so kNull matches whichever of the two a
// read gives back.
bool IsNullish(const QVariant& v) { return !v.isValid() || v.isNull(); }

std::string Text(const QVariant& v) { return IsNullish(v) ? "null" : v.toString().toStdString(); }

// Whether a stored value is the expected one: null, or the same number.
bool Same(const QVariant& stored, const QVariant& expected)
{
    // Null matches only null. A sum left null where 0 is expected is a failure, not an equal
    // value.
    if (IsNullish(expected) || IsNullish(stored))
        return IsNullish(expected) && IsNullish(stored);
    if (expected.typeId() == QMetaType::QString)
        return stored.toString() == expected.toString();
    // Compared with no tolerance on purpose: 0.1 + 0.2 - 0.3 in plain doubles leaves about
    // 5.6e-17, so that row passes only if the sum is rounded before it is stored.
    return stored.toDouble() == expected.toDouble();
}

} // namespace

// A case runs in a fixed order: Seed closes both tables and rewrites their rows, PrepareMaster and
// PrepareDetail open them on those rows, Kumuluj runs inside RunInTransaction, and
// ExpectMasterBack checks that the master's window state survived.
class Kumulace : public CumulationFixture {
protected:
    void SetUp() override
    {
        CumulationFixture::SetUp();
        trips->AddCalcField("caDvojnasobek", db::TFieldType::ftInteger);
        trips->OnCalcFields = [](db::TDataSet& d) {
            const auto& km = d.FieldByName("Vzdalenost");
            // Without kilometres the calculated field stays null instead of becoming 0.
            if (!km.IsNull())
                d.FieldByName("caDvojnasobek").SetAsInteger(2 * km.AsInteger());
        };
    }
    // The vehicles as a window holds them: filtered to vehicle C, standing on
    // it, asking before a save, with handlers of its own that must not run.
    void PrepareMaster()
    {
        vehicles->Open();
        vehicles->ConfirmUsrPost = true;
        // The filter hides A and B, so the cursor way can reach them only by lifting it. That
        // makes its return in ExpectMasterBack a real check.
        vehicles->SetFilter("Vozidlo = 'C'");
        vehicles->SetFiltered(true);
        ASSERT_EQ(vehicles->FieldByName("Vozidlo").AsString(), "C");
        // All the master's own handlers share one counter, so a single 0 at the end covers table
        // events and field events alike.
        auto count = [this](db::TDataSet&) { ++masterHandlers; };
        vehicles->BeforeEdit = count;
        vehicles->BeforePost = count;
        vehicles->AfterPost = count;
        vehicles->BeforeCancel = count;
        for (int i = 0; i < vehicles->FieldCount(); ++i) {
            vehicles->Fields(i).OnValidate = [this](db::TField&) { ++masterHandlers; };
            vehicles->Fields(i).OnChange = [this](db::TField&) { ++masterHandlers; };
        }
        // The system event still runs: it sees the cumulation.
        vehicles->OnSysBeforePost = [this](db::TDataSet&) { sysSawInside.push_back(!NotInKumulace()); };
    }
    void ExpectMasterBack(const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(vehicles->Filter(), "Vozidlo = 'C'");
        EXPECT_TRUE(vehicles->Filtered());
        EXPECT_EQ(vehicles->RecordCount(), 1);
        EXPECT_EQ(vehicles->FieldByName("Vozidlo").AsString(), "C");
        EXPECT_EQ(vehicles->State(), db::TDataSetState::dsBrowse);
        EXPECT_TRUE(vehicles->ConfirmUsrPost);
        EXPECT_FALSE(vehicles->ControlsDisabled());
        // Read together with the count below: the handlers are attached again, and yet none of
        // them ran. A count of 0 alone would also hold if they had been lost.
        EXPECT_TRUE(vehicles->BeforePost && vehicles->Fields(0).OnValidate && vehicles->Fields(0).OnChange);
        EXPECT_EQ(masterHandlers, 0);
        EXPECT_TRUE(NotInKumulace());
    }
    // The case's vehicles and trip, on fresh tables.
    void Seed(const TCase& c)
    {
        trips->Close();
        // Both tables are closed before the SQL deletes, so the next Open reads the new rows and
        // no cursor stands on a deleted one.
        vehicles->Close();
        Sql("DELETE FROM " + From("Kauta"));
        Sql("DELETE FROM " + From("Kjizdy"));
        // The same start goes into both sums, so a case may name either CelkemUjeteKm or Celkem as
        // its master field.
        AddVehicle("A", c.StartA, c.StartA);
        if (c.StartB != kNone)
            AddVehicle("B", c.StartB, c.StartB);
        // Vehicle C takes part in no case. It is the record the window stands on, and its 999 must
        // be untouched afterwards.
        AddVehicle("C", 999, 999.0);
        if (c.OldVehicle)
            AddTrip(1, c.OldVehicle, c.OldAmount, c.OldAmount);
    }
    // Leaves the trip as the case's detail record (in insert or edit, or
    // browsing before a delete); answers its old values.
    QVariant PrepareDetail(const TCase& c)
    {
        trips->Open();
        // A new trip has no old values, and the invalid variant returned here tells Kumuluj so:
        // there is nothing to take off a vehicle.
        if (!c.OldVehicle) {
            trips->Append();
            trips->FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2024, 3, 2), QTime()));
            trips->FieldByName("Stanice").SetAsString("01");
            trips->FieldByName("Klic").SetAsInteger(2);
            trips->FieldByName("Vozidlo").SetAsString(c.NewVehicle);
            trips->FieldByName("Vzdalenost").SetValue(c.NewAmount);
            trips->FieldByName("PlacenoPHM").SetValue(c.NewAmount);
            return QVariant();
        }
        GotoTrip(1);
        // Must be taken before the Edit below. Read afterwards, it would hold the new amount and
        // the new vehicle, and an edit from 120 to 100 would give a difference of 0.
        const QVariant old = lib::RecordToVarArray(*trips);
        // A trip to be deleted stays in browse with its stored values.
        if (!c.Deleting) {
            trips->Edit();
            trips->FieldByName("Vozidlo").SetAsString(c.NewVehicle);
            trips->FieldByName("Vzdalenost").SetValue(c.NewAmount);
            trips->FieldByName("PlacenoPHM").SetValue(c.NewAmount);
        }
        return old;
    }
    // Runs the cumulation as the modules do: inside a transaction, rolled back
    // on failure. Answers the error's text.
    QString RunInTransaction(const std::function<void()>& cumulate)
    {
        db->StartTransaction();
        try {
            cumulate();
            // The commit stands inside the try, so an error from it is rolled back and reported
            // like one from the cumulation. An empty answer means that the commit went through.
            db->Commit();
        } catch (const db::EDatabaseError& e) {
            db->Rollback();
            return e.Message();
        }
        return QString();
    }

    int masterHandlers = 0;
    std::vector<bool> sysSawInside;
};

TEST_F(Kumulace, CaseTableThroughTheMastersCursor)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        // Seed must come before the other two: it closes the tables that PrepareMaster and
        // PrepareDetail then open.
        Seed(c);
        masterHandlers = 0;
        sysSawInside.clear();
        PrepareMaster();
        const QVariant old = PrepareDetail(c);
        const QString error = RunInTransaction([&] {
            Kumuluj("Vozidlo", {0}, trips->FieldByName(c.DetailField), vehicles->FieldByName(c.MasterField), old,
                    c.Deleting, c.Accumulate, c.MustExist);
        });
        EXPECT_EQ(error, c.Error ? QString::fromUtf8(c.Error) : QString());
        EXPECT_TRUE(Same(VehicleValue("A", c.MasterField), c.EndA)) << Text(VehicleValue("A", c.MasterField));
        if (c.EndB != kNone) {
            EXPECT_TRUE(Same(VehicleValue("B", c.MasterField), c.EndB)) << Text(VehicleValue("B", c.MasterField));
        }
        // Holds for either master field, because Seed gives C 999 in both sums.
        EXPECT_TRUE(Same(VehicleValue("C", c.MasterField), 999));
        ExpectMasterBack(c.Name);
        // Every post of the master ran inside the cumulation.
        EXPECT_TRUE(std::all_of(sysSawInside.begin(), sysSawInside.end(), [](bool b) { return b; }));
        // The check above also passes on an empty list, so here at least one post is demanded. New
        // trips are left out because one with a missing master and no MustExist posts nothing, and
        // store mode is left out because on a delete it changes nothing.
        if (!c.Error && c.Accumulate && (c.Deleting || c.OldVehicle)) {
            EXPECT_FALSE(sysSawInside.empty());
        }
        // The trip itself is never posted here; its pending record is dropped so that the next
        // case starts from browse.
        if (trips->State() != db::TDataSetState::dsBrowse)
            trips->Cancel();
    }
}

TEST_F(Kumulace, CaseTableThroughARecordingWriterGivesTheSameDifferences)
{
    for (const TCase& c : kCases) {
        if (!c.Accumulate || c.CursorOnly)
            continue; // the writer adds differences only
        SCOPED_TRACE(c.Name);
        Seed(c);
        masterHandlers = 0;
        PrepareMaster();
        int scrolls = 0;
        // Counts every move of the master's cursor. With a writer the master is to stay where it
        // stands, which the bookmark confirms.
        vehicles->BeforeScroll = [&](db::TDataSet&) { ++scrolls; };
        const db::TBookmark before = vehicles->GetBookmark();
        const QVariant old = PrepareDetail(c);
        // The writer keeps the sums in memory, as a relative update would.
        std::map<QString, double> sums;
        sums["A"] = c.StartA.toDouble();
        if (c.StartB != kNone)
            sums["B"] = c.StartB.toDouble();
        std::vector<bool> inside;
        // Gets the key and the signed difference, not the new sum. Answering false means that
        // there is no such vehicle: for X, Kumuluj raises the error with MustExist and skips the
        // vehicle without it.
        const TKumulaceWriter writer = [&](lib::TFTable& master, const QVariant& keys, db::TField& field, double difference) {
            EXPECT_EQ(&master, vehicles);
            EXPECT_EQ(field.FieldName(), QString::fromUtf8(c.MasterField));
            inside.push_back(!NotInKumulace());
            auto it = sums.find(keys.toString());
            if (it == sums.end())
                return false;
            it->second += difference;
            return true;
        };
        const QString error = RunInTransaction([&] {
            // This overload takes no Accumulate flag: a writer can only add, which is why store
            // mode rows are passed over above.
            Kumuluj("Vozidlo", {0}, trips->FieldByName(c.DetailField), vehicles->FieldByName(c.MasterField), old,
                    c.Deleting, c.MustExist, writer);
        });
        EXPECT_EQ(error, c.Error ? QString::fromUtf8(c.Error) : QString());
        // The map takes no part in the rollback. In the move from A to a missing B, the 100 may
        // already be off A in memory, so the sums are compared only on success.
        if (!c.Error) {
            // For the 0.1 row this needs a difference of exactly -0.1. The plain 0.2 - 0.3 is
            // slightly off that and would leave about 2.8e-17 in the sum.
            EXPECT_TRUE(Same(sums["A"], IsNullish(c.EndA) ? 0.0 : c.EndA.toDouble())) << sums["A"];
            if (c.EndB != kNone) {
                EXPECT_TRUE(Same(sums["B"], c.EndB)) << sums["B"];
            }
        }
        // Even the rows with a missing master must reach the writer, for only its answer shows
        // that the vehicle is missing.
        EXPECT_FALSE(inside.empty());
        EXPECT_TRUE(std::all_of(inside.begin(), inside.end(), [](bool b) { return b; }));
        EXPECT_TRUE(NotInKumulace());
        EXPECT_EQ(scrolls, 0);
        EXPECT_EQ(vehicles->GetBookmark(), before);
        // The handler refers to the local scrolls, which ends with this round; left in place, it
        // would touch a dead variable when the next Seed or PrepareMaster moves the cursor.
        vehicles->BeforeScroll = nullptr;
        if (trips->State() != db::TDataSetState::dsBrowse)
            trips->Cancel();
    }
}

TEST_F(Kumulace, AFailingMasterPostCancelsItsEditAndPutsTheMasterBack)
{
    AddVehicle("A", 10);
    AddVehicle("C", 999);
    AddTrip(1, "A", 5);
    PrepareMaster();
    // The period guard of the master's module refuses the save.
    vehicles->OnSysBeforePost = [](db::TDataSet&) { throw db::EDatabaseError("mimo období"); };
    trips->Open();
    GotoTrip(1);
    const QVariant old = lib::RecordToVarArray(*trips);
    trips->Edit();
    trips->FieldByName("Vzdalenost").SetAsInteger(8);
    const QString error = RunInTransaction([&] {
        Kumuluj("Vozidlo", {0}, trips->FieldByName("Vzdalenost"), vehicles->FieldByName("CelkemUjeteKm"), old,
                false, true, true);
    });
    EXPECT_EQ(error, "mimo období");
    // The trip goes from 5 to 8, which would have made A 13; the refused post leaves the stored
    // 10.
    EXPECT_TRUE(Same(VehicleValue("A", "CelkemUjeteKm"), 10));
    ExpectMasterBack("failed post");
}

TEST_F(Kumulace, DepthIsSeenInsideAndFallsBackAfterAnError)
{
    EXPECT_TRUE(NotInKumulace());
    AddVehicle("A", 0);
    vehicles->ConfirmUsrPost = true;
    vehicles->Open();
    // The field is fetched while the table is open and then used with the table closed, in both
    // calls below.
    db::TField& total = vehicles->FieldByName("CelkemUjeteKm");
    vehicles->Close();  // the writer needs no open master; the cursor does
    trips->Open();
    trips->Append();
    trips->FieldByName("Vozidlo").SetAsString("A");
    trips->FieldByName("Vzdalenost").SetAsInteger(1);
    bool sawInside = false;
    // Notes the state before it throws, so one call shows both that the cumulation was marked as
    // running and that the mark is taken back when an error passes through.
    const TKumulaceWriter failing = [&](lib::TFTable&, const QVariant&, db::TField&, double) -> bool {
        sawInside = !NotInKumulace();
        throw db::EDatabaseError("zamčeno");
    };
    EXPECT_THROW(Kumuluj("Vozidlo", {0}, trips->FieldByName("Vzdalenost"), total, QVariant(), false, true, failing),
                 db::EDatabaseError);
    EXPECT_TRUE(sawInside);
    EXPECT_TRUE(NotInKumulace());
    // Through the cursor: the master is closed, so the locate fails.
    EXPECT_THROW(Kumuluj("Vozidlo", {0}, trips->FieldByName("Vzdalenost"), total, QVariant(), false, true, true),
                 db::EDatabaseError);
    EXPECT_TRUE(NotInKumulace());
    // The failed locate must not leave the master's controls disabled or its question before a
    // save switched off.
    EXPECT_FALSE(vehicles->ControlsDisabled());
    EXPECT_TRUE(vehicles->ConfirmUsrPost);
}

// The cursor way has to move the master to another vehicle, which would disturb a record still
// being typed. So it must refuse before it touches anything, both for an edit and for an insert.
TEST_F(Kumulace, AMasterRecordInEditOrInsertRefusesTheCumulationAndStaysAsItIs)
{
    struct Case {
        const char* what;
        bool insert; // else vehicle C is edited
    };
    const Case cases[] = {
        {"a vehicle half-edited in its window", false},
        {"a new vehicle not yet saved", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trips->Close();
        vehicles->Close();
        Sql("DELETE FROM " + From("Kauta"));
        Sql("DELETE FROM " + From("Kjizdy"));
        AddVehicle("A", 100);
        AddVehicle("C", 999);
        vehicles->Open();
        if (c.insert) {
            vehicles->Append();
            vehicles->FieldByName("Vozidlo").SetAsString("D");
        } else {
            ASSERT_TRUE(vehicles->Locate("Vozidlo", "C"));
            vehicles->Edit();
        }
        vehicles->FieldByName("Nazev").SetAsString("Rozepsáno");
        // Kept for the comparison after the refusal: dsInsert in the one round, dsEdit in the
        // other.
        const db::TDataSetState pending = vehicles->State();
        trips->Open();
        trips->Append();
        trips->FieldByName("Vozidlo").SetAsString("A");
        trips->FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2024, 3, 2), QTime()));
        trips->FieldByName("Stanice").SetAsString("01");
        trips->FieldByName("Klic").SetAsInteger(2);
        trips->FieldByName("Vzdalenost").SetAsInteger(20);

        // The modules' frame passes the refusal on with no question.
        ui::TScriptedMessageService noBox;
        QString error;
        try {
            // The cumulation runs in the frame the modules use, not in RunInTransaction, to show
            // that the refusal leaves it with its own type and with no transaction open.
            KumulaceInTransaction(*db, "Kniha jízd", [&] {
                Kumuluj("Vozidlo", {0}, trips->FieldByName("Vzdalenost"), vehicles->FieldByName("CelkemUjeteKm"),
                        QVariant(), false, true, true);
            });
        } catch (const EKumulaceRefused& e) {
            error = e.Message();
        }
        EXPECT_TRUE(noBox.Verify()) << noBox.Report().toStdString();
        EXPECT_EQ(error, QStringLiteral("Nelze provést kumulace: v tabulce Vozidla je rozpracovaný záznam. "
                                        "Uložte ho nebo zrušte jeho změny a akci opakujte."));
        EXPECT_FALSE(session->InTransaction());
        EXPECT_TRUE(NotInKumulace());
        // The pending record is where the user left it, unsaved.
        EXPECT_EQ(vehicles->State(), pending);
        EXPECT_EQ(vehicles->FieldByName("Vozidlo").AsString(), c.insert ? "D" : "C");
        EXPECT_EQ(vehicles->FieldByName("Nazev").AsString(), QStringLiteral("Rozepsáno"));
        // A and C only: the vehicle D being entered was not saved along the way.
        EXPECT_EQ(Count("Kauta"), 2);
        EXPECT_TRUE(Same(VehicleValue("C", "Nazev"), QString()));
        // The trip's 20 kilometres would have made it 120.
        EXPECT_TRUE(Same(VehicleValue("A", "CelkemUjeteKm"), 100));
        EXPECT_EQ(trips->State(), db::TDataSetState::dsInsert);
        // Both pending records are cancelled so that the next round can close and reseed the
        // tables.
        vehicles->Cancel();
        trips->Cancel();
    }
}
