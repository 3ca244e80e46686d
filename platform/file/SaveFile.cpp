/*
 * Writes new content through QSaveFile and replaces the target only at commit. WriteFileReplacing
 * and CopyFileReplacing supply just the callback that fills the device, while SaveFileReplacing
 * handles opening, committing and wording the failure. WriteScratchFile goes its own way, writing
 * directly under the final name.
 */
#include "platform/file/SaveFile.h"

#include "platform/error/ErrorText.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

namespace orbela::file {

namespace {

// A device may take fewer bytes than offered, so the rest is offered again; zero counts as
// failure, or the loop might never end. An empty buffer succeeds without a write.
bool WriteAll(QIODevice& out, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 n = out.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool SaveFileReplacing(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error)
{
    QSaveFile out(path);
    QString reason;
    if (!out.open(QIODevice::WriteOnly)) {
        reason = error::FileFault(out);
    } else if (!write(out)) {
        // The callback can fail for a reason of its own, with no error on the device; the general
        // text then stands in.
        reason = out.error() != QFileDevice::NoError ? error::FileFault(out) : QStringLiteral("zápis nebyl dokončen");
        out.cancelWriting();
    } else if (!out.commit()) {
        reason = error::FileFault(out);
    } else {
        return true;
    }
    // A QSaveFile destroyed without commit removes its temporary file.
    if (error)
        *error = reason;
    return false;
}

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    return SaveFileReplacing(
        path, [&bytes](QIODevice& out) { return WriteAll(out, bytes.constData(), bytes.size()); }, error);
}

bool CopyFileReplacing(const QString& from, const QString& path, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = error::FileFault(in);
        return false;
    }
    // A failed read leaves no error on the output device, so SaveFileReplacing would report only
    // an unfinished write. The cause is kept here and replaces that text below.
    QString readError;
    const bool ok = SaveFileReplacing(
        path,
        [&](QIODevice& out) {
            QByteArray chunk(1 << 16, Qt::Uninitialized);
            for (;;) {
                const qint64 n = in.read(chunk.data(), chunk.size());
                if (n < 0) {
                    readError = error::FileFault(in);
                    return false;
                }
                if (n == 0)
                    return true;
                if (!WriteAll(out, chunk.constData(), n))
                    return false;
            }
        },
        error);
    if (!ok && error && !readError.isEmpty())
        *error = readError;
    return ok;
}

bool WriteScratchFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // Made afresh and exclusively, so a link left at the name is never followed.
    QFile::remove(path);
    QFile out(path);
    // NewOnly refuses a name that exists again after the removal. The flush hands Qt's buffer to
    // the system, so a full disk can show here; the error is checked once more after close.
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && WriteAll(out, bytes.constData(), bytes.size())
        && out.flush()) {
        out.close();
        if (out.error() == QFileDevice::NoError)
            return true;
    }
    if (error)
        *error = error::FileFault(out);
    out.close();
    QFile::remove(path);
    return false;
}

} // namespace orbela::file
