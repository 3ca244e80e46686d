// The single-instance hand-over between two real processes of the program,
// run on the offscreen platform. Every wait is bounded.

#include "data/schema/DataSetup.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(ORBELA_BINARY_DIR "/app/orbela");

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits (at most 30 s) until the file has a line beginning with prefix.
QString WaitForLine(const QString& path, const QString& prefix)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const QString& line : ReadText(path).split('\n'))
            if (line.startsWith(prefix))
                return line;
        QThread::msleep(50);
    }
    return {};
}

// A data root with the program-wide tables, as the program needs to start.
QString PreparedRoot(const QString& root)
{
    QString error;
    EXPECT_TRUE(orbela::schema::SetupDataRoot(root, &error)) << error.toStdString();
    return root;
}

struct TRunning {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString probe;
};

TRunning Start(const QString& root, const QString& probe, const QStringList& extra = {}, bool closeOnHandOver = true)
{
    TRunning r;
    r.probe = probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORBELA_TEST_PROBE", probe);
    if (closeOnHandOver)
        env.insert("ORBELA_TEST_CLOSE_ON_HANDOVER", "1");
    r.process->setProcessEnvironment(env);
    r.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    r.process->start(kProgram, QStringList{root} + extra);
    r.process->waitForStarted(10000);
    return r;
}

void Stop(TRunning& r)
{
    if (r.process->state() != QProcess::NotRunning) {
        r.process->kill();
        r.process->waitForFinished(5000);
    }
}

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheRunningCopyAndEnds)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    orbela::test::TempDir tmp;
    const QString root = PreparedRoot(tmp.file("koren"));

    TRunning first = Start(root, tmp.file("first.txt"));
    const QString ready = WaitForLine(first.probe, "ready ");
    ASSERT_FALSE(ready.isEmpty()) << "the first copy did not start";
    EXPECT_TRUE(ready.endsWith("Orbela 2000")) << ready.toStdString(); // the main window's caption
    const QString pid = ready.section(' ', 1, 1);
    const QString work = root + "/DATAPRG/WORK";
    EXPECT_EQ(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("-" + pid).size(), 1);

    // The same data root written another way still reaches the same copy.
    TRunning second = Start(root + "/./", tmp.file("second.txt"), {"--firma", "Žluťoučký kůň", "a\tb"});
    ASSERT_TRUE(second.process->waitForFinished(15000));
    EXPECT_EQ(second.process->exitCode(), 0);
    EXPECT_EQ(ReadText(second.probe), QString()); // it showed no window, ran no loop

    const QString front = WaitForLine(first.probe, "front ");
    ASSERT_FALSE(front.isEmpty());
    const QStringList handed = front.mid(6).section(" visible=", 0, 0).split('\t');
    EXPECT_EQ(handed.mid(1), (QStringList{root + "/./", "--firma", "Žluťoučký kůň", "a", "b"}));
    EXPECT_TRUE(front.endsWith("visible=1 active=1")) << front.toStdString(); // raised and activated

    // The first copy closes (test switch) and removes its own work folder.
    ASSERT_TRUE(first.process->waitForFinished(15000));
    EXPECT_EQ(first.process->exitCode(), 0);
    EXPECT_TRUE(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("-" + pid).isEmpty());
    Stop(first);
    Stop(second);
}

TEST(SingleInstance, EachDataRootHasItsOwnCopy)
{
    orbela::test::TempDir tmp;
    PreparedRoot(tmp.file("a"));
    PreparedRoot(tmp.file("b"));
    TRunning a = Start(tmp.file("a"), tmp.file("a.txt"));
    TRunning b = Start(tmp.file("b"), tmp.file("b.txt"));
    ASSERT_FALSE(WaitForLine(a.probe, "ready ").isEmpty());
    ASSERT_FALSE(WaitForLine(b.probe, "ready ").isEmpty()); // not handed over to a

    TRunning toB = Start(tmp.file("b"), tmp.file("toB.txt"), {"pro-b"});
    ASSERT_TRUE(toB.process->waitForFinished(15000));
    EXPECT_TRUE(WaitForLine(b.probe, "front ").contains("pro-b"));
    ASSERT_TRUE(b.process->waitForFinished(15000));
    EXPECT_EQ(a.process->state(), QProcess::Running);
    EXPECT_FALSE(ReadText(a.probe).contains("front "));

    TRunning toA = Start(tmp.file("a"), tmp.file("toA.txt"), {"pro-a"});
    ASSERT_TRUE(toA.process->waitForFinished(15000));
    EXPECT_TRUE(WaitForLine(a.probe, "front ").contains("pro-a"));
    ASSERT_TRUE(a.process->waitForFinished(15000));
    for (TRunning* r : {&a, &b, &toA, &toB})
        Stop(*r);
}

TEST(SingleInstance, CopyKilledWithoutCleanUpDoesNotBlockTheNextStart)
{
    orbela::test::TempDir tmp;
    const QString root = PreparedRoot(tmp.file("r"));
    TRunning dead = Start(root, tmp.file("dead.txt"));
    const QString ready = WaitForLine(dead.probe, "ready ");
    ASSERT_FALSE(ready.isEmpty());
    const QString pid = ready.section(' ', 1, 1);
    Stop(dead); // SIGKILL: socket file and work folder stay behind

    TRunning next = Start(root, tmp.file("next.txt"));
    ASSERT_FALSE(WaitForLine(next.probe, "ready ").isEmpty());
    // The dead copy's work folder is gone, the new copy's is there.
    const QStringList folders = QDir(root + "/DATAPRG/WORK").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(folders.filter("-" + pid).isEmpty());
    EXPECT_EQ(folders.size(), 1);
    TRunning hand = Start(root, tmp.file("hand.txt"), {"x"});
    ASSERT_TRUE(hand.process->waitForFinished(15000));
    ASSERT_TRUE(next.process->waitForFinished(15000));
    for (TRunning* r : {&next, &hand})
        Stop(*r);
}

} // namespace
