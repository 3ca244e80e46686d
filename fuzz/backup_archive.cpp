// Layer: admin
// The input is a backup archive: it is read, its entries are checked and
// every area is restored into a data root of its own (no firm database, no
// program database there beforehand).
// Invariants: no crash and no sanitizer report; nothing is written outside
// the data root (the scratch folder holds only the archive and the root);
// and when the archive was refused, the root holds nothing.

#include "FuzzSupport.h"

#include "admin/backup/Restore.h"
#include "data/paths/Paths.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QDirIterator>

using namespace orbela;
using namespace orbela::admin::backup;

namespace {

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool once = [] {
        data::SetDiskFreeSource([](const QString&) { return qint64(1000); });
        return true;
    }();
    (void)once;
    const QString scratch = orbela::fuzz::ScratchFolder();
    const QString root = QDir(scratch).filePath("root");
    sys::DeleteDirectory(root);
    QDir().mkpath(root);
    const QString archive = orbela::fuzz::WriteScratch("a.zip", QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    const QStringList before = FilesUnder(scratch);
    const QStringList tempBefore = FilesUnder(data::ProcessTempDir());

    TAreaRoots roots;
    roots.Firma = QStringLiteral("Fuzz");
    roots.FirmLocal = roots.FirmShared = QDir(root).filePath("firma");
    roots.Shared = root;
    roots.PrgLocal = roots.PrgShared = QDir(root).filePath("DATAPRG");
    {
        TRestoreArchive a(archive);
        QString error;
        bool restored = false;
        {
            db::TSession session(QDir(root).filePath("main.sqlite"));
            restored = RestoreArchive(session, a, roots, TRestoreChoice{}, {}, error);
        }
        if (a.Readable() && !a.Refusal().isEmpty()) {
            FUZZ_CHECK(!restored);
            for (const QString& f : FilesUnder(root))
                FUZZ_CHECK(f.startsWith(QLatin1String("main.sqlite")));
        }
    }
    QStringList after = FilesUnder(scratch);
    after.erase(std::remove_if(after.begin(), after.end(), [](const QString& f) { return f.startsWith("root/"); }),
                after.end());
    FUZZ_CHECK(after == before);
    FUZZ_CHECK(FilesUnder(data::ProcessTempDir()) == tempBefore); // the staging folder is gone
    return 0;
}
