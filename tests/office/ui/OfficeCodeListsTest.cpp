// The office code lists: a vehicle added in its list shows in the log book's
// tree once the user leaves the list; the lookups of the office windows reach
// the office lists first, the log book itself being no code list.

#include "OfficeWindowFixture.h"

#include "office/ui/TfmKAuta.h"
#include "office/ui/TfmKJizdy.h"
#include "office/ui/TfmKTypySpotreb.h"
#include "office/ui/TfmKcesty.h"
#include "shell/forms/Openers.h"

namespace orbela::test {
namespace {

using office::TfmKJizdy;

class OfficeCodeLists : public OfficeWindowFixture {};

TEST_F(OfficeCodeLists, LeavingTheVehiclesListAfterAddingAVehicleRefreshesTheLogBooksTree)
{
    OpenFirm();
    ASSERT_FALSE(shell::OpenKJizdy());
    auto* book = Window<TfmKJizdy>("TfmKJizdy");
    ASSERT_TRUE(book);
    ASSERT_TRUE(Tree(book).Select(2)); // "V2"
    ASSERT_FALSE(shell::OpenKAuta());
    ASSERT_TRUE(keys->WaitActive("TfmKAuta"));
    // The list opens on its grid.
    EXPECT_EQ(keys->Active()->ViewMode, shell::vmGrid);
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Auta().State(), db::TDataSetState::dsInsert);
    Auta().FieldByName("Vozidlo").SetAsString("A0");
    Auta().FieldByName("Nazev").SetAsString("Dodávka");
    Auta().Post();
    // Still in the list: the tree is as it was.
    EXPECT_EQ(Nodes(*book), QStringList({"Vše", "V1 ... Auto V1", "V2 ... Auto V2"}));
    ASSERT_TRUE(shell::OpenKJizdy());
    ASSERT_TRUE(keys->WaitActive("TfmKJizdy"));
    EXPECT_EQ(Nodes(*book), QStringList({"Vše", "A0 ... Dodávka", "V1 ... Auto V1", "V2 ... Auto V2"}));
    // The chosen vehicle kept by its key.
    EXPECT_EQ(Tree(book).SelectedSeries(), "V2");
}

TEST_F(OfficeCodeLists, LookupsReachTheOfficeListsAndPassTheLogBookOn)
{
    OpenFirm();
    ASSERT_FALSE(shell::OpenKJizdy());
    auto* book = Window<TfmKJizdy>("TfmKJizdy");
    ASSERT_TRUE(book);
    // name, open → window class found ("" none), known
    const struct {
        const char* name;
        const char* found;
        bool known;
    } cases[] = {
        {"TfmKAuta", "TfmKAuta", true},
        {"tfmkcesty", "TfmKcesty", true},
        {"TfmKTypySpotreb", "TfmKTypySpotreb", true},
        // Not in the office group's table: passed on, and no group opens it.
        {"TfmKJizdy", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool wasOpen = false, known = false;
        shell::TfmAbs* w = book->OpenFormByClassName(c.name, wasOpen, known, true);
        EXPECT_EQ(w ? w->ClassName() : QString(), c.found);
        EXPECT_EQ(known, c.known);
    }
}

} // namespace
} // namespace orbela::test
