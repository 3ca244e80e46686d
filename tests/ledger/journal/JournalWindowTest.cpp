// Rows the user enters and changes in the journal window: the checks before a
// save, the field reactions, the closed VAT period and the processed period.
#include "support/JournalFirmFixture.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "ledger/rules/DenikRules.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Adds to the journal fixture a ready row to edit and a way past the field reactions. The tests
// alter parts of such a row and watch the checks, the reactions or the refusals.
class JournalWindow : public JournalFixture {
protected:
    // A valid row of the series "PD", in edit or insert as the user leaves it.
    void UserRow(lib::TFTable& t, const QString& cislo = QStringLiteral("0001"))
    {
        t.Insert();
        // Set with the reactions on: the designation fills DoklRada and DoklCislo, and the kind TR
        // below fills SmerPlatby and Sloupec. The row is therefore complete without naming those
        // four fields, and it is left unsaved.
        t.FieldByName("Doklad").SetAsString("PD" + cislo);
        t.FieldByName("Klic").SetValue(0);
        t.FieldByName("Datum").SetValue(Day(1, 3, 2026));
        t.FieldByName("Druh").SetAsString("TR");
        t.FieldByName("Celkem").SetAsFloat(100);
    }
    // A value set without the field's reactions, as a save's checks may meet it.
    static void Bare(db::TField& field, const QVariant& value)
    {
        // The handlers are to be off only while this object lives; the next UserRow() relies on
        // them again.
        lib::TStoreEvents quiet(field.DataSet());
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        // An invalid QVariant stands for an emptied field, which the last case of the checks uses
        // for Doklad and Datum.
        if (value.isValid())
            field.SetValue(value);
        else
            field.Clear();
    }
};

TEST_F(JournalWindow, TheChecksOfARowBeforeItsSave)
{
    Open();
    // Two VAT groups, one domestic and one foreign, since the check of the total treats them
    // differently.
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Zahranicni) VALUES ('Z21', 'Tuzemsko', 0), ('ZAH', 'Zahraničí', 1)");
    auto& t = dmC->taDenik();
    t.Open();
    const QString badKind = "Chybný druh účtování XX. Opravte druh nebo jej doplňte do seznamu druhů.";
    const QString badDirection =
        "Chybný směr platby X (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).";
    const QString directionOfKind = "Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte "
                                    "směr platby v seznamu druhů.";
    const QString columnOfKind = "Sloupec deníku neodpovídá zadanému druhu. Opravte sloupec nebo zkontrolujte "
                                 "sloupec v seznamu druhů.";
    const QString badColumn =
        "Chybný sloupec peněžního deníku deníku ZZ. Opravte sloupec nebo jej vyberte ze seznamu.";
    const QString dateNoVat = "Vyplněné datum DPH a nevyplněná tabulka DPH. U zdanitelného plnění doplňte informace "
                              "o DPH, u nezdanitelného plnění smažte datum DPH.";
    const QString vatNoDate = "Nevyplněné datum DPH a vyplněné informace o DPH. U zdanitelného plnění doplňte datum "
                              "DPH, u nezdanitelného plnění smažte informace o DPH.";
    const QString total = "Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění. Zkontrolujte "
                          "zda chcete záznam takto ponechat.";
    const QString badGroup =
        "Typ DPH QQ není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do seznamu skupin DPH.";
    const QString required = "Nezadaná hodnota údaje";
    const QVariant vatDay = Day(1, 3, 2026);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QVariant>> set;
        QStringList errors, warnings; // each line begins with its text
    };
    // Every case starts from Celkem 100 and kind TR. Direction X gives two errors, being neither
    // allowed nor the kind's; column ZZ likewise. 82.64 + 17.36 passes in spite of double
    // rounding, while 17.37 makes 100.01 and warns. In the foreign group a base of 50 against 100
    // does not warn. QQ comes with BezDane 100, so only its group is reported.
    const Case cases[] = {
        {"valid", {}, {}, {}},
        {"unknown kind", {{"Druh", "XX"}}, {badKind}, {}},
        {"bad direction", {{"SmerPlatby", "X"}}, {badDirection, directionOfKind}, {}},
        {"column of another kind", {{"Sloupec", "VY"}}, {columnOfKind}, {}},
        {"unknown column", {{"Sloupec", "ZZ"}}, {columnOfKind, badColumn}, {}},
        {"VAT date without VAT", {{"DatumDPH", vatDay}}, {dateNoVat}, {total}},
        {"VAT without VAT date", {{"ZaklDPHz", 100}}, {vatNoDate}, {}},
        {"parts with binary noise", {{"DatumDPH", vatDay}, {"TypDPH", "Z21"}, {"ZaklDPHz", 82.64}, {"DPHz", 17.36}}, {}, {}},
        {"a cent off", {{"DatumDPH", vatDay}, {"TypDPH", "Z21"}, {"ZaklDPHz", 82.64}, {"DPHz", 17.37}}, {}, {total}},
        {"no group, a cent off", {{"DatumDPH", vatDay}, {"BezDane", 99.99}}, {}, {total}},
        {"foreign group", {{"DatumDPH", vatDay}, {"TypDPH", "ZAH"}, {"ZaklDPHz", 50}}, {}, {}},
        {"unknown group", {{"DatumDPH", vatDay}, {"TypDPH", "QQ"}, {"BezDane", 100}}, {}, {badGroup}},
        {"no designation, no date", {{"Doklad", QVariant()}, {"Datum", QVariant()}}, {required, required}, {}},
    };
    for (const Case& c : cases) {
        UserRow(t);
        for (const auto& [name, value] : c.set)
            Bare(t.FieldByName(name), value);
        // Runs the checks alone, without a save, and leaves their lines in data::MsgErrors and
        // data::MsgWarns.
        dmC->DenikRules()->CalcMsgs(nullptr);
        // The number of lines and their order must agree, but each need only begin with the
        // expected text, so the same short prefix can serve for two different required fields.
        auto matches = [](const QStringList& lines, const QStringList& expected) {
            if (lines.size() != expected.size())
                return false;
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (!lines[i].startsWith(expected[i]))
                    return false;
            return true;
        };
        EXPECT_TRUE(matches(data::MsgErrors.Texts(), c.errors))
            << c.what << ": " << data::MsgErrors.Texts().join(" | ").toStdString();
        EXPECT_TRUE(matches(data::MsgWarns.Texts(), c.warnings))
            << c.what << ": " << data::MsgWarns.Texts().join(" | ").toStdString();
        // Dropping the row lets each case use number 0001 again.
        t.Cancel();
    }

    // The save: an error refuses it after the dialog; a warning the user
    // passes over lets it through; a row written by a document's rules is
    // never checked.
    UserRow(t);
    Bare(t.FieldByName("Druh"), "XX");
    // An error cannot be passed over: the save fails and the row stays in insert.
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_FALSE(TryPost(t));
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    t.Cancel();
    UserRow(t, "0002");
    Bare(t.FieldByName("DatumDPH"), vatDay);
    Bare(t.FieldByName("BezDane"), 99.99);
    // The parts come to 99.99 against 100, which is only a warning. Here IDCANCEL is the answer
    // that passes it over, so the save goes through.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_TRUE(TryPost(t));
    // Kind XX and direction X would both be errors for the user, yet the row is written.
    auto row = Row("0003", 0, Day(1, 3, 2026), "XX", "X", "PR", 1);
    EXPECT_TRUE(dmC->WriteDenikRadek("PD", "0003", 0, row));
    EXPECT_EQ(Rows(), 2);
}

TEST_F(JournalWindow, TheFieldsReactAsTheUserTypes)
{
    Open();
    auto& t = dmC->taDenik();
    t.Open();
    // The kind gives its direction and column; the designation its two parts.
    UserRow(t, "0042");
    // CaCelkemV sums the amount parts such as BezDane and DPHz, and is null while none is filled
    // in, even though Celkem is 100.
    EXPECT_TRUE(t.FieldByName("CaCelkemV").IsNull());
    t.FieldByName("Druh").SetAsString("NA");
    EXPECT_EQ(t.FieldByName("SmerPlatby").AsString(), "V");
    EXPECT_EQ(t.FieldByName("Sloupec").AsString(), "VY");
    EXPECT_EQ(t.FieldByName("DoklRada").AsString(), "PD");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0042");
    t.FieldByName("DokladS").SetAsString("PD0007");
    EXPECT_EQ(t.FieldByName("DoklSRada").AsString(), "PD");
    EXPECT_EQ(t.FieldByName("DoklSCislo").AsString(), "0007");
    // A designation of no series is refused and leaves the field and its parts.
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_THROW(t.FieldByName("Doklad").SetAsString("QQ1"), db::EAbort);
    EXPECT_EQ(t.FieldByName("Doklad").AsString(), "PD0042");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0042");
    t.Post();

    // A saved row's changed designation is questioned while deletes are confirmed.
    t.ConfirmUsrDelete = true;
    const QString question =
        "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?";
    t.Edit();
    boxes.Expect(ui::IDNO, question);
    // Answered No, the assignment returns without an exception, but PD0042 and its number are
    // back; the unknown series above throws instead.
    t.FieldByName("Doklad").SetAsString("PD0043");
    EXPECT_EQ(t.FieldByName("Doklad").AsString(), "PD0042");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0042");
    boxes.Expect(ui::IDYES, question);
    t.FieldByName("Doklad").SetAsString("PD0044");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0044");
    t.Post();
    // One question for each changed designation and none for the save itself.
    EXPECT_EQ(boxes.Shown().size(), 2u);

    // The calculated fields of the saved row.
    EXPECT_EQ(t.FieldByName("CaNazevDruhu").AsString(), "Nákup");
    EXPECT_EQ(t.FieldByName("CaNazevSloupce").AsString(), "Výdaje");
    EXPECT_EQ(t.FieldByName("CaSmerPlatbyNazev").AsString(), "výdej");
    // NA is not the opening-balance kind, so the whole 100 counts outside CaCastkaPS; the two
    // parts add up to the turnover here.
    EXPECT_DOUBLE_EQ(t.FieldByName("CaCastkaObrat").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaCastkaMimoPS").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaCastkaPS").AsFloat(), 0);
    t.Edit();
    t.FieldByName("BezDane").SetAsFloat(60);
    t.FieldByName("DPHz").SetAsFloat(8.5);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaCelkemV").AsFloat(), 68.5);
    t.Cancel();

    // A new row of the series chosen in the window takes the series' next designation.
    lib::TFTable navigator(*session);
    navigator.SetDatabase(dmL->taDoklRady().Database());
    navigator.SetTableName("Ldoklady.DB");
    navigator.Open();
    ASSERT_TRUE(navigator.Locate("Rada", "PD"));
    db::TDataSource source(&navigator);
    t.SetIndexName(QString());
    t.SetMasterFields("Rada");
    t.SetMasterSource(&source);
    t.Insert();
    // The number comes from the series and not from the journal's highest: PD0044 is already
    // saved, yet PD0001 is offered.
    EXPECT_EQ(t.FieldByName("Doklad").AsString(), "PD0001");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0001");
    t.Cancel();
    // The source and the navigator are locals while the table belongs to the module, so the link
    // must be cut before they are destroyed, or the table would keep a dangling pointer.
    t.SetMasterSource(nullptr);
}

TEST_F(JournalWindow, TheCalculatedFieldsFollowTheCodeListsAndTheFirmWhoeverChangesThem)
{
    Open();
    auto& t = dmC->taDenik();
    t.Open();
    UserRow(t);
    // The names and amounts are calculated fields, so reading them after an outside change needs a
    // recomputation first; the row stays in insert throughout.
    auto shown = [&] {
        // Any field changed computes the calculated fields again.
        t.FieldByName("Text").SetAsString(t.FieldByName("Text").AsString() + "x");
        return QStringLiteral("%1 / %2 / %3 %4")
            .arg(t.FieldByName("CaNazevDruhu").AsString(), t.FieldByName("CaNazevSloupce").AsString())
            .arg(t.FieldByName("CaCastkaPS").AsFloat())
            .arg(t.FieldByName("CaCastkaMimoPS").AsFloat());
    };
    EXPECT_EQ(shown(), "Tržby / Příjmy / 0 100");
    // Another station's saved column name and opening-balance kind.
    Other("UPDATE %1.LSloupce SET Nazev = 'Tržby a příjmy' WHERE Sloupec = 'PR'");
    // With TR now the opening-balance kind, the same 100 moves from CaCastkaMimoPS to CaCastkaPS.
    Other("UPDATE %1.LFirma SET DruhPS = 'TR'");
    EXPECT_EQ(shown(), "Tržby / Tržby a příjmy / 100 0");
    // This station's own save of the kind (through a cursor without rules, so
    // that nothing else is written), and one rolled back.
    lib::TFTable druhy(*session);
    druhy.SetDatabase(dmL->taDruhy().Database());
    druhy.SetTableName("Ldruhy.DB");
    druhy.ConfirmUsrPost = false;
    druhy.Open();
    ASSERT_TRUE(druhy.Locate("Druh", "TR"));
    druhy.Edit();
    druhy.FieldByName("Nazev").SetAsString("Prodej");
    druhy.Post();
    EXPECT_EQ(shown(), "Prodej / Tržby a příjmy / 100 0");
    db::TDatabase& database = *druhy.Database();
    // Within the open transaction the new name is already shown. The rollback must take it away
    // again, so a name remembered from inside the transaction may not outlive it.
    database.StartTransaction();
    druhy.Edit();
    druhy.FieldByName("Nazev").SetAsString("Jiné");
    druhy.Post();
    EXPECT_EQ(shown(), "Jiné / Tržby a příjmy / 100 0");
    database.Rollback();
    EXPECT_EQ(shown(), "Prodej / Tržby a příjmy / 100 0");
    t.Cancel();
}

TEST_F(JournalWindow, TheCalculatedFieldsAreRightOnCursorsThatHoldThemInOtherPlaces)
{
    Open();
    RawRow("0001", QDate(2026, 3, 1), "TR", "P", "PR", 100);
    RawRow("0002", QDate(2026, 3, 2), "NA", "V", "VY", 40);
    auto& t = dmC->taDenik();
    t.Open();
    // Another cursor of the journal with the journal's calculated fields in the
    // reverse order, computed by the same rules, in turn with the table.
    const ledger::TTableRules rules = ledger::DenikRules(*dmC, *dmL);
    lib::TFTable other(*session);
    other.SetDatabase(t.Database());
    other.SetTableName(t.TableName());
    // Walking the list backwards gives the same fields other indexes, so rules that remembered a
    // position from one cursor would write into the wrong field of the other.
    for (auto it = rules.CalculatedFields.rbegin(); it != rules.CalculatedFields.rend(); ++it)
        other.AddCalcField(it->Name, it->Type, it->Size);
    other.OnCalcFields = rules.CalcFields;
    other.Open();
    // If the indexes happened to agree, the comparison below would prove nothing.
    ASSERT_NE(other.FieldByName("CaNazevDruhu").Index(), t.FieldByName("CaNazevDruhu").Index());
    auto shown = [](db::TDataSet& d) {
        return QStringLiteral("%1 %2 / %3 / %4 %5")
            .arg(d.FieldByName("DoklCislo").AsString(), d.FieldByName("CaNazevDruhu").AsString(),
                 d.FieldByName("CaNazevSloupce").AsString(), d.FieldByName("CaSmerPlatbyNazev").AsString())
            .arg(d.FieldByName("CaCastkaObrat").AsFloat());
    };
    const QStringList rows = {"0001 Tržby / Příjmy / příjem 100", "0002 Nákup / Výdaje / výdej 40"};
    t.First();
    other.First();
    for (const QString& row : rows) {
        EXPECT_EQ(shown(t), row);
        EXPECT_EQ(shown(other), row);
        // The cursors advance by turns, so that the computing for one is mixed with the computing
        // for the other.
        t.Next();
        other.Next();
    }
    other.Close();
}

TEST_F(JournalWindow, AClosedVatPeriodRefusesChangesByTheOldAndTheNewVatDate)
{
    Open();
    // The open VAT period is January to March 2026. Both rows below have Datum 1 February; they
    // differ in the VAT date, 15 February inside the period and 15 December before it.
    Other("UPDATE %1.LFirma SET ObdobiDPHOd = '2026-01-01', ObdobiDPHDo = '2026-03-31'");
    auto& t = dmC->taDenik();
    t.Open();
    auto row = Row("0001", 0, Day(1, 2, 2026), "TR", "P", "PR", 100);
    row.BezDane = 100;
    row.DatumDPH = Day(15, 2, 2026);
    dmC->WriteDenikRadek("PD", "0001", 0, row);
    row = Row("0002", 0, Day(1, 2, 2026), "TR", "P", "PR", 100);
    row.BezDane = 100;
    row.DatumDPH = Day(15, 12, 2025);
    // The rules may write a row whose VAT date is closed to the user; no box is expected here.
    dmC->WriteDenikRadek("PD", "0002", 0, row);
    // The message carries the period's limits as formatted dates, so the expected text is built
    // with DateToStr rather than with a fixed date format.
    const QString refusal = QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum DPH nebo "
                                           "změňte zpracovávané období DPH %1 - %2 v nastavení firmy).")
                                .arg(lib::DateToStr(lib::QDateToDateTime(Day(1, 1, 2026))),
                                     lib::DateToStr(lib::QDateToDateTime(Day(31, 3, 2026))));
    struct Case {
        const char* what;
        const char* cislo; // the row edited; empty: a new row
        const char* field;
        QVariant value;
        bool refused;
    };
    // Both the old and the new date must lie in the period. 0001 moved to 1 April fails by its new
    // date; 0002 fails by its old one, even when only BezDane changes or the new date would be
    // allowed. A new row has no old date, so 1 January, the first day, passes.
    const Case cases[] = {
        {"inside to inside", "0001", "DatumDPH", Day(20, 3, 2026), false},
        {"inside to after the period", "0001", "DatumDPH", Day(1, 4, 2026), true},
        {"inside, an amount", "0001", "BezDane", 90, false},
        {"before the period, an amount", "0002", "BezDane", 90, true},
        {"before the period, into it", "0002", "DatumDPH", Day(15, 2, 2026), true},
        {"before the period, its group", "0002", "TypDPH", "Z21", true},
        {"a new row before the period", "", "DatumDPH", Day(31, 12, 2025), true},
        {"a new row inside", "", "DatumDPH", Day(1, 1, 2026), false},
    };
    for (const Case& c : cases) {
        if (*c.cislo) {
            ASSERT_TRUE(t.Locate("DoklRada;DoklCislo;Klic", QVariantList{"PD", c.cislo, 0})) << c.what;
            t.Edit();
        } else {
            UserRow(t, "0009");
        }
        db::TField& f = t.FieldByName(c.field);
        const QVariant before = f.Value();
        if (c.refused) {
            boxes.Expect(ui::IDOK, refusal);
            // The refusal comes when the field is set, not at the save, and the old value has to
            // remain.
            EXPECT_THROW(f.SetValue(c.value), db::EAbort) << c.what;
            EXPECT_EQ(f.Value(), before) << c.what;
        } else {
            EXPECT_NO_THROW(f.SetValue(c.value)) << c.what;
        }
        // Cancelling keeps the stored rows as written, so that each case starts from the same VAT
        // dates.
        t.Cancel();
    }
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Peněžní deník"));
}

TEST_F(JournalWindow, ARowIsInTheProcessedPeriodByItsDate)
{
    Open();
    auto& t = dmC->taDenik();
    t.Open();
    dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "TR", "P", "PR", 1));
    const auto day = [](int d, int m, int y) { return lib::QDateToDateTime(Day(d, m, y)); };
    struct Case {
        bool check;
        lib::TDateTime od, do_;
        bool in;
    };
    // The row is dated 1 March 2026. Both limits are inclusive, as the one-day period shows, and
    // an end of 0 leaves the period open. With the check off, even a period in 2027 lets the row
    // in.
    const Case cases[] = {
        {true, day(1, 1, 2026), day(31, 12, 2026), true},
        {true, day(1, 3, 2026), day(1, 3, 2026), true},
        {true, day(2, 3, 2026), 0, false},
        {true, day(1, 1, 2026), day(28, 2, 2026), false},
        {true, day(1, 1, 2026), 0, true},
        {false, day(1, 1, 2027), day(31, 12, 2027), true},
    };
    ASSERT_TRUE(bool(t.OnIsInDTInterval));
    for (const Case& c : cases) {
        dmL->SetObdobi(c.od, c.do_);
        dmL->SetCheckObdobi(c.check);
        // Starting from the opposite answer makes a handler that never writes its result fail.
        bool in = !c.in;
        t.OnIsInDTInterval(t, in);
        EXPECT_EQ(in, c.in) << c.check << " " << c.od << " " << c.do_;
    }
}

} // namespace
