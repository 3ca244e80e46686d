/*
 * Gives the process one temporary folder, made on first use, and stores input bytes there under a
 * given name, so that readers which want a path can be fed from memory.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace orbela::fuzz {

const QString& ScratchFolder()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/orbela-fuzz-XXXXXX")
                                                       : QDir::tempPath() + QStringLiteral("/orbela-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

QString WriteScratch(const QString& Name, const QByteArray& Bytes)
{
    const QString path = ScratchFolder() + u'/' + Name;
    QFile f(path);
    // Truncation keeps the tail of a longer earlier input from staying behind the new bytes.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

} // namespace orbela::fuzz
