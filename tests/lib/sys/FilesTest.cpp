/*
 * Runs the path and file helpers, with the file operations working on real files in a temporary
 * folder made by the test. Touch builds the input tree, the helper under test changes it, and the
 * test then checks both the returned number and what is left on disk, often through Read. The
 * counting helpers return -1 for failure, but a missing folder is treated differently: deleting
 * from it by mask gives 0, while copying from it or listing it gives -1. Forbidden inputs such as
 * an empty path or the root must be refused without an exception.
 */
#include "lib/sys/FSysFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orbela::sys;

namespace {

// Makes the missing parent folders first, so a test can name a deep path at once. An existing file
// is replaced, not extended. A failed ASSERT leaves only this helper, so the calling test still
// runs on.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened gives the marker text, so a comparison tells it apart from an
// existing empty file.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SysPaths, WithBackslashNormalisesAndAddsOneSeparator)
{
    // Backslashes turn into slashes before the end is checked, so "C:\DATA" gives "C:/DATA/" and a
    // path already ending in a separator gets no second one. The empty path must stay empty: a
    // slash added there would turn it into the root.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"D", "D/"},
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"C:\\DATA", "C:/DATA/"},
        {"\\\\SERVER\\SHARE\\ACC\\", "//SERVER/SHARE/ACC/"},
        {"rel\\dir", "rel/dir/"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WithBackslash(in), QString(out)) << in;
}

TEST(SysPaths, SameDirectoryResolvesExistingFoldersAndIsCaseSensitive)
{
    orbela::test::TempDir tmp;
    // Two folders that differ only in case are needed for the case check below, so the temporary
    // folder has to lie on a case-sensitive file system.
    QDir().mkpath(tmp.file("Data/sub"));
    QDir().mkpath(tmp.file("data"));
    QFile::link(tmp.file("Data"), tmp.file("link"));
    EXPECT_TRUE(SameDirectory(tmp.file("Data"), tmp.file("Data/")));
    EXPECT_TRUE(SameDirectory(tmp.file("Data/sub/.."), tmp.file("Data")));
    EXPECT_TRUE(SameDirectory(tmp.file("link"), tmp.file("Data")));
    EXPECT_TRUE(SameDirectory(tmp.file("Data\\sub"), tmp.file("Data/sub")));
    EXPECT_FALSE(SameDirectory(tmp.file("Data"), tmp.file("data")));
    // Neither path exists, so nothing on disk can be resolved and the cleaned text has to decide:
    // "missing/y/../x" shortens to "missing/x".
    EXPECT_TRUE(SameDirectory(tmp.file("missing/x"), tmp.file("missing/y/../x")));
    EXPECT_FALSE(SameDirectory(tmp.file("Data"), ""));
}

TEST(SysPaths, ValidFileNamesAndMasks)
{
    for (const char* bad : {"", "a?b", "a/b", "a\\b", "c:", "a*", "\"x\"", "<x>", "a|b"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
    EXPECT_FALSE(IsValidFileName(QStringLiteral("a\nb")));
    for (const char* good : {"zpráva.txt", "Faktura 2024 (2).pdf", ".skryty"})
        EXPECT_TRUE(IsValidFileName(good)) << good;

    struct Case { const char* name; const char* mask; bool match; };
    // A mask has to cover the whole name, whatever the case: "QRP*.tmp" takes "qrp1.TMP" but
    // neither "XQRP1.tmp" nor "QRP1.tmp.bak". "*.*" also takes "README", which has no dot, while
    // "?" stands for exactly one character.
    const Case masks[] = {
        {"QRP123.tmp", "QRP*.tmp", true}, {"qrp1.TMP", "QRP*.tmp", true}, {"XQRP1.tmp", "QRP*.tmp", false},
        {"QRP1.tmp.bak", "QRP*.tmp", false}, {"README", "*.*", true}, {"a.lck", "*.lck", true},
        {"a.lck", "?.lck", true}, {"ab.lck", "?.lck", false}, {"b1.txt", "[ab]1.txt", true},
        {"c1.txt", "[ab]1.txt", false},
    };
    for (const Case& c : masks)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(SysPaths, UniqueFileNameTakesTheFirstFreeNumberFromTwo)
{
    orbela::test::TempDir tmp;
    EXPECT_EQ(UniqueFileName(tmp.file("zprava.txt")), tmp.file("zprava (2).txt")); // never the name itself
    Touch(tmp.file("zprava (2).txt"));
    EXPECT_EQ(UniqueFileName(tmp.file("zprava.txt")), tmp.file("zprava (3).txt"));
    // Without an extension the number goes at the very end of the name.
    EXPECT_EQ(UniqueFileName(tmp.file("bez")), tmp.file("bez (2)"));

    // The temporary name is only made up, not created on disk, so the caller has to create the
    // file.
    const QString t = MakeTempFileName(tmp.path(), ".db");
    EXPECT_TRUE(t.startsWith(tmp.path() + "/_"));
    EXPECT_TRUE(t.endsWith(".db"));
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    // A path that does not exist gives an empty text, while an existing one comes back unchanged.
    EXPECT_EQ(GetShortPath(tmp.file("none")), QString());
    EXPECT_EQ(GetShortPath(tmp.path()), tmp.path());
}

TEST(SysFileOps, DeleteByMaskCountsFilesOnlyAndReportsFolders)
{
    orbela::test::TempDir tmp;
    const QString dir = tmp.file("WORK");
    for (const char* n : {"QRP1.tmp", "QRP2.tmp", "qrp3.TMP", "keep.tmp", "QRP.txt"})
        Touch(dir + "/" + n);
    // QRP1.tmp, QRP2.tmp and qrp3.TMP go, which makes 3. The other two files stay, so the "*.*"
    // call below still finds 2. A repeated call finds nothing and gives 0, which is not a failure.
    EXPECT_EQ(DeleteFilesByMask(dir, "QRP*.tmp"), 3);
    EXPECT_EQ(DeleteFilesByMask(dir, "QRP*.tmp"), 0);
    EXPECT_TRUE(QFile::exists(dir + "/keep.tmp"));
    EXPECT_EQ(DeleteFilesByMask(dir, "*.*"), 2); // "." and ".." are not counted
    EXPECT_EQ(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    Touch(dir + "/a.lck");
    QDir().mkpath(dir + "/sub.lck");
    EXPECT_EQ(DeleteFilesByMask(dir, "*.lck"), -1); // the folder cannot go, the file still does
    EXPECT_FALSE(QFile::exists(dir + "/a.lck"));
    EXPECT_EQ(DeleteFilesByMask(tmp.file("missing"), "*.*"), 0);
}

TEST(SysFileOps, CopyByMaskCreatesTargetReplacesAndStopsAtFirstFailure)
{
    orbela::test::TempDir tmp;
    const QString src = tmp.file("src"), dst = tmp.file("a/b/dst");
    // The upper-case extension must still match "*.db". With 2.db that makes 2 copies, since x.txt
    // does not match and 3.db is a folder.
    Touch(src + "/1.DB", "one");
    Touch(src + "/2.db", "two");
    Touch(src + "/x.txt");
    QDir().mkpath(src + "/3.db"); // a folder is skipped
    // An older target with other content shows that copying replaces an existing file instead of
    // keeping it or failing.
    Touch(dst + "/1.DB", "old");
    EXPECT_EQ(CopyFilesByMask(src, dst, "*.db"), 2);
    EXPECT_EQ(Read(dst + "/1.DB"), QByteArray("one"));
    EXPECT_FALSE(QFile::exists(dst + "/x.txt"));
    EXPECT_EQ(CopyFilesByMask(tmp.file("none"), dst, "*.*"), -1);

    QDir().mkpath(tmp.file("blocked/2.db")); // a folder where a file should go
    EXPECT_EQ(CopyFilesByMask(src, tmp.file("blocked"), "*.db"), -1);
    Touch(tmp.file("plainfile"));
    EXPECT_EQ(CopyFilesByMask(src, tmp.file("plainfile/sub"), "*.db"), -1); // dest cannot be made
}

TEST(SysFileOps, CopyDirectoryCountsBytesSkipsDotNamesAndReportsAFailedFile)
{
    orbela::test::TempDir tmp;
    const QString src = tmp.file("src");
    Touch(src + "/a.txt", "12345");
    Touch(src + "/sub/b.txt", "123");
    Touch(src + "/.hidden", "zzzzzzz");
    Touch(src + "/sub/c.txt", "1");
    // The result is the number of bytes, not of files: 5 for a.txt, 3 for sub/b.txt and 1 for
    // sub/c.txt make 9. The 7 bytes of .hidden are left out along with the file.
    EXPECT_EQ(CopyDirectory(src, tmp.file("copy")), 9);
    EXPECT_EQ(Read(tmp.file("copy/sub/b.txt")), QByteArray("123"));
    EXPECT_FALSE(QFile::exists(tmp.file("copy/.hidden")));
    EXPECT_EQ(CopyDirectory(tmp.file("none"), tmp.file("copy2")), -1);

    // One file cannot be written: the rest is copied, the result says failure.
    QDir().mkpath(tmp.file("copy3/sub/b.txt"));
    // The folder standing at sub/b.txt makes that one copy fail. The result is -1, yet a.txt and
    // sub/c.txt must still arrive, so -1 does not mean that the target is untouched.
    EXPECT_EQ(CopyDirectory(src, tmp.file("copy3")), -1);
    EXPECT_EQ(Read(tmp.file("copy3/sub/c.txt")), QByteArray("1"));
    EXPECT_EQ(Read(tmp.file("copy3/a.txt")), QByteArray("12345"));
}

TEST(SysFileOps, DeleteDirectoryRemovesTreeButNeverFollowsLinksOut)
{
    orbela::test::TempDir tmp;
    const QString victim = tmp.file("victim"), outside = tmp.file("outside");
    Touch(outside + "/precious.txt");
    Touch(victim + "/a/b/c.txt");
    Touch(victim + "/ro.txt");
    // A file without write permission must not stop the removal of the tree.
    QFile::setPermissions(victim + "/ro.txt", QFileDevice::ReadOwner);
    // The link inside the tree leads to a folder outside it. Only the link itself may be removed;
    // following it would delete precious.txt.
    QFile::link(outside, victim + "/a/link");
    // The trailing backslash checks that the path is normalised before the folder is looked up.
    EXPECT_TRUE(DeleteDirectory(victim + "\\"));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));

    EXPECT_FALSE(DeleteDirectory(""));
    EXPECT_FALSE(DeleteDirectory("/"));
    EXPECT_FALSE(DeleteDirectory(tmp.file("missing")));
    QFile::link(outside, tmp.file("dirlink"));
    EXPECT_FALSE(DeleteDirectory(tmp.file("dirlink"))); // a link is not the folder it names
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));
}

TEST(SysFileOps, ListFilesWithAndWithoutSubfolders)
{
    orbela::test::TempDir tmp;
    const QString d = tmp.file("Sestavy");
    Touch(d + "/b.txt");
    Touch(d + "/a.txt");
    Touch(d + "/x.qr2");
    Touch(d + "/.skryty.txt");
    Touch(d + "/Skupina/c.txt");
    QStringList flat;
    EXPECT_EQ(ListFiles(d, "*.txt", false, flat), 2);
    // The files were made in the order b, a, so the expected order shows that the list comes back
    // sorted by name, with full paths.
    EXPECT_EQ(flat, (QStringList{d + "/a.txt", d + "/b.txt"}));
    QStringList all;
    // The four entries are a.txt, b.txt, x.qr2 and the folder Skupina. The name starting with a
    // dot is left out.
    EXPECT_EQ(ListFiles(d, "*.*", false, all), 4); // the folder too
    QStringList deep;
    // With subfolders, a.txt, b.txt and Skupina/c.txt make 3. The folder is walked through but not
    // listed itself.
    EXPECT_EQ(ListFiles(d, "*.txt", true, deep), 3);
    EXPECT_TRUE(deep.contains(d + "/Skupina/c.txt"));
    EXPECT_FALSE(deep.contains(d + "/Skupina"));
    QStringList none;
    // A missing folder gives -1, so a caller can tell it from a folder without matching files.
    EXPECT_EQ(ListFiles(tmp.file("missing"), "*.*", false, none), -1);
}

TEST(SysFileOps, AppendSizesAndDisk)
{
    orbela::test::TempDir tmp;
    const QString f = tmp.file("log.txt");
    AppendToFile(f, "první\n");
    AppendToFile(f, "druhý\n");
    EXPECT_EQ(Read(f), QStringLiteral("první\ndruhý\n").toUtf8());
    // Appending creates the file but not its folders, and a failed write is reported by an
    // exception, not a return value.
    EXPECT_THROW(AppendToFile(tmp.file("no/such/dir/log.txt"), "x"), std::runtime_error);

    // Sizes are in bytes, not characters: each of the two lines has one accented letter that takes
    // two bytes in UTF-8, so 12 characters make 14 bytes.
    EXPECT_EQ(GetFileSizeOf(f), QStringLiteral("první\ndruhý\n").toUtf8().size());
    EXPECT_EQ(GetFileSizeOf(tmp.file("none")), -1);
    qint64 size = 0;
    QDateTime time;
    EXPECT_TRUE(GetFileInfo(f, size, time));
    EXPECT_TRUE(time.isValid());
    EXPECT_EQ(time, GetFileDateTime(f));
    QDateTime untouched;
    EXPECT_TRUE(GetFileInfo(tmp.path(), size, untouched));
    EXPECT_FALSE(untouched.isValid()); // a folder leaves the time alone
    EXPECT_FALSE(GetFileInfo(tmp.file("none"), size, time));
    EXPECT_FALSE(GetFileDateTime(tmp.file("none")).isValid());

    const qint64 free = DiskFreeMB(tmp.path());
    EXPECT_GE(free, 0);
    // A folder not made yet is measured on its nearest existing parent. Dividing by 64 compares in
    // steps of 64 MB, so small writes by other programs between the two readings seldom matter:
    // 1000 and 1010 both give 15.
    EXPECT_EQ(DiskFreeMB(tmp.file("not/yet/made")) / 64, free / 64); // measured on the parent
    EXPECT_TRUE(IsFixedOrRemoteDrive(tmp.path()));
}

} // namespace
