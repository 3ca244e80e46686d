// The currencies and the VAT groups, and what the three code lists share: their
// stored messages, the delete question and the key guard.
#include "ledger/codelists/CodeListsFixture.h"

#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// The cases compare the whole text, so a changed word or accent in the message fails them. The
// placeholder takes the currency code, which may be empty.
const QString kChybiKoef = QStringLiteral("U měny %1 státu EMU (evropské měnové unie) chybí přepočítací koeficient. "
                                          "Doplňte přepočítací koeficient u měny státu EMU.");
const QString kZadanyKoef = QStringLiteral("Zadaný koeficient u měny %1 státu který není v EMU (evropské měnové unii). "
                                           "U měny státu EMU nezadávejte přepočítací koeficient.");
const QString kPlneni = QStringLiteral(
    "Chybná hodnota typu zdanitelného plnění %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).");

class CodeLists : public CodeListsFixture {
protected:
    void SetUp() override
    {
        CodeListsFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is tested here.
        // Otherwise Connect would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        Connect("P");
    }
    lib::TFTable& Meny() { return dmL->taMeny(); }
    lib::TFTable& SDph() { return dmL->taSDph(); }
};

} // namespace

// The check is called directly, without a save, so each record is cancelled before the next
// Insert. A coefficient of 0 counts as not entered: EUR in the EMU with 0 is an error, while USD
// outside it is an error with 0.5 and passes with 0.
TEST_F(CodeLists, ACurrencyNeedsItsCodeAndACoefficientExactlyWhenItIsOfTheEmu)
{
    struct Case { const char* mena; bool emu; double koef; QStringList errors; };
    const Case cases[] = {
        {"EUR", true, 0, {kChybiKoef.arg("EUR")}},
        {"EUR", true, 1, {}},
        {"DEM", true, 1.95583, {}},
        {"USD", false, 0.5, {kZadanyKoef.arg("USD")}},
        {"USD", false, 0, {}},
    };
    for (const Case& c : cases) {
        Meny().Insert();
        Meny().FieldByName("Mena").SetAsString(c.mena);
        Meny().FieldByName("EMU").SetAsBoolean(c.emu);
        Meny().FieldByName("PrepKoef").SetAsFloat(c.koef);
        data::TMsgList errors;
        // The check returns true when it found errors, which is why the expectation is the
        // negation of an empty list.
        EXPECT_EQ(dmL->taMenyCheckErrs(errors, nullptr), !c.errors.isEmpty()) << c.mena << c.koef;
        EXPECT_EQ(errors.Texts(), c.errors) << c.mena << " " << c.koef;
        if (!c.errors.isEmpty()) {
            // The finding must refer to the table's own field object, so the address is compared
            // and not a name.
            EXPECT_EQ(errors.At(0).field, &Meny().FieldByName("PrepKoef"));
        }
        Meny().Cancel();
    }
    // The code is required; the checks refuse the save.
    Meny().Insert();
    Meny().FieldByName("EMU").SetAsBoolean(true);
    // The answer is queued before the save because the list of findings opens inside Post.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_FALSE(TryPost(Meny()));
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Měny");
    ASSERT_EQ(dialogs.Lists().back().errors.size(), 2);
    EXPECT_TRUE(dialogs.Lists().back().errors[0].startsWith("Nezadaná hodnota údaje"));
    // With no code entered the placeholder is filled with an empty text. The second error still
    // appears beside the first, so the checks don't stop at the missing code.
    EXPECT_EQ(dialogs.Lists().back().errors[1], kChybiKoef.arg(""));
    // A code keeps its case: "Kč" beside "KČ".
    Meny().FieldByName("EMU").SetAsBoolean(false);
    // The refused save left the record in insert, so the same record is corrected here without a
    // new Insert. SetText is the path of typed input, on which a VAT group's code is turned to
    // upper case; a currency's must not be.
    Meny().FieldByName("Mena").SetText("Kč");
    Meny().Post();
    Meny().Insert();
    Meny().FieldByName("Mena").SetText("KČ");
    Meny().Post();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Lmeny WHERE Mena IN ('Kč', 'KČ')").toInt(), 2);
}

// Every rate of exchange, of the currencies and of the documents in a
// currency, shows at thousandths.
TEST_F(CodeLists, EveryRateOfExchangeShowsAtThousandths)
{
    for (lib::TFTable* t : {&dmL->taMeny(), &dmL->taPokladna(), &dmL->taBanka(), &dmL->taPZ(), &dmL->taIntDokl()}) {
        // A table may already be open when the loop reaches it, so only closed ones are opened.
        if (!t->Active())
            t->Open();
        // DisplayText formats the number passed to it, so the tables need no rows. A whole rate
        // keeps its zeros: 25 shows as 25,000.
        EXPECT_EQ(t->FieldByName("Kurz").DisplayText(25.0), "25,000") << t->TableName().toStdString();
        EXPECT_EQ(t->FieldByName("Kurz").DisplayText(24.125), "24,125") << t->TableName().toStdString();
    }
}

TEST_F(CodeLists, ACurrencySuggestsOneUnitAndShowsTheRateOfOne)
{
    Meny().Insert();
    Meny().FieldByName("Nazev").SetAsString("jen");
    QVariant value;
    // The value goes in by reference and comes back as the suggestion. Only the quantity gets a
    // suggestion of its own here.
    dmL->taMenyDefaultValue(Meny().FieldByName("Mnozstvi"), value);
    EXPECT_EQ(value.toDouble(), 1);
    value = QVariant();
    // The value goes in empty and comes back as the name already in the field, so asking for a
    // suggestion doesn't wipe what was entered.
    dmL->taMenyDefaultValue(Meny().FieldByName("Nazev"), value);
    EXPECT_EQ(value.toString(), "jen");
    Meny().Cancel();

    Other("INSERT INTO %1.Lmeny(Mena, Kurz, Mnozstvi) VALUES ('JPY', 15.5, 100), ('USD', 22.5, 0), ('GBP', NULL, 1)");
    struct Case { const char* mena; QVariant kurz1; };
    // The rate of one unit is the rate divided by the quantity: 15.5 for 100 JPY gives 0.155. A
    // quantity of 0 isn't divided by, so USD keeps 22.5, and a missing rate stays null instead of
    // turning into 0.
    for (const Case& c : {Case{"JPY", 0.155}, Case{"USD", 22.5}, Case{"GBP", QVariant()}}) {
        ASSERT_TRUE(Meny().Locate("Mena", c.mena));
        const auto& f = Meny().FieldByName("CaKurz1");
        EXPECT_EQ(f.IsNull(), c.kurz1.isNull()) << c.mena;
        if (!c.kurz1.isNull()) {
            EXPECT_DOUBLE_EQ(f.AsFloat(), c.kurz1.toDouble()) << c.mena;
        }
    }
    ASSERT_TRUE(Meny().Locate("Mena", "JPY"));
    // The rate of one unit shows four decimals, one more than the published rate.
    EXPECT_EQ(Meny().FieldByName("CaKurz1").DisplayText(), "0,1550");
    EXPECT_EQ(Meny().FieldByName("Kurz").DisplayText(), "15,500"); // a rate at thousandths, as published
}

TEST_F(CodeLists, CancellingACurrencyStoresTheRestoredRecordsMessagesOrDropsANewOnes)
{
    // Stored before this rule existed: an EMU currency without its coefficient.
    Other("INSERT INTO %1.Lmeny(Mena, EMU, PrepKoef) VALUES ('DEM', 1, 0)");
    ASSERT_TRUE(Meny().Locate("Mena", "DEM"));
    Meny().Edit();
    // The typed coefficient would clear the finding, but Cancel brings back the stored 0. The
    // messages must therefore be worked out after the record is restored.
    Meny().FieldByName("PrepKoef").SetAsFloat(1.95583);
    Meny().Cancel();
    // The messages of what stays stored, not of the values thrown away.
    const QStringList restored{"0::" + kChybiKoef.arg("DEM") + ":PrepKoef"};
    EXPECT_EQ(Stored("TfmLMeny"), restored);

    // A new currency abandoned takes what was stored for it along.
    Meny().Insert();
    Meny().FieldByName("Mena").SetAsString("GBP");
    data::TMsgList left;
    left.Add("Zpráva nového záznamu.");
    // A message is stored by hand while the record is still unsaved, so that Cancel has something
    // to remove. The finding of DEM must survive that removal.
    sys->AppendMsgs(1, "TfmLMeny", "Měny", &Meny(), left);
    EXPECT_EQ(Stored("TfmLMeny").size(), 2);
    Meny().Cancel();
    EXPECT_EQ(Stored("TfmLMeny"), restored);
}

TEST_F(CodeLists, TheSupplyTypeOfAVatGroupIsCheckedOnValidationAndOnSave)
{
    SDph().Insert();
    SDph().FieldByName("TypDPH").SetText("zd");
    EXPECT_EQ(SDph().FieldByName("TypDPH").AsString(), "ZD");
    // The reference stays in use across the later inserts and saves, since the field belongs to
    // the table and not to one record.
    auto& plneni = SDph().FieldByName("Plneni");
    struct Typed { const char* text; bool refused; const char* value; };
    // The order matters, because a refused letter leaves the previous value: "q" typed after "u"
    // leaves "U". Accepted letters are stored in upper case, and an empty text passes here
    // although the save refuses it.
    for (const Typed t : {Typed{"x", true, ""}, Typed{"u", false, "U"}, Typed{"q", true, "U"}, Typed{"p", false, "P"},
                          Typed{"", false, ""}}) {
        if (t.refused)
            dialogs.ExpectCheck(ui::IDOK, 0);
        bool refused = false;
        try {
            plneni.SetText(t.text);
        } catch (const db::EAbort&) {
            refused = true;
        }
        EXPECT_EQ(refused, t.refused) << t.text;
        EXPECT_EQ(plneni.AsString(), QString::fromLatin1(t.value)) << t.text;
    }
    // The first list shown belongs to "x", and the message quotes it already in upper case.
    EXPECT_EQ(dialogs.Lists().front().caption, "Nesrovnalosti - Skupiny DPH");
    EXPECT_EQ(dialogs.Lists().front().errors, QStringList{kPlneni.arg("X")});
    // Validation stores no warning.
    EXPECT_TRUE(Stored("TfmLSDph").isEmpty());

    // On save: empty and a wrong letter refused, "U" and "P" saved.
    struct Saved { const char* typ; const char* plneni; bool saved; };
    for (const Saved s : {Saved{"ZD", "", false}, Saved{"ZD", "X", false}, Saved{"ZD", "U", true},
                          Saved{"SN", "P", true}}) {
        // A refused save leaves the record in insert, so the first three cases work on one record:
        // empty, then X, then U, which is saved. Only then is the table back in browse and a
        // second record started for SN.
        if (SDph().State() == db::TDataSetState::dsBrowse) {
            SDph().Insert();
            SDph().FieldByName("TypDPH").SetAsString(s.typ);
        }
        // SetText would refuse X at once, so the value is set past that validation to let the
        // save's own check meet it.
        Quiet(plneni, QString::fromLatin1(s.plneni));
        if (!s.saved)
            dialogs.ExpectCheck(ui::IDCANCEL);
        EXPECT_EQ(TryPost(SDph()), s.saved) << s.plneni;
        if (!s.saved) {
            EXPECT_EQ(dialogs.Lists().back().errors, QStringList{kPlneni.arg(s.plneni)});
        }
    }
    // Exactly two rows show that neither refused attempt left a record behind.
    EXPECT_EQ(Value("SELECT group_concat(TypDPH || Plneni) FROM %1.Lsdph").toString(), "ZDU,SNP");

    // The group's code is required.
    SDph().Insert();
    // A valid supply type leaves the missing code as the only error.
    Quiet(plneni, "U");
    data::TMsgList errors, warnings, tips;
    EXPECT_TRUE(dmL->taSDphMsgs(errors, warnings, tips, nullptr));
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.At(0).field, &SDph().FieldByName("TypDPH"));
    EXPECT_FALSE(dmL->taSDphCheckWarns(warnings, nullptr));
    SDph().Cancel();
}

TEST_F(CodeLists, AVatGroupNamesItsSupplyType)
{
    // The rows go in by SQL because the save would refuse C and D. An unknown or empty supply type
    // gives two empty names and no error.
    Other("INSERT INTO %1.Lsdph(TypDPH, Plneni) VALUES ('A', 'P'), ('B', 'U'), ('C', 'X'), ('D', '')");
    struct Case { const char* typ; const char* str; const char* nazev; };
    for (const Case c : {Case{"A", "M", "přijaté plnění"}, Case{"B", "D", "uskutečněné plnění"}, Case{"C", "", ""},
                         Case{"D", "", ""}}) {
        ASSERT_TRUE(SDph().Locate("TypDPH", c.typ));
        EXPECT_EQ(SDph().FieldByName("CaStr").AsString(), QString::fromUtf8(c.str)) << c.typ;
        EXPECT_EQ(SDph().FieldByName("CaNazevPlneni").AsString(), QString::fromUtf8(c.nazev)) << c.typ;
    }
}

TEST_F(CodeLists, TheThreeListsStoreTheirMessagesUnderTheirWindowAndAskBeforeADelete)
{
    // Rows stored behind the rules' back, each with a finding of its list.
    Other("INSERT INTO %1.Ldruhy(Druh, Nazev) VALUES ('K', '')");
    Other("INSERT INTO %1.Lmeny(Mena, EMU, PrepKoef) VALUES ('DEM', 1, 0)");
    Other("INSERT INTO %1.Lsdph(TypDPH, Plneni) VALUES ('XX', 'X')");
    struct Case { lib::TFTable* table; const char* key; const char* value; const char* formClass; QString line; };
    // Each line holds the kind of message, an empty code, the text and the field. The errors that
    // refuse a save begin with 0, the advice to fill in a name with 2.
    const Case cases[] = {
        {&dmL->taDruhy(), "Druh", "K", "TfmLDruhy",
         "2::Název je prázdný (pro identifikaci je vhodné název vyplnit):Nazev"},
        {&dmL->taMeny(), "Mena", "DEM", "TfmLMeny", "0::" + kChybiKoef.arg("DEM") + ":PrepKoef"},
        {&dmL->taSDph(), "TypDPH", "XX", "TfmLSDph", "0::" + kPlneni.arg("X") + ":Plneni"},
    };
    for (const Case& c : cases) {
        auto& t = *c.table;
        ASSERT_TRUE(t.Locate(c.key, c.value)) << c.formClass;
        // Rows written by SQL have no stored messages yet. Opening the record for edit and
        // cancelling it is enough to have it checked and its findings stored.
        t.Edit();
        t.Cancel();
        // An empty code and the whole text.
        EXPECT_EQ(Stored(c.formClass), QStringList{c.line}) << c.formClass;
        // The question asks whether to keep the record, so Yes aborts the delete and No carries it
        // out. The two expectations match different parts of the question.
        boxes.Expect(ui::IDYES, "Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů.");
        EXPECT_THROW(t.Delete(), db::EAbort) << c.formClass;
        EXPECT_TRUE(t.Locate(c.key, c.value)) << c.formClass;
        boxes.Expect(ui::IDNO, "Chcete záznam ponechat?");
        t.Delete();
        EXPECT_FALSE(t.Locate(c.key, c.value)) << c.formClass;
        // The delete must take the record's stored messages with it, or they would point to a row
        // that is gone.
        EXPECT_TRUE(Stored(c.formClass).isEmpty()) << c.formClass;
    }
}

TEST_F(CodeLists, TheKeyGuardOfCurrenciesAndVatGroupsKeepsOrRestoresTheCode)
{
    Other("INSERT INTO %1.Lmeny(Mena, Nazev) VALUES ('USD', 'dolar')");
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni) VALUES ('ZD', 'Základní', 'U')");
    struct Case { lib::TFTable* table; const char* key; const char* old; const char* typed; const char* kept; const char* caption; };
    // The same typed lower case ends differently: a currency's code stays "usd", a VAT group's
    // becomes "SN".
    const Case cases[] = {
        {&dmL->taMeny(), "Mena", "USD", "usd", "usd", "Měny"},
        {&dmL->taSDph(), "TypDPH", "ZD", "sn", "SN", "Skupiny DPH"},
    };
    for (const Case& c : cases) {
        auto& t = *c.table;
        ASSERT_TRUE(t.Locate(c.key, c.old));
        t.Edit();
        // Here too Yes means keeping things as they are: the old code returns to the field while
        // the record stays in edit. The code is then typed again and No lets it through.
        boxes.Expect(ui::IDYES, "Změna klíčového údaje může způsobit problémy");
        t.FieldByName(c.key).SetText(c.typed);
        EXPECT_EQ(t.FieldByName(c.key).AsString(), c.old);
        EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption(QString::fromUtf8(c.caption)));
        boxes.Expect(ui::IDNO, "Chcete ponechat klíčový údaj beze změny?");
        t.FieldByName(c.key).SetText(c.typed);
        t.Post();
        // The first argument puts %1 back in place, so Value can still fill in the schema. The
        // three arguments are replaced in a single pass, which leaves that inserted %1 alone. The
        // section call cuts the table name at its first dot.
        EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE %3 = ?").arg("%1", t.TableName().section('.', 0, 0), c.key),
                        {QString::fromLatin1(c.kept)})
                      .toInt(),
                  1)
            << c.key;
    }
}
