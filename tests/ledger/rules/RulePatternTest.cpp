// The rule pattern, once, on the fixture's code list and documents: the checks
// and their dialogs, validation, stored messages, the delete question and the
// key guard, code lists saved first, and one save as one transaction with its
// running totals.
#include "ledger/rules/PatternFixture.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/StoreEvents.h"
#include "shell/common/Kumulace.h"

#include <cstring>

using namespace orbela;
using namespace orbela::test;

namespace {

// Drives the rules of a document table and its code list through the fixture's pattern: fill a
// record, then validate, post, cancel or delete it. Answers to message boxes and the discrepancy
// dialog are scripted in advance, so an Expect call has to come before the step that opens the
// box. Afterwards the tests compare the cursor's state, the stored messages read by Stored and the
// running totals read by Obrat and ObratD. Steps through Other and OtherDb play a second station
// on the same data, which shows what is really committed and what a stale cursor would spoil.
class RulePattern : public PatternFixture {
protected:
    void SetUp() override
    {
        PatternFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this test
        // the insert below would run on a fixture that is half built.
        if (HasFatalFailure())
            return;
        // Gives the date field the label "Datum dokladu", which the first test expects to read in
        // the message about a missing value.
        session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel) VALUES(?, ?, '', ?)")
                             .arg(ledger::StoredTableName(dmG->Table("taFields"))),
                         {"TDokl.DB", "Datum", "Datum dokladu"});
    }
    // Compares the stored bytes instead of using ==, so a total that is off by one last bit fails.
    // By the same measure 0.0 and -0.0 differ.
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    // Counts over the boxes shown since the test began, not since the last call, so expected
    // numbers grow through a test and across the rounds of a loop.
    int BoxesWith(const QString& text) const
    {
        int n = 0;
        for (const auto& b : boxes.Shown())
            n += b.text.contains(text) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(RulePattern, ChecksRunForOneFieldOrForTheWholeRecord)
{
    FillDokl("1", "A", 10, QDate(2024, 5, 1), "");
    auto& t = pattern->Dokl();
    // Set through Quiet because a plain SetAsFloat of a negative amount is refused at validation,
    // as the next test shows, and the record would not hold the error to be found.
    Quiet(t.FieldByName("Castka"), -5.0);
    struct Case { const char* field; QStringList errors, warnings, tips; };
    const Case cases[] = {
        {nullptr, {"Částka nesmí být záporná."}, {}, {"Doplňte text dokladu."}},
        {"Castka", {"Částka nesmí být záporná."}, {}, {}},
        {"Text", {}, {}, {"Doplňte text dokladu."}},
        {"Datum", {}, {}, {}},   // required only when the whole record is checked
    };
    for (const Case& c : cases) {
        db::TField* field = c.field ? &t.FieldByName(c.field) : nullptr;
        // A leftover line goes in before each call. The exact comparisons below then also prove
        // that CalcMsgs empties the list before it collects new findings.
        data::MsgErrors.Add("stará zpráva");
        EXPECT_EQ(dokl->CalcMsgs(field), !(c.errors.isEmpty() && c.tips.isEmpty())) << (c.field ? c.field : "-");
        EXPECT_EQ(data::MsgErrors.Texts(), c.errors) << (c.field ? c.field : "-");
        EXPECT_EQ(data::MsgWarns.Texts(), c.warnings) << (c.field ? c.field : "-");
        EXPECT_EQ(data::MsgTips.Texts(), c.tips) << (c.field ? c.field : "-");
    }
    // The lines' objects: the field a finding concerns, none for the record.
    t.FieldByName("Datum").Clear();
    // Replaces the -5 from above, so the cleared date is the one error left. The change is
    // accepted because 5000 brings a warning, and a warning does not refuse a value.
    t.FieldByName("Castka").SetAsFloat(5000);
    dokl->CalcMsgs(nullptr);
    ASSERT_EQ(data::MsgErrors.Count(), 1);
    EXPECT_EQ(data::MsgErrors.At(0).text,
              "Nezadaná hodnota údaje Datum dokladu. Údaj musí obsahovat nějakou hodnotu, zadejte ji.");
    EXPECT_EQ(data::MsgErrors.At(0).field, &t.FieldByName("Datum"));
    ASSERT_EQ(data::MsgWarns.Count(), 1);
    EXPECT_EQ(data::MsgWarns.At(0).field, &t.FieldByName("Castka"));

    // The busy cursor and the message table's controls come back, also when a
    // check fails.
    const int switches = boxes.BusySwitches();
    failingCheck = true;
    EXPECT_THROW(kody->CalcMsgs(nullptr), db::EDatabaseError);
    failingCheck = false;
    // The higher count proves that the cursor did turn busy. Busy() being false would also hold if
    // it had not been switched at all.
    EXPECT_GT(boxes.BusySwitches(), switches);
    EXPECT_FALSE(boxes.Busy());
    EXPECT_FALSE(sys->taMsg().ControlsDisabled());
    t.Cancel();
}

TEST_F(RulePattern, AValidatedFieldIsCheckedAtOnce)
{
    AddKod("A");
    AddDokl("1", "A", 10);
    auto& t = pattern->Dokl();
    t.Edit();
    auto& castka = t.FieldByName("Castka");
    // An empty text checks nothing.
    const int before = checksRun;
    castka.SetText("");
    EXPECT_EQ(checksRun, before);
    // An error: shown, the change refused, nothing stored.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(castka.SetAsFloat(-3), db::EAbort);
    // The refused -3 gives way to the value the field had just before it, the empty one set above,
    // and not to the 10 that was posted.
    EXPECT_TRUE(castka.IsNull());
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Doklady");
    EXPECT_EQ(dialogs.Lists().back().errors, QStringList{"Částka nesmí být záporná."});
    EXPECT_TRUE(dialogs.Lists().back().warnings.isEmpty());
    EXPECT_TRUE(Stored("TfmTDokl").isEmpty());
    // A warning: stored at once for the field, replaced by the next change.
    castka.SetAsFloat(5000);
    // A stored line reads kind, code, text and field, joined by colons. Kind 1 is a warning and 2
    // a tip; the code stays empty unless the message carries one, as S001 does in the last test.
    EXPECT_EQ(Stored("TfmTDokl"), QStringList{"1::Částka je neobvykle vysoká.:Castka"});
    castka.SetAsFloat(50);
    EXPECT_TRUE(Stored("TfmTDokl").isEmpty());
    t.Cancel();
}

TEST_F(RulePattern, TheDiscrepancyDialogDecidesTheSave)
{
    AddKod("A");
    struct Case { double castka; int result; int index; bool warning; bool dialog; bool saved; };
    // The amounts choose the finding: 50 gives none, 5000 a warning, -5 an error. Only the first
    // two rows are saved, so the total at the end is 50 + 5000 = 5050, and the three refused
    // documents leave no trace in it.
    const Case cases[] = {
        {50, 0, -1, false, false, true},                   // nothing found: no dialog
        {5000, ui::IDIGNORE, -1, false, true, true},       // a warning ignored
        {5000, ui::IDOK, 0, true, true, false},            // a warning to fix
        {-5, ui::IDOK, 0, false, true, false},             // an error to fix
        {-5, ui::IDCANCEL, -1, false, true, false},        // an error, the dialog closed
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString cislo = QString::number(++n);
        FillDokl(cislo, "A", 10);
        Quiet(pattern->Dokl().FieldByName("Castka"), c.castka);
        if (c.dialog)
            dialogs.ExpectCheck(c.result, c.index, c.warning);
        // The list of dialogs grows over the whole loop, so each case is judged by the difference
        // from this count.
        const size_t shown = dialogs.Lists().size();
        try {
            pattern->Dokl().Post();
        } catch (const db::EAbort&) {
        }
        EXPECT_EQ(dialogs.Lists().size() - shown, c.dialog ? 1u : 0u) << n;
        // A post that went through leaves the table in dsBrowse, while a refused one leaves the
        // record pending. The state therefore tells the outcome, whether or not an EAbort was
        // caught.
        EXPECT_EQ(pattern->Dokl().State() == db::TDataSetState::dsBrowse, c.saved) << n;
        if (pattern->Dokl().State() != db::TDataSetState::dsBrowse)
            pattern->Dokl().Cancel();
    }
    // Only the saved ones counted.
    EXPECT_EQ(ObratD("A"), 5050);
}

TEST_F(RulePattern, ASaveInsideACumulationShowsNoDialog)
{
    AddKod("A");
    FillDokl("1", "A", 10);
    // A write of the cumulation that saves a code with an error.
    shell::Kumuluj("Kod", {pattern->Dokl().FieldByName("Kod").Index()}, pattern->Dokl().FieldByName("Castka"),
                   pattern->Kody().FieldByName("Obrat"), QVariant(), false, true,
                   [this](lib::TFTable&, const QVariant&, db::TField&, double) {
                       auto& k = pattern->Kody();
                       k.Insert();
                       k.FieldByName("Kod").SetAsString("B");
                       Quiet(k.FieldByName("Nazev"), "!chybný");
                       k.Post();
                       return true;
                   });
    // The same faulty name opens the dialog when a code is saved on its own, as in the test of
    // code lists saved before a document. Here the save runs inside Kumuluj, so no dialog is
    // scripted and none may appear.
    EXPECT_TRUE(dialogs.Lists().empty());
    EXPECT_TRUE(pattern->Kody().Locate("Kod", "B"));
    // The document only lent its key and amount to the cumulation and was not posted, so it is
    // dropped here.
    pattern->Dokl().Cancel();
}

TEST_F(RulePattern, MessagesAreStoredAfterASaveAndACancel)
{
    AddKod("A");
    FillDokl("1", "A", 5000, QDate(2024, 5, 1), "");
    dialogs.ExpectCheck(ui::IDIGNORE);
    pattern->Dokl().Post();
    const QStringList saved{"1::Částka je neobvykle vysoká.:Castka", "2::Doplňte text dokladu.:Text"};
    EXPECT_EQ(Stored("TfmTDokl"), saved);
    // Cancelling an edit stores the restored record's messages again.
    session->ExecSQL(QStringLiteral("DELETE FROM %1").arg(ledger::StoredTableName(sys->taMsg())));
    // The message table has just been emptied, so lines found after the cancel must have been
    // written again and cannot be left over from the first save.
    pattern->Dokl().Edit();
    pattern->Dokl().FieldByName("Text").SetAsString("Nájem");
    pattern->Dokl().Cancel();
    EXPECT_EQ(Stored("TfmTDokl"), saved);
    // A new record abandoned: what its validation stored goes.
    FillDokl("2", "A", 10);
    pattern->Dokl().FieldByName("Castka").SetAsFloat(7000);
    // Stored returns the lines of all documents together: the warning and the tip of document 1,
    // plus the warning that validating 7000 stored for the unsaved document 2.
    EXPECT_EQ(Stored("TfmTDokl").size(), 3);
    pattern->Dokl().Cancel();
    EXPECT_EQ(Stored("TfmTDokl"), saved);
    // A deleted record's messages go with it.
    ASSERT_TRUE(GoDokl("1"));
    pattern->Dokl().Delete();
    EXPECT_TRUE(Stored("TfmTDokl").isEmpty());
}

TEST_F(RulePattern, DeletingAUsedCodeAsksWhetherToKeepIt)
{
    dialogs.ExpectCheck(ui::IDIGNORE);
    AddKod("A", "Ab");  // a short name: a stored warning
    EXPECT_EQ(Stored("TfmTKody").size(), 1);
    auto& k = pattern->Kody();
    ASSERT_TRUE(k.Locate("Kod", "A"));
    // The question is whether to keep the record, so Yes aborts the delete and No lets it go on.
    // The key guard in the next test asks the same way round.
    boxes.Expect(ui::IDYES, "Smazání záznamu může způsobit problémy");
    EXPECT_THROW(k.Delete(), db::EAbort);
    EXPECT_TRUE(k.Locate("Kod", "A"));
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Kódy"));
    boxes.Expect(ui::IDNO, "Chcete záznam ponechat?");
    k.Delete();
    // An invalid value means that there is no such row. A row whose total is empty would give a
    // valid but null value, a difference the test of new masters relies on.
    EXPECT_FALSE(Obrat("A").isValid());
    EXPECT_TRUE(Stored("TfmTKody").isEmpty());
}

TEST_F(RulePattern, TheKeyGuardPutsTheKeyBackOrKeepsItWithTheNewKeysTotals)
{
    AddKod("A");
    AddDokl("1", "A", 10);
    auto& k = pattern->Kody();
    ASSERT_TRUE(k.Locate("Kod", "A"));
    k.Edit();
    auto& kod = k.FieldByName("Kod");
    boxes.Expect(ui::IDYES, "Změna klíčového údaje může způsobit problémy");
    // Yes restores the key without an exception, unlike a refused delete, and the record stays in
    // edit with its total of 10.
    kod.SetText("b");
    EXPECT_EQ(kod.AsString(), "A");
    EXPECT_EQ(k.FieldByName("Obrat").AsFloat(), 10);
    boxes.Expect(ui::IDNO, "Chcete ponechat klíčový údaj beze změny?");
    kod.SetText("b");
    // The typed "b" arrives as "B". No document carries that key, so the total shown changes from
    // 10 to 0 while the record is still unsaved.
    EXPECT_EQ(kod.AsString(), "B");
    EXPECT_EQ(k.FieldByName("Obrat").AsFloat(), 0);
    // Setting it back to the key it had asks nothing; away again asks.
    kod.SetAsString("A");
    boxes.Expect(ui::IDNO, "Změna klíčového údaje");
    kod.SetAsString("B");
    // Two questions came from the SetText calls and one from the last change to B. Going back to A
    // in between added none.
    EXPECT_EQ(BoxesWith("Změna klíčového údaje"), 3);
    k.Post();
    // Renaming the code does not take the amount of document 1 along: B is stored with 0, and no
    // row A remains.
    EXPECT_EQ(ObratD("B"), 0);
    EXPECT_FALSE(Obrat("A").isValid());
    // A new record is never questioned.
    k.Insert();
    kod.SetAsString("C");
    kod.SetAsString("D");
    k.Cancel();
    EXPECT_EQ(BoxesWith("Změna klíčového údaje"), 3);
}

TEST_F(RulePattern, CodeListsAreSavedBeforeADocumentIsInsertedOrEdited)
{
    AddKod("A");
    AddDokl("1", "A", 10);
    auto& k = pattern->Kody();
    k.Insert();
    k.FieldByName("Kod").SetAsString("B");
    k.FieldByName("Nazev").SetAsString("Kód B");
    ASSERT_TRUE(GoDokl("1"));
    // Edit on the document first posts the code pending in the other table, so B is stored
    // although nothing here posts it directly.
    pattern->Dokl().Edit();
    EXPECT_EQ(k.State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(Obrat("B").isValid());
    pattern->Dokl().Cancel();

    // A code that cannot be saved refuses the document's insert.
    k.Insert();
    k.FieldByName("Kod").SetAsString("C");
    Quiet(k.FieldByName("Nazev"), "!chybný");
    dialogs.ExpectCheck(ui::IDOK, 0);
    // The refusal of the code's save leaves through the document's Insert. The document table must
    // still be in dsBrowse, and the code stays in dsInsert with its values so that it can be
    // corrected.
    EXPECT_THROW(pattern->Dokl().Insert(), db::EAbort);
    EXPECT_EQ(pattern->Dokl().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(k.State(), db::TDataSetState::dsInsert);
    k.Cancel();
}

TEST_F(RulePattern, TotalsFollowInsertEditKeyChangeAndDelete)
{
    AddKod("A");
    AddKod("B");
    auto& d = pattern->Dokl();
    auto edit = [&](const char* cislo, const std::function<void()>& change) {
        // A failed ASSERT leaves just this lambda; the loop over the steps goes on and reports the
        // totals that come out wrong.
        ASSERT_TRUE(GoDokl(cislo));
        d.Edit();
        change();
        d.Post();
    };
    struct Step { const char* what; std::function<void()> run; double a, b; };
    // Each step starts from what the one before left, so the order matters; a and b are the totals
    // of A and B after it. In "key and amount" document 2 takes its old 5.5 off B and adds its new
    // 1 to A, which gives 12 + 1 = 13 and 0.
    const Step steps[] = {
        {"insert", [&] { AddDokl("1", "A", 10); }, 10, 0},
        {"second insert", [&] { AddDokl("2", "A", 5.5); }, 15.5, 0},
        {"amount", [&] { edit("1", [&] { d.FieldByName("Castka").SetAsFloat(12); }); }, 17.5, 0},
        {"key", [&] { edit("2", [&] { d.FieldByName("Kod").SetAsString("B"); }); }, 12, 5.5},
        {"key and amount",
         [&] {
             edit("2", [&] {
                 d.FieldByName("Kod").SetAsString("A");
                 d.FieldByName("Castka").SetAsFloat(1);
             });
         },
         13, 0},
        {"nothing changed", [&] { edit("2", [] {}); }, 13, 0},
        {"delete", [&] { ASSERT_TRUE(GoDokl("1")); d.Delete(); }, 1, 0},
        {"delete last", [&] { ASSERT_TRUE(GoDokl("2")); d.Delete(); }, 0, 0},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(ObratD("A"), s.a) << s.what;
        EXPECT_EQ(ObratD("B"), s.b) << s.what;
    }
    // The master's cursor reads the new total.
    ASSERT_TRUE(pattern->Kody().Locate("Kod", "A"));
    EXPECT_EQ(pattern->Kody().FieldByName("Obrat").AsFloat(), 0);
    AddDokl("3", "A", 2);
    ASSERT_TRUE(pattern->Kody().Locate("Kod", "A"));
    EXPECT_EQ(pattern->Kody().FieldByName("Obrat").AsFloat(), 2);
}

TEST_F(RulePattern, ADuplicateNumberSavedAgainCountsOnce)
{
    AddKod("A");
    auto& d = pattern->Dokl();
    // The document tables offer the next number on a duplicate key.
    int offered = 0;
    d.OnPostError = [&offered](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
        auto* engine = dynamic_cast<db::EDBEngineError*>(&e);
        // Other database errors leave the action untouched, so only a taken key leads to a new
        // number and a retry.
        if (engine && engine->HasCode(db::kErrKeyViol)) {
            ++offered;
            ds.FieldByName("Cislo").SetAsString("8");
            action = db::TDataAction::daRetry;
        }
    };
    FillDokl("7", "A", 10);
    // Another station takes number 7 first.
    Other("INSERT INTO %1.TDokl(Rada, Cislo, Kod, Castka) VALUES('PD', '7', 'B', 1)");
    d.Post();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(d.FieldByName("Cislo").AsString(), "8");
    // The first attempt failed on the key, so whatever it added to the total must be undone before
    // the retry; otherwise A would hold 20.
    EXPECT_EQ(ObratD("A"), 10);
}

TEST_F(RulePattern, AFailedCumulationInANestedPostAsksAfterTheRollback)
{
    // The No round comes first and must leave nothing stored, so the Yes round again starts with
    // number 1 free and counts from 0.
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer == ui::IDYES ? "Yes" : "No");
        auto& d = pattern->Dokl();
        auto& obal = pattern->Obal();
        d.ConfirmUsrPost = true;
        // The wrapping record saves the document inside its own save.
        obal.BeforePost = [&d](db::TDataSet&) { d.Post(); };
        FillDokl("1", "X", 10);   // no code "X": its required total fails
        obal.Insert();
        obal.FieldByName("Klic").SetAsString("1");
        const size_t before = boxes.Shown().size();
        boxes.Expect(ui::IDYES, "Uložit záznam?");
        // No gives up both records with an EAbort. Yes runs the save again without the totals and
        // then tells so in a third box; No is the default button.
        boxes.Expect(answer, "Nelze provést kumulace", ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONERROR);
        if (answer == ui::IDYES)
            boxes.Expect(ui::IDOK, "Nebyly provedeny kumulace");
        bool aborted = false;
        try {
            obal.Post();
        } catch (const db::EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, answer == ui::IDNO);
        EXPECT_EQ(boxes.Shown().size() - before, answer == ui::IDYES ? 3u : 2u);
        // The count spans both rounds, hence 1 and then 2. The repeated save after Yes must not
        // ask for confirmation a second time.
        EXPECT_EQ(BoxesWith("Uložit záznam?"), answer == ui::IDYES ? 2 : 1);   // once per run of the loop
        EXPECT_EQ(DoklCount(), answer == ui::IDYES ? 1 : 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(obal))),
                  answer == ui::IDYES ? 1 : 0);
        EXPECT_FALSE(session->InTransaction());
        if (aborted) {
            obal.Cancel();
            d.Cancel();
        }
        obal.BeforePost = nullptr;
        d.ConfirmUsrPost = false;
    }
}

TEST_F(RulePattern, ALockedMasterWriteAsksNothingAndLeavesNothingHalfSaved)
{
    AddKod("A");
    FillDokl("1", "A", 10);
    // Takes SQLite's write lock on the other connection, so writes from this station fail until
    // the ROLLBACK below.
    Other("BEGIN IMMEDIATE");
    try {
        pattern->Dokl().Post();
        // ADD_FAILURE records the failure without leaving the test, so the lock is still released
        // below.
        ADD_FAILURE() << "the save went through a locked file";
    } catch (const db::EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(db::kErrLocked));
    }
    Other("ROLLBACK");
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(session->InTransaction());
    // The record is still pending with its values, which is what allows the same Post to be
    // repeated once the lock is gone.
    EXPECT_EQ(pattern->Dokl().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(DoklCount(), 0);
    EXPECT_EQ(ObratD("A"), 0);
    // Saved again, the total counts once.
    pattern->Dokl().Post();
    EXPECT_EQ(ObratD("A"), 10);
}

TEST_F(RulePattern, TwoStationsNeverLoseATotal)
{
    AddKod("A");
    AddDokl("1", "A", 10);
    // The other station changes the document after this cursor read it.
    Other("UPDATE %1.TDokl SET Castka = 50 WHERE Cislo = '1'");
    Other("UPDATE %1.TKody SET Obrat = Obrat + 40 WHERE Kod = 'A'");
    ASSERT_TRUE(GoDokl("1"));
    pattern->Dokl().Edit();
    EXPECT_EQ(pattern->Dokl().FieldByName("Castka").AsFloat(), 50);
    pattern->Dokl().FieldByName("Castka").SetAsFloat(60);
    pattern->Dokl().Post();
    // The stored total was 10 + 40 = 50, and changing the amount from 50 to 60 adds 10. Had the
    // save subtracted the 10 this cursor first read, the total would be 100.
    EXPECT_EQ(ObratD("A"), 60);
    Other("UPDATE %1.TDokl SET Castka = 70 WHERE Cislo = '1'");
    Other("UPDATE %1.TKody SET Obrat = Obrat + 10 WHERE Kod = 'A'");
    ASSERT_TRUE(GoDokl("1"));
    pattern->Dokl().Delete();
    // The total stood at 60 + 10 = 70 and the delete takes off the 70 now stored. Taking off the
    // 60 saved here earlier would leave 10.
    EXPECT_EQ(ObratD("A"), 0);

    // Both stations add into one master; a master held in edit there blocks
    // nothing here and keeps its pending edit.
    auto& o = OtherDb();
    lib::TFTable kody(*o.session);
    kody.SetDatabase(o.db.get());
    kody.SetTableName("TKody.DB");
    kody.ConfirmUsrPost = false;
    kody.Open();
    ASSERT_TRUE(kody.Locate("Kod", "A"));
    kody.Edit();
    kody.FieldByName("Nazev").SetAsString("Přejmenovaný");
    Other("UPDATE %1.TKody SET Obrat = (round(Obrat * 100) + 250) / 100.0 WHERE Kod = 'A'");
    AddDokl("2", "A", 5);
    // The other station raised 0 to 2.5, and this save adds 5 to the stored value instead of
    // writing a total worked out from an older reading.
    EXPECT_EQ(ObratD("A"), 7.5);
    EXPECT_EQ(kody.State(), db::TDataSetState::dsEdit);
    kody.Post();
    kody.Close();
    // The other cursor read the master while its total was 0. Its Post writes the new name but
    // must not put that old total back.
    EXPECT_EQ(ObratD("A"), 7.5);
    EXPECT_EQ(OtherValue("SELECT Nazev FROM %1.TKody WHERE Kod = 'A'").toString(), "Přejmenovaný");
}

TEST_F(RulePattern, ANewOrRenamedMasterGetsTheSumOfTheDetailsThatCarryItsKey)
{
    AddKod("A");
    AddDokl("1", "A", 10);
    AddDokl("2", "A", 2.5);
    AddDokl("3", "A", 100, QDate(2019, 1, 1));
    // The document of 2019 still counts here: 10 + 2.5 + 100. Once the tracked period starts in
    // 2024, a newly built sum leaves it out and gives 12.5.
    EXPECT_EQ(ObratD("A"), 112.5);
    Other("UPDATE %1.LFirma SET SledovaneObdobiOd = '2024-01-01'");
    auto deleteKod = [this](const char* kod) {
        ASSERT_TRUE(pattern->Kody().Locate("Kod", kod));
        boxes.Expect(ui::IDNO, "Smazání záznamu");
        pattern->Kody().Delete();
    };
    // Re-created onto the key the documents carry: their sum, as a rebuild
    // would give it (the old document lies outside the tracked period now).
    deleteKod("A");
    AddKod("A");
    EXPECT_EQ(ObratD("A"), 12.5);
    // Renamed onto it, keeping the new key.
    deleteKod("A");
    AddKod("B");
    ASSERT_TRUE(pattern->Kody().Locate("Kod", "B"));
    pattern->Kody().Edit();
    boxes.Expect(ui::IDNO, "Změna klíčového údaje");
    pattern->Kody().FieldByName("Kod").SetAsString("A");
    pattern->Kody().Post();
    EXPECT_EQ(ObratD("A"), 12.5);
    EXPECT_FALSE(Obrat("B").isValid());
    // A free key starts at 0.
    AddKod("C");
    EXPECT_EQ(Obrat("C").toDouble(), 0);
    EXPECT_FALSE(Obrat("C").isNull());
}

TEST_F(RulePattern, TheNextSaveUsesTheFirmValuesAnotherStationChanged)
{
    AddKod("A");
    AddDokl("1", "A", 10, QDate(2024, 5, 1));
    EXPECT_EQ(ObratD("A"), 10);
    Other("UPDATE %1.LFirma SET SledovaneObdobiOd = '2024-06-01'");
    // The same kind of document now lies outside: a warning, and no turnover.
    FillDokl("2", "A", 5, QDate(2024, 5, 2));
    dialogs.ExpectCheck(ui::IDIGNORE);
    pattern->Dokl().Post();
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().warnings, QStringList{"Doklad leží mimo sledované období."});
    // Document 2, dated before the new start of 1 June, adds nothing. Document 1 now lies outside
    // as well, but its 10 stays, because a save changes the total by its own document only.
    EXPECT_EQ(ObratD("A"), 10);
    Other("UPDATE %1.LFirma SET SledovaneObdobiOd = NULL");
    AddDokl("3", "A", 1, QDate(2024, 5, 3));
    // With the limit removed document 3 adds its 1. The 5 of document 2 is not made up for
    // afterwards.
    EXPECT_EQ(ObratD("A"), 11);
}

TEST_F(RulePattern, AmountsAddInWholeHundredths)
{
    AddKod("A");
    AddDokl("1", "A", 0.10);
    AddDokl("2", "A", 0.20);
    // What a rebuild gives: the contributions summed in whole hundredths.
    qint64 rebuilt = 0;
    ledger::ForEachRow(pattern->Dokl(), {"Kod"}, {"A"},
                       [&](const ledger::TRecordValues& r) { rebuilt += ledger::ToHundredths(r.AsFloat("Castka")); });
    EXPECT_TRUE(SameBits(ObratD("A"), ledger::FromHundredths(rebuilt)));
    EXPECT_TRUE(SameBits(ObratD("A"), 0.3));
    EXPECT_FALSE(SameBits(0.1 + 0.2, 0.3));  // what adding doubles would have stored

    struct Compare { long double a, b; bool same; };
    // Two amounts are the same when they differ by less than half a hundredth: 0.004 against 0
    // still is, 0.005 is not, with either sign.
    for (const Compare c : {Compare{100.10L + 21.02L, 121.12L, true}, Compare{double(100.10 + 21.02), 121.12, true},
                            Compare{0.1 + 0.2, 0.3, true}, Compare{121.12L, 121.13L, false}, Compare{0.004L, 0, true},
                            Compare{0.005L, 0, false}, Compare{-0.005L, 0, false}})
        EXPECT_EQ(ledger::SameAmount(c.a, c.b), c.same) << double(c.a) << " " << double(c.b);
    struct Round { double amount; qint64 hundredths; };
    // Halves round away from zero: 0.125 is 12.5 hundredths and becomes 13, and -0.125 becomes
    // -13. Below the half the rest is dropped, so -12.344 becomes -1234.
    for (const Round r : {Round{0.005, 1}, Round{-0.005, -1}, Round{0.125, 13}, Round{-0.125, -13},
                          Round{0.1 + 0.2, 30}, Round{-12.344, -1234}, Round{121.12, 12112}, Round{0, 0}})
        EXPECT_EQ(ledger::ToHundredths(r.amount), r.hundredths) << r.amount;
}

TEST_F(RulePattern, ABatchAndACumulationRunNoRule)
{
    AddKod("A");
    const int before = checksRun;
    auto& d = pattern->Dokl();
    // The record that follows breaks two rules at once, a negative amount and a code that is not
    // in the list. In batch mode it is saved with no check, question, total or stored message.
    ASSERT_TRUE(d.OpenForBatch(false));
    d.Insert();
    d.FieldByName("Rada").SetAsString("PD");
    d.FieldByName("Cislo").SetAsString("1");
    d.FieldByName("Kod").SetAsString("X");
    d.FieldByName("Castka").SetAsFloat(-5);
    d.Post();
    d.CloseForBatch();
    EXPECT_EQ(checksRun, before);
    EXPECT_EQ(DoklCount(), 1);
    EXPECT_EQ(ObratD("A"), 0);
    EXPECT_TRUE(Stored("TfmTDokl").isEmpty());

    // A cumulation that posts the master runs none of the master's rules, even
    // for a master with an error.
    Other("UPDATE %1.TKody SET Nazev = '!chybný' WHERE Kod = 'A'");
    // The name was changed behind this cursor, so it has to be read again before the cumulation
    // can meet the faulty master.
    pattern->Kody().Refresh();
    FillDokl("2", "A", 4);
    // Counted anew after FillDokl, so that checks set off by filling in the document are not
    // blamed on the cumulation.
    const int beforeKumuluj = checksRun;
    shell::Kumuluj("Kod", {d.FieldByName("Kod").Index()}, d.FieldByName("Castka"),
                   pattern->Kody().FieldByName("Obrat"), QVariant(), false, true, true);
    d.Cancel();
    EXPECT_EQ(checksRun, beforeKumuluj);
    // Kumuluj wrote the 4 to the master itself, so cancelling the document does not take it back.
    EXPECT_EQ(ObratD("A"), 4);
    EXPECT_TRUE(dialogs.Lists().empty());
}

TEST_F(RulePattern, CodedLinesAreSplitAndAFailedStoreKeepsTheOldMessages)
{
    AddKod("A");
    FillDokl("1", "A", 10, QDate(2024, 5, 1), "kód");
    pattern->Dokl().Post();
    EXPECT_EQ(Stored("TfmTDokl"), QStringList{"2:S001:Text je kód.:Text"});
    pattern->Dokl().Edit();
    pattern->Dokl().FieldByName("Text").Clear();
    // No dialog is scripted: a tip on its own is stored without holding up the save.
    pattern->Dokl().Post();
    EXPECT_EQ(Stored("TfmTDokl"), QStringList{"2::Doplňte text dokladu.:Text"});

    // The store fails half-way: the record is saved, its old messages stay.
    session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER NoMsgs BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'plný disk'); END")
                         .arg(ledger::StoredTableName(sys->taMsg())));
    pattern->Dokl().Edit();
    pattern->Dokl().FieldByName("Text").SetAsString("kód");
    // The error comes from storing the messages, after the record has been saved, so the caller
    // gets an exception although the document is in the table.
    EXPECT_THROW(pattern->Dokl().Post(), db::EDatabaseError);
    session->ExecSQL("DROP TRIGGER NoMsgs");
    EXPECT_EQ(pattern->Dokl().State(), db::TDataSetState::dsBrowse);
    // Read over the other connection, which sees only committed data.
    EXPECT_EQ(OtherValue("SELECT Text FROM %1.TDokl WHERE Cislo = '1'").toString(), "kód");
    // The new text calls for the S001 line, yet the old tip is still there: removing the old lines
    // and writing the new ones succeed or fail together.
    EXPECT_EQ(Stored("TfmTDokl"), QStringList{"2::Doplňte text dokladu.:Text"});
}
