#include "support/TempDir.h"
#include <QDir>
#include <stdexcept>

namespace orbela::test {

static QString testTempBase()
{
    // Real disk, not tmpfs, so SQLite's journal and fsync behave as in use.
    QString base = QDir::tempPath() + QStringLiteral("/orbela-tests");
    QDir().mkpath(base);
    return base + QStringLiteral("/t-XXXXXX");
}

TempDir::TempDir() : dir_(testTempBase())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

} // namespace orbela::test
