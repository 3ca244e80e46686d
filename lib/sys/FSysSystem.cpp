/*
 * Answers who and where the program runs, and runs other programs to their end. The three name
 * questions look first in one shared array of substitutes, which TSystemNamesOverride fills and
 * puts back, and ask the system only where the entry is null. RunProcess does the launching and
 * reports through TProcessResult; RunBrixConverter builds on it and turns a failed start into a
 * message box.
 */
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/error/ErrorText.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace orbela::sys {

namespace {
// The stand-in answers: user name, computer name, registered owner.
QString g_names[3];
} // namespace

TSystemNamesOverride::TSystemNamesOverride(const QString& userName, const QString& computerName,
                                           const QString& registeredOwner)
{
    // The whole array is saved, replaced entries or not, so nested overrides must end in reverse
    // order of their creation.
    const QString now[3] = {userName, computerName, registeredOwner};
    for (int i = 0; i < 3; ++i) {
        previous_[i] = g_names[i];
        if (!now[i].isNull())
            g_names[i] = now[i];
    }
}

TSystemNamesOverride::~TSystemNamesOverride()
{
    for (int i = 0; i < 3; ++i)
        g_names[i] = previous_[i];
}

QString GetWindowsVersion()
{
    return QStringLiteral("%1 %2 (%3 %4)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(), QSysInfo::kernelType(),
             QSysInfo::kernelVersion())
        .trimmed();
}

QString GetRegisteredOwner()
{
    // Null, not empty, means no substitute: an empty text given on purpose is returned as the
    // answer.
    if (!g_names[2].isNull())
        return g_names[2];
    const passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_gecos)
        return {};
    // The account's full-name entry may hold more parts after commas: "Full Name,Room 1" gives
    // "Full Name".
    return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString GetComputerNameStr()
{
    if (!g_names[1].isNull())
        return g_names[1];
    return QSysInfo::machineHostName();
}

QString GetUserNameStr()
{
    if (!g_names[0].isNull())
        return g_names[0];
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

TProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                          const QString& workingDir)
{
    TProcessResult r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    // A failed start returns with started and finished false and exitCode still -1; only the error
    // text is filled.
    if (!p.waitForStarted(30000)) {
        r.error = error::Sentence(error::ProcessFault(p));
        return r;
    }
    r.started = true;
    if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        r.error = error::Sentence(error::ProcessFault(p));
        // The error is read before the kill, so it describes the time-out and not the killing. The
        // second wait, of at most 5 seconds, lets the killed process be collected before p is
        // destroyed.
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    if (!r.finished)
        r.error = error::Sentence(error::ProcessFault(p));
    return r;
}

bool RunBrixConverter(const QString& folder, const QString& listFile)
{
    const QString program = WithBackslash(folder) + QStringLiteral("UBrix.exe");
    const QString list = GetShortPath(listFile);
    try {
        // An empty list stays empty here, because absoluteFilePath is asked only for a list that
        // exists.
        const QString argument = list.isEmpty() ? QString() : QFileInfo(list).absoluteFilePath();
        const TProcessResult r = RunProcess(program, {argument}, -1);
        if (!r.started) {
            ErrorBox(QString(), QStringLiteral("Chyba v provedení programu %1").arg(program + QLatin1Char(' ') + list));
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orbela::sys
