// The main window's commands: restore and maintenance with their questions,
// the base size, the tiling of the windows, the report manager, the
// calculator and the documents opened with the desktop's program.
#include "MainMenusFixture.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "shell/forms/Openers.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::test;

namespace orbela::test {

// Q_OBJECT supplies the class name by which the registry creates this window and Instance finds
// it, and is why the file ends by including its moc output. RefreshList only logs, so a test can
// see that it ran and in what order relative to the wizard.
class TfmFirmy : public TFakeMdi {
    Q_OBJECT
public:
    TfmFirmy() : TFakeMdi("fmFirmy") {}
    void RefreshList() override { g_calls << "fmFirmy RefreshList"; }
};

} // namespace orbela::test

namespace {

class MainCommands : public MainMenusTest {
protected:
    // The base SetUp goes first because it empties g_calls and registers the shared windows. The
    // hooks capture this fixture, so they must not outlive it; the inherited TearDown resets
    // MainCommandHooks to empty.
    void SetUp() override
    {
        MainMenusTest::SetUp();
        RegisterFormClass<TfmFirmy>();
        // The result is read when the wizard is called, not when the hook is set, so a test can
        // flip restoreOk halfway through.
        MainCommandHooks().ShowRestore = [this] {
            g_calls << "restore wizard";
            return restoreOk;
        };
        MainCommandHooks().ShowMaintenance = [] { g_calls << "maintenance"; };
        MainCommandHooks().ShowKalkulacka = [] { g_calls << "calculator"; };
        MainCommandHooks().OpenDocument = [this](const QString& file) {
            g_calls << "open " + file;
            return documentOpens;
        };
    }
    bool restoreOk = true;
    bool documentOpens = true;
};

TEST_F(MainCommands, RestoreAsksOnlyWhenAWindowBlocksIt)
{
    Create();
    SetFirm("J");
    OpenCDenik();
    struct Case {
        const char* what;
        bool blocks;
        int answer; // 0: no question
        // The firm manager is created by the first row that asks for it and is not closed again. A
        // row with firmsOpen true must therefore stay last, or later rows would see an extra
        // RefreshList.
        bool firmsOpen;
        QStringList calls;
    };
    const Case cases[] = {
        {"nothing blocks: the wizard at once", false, 0, false, {"restore wizard"}},
        {"a blocking window, OK", true, ui::IDOK, false, {"restore wizard"}},
        {"a blocking window, Cancel", true, ui::IDCANCEL, false, {}},
        {"the firm manager refreshes its list after the wizard", false, 0, true,
         {"restore wizard", "fmFirmy RefreshList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The journal lives through the whole loop, so each row sets the flag again instead of
        // inheriting the one before.
        Instance<TfmCDenik>()->blocksRestore = c.blocks;
        if (c.firmsOpen && !Instance<TfmFirmy>())
            FormRegistry().Create("TfmFirmy");
        if (c.answer)
            messages.Expect(c.answer, "Před provedením obnovy dat ze zálohy je nutné nejprve\nzavřít všechny otevřené tiskopisy.",
                            ui::MB_OKCANCEL | ui::MB_ICONINFORMATION);
        // Cleared after the windows are prepared, so the comparison covers just what the command
        // itself does.
        g_calls.clear();
        Action("miObnova")->trigger();
        EXPECT_EQ(g_calls, c.calls);
    }
    // A wizard that does not end with OK refreshes nothing.
    restoreOk = false;
    // The last row left the firm manager open and the journal not blocking. No question comes up,
    // and the missing "fmFirmy RefreshList" entry can only be due to the wizard's false result.
    g_calls.clear();
    Action("miObnova")->trigger();
    EXPECT_EQ(g_calls, QStringList{"restore wizard"});
}

TEST_F(MainCommands, MaintenanceRunsOnlyWithEveryDataWindowClosed)
{
    const QString question = "Údržbu lze spustit pouze, když jsou uzavřeny všechny datové formuláře.\n"
                             "Chcete zavřít všechny datové formuláře?";
    const QString refused = "Údržbu dat nelze spustit, zavřete nejprve všechny datové formuláře.";
    Create();
    SetFirm("P");
    Action("miUdrzba")->trigger(); // no data window
    EXPECT_EQ(g_calls, QStringList{"maintenance"});

    struct Case {
        const char* what;
        int answer;
        bool druhyRefuses;
        QStringList calls;
        // Data windows still open afterwards; the journal comes on top of this number.
        int left;
    };
    // Windows are expected to close in the reverse of their opening order: fmLDruhy, opened
    // second, goes first. In the last row its refusal does not spare fmLMeny, which still closes,
    // but one window left is enough to keep maintenance from running.
    const Case cases[] = {
        {"No keeps the windows", ui::IDNO, false, {}, 2},
        {"Yes closes them, then maintenance", ui::IDYES, false,
         {"fmLDruhy closes", "fmLMeny closes", "maintenance"}, 0},
        {"a window that refuses stops it", ui::IDYES, true, {"fmLDruhy refuses", "fmLMeny closes"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "No" row leaves three windows behind. Deleting a sub-window destroys its form
        // without a closeEvent, so no question is asked and every row starts from an empty area.
        for (QMdiSubWindow* sub : fmMain->MdiArea()->subWindowList())
            delete sub;
        OpenLMeny();
        OpenLDruhy();
        OpenCDenik(); // not a data window: it stays
        Instance<TfmLDruhy>()->ask = c.druhyRefuses;
        messages.Expect(c.answer, question, ui::MB_YESNO | ui::MB_ICONQUESTION);
        if (c.druhyRefuses)
            messages.Expect(ui::IDNO, "fmLDruhy zavřít?");
        // The refusal is expected whenever a data window remains, both after No (2 left) and after
        // a window that would not close (1 left).
        if (c.left)
            messages.Expect(ui::IDOK, refused);
        g_calls.clear();
        Action("miUdrzba")->trigger();
        EXPECT_EQ(g_calls, c.calls);
        // Closed windows may still await deferred deletion; this delivers it before they are
        // counted.
        ProcessEvents();
        EXPECT_EQ(fmMain->MdiArea()->subWindowList().size(), c.left + 1);
        EXPECT_NE(Instance<TfmCDenik>(), nullptr);
    }
}

TEST_F(MainCommands, BaseSizeSwitchesBothWays)
{
    Create();
    SetFirm("J");
    OpenCDenik();
    TfmCDenik* journal = Instance<TfmCDenik>();
    QMdiSubWindow* sub = journal->SubWindow();
    sub->setGeometry(10, 10, 500, 400);
    // Read back through FormGeometry, the measure compared later, rather than assumed to equal the
    // 500 by 400 given to the sub-window.
    const QRect moved = journal->FormGeometry();
    ASSERT_FALSE(IsInBaseSize(*journal));
    Action("miZakladniVelikost")->trigger();
    EXPECT_TRUE(IsInBaseSize(*journal));
    EXPECT_EQ(journal->FormGeometry().size(), QSize(journal->BaseWidth, journal->BaseHeight));
    EXPECT_TRUE(Action("miZakladniVelikost")->isChecked());
    EXPECT_TRUE(Action("tbbNDefaultSize")->isChecked());
    // The toolbar button undoes what the menu item did, so both must work on one shared state.
    // Only the size is compared, not the position.
    Action("tbbNDefaultSize")->trigger();
    EXPECT_EQ(journal->FormGeometry().size(), moved.size());
    EXPECT_FALSE(Action("miZakladniVelikost")->isChecked());
    // A maximised window becomes normal first.
    sub->showMaximized();
    // The window had its moved size before it was maximised, so a single trigger has to do both:
    // leave the maximised state and apply the base size.
    Action("miZakladniVelikost")->trigger();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_TRUE(IsInBaseSize(*journal));
}

TEST_F(MainCommands, WindowsTileSideBySideStackedAndCascade)
{
    Create();
    SetFirm("P");
    OpenLMeny();
    OpenLDruhy();
    OpenCDenik();
    Instance<TfmCDenik>()->SubWindow()->showMinimized(); // a minimised window keeps its place
    ProcessEvents();
    // Measured after the events have run and used for all the expected rectangles below, so the
    // main window must not be resized in between.
    const QSize area = fmMain->MdiArea()->viewport()->size();
    const QMdiSubWindow* a = Instance<TfmLMeny>()->SubWindow();
    const QMdiSubWindow* b = Instance<TfmLDruhy>()->SubWindow();
    Action("miSvisle")->trigger();
    EXPECT_EQ(a->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    // The second window takes the remainder, not another half, so an odd width leaves no gap: 801
    // gives 400 for the first and 401 for the second, starting at 400.
    EXPECT_EQ(b->geometry(), QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height()));
    Action("miVodorovne")->trigger();
    EXPECT_EQ(a->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(b->geometry(), QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));
    EXPECT_TRUE(Instance<TfmCDenik>()->SubWindow()->isMinimized());
    Action("miNaSebe")->trigger();
    // The cascade is checked loosely: the corners must differ and the full width of the previous
    // tiling must be gone. Exact offsets are left open.
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
    EXPECT_LT(a->width(), area.width());
}

TEST_F(MainCommands, ReportsOpenOnTheActiveAgendaWindowsGroup)
{
    Create();
    SetFirm("P");
    Action("miSestavy")->trigger(); // no agenda window: no group
    ASSERT_NE(Instance<TfmSestavy>(), nullptr);
    EXPECT_TRUE(g_calls.isEmpty());
    OpenLMeny();
    Action("miSestavy")->trigger();
    EXPECT_EQ(g_calls, QStringList{"SelectGroup Key fmLMeny"});
    EXPECT_EQ(fmMain->MdiArea()->subWindowList().size(), 2); // brought forward, not made again
}

TEST_F(MainCommands, TheCalculatorIsTheAgendaWindowsWhenItTakesTheField)
{
    Create();
    SetFirm("P");
    Action("miKalkulacka")->trigger();
    EXPECT_EQ(g_calls, QStringList{"calculator"});
    OpenLMeny();
    // RunCalculator logs its call and returns this flag. True means the window has handled the
    // command, so the common calculator must stay closed.
    Instance<TfmLMeny>()->calculatorTakes = true;
    g_calls.clear();
    Action("miKalkulacka")->trigger();
    EXPECT_EQ(g_calls, QStringList{"fmLMeny calculator"});
    Instance<TfmLMeny>()->calculatorTakes = false;
    g_calls.clear();
    Action("miKalkulacka")->trigger();
    // The window is asked first, and its false passes the command on; the order of the two entries
    // matters.
    EXPECT_EQ(g_calls, (QStringList{"fmLMeny calculator", "calculator"}));
}

TEST_F(MainCommands, HelpAndOrderFormOpenWithTheDesktopsProgram)
{
    Create();
    const QString help = data::HelpDir() + "/Main.hlp";
    // Missing: our own error, nothing started.
    messages.Expect(ui::IDOK, "Soubor " + help + " nebyl nalezen.");
    Action("miObsah")->trigger();
    EXPECT_TRUE(g_calls.isEmpty());
    // No order form: nothing at all.
    Action("miTiskopisObjednavky")->trigger();
    EXPECT_TRUE(g_calls.isEmpty());

    QDir().mkpath(data::HelpDir());
    QDir().mkpath(data::ResourceDir());
    // Empty files are enough, since the hook only notes the name. Each QFile closes at the end of
    // its pass, before the commands look for the files.
    for (const QString& file : {help, data::ResourceDir() + "/Objednavka.wri"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Action("miObsah")->trigger();
    Action("miZprostredkovani")->trigger();
    Action("miTiskopisObjednavky")->trigger();
    // Two menu items lead to the same help file, hence the repeated entry.
    EXPECT_EQ(g_calls, (QStringList{"open " + help, "open " + help, "open " + data::OrderFormFile()}));
    // The hook now reports failure although the file exists, which has to end in an error box.
    documentOpens = false;
    messages.Expect(ui::IDOK, "nelze otevřít");
    Action("miObsah")->trigger();
}

} // namespace

#include "MainCommandsTest.moc"
