// The plug-in manager with the test plug-ins of tests/fixtures/plugins: which
// libraries of the folder are loaded, connected, told about menus and
// unloaded, in which order, and what the user is told.
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/menus/MainCommands.h"
#include "shell/plugins/Plugins.h"
#include "shell/startup/Startup.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::shell;

namespace {

// The macro is a string literal joined at compile time, so the name comes without prefix and
// ending: "TTestPluginA" gives the path ending in "/libTTestPluginA.so" in the build's plug-in
// folder.
QString Built(const QString& name)
{
    return QStringLiteral(ORBELA_TEST_PLUGIN_DIR "/lib%1.so").arg(name);
}

class PluginManager : public ::testing::Test {
protected:
    // The log path goes into the environment before a test loads its first library, and Log()
    // reads the same file back. The folder prg/PLUGIN is not free to change: tests that call
    // InitPaths with "prg" rely on it being the program's plug-in folder.
    void SetUp() override
    {
        log = tmp.file("plugins.log");
        qputenv("ORBELA_TEST_PLUGIN_LOG", log.toLocal8Bit());
        folder = tmp.file("prg/PLUGIN");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // Frees the program-wide manager even when an ASSERT ended the test early. It comes before
        // the log variable is removed and the boxes are verified, so unloading still has its log
        // and a box shown by it is counted too.
        FreePlugins();
        qunsetenv("ORBELA_TEST_PLUGIN_LOG");
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    }
    // Copies the built plug-in into a folder under another file name.
    void Put(const QString& builtName, const QString& fileName, const QString& into = {})
    {
        // QFile::copy does not replace an existing file, so putting the same file name twice into
        // one folder fails the assertion. A failed ASSERT leaves this helper only; the calling
        // test runs on.
        const QString target = QDir(into.isEmpty() ? folder : into).filePath(fileName);
        ASSERT_TRUE(QFile::copy(Built(builtName), target)) << target.toStdString();
    }
    QStringList Log() const
    {
        QFile f(log);
        // No file means that no plug-in has written anything, which has to compare equal to an
        // empty list of calls.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log without the libraries' own unloading, whose moment is the
    // system's business once the manager has let go.
    QStringList Calls() const { return Log().filter(QRegularExpression(QStringLiteral(":(Connect|MenusChanged)$"))); }

    orbela::test::TempDir tmp;
    QString log;
    QString folder;
    // Tests queue the boxes they expect before the code that shows them; TearDown then reports
    // boxes that differ.
    ui::TScriptedMessageService messages;
};

TEST_F(PluginManager, OnlyPluginsNamingTheirOwnClassAreConnected)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> files; // built plug-in, file name in the folder
        // Count() once the manager is constructed; a library that fails to load or whose Connect
        // throws is not part of it.
        int loaded;
        QStringList calls;
        const char* box; // part of the one box expected; nullptr: none
    };
    // The names ending in A0 and A1 put the bad library first in name order, so the good one
    // proves that loading goes on after a failure. The last case lists B before A to show that the
    // order comes from the file names and not from the copying.
    const Case cases[] = {
        {"the host's own library, any case", {{"TTestPluginA", "LibQPlug.so"}}, 0, {}, nullptr},
        {"a description that names no class", {{"TTestPluginPlain", "libTTestPluginPlain.so"}}, 0, {}, nullptr},
        {"a class other than the description, and an object without the interface",
         {{"TTestPluginWrong", "libTTestPluginWrong.so"}, {"TTestPluginNoIface", "libTTestPluginNoIface.so"}},
         0,
         {},
         nullptr},
        {"not a library at all", {}, 0, {}, nullptr},
        {"a library that fails to load, before a good one",
         {{"TTestPluginBroken", "libTTestPluginA0.so"}, {"TTestPluginA", "libTTestPluginA1.so"}},
         1,
         {"TTestPluginA:Connect", "TTestPluginA:MenusChanged"},
         "Doplněk libTTestPluginA0.so nelze načíst: chybí knihovna libTestPluginDep.so."},
        {"a plug-in whose Connect fails, before a good one",
         {{"TTestPluginThrows", "libTTestPluginA0.so"}, {"TTestPluginA", "libTTestPluginA1.so"}},
         1,
         {"TTestPluginA:Connect", "TTestPluginA:MenusChanged"},
         "Doplněk nelze připojit: chybí jeho tabulky."},
        {"two plug-ins: connected in name order, then told once about the menus",
         {{"TTestPluginB", "libTTestPluginB.so"}, {"TTestPluginA", "libTTestPluginA.so"}},
         2,
         {"TTestPluginA:Connect", "TTestPluginB:Connect", "TTestPluginA:MenusChanged", "TTestPluginB:MenusChanged"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Folder and log both start empty, so a case sees its own files and lines. Two cases also
        // use the name libTTestPluginA0.so, which Put could not copy over a leftover.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::remove(log);
        for (const auto& [built, file] : c.files)
            Put(built, file);
        if (c.files.empty()) { // a file that only looks like a library
            QFile junk(QDir(folder).filePath("libTTestJunk.so"));
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not an ELF file");
        }
        // Queued before the manager exists, because loading and connecting, and with them the box,
        // happen inside its constructor.
        if (c.box)
            messages.Expect(ui::IDOK, QString::fromUtf8(c.box), ui::MB_OK);
        {
            // The constructor loads, connects and tells about the menus; the end of this block
            // destroys the manager, so the checks after it see the log with the unloading
            // included.
            TPlugins plugins(folder);
            EXPECT_EQ(plugins.Count(), c.loaded);
            EXPECT_EQ(Calls(), c.calls);
        }
        // Checked here and not left to TearDown, so that a box that did not appear is reported
        // with the name of its case.
        EXPECT_EQ(messages.Pending(), 0u);
        EXPECT_TRUE(Calls() == c.calls) << "nothing is called while unloading";
        // Dropping the last character turns "TTestPluginA:~" into "TTestPluginA:", and the line
        // looked for is then "TTestPluginA:unload". This asks for the presence of the line; the
        // full order is compared in the test of the menu rebuilds.
        for (const QString& line : Log())
            if (line.endsWith(":~")) {
                EXPECT_TRUE(Log().contains(line.chopped(1) + "unload")) << "its library went after it: "
                                                                          << line.toStdString();
            }
    }
}

TEST_F(PluginManager, WhateverAPluginThrowsIsShownAndTheNextOneFollows)
{
    // The odd plug-in throws what is no std::exception, each time somewhere else.
    struct Case {
        const char* where;
        int loaded;
        QStringList calls;
    };
    // A throw from the constructor or from Connect drops the plug-in: one is loaded and no call of
    // the odd one is logged. A throw from MenusChanged comes after it was connected, so it stays,
    // two are counted, and the next plug-in is still told.
    const Case cases[] = {
        {"constructor", 1, {"TTestPluginA:Connect", "TTestPluginA:MenusChanged"}},
        {"Connect", 1, {"TTestPluginA:Connect", "TTestPluginA:MenusChanged"}},
        {"MenusChanged", 2, {"TTestPluginOdd:Connect", "TTestPluginA:Connect", "TTestPluginA:MenusChanged"}},
    };
    // Copied once for all cases, since just the place of the throw changes. The names again put
    // the odd plug-in before the good one.
    Put("TTestPluginOdd", "libTTestPluginA0.so");
    Put("TTestPluginA", "libTTestPluginA1.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // All three places are reached while the manager is being constructed, so the variable has
        // to be set before that.
        qputenv("ORBELA_TEST_PLUGIN_THROW", c.where);
        QFile::remove(log);
        // The text names the file and not the class, and is the same wherever the exception came
        // from, as there is no message to take from it.
        messages.Expect(ui::IDOK, "Doplněk libTTestPluginA0.so skončil neznámou chybou.", ui::MB_OK);
        {
            TPlugins plugins(folder);
            EXPECT_EQ(plugins.Count(), c.loaded);
            EXPECT_EQ(Calls(), c.calls);
            EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        }
        if (c.loaded == 1) {
            EXPECT_TRUE(Log().contains("TTestPluginOdd:~")) << "the object is freed";
            EXPECT_TRUE(Log().contains("TTestPluginOdd:unload")) << "and its library unloaded";
        }
    }
    qunsetenv("ORBELA_TEST_PLUGIN_THROW");
}

TEST_F(PluginManager, MenusAreToldPerRebuildAndEachObjectGoesBeforeItsLibrary)
{
    Put("TTestPluginA", "libTTestPluginA.so");
    Put("TTestPluginB", "libTTestPluginB.so");
    TStartupSeams seams;
    // LoadPlugins is given no folder, so the paths have to be set first; "prg" makes the fixture's
    // folder the one it looks in.
    data::InitPaths(tmp.file("prg"), tmp.file("root"));
    InstallPluginSeams(seams);
    seams.LoadPlugins();
    ASSERT_TRUE(Plugins());
    MainCommandHooks().RefreshPlugins(); // the end of a menu rebuild
    MainCommandHooks().RefreshPlugins();
    seams.FreePlugins();
    EXPECT_EQ(Plugins(), nullptr);
    MainCommandHooks().RefreshPlugins(); // after the exit: nobody to tell
    // The hooks are program-wide and outlive this test, so the entry is cleared for the tests that
    // follow.
    MainCommandHooks().RefreshPlugins = nullptr;
    // The menus are told once by the loading and once by each of the two refreshes, which makes
    // three pairs; the refresh after FreePlugins adds none. Then each object goes directly before
    // its own library, and A is finished before B begins.
    const QStringList expected = {
        "TTestPluginA:Connect",      "TTestPluginB:Connect",      "TTestPluginA:MenusChanged",
        "TTestPluginB:MenusChanged", "TTestPluginA:MenusChanged", "TTestPluginB:MenusChanged",
        "TTestPluginA:MenusChanged", "TTestPluginB:MenusChanged", "TTestPluginA:~",
        "TTestPluginA:unload",       "TTestPluginB:~",            "TTestPluginB:unload",
    };
    EXPECT_EQ(Log(), expected);
    data::FinalizePaths();
}

TEST_F(PluginManager, OnlyTheFolderBesideTheProgramIsEverLoaded)
{
    data::InitPaths(tmp.file("prg"), tmp.file("root"));
    const QString shared = tmp.file("root/PLUGIN");
    ASSERT_TRUE(QDir().mkpath(shared));
    EXPECT_EQ(QDir(data::PluginDir()), QDir(folder));
    // Anyone who can write the data root could put code there.
    Put("TTestPluginA", "libTTestPluginA.so", shared);
    // A manager is created even when there is nothing to load, so Plugins() can be used here and
    // has a count of 0.
    CreatePlugins();
    EXPECT_EQ(Plugins()->Count(), 0);
    FreePlugins();
    Put("TTestPluginB", "libTTestPluginB.so");
    CreatePlugins();
    EXPECT_EQ(Plugins()->Count(), 1);
    FreePlugins();
    // The log was not cleared between the rounds, so a call to the plug-in lying in the data root
    // would show up here as well.
    EXPECT_EQ(Calls(), (QStringList{"TTestPluginB:Connect", "TTestPluginB:MenusChanged"}));

    // No folder at all: nothing, and nothing to say.
    QDir(folder).removeRecursively();
    // A missing folder is treated like an empty one. No box was queued, so TearDown would report
    // one shown here.
    CreatePlugins();
    EXPECT_EQ(Plugins()->Count(), 0);
    FreePlugins();
    data::FinalizePaths();
}

} // namespace
