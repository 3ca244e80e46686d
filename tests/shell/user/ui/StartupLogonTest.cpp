/*
 * Drives the shell's start-up logon against a scripted logon window, once cancelled and once
 * answered correctly. Each test first saves a password for the administrator and registers the
 * window's handler, and then runs the code that opens the window. The cancel test goes through
 * RunStartup with replaced seams and a watching TStartupUi, while the other calls the fixture's
 * Logon seam directly, so no main window is involved.
 */
#include "UsersWindowsFixture.h"

#include "shell/startup/Startup.h"
#include "shell/ui/StartupUi.h"
#include "shell/ui/TfmLogon.h"
#include "shell/ui/TfmMain.h"

#include <QDir>

using namespace orbela;
using namespace orbela::shell;

namespace {

// The program's start-up windows, noting whether the main window was shown.
class TWatchedStartupUi : public TStartupUi {
public:
    // Sets the flag and then runs the real method, so start-up behaves as it would with a plain
    // TStartupUi.
    void ShowMainWindow() override
    {
        shown = true;
        TStartupUi::ShowMainWindow();
    }
    void FreeMainWindow() override
    {
        freed = true;
        TStartupUi::FreeMainWindow();
    }
    bool shown = false;
    bool freed = false;
};

using LogonWindow = test::UsersWindows;

TEST_F(LogonWindow, AtStartUpAnAdministratorPasswordAsksAndCancelEndsWithoutTheMainWindow)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    TUser spravce;
    ASSERT_TRUE(spravce.Load(SpravceName()));
    spravce.SetPassword("admin");
    spravce.Save();

    // The program's own seams, on the session and module the fixture opened.
    TStartupSeams run = seams;
    run.OpenSession = [](const QString&, const QString&) {};
    run.CreateGlobalModule = [] { return true; };
    run.CreateDataModules = [](const std::function<void()>& advance) {
        for (int i = 0; i < 4; ++i)
            advance();
    };
    run.ApplyMetadata = [] {};
    run.CheckDiskSpace = [](const QString&, int) { return true; };
    bool freedData = false;
    run.FreeDataModules = [&] { freedData = true; };

    TWatchedStartupUi startupUi;
    QString offered;
    // The handler runs inside RunStartup while the logon window is up, so the offered name is
    // stored here and compared after the return.
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        offered = w.cbUserName->currentText();
        w.btStorno->click();
    });
    EXPECT_EQ(RunStartup(startupUi, run), 0);
    EXPECT_EQ(offered, SpravceName());
    EXPECT_FALSE(startupUi.shown);
    // FreeMainWindow is called even though ShowMainWindow never was, so the clean-up must cope
    // with a main window that does not exist.
    EXPECT_TRUE(startupUi.freed);
    EXPECT_EQ(fmMain, nullptr);
    EXPECT_FALSE(CurrentUser.LoggedIn());
    EXPECT_TRUE(freedData);
    EXPECT_FALSE(QDir(data::ProcessWorkDir()).exists());
}

TEST_F(LogonWindow, AtStartUpTheRightPasswordLogsOn)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    TUser spravce;
    ASSERT_TRUE(spravce.Load(SpravceName()));
    spravce.SetPassword("admin");
    spravce.Save();
    TStartupUi startupUi;
    ExpectWindow<TfmLogon>("fmLogon", [](TfmLogon& w) {
        w.edHeslo->setText("admin");
        w.btOK->click();
    });
    EXPECT_TRUE(seams.Logon());
    EXPECT_EQ(CurrentUser.UserName(), SpravceName());
}

} // namespace
