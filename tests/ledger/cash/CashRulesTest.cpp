// The cash book's rules: the amounts a document moves into its series and
// the paid document, its journal row, the checks and the field reactions.
#include "ledger/cash/CashFixture.h"

#include "data/forms/FormRegistry.h"
#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Drives the cash table the way a form does: a test opens a firm, sets the fields of a cash record
// one at a time, posts or deletes it, and then reads the stored rows back through SQL. The totals
// of the series and of the paid documents are compared with literal text and often also with sums
// rebuilt from the documents, so an increment that drifts from the rebuild shows up. Fields set
// directly run their checks and reactions, while Quiet plants values that typing would refuse or
// recompute. An expected message box has to be queued, with its answer, before the step that
// raises it.
class CashRules : public CashFixture {};

// The cases share one firm and build on each other, so their order is part of the expected numbers
// and a case inserted in the middle shifts the totals after it.
TEST_F(CashRules, SignsOfTheSeriesAndThePaidDocumentsAndTheJournalRow)
{
    Open();
    struct Case {
        const char* what;
        const char* doklad;
        const char* druh;
        double castka;
        const char* dokladS;
        const char* totals; // after this document, cumulative
        const char* row;    // its journal row
    };
    // The sign for a paid document comes from comparing directions. f0001 is a receivable (P) and
    // f0002 a payable (V), so a receipt of 250 raises f0001 to 250 and an expense of 70 raises
    // f0002 to 70, while the later receipt of 20 runs against the payable and leaves 70 - 20 = 50.
    // The opening balance of 40 goes out of the cash, so it moves only PS, to -40. Its journal row
    // still has column PR, because the kind's direction was changed and its column was not.
    const Case cases[] = {
        {"receipt", "p0001", "TR", 100, "",
         "p: 100 0 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0001:100.0:P:PR"},
        {"expense", "p0002", "NA", 30, "",
         "p: 100 30 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0002:30.0:V:VY"},
        {"opening balance, expense: PS lowered, receipts and expenses kept", "p0003", "PS", 40, "",
         "p: 100 30 -40 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0", "p/0003:40.0:V:PR"},
        {"receipt paying a receivable adds to it", "p0004", "TR", 250, "f0001",
         "p: 350 30 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 0 0", "p/0004:250.0:P:PR"},
        {"expense paying a payable adds to it", "p0005", "NA", 70, "f0002",
         "p: 350 100 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 70 70", "p/0005:70.0:V:VY"},
        {"receipt paying a payable takes from it", "p0006", "TR", 20, "f0002",
         "p: 370 100 -40 | pa: 0 0 0 | f0001: 250 250 | f0002: 50 50", "p/0006:20.0:P:PR"},
    };
    // The firm books its opening balances paid out of the cash.
    Other("UPDATE %1.Ldruhy SET SmerPlatby = 'V' WHERE Druh = 'PS'");
    for (const Case& c : cases) {
        Fill(c.doklad, c.druh, c.castka);
        if (*c.dokladS)
            Pays(c.dokladS);
        ASSERT_TRUE(TryPost(Pokl())) << c.what;
        EXPECT_EQ(Totals(), c.totals) << c.what;
        // The literal text proves the step's amounts; the rebuild proves that the increments agree
        // with a sum over the stored documents.
        EXPECT_EQ(Totals(), Rebuilt()) << c.what;
        // Journal rows are read in the order of their row ids, so the row of the document just
        // saved is the last one.
        EXPECT_TRUE(Journal().endsWith(c.row)) << c.what << " " << Journal().toStdString();
        EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "A") << c.what;
    }
    // Six saved documents, p0001 to p0006, have moved the series' next number from 0001 to 0007.
    EXPECT_EQ(Pristi("p"), "0007");
}

// A stored document keeps its amounts in two places under its series: the series' totals and the
// journal row. Changing the designation must take both from the old series and give them to the
// new one.
TEST_F(CashRules, ASeriesChangeMovesTheTotalsAndReKeysTheJournalRow)
{
    Open();
    Add("p0001", "TR", 100, "f0001");
    ASSERT_TRUE(Go("p0001"));
    Pokl().Edit();
    const QString question = "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?";
    // No puts the remembered designation back.
    boxes.Expect(ui::IDNO, question);
    // The whole change is undone on No, so the series part must be back at "p" together with the
    // designation; a half-restored record would be counted under the wrong series.
    Pokl().FieldByName("Doklad").SetAsString("pa0001");
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0001");
    EXPECT_EQ(Pokl().FieldByName("DoklRada").AsString(), "p");
    boxes.Expect(ui::IDYES, question);
    Pokl().FieldByName("Doklad").SetAsString("pa0001");
    EXPECT_EQ(Pokl().FieldByName("DoklRada").AsString(), "pa");
    Pokl().Post();
    // The 100 leaves p and arrives in pa. The total of f0001 stays at 100, since the document
    // still pays the same receivable: the old amount is taken off and the new one added.
    EXPECT_EQ(Totals(), "p: 0 0 0 | pa: 100 0 0 | f0001: 100 100 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
    // There is a single row, under pa/0001. One left behind under p/0001 would count the receipt
    // twice in the journal.
    EXPECT_EQ(Journal(), "pa/0001:100.0:P:PR");
    // A new document is not questioned.
    Fill("p0002", "TR", 5);
    Pokl().FieldByName("Doklad").SetAsString("p0003");
    Pokl().Post();
    EXPECT_EQ(Journal(), "pa/0001:100.0:P:PR, p/0003:5.0:P:PR");
}

// One document is saved again and again under changing posting ways and firm types. The journal
// row is compared after each save, so both writing and removing it are covered.
TEST_F(CashRules, ThePostingWayWritesOrDeletesTheJournalRowAndEverySaveMarksThePosting)
{
    Open();
    struct Step {
        const char* type;    // the firm's organisation type at this save
        const char* way;     // the posting way saved
        const char* journal; // the journal rows afterwards
    };
    // Way A writes the row in firms of type J and H; ways P, N and D leave none. The repeated P
    // saves a document whose row is already gone, so removing nothing must be harmless, and the A
    // after it must bring exactly one row back. The last step starts from an empty journal, which
    // shows that a firm of type P writes none even with way A.
    const Step steps[] = {
        {"J", "A", "p/0001:100.0:P:PR"}, {"J", "P", ""}, {"J", "P", ""}, {"J", "A", "p/0001:100.0:P:PR"},
        {"J", "N", ""}, {"J", "D", ""}, {"H", "A", "p/0001:100.0:P:PR"}, {"H", "P", ""},
        // A double-entry firm keeps no such journal.
        {"P", "A", ""},
    };
    bool first = true;
    for (const Step& s : steps) {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {s.type});
        // The type was changed by SQL, past the open firm table. The table has to read its row
        // again before FirmChanged lets the module take over the new type, or the save would still
        // follow the old one.
        dmL->taFirma().Refresh();
        dmL->FirmChanged();
        if (first) {
            Fill("p0001", "TR", 100);
            EXPECT_EQ(Pokl().FieldByName("ZpusobUctovani").AsString(), "A"); // the firm's default
            EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "N");
            first = false;
        } else {
            ASSERT_TRUE(Go("p0001"));
            Pokl().Edit();
        }
        Pokl().FieldByName("ZpusobUctovani").SetAsString(s.way);
        Pokl().Post();
        EXPECT_EQ(Journal(), s.journal) << s.type << s.way;
        // The table holds a single document, so no condition is needed. The mark is A after each
        // save, also when the way left no journal row: it says that posting was settled, not that
        // a row exists.
        EXPECT_EQ(Value("SELECT Uctovano FROM %1.LPokl").toString(), "A") << s.type << s.way;
    }
}

// Deleting must clean up by designation and not by the posting way stored in the document, because
// a journal row can exist even where the way says there should be none.
TEST_F(CashRules, ADeleteTakesItsJournalRowAndAmountsWhateverThePostingWay)
{
    Open();
    Add("p0001", "TR", 100, "f0001");
    Add("p0002", "NA", 40, "f0002");
    ASSERT_TRUE(Go("p0002"));
    // Saving with way P removes the document's own journal row, so the row written next is one
    // that the document's current way does not account for.
    Pokl().Edit();
    Pokl().FieldByName("ZpusobUctovani").SetAsString("P");
    Pokl().Post();
    // A journal row written behind the document's back under its designation.
    dmC->WriteDenikRadek("p", "0002", 0, [] {
        ledger::TDenikRadek r;
        r.DoklRada = "p";
        r.DoklCislo = "0002";
        r.Celkem = 40;
        r.Druh = "NA";
        r.SmerPlatby = "V";
        r.Sloupec = "VY";
        r.Datum = QDate(2026, 3, 1);
        return r;
    }());
    // p0002, the document with way P, goes first. Comparing after each delete also checks the
    // state in between, where p0001 still counts and p0002 no longer does.
    for (const char* doklad : {"p0002", "p0001"}) {
        ASSERT_TRUE(Go(doklad));
        Pokl().Delete();
        EXPECT_EQ(Totals(), Rebuilt()) << doklad;
    }
    EXPECT_EQ(Totals(), "p: 0 0 0 | pa: 0 0 0 | f0001: 0 0 | f0002: 0 0");
    EXPECT_EQ(Journal(), "");
    // The turnovers of both columns, PR and VY, must be back at zero too; they hang on the journal
    // rows and would keep 40 or 100 if a row went without its amount.
    EXPECT_EQ(Rows(dmL->taSloupce(), "Obrat"), "0\n0");
}

// The checks are called directly on an unsaved record, so errors and warnings can be compared as
// two separate lists without a box or a save in between.
TEST_F(CashRules, TheChecksOfTheWholeDocument)
{
    Open();
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0),"
          " ('Z', 'Zahraničí', 'U', 1)");
    const QString designation = "Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                                "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit automaticky.";
    const QString total = "Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění. Zkontrolujte "
                          "zda chcete záznam takto ponechat.";
    struct Case {
        const char* what;
        std::function<void(lib::TFTable&)> set;
        QStringList errors, warnings; // texts, or their beginnings
    };
    // The VAT date is set as a user would set it, but the amounts are planted quietly, so no
    // reaction recomputes the VAT or replaces the total that the case wants to be wrong. Castka
    // here replaces the 100 from Fill.
    auto vat = [this](const char* typ, double zaklad, double dph, double castka) {
        return [=](lib::TFTable& t) {
            t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
            Quiet(t.FieldByName("TypDPH"), typ);
            Quiet(t.FieldByName("ZaklDPHz"), zaklad);
            Quiet(t.FieldByName("DPHz"), dph);
            Quiet(t.FieldByName("Castka"), castka);
        };
    };
    // The lists are exact in number, so a case also proves which messages stay away. An unknown
    // kind XX brings no complaint that direction or column disagree with it, and untaxed 3 against
    // a total of 100 brings no warning while the VAT date is missing. With a date, 100.10 + 21.02
    // must equal 121.12 although binary doubles hold none of these exactly, yet 121.13 must warn.
    // The foreign group Z silences that warning; the unknown group X does not.
    const Case cases[] = {
        {"a sound document", [](lib::TFTable&) {}, {}, {}},
        {"no designation: the required value and the designation",
         [](lib::TFTable& t) {
             Quiet(t.FieldByName("Doklad"), QVariant());
         },
         {"Nezadaná hodnota údaje", designation}, {}},
        {"wrong kind, way and direction",
         [](lib::TFTable& t) {
             Quiet(t.FieldByName("Druh"), "XX");
             Quiet(t.FieldByName("ZpusobUctovani"), QVariant());
             Quiet(t.FieldByName("SmerPlatby"), "Q");
         },
         {"Chybný druh účtování XX.", "Chybný způsob účtování  (", "Chybný směr platby Q ("}, {}},
        {"direction and column against the kind",
         [](lib::TFTable& t) {
             Quiet(t.FieldByName("SmerPlatby"), "V");
             Quiet(t.FieldByName("Sloupec"), "VY");
         },
         {"Směr platby neodpovídá zadanému druhu.", "Sloupec deníku neodpovídá zadanému druhu."}, {}},
        {"a column not in the list", [](lib::TFTable& t) { Quiet(t.FieldByName("Sloupec"), "ZZ"); },
         {"Sloupec deníku neodpovídá", "Chybný sloupec peněžního deníku deníku ZZ."}, {}},
        {"VAT amounts without a VAT date", [](lib::TFTable& t) { Quiet(t.FieldByName("BezDane"), 3.0); },
         {"Nevyplněné datum DPH a vyplněné informace o DPH."}, {}},
        {"a VAT date without amounts", [](lib::TFTable& t) { Quiet(t.FieldByName("DatumDPH"), QDate(2026, 3, 1)); },
         {"Vyplněné datum DPH a nevyplněná tabulka DPH."}, {total}},
        {"100.10 + 21.02 is 121.12", vat("T", 100.10, 21.02, 121.12), {}, {}},
        {"a cent apart", vat("T", 100.10, 21.02, 121.13), {}, {total}},
        {"a cent apart, unknown VAT group", vat("X", 100.10, 21.02, 121.11), {},
         {"Typ DPH X není v seznamu skupin DPH.", total}},
        {"a cent apart, foreign VAT group", vat("Z", 100.10, 21.02, 121.13), {}, {}},
    };
    // Each case fills a fresh p0001 and cancels it at the end. Nothing is stored, so the same
    // number can be used throughout without a duplicate.
    for (const Case& c : cases) {
        Fill("p0001", "TR", 100);
        c.set(Pokl());
        data::TMsgList errors, warnings;
        dmL->taPokladnaMsgs(errors, warnings, nullptr);
        // A failed size assertion leaves only this lambda, which keeps the index below within both
        // lists and lets the remaining cases run.
        auto check = [&c](const QStringList& got, const QStringList& want, const char* kind) {
            ASSERT_EQ(got.size(), want.size()) << c.what << " " << kind << ": " << got.join(" / ").toStdString();
            for (qsizetype i = 0; i < want.size(); ++i)
                EXPECT_TRUE(got[i].startsWith(want[i])) << c.what << ": " << got[i].toStdString();
        };
        check(errors.Texts(), c.errors, "errors");
        check(warnings.Texts(), c.warnings, "warnings");
        Pokl().Cancel();
    }
}

TEST_F(CashRules, AHouseholdGetsTheGroupTextsUnderItsOwnCaption)
{
    Open("H");
    EXPECT_EQ(dmL->NazevPokladna, "Hotovost");
    Fill("p0001", "TR", 100);
    data::TMsgList errors;
    // Planted quietly, the unknown column stays in the record, so the check can be asked about it
    // without being stopped at the field.
    Quiet(Pokl().FieldByName("Sloupec"), "ZZ");
    dmL->taPokladnaCheckErrs(errors, &Pokl().FieldByName("Sloupec"));
    EXPECT_EQ(errors.Texts(), (QStringList{"Skupina příjmů a výdajů neodpovídá zadanému druhu. Opravte skupinu nebo "
                                           "zkontrolujte skupinu v seznamu druhů.",
                                           "Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji "
                                           "doplňte do seznamu skupin."}));
    // Typed, the column is refused at once, in a box of the household's caption.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(Pokl().FieldByName("Sloupec").SetAsString("YY"), db::EAbort);
    // The refused YY leaves the value held just before it, the planted ZZ, and not the column PR
    // that the kind would give.
    EXPECT_EQ(Pokl().FieldByName("Sloupec").AsString(), "ZZ");
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_TRUE(dialogs.Lists()[0].caption.contains("Hotovost"));
    Pokl().Cancel();
}

// A VAT field may change only if both the date the record already has and the date it would get
// lie inside the open period, here 1 April to 30 June 2026.
TEST_F(CashRules, NoVatFieldChangesInAClosedVatPeriod)
{
    Open();
    Other("UPDATE %1.LFirma SET ObdobiDPHOd = '2026-04-01', ObdobiDPHDo = '2026-06-30'");
    Add("p0001", "TR", 100);
    Add("p0002", "TR", 100);
    // VAT dates stored before the period was closed.
    Other("UPDATE %1.LPokl SET DatumDPH = '2026-03-15', ZaklDPHz = 100 WHERE DoklCislo = '0001'");
    Other("UPDATE %1.LPokl SET DatumDPH = '2026-05-15', ZaklDPHz = 100 WHERE DoklCislo = '0002'");
    Pokl().Refresh();
    struct Case {
        const char* doklad; // empty: a new document
        const char* field;
        QVariant value;
        bool refused;
    };
    // Both ends of the period belong to it: 1 April and 30 June pass, 31 March and 1 July do not.
    // A new document without a VAT date may take a base. p0001 is dated 15 March, so even moving
    // its date to 1 May is refused, as that would take it out of a closed period; p0002, dated 15
    // May, may change its base but may not move to 1 March.
    const Case cases[] = {
        {"", "DatumDPH", QDate(2026, 3, 31), true},     {"", "DatumDPH", QDate(2026, 7, 1), true},
        {"", "DatumDPH", QDate(2026, 4, 1), false},     {"", "ZaklDPHz", 10.0, false},
        {"p0001", "ZaklDPHz", 50.0, true},              {"p0001", "BezDane", 1.0, true},
        {"p0001", "DatumDPH", QDate(2026, 5, 1), true}, {"p0001", "TypDPH", "T", true},
        {"p0002", "ZaklDPHz", 50.0, false},             {"p0002", "DatumDPH", QDate(2026, 3, 1), true},
        {"p0002", "DatumDPH", QDate(2026, 6, 30), false},
    };
    const QString text = "Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum DPH nebo změňte "
                         "zpracovávané období DPH 1.4.2026 - 30.6.2026 v nastavení firmy).";
    // Each case ends with a cancel, so an accepted change does not reach the next case and the
    // stored dates stay as planted.
    for (const Case& c : cases) {
        if (*c.doklad) {
            ASSERT_TRUE(Go(c.doklad));
            Pokl().Edit();
        } else {
            Fill("p0003", "TR", 100);
        }
        auto& f = Pokl().FieldByName(c.field);
        const QVariant before = f.Value();
        if (c.refused) {
            dialogs.ExpectCheck(ui::IDCANCEL);
            EXPECT_THROW(f.SetValue(c.value), db::EAbort) << c.doklad << c.field;
            // A refusal has to leave the field's former value, not an empty one or the rejected
            // one.
            EXPECT_EQ(f.Value(), before) << c.doklad << c.field;
            ASSERT_FALSE(dialogs.Lists().empty());
            EXPECT_EQ(dialogs.Lists().back().errors, QStringList{text});
        } else {
            EXPECT_NO_THROW(f.SetValue(c.value)) << c.doklad << c.field;
        }
        Pokl().Cancel();
    }
}

TEST_F(CashRules, ADuplicateNumberAnsweredYesIsSavedAgainAndCountsOnce)
{
    Open();
    // Starting at 0009 makes the next step carry into another digit, 0010, with the leading zeros
    // kept to four places.
    Other("UPDATE %1.Ldoklady SET PristiCislo = '0009' WHERE Rada = 'p'");
    Add("p0009", "TR", 100, "f0001");
    EXPECT_EQ(Pristi("p"), "0010");
    Fill("p0009", "TR", 50);
    Pays("f0001");
    // Taken before the refused save, this covers the cash rows, series, paid documents, journal,
    // columns and kinds, so any partial write of that save would show.
    const QString before = Snapshot();
    boxes.Expect(ui::IDYES, "Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?");
    // Yes only renumbers the record; this save is still abandoned, and a second Post is needed to
    // store it.
    EXPECT_THROW(Pokl().Post(), db::EAbort);
    // Left in insert with the next number; the refused save left no trace.
    EXPECT_EQ(Pokl().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0010");
    EXPECT_EQ(Pokl().FieldByName("DoklCislo").AsString(), "0010");
    EXPECT_EQ(Snapshot(), before);
    Pokl().Post();
    // 100 + 50 is 150. Had the refused save already moved the amounts, the second one would have
    // made it 200.
    EXPECT_EQ(Totals(), "p: 150 0 0 | pa: 0 0 0 | f0001: 150 150 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_EQ(Journal(), "p/0009:100.0:P:PR, p/0010:50.0:P:PR");
    EXPECT_EQ(Pristi("p"), "0011");
    // No leaves the number; the record stays in insert all the same.
    Fill("p0010", "TR", 1);
    boxes.Expect(ui::IDNO, "Zvýšit číslo dokladu?");
    EXPECT_THROW(Pokl().Post(), db::EAbort);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0010");
    Pokl().Cancel();
}

TEST_F(CashRules, APartnersDataAreCopiedAsFarAsTheDocumentKeepsThem)
{
    Open();
    // The name and street are longer than the cash document's fields, and ZaPrijmenim is empty, to
    // show both the cutting and the joining of name parts.
    Other("INSERT INTO %1.LAdresy(Firma, Nazev, Titul, KrestniJmeno, Prijmeni, ZaPrijmenim, Ulice, PSC, Misto, Stat,"
          " ICO, DIC) VALUES ('A1', 'Stavební společnost Horní Dolní a synové', 'Ing.', 'Jan', 'Novák', '', "
          "'Dlouhá ulice 1234/56a', '110 00', 'Praha', 'CZ', '12345678', 'CZ12345678')");
    Fill("p0001", "TR", 100);
    Pokl().FieldByName("Firma").SetAsString("A1");
    auto text = [this](const char* name) { return Pokl().FieldByName(name).AsString(); };
    // The document's fields are narrower than the address book's.
    EXPECT_EQ(text("FirmaNazev"), "Stavební společnost Horní Doln");
    // The space that separates the part after the surname stays even though that part is empty.
    EXPECT_EQ(text("FirmaJmeno"), "Ing. Jan Novák ");
    // Cut at 20 characters, so the final "a" is lost; the company name above is cut at 30.
    // Accented letters count as one each, not by their UTF-8 bytes.
    EXPECT_EQ(text("FirmaUlice"), "Dlouhá ulice 1234/56");
    EXPECT_EQ(text("FirmaPSC") + text("FirmaMisto") + text("FirmaStat"), "110 00PrahaCZ");
    EXPECT_EQ(text("FirmaICO") + " " + text("FirmaDIC"), "12345678 CZ12345678");
    // An unknown partner empties them.
    Pokl().FieldByName("Firma").SetAsString("ZZ");
    EXPECT_EQ(text("FirmaNazev") + text("FirmaJmeno") + text("FirmaICO"), "");
    Pokl().Cancel();
}

TEST_F(CashRules, SuggestedValuesAndTheVatDateThatClearsTheVatParts)
{
    Open();
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0)");
    Other("UPDATE %1.Ldruhy SET TypDPH = 'T' WHERE Druh = 'TR'");
    Fill("p0001", "TR", 100);
    Pays("f0001");
    // Hands the field's current value to the suggestion routine and returns what it makes of it.
    // The suggestion goes into a local copy, so asking does not by itself fill the record.
    auto suggest = [this](const char* name) {
        QVariant v = Pokl().FieldByName(name).Value();
        dmL->taPokladnaDefaultValue(Pokl().FieldByName(name), v);
        return v.toString();
    };
    // The matching symbol comes from the paid document; the text, direction and column below come
    // from the kind TR, and the VAT date from the document's own date.
    EXPECT_EQ(suggest("ParZnak"), "f0001");
    EXPECT_EQ(suggest("Text"), "Tržby");
    EXPECT_EQ(suggest("SmerPlatby") + suggest("Sloupec"), "PPR");
    EXPECT_EQ(suggest("DatumDPH"), "2026-03-01");
    EXPECT_EQ(suggest("TypDPH"), ""); // only once a VAT date is set
    EXPECT_EQ(suggest("KurzMn"), "1");
    Pokl().FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
    EXPECT_EQ(suggest("TypDPH"), "T");
    Quiet(Pokl().FieldByName("ZaklDPHs"), 10.5);
    Quiet(Pokl().FieldByName("BezDane"), 2.25);
    // The suggested total is the sum of the VAT parts, 10.5 + 2.25. The base was planted quietly,
    // so no VAT amount joins it.
    EXPECT_EQ(suggest("Castka"), "12.75");
    Pokl().FieldByName("TypDPH").SetAsString("T");
    // Clearing the VAT date clears every VAT part.
    Pokl().FieldByName("DatumDPH").Clear();
    for (const char* name : {"TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        EXPECT_TRUE(Pokl().FieldByName(name).IsNull()) << name;
    // A base without a VAT date set gives no VAT; an empty base clears it.
    Pokl().FieldByName("ZaklDPHz").SetAsFloat(100);
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("DPHz").AsFloat(), 0);
    Pokl().FieldByName("ZaklDPHz").Clear();
    EXPECT_TRUE(Pokl().FieldByName("DPHz").IsNull());
    Pokl().Cancel();
}

// The journal is kept in the firm's own currency: a document in euros posts
// its own-currency amount and its VAT parts priced as that amount is, in the
// save and in a household's rebuild alike.
class ForeignCash : public CashFixture {
protected:
    // Saves the same 100, split into 80 base, 16.8 VAT and 3.2 untaxed, at several rates, and
    // compares the journal with hand-computed own-currency amounts.
    void PostsOwnCurrencyAmounts(const QString& type)
    {
        Open(type, true);
        // The VAT parts follow the ratio of own amount to document amount. At 25.3 the base gives
        // 80 * 25.3 = 2024. With 2500 typed over, the ratio is 25 and the base gives 2000,
        // whatever the rate says. At 0.3333 the parts round to 26.66, 5.60 and 1.07, which still
        // add up to 33.33. The crown document goes through unchanged. The four amounts together
        // make the 5163.33 expected of the column.
        const struct {
            const char* doklad;
            double kurz;
            double vlastni;  // typed over the converted amount; 0 keeps the conversion
            const char* row; // amount, then ZaklDPHz DPHz ZaklDPHs DPHs BezDane
        } cases[] = {
            {"e0001", 25.3, 0, "e/0001:2530.0:2024.0:425.04:0.0:0.0:80.96"},
            {"e0002", 25.3, 2500, "e/0002:2500.0:2000.0:420.0:0.0:0.0:80.0"},
            {"e0003", 0.3333, 0, "e/0003:33.33:26.66:5.6:0.0:0.0:1.07"},
            {"p0001", 1, 0, "p/0001:100.0:80.0:16.8:0.0:0.0:3.2"},
        };
        const QString row = "DoklRada || '/' || DoklCislo || ':' || Celkem || ':' || ZaklDPHz || ':' || DPHz || ':' ||"
                            " ZaklDPHs || ':' || DPHs || ':' || BezDane";
        for (const auto& c : cases) {
            Fill(c.doklad, "TR", 100);
            // The rate comes before the typed own amount, so that the typed amount replaces the
            // conversion and is not itself replaced.
            Pokl().FieldByName("Kurz").SetAsFloat(c.kurz);
            if (c.vlastni != 0)
                Pokl().FieldByName("CastkaVlastni").SetAsFloat(c.vlastni);
            Pokl().FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
            Quiet(Pokl().FieldByName("ZaklDPHz"), 80);
            Quiet(Pokl().FieldByName("DPHz"), 16.8);
            Quiet(Pokl().FieldByName("BezDane"), 3.2);
            ASSERT_TRUE(TryPost(Pokl())) << c.doklad;
            EXPECT_EQ(Rows(dmC->taDenik(), row).split('\n').last(), c.row);
        }
        // The column's total adds the own-currency amounts.
        EXPECT_DOUBLE_EQ(Num("SELECT Obrat FROM %1.LSloupce WHERE Sloupec = 'PR'"), 5163.33);
        // A household's journal rebuilt from its documents is the one the saves wrote.
        const QString saved = Rows(dmC->taDenik(), row);
        // Rows are listed by row id, so the comparison after the rebuild covers their order and
        // number as well as the amounts.
        dmL->RebuildAditivniVazby(nullptr, nullptr);
        EXPECT_EQ(Rows(dmC->taDenik(), row), saved);
    }
};

TEST_F(ForeignCash, ASingleEntryFirmPostsItsOwnCurrencyAmounts)
{
    PostsOwnCurrencyAmounts("J");
}

TEST_F(ForeignCash, AHouseholdPostsAndRebuildsItsOwnCurrencyAmounts)
{
    PostsOwnCurrencyAmounts("H");
}

// A declined new designation leaves the document as it was: its rate is not
// taken from the currency list again, so nothing is priced anew.
TEST_F(CashRules, ADeclinedNewDesignationKeepsTheDocumentsRate)
{
    Open("J", true);
    Fill("e0001", "TR", 40);
    // The rate must differ from the list's 25.3 for the test to mean anything: 40 EUR are 1040 CZK
    // at 26 but 1012 at the list's rate.
    Pokl().FieldByName("Kurz").SetAsFloat(26);
    Pays("f0001");
    Pokl().Post();
    // Totals lists the series p and pa but not e, so here it is the paid f0001 that would give a
    // new pricing away.
    const QString before = Totals();
    ASSERT_TRUE(Go("e0001"));
    Pokl().Edit();
    boxes.Expect(ui::IDNO, "Uložit změněné označení dokladu?");
    Pokl().FieldByName("Doklad").SetAsString("e0002");
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "e0001");
    EXPECT_EQ(Pokl().FieldByName("DoklCislo").AsString(), "0001");
    EXPECT_EQ(Pokl().FieldByName("Kurz").AsFloat(), 26);
    Pokl().Post();
    EXPECT_EQ(Totals(), before);
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace

// A change whose computed total (the bases, VAT and untaxed amount summed)
// would leave an amount's range is refused when it is made, with the range's
// message of a typed amount: the document keeps what it had, the total shown
// included, whether the changed field has a reaction of its own or not. A
// stored row whose total is beyond the range reads as it is stored.
TEST_F(CashRules, AChangeWhoseComputedTotalIsBeyondItsRangeIsRefusedAsATypedAmount)
{
    // The cases count on VAT following a base at 21 % and 12 %, which needs the rate rows.
    AddVatRates();
    Open();
    Fill("p0001", "TR", 0);
    db::TDataSet& t = Pokl();
    t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
    // Gives the message of a refused change, or an empty string when the change was taken, so an
    // unexpected success fails the text checks below.
    auto refusal = [](db::TField& field, double value) {
        try {
            field.SetAsFloat(value);
        } catch (const db::EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    // A single amount of 1e13 is too large by itself. Its message serves as the pattern, and only
    // the part from the range on is kept, because the beginning names the field.
    const QString typed = refusal(t.FieldByName("BezDane"), 1e13);
    const qsizetype at = typed.indexOf(QStringLiteral(" musí být v rozsahu"));
    ASSERT_GT(at, 0) << typed.toStdString();
    const QString range = typed.mid(at);
    t.FieldByName("ZaklDPHz").SetAsFloat(1000000000000.0); // its VAT follows at 21 %
    ASSERT_EQ(t.FieldByName("DPHz").AsFloat(), 210000000000.0);
    auto values = [&t] {
        QStringList v;
        for (const char* name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "CaCelkemV"})
            v << t.FieldByName(QLatin1String(name)).AsString();
        return v.join(QLatin1Char(' '));
    };
    const QString before = values();
    EXPECT_EQ(t.FieldByName("CaCelkemV").AsFloat(), 1210000000000.0);
    // Each value alone is within range; the sum is not. The document starts at 1e12 + 0.21e12 =
    // 1.21e12. A base of 8e12 at the reduced rate would still fit without its VAT (9.21e12), but
    // with 0.96e12 of VAT the total is 10.17e12. The DPHz case lands on 1e13 itself, which shows
    // that the limit is already outside the range.
    const struct {
        const char* field;
        double value;
    } cases[] = {
        {"ZaklDPHz", 9000000000000.0}, // with its VAT 10 890 000 000 000
        {"DPHz", 9000000000000.0},     // 10 000 000 000 000 exactly
        {"BezDane", 9000000000000.0},  // no reaction of its own
        {"ZaklDPHs", 8000000000000.0}, // with its VAT at 12 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QString message = refusal(t.FieldByName(QLatin1String(c.field)), c.value);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Hodnota pole "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(range)) << message.toStdString();
        // The VAT that a base's reaction would have computed must be back as well, and so must the
        // total; each case therefore starts from the same values.
        EXPECT_EQ(values().toStdString(), before.toStdString());
    }
    // Up to the range's end the change is taken.
    t.FieldByName("BezDane").SetAsFloat(8789999999999.99);
    // 8789999999999.99 + 1210000000000 is 9999999999999.99, one cent below the refused 1e13.
    EXPECT_EQ(t.FieldByName("CaCelkemV").AsFloat(), 9999999999999.99);
    Pokl().Cancel();

    Add("p0002", "TR", 100);
    // SQL goes past the field checks and stores 9e12 + 1.89e12 = 10.89e12. Reading this row must
    // compute the total without applying the range, or the document could not be shown.
    Other("UPDATE %1.LPokl SET ZaklDPHz = 9000000000000, DPHz = 1890000000000 WHERE Doklad = 'p0002'");
    Pokl().Refresh();
    ASSERT_TRUE(Go("p0002"));
    EXPECT_EQ(Pokl().FieldByName("CaCelkemV").AsFloat(), 10890000000000.0);
}
