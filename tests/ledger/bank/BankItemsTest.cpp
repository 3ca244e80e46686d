// A bank item's save and delete carry its statement: the statement's sums,
// the series' totals, the paid amounts and the journal row move with the item
// in one transaction, and a failure anywhere leaves the books and the
// statement the user is typing as they were.
#include "ledger/bank/BankFixture.h"

using namespace orbela;
using namespace orbela::test;

namespace {

using BankItems = BankFixture;

// On the files of a single-entry firm, a double-entry firm (no journal rows)
// and a household.
class BankItemsOfFirm : public BankFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BankItemsOfFirm, EachItemChangeMovesTheStatementTheSeriesThePaidAmountAndTheJournalTogether)
{
    const QString type = QString::fromLatin1(GetParam());
    const bool journal = type != QLatin1String("P");
    Open(type);
    NewStatement("b0001");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* sums;    // count credit debit opening-balance
        const char* series;  // Prijem Vydej PS of "b"
        const char* paid;    // f0001
        int journalRows;
    };
    const Case cases[] = {
        {"a receipt paying the receivable", [this] { FillItem("TR", 100, "f0001"); Items().Post(); }, "1 100 0 0",
         "100 0 0", "100 100", 1},
        {"an expense", [this] { FillItem("NA", 30); Items().Post(); }, "2 100 30 0", "100 30 0", "100 100", 2},
        // A statement holding an opening-balance item counts wholly as the opening balance.
        {"an opening-balance item", [this] { FillItem("PS", 50); Items().Post(); }, "3 150 30 1", "0 0 120", "100 100",
         3},
        {"the receipt lowered",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Edit();
             Items().FieldByName("Castka").SetAsFloat(80);
             Items().Post();
         },
         "3 130 30 1", "0 0 100", "80 80", 3},
        {"the opening-balance item deleted",
         [this] {
             ASSERT_TRUE(GoItem(50));
             Items().Delete();
         },
         "2 80 30 0", "80 30 0", "80 80", 2},
        {"an item with an empty posting way",
         [this] {
             FillItem("TR", 5);
             Items().FieldByName("ZpusobUctovani").Clear();
             Items().Post();
         },
         "3 85 30 0", "85 30 0", "80 80", 2},
        {"the receipt deleted",
         [this] {
             ASSERT_TRUE(GoItem(80));
             Items().Delete();
         },
         "2 5 30 0", "5 30 0", "0 0", 1},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Sums("b0001"), c.sums) << c.what;
        EXPECT_EQ(Series("b"), c.series) << c.what;
        EXPECT_EQ(Paid("f0001"), c.paid) << c.what;
        EXPECT_EQ(Totals(), Rebuilt()) << c.what;
        EXPECT_EQ(BankJournal().count(QLatin1Char(',')) + (BankJournal().isEmpty() ? 0 : 1), journal ? c.journalRows : 0)
            << c.what << " " << BankJournal().toStdString();
        // The statement shown is the one stored.
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse) << c.what;
        EXPECT_EQ(Banka().FieldByName("PocetPolozek").AsInteger(), QString(c.sums).section(' ', 0, 0).toInt())
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Firms, BankItemsOfFirm, ::testing::Values("J", "P", "H"));

TEST_F(BankItems, ANewStatementIsSavedBeforeItsFirstItem)
{
    Open();
    Banka().Insert();
    Banka().FieldByName("Doklad").SetAsString("b0001");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    FillItem("TR", 40);
    // The statement is stored under its designation before the item exists.
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka WHERE Doklad = 'b0001'").toInt(), 1);
    Items().Post();
    EXPECT_EQ(Sums("b0001"), "1 40 0 0");
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LBankap WHERE DoklRada = 'b' AND DoklCislo = '0001'").toInt(), 1);
    EXPECT_EQ(Series("b"), "40 0 0");
}

// A statement's sums add its items' amounts as they enter every other total,
// at hundredths: typed amounts are kept so, and older rows stored with more
// decimals count by their hundredths too, in the save and in the rebuild.
TEST_F(BankItems, AStatementsSumsAddItsItemsHundredths)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 0.005);
    AddItem("TR", 0.005);
    EXPECT_EQ(Value("SELECT group_concat(Castka, ' ') FROM %1.LBankap").toString(), "0.01 0.01");
    EXPECT_EQ(Sums("b0001"), "2 0.02 0 0");
    EXPECT_EQ(Series("b"), "0.02 0 0");
    // Rows with half cents written by older data.
    Other("UPDATE %1.LBankap SET Castka = 0.005");
    Items().Refresh();
    AddItem("NA", 0.005);
    EXPECT_EQ(Sums("b0001"), "3 0.02 0.01 0");
    Other("UPDATE %1.LBanka SET CelkemKredit = 0, CelkemDebet = 0");
    dmL->RebuildAditivniVazby(nullptr, nullptr);
    EXPECT_EQ(Sums("b0001"), "3 0.02 0.01 0");
    EXPECT_EQ(Series("b"), "0.02 0.01 0");
}

struct TItemFault {
    const char* step;
    const char* event; // the write that fails
    const char* table; // "LBankap", "LBanka", "Ldoklady", "Lpz", "Cdenik"
    bool locked;
    int answer;        // to the box the failure brings (0: none comes)
    const char* box;
    const char* thrown;
};

TEST_F(BankItems, AFailureAtAnyWriteOfAnItemSaveOrDeleteLeavesTheBooksAndTheTypedStatement)
{
    Open();
    NewStatement("b0001");
    FillItem("TR", 100, "f0001");
    Items().Post();
    FillItem("NA", 20);
    Items().Post();
    const QByteArray question = shell::KumulaceQuestionText().left(30).toUtf8();
    const QByteArray posting = ledger::PostingErrorText().left(30).toUtf8();
    struct Op {
        const char* name;
        const char* rowEvent; // the item row's own write
        const char* journalEvent;
        std::function<void()> run;
    };
    const Op ops[] = {
        {"insert", "INSERT", "INSERT",
         [this] {
             FillItem("TR", 60, "f0001");
             Items().Post();
         }},
        {"edit", "UPDATE", "UPDATE",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Edit();
             Items().FieldByName("Castka").SetAsFloat(70);
             Items().Post();
         }},
        {"delete", "DELETE", "DELETE",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Delete();
         }},
    };
    for (const Op& op : ops) {
        const std::vector<TItemFault> cases = {
            {"journal row refused", op.journalEvent, "Cdenik", false, ui::IDOK, posting.constData(), "abort"},
            {"journal row locked", op.journalEvent, "Cdenik", true, 0, "", "locked"},
            {"paid amount refused", "UPDATE OF Uhrazeno", "Lpz", false, ui::IDNO, question.constData(), "abort"},
            {"paid amount locked", "UPDATE OF Uhrazeno", "Lpz", true, 0, "", "locked"},
            {"statement's write refused", "UPDATE", "LBanka", false, 0, "", "error"},
            {"statement's write locked", "UPDATE", "LBanka", true, 0, "", "locked"},
            {"series total refused", "UPDATE OF Prijem", "Ldoklady", false, ui::IDNO, question.constData(), "abort"},
            {"series total locked", "UPDATE OF Prijem", "Ldoklady", true, 0, "", "locked"},
            {"item row refused", op.rowEvent, "LBankap", false, 0, "", "error"},
            {"item row locked", op.rowEvent, "LBankap", true, 0, "", "locked"},
        };
        for (const TItemFault& c : cases) {
            const std::string what = std::string(op.name) + ": " + c.step;
            // The user is typing into the statement when the item is saved.
            Banka().Edit();
            Banka().FieldByName("Poznamka").SetAsString("rozepsáno");
            const QString before = BookSnapshot();
            Fault(c.event, TableOf(QLatin1String(c.table)), c.locked);
            if (c.answer)
                boxes.Expect(c.answer, QString::fromUtf8(c.box));
            const QString outcome = Outcome(op.run);
            EXPECT_EQ(outcome, c.thrown) << what << " " << outcome.toStdString();
            DropFaults();
            EXPECT_EQ(BookSnapshot(), before) << what;
            EXPECT_EQ(Banka().State(), db::TDataSetState::dsEdit) << what;
            EXPECT_EQ(Banka().FieldByName("Poznamka").AsString(), "rozepsáno") << what;
            EXPECT_EQ(Banka().FieldByName("PocetPolozek").AsInteger(), 2) << what;
            EXPECT_TRUE(boxes.Verify()) << what << boxes.Report().toStdString();
            // The statement first: a cancelled item saves a statement left in edit.
            Banka().Cancel();
            if (Items().State() != db::TDataSetState::dsBrowse)
                Items().Cancel();
        }
    }
    // Without a fault each of them goes through, the typed note saved with the sums.
    Banka().Edit();
    Banka().FieldByName("Poznamka").SetAsString("hotovo");
    ASSERT_TRUE(GoItem(100));
    Items().Delete();
    EXPECT_EQ(Sums("b0001"), "1 0 20 0");
    EXPECT_EQ(Value("SELECT Poznamka FROM %1.LBanka WHERE Doklad = 'b0001'").toString(), "hotovo");
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(BankItems, AStatementCheckRefusedInsideAnItemsSaveLeavesTheBooksAndTheTypedStatement)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 100, "f0001");
    // The user has cleared the statement's date when an item is saved.
    Banka().Edit();
    Banka().FieldByName("Poznamka").SetAsString("rozepsáno");
    Banka().FieldByName("Datum").Clear();
    const QString before = BookSnapshot();
    FillItem("TR", 60, "f0001");
    Items().FieldByName("ZpusobUctovani").SetAsString("P");
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_EQ(Outcome([this] { Items().Post(); }), "abort");
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    EXPECT_EQ(BookSnapshot(), before);
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsEdit);
    EXPECT_TRUE(Banka().FieldByName("Datum").IsNull());
    EXPECT_EQ(Banka().FieldByName("Poznamka").AsString(), "rozepsáno");
    EXPECT_EQ(Items().State(), db::TDataSetState::dsInsert);
    // With the date typed again the item and the statement go through.
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 12));
    Items().Post();
    EXPECT_EQ(Sums("b0001"), "2 160 0 0");
    EXPECT_EQ(Paid("f0001"), "160 160");
    EXPECT_EQ(Value("SELECT Datum FROM %1.LBanka").toString(), "2026-03-12");
    EXPECT_EQ(BankJournal().count(':'), 2) << BankJournal().toStdString();
    // The first item's journal row follows the statement's new date.
    db::TStmt st(*session, QStringLiteral("SELECT group_concat(Datum) FROM %1 WHERE Agenda = 'B'")
                               .arg(ledger::StoredTableName(dmC->taDenik())));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "2026-03-12");
}

} // namespace
