// The office rules: trips and readings moving their vehicles' and consumption
// types' totals (always what a rebuild gives), the checks that refuse a save,
// the masters' delete guards and a lagging key counter.

#include "office/rules/OfficeFixture.h"

#include "data/forms/FormRegistry.h"
#include "data/system/TdmLsys.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/StoreEvents.h"
#include "shell/common/Kumulace.h"

namespace orbela::test {

namespace {

const QDate kIn(2026, 3, 1), kIn2(2026, 4, 2), kOut(2025, 12, 30);

} // namespace

class OfficeRules : public OfficeFixture {};

TEST_F(OfficeRules, TripsMoveTheirVehiclesTotalsAsTheRebuildGivesThem)
{
    Vehicle("V1", 1000);
    Vehicle("V2", 50);
    // Each step, then the vehicles' "km litres paid highest".
    const struct {
        const char* step;
        std::function<void()> op;
        const char* v1;
        const char* v2;
    } steps[] = {
        {"a trip in the tracked period", [&] { Trip({"V1", kIn, 120, 1000, 9.5, 350.25}); }, "120 9.5 350.25 1120",
         "0 0 0 50"},
        {"a trip outside it moves only the highest reading", [&] { Trip({"V1", kOut, 80, 1120, 5, 100}); },
         "120 9.5 350.25 1200", "0 0 0 50"},
        {"a lowered end reading gives the next highest",
         [&] {
             GoTrip(1200);
             Jizdy().Edit();
             Jizdy().FieldByName("Vzdalenost").SetAsInteger(30);
             Jizdy().FieldByName("KonStavTachometru").SetAsInteger(1150);
             Jizdy().Post();
         },
         "120 9.5 350.25 1150", "0 0 0 50"},
        {"a trip moved to another vehicle",
         [&] {
             GoTrip(1120);
             Jizdy().Edit();
             boxes.Expect(ui::IDYES, "Chcete změnit vozidlo ?");
             Jizdy().FieldByName("Vozidlo").SetAsString("V2");
             // The start suggested from the other vehicle, typed back.
             EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 50);
             Jizdy().FieldByName("PocStavTachometru").SetAsInteger(1000);
             Jizdy().FieldByName("Datum").SetValue(kIn2);
             Jizdy().Post();
         },
         "0 0 0 1150", "120 9.5 350.25 1120"},
        {"deleting the trip with the highest reading leaves the vehicle's start",
         [&] {
             GoTrip(1150);
             Jizdy().Delete();
         },
         "0 0 0 1000", "120 9.5 350.25 1120"},
        {"deleting the last trip of a vehicle",
         [&] {
             GoTrip(1120);
             Jizdy().Delete();
         },
         "0 0 0 1000", "0 0 0 50"},
        {"an edit that raises the end reading raises the highest",
         [&] {
             Trip({"V2", kIn, 0, 50});
             GoTrip(50);
             Jizdy().Edit();
             Jizdy().FieldByName("Vzdalenost").SetAsInteger(30);
             Jizdy().FieldByName("KonStavTachometru").SetAsInteger(80);
             Jizdy().Post();
         },
         "0 0 0 1000", "30 0 0 80"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.op();
        EXPECT_EQ(VehicleTotals("V1"), s.v1);
        EXPECT_EQ(VehicleTotals("V2"), s.v2);
        ExpectTotalsAsRebuilt();
    }
}

TEST_F(OfficeRules, ReadingsMoveTheirTypesTotalsAndEmptyValuesCountAsZero)
{
    Type("E");
    Type("P");
    // "deposits amount reduced-amount used used-reduced highest highest-reduced"
    Reading({"E", kIn, 100, 150, 4.5, 10, 20, 2, 200});
    EXPECT_EQ(TypeTotals("E"), "200 225 20 50 10 150 20");
    ExpectTotalsAsRebuilt();
    // Outside the tracked period: only the highest readings.
    Reading({"E", kOut, 150, 170, 4.5, 20, 25, 2, 30});
    EXPECT_EQ(TypeTotals("E"), "200 225 20 50 10 170 25");
    // A reading typed without rates or reduced readings stores 0s.
    Spotreby().Insert();
    Spotreby().FieldByName("Spotreba").SetAsString("P");
    Spotreby().FieldByName("Datum").SetValue(kIn);
    Spotreby().FieldByName("KonStav").SetAsFloat(12.5);
    Spotreby().Post();
    EXPECT_EQ(Spotreby().FieldByName("Sazba").AsFloat(), 0.0);
    EXPECT_FALSE(Spotreby().FieldByName("Zaloha").IsNull());
    EXPECT_EQ(TypeTotals("P"), "0 0 0 12.5 0 12.5 0");
    ExpectTotalsAsRebuilt();
    // A type changed to another and the highest reading deleted.
    ASSERT_TRUE(Spotreby().Locate("KonStav", 150.0));
    Spotreby().Edit();
    boxes.Expect(ui::IDYES, "Chcete změnit typ spotřeby ?");
    Spotreby().FieldByName("Spotreba").SetAsString("P");
    Spotreby().Post();
    EXPECT_EQ(TypeTotals("E"), "0 0 0 0 0 170 25");
    EXPECT_EQ(TypeTotals("P"), "200 225 20 62.5 10 150 20");
    ASSERT_TRUE(Spotreby().Locate("KonStav", 170.0));
    Spotreby().Delete();
    EXPECT_EQ(TypeTotals("E"), "0 0 0 0 0 0 0");
    ExpectTotalsAsRebuilt();
}

// A new tracked period saved in the firm record: every vehicle's and type's
// sums are what the trips and readings of the new period give, committed
// with the record, with the office's tables closed (its windows are).
TEST_F(OfficeRules, ANewTrackedPeriodMovesTheTotalsInTheFirmRecordsSave)
{
    Vehicle("V1", 0);
    Type("E");
    Trip({"V1", QDate(2025, 12, 20), 50, 0, 4, 160});
    Trip({"V1", QDate(2026, 11, 12), 210, 50, 15, 600});
    Trip({"V1", QDate(2027, 1, 3), 100, 260, 7, 280});
    Reading({"E", QDate(2026, 11, 1), 10, 30, 2.5, 0, 0, 0, 100});
    Reading({"E", QDate(2027, 2, 1), 30, 45, 2, 0, 0, 0, 50});
    for (lib::TFTable* t : {&Auta(), &Jizdy(), &Typy(), &Spotreby()})
        t->Close();
    lib::TFTable& firma = dmL->taFirma();
    firma.Open();
    const QDate none;
    const struct {
        const char* period;
        QDate od, do_;
        const char* v1; // "km litres paid highest"
        const char* e;  // "deposits amount reduced-amount used used-reduced highest highest-reduced"
    } cases[] = {
        {"month", QDate(2026, 11, 1), QDate(2026, 11, 30), "210 15 600 360", "100 50 0 20 0 45 0"},
        {"year", QDate(2027, 1, 1), QDate(2027, 12, 31), "100 7 280 360", "50 30 0 15 0 45 0"},
        {"neomezené", none, none, "360 26 1040 360", "150 80 0 35 0 45 0"},
        {"jiné", QDate(2026, 6, 15), QDate(2027, 1, 15), "310 22 880 360", "100 50 0 20 0 45 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        firma.First();
        firma.Edit();
        firma.FieldByName("SledovaneObdobiOd").SetValue(c.od.isValid() ? QVariant(c.od) : QVariant());
        firma.FieldByName("SledovaneObdobiDo").SetValue(c.do_.isValid() ? QVariant(c.do_) : QVariant());
        firma.Post();
        EXPECT_EQ(VehicleTotals("V1"), c.v1);
        EXPECT_EQ(TypeTotals("E"), c.e);
        ExpectTotalsAsRebuilt();
    }

    // A failed write of the totals fails the record's save: the period and
    // the totals stay as they were.
    const std::string vehicles = Vehicles(), types = Types();
    Fault("UPDATE", Auta());
    firma.Edit();
    firma.FieldByName("SledovaneObdobiOd").SetValue(QDate(2026, 1, 1));
    firma.FieldByName("SledovaneObdobiDo").SetValue(QDate(2026, 12, 31));
    EXPECT_NE(Outcome([&] { firma.Post(); }), "");
    DropFault();
    firma.Cancel();
    EXPECT_EQ(OtherValue("SELECT SledovaneObdobiOd || '..' || SledovaneObdobiDo FROM %1.LFirma").toString(),
              "2026-06-15..2027-01-15");
    EXPECT_EQ(Vehicles(), vehicles);
    EXPECT_EQ(Types(), types);
}

TEST_F(OfficeRules, ARecordCheckRefusesTheSaveAndWritesNothing)
{
    Vehicle("V1", 1000);
    Type("E");
    Trip({"V1", kIn, 10, 1000, 0, 0});
    Reading({"E", kIn, 0, 100, 1});
    const std::string vehicles = Vehicles(), types = Types(), details = Details();
    const struct {
        const char* name;
        std::function<void()> fill;
        lib::TFTable* table;
    } cases[] = {
        {"the meter's end below its start", [&] { FillReading({"E", kIn2, 100, 90, 1}); }, &Spotreby()},
        {"the reduced meter's end below its start", [&] { FillReading({"E", kIn2, 100, 110, 1, 5, 4, 1}); },
         &Spotreby()},
        {"an unknown consumption type", [&] { FillReading({"X", kIn2, 100, 110, 1}); }, &Spotreby()},
        {"the odometer's end below its start",
         [&] {
             Jizdy().Insert();
             SetTrip(Jizdy(), {"V1", kIn2, 10, 1010});
             Jizdy().FieldByName("KonStavTachometru").SetAsInteger(900);
             Jizdy().FieldByName("Vzdalenost").SetAsInteger(-110);
         },
         &Jizdy()},
        {"an unknown vehicle",
         [&] {
             Jizdy().Insert();
             SetTrip(Jizdy(), {"V9", kIn2, 10, 0});
         },
         &Jizdy()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        dialogs.ExpectCheck(ui::IDCANCEL);
        EXPECT_EQ(Outcome([&] { c.table->Post(); }), "abort");
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        // The user's typing stays in the record.
        EXPECT_EQ(c.table->State(), db::TDataSetState::dsInsert);
        c.table->Cancel();
        EXPECT_EQ(Vehicles(), vehicles);
        EXPECT_EQ(Types(), types);
        EXPECT_EQ(Details(), details);
    }
}

TEST_F(OfficeRules, AMasterWithDetailsIsNotDeleted)
{
    Vehicle("V1", 0);
    Vehicle("V2", 0);
    Type("E");
    Type("F");
    Trip({"V1", kIn, 10, 0});
    Reading({"E", kIn, 0, 10, 1});
    const struct {
        lib::TFTable* table;
        const char* key;
        const char* used;
        const char* unused;
        const char* text;
    } cases[] = {
        {&Auta(), "Vozidlo", "V1", "V2", "Nelze smazat položku, protože existují záznamy v souboru Kniha jízd"},
        {&Typy(), "Spotreba", "E", "F", "Nelze smazat položku, protože existují záznamy v souboru Spotřeby"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.table->Locate(c.key, QString(c.used)));
        boxes.Expect(ui::IDOK, QString::fromUtf8(c.text));
        EXPECT_EQ(Outcome([&] { c.table->Delete(); }), "abort");
        EXPECT_TRUE(c.table->Locate(c.key, QString(c.used)));
        // One without details goes.
        ASSERT_TRUE(c.table->Locate(c.key, QString(c.unused)));
        c.table->Delete();
        EXPECT_FALSE(c.table->Locate(c.key, QString(c.unused)));
    }
}

TEST_F(OfficeRules, TwoStationsAddingToOneVehicleLoseNeitherTheSumsNorTheHigherReading)
{
    Vehicle("V1", 1000);
    Trip({"V1", kIn, 100, 1000, 10, 300});
    // The other station saves a trip, moving the totals as its rules do.
    OtherK("INSERT INTO %1.Kjizdy(Vozidlo, Datum, Stanice, Klic, Vzdalenost, PocStavTachometru, KonStavTachometru,"
           " PHM, PlacenoPHM) VALUES('V1', '2026-03-05', '02', 1, 400, 1100, 1500, 30, 900)");
    OtherK("UPDATE %1.Kauta SET CelkemUjeteKm = CelkemUjeteKm + 400, CelkemCerpano = CelkemCerpano + 30,"
           " Celkem = Celkem + 900, KonStavTach = max(KonStavTach, 1500) WHERE Vozidlo = 'V1'");
    // This station, which had not seen it, saves a trip with a lower reading.
    Trip({"V1", kIn2, 50, 1100, 5, 150});
    EXPECT_EQ(VehicleTotals("V1"), "550 45 1350 1500");
    ExpectTotalsAsRebuilt();
}

TEST_F(OfficeRules, ANewTripWhoseKeyAnotherStationTookSavesUnderTheNextFreeKey)
{
    Vehicle("V1", 0);
    Jizdy().Insert();
    SetTrip(Jizdy(), {"V1", kIn, 10, 0});
    const qint64 klic = Jizdy().FieldByName("Klic").AsInteger();
    // The other station's counter lagged: it handed out this key for the same day.
    OtherK("INSERT INTO %1.Kjizdy(Vozidlo, Datum, Stanice, Klic, Vzdalenost) VALUES('V1', '2026-03-01', ?, ?, 7)",
           {data::StationId, klic});
    OtherK("UPDATE %1.Kauta SET CelkemUjeteKm = 7 WHERE Vozidlo = 'V1'");
    Jizdy().Post();
    EXPECT_GT(Jizdy().FieldByName("Klic").AsInteger(), klic);
    EXPECT_EQ(VehicleTotals("V1"), "17 0 0 10");
    ExpectTotalsAsRebuilt();
}

TEST_F(OfficeRules, LitresAndMeterUnitsAddUpInThousandths)
{
    Vehicle("V1", 0);
    Type("E");
    // Each amount kept to hundredths alone would round 12.345 l up and 0.125
    // units up, and the totals would drift from the rows.
    Trip({"V1", kIn, 10, 0, 12.345, 400.5});
    Trip({"V1", kIn2, 10, 10, 0.005, 0.2});
    Reading({"E", kIn, 100, 100.125, 2, 7.5, 7.5625, 1});
    Reading({"E", kIn2, 100.125, 100.25, 2, 7.5625, 7.5635, 1});
    EXPECT_EQ(VehicleTotals("V1"), "20 12.35 400.7 20");
    // used 0.25 units (0.001 reduced), amounts at hundredths: 0.25 + 0.25 and 0.06 + 0
    EXPECT_EQ(TypeTotals("E"), "0 0.5 0.06 0.25 0.064 100.25 7.5635");
    ExpectTotalsAsRebuilt();
}

// A published log book or readings window with a chosen master.
class TFakeWindow {
public:
    TFakeWindow(const QString& formClass, QString selected) : selected_(std::move(selected))
    {
        data::TFormEntry e;
        e.ClassName = formClass;
        e.Caption = [formClass] { return formClass; };
        e.NavigatorSeries = [this] { return selected_; };
        publication_ = std::make_unique<data::TFormPublication>(std::move(e));
    }

private:
    QString selected_;
    std::unique_ptr<data::TFormPublication> publication_;
};

TEST_F(OfficeRules, AFieldIsCheckedAsTypedOnlyWhileItsWindowIsOpenAndMustBeTheChosenMaster)
{
    Vehicle("V1", 0);
    Vehicle("V2", 0);
    Type("E");
    Type("P");
    const struct {
        const char* name;
        lib::TFTable* table;
        QString formClass;
        const char* key;
        const char* chosen;   // the window's chosen master ("" for "Vše")
        const char* typed;
        const char* error;    // shown as typed and on the save; "" when accepted
    } cases[] = {
        {"an unknown vehicle, window open", &Jizdy(), "TfmKJizdy", "Vozidlo", "", "V9",
         "V seznamu vozidel neexistuje vozidlo V9. Vyberte vozidlo ze seznamu."},
        {"another vehicle than the chosen", &Jizdy(), "TfmKJizdy", "Vozidlo", "V1", "V2",
         "Nelze zadat jiné vozidlo než vybrané V1. Zadejte vozidlo, které je vybrané v obsahu."},
        {"the chosen vehicle", &Jizdy(), "TfmKJizdy", "Vozidlo", "V1", "V1", ""},
        {"any vehicle under Vše", &Jizdy(), "TfmKJizdy", "Vozidlo", "", "V2", ""},
        {"an unknown type, window open", &Spotreby(), "TfmKSpotreby", "Spotreba", "", "X",
         "V seznamu spotřeb neexistuje typ spotřeby X. Vyberte spotřebu ze seznamu."},
        {"another type than the chosen", &Spotreby(), "TfmKSpotreby", "Spotreba", "E", "P",
         "Nelze zadat jiný typ spotřeby než vybraný typ E. Zadejte typ spotřeby, který je vybraný v obsahu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = *c.error != 0;
        lib::TFTable& t = *c.table;
        db::TField& key = t.FieldByName(c.key);
        {
            // With the window closed the field takes anything as typed.
            t.Insert();
            EXPECT_EQ(Outcome([&] { key.SetAsString(c.typed); }), "");
            t.Cancel();
        }
        TFakeWindow window(c.formClass, c.chosen);
        if (c.table == &Jizdy()) {
            t.Insert();
            SetTrip(t, {"V1", kIn, 10, 0});
        } else {
            FillReading({"E", kIn, 0, 10, 1});
        }
        if (refused)
            dialogs.ExpectCheck(ui::IDOK);
        EXPECT_EQ(Outcome([&] { key.SetAsString(c.typed); }), refused ? "abort" : "");
        if (refused) {
            ASSERT_FALSE(dialogs.Lists().empty());
            EXPECT_EQ(dialogs.Lists().back().errors, QStringList{QString::fromUtf8(c.error)});
            // The field keeps its value; the whole record's check on the save
            // refuses the typed value all the same.
            EXPECT_NE(key.AsString(), c.typed);
            {
                lib::TStoreEvents quiet(t);
                quiet.Detach(lib::seOnValidate | lib::seOnChange);
                key.SetAsString(c.typed);
            }
            dialogs.ExpectCheck(ui::IDCANCEL);
            EXPECT_EQ(Outcome([&] { t.Post(); }), "abort");
            EXPECT_TRUE(dialogs.Lists().back().errors.contains(QString::fromUtf8(c.error)));
            t.Cancel();
        } else {
            t.Post();
            EXPECT_EQ(t.FieldByName(c.key).AsString(), c.typed);
        }
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    }
    ExpectTotalsAsRebuilt();
}

TEST_F(OfficeRules, ATripShowsItsDriversFullName)
{
    Vehicle("V1", 0);
    Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('RID', 'Jan Novák', 'Brno'), ('BEZ', 'Eva', '')");
    dmL->taAdresy().Refresh();
    // driver → "CaJmenoRidice"
    const struct {
        const char* ridic;
        const char* shown;
    } cases[] = {{"RID", "Jan Novák/ Brno"}, {"BEZ", "Eva"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ridic);
        Jizdy().Insert();
        SetTrip(Jizdy(), {"V1", kIn, 10, 0});
        Jizdy().FieldByName("Ridic").SetAsString(c.ridic);
        EXPECT_EQ(Jizdy().FieldByName("CaJmenoRidice").AsString(), c.shown);
        Jizdy().Cancel();
    }
}

// The warning about an unknown driver is checked with the vehicle, as the
// vehicle is typed, and for the whole trip.
TEST_F(OfficeRules, AnUnknownDriverIsReportedWithTheVehicle)
{
    Vehicle("V1", 0);
    Jizdy().Insert();
    SetTrip(Jizdy(), {"V1", kIn, 10, 0});
    Jizdy().FieldByName("Ridic").SetAsString("NIKDO");
    const QString text =
        QString::fromUtf8("V adresáři firem nebo osob neexistuje řidič NIKDO. Vyberte řidiče z adresáře firem.");
    ledger::TRulesBinding* rules = ledger::TRulesBinding::Of(Jizdy());
    ASSERT_TRUE(rules);
    // The field checked → the warnings found
    const struct {
        const char* field;
        QStringList warnings;
    } cases[] = {{"Vozidlo", {text}}, {"Ridic", {}}, {nullptr, {text}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "the whole trip");
        data::TMsgList warnings;
        rules->CheckWarns(warnings, c.field ? &Jizdy().FieldByName(c.field) : nullptr);
        EXPECT_EQ(warnings.Texts(), c.warnings);
        // Attached to the driver's field.
        if (!warnings.IsEmpty()) {
            EXPECT_EQ(warnings.At(0).field, &Jizdy().FieldByName("Ridic"));
        }
    }
    Jizdy().Cancel();
}

TEST_F(OfficeRules, AFailedWriteOfASaveOrDeleteLeavesTheTotalsAndRowsAsTheyWere)
{
    Vehicle("V1", 1000);
    Type("E");
    Trip({"V1", kIn, 100, 1000, 10, 300});
    Reading({"E", kIn, 0, 10, 2});
    const std::string vehicles = Vehicles(), types = Types(), details = Details();
    // The write refused by a trigger of this connection, the operation, and
    // what the user is asked (the totals' own failure asks whether to save
    // without them: No).
    const struct {
        const char* name;
        const char* event;
        lib::TFTable* table;
        std::function<void()> op;
        bool asksKumulace;
    } cases[] = {
        {"a new trip's own row", "INSERT", &Jizdy(), [&] { Trip({"V1", kIn2, 50, 1100, 5, 150}); }, false},
        {"a new trip's vehicle", "UPDATE", &Auta(), [&] { Trip({"V1", kIn2, 50, 1100, 5, 150}); }, true},
        {"an edited reading's row", "UPDATE", &Spotreby(),
         [&] {
             Spotreby().Edit();
             Spotreby().FieldByName("KonStav").SetAsFloat(25);
             Spotreby().Post();
         },
         false},
        {"an edited reading's type", "UPDATE", &Typy(),
         [&] {
             Spotreby().Edit();
             Spotreby().FieldByName("KonStav").SetAsFloat(25);
             Spotreby().Post();
         },
         true},
        {"a deleted trip's row", "DELETE", &Jizdy(), [&] { Jizdy().Delete(); }, false},
        {"a deleted trip's vehicle", "UPDATE", &Auta(), [&] { Jizdy().Delete(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fault(c.event, *c.table);
        if (c.asksKumulace)
            boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(40));
        EXPECT_NE(Outcome(c.op), "");
        DropFault();
        for (lib::TFTable* t : {&Jizdy(), &Spotreby()})
            if (t->State() != db::TDataSetState::dsBrowse)
                t->Cancel();
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(Vehicles(), vehicles);
        EXPECT_EQ(Types(), types);
        EXPECT_EQ(Details(), details);
    }
    ExpectTotalsAsRebuilt();
}

TEST_F(OfficeRules, ATaxFormTakesItsDetailRowsWithItInItsOwnDelete)
{
    OtherK("INSERT INTO %1.KtskpM(Stanice, Klic) VALUES ('01', 1), ('01', 2)");
    OtherK("INSERT INTO %1.KtskpD(Stanice, Klic, NazevUdaje) VALUES ('01', 1, 'x'), ('01', 1, 'y'), ('01', 2, 'z')");
    auto details = [&] {
        QStringList names;
        ledger::ForEachRow(T("taTskpD"), {}, {}, [&](const ledger::TRecordValues& row) {
            names << row.AsString("NazevUdaje");
        });
        names.sort();
        return names.join(' ').toStdString();
    };
    lib::TFTable& forms = T("taTskpM");
    forms.ConfirmUsrDelete = false;
    forms.Open();
    // A delete whose own write fails leaves the form and its rows.
    ASSERT_TRUE(forms.Locate("Klic", 1));
    Fault("DELETE", forms);
    EXPECT_NE(Outcome([&] { forms.Delete(); }), "");
    DropFault();
    EXPECT_EQ(details(), "x y z");
    // Deleted, it takes its own rows and no other form's.
    ASSERT_TRUE(forms.Locate("Klic", 1));
    forms.Delete();
    EXPECT_EQ(details(), "z");
    EXPECT_FALSE(forms.Locate("Klic", 1));
    forms.Close();
}

} // namespace orbela::test
