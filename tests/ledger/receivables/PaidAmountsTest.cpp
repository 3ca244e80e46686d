// A receivable's paid amounts stay what a rebuild gives from the payments that
// name it now, with its direction now, whatever the user does to it: create
// it under a designation payments already name, rename it, turn its
// direction, delete and create it again, or keep it in edit while payments
// arrive.
#include "ledger/receivables/ReceivablesFixture.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class PaidAmounts : public ReceivablesFixture {
protected:
    // Another station's cash document paying the designation, as its save
    // writes it: the document and the relative update of the paid amounts
    // (by the receivable's direction as stored then).
    void OtherPays(const QString& doklad, const QString& smer, double castka, const QString& dokladS)
    {
        QString rada, cislo;
        dmL->SplitDoklad(doklad, rada, cislo);
        Other("INSERT INTO %1.LPokl(Doklad, DoklRada, DoklCislo, Datum, Druh, SmerPlatby, Sloupec, Castka, DokladS,"
              " DoklSRada, DoklSCislo, ZpusobUctovani, Uctovano) VALUES (?, ?, ?, '2026-03-01', ?, ?, ?, ?, ?, ?, ?,"
              " 'N', 'A')",
              {doklad, rada, cislo, smer == "P" ? "TR" : "NA", smer, smer == "P" ? "PR" : "VY", castka, dokladS,
               dokladS.left(1), dokladS.mid(1)});
        const bool payable = Value("SELECT SmerPlatby FROM %1.Lpz WHERE DokladS = ?", {dokladS}).toString() == "V";
        const double zn = (smer == "V" ? -castka : castka) * (payable ? -1 : 1);
        Other("UPDATE %1.Lpz SET Uhrazeno = Uhrazeno + ?, UhrazVlastni = UhrazVlastni + ? WHERE DokladS = ?",
              {zn, zn, dokladS});
    }
    const QString renameQuestion =
        "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?";
};

TEST_F(PaidAmounts, ANewReceivableSumsThePaymentsThatAlreadyNameItWithItsOwnDirection)
{
    Open();
    // A receipt of 100 and an expense of 30 name z0001 before it exists.
    Pay("p0001", "TR", 100, "z0001");
    Pay("p0002", "NA", 30, "z0001");
    struct Case {
        const char* druh;
        const char* paid;
    };
    // A receivable: the receipt adds, the expense takes away; a payable the other way round.
    const Case cases[] = {{"TR", "70 70"}, {"NA", "-70 -70"}};
    for (const Case& c : cases) {
        AddPZ("z0001", c.druh, 1000);
        EXPECT_EQ(Paid("z0001"), c.paid) << c.druh;
        EXPECT_EQ(Paid("z0001"), RebuiltPaid("z0001")) << c.druh;
        // Deleted, its paid amounts go with it; the payments stay.
        ASSERT_TRUE(GoPZ("z0001"));
        PZ().Delete();
        EXPECT_EQ(Paid("z0001"), "");
        EXPECT_EQ(Value("SELECT count(*) FROM %1.LPokl WHERE DokladS = 'z0001'").toInt(), 2);
    }
    // Created again, it sums them again; payments saved now move it as before.
    AddPZ("z0001", "NA", 1000);
    Pay("p0003", "NA", 5, "z0001");
    EXPECT_EQ(Paid("z0001"), "-65 -65");
    EXPECT_EQ(Paid("z0001"), RebuiltPaid("z0001"));
}

TEST_F(PaidAmounts, ARenameAnsweredYesTakesThePaymentsOfTheNewDesignation)
{
    Open();
    AddPZ("z0001", "TR", 1000);
    Pay("p0001", "TR", 400, "z0001");
    Pay("p0002", "TR", 25, "z0007");
    Pay("p0003", "NA", 5, "z0007");
    struct Case {
        const char* from;
        const char* to;
        const char* paid;
    };
    const Case cases[] = {
        {"z0001", "z0005", "0 0"},   // a free designation: nothing pays it
        {"z0005", "z0007", "20 20"}, // a designation payments name
        {"z0007", "z0001", "400 400"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GoPZ(c.from));
        PZ().Edit();
        boxes.Expect(ui::IDYES, renameQuestion);
        PZ().FieldByName("DokladS").SetAsString(c.to);
        // Until the save the form shows the Yes's meaning: the payments stay behind.
        EXPECT_DOUBLE_EQ(PZ().FieldByName("Uhrazeno").AsFloat(), 0) << c.to;
        EXPECT_DOUBLE_EQ(PZ().FieldByName("UhrazVlastni").AsFloat(), 0) << c.to;
        EXPECT_EQ(PZ().FieldByName("DoklSCislo").AsString(), QString(c.to).mid(1));
        PZ().Post();
        EXPECT_EQ(Paid(c.to), c.paid) << c.to;
        EXPECT_EQ(Paid(c.to), RebuiltPaid(c.to)) << c.to;
    }
    // No puts the designation back and leaves the paid amounts alone.
    ASSERT_TRUE(GoPZ("z0001"));
    PZ().Edit();
    boxes.Expect(ui::IDNO, renameQuestion);
    PZ().FieldByName("DokladS").SetAsString("z0009");
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "z0001");
    EXPECT_EQ(PZ().FieldByName("DoklSCislo").AsString(), "0001");
    EXPECT_DOUBLE_EQ(PZ().FieldByName("Uhrazeno").AsFloat(), 400);
    PZ().Post();
    EXPECT_EQ(Paid("z0001"), "400 400");
}

TEST_F(PaidAmounts, AChangeOfDirectionSumsThePaymentsWithTheNewSign)
{
    Open();
    AddPZ("z0001", "TR", 1000);
    Pay("p0001", "TR", 100, "z0001");
    Pay("p0002", "NA", 30, "z0001");
    ASSERT_EQ(Paid("z0001"), "70 70");
    struct Case {
        const char* druh;
        const char* smer;
        const char* paid;
    };
    const Case cases[] = {{"NA", "V", "-70 -70"}, {"TR", "P", "70 70"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GoPZ("z0001"));
        PZ().Edit();
        PZ().FieldByName("Druh").SetAsString(c.druh);
        EXPECT_EQ(PZ().FieldByName("SmerPlatby").AsString(), c.smer);
        PZ().Post();
        EXPECT_EQ(Paid("z0001"), c.paid) << c.druh;
        EXPECT_EQ(Paid("z0001"), RebuiltPaid("z0001")) << c.druh;
        // A payment saved afterwards counts with the new sign as well.
        Pay(QStringLiteral("pa000%1").arg(c.smer == QLatin1String("V") ? 1 : 2), "TR", 10, "z0001");
        EXPECT_EQ(Paid("z0001"), RebuiltPaid("z0001")) << c.druh;
        ASSERT_TRUE(Go(QStringLiteral("pa000%1").arg(c.smer == QLatin1String("V") ? 1 : 2)));
        Pokl().Delete();
    }
}

TEST_F(PaidAmounts, AReceivableHeldInEditKeepsThePaymentsThatArriveMeanwhile)
{
    Open();
    AddPZ("z0001", "TR", 1000);
    AddPZ("z0002", "TR", 1000);
    Pay("p0001", "TR", 100, "z0001");
    Pay("p0002", "TR", 100, "z0002");
    struct Case {
        const char* dokladS;
        const char* what;
        std::function<void(lib::TFTable&)> edit;
        const char* paid;
    };
    const Case cases[] = {
        {"z0001", "a text changed", [](lib::TFTable& t) { t.FieldByName("Text").SetAsString("Upraveno"); }, "350 350"},
        {"z0002", "turned into a payable", [](lib::TFTable& t) { t.FieldByName("Druh").SetAsString("NA"); },
         "-350 -350"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GoPZ(c.dokladS));
        PZ().Edit();
        c.edit(PZ());
        // Another station's payment commits while this one holds the record.
        OtherPays(QStringLiteral("pa%1").arg(QString(c.dokladS).right(4)), "P", 250, c.dokladS);
        PZ().Post();
        EXPECT_EQ(Paid(c.dokladS), c.paid) << c.what;
        EXPECT_EQ(Paid(c.dokladS), RebuiltPaid(c.dokladS)) << c.what;
    }
}

} // namespace
