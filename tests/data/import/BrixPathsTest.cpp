// Names in any case and DOS paths of another machine, kept inside the
// installation folder.

#include "data/import/BrixPaths.h"
#include "data/import/QGBrixData.h"
#include "support/BrixWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orbela::data {
namespace {

using test::TempDir;

// Checks how file names and old DOS paths are matched to what lies on disk, using small folder
// trees built for each test. FindIgnoringCase resolves one name in one folder, TBrixData finds its
// data file and then its memo file in the same spirit, and MapDosFolder turns a whole path into a
// folder of the installation. Names differing only in case lie side by side here, so the tests
// need a case-sensitive file system.
void Touch(const QString& Path) { test::BrixFileWriter::SaveBytes(Path, "x"); }

// Compares canonical paths, so links and parent steps are resolved first. A path that does not
// exist has no canonical form and counts as outside. The added slash keeps a neighbour such as
// inst2 from passing as part of inst.
bool Inside(const QString& Root, const QString& Path)
{
    const QString root = QFileInfo(Root).canonicalFilePath();
    const QString p = QFileInfo(Path).canonicalFilePath();
    return !p.isEmpty() && (p == root || p.startsWith(root + '/'));
}

TEST(BrixPaths, NamesAreFoundIgnoringCaseExactMatchFirst)
{
    TempDir dir;
    TempDir outside;
    Touch(dir.file("s.cat"));
    Touch(dir.file("A.DAT"));
    Touch(dir.file("a.dat"));
    Touch(outside.file("SECRET.DAT"));
    ASSERT_TRUE(QFile::link(outside.file("SECRET.DAT"), dir.file("LINK.DAT")));
    // This link stays within the folder, so a search that refused links altogether would fail the
    // inside.dat case.
    ASSERT_TRUE(QFile::link(dir.file("s.cat"), dir.file("INSIDE.DAT")));
    QDir(dir.path()).mkdir("sub");
    const struct {
        const char* name;
        QString found;
    } cases[] = {
        {"S.CAT", dir.file("s.cat")},
        {"s.cat", dir.file("s.cat")},
        {"a.dat", dir.file("a.dat")},
        {"A.DAT", dir.file("A.DAT")},
        {"SUB", dir.file("sub")},
        {"inside.dat", dir.file("INSIDE.DAT")},
        {"link.dat", ""},       // points out of the folder
        {"NONE.DAT", ""},
        {"..", ""},
        {"sub/../s.cat", ""},
        {"SUB\\X", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindIgnoringCase(dir.path(), c.name), c.found) << c.name;

    // A reader does not open a data file that leads out of its folder.
    test::BrixFileWriter w(1);
    // SECRET.DAT now becomes a sound file of one one-byte record, so its place is the reason left
    // for not opening it. The error is the one given for a file that is not there.
    w.Add();
    w.Save(outside.file("SECRET.DAT"));
    TBrixData r(dir.path(), "LINK.DAT", false);
    r.Fields().Add<TBrixFieldB>(0, "B");
    r.Open();
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(r.LastError(), "Soubor nenalezen\n" + dir.path() + "/LINK.DAT");
}

TEST(BrixPaths, DataAndMemoFilesAreFoundInAnyCase)
{
    TempDir dir;
    test::BrixMemoWriter memo;
    const qint32 at = memo.Add("poznámka");
    memo.Save(dir.file("firmy.t00"));
    test::BrixFileWriter w(4);
    w.Add().M(0, at);
    w.Save(dir.file("FIRMY.000"));

    TBrixData r(dir.path(), "FIRMY.000", false);
    auto* m = r.Fields().Add<TBrixFieldT>(0, "Poznamka");
    EXPECT_EQ(r.FileName(), dir.path() + "/FIRMY.000");
    EXPECT_EQ(r.MemoFileName(), dir.path() + "/firmy.t00");
    r.Open();
    ASSERT_TRUE(r.Active()) << r.LastError().toStdString();
    r.First();
    EXPECT_EQ(m->AsString(), "poznámka");

    // The memo name follows the name found, not the name asked for.
    TempDir lower;
    w.Save(lower.file("data.dat"));
    test::BrixFileWriter::SaveBytes(lower.file("DATA.TAT"), memo.Bytes());
    // The folder has a trailing slash and the name a third spelling; the reader still reports a
    // single slash and the name on disk.
    TBrixData l(lower.path() + "/", "Data.Dat", false);
    l.Fields().Add<TBrixFieldT>(0, "M");
    EXPECT_EQ(l.FileName(), lower.path() + "/data.dat");
    EXPECT_EQ(l.MemoFileName(), lower.path() + "/DATA.TAT");
    l.Open();
    EXPECT_TRUE(l.Active());
}

TEST(BrixPaths, DosFoldersAreMappedIntoTheInstallation)
{
    TempDir top;
    const QString inst = top.file("inst");
    QDir().mkpath(inst + "/adr01");
    QDir().mkpath(inst + "/Firma/Data");
    // This folder and the next lie beside inst and really exist, so a mapping that climbed out
    // would land on something real and be noticed.
    QDir().mkpath(top.file("etc"));
    QDir().mkpath(top.file("secret"));
    ASSERT_TRUE(QFile::link(top.file("secret"), inst + "/LINK"));
    // The result is the ending of the DOS path that exists in the installation: of ROFA99\ADR01
    // that is ADR01. Where no ending fits, as in FIRMA\NONE, it is the installation itself, not
    // the part that matched.
    const struct {
        const char* dos;
        QString mapped;
    } cases[] = {
        {"C:\\ROFA99\\ADR01", inst + "/adr01"},
        {"ADR01", inst + "/adr01"},
        {"adr01\\", inst + "/adr01"},
        {"D:\\UCTO\\FIRMA\\DATA", inst + "/Firma/Data"},
        {"C:\\FIRMA\\NONE", inst},
        {"..\\..\\etc", inst},
        {"ADR01\\..\\..", inst},
        {"..\\inst\\ADR01", inst + "/adr01"},
        {"", inst},
        {"C:", inst},
        {"C:\\LINK", inst},
        {"C:\\LINK\\..\\ADR01", inst + "/adr01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        const QString mapped = MapDosFolder(inst, c.dos);
        EXPECT_EQ(mapped, c.mapped);
        EXPECT_TRUE(Inside(inst, mapped));
    }
}

} // namespace
} // namespace orbela::data
