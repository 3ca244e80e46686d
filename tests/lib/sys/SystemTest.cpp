/*
 * Starts real child processes and checks how start, finish, exit code and error text are told
 * apart, then asks the system for its names. The process tests rely on a Unix system with /bin/sh
 * and sleep.
 */
#include "lib/sys/FSysSystem.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orbela::sys;

namespace {

TEST(SysProcess, ArgumentsArriveVerbatimNeverThroughAShell)
{
    orbela::test::TempDir tmp;
    // Had a shell read this text, the touch command in it would have created the file checked at
    // the end.
    const QString tricky = "a b;$(touch " + tmp.file("pwned") + ")'\"*";
    // The child compares its own argument with the expected text.
    const TProcessResult r =
        RunProcess("/bin/sh", {"-c", "[ \"$1\" = \"$2\" ] && exit 7", "sh", tricky, tricky}, 20000);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    // Exit code 7 comes only when both arguments reach the child equal, as the test before "&&"
    // must succeed first.
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_FALSE(QFile::exists(tmp.file("pwned")));
}

TEST(SysProcess, TimeOutKillsAndMissingProgramDoesNotStart)
{
    // The child would sleep 30 seconds but gets 200 milliseconds, so it counts as started and not
    // finished.
    const TProcessResult slow = RunProcess("sleep", {"30"}, 200);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
    EXPECT_FALSE(slow.error.isEmpty());

    const TProcessResult none = RunProcess("/nonexistent/program", {}, 1000);
    EXPECT_FALSE(none.started);
    EXPECT_FALSE(none.error.isEmpty());
}

TEST(SysProcess, ConverterThatCannotStartShowsTheCzechError)
{
    orbela::test::TempDir tmp;
    orbela::ui::TScriptedMessageService script;
    script.Expect(orbela::ui::IDOK, "Chyba v provedení programu " + tmp.file("UTILS/UBrix.exe"));
    EXPECT_FALSE(RunBrixConverter(tmp.file("UTILS"), tmp.file("u99o2000")));
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
}

TEST(SysQueries, NamesOfUserAndComputer)
{
    EXPECT_FALSE(GetUserNameStr().isEmpty());
    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_FALSE(GetWindowsVersion().isEmpty());
}

} // namespace
