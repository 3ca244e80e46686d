/*
 * Checks how a program folder and a data-root argument become the paths of data, work, picture,
 * settings and log files. InitPaths stores both folders in process-wide state and the getters
 * build their strings from it; the shared-folder case also sets the session globals. The fixture
 * clears that state around each case. Folders are created on disk in the last case alone, inside a
 * temporary directory.
 */
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orbela::data;

namespace {

// Resets on both sides: SetUp drops what other tests in the same binary left behind, and TearDown
// keeps an opened session or logged-in user from leaking into the next case.
class FolderPaths : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override
    {
        FinalizePaths();
        ResetGlobals();
    }
};

TEST_F(FolderPaths, DataRootFromArgumentAsTypedWithBackslashesNormalised)
{
    struct Case { const char* arg; const char* root; const char* dataDir; const char* systemIni; };
    // The root keeps its trailing slash as typed, yet joined paths get a single separator:
    // "/srv/DATA/" gives "/srv/DATA/DATA", not "/srv/DATA//DATA".
    const Case cases[] = {
        {"/srv/DATA", "/srv/DATA", "/srv/DATA/DATA", "/srv/DATA/DATAPRG/OrbelaSyst.ini"},
        {"/srv/DATA/", "/srv/DATA/", "/srv/DATA/DATA", "/srv/DATA/DATAPRG/OrbelaSyst.ini"},
        {"D", "D", "D/DATA", "D/DATAPRG/OrbelaSyst.ini"},            // relative, not expanded
        {"D:\\DATA", "D:/DATA", "D:/DATA/DATA", "D:/DATA/DATAPRG/OrbelaSyst.ini"},
    };
    for (const Case& c : cases) {
        // Called repeatedly without FinalizePaths in between, so each call must fully replace the
        // previous root.
        InitPaths("/opt/orbela/bin", c.arg);
        EXPECT_EQ(DataRootDir(), QString(c.root)) << c.arg;
        EXPECT_EQ(DataDir(), QString(c.dataDir)) << c.arg;
        EXPECT_EQ(SystemIniFile(), QString(c.systemIni)) << c.arg;
    }
    // Given without a final slash above, the program folder comes back with one.
    EXPECT_EQ(ProgramDir(), QStringLiteral("/opt/orbela/bin/"));
}

TEST_F(FolderPaths, EmptyArgumentUsesTheUsersDataFolder)
{
    // qgetenv returns an empty array for an unset variable too, so the restore below puts back
    // non-empty values only.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/home/u/.data");
    InitPaths("/opt/orbela/bin/", "");
    EXPECT_EQ(DataRootDir(), QStringLiteral("/home/u/.data/Orbela"));
    // InitPaths already ran with the variable set, so the fallback is checked through
    // DefaultDataRoot, which has to read the environment at the time of the call.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataRoot(), QDir::homePath() + "/.local/share/Orbela");
    if (!saved.isEmpty())
        qputenv("XDG_DATA_HOME", saved);
}

TEST_F(FolderPaths, EveryFolderUnderTheRootKeepsItsCase)
{
    InitPaths("/opt/prg", "/data/root");
    // Three bases are mixed here: plugins and pictures hang under the program folder, backups
    // under the user's home, the rest under the data root.
    const std::pair<QString, QString> cases[] = {
        {DataFileName("FIRMA1"), "/data/root/DATA/FIRMA1"},
        {DataPrgDir(), "/data/root/DATAPRG"},
        {WorkDir(), "/data/root/DATAPRG/WORK"},
        {ResourceDir(), "/data/root/DATAPRG/RESOURCE"},
        {MapDir(), "/data/root/DATAPRG/RESOURCE/MAPA"},
        {SeznamFUFile(), "/data/root/DATAPRG/RESOURCE/SeznamFU.txt"},
        {ReportsIniFile(), "/data/root/DATAPRG/WORK/" + ProcessFolderName() + "/Sestavy.ini"},
        {PluginDir(), "/opt/prg/PLUGIN"},
        {HelpDir(), "/data/root/HELP"},
        {UtilsDir(), "/data/root/UTILS"},
        {ReportsDir(), "/data/root/Sestavy"},
        {TemplatesDir(), "/data/root/Vzory"},
        {BackupDir(), QDir::homePath() + "/ZALOHY/ORBELA"},
        {CommonPicturesDir(), "/opt/prg/DATAPRG/OBRAZY/NOVA/SPOLECNE"},
        {NewPicturesDir("J"), "/opt/prg/DATAPRG/OBRAZY/NOVA/JU"},
        {NewPicturesDir("P"), "/opt/prg/DATAPRG/OBRAZY/NOVA/PU"},
        {NewPicturesDir("H"), "/opt/prg/DATAPRG/OBRAZY/NOVA/DU"},
        {NewPicturesDir(""), "/opt/prg/DATAPRG/OBRAZY/NOVA/DU"},
        {SamplePicturesDir("P"), "/opt/prg/DATAPRG/OBRAZY/PRIKLADY/PU"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got.toStdString(), expected.toStdString());
    // A firm folder name is one path component, never a way out of DATA.
    for (const char* bad : {"", "..", ".", "../x", "a/b", "a\\b"})
        EXPECT_EQ(DataFileName(bad), QString()) << bad;
    EXPECT_EQ(OrderFormFile(), QString()); // the document does not exist
}

TEST_F(FolderPaths, SharedFolderFollowsTheSessionAndIsNeverCached)
{
    InitPaths("/opt/prg/", "/data/root");
    SetSessionNetDir("\\\\srv\\share\\orbela");
    EXPECT_EQ(SharedDataPrgDir(), QStringLiteral("/opt/prg/DATAPRG")); // session not open yet
    EXPECT_EQ(UserIniFileOf("01"), QStringLiteral("/opt/prg/OrbelaUsr01.ini"));
    // Only this flag changes, with no second InitPaths, so a path cached by the calls above would
    // fail the checks below.
    SessionOpened = true;
    EXPECT_EQ(SharedDir(), QStringLiteral("//srv/share/orbela"));
    EXPECT_EQ(SharedDataPrgDir(), QStringLiteral("//srv/share/orbela/DATAPRG"));

    // An id of one or two characters gets its own file; an empty or longer one falls back to
    // Orbela.ini, as does a slash. ".." is accepted because it only becomes part of a file name.
    const std::pair<const char*, const char*> users[] = {
        {"01", "OrbelaUsr01.ini"}, {"A", "OrbelaUsrA.ini"}, {"ABC", "Orbela.ini"}, {"", "Orbela.ini"},
        {"/", "Orbela.ini"}, {"..", "OrbelaUsr...ini"},
    };
    for (const auto& [id, file] : users)
        EXPECT_EQ(UserIniFileOf(id), "//srv/share/orbela/" + QString(file)) << id;

    EXPECT_EQ(UserIniFile(), QStringLiteral("//srv/share/orbela/Orbela.ini")); // nobody logged in
    SetLoggedInUserId("07");
    EXPECT_EQ(UserIniFile(), QStringLiteral("//srv/share/orbela/OrbelaUsr07.ini"));
}

TEST_F(FolderPaths, ProcessFoldersAreDistinctPerProcessAndUnderTheirParents)
{
    InitPaths("/opt/prg", "/data/root");
    const QString name = ProcessFolderName();
    EXPECT_TRUE(name.endsWith("-" + QString::number(QCoreApplication::applicationPid())));
    // The name serves as a single folder component under both the work and the temporary folder.
    EXPECT_FALSE(name.contains('/'));
    EXPECT_EQ(ProcessWorkDir(), "/data/root/DATAPRG/WORK/" + name);
    EXPECT_TRUE(ProcessTempDir().startsWith(QDir::tempPath() + "/orbela-"));
    EXPECT_TRUE(ProcessTempDir().endsWith(name));
}

TEST_F(FolderPaths, LayoutIsCreatedAndTheImportLogStaysUnderData)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file("koren");
    QString error;
    ASSERT_TRUE(EnsureDataRootLayout(root, &error)) << error.toStdString();
    for (const char* f : {"DATA", "DATAPRG/GDATA/L", "DATAPRG/GDATA/S", "DATAPRG/WORK", "DATAPRG/RESOURCE",
                          "PLUGIN", "HELP", "UTILS", "Sestavy", "Vzory"})
        EXPECT_TRUE(QDir(root + "/" + f).exists()) << f;
    EXPECT_TRUE(EnsureDataRootLayout(root, &error)); // again: nothing to do
    // A plain file where the root should be makes folder creation fail whatever rights the test
    // runs with.
    QFile blocker(tmp.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(EnsureDataRootLayout(tmp.file("file"), &error));
    EXPECT_TRUE(error.contains("Nelze vytvořit složku"));

    InitPaths("/opt/prg", root);
    AddImportLog("nic"); // no log yet: nothing written
    EXPECT_TRUE(QDir(root + "/DATA").isEmpty());
    ASSERT_TRUE(StartImportLog("Import.txt"));
    AddImportLog("řádek 1");
    AddImportLog("řádek 2");
    // Read through a second handle while the log is still in use, so each line must have reached
    // the file when AddImportLog returns.
    QFile log(root + "/DATA/Import.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("řádek 1\nřádek 2\n"));
    ClearImportLog();
    EXPECT_EQ(ImportLogFile(), QString());
    // "a/../../x" starts inside DATA but climbs out: "a/.." is DATA itself, and the next ".." is
    // the root.
    for (const char* bad : {"../x.txt", "/etc/x", "a/../../x", ""})
        EXPECT_FALSE(StartImportLog(bad)) << bad;
}

} // namespace
