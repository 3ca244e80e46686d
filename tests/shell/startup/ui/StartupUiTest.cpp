/*
 * Runs start-up and shut-down with the real windows, only the logon, logoff and disk check being
 * replaced by seams. The first test acts from a timer inside the message loop: it opens two agenda
 * windows, closes the main window and then reads what was saved in the user's ini file. The second
 * drives the splash window alone. Both need a running QApplication, and paths and globals are set
 * and cleared by the first test itself.
 */
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/Startup.h"
#include "shell/ui/StartupUi.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmMain.h"
#include "support/TempDir.h"

#include "../../LoggedIn.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::shell;

#include "support/QtPrinters.h"

// Two agenda windows, as far as the start-up state cares: MDI children with
// their class names.
class TfmLBanka : public QWidget, public orbela::shell::TfmAbsMdi {
    Q_OBJECT
public:
    // Two names are at work: the class name becomes the key in "StartUp", and the object name
    // without "fm" gives the section of the window's own settings.
    TfmLBanka() : TfmAbsMdi(this) { setObjectName("fmLBanka"); }
};
class TfmLPokladna : public QWidget, public orbela::shell::TfmAbsMdi {
    Q_OBJECT
public:
    // Its section is "LPokladn": the name without "fm" has nine characters and eight of them are
    // used.
    TfmLPokladna() : TfmAbsMdi(this) { setObjectName("fmLPokladna"); }
};

namespace {

TEST(StartupWindows, ClosingTheMainWindowRecordsEveryOpenWindowAndTheActiveOne)
{
    test::TempDir tmp;
    data::ResetGlobals();
    data::InitPaths(tmp.file("prg"), tmp.file("root"));
    ui::TScriptedMessageService script;
    TStartupSeams seams;
    seams.CheckDiskSpace = [](const QString&, int) { return true; };
    bool loggedOut = false;
    QString widthAtLogout;
    // Marks the user as logged on without a users table. Without a logged-on user the shut-down
    // would save nothing.
    seams.Logon = [] {
        TUserTestAccess::SetLoggedIn(CurrentUser, true);
        return true;
    };
    seams.Logout = [&] {
        TUserTestAccess::SetLoggedIn(CurrentUser, false);
        loggedOut = true;
        // Read during the logoff, since reading it after the run could not tell which of the two
        // came first.
        widthAtLogout = ini::TIniFile(data::UserIniFile()).ReadString("Main", "W");
    };

    TStartupUi startupUi;
    QString caption;
    bool restored = false;
    startupUi.BeforeMessageLoop = [&] {
        // The timer fires only once the message loop runs, when start-up has finished. The
        // captured locals are still alive then, because RunStartup is called from this same
        // function.
        QTimer::singleShot(0, [&] {
            caption = fmMain->windowTitle();
            // Minimised first, so that BringAppToFront has something to restore.
            fmMain->showMinimized();
            fmMain->BringAppToFront();
            restored = !fmMain->isMinimized() && fmMain->isVisible();
            CreateForm<TfmLBanka>()->SubWindow()->show();
            QMdiSubWindow* active = CreateForm<TfmLPokladna>()->SubWindow();
            active->show();
            // Set explicitly, because the "Active" key depends on which window is active when the
            // main window closes.
            fmMain->MdiArea()->setActiveSubWindow(active);
            fmMain->Firma = "ABC";
            // Closing saves the settings and ends the loop, so RunStartup returns 0 without the
            // emergency timer below.
            fmMain->close();
        });
        QTimer::singleShot(20000, [] { QApplication::quit(); }); // never hang the test
    };

    EXPECT_EQ(RunStartup(startupUi, seams), 0);
    EXPECT_EQ(fmMain, nullptr);
    EXPECT_EQ(caption, QStringLiteral("Orbela 2000"));
    EXPECT_TRUE(restored);
    EXPECT_TRUE(loggedOut);
    EXPECT_EQ(widthAtLogout, QStringLiteral("800")); // "Main" was written before the logout
    const ini::TIniFile user(tmp.file("root/Orbela.ini"));
    // Every window wrote its settings before its key; the main window's
    // include the organisation type of the firm (none open here).
    EXPECT_EQ(user.ReadSectionValues("StartUp"), (QStringList{"FirmaTypUcet=", "TfmMain=1", "TfmLBanka=1",
                                                              "TfmLPokladna=1", "Active=TfmLPokladna", "Firma=ABC"}));
    // The main window's settings carry the layout of its toolbars.
    EXPECT_EQ(user.ReadSections(), (QStringList{"Main", "Toolbars", "StartUp", "LBanka", "LPokladn"}));
    EXPECT_FALSE(user.ReadString("Toolbars", "State").isEmpty());
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    data::FinalizePaths();
    data::ResetGlobals();
}

TEST(StartupWindows, SplashAdvancesInTwelfthsAndDisappears)
{
    TStartupUi startupUi;
    startupUi.CreateSplash(1000, 83);
    QWidget* splash = nullptr;
    // The splash is not handed out by TStartupUi, so it is looked up among the top-level windows
    // by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fmUvodni")
            splash = w;
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    auto* bar = splash->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // Twelve steps reach 12 * 83 = 996; the thirteenth would make 1079 and has to stop at 1000.
    for (int i = 0; i < 13; ++i)
        startupUi.AdvanceSplash();
    EXPECT_EQ(bar->value(), 1000); // 13 steps of 83 stop at the maximum
    startupUi.FreeSplash();
    // No event loop runs in between, so the splash must be gone at once and not deleted later.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("fmUvodni"));
}

} // namespace

#include "StartupUiTest.moc"
