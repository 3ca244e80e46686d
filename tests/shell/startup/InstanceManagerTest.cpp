/*
 * Plays both sides of the single-instance hand-over inside one process: the first copy stays on
 * the test's thread and the second starts on a thread of its own. While the second runs, the
 * test's thread keeps processing events, so that the first can take the arguments and answer.
 * Further cases hold the gate lock to see a start wait or give up, and compare the server names
 * made from differently written folders.
 */
#include "shell/startup/InstanceManager.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using orbela::shell::TInstanceManager;

#include "support/QtPrinters.h"

namespace {

// Runs a second start on its own thread while this thread serves events,
// as the running copy's message loop would.
TInstanceManager::TResult SecondStart(const QString& root, const QStringList& args, int timeoutMs)
{
    std::atomic<int> result{-1};
    QThread* t = QThread::create([&] {
        TInstanceManager second;
        // The second manager is created, used and destroyed on the new thread; just its result
        // crosses over, through the atomic.
        result = static_cast<int>(second.Start(root, args, timeoutMs));
    });
    t->start();
    const QDeadlineTimer deadline(20000);
    // The deadline ends the event processing but not the wait below, which then lasts until Start
    // returns by its own timeoutMs.
    while (!t->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t->wait();
    delete t;
    return static_cast<TInstanceManager::TResult>(result.load());
}

QString GatePath(const QString& root)
{
    return TInstanceManager::GatePath(root);
}

TEST(InstanceGuard, FirstListensAndSecondHandsOverItsArguments)
{
    orbela::test::TempDir tmp;
    TInstanceManager first;
    ASSERT_EQ(first.Start(tmp.path(), {"orbela"}, 2000), TInstanceManager::TResult::First);
    int calls = 0;
    first.OnOtherInstance = [&] { ++calls; };
    // The accented letters and the empty last argument check that the transfer keeps the encoding
    // and does not drop empty entries.
    const QStringList args{"orbela", tmp.path(), "Účetní rok 2024", ""};
    EXPECT_EQ(SecondStart(tmp.path(), args, 5000), TInstanceManager::TResult::HandedOver);
    EXPECT_EQ(first.LastCommandLine, args);
    EXPECT_EQ(calls, 1);

    // Without a handler the hand-over is still answered and stored.
    first.OnOtherInstance = nullptr;
    EXPECT_EQ(SecondStart(tmp.path(), {"x"}, 5000), TInstanceManager::TResult::HandedOver);
    EXPECT_EQ(first.LastCommandLine, QStringList{"x"});
}

TEST(InstanceGuard, StartWaitsForTheGateThenHandsOverOrGivesUp)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.path();
    // A second start arrives while the first copy holds the gate and is not
    // listening yet: it waits, then hands over.
    std::atomic<int> result{-1};
    QThread* second = nullptr;
    TInstanceManager first;
    // Called inside first.Start with the gate closed. The pause of 300 ms lets the other thread
    // reach the gate, and its limit of 5000 ms is long enough that it is still waiting when the
    // gate opens.
    first.WhileGateHeld = [&] {
        second = QThread::create([&] {
            TInstanceManager m;
            result = static_cast<int>(m.Start(root, {"waiting"}, 5000));
        });
        second->start();
        QThread::msleep(300);
    };
    ASSERT_EQ(first.Start(root, {"orbela"}, 2000), TInstanceManager::TResult::First);
    const QDeadlineTimer deadline(20000);
    while (!second->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second->wait();
    delete second;
    EXPECT_EQ(result.load(), static_cast<int>(TInstanceManager::TResult::HandedOver));
    EXPECT_EQ(first.LastCommandLine, QStringList{"waiting"});

    // A gate that stays closed: the second start gives up and ends.
    QLockFile stuck(GatePath(tmp.file("other")));
    // The lock is held until the end of the test, so the start below uses up its 200 ms and
    // returns TimedOut.
    ASSERT_TRUE(stuck.tryLock(0));
    TInstanceManager late;
    EXPECT_EQ(late.Start(tmp.file("other"), {"x"}, 200), TInstanceManager::TResult::TimedOut);
}

TEST(InstanceGuard, ServerNameDependsOnTheFolderNotItsSpelling)
{
    orbela::test::TempDir tmp;
    QDir().mkpath(tmp.file("a/b"));
    EXPECT_EQ(TInstanceManager::ServerName(tmp.file("a/b")), TInstanceManager::ServerName(tmp.file("a/./b/")));
    // A backslash counts as a folder separator, so both spellings give one name.
    EXPECT_EQ(TInstanceManager::ServerName(tmp.file("a/b")), TInstanceManager::ServerName(tmp.file("a\\b")));
    EXPECT_NE(TInstanceManager::ServerName(tmp.file("a/b")), TInstanceManager::ServerName(tmp.file("a")));
    const QFileInfo socket(TInstanceManager::ServerName(tmp.file("a")));
    EXPECT_TRUE(socket.isAbsolute());
    EXPECT_TRUE(socket.fileName().startsWith("orbela-"));
    // The path of a Unix socket has room for only about a hundred bytes, so the length is measured
    // in UTF-8 bytes and not in characters.
    EXPECT_LT(socket.filePath().toUtf8().size(), 100);
}

} // namespace
