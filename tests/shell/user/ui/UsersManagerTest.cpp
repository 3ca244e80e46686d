/*
 * Tests the users manager: its list, the buttons that follow the rights and the selection, and the
 * actions it starts, namely deleting, copying and switching the logged-on user. Users are added
 * before the manager is opened, a user logs on, and a click or key then starts a modal window
 * answered by a handler registered beforehand. Outcomes are read from three places: CurrentUser,
 * the users table and the manager's own controls. The hooks list, filled by the fixture, shows
 * which parts of the main window were refreshed.
 */
#include "UsersWindowsFixture.h"

#include "shell/ui/TfmLogon.h"
#include "shell/ui/TfmUzivVlast.h"
#include "shell/user/UserList.h"
#include "shell/user/UserRights.h"

#include <QStatusBar>

using namespace orbela;
using namespace orbela::shell;

namespace {

using UsersManager = test::UsersWindows;

// Gives the names of the enabled buttons without their two-letter prefix, so "btNovy" becomes
// "Novy". The order is that of the loop, and the expected lists must follow it. The closing button
// is left out.
QStringList Enabled(const TfmUzivatele& m)
{
    QStringList on;
    for (QPushButton* b : {m.btNovy, m.btZkopirovat, m.btSmazat, m.btVlastnosti, m.btPouzit})
        if (b->isEnabled())
            on << b->objectName().mid(2);
    return on;
}

TEST_F(UsersManager, ShowsItsOwnCaptionsTheAdministratorFirstAndCzechOrderIgnoringCase)
{
    LogOnSpravce();
    for (const char* name : {"čert", "Zora", "adam", "Hugo", "chalupa", "Bob", "cyril"})
        AddUser(QString::fromUtf8(name), data::dmG->NewUID(QString::fromUtf8(name)), "");
    TfmUzivatele* m = OpenManager();
    EXPECT_EQ(fmUzivatele, m);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Uživatelé"));
    QStringList captions;
    for (QPushButton* b : {m->btNovy, m->btZkopirovat, m->btSmazat, m->btVlastnosti, m->btPouzit, m->btKonec})
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"&Nový ...", "K&opie ...", "Sm&azat", "&Vlastnosti ...", "&Přihlásit  ...",
                                     "&Zavřít"}));
    // The administrator comes first regardless of the alphabet. The others follow Czech rules:
    // "čert" after "cyril", and "chalupa" after "Hugo" because "ch" is a letter of its own behind
    // "h". Capitals do not matter, so "adam" stands before "Bob". A plain comparison of character
    // codes would put the capitals first.
    EXPECT_EQ(Lines(m->lbSeznam),
              (QStringList{"Správce", "adam", "Bob", "cyril", "čert", "Hugo", "chalupa", "Zora"}));
    EXPECT_EQ(m->GetSelectedName(), QStringLiteral("Správce")); // the logged-on user
    EXPECT_EQ(m->sbStatus->currentMessage(),
              QStringLiteral("Uživatel: Správce - ") + CurrentUser.DisplayName());
    EXPECT_EQ(ShowUsers(), m); // one instance
}

TEST_F(UsersManager, ButtonsFollowTheRightToManageUsersAndTheSelection)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "", "", Rights(true));
    AddUser("Eva", "EV", "", "", Rights(false));
    struct TCase {
        const char* user;
        const char* selected; // "" none
        QStringList enabled;
    };
    // With the right, the selection decides: nothing selected leaves just the new user, and the
    // administrator can be copied but not deleted. Without it, a selected user can still be viewed
    // and logged on, but nothing can be added or removed.
    const TCase cases[] = {
        {"Jan", "", {"Novy"}},
        {"Jan", "Eva", {"Novy", "Zkopirovat", "Smazat", "Vlastnosti", "Pouzit"}},
        {"Jan", "Správce", {"Novy", "Zkopirovat", "Vlastnosti", "Pouzit"}},
        {"Eva", "", {}},
        {"Eva", "Jan", {"Vlastnosti", "Pouzit"}},
        {"Eva", "Správce", {"Vlastnosti", "Pouzit"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.selected);
        ASSERT_TRUE(CurrentUser.Login(QString::fromUtf8(c.user), ""));
        TfmUzivatele* m = OpenManager();
        m->SelectUser(QString::fromUtf8(c.selected));
        m->UpdateButtons();
        EXPECT_EQ(Enabled(*m), c.enabled);
        // There is one manager at a time, so it is freed to let the next case open a new one under
        // its own user.
        m->Free();
    }
}

TEST_F(UsersManager, InsDelAndEnterActOnlyWhenTheirButtonIsEnabled)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "", "", Rights(true));
    AddUser("Eva", "EV", "", "", Rights(false));

    // Without the right: Ins and Del do nothing; Enter opens the properties.
    ASSERT_TRUE(CurrentUser.Login("Eva", ""));
    TfmUzivatele* m = OpenManager();
    m->SelectUser("Jan");
    // One window is scripted for three keys, and the check below wants exactly one shown. Ins must
    // therefore open nothing, and Enter must reach the properties.
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [](TfmUzivVlast& w) { w.btStorno->click(); });
    for (const int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(m->lbSeznam, Qt::Key(key));
    EXPECT_EQ(modal.Shown(), QStringList{"fmUzivVlast"});
    m->Free();

    // With it: Ins a new user, Del asks, and the administrator is never deleted.
    ASSERT_TRUE(CurrentUser.Login("Jan", ""));
    m = OpenManager();
    m->SelectUser("Eva");
    QString newName;
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
        newName = w.edUserName->text();
        w.btStorno->click();
    });
    QTest::keyClick(m->lbSeznam, Qt::Key_Insert);
    EXPECT_EQ(newName, QStringLiteral("Nový"));
    // Answering No keeps Eva, so the row must still exist after the key.
    boxes.Expect(ui::IDNO, "Opravdu chcete smazat uživatele Eva?\n", ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    QTest::keyClick(m->lbSeznam, Qt::Key_Delete);
    EXPECT_TRUE(RowExists("Eva"));
    m->SelectUser("Správce");
    m->UpdateButtons();
    // No answer is scripted for this key, so a question about deleting the administrator would
    // fail the test.
    QTest::keyClick(m->lbSeznam, Qt::Key_Delete); // no box
    EXPECT_TRUE(RowExists("Správce"));
}

TEST_F(UsersManager, DeletingTheLoggedOnUserAsksLogsOffDeletesAndAsksForALogonThatGrantsNothingUntilItSucceeds)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "heslo", "", Rights(true));
    // No has to come first: it leaves Jan in the table for the second round, where Yes removes him
    // for good.
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
        TfmUzivatele* m = OpenManager();
        ASSERT_EQ(m->GetSelectedName(), QStringLiteral("Jan"));
        boxes.Expect(answer, "Opravdu chcete smazat uživatele Jan?\nUživatel je nyní přihlášen!");
        // The logon the delete ends in: the deleted user is not offered, and
        // Storno leaves nobody logged on.
        QStringList offered;
        if (answer == ui::IDYES)
            ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
                for (int i = 0; i < w.cbUserName->count(); ++i)
                    offered << w.cbUserName->itemText(i);
                // The edit text is collected as well as the items, because a name could stand in
                // the field without being in the list.
                offered << w.cbUserName->currentText();
                w.btStorno->click();
            });
        m->btSmazat->click();
        EXPECT_FALSE(offered.contains("Jan")) << offered.join(',').toStdString();
        EXPECT_EQ(boxes.Shown().back().caption, QStringLiteral("Orbela - Uživatelé"));
        // No changes nothing, so Jan stays logged on, stored and listed. Yes reverses all three,
        // and the cancelled logon does not bring the deleted user back.
        EXPECT_EQ(CurrentUser.LoggedIn(), answer == ui::IDNO);
        EXPECT_EQ(RowExists("Jan"), answer == ui::IDNO);
        EXPECT_EQ(Lines(m->lbSeznam).contains("Jan"), answer == ui::IDNO);
    }
    // Both the login and the display name are empty when nobody is logged on, which leaves just
    // the fixed parts of the text.
    EXPECT_EQ(fmUzivatele->sbStatus->currentMessage(), QStringLiteral("Uživatel:  - "));
    EXPECT_EQ(fmUzivatele->GetSelectedName(), QString());
    EXPECT_TRUE(hooks.contains("UpdateStatusBar"));
    // Nobody logged on has no right at all.
    for (int right = 0; right < TUser::kRightCount; ++right)
        EXPECT_FALSE(UserHasRight(right)) << right;
    boxes.Expect(ui::IDOK, "Nemáte oprávnění „Správa firem“.");
    EXPECT_FALSE(CheckCommandRight(TCommand::Restore));
    // A logon that succeeds grants the user's rights again.
    ExpectWindow<TfmLogon>("fmLogon", [](TfmLogon& w) {
        // The administrator has no password here, so the name alone is enough for OK.
        w.cbUserName->setEditText("Správce");
        w.btOK->click();
    });
    ASSERT_TRUE(ShowLogon());
    EXPECT_TRUE(UserHasRight(rights::SpravaFirem));
}

TEST_F(UsersManager, CopyOfJanIsANewUserWithAFreshMarkWhoLogsOnWithJansPassword)
{
    LogOnSpravce();
    // The rights are 39 digits that differ from the template, so the copy must open with the basic
    // settings unticked. The variable below starts as true, so false can come from the window
    // alone.
    AddUser("Jan", "Ja", "jan-heslo", "Alfa", "0011" + QString(35, '1'));
    TfmUzivatele* m = OpenManager();
    m->SelectUser("Jan");
    QString name, mark;
    bool zakladni = true;
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
        name = w.edUserName->text();
        mark = w.edUID->text();
        zakladni = w.ckZakladniNastaveni->isChecked();
        w.btOK->click();
    });
    m->btZkopirovat->click();
    EXPECT_EQ(name, QStringLiteral("Kopie Jan"));
    EXPECT_FALSE(mark.isEmpty());
    EXPECT_NE(mark, QStringLiteral("Ja"));
    EXPECT_FALSE(zakladni);
    EXPECT_EQ(m->GetSelectedName(), QStringLiteral("Kopie Jan"));

    TUser copy;
    ASSERT_TRUE(copy.Load("Kopie Jan"));
    EXPECT_EQ(copy.UID(), mark);
    EXPECT_EQ(copy.RightsText(), "0011" + QString(35, '1'));
    EXPECT_EQ(copy.Firmy(), QStringList{"Alfa"});
    // Nobody typed a password for the copy, so it must have been carried over in a form that is
    // still valid under the new name.
    EXPECT_TRUE(CurrentUser.Login("Kopie Jan", "jan-heslo"));
    EXPECT_TRUE(RowExists("Jan"));
}

TEST_F(UsersManager, CancelledLogonBringsThePreviousUserBackSilently)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "heslo", "", Rights(true));
    AddUser("Eva", "EV", "evino", "", Rights(false));
    // The first round starts with Jan logged on and the second with nobody. Cancelling must bring
    // back exactly the state before, including the empty one.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before);
        if (before) {
            ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
        }
        TfmUzivatele* m = OpenManager();
        m->SelectUser("Eva");
        QString offered;
        ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
            offered = w.cbUserName->currentText();
            w.btStorno->click();
        });
        m->btPouzit->click(); // no box: the scripted service fails on any
        EXPECT_EQ(offered, QStringLiteral("Eva"));
        EXPECT_EQ(CurrentUser.LoggedIn(), before);
        EXPECT_EQ(CurrentUser.UserName(), before ? QStringLiteral("Jan") : QString());
        m->Free();
        // Needed for the second round, which would otherwise begin with Jan still logged on.
        CurrentUser.Logout();
    }
}

TEST_F(UsersManager, AFailedLogonLeavesThePreviousUserWithTheirWindowsAndMenus)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "heslo", "", Rights(true));
    AddUser("Eva", "EV", "evino", "", Rights(false));
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    TfmUzivatele* m = OpenManager();
    m->SelectUser("Eva");
    const QString status = m->sbStatus->currentMessage();
    // Drops what the logon and the opening of the manager recorded, so that the checks below see
    // just the effects of the failed attempt.
    hooks.clear();
    for (int i = 0; i < 3; ++i)
        boxes.Expect(ui::IDOK, "Zadáno chybné heslo uživatele Eva.");
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        // Storno is not clicked afterwards: the third wrong password has to close the window by
        // itself, or the click on btPouzit would not return.
        for (int i = 0; i < 3; ++i) {
            w.edHeslo->setText("spatne");
            w.btOK->click();
        }
    });
    m->btPouzit->click();
    // The new user must be verified before the old one is logged off. Logging off first and
    // restoring Jan later would give the same name here but would show up in the hooks.
    EXPECT_EQ(CurrentUser.LoggedUserName(), QStringLiteral("Jan"));
    // Nothing was logged off: the windows keep their rights and the menus
    // theirs, and the manager its buttons.
    EXPECT_FALSE(hooks.contains("AfterCreate")) << hooks.join(", ").toStdString();
    EXPECT_FALSE(hooks.contains("UpdateMenus")) << hooks.join(", ").toStdString();
    ASSERT_EQ(shell::fmUzivatele, m);
    EXPECT_TRUE(m->btNovy->isEnabled());
    EXPECT_TRUE(m->btZkopirovat->isEnabled());
    EXPECT_TRUE(m->btSmazat->isEnabled());
    EXPECT_EQ(m->sbStatus->currentMessage(), status);
}

TEST_F(UsersManager, LogonThroughTheManagerSwitchesTheUserAndTheTick)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "heslo", "", Rights(true));
    AddUser("Eva", "EV", "evino", "", Rights(false));
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    TfmUzivatele* m = OpenManager();
    m->SelectUser("Eva");
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        w.edHeslo->setText("evino");
        w.btOK->click();
    });
    m->btPouzit->click();
    EXPECT_EQ(CurrentUser.UserName(), QStringLiteral("Eva"));
    EXPECT_EQ(m->GetSelectedName(), QStringLiteral("Eva"));
    // The manager stays open across the switch, so its buttons must be refreshed for the new
    // user's rights.
    EXPECT_FALSE(m->btNovy->isEnabled()); // Eva may not manage users
    EXPECT_EQ(m->sbStatus->currentMessage(), QStringLiteral("Uživatel: Eva - Eva Testovací"));
}

TEST_F(UsersManager, ListDrawsTheTickBeforeTheLoggedOnUserOnly)
{
    LogOnSpravce();
    AddUser("Jan", "JN", "");
    TfmUzivatele* m = OpenManager();
    m->Frame()->resize(400, 300);
    // A selected row is painted in another colour, which could be taken for ink.
    m->lbSeznam->clearSelection();
    QApplication::processEvents();
    const QImage image = m->lbSeznam->viewport()->grab().toImage();
    // Counts the pixels in the leftmost 14 columns of a row that differ from the background. The
    // background is sampled at half height in the column just right of that strip, so it has to be
    // free of text and tick. The row's last pixel line is not scanned.
    const auto inkLeft = [&](int row) {
        const QRect r = m->lbSeznam->visualItemRect(m->lbSeznam->item(row));
        const QColor base = image.pixelColor(r.left() + 14, r.top() + r.height() / 2);
        int ink = 0;
        for (int x = r.left(); x < r.left() + 14; ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                ink += image.pixelColor(x, y) != base;
        return ink;
    };
    // The tick must leave more than five differing pixels, while a row without one must leave
    // none.
    EXPECT_GT(inkLeft(0), 5);  // "Správce", logged on
    EXPECT_EQ(inkLeft(1), 0);  // "Jan"
}

} // namespace
