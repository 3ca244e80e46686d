// A bank statement's own changes: a new designation, date or rate moves its
// items, their journal rows and the paid amounts in the statement's save and
// nowhere else; its delete takes its items with it or leaves everything; a
// new item whose key another station took saves under the next free key.
#include "ledger/bank/BankFixture.h"

#include "data/system/TdmLsys.h"
#include "ledger/rules/DuplicateNumber.h"
#include "platform/db/locks/FileLockProvider.h"

#include <sqlite3.h>

#include <functional>

using namespace orbela;
using namespace orbela::test;

namespace {

// Expected as soon as a stored statement's Doklad field is assigned a different value, not at its
// Post. Each assignment therefore needs its own Expect before it: Yes keeps the typed value for
// the save, No puts the stored one back at once.
const char* const kChangedDoklad =
    "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?";

// Met in two forms below. Assigning Doklad while an item is open shows this text in a box and
// throws EAbort, while posting a statement whose item was opened after the new designation throws
// an exception carrying the text itself, with no box expected.
const char* const kItemBeingTyped = "Nejprve uložte nebo zrušte rozpracovanou položku bankovního výpisu.";

// The readers here query the stored rows, not the datasets on screen, so a test can tell a row
// that really moved from one that is merely shown under its new statement.
class BankStatement : public BankFixture {
protected:
    // The bank journal rows as "series/number/designation/date", in key order.
    QString JournalKeys()
    {
        // SQL's || gives NULL when any part is NULL, so a journal row lacking its designation or
        // date would appear as an empty entry in the list and fail the comparison. The order by
        // Klic keeps the expected strings stable.
        db::TStmt st(*session, QStringLiteral("SELECT DoklRada || '/' || DoklCislo || '/' || Doklad || '/' || Datum"
                                              " FROM %1 WHERE Agenda = 'B' ORDER BY Klic")
                                   .arg(ledger::StoredTableName(dmC->taDenik())));
        QStringList rows;
        while (st.Step())
            rows << st.Column(0).toString();
        return rows.join(QStringLiteral(", "));
    }
    int ItemsUnder(const QString& rada, const QString& cislo)
    {
        return Value("SELECT count(*) FROM %1.LBankap WHERE DoklRada = ? AND DoklCislo = ?", {rada, cislo}).toInt();
    }
    // The statement b0001 with a receipt paying f0001 and an expense, both
    // posted "A", and a receipt to be posted later ("P").
    void ThreeItems()
    {
        // These amounts give the figures used throughout: credit 100 + 20 = 120, debit 30, so the
        // series reads "120 30 0". The receivable f0001 gets 100.
        NewStatement("b0001");
        AddItem("TR", 100, "f0001");
        AddItem("NA", 30);
        // This item counts in the statement's sums but writes no journal row while its posting way
        // is "P". That is why three items go with two journal rows in the checks.
        AddItem("TR", 20, {}, "P");
    }
};

TEST_F(BankStatement, ANewDesignationOrDateMovesTheItemsAndJournalRowsAtSaveAndNothingAtCancel)
{
    Open();
    ThreeItems();
    ASSERT_EQ(JournalKeys(), "b/0001/b0001/2026-03-10, b/0001/b0001/2026-03-10");
    struct Case {
        const char* what;
        const char* doklad; // nullptr: unchanged
        QDate datum;        // invalid: unchanged
        const char* key;    // the items' series and number after the save
        const char* journal;
        const char* seriesB;
        const char* seriesC;
    };
    // The cases build on each other, each starting from what the one before saved: b0001 becomes
    // c0007, c0007 only changes its date, then c0007 becomes b0003. The totals 120 and 30 leave
    // one series for the other as a whole, so the series left behind must return to zero.
    const Case cases[] = {
        {"another series and number", "c0007", {}, "c/0007", "c/0007/c0007/2026-03-10, c/0007/c0007/2026-03-10",
         "0 0 0", "120 30 0"},
        {"another date", nullptr, QDate(2026, 4, 2), "c/0007", "c/0007/c0007/2026-04-02, c/0007/c0007/2026-04-02",
         "0 0 0", "120 30 0"},
        {"both at once, back to the first series", "b0003", QDate(2026, 5, 5), "b/0003",
         "b/0003/b0003/2026-05-05, b/0003/b0003/2026-05-05", "120 30 0", "0 0 0"},
    };
    for (const Case& c : cases) {
        // Runs twice in each case, first to be cancelled and then to be saved. The question's
        // answer is queued inside because both runs assign the designation and are asked again.
        auto change = [&] {
            Banka().Edit();
            if (c.doklad) {
                boxes.Expect(ui::IDYES, kChangedDoklad);
                Banka().FieldByName("Doklad").SetAsString(c.doklad);
            }
            if (c.datum.isValid())
                Banka().FieldByName("Datum").SetValue(c.datum);
            // Until the save the items stay shown and stored where they were.
            EXPECT_EQ(Items().RecordCount(), 3) << c.what;
        };
        const QString before = BookSnapshot();
        change();
        Banka().Cancel();
        EXPECT_EQ(BookSnapshot(), before) << c.what << ": a cancel moves nothing";

        change();
        Banka().Post();
        const QStringList key = QString(c.key).split('/');
        // Three items under the new key together with three in the whole table show that the rows
        // were moved, not copied, and that none was left under the old key.
        EXPECT_EQ(ItemsUnder(key[0], key[1]), 3) << c.what;
        EXPECT_EQ(Value("SELECT count(*) FROM %1.LBankap").toInt(), 3) << c.what;
        EXPECT_EQ(JournalKeys(), c.journal) << c.what;
        EXPECT_EQ(Series("b"), c.seriesB) << c.what;
        EXPECT_EQ(Series("c"), c.seriesC) << c.what;
        // The paid amount depends on the item's amount and rate, which neither a new designation
        // nor a new date touches. A move that added the payment under the new key without taking
        // the old one away would show 200 here.
        EXPECT_EQ(Paid("f0001"), "100 100") << c.what;
        EXPECT_EQ(Totals(), Rebuilt()) << c.what;
        EXPECT_EQ(Items().RecordCount(), 3) << c.what << ": the saved statement shows its items";
        EXPECT_TRUE(boxes.Verify()) << c.what << boxes.Report().toStdString();
    }
    // An item still being typed is saved or cancelled before the statement
    // takes a new designation.
    {
        ASSERT_TRUE(Items().Locate("Castka", 30));
        // Starting the item's edit also puts the browsing statement in edit, which is why Doklad
        // can be assigned below with no Banka().Edit() before it.
        Items().Edit();
        Items().FieldByName("Castka").SetAsFloat(31);
        const QString before = BookSnapshot();
        boxes.Expect(ui::IDOK, kItemBeingTyped);
        EXPECT_THROW(Banka().FieldByName("Doklad").SetAsString("c0008"), db::EAbort);
        EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0003");
        EXPECT_EQ(BookSnapshot(), before);
        EXPECT_EQ(Items().State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(Items().FieldByName("Castka").AsFloat(), 31);
        // The statement is cancelled before its item, because cancelling an item can save a
        // statement still in edit. The order matters more in the second half of this block, where
        // an accepted new designation is waiting.
        Banka().Cancel();
        Items().Cancel();
        // The same when the item is opened after the new designation.
        Banka().Edit();
        boxes.Expect(ui::IDYES, kChangedDoklad);
        Banka().FieldByName("Doklad").SetAsString("c0008");
        Items().Edit();
        // Outcome returns the exception's own text here. An EAbort would have given "abort", so
        // this also checks that the refusal at Post is a different exception from the one thrown
        // by the assignment above.
        EXPECT_EQ(Outcome([this] { Banka().Post(); }), kItemBeingTyped);
        EXPECT_EQ(BookSnapshot(), before);
        EXPECT_EQ(Items().RecordCount(), 3);
        Banka().Cancel();
        Items().Cancel();
        EXPECT_EQ(ItemsUnder("b", "0003"), 3);
    }
    // A declined new designation goes back to the stored one.
    Banka().Edit();
    boxes.Expect(ui::IDNO, kChangedDoklad);
    Banka().FieldByName("Doklad").SetAsString("c0009");
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0003");
    // After the refusal the field equals the stored designation again, so this save has nothing to
    // move and the items stay under b/0003.
    Banka().Post();
    EXPECT_EQ(ItemsUnder("b", "0003"), 3);
}

// A statement in edit can be written by its item's save before the user posts it. The date goes in
// with that save, but the designation has to wait, since the items are moved to a new key only in
// the statement's own Post.
TEST_F(BankStatement, AnItemSavedWhileTheStatementWaitsWithANewDesignationKeepsItForTheStatementsSave)
{
    Open();
    ThreeItems();
    Banka().Edit();
    boxes.Expect(ui::IDYES, kChangedDoklad);
    Banka().FieldByName("Doklad").SetAsString("c0007");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 4, 2));
    // An item whose own row fails leaves the statement as typed, its new
    // designation still waiting.
    const QString before = BookSnapshot();
    FillItem("NA", 5);
    // The fault hits the item row's own insert. The expected outcome is "error" because the last
    // argument is false; true would make the write fail as locked.
    Fault("INSERT", Items(), false);
    EXPECT_EQ(Outcome([this] { Items().Post(); }), "error");
    // The fault has to go before the second Items().Post(), which retries the same item, still
    // open with its typed values.
    DropFaults();
    EXPECT_EQ(BookSnapshot(), before);
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "c0007");
    EXPECT_EQ(Banka().FieldByName("Datum").AsDate(), QDate(2026, 4, 2));
    // Saved again, the item saves the statement with its date, under its
    // stored designation.
    Items().Post();
    EXPECT_EQ(ItemsUnder("b", "0001"), 4);
    // All three posted items carry the new date although the statement still has its old key: the
    // item's save wrote the date and took the existing journal rows along. The fourth item is the
    // "P" one and has no row.
    EXPECT_EQ(JournalKeys(), "b/0001/b0001/2026-04-02, b/0001/b0001/2026-04-02, b/0001/b0001/2026-04-02");
    // Debit is 30 from the earlier expense plus the 5 just saved, still counted in series b
    // because the move to c has not happened.
    EXPECT_EQ(Series("b"), "120 35 0");
    // The item's save leaves the statement in edit and not in browse, as the typed c0007 would
    // otherwise be lost. Only the Post below turns it into the stored key.
    ASSERT_EQ(Banka().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "c0007");
    Banka().Post();
    EXPECT_EQ(ItemsUnder("c", "0007"), 4);
    EXPECT_EQ(JournalKeys(), "c/0007/c0007/2026-04-02, c/0007/c0007/2026-04-02, c/0007/c0007/2026-04-02");
    EXPECT_EQ(Series("b"), "0 0 0");
    EXPECT_EQ(Series("c"), "120 35 0");
}

TEST_F(BankStatement, ADuplicateNewDesignationOffersTheNextNumberAfterTheOneTried)
{
    Open();
    ThreeItems();
    NewStatement("c0007");
    // NewStatement left the empty c0007 as the current record, so the statement with the items has
    // to be found again before it is edited.
    ASSERT_TRUE(Banka().Locate("Doklad", "b0001"));
    const QString before = BookSnapshot();
    Banka().Edit();
    boxes.Expect(ui::IDYES, kChangedDoklad);
    Banka().FieldByName("Doklad").SetAsString("c0007");
    // Three boxes come in this order: the change to c0007 is confirmed, the Post finds that number
    // taken and offers another, and putting c0008 into the field asks about the change once more,
    // since it too differs from the stored b0001.
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    boxes.Expect(ui::IDYES, kChangedDoklad);
    // Accepting the offered number does not finish the save. This Post fails with nothing written
    // and the statement stays in edit under c0008; it takes the second Post to store it.
    EXPECT_FALSE(TryPost(Banka()));
    EXPECT_EQ(BookSnapshot(), before);
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "c0008");
    EXPECT_EQ(Items().RecordCount(), 3);
    Banka().Post();
    EXPECT_EQ(ItemsUnder("c", "0008"), 3);
    EXPECT_EQ(Series("c"), "120 30 0");
    EXPECT_EQ(Series("b"), "0 0 0");
}

TEST_F(BankStatement, ANewRateMovesTheOwnCurrencyPaidAmountByTheItemsAmountTimesTheRateDifference)
{
    Open("J", true);
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, VarSym, Text, Druh, SmerPlatby, Mena, Celkem,"
          " Uhrazeno, UhrazVlastni, Datum, DatumSpl, ZpusobUctovani) VALUES ('f', '0003', 'f0003', '333',"
          " 'Závazek EUR', 'NA', 'V', 'EUR', 500, 0, 0, '2026-02-01', '2026-02-15', 'A')");
    // The payable was inserted through the other connection, so the module's table is refreshed to
    // see it before an item pays it.
    dmL->taPZ().Refresh();
    Banka().Insert();
    Banka().FieldByName("Doklad").SetAsString("be0001");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    Banka().FieldByName("Kurz").SetAsFloat(25);
    Banka().FieldByName("KurzMn").SetAsInteger(1);
    Banka().Post();
    AddItem("NA", 40, "f0003");
    ASSERT_EQ(Paid("f0003"), "40 1000");
    struct Case {
        const char* what;
        double kurz;
        bool save;
        bool itemMeanwhile; // an item saved while the new rate is typed
        const char* paid;
        double vlastni;      // the first item's own-currency amount
        const char* journal; // the items' journal rows: their own-currency amounts
    };
    // The item of 40 is worth 40 × 25 = 1000. The cancelled 26 leaves that alone, the saved 26
    // adds 40 × 1 to give 1040. At 27 the first item becomes 1080 and the new item of 10 adds 270,
    // so 50 is paid in EUR and 1350 in the own currency.
    const Case cases[] = {
        {"a new rate cancelled", 26, false, false, "40 1000", 1000, "1000"},
        {"a new rate saved", 26, true, false, "40 1040", 1040, "1040"},
        {"an item saves the statement with its new rate", 27, true, true, "50 1350", 1080, "1080 270"},
    };
    auto journal = [this] {
        return Query(QStringLiteral("SELECT Celkem FROM %1 WHERE Agenda = 'B' ORDER BY Klic")
                         .arg(ledger::StoredTableName(dmC->taDenik())))
            .replace('\n', ' ');
    };
    for (const Case& c : cases) {
        Banka().Edit();
        Banka().FieldByName("Kurz").SetAsFloat(c.kurz);
        if (c.itemMeanwhile)
            AddItem("NA", 10, "f0003");
        // An item saved meanwhile has already written the statement with its new rate, so Post is
        // called only if the statement is still in edit.
        if (c.save && Banka().State() == db::TDataSetState::dsEdit)
            Banka().Post();
        else if (!c.save)
            Banka().Cancel();
        EXPECT_EQ(Paid("f0003"), c.paid) << c.what;
        EXPECT_EQ(RebuiltPaid("f0003"), c.paid) << c.what;
        // The lowest _rid is the item of 40 added before the loop, so the later item of 10 does
        // not disturb this check.
        EXPECT_EQ(Value("SELECT CastkaVlastni FROM %1.LBankap ORDER BY _rid LIMIT 1").toDouble(), c.vlastni)
            << c.what;
        EXPECT_EQ(journal(), c.journal) << c.what;
    }
}

TEST_F(BankStatement, ADeleteTakesItsItemsWithItAndTheSeriesLosesItsTotalsOnce)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 100, "f0001");
    AddItem("NA", 30);
    AddItem("PS", 50);
    NewStatement("b0002");
    AddItem("TR", 10);
    // The opening-balance item makes the whole of b0001 count in PS as 100 + 50 - 30 = 120, while
    // b0002 adds its 10 to Prijem. The two statements thus sit in different totals, and deleting
    // b0001 must clear only the last figure.
    ASSERT_EQ(Series("b"), "10 0 120");
    ASSERT_TRUE(Banka().Locate("Doklad", "b0001"));

    // Another station edits one of the items: nothing goes, and the box
    // comes with nothing open.
    {
        // Two lock providers with different user names stand for two stations. The session holds a
        // pointer to the first, so it is set back to nullptr before this block ends and the
        // provider is destroyed.
        db::locks::TFileLockProvider mine(QStringLiteral("ja")), theirs(QStringLiteral("oni"));
        session->SetLockProvider(&mine);
        ASSERT_TRUE(Items().Locate("Castka", 30));
        QString error;
        ASSERT_TRUE(theirs.LockRecord(Items(), Items().CurrentRid(), error)) << error.toStdString();
        Items().First();
        const QString before = BookSnapshot();
        boxes.Expect(ui::IDOK, "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky");
        EXPECT_THROW(Banka().Delete(), db::EAbort);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(BookSnapshot(), before);
        EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0001");
        theirs.UnlockRecord(Items(), Items().CurrentRid());
        session->SetLockProvider(nullptr);
    }

    Banka().Delete();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka").toInt(), 1);
    EXPECT_EQ(ItemsUnder("b", "0001"), 0);
    EXPECT_EQ(ItemsUnder("b", "0002"), 1);
    // PS falls from 120 to 0. If the total were taken off both with the items and again with the
    // statement, it would end at -120.
    EXPECT_EQ(Series("b"), "10 0 0");
    EXPECT_EQ(Paid("f0001"), "0 0");
    EXPECT_EQ(JournalKeys(), "b/0002/b0002/2026-03-10");
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(BankStatement, ANewItemWhoseKeyAnotherStationTookSavesUnderTheNextFreeKey)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 100, "f0001");
    const qint64 taken = Items().FieldByName("Klic").AsInteger();
    // This station's counter lags behind the key another station used.
    auto& klice = sys->taKlice();
    ASSERT_TRUE(klice.Locate("Nazev", "LBankap.DB"));
    klice.Edit();
    // Setting the counter back makes it offer a key that is already stored. With 7 as the taken
    // key, the new item first meets 7, is saved under 8, and the counter then gives 9.
    klice.FieldByName("DalsiHodnota").SetAsInteger(taken);
    klice.Post();

    AddItem("TR", 50, "f0001");
    EXPECT_EQ(Items().FieldByName("Klic").AsInteger(), taken + 1);
    EXPECT_EQ(sys->NextKey("LBankap.DB"), taken + 2);
    EXPECT_EQ(Sums("b0001"), "2 150 0 0");
    EXPECT_EQ(Series("b"), "150 0 0");
    EXPECT_EQ(Paid("f0001"), "150 150");
    // Each row of BankJournal holds two colons, so four of them mean two rows, one for each item
    // and none left from the attempt under the taken key.
    EXPECT_EQ(BankJournal().count(':'), 4) << BankJournal().toStdString();
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(BankStatement, ANewStatementOfATakenNumberIsSavedUnderTheOfferedOneBeforeItsFirstItem)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 10);
    Banka().Insert();
    Banka().FieldByName("Doklad").SetAsString("b0001");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 11));
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    // Starting an item saves the new statement first. That save meets the taken number, so the
    // item is not started, and the statement stays in insert holding the offered b0002. The next
    // AddItem saves it under that number and goes on.
    EXPECT_THROW(Items().Insert(), db::EAbort);
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0002");
    AddItem("TR", 40);
    EXPECT_EQ(ItemsUnder("b", "0001"), 1);
    EXPECT_EQ(ItemsUnder("b", "0002"), 1);
    EXPECT_EQ(Sums("b0001"), "1 10 0 0");
    EXPECT_EQ(Sums("b0002"), "1 40 0 0");
    EXPECT_EQ(Series("b"), "50 0 0");
}

TEST_F(BankStatement, AReceivableCreatedUnderADesignationBankItemsPayGetsTheirPaidAmounts)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 70, "z0001");
    AddItem("TR", 5, "z0001");
    // No z0001 exists yet, so there is no row to read and the result is empty rather than "0 0".
    // The items keep the designation they pay, which is how the receivable can pick up 70 + 5 when
    // it is created.
    ASSERT_EQ(Paid("z0001"), "");
    AddPZ("z0001", "TR", 300);
    EXPECT_EQ(Paid("z0001"), "75 75");
    EXPECT_EQ(RebuiltPaid("z0001"), "75 75");
    // Deleted and created again, it gets them again.
    ASSERT_TRUE(GoPZ("z0001"));
    // Deleting the receivable leaves the two bank items and their reference to z0001 in place, so
    // creating it again adds up the same 75.
    PZ().Delete();
    AddPZ("z0001", "TR", 300);
    EXPECT_EQ(Paid("z0001"), "75 75");
}

} // namespace

namespace {

TEST_F(BankStatement, AFailureAtAnyWriteOfTheStatementsOwnSaveLeavesTheBooksAndTheTypedStatement)
{
    Open("J", true);
    ThreeItems();
    // Kept in named variables because the cases store bare pointers from constData(); a temporary
    // would be gone before the loop reads them. Only the start of each text is used for the match.
    const QByteArray question = shell::KumulaceQuestionText().left(30).toUtf8();
    const QByteArray posting = ledger::PostingErrorText().left(30).toUtf8();
    struct Case {
        const char* step;
        const char* event;
        const char* table; // "LBankap", "LBanka", "Ldoklady", "Lpz", "Cdenik"
        bool locked;
        int answer;
        const char* box;
        const char* thrown;
    };
    // An answer of 0 means that no box is expected. Refused journal rows and series totals bring a
    // box and end in "abort", while refusals on the items, the own-currency paid amount and the
    // statement itself come out as a plain "error".
    const Case cases[] = {
        {"journal row refused", "UPDATE", "Cdenik", false, ui::IDOK, posting.constData(), "abort"},
        {"journal row locked", "UPDATE", "Cdenik", true, 0, "", "locked"},
        {"items' new key refused", "UPDATE OF DoklRada", "LBankap", false, 0, "", "error"},
        {"own-currency amount refused", "UPDATE OF CastkaVlastni", "LBankap", false, 0, "", "error"},
        {"paid amount refused", "UPDATE OF UhrazVlastni", "Lpz", false, 0, "", "error"},
        {"series total refused", "UPDATE OF Prijem", "Ldoklady", false, ui::IDNO, question.constData(), "abort"},
        {"statement's write refused", "UPDATE", "LBanka", false, 0, "", "error"},
        {"statement's write locked", "UPDATE", "LBanka", true, 0, "", "locked"},
    };
    // A new designation, date and rate at once.
    auto change = [this] {
        Banka().Edit();
        boxes.Expect(ui::IDYES, kChangedDoklad);
        Banka().FieldByName("Doklad").SetAsString("c0007");
        Banka().FieldByName("Datum").SetValue(QDate(2026, 4, 2));
        Banka().FieldByName("Kurz").SetAsFloat(2);
        Banka().FieldByName("Poznamka").SetAsString("rozepsáno");
    };
    for (const Case& c : cases) {
        const QString before = BookSnapshot();
        change();
        Fault(c.event, TableOf(QLatin1String(c.table)), c.locked);
        if (c.answer)
            boxes.Expect(c.answer, QString::fromUtf8(c.box));
        const QString outcome = Outcome([this] { Banka().Post(); });
        EXPECT_EQ(outcome, c.thrown) << c.step << " " << outcome.toStdString();
        DropFaults();
        EXPECT_EQ(BookSnapshot(), before) << c.step;
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsEdit) << c.step;
        EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "c0007") << c.step;
        EXPECT_EQ(Banka().FieldByName("Poznamka").AsString(), "rozepsáno") << c.step;
        EXPECT_EQ(Items().RecordCount(), 3) << c.step << ": the items stay shown";
        EXPECT_TRUE(boxes.Verify()) << c.step << boxes.Report().toStdString();
        // The failed save leaves the typed values in edit. Cancelling returns the statement to
        // b0001, so the next case starts from the same books and its new designation is asked
        // about again.
        Banka().Cancel();
    }
    // Without a fault it goes through whole.
    change();
    Banka().Post();
    EXPECT_EQ(ItemsUnder("c", "0007"), 3);
    EXPECT_EQ(JournalKeys(), "c/0007/c0007/2026-04-02, c/0007/c0007/2026-04-02");
    // The amount paid in the statement's currency stays 100, and the new rate of 2 doubles only
    // the own-currency part to 200.
    EXPECT_EQ(Paid("f0001"), "100 200");
    EXPECT_EQ(RebuiltPaid("f0001"), "100 200");
    EXPECT_EQ(Series("c"), "120 30 0");
}

TEST_F(BankStatement, TheOverwriteQuestionFillsANewItemFromThePaidDocumentReadFresh)
{
    Open();
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, VarSym, Text, Druh, SmerPlatby, Mena, Celkem,"
          " Uhrazeno, UhrazVlastni, Datum, DatumSpl, ZpusobUctovani, Firma) VALUES ('f', '0003', 'f0003', '333',"
          " 'Závazek EUR', 'NA', 'V', 'EUR', 500, 0, 0, '2026-02-01', '2026-02-15', 'A', '')");
    NewStatement("b0001");
    // Another station has paid part of f0001 meanwhile.
    Other("UPDATE %1.Lpz SET Uhrazeno = 250, UhrazVlastni = 250 WHERE DokladS = 'f0001'");
    struct Case {
        const char* dokladS;
        int answer;
        const char* druh;  // what the item holds then
        const char* text;
        const char* castka;
    };
    // After the other station's payment 750 is left to pay on f0001, and that is the amount
    // offered. The module's receivables are not refreshed after that payment, so a figure taken
    // from rows read earlier would ignore the 250.
    const Case cases[] = {
        {"f0001", ui::IDYES, "TR", "Pohledávka", "750"},
        {"f0002", ui::IDNO, "", "", ""},
        // Another currency than the statement's: no amount and no message.
        {"f0003", ui::IDYES, "NA", "Závazek EUR", ""},
    };
    for (const Case& c : cases) {
        Items().Insert();
        boxes.Expect(c.answer, dmL->DotazPrepsatPZ);
        Items().FieldByName("DokladS").SetAsString(c.dokladS);
        EXPECT_TRUE(boxes.Verify()) << c.dokladS << boxes.Report().toStdString();
        // The paid document's number is split off its designation whatever the answer: "f0002"
        // gives "0002" even after No. The answer decides only about Druh, Text and Castka.
        EXPECT_EQ(Items().FieldByName("DoklSCislo").AsString(), QString(c.dokladS).mid(1)) << c.dokladS;
        EXPECT_EQ(Items().FieldByName("Druh").AsString(), c.druh) << c.dokladS;
        EXPECT_EQ(Items().FieldByName("Text").AsString(), c.text) << c.dokladS;
        EXPECT_EQ(Items().FieldByName("Castka").AsString(), c.castka) << c.dokladS;
        Items().Cancel();
    }
}

TEST_F(BankStatement, ANewAmountIsPricedInTheOwnCurrencyAtTheStatementsRate)
{
    Open("J", true);
    Banka().Insert();
    Banka().FieldByName("Doklad").SetAsString("be0001");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    Banka().FieldByName("Kurz").SetAsFloat(25);
    Banka().FieldByName("KurzMn").SetAsInteger(1);
    Banka().Post();
    FillItem("NA", 12);
    // Read before the Post: the own-currency amount is worked out when Castka is assigned, 12 × 25
    // / 1 = 300, and the save then stores the same figure.
    EXPECT_EQ(Items().FieldByName("CastkaVlastni").AsFloat(), 300);
    Items().Post();
    EXPECT_EQ(Num("SELECT CastkaVlastni FROM %1.LBankap"), 300);
}

TEST_F(BankStatement, AnItemChangesOnlyInsideTheStatementsPeriodAndPutsABrowsingStatementInEdit)
{
    Open();
    NewStatement("b0001");
    AddItem("TR", 10);
    ASSERT_EQ(Banka().State(), db::TDataSetState::dsBrowse);
    // Its start puts the statement in edit; a cancel ends that edit.
    Items().Edit();
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsEdit);
    Items().Cancel();
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse);

    // The statement is dated 10 March and the period starts on 1 April, so the statement lies
    // outside it once the check is switched on.
    dmL->SetObdobi(lib::QDateToDateTime(QDate(2026, 4, 1)), lib::QDateToDateTime(QDate(2026, 12, 31)));
    dmL->SetCheckObdobi(true);
    const QString before = BookSnapshot();
    struct Case {
        const char* text;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Záznam nelze pořídit, protože doklad není ve zpracovávaném období", [this] { Items().Insert(); }},
        {"Záznam nelze změnit, protože doklad není ve zpracovávaném období", [this] { Items().Edit(); }},
        {"Záznam nelze smazat, protože doklad není ve zpracovávaném období", [this] { Items().Delete(); }},
    };
    for (const Case& c : cases) {
        boxes.Expect(ui::IDOK, c.text);
        // The refusal comes at the start of the operation, before either table leaves browse. The
        // statement must not be left in edit by an item change that never began.
        EXPECT_THROW(c.start(), db::EAbort) << c.text;
        EXPECT_TRUE(boxes.Verify()) << c.text << boxes.Report().toStdString();
        EXPECT_EQ(Items().State(), db::TDataSetState::dsBrowse) << c.text;
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse) << c.text;
    }
    EXPECT_EQ(BookSnapshot(), before);
}

// A declined new designation leaves the statement as it was: its rate is not
// taken from the currency list again, so its items are not priced anew.
TEST_F(BankStatement, ADeclinedNewDesignationKeepsTheStatementsRate)
{
    Open("J", true);
    Banka().Insert();
    Banka().FieldByName("Doklad").SetAsString("be0001");
    Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    Banka().FieldByName("Kurz").SetAsFloat(25);
    Banka().Post();
    AddItem("TR", 40, "f0001");
    // 40 × 25 = 1000. The same pair is checked again after the declined change and a Post, where
    // any other rate on the statement would have repriced the item and altered the second figure.
    ASSERT_EQ(Paid("f0001"), "40 1000");
    Banka().Edit();
    boxes.Expect(ui::IDNO, kChangedDoklad);
    Banka().FieldByName("Doklad").SetAsString("be0002");
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "be0001");
    EXPECT_EQ(Banka().FieldByName("Kurz").AsFloat(), 25);
    Banka().Post();
    EXPECT_EQ(ItemsUnder("be", "0001"), 1);
    EXPECT_EQ(Paid("f0001"), "40 1000");
    EXPECT_EQ(RebuiltPaid("f0001"), "40 1000");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace
namespace {

// The series' totals refused in a statement's delete, after its items went:
// the question whether to go on without them is asked after the rollback and
// the delete runs again with its answer, its items found back.
class StatementDeleteWithoutTotals : public BankStatement, public ::testing::WithParamInterface<int> {};

TEST_P(StatementDeleteWithoutTotals, TheAnswerDecidesTheDeleteOfAStatementWithItems)
{
    const int answer = GetParam();
    Open();
    NewStatement("b0001");
    AddItem("TR", 100, "f0001");
    AddItem("NA", 5);
    ASSERT_TRUE(Banka().Locate("Doklad", "b0001"));
    const QString before = BookSnapshot();
    // Every update of the series table fails until DropFaults, so the repeated delete after Yes
    // can succeed only by leaving the totals out.
    Fault("UPDATE", dmL->taDoklRady(), false);
    boxes.Expect(answer, shell::KumulaceQuestionText().left(30));
    // Yes brings a second box, a warning with only OK to answer, so it is queued after the
    // question. No ends in EAbort with the items and the statement back as they were.
    if (answer == ui::IDYES)
        boxes.Expect(ui::IDOK, shell::KumulaceWarningText().left(20));
    if (answer == ui::IDNO) {
        EXPECT_THROW(Banka().Delete(), db::EAbort);
        DropFaults();
        EXPECT_EQ(BookSnapshot(), before);
    } else {
        EXPECT_NO_THROW(Banka().Delete());
        DropFaults();
        EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka").toInt(), 0);
        EXPECT_EQ(ItemsUnder("b", "0001"), 0);
        // Without its totals: the series keeps them, the receivable's paid
        // amount went with its item.
        EXPECT_EQ(Series("b"), "100 5 0");
        EXPECT_EQ(Paid("f0001"), "0 0");
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, StatementDeleteWithoutTotals, ::testing::Values(ui::IDNO, ui::IDYES));

} // namespace

// A statement's and an internal document's currency is the series' and is
// shown on every row a grid pages through: the series' row is read once for
// them all, and read again after any write to the series, this station's or
// another's.
TEST_F(BankStatement, TheSeriesCurrencyOfEveryRowIsReadOnceAndFollowsEachChangeOfTheSeries)
{
    Open();
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
          " VALUES ('i', 'Interní', 'ID', '0001', 'CZK', 0, 0, 0)");
    dmL->taDoklRady().Refresh();
    struct Case {
        const char* what;
        lib::TFTable* table;
        const char* rada;
        std::function<void(const QString&)> add;
    };
    const Case cases[] = {
        {"bank statements", &dmL->taBanka(), "b", [this](const QString& doklad) { NewStatement(doklad); }},
        {"internal documents", &dmL->taIntDokl(), "i",
         [this](const QString& doklad) {
             auto& t = dmL->taIntDokl();
             t.Insert();
             t.FieldByName("Doklad").SetAsString(doklad);
             t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
             t.FieldByName("Druh").SetAsString("NA");
             t.FieldByName("SmerPlatby").SetAsString("V");
             t.FieldByName("Castka").SetAsFloat(10);
             t.Post();
         }},
    };
    int seriesReads = 0;
    // Counts the statements run on this session whose text holds the table name in double quotes.
    // The changes made below are not counted: the other station writes through its own connection,
    // and this station's UPDATE leaves the name unquoted.
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            if (QString::fromUtf8(static_cast<const char*>(sql)).contains(QLatin1String("\"Ldoklady\"")))
                ++*static_cast<int*>(context);
            return 0;
        },
        &seriesReads);
    for (const Case& c : cases) {
        lib::TFTable& t = *c.table;
        for (const char* cislo : {"0001", "0002", "0003"})
            c.add(QLatin1String(c.rada) + QLatin1String(cislo));
        // Every row's currency, walked through twice.
        auto shown = [&t] {
            QStringList all;
            for (int pass = 0; pass < 2; ++pass)
                for (t.First(); !t.Eof(); t.Next())
                    all << t.FieldByName("CaMena").AsString();
            return all.join(QLatin1Char(' '));
        };
        const QString rada = QLatin1String(c.rada);
        ASSERT_EQ(t.RecordCount(), 3) << c.what;
        // A first walk lets the currency be read and kept. The counter is then reset, so the next
        // six values, three rows passed twice, must come without any read of the series.
        shown();
        seriesReads = 0;
        EXPECT_EQ(shown(), "CZK CZK CZK CZK CZK CZK") << c.what;
        EXPECT_EQ(seriesReads, 0) << c.what;
        // Another station's change of the series' currency.
        Other("UPDATE %1.Ldoklady SET Mena = 'EUR' WHERE Rada = ?", {rada});
        EXPECT_EQ(shown(), "EUR EUR EUR EUR EUR EUR") << c.what;
        // One read after the change is allowed for all six values; a read for each row would give
        // more.
        EXPECT_LE(seriesReads, 1) << c.what;
        // This station's own.
        db::TDatabase& own = *dmL->taDoklRady().Database();
        // Written as plain SQL through the series' database and not through the table object, so
        // no edit or post on the series' dataset announces the change.
        own.ExecSQL(QStringLiteral("UPDATE \"%1\".Ldoklady SET Mena = 'USD' WHERE Rada = ?").arg(own.SchemaName()), {rada});
        EXPECT_EQ(shown(), "USD USD USD USD USD USD") << c.what;
    }
    // The trace callback writes into the local counter, while the session lives on into the
    // teardown and runs more statements there, so the trace is taken off before the counter goes
    // out of scope.
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}
