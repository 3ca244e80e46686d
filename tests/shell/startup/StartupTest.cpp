/*
 * Runs the start-up sequence without real windows and checks the order of its steps, the boxes
 * shown, the exit code and what remains on disk. RunStartup talks to TFakeStartupUi, which notes
 * the calls, and to the seams that the StartUp fixture fills; a test replaces a seam or sets
 * duringLoop before the run. The scripted message service answers the boxes and is verified in
 * TearDown. Globals and paths belong to the whole process, so the fixture resets them before and
 * after each test. The tests at the end call single functions of start-up directly.
 */
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/Startup.h"
#include "support/TempDir.h"

#include "../FakeWindows.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orbela;
using namespace orbela::shell;
using orbela::ini::TIniFile;

#include "support/QtPrinters.h"

namespace {

// Records what start-up asks of its windows.
class TFakeStartupUi : public IStartupUi {
public:
    // Names in the order of the calls. AdvanceSplash is only counted, so the progress steps do not
    // clutter the expected list.
    QStringList calls;
    int advances = 0;
    int progressMax = 0, progressStep = 0;
    // The lock is noted at the moment of each menu update, since afterwards the global would show
    // only its last state.
    QList<bool> menuLockAtUpdate;
    // Runs in place of the user's work: here a test can look at the running program before the
    // clean-up removes its folders.
    std::function<void()> duringLoop;

    void CreateSplash(int max, int step) override
    {
        progressMax = max;
        progressStep = step;
        calls << "CreateSplash";
    }
    void AdvanceSplash() override { ++advances; }
    void FreeSplash() override { calls << "FreeSplash"; }
    void CreateMainWindow() override { calls << "CreateMainWindow"; }
    void ShowMainWindow() override { calls << "ShowMainWindow"; }
    void FreeMainWindow() override { calls << "FreeMainWindow"; }
    void BringAppToFront() override { calls << "BringAppToFront"; }
    void LoadToolbars() override { calls << "LoadToolbars"; }
    void UpdateMenus() override
    {
        calls << "UpdateMenus";
        menuLockAtUpdate << data::MenuUpdateLocked;
    }
    int RunMessageLoop() override
    {
        calls << "RunMessageLoop";
        if (duringLoop)
            duringLoop();
        // A value of its own, so that 5 from RunStartup proves that the loop was reached and its
        // result passed on; the tests for a cancelled logon and a refused start expect 0 and 1.
        return 5;
    }
};

void Touch(const QString& path)
{
    // Everything before the last slash is the folder: "r/WORK/work.db" gives "r/WORK". The path
    // must therefore use forward slashes.
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::ResetGlobals();
        root = tmp.file("root");
        program = tmp.file("prg");
        data::InitPaths(program, root);
        // Agrees to every check and notes it as "folder:megabytes", so both the order and the
        // amounts can be compared.
        seams.CheckDiskSpace = [this](const QString& folder, int mb) {
            diskChecks << QStringLiteral("%1:%2").arg(folder).arg(mb);
            return true;
        };
        // Opens no database, only notes the two folders; returning without an exception counts as
        // success.
        seams.OpenSession = [this](const QString& net, const QString& priv) {
            sessionNet = net;
            sessionPrivate = priv;
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
        data::FinalizePaths();
        data::ResetGlobals();
        // Start-up changes the application title for the whole process, so later tests would
        // otherwise see "Orbela 2000".
        sys::SetApplicationTitle("Orbela");
    }
    // The file name comes from the paths, so InitPaths must have run, as it has in SetUp.
    void WriteSystemIni(const QString& section, const QString& key, const QString& value)
    {
        TIniFile ini(data::SystemIniFile());
        ini.WriteString(section, key, value);
    }

    test::TempDir tmp;
    QString root, program;
    ui::TScriptedMessageService script;
    // A step whose seam stays empty does not stop start-up: tests that set no Logon still reach
    // the message loop.
    TStartupSeams seams;
    TFakeStartupUi fake;
    QStringList diskChecks;
    QString sessionNet, sessionPrivate;
};

TEST_F(StartUp, FirstStartOnEmptyRootRunsEveryStepInOrderAndCleansUp)
{
    // Tells "never called" apart from "called with an empty name", which is what a first start has
    // to do.
    QString firmaAsked = "<none>";
    seams.OpenFirma = [&](const QString& f) { firmaAsked = f; };
    QString processWork, processTemp;
    // The paths are copied while the program runs, for the checks after its end. A file is put
    // into each folder so that the clean-up has to remove folders that are not empty.
    fake.duringLoop = [&] {
        processWork = data::ProcessWorkDir();
        processTemp = data::ProcessTempDir();
        EXPECT_TRUE(QDir(processWork).exists());
        EXPECT_TRUE(QDir(processTemp).exists());
        Touch(processWork + "/work.db");
        Touch(processTemp + "/QRP1.tmp");
        EXPECT_FALSE(data::MenuUpdateLocked);
    };
    // Another process's work folder beside ours must survive our exit.
    Touch(root + "/DATAPRG/WORK/otherstation-4242/work.db");

    EXPECT_EQ(RunStartup(fake, seams), 5);

    // The main window is created and gets its toolbars and menus while the splash is still up, and
    // is shown only when it is complete. The splash goes after that, so the screen is never
    // without a window.
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "CreateMainWindow", "LoadToolbars", "UpdateMenus",
                                       "ShowMainWindow", "FreeSplash", "BringAppToFront", "UpdateMenus",
                                       "RunMessageLoop"}));
    EXPECT_EQ(fake.menuLockAtUpdate, (QList<bool>{false, false}));
    EXPECT_EQ(fake.progressMax, 1000);
    // A twelfth of the maximum in whole numbers: 1000 / 12 = 83. Eight steps make 664, so the bar
    // cannot run past its end.
    EXPECT_EQ(fake.progressStep, 83);
    EXPECT_EQ(fake.advances, 8);
    EXPECT_LE(fake.advances * fake.progressStep, fake.progressMax);

    // No "Params": station 01, the data root shared, a private folder of our own under WORK.
    EXPECT_EQ(data::StationId, QStringLiteral("01"));
    EXPECT_TRUE(data::SessionOpened);
    EXPECT_EQ(sessionNet, root);
    // The process folder name keeps the private files of two running programs apart within the
    // same WORK folder.
    EXPECT_EQ(sessionPrivate, root + "/DATAPRG/WORK/" + data::ProcessFolderName());
    // The free space of the private files is told by the data root they lie in,
    // not by this process's own work folder.
    EXPECT_EQ(diskChecks, (QStringList{root + ":30", root + ":5"}));
    EXPECT_EQ(firmaAsked, QString()); // no "StartUp" section yet
    EXPECT_EQ(sys::ApplicationTitle(), QStringLiteral("Orbela 2000"));

    EXPECT_TRUE(QDir(root + "/Vzory").exists());
    EXPECT_TRUE(QDir(root + "/DATAPRG/WORK").exists());
    EXPECT_FALSE(QDir(processWork).exists());
    EXPECT_FALSE(QDir(processTemp).exists());
    EXPECT_TRUE(QFile::exists(root + "/DATAPRG/WORK/otherstation-4242/work.db"));
}

TEST_F(StartUp, SystemIniGivesStationAndFoldersAndSameFolderChecksOnce)
{
    // One character too many on purpose: of "123" only "12" becomes the station id.
    WriteSystemIni("Params", "Stanice", "123");
    // The network folder is written with backslashes and the private one with slashes; both have
    // to come out as the same path.
    WriteSystemIni("Params", "NetFileDir", tmp.file("private").replace('/', '\\'));
    WriteSystemIni("Params", "PrivateDir", tmp.file("private"));
    seams.CheckDiskSpace = [&](const QString& folder, int mb) {
        diskChecks << QStringLiteral("%1:%2").arg(folder).arg(mb);
        return true;
    };
    TIniFile(data::SystemIniFile()); // flush
    EXPECT_EQ(RunStartup(fake, seams), 5);
    EXPECT_EQ(data::StationId, QStringLiteral("12"));
    EXPECT_EQ(sessionNet, tmp.file("private"));
    EXPECT_EQ(sessionPrivate, tmp.file("private") + "/" + data::ProcessFolderName());
    EXPECT_EQ(data::SharedDir(), tmp.file("private"));
    // The private folder is our subfolder of the network folder: not the same folder.
    EXPECT_EQ(diskChecks.size(), 2);

    // A private folder that is the network folder itself is checked once.
    diskChecks.clear();
    // This private folder already ends with the process folder. Written back as NetFileDir below,
    // it makes both folders of the second run equal, and the number of disk checks falls from two
    // to one.
    const TSessionFolders f = ReadSessionFolders(TIniFile(data::SystemIniFile()));
    seams.OpenSession = nullptr;
    seams.CheckDiskSpace = [&](const QString& folder, int mb) {
        diskChecks << QStringLiteral("%1:%2").arg(folder).arg(mb);
        return true;
    };
    WriteSystemIni("Params", "NetFileDir", f.privateDir);
    EXPECT_EQ(RunStartup(fake, seams), 5);
    EXPECT_EQ(diskChecks.size(), 1);
}

TEST_F(StartUp, SessionFailureIsShownAndStartUpGoesOnWithTheProgramFolder)
{
    // An exception is the way a session reports failure; its text has to reach the user unchanged.
    seams.OpenSession = [](const QString&, const QString&) { throw std::runtime_error("Databáze je zamčena"); };
    script.Expect(ui::IDOK, "Databáze je zamčena", ui::MB_ICONHAND);
    EXPECT_EQ(RunStartup(fake, seams), 5);
    EXPECT_FALSE(data::SessionOpened);
    // Without a session the shared folder falls back to the program folder, here with a slash at
    // its end.
    EXPECT_EQ(data::SharedDir(), program + "/");
    EXPECT_TRUE(fake.calls.contains("RunMessageLoop"));
}

TEST_F(StartUp, DecliningTheDiskQuestionEndsBeforeAnyWindow)
{
    // The check for 30 MB passes and the one for 5 MB is declined, so the refusal comes at the
    // second question.
    seams.CheckDiskSpace = [](const QString&, int mb) { return mb != 5; };
    EXPECT_EQ(RunStartup(fake, seams), 1);
    EXPECT_TRUE(fake.calls.isEmpty());
    // Giving up this early must not leave a process folder behind either.
    EXPECT_FALSE(QDir(data::ProcessWorkDir()).exists());
}

TEST_F(StartUp, MissingUsersTableNamesBothDataFoldersAndTheSystemIni)
{
    // With a separate network folder the two data folders lie under different roots, and the
    // message has to name each under its own.
    WriteSystemIni("Params", "NetFileDir", tmp.file("net"));
    seams.CreateGlobalModule = [] { return false; };
    // An empty text accepts any box. The full message is compared below, because it contains the
    // temporary paths.
    script.Expect(ui::IDOK, "", ui::MB_ICONHAND);
    EXPECT_EQ(RunStartup(fake, seams), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text,
              "Program nemůže být spuštěn. Nebyla nalezena data programu.\n" + root + "/DATAPRG/GDATA/L\n"
                  + tmp.file("net") + "/DATAPRG/GDATA/S\nNastavení programu je uloženo v souboru " + root
                  + "/DATAPRG/OrbelaSyst.ini");
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "FreeSplash"}));
    // The wait cursor has to be given back on the failing path as well, or it would stay for the
    // rest of the process.
    EXPECT_EQ(sys::WaitCursorLevel(), 0);
}

// Program data whose file is there but cannot be opened (read-only, locked,
// damaged) are not said to be missing: the message says they cannot be
// opened, and its cause follows.
TEST_F(StartUp, ProgramDataThatAreThereButCannotBeOpenedAreNotCalledMissing)
{
    for (const char* folder : {"/DATAPRG/GDATA/L", "/DATAPRG/GDATA/S"}) {
        QDir().mkpath(root + folder);
        QFile file(root + folder + "/data.sqlite");
        // Opening for writing creates the file with no content. That it exists is enough to choose
        // the other message.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    seams.CreateGlobalModule = [] { return false; };
    // The cause is put at the end of the message, after an empty line.
    seams.GlobalModuleError = [] { return QStringLiteral("Do souboru dat nelze zapisovat (jen pro čtení)."); };
    script.Expect(ui::IDOK, "", ui::MB_ICONHAND);
    EXPECT_EQ(RunStartup(fake, seams), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Program nemůže být spuštěn. Data programu nelze otevřít.\n" + root
                                          + "/DATAPRG/GDATA/L\nNastavení programu je uloženo v souboru " + root
                                          + "/DATAPRG/OrbelaSyst.ini\n\nDo souboru dat nelze zapisovat (jen pro čtení).");
}

TEST_F(StartUp, CancelledLogonFreesTheMainWindowUnseenAndCleansUp)
{
    seams.Logon = [] { return false; };
    bool loggedOut = false;
    seams.Logout = [&] { loggedOut = true; };
    // Cancelling the logon is an ordinary end and gives 0, unlike the refused starts with 1.
    EXPECT_EQ(RunStartup(fake, seams), 0);
    // The main window exists before the logon but ShowMainWindow is missing from the list: it is
    // freed without having been seen.
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "CreateMainWindow", "FreeSplash", "FreeMainWindow"}));
    EXPECT_FALSE(StartupLoggedIn());
    SaveStartUpAndLogout(test::TFakeWindows({"TfmMain"}).List(), "", "", seams); // nobody logged in: nothing written
    EXPECT_FALSE(loggedOut);
    EXPECT_FALSE(QFile::exists(data::UserIniFile()));
    EXPECT_FALSE(QDir(data::ProcessWorkDir()).exists());
}

TEST_F(StartUp, LastFirmIsReopenedAndShutDownWritesStartUpThenLogsOut)
{
    {
        TIniFile user(root + "/Orbela.ini"); // the shared folder is the data root once the session is open
        user.WriteString("StartUp", "Firma", "ABC");
        user.WriteBool("StartUp", "TfmLBanka", true);
    }
    QString firmaAsked;
    seams.OpenFirma = [&](const QString& f) { firmaAsked = f; };
    QStringList order;
    // The section is read at the moment of the logoff, which proves that it had been written by
    // then.
    seams.Logout = [&] { order << "Logout:" + TIniFile(data::UserIniFile()).ReadSectionValues("StartUp").join(","); };
    // The windows are restored from the section of the previous run; it must be read before the
    // shut-down replaces it.
    seams.RestoreWindows = [&](TIniFile& ini) { order << "Restore:" + ini.ReadSection("StartUp").join(","); };
    const test::TFakeWindows windows({"TfmMain", "TfmLPokladna"});
    // Stands for closing the main window, which happens while the message loop is still running.
    fake.duringLoop = [&] { SaveStartUpAndLogout(windows.List(), "TfmLPokladna", "ABC", seams); };
    EXPECT_EQ(RunStartup(fake, seams), 5);
    EXPECT_EQ(firmaAsked, QStringLiteral("ABC"));
    // TfmLBanka was open last time but not now, so it is gone from the new section.
    EXPECT_EQ(order, (QStringList{"Restore:Firma,TfmLBanka",
                                  "Logout:TfmMain=1,TfmLPokladna=1,Active=TfmLPokladna,Firma=ABC"}));
}

TEST_F(StartUp, PlantedLinkInPlaceOfTheTemporaryFolderIsRefused)
{
    const QString target = tmp.file("elsewhere");
    Touch(target + "/QRP9.tmp");
    // The link is there before start-up comes to make its temporary folder in the same place. Were
    // it accepted, the clean-up would work in the folder behind it.
    ASSERT_TRUE(QFile::link(target, data::ProcessTempDir()));
    script.Expect(ui::IDOK, "patří jinému uživateli", ui::MB_ICONHAND);
    EXPECT_EQ(RunStartup(fake, seams), 1);
    // Removes the link alone; the target stays, so the next line can look into it.
    QFile::remove(data::ProcessTempDir());
    EXPECT_TRUE(QFile::exists(target + "/QRP9.tmp")); // nothing deleted through the link
    EXPECT_FALSE(fake.calls.contains("CreateMainWindow"));
}

TEST_F(StartUp, WriteStartUpKeepsOnlyThisRunsWindowsAndActiveOnlyWhenGiven)
{
    TIniFile ini(tmp.file("u.ini"));
    ini.WriteBool("StartUp", "TfmOld", true);
    ini.WriteString("StartUp", "Active", "TfmOld");
    ini.WriteString("Main", "W", "800");
    // Both names are empty: Active is then left out and its old value removed, while Firma is
    // written with an empty value.
    WriteStartUp(ini, test::TFakeWindows({"TfmMain"}).List(), "", "");
    // A second object reads the file again, so the result is judged from disk and not from what
    // the first one holds.
    TIniFile again(tmp.file("u.ini"));
    EXPECT_EQ(again.ReadSectionValues("StartUp"), (QStringList{"TfmMain=1", "Firma="}));
    // Only the "StartUp" section is replaced; the other sections keep their values.
    EXPECT_EQ(again.ReadString("Main", "W"), QStringLiteral("800"));
}

TEST(SplashPlacement, CentredOnTheLastMainWindowOrOnTheScreen)
{
    test::TempDir tmp;
    struct Case { const char* ini; QPoint expected; };
    const QSize screen(1000, 800), splash(400, 200);
    // The last window is first pushed into the screen, then the splash is centred on it. With
    // L=900 and W=800 the left edge becomes 1000 - 800 = 200, and 200 + (800 - 400) / 2 = 400.
    // L=-50 becomes 0, which gives 200. Missing L and T count as 0, and the division drops the
    // fraction towards zero, so a splash wider than the window starts at a negative position.
    const Case cases[] = {
        {"", QPoint(300, 300)},                                   // no W: screen centre
        {"[Main]\nH=500\n", QPoint(300, 300)},                    // only W decides
        {"[Main]\nW=800\nH=600\nL=100\nT=50\n", QPoint(300, 250)},
        {"[Main]\nW=800\nH=600\nL=900\nT=700\n", QPoint(400, 400)}, // clamped into the screen
        {"[Main]\nW=800\nH=600\nL=-50\nT=-10\n", QPoint(200, 200)},
        {"[Main]\nW=301\nH=101\n", QPoint(-49, -49)},              // (301-400) div 2 = -49
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = tmp.file(QString("u%1.ini").arg(i++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
        // Closing writes out the buffer before TIniFile reads the file.
        f.close();
        EXPECT_EQ(SplashPosition(TIniFile(path), screen, splash), c.expected) << c.ini;
    }
}

TEST(DiskSpaceCheck, LowSpaceAsksAndTheAnswerDecides)
{
    test::TempDir tmp;
    ui::TScriptedMessageService script;
    EXPECT_TRUE(DefaultCheckDiskSpace(tmp.path(), 1)); // enough: no box
    // 2 to the power of 30 still fits an int, and as megabytes it is far more than an ordinary
    // disk has free, so the question is sure to come.
    const int huge = 1 << 30;
    script.Expect(ui::IDNO, "Volné místo na disku s daty " + tmp.path(), ui::MB_YESNO | ui::MB_ICONEXCLAMATION);
    // Both expectations meet the same question; each names another part of its text and gives
    // another answer.
    script.Expect(ui::IDYES, "Chcete přesto pokračovat?");
    EXPECT_FALSE(DefaultCheckDiskSpace(tmp.path(), huge));
    EXPECT_TRUE(DefaultCheckDiskSpace(tmp.path(), huge));
    EXPECT_TRUE(script.Shown()[0].text.contains("Minimální doporučovaná velikost je 1073741824 MB."));
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
}

} // namespace
