// The chart of accounts and the account classes: the calculated fields, the
// checks, the suggestions and the synthetic sums moved in an account's own save.
#include "ledger/codelists/CodeListsFixture.h"

#include "shell/common/Kumulace.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Expected when the first three characters are not a usable synthetic number: "31" and "31A" get
// it, while "331AB" gets past it and fails on the missing account 331 instead.
const QString kSU =
    QStringLiteral("Chybný syntetický účet (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).");
const QString kChybiSU = QStringLiteral(
    "V účtovém rozvrhu není odpovídající syntetický účet %1. Opravte účet nebo jej doplňte do účtového rozvrhu.");
const QString kTyp =
    QStringLiteral("Chybný typ účtu (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).");
const QString kTypSU = QStringLiteral(
    "Typ účtu %1 neodpovídá typu syntetického účtu %2. Sjednoťte typ účtu s typem syntetického účtu.");
// Here %1 takes the account number, as in kTypTridy.arg("311"), whereas kTypSU takes two type
// letters, the account's and then its synthetic account's.
const QString kTypTridy = QStringLiteral(
    "Typ účtu %1 neodpovídá seznamu účtových tříd. Zadejte typ účtu podle typu třídy uvedeném v seznamu účtových "
    "tříd.");
const QString kNazev = QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)");

// The seeded rows are part of the expected results: there is no class 7, no account 331 or 399,
// and class 4 is free for ClassChecks to save. Adding one of these changes the outcome of cases
// further down.
class Chart : public CodeListsFixture {
protected:
    void SetUp() override
    {
        CodeListsFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        Connect("P");
        Other("INSERT INTO %1.Ltridy(Trida, Nazev, TypUctu) VALUES ('0', 'Dlouhodobý majetek', 'R'),"
              " ('3', 'Zúčtovací vztahy', 'R'), ('5', 'Náklady', 'N'), ('6', 'Výnosy', 'V')");
        // The sums start at zero, so the figures expected for 311 and 321 later come wholly from
        // the analytic accounts that the tests save.
        Other("INSERT INTO %1.Lrozvrh(Ucet, Nazev, TypUctu, PSMD, PSD, ObratMD, ObratD, PocetAU) VALUES"
              " ('311', 'Odběratelé', 'R', 0, 0, 0, 0, 0), ('321', 'Dodavatelé', 'R', 0, 0, 0, 0, 0),"
              " ('501', 'Spotřeba materiálu', 'N', 0, 0, 0, 0, 0)");
        // Opened after the SQL inserts, so that the tables already show the seeded rows.
        Rozvrh().Open();
        dmL->taTridy().Open();
    }
    lib::TFTable& Rozvrh() { return dmL->taRozvrh(); }
    // Leaves the table in insert state with nothing stored; the caller must Post or Cancel. The
    // number, name and type go in through Quiet, so a wrong value reaches the check under test
    // instead of being stopped by the field's own validation.
    void Fill(const QString& ucet, const QString& typ, double obratMD = 0, double obratD = 0)
    {
        Rozvrh().Insert();
        Quiet(Rozvrh().FieldByName("Ucet"), ucet);
        Quiet(Rozvrh().FieldByName("Nazev"), QString("Účet ") + ucet);
        Quiet(Rozvrh().FieldByName("TypUctu"), typ);
        Rozvrh().FieldByName("ObratMD").SetAsFloat(obratMD);
        Rozvrh().FieldByName("ObratD").SetAsFloat(obratD);
    }
    // "PocetAU ObratMD ObratD" of a stored account.
    QString Sums(const QString& ucet)
    {
        QStringList sums;
        for (const char* f : {"PocetAU", "ObratMD", "ObratD"})
            sums << QString::number(
                Value(QStringLiteral("SELECT %2 FROM %1.Lrozvrh WHERE Ucet = ?").arg("%1", f), {ucet}).toDouble());
        return sums.join(' ');
    }
};

} // namespace

TEST_F(Chart, AnAccountShowsItsTypeBalanceAndSignsByItsPrevailingSide)
{
    struct Case {
        const char* typ; double psmd, psd, obratMD, obratD;
        const char* caTyp; const char* nazev; const char* rv; int sign; int predvaha; double zustatek; bool uctovano;
    };
    // The balance is the sign times (PSMD + ObratMD - PSD - ObratD). The first row gives 100 + 50
    // - 0 - 20 = 130 on the debit side, so type R shows as A; the second gives -130, so it shows
    // as P with sign -1 and balance 130. The "O" row keeps sign 1 and so a negative balance, -5 -
    // 5 = -10.
    const Case cases[] = {
        {"R", 100, 0, 50, 20, "A", "Aktiva", "R", 1, 1, 130, true},
        {"R", 0, 100, 20, 50, "P", "Pasiva", "R", -1, -1, 130, true},
        {"R", 10, 10, 0, 0, "A", "Aktiva", "R", 1, 1, 0, false},   // a tie prevails as debit
        {"A", 0, 0, 0, 0, "A", "Aktiva", "R", 1, 1, 0, false},
        {"N", 0, 0, 80, 0, "N", "Náklady", "V", 1, -1, 80, true},
        {"V", 0, 0, 0, 80, "V", "Výnosy", "V", -1, 1, 80, true},
        {"O", 0, 0, -5, 5, "O", "", "Z", 1, 1, -10, true},
    };
    for (const Case& c : cases) {
        Rozvrh().Insert();
        auto& t = Rozvrh();
        Quiet(t.FieldByName("Ucet"), QString("311001"));
        Quiet(t.FieldByName("TypUctu"), QString(c.typ));
        t.FieldByName("PSMD").SetAsFloat(c.psmd);
        t.FieldByName("PSD").SetAsFloat(c.psd);
        t.FieldByName("ObratMD").SetAsFloat(c.obratMD);
        t.FieldByName("ObratD").SetAsFloat(c.obratD);
        const std::string tag = std::string(c.typ) + " " + std::to_string(c.psmd) + "/" + std::to_string(c.psd);
        EXPECT_EQ(t.FieldByName("CaTyp").AsString(), c.caTyp) << tag;
        EXPECT_EQ(t.FieldByName("CaNazevTypu").AsString(), c.nazev) << tag;
        EXPECT_EQ(t.FieldByName("CaTypRV").AsString(), c.rv) << tag;
        EXPECT_EQ(t.FieldByName("CaSign").AsInteger(), c.sign) << tag;
        EXPECT_EQ(t.FieldByName("CaSignPredvaha").AsInteger(), c.predvaha) << tag;
        EXPECT_DOUBLE_EQ(t.FieldByName("CaZustatek").AsFloat(), c.zustatek) << tag;
        EXPECT_EQ(t.FieldByName("CaJeUctovano").AsBoolean(), c.uctovano) << tag;
        // The number is split by position: "311001" gives synthetic account 311, analytic part 001
        // and class 3.
        EXPECT_EQ(t.FieldByName("CaSU").AsString(), "311");
        EXPECT_EQ(t.FieldByName("CaAU").AsString(), "001");
        EXPECT_EQ(t.FieldByName("CaTrida").AsString(), "3");
        // Each case is dropped unsaved, so the same number can be used again and 311 keeps its
        // stored zeros for the lines after the loop.
        t.Cancel();
    }
    // A stored account of just three digits: it can be posted to while it has no analytic
    // accounts, its analytic part is empty, and a zero amount is displayed as "0,00".
    ASSERT_TRUE(Rozvrh().Locate("Ucet", "311"));
    EXPECT_TRUE(Rozvrh().FieldByName("CaLzeUctovat").AsBoolean());
    EXPECT_EQ(Rozvrh().FieldByName("CaAU").AsString(), "");
    EXPECT_EQ(Rozvrh().FieldByName("PSMD").DisplayText(), "0,00");
}

TEST_F(Chart, AccountChecks)
{
    struct Case { const char* ucet; const char* typ; double psmd, psd; QStringList errors; QStringList warnings; };
    // A longer number is compared with its synthetic account, a three-digit one with its class.
    // Type R on the other side accepts A, P and R, but not N or V. Without a synthetic account
    // only the missing account is reported, as there is no type to compare; an unknown type such
    // as X gives both the type error and the mismatch.
    const Case cases[] = {
        {"311001", "A", 0, 0, {}, {}},
        {"311001", "P", 0, 0, {}, {}},
        {"311001", "R", 0, 0, {}, {}},
        {"311001", "N", 0, 0, {kTypSU.arg("N", "R")}, {}},
        {"501001", "A", 0, 0, {kTypSU.arg("A", "N")}, {}},
        {"31A", "A", 0, 0, {kSU}, {}},
        {"31", "A", 0, 0, {kSU}, {}},
        {"331AB", "A", 0, 0, {kChybiSU.arg("331")}, {}},
        {"311", "A", 0, 0, {}, {}},                        // a class "R" takes assets
        {"311", "N", 0, 0, {kTypTridy.arg("311")}, {}},
        {"502", "N", 0, 0, {}, {}},
        {"702", "N", 0, 0, {}, {}},                        // no class 7 to compare with
        {"311001", "", 0, 0, {kTyp, kTypSU.arg("", "R")}, {}},
        {"311001", "X", 0, 0, {kTyp, kTypSU.arg("X", "R")}, {}},
        {"311", "V", 0, 0, {kTypTridy.arg("311")}, {}},
        {"311001", "R", 5, 5, {}, {}},
        {"311001", "A", 5, 5, {}, {"Na účtu typu A by neměl být počáteční stav na straně Dal."}},
        {"501001", "N", 5, 0, {}, {"Na účtu typu N by neměl být počáteční stav na straně MD."}},
    };
    for (const Case& c : cases) {
        Fill(c.ucet, c.typ);
        Rozvrh().FieldByName("PSMD").SetAsFloat(c.psmd);
        Rozvrh().FieldByName("PSD").SetAsFloat(c.psd);
        data::TMsgList errors, warnings, tips;
        // The check reads the record being inserted and nothing is saved, so even 311, which is
        // already stored, can be tried as a new number.
        dmL->taRozvrhMsgs(errors, warnings, tips, nullptr);
        EXPECT_EQ(errors.Texts(), c.errors) << c.ucet << " " << c.typ;
        EXPECT_EQ(warnings.Texts(), c.warnings) << c.ucet << " " << c.typ;
        // Fill always gives a name, so the tip about an empty name must not appear here.
        EXPECT_TRUE(tips.IsEmpty());
        Rozvrh().Cancel();
    }
    // The account is required; an empty name is a tip.
    Fill("", "A");
    Quiet(Rozvrh().FieldByName("Nazev"), QString());
    data::TMsgList errors, warnings, tips;
    dmL->taRozvrhMsgs(errors, warnings, tips, nullptr);
    ASSERT_FALSE(errors.IsEmpty());
    EXPECT_TRUE(errors.At(0).text.startsWith("Nezadaná hodnota údaje"));
    EXPECT_EQ(tips.Texts(), QStringList{kNazev});
    // The save refuses errors in the chart's dialog and stores its messages.
    dialogs.ExpectCheck(ui::IDCANCEL);
    // The answer has to be scripted before the save. TryPost turns the EAbort of the refused save
    // into false, and the record remains to be cancelled.
    EXPECT_FALSE(TryPost(Rozvrh()));
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Účtový rozvrh");
    Rozvrh().Cancel();
}

TEST_F(Chart, AnAccountsNameAndTypeAreSuggestedByItsSyntheticAccountOrClass)
{
    struct Case { const char* ucet; const char* field; const char* suggested; };
    // The name comes from the synthetic account, the type from it or, for a three-digit number,
    // from the class: 601 gets V from class 6. Where neither exists (399, class 7) the "=" put in
    // beforehand comes back, which shows that the current value was kept.
    const Case cases[] = {
        {"311001", "Nazev", "Odběratelé"}, {"311001", "TypUctu", "R"}, {"501001", "TypUctu", "N"},
        {"601", "TypUctu", "V"},           {"399001", "Nazev", "="},   {"702", "TypUctu", "="},
        {"311001", "Ucet", "311001"},
    };
    for (const Case& c : cases) {
        Fill(c.ucet, "=");
        Quiet(Rozvrh().FieldByName("Nazev"), QString("="));
        QVariant v;
        dmL->taRozvrhDefaultValue(Rozvrh().FieldByName(c.field), v);
        EXPECT_EQ(v.toString(), c.suggested) << c.ucet << " " << c.field;
        Rozvrh().Cancel();
    }
    // A new account's values.
    Rozvrh().Insert();
    EXPECT_TRUE(Rozvrh().FieldByName("Danovy").AsBoolean());
    EXPECT_FALSE(Rozvrh().FieldByName("Saldokontni").AsBoolean());
    EXPECT_EQ(Rozvrh().FieldByName("PocetAU").AsFloat(), 0);
    Rozvrh().Cancel();
}

TEST_F(Chart, SyntheticSumsFollowTheAnalyticAccounts)
{
    struct Step { const char* what; std::function<void()> op; const char* s311; const char* s321; };
    // Builds a step to be run later by the loop, so the number and the change are captured by
    // value. A failed ASSERT inside leaves only this lambda, and the loop goes on to compare the
    // sums.
    auto edit = [this](const QString& ucet, std::function<void(lib::TFTable&)> change) {
        return [this, ucet, change] {
            ASSERT_TRUE(Rozvrh().Locate("Ucet", ucet));
            Rozvrh().Edit();
            change(Rozvrh());
            Rozvrh().Post();
        };
    };
    // The steps build on each other and their order matters. For 311, ObratMD goes 100.1, then
    // 100.1 + 0.1 = 100.2, then 100.2 - 0.1 + 0.3 = 100.4; moving 311001 away takes off its 100.1
    // and leaves 0.3, while 321 gains the 100.1.
    const Step steps[] = {
        {"new analytic account", [this] { Fill("311001", "A", 100.10, 0.20); Rozvrh().Post(); }, "1 100.1 0.2", "0 0 0"},
        {"a second one", [this] { Fill("311002", "P", 0.10, 0.20); Rozvrh().Post(); }, "2 100.2 0.4", "0 0 0"},
        {"turnover changed", edit("311002", [](auto& t) { t.FieldByName("ObratMD").SetAsFloat(0.3); }),
         "2 100.4 0.4", "0 0 0"},
        {"moved to 321", edit("311001", [](auto& t) { t.FieldByName("Ucet").SetAsString("321001"); }),
         "1 0.3 0.2", "1 100.1 0.2"},
        {"a synthetic account adds nothing", [this] { Fill("331", "R", 5, 5); Rozvrh().Post(); }, "1 0.3 0.2",
         "1 100.1 0.2"},
        {"an analytic account of it", [this] { Fill("331001", "A", 5, 5); Rozvrh().Post(); }, "1 0.3 0.2",
         "1 100.1 0.2"},
        {"its synthetic account gone, it leaves nothing", [this] {
             // Deleted by SQL, past the table object, so that 331001 is left without a synthetic
             // account. Its own delete must still go through and leave the other sums alone.
             Other("DELETE FROM %1.Lrozvrh WHERE Ucet = '331'");
             ASSERT_TRUE(Rozvrh().Locate("Ucet", "331001"));
             Rozvrh().Delete();
         }, "1 0.3 0.2", "1 100.1 0.2"},
        {"delete", [this] { ASSERT_TRUE(Rozvrh().Locate("Ucet", "311002")); Rozvrh().Delete(); }, "0 0 0",
         "1 100.1 0.2"},
    };
    for (const Step& s : steps) {
        // Only this step changes the key field and so meets the question. The text is wrapped in
        // std::string because comparing two const char pointers would compare addresses.
        if (std::string(s.what) == "moved to 321")
            boxes.Expect(ui::IDNO, "Změna klíčového údaje"); // No keeps the new number
        s.op();
        EXPECT_EQ(Sums("311"), s.s311) << s.what;
        EXPECT_EQ(Sums("321"), s.s321) << s.what;
    }
}

TEST_F(Chart, AFailedSyntheticSumLeavesTheAccountAndItsSyntheticAccountAsTheyWere)
{
    Fill("311001", "A", 10, 20);
    Rozvrh().Post();
    ASSERT_EQ(Sums("311"), "1 10 20");
    // The second of the three sums fails on 311.
    Other("CREATE TRIGGER %1.TestFail BEFORE UPDATE OF ObratMD ON Lrozvrh WHEN NEW.Ucet = '311'"
          " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    ASSERT_TRUE(Rozvrh().Locate("Ucet", "311001"));
    Rozvrh().Edit();
    Rozvrh().FieldByName("ObratMD").SetAsFloat(15);
    Rozvrh().FieldByName("ObratD").SetAsFloat(25);
    // Asked after the rollback: No keeps everything as it was.
    boxes.Expect(ui::IDNO, shell::KumulaceQuestionText());
    // In SQLite, RAISE(ABORT) undoes just the failing statement and leaves the transaction open.
    // The old figures on both 311 and 311001 therefore depend on the whole save being rolled back.
    EXPECT_THROW(Rozvrh().Post(), db::EAbort);
    // The record stays in edit with the typed 15 and 25, which is why the second Post below needs
    // no new Edit.
    EXPECT_EQ(Rozvrh().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Sums("311"), "1 10 20");
    EXPECT_EQ(Sums("311001"), "0 10 20");
    // Yes saves the account without its sums.
    boxes.Expect(ui::IDYES, shell::KumulaceQuestionText()).Expect(ui::IDOK, shell::KumulaceWarningText());
    Rozvrh().Post();
    // The trigger is still in place, so after Yes the two part ways: 311 keeps 10 and 20 while
    // 311001 has 15 and 25.
    EXPECT_EQ(Sums("311"), "1 10 20");
    EXPECT_EQ(Sums("311001"), "0 15 25");
    Other("DROP TRIGGER %1.TestFail");
}

TEST_F(Chart, ClassChecks)
{
    auto& t = dmL->taTridy();
    struct Case { const char* trida; const char* typ; QStringList errors; };
    // A class has its own set of types: U is accepted, while A, valid for an account, is refused,
    // and so is an empty type.
    const Case cases[] = {
        {"4", "R", {}},
        {"4", "U", {}},
        {"A", "R", {"Chybná účtová třída (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře)."}},
        {"4", "A", {kTyp}},
        {"4", "", {kTyp}},
    };
    for (const Case& c : cases) {
        t.Insert();
        Quiet(t.FieldByName("Trida"), QString(c.trida));
        Quiet(t.FieldByName("TypUctu"), QString(c.typ));
        Quiet(t.FieldByName("Nazev"), QString("Třída"));
        data::TMsgList errors, warnings, tips;
        dmL->taTridyMsgs(errors, warnings, tips, nullptr);
        EXPECT_EQ(errors.Texts(), c.errors) << c.trida << " " << c.typ;
        t.Cancel();
    }
    // A class without a name saves, with its tip stored for the classes window.
    t.Insert();
    t.FieldByName("Trida").SetAsString("4");
    t.FieldByName("TypUctu").SetAsString("R");
    t.Post();
    // The line reads type 2, an empty code (hence the two colons), the text and the field name.
    EXPECT_EQ(Stored("TfmLTridy"), QStringList{"2::" + kNazev + ":Nazev"});
}
