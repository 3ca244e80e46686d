// The meter readings driven by keys: a new reading typed type, date, end
// reading with Enter, saved with F9, its type's last reading following; a
// reading of another type refused under the chosen one.

#include "OfficeWindowFixture.h"

#include "lib/utils/DateUtils.h"
#include "office/ui/TfmKSpotreby.h"
#include "shell/forms/Openers.h"

#include <QLineEdit>

namespace orbela::test {
namespace {

using db::TDataSetState;
using office::TfmKSpotreby;

class ReadingsWindow : public OfficeWindowFixture {};

TEST_F(ReadingsWindow, ANewReadingIsTypedTypeDateEndAndItsTypeFollows)
{
    lib::TClockOverride today(QDate(2026, 3, 1));
    OpenFirm();
    Reading({"E", QDate(2026, 2, 1), 10, 30, 4.5});
    Menu("miKSpotreby");
    auto* w = dynamic_cast<TfmKSpotreby*>(keys->WaitActive("TfmKSpotreby"));
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Spotřeby");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "E ... Typ E", "P ... Typ P"}));
    keys->Key(Qt::Key_B, Qt::AltModifier);
    keys->Key(Qt::Key_Home);
    keys->Key(Qt::Key_Return);

    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Spotreby().State(), TDataSetState::dsInsert);
    keys->Focus("fedSpotreba");
    keys->Type("E");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Edit("Datum"));
    // The type's rates and its last reading as the start.
    EXPECT_EQ(Spotreby().FieldByName("PocStav").AsFloat(), 30.0);
    // Today's date taken as suggested: Enter goes on to the end reading.
    EXPECT_EQ(Spotreby().FieldByName("Datum").AsDate(), QDate(2026, 3, 1));
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Edit("KonStav"));
    keys->Type("42,5");
    // What was taken, as soon as the end reading is left.
    keys->Key(Qt::Key_Return);
    auto* taken = qobject_cast<QLineEdit*>(Edit("caSpotrebovano"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(Spotreby().State(), TDataSetState::dsInsert);
    EXPECT_EQ(taken->text(), "12,5");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Spotreby().State(), TDataSetState::dsBrowse);
    // Saved, the window counts the readings again.
    EXPECT_EQ(keys->Status(0), "Vše 2");
    EXPECT_EQ(TypeTotals("E"), "0 90 0 32.5 0 42.5 0");
    EXPECT_EQ(keys->GridRows({"Spotreba", "PocStav", "KonStav"}), QStringList({"E|10|30", "E|30|42,5"}));
}

TEST_F(ReadingsWindow, AReadingOfAnotherTypeIsRefusedUnderTheChosenOne)
{
    OpenFirm();
    ASSERT_FALSE(shell::OpenKSpotreby());
    auto* w = Window<TfmKSpotreby>("TfmKSpotreby");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "P"
    Spotreby().Insert();
    EXPECT_EQ(Spotreby().FieldByName("Spotreba").AsString(), "P");
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_EQ(Outcome([&] { Spotreby().FieldByName("Spotreba").SetAsString("E"); }), "abort");
    EXPECT_EQ(dialogs.Lists().back().errors,
              QStringList{"Nelze zadat jiný typ spotřeby než vybraný typ P. Zadejte typ spotřeby, který je vybraný v "
                          "obsahu."});
    // The meter's end below its start, as typed.
    Spotreby().FieldByName("PocStav").SetAsFloat(100);
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_EQ(Outcome([&] { Spotreby().FieldByName("KonStav").SetAsFloat(90); }), "abort");
    EXPECT_EQ(dialogs.Lists().back().errors,
              QStringList{"Konečný stav měřidla je menší než počáteční stav. Zkontrolujte a upravte počáteční a "
                          "koncový stav."});
    Spotreby().Cancel();
}

} // namespace
} // namespace orbela::test
