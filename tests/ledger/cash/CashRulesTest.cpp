// The cash book's rules: the amounts a document moves into its series and
// the paid document, its journal row, the checks and the field reactions.
#include "ledger/cash/CashFixture.h"

#include "data/forms/FormRegistry.h"
#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class CashRules : public CashFixture {};

TEST_F(CashRules, SignsOfTheSeriesAndThePaidDocumentsAndTheJournalRow)
{
    Open();
    struct Case {
        const char* what;
        const char* doklad;
        const char* druh;
        double castka;
        const char* dokladS;
        const char* totals; // after this document, cumulative
        const char* row;    // its journal row
    };
    const Case cases[] = {
        {"receipt", "p0001", "TR", 100, "",
         "p: 100 0 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0001:100.0:P:PR"},
        {"expense", "p0002", "NA", 30, "",
         "p: 100 30 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0002:30.0:V:VY"},
        {"opening balance, expense: PS lowered, receipts and expenses kept", "p0003", "PS", 40, "",
         "p: 100 30 -40 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0003:40.0:V:PR"},
        {"receipt paying a receivable adds to it", "p0004", "TR", 250, "f0001",
         "p: 350 30 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 0 0", "p/0004:250.0:P:PR"},
        {"expense paying a payable adds to it", "p0005", "NA", 70, "f0002",
         "p: 350 100 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 70 70", "p/0005:70.0:V:VY"},
        {"receipt paying a payable takes from it", "p0006", "TR", 20, "f0002",
         "p: 370 100 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 50 50", "p/0006:20.0:P:PR"},
    };
    // The firm books its opening balances paid out of the cash.
    Other("UPDATE %1.Ldruhy SET SmerPlatby = 'V' WHERE Druh = 'PS'");
    for (const Case& c : cases) {
        Fill(c.doklad, c.druh, c.castka);
        if (*c.dokladS)
            Pays(c.dokladS);
        ASSERT_TRUE(TryPost(Pokl())) << c.what;
        EXPECT_EQ(Totals(), c.totals) << c.what;
        EXPECT_EQ(Totals(), Rebuilt()) << c.what;
        EXPECT_TRUE(Journal().endsWith(c.row)) << c.what << " " << Journal().toStdString();
        EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "A") << c.what;
    }
    EXPECT_EQ(Pristi("p"), "0007");
}

} // namespace
