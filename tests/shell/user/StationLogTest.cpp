// The station log between two computers that share one station id: what a
// logon finds there, what it asks, and what the logon and the logoff write.
#include "UserFixture.h"

#include "lib/table/FTable.h"

#include <QFile>
#include <functional>
#include <vector>

using namespace orbela;
using namespace orbela::shell;
using orbela::test::UserFixture;

namespace {

class StationLog : public UserFixture {
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        ASSERT_FALSE(CurrentUser.PasswordRequired()); // creates "Správce"
    }
    // A new run of the program on a computer: nobody logged on in it yet.
    void LogonAt(char computer, const QDateTime& t)
    {
        BeComputer(computer);
        lib::TClockOverride clock(t);
        CurrentUser = TUser();
        ASSERT_TRUE(CurrentUser.Login("Správce", QString()));
    }
    void LogoffAt(const QDateTime& t)
    {
        lib::TClockOverride clock(t);
        CurrentUser.Logout();
    }
    static QString Row(const QDateTime& in, const QDateTime& out, char computer)
    {
        return "01|" + Stamp(in) + "|00|" + (out.isValid() ? Stamp(out) : QString()) + "|"
               + (computer == 'a' ? "novak|POCITAC-A" : "svoboda|POCITAC-B");
    }
    static QString Warning(const QString& first, const QDateTime& row, const QString& computer,
                           const QDateTime& last)
    {
        return first + "\nPřihlášení proběhlo " + Text(row) + ", uživatel Správce, počítač " + computer
               + "\n\nPoslední přihlášení z Vašeho počítače proběhlo " + Text(last)
               + "\n\nPro správnou funkci programu musí být identifikace stanic jednoznačná.\n"
                 "Doporučuje se ukončit přihlášení.\nChcete ukončit přihlášení?";
    }

    const QDateTime t1 = At("08:00:00.101"), t1off = At("08:30:00.102");
    const QDateTime t2 = At("09:00:00.201"), t2off = At("09:30:00.202");
    const QDateTime t3 = At("10:00:00.301");
};

TEST_F(StationLog, LogonFindsTheStationsRowAndAsksOnlyAboutAnotherComputer)
{
    const QString sameId = "V síti je přihlášena stanice se stejným označením.";
    const QString changed = "Nesouhlasí čas posledního přihlášení.";
    const QDateTime none;
    struct Case {
        const char* what;
        std::function<void()> before; // the runs before the tested logon
        char computer;                // of the tested logon at t3
        QString warning;              // empty: no box
        int answer;
        bool loggedOn;
        QStringList rows;
    };
    const Case cases[] = {
        {"no row yet", [] {}, 'a', {}, 0, true, {Row(t3, none, 'a')}},
        {"this computer's logon that never logged off", [&] { LogonAt('a', t1); }, 'a', {}, 0, true,
         {Row(t3, none, 'a')}},
        {"this computer logged off last", [&] { LogonAt('a', t1); LogoffAt(t1off); }, 'a', {}, 0, true,
         {Row(t3, none, 'a')}},
        {"another computer logged on, go on", [&] { LogonAt('a', t1); }, 'b',
         Warning(sameId, t1, "POCITAC-A/novak", t3), ui::IDNO, true, {Row(t1, none, 'a'), Row(t3, none, 'b')}},
        {"another computer logged on, stop", [&] { LogonAt('a', t1); }, 'b',
         Warning(sameId, t1, "POCITAC-A/novak", t3), ui::IDYES, false, {Row(t1, none, 'a')}},
        {"a first logon of this computer, the row logged off", [&] { LogonAt('a', t1); LogoffAt(t1off); }, 'b',
         {}, 0, true, {Row(t3, none, 'b')}},
        {"another computer used the station since, go on",
         [&] { LogonAt('a', t1); LogoffAt(t1off); LogonAt('b', t2); LogoffAt(t2off); }, 'a',
         Warning(changed, t2, "POCITAC-B/svoboda", t1), ui::IDNO, true, {Row(t3, none, 'a')}},
        {"another computer used the station since, stop",
         [&] { LogonAt('a', t1); LogoffAt(t1off); LogonAt('b', t2); LogoffAt(t2off); }, 'a',
         Warning(changed, t2, "POCITAC-B/svoboda", t1), ui::IDYES, false, {Row(t2, t2off, 'b')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolSql("DELETE FROM %TGLogSt");
        for (const QString& root : {rootA, rootB})
            QFile::remove(root + "/DATAPRG/OrbelaSyst.ini");
        c.before();
        BeComputer(c.computer);
        const QString lastLogon = LogonKey("Prihlaseni");
        if (!c.warning.isEmpty())
            boxes.Expect(c.answer, c.warning, ui::MB_YESNO | ui::MB_ICONWARNING);
        lib::TClockOverride clock(t3);
        CurrentUser = TUser();
        EXPECT_EQ(CurrentUser.Login("Správce", QString()), c.loggedOn);
        if (!c.warning.isEmpty() && !boxes.Shown().empty()) {
            EXPECT_EQ(boxes.Shown().back().caption,
                      sys::AppCaption(QStringLiteral("Nejednoznačná identifikace stanice 01")));
        }
        EXPECT_EQ(LogRows(), c.rows);
        // Only a logon that took place is recorded as this computer's last one.
        EXPECT_EQ(LogonKey("Prihlaseni"),
                  c.loggedOn ? lib::FloatToFixedStr(lib::QDateTimeToDateTime(t3)) : lastLogon);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

TEST_F(StationLog, LogoffClosesItsOwnRowOrRecordsOne)
{
    const QDateTime none;
    const QDateTime out = At("11:00:00.401");

    // Its own row, though another computer added one for the station meanwhile.
    LogonAt('a', t1);
    {
        BeComputer('b');
        lib::TClockOverride clock(t2);
        TUser other;
        boxes.Expect(ui::IDNO, "V síti je přihlášena stanice se stejným označením.");
        ASSERT_TRUE(other.Login("Správce", QString()));
        BeComputer('a');
    }
    hooks.clear();
    LogoffAt(out);
    EXPECT_EQ(LogRows(), (QStringList{Row(t1, out, 'a'), Row(t2, none, 'b')}));
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateStatusBar"}));

    // The row gone meanwhile: the logoff records one with this computer's logon.
    ToolSql("DELETE FROM %TGLogSt");
    LogonAt('a', t3);
    ToolSql("DELETE FROM %TGLogSt");
    LogoffAt(out);
    EXPECT_EQ(LogRows(), QStringList{Row(t3, out, 'a')});
    // Nor a logon time in the system ini: the row records none.
    ToolSql("DELETE FROM %TGLogSt");
    LogonAt('a', t3);
    ToolSql("DELETE FROM %TGLogSt");
    ini::TIniFile(data::SystemIniFile()).EraseSection("Logon");
    LogoffAt(out);
    EXPECT_EQ(LogRows(), QStringList{"01||00|" + Stamp(out) + "|novak|POCITAC-A"});

    // Nobody logged on: nothing is written, the object is cleared all the same.
    ToolSql("DELETE FROM %TGLogSt");
    ASSERT_TRUE(CurrentUser.Load("Správce"));
    hooks.clear();
    CurrentUser.Logout();
    EXPECT_TRUE(LogRows().isEmpty());
    EXPECT_EQ(CurrentUser.UserName(), QString());
    EXPECT_EQ(CurrentUser.StoredPassword(), QString());
    EXPECT_FALSE(CurrentUser.HasRight(0));
    EXPECT_FALSE(CurrentUser.VsechnyFirmy());
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateStatusBar"}));
}

// Only the administrator changes the log, yet every user's logon and logoff
// record themselves in it.
TEST_F(StationLog, AnotherUsersLogonAndLogoffAreRecordedThoughTheUserMayNotChangeTheLog)
{
    ASSERT_TRUE(lib::TableRightsGate()); // the program's logon installs it
    QString reader(39, '0');
    reader[7] = '1'; // "Číst data účetnictví" only
    AddUser("Jana", "JN", "heslo", "", reader);
    lib::TFTable& log = data::dmG->Table("taLogStanice");
    {
        lib::TClockOverride clock(t1);
        ASSERT_TRUE(CurrentUser.Login("Jana", "heslo"));
    }
    EXPECT_EQ(LogRows(), QStringList{"01|" + Stamp(t1) + "|JN||novak|POCITAC-A"});
    log.Open();
    ASSERT_TRUE(log.Locate("SID", "01"));
    for (const auto& change : std::vector<std::function<void()>>{[&] { log.Append(); }, [&] { log.Edit(); },
                                                                  [&] { log.Delete(); }}) {
        try {
            change();
            ADD_FAILURE() << "the change passed";
        } catch (const db::EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Tuto tabulku může měnit pouze systémový uživatel Správce.");
        }
        EXPECT_EQ(log.State(), db::TDataSetState::dsBrowse);
    }
    LogoffAt(t1off);
    EXPECT_EQ(LogRows(), QStringList{"01|" + Stamp(t1) + "|JN|" + Stamp(t1off) + "|novak|POCITAC-A"});
}

TEST_F(StationLog, UnwritableLogFailsTheLogonAndStillLetsTheUserGo)
{
    ToolSql("CREATE TRIGGER %TPlny BEFORE INSERT ON GLogSt BEGIN SELECT RAISE(ABORT, 'disk je plný'); END");
    boxes.Expect(ui::IDOK, "Chyba při zápisu do GLogSt.DB", ui::MB_OK | ui::MB_ICONHAND);
    EXPECT_FALSE(CurrentUser.Login("Správce", QString()));
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption(QStringLiteral("Kontrola přihlášení ze stanice")));
    EXPECT_FALSE(CurrentUser.LoggedIn());
    EXPECT_EQ(LogonKey("UID"), QString());
    EXPECT_TRUE(LogRows().isEmpty());

    // At the logoff the failure is shown and the user is logged off anyway.
    ToolSql("DROP TRIGGER %TPlny");
    ASSERT_TRUE(CurrentUser.Login("Správce", QString()));
    ToolSql("CREATE TRIGGER %TPlny2 BEFORE UPDATE ON GLogSt BEGIN SELECT RAISE(ABORT, 'disk je plný'); END");
    boxes.Expect(ui::IDOK, "disk je plný");
    CurrentUser.Logout();
    EXPECT_FALSE(CurrentUser.LoggedIn());
    EXPECT_EQ(data::LoggedInUserId(), QString());
    ASSERT_EQ(LogRows().size(), 1);
    EXPECT_TRUE(LogRows().first().contains("|00||")); // not logged off
}

} // namespace
