// The receivables and payables reports: open items chosen by the report's
// title (with its heading), by partner, date and due date, and the items not
// settled, where paid amounts are compared in hundredths.

#include "reports/routines/RoutinesFixture.h"

#include "lib/utils/DateUtils.h"

namespace orbela::test {
namespace {


// Checks which open items the receivables and payables reports pick, in what order, and under
// which heading and caption. Each case fixes a report type, a title and optionally a series chosen
// in a fake window, then compares the prepared dataset and the page header before the report is
// released. The last test compares the pages of a delivered definition with a golden dump.
class ReceivablesReports : public RoutinesFixture {};

TEST_F(ReceivablesReports, ItemsByTitlePartnerDateAndSettlement)
{
    struct Case {
        const char* name;
        int type;
        const char* title;
        const char* series;   // chosen in the receivables window ("" closed)
        const char* rows;     // DokladS
        const char* heading;  // NazevSestavy on the page
        const char* caption;
    };
    const char* kAll = "Všechny záznamy|Období od  do  (Datum)";
    // FV003 and FP001 have no settled mark, yet the not settled case drops both: 0.10 + 0.20 in
    // doubles is not exactly 0.30, so only a comparison in hundredths finds FV003 paid.
    const Case cases[] = {
        {"unpaid: nothing paid, in hundredths", 2700, "Nezaplacene", "", "FV001",
         "Nezaplacené pohledávky a závazky", kAll},
        {"past due: yesterday's paid or not, not today's", 2700, "Po splatnosti", "", "FV001;FV003",
         "Pohledávky a závazky po splatnosti", kAll},
        {"due soon: as past due, under its own heading", 2700, "Splatné brzy", "", "FV001;FV003",
         "Pohledávky a závazky splatné brzy", kAll},
        {"another title: every item by currency, series and date", 2700, "Přehled", "", "FP002;FV001;FV003;FP001;FV002",
         "Přehled", kAll},
        {"by partner", 2701, "Podle firem", "", "FV002;FV003;FV001;FP002;FP001", "Podle firem", kAll},
        {"by date, of the chosen series", 2702, "Podle data", "FP", "FP001;FP002", "Podle data",
         "Všechny záznamy|Období od  do  (Datum)|Dokladová řada FP "},
        {"not settled: paid 0.10 + 0.20 of 0.30 is settled, and paid in full without the mark too", 2703,
         "Neuhrazené", "", "FV001;FV002;FP002", "Neuhrazené", kAll},
        {"by due date", 2704, "Podle splatnosti", "Vše", "FV003;FV001;FV002;FP002;FP001", "Podle splatnosti", kAll},
    };
    // Fixed before any Prepare, as past due depends on it: FV001, due 14.5., is late, while FV002,
    // due 15.5., is not.
    lib::TClockOverride today(QDate(2026, 5, 15));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "Vše" does open the window, but must leave rows and caption unfiltered.
        if (*c.series)
            Window("TfmLPZ", c.series);
        auto& rec = TypeDefinition(c.type, "taPZ", QString::fromUtf8(c.title));
        ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
        EXPECT_EQ(Rows(reports::FindWorkDataset("PZ"), "DokladS").toStdString(), c.rows);
        EXPECT_EQ(Caption(rec).toStdString(), c.caption);
        const QStringList header = Run(rec, "pageHeader");
        // Matches a whole entry of the list, so a heading with extra text would fail.
        EXPECT_TRUE(header.contains(QString("NazevSestavy=") + QString::fromUtf8(c.heading)))
            << header.join(' ').toStdString();
        rec.Release();
        // A leftover FP window could narrow the not settled case, which expects FV items as well.
        windows.clear();
    }
}

TEST_F(ReceivablesReports, TheDeliveredUnpaidItemsRunToTheirPages)
{
    auto& rec = Delivered("Ucetnictvi/PohledavkyZavazky", "02SS@Nezaplacene.txt");
    ExpectGoldenPages(rec, 0, "", "", "Nezaplacene.txt");
}

} // namespace
} // namespace orbela::test
