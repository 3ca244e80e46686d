#include "platform/ini/IniFile.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

using orbela::ini::TIniFile;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(IniFile, ValuesRoundTripThroughTheFile)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("sub/dir/a.ini"); // folders are created on write
    {
        TIniFile ini(path);
        ini.WriteString("Main", "Název", "Účetnictví s.r.o. = firma");
        ini.WriteInteger("Main", "W", -800);
        ini.WriteBool("Main", "Hints", true);
        ini.WriteBool("Main", "ConfPost", false);
        ini.WriteFloat("Main", "Kurz", 25.125);
        ini.WriteString("StartUp", "Firma", "");
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.contains("Hints=1\n"));
    EXPECT_TRUE(bytes.contains("ConfPost=0\n"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Název=Účetnictví").toUtf8())); // UTF-8 on disk

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("main", "NÁZEV"), QStringLiteral("Účetnictví s.r.o. = firma"));
    EXPECT_EQ(ini.ReadInteger("MAIN", "w", 0), -800);
    EXPECT_TRUE(ini.ReadBool("Main", "Hints", false));
    EXPECT_FALSE(ini.ReadBool("Main", "ConfPost", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Kurz", 0), 25.125);
    EXPECT_TRUE(ini.ValueExists("startup", "firma"));
    EXPECT_EQ(ini.ReadString("StartUp", "Firma", "x"), QString()); // present but empty
    EXPECT_EQ(ini.ReadString("StartUp", "Chybí", "x"), QStringLiteral("x"));
}

// A sealed file (put back from a backup) keeps what is on disk: the writes of
// this process to it are dropped, whoever holds them and under whatever
// spelling of its path; it still reads, and other files are written.
TEST(IniFile, ASealedFileIsNotWrittenUntilTheSealsAreForgotten)
{
    orbela::test::TempDir tmp;
    const QString sealed = tmp.file("a.ini"), other = tmp.file("b.ini");
    WriteAll(sealed, "[Main]\nW=900\n");
    TIniFile held(sealed); // opened before the seal, as a window holds its settings
    orbela::ini::SealUntilRestart(tmp.file("x/../a.ini"));
    EXPECT_TRUE(orbela::ini::IsSealed(sealed));
    held.WriteInteger("Main", "W", 100);
    EXPECT_TRUE(held.UpdateFile());
    EXPECT_FALSE(held.Modified());
    {
        TIniFile later(sealed);
        EXPECT_EQ(later.ReadInteger("Main", "W", 0), 900);
        later.EraseSection("Main");
        TIniFile b(other);
        b.WriteInteger("Main", "W", 5);
    } // the destructors write what is pending
    EXPECT_EQ(ReadAll(sealed), QByteArray("[Main]\nW=900\n"));
    EXPECT_TRUE(ReadAll(other).contains("W=5"));
    orbela::ini::ForgetSeals();
    held.WriteInteger("Main", "W", 100);
    ASSERT_TRUE(held.UpdateFile());
    EXPECT_TRUE(ReadAll(sealed).contains("W=100"));
}

TEST(IniFile, ReadingToleratesWindowsFilesAndBadNumbers)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("win.ini");
    // CRLF line ends, blanks around names, a comment, a key before any section,
    // a duplicate key (the first wins), booleans as any integer.
    WriteAll(path, "orphan=1\r\n; comment\r\n[ Params ]\r\n Stanice = 123 \r\nA=1\r\na=2\r\n"
                   "B=-5\r\nC=abc\r\nD=$1F\r\nE=2,5\r\n\r\n[params]\r\nF=7\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), QStringList{"Params"});
    EXPECT_EQ(ini.ReadSection("PARAMS"), (QStringList{"Stanice", "A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(ini.ReadString("Params", "Stanice"), QStringLiteral("123"));
    EXPECT_EQ(ini.ReadInteger("Params", "a", 0), 1);
    EXPECT_TRUE(ini.ReadBool("Params", "B", false)); // any integer other than 0
    EXPECT_EQ(ini.ReadInteger("Params", "C", 42), 42);
    EXPECT_FALSE(ini.ReadBool("Params", "C", false));
    EXPECT_EQ(ini.ReadInteger("Params", "D", 0), 31);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Params", "E", 0), 2.5);
    EXPECT_FALSE(ini.ValueExists("Params", "orphan"));
}

TEST(IniFile, OlderFileInCodePage1250IsRead)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("old.ini");
    WriteAll(path, "[Main]\nNazev=\xC8" "esk\xE1 firma\n"); // "Česká firma" in 1250
    EXPECT_EQ(TIniFile(path).ReadString("Main", "Nazev"), QStringLiteral("Česká firma"));
}

TEST(IniFile, OrderIsKeptAndEraseAndDeleteWork)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("o.ini");
    {
        TIniFile ini(path);
        for (const char* s : {"Zeta", "Alfa", "Main"})
            for (const char* k : {"k3", "k1", "k2"})
                ini.WriteString(s, k, s);
        ini.WriteString("ALFA", "K1", "changed"); // same key, other case: value replaced in place
        ini.EraseSection("zeta");
        ini.DeleteKey("MAIN", "K1");
        ini.DeleteKey("Nowhere", "k1"); // harmless
        EXPECT_FALSE(ini.SectionExists("Zeta"));
    } // written by the destructor
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Alfa", "Main"}));
    EXPECT_EQ(ini.ReadSection("Alfa"), (QStringList{"k3", "k1", "k2"}));
    EXPECT_EQ(ini.ReadString("alfa", "k1"), QStringLiteral("changed"));
    EXPECT_EQ(ini.ReadSectionValues("Main"), (QStringList{"k3=Main", "k2=Main"}));
    EXPECT_FALSE(ini.ValueExists("Main", "k1"));
}

// Writes that leave every value as the file holds it (a section erased and
// written again, as settings are saved) write nothing; any real change is
// written, and so is a change another process made meanwhile kept.
TEST(IniFile, ChangesThatLeaveEveryValueAsReadWriteNothing)
{
    const QByteArray original = "[View]\nW=800\nH=600\n\n[Grid]\nCol1=40\nCol2=55\n";
    struct TCase {
        const char* name;
        std::function<void(TIniFile&)> change;
        bool written;
    };
    const std::vector<TCase> cases = {
        {"same values", [](TIniFile& i) { i.WriteInteger("View", "W", 800); i.WriteString("grid", "COL2", "55"); }, false},
        {"erased and written again",
         [](TIniFile& i) {
             i.EraseSection("View");
             i.WriteInteger("View", "W", 800);
             i.WriteInteger("View", "H", 600);
         },
         false},
        {"a missing key deleted", [](TIniFile& i) { i.DeleteKey("View", "X"); i.EraseSection("Nowhere"); }, false},
        {"a value changed", [](TIniFile& i) { i.WriteInteger("Grid", "Col1", 41); }, true},
        {"a key added", [](TIniFile& i) { i.WriteInteger("Grid", "Col3", 10); }, true},
        {"a key deleted", [](TIniFile& i) { i.DeleteKey("View", "H"); }, true},
        {"written again in another order",
         [](TIniFile& i) {
             i.EraseSection("View");
             i.WriteInteger("View", "H", 600);
             i.WriteInteger("View", "W", 800);
         },
         true},
        {"changed and changed back",
         [](TIniFile& i) {
             i.WriteInteger("Grid", "Col1", 99);
             i.WriteInteger("Grid", "Col1", 40);
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        orbela::test::TempDir tmp;
        const QString path = tmp.file("u.ini");
        WriteAll(path, original);
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        TIniFile ini(path);
        c.change(ini);
        EXPECT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
        EXPECT_FALSE(ini.Modified());
        const bool same = ReadAll(path) == original
                          && QFileInfo(path).fileTime(QFileDevice::FileModificationTime) == stamp;
        EXPECT_EQ(!same, c.written);
    }

    // A value another process wrote meanwhile stays when this one changed nothing.
    orbela::test::TempDir tmp;
    const QString path = tmp.file("u.ini");
    WriteAll(path, original);
    TIniFile ini(path);
    {
        TIniFile other(path);
        other.WriteInteger("View", "W", 1024);
        ASSERT_TRUE(other.UpdateFile());
    }
    ini.WriteInteger("View", "W", 800);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TIniFile(path).ReadInteger("View", "W", 0), 1024);
    // A later real change of this one is written over what is on disk.
    ini.WriteInteger("View", "H", 700);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TIniFile(path).ReadInteger("View", "W", 0), 1024);
    EXPECT_EQ(TIniFile(path).ReadInteger("View", "H", 0), 700);
}

TEST(IniFile, AFileReadAgainUnchangedIsParsedOnceAndAnyChangeIsRead)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("u.ini");
    WriteAll(path, "[Okno]\nW=100\n");
    const int before = TIniFile::Parses();
    EXPECT_EQ(TIniFile(path).ReadInteger("Okno", "W", 0), 100);
    EXPECT_EQ(TIniFile(path).ReadInteger("Okno", "W", 0), 100);
    EXPECT_EQ(TIniFile::Parses(), before + 1) << "the same text is parsed once";

    // Changed on disk behind the program's back, even to the same size and
    // within the same second: the new text is read.
    WriteAll(path, "[Okno]\nW=200\n");
    EXPECT_EQ(TIniFile(path).ReadInteger("Okno", "W", 0), 200);
    // Written by the program: the next reading sees what was written.
    {
        TIniFile ini(path);
        ini.WriteInteger("Okno", "H", 50);
    }
    const TIniFile after(path);
    EXPECT_EQ(after.ReadInteger("Okno", "W", 0), 200);
    EXPECT_EQ(after.ReadInteger("Okno", "H", 0), 50);
    // A reading's own changes stay its own: the next reading starts from the file.
    {
        TIniFile ini(path);
        ini.WriteInteger("Okno", "W", 300);
        EXPECT_EQ(TIniFile(path).ReadInteger("Okno", "W", 0), 200);
        ini.DeleteKey("Okno", "W");
        ini.UpdateFile();
    }
    EXPECT_FALSE(TIniFile(path).ValueExists("Okno", "W"));
    // Another file of the same text is a file of its own.
    const QString other = tmp.file("v.ini");
    WriteAll(other, "[Okno]\nW=100\n");
    EXPECT_EQ(TIniFile(other).ReadInteger("Okno", "W", 0), 100);
    QFile::remove(other);
    EXPECT_EQ(TIniFile(other).ReadInteger("Okno", "W", 0), 0);
}

TEST(IniFile, LineBreakInValueCannotCreateKeys)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("n.ini");
    {
        TIniFile ini(path);
        ini.WriteString("Main", "Text", "a\r\n[Params]\nNetFileDir=/evil");
    }
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), QStringList{"Main"});
    EXPECT_FALSE(ini.ValueExists("Params", "NetFileDir"));
}

TEST(IniFile, ConcurrentWritersKeepEachOthersKeys)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("shared.ini");
    TIniFile a(path);
    TIniFile b(path); // both read the file before either wrote
    a.WriteString("A", "x", "1");
    b.WriteString("B", "y", "2");
    b.WriteString("A", "z", "3");
    ASSERT_TRUE(a.UpdateFile());
    ASSERT_TRUE(b.UpdateFile());
    TIniFile c(path);
    EXPECT_EQ(c.ReadString("A", "x"), QStringLiteral("1"));
    EXPECT_EQ(c.ReadString("A", "z"), QStringLiteral("3"));
    EXPECT_EQ(c.ReadString("B", "y"), QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

TEST(IniFile, WriteFailsCleanlyWhileTheLockIsHeld)
{
    orbela::test::TempDir tmp;
    const QString path = tmp.file("locked.ini");
    WriteAll(path, "[Main]\nA=old\n");
    auto holder = std::make_unique<QLockFile>(path + ".lock");
    ASSERT_TRUE(holder->tryLock(0));
    {
        TIniFile ini(path);
        ini.SetLockTimeout(200);
        ini.WriteString("Main", "A", "new");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.LastError().isEmpty());
        EXPECT_EQ(ReadAll(path), QByteArray("[Main]\nA=old\n")); // untouched
        holder.reset();
        EXPECT_TRUE(ini.UpdateFile()); // the change was kept for a later attempt
    }
    EXPECT_EQ(TIniFile(path).ReadString("Main", "A"), QStringLiteral("new"));
}

// A save that fails tells its own cause: a full disk is not a lock, a
// read-only folder is neither; the change waits and is written once the
// cause is gone.
TEST(IniFile, AFailedSaveTellsItsOwnCauseAndWritesOnceItIsGone)
{
    enum class TFault { FullDisk, ReadOnly, ForeignLock };
    const struct {
        TFault Fault;
        const char* Said;
    } cases[] = {
        {TFault::FullDisk, "na disku není dost místa"},
        {TFault::ReadOnly, "nelze zapisovat"},
        {TFault::ForeignLock, "je uzamčen jiným procesem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        orbela::test::TSmallFileSystem fs(256);
        ORBELA_NEED_SMALL_FS(fs);
        const QString path = fs.File("OrbelaUsr00.ini");
        WriteAll(path, "[Main]\nA=old\n");
        std::unique_ptr<QLockFile> holder;
        TIniFile ini(path);
        ini.SetLockTimeout(100);
        ini.WriteString("Main", "A", "new");
        switch (c.Fault) {
        case TFault::FullDisk:
            fs.Fill();
            break;
        case TFault::ReadOnly:
            ASSERT_TRUE(fs.SetReadOnly(true));
            break;
        case TFault::ForeignLock:
            holder = std::make_unique<QLockFile>(path + ".lock");
            ASSERT_TRUE(holder->tryLock(0));
            break;
        }
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.LastError().contains(QString::fromUtf8(c.Said))) << ini.LastError().toStdString();
        if (c.Fault != TFault::ForeignLock) {
            EXPECT_FALSE(ini.LastError().contains(QStringLiteral("uzamčen"))) << ini.LastError().toStdString();
        }
        EXPECT_EQ(ReadAll(path), QByteArray("[Main]\nA=old\n"));
        fs.Free();
        ASSERT_TRUE(fs.SetReadOnly(false));
        holder.reset();
        EXPECT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
        EXPECT_EQ(TIniFile(path).ReadString("Main", "A"), QStringLiteral("new"));
    }
}

} // namespace
