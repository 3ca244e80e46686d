// The main window's toolbars: their layout kept in the user ini, the row
// they are docked in, the "&Okno" checks, and the navigator's binding and
// enabling over a real table.
#include "MainMenusFixture.h"

#include "data/global/Modules.h"
#include "data/modules/DataModule.h"
#include "lib/table/FTable.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"

#include <QDir>
#include <QToolBar>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::test;

namespace {

// Drives the main window's toolbars through docking calls, menu actions and the user ini, and
// checks the layout and button states that result. The layout tests save or damage the stored
// state, replace the window and compare the bars with the designed arrangement. The navigator
// tests add a table of three rows and a ledger module, hand their data sources to child windows
// and rebind. Everything goes through the global fmMain, so a test calls Create before it touches
// a bar. Events are processed after layout changes, so that visibility and geometry have settled
// before they are read.
class MainToolbars : public MainMenusTest {
protected:
    // Looks the bar up in the current window on every call, so it stays right after a restart; a
    // pointer kept from before Free would belong to the old window.
    QToolBar* Bar(const char* name) const { return fmMain->Menus()->Toolbar(QString::fromLatin1(name)); }
    void ShowAll()
    {
        for (const char* name : {"tbFunkce", "tbAgendy", "tbNavigator"})
            Bar(name)->show();
        ProcessEvents();
    }
    // Saves the layout as the main window's settings do, then a new main
    // window loads it as start-up does.
    void SaveAndRestart()
    {
        {
            // The block ends the ini object's life before the window is freed and its successor
            // loads the layout, so the two uses of the file do not overlap.
            ini::TIniFile ini(fmMain->GetUserIniFileName());
            fmMain->SaveToolbars(ini);
            ini.UpdateFile();
        }
        fmMain->Free();
        ProcessEvents();
        Create();
        fmMain->LoadToolbars();
        ProcessEvents();
    }
    // Puts any text where the saved layout belongs, bypassing SaveToolbars. It needs a live main
    // window, which supplies the ini's file name.
    void WriteState(const QString& state)
    {
        ini::TIniFile ini(fmMain->GetUserIniFileName());
        ini.WriteString("Toolbars", "State", state);
        ini.UpdateFile();
    }
    // The designed layout: three hidden toolbars at the top.
    void ExpectDesigned()
    {
        for (const char* name : {"tbFunkce", "tbAgendy", "tbNavigator"}) {
            // isHidden() reads the bar's own flag; isVisible() would also be false whenever the
            // main window itself is not shown.
            EXPECT_TRUE(Bar(name)->isHidden()) << name;
            EXPECT_EQ(fmMain->toolBarArea(Bar(name)), Qt::TopToolBarArea) << name;
        }
    }
};

TEST_F(MainToolbars, AHiddenAndAMovedToolbarSurviveSaveAndRestore)
{
    Create();
    ExpectDesigned();
    ShowAll();
    Bar("tbAgendy")->hide();
    // addToolBar moves a bar the window already manages instead of adding it twice. With the hide
    // above, the saved state holds both a changed visibility and a changed area.
    fmMain->addToolBar(Qt::BottomToolBarArea, Bar("tbNavigator"));
    ProcessEvents();
    SaveAndRestart();
    // The designed bars are hidden, so a shown one proves that the layout was really loaded and
    // not just left as built.
    EXPECT_FALSE(Bar("tbFunkce")->isHidden());
    EXPECT_TRUE(Bar("tbAgendy")->isHidden());
    EXPECT_FALSE(Bar("tbNavigator")->isHidden());
    EXPECT_EQ(fmMain->toolBarArea(Bar("tbNavigator")), Qt::BottomToolBarArea);
    EXPECT_EQ(fmMain->toolBarArea(Bar("tbFunkce")), Qt::TopToolBarArea);
    // "Pa&nely nástrojů" shows what came back.
    EXPECT_TRUE(Action("miPanelFunkci")->isChecked());
    EXPECT_FALSE(Action("miPanelAgend")->isChecked());
    EXPECT_TRUE(Action("miPanelNavigace")->isChecked());
}

TEST_F(MainToolbars, AMissingDamagedOrForeignLayoutLeavesTheDesignedOne)
{
    Create();
    ShowAll();
    // The layout saved here has shown bars and one at the left, so ExpectDesigned would fail if
    // any of the damaged states were applied.
    fmMain->addToolBar(Qt::LeftToolBarArea, Bar("tbAgendy"));
    // Qt stores the version number in the state, and restoreState refuses a state whose number
    // differs from the one it is given. This one is whole and foreign only by its 99.
    const QString foreign = QString::fromLatin1(fmMain->saveState(99).toBase64());
    QByteArray truncated = fmMain->saveState(1);
    // Only the first half stays: of 201 bytes, 100 are cut and 101 remain, so the beginning is
    // intact and the end is missing.
    truncated.chop(truncated.size() / 2);
    struct Case {
        const char* what;
        QString state;
    };
    const Case cases[] = {
        {"missing", QString()},
        {"not base64", "@@@ toto není stav @@@"},
        {"not a layout", QString::fromLatin1(QByteArray("nesmysl").toBase64())},
        {"cut short", QString::fromLatin1(truncated.toBase64())},
        {"another version", foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fmMain->Free();
        ProcessEvents();
        // Each case gets a new window, so no bar keeps its place from the case before. WriteState
        // comes after Create because it asks the window for the file name, and before
        // LoadToolbars, which must meet the prepared text.
        Create();
        WriteState(c.state);
        fmMain->LoadToolbars();
        ProcessEvents();
        ExpectDesigned();
    }
}

TEST_F(MainToolbars, DockingPutsFunctionsAgendasAndNavigatorInOneRowFromTheLeft)
{
    Create();
    ShowAll();
    // The bars are scattered first: one at the left, one in a second row at the top and one
    // hidden, so docking has something to undo in each.
    fmMain->addToolBar(Qt::LeftToolBarArea, Bar("tbFunkce"));
    fmMain->addToolBarBreak(Qt::TopToolBarArea);
    fmMain->addToolBar(Qt::TopToolBarArea, Bar("tbAgendy"));
    Bar("tbNavigator")->hide();
    ProcessEvents();
    fmMain->DockToolbars();
    ProcessEvents();
    EXPECT_TRUE(Bar("tbNavigator")->isHidden()); // it keeps its visibility
    // Shown only after the docking, since a hidden bar is not laid out and its geometry could not
    // be compared.
    Bar("tbNavigator")->show();
    ProcessEvents();
    for (const char* name : {"tbFunkce", "tbAgendy", "tbNavigator"})
        EXPECT_EQ(fmMain->toolBarArea(Bar(name)), Qt::TopToolBarArea) << name;
    // All three rectangles are in the main window's coordinates, so equal tops mean one row and
    // growing left edges give the order.
    const QRect f = Bar("tbFunkce")->geometry(), a = Bar("tbAgendy")->geometry(), n = Bar("tbNavigator")->geometry();
    EXPECT_EQ(f.top(), a.top());
    EXPECT_EQ(a.top(), n.top());
    EXPECT_LT(f.left(), a.left());
    EXPECT_LT(a.left(), n.left());
}

TEST_F(MainToolbars, ButtonsAreThemeIconsWithTheirCaptionAsTipAndTheThreeBarsFitOneRowAt1280)
{
    Create();
    fmMain->resize(1280, 800);
    ShowAll();
    // Walks the menu design itself, so a button added there is checked without a change here.
    for (const shell::TMenuDesign& d : shell::MainMenuDesign()) {
        if (d.Kind != shell::TMenuKind::Button)
            continue;
        SCOPED_TRACE(d.Name.toStdString());
        QAction* a = fmMain->Menus()->Action(d.Name);
        EXPECT_FALSE(a->icon().isNull()) << "the theme holds " << d.Icon.toStdString();
        EXPECT_EQ(a->toolTip(), a->text()) << "the short caption is the tip";
        EXPECT_FALSE(a->toolTip().contains(QLatin1String(" ("))) << "no key in the tip";
        if (!d.Hint.isEmpty()) {
            EXPECT_EQ(a->statusTip(), d.Hint) << "the long hint goes to the status line";
        }
    }
    // Every visible button is on its bar, none behind the extension "»".
    const QRect f = Bar("tbFunkce")->geometry();
    for (const char* name : {"tbFunkce", "tbAgendy", "tbNavigator"}) {
        SCOPED_TRACE(name);
        QToolBar* bar = Bar(name);
        EXPECT_EQ(bar->geometry().top(), f.top()) << "one row";
        // QRect::right() is left + width - 1, so a bar ending flush with a window 1280 wide gives
        // 1279.
        EXPECT_LE(bar->geometry().right(), fmMain->width());
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Qt's own name for the extension button of a toolbar; the check applies only where such a
        // button is found.
        if (auto* more = bar->findChild<QWidget*>("qt_toolbar_ext_button")) {
            EXPECT_FALSE(more->isVisible());
        }
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(a);
            // An assertion, not an expectation, because the next line dereferences the button.
            ASSERT_NE(button, nullptr) << a->objectName().toStdString();
            EXPECT_TRUE(button->isVisible()) << a->objectName().toStdString();
        }
    }
}

TEST_F(MainToolbars, PanelItemsToggleTheToolbarsAndAClosedToolbarLosesItsCheck)
{
    Create();
    EXPECT_FALSE(Action("miPanelNavigace")->isChecked());
    Action("miPanelNavigace")->trigger();
    ProcessEvents();
    EXPECT_TRUE(Bar("tbNavigator")->isVisible());
    EXPECT_TRUE(Action("miPanelNavigace")->isChecked());
    // The bar is closed without its menu item, so the check must follow the bar's visibility and
    // not only clicks on the item.
    Bar("tbNavigator")->close(); // its own close button
    ProcessEvents();
    EXPECT_FALSE(Action("miPanelNavigace")->isChecked());
    Action("miPanelAgend")->trigger();
    ProcessEvents();
    EXPECT_TRUE(Bar("tbAgendy")->isVisible());
}

// --- the navigator ---------------------------------------------------------------------------------

// The ledger module as far as the navigator knows it: the firm's own settings table.
class TdmFirmaStandIn : public data::TdmAbs {
public:
    using TdmAbs::TdmAbs;
    QString ClassName() const override { return "TdmL"; }
    QString GetDataSubDir() const override { return "LDATA"; }
    // Registers the one table whose data source the binding test fetches by the name taFirma.
    void Create() override { AddTable({"taFirma", "LFirma.DB", true, "", "", "", 0}); }
};

// Builds session, database, table, source and ledger in that order, each leaning on earlier ones;
// the main window is left to the test's own Create.
class NavigatorBinding : public MainToolbars {
protected:
    void SetUp() override
    {
        MainToolbars::SetUp();
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        // The database is opened on this directory, so it is made first.
        QDir(tmp.path()).mkpath("L");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", tmp.file("L"));
        db::TTableDef def;
        def.TableName = "Osoby.DB";
        def.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
        def.FieldDefs.Add("Jmeno", db::TFieldType::ftString, 20);
        def.IndexDefs.Add("", "Cislo", db::ixPrimary);
        db::CreateTable(*database, def);
        table = std::make_unique<lib::TFTable>(*session);
        table->SetDatabase(database.get());
        table->SetTableName("Osoby.DB");
        table->ConfirmUsrPost = false;
        table->Open();
        // The keys 1, 2 and 3 let a test tell the current row by reading Cislo.
        for (int i = 1; i <= 3; ++i) {
            table->Append();
            table->FieldByName("Cislo").SetAsInteger(i);
            table->Post();
        }
        // Appending leaves the cursor on the last row; the tests start from the first.
        table->First();
        source = std::make_unique<db::TDataSource>(table.get());
        ledger = data::CreateDataModule<TdmFirmaStandIn>(*session);
        // A plain global pointer to a module that the fixture owns, so TearDown must clear it
        // before the module is destroyed.
        data::dmLModule = ledger.get();
    }
    void TearDown() override
    {
        MainToolbars::TearDown(); // the main window goes first, with its binding
        data::dmLModule = nullptr;
        // Released in the reverse order of SetUp, so nothing outlives what it was built on: the
        // source goes before its table, the table before its database and session.
        ledger.reset();
        source.reset();
        table.reset();
        database.reset();
        session.reset();
    }
    // The enabled navigator buttons, in their order.
    QStringList Enabled() const
    {
        QStringList names;
        for (const char* name : {"NvgFirst", "NvgPrior", "NvgNext", "NvgLast", "NvgInsert", "NvgDelete", "NvgEdit",
                                 "NvgPost", "NvgCancel", "NvgRefresh"})
            if (Action(name)->isEnabled())
                names << QString::fromLatin1(name).mid(3);
        return names;
    }
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<lib::TFTable> table;
    std::unique_ptr<db::TDataSource> source;
    std::unique_ptr<data::TdmAbs> ledger;
};

TEST_F(NavigatorBinding, TheActiveChildDecidesTheDataSource)
{
    Create();
    SetFirm("P");
    // Attached to no table, as only its address is compared. The later rebinding lets go of it
    // before the test ends.
    db::TDataSource other;
    db::TDataSource* firmSettings = &ledger->DataSourceOf("taFirma");
    EXPECT_EQ(fmMain->NavigatorSource(), nullptr); // no child
    OpenLMeny();
    // The source is set after the window has opened, so BindNavigator is called by hand to read
    // it.
    Instance<TfmLMeny>()->source = source.get();
    fmMain->BindNavigator();
    EXPECT_EQ(fmMain->NavigatorSource(), source.get());
    OpenCDenik(); // another child keeps the binding
    ProcessEvents();
    EXPECT_EQ(fmMain->NavigatorSource(), source.get());
    OpenFirmaNastaveni();
    TfmFirmaNastaveni* settings = Instance<TfmFirmaNastaveni>();
    settings->source = &other;
    fmMain->BindNavigator();
    EXPECT_EQ(fmMain->NavigatorSource(), &other);
    settings->source = firmSettings; // the firm's own record: no navigator
    fmMain->BindNavigator();
    // The previous binding was &other, so null shows that the refused source clears the binding
    // instead of leaving the old one.
    EXPECT_EQ(fmMain->NavigatorSource(), nullptr);
    // subWindowList() returns a list of its own, so deleting the windows does not disturb the
    // loop.
    for (QMdiSubWindow* sub : fmMain->MdiArea()->subWindowList())
        delete sub;
    ProcessEvents();
    EXPECT_EQ(fmMain->NavigatorSource(), nullptr);
}

TEST_F(NavigatorBinding, ButtonsActAndEnableAsTheClassicNavigator)
{
    Create();
    SetFirm("P");
    OpenLMeny();
    Instance<TfmLMeny>()->source = source.get();
    fmMain->BindNavigator();
    // On row 1 of 3 in browse state there is nowhere to go back to and nothing to post or cancel.
    EXPECT_EQ(Enabled(), (QStringList{"Next", "Last", "Insert", "Delete", "Edit", "Refresh"}));
    Action("NvgLast")->trigger();
    EXPECT_EQ(table->FieldByName("Cislo").AsInteger(), 3);
    EXPECT_EQ(Enabled(), (QStringList{"First", "Prior", "Insert", "Delete", "Edit", "Refresh"}));
    Action("NvgPrior")->trigger();
    EXPECT_EQ(table->FieldByName("Cislo").AsInteger(), 2);
    Action("NvgEdit")->trigger();
    // Row 2 has neighbours both ways, so all four moves are enabled; editing swaps Edit and
    // Refresh for Post and Cancel.
    EXPECT_EQ(Enabled(), (QStringList{"First", "Prior", "Next", "Last", "Insert", "Delete", "Post", "Cancel"}));
    Action("NvgCancel")->trigger();
    EXPECT_EQ(table->State(), db::TDataSetState::dsBrowse);
    // The table's own question is the only one.
    table->ConfirmUsrDelete = true;
    // The answer is queued before the click that raises the question. No keeps all three rows; the
    // Yes below deletes row 2 and leaves 1 and 3.
    messages.Expect(ui::IDNO, "Smazat záznam?");
    Action("NvgDelete")->trigger();
    EXPECT_EQ(table->RecordCount(), 3);
    messages.Expect(ui::IDYES, "Smazat záznam?");
    Action("NvgDelete")->trigger();
    EXPECT_EQ(table->RecordCount(), 2);
    // With the question off, the two deletes below run without a box and take the count from 2 to
    // 0.
    table->ConfirmUsrDelete = false;
    table->First();
    Action("NvgDelete")->trigger();
    Action("NvgDelete")->trigger();
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(Enabled(), (QStringList{"Insert", "Edit", "Refresh"})); // nothing to delete
    table->SetReadOnly(true);
    // Rebinding makes the buttons take up the read-only state; only Refresh is left, as it changes
    // no record.
    fmMain->BindNavigator();
    EXPECT_EQ(Enabled(), (QStringList{"Refresh"}));
}

} // namespace
