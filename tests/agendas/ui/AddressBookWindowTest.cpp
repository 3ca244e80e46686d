// The address book driven by keys: a partner typed and its municipality
// picked from the municipalities' list, filling its postal code, town and
// district code; a person's pick; the postal code's pick going on to the
// country; the household's detail; the e-mail and web labels.

#include "CodeListFixture.h"

#include "agendas/ui/TfmLAdresy.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/MainOptions.h"

#include <QMouseEvent>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::TfmLAdresy;
using db::TDataSetState;

// Drives the address book through key presses and clicks, then compares three places: the record
// being edited in the data module's table, the row stored in the database, and the focus or
// windows on screen. A test opens the code lists first, inserts its partners by SQL and refreshes
// the table, and only then opens the window. Picks go through a second window that shares the data
// module's table, so moving that table's cursor chooses the row that Enter returns. Edits that a
// test doesn't save are cancelled before it moves on or ends.
class AddressBookWindow : public CodeListFixture {
protected:
    // Gives null when the window that became active is of another type, so callers assert the
    // result before using it.
    TfmLAdresy* OpenByKeys()
    {
        keys->Key(Qt::Key_A, Qt::ControlModifier);
        return dynamic_cast<TfmLAdresy*>(keys->WaitActive("TfmLAdresy"));
    }
    // F12 on the focused field, then Enter on the municipality of the name.
    void Pick(const QString& obec)
    {
        // The caller must have focused the field to fill, because F12 acts on the focused control.
        // A failed assert in here leaves only this helper and the test runs on, which is why
        // callers check the filled fields themselves.
        keys->Key(Qt::Key_F12);
        shell::TfmAbsDb* list = keys->WaitActive("TfmGObce");
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->PickMode);
        ASSERT_TRUE(dmG->Table("taObce").Locate("Obec", obec));
        // Enter picks only from the grid, so it gets the focus back after the cursor was moved in
        // code.
        list->FDBGrid1->setFocus();
        TKeyDriver::Settle();
        keys->Key(Qt::Key_Return);
        // The pick flag is shared by the whole program and has to be down again once the list has
        // returned its row.
        EXPECT_FALSE(shell::MainOptions.PickActive);
    }
    // The fields are pasted into the statement as an SQL expression, so a caller can join several
    // columns into one text; only the firm is bound. A missing row gives an empty text, and so
    // does a null in any joined column, since || with a null is null.
    QString Stored(const QString& firma, const QString& fields)
    {
        return Scalar("SELECT " + fields + " FROM " + ledger::StoredTableName(dmL->taAdresy()) + " WHERE Firma = ?",
                      {firma})
            .toString();
    }
    static void Click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        TKeyDriver::Settle();
    }
};

TEST_F(AddressBookWindow, APartnerTypedWithItsTownPickedFromTheMunicipalitiesIsSavedWithF9)
{
    OpenCodeLists("J");
    TfmLAdresy* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Adresář");
    EXPECT_TRUE(w->paUcetniCast->isVisible());
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& adresy = dmL->taAdresy();
    ASSERT_EQ(adresy.State(), TDataSetState::dsInsert);
    keys->Focus("fedFirma");
    keys->Type("NOVAK");
    keys->Focus("fedNazev");
    keys->Type("Novak a syn");
    keys->Focus("fedMisto");
    // An unfinished name is left in the field, so the later check for Brno shows that the pick
    // overwrites what was typed.
    keys->Type("Brn");
    Pick("Brno");
    ASSERT_EQ(keys->Active(), w);
    // Copied into the record being edited, not saved.
    EXPECT_EQ(adresy.State(), TDataSetState::dsInsert);
    EXPECT_EQ(adresy.FieldByName("PSC").AsString(), "60200");
    EXPECT_EQ(adresy.FieldByName("Misto").AsString(), "Brno");
    EXPECT_EQ(adresy.FieldByName("UTO").AsString(), "6200");
    // A count gives 0 for a missing row, where selecting a column would give an empty text that a
    // stored but blank partner could give too.
    EXPECT_EQ(Stored("NOVAK", "count(*)"), "0");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(adresy.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored("NOVAK", "Nazev || '|' || PSC || '|' || Misto || '|' || UTO"), "Novak a syn|60200|Brno|6200");
}

TEST_F(AddressBookWindow, APostalCodePickGoesOnToTheCountryAndAPersonsPickFillsItsTown)
{
    OpenCodeLists("J");
    Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('ALFA', 'Alfa')");
    dmL->taAdresy().Refresh();
    TfmLAdresy* w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Focus("fedPSC");
    Pick("Frýdek-Místek");
    EXPECT_EQ(dmL->taAdresy().FieldByName("PSC").AsString(), "73801");
    // Picked from the postal code, the municipality fills that field alone, while a pick from the
    // town field also fills the town and the district code.
    EXPECT_EQ(dmL->taAdresy().FieldByName("Misto").AsString(), "");
    EXPECT_EQ(QApplication::focusWidget(), w->findChild<QWidget*>("fedStat"));
    // Drops the edit that the pick began, so the partner's record is unchanged when the persons
    // are tested.
    dmL->taAdresy().Cancel();

    // The persons' tab: a person's town gives its postal code and town only.
    keys->Key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(w->TabSet1->currentIndex(), 1);
    EXPECT_TRUE(w->FDBGridOsoby->isVisible());
    EXPECT_FALSE(w->FDBGrid1->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), w->FDBGridOsoby);
    lib::TFTable& osoby = dmL->taAdrOs();
    osoby.Insert();
    osoby.FieldByName("Prijmeni").SetAsString("Dvořák");
    // F12 in a grid works on the selected column, which is looked up by field name so that the
    // test doesn't depend on the column order.
    for (int i = 0; i < w->FDBGridOsoby->ColumnCount(); ++i)
        if (w->FDBGridOsoby->ColumnField(i)->FieldName() == "Misto")
            w->FDBGridOsoby->SetSelectedIndex(i);
    Pick("Praha 1");
    EXPECT_EQ(osoby.FieldByName("PSC").AsString(), "11000");
    EXPECT_EQ(osoby.FieldByName("Misto").AsString(), "Praha 1");
    // The partner's own district code stays empty: the person's pick must not write into the
    // partner's record.
    EXPECT_EQ(dmL->taAdresy().FieldByName("UTO").AsString(), "");
    osoby.Cancel();
}

// F12 over a bank code the list lacks: the discrepancy box comes once, then
// the banks' list opens to pick a code from.
TEST_F(AddressBookWindow, F12OverAnUnknownBankCodeWarnsOnceAndOpensTheBanks)
{
    OpenCodeLists("J");
    // Ties F12 on the partner's bank code to the banks' window and names Kod as the field to bring
    // back.
    Lookup("LAdresy.DB", "KodBanky", "TfmGBanky", "Kod");
    lib::TFTable& banky = dmG->Table("taBanky");
    // With just 0100 and 0800 left in the list, 2010 is certain to be unknown.
    session->ExecSQL("DELETE FROM " + ledger::StoredTableName(banky));
    session->ExecSQL("INSERT INTO " + ledger::StoredTableName(banky)
                     + "(Kod, Zkratka, Nazev) VALUES ('0100', 'KB', 'Komerční banka'), ('0800', 'ČS', 'Česká spořitelna')");
    banky.Refresh();
    Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('ALFA', 'Alfa')");
    dmL->taAdresy().Refresh();
    TfmLAdresy* w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Focus("fedKodBanky");
    keys->Type("2010");
    // The answer is queued before F12, because the box comes up while that key is being handled.
    dialogs.ExpectCheck(ui::IDOK);
    keys->Key(Qt::Key_F12);
    shell::TfmAbsDb* list = keys->WaitActive("TfmGBanky");
    ASSERT_TRUE(list) << dialogs.Report().toStdString();
    EXPECT_TRUE(list->PickMode);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    // The first 24 characters are exactly the sentence naming the code; the wording after it is
    // left open.
    EXPECT_EQ(dialogs.Lists()[0].errors.value(0).left(24), QStringLiteral("Neznámý kód banky 2010. "));
    ASSERT_TRUE(banky.Locate("Kod", "0800"));
    list->FDBGrid1->setFocus();
    TKeyDriver::Settle();
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), w);
    EXPECT_EQ(dmL->taAdresy().FieldByName("KodBanky").AsString(), "0800");
    // Still one list of errors: replacing 2010 with the known 0800 raises no second warning.
    EXPECT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    dmL->taAdresy().Cancel();
}

TEST_F(AddressBookWindow, AHouseholdSeesNoAccountingPartAndTheLabelsOpenTheAddresses)
{
    OpenCodeLists("H");
    Other("INSERT INTO %1.LAdresy(Firma, Nazev, Email, WWW) VALUES ('ALFA', 'Alfa', 'info@alfa.cz', '')");
    dmL->taAdresy().Refresh();
    TfmLAdresy* w = OpenByKeys();
    ASSERT_TRUE(w);
    // Asks whether the part itself is hidden within the window, so the result doesn't depend on
    // the window being on screen.
    EXPECT_FALSE(w->paUcetniCast->isVisibleTo(w));
    EXPECT_EQ(w->BaseWidth, 543);

    // Records the addresses handed to the desktop from here on. Its count runs across both clicks,
    // so one after the second click means that the web label opened nothing.
    ui::TScriptedDialogService urls;
    Click(w->laEmail);
    ASSERT_EQ(urls.OpenedUrls().size(), 1u);
    EXPECT_EQ(urls.OpenedUrls()[0].toString(), "mailto:info@alfa.cz");
    // No web address: the question, and No opens nothing.
    boxes.Expect(ui::IDNO, "chcete přesto jít na Internet?");
    Click(w->laWWW);
    EXPECT_EQ(urls.OpenedUrls().size(), 1u);
}

// The yes/no fields are check boxes: a space ticks one, F9 stores it, and no
// edit shows a yes or a no as text.
TEST_F(AddressBookWindow, TheYesNoFieldsAreCheckBoxesNeverTexts)
{
    OpenCodeLists("J");
    Other("INSERT INTO %1.LAdresy(Firma, Nazev, PlatDPH, Odberatel) VALUES ('ALFA', 'Alfa', 0, 1)");
    dmL->taAdresy().Refresh();
    TfmLAdresy* w = OpenByKeys();
    ASSERT_TRUE(w);
    // Controls are named by a prefix and the field, so each field must have a chb control and no
    // fed one.
    for (const char* field : {"PlatDPH", "Odberatel", "Dodavatel", "OznamPovin"}) {
        EXPECT_TRUE(w->findChild<lib::TFDBCheckBox*>(QStringLiteral("chb") + field)) << field;
        EXPECT_FALSE(w->findChild<lib::TFDBEdit*>(QStringLiteral("fed") + field)) << field;
    }
    for (const lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>())
        EXPECT_TRUE(e->text() != "True" && e->text() != "False") << e->objectName().toStdString();
    EXPECT_TRUE(w->findChild<lib::TFDBCheckBox*>("chbOdberatel")->isChecked());
    keys->Focus("chbPlatDPH");
    keys->Key(Qt::Key_Space);
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(dmL->taAdresy().State(), TDataSetState::dsBrowse);
    // PlatDPH went from 0 to 1 by the space and Odberatel kept its 1, which joined as text read
    // 11.
    EXPECT_EQ(Stored("ALFA", "PlatDPH || Odberatel"), "11");
}

} // namespace
} // namespace orbela::test
