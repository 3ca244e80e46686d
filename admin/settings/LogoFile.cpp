#include "admin/settings/LogoFile.h"
#include "platform/error/ErrorText.h"

#include <QFile>
#include <QSaveFile>

namespace orbela::admin {

bool ReplaceLogoFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Never written in place: a failure must not touch the old logo.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = error::FileFault(file);
        file.cancelWriting();
        return false;
    }
    return true;
}

void DeleteLogoFile(const QString& path)
{
    QFile::remove(path);
}

} // namespace orbela::admin
