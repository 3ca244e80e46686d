// Files built under a temporary name: what a killed builder left is removed,
// the files of a live builder stay, and a caller may keep a dead builder's file
// it still needs.
#include "platform/file/OwnedTempFile.h"
#include "support/KilledBuilder.h"
#include "support/TempDir.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orbela;
using orbela::test::KilledBuilder;

namespace {

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

TEST(OwnedTempFile, TheSweepRemovesWhatKilledBuildersLeftAndNothingOfALiveOneOrOneKept)
{
    test::TempDir tmp;
    const QString folder = tmp.path();
    const QString base = QStringLiteral("data.sqlite");
    const QString dead = KilledBuilder(folder, base);
    const QString kept = KilledBuilder(folder, base);
    const QString otherBase = KilledBuilder(folder, QStringLiteral("jiny.zip"));
    ASSERT_FALSE(dead.isEmpty());
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_FALSE(otherBase.isEmpty());
    // A builder whose owner file is gone is gone too.
    const QString orphan = QStringLiteral(".data.sqlite.0123456789abcdef0123456789abcdef.tmp");
    Put(QDir(folder).filePath(orphan), "orphan");
    // The database itself and a file of a similar name are no builder's.
    Put(QDir(folder).filePath(base), "the database");
    Put(QDir(folder).filePath(QStringLiteral(".data.sqlite.poznamka.tmp")), "not a temporary name");

    file::TOwnedTempFile live;
    ASSERT_TRUE(live.Claim(folder, base));
    Put(live.Path(), "being written");
    const QString liveName = QFileInfo(live.Path()).fileName();

    QStringList asked;
    file::RemoveDeadTempFiles(folder, base, [&](const QString& name) {
        asked << name;
        return name == kept;
    });
    asked.sort();
    QStringList deadNames{dead, kept, orphan};
    deadNames.sort();
    EXPECT_EQ(asked, deadNames) << "only dead builders' files are offered for keeping, each once";

    QStringList expected{base,
                         QStringLiteral(".data.sqlite.poznamka.tmp"),
                         kept,
                         kept + QStringLiteral("-journal"),
                         kept + QStringLiteral(".owner"),
                         liveName,
                         liveName + QStringLiteral(".owner"),
                         otherBase,
                         otherBase + QStringLiteral("-journal"),
                         otherBase + QStringLiteral(".owner")};
    expected.sort();
    EXPECT_EQ(Entries(folder), expected);

    // Without a keeper the kept one goes as well; the live one still stays.
    file::RemoveDeadTempFiles(folder, base);
    EXPECT_FALSE(Entries(folder).contains(kept));
    EXPECT_TRUE(Entries(folder).contains(liveName));
}

} // namespace
