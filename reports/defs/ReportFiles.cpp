/*
 * Finds unused names for scratch templates and fills a folder tree with delivered files without
 * overwriting what is there. The copy walks the source recursively and compares the parsed name of
 * each .txt file with the definitions already in the target, so a renamed definition still counts
 * as present. The first failure ends the whole walk and leaves the files copied so far in place.
 */
#include "reports/defs/ReportFiles.h"

#include "data/paths/Paths.h"
#include "reports/defs/ReportRec.h"
#include "lib/utils/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orbela::reports {

QString NewScratchTemplatePath()
{
    const QString folder = data::ProcessWorkDir();
    QDir().mkpath(folder);
    QString n;
    for (;;) {
        n = lib::IncrementText(n);
        const QString path = folder + QStringLiteral("/_") + n + QStringLiteral(".qr2");
        // The file is not created here, so two calls with no write in between return the same
        // path.
        if (!QFileInfo::exists(path))
            return path;
    }
}

namespace {

// The user's own form of a delivered definition: the same prefix, kind and
// title, whatever its state letter and flags became (edited S -> R, made the
// default with "#").
bool HasDefinitionLike(const QString& folder, const QString& fileName)
{
    const TReportFileName d = ParseReportFileName(fileName);
    // Without two letters before the "@" there is no kind to compare, and only an existing file of
    // the same name stops the copy.
    if (d.Letters.size() != 2)
        return false;
    for (const QString& f : DefinitionFileNames(folder)) {
        const TReportFileName u = ParseReportFileName(f);
        if (u.Letters.size() == 2 && u.Prefix == d.Prefix && u.Letters[0] == d.Letters[0] && u.Title == d.Title)
            return true;
    }
    return false;
}

} // namespace

bool CopyDeliveredReports(const QString& from, const QString& to, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(to))
        return fail(QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(to)));
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.fileName().startsWith(QLatin1Char('.')))
            continue;
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            // The nested call has already filled *error, so its failure is passed up unchanged.
            if (!CopyDeliveredReports(e.filePath(), target, error))
                return false;
        } else if (QFileInfo::exists(target)
                   || (e.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
                       && HasDefinitionLike(to, e.fileName()))) {
            // A skipped file counts as success, which lets the copy run again over a filled
            // folder.
            continue;
        } else if (!QFile::copy(e.filePath(), target)) {
            return fail(QStringLiteral("Soubor %1 nelze zkopírovat.").arg(QDir::toNativeSeparators(target)));
        }
    }
    return true;
}

} // namespace orbela::reports
