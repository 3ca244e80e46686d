/*
 * Resolves names and paths from a DOS installation against real folders. FindIgnoringCase looks up
 * one entry, JoinIgnoringCase repeats that for each component, and MapDosFolder tries ever shorter
 * tails of a foreign path. Existing entries are compared with their folder by StaysUnder once
 * links are resolved.
 */
#include "data/import/BrixPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace orbela::data {

namespace {

bool IsPlainName(const QString& Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..")
           && !Name.contains(u'/') && !Name.contains(u'\\') && !Name.contains(QChar(0));
}

// True when Path exists and, all links resolved, lies strictly under Root
// (itself resolved).
bool StaysUnder(const QString& Root, const QString& Path)
{
    const QString root = QFileInfo(Root).canonicalFilePath();
    const QString target = QFileInfo(Path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return false;
    // The slash is added so that a sibling such as /data/firm2 does not pass as lying under
    // /data/firm; the root / already ends with one.
    return target.startsWith(root == QLatin1String("/") ? root : root + u'/');
}

QString Joined(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty())
        return Name;
    return Folder.endsWith(u'/') ? Folder + Name : Folder + u'/' + Name;
}

} // namespace

QString FindIgnoringCase(const QString& Folder, const QString& Name)
{
    if (!IsPlainName(Name))
        return {};
    QString found;
    const QString exact = Joined(Folder, Name);
    // exists() follows links and is false for a dangling one, hence the second question.
    // StaysUnder then refuses such a link, whose canonical path is empty.
    if (QFileInfo(exact).exists() || QFileInfo(exact).isSymLink()) {
        found = exact;
    } else {
        const QStringList entries =
            QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(Name, Qt::CaseInsensitive) == 0) {
                found = Joined(Folder, e);
                break;
            }
        }
    }
    if (found.isEmpty() || !StaysUnder(Folder, found))
        return {};
    return found;
}

QString JoinIgnoringCase(const QString& Folder, const QStringList& Components)
{
    QString path = Folder;
    bool exists = true;
    for (const QString& c : Components) {
        if (!IsPlainName(c))
            return {};
        const QString found = exists ? FindIgnoringCase(path, c) : QString();
        if (found.isEmpty()) {
            // A missing entry: later ones cannot exist either, but a link out
            // of the folder must not pass for a missing one.
            if (exists && QFileInfo(Joined(path, c)).isSymLink())
                return {};
            exists = false;
            path = Joined(path, c);
        } else {
            path = found;
        }
    }
    return path;
}

QString DosFileNamePart(const QString& DosPath)
{
    QString p = DosPath.trimmed();
    // lastIndexOf gives -1 for an absent separator, so a bare name is returned whole; the colon
    // covers "C:FAKT.DAT".
    const qsizetype cut = std::max(p.lastIndexOf(u'\\'), std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u':')));
    return p.mid(cut + 1);
}

QString MapDosFolder(const QString& Installation, const QString& DosPath)
{
    QString p = DosPath.trimmed();
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter())
        p = p.mid(2);
    QStringList parts;
    for (const QString& c : p.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (c != QLatin1String("."))
            parts.append(c);
    }
    // For "D:\OLD\ROFA99\DATA" the runs are OLD/ROFA99/DATA, ROFA99/DATA and DATA, so the first
    // hit is the longest. A run holding ".." is skipped, but a shorter one after it can still
    // match.
    for (qsizetype from = 0; from < parts.size(); ++from) {
        const QStringList run = parts.mid(from);
        if (run.contains(QStringLiteral("..")))
            continue;
        const QString path = JoinIgnoringCase(Installation, run);
        if (!path.isEmpty() && QFileInfo(path).isDir() && StaysUnder(Installation, path))
            return path;
    }
    return Installation;
}

} // namespace orbela::data
