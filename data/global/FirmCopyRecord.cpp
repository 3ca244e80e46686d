#include "data/global/FirmCopyRecord.h"

#include "data/global/TdmG.h"
#include "data/schema/DataSetup.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/DatabaseCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orbela::data {

namespace {

const QString kBase = QStringLiteral("firmcopy");
const QString kMissing = QStringLiteral("M "), kModule = QStringLiteral("C ");

// The outermost of folder and its parents that does not exist (empty: it exists).
QString OutermostMissing(const QString& folder)
{
    QString outermost;
    for (QString f = QDir::cleanPath(folder); !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        outermost = f;
        if (QFileInfo(f).path() == f)
            break;
    }
    return outermost;
}

} // namespace

TFirmCopyRecord::~TFirmCopyRecord() = default;   // the owned file goes with its owner lock

bool TFirmCopyRecord::Begin(const QString& folder, const QStringList& targets, const QStringList& moduleFolders)
{
    if (file_.Path().isEmpty() && (!QDir().mkpath(folder) || !file_.Claim(folder, kBase)))
        return false;
    QStringList lines;
    const auto add = [&](const QString& line) {
        if (!lines_.contains(line) && !lines.contains(line))
            lines << line;
    };
    for (const QString& t : targets) {
        const QString missing = OutermostMissing(t);
        if (!missing.isEmpty())
            add(kMissing + missing);
    }
    for (const QString& m : moduleFolders) {
        const QString missing = OutermostMissing(m);
        if (!missing.isEmpty())
            add(kMissing + missing);
        add(kModule + QDir::cleanPath(m));
    }
    if (lines.isEmpty())
        return true;
    // Appended whole lines: a record cut by a kill ends in a part line, which
    // the reader leaves out.
    QFile f(file_.Path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush())
        return false;
    f.close();
    lines_ << lines;
    file::SyncFolder(folder);
    return true;
}

bool TFirmCopyRecord::BeginPart(const QString& folder, const QString& firmFolder, bool shared)
{
    return Begin(folder, {firmFolder}, FirmPartFolders(firmFolder, shared));
}

QStringList FirmPartFolders(const QString& firmFolder, bool shared)
{
    QStringList folders;
    for (const QString& sub : schema::FirmModuleFolders())
        if (sub.endsWith(QLatin1String("/S")) == shared)
            folders << QDir(firmFolder).filePath(sub);
    return folders;
}

int RemoveKilledFirmCopies(TdmG& g, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    // The records of dead owners, read while their owners' locks are held here.
    QStringList dead;
    file::RemoveDeadTempFiles(folder, kBase, [&](const QString& name) {
        // Killed before its record was written: nothing was made yet.
        QFile f(QDir(folder).filePath(name));
        dead << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        return true;   // removed below, once what it names is gone
    });
    for (const QString& record : dead) {
        QStringList lines = record.split(QLatin1Char('\n'));
        lines.removeLast();   // the part after the last line end: empty, or cut by the kill
        for (const QString& line : lines) {
            const QString path = line.mid(2);
            if (path.isEmpty() || !QFileInfo(path).isDir())
                continue;
            if (line.startsWith(kModule))
                db::RemoveDeadCopies(path);
            else if (line.startsWith(kMissing) && g.MayDeleteFirmFolder(path, QString()))
                sys::DeleteDirectory(path);
        }
    }
    if (!dead.isEmpty())
        file::RemoveDeadTempFiles(folder, kBase);
    return int(dead.size());
}

} // namespace orbela::data
