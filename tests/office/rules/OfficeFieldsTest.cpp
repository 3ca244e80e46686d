// The office tables' calculated fields, suggested values and field reactions.

#include "office/rules/OfficeFixture.h"

#include "data/paths/Globals.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/utils/DateUtils.h"

namespace orbela::test {

class OfficeFields : public OfficeFixture {
protected:
    // The record's data fields as they are now, without the audit stamp.
    static std::string Record(const lib::TFTable& t)
    {
        QStringList values;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const db::TField& f = t.Fields(i);
            if (f.FieldKind() == db::TFieldKind::fkData && f.FieldName() != "Zmeneno" && f.FieldName() != "Uzivatel")
                values << f.FieldName() + "=" + f.AsString();
        }
        return values.join(' ').toStdString();
    }
};

TEST_F(OfficeFields, TripsShowConsumptionAndFuelPrice)
{
    Vehicle("V1", 1000);
    Auta().Edit();
    Auta().FieldByName("PrumSpotreba").SetAsFloat(7.5);
    Auta().Post();
    // km, fuel, paid → "consumption price" (price empty without fuel)
    const struct {
        int km;
        double phm, placeno;
        const char* shown;
    } cases[] = {{120, 10, 355, "9 35.5"}, {0, 0, 0, "0 "}, {40, 0, 100, "3 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.km);
        Jizdy().Insert();
        SetTrip(Jizdy(), {"V1", QDate(2026, 3, 1), c.km, 1000, c.phm, c.placeno});
        Jizdy().Post();
        const db::TField& cena = Jizdy().FieldByName("caCenaPaliva");
        EXPECT_EQ(QStringLiteral("%1 %2")
                      .arg(Jizdy().FieldByName("CaSpotreba").AsFloat())
                      .arg(cena.IsNull() ? QString() : QString::number(cena.AsFloat()))
                      .toStdString(),
                  c.shown);
        EXPECT_EQ(Jizdy().FieldByName("CaNazevAuta").AsString(), "Auto V1");
    }
}

TEST_F(OfficeFields, ATripFollowsItsVehicleRouteAndDistance)
{
    Vehicle("V1", 1000);
    Vehicle("V2", 5000);
    Trip({"V1", QDate(2026, 3, 1), 120, 1000});
    PragueBrno();

    Jizdy().Insert();
    Jizdy().FieldByName("Vozidlo").SetAsString("V1");
    // The start suggested from the vehicle's highest reading.
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1120);
    Jizdy().FieldByName("Cesta").SetAsString("PR");
    EXPECT_EQ(Jizdy().FieldByName("Odkud").AsString(), "Praha");
    EXPECT_EQ(Jizdy().FieldByName("Kam").AsString(), "Brno");
    EXPECT_EQ(Jizdy().FieldByName("Vzdalenost").AsInteger(), 206);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 1326);
    Jizdy().Post();
    EXPECT_EQ(VehicleTotals("V1"), "326 0 0 1326");

    // An edited trip moved to another vehicle: No leaves the trip exactly as
    // it was, and it saves as it was, without a question.
    GoTrip(1326);
    Jizdy().Edit();
    const std::string before = Record(Jizdy());
    boxes.Expect(ui::IDNO, "Chcete změnit vozidlo ?");
    Jizdy().FieldByName("Vozidlo").SetAsString("V2");
    EXPECT_EQ(Record(Jizdy()), before);
    Jizdy().Post();
    EXPECT_EQ(Record(Jizdy()), before);
    EXPECT_EQ(VehicleTotals("V1"), "326 0 0 1326");
    EXPECT_EQ(VehicleTotals("V2"), "0 0 0 5000");

    // Its own vehicle typed again on an older trip leaves its start alone.
    GoTrip(1120);
    Jizdy().Edit();
    Jizdy().FieldByName("Vozidlo").SetAsString("V1");
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1000);
    Jizdy().Cancel();
}

// What a trip showed at its save is what is stored: a distance left empty,
// filled with 0 by the save, moves no reading (the difference is the save's
// warning); a distance typed still gives the end.
TEST_F(OfficeFields, AnEmptyDistanceFilledByTheSaveMovesNoReading)
{
    Vehicle("V1", 12410);
    Jizdy().Insert();
    Jizdy().FieldByName("Vozidlo").SetAsString("V1");
    Jizdy().FieldByName("Datum").SetValue(QDate(2026, 3, 15));
    ASSERT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 12410);
    Jizdy().FieldByName("KonStavTachometru").SetAsInteger(12610);
    ASSERT_TRUE(Jizdy().FieldByName("Vzdalenost").IsNull());
    dialogs.ExpectCheck(ui::IDIGNORE);
    Jizdy().Post();
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().warnings,
              QStringList{"Existuje rozdíl mezi stavem tachometru a vzdáleností. Zkontrolujte a upravte stav "
                          "tachometru nebo vzdálenost."});
    Jizdy().Refresh();
    GoTrip(12610);
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 12410);
    EXPECT_EQ(Jizdy().FieldByName("Vzdalenost").AsInteger(), 0);
    EXPECT_EQ(VehicleTotals("V1"), "0 0 0 12610");

    Jizdy().Edit();
    Jizdy().FieldByName("Vzdalenost").SetAsInteger(150);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 12560);
    Jizdy().Cancel();
}

// A trip's and a reading's date typed short completes as every date of the
// books does, relative to today.
TEST_F(OfficeFields, ADateTypedShortCompletes)
{
    lib::TClockOverride today(QDate(2026, 5, 4));
    for (lib::TFTable* t : {&Jizdy(), &Spotreby()}) {
        SCOPED_TRACE(t->TableName().toStdString());
        t->Insert();
        db::TField& datum = t->FieldByName("Datum");
        for (const auto& [typed, date] : {std::pair{"15.3", QDate(2026, 3, 15)}, std::pair{"7", QDate(2026, 5, 7)},
                                          std::pair{"1.2.2025", QDate(2025, 2, 1)}}) {
            datum.SetText(QString::fromLatin1(typed));
            EXPECT_EQ(datum.AsDate(), date) << typed;
        }
        datum.SetText(QString());
        EXPECT_TRUE(datum.IsNull());
        t->Cancel();
    }
}

TEST_F(OfficeFields, ANewTripIsPrivateInAHouseholdAndABusinessOneInASingleEntryFirm)
{
    // The firm's type → "Soukrome" of a new trip ("" left empty).
    const struct {
        const char* typ;
        const char* soukrome;
    } cases[] = {{"J", "False"}, {"H", "True"}, {"P", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typ);
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {QString::fromLatin1(c.typ)});
        Jizdy().Insert();
        EXPECT_EQ(Jizdy().FieldByName("Soukrome").AsString(), c.soukrome);
        Jizdy().Cancel();
    }
}

TEST_F(OfficeFields, ATripsReadingsAreSuggestedOnlyFromValuesAndAnErrorComesAlone)
{
    Vehicle("V1", 1000);
    ledger::TRulesBinding& rules = *dmK->Rules(Jizdy());
    const auto suggested = [&](const char* name) {
        db::TField& f = Jizdy().FieldByName(name);
        QVariant v = f.Value();
        rules.DefaultValue(f, v);
        return v;
    };
    Jizdy().Insert();
    Jizdy().FieldByName("Vozidlo").SetAsString("V1");
    ASSERT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1000);
    // An empty end reading or distance suggests nothing for the other.
    EXPECT_TRUE(suggested("Vzdalenost").isNull());
    EXPECT_TRUE(suggested("KonStavTachometru").isNull());
    Jizdy().FieldByName("KonStavTachometru").SetAsInteger(1150);
    EXPECT_EQ(suggested("Vzdalenost").toLongLong(), 150);

    // An end below the start is an error, listed without the warnings.
    Jizdy().FieldByName("Vzdalenost").SetAsInteger(150);
    Jizdy().FieldByName("KonStavTachometru").SetAsInteger(900);
    data::TMsgList errors, warnings, tips;
    EXPECT_TRUE(rules.Msgs(errors, warnings, tips, nullptr));
    EXPECT_EQ(errors.Count(), 1) << errors.Texts().join(" / ").toStdString();
    EXPECT_EQ(warnings.Count(), 0) << warnings.Texts().join(" / ").toStdString();
    Jizdy().Cancel();
}

TEST_F(OfficeFields, AReadingTakesItsTypesRatesAndLastReadings)
{
    Type("E");
    Typy().Edit();
    Typy().FieldByName("Sazba").SetAsFloat(4.5);
    Typy().FieldByName("Pausal").SetAsFloat(100);
    Typy().FieldByName("Jednotka").SetAsString("kWh");
    Typy().Post();
    Reading({"E", QDate(2026, 2, 1), 10, 30, 4.5, 0, 0, 0, 50});

    Spotreby().Insert();
    Spotreby().FieldByName("Spotreba").SetAsString("E");
    EXPECT_EQ(Spotreby().FieldByName("Sazba").AsFloat(), 4.5);
    EXPECT_EQ(Spotreby().FieldByName("Pausal").AsFloat(), 100.0);
    EXPECT_EQ(Spotreby().FieldByName("PocStav").AsFloat(), 30.0);
    Spotreby().FieldByName("KonStav").SetAsFloat(50);
    Spotreby().FieldByName("Zaloha").SetAsFloat(300);
    Spotreby().Post();
    // used, amount, total with the flat fee, the difference from the advance
    EXPECT_EQ(Spotreby().FieldByName("caSpotrebovano").AsFloat(), 20.0);
    EXPECT_EQ(Spotreby().FieldByName("caCastka").AsFloat(), 90.0);
    EXPECT_EQ(Spotreby().FieldByName("caCelkovaCastka").AsFloat(), 190.0);
    EXPECT_EQ(Spotreby().FieldByName("caRozdil").AsFloat(), 110.0);
    EXPECT_EQ(Spotreby().FieldByName("caJednotka").AsString(), "kWh");
    Typy().Refresh();
    ASSERT_TRUE(Typy().Locate("Spotreba", QString("E")));
    EXPECT_EQ(Typy().FieldByName("caCelkemRozdil").AsFloat(), 90.0 + 90.0 - 350.0);

    // An edited reading moved to another type: No keeps its type.
    Type("P");
    ASSERT_TRUE(Spotreby().Locate("KonStav", 50.0));
    Spotreby().Edit();
    boxes.Expect(ui::IDNO, "Chcete změnit typ spotřeby ?");
    Spotreby().FieldByName("Spotreba").SetAsString("P");
    EXPECT_EQ(Spotreby().FieldByName("Spotreba").AsString(), "E");
    Spotreby().Cancel();
}

} // namespace orbela::test
