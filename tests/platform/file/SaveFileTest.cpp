// Files written under a temporary name and renamed into place: what the
// target holds and its mode afterwards, and that a failure leaves the old file
// whole with no temporary file beside it.
#include "platform/file/SaveFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orbela;

namespace {

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override { oldMask = ::umask(022); }
    void TearDown() override { ::umask(oldMask); }

    static void Put(const QString& path, const QByteArray& bytes, int mode = -1)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (mode >= 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static int Mode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    mode_t oldMask = 0;
    orbela::test::TempDir tmp;
};

TEST_F(SaveFile, TheTargetIsReplacedWholeOrNotAtAll)
{
    enum class How { Bytes, Copy, GiveUpHalfWay, CopyUnreadable, FolderMissing };
    struct Case {
        const char* what;
        int oldMode;  // -1: no file there before
        How how;
        bool ok;
        QByteArray content; // what the target holds afterwards
        int mode;           // and its mode
    };
    const Case cases[] = {
        {"a new file has the mode of an ordinary new file", -1, How::Bytes, true, "nový", 0644},
        {"a replaced file keeps its own mode", 0640, How::Bytes, true, "nový", 0640},
        {"a copy into a new file", -1, How::Copy, true, "zdroj", 0644},
        {"a copy over a file keeps its mode", 0660, How::Copy, true, "zdroj", 0660},
        {"a writer that gives up leaves the old file", 0640, How::GiveUpHalfWay, false, "starý", 0640},
        {"a source that cannot be read leaves the old file", 0640, How::CopyUnreadable, false, "starý", 0640},
        {"a missing folder writes nothing", -1, How::FolderMissing, false, "<none>", -1},
    };
    Put(tmp.file("zdroj.txt"), "zdroj", 0600); // the source's own mode is not taken
    QDir().mkpath(tmp.file("slozka"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = tmp.file(c.how == How::FolderMissing ? "chybi" : "cil");
        QDir(tmp.file("cil")).removeRecursively();
        QDir().mkpath(tmp.file("cil"));
        const QString target = folder + "/soubor.txt";
        if (c.oldMode >= 0)
            Put(target, "starý", c.oldMode);
        QString error;
        bool ok = false;
        switch (c.how) {
        case How::Bytes:
        case How::FolderMissing:
            ok = file::WriteFileReplacing(target, "nový", &error);
            break;
        case How::Copy:
            ok = file::CopyFileReplacing(tmp.file("zdroj.txt"), target, &error);
            break;
        case How::GiveUpHalfWay:
            ok = file::SaveFileReplacing(
                target, [](QIODevice& out) { return out.write("napůl") > 0 && false; }, &error);
            break;
        case How::CopyUnreadable:
            ok = file::CopyFileReplacing(tmp.file("slozka"), target, &error);
            break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
        EXPECT_EQ(Read(target), c.content);
        EXPECT_EQ(Mode(target), c.mode);
        const QStringList left = QDir(tmp.file("cil")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, c.how == How::FolderMissing || (c.oldMode < 0 && !c.ok) ? QStringList()
                                                                                : QStringList{"soubor.txt"})
            << "no temporary file is left: " << left.join(',').toStdString();
    }
}

} // namespace

// A scratch file holds exactly the last bytes written to it, a shorter text
// after a longer one included, and never writes through a link; a folder that is missing refuses it with the
// system's reason and leaves nothing behind.
TEST_F(SaveFile, AScratchFileHoldsExactlyItsLastBytes)
{
    const QString path = tmp.file("_1.qr2");
    EXPECT_TRUE(file::WriteScratchFile(path, "a longer first template"));
    EXPECT_EQ(Read(path), "a longer first template");
    EXPECT_TRUE(file::WriteScratchFile(path, "short"));
    EXPECT_EQ(Read(path), "short");

    // A link at the name is replaced, never written through.
    const QString elsewhere = tmp.file("jinde.txt");
    Put(elsewhere, "untouched");
    const QString link = tmp.file("_3.qr2");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    EXPECT_TRUE(file::WriteScratchFile(link, "template"));
    EXPECT_EQ(Read(link), "template");
    EXPECT_EQ(Read(elsewhere), "untouched");
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    const QString missing = tmp.file("chybi/_2.qr2");
    QString why;
    EXPECT_FALSE(file::WriteScratchFile(missing, "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}
