// The user: the administrator of a fresh installation, the refused logons, the
// stored password, saving, firms, and what a logon tells the record locks.
#include "UserFixture.h"

#include "platform/db/locks/FileLockProvider.h"
#include "shell/forms/RootForm.h"
#include "lib/table/FTable.h"
#include "platform/db/DBError.h"

#include <QDirIterator>
#include <QFile>
#include <functional>

using namespace orbela;
using namespace orbela::shell;
using orbela::test::UserFixture;

namespace {

const QString kIntegrity = QStringLiteral("došlo k neevidované změně.\nProtože se může jednat o nepovolenou "
                                          "změnu oprávnění,\npřihlášení nelze provést.");

using User = UserFixture;

TEST_F(User, FreshInstallationCreatesTheAdministratorAndLogsItOnSilently)
{
    const QDateTime t = At("10:15:30.123");
    lib::TClockOverride clock(t);

    EXPECT_FALSE(CurrentUser.PasswordRequired());
    TUser spravce;
    ASSERT_TRUE(spravce.Load("Správce"));
    EXPECT_EQ(spravce.UID(), QStringLiteral("00"));
    EXPECT_EQ(spravce.DisplayName(), QStringLiteral("Jan Novák")); // the owner of the account
    EXPECT_EQ(spravce.RightsText(), QString(39, '1'));
    EXPECT_TRUE(spravce.VsechnyFirmy());
    EXPECT_FALSE(spravce.HasPassword());
    EXPECT_FALSE(CurrentUser.LoggedIn()); // the question logs nobody on

    EXPECT_FALSE(UserLoggedIn()); // windows write no settings yet
    CurrentUser.AutoLogin();      // no box
    ASSERT_TRUE(CurrentUser.LoggedIn());
    EXPECT_TRUE(UserLoggedIn());
    EXPECT_EQ(CurrentUser.LoggedUserName(), QStringLiteral("Správce"));
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateStatusBar", "AfterCreate"}));

    EXPECT_EQ(LogonKey("UID"), QStringLiteral("00"));
    EXPECT_EQ(LogonKey("Prihlaseni"), lib::FloatToFixedStr(lib::QDateTimeToDateTime(t)));
    EXPECT_EQ(LogonKey("SysUserName"), QStringLiteral("novak"));
    EXPECT_EQ(LogRows(), QStringList{"01|" + Stamp(t) + "|00||novak|POCITAC-A"});
    EXPECT_TRUE(data::UserIniFile().endsWith("/OrbelaUsr00.ini")) << data::UserIniFile().toStdString();

    // A record saved now carries the user's mark.
    lib::TFTable& kal = data::dmG->Table("taKalendar");
    kal.ConfirmUsrPost = false;
    kal.Append();
    kal.FieldByName("Datum").SetValue(QDate(2024, 3, 6));
    kal.FieldByName("Akce").SetAsString("Porada");
    kal.Post();
    EXPECT_EQ(kal.FieldByName("Uzivatel").AsString(), QStringLiteral("00"));

    // The logoff gives the row its time and forgets the user.
    CurrentUser.Logout();
    EXPECT_FALSE(CurrentUser.LoggedIn());
    EXPECT_FALSE(UserLoggedIn());
    EXPECT_EQ(CurrentUser.UserName(), QString());
    EXPECT_FALSE(CurrentUser.HasRight(0));
    EXPECT_TRUE(data::UserIniFile().endsWith("/Orbela.ini"));
    EXPECT_EQ(LogRows(), QStringList{"01|" + Stamp(t) + "|00|" + Stamp(t) + "|novak|POCITAC-A"});
}

TEST_F(User, RefusedLogonsShowTheirMessageAndWriteNothing)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired()); // "Správce" exists
    AddUser("Jan", "JN", "Tajné heslo");
    AddUser("Eva", "EV", "jiné");
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        const char* toolSql; // run on the users table before the logon
        QString message;
    };
    const Case cases[] = {
        {"unknown name", "Novák", "x", nullptr,
         "Uživatel Novák nenalezen v tabulce uživatelů\nVe jméně se rozlišují malá a VELKÁ písmena"},
        {"name in another case", "správce", "", nullptr,
         "Uživatel správce nenalezen v tabulce uživatelů\nVe jméně se rozlišují malá a VELKÁ písmena"},
        {"wrong password", "Jan", "tajné heslo", nullptr,
         "Zadáno chybné heslo uživatele Jan.\nV hesle se rozlišují malá a VELKÁ písmena."},
        {"a right switched off", "Jan", "Tajné heslo",
         "UPDATE %TGUziv SET Opravneni = '0' || substr(Opravneni, 2) WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
        {"firms changed", "Jan", "Tajné heslo", "UPDATE %TGUziv SET Firmy = 'Alfa' WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
        {"display name changed", "Jan", "Tajné heslo",
         "UPDATE %TGUziv SET DisplayName = 'Jiný' WHERE UserName = 'Jan'", "V nastavení uživatele Jan " + kIntegrity},
        {"mark changed", "Jan", "Tajné heslo", "UPDATE %TGUziv SET UID = 'J2' WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
        {"another user's hash", "Jan", "jiné",
         "UPDATE %TGUziv SET Heslo = substr(Heslo, 1, 19) || (SELECT substr(Heslo, 20) FROM %TGUziv WHERE "
         "UserName = 'Eva') WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
        {"hash blanked", "Jan", "", "UPDATE %TGUziv SET Heslo = substr(Heslo, 1, 19) WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
        {"all blanked", "Jan", "", "UPDATE %TGUziv SET Heslo = '' WHERE UserName = 'Jan'",
         "V nastavení uživatele Jan " + kIntegrity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.clear();
        AddUser("Jan", "JN", "Tajné heslo"); // as it was
        if (c.toolSql)
            ToolSql(QString::fromUtf8(c.toolSql));
        boxes.Expect(ui::IDOK, c.message, ui::MB_OK | ui::MB_ICONHAND);
        EXPECT_FALSE(CurrentUser.Login(QString::fromUtf8(c.name), QString::fromUtf8(c.password)));
        EXPECT_FALSE(CurrentUser.LoggedIn());
        EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption(QString()));
        EXPECT_TRUE(hooks.isEmpty()) << "nobody before, nobody after: the windows are told nothing";
        EXPECT_TRUE(LogRows().isEmpty());
        EXPECT_EQ(LogonKey("UID"), QString());
    }
    // Nothing of the tried user comes into the object.
    EXPECT_EQ(CurrentUser.UserName(), QString());
    // And the right password of an unchanged row logs on.
    AddUser("Jan", "JN", "Tajné heslo");
    EXPECT_TRUE(CurrentUser.Login("Jan", "Tajné heslo"));
    const QStringList logged = LogRows();
    const QString rights = CurrentUser.RightsText();

    // A refused logon of another user leaves this one logged on, unchanged:
    // no logoff, no new logon, nothing for the windows and menus.
    hooks.clear();
    boxes.Expect(ui::IDOK, "Zadáno chybné heslo uživatele Eva.", ui::MB_OK | ui::MB_ICONHAND);
    EXPECT_FALSE(CurrentUser.Login("Eva", "spatne"));
    EXPECT_EQ(CurrentUser.LoggedUserName(), QStringLiteral("Jan"));
    EXPECT_EQ(CurrentUser.RightsText(), rights);
    EXPECT_TRUE(hooks.isEmpty()) << hooks.join(", ").toStdString();
    EXPECT_EQ(LogRows(), logged);
    EXPECT_EQ(LogonKey("UID"), QStringLiteral("JN"));
}

TEST_F(User, PasswordIsStoredOnlyAsAHashSealedByTheIntegrityCode)
{
    const QString password = QStringLiteral("Žluťoučký kůň7!"); // 15 characters
    ASSERT_EQ(password.size(), 15);
    TUser u;
    u.SetUserName("Jan");
    u.SetPassword(password);
    const QString first = u.StoredPassword();
    u.SetPassword(password);
    const QString second = u.StoredPassword();
    EXPECT_NE(first, second); // a new salt each time
    for (const QString& stored : {first, second}) {
        EXPECT_LE(stored.size(), 128);
        TUser v = u;
        v.SetPasswordHash(stored.mid(kIntegrityCodeLength));
        EXPECT_TRUE(v.VerifyPassword(password));
        EXPECT_FALSE(v.VerifyPassword(password.toLower()));
        EXPECT_FALSE(v.VerifyPassword(QString()));
        EXPECT_TRUE(v.HasPassword());
    }

    // A value the code covers keeps the password; the code follows the value.
    const QString hash = u.PasswordHash();
    u.SetRight(5, false);
    EXPECT_EQ(u.PasswordHash(), hash);
    EXPECT_EQ(u.StoredIntegrityCode(), u.IntegrityCode());
    EXPECT_TRUE(u.VerifyPassword(password));

    // Without a password only the empty text passes; a damaged text passes nothing.
    TUser empty;
    empty.SetPassword(QString());
    EXPECT_EQ(empty.StoredPassword().size(), kIntegrityCodeLength);
    EXPECT_FALSE(empty.HasPassword());
    EXPECT_TRUE(empty.VerifyPassword(QString()));
    EXPECT_FALSE(empty.VerifyPassword("x"));
    TUser damaged = u;
    damaged.SetPasswordHash("$argon2id$v=19$poškozeno");
    EXPECT_FALSE(damaged.HasPassword());
    EXPECT_FALSE(damaged.VerifyPassword(password));
    EXPECT_FALSE(damaged.VerifyPassword(QString()));
}

TEST_F(User, DisplayNameChangeKeepsThePasswordAndNoFileHoldsIt)
{
    const QString password = QStringLiteral("Heslo-Ř-7319");
    AddUser("Jan", "JN", password);
    TUser jan;
    ASSERT_TRUE(jan.Load("Jan"));
    jan.SetDisplayName("Jan Nový");
    jan.Save();

    EXPECT_TRUE(CurrentUser.Login("Jan", password));
    EXPECT_EQ(CurrentUser.DisplayName(), QStringLiteral("Jan Nový"));
    CurrentUser.Logout();

    // Neither the program's files nor the lock files nor the inis hold it, in
    // any of the encodings the program writes.
    const QByteArray utf8 = password.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    bool usersSeen = false; // the scan reached the file of the users table
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray data = f.readAll();
        EXPECT_FALSE(data.contains(utf8) || data.contains(utf16)) << f.fileName().toStdString();
        usersSeen = usersSeen || data.contains(QStringLiteral("Jan Nový").toUtf8());
    }
    EXPECT_TRUE(usersSeen);
}

TEST_F(User, IntegrityCodeIsAFixedFunctionOfTheRowsValues)
{
    TUser u;
    u.SetUserName("Jan");
    u.SetDisplayName("Jan Novák");
    u.SetUID("JN");
    u.SetRightsText("101" + QString(36, '0'));
    u.SetVsechnyFirmy(false);
    u.SetFirmy("Alfa\r\nBeta");
    u.SetPassword(QString());
    const QString pinned = QStringLiteral("GGN9AJJBBVZ0Z3W9MN9");
    EXPECT_EQ(u.IntegrityCode(), pinned);
    EXPECT_EQ(u.StoredPassword(), pinned);

    // The firms read back with LF or a trailing break give the same code.
    for (const char* text : {"Alfa\nBeta", "Alfa\r\nBeta\r\n", "Alfa\nBeta\n"}) {
        TUser v = u;
        v.SetFirmy(QString::fromLatin1(text));
        EXPECT_EQ(v.GetFirmy(), QStringLiteral("Alfa\r\nBeta"));
        EXPECT_EQ(v.IntegrityCode(), pinned) << text;
    }
    // The same values under another name, or with the name and display name
    // run together differently, give another code.
    TUser w = u;
    w.SetUserName("Jan ");
    EXPECT_NE(w.IntegrityCode(), pinned);
    TUser x = u;
    x.SetUserName("JanJ");
    x.SetDisplayName("an Novák");
    EXPECT_NE(x.IntegrityCode(), pinned);
}

TEST_F(User, ValuesStayWithinTheirFieldsSoEverySaveSucceeds)
{
    TUser u;
    u.SetUserName(QString(20, 'N'));
    u.SetDisplayName(QString(40, u'Ř'));
    u.SetUID("ABC");
    QStringList firms;
    for (int i = 0; i < 30; ++i)
        firms << QStringLiteral("Firma %1").arg(i, 2, 10, QLatin1Char('0')); // 8 characters each
    u.SetFirmy(firms.join("\n"));
    EXPECT_EQ(u.UserName().size(), 15);
    EXPECT_EQ(u.DisplayName().size(), 30);
    EXPECT_EQ(u.UID(), QStringLiteral("AB"));
    EXPECT_EQ(u.Firmy().size(), 25); // whole names only: 25 * 8 + 24 * 2 = 248
    EXPECT_EQ(u.Firmy().last(), QStringLiteral("Firma 24"));
    u.Save();
    TUser back;
    ASSERT_TRUE(back.Load(u.UserName()));
    EXPECT_EQ(back.StoredIntegrityCode(), back.IntegrityCode());

    // Rights read from a short or damaged text: only the "1" characters.
    u.SetRightsText("1x1");
    EXPECT_TRUE(u.HasRight(0));
    EXPECT_FALSE(u.HasRight(1));
    EXPECT_TRUE(u.HasRight(2));
    EXPECT_FALSE(u.HasRight(3));
    EXPECT_FALSE(u.HasRight(39));
    EXPECT_EQ(u.RightsText(), "101" + QString(36, '0'));
}

TEST_F(User, LongOwnerNameStillGivesAWorkingSilentLogon)
{
    sys::TSystemNamesOverride owner(QString(), QString(), QString(40, u'Ž'));
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    CurrentUser.AutoLogin();
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(CurrentUser.DisplayName(), QString(30, u'Ž'));
}

TEST_F(User, FailedSaveKeepsTheOldRow)
{
    AddUser("Jan", "JN", "heslo");
    AddUser("Eva", "EV", "heslo");
    TUser jan;
    ASSERT_TRUE(jan.Load("Jan"));
    jan.SetUID("EV"); // Eva's mark: the insert is refused
    EXPECT_ANY_THROW(jan.Save());
    EXPECT_FALSE(db::AnyTransactionOpen());
    TUser back;
    ASSERT_TRUE(back.Load("Jan"));
    EXPECT_EQ(back.UID(), QStringLiteral("JN"));
    EXPECT_TRUE(back.VerifyPassword("heslo"));
    ASSERT_TRUE(back.Load("Eva"));
    EXPECT_EQ(back.UID(), QStringLiteral("EV"));
}

TEST_F(User, AnEmptyOrBlankNameIsRefusedAndNothingIsWritten)
{
    AddUser("Jan", "JN", "heslo");
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        TUser renamed;
        ASSERT_TRUE(renamed.Load("Jan"));
        renamed.SetUserName(name);
        renamed.SetUID("NN");
        QString error;
        try {
            renamed.Save();
        } catch (const db::EDatabaseError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, EmptyUserNameText());
        EXPECT_FALSE(db::AnyTransactionOpen());
        TUser back;
        EXPECT_FALSE(back.Load(name));
        ASSERT_TRUE(back.Load("Jan"));
        EXPECT_EQ(back.UID(), QStringLiteral("JN"));
    }
}

TEST_F(User, MissingAdministratorIsCreatedWithoutTouchingTheLoggedOnUser)
{
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    AddUser("Jan", "JN", "heslo", "Alfa", "0011" + QString(35, '0'));
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    ToolSql("DELETE FROM %TGUziv WHERE UserName = 'Správce'");

    EXPECT_FALSE(CurrentUser.PasswordRequired()); // the status bar's question
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(CurrentUser.UserName(), QStringLiteral("Jan"));
    EXPECT_EQ(CurrentUser.RightsText(), "0011" + QString(35, '0'));
    EXPECT_FALSE(CurrentUser.VsechnyFirmy());
    TUser spravce;
    ASSERT_TRUE(spravce.Load("Správce"));
    EXPECT_EQ(spravce.UID(), QStringLiteral("00"));

    // With a password the administrator asks for the logon window.
    spravce.SetPassword("admin");
    spravce.Save();
    EXPECT_TRUE(CurrentUser.PasswordRequired());
}

TEST_F(User, UserOfOtherFirmsClosesTheOpenFirmAtLogon)
{
    AddUser("Jan", "JN", "heslo", "Alfa\r\nGama");
    QStringList closed;
    FirmaHooks().CloseAllDbForms = [&] {
        closed << "closed";
        return true;
    };

    // At start-up no firm is open: no box.
    EXPECT_TRUE(CurrentUser.Login("Jan", "heslo"));
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateStatusBar", "AfterCreate"}));

    SetFirma("alfa"); // one of the user's firms, in another case
    hooks.clear();
    EXPECT_TRUE(CurrentUser.Login("Jan", "heslo"));
    EXPECT_EQ(Firma(), QStringLiteral("alfa"));

    SetFirma("Beta");
    hooks.clear();
    boxes.Expect(ui::IDOK, "Uživatel Jan nemá oprávnění pro firmu Beta.", ui::MB_OK | ui::MB_ICONHAND);
    EXPECT_TRUE(CurrentUser.Login("Jan", "heslo"));
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(Firma(), QString());
    EXPECT_EQ(closed, QStringList{"closed"});
    // The user panel and menus before the logon: rebuilt by the logoff (the
    // previous user), then the windows apply the rights.
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateStatusBar", "AfterCreate"}));
}

TEST_F(User, ReloginAcceptsOnlyTheStoredTextRememberedAtLogon)
{
    AddUser("Jan", "JN", "heslo");
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    const QString remembered = CurrentUser.StoredPassword();
    EXPECT_TRUE(CurrentUser.Relogin("Jan", remembered));

    TUser jan;
    ASSERT_TRUE(jan.Load("Jan"));
    jan.SetPassword("nové");
    jan.Save();
    boxes.Expect(ui::IDOK, "Zadáno chybné heslo uživatele Jan.");
    EXPECT_FALSE(CurrentUser.Relogin("Jan", remembered));
    // Refused before anything changed: Jan's first logon stands.
    EXPECT_EQ(CurrentUser.StoredPassword(), remembered);
    EXPECT_EQ(CurrentUser.LoggedUserName(), QStringLiteral("Jan"));
}

TEST_F(User, RecordLocksNameTheLoggedOnUserAndAfterLogoffTheSystemUser)
{
    AddUser("Jan", "JN", "heslo");
    lib::TFTable& kal = data::dmG->Table("taKalendar");
    kal.ConfirmUsrPost = false;
    kal.Append();
    kal.FieldByName("Datum").SetValue(QDate(2024, 3, 6));
    kal.Post();
    const qint64 rid = kal.GetBookmark().toLongLong();
    ASSERT_GT(rid, 0);

    db::locks::TFileLockProvider other(QStringLiteral("Svoboda"));
    const auto holderSeenByOther = [&] {
        kal.Edit(); // locks the record
        QString error;
        EXPECT_FALSE(other.LockRecord(kal, rid, error));
        kal.Cancel();
        return other.LastHolder();
    };
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    EXPECT_EQ(holderSeenByOther(), QStringLiteral("Jan (stanice 01)"));
    CurrentUser.Logout();
    EXPECT_EQ(holderSeenByOther(), QStringLiteral("novak (stanice 01)"));
}

} // namespace

namespace {

TEST_F(User, TheDataRefusesChangesOfTheProgramWideListsToAUserWithoutTheRightToEditSharedParametersAndToNobody)
{
    // The program's logon installs the gate (ProgramData::Install).
    ASSERT_TRUE(lib::TableRightsGate());
    QString rights(39, '1');
    rights[6] = '0';
    AddUser("Jan", "JN", "heslo", "", rights);
    EXPECT_FALSE(CurrentUser.PasswordRequired());
    lib::TFTable& texty = data::dmG->Table("taTexty");
    lib::TFTable& kal = data::dmG->Table("taKalendar");
    for (lib::TFTable* t : {&texty, &kal}) {
        t->ConfirmUsrPost = false;
        t->ConfirmUsrDelete = false;
        if (!t->Active())
            t->Open();
    }
    const QString refusal = QStringLiteral("Nemáte oprávnění „Editovat společné parametry“.");
    const auto refused = [](const std::function<void()>& change) {
        try {
            change();
        } catch (const db::EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("(passed)");
    };
    // Nobody logged on has no right: a tool without a window logs a user on.
    EXPECT_EQ(refused([&] { texty.Append(); }), refusal);
    EXPECT_EQ(texty.State(), db::TDataSetState::dsBrowse);
    ASSERT_TRUE(CurrentUser.LogonWithoutWindow("Správce"));
    texty.Append();
    texty.FieldByName("Klic").SetAsInteger(1);
    texty.FieldByName("Text").SetAsString("Brno");
    texty.Post();
    struct Case {
        const char* user;
        const char* password;
        QString expected;
        QDate day; // of the calendar's row
    } cases[] = {
        {"Jan", "heslo", refusal, QDate(2024, 3, 6)},
        {"Správce", "", QStringLiteral("(passed)"), QDate(2024, 3, 7)}, // the administrator keeps every right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(CurrentUser.Login(QString::fromUtf8(c.user), QString::fromUtf8(c.password)));
        ASSERT_TRUE(texty.Locate("Klic", 1));
        EXPECT_EQ(refused([&] { texty.Edit(); }), c.expected);
        if (texty.State() != db::TDataSetState::dsBrowse)
            texty.Cancel();
        EXPECT_EQ(refused([&] { texty.Append(); }), c.expected);
        if (texty.State() != db::TDataSetState::dsBrowse)
            texty.Cancel();
        // A list the right does not guard takes the change.
        EXPECT_EQ(refused([&] {
                      kal.Append();
                      kal.FieldByName("Datum").SetValue(c.day);
                      kal.FieldByName("Akce").SetAsString(c.user);
                      kal.Post();
                  }),
                  "(passed)");
    }
    // A record begun by one user is saved by the rights of the one logged on at the save.
    texty.Edit();
    texty.FieldByName("Text").SetAsString("Brno-střed");
    ASSERT_TRUE(CurrentUser.Login("Jan", "heslo"));
    EXPECT_EQ(refused([&] { texty.Post(); }), refusal);
    texty.Cancel();
    ASSERT_TRUE(texty.Locate("Klic", 1));
    EXPECT_EQ(refused([&] { texty.Delete(); }), refusal);
    EXPECT_TRUE(texty.Locate("Klic", 1));
    EXPECT_EQ(texty.FieldByName("Text").AsString(), "Brno");
}

} // namespace
