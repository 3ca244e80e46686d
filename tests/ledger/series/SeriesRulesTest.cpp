// The series table's rules: its checks, warning and tip, a new series' values,
// the suggested invoice type, the key guard and the question before every save.
#include "ledger/series/SeriesFixture.h"

#include "lib/table/StoreEvents.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class SeriesRules : public SeriesFixture {
protected:
    // Dereferences without a check; the first test asserts the pointer before it calls this.
    ledger::TRulesBinding& Rules() { return *dmL->Rules(dmL->taDoklRady()); }
    // Writes with the validate event detached while quiet is in scope, so a wrong value such as
    // agenda XX reaches the field and CalcMsgs can report it. A plain assignment can be refused
    // with EAbort, as EUR is in the next test.
    static void Quiet(db::TField& field, const QVariant& value)
    {
        lib::TStoreEvents quiet(field.DataSet());
        quiet.Detach(lib::seOnValidate);
        field.SetValue(value);
    }
};

} // namespace

TEST_F(SeriesRules, ChecksWarnAndTipFollowTheSeriesValues)
{
    ASSERT_NE(dmL->Rules(dmL->taDoklRady()), nullptr);
    EXPECT_EQ(Rules().Caption(), "Dokladové řady");
    auto& t = dmL->taDoklRady();
    t.Insert();
    const QString badType = "Chybný typ dokladu %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).";
    struct Case { const char* agenda; const char* typ; const char* mena; const char* pristi; const char* nazev;
                  QStringList errors, warnings, tips; };
    // PF and VF need a known type: empty and X are errors, D passes. Agenda P must have none, so F
    // is an error there. USD fails because the fixture stores only CZK, while an empty currency
    // passes. The number "1" has fewer than four digits and only warns; an empty one warns too,
    // with a gap in the text where the number would be.
    const Case cases[] = {
        {"P", "", "CZK", "0001", "Pokladna", {}, {}, {}},
        {"XX", "", "CZK", "0001", "Pokladna",
         {"Chybný typ agendy XX (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře)."}, {}, {}},
        {"PF", "", "CZK", "0001", "Faktury", {badType.arg("")}, {}, {}},
        {"VF", "X", "CZK", "0001", "Faktury", {badType.arg("X")}, {}, {}},
        {"PF", "D", "CZK", "0001", "Faktury", {}, {}, {}},
        {"P", "F", "CZK", "0001", "Pokladna", {"Chybný typ dokladu F (u agendy Pokladna nemá typ dokladu význam)."}, {}, {}},
        {"P", "", "USD", "0001", "Pokladna",
         {"Měna USD není v seznamu měn. Opravte měnu nebo ji doplňte do seznamu měn."}, {}, {}},
        {"P", "", "", "1", "Pokladna", {},
         {"Krátké číslo dokladu 1. Pro správné třídění používejte alespoň 4 místná čísla s levostrannými nulami nebo 6 "
          "místná s předčíslím roku."}, {}},
        {"P", "", "", "", "", {},
         {"Krátké číslo dokladu . Pro správné třídění používejte alespoň 4 místná čísla s levostrannými nulami nebo 6 "
          "místná s předčíslím roku."},
         {"Název je prázdný (pro identifikaci je vhodné název vyplnit)"}},
    };
    // A code that no fixture series has; it stays filled through the loop, so the required check
    // on Rada adds no error to the cases.
    t.FieldByName("Rada").SetAsString("z");
    for (const Case& c : cases) {
        Quiet(t.FieldByName("Agenda"), QString::fromUtf8(c.agenda));
        Quiet(t.FieldByName("TypDokladu"), QString::fromUtf8(c.typ));
        Quiet(t.FieldByName("Mena"), QString::fromUtf8(c.mena));
        // Number and name go in with validation attached: a short number or an empty name is no
        // reason to refuse the change.
        t.FieldByName("PristiCislo").SetAsString(QString::fromUtf8(c.pristi));
        t.FieldByName("Nazev").SetAsString(QString::fromUtf8(c.nazev));
        // The message lists are global and compared whole, so each call has to replace what the
        // previous case left.
        Rules().CalcMsgs(nullptr);
        const std::string trace = std::string(c.agenda) + "/" + c.typ + "/" + c.mena + "/" + c.pristi;
        EXPECT_EQ(data::MsgErrors.Texts(), c.errors) << trace;
        EXPECT_EQ(data::MsgWarns.Texts(), c.warnings) << trace;
        EXPECT_EQ(data::MsgTips.Texts(), c.tips) << trace;
    }
    // Series and agenda are required.
    t.FieldByName("Rada").Clear();
    Quiet(t.FieldByName("Agenda"), QString());
    Rules().CalcMsgs(nullptr);
    // One error for each missing field: an empty agenda is not reported again as a wrong one. The
    // short number and empty name left by the last case count as a warning and a tip, not here.
    EXPECT_EQ(data::MsgErrors.Count(), 2);
    t.Cancel();
}

TEST_F(SeriesRules, ANewSeriesStartsAtOneInTheFirmsCurrencyAndInvoicesSuggestF)
{
    auto& t = dmL->taDoklRady();
    t.Insert();
    EXPECT_EQ(t.FieldByName("PristiCislo").AsString(), "0001");
    EXPECT_EQ(t.FieldByName("Mena").AsString(), "CZK");
    for (const char* f : {"PS", "Prijem", "Vydej"})
        EXPECT_EQ(t.FieldByName(f).AsFloat(), 0.0) << f;
    struct Case { const char* agenda; const char* current; const char* suggested; };
    // For an invoice agenda F replaces even a filled type (Z becomes F); for the others the
    // current value comes back unchanged, empty or X.
    for (const Case c : {Case{"PF", "", "F"}, Case{"VF", "Z", "F"}, Case{"P", "", ""}, Case{"B", "X", "X"}}) {
        Quiet(t.FieldByName("Agenda"), QString::fromUtf8(c.agenda));
        QVariant value = QString::fromUtf8(c.current);
        // The value is passed by reference: it carries the current type in and the suggestion out.
        Rules().DefaultValue(t.FieldByName("TypDokladu"), value);
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.suggested)) << c.agenda;
    }
    // Typed codes are upper-cased; a validated field's error refuses the change.
    t.FieldByName("Agenda").SetText("pf");
    EXPECT_EQ(t.FieldByName("Agenda").AsString(), "PF");
    // The refusal shows its dialog inside the assignment, so the answer must be scripted
    // beforehand. The field then still holds CZK.
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_THROW(t.FieldByName("Mena").SetAsString("EUR"), db::EAbort);
    EXPECT_EQ(t.FieldByName("Mena").AsString(), "CZK");
    t.Cancel();
}

// The series' amounts, stored and computed, show at hundredths.
TEST_F(SeriesRules, TheAmountsOfASeriesShowAtHundredths)
{
    AddRada("PP", "Pokladna", "P", "0001");
    // Turnover is 1200.5 - 200 = 1000.5, and the balance adds the opening 50000 to give 51000.5.
    Exec("UPDATE %1 SET PS = 50000, Prijem = 1200.5, Vydej = 200 WHERE Rada = 'PP'", dmL->taDoklRady());
    auto& t = dmL->taDoklRady();
    ASSERT_TRUE(t.Locate("Rada", "PP"));
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {{"PS", "50000,00"}, {"Prijem", "1200,50"}, {"Vydej", "200,00"}, {"CaObrat", "1000,50"},
                 {"CaZustatek", "51000,50"}};
    // The no-break space (0xA0) that may group thousands is removed before comparing; the decimal
    // comma and both decimals must match.
    for (const auto& c : cases)
        EXPECT_EQ(t.FieldByName(c.field).DisplayText().remove(QChar(0xA0)), c.shown) << c.field;
}

TEST_F(SeriesRules, EverySaveAsksAndTheKeyGuardZeroesTheTotalsOfAKeptNewCode)
{
    // Totals other than zero, so that keeping and clearing them can be told apart below.
    Exec("UPDATE %1 SET PS = 10, Prijem = 100, Vydej = 40 WHERE Rada = 'b'", dmL->taDoklRady());
    auto& t = dmL->taDoklRady();
    const QString guard = "Chcete ponechat klíčový údaj beze změny?";
    // Yes puts the old code back.
    ASSERT_TRUE(t.Locate("Rada", "b"));
    t.Edit();
    // The question comes up while the code is being assigned, so it is scripted before that line.
    boxes.Expect(ui::IDYES, guard);
    t.FieldByName("Rada").SetAsString("bb");
    EXPECT_EQ(t.FieldByName("Rada").AsString(), "b");
    EXPECT_EQ(t.FieldByName("Prijem").AsFloat(), 100.0);
    t.Cancel();
    // No keeps the new code without the old code's totals.
    t.Edit();
    // The cancel above restored the stored record, so this edit starts from "b" and its totals
    // again.
    boxes.Expect(ui::IDNO, guard);
    t.FieldByName("Rada").SetAsString("bb");
    for (const char* f : {"PS", "Prijem", "Vydej"})
        EXPECT_EQ(t.FieldByName(f).AsFloat(), 0.0) << f;
    boxes.Expect(ui::IDNO, "Uložit záznam?");
    // A No at the save question aborts the post but leaves the edit open with its values, which is
    // why the same record can be posted again below without another Edit.
    EXPECT_THROW(t.Post(), db::EAbort);
    EXPECT_EQ(OtherValue("SELECT count(*) FROM %1.Ldoklady WHERE Rada = 'bb'").toInt(), 0);
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    t.Post();
    // The zeroes are stored with the new code, not just shown in the edited record.
    EXPECT_EQ(OtherValue("SELECT Prijem FROM %1.Ldoklady WHERE Rada = 'bb'").toDouble(), 0.0);
    EXPECT_EQ(t.FieldByName("CaZustatek").AsFloat(), 0.0);
    // A series' balance: opening balance plus receipts less expenses.
    Exec("UPDATE %1 SET PS = 10, Prijem = 100.10, Vydej = 40 WHERE Rada = 'bb'", dmL->taDoklRady());
    // The values changed by SQL, so the record is looked up again before its computed fields are
    // read.
    ASSERT_TRUE(t.Locate("Rada", "bb"));
    // 100.10 - 40 = 60.10, and with the opening 10 the balance is 70.10. Compared with a
    // tolerance, since 100.10 has no exact binary form.
    EXPECT_DOUBLE_EQ(t.FieldByName("CaObrat").AsFloat(), 60.1);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaZustatek").AsFloat(), 70.1);
    // The renamed series kept agenda B, whose name is looked up in the agendas.
    EXPECT_EQ(t.FieldByName("CaNazevAgendy").AsString(), "Banka");
}
