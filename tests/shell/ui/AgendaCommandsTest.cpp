// The agenda window's context menu and its commands, on the test agenda windows.
#include "AgendaFixture.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmPohEditor.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/ui/TfmVyberZaznamu.h"
#include "shell/views/Views.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace orbela::test {
namespace {

using shell::TAgendaCommands;

// Adds to the agenda stage a pointer to the command object under test and helpers that prepare the
// context menu, run its items and read back the captions of the views submenu. Tests that use c
// first open a window, through Items() or by hand, because c is null until then.
class AgendaCommands : public AgendaFixture {
protected:
    // Opens a new items window over dsItems and points c at that window's commands. A second call
    // would make another window and move c to it, so each test calls it once.
    TfmPolozky* Items()
    {
        auto* w = OpenWindow<TfmPolozky>(dsItems);
        c = w->Commands;
        return w;
    }
    // The menu prepared as a right click over control prepares it.
    void PrepareOver(QWidget* control)
    {
        // Prepare() takes no argument, so the control reaches it through the keyboard focus. The
        // event pass lets the focus change settle first; without it the menu could be prepared for
        // the control focused before.
        control->setFocus();
        QApplication::processEvents();
        c->Prepare();
    }
    static QString Text(const QAction* a) { return a->text(); }
    // Runs an item as the menu does (the focused control).
    void Choose(QAction* item)
    {
        // The event pass after trigger() lets work that the item's handler posted finish, so a
        // test may check the result right after Choose().
        item->trigger();
        QApplication::processEvents();
    }
    // Collects the captions in submenu order and keeps TMyMenuItem entries alone, so separators
    // and other plain actions do not count as views.
    QStringList PohledyCaptions() const
    {
        QStringList out;
        for (QAction* a : c->miPohledy->actions())
            if (qobject_cast<data::TMyMenuItem*>(a))
                out << a->text();
        return out;
    }
    // Set by Items(), or by a test that opens another kind of window itself. The pointer is not
    // owned here and is of use while that window lives.
    TAgendaCommands* c = nullptr;
};

// --- preparing the menu ------------------------------------------------------------------------------

TEST_F(AgendaCommands, PreparingTheMenuFollowsTheFocusedControlAndItsData)
{
    auto* w = Items();
    // The hook reads this variable by reference, so a case parks or clears a filter by assigning
    // to it, without installing the hook again.
    QString parked;
    c->Views.ParkedFilter = [&](db::TDataSource*) { return parked; };
    // One step of the table: setup puts focus and data in place and prepares the menu, check tests
    // the items and then undoes what setup did to the data, as the next case runs on the same
    // window.
    struct TCase {
        const char* name;
        std::function<void()> setup;
        std::function<void()> check;
    };
    // The order matters. The first case expects no function items, and the last one adds such an
    // item and leaves it there, so a new case belongs before the last.
    const std::vector<TCase> cases = {
        {"no data", [&] { PrepareOver(w->ScrollBox1); },
         [&] {
             // With the focus on the bare scroll box there is no data to act on, so the submenus
             // for records, fields, views, selection, export and patterns must all disappear,
             // while the navigator and the reports below stay visible.
             for (QMenu* m : {c->miVyberZaznamu, c->miPohledy, c->miZaznam, c->miUdaj, c->miExportAImport, w->miVzory})
                 EXPECT_FALSE(m->menuAction()->isVisible()) << m->objectName().toStdString();
             EXPECT_FALSE(c->miZaznam->menuAction()->isEnabled());
             EXPECT_TRUE(c->miNavigator->isVisible());
             EXPECT_TRUE(c->miSestavy->menuAction()->isVisible());
             EXPECT_FALSE(c->miFunkce->menuAction()->isVisible()); // no function items
         }},
        {"browse", [&] { FocusGridColumn(w, "Nazev"); c->Prepare(); },
         [&] {
             for (QMenu* m : {c->miVyberZaznamu, c->miPohledy, c->miZaznam, c->miUdaj, w->miVzory})
                 EXPECT_TRUE(m->menuAction()->isVisible() && m->menuAction()->isEnabled())
                     << m->objectName().toStdString();
             EXPECT_TRUE(c->miVzestupne->isEnabled());
             EXPECT_TRUE(c->miNetridit->isChecked());
             EXPECT_TRUE(c->miOznacit->isEnabled());
             EXPECT_EQ(Text(c->miOznacit), "&Označit\tF8");
             EXPECT_EQ(Text(c->miVypnoutFiltr), "Vypnout filt&r\tCtrl+F3");
             EXPECT_FALSE(c->miVypnoutFiltr->isEnabled()); // no filter, none parked
             // The separator is hidden while the selection submenu has few items; the last case
             // adds one more above it and expects it to appear.
             EXPECT_FALSE(c->miVyberZaznamuSep1->isVisible());
         }},
        {"a memo may not be sorted", [&] { FocusGridColumn(w, "Pozn"); c->Prepare(); },
         [&] {
             EXPECT_FALSE(c->miVzestupne->isEnabled());
             EXPECT_FALSE(c->miNetridit->isEnabled());
         }},
        {"edit", [&] { FocusGridColumn(w, "Nazev"); items->Edit(); c->Prepare(); },
         [&] {
             // Marking needs browse state, so both marking items are disabled during an edit.
             // Cancel() then returns the items to browse; otherwise the following cases would
             // start inside the edit.
             EXPECT_FALSE(c->miOznacit->isEnabled());
             EXPECT_FALSE(c->mixOdznacitVse->isEnabled());
             items->Cancel();
         }},
        {"current record marked",
         [&] { FocusGridColumn(w, "Nazev"); items->MarkedRows().SetCurrentMarked(true); c->Prepare(); },
         [&] {
             // The same item marks and unmarks: its caption follows the mark of the current record
             // while the key stays F8. UnmarkAll() keeps the mark from leaking into the next case.
             EXPECT_EQ(Text(c->miOznacit), "Zrušit &označení\tF8");
             items->MarkedRows().UnmarkAll();
         }},
        {"filter on", [&] { items->SetFilter("Cislo>3"); items->SetFiltered(true); FocusGridColumn(w, "Nazev"); c->Prepare(); },
         [&] {
             // The caption equals the one in plain browse; what changes with an active filter is
             // that the item becomes enabled.
             EXPECT_EQ(Text(c->miVypnoutFiltr), "Vypnout filt&r\tCtrl+F3");
             EXPECT_TRUE(c->miVypnoutFiltr->isEnabled());
             items->SetFiltered(false);
             items->SetFilter("");
         }},
        {"filter parked", [&] { parked = "Cislo>3"; FocusGridColumn(w, "Nazev"); c->Prepare(); },
         [&] {
             // Here the data set itself has no filter. The text returned by ParkedFilter alone
             // turns the caption to "Zapnout" and enables the item.
             EXPECT_EQ(Text(c->miVypnoutFiltr), "Zapnout filt&r\tCtrl+F3");
             EXPECT_TRUE(c->miVypnoutFiltr->isEnabled());
             parked.clear();
         }},
        {"function items and more than four selection items",
         [&] {
             c->miFunkce->addAction("Přepočet");
             // Inserted before the separator, so the new action joins the selection items above it
             // and pushes their number over the limit that shows the separator.
             c->miVyberZaznamu->insertAction(c->miVyberZaznamuSep1, new QAction("Výběr dokladů", c->miVyberZaznamu));
             FocusGridColumn(w, "Nazev");
             c->Prepare();
         },
         [&] {
             EXPECT_TRUE(c->miFunkce->menuAction()->isVisible());
             EXPECT_TRUE(c->miFunkce->menuAction()->isEnabled());
             EXPECT_TRUE(c->miVyberZaznamuSep1->isVisible());
         }},
    };
    for (const TCase& k : cases) {
        // Puts the case's name into a failure message, since every case fails at lines shared by
        // the table.
        SCOPED_TRACE(k.name);
        k.setup();
        k.check();
    }
}

// --- record commands ---------------------------------------------------------------------------------

TEST_F(AgendaCommands, DeleteTakesTheCurrentRecordOrExactlyTheMarkedOnes)
{
    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    ASSERT_TRUE(items->Locate("Cislo", 6, {}));
    // The fixture turns the delete confirmation off for its tables, so Ctrl+Y deletes without a
    // box. Nothing is marked here, so the current record 6 goes and 19 of 20 remain.
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(items->Locate("Cislo", 6, {}));
    EXPECT_EQ(items->RecordCount(), 19);

    for (int n : {2, 9, 14}) {
        ASSERT_TRUE(items->Locate("Cislo", n, {}));
        items->MarkedRows().SetCurrentMarked(true);
    }
    // The cursor is put on 11, which is not marked, to tell the two rules apart. Only 2, 9 and 14
    // may go, so 19 records become 16 and 11 must still be found.
    ASSERT_TRUE(items->Locate("Cislo", 11, {}));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(items->RecordCount(), 16);
    for (int n : {2, 9, 14})
        EXPECT_FALSE(items->Locate("Cislo", n, {})) << n;
    EXPECT_TRUE(items->Locate("Cislo", 11, {}));
}

TEST_F(AgendaCommands, MarkingMovesOnAndTheLastRecordStays)
{
    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    ASSERT_TRUE(items->Locate("Cislo", 3, {}));
    // Marking moves on to the next record, so the cursor goes from 3 to 4. On the last record, 20,
    // there is no next one: the cursor stays and the record is marked all the same, which gives
    // two marks, 3 and 20.
    Key(Qt::Key_F8);
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 4);
    items->Last();
    Key(Qt::Key_F8);
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 20);
    EXPECT_TRUE(items->MarkedRows().IsCurrentMarked());
    EXPECT_EQ(items->MarkedRows().Count(), 2);
    Key(Qt::Key_F8, Qt::ShiftModifier); // the hidden item: no marks
    EXPECT_EQ(items->MarkedRows().Count(), 0);
}

TEST_F(AgendaCommands, NewEditCancelAndSaveActOnTheFocusedControlsDataSet)
{
    auto* w = Items();
    // edits[0] is the edit of Nazev, the first detail field of TfmPolozky. The commands must find
    // the data set through this edit as they do through the grid.
    w->edits[0]->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(items->State(), db::TDataSetState::dsInsert);
    Choose(c->miZrusitZmeny);
    EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
    Choose(c->miEditovat);
    EXPECT_EQ(items->State(), db::TDataSetState::dsEdit);
    // The value is written to the field directly, not typed, so the check after F9 is about
    // posting the record and not about the edit control.
    items->FieldByName("Nazev").SetAsString("Uloženo F9");
    Key(Qt::Key_F9);
    EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), "Uloženo F9");
}

TEST_F(AgendaCommands, TheMainWindowsHandlersRunTheActiveWindowsItemsWhereTheyAreEnabled)
{
    using shell::TfmMain;
    // The main window exists from SetUp on, so its handlers can be called before the first agenda
    // window is open.
    shell::TfmMain& main = *shell::fmMain;
    // Without an agenda window they do nothing (the scripted services fail on any box or dialog).
    for (auto handler : {&TfmMain::Novy, &TfmMain::Smazat, &TfmMain::Editovat, &TfmMain::ZrusitZmeny,
                         &TfmMain::Ulozit, &TfmMain::Oznacit, &TfmMain::OdznacitVse, &TfmMain::Vzestupne,
                         &TfmMain::Sestupne, &TfmMain::Netridit, &TfmMain::Duplikovat, &TfmMain::Naplnit,
                         &TfmMain::Tabelator, &TfmMain::Duplikace, &TfmMain::ExportExcel, &TfmMain::ExportText,
                         &TfmMain::ImportText, &TfmMain::Filtr, &TfmMain::Hledani, &TfmMain::Navigator})
        (main.*handler)();

    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    ASSERT_TRUE(items->Locate("Cislo", 3, {}));
    // The flags' starting values are kept because the handlers flip them; the cases compare with
    // these and not with a fixed true or false.
    const bool tab = w->fiMaster->GetTabelator("Nazev");
    const bool dupl = w->fiMaster->GetDuplikace("Nazev");
    // Pairs a main window handler with a test of its effect. The cases build on each other: "clear
    // the marks" needs the mark set before it, "cancel" needs the insert of "new", and "save" the
    // edit begun by "edit".
    struct Case {
        const char* what;
        void (TfmMain::*handler)();
        std::function<bool()> done;
    } cases[] = {
        {"mark: marked, on to the next", &TfmMain::Oznacit,
         [&] { return items->MarkedRows().Count() == 1 && items->FieldByName("Cislo").AsInteger() == 4; }},
        {"clear the marks", &TfmMain::OdznacitVse, [&] { return items->MarkedRows().Count() == 0; }},
        {"descending", &TfmMain::Sestupne, [&] { return w->fiMaster->GetOrder("Nazev") == 2; }},
        {"ascending", &TfmMain::Vzestupne, [&] { return w->fiMaster->GetOrder("Nazev") == 1; }},
        {"no order", &TfmMain::Netridit, [&] { return w->fiMaster->GetOrder("Nazev") == 0; }},
        {"tab stop", &TfmMain::Tabelator, [&] { return w->fiMaster->GetTabelator("Nazev") != tab; }},
        {"duplicate on insert", &TfmMain::Duplikace, [&] { return w->fiMaster->GetDuplikace("Nazev") != dupl; }},
        {"new", &TfmMain::Novy, [&] { return items->State() == db::TDataSetState::dsInsert; }},
        {"marking needs browse: not run", &TfmMain::Oznacit, [&] { return items->MarkedRows().Count() == 0; }},
        {"cancel", &TfmMain::ZrusitZmeny, [&] { return items->State() == db::TDataSetState::dsBrowse; }},
        {"edit", &TfmMain::Editovat, [&] { return items->State() == db::TDataSetState::dsEdit; }},
        {"save", &TfmMain::Ulozit, [&] { return items->State() == db::TDataSetState::dsBrowse; }},
        {"search", &TfmMain::Hledani, [&] { return w->FastSearchActive; }},
    };
    // The loop variable c hides the fixture's c here, so inside the loop it means the case and not
    // the window's commands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The focus returns to the grid column before each handler, since sorting and the flag
        // commands work on the selected column. It does not end an insert, so the case after "new"
        // really meets marking outside browse and finds the count still at 0.
        FocusGridColumn(w, "Nazev");
        (main.*c.handler)();
        QApplication::processEvents();
        EXPECT_TRUE(c.done());
    }
}

// --- field commands ----------------------------------------------------------------------------------

TEST_F(AgendaCommands, SortingGoesThroughTheCompanion)
{
    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    c->Prepare();
    Choose(c->miSestupne);
    // GetOrder() gives 0 for no order, 1 for ascending and 2 for descending.
    EXPECT_EQ(w->fiMaster->GetOrder("Nazev"), 2);
    // The new order does not promise a cursor at the top, so First() comes before the check. A
    // name beginning with "Žába" sorts last in Czech, hence first when descending.
    items->First();
    EXPECT_TRUE(items->FieldByName("Nazev").AsString().startsWith(QString::fromUtf8("Žába")))
        << items->FieldByName("Nazev").AsString().toStdString();
    FocusGridColumn(w, "Nazev");
    // The check mark is set while the menu is prepared, so Prepare() has to run again before the
    // item can show the new order.
    c->Prepare();
    EXPECT_TRUE(c->miSestupne->isChecked());
    Choose(c->miNetridit);
    EXPECT_EQ(w->fiMaster->GetOrder("Nazev"), 0);
    items->First();
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 1);
}

TEST_F(AgendaCommands, TabStopAndDuplicateFlagsFlip)
{
    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    // Both flags go through the same steps by way of pointers to members: the menu item to choose
    // and the getter that reads the flag back. A flag added here needs an item and a getter of the
    // same types.
    for (auto [item, get] : {std::pair{&TAgendaCommands::miTabelator, &lib::TFFieldsInfo::GetTabelator},
                             std::pair{&TAgendaCommands::miDuplikace, &lib::TFFieldsInfo::GetDuplikace}}) {
        const bool before = (w->fiMaster->*get)("Nazev");
        c->Prepare();
        Choose(c->*item);
        EXPECT_EQ((w->fiMaster->*get)("Nazev"), !before);
        // Choosing the item a second time must bring the old value back, which proves a flip and
        // not a plain switch to on. It also leaves the flag as it was.
        c->Prepare();
        Choose(c->*item);
        EXPECT_EQ((w->fiMaster->*get)("Nazev"), before);
    }
}

TEST_F(AgendaCommands, DuplicateAsksOnlyWithAskDupl)
{
    auto* w = Items();
    ASSERT_TRUE(items->Locate("Cislo", 5, {}));
    // The expected text is the name of record 4, the one before the current record 5. It comes
    // from the generator of the test data, so the cursor need not leave record 5 to read it.
    const QString previous = lib::test::TDataControlsData::ItemValues(4)[1].toString();
    const QString label = items->FieldByName("Nazev").DisplayLabel();
    const QString own = items->FieldByName("Nazev").AsString();
    FocusGridColumn(w, "Nazev");

    shell::MainOptions.AskDupl = true;
    // The answer must be set before the key, because the box is asked for while F4 is handled. The
    // texts stand in the order label, new value, original value, and the answer No keeps the
    // original.
    messages.Expect(ui::IDNO, QString("Chcete přepsat údaj %1?\nNový: %2\nPůvodní: %3").arg(label, previous, own));
    Key(Qt::Key_F4);
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), own);
    // Drops any edit that F4 started, so the second half begins with the stored record again.
    items->Cancel();

    // No answer is set for this half. A question box would therefore make the test fail, which
    // proves that the value is copied without asking.
    shell::MainOptions.AskDupl = false;
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F4);
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), previous);
    items->Cancel();
    // MainOptions is shared by all tests in the program, so the option goes back to true for those
    // that follow.
    shell::MainOptions.AskDupl = true;
}

TEST_F(AgendaCommands, DuplicateMovesTheInputOn)
{
    shell::MainOptions.AskDupl = false;
    auto* w = Items();
    ASSERT_TRUE(items->Locate("Cislo", 5, {}));
    // A grid goes to the column after its selected one.
    FocusGridColumn(w, "Nazev");
    const int column = w->FDBGrid1->SelectedIndex();
    Key(Qt::Key_F4);
    // After copying the value the grid selects the next column, so the user can go on duplicating
    // field by field.
    EXPECT_EQ(w->FDBGrid1->SelectedIndex(), column + 1);
    items->Cancel();
    // A data edit hands the focus to the next data control.
    w->edits[0]->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_F4);
    // The edits are created in the order Nazev, Castka, Kod, so the focus has to pass from Nazev
    // to Castka.
    EXPECT_EQ(QApplication::focusWidget(), w->edits[1]);
    items->Cancel();
    shell::MainOptions.AskDupl = true;
}

TEST_F(AgendaCommands, FillDefaultUsesTheControlsDefault)
{
    auto* w = Items();
    // The default belongs to the control: Shift+F4 calls this function with the data set and the
    // field, and the function itself writes the value. Cancel() at the end keeps it out of the
    // table.
    w->edits[0]->OnDefaultValue = [](db::TDataSet&, db::TField& f) { f.SetAsString("Výchozí"); };
    w->edits[0]->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), "Výchozí");
    items->Cancel();
}

TEST_F(AgendaCommands, TheGridsTopLeftCellOpensTheViewEditorOrSwitchesTitles)
{
    auto* w = Items();
    int edits = 0;
    // The editor on the window's current state, showing the active part; Storno.
    auto editor = [&](QDialog& d) {
        // The cast to a reference throws if another dialog opens, so a wrong dialog cannot pass
        // for the view editor. Clicking Storno closes the dialog, and the counter proves that this
        // handler ran.
        auto& e = dynamic_cast<shell::TfmPohEditor&>(d);
        EXPECT_EQ(e.windowTitle(), "Vlastnosti pohledu - současné nastavení");
        EXPECT_EQ(e.CurrentPart()->DataSource, &dsItems);
        ++edits;
        e.btStorno->click();
    };
    FocusGridColumn(w, "Nazev");
    const bool multi = w->FDBGrid1->MultiLineHeader();
    // With Shift the top left cell switches between one-line and multi-line column titles and must
    // not open the editor. No dialog is expected yet, and the counter stays at 0.
    w->FDBGrid1->OnUpperLeftClick(Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w->FDBGrid1->MultiLineHeader(), !multi);
    EXPECT_EQ(edits, 0);
    // The handler is registered before the click because the dialog is modal and the click does
    // not return until it closes. One registration is made for each opening, so F5 below needs its
    // own.
    modal.Expect(editor, "fmPohEditor");
    w->FDBGrid1->OnUpperLeftClick(Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(edits, 1);
    modal.Expect(editor, "fmPohEditor");
    Key(Qt::Key_F5);
    EXPECT_EQ(edits, 2);
}

TEST_F(AgendaCommands, TheViewsManagerIsOpenedOnceAndServesTheWindow)
{
    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(shell::fmPohledy);
    // A QPointer turns null when its object is deleted. If the manager were replaced by a second
    // one, the comparison further down would fail, and after the window has closed it proves the
    // manager is still alive.
    QPointer<shell::TfmPohledy> manager = shell::fmPohledy;
    EXPECT_EQ(manager->Window(), w);
    // Opening the manager took the front, so the agenda window is activated again; otherwise the
    // key would not come from its grid.
    w->activateWindow();
    w->RestoreOrBringToFront();
    QApplication::processEvents();
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shell::fmPohledy, manager); // brought to the front, not a second one
    // The window goes: the manager serves none.
    w->Close();
    // A closed window is deleted later, not at once. Flush() carries that deletion out, so the
    // checks below see the manager after its window has gone.
    Flush();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->Window(), nullptr);
    EXPECT_EQ(manager->windowTitle(), "Pohledy");
    EXPECT_FALSE(manager->lbSeznam->isEnabled());
    // The manager outlives the window it served, so the test frees it itself.
    manager->Free();
}

// --- views and filters --------------------------------------------------------------------------------

TEST_F(AgendaCommands, ViewsAreListedWithMarkersAndNameTheCaption)
{
    auto* w = Items();
    QStringList names;
    // Eleven names are the fewest that go past the ten digits: numbers 0 to 9 get their digit as
    // access key, and the eleventh, "Pohled 10", gets the letter K.
    for (int i = 0; i < 11; ++i)
        names << QString("Pohled %1").arg(i);
    QString active;
    QStringList applied;
    c->Views.Names = [&] { return names; };
    c->Views.ActiveName = [&] { return active; };
    // Apply also changes the active name, as applying a view would. The caption and the check mark
    // are read back through ActiveName, so without this line they would not follow the choice.
    c->Views.Apply = [&](const QString& name) {
        applied << name;
        active = name;
    };
    c->BuildViewsMenu();
    const QStringList captions = PohledyCaptions();
    ASSERT_EQ(captions.size(), 11);
    EXPECT_EQ(captions[0], "&0. Pohled 0");
    EXPECT_EQ(captions[9], "&9. Pohled 9");
    EXPECT_EQ(captions[10], "&K. Pohled 10");
    EXPECT_EQ(w->windowTitle(), "Polozky");

    // Choosing one applies it and names the caption; "Základní" never does.
    c->miPohledy->actions()[3]->trigger();
    EXPECT_EQ(applied, QStringList{"Pohled 3"});
    EXPECT_EQ(w->windowTitle(), "Polozky - Pohled 3");
    EXPECT_TRUE(c->miPohledy->actions()[3]->isChecked());
    // Listing ends at the second "Jiný", so "Třetí" after it gets no item. The basic view, active
    // here in capital letters, adds nothing to the caption.
    names = {"Základní", "Jiný", "Jiný", "Třetí"};
    active = "ZÁKLADNÍ";
    c->BuildViewsMenu();
    EXPECT_EQ(PohledyCaptions(), (QStringList{"&0. Základní", "&1. Jiný"})); // stops at a repeated name
    EXPECT_EQ(w->windowTitle(), "Polozky");
    active = "Třetí"; // not listed
    // Setting the caption works out the title again. The active name has no item in the menu, so
    // it is not appended and the plain caption remains.
    w->SetCaption("Položky");
    EXPECT_EQ(w->windowTitle(), "Položky");
    names.clear();
    c->BuildViewsMenu();
    EXPECT_TRUE(PohledyCaptions().isEmpty());
    EXPECT_FALSE(c->miPohledySep1->isVisible());
}

TEST_F(AgendaCommands, TheFilterItemFollowsCtrlF3)
{
    auto* w = Items();
    QString parked;
    c->Views.ParkedFilter = [&](db::TDataSource*) { return parked; };
    // Plays the part of the views' filter switch. A filter that is set is parked and removed;
    // otherwise the parked one is put back and the parking place emptied, so the filter is in one
    // of the two places at a time.
    c->Views.ToggleFilter = [&](db::TDataSource* source) {
        db::TDataSet* ds = source->DataSet();
        if (!ds->Filter().isEmpty()) {
            parked = ds->Filter();
            ds->SetFiltered(false);
            ds->SetFilter("");
        } else {
            ds->SetFilter(parked);
            ds->SetFiltered(true);
            parked.clear();
        }
    };
    // Of the 20 generated items the numbers 16 to 20 pass this filter, so the count goes from 5 to
    // 20 when Ctrl+F3 parks it and back to 5 when the key is pressed again.
    items->SetFilter("Cislo>15");
    items->SetFiltered(true);
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F3, Qt::ControlModifier);
    c->Prepare();
    EXPECT_EQ(c->miVypnoutFiltr->text(), "Zapnout filt&r\tCtrl+F3");
    EXPECT_EQ(items->RecordCount(), 20);
    // The status bar follows the filter too: its first panel begins with "Vše" for all records and
    // with "Výběr" for a filtered set.
    EXPECT_TRUE(w->StatusBar1->Text(0).startsWith("Vše"));
    Key(Qt::Key_F3, Qt::ControlModifier);
    c->Prepare();
    EXPECT_EQ(c->miVypnoutFiltr->text(), "Vypnout filt&r\tCtrl+F3");
    EXPECT_EQ(items->RecordCount(), 5);
    EXPECT_TRUE(w->StatusBar1->Text(0).startsWith("Výběr"));
}

TEST_F(AgendaCommands, TheFilterDialogGetsTheActiveDataSource)
{
    auto* w = Items();
    QList<db::TDataSource*> asked;
    modal.Expect(
        [&](QDialog& d) {
            asked << dynamic_cast<shell::TfmVyberZaznamu&>(d).Part()->DataSource;
            // The dialog is cancelled at once, as the test is about the data source it was given
            // and not about a filter made in it.
            d.done(ui::IDCANCEL);
        },
        "fmVyberZaznamu");
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F3, Qt::AltModifier);
    EXPECT_EQ(asked, QList<db::TDataSource*>{&dsItems});
    // Without data the key passes to the control: nothing opens.
    shell::fmMain->activateWindow();
    w->ScrollBox1->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_F3, Qt::AltModifier);
    EXPECT_EQ(asked.size(), 1);
}

// --- reports and keys ----------------------------------------------------------------------------------

class AgendaReports : public AgendaCommands {
protected:
    void SetUp() override
    {
        // The base class builds the stage before the report services are replaced. The functions
        // capture this test object; the fixture's TearDown() resets all services, so none of them
        // outlives it.
        AgendaCommands::SetUp();
        auto& s = shell::DataWindowServices();
        s.HasDefaultReport = [this](const QString&) { return hasDefault; };
        s.PrintDefaultReport = [this](const QString& key, bool preview) {
            calls << QString("default %1 %2").arg(key, preview ? "preview" : "print");
        };
        s.PrintGridTranscript = [this](lib::TFDBGrid& grid, const QString& title, bool preview) {
            calls << QString("transcript %1 %2 %3").arg(grid.objectName(), title, preview ? "preview" : "print");
        };
    }
    // Tests that want a default report set this before Items(), because the caption of
    // miZakladniSestava is compared right after the window opens, without a Prepare() in between.
    bool hasDefault = false;
    // Report calls in the order they were made, each as one line of text with its arguments, so
    // one comparison checks number, order and arguments together.
    QStringList calls;
};

TEST_F(AgendaReports, WithoutADefaultReportF6PreviewsTheTranscript)
{
    auto* w = Items();
    EXPECT_EQ(c->miZakladniSestava->text(), "&Základní sestava (opis)\tF6");
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F6);
    Choose(c->miOpis);
    // F6 and the menu item "Opis" end in the same call here. The grid gives its object name and
    // the title is the window's, "fmPolozky" without its first two letters.
    EXPECT_EQ(calls, (QStringList{"transcript FDBGrid1 Polozky preview", "transcript FDBGrid1 Polozky preview"}));
}

TEST_F(AgendaReports, WithADefaultReportF6PreviewsIt)
{
    hasDefault = true;
    auto* w = Items();
    EXPECT_EQ(c->miZakladniSestava->text(), "&Základní sestava\tF6");
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F6);
    // The transcript keeps a key of its own, so it can still be reached when F6 shows the default
    // report.
    Key(Qt::Key_F6, Qt::AltModifier | Qt::ShiftModifier); // "&Opis"
    EXPECT_EQ(calls, (QStringList{"default  preview", "transcript FDBGrid1 Polozky preview"}));
}

TEST_F(AgendaReports, TheWindowsKeysWinInsideItAndTheMainWindowsOutside)
{
    int previews = 0, managers = 0;
    QObject::connect(shell::fmMain->Menus()->Action("miNahled"), &QAction::triggered, [&] { ++previews; });
    QObject::connect(shell::fmMain->Menus()->Action("miSestavy"), &QAction::triggered, [&] { ++managers; });
    // No agenda window: the main window's F6.
    shell::fmMain->setFocus();
    QApplication::processEvents();
    // The key goes straight to the main window and not through Key(), which would send it to
    // whatever widget has the focus.
    QTest::keyClick(shell::fmMain, Qt::Key_F6);
    EXPECT_EQ(previews, 1);

    auto* w = Items();
    FocusGridColumn(w, "Nazev");
    Key(Qt::Key_F6);
    // The agenda window has taken F6 for its own report, so the main window's counter must stay at
    // 1. Ctrl+P, pressed in the same grid, still reaches the main window's report item.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(calls, QStringList{"transcript FDBGrid1 Polozky preview"});
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(managers, 1);
}

// --- pop-up of a submenu ---------------------------------------------------------------------------------

TEST_F(AgendaCommands, PopupFunctionsCopiesEnabledItemsAndSelectsTheFirst)
{
    auto* w = Items();
    QAction* a = c->miFunkce->addAction("Přepočet");
    QAction* b = c->miFunkce->addAction("Uzávěrka");
    // One original is disabled so that the test can tell copies from originals: the copy in the
    // auxiliary menu is expected to be enabled all the same.
    b->setEnabled(false);
    int runs = 0;
    QObject::connect(b, &QAction::triggered, [&] { ++runs; });
    FocusGridColumn(w, "Nazev");
    c->PopupFunctions(shell::TAgendaSubmenu::Funkce);
    QList<QAction*> copies = w->pmAuxPopupMenu->actions();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(copies[1]->isEnabled());
    // The first copy is selected already, so the user can go on from the keyboard at once.
    EXPECT_EQ(w->pmAuxPopupMenu->activeAction(), copies[0]);
    EXPECT_EQ(copies[0]->text(), a->text());
    EXPECT_TRUE(w->pmAuxPopupMenu->isVisible());
    w->pmAuxPopupMenu->hide();

    c->PopupFunctions(shell::TAgendaSubmenu::Sestavy);
    copies = w->pmAuxPopupMenu->actions();
    ASSERT_EQ(copies.size(), 3); // the copies of the last call are gone
    EXPECT_EQ(copies[0]->text(), c->miZakladniSestava->text());
    w->pmAuxPopupMenu->hide();

    // The main window's hidden key pops the same up.
    QTest::keyClick(w->FDBGrid1, Qt::Key_F10);
    EXPECT_EQ(w->pmAuxPopupMenu->actions().size(), 2);
    w->pmAuxPopupMenu->hide();
}

// --- text export and import --------------------------------------------------------------------------------

TEST_F(AgendaCommands, TextExportProposesTheTablesNameAndRoundTrips)
{
    db::TTableDef d;
    // A table of this test's own, with known contents and a name that differs from the chosen
    // export file, so the proposed file name can be traced to the table.
    d.TableName = "LPokl.DB";
    d.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
    d.FieldDefs.Add("Text", db::TFieldType::ftString, 20);
    d.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
    d.IndexDefs.Add("", "Cislo", db::ixPrimary);
    db::CreateTable(*database, d);
    db::TDataSource dsPokl;
    lib::TFTable& pokl = Table("LPokl.DB", dsPokl);
    for (int i = 1; i <= 3; ++i) {
        pokl.Append();
        pokl.FieldByName("Cislo").SetAsInteger(i);
        pokl.FieldByName("Text").SetAsString(QString("Příjem %1").arg(i));
        // Gives 10.5, 21 and 31.5; the last value is checked again after the import.
        pokl.FieldByName("Castka").SetAsFloat(i * 10.5);
        pokl.Post();
    }
    auto* w = shell::CreateForm<TTestAgenda>(QStringLiteral("fmLPokladna"), dsPokl);
    w->SubWindow()->show();
    w->RestoreOrBringToFront();
    QApplication::processEvents();
    // Items() is not used for this window, so c is set by hand; Choose() and the item pointers
    // below depend on it.
    c = w->Commands;
    shell::MainOptions.DirIE = tmp.file("");
    // The export writes into this folder and does not create it, as the last part of the test
    // shows, so it has to exist beforehand.
    QDir().mkpath(tmp.file("export"));
    FocusGridColumn(w, "Text");

    // The answer of the file dialog is queued before the command, since the dialog is asked for
    // while the command runs.
    dialogs.Expect(tmp.file("export/pokladna.TXT"));
    Choose(c->miExportText);
    ASSERT_EQ(dialogs.OfferedFiles().size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs.OfferedFiles()[0].name).fileName(), "LPokl.TXT");
    EXPECT_EQ(dialogs.OfferedFiles()[0].filter,
              "Textové soubory (*.txt *.TXT);;Definiční soubory (*.sch *.SCH);;Všechny soubory (*)");
    // The folder of the chosen file becomes the folder for the next export or import, so the
    // import below is offered "export" and not the folder set at the start.
    EXPECT_EQ(QDir(shell::MainOptions.DirIE), QDir(tmp.file("export")));
    EXPECT_TRUE(QFile::exists(tmp.file("export/pokladna.TXT")));

    // The table is emptied first, so the three rows found later can come from nowhere but the
    // file.
    while (!pokl.IsEmpty())
        pokl.Delete();
    dialogs.Expect(tmp.file("export/pokladna.TXT"));
    FocusGridColumn(w, "Text");
    Choose(c->miImportText);
    EXPECT_EQ(dialogs.OfferedFiles()[1].name, tmp.file("export"));
    pokl.First();
    QStringList rows;
    for (; !pokl.Eof(); pokl.Next())
        rows << QString("%1 %2 %3").arg(pokl.FieldByName("Cislo").AsString(), pokl.FieldByName("Text").AsString(),
                                        pokl.FieldByName("Castka").AsString());
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].startsWith("2 Příjem 2 ")) << rows[1].toStdString();
    // The loop has stopped at the end of the table with the cursor still on the last record, so
    // this reads the amount of row 3, 3 * 10.5 = 31.5.
    EXPECT_DOUBLE_EQ(pokl.FieldByName("Castka").AsFloat(), 31.5);

    // A file that cannot be written (its folder is missing): an error box.
    dialogs.Expect(tmp.file("chybi/pokladna.TXT"));
    messages.Expect(ui::IDOK, "nelze zapisovat");
    FocusGridColumn(w, "Text");
    Choose(c->miExportText);
    EXPECT_FALSE(QDir(tmp.file("chybi")).exists());
    // A failed export must not change the remembered folder, although a file in another one was
    // chosen.
    EXPECT_EQ(QDir(shell::MainOptions.DirIE), QDir(tmp.file("export")));
    // The window uses dsPokl, a local of this test, so it is freed and its deletion carried out
    // before the data source goes out of scope.
    w->Free();
    Flush();
}

} // namespace
} // namespace orbela::test
