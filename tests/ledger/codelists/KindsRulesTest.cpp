// The kinds of posting: checks by the firm's organisation type, the suggested
// direction, the budget, the window's discrepancy dialog, the key guard and the
// kind as the master of a journal's turnover (a fixture journal "TDenik.DB"
// whose rows add their amount into their kind's "Obrat").
#include "ledger/codelists/CodeListsFixture.h"

#include "data/forms/FormRegistry.h"
#include "data/modules/SharedLocalModule.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/TableDefs.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class TdmDenik : public data::TdmAbsSL {
public:
    explicit TdmDenik(db::TSession& session) : TdmAbsSL(session, QStringLiteral("DenikS"), QStringLiteral("DenikL")) {}
    QString ClassName() const override { return QStringLiteral("TdmDenik"); }
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    void Create() override
    {
        data::TTableEntry e;
        e.ComponentName = QStringLiteral("taDenik");
        e.TableName = QStringLiteral("TDenik.DB");
        AddTable(e);
    }
    // Opens whatever Create registered, so a further fixture table would only need its own
    // AddTable call.
    void OpenTables() override
    {
        for (auto* t : Tables())
            OpenTable(*t);
    }
    lib::TFTable& Denik() const { return TableByName(QStringLiteral("taDenik")); }
};

// The expected texts are compared whole, so they must match the rules' messages to the letter. %1
// takes the offending value, also when that value is empty.
const QString kSmer =
    QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).");
const QString kSloupec =
    QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej vyberte ze seznamu.");
// The household wording has no placeholder, so this text is compared without arg().
const QString kSkupina = QStringLiteral(
    "Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji doplňte do seznamu skupin.");
const QString kTypDph =
    QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do seznamu skupin DPH.");

// Adds the journal to the common code lists. Journal rows posted through denik move "Obrat" of the
// kind they name, which is how the tests see both sides of the turnover.
class KindsRules : public CodeListsFixture {
protected:
    void SetUp() override
    {
        CodeListsFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        {
            // The journal's table has to exist before the module connects to it. The block closes
            // and destroys this setup database before Connect runs.
            db::TDatabase d(*session, "DenikSetup", firmRoot + "/LDATA/S");
            d.EnsureAttached();
            // Inside this block the name hides the member denik, which is still null here.
            db::TTableDef denik{"TDenik", {}, {}};
            denik.FieldDefs.Add("Cislo", db::TFieldType::ftString, 5);
            denik.FieldDefs.Add("Druh", db::TFieldType::ftString, 5);
            denik.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
            // "Cislo" is the primary key, so every journal row in one test needs its own number.
            denik.IndexDefs.Add("", "Cislo", db::ixPrimary);
            db::CreateTable(d, denik);
            d.Close();
        }
        Connect("J");
        // The column types drive the suggested direction: P and OP stand for income, V and OV for
        // expenses, and N gives no suggestion.
        Other("INSERT INTO %1.LSloupce(Sloupec, Nazev, Typ) VALUES ('PR', 'Příjmy', 'P'), ('OP', 'Ostatní příjmy', 'OP'),"
              " ('VY', 'Výdaje', 'V'), ('OV', 'Ostatní výdaje', 'OV'), ('NU', 'Neutrální', 'N')");
        // "ZD" is the one VAT group the fixture adds; the tests rely on "XX" and the lower-case
        // "zd" being unknown.
        Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni) VALUES ('ZD', 'Základní', 'U')");
        denik = data::CreateDataModule<TdmDenik>(*session);
        ledger::TTableRules r;
        r.Caption = [] { return QStringLiteral("Deník"); };
        // A journal row finds its kind by equal "Druh" and adds "Castka" to that kind's "Obrat".
        // Rows of 5 and 2.5 under B therefore give B a turnover of 7.5.
        ledger::TCumulation obrat;
        // A plain pointer into the shared module dmL, which therefore has to outlive the binding
        // that receives this cumulation.
        obrat.Master = &dmL->taDruhy();
        obrat.MasterKey = {"Druh"};
        obrat.DetailKey = {"Druh"};
        obrat.MasterField = "Obrat";
        obrat.Contribution = [](const ledger::TRecordValues& row, const ledger::TFirmValues&) {
            return row.AsFloat("Castka");
        };
        r.Cumulations = {obrat};
        denikRules = std::make_unique<ledger::TRulesBinding>(*denik, denik->Denik(), std::move(r));
        QString error;
        ASSERT_TRUE(denik->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        denik->SetConfirmFlags(false, false);
    }
    // Teardown runs against the order of creation: the binding refers to the journal module and
    // its table, and its cumulation points to the kinds table of dmL, so the base's modules go
    // last.
    void DestroyModules() override
    {
        denikRules.reset();
        denik.reset();
        CodeListsFixture::DestroyModules();
    }

    lib::TFTable& Druhy() { return dmL->taDruhy(); }
    // A new kind with its values set past validation (the save checks them).
    void FillDruh(const QString& druh, const QString& sloupec = "PR", const QString& smer = "P",
                  const QString& nazev = "Tržby")
    {
        // The record is left in insert state, so the caller has to post or cancel it.
        auto& t = Druhy();
        t.Insert();
        Quiet(t.FieldByName("Druh"), druh);
        Quiet(t.FieldByName("Nazev"), nazev);
        Quiet(t.FieldByName("Sloupec"), sloupec);
        Quiet(t.FieldByName("SmerPlatby"), smer);
    }
    // The defaults, column PR with direction P, pass the checks of a single-entry firm, so a test
    // that needs just some valid kind gives only the code.
    void AddDruh(const QString& druh, const QString& sloupec = "PR", const QString& smer = "P",
                 const QString& nazev = "Tržby")
    {
        FillDruh(druh, sloupec, smer, nazev);
        Druhy().Post();
    }
    // Posts through the dataset the rules are bound to, so the kind's turnover moves with the row.
    // Rows written with Other are plain SQL and do not pass through this dataset.
    void AddDenik(const QString& cislo, const QString& druh, double castka)
    {
        auto& t = denik->Denik();
        t.Insert();
        t.FieldByName("Cislo").SetAsString(cislo);
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("Castka").SetAsFloat(castka);
        t.Post();
    }
    // Reads the stored row, not the dataset's edit buffer, so a test can tell saved values from
    // pending ones. A kind that is not in the table gives an invalid QVariant, which isValid()
    // separates from a stored NULL.
    QVariant KindValue(const QString& druh, const char* field)
    {
        // The two-argument arg() replaces both places in one pass: %2 becomes the field name and
        // %1 is put back as "%1", left for Value to fill.
        return Value(QStringLiteral("SELECT %2 FROM %1.Ldruhy WHERE Druh = ?").arg("%1", field), {druh});
    }

    // Declared before the binding, so that default destruction also releases the binding first.
    std::unique_ptr<TdmDenik> denik;
    std::unique_ptr<ledger::TRulesBinding> denikRules;
};

} // namespace

TEST_F(KindsRules, ChecksFollowTheFirmsOrganisationType)
{
    struct Case { const char* type; const char* sloupec; const char* smer; const char* typDph; QStringList errors; };
    // Where several checks fail, the expected lines stand in the order direction, column, VAT
    // group. The last case fails all three: an empty direction, the unknown column ZZ and the
    // unknown group XX.
    const Case cases[] = {
        {"J", "PR", "P", "ZD", {}},
        {"J", "PR", "", "", {kSmer.arg("")}},      // single-entry: a direction is needed
        {"H", "PR", "", "", {kSmer.arg("")}},
        {"P", "", "", "", {}},                     // double-entry: neither a direction nor a column
        {"J", "PR", "X", "", {kSmer.arg("X")}},
        {"P", "", "X", "", {kSmer.arg("X")}},
        {"J", "ZZ", "P", "", {kSloupec.arg("ZZ")}},
        {"J", "", "V", "", {kSloupec.arg("")}},
        {"J", "pr", "V", "", {kSloupec.arg("pr")}}, // codes compare exactly
        {"H", "ZZ", "V", "", {kSkupina}},
        {"P", "ZZ", "V", "", {}},
        {"J", "PR", "P", "XX", {kTypDph.arg("XX")}},
        {"P", "", "P", "zd", {kTypDph.arg("zd")}},
        {"H", "PR", "P", "XX", {}},                // households have no VAT groups
        {"J", "ZZ", "", "XX", {kSmer.arg(""), kSloupec.arg("ZZ"), kTypDph.arg("XX")}},
    };
    for (const Case& c : cases) {
        // The type is switched on the open module, so the checks have to follow the firm's current
        // setting and not one remembered from the connection.
        SetType(c.type);
        FillDruh("K1", c.sloupec, c.smer);
        Quiet(Druhy().FieldByName("TypDPH"), QString::fromLatin1(c.typDph));
        // The result only says whether there are errors; the lines themselves are left in the
        // shared list data::MsgErrors, which the next line reads. Each call must therefore replace
        // the lines of the previous case.
        EXPECT_EQ(dmL->taDruhyCalcMsgs(nullptr), !c.errors.isEmpty()) << c.type << c.sloupec << c.smer;
        EXPECT_EQ(data::MsgErrors.Texts(), c.errors) << c.type << " " << c.sloupec << " " << c.smer << " " << c.typDph;
        // Nothing is stored, so every case can use the code K1 again.
        Druhy().Cancel();
    }
    // Each line names its field; the code is required; an empty name is a tip.
    SetType("J");
    FillDruh("", "ZZ", "", "");
    data::TMsgList errors, warnings, tips;
    EXPECT_TRUE(dmL->taDruhyMsgs(errors, warnings, tips, nullptr));
    // Fatal on purpose, because the lines below index the list up to 2.
    ASSERT_EQ(errors.Count(), 3);
    EXPECT_TRUE(errors.At(0).text.startsWith("Nezadaná hodnota údaje"));
    // Compares addresses: a message has to point to the dataset's own field object, not just carry
    // its name.
    EXPECT_EQ(errors.At(0).field, &Druhy().FieldByName("Druh"));
    EXPECT_EQ(errors.At(1).field, &Druhy().FieldByName("SmerPlatby"));
    EXPECT_EQ(errors.At(2).field, &Druhy().FieldByName("Sloupec"));
    EXPECT_FALSE(dmL->taDruhyCheckWarns(warnings, nullptr));
    EXPECT_EQ(tips.Texts(), QStringList{"Název je prázdný (pro identifikaci je vhodné název vyplnit)"});
    EXPECT_EQ(tips.At(0).field, &Druhy().FieldByName("Nazev"));
    Druhy().Cancel();

    // A single-entry kind without a direction cannot be saved; the dialog's
    // caption is the kinds' caption of the firm at that moment.
    for (const char* type : {"J", "H"}) {
        SetType(type);
        FillDruh("K1", "PR", "");
        // The answer is prepared before the save, because the dialog comes up inside Post.
        // Cancelling it leaves the record unsaved.
        dialogs.ExpectCheck(ui::IDCANCEL);
        EXPECT_FALSE(TryPost(Druhy())) << type;
        // The same window has a different caption in a household (H) and in a single-entry firm
        // (J), so the caption cannot be fixed when the module is created.
        EXPECT_EQ(dialogs.Lists().back().caption,
                  QString("Nesrovnalosti - ") + (type[0] == 'H' ? "Druhy příjmů a výdajů" : "Druhy účtování"));
        EXPECT_EQ(dialogs.Lists().back().errors, QStringList{kSmer.arg("")});
        // A refused save leaves the record in insert state, so it is dropped before the next type
        // is set.
        Druhy().Cancel();
    }
    // The same kind in a double-entry firm can.
    SetType("P");
    FillDruh("K1", "PR", "");
    // Column PR with an empty direction is the very record refused above; only the organisation
    // type differs.
    EXPECT_TRUE(TryPost(Druhy()));
    EXPECT_EQ(KindValue("K1", "Sloupec").toString(), "PR");
}

TEST_F(KindsRules, ValidatedFieldsRefuseAWrongCodeAtOnce)
{
    // One record serves all the cases, so each field keeps what the earlier cases left in it.
    Druhy().Insert();
    struct Case { const char* field; const char* typed; bool refused; const char* stored; };
    // A refused text leaves the old value, which is why the refused case of a field comes before
    // its accepted one and expects an empty field. Direction and column are upper-cased when typed
    // (v becomes V, op becomes OP), but the VAT group is not, so zd is refused while ZD passes.
    const Case cases[] = {
        {"SmerPlatby", "x", true, ""},
        {"SmerPlatby", "v", false, "V"},
        {"Sloupec", "zz", true, ""},
        {"Sloupec", "op", false, "OP"},
        {"TypDPH", "zd", true, ""},
        {"TypDPH", "ZD", false, "ZD"},
        {"UcetMD", "311", false, "311"},
        {"TypDPH", "", false, ""},     // an empty text checks nothing
    };
    for (const Case& c : cases) {
        auto& f = Druhy().FieldByName(c.field);
        if (c.refused)
            dialogs.ExpectCheck(ui::IDOK, 0);
        // Counting from here shows that a refusal opens exactly one dialog and an accepted text
        // none.
        const size_t shown = dialogs.Lists().size();
        bool refused = false;
        try {
            // SetText takes the way of typed input, with its upper-casing and validation, which
            // Quiet goes around. A refusal comes out as EAbort.
            f.SetText(QString::fromLatin1(c.typed));
        } catch (const db::EAbort&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.field << " " << c.typed;
        EXPECT_EQ(dialogs.Lists().size() - shown, c.refused ? 1u : 0u) << c.field << " " << c.typed;
        EXPECT_EQ(f.AsString(), QString::fromLatin1(c.stored)) << c.field << " " << c.typed;
    }
    EXPECT_EQ(dialogs.Lists().front().caption, "Nesrovnalosti - Druhy účtování");
    // The first case typed "x", yet the message names "X": the text is upper-cased before it is
    // checked.
    EXPECT_EQ(dialogs.Lists().front().errors, QStringList{kSmer.arg("X")});
    EXPECT_TRUE(dialogs.Lists().front().warnings.isEmpty());
    Druhy().Cancel();
}

TEST_F(KindsRules, TheDirectionIsSuggestedByTheColumnsType)
{
    // "current" is the direction already in the record. For a column of type OV with P entered the
    // suggestion is V, so a known income or expense type overrides an existing value.
    struct Case { const char* type; const char* sloupec; const char* current; const char* suggested; };
    const Case cases[] = {
        {"J", "PR", "", "P"}, {"J", "OP", "V", "P"}, {"J", "VY", "", "V"}, {"J", "OV", "P", "V"},
        {"J", "NU", "P", "P"},  // another type keeps the value
        {"J", "ZZ", "", ""},    // no such column
        {"H", "OV", "", "V"},
        {"P", "PR", "", ""},    // double-entry firms: no suggestion
    };
    for (const Case& c : cases) {
        SetType(c.type);
        FillDruh("K1", c.sloupec, c.current);
        // The marker shows whether the handler wrote a value at all: where there is nothing to
        // suggest, it has to hand back the field's current value, even an empty one, and not leave
        // "?".
        QVariant value = QStringLiteral("?");
        dmL->taDruhyDefaultValue(Druhy().FieldByName("SmerPlatby"), value);
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.suggested)) << c.type << " " << c.sloupec;
        // Every other field keeps its value.
        value = QVariant();
        dmL->taDruhyDefaultValue(Druhy().FieldByName("Nazev"), value);
        EXPECT_EQ(value.toString(), "Tržby");
        Druhy().Cancel();
    }
}

TEST_F(KindsRules, CalculatedFieldsAndABudgetOfZero)
{
    // Written with SQL, past the save checks, because a direction X, the unknown column ZZ or a
    // budget of 0 would not get into the table through Post.
    Other("INSERT INTO %1.Ldruhy(Druh, SmerPlatby, Sloupec, Obrat, Rozpocet) VALUES"
          " ('A', 'P', 'PR', 50, 200), ('B', 'V', 'VY', 0, 100), ('C', '', 'ZZ', 30, 0), ('D', 'X', '', 30, NULL)");
    struct Case { const char* druh; const char* smer; const char* sloupec; QVariant rozdil, plneni; };
    // The difference is budget minus turnover and the fulfilment is turnover in percent of the
    // budget: for A, 200 - 50 = 150 and 50 / 200 = 25 %. C has 0 - 30 = -30 and a fulfilment of 0,
    // since there is nothing to divide by. Without a budget, as in D, both are empty.
    const Case cases[] = {
        {"A", "příjem", "Příjmy", 150.0, 25.0},
        {"B", "výdej", "Výdaje", 100.0, 0.0},
        {"C", "", "", -30.0, 0.0},     // a budget of 0 stored by older data
        {"D", "", "", QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        // The calculated fields belong to the current record, so the cursor has to stand on the
        // kind first.
        ASSERT_TRUE(Druhy().Locate("Druh", c.druh));
        EXPECT_EQ(Druhy().FieldByName("CaSmerPlatbyNazev").AsString(), QString::fromUtf8(c.smer)) << c.druh;
        EXPECT_EQ(Druhy().FieldByName("CaNazevSloupce").AsString(), QString::fromUtf8(c.sloupec)) << c.druh;
        for (auto [name, expected] : {std::pair{"CaRozdil", c.rozdil}, std::pair{"CaPlneni", c.plneni}}) {
            const auto& f = Druhy().FieldByName(name);
            EXPECT_EQ(f.IsNull(), expected.isNull()) << c.druh << " " << name;
            if (!expected.isNull()) {
                EXPECT_EQ(f.AsFloat(), expected.toDouble()) << c.druh << " " << name;
            }
        }
    }
    // The cursor still stands on D, the last case, whose turnover is 30.
    EXPECT_EQ(Druhy().FieldByName("Obrat").DisplayText(), "30,00");

    // A budget typed as 0 means none: saved empty, on insert and on edit.
    FillDruh("N");
    Druhy().FieldByName("Rozpocet").SetAsFloat(0);
    Druhy().Post();
    EXPECT_TRUE(KindValue("N", "Rozpocet").isNull());
    EXPECT_TRUE(Druhy().FieldByName("CaPlneni").IsNull());
    EXPECT_TRUE(Druhy().FieldByName("CaRozdil").IsNull());
    ASSERT_TRUE(Druhy().Locate("Druh", "A"));
    Druhy().Edit();
    // A had a budget of 200, so this also checks that the stored value is cleared and not just
    // left out of the update.
    Druhy().FieldByName("Rozpocet").SetAsFloat(0);
    Druhy().Post();
    EXPECT_TRUE(KindValue("A", "Rozpocet").isNull());
    EXPECT_TRUE(Druhy().FieldByName("CaPlneni").IsNull());
}

TEST_F(KindsRules, TheKindsWindowBringsTheChosenFieldForward)
{
    // Declared before the publication, whose callback writes into it by reference, so it is
    // destroyed after it.
    std::vector<db::TField*> brought;
    data::TFormPublication window({"TfmLDruhy", [] { return QStringLiteral("Druhy účtování"); }, {},
                                   [&brought](db::TField* f) { brought.push_back(f); }, {}});
    // The unknown column is the record's only error, so the dialog has one line to choose and it
    // belongs to "Sloupec".
    FillDruh("K1", "ZZ", "P");
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_FALSE(TryPost(Druhy()));
    ASSERT_EQ(brought.size(), 1u);
    EXPECT_EQ(brought[0], &Druhy().FieldByName("Sloupec"));
    // Fixed, it saves without a dialog.
    Quiet(Druhy().FieldByName("Sloupec"), "VY");
    EXPECT_TRUE(TryPost(Druhy()));
    EXPECT_EQ(brought.size(), 1u);
    EXPECT_EQ(KindValue("K1", "Sloupec").toString(), "VY");
}

TEST_F(KindsRules, TheKeyGuardKeepsANewCodeWithTheTurnoverOfTheRowsThatCarryIt)
{
    AddDruh("A");
    AddDenik("1", "A", 10);
    EXPECT_EQ(KindValue("A", "Obrat").toDouble(), 10);
    // Journal rows of a code no kind has (yet).
    Other("INSERT INTO %1.TDenik(Cislo, Druh, Castka) VALUES ('2', 'B', 5), ('3', 'B', 2.5), ('4', 'D', 1.25)");

    ASSERT_TRUE(Druhy().Locate("Druh", "A"));
    Druhy().Edit();
    auto& druh = Druhy().FieldByName("Druh");
    // No answer is prepared for this step, because the guard must compare the code after
    // upper-casing and find it unchanged.
    druh.SetText("a");   // upper-cased: the same code, no question
    // The question asks whether to keep the code, so Yes puts A back, together with its turnover
    // of 10, and No lets the change through.
    boxes.Expect(ui::IDYES, "Změna klíčového údaje může způsobit problémy");
    druh.SetText("c");
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Druhy účtování"));
    EXPECT_EQ(druh.AsString(), "A");
    EXPECT_EQ(Druhy().FieldByName("Obrat").AsFloat(), 10);
    // No: the free code starts at 0.
    boxes.Expect(ui::IDNO, "Chcete ponechat klíčový údaj beze změny?");
    druh.SetText("c");
    EXPECT_EQ(Druhy().FieldByName("Obrat").AsFloat(), 0);
    Druhy().Post();
    EXPECT_EQ(KindValue("C", "Obrat").toDouble(), 0);
    // The kind was renamed, not copied: its row now carries C and no row is left under A.
    EXPECT_FALSE(KindValue("A", "Obrat").isValid());
    // No onto a code the journal carries: their sum, after the save.
    Druhy().Edit();
    boxes.Expect(ui::IDNO, "Změna klíčového údaje");
    // Two stored journal rows carry B, so the turnover becomes 5 + 2.5 = 7.5 in place of the 0
    // that C had.
    druh.SetText("B");
    Druhy().Post();
    EXPECT_EQ(KindValue("B", "Obrat").toDouble(), 7.5);
    // A new kind onto such a code too.
    AddDruh("D");
    EXPECT_EQ(KindValue("D", "Obrat").toDouble(), 1.25);
    AddDruh("E");
    EXPECT_EQ(KindValue("E", "Obrat").toDouble(), 0);
    EXPECT_FALSE(KindValue("E", "Obrat").isNull());
}

TEST_F(KindsRules, APendingColumnIsSavedBeforeAKindIsInsertedOrEdited)
{
    // A household may change its groups (a single-entry firm's columns are fixed).
    SetType("H");
    AddDruh("A");
    auto& sloupce = dmL->taSloupce();
    // The new column is left unposted on purpose; the insert of a kind below has to save it.
    sloupce.Insert();
    sloupce.FieldByName("Sloupec").SetAsString("NS");
    sloupce.FieldByName("Nazev").SetAsString("Nový sloupec");
    Druhy().Insert();
    EXPECT_EQ(sloupce.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Value("SELECT Nazev FROM %1.LSloupce WHERE Sloupec = 'NS'").toString(), "Nový sloupec");
    Druhy().Cancel();
    ASSERT_TRUE(sloupce.Locate("Sloupec", "NS"));
    sloupce.Edit();
    sloupce.FieldByName("Nazev").SetAsString("Přejmenovaný");
    // Moving to another kind is not the step under test; the pending column has to be saved at the
    // latest by the Edit that follows.
    Druhy().Locate("Druh", "A");
    Druhy().Edit();
    EXPECT_EQ(sloupce.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Value("SELECT Nazev FROM %1.LSloupce WHERE Sloupec = 'NS'").toString(), "Přejmenovaný");
    Druhy().Cancel();

    // A column that cannot be saved refuses both.
    sloupce.Edit();
    sloupce.FieldByName("Nazev").SetAsString("Odmítnutý");
    // Makes each save of the column fail, as a refused check would.
    sloupce.BeforePost = [](db::TDataSet&) { throw db::EAbort(); };
    // The exception has to come before the kinds table changes its state, which the next line
    // verifies; otherwise a kind could be entered against a column that is not stored.
    EXPECT_THROW(Druhy().Insert(), db::EAbort);
    EXPECT_EQ(Druhy().State(), db::TDataSetState::dsBrowse);
    EXPECT_THROW(Druhy().Edit(), db::EAbort);
    EXPECT_EQ(Druhy().State(), db::TDataSetState::dsBrowse);
    // The refusal costs the user nothing: the column is still in edit with the typed name.
    EXPECT_EQ(sloupce.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(sloupce.FieldByName("Nazev").AsString(), "Odmítnutý");
    // The handler belongs to the shared table, so it is taken off again before the edit is
    // dropped.
    sloupce.BeforePost = nullptr;
    sloupce.Cancel();
}

TEST_F(KindsRules, AKindInEditKeepsItsEditWhileTheJournalMovesItsTurnover)
{
    AddDruh("A");
    AddDenik("1", "A", 10);
    ASSERT_TRUE(Druhy().Locate("Druh", "A"));
    Druhy().Edit();
    Druhy().FieldByName("Nazev").SetAsString("Nový název");
    // Posting this row has to raise the stored turnover from 10 to 15 while the same kind is open
    // for editing, without posting or cancelling that edit.
    AddDenik("2", "A", 5);
    EXPECT_EQ(Druhy().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Druhy().FieldByName("Nazev").AsString(), "Nový název");
    EXPECT_EQ(KindValue("A", "Obrat").toDouble(), 15);
    // The old name in the table proves that the journal's update did not carry the pending edit
    // along.
    EXPECT_EQ(KindValue("A", "Nazev").toString(), "Tržby");
    // The user's save writes the user's fields; the journal's turnover stays.
    Druhy().Post();
    EXPECT_EQ(KindValue("A", "Nazev").toString(), "Nový název");
    // The edit began when the turnover was 10; saving that old value back would lose the 5 added
    // meanwhile.
    EXPECT_EQ(KindValue("A", "Obrat").toDouble(), 15);
    ASSERT_TRUE(Druhy().Locate("Druh", "A"));
    EXPECT_EQ(Druhy().FieldByName("Obrat").AsFloat(), 15);
}

TEST_F(KindsRules, DeletingAsksAndTakesTheStoredMessages)
{
    SetType("P");
    AddDruh("A", "", "", "");
    // A double-entry firm needs neither direction nor column, so the empty name is the only
    // message. It is kept under the window's name and ends with the field it belongs to.
    EXPECT_EQ(Stored("TfmLDruhy"),
              QStringList{"2::Název je prázdný (pro identifikaci je vhodné název vyplnit):Nazev"});
    ASSERT_TRUE(Druhy().Locate("Druh", "A"));
    boxes.Expect(ui::IDYES, "Smazání záznamu může způsobit problémy");
    // Yes means keep the record, so the deletion is broken off with EAbort and the row stays.
    EXPECT_THROW(Druhy().Delete(), db::EAbort);
    EXPECT_TRUE(KindValue("A", "Druh").isValid());
    boxes.Expect(ui::IDNO, "Chcete záznam ponechat?");
    Druhy().Delete();
    EXPECT_FALSE(KindValue("A", "Druh").isValid());
    // The tip goes with its kind; left behind, it would point to a record that no longer exists.
    EXPECT_TRUE(Stored("TfmLDruhy").isEmpty());
}
