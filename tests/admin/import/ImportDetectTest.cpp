// Older installations are recognised by their marker files of exact sizes,
// found in any case; the search walks one volume's tree, follows no link and
// lists only folders that pass the detection; the drive list leaves out
// pseudo file systems.
#include "admin/import/ImportDetect.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::admin;
using orbela::test::TempDir;

namespace {

// Makes the parent folders first, so a path such as "orbela0.trg/x" turns the marker's name into a
// folder. The content is all zero bytes: only the size given matters to the cases here.
void Put(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed open leaves only this helper, not the test that called it; the failure is still
    // reported.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, '\0'));
}

} // namespace

TEST(ImportDetect, MarkerFilesOfExactSizesInAnyCase)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, qint64>> files;
        bool v5, v6, r98, r99;
    };
    // The size decides the version: 560 bytes give version 5, 561 version 6, and 562 neither,
    // though both names are there.
    const Case cases[] = {
        {"version 5", {{"S.RDB", 0}, {"ORBELA0.TRG", 560}}, true, false, false, false},
        {"version 6, lower case", {{"s.rdb", 10}, {"orbela0.trg", 561}}, false, true, false, false},
        {"562 bytes: no version", {{"s.rdb", 0}, {"Orbela0.Trg", 562}}, false, false, false, false},
        {"no s.rdb", {{"orbela0.trg", 560}}, false, false, false, false},
        {"no size file", {{"s.rdb", 0}}, false, false, false, false},
        {"size file is a folder", {{"s.rdb", 0}, {"orbela0.trg/x", 560}}, false, false, false, false},
        {"Rofa 98", {{"ROFA98.RDB", 0}, {"PARAM3.000", 1058}}, false, false, true, false},
        {"Rofa 99", {{"rofa99.rdb", 0}, {"param3.000", 1092}}, false, false, false, true},
        {"98's marker, 99's size", {{"rofa98.rdb", 0}, {"param3.000", 1092}}, false, false, false, false},
        {"Rofa 99 one byte off", {{"rofa99.rdb", 0}, {"param3.000", 1091}}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the markers of one case cannot complete the next.
        TempDir dir;
        for (const auto& [name, size] : c.files)
            Put(dir.file(name), size);
        const QString folder = dir.path();
        EXPECT_EQ(IsOrbela5Dir(folder), c.v5);
        EXPECT_EQ(IsOrbela6Dir(folder), c.v6);
        EXPECT_EQ(IsRofa98Dir(folder), c.r98);
        EXPECT_EQ(IsRofa99Dir(folder), c.r99);
        // One kind covers both versions, so 560 and 561 bytes are each accepted here.
        EXPECT_EQ(IsImportDir(kImportOrbela5x, folder), c.v5 || c.v6);
        // The folder is also taken with a trailing slash.
        EXPECT_EQ(IsImportDir(kImportRofa, folder + "/"), c.r98 || c.r99);
        EXPECT_FALSE(IsImportDir(kImportOrbela98, folder));
    }
    // -1 tells a missing file from an empty one, since an s.rdb of 0 bytes is a valid marker.
    EXPECT_EQ(ImportFileSize("/nonexistent", "s.rdb"), -1);
}

TEST(ImportDetect, TheSearchListsInstallationsOnItsTreeAndFollowsNoLink)
{
    // The second tree lies outside the first and can be reached from it only through the two links
    // made below.
    TempDir disk, elsewhere;
    const auto rofa = [](const QString& folder, qint64 size) {
        Put(folder + "/ROFA99.RDB", 0);
        Put(folder + "/PARAM3.000", size);
    };
    rofa(disk.file("a/ROFA99"), 1092);
    rofa(disk.file("b/c/Stara"), 1092);
    rofa(disk.file("b/zaloha"), 100); // a marker, but no installation
    Put(disk.file("b/orbela/s.rdb"), 0); // another kind's marker
    Put(disk.file("b/orbela/orbela0.trg"), 561);
    rofa(elsewhere.file("venku"), 1092);
    ASSERT_TRUE(QFile::link(elsewhere.file("venku"), disk.file("odkaz")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), disk.file("b/odkaz2")));

    int markers = 0;
    EXPECT_EQ(FindInstallations(kImportRofa, disk.path(), {}, &markers),
              QStringList({disk.file("a/ROFA99") + "/", disk.file("b/c/Stara") + "/"}));
    // The count includes folders that have the marker but fail the detection: a/ROFA99, b/c/Stara
    // and b/zaloha make 3, while the list has 2. Following a link would add "venku".
    EXPECT_EQ(markers, 3);
    EXPECT_EQ(FindInstallations(kImportOrbela5x, disk.path() + "/", {}, &markers),
              QStringList{disk.file("b/orbela") + "/"});
    // The count starts anew with each search: 1, not 3 + 1.
    EXPECT_EQ(markers, 1);
    // Stopped at the first folder: nothing more is walked.
    int asked = 0;
    // The callback answers true to go on: the first call gives 1 < 2, the second 2 < 2, which ends
    // the search.
    EXPECT_TRUE(FindInstallations(kImportRofa, disk.path(), [&] { return ++asked < 2; }, &markers).isEmpty());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(markers, 0);
    EXPECT_TRUE(FindInstallations(kImportRofa, disk.file("missing"), {}).isEmpty());
    EXPECT_TRUE(FindInstallations(kImportOrbela98, disk.path(), {}).isEmpty());
}

TEST(ImportDetect, TheDriveListLeavesOutPseudoFileSystems)
{
    // An empty type counts as a pseudo file system too.
    for (const char* type : {"proc", "sysfs", "tmpfs", "devpts", "cgroup2", ""})
        EXPECT_TRUE(IsPseudoFileSystem(type)) << type;
    for (const char* type : {"ext4", "vfat", "iso9660", "nfs", "overlay", "btrfs", "xfs", "squashfs"})
        EXPECT_FALSE(IsPseudoFileSystem(type)) << type;
    // The volumes are those of the machine running the test, so only rules that hold for every
    // root are checked.
    for (const TImportVolume& v : ImportVolumes()) {
        EXPECT_TRUE(v.Root.endsWith('/')) << v.Root.toStdString();
        EXPECT_FALSE(v.Root.startsWith("/proc")) << v.Root.toStdString();
    }
}
