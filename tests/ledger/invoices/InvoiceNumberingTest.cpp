// The numbers of new invoices: the series' next number raised once, inside the
// invoice's save; a number taken meanwhile offers the next one, kept in
// insert until saved again; two stations taking the same number end with
// both invoices and the series past them.
#include "ledger/invoices/InvoiceFixture.h"

#include "data/schema/DataSetup.h"
#include "ledger/LedgerStation.h"
#include "ledger/rules/DuplicateNumber.h"
#include "lib/sys/FSysUtils.h"
#include "support/Stations.h"

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::stations;

namespace {

const char* const kStationVariable = "ORBELA_INVOICE_NUMBER_STATION";

// The second station: a new received invoice in the series "pf", saved
// through its own window's cursors; it says the invoice's designation.
int RunStation(const QStringList& a)
{
    const QString programDir = a.value(0), dataRoot = a.value(1), firmRoot = a.value(2), localRoot = a.value(3),
                  mainFile = a.value(4);
    BeginStation(programDir, dataRoot);
    TUnexpectedBoxes user;
    ui::SetMessageService(&user);
    int result = 0;
    {
        QString error;
        if (!schema::SetupFirmRoot(localRoot, &error)) {
            Say("failed " + error);
            return 2;
        }
        TLedgerStation program(mainFile, "Eva");
        if (!program.Connect(localRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        TInvoiceCursors window(*program.dmL, program.session, ledger::TInvoiceOptions::Prijate());
        if (!window.Rada("pf"))
            return 3;
        lib::TFTable& h = *window.header;
        h.Insert();
        h.FieldByName("Datum").SetValue(QDate(2026, 3, 2));
        h.FieldByName("Druh").SetAsString("NA");
        h.FieldByName("Firma").SetAsString("00001");
        h.Post();
        Say("saved " + h.FieldByName("DokladS").AsString());
    }
    if (!user.unexpected.isEmpty()) {
        Say("unexpected " + user.unexpected.join(" / "));
        result = 6;
    }
    EndStation();
    return result;
}

[[maybe_unused]] ::testing::Environment* const kStationEnvironment = RegisterStation(kStationVariable, RunStation);

class InvoiceNumbering : public InvoiceFixture {
protected:
    QString F(const char* name) const { return H().FieldByName(QLatin1String(name)).AsString(); }
};

TEST_F(InvoiceNumbering, TheSeriesIsRaisedOnceByTheInvoicesSaveNotByItsItems)
{
    OpenInvoices(ledger::TInvoiceOptions::Vydane());
    AddInvoice("vf");
    EXPECT_EQ(Pristi("vf"), "0002");
    AddItem(1, 100, "Z");
    AddItem(1, 50);
    P().Delete();
    H().Edit();
    H().FieldByName("Text").SetAsString("Zboží");
    H().Post();
    EXPECT_EQ(Pristi("vf"), "0002");
    AddInvoice("vf");
    EXPECT_EQ(F("DokladS"), "vf0002");
    EXPECT_EQ(Pristi("vf"), "0003");
}

TEST_F(InvoiceNumbering, ATakenNumberOffersTheNextOneAndTheInvoiceStaysNewUntilSavedAgain)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    Other("UPDATE %1.Ldoklady SET PristiCislo = '0009' WHERE Rada = 'pf'");
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda) VALUES ('pf', '0009', 'pf0009', 'PF')");
    NewInvoice("pf", QDate());
    ASSERT_EQ(F("DokladS"), "pf0009");
    // No: the number stays, the invoice unsaved.
    boxes.Expect(ui::IDNO, ledger::DuplicateNumberText());
    EXPECT_EQ(Outcome([this] { H().Post(); }), "abort");
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption(QString()));
    EXPECT_EQ(H().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(F("DokladS"), "pf0009");
    // Yes: the next number, its parts and symbols with it, still to be saved.
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_EQ(Outcome([this] { H().Post(); }), "abort");
    EXPECT_EQ(H().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(QStringList({F("DokladS"), F("DoklSCislo"), F("VarSym"), F("ParovaciZnak")}),
              QStringList({"pf0010", "0010", "0010", "pf0010"}));
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Lpz WHERE DokladS = 'pf0010'").toInt(), 0);
    H().Post();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Lpz WHERE DoklSRada = 'pf'").toInt(), 2);
    // The series was not at the number used: it stays for the user to see.
    EXPECT_EQ(Pristi("pf"), "0009");
}

TEST_F(InvoiceNumbering, TwoStationsTakingTheSameNumberLeaveBothInvoicesAndTheSeriesPastThem)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    Other("UPDATE %1.Ldoklady SET PristiCislo = '0005' WHERE Rada = 'pf'");
    NewInvoice("pf", QDate());
    ASSERT_EQ(F("DokladS"), "pf0005");
    // Meanwhile another station saves its invoice under the same number.
    const QStringList out = RunStationToEnd(kStationVariable, "InvoiceNumbering",
                                            {programDir, dataRoot, firmRoot, tmp.file("station2"),
                                             tmp.file("station2.sqlite")});
    ASSERT_EQ(out, QStringList{"saved pf0005"});
    EXPECT_EQ(Pristi("pf"), "0006");
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_EQ(Outcome([this] { H().Post(); }), "abort");
    EXPECT_EQ(F("DokladS"), "pf0006");
    H().Post();
    EXPECT_EQ(Value("SELECT group_concat(DokladS, ' ') FROM (SELECT DokladS FROM %1.Lpz WHERE DoklSRada = 'pf'"
                    " ORDER BY DokladS)")
                  .toString(),
              "pf0005 pf0006");
    EXPECT_EQ(Pristi("pf"), "0007");
}

} // namespace
