// The internal documents window on the firm's books: opened from its menu
// item over the series of internal documents, a document typed and saved by
// keys; the accounts or the journal's column by the firm's type; a taken
// number raised at the user's word.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmLIntDokl.h"
#include "ledger/rules/DuplicateNumber.h"
#include "lib/ctrls/ui/FLabel.h"

#include <QAction>

namespace orbela::test {
namespace {

using agendas::TfmLIntDokl;
using db::TDataSetState;

// Tests the window through the real menu item and key strokes, then reads the result from the
// table's state, the SQL row and the grid. Each test calls OpenFirm before OpenFromMenu.
class InternalDocumentsWindow : public AgendaWindowFixture {
protected:
    // Finds the action by its object name, triggers it and waits for the window. Null means a
    // missing item or another kind of window, so callers assert the result before using it.
    TfmLIntDokl* OpenFromMenu()
    {
        auto* item = shell::fmMain->findChild<QAction*>("miLIntDokl");
        if (!item)
            return nullptr;
        item->trigger();
        return dynamic_cast<TfmLIntDokl*>(keys->WaitActive("TfmLIntDokl"));
    }
    lib::TFTable& IntDokl() const { return dmL->taIntDokl(); }
    // Without a focused widget this gives an empty string, so a lost focus fails the comparison
    // instead of crashing.
    static std::string Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
    // Changes the type by SQL, so taFirma must be refreshed before the module is told. An open
    // window is not told here: the caller then calls its own FirmChanged.
    void Retype(const QString& type)
    {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {type});
        dmL->taFirma().Refresh();
        dmL->FirmChanged();
    }
};

TEST_F(InternalDocumentsWindow, OpensFromItsMenuItemAndSavesADocumentTypedByKeys)
{
    OpenFirm("J");
    TfmLIntDokl* w = OpenFromMenu();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Interní doklady");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "d ... Interní"}));
    EXPECT_EQ(w->GetReportKey(), "InterniDoklady");
    EXPECT_TRUE(w->paJU->isVisibleTo(w));
    EXPECT_FALSE(w->paPU->isVisibleTo(w));
    EXPECT_EQ(w->findChild<lib::TFLabel*>("laSVZ")->Caption(), "Středisko, výkon, zakázka");
    // The new document takes its number from the selected series, here d0001.
    ASSERT_EQ(Tree(w).SelectedSeries(), "d");

    keys->Focus("fedDoklad");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(IntDokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(IntDokl().FieldByName("Doklad").AsString(), "d0001");
    keys->Focus("fedDatum");
    keys->Type("12.3.2026");
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedCastka");
    keys->Type("250");
    keys->Focus("fedSloupec");
    keys->Type("PR");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(IntDokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    // In SQL one NULL makes the whole joined text NULL, so a single comparison covers all five
    // columns. Uctovano is not typed, yet must be stored as N.
    EXPECT_EQ(Value("SELECT Datum || ' ' || Druh || ' ' || Castka || ' ' || Sloupec || ' ' || Uctovano FROM"
                    " %1.LIntdokl WHERE Doklad = 'd0001'")
                  .toString(),
              "2026-03-12 TR 250.0 PR N");
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh"}), QStringList({"d0001|TR"}));
}

TEST_F(InternalDocumentsWindow, TheFirmsTypeChoosesAccountsOrTheColumnAndMovesTheFocusBetweenThem)
{
    OpenFirm("J");
    TfmLIntDokl* w = OpenFromMenu();
    ASSERT_TRUE(w);
    keys->Focus("fedSloupec");

    // To double-entry books with the focus on the column: the account takes it.
    Retype("P");
    w->FirmChanged();
    // The focus is read only after the pending events have run.
    TKeyDriver::Settle();
    EXPECT_TRUE(w->paPU->isVisibleTo(w));
    EXPECT_FALSE(w->paJU->isVisibleTo(w));
    EXPECT_EQ(Focused(), "fedUcetMD");
    EXPECT_EQ(w->findChild<lib::TFLabel*>("laSVZ")->Caption(), "S");

    // A household keeps the accounts; back to single-entry books, the column.
    keys->Focus("fedUcetD");
    // The focus stands on fedUcetD, not on fedUcetMD where the first switch put it, so a focus
    // that stays can be told from one set anew.
    Retype("H");
    w->FirmChanged();
    TKeyDriver::Settle();
    EXPECT_TRUE(w->paPU->isVisibleTo(w));
    EXPECT_EQ(Focused(), "fedUcetD");
    Retype("J");
    w->FirmChanged();
    TKeyDriver::Settle();
    EXPECT_TRUE(w->paJU->isVisibleTo(w));
    EXPECT_EQ(Focused(), "fedSloupec");
}

TEST_F(InternalDocumentsWindow, ATakenNumberAnsweredYesIsRaisedAndTheDocumentStaysInEdit)
{
    OpenFirm("J");
    // The series' next number is already taken by another station's document.
    Other("UPDATE %1.Ldoklady SET PristiCislo = '0009' WHERE Rada = 'd'");
    Other("INSERT INTO %1.LIntdokl(Doklad, DoklRada, DoklCislo, Datum) VALUES ('d0009', 'd', '0009', '2026-03-03')");
    // The module's series table must read the changed next number, or the new document would not
    // be offered d0009.
    dmL->taDoklRady().Refresh();
    TfmLIntDokl* w = OpenFromMenu();
    ASSERT_TRUE(w);
    keys->Focus("fedDoklad");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    // The taken number is still offered on insert; the clash comes up only on saving.
    ASSERT_EQ(IntDokl().FieldByName("Doklad").AsString(), "d0009");
    keys->Focus("fedDatum");
    keys->Type("13.3.2026");
    keys->Focus("fedText");
    keys->Type("Preuctovani");
    // The answer is set before F9, because the question is asked while that key is handled.
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    keys->Key(Qt::Key_F9);
    // Yes does not save: it raises 0009 to 0010, keeping four digits, and leaves the row in
    // insert.
    EXPECT_EQ(IntDokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(IntDokl().FieldByName("Doklad").AsString(), "d0010");
    EXPECT_EQ(IntDokl().FieldByName("Text").AsString(), "Preuctovani") << "nothing typed is lost";
    // The second F9 saves under the free number, with no further question expected.
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(IntDokl().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Value("SELECT Text FROM %1.LIntdokl WHERE Doklad = 'd0010'").toString(), "Preuctovani");
}

} // namespace
} // namespace orbela::test
