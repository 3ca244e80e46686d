/*
 * Drives the logon window as a user would and checks who is logged on afterwards, which names are
 * remembered and where the window opens. ExpectWindow is given the actions before ShowLogon is
 * called; what they see goes into locals that are checked once ShowLogon has returned. That call's
 * result says whether somebody is logged on, not whether the window was accepted: Storno still
 * gives true when a user was logged on before.
 */
#include "UsersWindowsFixture.h"

#include "shell/startup/Startup.h"
#include "shell/ui/TfmLogon.h"

using namespace orbela;
using namespace orbela::shell;

namespace {

using LogonWindow = test::UsersWindows;

// Reads through a fresh THistUsers, so the checks see what was stored and not a list that a window
// still holds.
QStringList StoredHistory()
{
    THistUsers history;
    history.Restore();
    return history.History();
}

TEST_F(LogonWindow, EmptyHistoryOffersTheAdministratorAndEnterLeadsFromNameToPasswordToLogon)
{
    // Asking creates a missing administrator. He has no password here, so Return in the empty
    // edHeslo is enough to log him on.
    EXPECT_FALSE(CurrentUser.PasswordRequired()); // the administrator's row
    QString offered, focusAfterNameEnter;
    bool openAfterNameEnter = false;
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        offered = w.cbUserName->currentText();
        w.cbUserName->setFocus();
        QTest::keyClick(w.cbUserName->lineEdit(), Qt::Key_Return);
        focusAfterNameEnter = w.focusWidget() ? w.focusWidget()->objectName() : QString();
        openAfterNameEnter = w.isVisible();
        QTest::keyClick(w.edHeslo, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowLogon());
    EXPECT_EQ(offered, QStringLiteral("Správce"));
    EXPECT_EQ(focusAfterNameEnter, QStringLiteral("edHeslo"));
    EXPECT_TRUE(openAfterNameEnter);
    EXPECT_EQ(CurrentUser.UserName(), QStringLiteral("Správce"));
    EXPECT_EQ(StoredHistory(), QStringList{"Správce"});
}

TEST_F(LogonWindow, HistoryKeepsSevenNamesInTheSystemIniLastLogonFirst)
{
    // Eight names meet a limit of seven: Hana's logon pushes out Adam, the oldest. Cyril's second
    // logon then moves him from sixth place to the front instead of adding him again, which is why
    // Bára still closes the list.
    const QStringList names{"Adam", "Bára", "Cyril", "Dana", "Emil", "Fany", "Gustav", "Hana"};
    for (int i = 0; i < names.size(); ++i)
        AddUser(names[i], QStringLiteral("U%1").arg(i), "tajne");
    for (const QString& name : names + QStringList{"Cyril"}) {
        ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
            w.cbUserName->setEditText(name);
            w.edHeslo->setText("tajne");
            w.btOK->click();
        });
        ASSERT_TRUE(ShowLogon());
    }
    const QStringList expected{"Cyril", "Hana", "Gustav", "Fany", "Emil", "Dana", "Bára"};
    EXPECT_EQ(StoredHistory(), expected);
    // One list for the installation: in the system ini, none in a user's ini.
    const ini::TIniFile system(data::SystemIniFile());
    EXPECT_EQ(system.ReadInteger("Params.THistUsers", "Cnt", 0), 7);
    EXPECT_EQ(system.ReadString("Params.THistUsers", "Val"), QStringLiteral("Cyril"));
    EXPECT_FALSE(ini::TIniFile(data::UserIniFile()).SectionExists("Params.THistUsers"));

    // The next window offers them, the last one as its text.
    QStringList offered;
    QString text;
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        for (int i = 0; i < w.cbUserName->count(); ++i)
            offered << w.cbUserName->itemText(i);
        text = w.cbUserName->currentText();
        w.btStorno->click();
    });
    EXPECT_TRUE(ShowLogon()) << "Cyril stays logged on";
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(text, QStringLiteral("Cyril"));
}

TEST_F(LogonWindow, ThreeWrongPasswordsCloseTheWindowAndLeaveWhoWasLoggedOn)
{
    AddUser("Jan", "JN", "heslo");
    LogOnSpravce();
    // One box for each try: the password typed below differs from the stored one only in the case
    // of its first letter.
    for (int i = 0; i < 3; ++i)
        boxes.Expect(ui::IDOK, "Zadáno chybné heslo uživatele Jan.");
    QList<bool> openAfter;
    QList<int> attemptsLeft;
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        w.cbUserName->setEditText("Jan");
        for (int i = 0; i < 3; ++i) {
            w.edHeslo->setText("Heslo");
            w.btOK->click();
            openAfter << w.isVisible();
            attemptsLeft << w.Attempts();
        }
    });
    // Clears what the administrator's logon left behind, so the check below covers the refused
    // tries alone.
    hooks.clear();
    EXPECT_TRUE(ShowLogon()) << "the administrator is still logged on";
    EXPECT_EQ(openAfter, (QList<bool>{true, true, false}));
    EXPECT_EQ(attemptsLeft, (QList<int>{2, 1, 0}));
    EXPECT_EQ(CurrentUser.LoggedUserName(), SpravceName());
    EXPECT_TRUE(hooks.isEmpty()) << "the windows and menus are told of no change: " << hooks.join(", ").toStdString();
    EXPECT_TRUE(StoredHistory().isEmpty());
}

TEST_F(LogonWindow, CancelEscAndTheCloseBoxLeaveWhoWasLoggedOn)
{
    // Each way out is tried twice, first with the administrator logged on and then with nobody.
    const std::pair<const char*, std::function<void(TfmLogon&)>> ways[] = {
        {"Storno", [](TfmLogon& w) { w.btStorno->click(); }},
        {"Esc", [](TfmLogon& w) { QTest::keyClick(w.edHeslo, Qt::Key_Escape); }},
        {"close box", [](TfmLogon& w) { w.close(); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        LogOnSpravce();
        const QString userIni = data::UserIniFile();
        ExpectWindow<TfmLogon>("fmLogon", act);
        EXPECT_TRUE(ShowLogon());
        EXPECT_EQ(CurrentUser.LoggedUserName(), SpravceName());
        EXPECT_EQ(data::UserIniFile(), userIni);
        CurrentUser.Logout();
        // With nobody logged on before, nobody is after.
        ExpectWindow<TfmLogon>("fmLogon", act);
        EXPECT_FALSE(ShowLogon());
        EXPECT_FALSE(CurrentUser.LoggedIn());
        EXPECT_EQ(data::UserIniFile(), data::UserIniFileOf(QString()));
    }
}

TEST_F(LogonWindow, PlaceComesFromTheIniOfTheUserWhoLoggedOnLast)
{
    AddUser("Jan", "JN", "heslo");
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    {
        // Written while Jan is logged on, because UserIniFile names his ini only until the logoff.
        // The inner block ends the ini object before the window is created.
        ini::TIniFile jan(data::UserIniFile());
        jan.WriteInteger("Logon", "L", 123);
        jan.WriteInteger("Logon", "T", 77);
        ASSERT_TRUE(jan.UpdateFile());
    }
    CurrentUser.Logout();
    ASSERT_EQ(LastUserIniFile(), data::UserIniFileOf("JN"));

    // Nobody is logged on now, so the place has to come through the ini remembered from the last
    // logon: L 123 becomes the left edge and T 77 the top.
    TFormPtr<TfmLogon> w(CreateForm<TfmLogon>());
    EXPECT_EQ(w->GetUserIniFileName(), data::UserIniFileOf("JN"));
    EXPECT_EQ(w->FormGeometry().topLeft(), QPoint(123, 77));
}

} // namespace
