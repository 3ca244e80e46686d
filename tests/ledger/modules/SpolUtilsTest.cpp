// The agendas' shared routines: the required-value check, the field's label
// from the dictionary, saving pending code-list edits and the confirmation flags.
#include "ledger/LedgerFixture.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Adds two helpers to the ledger fixture: one plants label rows in the field dictionary, the other
// changes the type of the connected firm, which decides the rows that apply.
class SpolUtils : public LedgerFixture {
protected:
    // The types argument is a set of letters, so "JP" serves both J and P, and an empty text
    // serves any type. The row is inserted by SQL into the stored table, leaving the dictionary's
    // cursor where it is.
    void Dictionary(const char* table, const char* field, const char* types, const char* label)
    {
        auto& dict = dmG->Table("taFields");
        session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel) VALUES(?, ?, ?, ?)")
                             .arg(ledger::StoredTableName(dict)),
                         {QString::fromUtf8(table), QString::fromUtf8(field), QString::fromUtf8(types),
                          QString::fromUtf8(label)});
    }
    // The type is changed through the module's own firm table and FirmChanged is not called, so
    // the label lookup has to pick up the new type by itself.
    void SetType(const char* type)
    {
        dmL->taFirma().Edit();
        dmL->taFirma().FieldByName("TypOrganizace").SetAsString(type);
        dmL->taFirma().Post();
    }
};

} // namespace

// For "J" the first and third Datum rows apply and the later one wins, giving "Datum účtování".
// For an empty type only the general row is left. Castka has a row for "H" alone, so other types
// get an empty label, and the LBanka.DB row must not leak into LPokl.DB.
TEST_F(SpolUtils, TheLabelIsTheLastDictionaryRowThatAppliesToTheFirmsType)
{
    Connect("J");
    Dictionary("LPokl.DB", "Datum", "", "Datum dokladu");
    Dictionary("LPokl.DB", "Datum", "H", "Datum platby");
    Dictionary("LPokl.DB", "Datum", "JP", "Datum účtování");
    Dictionary("LPokl.DB", "Castka", "H", "Částka");
    Dictionary("LBanka.DB", "Datum", "", "Datum výpisu");
    auto& datum = dmL->taPokladna().FieldByName("Datum");
    auto& castka = dmL->taPokladna().FieldByName("Castka");
    struct Case { const char* type; const char* datum; const char* castka; };
    for (const Case c : {Case{"J", "Datum účtování", ""}, Case{"H", "Datum platby", "Částka"},
                         Case{"P", "Datum účtování", ""}, Case{"", "Datum dokladu", ""}}) {
        SetType(c.type);
        EXPECT_EQ(ledger::GetFieldLabel(datum), QString::fromUtf8(c.datum)) << c.type;
        EXPECT_EQ(ledger::GetFieldLabel(castka), QString::fromUtf8(c.castka)) << c.type;
    }
    EXPECT_EQ(ledger::GetFieldLabel(dmL->taPokladna().FieldByName("Text")), QString());
}

// The lookup must not borrow the dictionary's table object: moving it or changing its filter would
// disturb the unsaved edit of an open window.
TEST_F(SpolUtils, TheLabelLeavesTheDictionaryTableAlone)
{
    Connect("H");
    Dictionary("LPokl.DB", "Datum", "", "Datum dokladu");
    Dictionary("LPokl.DB", "Datum", "H", "Datum platby");
    // A window edits the dictionary under its own filter.
    auto& dict = dmG->Table("taFields");
    dict.ConfirmUsrPost = false;
    dict.SetFilter("Field='Datum'");
    dict.SetFiltered(true);
    dict.First();
    dict.Edit();
    dict.FieldByName("DisplayLabel").SetAsString("rozepsáno");
    const auto before = dict.FieldByName("ProUcto").AsString();

    // The label comes from the row for "H", although the window's table is in the middle of an
    // edit and filtered.
    EXPECT_EQ(ledger::GetFieldLabel(dmL->taPokladna().FieldByName("Datum")), "Datum platby");
    EXPECT_EQ(dict.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(dict.FieldByName("DisplayLabel").AsString(), "rozepsáno");
    EXPECT_EQ(dict.FieldByName("ProUcto").AsString(), before);
    EXPECT_EQ(dict.Filter(), "Field='Datum'");
    EXPECT_TRUE(dict.Filtered());
    dict.Cancel();
}

// Only a missing text or date is reported. A single space counts as a value, and unset Castka,
// KurzMn and SlozenyDokl pass without an error.
TEST_F(SpolUtils, OnlyEmptyTextsAndUnsetDatesAreRequired)
{
    Connect();
    Dictionary("LPokl.DB", "Datum", "", "Datum dokladu");
    auto& pokl = dmL->taPokladna();
    pokl.Insert();
    struct Case { const char* field; QVariant value; bool reported; };
    const Case cases[] = {
        {"Text", QVariant(), true},          {"Text", QString("x"), false},  {"Text", QString(" "), false},
        {"Datum", QVariant(), true},         {"Datum", QDate(2024, 1, 2), false},
        {"Castka", QVariant(), false},       {"KurzMn", QVariant(), false}, {"SlozenyDokl", QVariant(), false},
    };
    for (const Case& c : cases) {
        pokl.FieldByName(c.field).SetValue(c.value);
        data::TMsgList errors;
        // Starting from 3 shows that the counter is added to and not reset: a reported field
        // leaves 4, an accepted one leaves 3. Several checks can thus share one counter.
        int count = 3;
        ledger::CheckRequired(pokl.FieldByName(c.field), errors, count);
        EXPECT_EQ(errors.Count(), c.reported ? 1 : 0) << c.field;
        EXPECT_EQ(count, c.reported ? 4 : 3) << c.field;
        if (c.reported) {
            EXPECT_EQ(errors.At(0).field, &pokl.FieldByName(c.field));
        }
    }
    pokl.FieldByName("Datum").Clear();
    data::TMsgList errors;
    int count = 0;
    ledger::CheckRequired(pokl.FieldByName("Datum"), errors, count);
    ASSERT_EQ(errors.Count(), 1);
    // The message names the field by its dictionary label, "Datum dokladu", and not by the column
    // name Datum.
    EXPECT_EQ(errors.At(0).text,
              "Nezadaná hodnota údaje Datum dokladu. Údaj musí obsahovat nějakou hodnotu, zadejte ji.");
    pokl.Cancel();
}

TEST_F(SpolUtils, PostingCodeListsSavesPendingEditsInOrderAndStopsAtARefusal)
{
    // A double-entry firm: a kind needs neither a column nor a direction.
    Connect("P");
    auto& meny = dmL->taMeny();
    auto& druhy = dmL->taDruhy();
    meny.Insert();
    meny.FieldByName("Mena").SetAsString("EUR");
    druhy.Insert();
    druhy.FieldByName("Druh").SetAsString("P1");
    // A validation handler is out of the way while the list is saved.
    int validated = 0;
    // The handler only counts its calls. It must still be attached after the save, and the count
    // must still be zero.
    meny.FieldByName("Mena").OnValidate = [&validated](db::TField&) { ++validated; };
    EXPECT_TRUE(ledger::PostCiselniky());
    EXPECT_EQ(meny.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(druhy.State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(static_cast<bool>(meny.FieldByName("Mena").OnValidate));
    EXPECT_EQ(validated, 0);

    // A kind whose save is refused stops the chain before the currencies.
    druhy.Insert();
    druhy.FieldByName("Druh").SetAsString("P2");
    // EAbort is a silent refusal, so no message box is expected here, unlike a save that fails
    // with a real error.
    druhy.BeforePost = [](db::TDataSet&) { throw db::EAbort(); };
    meny.Insert();
    meny.FieldByName("Mena").SetAsString("USD");
    EXPECT_FALSE(ledger::PostCiselnikyAPZ());
    // Kinds are saved before currencies in this chain. After the refusal both tables are still
    // inserting, so the user loses neither entry.
    EXPECT_EQ(druhy.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(meny.State(), db::TDataSetState::dsInsert);
    // Both pending records are dropped so that the last call really has nothing to save.
    druhy.Cancel();
    meny.Cancel();
    // Nothing pending: true.
    druhy.BeforePost = nullptr;
    EXPECT_TRUE(ledger::PostCiselnikyAPZ());
}

// A failed save must keep the typed record. The table stays in insert state, so the same call
// succeeds once the lock is gone, with nothing typed again.
TEST_F(SpolUtils, APostThatFailsShowsItsErrorBeforeAnsweringFalse)
{
    Connect();
    // A table on a connection of its own that waits briefly on a busy file.
    db::TSession mine(tmp.file("mine.sqlite"), db::TSessionOptions{QString(), 50});
    db::TDatabase db(mine, "Mine", firmRoot + "/LDATA/S");
    lib::TFTable meny(mine);
    meny.SetDatabase(&db);
    meny.SetTableName("Lmeny.DB");
    meny.ConfirmUsrPost = false;
    meny.DisplayLabel = "Měny";
    meny.Open();
    meny.Insert();
    meny.FieldByName("Mena").SetAsString("EUR");
    // An exclusive transaction on the other connection keeps the file locked, which makes the
    // coming save fail until the ROLLBACK.
    Other("BEGIN EXCLUSIVE");
    boxes.Expect(ui::IDOK, "Data jsou zamčena jiným uživatelem");
    EXPECT_FALSE(ledger::PostDataSet(meny));
    EXPECT_EQ(meny.State(), db::TDataSetState::dsInsert);
    ASSERT_FALSE(boxes.Shown().empty());
    // The box carries the table's DisplayLabel in its caption, so the user can tell which list was
    // not saved.
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Měny"));
    Other("ROLLBACK");
    EXPECT_TRUE(ledger::PostDataSet(meny));
    meny.Close();
}

// The two flags start out different, which shows that each is restored to its own earlier value
// and not simply switched on.
TEST_F(SpolUtils, ConfirmationsAreSwitchedOffAndPutBack)
{
    auto& t = dmL->taPokladna();
    t.ConfirmUsrDelete = true;
    t.ConfirmUsrPost = false;
    const auto saved = ledger::DisableConfirm(t);
    EXPECT_FALSE(t.ConfirmUsrDelete || t.ConfirmUsrPost);
    ledger::RestoreConfirm(t, saved);
    EXPECT_TRUE(t.ConfirmUsrDelete);
    EXPECT_FALSE(t.ConfirmUsrPost);
}

namespace {

// A control on a data source: it takes the focus for any field it is asked for.
class TFocusProbe : public db::TDataLink {
public:
    std::vector<QString> focused;

protected:
    // Keeps the field's name for the checks; returning true reports the focus as taken.
    bool FocusControl(db::TField& field) override
    {
        focused.push_back(field.FieldName());
        return true;
    }
};

class DiscrepancyDialogs : public SpolUtils {
protected:
    // The order matters: the base fixture and the firm come first, then the new record, then the
    // messages, which hold pointers to fields of the open table. The last warning has no field on
    // purpose.
    void SetUp() override
    {
        SpolUtils::SetUp();
        Connect();
        auto& pokl = dmL->taPokladna();
        probe.SetDataSource(&dmL->DataSource("Pokladna"));
        pokl.Insert();
        errors.Add("Chybí datum.", &pokl.FieldByName("Datum"));
        warnings.Add("Vysoká částka.", &pokl.FieldByName("Castka"));
        warnings.Add("Chybí text.", &pokl.FieldByName("Text"));
        warnings.Add("Doklad bez údajů.");
    }
    // The record is cancelled and the probe detached while the module still exists, so the base
    // TearDown comes last. Verify then tells whether the scripted dialogs were used as announced.
    void TearDown() override
    {
        dmL->taPokladna().Cancel();
        probe.SetDataSource(nullptr);
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        SpolUtils::TearDown();
    }
    ui::TScriptedDialogService dialogs;
    TFocusProbe probe;
    data::TMsgList errors, warnings, none;
};

} // namespace

// With errors present the save stops whatever the answer, even on the close box. With warnings
// alone only IDOK stops it, and that is also the answer that moves the focus.
TEST_F(DiscrepancyDialogs, ErrorsAlwaysStopTheSaveAndOpravitStopsItToo)
{
    // The index counts within the list chosen by the warning flag, and -1 means no selection.
    // Index 1 with warning true is the second warning, so Text gets the focus; with errors
    // present, 0 and false is the first error, Datum.
    struct Case { bool withErrors; int result, index; bool warning; bool stop; const char* focused; };
    const Case cases[] = {
        {false, ui::IDIGNORE, -1, false, false, ""},
        {false, ui::IDOK, 1, true, true, "Text"},
        {false, ui::IDOK, 2, true, true, ""},        // a line without a field focuses nothing
        {false, ui::IDOK, -1, false, true, "Castka"}, // no line selected: the first one
        {false, ui::IDCANCEL, -1, false, false, ""}, // the close box, Esc
        {true, ui::IDOK, 0, false, true, "Datum"},
        {true, ui::IDOK, 0, true, true, "Castka"},
        {true, ui::IDOK, -1, false, true, "Datum"},   // no line selected: the first error
        {true, ui::IDCANCEL, -1, false, true, ""},
    };
    for (const Case& c : cases) {
        // The probe is emptied for each case, so a focus left from the previous one cannot pass
        // for a new one.
        probe.focused.clear();
        // The answer has to be scripted before the call, which shows the dialog and waits for it.
        dialogs.ExpectCheck(c.result, c.index, c.warning);
        EXPECT_EQ(ledger::ShowNesrovnalosti("Pokladna", c.withErrors ? errors : none, warnings), c.stop)
            << c.result << " " << c.index;
        EXPECT_EQ(probe.focused.empty() ? QString() : probe.focused.front(), QString::fromLatin1(c.focused))
            << c.result << " " << c.index;
        const auto& shown = dialogs.Lists().back();
        EXPECT_EQ(shown.caption, "Nesrovnalosti - Pokladna");
        EXPECT_EQ(shown.errors, c.withErrors ? QStringList{"Chybí datum."} : QStringList{});
        EXPECT_EQ(shown.warnings.size(), 3);
    }
    // Nothing found: no dialog.
    EXPECT_FALSE(ledger::ShowNesrovnalosti("Pokladna", none, none));
}

// When a published window is given, the field goes to its callback and the data link is left
// alone. The return value still means that the save has to stop.
TEST_F(DiscrepancyDialogs, TheFormVariantLetsTheWindowFocusAndOpravitNeverSaves)
{
    std::vector<db::TField*> brought;
    // While this object lives, FindForm can find the window by its name. The callback stores the
    // field it receives, which may be null.
    data::TFormPublication window({"TfmLPokladna", [] { return QStringLiteral("Pokladna"); }, {},
                                   [&brought](db::TField* f) { brought.push_back(f); }, {}});
    auto& pokl = dmL->taPokladna();
    dialogs.ExpectCheck(ui::IDOK, 0, true);
    EXPECT_TRUE(ledger::ShowNesrovnalostiForm(data::FindForm("TfmLPokladna"), "Pokladna", none, warnings));
    ASSERT_EQ(brought.size(), 1u);
    EXPECT_EQ(brought[0], &pokl.FieldByName("Castka"));
    EXPECT_TRUE(probe.focused.empty());  // the window chose the control
    // A line without a field: the window still comes forward (its first control).
    dialogs.ExpectCheck(ui::IDOK, 2, true);
    EXPECT_TRUE(ledger::ShowNesrovnalostiForm(data::FindForm("TfmLPokladna"), "Pokladna", none, warnings));
    ASSERT_EQ(brought.size(), 2u);
    EXPECT_EQ(brought[1], nullptr);
    // No line selected: the first line's field.
    dialogs.ExpectCheck(ui::IDOK, -1, false);
    EXPECT_TRUE(ledger::ShowNesrovnalostiForm(data::FindForm("TfmLPokladna"), "Pokladna", none, warnings));
    ASSERT_EQ(brought.size(), 3u);
    EXPECT_EQ(brought[2], &pokl.FieldByName("Castka"));
    // Errors are present now and the warning flag is false, so index 0 picks the first error and
    // Datum is brought forward.
    dialogs.ExpectCheck(ui::IDOK, 0, false);
    EXPECT_TRUE(ledger::ShowNesrovnalostiForm(data::FindForm("TfmLPokladna"), "Pokladna", errors, warnings));
    EXPECT_EQ(brought.back(), &pokl.FieldByName("Datum"));
    // "Ignorovat" and the close box (Esc) save a record with warnings alone.
    for (int result : {ui::IDIGNORE, ui::IDCANCEL}) {
        dialogs.ExpectCheck(result);
        EXPECT_FALSE(ledger::ShowNesrovnalostiForm(data::FindForm("TfmLPokladna"), "Pokladna", none, warnings))
            << result;
    }
    // The four confirmed dialogs above each added one entry, so the two runs of the loop added
    // none.
    EXPECT_EQ(brought.size(), 4u) << "nothing brought forward";
    // The window closed: the field's own focus.
    dialogs.ExpectCheck(ui::IDOK, 1, true);
    // Without a window the focus falls back to the data link: index 1 is the second warning, so
    // the probe sees Text.
    EXPECT_TRUE(ledger::ShowNesrovnalostiForm(nullptr, "Pokladna", none, warnings));
    EXPECT_EQ(probe.focused, std::vector<QString>{"Text"});
    EXPECT_FALSE(ledger::ShowNesrovnalostiForm(nullptr, "Pokladna", none, none));
}

TEST_F(DiscrepancyDialogs, ErrorsAloneAreShownWithoutFocus)
{
    dialogs.ExpectCheck(ui::IDOK, 0);
    ledger::ShowChyby("Pokladna", errors);
    EXPECT_TRUE(probe.focused.empty());
    EXPECT_EQ(dialogs.Lists().back().errors, QStringList{"Chybí datum."});
    EXPECT_TRUE(dialogs.Lists().back().warnings.isEmpty());
}
