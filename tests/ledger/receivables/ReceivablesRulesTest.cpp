// The receivables' own rules: direction by agenda and credit note, the checks
// of a single-entry, a double-entry and a household firm, the amounts in the
// own currency, the payment state, the suggestions, the delete with its items
// and the address book's pending change.
#include "ledger/receivables/ReceivablesFixture.h"

#include "ledger/rules/PZRules.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/locks/FileLockProvider.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class ReceivablesRules : public ReceivablesFixture {
protected:
    QStringList Texts(const data::TMsgList& list) { return list.Texts(); }
};

// Each case saves one new record and then pays it twice. A receipt of 100 and an expense of 40
// come to 100 - 40 = 60 on a receivable, while a payable counts the same documents the other way
// round, 40 - 100 = -60.
TEST_F(ReceivablesRules, TheDirectionByAgendaAndCreditNoteAndTheSignOfCashPayments)
{
    Open();
    struct Case {
        const char* dokladS;
        // Typed first because the direction is read right after the designation: f0005 and f0006
        // share the series "f" and differ in this type, which must be enough to turn V into P.
        const char* typ; // invoice type, typed before the designation
        const char* druh;
        const char* smer;
        const char* paid; // after a cash receipt of 100 and a cash expense of 40
    };
    const Case cases[] = {
        {"z0001", "", "TR", "P", "60 60"},     // the kind's direction
        {"z0002", "", "NA", "V", "-60 -60"},
        {"f0005", "F", "NA", "V", "-60 -60"},  // a received invoice is a payable
        {"f0006", "D", "TR", "P", "60 60"},    // its credit note a receivable
        {"vf0001", "F", "TR", "P", "60 60"},   // an issued invoice is a receivable
        {"vf0002", "D", "NA", "V", "-60 -60"}, // its credit note a payable
    };
    // Numbers the cash documents across the cases, two to a case and padded to four digits, so
    // that p0001 to p0012 never collide.
    int n = 0;
    for (const Case& c : cases) {
        PZ().Insert();
        PZ().FieldByName("TypDokladu").SetAsString(c.typ);
        PZ().FieldByName("Druh").SetAsString(c.druh);
        PZ().FieldByName("DokladS").SetAsString(c.dokladS);
        // The test never types SmerPlatby; the value read here is what the rules derived from the
        // type, the kind and the designation.
        EXPECT_EQ(PZ().FieldByName("SmerPlatby").AsString(), c.smer) << c.dokladS;
        EXPECT_EQ(dmL->taPZSmerPlatbyP(), QString(c.smer) == "P") << c.dokladS;
        PZ().FieldByName("DatumSpl").SetValue(QDate(2026, 3, 15));
        PZ().FieldByName("CelkemVlastni").SetAsFloat(1000);
        PZ().Post();
        Pay(QStringLiteral("p%1").arg(++n, 4, 10, QLatin1Char('0')), "TR", 100, c.dokladS);
        Pay(QStringLiteral("p%1").arg(++n, 4, 10, QLatin1Char('0')), "NA", 40, c.dokladS);
        EXPECT_EQ(Paid(c.dokladS), c.paid) << c.dokladS;
        // The amounts kept up payment by payment must equal a fresh sum over the payments that
        // name the row; a wrong sign in one of the two ways shows up here.
        EXPECT_EQ(Paid(c.dokladS), RebuiltPaid(c.dokladS)) << c.dokladS;
    }
    // The agenda follows the series; a series without one gives "PZ".
    EXPECT_EQ(Value("SELECT group_concat(Agenda, ' ') FROM (SELECT Agenda FROM %1.Lpz WHERE DoklSCislo > '0002'"
                    " OR DoklSRada <> 'f' ORDER BY _rid)")
                  .toString(),
              "PZ PZ PF PF VF VF");
}

// Runs one table of cases under three firm types and compares the three message lists separately,
// so that a message that lands in the wrong list fails as well as one that is missing.
TEST_F(ReceivablesRules, TheChecksOfSingleEntryDoubleEntryAndHouseholdFirms)
{
    const QString total = "Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění.";
    const QString account = "Není vyplněn bankovní účet. Pokud budete chtít vystavit převodní příkaz, doplňte "
                            "bankovní účet příjemce.";
    const QString direction = "Směr platby neodpovídá zadanému druhu.";
    struct Case {
        const char* what;
        const char* druh;
        // Runs after FillPZ has typed a sound record of 1000, so each case spoils just the values
        // it names.
        std::function<void(lib::TFTable&)> set;
        // per firm type J, P, H: errors, warnings and tips (beginnings of the texts)
        QStringList errors[3], warnings[3], tips[3];
    };
    // Gives the record a base and a VAT amount to hold against the total of 1000: 826.03 + 173.47
    // = 999.50 is 0.50 short and a tip, 826.45 + 172.55 = 999.00 is 1.00 short and already a
    // warning. The inner lambda captures by value because it runs long after this call has
    // returned.
    auto vat = [](const char* typ, double zaklad, double dph) {
        return [=](lib::TFTable& t) {
            t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
            Quiet(t.FieldByName("TypDPH"), typ);
            Quiet(t.FieldByName("ZaklDPHz"), zaklad);
            Quiet(t.FieldByName("DPHz"), dph);
            Quiet(t.FieldByName("CelkemVlastni"), 1000.0);
        };
    };
    // A new record starts with the firm's own account, so the field has to be emptied before the
    // warning can appear.
    auto noAccount = [](lib::TFTable& t) { Quiet(t.FieldByName("BaUcet"), QVariant()); };
    const QStringList none;
    const Case cases[] = {
        {"a sound receivable", "TR", [](lib::TFTable&) {}, {}, {}, {}},
        {"a payable without an account: not for a household", "NA", noAccount, {}, {{account}, {account}, {}}, {}},
        {"a receivable needs none", "TR", noAccount, {}, {}, {}},
        {"errors hide the warnings", "NA",
         [noAccount](lib::TFTable& t) {
             // Alone this would give the account warning; together with the missing due date,
             // which is an error, the list of warnings must stay empty.
             noAccount(t);
             Quiet(t.FieldByName("DatumSpl"), QVariant());
         },
         {{"Nezadaná hodnota údaje"}, {"Nezadaná hodnota údaje"}, {"Nezadaná hodnota údaje"}}, {}, {}},
        {"a direction against the kind: not for double entry", "TR",
         [](lib::TFTable& t) { Quiet(t.FieldByName("SmerPlatby"), "V"); }, {{direction}, {}, {direction}},
         {}, {}},
        {"wrong kind, direction and way, in this order", "TR",
         [](lib::TFTable& t) {
             // Three faults at once show that the checks do not stop at the first. The texts are
             // compared by position, so the order of the checks is part of what is tested.
             Quiet(t.FieldByName("Druh"), "XX");
             Quiet(t.FieldByName("SmerPlatby"), "Q");
             // An emptied value leaves nothing between the words of its message, hence the two
             // blanks before the bracket in the expected text.
             Quiet(t.FieldByName("ZpusobUctovani"), QVariant());
         },
         {{"Chybný druh účtování XX.", "Chybný směr platby Q (", "Chybný způsob účtování  ("},
          {"Chybný druh účtování XX.", "Chybný směr platby Q (", "Chybný způsob účtování  ("},
          {"Chybný druh účtování XX.", "Chybný směr platby Q (", "Chybný způsob účtování  ("}},
         {}, {}},
        {"1000.00 against 999.50: a tip", "TR", vat("T", 826.03, 173.47), {}, {}, {{total}, {total}, {total}}},
        {"warnings hide the tips: not for a household, which gets no account warning", "NA",
         [vat, noAccount](lib::TFTable& t) {
             // A tip and a warning together. The firm types J and P have the account warning and
             // so lose the tip of the 0.50 difference; H has no such warning and keeps it.
             vat("T", 826.03, 173.47)(t);
             noAccount(t);
         },
         {}, {{account}, {account}, {}}, {{}, {}, {total}}},
        {"1000.00 against 998.90: a warning", "TR", vat("T", 825.53, 173.37), {}, {{total}, {total}, {total}}, {}},
        // 826.45 + 172.55 lands a hair off 999 in doubles; at hundredths it is one unit exactly.
        {"1000.00 against 999.00: a warning", "TR", vat("T", 826.45, 172.55), {}, {{total}, {total}, {total}}, {}},
        {"a foreign VAT group is not compared", "TR", vat("Z", 500, 0), {}, {}, {}},
        {"a VAT group not in the list, and the total", "TR", vat("X", 826.45, 172.55), {},
         {{"Typ DPH X není v seznamu skupin DPH.", total},
          {"Typ DPH X není v seznamu skupin DPH.", total},
          {"Typ DPH X není v seznamu skupin DPH.", total}},
         {}},
    };
    // The position here is also the index into the errors, warnings and tips of a case, so the
    // order must stay J, P, H.
    const char* types[] = {"J", "P", "H"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(types[i]);
        // The firm is opened and its VAT groups are inserted once; the later rounds switch the
        // type on the same data. "T" is a domestic group, "Z" is marked foreign, and "X" is left
        // out of the list on purpose.
        if (i == 0) {
            Open(types[i]);
            Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0),"
                  " ('Z', 'Zahraničí', 'U', 1)");
        } else {
            SetType(types[i]);
        }
        for (const Case& c : cases) {
            // The same number serves each case because the record is cancelled at the end of the
            // round and never stored.
            FillPZ("z0001", c.druh, 1000);
            c.set(PZ());
            data::TMsgList errors, warnings, tips;
            // Asks for the messages directly instead of through a save, so no dialog has to be
            // scripted here.
            dmL->taPZMsgs(errors, warnings, tips, nullptr);
            // An ASSERT inside a lambda leaves just the lambda: when the counts differ, the
            // comparison by index is skipped for that list, and the other lists and cases still
            // run. The expected texts are beginnings, so a message may go on after them.
            auto check = [&c](const QStringList& got, const QStringList& want, const char* kind) {
                ASSERT_EQ(got.size(), want.size()) << c.what << " " << kind << ": " << got.join(" / ").toStdString();
                for (qsizetype k = 0; k < want.size(); ++k)
                    EXPECT_TRUE(got[k].startsWith(want[k])) << c.what << ": " << got[k].toStdString();
            };
            check(errors.Texts(), c.errors[i], "errors");
            check(warnings.Texts(), c.warnings[i], "warnings");
            check(tips.Texts(), c.tips[i], "tips");
            PZ().Cancel();
        }
    }
}

TEST_F(ReceivablesRules, TheDiscrepancyDialogBeforeTheSaveAndTheStoredMessages)
{
    Open();
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0)");
    // A payable without an account: the warning is shown and ignored, then stored with the record.
    FillPZ("z0001", "NA", 1000);
    Quiet(PZ().FieldByName("BaUcet"), QVariant());
    // The answer is scripted before the save that asks for it. With a warning alone IDCANCEL lets
    // the save go on, which the stored message and the series' next number, moved from 0001 to
    // 0002, confirm below.
    dialogs.ExpectCheck(ui::IDCANCEL);
    PZ().Post();
    // Stops the test here if no list was shown, since the next lines read the first one by index.
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, "Nesrovnalosti - Pohledávky a závazky");
    EXPECT_TRUE(dialogs.Lists()[0].warnings.value(0).startsWith("Není vyplněn bankovní účet."));
    EXPECT_EQ(Stored("TfmLPZ").size(), 1);
    EXPECT_EQ(Pristi("z"), "0002");
    // An error refuses the save whatever the dialog says.
    FillPZ("z0002", "TR", 1000);
    Quiet(PZ().FieldByName("DatumSpl"), QVariant());
    // The same answer as for the warning above, but with an error the record must stay unsaved and
    // in insert, with what was typed still in it.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_FALSE(TryPost(PZ()));
    EXPECT_EQ(PZ().State(), db::TDataSetState::dsInsert);
    PZ().Cancel();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Lpz WHERE DokladS = 'z0002'").toInt(), 0);
}

TEST_F(ReceivablesRules, AmountsInTheOwnCurrency)
{
    Open("J", true);
    // A rate quoted for 100 units, so that the currency's quantity has to be taken over together
    // with its rate further down.
    Other("INSERT INTO %1.Lmeny(Mena, Nazev, Kurz, Mnozstvi) VALUES ('HUF', 'Forint', 6.85, 100)");
    FillPZ("z0001", "TR", 1000);
    auto& t = PZ();
    auto num = [&t](const char* name) { return t.FieldByName(name).AsFloat(); };
    // The firm's currency, quoted 1 for 1: the total in the own currency is the total.
    EXPECT_EQ(t.FieldByName("Mena").AsString(), "CZK");
    EXPECT_DOUBLE_EQ(num("Celkem"), 1000);
    struct Case {
        const char* what;
        double kurz;
        int kurzMn;
        double zalohy, zalohyVlastni;
    };
    // Own amount = amount * rate / quantity: 200 * 25 / 100 = 50, 300 * 25 / 1 = 7500 with the
    // quantity 0 read as 1, which also avoids a division by zero, and 10 * 25.3 / 1 = 253.
    const Case cases[] = {
        {"a rate of 25 for 100 units", 25, 100, 200, 50},
        {"a quantity of 0 counts as 1", 25, 0, 300, 7500},
        {"a rate of 25.3 for one unit", 25.3, 1, 10, 253},
    };
    for (const Case& c : cases) {
        t.FieldByName("Kurz").SetAsFloat(c.kurz);
        t.FieldByName("KurzMn").SetAsInteger(c.kurzMn);
        // Typed after the rate and the quantity, so that the conversion made by this change
        // already works with the new ones.
        t.FieldByName("Zalohy").SetAsFloat(c.zalohy);
        t.FieldByName("Uhrazeno").SetAsFloat(c.zalohy);
        EXPECT_DOUBLE_EQ(num("ZalohyVlastni"), c.zalohyVlastni) << c.what;
        EXPECT_DOUBLE_EQ(num("UhrazVlastni"), c.zalohyVlastni) << c.what;
    }
    // Another rate than 1 for 1: the own-currency total leaves the other alone.
    t.FieldByName("CelkemVlastni").SetAsFloat(2530);
    // The last case left a rate of 25.3 for one unit, at which 2530 would convert back to 100; the
    // 1000 shows that no such conversion took place.
    EXPECT_DOUBLE_EQ(num("Celkem"), 1000);
    // A change of currency takes its rate for its quantity; one not in the list 1 for 1.
    struct Mena {
        const char* mena;
        double kurz;
        int mn;
    };
    // The order matters: EUR has to bring the quantity back from 100 to 1, and XYZ has to bring
    // the rate back from 25.3 to 1 instead of keeping that of the currency before it.
    for (const Mena& m : {Mena{"HUF", 6.85, 100}, Mena{"EUR", 25.3, 1}, Mena{"XYZ", 1, 1}}) {
        t.FieldByName("Mena").SetAsString(m.mena);
        EXPECT_DOUBLE_EQ(num("Kurz"), m.kurz) << m.mena;
        EXPECT_EQ(t.FieldByName("KurzMn").AsInteger(), m.mn) << m.mena;
    }
    t.Cancel();
}

TEST_F(ReceivablesRules, ThePaymentStateAndTheFullyPaidMark)
{
    Open();
    // Paid below as 0.10 + 0.20 + 0.30, which in doubles gives 0.6000000000000001 and not 0.6, so
    // an exact comparison would not see the record as paid in full.
    AddPZ("z0001", "TR", 0.60);
    auto state = [this] { return PZ().FieldByName("CaStavUhrad").AsString(); };
    ASSERT_TRUE(GoPZ("z0001"));
    {
        // The due date typed by FillPZ is 15 March. On that day the record is not overdue yet; on
        // the 16th it is. The refresh makes the state be worked out again under the replaced
        // clock.
        lib::TClockOverride clock(QDate(2026, 3, 15));
        PZ().Refresh();
        EXPECT_EQ(state(), "Žádná úhrada");
    }
    {
        lib::TClockOverride clock(QDate(2026, 3, 16));
        PZ().Refresh();
        EXPECT_EQ(state(), "Žádná úhrada, po splatnosti");
    }
    // Three payments that sum to the total in doubles only approximately.
    Pay("p0001", "TR", 0.10, "z0001");
    Pay("p0002", "TR", 0.20, "z0001");
    ASSERT_TRUE(GoPZ("z0001"));
    EXPECT_EQ(state(), "Částečně uhrazeno 0,30");
    // This station opens it for edit; the third payment commits elsewhere meanwhile.
    PZ().Edit();
    PZ().FieldByName("Text").SetAsString("Zaplaceno");
    Other("UPDATE %1.Lpz SET Uhrazeno = Uhrazeno + 0.30, UhrazVlastni = UhrazVlastni + 0.30 WHERE DokladS = 'z0001'");
    // The record opened by Edit still holds 0.30 paid of 0.60, while the file already holds 0.60.
    // The mark must therefore be judged by the stored amount, and the save must not write the old
    // 0.30 back over it.
    PZ().Post();
    EXPECT_EQ(Value("SELECT UhrazenoVse FROM %1.Lpz WHERE DokladS = 'z0001'").toInt(), 1);
    PZ().Refresh();
    ASSERT_TRUE(GoPZ("z0001"));
    EXPECT_EQ(state(), "Uhrazeno");
    // Overpaid: the mark stays, the state says so.
    Pay("p0003", "TR", 1, "z0001");
    ASSERT_TRUE(GoPZ("z0001"));
    // The state names the whole sum paid, 0.60 + 1.00 = 1.60, and not the excess of 1.00.
    EXPECT_EQ(state(), "Zaplaceno více 1,60");
    PZ().Edit();
    // A save without a change judges the mark again; more than the total must count as paid in
    // full too.
    PZ().Post();
    EXPECT_TRUE(PZ().FieldByName("UhrazenoVse").AsBoolean());
}

TEST_F(ReceivablesRules, SuggestedValuesAndANewRecordsValues)
{
    Open();
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0)");
    // Prepares two later suggestions: the kind TR brings the VAT group T, and the series "f"
    // brings the invoice type Z.
    Other("UPDATE %1.Ldruhy SET TypDPH = 'T' WHERE Druh = 'TR'");
    Other("UPDATE %1.Ldoklady SET TypDokladu = 'Z' WHERE Rada = 'f'");
    // The new record in the series chosen in the window's tree.
    db::TDataSource navigator;
    navigator.SetDataSet(&dmL->taDoklRady());
    ASSERT_TRUE(dmL->taDoklRady().Locate("Rada", "z"));
    // Linking the table to the series list makes the next insert take its series from the row
    // located there, so "z" and its next number 0001 give z0001 without anything being typed.
    PZ().SetMasterFields("Rada");
    PZ().SetMasterSource(&navigator);
    PZ().Insert();
    auto& t = PZ();
    EXPECT_EQ(t.FieldByName("DokladS").AsString(), "z0001");
    EXPECT_EQ(t.FieldByName("Agenda").AsString(), "PZ");
    EXPECT_EQ(t.FieldByName("ZpusobUctovani").AsString() + t.FieldByName("Mena").AsString(), "ACZK");
    EXPECT_EQ(t.FieldByName("BaUcet").AsString() + "/" + t.FieldByName("KodBanky").AsString(), "19-2000145399/0800");
    EXPECT_FALSE(t.FieldByName("UhrazenoVse").AsBoolean());
    // Asks for a suggestion without storing it: the handler gets a local copy of the field's
    // value, which it may replace or leave. A variable symbol already typed thus comes back as it
    // was.
    auto suggest = [&t, this](const char* name) {
        QVariant v = t.FieldByName(name).Value();
        dmL->taPZDefaultValue(t.FieldByName(name), v);
        return v.toString();
    };
    EXPECT_EQ(suggest("DatumSpl"), ""); // only with a date
    t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
    EXPECT_EQ(suggest("DatumSpl"), "2026-03-15"); // the firm's 14 days
    t.FieldByName("Druh").SetAsString("TR");
    EXPECT_EQ(suggest("Text"), "Tržby");
    EXPECT_EQ(suggest("ParovaciZnak") + " " + suggest("VarSym"), "z0001 0001");
    EXPECT_EQ(suggest("DatumDPH"), "2026-03-01");
    EXPECT_EQ(suggest("TypDPH"), ""); // only once a VAT date is set
    t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
    EXPECT_EQ(suggest("TypDPH"), "T");
    Quiet(t.FieldByName("ZaklDPHs"), 10.5);
    Quiet(t.FieldByName("BezDane"), 2.25);
    // The base and the untaxed part add up to the suggested total, 10.50 + 2.25 = 12.75.
    EXPECT_EQ(suggest("CelkemVlastni"), "12.75");
    EXPECT_EQ(suggest("KurzMn"), "1");
    t.Cancel();
    // The navigator is local to this test while the table lives on in the module, so the link is
    // taken off here; the record that follows also belongs to another series than the one chosen.
    PZ().SetMasterSource(nullptr);
    PZ().SetMasterFields("");
    // A received invoice keeps its own variable symbol; its series gives its invoice type.
    FillPZ("f0005", "NA", 100);
    Quiet(t.FieldByName("VarSym"), "2026-77");
    EXPECT_EQ(suggest("VarSym"), "2026-77");
    EXPECT_EQ(suggest("TypDokladu"), "Z");
    t.Cancel();
}

TEST_F(ReceivablesRules, APartnerGivesAPayableItsAccountAndAReceivableKeepsTheFirms)
{
    Open();
    Other("INSERT INTO %1.LAdresy(Firma, Nazev, Titul, KrestniJmeno, Prijmeni, Ulice, PSC, Misto, ICO, TypCeny,"
          " UrokZProdleni, BaUcet, KodBanky, SpecSym) VALUES ('A1', 'Dodavatel', 'Ing.', 'Jan', 'Novák', 'Dlouhá 1',"
          " '110 00', 'Praha', '12345678', 'VO', 0.05, '123-456', '0100', '77')");
    // The same partner is used for both kinds, so the names, the address and the penalty rate must
    // agree and the bank account alone may differ.
    for (const char* druh : {"NA", "TR"}) {
        FillPZ("z0001", druh, 100);
        auto& t = PZ();
        t.FieldByName("Firma").SetAsString("A1");
        t.FieldByName("Prijemce").SetAsString("A1");
        EXPECT_EQ(t.FieldByName("FirmaNazev").AsString() + "|" + t.FieldByName("FirmaJmeno").AsString() + "|"
                      + t.FieldByName("FirmaMisto").AsString() + "|" + t.FieldByName("TypCeny").AsString(),
                  "Dodavatel|Ing. Jan Novák |Praha|VO");
        EXPECT_DOUBLE_EQ(t.FieldByName("ProcPenale").AsFloat(), 0.05);
        // The postal code keeps its five digits in the document's field of five.
        EXPECT_EQ(t.FieldByName("FirmaPSC").AsString() + "|" + t.FieldByName("PrijemcePSC").AsString(), "11000|11000");
        EXPECT_EQ(t.FieldByName("PrijemceNazev").AsString() + "|" + t.FieldByName("PrijemceICO").AsString(),
                  "Dodavatel|12345678");
        EXPECT_EQ(t.FieldByName("CaNazevFirmy").AsString(), "Dodavatel/ Praha");
        // A payable is paid to the partner, hence the partner's account; a receivable is paid to
        // the firm, so it keeps the account that the new record took from the firm's settings.
        EXPECT_EQ(t.FieldByName("BaUcet").AsString() + "/" + t.FieldByName("KodBanky").AsString(),
                  QString(druh) == "NA" ? "123-456/0100" : "19-2000145399/0800")
            << druh;
        EXPECT_EQ(t.FieldByName("CaNazevTypuPZ").AsString(), QString(druh) == "NA" ? " Závazek " : " Pohledávka ");
        t.Cancel();
    }
}

TEST_F(ReceivablesRules, ADuplicateNumberOffersTheNextOne)
{
    Open();
    AddPZ("z0001", "TR", 100);
    FillPZ("z0001", "TR", 50);
    boxes.Expect(ui::IDYES, "Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?");
    // Even after a yes the save is broken off: the record stays in insert with the raised number,
    // and it takes a second Post to store it.
    EXPECT_THROW(PZ().Post(), db::EAbort);
    EXPECT_EQ(PZ().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "z0002");
    // The split number must move together with the whole designation, because payments are joined
    // to their receivable by series and number.
    EXPECT_EQ(PZ().FieldByName("DoklSCislo").AsString(), "0002");
    PZ().Post();
    EXPECT_EQ(Pristi("z"), "0003");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].caption.endsWith("Pohledávky a závazky"));
}

class ReceivablesDelete : public ReceivablesRules {
protected:
    void SetUp() override
    {
        ReceivablesRules::SetUp();
        // Record locks between stations, for every firm table opened from now on.
        session->SetLockProvider(&locks);
    }
    int Items(const QString& cislo)
    {
        return Value("SELECT count(*) FROM %1.Lpzp WHERE DoklSRada = 'z' AND DoklSCislo = ?", {cislo}).toInt();
    }
    // The session is handed the address of this provider, so it is a member of the fixture and not
    // a local of SetUp.
    db::locks::TFileLockProvider locks{QStringLiteral("Novák")};
};

TEST_F(ReceivablesDelete, AnItemThatCannotBeDeletedKeepsTheReceivableAndAllItsItems)
{
    Open();
    AddPZ("z0001", "TR", 100);
    AddPZ("z0002", "TR", 100);
    Pay("p0001", "TR", 40, "z0001");
    // Three items for each of two receivables: those of z0002 show that a delete does not reach
    // past its own record.
    for (const char* cislo : {"0001", "0002"})
        for (int klic = 1; klic <= 3; ++klic)
            Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Text) VALUES ('z', ?, ?, 'Položka')",
                  {cislo, klic});
    // Another station holds the second item of z0001 in edit.
    db::TSession otherSession(tmp.file("station.sqlite"));
    db::locks::TFileLockProvider otherLocks(QStringLiteral("Svoboda"));
    otherSession.SetLockProvider(&otherLocks);
    db::TDatabase otherDb(otherSession, "OtherLS", firmRoot + "/LDATA/S");
    {
        db::TTable held(otherSession);
        held.SetDatabase(&otherDb);
        held.SetTableName("Lpzp.DB");
        held.Open();
        // The middle item is held on purpose: a delete that goes through the items one by one may
        // have removed the first before it meets the lock, and that one must be back afterwards
        // too.
        ASSERT_TRUE(held.Locate("DoklSCislo;Klic", QVariantList{"0001", 2}));
        held.Edit();
        ASSERT_TRUE(GoPZ("z0001"));
        boxes.Expect(ui::IDOK, "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky "
                               "dokladu.");
        EXPECT_THROW(PZ().Delete(), db::EAbort);
        EXPECT_EQ(Paid("z0001"), "40 40");
        EXPECT_EQ(Items("0001"), 3);
        EXPECT_EQ(Items("0002"), 3);
        EXPECT_FALSE(dmL->taPZP().Active()); // the module's item cursor is closed again
        // Ends the other station's edit and with it the lock; without this the second delete below
        // would be refused as well.
        held.Cancel();
    }
    // Given back, the receivable goes with its items alone; its payment stays.
    ASSERT_TRUE(GoPZ("z0001"));
    PZ().Delete();
    // An empty result means that the row itself is gone, not that nothing is paid on it.
    EXPECT_EQ(Paid("z0001"), "");
    EXPECT_EQ(Items("0001"), 0);
    EXPECT_EQ(Items("0002"), 3);
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LPokl WHERE DokladS = 'z0001'").toInt(), 1);
}

TEST_F(ReceivablesRules, APendingChangeOfTheAddressBookIsCancelledOrSavedAfterwards)
{
    Open();
    Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('A1', 'Původní')");
    AddPZ("z0001", "TR", 100);
    auto& adresy = dmL->taAdresy();
    struct Case {
        const char* what;
        bool del;
        const char* nazev;
    };
    // The partner is edited while the receivable is being typed (an insert
    // saves the code lists first) or before it is deleted.
    auto editPartner = [&adresy] {
        ASSERT_TRUE(adresy.Locate("Firma", "A1"));
        adresy.Edit();
        adresy.FieldByName("Nazev").SetAsString("Nová");
    };
    // The cancel runs first and must leave the stored name alone, so that the delete starts from
    // "Původní" and a "Nová" found afterwards can come from nothing but its own save.
    for (const Case& c : {Case{"cancel", false, "Původní"}, Case{"delete", true, "Nová"}}) {
        if (c.del) {
            editPartner();
            ASSERT_TRUE(GoPZ("z0001"));
            PZ().Delete();
        } else {
            FillPZ("z0002", "TR", 100);
            editPartner();
            PZ().Cancel();
        }
        // In both cases the address book must not be left in edit, whether its change was dropped
        // or stored.
        EXPECT_EQ(adresy.State(), db::TDataSetState::dsBrowse) << c.what;
        EXPECT_EQ(Value("SELECT Nazev FROM %1.LAdresy WHERE Firma = 'A1'").toString(), c.nazev) << c.what;
    }
}

} // namespace
