#pragma once
// What a builder of a file under a temporary name leaves when it is killed: a
// process of its own claims a name for base in folder, writes the file and a
// journal beside it and is killed before it cleans up. Gives the temporary
// file's name (empty when the claim failed).

#include "platform/file/OwnedTempFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orbela::test {

inline QString KilledBuilder(const QString& folder, const QString& base)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        file::TOwnedTempFile temp;
        if (temp.Claim(folder, base)) {
            for (const QString& path : {temp.Path(), temp.Path() + QStringLiteral("-journal")}) {
                QFile f(path);
                if (f.open(QIODevice::WriteOnly))
                    f.write("half written");
            }
            const QByteArray name = QFileInfo(temp.Path()).fileName().toUtf8() + '\n';
            if (::write(fds[1], name.constData(), size_t(name.size())) < 0)
                ::_exit(1);
        }
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ::close(fds[1]);
    QByteArray said;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        said += c;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(said);
}

} // namespace orbela::test
