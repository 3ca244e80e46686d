// What the cash book window computes without widgets, on the cash firm of the
// ledger tests: the balance of its series and its text, the date last
// entered, the control after Enter and after a pick, the calculator's writes,
// the document template and the layout by the firm's type and options.

#include "ledger/cash/CashFixture.h"

#include "agendas/CashBalance.h"
#include "agendas/CashLayout.h"
#include "agendas/DocumentFocus.h"
#include "agendas/DocumentTemplate.h"
#include "agendas/LastDate.h"
#include "agendas/VatCalculator.h"
#include "data/forms/FormRegistry.h"
#include "ledger/rules/PokladnaRules.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/RecordTemplates.h"

#include <QScopeGuard>
#include <optional>

namespace orbela::test {
namespace {

using namespace agendas;

// U+00A0 is the thousands separator in the expected balance texts. It counts as one character of
// the width, so "-1 234,56" with it fills nine places exactly.
const QString kNbsp = QString(QChar(0x00A0));

// --- the balance ------------------------------------------------------------------------------------

class CashBalance : public CashFixture {
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        Open("J");
        // Series of other agendas beside the cash series.
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('b', 'Banka', 'B', '0001', 'CZK', 500, 70, 20), ('x', 'Prázdná', 'P', '0001', 'CZK', 1000, 0, 0)");
        // The series "f" gets an opening balance of 999 so that it would show if the root counted
        // it. The expected crown totals below have no room for it.
        Other("UPDATE %1.Ldoklady SET PS = 999 WHERE Rada = 'f'");
        // The rows above were written by SQL and not through this table, so it is read again
        // before a test looks for a series in it.
        Series().Refresh();
    }
    lib::TFTable& Series() { return dmL->taDoklRady(); }
    // Asks for the balance with the cash agenda "P" and the firm's currency CZK fixed, so a case
    // varies only the node and the series. In the cases below node 0 is the root, 1 stands for a
    // series named by rada, and -1 for nothing chosen.
    std::optional<TCurrencyBalances> Balance(int node, const QString& rada = {})
    {
        return SeriesBalance(Series(), QStringLiteral("P"), node, rada, QStringLiteral("CZK"));
    }
};

using B = TCurrencyBalances;

// The cases run in order on one database and each change stays for the next. The first gives "p",
// "pa" and "e" 100 + 50 - 30 = 120 each, so the root has 2 * 120 + 1000 = 1240 crowns, written as
// 124000 hundredths, and 120 euros apart from them. Moving or removing a case changes what the
// later ones must expect.
TEST_F(CashBalance, RootSumsTheCashSeriesOfEachCurrencyAndASeriesNodeShowsItsOwnStoredTotals)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        int node;
        QString rada;
        // No value and a zero are different answers: without a chosen node there is no balance at
        // all, while a series that no longer exists still gives 0 in the firm's currency.
        std::optional<B> expected;
    };
    const Case cases[] = {
        {"cash series of 100 + 50 - 30 in crowns (two) and in euros (one), an empty one of 1000 crowns; other "
         "agendas' series do not count, and euros are never added to crowns",
         [&] { Other("UPDATE %1.Ldoklady SET PS = 100, Prijem = 50, Vydej = 30 WHERE Rada IN ('p', 'pa', 'e')"); }, 0,
         {}, B{{"CZK", 24000 + 100000}, {"EUR", 12000}}},
        {"a series naming no currency is in the firm's", [&] { Other("UPDATE %1.Ldoklady SET Mena = '' WHERE Rada = 'x'"); },
         0, {}, B{{"CZK", 24000 + 100000}, {"EUR", 12000}}},
        {"a series with documents", [&] {
             // "p" starts from the 120 left by the first case; the receipt adds 250 and the
             // expense takes 40.50, which gives 329.50, or 32950 hundredths. The later case with
             // Vydej raised by 9.99 counts on from this sum.
             Add("p0001", "TR", 250);
             Add("p0002", "NA", 40.5);
         },
         1, "p", B{{"CZK", 32950}}},
        {"a series in euros", [] {}, 1, "e", B{{"EUR", 12000}}},
        {"an empty series shows its opening balance", [] {}, 1, "x", B{{"CZK", 100000}}},
        {"amounts in hundredths: 0.10 + 0.20", [&] { Other("UPDATE %1.Ldoklady SET PS = 0.1, Prijem = 0.2, Vydej = 0 WHERE Rada = 'pa'"); },
         1, "pa", B{{"CZK", 30}}},
        {"a total changed by another station is read at the next showing",
         [&] { Other("UPDATE %1.Ldoklady SET Vydej = Vydej + 9.99 WHERE Rada = 'p'"); }, 1, "p", B{{"CZK", 32950 - 999}}},
        {"a series gone", [] {}, 1, "zz", B{{"CZK", 0}}},
        {"no node chosen", [] {}, -1, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // The table is the tree's cursor: it stays where it is.
        ASSERT_TRUE(Series().Locate("Rada", "pa"));
        // The balance is read while the cursor stands on "pa", mostly for another node. A lookup
        // that moved the shared table and did not return would fail on the next line, and in the
        // window would move the tree's selection.
        EXPECT_EQ(Balance(c.node, c.rada), c.expected);
        EXPECT_EQ(Series().FieldByName("Rada").AsString(), "pa");
    }
}

// The amount is aligned right in nine places after the word and one space: "360,00" has six
// characters and gets three more spaces, "0,00" has four and gets five. A longer amount is written
// whole and never cut, and the minus sign takes one of the places.
TEST_F(CashBalance, TextHasTwoDecimalsAThousandsSeparatorAndTheWidthNine)
{
    const std::pair<qint64, QString> cases[] = {
        {36000, "Zůstatek    360,00"},
        {123456780, "Zůstatek 1" + kNbsp + "234" + kNbsp + "567,80"}, // whole beyond the width
        {-5050, "Zůstatek    -50,50"},
        {-123456, "Zůstatek -1" + kNbsp + "234,56"},
        {0, "Zůstatek      0,00"},
    };
    for (const auto& [hundredths, text] : cases)
        EXPECT_EQ(CashBalanceText(hundredths), text) << hundredths;
}

// Series in one currency show as before; in several, each balance with its currency.
TEST_F(CashBalance, TextOfSeveralCurrenciesNamesEach)
{
    // With a single currency the list gives the same text as the plain number, padded and without
    // a code. With more than one, the padding goes, each amount is followed by its code and "; "
    // parts them.
    EXPECT_EQ(CashBalanceText(B{{"CZK", 36000}}), "Zůstatek    360,00");
    EXPECT_EQ(CashBalanceText(B{{"CZK", 123456}, {"EUR", -4050}}),
              "Zůstatek 1" + kNbsp + "234,56 CZK; -40,50 EUR");
}

// --- the date last entered ------------------------------------------------------------------------------

class CashBookWindow : public CashFixture {
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        Open("J");
    }
};

TEST_F(CashBookWindow, LastDateFollowsTheDateFieldAndLivesInTheIniInTheProgramsFormat)
{
    // Today is fixed at 20 May 2026, a day that no stored value below names, so a result of that
    // day can only come from the fallback.
    lib::TClockOverride clock(QDate(2026, 5, 20));
    ini::TIniFile ini(tmp.file("user.ini"));
    const QString section = QStringLiteral("LPokladn");
    struct Case {
        const char* stored; // nullptr: no key
        QDate read;
    };
    // A missing key, an empty one, a word and a day that does not exist (31 February) all give
    // today. The valid date comes last on purpose: it stays in the ini and is what the second half
    // of the test reads first.
    for (const Case& c : {Case{nullptr, QDate(2026, 5, 20)}, Case{"", QDate(2026, 5, 20)},
                          Case{"sobota", QDate(2026, 5, 20)}, Case{"31.2.2026", QDate(2026, 5, 20)},
                          Case{"3.4.2026", QDate(2026, 4, 3)}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            ini.WriteString(section, "Datum", QString::fromUtf8(c.stored));
        else
            ini.DeleteKey(section, "Datum");
        // A new object for each stored value, so that a date read in an earlier case cannot pass
        // for the fallback.
        TLastDate last;
        last.Read(ini, section);
        EXPECT_EQ(lib::DateTimeToQDate(last.Value()), c.read);
    }

    // A new document: the date typed becomes the last date; the other
    // fields and a scroll leave it; it suggests "Datum" only.
    TLastDate last;
    last.Read(ini, section); // 3.4.2026
    Fill("p0001", "TR", 10, QDate(2026, 6, 1));
    // The test itself plays the window's data change hook: the last date learns of a field only
    // through this call. That is why p0002, filled with 1 January and never reported, leaves 1
    // June in place.
    last.DataChange(&Pokl().FieldByName("Datum"));
    Pokl().FieldByName("Text").SetAsString("jiný údaj");
    last.DataChange(&Pokl().FieldByName("Text"));
    Pokl().Post();
    Fill("p0002", "TR", 10, QDate(2026, 1, 1)); // without the hook: another window's record
    Pokl().Post();
    last.DataChange(nullptr);                  // a scroll
    EXPECT_EQ(lib::DateTimeToQDate(last.Value()), QDate(2026, 6, 1));
    QVariant value;
    EXPECT_FALSE(last.Suggest(Pokl().FieldByName("DatumDPH"), value));
    ASSERT_TRUE(last.Suggest(Pokl().FieldByName("Datum"), value));
    EXPECT_EQ(value.toDate(), QDate(2026, 6, 1));

    last.Write(ini, section);
    // Day and month are written without leading zeros, 1.6.2026, the same form as the 3.4.2026
    // read above.
    EXPECT_EQ(ini.ReadString(section, "Datum"), "1.6.2026");

    // An emptied date leaves no suggestion (the rules' stands) and none is stored.
    Pokl().Edit();
    Pokl().FieldByName("Datum").Clear();
    // The emptied field must be reported while the edit is open. Cancel then gives the record its
    // date back, but nobody reports that, so the last date stays empty and Suggest answers false.
    last.DataChange(&Pokl().FieldByName("Datum"));
    Pokl().Cancel();
    EXPECT_FALSE(last.Suggest(Pokl().FieldByName("Datum"), value));
}

// --- the control after Enter and after a pick ------------------------------------------------------------

class DocumentFocus : public CashFixture {
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        Open("J");
        // Only 00001 and 00002 exist; 99999 and 00003 in the tests below stand for partners that
        // are not in the address book.
        Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('00001', 'Alfa'), ('00002', 'Beta')");
        Adresy().Refresh();
    }
    lib::TFTable& Adresy() { return dmL->taAdresy(); }
};

TEST_F(DocumentFocus, EachRowChoosesItsControlAndAFailedConditionLeavesTheOrdinaryNext)
{
    QStringList hidden;
    // The function looks into hidden by reference, so each case only has to assign the list before
    // it asks for the next control.
    auto shown = [&](const QString& name) { return !hidden.contains(name); };
    struct Case {
        const char* name;
        // pick chooses between the two focus tables. household reaches only the pick table; the
        // Enter table gets no such flag and tells the household controls by their own names,
        // ending in H.
        bool pick, household;
        QString from, firma, druh;
        bool datumDph;
        QStringList hidden;
        // An empty name means that no row applied and the ordinary next control is left to the
        // caller.
        QString expected;
    };
    // A row may have a second choice: after a partner found the focus goes to fedDatumDPH, to
    // fedKurz if that is hidden, and nowhere special if both are. An empty partner passes on Enter
    // but not after a pick, while an unknown one stops the special move on Enter.
    const Case cases[] = {
        {"Enter in a partner found", false, false, "fedFirma", "00001", "", true, {}, "fedDatumDPH"},
        {"Enter in no partner", false, false, "fedFirma", "", "", true, {}, "fedDatumDPH"},
        {"Enter in a partner found, VAT page hidden", false, false, "fedFirma", "00001", "", true, {"fedDatumDPH"}, "fedKurz"},
        {"Enter in a partner found, nothing to go to", false, false, "fedFirma", "00002", "", true,
         {"fedDatumDPH", "fedKurz"}, ""},
        {"Enter in an unknown partner", false, false, "fedFirma", "99999", "", true, {}, ""},
        {"Enter in an empty VAT date", false, false, "fedDatumDPH", "", "", false, {}, "fedCastka"},
        {"Enter in a VAT date", false, false, "fedDatumDPH", "", "", true, {}, ""},
        {"household: Enter in a kind", false, true, "fedDruhH", "", "TR", true, {}, "fedTextH"},
        {"household: Enter in no kind", false, true, "fedDruhH", "", "", true, {}, ""},
        {"household: Enter in a partner found", false, true, "fedFirmaH", "00001", "", true, {}, "fedCastkaH"},
        {"household: Enter in an unknown partner", false, true, "fedFirmaH", "99999", "", true, {}, ""},
        {"household: Enter in the amount with a kind", false, true, "fedCastkaH", "", "TR", true, {}, "fedStrediskoH"},
        {"household: Enter in the amount, no cost centres", false, true, "fedCastkaH", "", "TR", true,
         {"fedStrediskoH"}, ""},
        {"household: Enter in the amount without a kind", false, true, "fedCastkaH", "", "", true, {}, ""},
        {"another control", false, false, "fedText", "00001", "TR", false, {}, ""},
        {"pick of a partner", true, false, "fedFirma", "00002", "", true, {}, "fedDatumDPH"},
        {"pick of a partner, VAT page hidden", true, false, "fedFirma", "00002", "", true, {"fedDatumDPH"}, "fedKurz"},
        {"household: pick of a partner", true, true, "fedFirmaH", "00002", "", true, {}, "fedCastkaH"},
        {"pick of no partner", true, false, "fedFirma", "", "", true, {}, ""},
        {"pick into an empty VAT date", true, false, "fedDatumDPH", "", "", false, {}, "fedSmerPlatby"},
        {"pick into a VAT date", true, false, "fedDatumDPH", "", "", true, {}, ""},
        {"pick of a kind", true, false, "fedDruh", "", "TR", true, {}, "fedText"},
        {"household: pick of a kind", true, true, "fedDruhH", "", "TR", true, {}, "fedTextH"},
        {"pick of no kind", true, false, "fedDruh", "", "", true, {}, ""},
    };
    // One inserted record serves all the cases and is cancelled at the end, so none of these
    // half-filled documents is ever saved.
    Pokl().Insert();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quiet(Pokl().FieldByName("Firma"), c.firma);
        Quiet(Pokl().FieldByName("Druh"), c.druh);
        Quiet(Pokl().FieldByName("DatumDPH"), c.datumDph ? QVariant(QDate(2026, 3, 1)) : QVariant());
        hidden = c.hidden;
        // The table is built anew after the fields are set, so its conditions see the values of
        // this case.
        const TFocusTable table =
            c.pick ? CashPickFocus(Pokl(), Adresy(), c.household) : CashEnterFocus(Pokl(), Adresy());
        EXPECT_EQ(NextFocus(table, c.from, shown), c.expected);
    }
    Pokl().Cancel();
}

TEST_F(DocumentFocus, TheAddressBooksCursorNeverMovesNorLosesItsPendingRecord)
{
    Pokl().Insert();
    Quiet(Pokl().FieldByName("Firma"), "00001");
    // The condition is kept as a function and reads the document's partner each time it is called.
    // The same one therefore answers true for 00001 and, after the field is changed below, false
    // for 00003.
    const auto found = PartnerFound(Pokl(), Adresy(), "Firma", false);

    // The cursor is put on a partner other than the document's, so that a search made by moving
    // this table would be seen.
    ASSERT_TRUE(Adresy().Locate("Firma", "00002"));
    EXPECT_TRUE(found());
    EXPECT_EQ(Adresy().FieldByName("Firma").AsString(), "00002");

    // The address book window holds an unsaved change of its record.
    Adresy().Edit();
    Adresy().FieldByName("Nazev").SetAsString("Beta nová");
    EXPECT_TRUE(found());
    // A search that fails must also leave the pending edit alone. Moving the table's own cursor
    // could post or drop the unsaved name, so state, text and position are all checked after it.
    Quiet(Pokl().FieldByName("Firma"), "00003");
    EXPECT_FALSE(found());
    EXPECT_EQ(Adresy().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Adresy().FieldByName("Nazev").AsString(), "Beta nová");
    EXPECT_EQ(Adresy().FieldByName("Firma").AsString(), "00002");
    Adresy().Cancel();
    Pokl().Cancel();
}

// --- the calculator with VAT ------------------------------------------------------------------------

class VatCalculator : public CashFixture {
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        Open("J");
        Add("p0001", "TR", 200);
        ASSERT_TRUE(Go("p0001"));
    }
    // The four amounts as "ZaklDPHs DPHs ZaklDPHz DPHz".
    std::string Amounts()
    {
        // An empty field is shown as "-" and not as 0, so that an amount never written differs
        // from one written as nought.
        QStringList v;
        for (const char* f : {"ZaklDPHs", "DPHs", "ZaklDPHz", "DPHz"})
            v << (Pokl().FieldByName(f).IsNull() ? QStringLiteral("-") : QString::number(Pokl().FieldByName(f).AsFloat()));
        return v.join(' ').toStdString();
    }
    // A calculator that answers OK with the result (or Cancel), and keeps what it was called with.
    TVatCalculator Answer(bool ok, TVatCalculatorResult answer)
    {
        // The answer is copied to the result even when ok is false, so the Cancel case proves that
        // the caller ignores it. The function writes to this fixture's call and called, and so
        // must not outlive it.
        return [this, ok, answer](const TVatCalculatorCall& c, TVatCalculatorResult& r) {
            call = c;
            called = true;
            r = answer;
            return ok;
        };
    }
    TVatCalculatorCall call;
    bool called = false;
};

TEST_F(VatCalculator, TheSplitWritesAllFourAmountsInOneEditAndAPlainValueOnlyItsField)
{
    Pokl().Edit();
    Pokl().FieldByName("DatumDPH").SetValue(QDate(2026, 2, 3));
    // A 7 in the basic base gives the first call an amount to carry, and shows that the reduced
    // split writes 0 over the other rate's pair instead of leaving it.
    Pokl().FieldByName("ZaklDPHz").SetAsFloat(7);
    struct Case {
        const char* name;
        const char* field;
        bool ok;
        // As the cases use them, the members are: reduced rate, plain value, split or not, base,
        // VAT. {true, 0, true, 100, 15} puts 100 and 15 in the reduced pair, while {false, 42.5,
        // false, 0, 0} puts only 42.5 in the field that called.
        TVatCalculatorResult result;
        bool preselectedReduced;
        std::string amounts;
    };
    // Each case starts from the amounts the one before left. The plain value keeps the 80 of the
    // split before it and changes only DPHz from 16.8 to 42.5; Cancel then leaves all four as they
    // are.
    const Case cases[] = {
        {"a reduced split on the basic base", "ZaklDPHz", true, {true, 0, true, 100, 15}, false, "100 15 0 0"},
        {"a basic split on the reduced VAT", "DPHs", true, {false, 0, true, 80, 16.8}, true, "0 0 80 16.8"},
        {"a plain value", "DPHz", true, {false, 42.5, false, 0, 0}, false, "0 0 80 42.5"},
        {"Cancel", "ZaklDPHs", false, {true, 1, true, 1, 1}, true, "0 0 80 42.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        called = false;
        const QString before = QString::fromStdString(Amounts());
        EXPECT_EQ(CalculateVat(Pokl().FieldByName(c.field), Answer(c.ok, c.result)), c.ok);
        EXPECT_TRUE(called);
        EXPECT_EQ(call.Reduced, c.preselectedReduced);
        EXPECT_EQ(lib::DateTimeToQDate(call.Date), QDate(2026, 2, 3));
        // The place of the field in this list is its place in the text of Amounts, so both must
        // keep the same order. The amount handed over is the one from before the call.
        const int index = QStringList{"ZaklDPHs", "DPHs", "ZaklDPHz", "DPHz"}.indexOf(c.field);
        EXPECT_EQ(call.Amount, before.split(' ')[index].toDouble());
        EXPECT_EQ(Amounts(), c.amounts);
        EXPECT_EQ(Pokl().State(), db::TDataSetState::dsEdit) << "the one edit goes on";
    }
    Pokl().Cancel();

    // Without a VAT date the calculator gets today; an empty amount is 0.
    lib::TClockOverride clock(QDate(2026, 7, 8));
    Pokl().Insert();
    CalculateVat(Pokl().FieldByName("DPHs"), Answer(false, {}));
    EXPECT_EQ(lib::DateTimeToQDate(call.Date), QDate(2026, 7, 8));
    EXPECT_EQ(call.Amount, 0);
    Pokl().Cancel();
}

TEST_F(VatCalculator, AFieldThatCannotChangeIsNamedFirstInTheOrderAndNothingIsWritten)
{
    struct Case {
        QStringList readOnly;
        const char* field;
        bool split;
        QString named;
    };
    // The fields are checked in the order ZaklDPHs, DPHs, ZaklDPHz, DPHz, whichever of them
    // called: with DPHz and DPHs both locked the message names DPHs. A split needs all four, so a
    // lock on a field other than the caller's stops it too.
    const Case cases[] = {
        {{"ZaklDPHs"}, "ZaklDPHz", true, "ZaklDPHs"},
        {{"DPHs"}, "ZaklDPHz", true, "DPHs"},
        {{"ZaklDPHz"}, "DPHs", true, "ZaklDPHz"},
        {{"DPHz"}, "ZaklDPHs", true, "DPHz"},
        {{"DPHz", "DPHs"}, "ZaklDPHz", true, "DPHs"},
        {{"DPHz"}, "DPHz", false, "DPHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readOnly.join(',').toStdString() + " " + c.field);
        for (const QString& f : c.readOnly)
            Pokl().FieldByName(f).ReadOnly = true;
        boxes.Expect(ui::IDOK, QStringLiteral("Údaj %1 nelze změnit").arg(c.named));
        EXPECT_FALSE(CalculateVat(Pokl().FieldByName(c.field), Answer(true, {true, 5, c.split, 100, 10})));
        // The check comes before the edit begins, so a refusal leaves the record in browse with
        // nothing to cancel.
        EXPECT_EQ(Pokl().State(), db::TDataSetState::dsBrowse) << "no edit began";
        EXPECT_EQ(Amounts(), "0 0 0 0");
        // The locks are taken off again, or the next case would name a field locked by this one.
        for (const QString& f : c.readOnly)
            Pokl().FieldByName(f).ReadOnly = false;
    }
}

TEST_F(VatCalculator, AnEditTheRulesRefuseWritesNothing)
{
    // The document lies before the processed period now.
    Other("UPDATE %1.LFirma SET ZpracovavaneObdobiOd = '2026-04-01', ZpracovavaneObdobiDo = '2026-12-31'");
    // The firm's row is read again first, then the change is announced and the tables are opened
    // again, so that the rules work with the new period. The document has to be found again after
    // that.
    dmL->taFirma().Refresh();
    dmL->FirmChanged();
    dmL->OpenTables();
    ASSERT_TRUE(Go("p0001"));
    boxes.Expect(ui::IDOK, QStringLiteral("není ve zpracovávaném období"));
    // A refusal by the rules leaves CalculateVat as an abort, unlike a locked field, where it
    // returns false. Callers have both ways to reckon with.
    EXPECT_EQ(Outcome([&] { CalculateVat(Pokl().FieldByName("DPHz"), Answer(true, {false, 0, true, 100, 21})); }),
              "abort");
    EXPECT_EQ(Pokl().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Amounts(), "0 0 0 0");
}

// --- the document template ---------------------------------------------------------------------------------

class CashTemplate : public CashFixture {
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        Open("J");
    }
};

TEST_F(CashTemplate, TheNewDocumentKeepsItsDesignationDateSeriesNumberAndPostedMark)
{
    // The cash book shows the series "p": new documents take its next number.
    const TSeriesWindowStub window(*session, dmL->dbS(), Pokl(), ledger::kPokladnaFormClass, "p");
    ASSERT_TRUE(window.Found());
    Add("p0001", "NA", 123.5);
    ASSERT_TRUE(Go("p0001"));
    // The source must be posted, or the "N" of the new document below would prove nothing: it
    // could have come from the template.
    ASSERT_EQ(Pokl().FieldByName("Uctovano").AsString(), "A");
    QString text = shell::RecordTemplateText(Pokl());
    // A template written by hand, without a line for the variable symbol.
    text.replace(QRegularExpression("VarSym=[^\\r\\n]*"), QString());
    // The original gets a variable symbol after the text was taken. The new document's empty
    // VarSym thus shows that a field without a line is filled neither from the template nor from
    // the record the table stood on.
    Pokl().Edit();
    Pokl().FieldByName("VarSym").SetAsString("777");
    Pokl().Post();

    // An insert begun and cancelled tells which designation comes next. The template's insert must
    // then get the same p0002, so a cancelled insert uses up no number.
    Pokl().Insert();
    const QString doklad = Pokl().FieldByName("Doklad").AsString();
    Pokl().Cancel();
    InsertDocumentFromTemplate(Pokl(), text);
    EXPECT_EQ(Pokl().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), doklad);
    EXPECT_EQ(doklad, "p0002");
    EXPECT_EQ(Pokl().FieldByName("DoklCislo").AsString(), doklad.mid(1));
    EXPECT_TRUE(Pokl().FieldByName("Datum").IsNull()) << "not the template's 1.3.2026";
    EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "N") << "the new document is not posted before its save";
    // The template's values, and none where it has no line.
    EXPECT_EQ(Pokl().FieldByName("Druh").AsString(), "NA");
    EXPECT_EQ(Pokl().FieldByName("Castka").AsFloat(), 123.5);
    EXPECT_TRUE(Pokl().FieldByName("VarSym").IsNull());
    // The template left the date empty, so it is entered here before the save.
    Pokl().FieldByName("Datum").SetValue(QDate(2026, 3, 5));
    Pokl().Post();
    EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "A") << "its own save posts it";
    // Each posted document has three colons in the journal's text, so six mean that the original
    // and the new one are both posted, once each.
    EXPECT_EQ(Journal().count(':'), 2 * 3);
}

// --- the layout -------------------------------------------------------------------------------------

class CashLayout : public CashFixture {};

TEST_F(CashLayout, TypeAndOptionsDecidePanelsCaptionsSizesAndFocusMoves)
{
    struct Case {
        const char* type;
        // centres sets three options of the firm at once: Strediska, Vykony and Zakazky.
        bool cizi, pomerem, centres;
        QString caption;
        QStringList shown, hidden;
        QStringList captions; // "label=text"
        int width, split;
        bool resize;
        TSplitReturn splitReturn;
        QString focusFrom, focusTo;
    };
    const QStringList centres{"fedStredisko", "laStredisko", "fedVykon", "laVykon", "fedZakazka", "laZakazka"};
    const QStringList centresH{"fedStrediskoH", "laStrediskoH", "fedVykonH", "laVykonH", "fedZakazkaH", "laZakazkaH"};
    // The options change details within one type. Foreign currencies turn laDPH from "DPH" to
    // "Celkem"; the rate is captioned "Kurz Eura", but plain "Kurz" when pomerem is set too. For
    // "H" they also show paMena2 and widen the window from 580 to 715.
    const Case cases[] = {
        {"P", false, false, false, "Pokladna", {"paDoklad", "paPU", "laCelkem"},
         QStringList{"paJU", "paHotovost", "paMena2", "TabSetDPHCizi"} + centres, {"laDPH=DPH"}, 615, 223, false,
         TSplitReturn::WhenDefaultSplit, "fedSloupec", "fedUcetMD"},
        {"P", true, false, true, "Pokladna", QStringList{"paDoklad", "paPU", "TabSetDPHCizi"} + centres,
         {"paJU", "paHotovost", "laCelkem"},
         {"laDPH=Celkem", "laKurz=Kurz Eura", "laCastkaVlastni=&Částka CZK"}, 615, 223, false,
         TSplitReturn::WhenDefaultSplit, "fedUcetMD", ""},
        {"J", true, true, false, "Pokladna", {"paDoklad", "paJU", "TabSetDPHCizi", "paMena2"},
         QStringList{"paPU", "paHotovost", "laCelkem"} + centres, {"laDPH=Celkem", "laKurz=Kurz"}, 615, 223, true,
         TSplitReturn::UnlessMaximized, "fedUcetD", "fedSloupec"},
        {"J", false, true, true, "Pokladna", QStringList{"paDoklad", "paJU", "laCelkem"} + centres,
         {"paPU", "paHotovost", "TabSetDPHCizi"}, {"laDPH=DPH"}, 615, 223, true, TSplitReturn::UnlessMaximized,
         "fedUcetMD", "fedSloupec"},
        {"H", false, false, true, "Hotovost", QStringList{"paHotovost"} + centresH, {"paDoklad", "paMena2"}, {},
         580, 117, true, TSplitReturn::UnlessMaximized, "fedSloupec", ""},
        {"H", true, false, false, "Hotovost", {"paHotovost", "paMena2"}, QStringList{"paDoklad"} + centresH,
         {"laKurzH=Kurz Eura", "laCastkaVlastniH=&Částka CZK"}, 715, 117, true, TSplitReturn::UnlessMaximized,
         "fedUcetMD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 cizi=%2 pomerem=%3 centres=%4").arg(c.type).arg(c.cizi).arg(c.pomerem).arg(c.centres).toStdString());
        Connect(c.type, "Mena, PouzitCiziMeny, PrepMenyPomerem, Strediska, Vykony, Zakazky",
                {"CZK", c.cizi, c.pomerem, c.centres, c.centres, c.centres});
        const TCashLayoutInput in = CashLayoutInput();
        const TDocumentLayout type = CashTypeLayout(in);
        const TDocumentLayout options = CashOptionsLayout(in);
        // What the options say of a control goes before what the type says. A control neither of
        // them names gives no value, which equals neither true nor false, so it fails in both
        // lists instead of passing as hidden.
        auto shown = [&](const QString& control) -> std::optional<bool> {
            if (const bool* s = options.ShownOf(control))
                return *s;
            if (const bool* s = type.ShownOf(control))
                return *s;
            return std::nullopt;
        };
        EXPECT_EQ(type.Caption, c.caption);
        for (const QString& s : c.shown)
            EXPECT_EQ(shown(s), true) << s.toStdString();
        for (const QString& s : c.hidden)
            EXPECT_EQ(shown(s), false) << s.toStdString();
        for (const QString& cap : c.captions)
            EXPECT_EQ(options.CaptionOf(cap.section('=', 0, 0)), cap.section('=', 1)) << cap.toStdString();
        EXPECT_EQ(type.BaseWidth, c.width);
        // -1 means that the options set no width and the type's stands; only "H" gets one from
        // them.
        EXPECT_EQ(options.BaseWidth, *c.type == 'H' ? c.width : -1) << "the options set the household's width again";
        EXPECT_EQ(type.SplitHeight, c.split);
        EXPECT_EQ(type.ResizeAtBase, c.resize);
        EXPECT_EQ(type.SplitReturn, c.splitReturn);
        EXPECT_EQ(type.FocusMoveFrom(c.focusFrom), c.focusTo);
        // The firm's row is removed so that the next case connects with its own row alone.
        Other("DELETE FROM %1.LFirma");
    }

    // The tab set's pages.
    const TDocumentLayout vat = DocumentTabLayout(0), currency = DocumentTabLayout(1);
    // ShownOf gives a pointer, null for a control the layout does not name, so these lines need
    // both pages to name all three controls.
    EXPECT_TRUE(*vat.ShownOf("paDPH") && !*vat.ShownOf("paCiziMeny") && *vat.ShownOf("fedCaNazevTypuDPH"));
    EXPECT_TRUE(!*currency.ShownOf("paDPH") && *currency.ShownOf("paCiziMeny") && !*currency.ShownOf("fedCaNazevTypuDPH"));
    EXPECT_EQ(vat.CaptionOf("laDPH"), " DPH ");
    EXPECT_EQ(currency.CaptionOf("laDPH"), " Měna ");
    EXPECT_EQ(vat.FocusMoveFrom("fedKurz"), "fedDatumDPH");
    // With the currency page in front the VAT panel is hidden, so every move to one of its fields
    // is turned to the rate. A field outside the panel, such as fedCastka, has no move.
    for (const char* f : {"fedDatumDPH", "fedTypDPH", "fedZaklDPHz", "fedDPHz", "fedZaklDPHs", "fedDPHs", "fedBezDane"})
        EXPECT_EQ(currency.FocusMoveFrom(f), "fedKurz") << f;
    EXPECT_EQ(currency.FocusMoveFrom("fedCastka"), "");
}

} // namespace
} // namespace orbela::test
