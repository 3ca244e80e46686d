// The program's application: its event loop is woken once for any number of
// events posted before it runs (opening a window posts a few hundred: each
// widget's polish, its layout, its repaint), and the programs it starts get
// the environment it was started with; its dialogs are Qt's own.

#include "platform/ui/ui/Application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace orbela::ui {
namespace {

// The write calls this thread made so far, as the system counts them.
qint64 WritesOfThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST(Application, EventsPostedBeforeTheLoopRunsWakeItOnce)
{
    ASSERT_NE(dynamic_cast<TApplication*>(QCoreApplication::instance()), nullptr);
    QObject target;
    const qint64 before = WritesOfThisThread();
    if (before < 0)
        GTEST_SKIP() << "the system does not count this thread's writes";
    for (int i = 0; i < 200; ++i)
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    const qint64 after = WritesOfThisThread();
    QCoreApplication::removePostedEvents(&target);
    EXPECT_LE(after - before, 1);
}

// Whether the variable was in the environment this process was started with.
bool StartedWith(const QByteArray& name)
{
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return true;
    return false;
}

TEST(Application, TheEventLoopsChoiceStaysOutOfTheEnvironmentOfProgramsItStarts)
{
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().contains(QStringLiteral("QT_NO_GLIB")),
              StartedWith(QByteArrayLiteral("QT_NO_GLIB")));
}

TEST(Application, ItsDialogsAreQtsOwnNotThePlatformThemes)
{
    // A theme's native dialog would need GLib's event loop to close.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

} // namespace
} // namespace orbela::ui
