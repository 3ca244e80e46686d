// Layer: data
// The catalogs and firm lists over a file taken from the input: byte 0 chooses
// the reader ("S.CAT", "rofa99.cat", the two firm lists), the rest is its file.
// Every entry is located, placed and its paths mapped into a fixed
// installation folder. Invariants: no crash and no sanitizer report, the walk
// ends within as many steps as the file has bytes, and every mapped folder and
// found file lies in the installation folder.

#include "FuzzSupport.h"
#include "data/import/BrixPaths.h"
#include "data/import/QGBrixData.h"

#include <QDir>
#include <QFileInfo>

using namespace orbela::data;

namespace {

const QString& Installation()
{
    static const QString inst = [] {
        const QString path = orbela::fuzz::ScratchFolder() + QStringLiteral("/inst");
        QDir().mkpath(path + QStringLiteral("/ADR01/FIRMA"));
        QDir().mkpath(path + QStringLiteral("/dataprg"));
        QFile::link(QStringLiteral("/etc"), path + QStringLiteral("/ETC"));
        return path;
    }();
    return inst;
}

bool Inside(const QString& Path)
{
    if (Path.isEmpty())
        return true;
    // Whatever exists of the path must resolve inside the installation.
    QString p = Path;
    while (!QFileInfo::exists(p) && p.contains(u'/'))
        p = p.left(p.lastIndexOf(u'/'));
    const QString canonical = QFileInfo(p).canonicalFilePath();
    const QString root = QFileInfo(Installation()).canonicalFilePath();
    return canonical == root || canonical.startsWith(root + u'/');
}

void Walk(TBrixData& r, qint64 FileSize, const std::function<void()>& Each)
{
    r.Open();
    if (!r.Active())
        return;
    qint64 steps = 0;
    for (r.First(); !r.Eof(); r.Next()) {
        FUZZ_CHECK(++steps <= FileSize);
        for (int i = 0; i < r.Fields().Count(); ++i) {
            r.Fields().Items(i)->AsTrimmedString();
            r.Fields().Items(i)->AsFloat();
        }
        Each();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    orbela::fuzz::TInput in(Data, Size);
    const int kind = in.Byte() % 4;
    const QByteArray file = in.Rest();
    const QString inst = Installation();
    switch (kind) {
    case 0: {
        orbela::fuzz::WriteScratch("inst/s.cat", file);
        TOrbela5xCatalog cat(inst);
        Walk(cat, file.size(), [&] {
            const QString folder = cat.EntryFolder(inst, inst + QStringLiteral("/FIRMA"), inst);
            FUZZ_CHECK(Inside(folder));
            FUZZ_CHECK(Inside(MapDosFolder(inst, cat.Cesta->AsTrimmedString())));
        });
        cat.Locate(QStringLiteral("ADR01"));
        break;
    }
    case 1: {
        orbela::fuzz::WriteScratch("inst/ROFA99.CAT", file);
        TRofaCatalog cat(inst, 99);
        const QString adr01 = MapDosFolder(inst, cat.Adr01Folder());
        FUZZ_CHECK(Inside(adr01));
        Walk(cat, file.size(), [&] {
            FUZZ_CHECK(Inside(cat.EntryPath(inst, adr01, cat.NazevUlohy->AsTrimmedString())));
            FUZZ_CHECK(Inside(FindIgnoringCase(inst, DosFileNamePart(cat.Cesta->AsTrimmedString()))));
        });
        break;
    }
    case 2: {
        orbela::fuzz::WriteScratch("inst/dataprg/Firmy.000", file);
        TOrbelaFirmy firmy(JoinIgnoringCase(inst, {QStringLiteral("DATAPRG")}));
        Walk(firmy, file.size(), [&] {
            const QString folder = firmy.Adresar->AsTrimmedString() + u'.' + firmy.Rok->AsString();
            FUZZ_CHECK(Inside(JoinIgnoringCase(inst, {folder})));
        });
        break;
    }
    default: {
        orbela::fuzz::WriteScratch("inst/firmy.000", file);
        TRofaFirmy firmy(inst, false);
        Walk(firmy, file.size(), [&] { FUZZ_CHECK(Inside(JoinIgnoringCase(inst, {firmy.Dir->AsTrimmedString()}))); });
        break;
    }
    }
    return 0;
}
