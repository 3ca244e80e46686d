// The main window's user panel follows the users table: one panel while no
// password is in use, two with the user's name once the administrator has one.
#include "../UserFixture.h"

#include "lib/ctrls/ui/FMainStatusBar.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmMain.h"

#include <QApplication>
#include <QLabel>

using namespace orbela;
using namespace orbela::shell;

namespace {

using UserPanel = test::UserFixture;

TEST_F(UserPanel, OnePanelWithoutPasswordsTwoWithTheUserNameOnceTheAdministratorHasOne)
{
    MainOptions.Printers.Names = [] { return QStringList(); };
    MainOptions.Printers.DefaultName = [] { return QString(); };
    CreateForm<TfmMain>(&fmMain);
    lib::TFMainStatusBar* bar = fmMain->StatusBar();
    EXPECT_EQ(bar->PanelCount(), 1);
    CurrentUser.AutoLogin();
    EXPECT_EQ(bar->PanelCount(), 1);

    TUser spravce;
    ASSERT_TRUE(spravce.Load("Správce"));
    spravce.SetPassword("tajné");
    spravce.Save();
    ASSERT_TRUE(CurrentUser.Login("Správce", "tajné")); // the logon refreshes the bar
    ASSERT_EQ(bar->PanelCount(), 2);
    EXPECT_EQ(bar->Panel(0)->maximumWidth(), 105);
    EXPECT_EQ(bar->Panel(1)->text(), QStringLiteral("Správce"));
    fmMain->show();
    QApplication::processEvents();
    EXPECT_LT(bar->Panel(0)->x(), bar->Panel(1)->x()); // the user's panel is the second from the left

    CurrentUser.Logout();
    ASSERT_EQ(bar->PanelCount(), 2);
    EXPECT_EQ(bar->Panel(1)->text(), QString()); // nobody logged in
    fmMain->Free();
}

} // namespace
