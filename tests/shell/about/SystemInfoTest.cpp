// The facts of the system information window as the program gathers them:
// the engine's own version line, the libraries of the process and a file's
// size, date and time.
#include "platform/db/Session.h"
#include "shell/about/SystemInfo.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace orbela;
using namespace orbela::shell;

namespace {

// The expected values come from the session's own path and from sqlite3_libversion() at run time,
// so the test needs no change when another SQLite is installed.
TEST(SystemInfo, TheVersionLineIsTheLoadedSqliteAndItsLibraryIsListed)
{
    orbela::test::TempDir tmp;
    db::TSession session(tmp.file("main.sqlite"));
    TSystemFacts facts;
    facts.Engine = db::ReadEngineInfo(session);
    const QStringList lines = SystemInfoLines(facts);
    // Stops here if lines are missing, because the two checks below index the list directly.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Database File:\t" + tmp.file("main.sqlite"));
    EXPECT_EQ(lines[1], "SQLite Version:\t" + QString::fromLatin1(sqlite3_libversion()));

    const QStringList libraries = LoadedEngineLibraries();
    QStringList names;
    for (const QString& path : libraries) {
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    EXPECT_FALSE(names.filter("libsqlite3").isEmpty()) << names.join(' ').toStdString();
    EXPECT_FALSE(names.filter("libQt6Core").isEmpty()) << names.join(' ').toStdString();
    // contains() compares whole entries, while filter() above accepts a substring, so a suffix
    // such as ".so.0" does not matter there.
    EXPECT_FALSE(names.contains("libc.so.6")) << "only the engine's, ICU's and Qt's libraries";
    // The order is checked on bare file names, not on full paths, so libraries from different
    // folders must still come out mixed by name.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}

TEST(SystemInfo, FileFactsAreSizeDateAndTime)
{
    orbela::test::TempDir tmp;
    QFile file(tmp.file("libukazka.so.1"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)); // the time set last, after the writing
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2023, 3, 7), QTime(9, 5, 4)), QFileDevice::FileModificationTime));
    file.close();
    const TFileFacts facts = FileFacts(file.fileName());
    EXPECT_EQ(facts.Size, "1234");
    // Day, month and hour carry no leading zero, while minutes and seconds are padded to two
    // digits.
    EXPECT_EQ(facts.Date, "7.3.2023");
    EXPECT_EQ(facts.Time, "9:05:04");
    // An empty path, a missing file and a folder must all give three empty texts. The folder does
    // exist, so a check for existence alone would not pass.
    for (const QString& none : {QString(), tmp.file("chybi.so"), tmp.path()}) {
        const TFileFacts empty = FileFacts(none);
        EXPECT_TRUE(empty.Size.isEmpty() && empty.Date.isEmpty() && empty.Time.isEmpty()) << none.toStdString();
    }
}

} // namespace
