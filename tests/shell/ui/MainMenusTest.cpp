// The main window's menus on the screen: openers in their frames, keys of the
// menus and of "N&ástroje", the agenda window's items copied into it, and the
// view items following the active window.
#include "MainMenusFixture.h"

#include "lib/sys/FSysUtils.h"
#include "platform/ui/ErrorGuard.h"
#include "shell/forms/Openers.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <stdexcept>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::test;

namespace {

class WindowDispatch : public MainMenusTest {};
class MainMenus : public MainMenusTest {};

TEST_F(WindowDispatch, ASecondCallRestoresTheMinimisedWindowAndActivatesIt)
{
    Create();
    // An opener returns false when it had to create the window and true when it found one already
    // open, as the second call below shows.
    EXPECT_FALSE(OpenLMeny());
    TfmLMeny* meny = Instance<TfmLMeny>();
    ASSERT_NE(meny, nullptr);
    QMdiSubWindow* sub = meny->SubWindow();
    EXPECT_TRUE(sub->isVisible());
    // Opening another window takes the activation away from the first, so the later
    // activeSubWindow check proves a real change.
    EXPECT_FALSE(OpenLDruhy());
    sub->showMinimized();
    EXPECT_TRUE(OpenLMeny());
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(fmMain->MdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(fmMain->MdiArea()->subWindowList().size(), 2); // no second instance
}

TEST_F(WindowDispatch, AFailedCreationLeavesNoWindowNoFrameAndNoBusyCursor)
{
    Create();
    // One box for the window: neither its construction's last step nor the
    // callers' error boxes show the error again.
    messages.Expect(ui::IDOK, "TfmLAdresy.FormCreate <fmLAdresy>: Tabulku nelze otevřít");
    try {
        OpenLAdresy();
        ADD_FAILURE() << "a window that could not open was opened";
    } catch (const std::runtime_error& e) {
        // The error passes through the general reporting once more, as it would in a caller. Only
        // one box was announced above, so it must not be shown a second time here.
        ui::ReportError(std::current_exception());
        EXPECT_FALSE(sys::ErrorBoxOf(e));
    }
    ProcessEvents();
    EXPECT_EQ(Instance<TfmLAdresy>(), nullptr);
    EXPECT_TRUE(fmMain->MdiArea()->subWindowList().isEmpty());
    // The busy cursor is counted by level, so a raise not undone on the exception's way out would
    // leave it above 0.
    EXPECT_EQ(sys::WaitCursorLevel(), 0);
    EXPECT_FALSE(messages.Busy());
}

TEST_F(MainMenus, CtrlDOpensTheCashJournalForHouseholdAndSingleEntryAndTheButtonForEveryType)
{
    Create();
    struct Case {
        const char* type;
        bool byKey;
    };
    // For "P" the key must do nothing while the button still opens the journal, so the two ways
    // are checked separately in each row.
    for (const Case c : {Case{"H", true}, Case{"J", true}, Case{"P", false}}) {
        SCOPED_TRACE(c.type);
        SetFirm(c.type);
        QTest::keyClick(fmMain, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(Instance<TfmCDenik>() != nullptr, c.byKey);
        // A journal opened by the key is removed first; otherwise the button's check would pass on
        // the old window. Deleting the sub-window destroys the form inside it.
        if (TfmCDenik* journal = Instance<TfmCDenik>())
            delete journal->SubWindow();
        ASSERT_EQ(Instance<TfmCDenik>(), nullptr);
        Action("tbbUCDenik")->trigger();
        EXPECT_NE(Instance<TfmCDenik>(), nullptr);
        delete Instance<TfmCDenik>()->SubWindow();
    }
}

TEST_F(MainMenus, TheKeyOfAnItemInAHiddenMenuIsDead)
{
    Create();
    SetFirm("");
    QTest::keyClick(fmMain, Qt::Key_K, Qt::ControlModifier); // "Vystavené &faktury" of the hidden "&Prodej"
    EXPECT_EQ(Instance<TfmLVydaneDokl>(), nullptr);
    // The same key now works, which shows that it was dead before because of the hidden menu and
    // not because it was the wrong key.
    SetFirm("J");
    QTest::keyClick(fmMain, Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(Instance<TfmLVydaneDokl>(), nullptr);
}

TEST_F(MainMenus, ToolsMenuShowsTheAgendaWindowsItemsOnceWithTheirHandlers)
{
    Create();
    SetFirm("J");
    QMenu* tools = Menu("miNastroje");
    EXPECT_FALSE(tools->menuAction()->isVisible()); // no agenda window
    OpenLMeny();
    ProcessEvents();
    EXPECT_TRUE(tools->menuAction()->isVisible());
    // Counts the items with the given text; each match adds 1, so a second copy would give 2.
    const auto items = [tools](const QString& text) {
        int n = 0;
        for (QAction* a : tools->actions())
            n += a->text() == text;
        return n;
    };
    // The menu is filled as it opens, so it is opened twice to show that the old copies are
    // replaced and not added to.
    for (int i = 0; i < 2; ++i) {
        emit tools->aboutToShow();
        EXPECT_EQ(items("&Nový záznam"), 1);
        EXPECT_EQ(items("&Smazat záznam"), 1);
    }
    // The window's own OnPopup has to run at each opening, so that it can prepare its items before
    // they are shown.
    EXPECT_EQ(g_calls, (QStringList{"fmLMeny OnPopup", "fmLMeny OnPopup"}));
    for (QAction* a : tools->actions())
        if (a->text() == "&Nový záznam")
            a->trigger();
    // Triggering the item in the tools menu must reach the handler connected to the window's own
    // miNovy.
    EXPECT_EQ(g_calls.last(), QStringLiteral("fmLMeny Novy"));
}

TEST_F(MainMenus, F10WithoutAnAgendaWindowOpensTheMenuBarsFirstMenu)
{
    Create();
    SetFirm("P");
    QTest::keyClick(fmMain, Qt::Key_F10);
    // With no agenda window there is nobody to ask for functions, so the key goes straight to the
    // menu bar.
    EXPECT_TRUE(g_calls.isEmpty());
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(fmMain->menuBar()->activeAction());
    EXPECT_EQ(popup, fmMain->menuBar()->activeAction()->menu());
    // An open popup would keep grabbing the input, so it is closed before the fixture is torn
    // down.
    popup->close();
}

TEST_F(MainMenus, HiddenKeysOfTheToolsMenuActOnTheActiveAgendaWindow)
{
    Create();
    SetFirm("P");
    OpenLMeny();
    ProcessEvents();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The digit in the expected call is the numeric value of the TAgendaSubmenu passed to
        // PopupFunctions. Reordering that enumeration would break these rows.
        const char* call;
    };
    const Case cases[] = {
        {Qt::Key_F3, Qt::ShiftModifier, "fmLMeny popup 0"},
        {Qt::Key_F5, Qt::ShiftModifier, "fmLMeny popup 1"},
        {Qt::Key_F6, Qt::ShiftModifier, "fmLMeny popup 2"},
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, "fmLMeny popup 3"},
        {Qt::Key_F10, Qt::NoModifier, "fmLMeny popup 4"},
        {Qt::Key_F10, Qt::ShiftModifier, "fmLMeny switch"},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // The key is sent to the agenda window, not the main window, so the shortcut has to work
        // while the focus is in a child.
        QTest::keyClick(Instance<TfmLMeny>(), c.key, c.modifiers);
        EXPECT_EQ(g_calls, QStringList{c.call});
        EXPECT_FALSE(QApplication::activePopupWidget()) << c.call;
    }
    // A window without functions leaves F10 to the menu bar.
    Instance<TfmLMeny>()->popups = false;
    g_calls.clear();
    QTest::keyClick(Instance<TfmLMeny>(), Qt::Key_F10);
    // The window is still asked first. Only its false answer lets the menu bar take the key.
    EXPECT_EQ(g_calls, QStringList{"fmLMeny popup 4"});
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup, fmMain->menuBar()->activeAction()->menu());
    popup->close();
}

TEST_F(MainMenus, ViewItemsFollowTheActiveAgendaWindowsViewMode)
{
    Create();
    SetFirm("P");
    OpenLMeny();
    ProcessEvents();
    TfmLMeny* meny = Instance<TfmLMeny>();
    EXPECT_TRUE(Action("miKombinovany")->isChecked());
    EXPECT_FALSE(Action("miSeznam")->isChecked());
    EXPECT_TRUE(Action("tbbNPohledDefault")->isChecked());

    Action("miSeznam")->trigger();
    // The list item passes 4 to SetViewMode, and the toolbar's default button below brings back 5.
    EXPECT_EQ(meny->mode, 4);
    EXPECT_TRUE(Action("miSeznam")->isChecked());
    EXPECT_FALSE(Action("miKombinovany")->isChecked());
    EXPECT_TRUE(Action("tbbNPohledSeznam")->isChecked());

    Action("tbbNPohledDefault")->trigger();
    EXPECT_EQ(meny->mode, 5);
    EXPECT_TRUE(Action("miKombinovany")->isChecked());

    // Writing the field bypasses SetViewMode, so the main window learns nothing of the change
    // until UpdateWindowMenu is called.
    meny->mode = 1; // detail only: neither item applies
    fmMain->UpdateWindowMenu();
    EXPECT_FALSE(Action("miSeznam")->isEnabled());
    EXPECT_FALSE(Action("miKombinovany")->isEnabled());
    EXPECT_FALSE(Action("tbbNPohledDefault")->isEnabled());

    // Its templates fill the templates button; without an agenda window it is off.
    EXPECT_TRUE(Action("tbbVzory")->isEnabled());
    // FillTemplateMenu adds one item per call, so a size of 1 also shows that the menu is emptied
    // before each refill.
    EXPECT_EQ(fmMain->Menus()->TemplatesMenu()->actions().size(), 1);
    delete meny->SubWindow();
    ProcessEvents();
    EXPECT_FALSE(Action("tbbVzory")->isEnabled());
    EXPECT_FALSE(Action("miNastroje")->isVisible());
}

TEST_F(MainMenus, TheWindowMenuListsTheOpenWindowsAndActivatesThePickedOne)
{
    Create();
    SetFirm("P");
    OpenLMeny();
    OpenLDruhy();
    ProcessEvents();
    QMenu* window = Menu("miOkno");
    for (int i = 0; i < 2; ++i)
        emit window->aboutToShow();
    QStringList listed;
    // Window entries are recognised by an ampersand followed by a digit, which keeps the menu's
    // fixed commands out of the count.
    for (QAction* a : window->actions())
        if (a->text().startsWith('&') && a->text().at(1).isDigit())
            listed << a->text();
    EXPECT_EQ(listed.size(), 2); // once, after the second opening too
    // Number 1 is fmLMeny, opened first. fmLDruhy, opened later, is active until now, so the pick
    // has to change the active window.
    for (QAction* a : window->actions())
        if (a->text().startsWith("&1 "))
            a->trigger();
    EXPECT_EQ(fmMain->MdiArea()->activeSubWindow(), Instance<TfmLMeny>()->SubWindow());
}

} // namespace

// The "&Import" submenu offers the data transfer of the older DOS versions and
// of the other program, each running the wizard of its kind.
TEST_F(MainMenus, TheImportSubmenuRunsTheTransferOfEachOlderProgram)
{
    // SetFirm is not called, so the import has to run without the test opening a firm.
    Create();
    QList<int> kinds;
    // The hook writes to a local list by reference, so it is usable only while this test runs.
    MainCommandHooks().ShowImportPruv = [&](int kind) {
        kinds << kind;
        return false;
    };
    EXPECT_EQ(Action("miImportOrbela5")->text(), "&Orbela 5, 6 ...");
    for (const char* item : {"miImportOrbela5", "miImportRofa"}) {
        Action(item)->trigger();
        ProcessEvents();
    }
    // Each item passes its own kind, 1 for miImportOrbela5 and 2 for miImportRofa; exactly two
    // entries show that neither ran twice.
    EXPECT_EQ(kinds, (QList<int>{1, 2}));
}
