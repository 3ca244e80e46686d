// The office reports: meter readings with their amounts (a tariff not filled
// in counts as nothing), per type, day and month, and the trips of the log
// book, business or private, of the vehicle chosen in the window's tree.

#include "reports/routines/RoutinesFixture.h"

namespace orbela::test {
namespace {


// Prepares office report definitions over the fixture's book and compares the resulting work
// datasets and captions with expected text. For a case that names a window, the table-driven test
// publishes a fake one first; it then prepares a definition of the case's type, reads the rows
// back as one string, and releases the report before the next case. A second test runs a delivered
// definition to pages and compares them with a golden dump.
class OfficeReports : public RoutinesFixture {};

TEST_F(OfficeReports, ReadingsAndTripsOfTheChosenNode)
{
    struct Case {
        const char* name;
        int type;
        const char* window;
        const char* node;
        const char* query;
        const char* fields;
        const char* rows;
        const char* caption;
    };
    const char* kAll = "Všechny záznamy|Období od  do  (Datum)";
    // The February EL reading is 30 x 2 + 10 plus 40 x 1 from the Snizena columns, so 110 again.
    // Per day, 28.2. adds VODA to it: 110 + 200 = 310, against advances of 120 + 150 = 270.
    const Case cases[] = {
        {"readings of every type: 50 x 2 + 10 is 110, 10 less than the advance", 6000, "", "", "Spotreby",
         "Spotreba,NazevSpotreby,Datum,Spotrebovano,SpotrebovanoSnizena,Jednotka,CelkovaCastka,Zaloha,Rozdil",
         "EL|Elektřina|31.1.2026|50.00||kWh|110.00|120.00|10.00;"
         "EL|Elektřina|28.2.2026|30.00|40.00|kWh|110.00|120.00|10.00;"
         "VODA|Voda|28.2.2026|4.00||m3|200.00|150.00|-50.00",
         kAll},
        {"readings of the chosen type", 6000, "TfmKSpotreby", "VODA", "Spotreby", "Spotreba,CelkovaCastka",
         "VODA|200.00", "Všechny záznamy|Období od  do  (Datum)|Spotřeba - VODA "},
        {"the node Vše is every type", 6002, "TfmKSpotreby", "Vše", "SpotrebyDenniVyvoj",
         "Datum,CelkovaCastka,Zalohy", "31.1.2026|110.00|120.00;28.2.2026|310.00|270.00", kAll},
        {"the comparison takes every type", 6001, "TfmKSpotreby", "EL", "SpotrebyPorovnani",
         "Spotreba,NazevSpotreby,CelkovaCastka", "EL|Elektřina|220.00;VODA|Voda|200.00", kAll},
        {"per day of the chosen type", 6002, "TfmKSpotreby", "EL", "SpotrebyDenniVyvoj", "Datum,CelkovaCastka,Zalohy",
         "31.1.2026|110.00|120.00;28.2.2026|110.00|120.00", "Všechny záznamy|Období od  do  (Datum)|Spotřeba - EL "},
        {"per month", 6003, "", "", "SpotrebyMesicniVyvojG", "DenMesRok,MesRok,Celkem,Zalohy",
         "1.1.2026|01/2026|110.00|120.00;1.2.2026|02/2026|310.00|270.00", kAll},
        {"per month of the chosen type", 6003, "TfmKSpotreby", "VODA", "SpotrebyMesicniVyvojG", "MesRok,Celkem",
         "02/2026|200.00", "Všechny záznamy|Období od  do  (Datum)|Spotřeba - VODA "},
        {"trips of the chosen vehicle", 6100, "TfmKJizdy", "AUTO1", "Jizdy", "Vozidlo,Datum,Ucel,NazevVozidla,SPZ",
         "AUTO1|1.2.2026|Brno|Octavia|1A2 3456;AUTO1|2.2.2026|Výlet|Octavia|1A2 3456",
         "Všechny záznamy|Období od  do  (Datum)|Vozidlo - AUTO1 "},
        {"business trips leave out the private one", 6101, "", "", "Jizdy", "Vozidlo,Ucel",
         "AUTO1|Brno;AUTO2|Servis", kAll},
        {"private trips only", 6102, "", "", "Jizdy", "Vozidlo,Ucel", "AUTO1|Výlet", kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no window published, the caption must be the same as with the node Vše.
        if (*c.window)
            Window(c.window, c.node);
        const bool trips = c.type >= 6100;
        auto& rec = TypeDefinition(c.type, trips ? "taJizdy" : "taSpotreby");
        ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
        // Rows turns a missing dataset or field into a marker text, so either fails as a plain
        // difference; the order of rows counts too.
        EXPECT_EQ(Rows(reports::FindWorkDataset(c.query), c.fields).toStdString(), c.rows);
        EXPECT_EQ(Caption(rec).toStdString(), c.caption);
        rec.Release();
        // Otherwise the EL node of the per-day case would still be published for the per-month
        // case, which expects both types.
        windows.clear();
    }
}

TEST_F(OfficeReports, TheDeliveredReadingsRunToTheirPages)
{
    auto& rec = Delivered("Kancelar/Spotreby", "01SS@#@Spotřeby.txt");
    // The helper prepares and releases the report itself, so no Release follows here.
    ExpectGoldenPages(rec, 0, "", "", "Spotreby.txt");
}

} // namespace
} // namespace orbela::test
