#pragma once
// Stations as real processes of the test program: the test starts its own
// program again with a station's lines in an environment variable; in that
// process a global test environment does the station's work and ends before
// any test runs. The station reports by lines on its standard output.

#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orbela::test::stations {

// A line to the test that started the station.
inline void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A station's user who expects no box: every box is kept as a fault and
// answered No.
class TUnexpectedBoxes final : public ui::IMessageService {
public:
    int MessageBox(const QString& text, const QString&, int) override
    {
        unexpected << text;
        return ui::IDNO;
    }
    void SetBusyCursor(bool) override {}
    QStringList unexpected;
};

// The process's globals as the program sets them at start-up on the data root.
inline void BeginStation(const QString& programDir, const QString& dataRoot)
{
    data::ResetModuleSeams();
    data::ResetGlobals();
    data::InitPaths(programDir, dataRoot);
    data::SetSessionNetDir(dataRoot);
    data::SessionOpened = true;
}

inline void EndStation()
{
    ui::SetMessageService(nullptr);
    data::FinalizePaths();
}

using TStationWork = int (*)(const QStringList& lines);

// In a process started with `variable` set, runs the work with its lines and
// ends the process with the work's exit code; an escaping error is said and
// ends it with 1.
class TStationEnvironment final : public ::testing::Environment {
public:
    TStationEnvironment(const char* variable, TStationWork work) : variable_(variable), work_(work) {}
    void SetUp() override
    {
        const QByteArray spec = qgetenv(variable_);
        if (spec.isEmpty())
            return;
        int code = 1;
        try {
            code = work_(QString::fromUtf8(spec).split(QLatin1Char('\n')));
        } catch (const std::exception& e) {
            Say(QStringLiteral("exception %1").arg(QString::fromUtf8(e.what())));
        }
        std::fflush(stdout);
        std::_Exit(code);
    }

private:
    const char* variable_;
    TStationWork work_;
};

inline ::testing::Environment* RegisterStation(const char* variable, TStationWork work)
{
    return ::testing::AddGlobalTestEnvironment(new TStationEnvironment(variable, work));
}

// Starts the test program as a station; `suite` names the tests of the
// station's own suite, so the process links what the station needs. The
// station's log (its standard error) goes to `logFile`, or to the test's own
// standard error: never to a pipe nobody reads while the test waits for
// another station, where a full pipe would stop the station in the middle of
// its work, holding its locks.
inline std::unique_ptr<QProcess> StartStation(const char* variable, const QString& suite, const QStringList& lines,
                                              const QString& logFile = {})
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), lines.join(QLatin1Char('\n')));
    p->setProcessEnvironment(env);
    if (logFile.isEmpty())
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        p->setStandardErrorFile(logFile);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=%1.*").arg(suite)});
    return p;
}

inline bool IsOwnLine(const QString& line)
{
    return !line.startsWith(QLatin1String("Note:")) && !line.startsWith(QLatin1Char('['))
           && !line.trimmed().isEmpty();
}

// The station's own lines of what it wrote (the test program's lines passed over).
inline QStringList OwnLines(const QByteArray& output)
{
    QStringList lines;
    for (const QString& l : QString::fromUtf8(output).split(QLatin1Char('\n')))
        if (IsOwnLine(l))
            lines << l.trimmed();
    return lines;
}

// Runs a station to its end: its own lines, then "exit N" when it failed, or
// "timeout" when it did not end within two minutes (it is then stopped).
inline QStringList RunStationToEnd(const char* variable, const QString& suite, const QStringList& lines)
{
    auto p = StartStation(variable, suite, lines);
    if (!p->waitForFinished(120000)) {
        p->kill();
        p->waitForFinished(5000);
        return {QStringLiteral("timeout")};
    }
    QStringList out = OwnLines(p->readAllStandardOutput());
    if (p->exitCode() != 0)
        out << QStringLiteral("exit %1").arg(p->exitCode());
    return out;
}

} // namespace orbela::test::stations
