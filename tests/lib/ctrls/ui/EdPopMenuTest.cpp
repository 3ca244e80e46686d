// The ready context menu of the data controls, prepared for the focused
// control and acting on its data.
#include "lib/ctrls/ui/FEdPopMenu.h"
#include "lib/support/DetailFormFixture.h"

using namespace orbela;
using namespace orbela::lib;

namespace {

// Adds a caption helper to the shared detail form fixture; the tests below build the form, put the
// focus on a control, prepare the menu and then read or trigger its items.
class EdPopMenu : public lib::test::DetailFormFixture {
protected:
    // Cuts the text at its first tab and returns the part before it; a text without a tab comes
    // back whole. The ampersand of the accelerator stays, so an expected caption has to spell it.
    static QString Caption(QAction* a) { return a->text().section(QLatin1Char('\t'), 0, 0); }
};

TEST_F(EdPopMenu, TheOrderItemsFollowTheFieldsOrderAndACalculatedFieldCannotBeSorted)
{
    Generate(5);
    TFTable& t = Items();
    MakeForm(t);
    auto* edDvoj = AddEdit("Dvojnasobek");
    TFEdPopMenu menu(form.get());
    struct Case {
        quint8 order;
        bool az, za, no;
    };
    // Order 1 checks the ascending item, 2 the descending one and 0 the item for no order, so
    // exactly one of the three is checked in each case.
    const Case cases[] = {{1, true, false, false}, {2, false, true, false}, {0, false, false, true}};
    Focus(edNazev);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        info->SetOrder("Nazev", c.order, false);
        // The same menu object serves each case, so preparing it again must also clear the check
        // left by the case before.
        PrepareEdPopMenu(menu);
        EXPECT_TRUE(menu.miAZorder->isEnabled());
        EXPECT_EQ(menu.miAZorder->isChecked(), c.az);
        EXPECT_EQ(menu.miZAorder->isChecked(), c.za);
        EXPECT_EQ(menu.miNOorder->isChecked(), c.no);
    }
    // The focus decides which field the menu acts on; here it moves from a plain field to the
    // calculated one without a new menu.
    Focus(edDvoj);
    PrepareEdPopMenu(menu);
    for (QAction* a : {menu.miAZorder, menu.miZAorder, menu.miNOorder})
        EXPECT_FALSE(a->isEnabled()) << Caption(a).toStdString();
    EXPECT_FALSE(menu.miDuplikace->isEnabled()) << "a calculated field cannot be copied";
    EXPECT_TRUE(menu.miTabelator->isEnabled());
}

TEST_F(EdPopMenu, TheMarkingItemsFollowTheMarks)
{
    Generate(5);
    TFTable& t = Items();
    MakeForm(t);
    TFEdPopMenu menu(form.get());
    Focus(edNazev);
    PrepareEdPopMenu(menu);
    ASSERT_TRUE(menu.miOznacZaznam->isEnabled());
    EXPECT_EQ(Caption(menu.miOznacZaznam), QStringLiteral("&Označit"));
    EXPECT_EQ(Caption(menu.miOznacVse), QStringLiteral("Označit &všechny"));
    // Marking through the menu marks the record and moves on.
    menu.miOznacZaznam->trigger();
    // Marking started on record 1, so the current record is now 2 and its own mark is not set.
    EXPECT_EQ(Cislo(), 2);
    // Going back to the marked record is what turns the first caption into the one that removes a
    // mark.
    t.Prior();
    PrepareEdPopMenu(menu);
    EXPECT_EQ(Caption(menu.miOznacZaznam), QStringLiteral("Zrušit &označení"));
    EXPECT_EQ(Caption(menu.miOznacVse), QStringLiteral("Zrušit označení &všech"));
    // One mark is enough to turn this item from marking everything into removing the marks, so the
    // trigger here clears the mark of record 1.
    menu.miOznacVse->trigger();
    PrepareEdPopMenu(menu);
    EXPECT_EQ(Caption(menu.miOznacZaznam), QStringLiteral("&Označit"));
    // Editing: no marking.
    t.Edit();
    PrepareEdPopMenu(menu);
    EXPECT_FALSE(menu.miOznacZaznam->isEnabled());
    EXPECT_FALSE(menu.miOznacVse->isEnabled());
    t.Cancel();
}

TEST_F(EdPopMenu, SortingDescendingReordersThroughTheCompanion)
{
    Generate(5);
    TFTable& t = Items();
    MakeForm(t);
    TFEdPopMenu menu(form.get());
    Focus(edCislo);
    PrepareEdPopMenu(menu);
    ASSERT_TRUE(menu.miZAorder->isEnabled());
    menu.miZAorder->trigger();
    EXPECT_EQ(info->GetOrder("Cislo"), 2);
    // The table is moved to its first record explicitly, so the check doesn't depend on where the
    // cursor stands after the sort. With five records in descending order that is number 5.
    t.First();
    EXPECT_EQ(Cislo(), 5) << "the first record in descending order";
    PrepareEdPopMenu(menu);
    EXPECT_TRUE(menu.miZAorder->isChecked());
    // The tab-stop item toggles the field's flag.
    EXPECT_FALSE(menu.miTabelator->isChecked());
    menu.miTabelator->trigger();
    EXPECT_TRUE(info->GetTabelator("Cislo"));
}

TEST_F(EdPopMenu, ItemsOfTheWindowGoToItsHandlerAndAForeignSenderIsAnInternalError)
{
    Generate(1);
    MakeForm(Items());
    TFEdPopMenu menu(form.get());
    QStringList clicked;
    // The handler gets the action itself; the list keeps the order of the clicks as well as the
    // captions.
    menu.OnItemClick = [&](QAction* a) { clicked << Caption(a); };
    Focus(edNazev);
    menu.miSestavy->trigger();
    menu.miExportDoTextu->trigger();
    EXPECT_EQ(clicked, (QStringList{"&Sestavy", "Export do &textu"}));
    QObject notAnItem;
    try {
        // The sender is a bare QObject, not an action, which must end in an exception instead of a
        // call to the handler.
        menu.ItemClicked(&notAnItem);
        // FAIL returns from the test and by default throws nothing, so the catch below does not
        // mistake it for the expected error.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("Sender neni TMenuItem"), -1);
    }
}

} // namespace

namespace {

TEST_F(EdPopMenu, EveryDataControlAnswersItsAdapterCompanionAndField)
{
    Generate(3);
    MakeForm(Items());
    auto* grid = new TFDBGrid(form.get());
    grid->SetDataSource(&source);
    grid->SetFieldsInfo(info);
    struct Case {
        const char* name;
        QWidget* control;
        TInterfaceToMarkedRows* rows;
        const char* field;
    };
    // A button inside the radio group must answer with the adapter and field of its group, as the
    // group itself does.
    const Case cases[] = {
        {"data edit", edNazev, &edNazev->MarkedRowsAdapter(), "Nazev"},
        {"check box", cbPlati, &cbPlati->MarkedRowsAdapter(), "Plati"},
        {"radio group", rgKod, &rgKod->MarkedRowsAdapter(), "Kod"},
        {"a button of the group", rgKod->Buttons()[1], &rgKod->MarkedRowsAdapter(), "Kod"},
        {"grid", grid, &grid->MarkedRowsAdapter(), "Cislo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three results start as null in each round, so a value found after the call was put
        // there by the call and not by the round before.
        TInterfaceToMarkedRows* rows = nullptr;
        TFFieldsInfo* companion = nullptr;
        db::TField* field = nullptr;
        EXPECT_TRUE(GetControlDataInfo(c.control, rows, companion, field));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(companion, info);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->FieldName().toStdString(), c.field);
    }
    TInterfaceToMarkedRows* rows = nullptr;
    TFFieldsInfo* companion = nullptr;
    db::TField* field = nullptr;
    // The form is no data control: the answer is false and the three results are still null.
    EXPECT_FALSE(GetControlDataInfo(form.get(), rows, companion, field));
    EXPECT_FALSE(rows || companion || field);
}

} // namespace
