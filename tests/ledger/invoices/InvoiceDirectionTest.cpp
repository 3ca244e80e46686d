// An invoice is a receivable or a payable: its direction by agenda and type,
// and its paid amounts, which stay what a rebuild sums from the payments that
// name it when its type turns it, when it is saved after payments already
// named it, when its rate changes, and when another station pays it meanwhile.
#include "ledger/invoices/InvoiceFixture.h"

#include "data/schema/DataSetup.h"
#include "ledger/LedgerStation.h"
#include "support/Stations.h"

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::stations;

namespace {

// Compares the paid amounts stored with an invoice with those a rebuild gives, after each change
// that could part them. RunStation is registered under this variable, and the last test starts it
// by the same name through RunStationToEnd and waits for the lines it says. Both sides work on the
// firm's shared folder, whose path the test passes on, so the station's payment and the test's
// invoice meet in the same tables. The station has to finish between the test's Edit and Post, or
// the payment would not fall into the open edit.
const char* const kStationVariable = "ORBELA_INVOICE_PAY_STATION";

// The second station: its own local folder, the modules on the firm's shared
// folder, one cash document (lines 5 and 6: its designation and amount)
// paying the invoice of line 7.
int RunStation(const QStringList& a)
{
    // The positions must match the lists given to RunStationToEnd, which end for example in
    // "pa0001", "40", "pf0001". A missing position reads as an empty string, and the amount as 0.
    const QString programDir = a.value(0), dataRoot = a.value(1), firmRoot = a.value(2), localRoot = a.value(3),
                  mainFile = a.value(4), doklad = a.value(5), dokladS = a.value(7);
    const double castka = a.value(6).toDouble();
    BeginStation(programDir, dataRoot);
    TUnexpectedBoxes user;
    // Set before anything can ask, and declared outside the program's block, so that boxes raised
    // up to the program's end are still collected for the check below.
    ui::SetMessageService(&user);
    int result = 0;
    {
        QString error;
        // The last test runs the station twice on the same local folder, so this has to succeed on
        // one already set up.
        if (!schema::SetupFirmRoot(localRoot, &error)) {
            Say("failed " + error);
            return 2;
        }
        TLedgerStation program(mainFile, "Eva");
        if (!program.Connect(localRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        auto& t = program.dmL->taPokladna();
        t.Insert();
        t.FieldByName("Doklad").SetAsString(doklad);
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 2));
        t.FieldByName("Druh").SetAsString("NA");
        t.FieldByName("Castka").SetAsFloat(castka);
        {
            lib::TStoreEvents quiet(t);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            QString rada, cislo;
            // "pf0001" gives the series "pf" and the number "0001". The whole designation and both
            // its parts are written together, as with the rules detached no reaction fills one
            // from the other.
            program.dmL->SplitDoklad(dokladS, rada, cislo);
            t.FieldByName("DokladS").SetAsString(dokladS);
            t.FieldByName("DoklSRada").SetAsString(rada);
            t.FieldByName("DoklSCislo").SetAsString(cislo);
        }
        t.Post();
        // Said only once the Post has returned. The test expects this as the sole line, so a
        // failure or an unexpected box shows in the comparison.
        Say("paid");
    }
    if (!user.unexpected.isEmpty()) {
        Say("unexpected " + user.unexpected.join(" / "));
        result = 6;
    }
    EndStation();
    return result;
}

// The initialisation registers the station before main runs; the pointer itself is not used again.
[[maybe_unused]] ::testing::Environment* const kStationEnvironment = RegisterStation(kStationVariable, RunStation);

// In a single-entry, a double-entry and a household firm.
class InvoiceDirection : public InvoiceFixture, public ::testing::WithParamInterface<const char*> {
protected:
    QString F(const char* name) const { return H().FieldByName(QLatin1String(name)).AsString(); }
    double A(const char* name) const { return H().FieldByName(QLatin1String(name)).AsFloat(); }
};

TEST_P(InvoiceDirection, TheAgendaAndTypeGiveTheDirectionAndWhatRemainsToPayOnItsSide)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate(), QString::fromLatin1(GetParam()));
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
          " VALUES ('vd', 'Dobropisy vydané', 'VF', '0001', 'CZK', 0, 0, 0, 'D'),"
          " ('pz', 'Zálohové', 'PF', '0001', 'CZK', 0, 0, 0, 'Z')");
    struct Case {
        bool issued;
        const char* rada;
        const char* typ;
        const char* smer;
        bool pohledavka;
        double p, z; // "CaKUhradeVlastniP", "CaKUhradeVlastniZ" of 1000 less 100 of advances
    };
    // A received invoice is paid out ("V") and an issued one comes in ("P"); type "D" reverses
    // either, while "Z" goes as "F" does. The 900 left of 1000 stands on the side of the
    // direction, the other side is 0.
    const Case cases[] = {
        {false, "pf", "F", "V", false, 0, 900}, {false, "dp", "D", "P", true, 900, 0},
        {false, "pz", "Z", "V", false, 0, 900}, {true, "vf", "F", "P", true, 900, 0},
        {true, "vd", "D", "V", false, 0, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rada);
        // The rules are bound for one agenda, so a change between received and issued needs new
        // cursors.
        Bind(c.issued ? ledger::TInvoiceOptions::Vydane() : ledger::TInvoiceOptions::Prijate());
        NewInvoice(c.rada, QDate());
        // Nobody typed the type: it comes from the series chosen.
        EXPECT_EQ(F("TypDokladu"), c.typ);
        H().FieldByName("Celkem").SetAsFloat(1000);
        H().FieldByName("Zalohy").SetAsFloat(100);
        H().Post();
        const QString doklad = QString::fromLatin1(c.rada) + "0001";
        EXPECT_EQ(Value("SELECT SmerPlatby || ' ' || Pohledavka FROM %1.Lpz WHERE DokladS = ?", {doklad}).toString(),
                  QStringLiteral("%1 %2").arg(c.smer).arg(c.pohledavka ? 1 : 0));
        EXPECT_EQ(A("CaKUhradeVlastniP"), c.p);
        EXPECT_EQ(A("CaKUhradeVlastniZ"), c.z);
        // The type typed the other way turns it, both marks together.
        H().Edit();
        // "D" becomes "F" and any other type "D", so the direction turns in every case: "pz" goes
        // from "V" to "P" and becomes a receivable. Cancel then drops the change.
        H().FieldByName("TypDokladu").SetAsString(QLatin1String(c.typ) == QLatin1String("D") ? "F" : "D");
        EXPECT_NE(F("SmerPlatby"), c.smer);
        EXPECT_EQ(H().FieldByName("Pohledavka").AsBoolean(), F("SmerPlatby") == "P");
        H().Cancel();
    }
}

TEST_P(InvoiceDirection, ThePaidAmountsStayTheRebuildsWhateverTheInvoiceDoes)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate(), QString::fromLatin1(GetParam()));
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* paid; // "Uhrazeno UhrazVlastni" of pf0001
    };
    // The steps build on each other and must keep their order. 300 + 50 gives 350, "D" turns the
    // sign and "F" turns it back. At the rate of 24 both amounts stay 350; neither becomes 8400.
    const Case cases[] = {
        {"payments that name a new invoice before it exists",
         [this] {
             Pay("p0001", "NA", 300, "pf0001");
             Pay("p0002", "NA", 50, "pf0001");
             AddInvoice("pf", QDate());
         },
         "350 350"},
        {"its type turns it into a receivable: the expenses pay it back",
         [this] {
             H().Edit();
             H().FieldByName("TypDokladu").SetAsString("D");
             H().Post();
         },
         "-350 -350"},
        {"turned back", [this] {
             H().Edit();
             H().FieldByName("TypDokladu").SetAsString("F");
             H().Post();
         },
         "350 350"},
        {"a new rate: the paid amount in the own currency stays the payments'",
         [this] {
             H().Edit();
             H().FieldByName("Mena").SetAsString("EUR");
             H().FieldByName("Kurz").SetAsFloat(24);
             H().Post();
         },
         "350 350"},
        {"an item saved carries the invoice", [this] { AddItem(2, 100); }, "350 350"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // Found again after each step, so that the next one edits pf0001; before the first step it
        // does not exist yet.
        ASSERT_TRUE(GoInvoice("pf0001"));
        EXPECT_EQ(Paid("pf0001"), c.paid);
        EXPECT_EQ(Paid("pf0001"), RebuiltPaid("pf0001"));
    }
    // 2 × 100 without a VAT abbreviation gives the total 200.00 and empty VAT columns. The 350
    // paid is more than that and is not cut down to it.
    EXPECT_EQ(Sums("pf0001"), "0.00 0.00 0.00 0.00 0.00 | 0.00 1 200.00");
}

TEST_P(InvoiceDirection, AnotherStationsPaymentWhileTheInvoiceTurnsIsSummedWithItsNewDirection)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate(), QString::fromLatin1(GetParam()));
    AddInvoice("pf", QDate());
    Pay("p0001", "NA", 100, "pf0001");
    // This station turns the invoice; before it saves, another pays it.
    H().Edit();
    H().FieldByName("TypDokladu").SetAsString("D");
    const QStringList out = RunStationToEnd(kStationVariable, "InvoiceDirection",
                                            {programDir, dataRoot, firmRoot, tmp.file("station2"),
                                             tmp.file("station2.sqlite"), "pa0001", "40", "pf0001"});
    // The other station could post its payment while the invoice is in edit here. Without it the
    // sums below would mean nothing, so the test stops.
    ASSERT_EQ(out, QStringList{"paid"});
    H().Post();
    // The save sums the payments anew: 100 + 40 with the new sign. Amounts kept from the time of
    // Edit would give -100.
    EXPECT_EQ(Paid("pf0001"), "-140 -140");
    EXPECT_EQ(Paid("pf0001"), RebuiltPaid("pf0001"));
    // And the other way round: its payment first, this station's item after.
    const QStringList again = RunStationToEnd(kStationVariable, "InvoiceDirection",
                                              {programDir, dataRoot, firmRoot, tmp.file("station2"),
                                               tmp.file("station2.sqlite"), "pa0002", "10", "pf0001"});
    ASSERT_EQ(again, QStringList{"paid"});
    AddItem(1, 500);
    // The item's Post saves its invoice too, and that save picks up the 10 paid meanwhile: 140 +
    // 10, still negative.
    EXPECT_EQ(Paid("pf0001"), "-150 -150");
    EXPECT_EQ(Paid("pf0001"), RebuiltPaid("pf0001"));
}

// Each value reaches OpenInvoices as the firm's type, so the three tests make nine runs.
INSTANTIATE_TEST_SUITE_P(, InvoiceDirection, ::testing::Values("J", "P", "H"));

} // namespace
