// The totals of the kinds of posting: income and expense turnovers in whole
// hundredths, an empty budget counted as none, and the plan differences.

#include "ledger/LedgerFixture.h"

#include "agendas/KindsTotals.h"

namespace orbela::test {
namespace {

// Each case replaces the rows of Ldruhy, lets ReadKindsTotals sum them, and formats that one
// result four ways: a turnover text and a plan difference hint, for income and for expenses. The
// difference is budget less turnover, so 1500 planned and 1000 received leave 500,00.
class KindsTotals : public LedgerFixture {};

TEST_F(KindsTotals, TurnoversAndPlanDifferencesOfTheIncomeAndExpenseKinds)
{
    struct Kind {
        const char* druh;
        const char* smer;
        double obrat;
        QVariant rozpocet; // null: an empty budget
    };
    struct Case {
        const char* name;
        std::vector<Kind> kinds;
        QString prijmy, vydaje, hintPrijmy, hintVydaje;
    };
    // Thousands are separated by a no-break space, so an ordinary space here would not compare
    // equal.
    const QString nb = QString(QChar(0x00A0));
    // A budget of zero counts like an empty one: 400 spent against 0.0 gives 0,00, not -400,00. PR
    // has no direction, so neither its 99 nor its budget of 10 reaches a total.
    const Case cases[] = {
        {"budgets of one income and one expense kind",
         {{"TR", "P", 1000, 1500.0}, {"NA", "V", 400, 0.0}},
         "Příjmy  1" + nb + "000,00",
         "Výdaje    400,00",
         "500,00 CZK",
         "0,00 CZK"},
        {"an empty budget and a kind of neither direction",
         {{"TR", "P", 250, QVariant()}, {"PR", "", 99, 10.0}, {"NA", "V", 100, 300.0}},
         "Příjmy    250,00",
         "Výdaje    100,00",
         "0,00 CZK",
         "200,00 CZK"},
        {"hundredths add up exactly",
         {{"T1", "P", 0.10, QVariant()}, {"T2", "P", 0.20, QVariant()}, {"N1", "V", 0.10, 0.30}},
         "Příjmy      0,30",
         "Výdaje      0,10",
         "0,00 CZK",
         "0,20 CZK"},
    };
    Connect("J", "Mena", {"CZK"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The books are connected once for all cases, so the previous case's kinds must go first.
        Other("DELETE FROM %1.Ldruhy");
        for (const Kind& k : c.kinds)
            Other("INSERT INTO %1.Ldruhy(Druh, Nazev, SmerPlatby, Obrat, Rozpocet) VALUES (?, ?, ?, ?, ?)",
                  {k.druh, k.druh, k.smer, k.obrat, k.rozpocet});
        const agendas::TKindsTotals t = agendas::ReadKindsTotals(*dmL);
        EXPECT_EQ(agendas::KindsIncomeText(t), c.prijmy);
        EXPECT_EQ(agendas::KindsExpenseText(t), c.vydaje);
        // The amount with its currency is padded to 13 characters: 500,00 CZK gets three leading
        // spaces.
        EXPECT_TRUE(agendas::KindsIncomeHint(t, "CZK").endsWith("příjmů je " + c.hintPrijmy.rightJustified(13) + ")"))
            << agendas::KindsIncomeHint(t, "CZK").toStdString();
        EXPECT_TRUE(agendas::KindsExpenseHint(t, "CZK").endsWith("výdajů je " + c.hintVydaje.rightJustified(13) + ")"))
            << agendas::KindsExpenseHint(t, "CZK").toStdString();
    }
}

} // namespace
} // namespace orbela::test
