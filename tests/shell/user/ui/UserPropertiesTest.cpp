/*
 * Exercises the user properties window and the password window opened from it, with real rows in
 * the users table behind them. Tests either build TfmUzivVlast directly and look at its controls,
 * or register a handler with ExpectWindow and let EditUserProperties run the window to its end.
 * The handler and the expected message boxes must be set up before the call that brings them up.
 * Results are then checked by loading the row again or by logging on, because the object passed in
 * does not prove what was written.
 */
#include "UsersWindowsFixture.h"

#include "shell/ui/TfmHesloZmena.h"
#include "shell/ui/TfmUzivVlast.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace orbela;
using namespace orbela::shell;

namespace orbela::agendas {

// An open agenda window as far as rights go: what it saw at its last AfterCreate.
class TfmRightsProbe : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    // QWidget is the first base, so the widget part already exists when this is handed to
    // TfmAbsMdi.
    TfmRightsProbe() : QWidget(nullptr), TfmAbsMdi(this) { setObjectName("fmRightsProbe"); }
    // Keeps a snapshot instead of asking at each read, so the value stays old until AfterCreate is
    // called again. That is what lets a test see whether open windows were told about changed
    // rights.
    void AfterCreate() override { mayInsertCodes = CurrentUser.HasRight(3); }
    bool mayInsertCodes = false;
};

} // namespace orbela::agendas

namespace {

using UserProperties = test::UsersWindows;
using PasswordChange = test::UsersWindows;

// The row in the list is the number of the right, so right 5 is read from row 5. The number must
// belong to an existing row.
Qt::CheckState Tick(const TfmUzivVlast& w, int right)
{
    return w.cklbOpravneni->item(right)->checkState();
}

// Works on the list item itself, and the window reacts to the change as it does to a click: the
// basic settings tick follows it.
void SetTick(TfmUzivVlast& w, int right, bool on)
{
    w.cklbOpravneni->item(right)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

TEST_F(UserProperties, EnabledStatesFollowTheRightToManageUsersAndTheEditedUser)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Petr", "PE", "", "Alfa", Rights(true));
    AddUser("Jan", "JN", "", "Alfa", Rights(false));
    AddUser("Eva", "EV", "", "Alfa", Rights(false));
    // The order matters: the enabled names are collected in this order and compared as lists, so
    // the expected lists below must keep it too.
    const QStringList all{"edUserName", "edUID", "edDisplayName", "btHeslo", "cklbOpravneni", "meFirmy",
                          "cbFirmy", "ckVsechnyFirmy", "ckZakladniNastaveni"};
    struct TCase {
        const char* loggedOn;
        const char* edited;
        QStringList enabled;
    };
    // Petr has the right to manage users and Jan has not. Petr may change everything on Eva and on
    // himself, but on the administrator just the display name and the password. Jan gets nothing
    // enabled, not even on his own record.
    const TCase cases[] = {
        {"Petr", "Správce", {"edDisplayName", "btHeslo"}},
        {"Petr", "Eva", all},
        {"Petr", "Petr", all},
        {"Jan", "Správce", {}},
        {"Jan", "Eva", {}},
        {"Jan", "Jan", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.loggedOn) + " edits " + c.edited);
        ASSERT_TRUE(CurrentUser.Login(QString::fromUtf8(c.loggedOn), ""));
        TUser edited;
        ASSERT_TRUE(edited.Load(QString::fromUtf8(c.edited)));
        TFormPtr<TfmUzivVlast> w(CreateForm<TfmUzivVlast>());
        w->Init(edited, false);
        QStringList enabled;
        // Looks the controls up by object name, so a control renamed in the window must be renamed
        // in the list above as well.
        for (const QString& name : all)
            if (w->findChild<QWidget*>(name)->isEnabled())
                enabled << name;
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(w->laOpravneni->isEnabled(), w->cklbOpravneni->isEnabled());
        // The focus is checked where the display name can take it; in Jan's cases that field is
        // disabled.
        if (w->edDisplayName->isEnabled()) {
            EXPECT_EQ(w->focusWidget(), w->edDisplayName);
        }
    }
}

// The basic settings box means "the rights equal the template". It is both an output, recomputed
// when a tick changes, and an input that swaps the template and the remembered custom ticks. In
// the template right 1 is off and right 5 is on, so these two rows are enough to tell the two sets
// apart.
TEST_F(UserProperties, BasicSettingsTickFollowsTheRightsAndBringsCustomTicksBack)
{
    LogOnSpravce();
    TUser user;
    user.InitNewUser();
    TFormPtr<TfmUzivVlast> w(CreateForm<TfmUzivVlast>());
    w->Init(user, true);
    EXPECT_TRUE(w->ckZakladniNastaveni->isChecked());
    EXPECT_EQ(Tick(*w, 1), Qt::Unchecked);
    EXPECT_EQ(Tick(*w, 5), Qt::Checked);

    // Both rows now differ from the template: 5 goes from on to off and 1 from off to on. The box
    // must untick itself without putting the template's values back.
    SetTick(*w, 5, false);
    SetTick(*w, 1, true);
    EXPECT_FALSE(w->ckZakladniNastaveni->isChecked());
    w->ckZakladniNastaveni->click(); // ticked: the template's rights
    EXPECT_EQ(Tick(*w, 5), Qt::Checked);
    EXPECT_EQ(Tick(*w, 1), Qt::Unchecked);
    w->ckZakladniNastaveni->click(); // unticked: the custom ticks again
    EXPECT_EQ(Tick(*w, 5), Qt::Unchecked);
    EXPECT_EQ(Tick(*w, 1), Qt::Checked);
    SetTick(*w, 5, true);
    SetTick(*w, 1, false);
    EXPECT_TRUE(w->ckZakladniNastaveni->isChecked()); // back at the template by hand

    // All firms off: not the template any more, the firm list opens.
    w->ckVsechnyFirmy->click();
    EXPECT_FALSE(w->ckZakladniNastaveni->isChecked());
    EXPECT_TRUE(w->meFirmy->isEnabled());
    EXPECT_TRUE(w->cbFirmy->isEnabled());
    // Ticking the box restores the firm setting together with the rights, so all firms are allowed
    // again and the firm list closes.
    w->ckZakladniNastaveni->click();
    EXPECT_TRUE(w->ckVsechnyFirmy->isChecked());
    EXPECT_FALSE(w->meFirmy->isEnabled());
}

TEST_F(UserProperties, FirmsAreAddedFromTheFirmListUntilTheFieldIsFull)
{
    LogOnSpravce();
    // Forty letters and two for the line break make the 42 of the sum below, and "Alfa" makes 4 +
    // 2 = 6.
    const QString longName = QString(40, 'F');
    for (const QString& name : {QStringLiteral("Alfa"), longName})
        ASSERT_TRUE(data::dmG->RegisterUcFirma(QString(), name, name, false, QString()));
    AddUser("Jan", "JN", "", "Alfa");
    TUser jan;
    ASSERT_TRUE(jan.Load("Jan"));
    TFormPtr<TfmUzivVlast> w(CreateForm<TfmUzivVlast>());
    w->Init(jan, false);
    EXPECT_EQ(w->meFirmy->toPlainText(), QStringLiteral("Alfa"));
    EXPECT_EQ(w->cbFirmy->count(), 2);
    w->cbFirmy->setCurrentText(longName);
    // Each line counts with its line break: five long names fit (6 + 5 × 42 =
    // 216), a sixth would reach 258.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w->cbFirmy, Qt::Key_Return);
    // "Alfa" and five long names are six lines with five breaks between them. The count is the
    // same after the refused sixth name, so nothing of it was added.
    EXPECT_EQ(w->meFirmy->toPlainText().count('\n'), 5);
    boxes.Expect(ui::IDOK, "Seznam povolených firem je příliš dlouhý.\nFirmu " + longName + " již nelze přidat");
    QTest::keyClick(w->cbFirmy, Qt::Key_Return);
    EXPECT_EQ(w->meFirmy->toPlainText().count('\n'), 5);

    // Typing cannot pass the field either.
    w->meFirmy->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->meFirmy, QString(100, 'x'));
    // toPlainText has one character for a line break, so adding the breaks once more counts each
    // as two. The text stands at 4 + 5 × 40 + 5 × 2 = 214 before typing, and 100 more letters
    // would bring it to 314, so the field has to stop taking them at 255.
    EXPECT_LE(w->meFirmy->toPlainText().size() + w->meFirmy->toPlainText().count('\n'), 255);
}

// Edits Eva with one bad value at a time and expects one box, the window still open, the focus on
// the field at fault and the row untouched.
TEST_F(UserProperties, AnEmptyOrDuplicateNameOrMarkAndAnUnusableMarkAreRefusedWithNothingWritten)
{
    LogOnSpravce();
    AddUser("Jan", "JN", "");
    AddUser("Eva", "EV", "");
    struct TCase {
        const char* name;
        const char* mark;
        const char* box;
        const char* focus;
    };
    // Each case keeps the other field acceptable, so the box can come from one cause. In the
    // first, EV is Eva's own mark and just the name clashes with Jan; in the second, the name is
    // her own and the mark clashes. "Evička" is a free name with a bad mark, which would leave a
    // new row behind if the name were written before the mark was checked. Three spaces count as
    // an empty name.
    const TCase cases[] = {
        {"Jan", "EV", "Přihlašovací jméno Jan již používá uživatel Jan - Jan Testovací/JN.\nZměňte přihlašovací jméno.",
         "edUserName"},
        {"Eva", "JN", "Značku JN již používá uživatel Jan - Jan Testovací/JN.\nZměňte značku uživatele.", "edUID"},
        {"Eva", "a/", "Značka a/ obsahuje nepovolený znak", "edUID"},
        {"Evička", "a\\", "Značka a\\ obsahuje nepovolený znak", "edUID"},
        {"", "NN", "Přihlašovací jméno nesmí být prázdné.\nZadejte přihlašovací jméno.", "edUserName"},
        {"   ", "NN", "Přihlašovací jméno nesmí být prázdné.\nZadejte přihlašovací jméno.", "edUserName"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.box);
        TUser eva;
        ASSERT_TRUE(eva.Load("Eva"));
        // Taken from the stored row before the attempt and compared with a freshly loaded one
        // afterwards.
        const QString before = eva.StoredPassword();
        boxes.Expect(ui::IDOK, QString::fromUtf8(c.box), ui::MB_OK | ui::MB_ICONHAND);
        QString focus;
        bool open = false;
        ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
            w.edUserName->setText(QString::fromUtf8(c.name));
            w.edUID->setText(QString::fromUtf8(c.mark));
            w.edDisplayName->setText("Jiná");
            w.btOK->click();
            // Visibility and focus have to be read before Storno, which closes the window. Storno
            // itself is needed because the refused OK leaves the window open and
            // EditUserProperties would not return.
            open = w.isVisible();
            focus = w.focusWidget() ? w.focusWidget()->objectName() : QString();
            w.btStorno->click();
        });
        EXPECT_FALSE(EditUserProperties(eva, false));
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, QString::fromUtf8(c.focus));
        TUser back;
        ASSERT_TRUE(back.Load("Eva"));
        EXPECT_EQ(back.StoredPassword(), before);
        EXPECT_FALSE(RowExists("Evička"));
        EXPECT_FALSE(RowExists(""));
    }
}

// Names are told apart by case here, so Eva may become "JAN" while "Jan" exists. Both rows must
// remain, and the mark EV shows that the row "JAN" is the former Eva and not Jan.
TEST_F(UserProperties, RenamingToANameDifferingOnlyInCaseIsAllowed)
{
    LogOnSpravce();
    AddUser("Jan", "JN", "");
    AddUser("Eva", "EV", "tajne");
    TUser eva;
    ASSERT_TRUE(eva.Load("Eva"));
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [](TfmUzivVlast& w) {
        w.edUserName->setText("JAN");
        w.btOK->click();
    });
    EXPECT_TRUE(EditUserProperties(eva, false));
    EXPECT_FALSE(RowExists("Eva"));
    EXPECT_TRUE(RowExists("Jan"));
    TUser renamed;
    ASSERT_TRUE(renamed.Load("JAN"));
    EXPECT_EQ(renamed.UID(), QStringLiteral("EV"));
    EXPECT_TRUE(CurrentUser.Login("JAN", "tajne")); // the password and the seal came along
}

TEST_F(UserProperties, OkOnTheLoggedOnUserAppliesTheNewRightsToOpenWindowsAtOnce)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Petr", "PE", "petrovo", "", Rights(true));
    ASSERT_TRUE(CurrentUser.Login("Petr", "petrovo"));
    // The main window's hook: every MDI child applies the rights again.
    WindowHooks().AfterCreateAll = [] {
        for (TfmAbs* f : Forms())
            if (dynamic_cast<TfmAbsMdi*>(f))
                f->AfterCreate();
    };
    TFormPtr<agendas::TfmRightsProbe> probe(CreateForm<agendas::TfmRightsProbe>());
    // The field starts as false, so true here means that AfterCreate has already run once with
    // Petr's first rights. Without this check the false expected later would prove nothing.
    ASSERT_TRUE(probe->mayInsertCodes);

    TfmUzivatele* m = OpenManager();
    ASSERT_EQ(m->GetSelectedName(), QStringLiteral("Petr"));
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [](TfmUzivVlast& w) {
        // Right 3 is the one the probe reads. With both rights gone the manager's button for a new
        // user must be disabled as well, although the manager was opened before the change.
        SetTick(w, 3, false);
        SetTick(w, 1, false);
        w.btOK->click();
    });
    m->btVlastnosti->click();
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_FALSE(CurrentUser.HasRight(3));
    EXPECT_FALSE(probe->mayInsertCodes);
    EXPECT_FALSE(m->btNovy->isEnabled());
    // The password stays, and the row's new text is the one to log on again with.
    EXPECT_TRUE(CurrentUser.Login("Petr", "petrovo"));
}

TEST_F(UserProperties, FailedSaveKeepsTheOldRowAndTheWindowOpen)
{
    LogOnSpravce();
    AddUser("Eva", "EV", "tajne");
    // Makes an INSERT into the users table fail while other statements still work. A save that
    // removes the old row before inserting the new one must therefore bring the old row back.
    ToolSql("CREATE TRIGGER %TPlny BEFORE INSERT ON GUziv BEGIN SELECT RAISE(ABORT, 'disk je plný'); END");
    TUser eva;
    ASSERT_TRUE(eva.Load("Eva"));
    boxes.Expect(ui::IDOK, "disk je plný");
    bool open = false;
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
        w.edUserName->setText("Evička");
        w.edUID->setText("EK");
        w.btOK->click();
        // The failed save has to leave the window open with the typed values, so the test closes
        // it with Storno.
        open = w.isVisible();
        w.btStorno->click();
    });
    EXPECT_FALSE(EditUserProperties(eva, false));
    EXPECT_TRUE(open);
    // The database's own message comes first and the line naming the user last, so the last line
    // is compared by itself. It names the new login, "Evička", because that is the row that could
    // not be written.
    EXPECT_EQ(boxes.Shown().back().text.section('\n', -1), QStringLiteral("Chyba při zápisu uživatele Evička."));
    EXPECT_EQ(eva.UserName(), QStringLiteral("Eva")); // the object as it was
    EXPECT_TRUE(RowExists("Eva"));
    EXPECT_FALSE(RowExists("Evička"));
}

// InitNewUser gives the object the name "Nový". A save that took this for the name of the row
// being renamed would delete the real user "Nový", so a new user must be written without replacing
// anything.
TEST_F(UserProperties, ANewUserNamedLikeTheTemplateLeavesAnExistingUserOfThatName)
{
    LogOnSpravce();
    AddUser("Nový", "NV", "");
    TUser user;
    user.InitNewUser();
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [](TfmUzivVlast& w) {
        w.edUserName->setText("Petr");
        w.btOK->click();
    });
    EXPECT_TRUE(EditUserProperties(user, true));
    EXPECT_TRUE(RowExists("Petr"));
    EXPECT_TRUE(RowExists("Nový"));
}

TEST_F(UserProperties, WithoutTheRightToManageUsersOkWritesNothing)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "", "", Rights(false));
    ASSERT_TRUE(CurrentUser.Login("Jan", ""));
    // A row changed with another tool stays unsealed.
    ToolSql("UPDATE %TGUziv SET Opravneni = '" + QString(39, '1') + "' WHERE UserName = 'Jan'");
    TUser jan;
    ASSERT_TRUE(jan.Load("Jan"));
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [](TfmUzivVlast& w) { w.btOK->click(); });
    EXPECT_FALSE(EditUserProperties(jan, false));
    // The logon is refused because of the unrecorded change, which shows that OK closed the window
    // without writing the row. Had it been saved, this logon would have succeeded.
    boxes.Expect(ui::IDOK, "neevidované změně");
    EXPECT_FALSE(CurrentUser.Login("Jan", ""));
}

// --- the password change ---------------------------------------------------------------------------

TEST_F(PasswordChange, WhoKnowsTheCurrentPasswordIsNotAskedForItAndTheBoxNamesTheLoginBeingMade)
{
    AddUser("Petr", "PE", "petrovo", "", Rights(true));
    AddUser("Eva", "EV", "evino", "", Rights(true));
    struct TCase {
        const char* loggedOn;
        const char* edited; // "" a new user
        bool asked;
    };
    LogOnSpravce();
    // The current password is asked for in the last case alone: Petr may manage users, but he is
    // neither the administrator nor Eva. On his own record he has already proved it by logging on,
    // and a new user has none yet.
    const TCase cases[] = {{"Správce", "Eva", false}, {"Petr", "Petr", false}, {"Petr", "", false},
                           {"Petr", "Eva", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.loggedOn) + " changes " + c.edited);
        const QString loggedOn = QString::fromUtf8(c.loggedOn);
        // The administrator has no password in this test, so he logs on with an empty one.
        ASSERT_TRUE(CurrentUser.Login(loggedOn, loggedOn == "Petr" ? "petrovo" : ""));
        TUser edited;
        const bool isNew = *c.edited == 0;
        if (isNew)
            edited.InitNewUser();
        else
            ASSERT_TRUE(edited.Load(QString::fromUtf8(c.edited)));
        TFormPtr<TfmUzivVlast> w(CreateForm<TfmUzivVlast>());
        w->Init(edited, isNew);
        // A new user's login typed before the password: the box names it, not "Nový".
        if (isNew)
            w->edUserName->setText("Karel");
        bool enabled = false;
        QString shown, focus, named;
        // Everything is read before Storno and checked after the click on btHeslo returns, when
        // the password window is gone.
        ExpectWindow<TfmHesloZmena>("fmHesloZmena", [&](TfmHesloZmena& h) {
            named = h.laUserName->text();
            enabled = h.edStavajici->isEnabled();
            shown = h.edStavajici->text();
            focus = h.focusWidget() ? h.focusWidget()->objectName() : QString();
            h.btStorno->click();
        });
        w->btHeslo->click();
        EXPECT_EQ(enabled, c.asked);
        EXPECT_EQ(named, isNew ? QStringLiteral("Karel") : QString::fromUtf8(c.edited));
        // Holds in the disabled cases too: the window does not fill in a current password that it
        // skips.
        EXPECT_EQ(shown, QString());
        // With the current password disabled the typing starts at the new one, so the focus moves
        // with the case.
        EXPECT_EQ(focus, c.asked ? "edStavajici" : "edNove");
    }
}

TEST_F(PasswordChange, WrongCurrentPasswordOrMismatchKeepTheWindowOpen)
{
    const QString caseHint = "V hesle musíte brát ohled na velká a malá písmena. Ujistěte se, že CapsLock není "
                             "náhodou zapnutý.";
    AddUser("Petr", "PE", "petrovo", "", Rights(true));
    AddUser("Eva", "EV", "evino", "", Rights(true));
    ASSERT_TRUE(CurrentUser.Login("Petr", "petrovo"));
    TUser eva;
    ASSERT_TRUE(eva.Load("Eva"));
    // The boxes are expected in this order, one for each of the first two clicks on OK below. The
    // third click must bring up none.
    boxes.Expect(ui::IDOK, "Stávající heslo není platné.\n" + caseHint)
        .Expect(ui::IDOK, "Nové heslo neodpovídá ověření hesla.\n" + caseHint);
    QList<bool> open;
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
        // Registered inside the outer handler, before btHeslo is clicked, because that click opens
        // the password window.
        ExpectWindow<TfmHesloZmena>("fmHesloZmena", [&](TfmHesloZmena& h) {
            h.edStavajici->setText("Evino"); // case counts
            h.edNove->setText("nove");
            h.edOvereni->setText("nove");
            h.btOK->click();
            open << h.isVisible();
            // Second round: the current password is right now, but "nove" and "novee" differ. The
            // third round corrects the confirmation, and the window closes.
            h.edStavajici->setText("evino");
            h.edOvereni->setText("novee");
            h.btOK->click();
            open << h.isVisible();
            h.edOvereni->setText("nove");
            h.btOK->click();
            open << h.isVisible();
        });
        w.btHeslo->click();
        // OK in the password window does not finish the change; OK here saves it with the rest of
        // the user.
        w.btOK->click();
    });
    EXPECT_TRUE(EditUserProperties(eva, false));
    EXPECT_EQ(open, (QList<bool>{true, true, false}));
    EXPECT_TRUE(CurrentUser.Login("Eva", "nove"));
}

TEST_F(PasswordChange, AnEmptyNewPasswordIsAcceptedAndLogsOn)
{
    AddUser("Eva", "EV", "evino", "", Rights(true));
    ASSERT_TRUE(CurrentUser.Login("Eva", "evino"));
    TUser eva;
    ASSERT_TRUE(eva.Load("Eva"));
    ExpectWindow<TfmUzivVlast>("fmUzivVlast", [&](TfmUzivVlast& w) {
        // Eva changes her own password, so the current one is not asked for, and OK with both new
        // fields left empty is a valid choice.
        ExpectWindow<TfmHesloZmena>("fmHesloZmena", [](TfmHesloZmena& h) { h.btOK->click(); });
        w.btHeslo->click();
        EXPECT_EQ(w.PendingHash(), QString());
        w.btOK->click();
    });
    EXPECT_TRUE(EditUserProperties(eva, false));
    // Saved and logged on again with the new (empty) password at once.
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(CurrentUser.UserName(), QStringLiteral("Eva"));
    // Logging off first makes the next logon stand by itself instead of resting on the session the
    // save left behind.
    CurrentUser.Logout();
    EXPECT_TRUE(CurrentUser.Login("Eva", ""));
}

} // namespace

#include "UserPropertiesTest.moc"
