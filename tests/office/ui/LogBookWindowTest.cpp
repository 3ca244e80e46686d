// The log book driven by keys: opened from its menu item, a vehicle chosen in
// its tree, a trip typed with the suggested readings and a route picked from
// its list, saved with F9 and seen in the vehicle's totals; a trip of another
// vehicle refused under the chosen one; the tree keeping its node while a
// trip cannot be saved; a template that never brings readings, date or fuel.

#include "OfficeWindowFixture.h"

#include "data/forms/FormRegistry.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/utils/DateUtils.h"
#include "office/ui/TfmKAuta.h"
#include "office/ui/TfmKJizdy.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RecordTemplates.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace orbela::test {
namespace {

using db::TDataSetState;
using office::TfmKJizdy;

class LogBookWindow : public OfficeWindowFixture {
protected:
    // The log book opened by its opener with the first vehicle chosen in its
    // tree; nullptr when that fails.
    TfmKJizdy* OpenOnTheFirstVehicle()
    {
        OpenFirm();
        if (shell::OpenKJizdy()) // the opener answers false when the window opened
            return nullptr;
        auto* w = Window<TfmKJizdy>("TfmKJizdy");
        return w && Tree(w).Select(1) ? w : nullptr;
    }
};

TEST_F(LogBookWindow, ATripTypedByKeysUnderTheChosenVehicleMovesItsTotals)
{
    OpenFirm();
    Menu("miKJizdy");
    auto* w = dynamic_cast<TfmKJizdy*>(keys->WaitActive("TfmKJizdy"));
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Kniha jízd");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "V1 ... Auto V1", "V2 ... Auto V2"}));

    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Key(Qt::Key_Home);
    keys->Key(Qt::Key_Down);
    EXPECT_EQ(Tree(w).SelectedSeries(), "V1");
    EXPECT_EQ(data::FindForm("TfmKJizdy")->NavigatorSeries(), "V1");

    keys->Key(Qt::Key_Return);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Jizdy().FieldByName("Vozidlo").AsString(), "V1");
    // The new trip's vehicle is named beside its code.
    auto* name = qobject_cast<QLineEdit*>(Edit("CaNazevAuta"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Auto V1");
    // A calculated field is named in the status bar by its caption.
    keys->Focus("fedcaCenaPaliva");
    w->ShowFieldHint(); // the main window's focus watch, which this harness does not start
    EXPECT_EQ(keys->Status(2), QStringLiteral("Cena litru PHM"));
    // The start suggested from the vehicle's highest reading.
    keys->Focus("fedPocStavTachometru");
    keys->Key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1120);
    // A route picked from its list fills the places and the distance.
    keys->Focus("fedCesta");
    keys->Type("P");
    keys->Key(Qt::Key_F12);
    ASSERT_TRUE(keys->WaitActive("TfmKcesty"));
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->WaitActive("TfmKJizdy"), w);
    EXPECT_EQ(Jizdy().FieldByName("Cesta").AsString(), "PR");
    EXPECT_EQ(Jizdy().FieldByName("Odkud").AsString(), "Praha");
    EXPECT_EQ(Jizdy().FieldByName("Kam").AsString(), "Brno");
    EXPECT_EQ(Jizdy().FieldByName("Vzdalenost").AsInteger(), 206);
    // An end set otherwise, then suggested back: start + distance.
    Jizdy().FieldByName("KonStavTachometru").SetAsInteger(9);
    keys->Focus("fedKonStavTachometru");
    keys->Key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 1326);
    keys->Focus("fedDatum");
    keys->Type("10.3.2026");
    // A single-entry firm's trip is not private: its box stays clear.
    auto* soukrome = w->findChild<QCheckBox*>("chbSoukrome");
    ASSERT_TRUE(soukrome);
    EXPECT_FALSE(soukrome->isChecked());
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Jizdy().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(keys->GridRows({"Vozidlo", "Vzdalenost", "KonStavTachometru"}),
              QStringList({"V1|120|1120", "V1|206|1326"}));

    // The vehicles' list shows the new total.
    Menu("miKAuta");
    ASSERT_TRUE(keys->WaitActive("TfmKAuta"));
    EXPECT_EQ(keys->GridRows({"Vozidlo", "CelkemUjeteKm", "KonStavTach"}),
              QStringList({"V1|326|1326", "V2|0|50"}));
}

TEST_F(LogBookWindow, EveryFieldIsReachedByItsAltLetter)
{
    OpenFirm();
    Menu("miKJizdy");
    auto* w = dynamic_cast<TfmKJizdy*>(keys->WaitActive("TfmKJizdy"));
    ASSERT_TRUE(w);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    QStringList captions;
    for (lib::TFCustomLabel* l : w->findChildren<lib::TFCustomLabel*>()) {
        const QKeySequence key = QKeySequence::mnemonic(l->Caption());
        if (key.isEmpty() || !l->FocusControl() || !l->isVisibleTo(w))
            continue;
        SCOPED_TRACE(l->Caption().toStdString());
        captions << l->Caption();
        keys->Focus("fedPoznamka"); // a field without a letter
        keys->Key(key[0].key(), Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), l->FocusControl());
    }
    EXPECT_TRUE(captions.contains("&Konec") && captions.contains("Úč&el")) << captions.join(", ").toStdString();
    Jizdy().Cancel();
}

TEST_F(LogBookWindow, ATripOfAnotherVehicleIsRefusedUnderTheChosenOneAndTheTreeKeepsItsNode)
{
    auto* w = OpenOnTheFirstVehicle();
    ASSERT_TRUE(w);
    keys->Focus("fedUcel");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    keys->Focus("fedVozidlo");
    keys->Type("V2");
    dialogs.ExpectCheck(ui::IDOK);
    keys->Key(Qt::Key_Tab);
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().errors,
              QStringList{"Nelze zadat jiné vozidlo než vybrané V1. Zadejte vozidlo, které je vybrané v obsahu."});
    // Refused, the vehicle stays the chosen one; the typing is there to correct.
    EXPECT_EQ(Jizdy().FieldByName("Vozidlo").AsString(), "V1");
    auto* vozidlo = dynamic_cast<lib::TFDBEdit*>(Edit("Vozidlo"));
    ASSERT_TRUE(vozidlo);
    EXPECT_EQ(vozidlo->text(), "V2");
    vozidlo->Reset();
    keys->Focus("fedUcel");

    // A trip whose end is below its start cannot be saved: the tree stays.
    Jizdy().FieldByName("PocStavTachometru").SetAsInteger(2000);
    Jizdy().FieldByName("Vzdalenost").SetAsInteger(10);
    Jizdy().FieldByName("KonStavTachometru").SetAsInteger(1500);
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_FALSE(Tree(w).Select(0));
    EXPECT_EQ(Tree(w).SelectedSeries(), "V1");
    EXPECT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 1500);
    Jizdy().Cancel();
    // "Vše" shows every vehicle's trips; a refill keeps it chosen.
    ASSERT_TRUE(Tree(w).Select(0));
    Trip({"V2", QDate(2026, 4, 1), 5, 50});
    EXPECT_EQ(keys->GridRows({"Vozidlo"}), QStringList({"V1", "V2"}));
    Tree(w).Fill();
    EXPECT_EQ(Tree(w).SelectedNode(), 0);
    EXPECT_EQ(data::FindForm("TfmKJizdy")->NavigatorSeries(), "");
}

// What a trip showed when F9 was pressed is what is stored: the distance
// clicked into and left empty, the end typed, F9 keeps the end typed and the
// difference to the empty distance is the save's warning. A date typed short
// completes as every date of the books does.
TEST_F(LogBookWindow, ANewTripKeepsTheEndTypedAndCompletesAShortDate)
{
    lib::TClockOverride today(QDate(2026, 5, 4));
    auto* w = OpenOnTheFirstVehicle();
    ASSERT_TRUE(w);
    keys->Focus("fedUcel");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    keys->Type("Servis");
    for (const char* field : {"Vzdalenost", "KonStavTachometru"}) {
        QTest::mouseClick(Edit(field), Qt::LeftButton);
        TKeyDriver::Settle();
        ASSERT_EQ(QApplication::focusWidget(), Edit(field)) << field;
    }
    keys->Type("1320");
    keys->Key(Qt::Key_Tab);
    keys->Focus("fedDatum");
    keys->Type("15.3");
    keys->Key(Qt::Key_Tab);
    EXPECT_EQ(Jizdy().FieldByName("Datum").AsDate(), QDate(2026, 3, 15));
    ASSERT_TRUE(Jizdy().FieldByName("Vzdalenost").IsNull());
    dialogs.ExpectCheck(ui::IDIGNORE);
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsBrowse);
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().warnings,
              QStringList{"Existuje rozdíl mezi stavem tachometru a vzdáleností. Zkontrolujte a upravte stav "
                          "tachometru nebo vzdálenost."});
    Jizdy().Refresh();
    ASSERT_TRUE(Jizdy().Locate("Ucel", "Servis"));
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1120);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 1320);
    EXPECT_EQ(Jizdy().FieldByName("Vzdalenost").AsInteger(), 0);
    EXPECT_EQ(Jizdy().FieldByName("Datum").AsDate(), QDate(2026, 3, 15));
}

TEST_F(LogBookWindow, ATemplateNeverBringsReadingsDateDocumentOrFuel)
{
    lib::TClockOverride today(QDate(2026, 5, 4));
    auto* w = OpenOnTheFirstVehicle();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Jizdy().Locate("KonStavTachometru", 1120));
    Jizdy().Edit();
    Jizdy().FieldByName("Ucel").SetAsString("Servis");
    Jizdy().FieldByName("CisloVyuctovani").SetAsString("D-7");
    Jizdy().Post();
    const QString text = shell::RecordTemplateText(Jizdy());
    w->InsertFromText(text);
    ASSERT_EQ(Jizdy().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Jizdy().FieldByName("Ucel").AsString(), "Servis");
    EXPECT_EQ(Jizdy().FieldByName("Vzdalenost").AsInteger(), 120);
    // The readings follow the vehicle's (1120), not the template's 1000 and 1120.
    EXPECT_EQ(Jizdy().FieldByName("PocStavTachometru").AsInteger(), 1120);
    EXPECT_EQ(Jizdy().FieldByName("KonStavTachometru").AsInteger(), 1240);
    for (const char* own : {"CisloVyuctovani", "PHM", "PlacenoPHM"})
        EXPECT_TRUE(Jizdy().FieldByName(own).IsNull()) << own;
    EXPECT_EQ(Jizdy().FieldByName("Datum").AsDate(), QDate(2026, 5, 4));
    EXPECT_EQ(Jizdy().FieldByName("Vozidlo").AsString(), "V1");
    Jizdy().Cancel();
}

// At its first size the log book shows every caption of its trip whole and
// every value in its edit, the calculated fuel use too, inside the detail's
// box (no scrolling sideways to reach them).
TEST_F(LogBookWindow, EveryCaptionAndValueOfTheTripIsWholeAtTheFirstSize)
{
    OpenFirm();
    Menu("miKJizdy");
    auto* w = dynamic_cast<TfmKJizdy*>(keys->WaitActive("TfmKJizdy"));
    ASSERT_TRUE(w);
    QWidget* box = w->ScrollBox1->viewport();
    const auto inside = [box](QWidget* control) {
        const QPoint corner = control->mapTo(box, QPoint(control->width(), control->height()));
        return corner.x() <= box->width() && corner.y() <= box->height();
    };
    for (lib::TFLabel* label : w->ScrollBox1->widget()->findChildren<lib::TFLabel*>()) {
        EXPECT_GE(label->width(), label->MeasureText().width()) << label->objectName().toStdString();
        EXPECT_TRUE(inside(label)) << label->objectName().toStdString();
    }
    for (lib::TFDBEdit* edit : w->ScrollBox1->widget()->findChildren<lib::TFDBEdit*>()) {
        const std::string name = edit->objectName().toStdString();
        EXPECT_GE(edit->width(), edit->minimumSizeHint().width()) << name;
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width() - 6) << name;
        EXPECT_TRUE(inside(edit)) << name;
    }
    EXPECT_FALSE(w->ScrollBox1->horizontalScrollBar()->isVisible());
}

} // namespace
} // namespace orbela::test
