/*
 * Holds the report engine's process-wide settings in one static TEnv, guarded by its mutex.
 * Setters replace a setting under the lock; getters read it there and fall back to the system
 * clock or temp folder when none was set. The ini files have no fallback: until a list is set,
 * RpIniReadAllowed refuses every file.
 */
#include "platform/report/RpEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace orbela::report {

namespace {
struct TEnv {
    QMutex mutex;
    std::function<QDateTime()> clock;
    QString spool;
    QStringList iniFiles;
};
TEnv& Env()
{
    static TEnv env;
    return env;
}
} // namespace

void RpSetClock(std::function<QDateTime()> clock)
{
    QMutexLocker l(&Env().mutex);
    Env().clock = std::move(clock);
}

QDateTime RpNow()
{
    std::function<QDateTime()> c;
    {
        QMutexLocker l(&Env().mutex);
        // The copy lets the clock run outside the lock: QMutex is not recursive, so a clock that
        // called RpSetClock would otherwise block forever.
        c = Env().clock;
    }
    return c ? c() : QDateTime::currentDateTime();
}

void RpSetSpoolDir(const QString& folder)
{
    QMutexLocker l(&Env().mutex);
    Env().spool = folder;
}

QString RpSpoolDir()
{
    QMutexLocker l(&Env().mutex);
    return Env().spool.isEmpty() ? QDir::tempPath() : Env().spool;
}

QString RpCanonicalFile(const QString& file)
{
    if (file.isEmpty())
        return QString();
    const QFileInfo fi(file);
    const QString canonical = fi.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist.
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

void RpSetIniReadFiles(const QStringList& files)
{
    QStringList c;
    for (const QString& f : files)
        if (!f.isEmpty())
            c << RpCanonicalFile(f);
    QMutexLocker l(&Env().mutex);
    Env().iniFiles = c;
}

bool RpIniReadAllowed(const QString& file)
{
    const QString c = RpCanonicalFile(file);
    if (c.isEmpty())
        return false;
    QStringList allowed;
    {
        QMutexLocker l(&Env().mutex);
        allowed = Env().iniFiles;
    }
    // An allowed file created after it was handed in: compare its canonical path now.
    for (const QString& a : allowed)
        if (a == c || RpCanonicalFile(a) == c)
            return true;
    return false;
}

} // namespace orbela::report
