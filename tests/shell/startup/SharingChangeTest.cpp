// Moving the program to another shared folder and changing the station id, on
// real files: two data roots made as the setup tool makes them. The program
// runs on root "a" (the administrator with the password "x" logged on, a user
// "Jan", the firm "Demo" open) and is moved to the folder of the case.
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/ProgramSettings.h"
#include "shell/startup/Startup.h"
#include "shell/user/PasswordHash.h"
#include "shell/user/User.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::shell;

namespace {

// Each test goes through the same life: PrepareOther builds the target folder with the program
// running on it and stops, StartOld brings the program up on root "a", TProgramSettings is asked
// for a change, and Stop takes everything down. CurrentUser, dmG and the hooks exist once per
// process, so only one root can run at a time and PrepareOther has to come before StartOld.
class SharingChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The smallest Argon2id limits keep the many hashes made here cheap. The limits in force
        // before are returned and kept for TearDown, because they are shared by the whole process.
        limits = SetPasswordHashLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
        // Free space is 1048576 for whatever folder is asked, so the result does not depend on the
        // disk of the machine running the tests.
        diskFree = data::SetDiskFreeSource([](const QString&) { return qint64(1) << 20; });
        // The system and computer names are fixed as long as this override lives. A logon row
        // written for "POCITAC-B" therefore belongs to another computer on any machine.
        names.emplace("novak", "POCITAC-A", "Jan Novák");
    }
    void TearDown() override
    {
        // Stop comes first, while the replaced limits and disk source are still in force. A test
        // that has already stopped its program gets here as well, so Stop has to bear a second
        // call.
        Stop();
        data::SetDiskFreeSource(diskFree);
        SetPasswordHashLimits(limits);
    }

    // The program started on root with its own data root, as start-up does it.
    void Start(const QString& root)
    {
        // PrepareOther and StartOld both come through here in one test, so whatever the previous
        // root left in the globals, seams and user is cleared before the new paths are set.
        data::ResetGlobals();
        data::ResetModuleSeams();
        CurrentUser = TUser();
        data::InitPaths(tmp.file("prg"), root);
        data::SetSessionNetDir(root);
        // WorkDir is derived from the root given to InitPaths, and the process folder made next is
        // derived from this private folder; the order of these lines matters.
        data::SetSessionPrivateDir(data::WorkDir());
        ASSERT_TRUE(QDir().mkpath(data::SessionPrivateProcessDir()));
        // RunStartup is bypassed here, so the flag it would leave set is set by hand.
        data::SessionOpened = true;
        program.OpenSession(root, QString());
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(program.CreateGlobalModule());
        program.CreateDataModules({});
        program.Install(seams);
    }
    void Stop()
    {
        // Roughly the reverse of Start: the user goes while the data modules still exist, then the
        // modules, and the paths and globals they were built on come last.
        CurrentUser = TUser();
        program.Free();
        data::FinalizePaths();
        data::ResetGlobals();
        data::ResetModuleSeams();
        // The prompt set by a test captures its local variables by reference. Left in place it
        // would outlive them and could be called by a later test.
        ReloginPrompt() = nullptr;
        CheckNoUnsavedRecordHook() = nullptr;
    }

    // Works on a user object of its own, so CurrentUser does not learn of the new password;
    // StartOld logs on only after this has been saved.
    void SetPassword(const QString& name, const QString& password)
    {
        TUser u;
        ASSERT_TRUE(u.Load(name));
        u.SetPassword(password);
        u.Save();
    }
    // No password is set, which is why "Jan" can later log on with an empty one. The callers give
    // different ids ("01" and "05"), so both users can end up in one folder.
    void AddUser(const QString& name, const QString& uid)
    {
        TUser u;
        u.InitNewUser();
        u.SetUserName(name);
        u.SetUID(uid);
        u.Save();
    }

    // The folder the program moves to: program data with an administrator
    // (password as given) and a user "Eva", or nothing when null.
    void PrepareOther(const QString& root, const std::optional<QString>& spravcePassword)
    {
        ASSERT_TRUE(QDir().mkpath(root));
        // The folder itself exists even then, which makes it a different case from a folder that
        // is not there at all.
        if (!spravcePassword)
            return;
        QString error;
        ASSERT_TRUE(schema::SetupDataRoot(root, &error)) << error.toStdString();
        // The program has to run on the target folder for a moment, because its administrator is
        // created by the program and not by SetupDataRoot.
        Start(root);
        ASSERT_FALSE(CurrentUser.PasswordRequired()); // creates the administrator
        SetPassword(SpravceName(), *spravcePassword);
        AddUser("Eva", "05");
        Stop();
    }

    // Root "a" running, the administrator logged on, the firm "Demo" open.
    void StartOld(const QString& root, const QString& spravcePassword = "x")
    {
        QString error;
        ASSERT_TRUE(schema::SetupDataRoot(root, &error)) << error.toStdString();
        ASSERT_TRUE(schema::SetupEmptyFirm(root, "DEMO", &error)) << error.toStdString();
        Start(root);
        // Called for its effect as much as for its answer: it creates the administrator whom
        // SetPassword loads on the next line.
        ASSERT_FALSE(CurrentUser.PasswordRequired());
        SetPassword(SpravceName(), spravcePassword);
        AddUser("Jan", "01");
        ASSERT_TRUE(data::dmG->RegisterUcFirma("", "Demo", "DEMO", false, data::DataDir()));
        // A real logon with the password just stored, so CurrentUser holds the state that a
        // refused move must bring back.
        ASSERT_TRUE(CurrentUser.Login(SpravceName(), spravcePassword));
        ASSERT_TRUE(OpenFirma("Demo", false));
    }

    // A look at a shared program folder with a connection of its own.
    QStringList Column(const QString& root, const QString& sql)
    {
        // A session separate from the program's reads what is really on disk, also for a root the
        // program is not running on.
        db::TSession tool(tmp.file("tool.sqlite"));
        db::TDatabase gs(tool, "Tool", root + "/DATAPRG/GDATA/S");
        // An empty name means there was nothing to attach. The caller then gets an empty list
        // instead of an error, so a folder can be asked whether it still has no data.
        const QString schema = gs.EnsureAttached(false);
        QStringList values;
        if (schema.isEmpty())
            return values;
        // %T stands for the quoted schema with its dot: were the schema named S, "%TGUziv" would
        // become "S".GUziv. Without it the name could be found in the tool's own main file.
        db::TStmt st(tool, QString(sql).replace("%T", "\"" + schema + "\"."));
        while (st.Step())
            values << st.Text(0);
        return values;
    }
    // Unlike Column this does not look for an empty schema name, so the folder has to hold program
    // data already.
    void ToolSql(const QString& root, const QString& sql)
    {
        db::TSession tool(tmp.file("tool.sqlite"));
        db::TDatabase gs(tool, "Tool", root + "/DATAPRG/GDATA/S");
        gs.ExecSQL(QString(sql).replace("%T", "\"" + gs.EnsureAttached(false) + "\"."));
    }
    // Sorted and joined, so one string shows the whole set of users, for example
    // "Eva,Jan,Správce".
    QString Users(const QString& root) { return Column(root, "SELECT UserName FROM %TGUziv ORDER BY UserName").join(','); }
    // Opens the system ini anew on each call and so sees what a change has written. A key never
    // written reads as an empty string, which the tests take as proof that nothing was saved.
    QString Params(const QString& key)
    {
        return ini::TIniFile(data::SystemIniFile()).ReadString("Params", key);
    }

    TPasswordHashLimits limits;
    data::TDiskFreeSource diskFree;
    std::optional<sys::TSystemNamesOverride> names;
    // Declared before program and therefore destroyed after it: the files outlive the modules that
    // use them.
    orbela::test::TempDir tmp;
    TProgramData program;
    TStartupSeams seams;
};

// A refused move puts the program back, but not the target folder: "Jan" has been added there by
// then and stays, so the refused cases expect "Eva,Jan,Správce" too.
TEST_F(SharingChange, MovesToTheNewFolderOrPutsTheOldOneBack)
{
    const QString notDone = "Změna ve sdílení dat nebyla provedena";
    const QString wrongPassword = "Zadáno chybné heslo uživatele Správce.";
    // None also demands that the question is not asked. Cancel lets the prompt return false,
    // AnswerX logs on with "x".
    enum TPrompt { None, AnswerX, Cancel };
    struct Case {
        const char* what;
        std::optional<QString> otherPassword; // the administrator's there; null: an empty folder
        QString oldPassword;
        std::function<void(const QString& other)> alter; // after the folder is prepared
        TPrompt prompt;
        QStringList boxes;  // texts of the boxes in order
        bool moved;
        QString users;      // in the new folder afterwards
    };
    // The prompt appears where the administrator already there has a password. Where he has none,
    // the old password decides: "" against "" moves without a question, "" against "x" ends with
    // the wrong password box. An empty folder has no administrator of its own, so nothing is
    // asked.
    const Case cases[] = {
        {"an empty folder gets the program tables", std::nullopt, "x", nullptr, None, {}, true, "Jan,Správce"},
        {"program data whose administrator has the same password", QString("x"), "x", nullptr, AnswerX, {}, true,
         "Eva,Jan,Správce"},
        {"the same with the password not given", QString("x"), "x", nullptr, Cancel, {notDone}, false,
         "Eva,Jan,Správce"},
        {"the administrator there without a password", QString(""), "x", nullptr, None, {wrongPassword, notDone},
         false, "Eva,Jan,Správce"},
        {"no password in either folder", QString(""), "", nullptr, None, {}, true, "Eva,Jan,Správce"},
        {"a folder missing only the calendar", QString("x"), "x",
         [this](const QString& other) { ToolSql(other, "DROP TABLE %TGKalend"); }, AnswerX, {},
         true, "Eva,Jan,Správce"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets folders of its own (a0, b0, p0, then a1 and so on). The counter grows
        // only in the last of the three names, so they share one number.
        const QString rootA = tmp.file(QString("a%1").arg(n));
        const QString rootB = tmp.file(QString("b%1").arg(n));
        const QString privB = tmp.file(QString("p%1").arg(n++));
        PrepareOther(rootB, c.otherPassword);
        if (c.alter)
            c.alter(rootB);
        // Read before the move, to be compared afterwards. An empty folder gives an empty list,
        // and the comparison is then skipped.
        const QStringList ownAdmin = Column(rootB, "SELECT Heslo FROM %TGUziv WHERE UserName = 'Správce'");
        ASSERT_TRUE(QDir().mkpath(privB));
        StartOld(rootA, c.oldPassword);
        // The path has to be noted now: after a move the same function names a folder under the
        // new private folder.
        const QString oldProcessDir = data::SessionPrivateProcessDir();
        const QString oldUserText = CurrentUser.StoredPassword();

        ui::TScriptedMessageService boxes;
        for (const QString& text : c.boxes)
            boxes.Expect(ui::IDOK, text);
        int prompts = 0;
        // The prompt must carry out the logon itself and report whether it succeeded; ApplySharing
        // goes by the returned value.
        ReloginPrompt() = [&](const QString& name) {
            ++prompts;
            EXPECT_EQ(name, SpravceName());
            return c.prompt == AnswerX && CurrentUser.Login(name, "x");
        };

        TProgramSettings settings;
        EXPECT_EQ(settings.ApplySharing(rootB, privB, "01"), c.moved);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(prompts, c.prompt == None ? 0 : 1);

        // Somebody works on in every case: the administrator, with the firm.
        EXPECT_TRUE(CurrentUser.LoggedIn());
        EXPECT_EQ(CurrentUser.UserName(), SpravceName());
        EXPECT_EQ(Firma(), "Demo");
        EXPECT_EQ(data::StationId, "01");
        // An active table shows that the modules are connected again, not merely that the paths
        // were switched.
        EXPECT_TRUE(data::dmG->Table("taUzivatele").Active());
        EXPECT_EQ(Users(rootB), c.users);
        EXPECT_EQ(Users(rootA), "Jan,Správce");
        // The calendar must be there in every case, including the one where it was dropped
        // beforehand and the one that began with an empty folder.
        EXPECT_FALSE(Column(rootB, "SELECT name FROM %Tsqlite_master WHERE name = 'GKalend'").isEmpty());
        if (!ownAdmin.isEmpty()) { // the folder's own administrator is never replaced
            EXPECT_EQ(Column(rootB, "SELECT Heslo FROM %TGUziv WHERE UserName = 'Správce'"), ownAdmin);
        }
        if (c.moved) {
            // The session, the derived paths and the saved parameters all have to name the new
            // folder; one left behind would split the program between two roots, now or at the
            // next start.
            EXPECT_EQ(data::SessionNetDir(), rootB);
            EXPECT_EQ(data::SharedDataPrgDir(), rootB + "/DATAPRG");
            EXPECT_EQ(data::UserIniFile(), rootB + "/OrbelaUsr00.ini");
            EXPECT_EQ(data::dmG->Session().MainFile(), rootB + "/DATAPRG/OrbelaSession.sqlite");
            EXPECT_EQ(Params("NetFileDir"), rootB);
            EXPECT_EQ(Params("PrivateDir"), privB);
            EXPECT_TRUE(QFileInfo(data::SessionPrivateProcessDir()).isDir());
            EXPECT_TRUE(data::SessionPrivateProcessDir().startsWith(privB + "/"));
            // The process folder in the old place is removed once the session has left it.
            EXPECT_FALSE(QFileInfo::exists(oldProcessDir));
        } else {
            EXPECT_EQ(data::SessionNetDir(), rootA);
            EXPECT_EQ(data::SessionPrivateDir(), data::WorkDir());
            EXPECT_EQ(data::dmG->Session().MainFile(), rootA + "/DATAPRG/OrbelaSession.sqlite");
            EXPECT_EQ(CurrentUser.StoredPassword(), oldUserText);
            // Still empty and not rootA: the parameters are not written for a move that failed, so
            // the next start finds the old setting.
            EXPECT_EQ(Params("NetFileDir"), "");
            EXPECT_EQ(Params("PrivateDir"), "");
            EXPECT_TRUE(QFileInfo(oldProcessDir).isDir());
        }
        // Ends the case while the locals captured by its prompt still exist; the next case starts
        // on other folders.
        Stop();
    }
}

TEST_F(SharingChange, AFolderThatIsNotThereChangesNothing)
{
    const QString rootA = tmp.file("a");
    StartOld(rootA);
    const QString missing = tmp.file("nic");
    struct Case {
        QString shared, priv, box;
    };
    // In the last two cases the shared folder is found, so the check gets as far as the private
    // one. Relative names are reported just as they were given.
    const Case cases[] = {
        {missing, data::WorkDir(), "Sdílené složky " + missing + " nenalezeny."},
        {"b", data::WorkDir(), "Sdílené složky b nenalezeny."},
        {rootA + "/DATA", missing, "Pracovní složky " + missing + " nenalezeny."},
        {rootA + "/DATA", "WORK", "Pracovní složky WORK nenalezeny."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        ui::TScriptedMessageService boxes;
        boxes.Expect(ui::IDOK, c.box, ui::MB_OK | ui::MB_ICONHAND);
        TProgramSettings settings;
        EXPECT_FALSE(settings.ApplySharing(c.shared, c.priv, "01"));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(data::SessionNetDir(), rootA);
        EXPECT_TRUE(CurrentUser.LoggedIn());
        EXPECT_EQ(Firma(), "Demo");
        EXPECT_EQ(Params("NetFileDir"), "");
    }
    // Another spelling of the folders in use is no change at all.
    ui::TScriptedMessageService none;
    TProgramSettings settings;
    // A request that is already fulfilled counts as success, so the result is true although
    // nothing was done.
    EXPECT_TRUE(settings.ApplySharing(rootA + "//", data::WorkDir() + "/.", "01"));
    EXPECT_TRUE(none.Verify()) << none.Report().toStdString();
    EXPECT_EQ(data::dmG->Session().MainFile(), rootA + "/DATAPRG/OrbelaSession.sqlite");
}

TEST_F(SharingChange, AWindowWithAnUnsavedRecordStopsTheMove)
{
    const QString rootB = tmp.file("b");
    PrepareOther(rootB, std::nullopt);
    StartOld(tmp.file("a"));
    ui::TScriptedMessageService boxes;
    // False means that some window keeps its record. ApplySharing and ApplyStation then return
    // false without a box of their own.
    CheckNoUnsavedRecordHook() = [] { return false; };
    TProgramSettings settings;
    EXPECT_FALSE(settings.ApplySharing(rootB, data::WorkDir(), "01"));
    EXPECT_FALSE(settings.ApplyStation("02"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(data::SessionNetDir(), tmp.file("a"));
    EXPECT_EQ(data::StationId, "01");
    EXPECT_TRUE(CurrentUser.LoggedIn());
    // The hook is asked before anything is copied, so the target still has no table.
    EXPECT_TRUE(Column(rootB, "SELECT name FROM %Tsqlite_master").isEmpty());
}

TEST_F(SharingChange, StationChangeLogsOnAgainUnderTheNewId)
{
    const QString rootA = tmp.file("a");
    StartOld(rootA);
    ui::TScriptedMessageService boxes;
    TProgramSettings settings;
    EXPECT_TRUE(settings.ApplyStation("01")); // unchanged: nothing happens
    EXPECT_TRUE(settings.ApplyStation("02"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(data::StationId, "02");
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(CurrentUser.UserName(), SpravceName());
    // Exactly one row may come back: station "02" with no logoff time, IS NULL giving 1. A
    // remaining row of station "01" would add a second value.
    EXPECT_EQ(Column(rootA, "SELECT SID || '|' || (CasOdhlaseni IS NULL) FROM %TGLogSt"), QStringList{"02|1"});
    EXPECT_EQ(Params("Stanice"), "02");
}

TEST_F(SharingChange, StationChangeRefusedAtTheStationCheckLeavesNobodyLoggedOn)
{
    const QString rootA = tmp.file("a");
    StartOld(rootA);
    // Another computer is logged on as station "02".
    ToolSql(rootA, "INSERT INTO %TGLogSt (SID, UID, CasPrihlaseni, SysUserName, SysComputerName) "
                   "VALUES ('02', '01', '2024-03-05 08:00:00.000', 'svoboda', 'POCITAC-B')");
    ui::TScriptedMessageService boxes;
    // The expected text needs to be only a part of what the box shows. Even the answer Yes does
    // not let the station in here.
    boxes.Expect(ui::IDYES, "V síti je přihlášena stanice se stejným označením.");
    TProgramSettings settings;
    EXPECT_FALSE(settings.ApplyStation("02"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // The id goes back to "01", but the user does not come back: the logoff precedes the check of
    // the new station, and a refusal does not log him on again.
    EXPECT_EQ(data::StationId, "01");
    EXPECT_FALSE(CurrentUser.LoggedIn());
    EXPECT_EQ(Params("Stanice"), "");
}

TEST_F(SharingChange, OnlyTheAdministratorMovesFoldersOrChangesTheStation)
{
    const QString rootB = tmp.file("b");
    PrepareOther(rootB, std::nullopt);
    StartOld(tmp.file("a"));
    ASSERT_TRUE(CurrentUser.Login("Jan", ""));
    const QString refusal = "Parametry sdílení dat může měnit pouze systémový uživatel Správce.";
    ui::TScriptedMessageService boxes;
    boxes.Expect(ui::IDOK, refusal).Expect(ui::IDOK, refusal);
    TProgramSettings settings;
    // The comparison with the present settings comes before the check of the user, so "Jan" gets
    // true and no box here; the two boxes expected above belong to the real changes below.
    EXPECT_TRUE(settings.ApplySharing(data::SessionNetDir(), data::WorkDir(), "01")); // nothing to change
    EXPECT_FALSE(settings.ApplySharing(rootB, data::WorkDir(), "01"));
    EXPECT_FALSE(settings.ApplyStation("02"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(data::SessionNetDir(), tmp.file("a"));
    EXPECT_EQ(data::StationId, "01");
    EXPECT_EQ(CurrentUser.UserName(), "Jan");
    EXPECT_TRUE(Column(rootB, "SELECT name FROM %Tsqlite_master").isEmpty());
}

TEST_F(SharingChange, ConnectingToAFolderWithoutProgramDataLeavesNoFileThere)
{
    const QString rootA = tmp.file("a");
    StartOld(rootA);
    const QString empty = tmp.file("prazdna/DATAPRG");
    // The folder for the database is there and only the file is missing. Opening a missing SQLite
    // database normally creates it, and such an empty file would look like program data
    // afterwards.
    ASSERT_TRUE(QDir().mkpath(empty + "/GDATA/S"));
    QString error;
    EXPECT_FALSE(data::dmG->ConnectData(data::DataPrgDir(), empty, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(empty + "/GDATA/S").isEmpty());
}

} // namespace

namespace {

TEST_F(SharingChange, AFolderWhoseDataCannotBeReadGetsNoCopyAndStaysAsItWas)
{
    // A damaged (or another process's busy) file fails the connection as an
    // empty folder would: it must not be taken for one and filled.
    const QString rootB = tmp.file("b");
    const QString file = rootB + "/DATAPRG/GDATA/S/data.sqlite";
    ASSERT_TRUE(QDir().mkpath(rootB + "/DATAPRG/GDATA/S"));
    // Bytes without the SQLite header: the file can be opened, but the first read of the database
    // fails.
    const QByteArray damaged(8192, 'x');
    {
        // The inner block closes the file, so all its bytes are on disk before the program tries
        // to read it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    StartOld(tmp.file("a"));
    ui::TScriptedMessageService boxes;
    // The text ends before the cause, which comes from the database layer and is not compared.
    boxes.Expect(ui::IDOK, "Při připojování sdílených dat programu \nv  " + rootB + "/DATAPRG\ndošlo k chybě: ")
        .Expect(ui::IDOK, "Data programu nejsou nepřipojena")
        .Expect(ui::IDOK, "Změna ve sdílení dat nebyla provedena");
    TProgramSettings settings;
    EXPECT_FALSE(settings.ApplySharing(rootB, data::WorkDir(), "01"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // Stops the test if a box is missing, because the lines below index into the list.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown().at(0).caption, sys::AppCaption("fmNastPrg"));
    EXPECT_EQ(boxes.Shown().at(1).caption, sys::AppCaption("fmNastPrg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same: neither the failed connection nor the way back wrote into the
    // damaged file.
    EXPECT_EQ(f.readAll(), damaged);
    EXPECT_EQ(data::SessionNetDir(), tmp.file("a"));
    EXPECT_TRUE(CurrentUser.LoggedIn());
    EXPECT_EQ(Firma(), "Demo");
    EXPECT_EQ(Params("NetFileDir"), "");
}

} // namespace
