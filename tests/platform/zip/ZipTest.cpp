/*
 * Checks the ZIP writer and reader through real files on disk. Most tests write or craft an
 * archive in a temporary directory, some then cut or patch its bytes, and a reader opened on the
 * path is judged by its status, entries, contents and exceptions. A writer gets its entries first
 * and puts the archive in place with Commit, so readers are opened only after that call. Trouble
 * shows at two stages: a file that exists but cannot be used gives a status other than Ok, while a
 * damaged entry opens normally and throws when it is read.
 */
#include "platform/zip/Zip.h"

#include "platform/text/CodePage.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"
#include "support/ZipCraft.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::zip;
using orbela::test::CraftZip;
using orbela::test::ReadBytes;
using orbela::test::WriteBytes;

namespace {

// The same size and seed give the same bytes, so expected content can be rebuilt instead of
// stored. Indexes divisible by 7 take a byte of the running number, the others a letter from 'a'
// to 'm' by position, so two seeds differ only at every seventh byte.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    // Unsigned arithmetic wraps modulo 2^32 here and in the loop, so the sequence is the same on
    // each platform.
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char((i % 7 == 0) ? (x >> 16) : 'a' + i % 13); // partly compressible
    }
    return b;
}

// Cuts a file into a volume set: the first bytes stay in it, the rest goes to ".002", ".003" …
void CutIntoVolumes(const QString& path, qint64 first, qint64 block)
{
    // The whole file is read before the next line overwrites the same path with its first bytes.
    const QByteArray all = ReadBytes(path);
    WriteBytes(path, all.left(first));
    int n = 2;
    // The last volume may be shorter than block, as mid() stops at the end of the data. The block
    // must be above zero, or the loop would not advance.
    for (qint64 at = first; at < all.size(); at += block)
        WriteBytes(VolumeName(path, n++), all.mid(at, block));
}

// An archive written on a full disk says so under the name the user chose
// (not the temporary file it is written as), and one written once there is
// room again reads back whole.
TEST(Zip, AWriteOnAFullDiskNamesTheArchiveAndWorksOnceThereIsRoom)
{
    test::TSmallFileSystem fs(512);
    ORBELA_NEED_SMALL_FS(fs);
    const QString temp = fs.File("zaloha.tmp1234");
    const QString shown = QStringLiteral("/home/ucetni/Zaloha.zip");
    const QByteArray data = Pattern(300000, 7);
    // The disk is filled before the writer exists, so the error may come from the constructor,
    // AddData or Commit; all of them are inside the try.
    fs.Fill();
    try {
        TZipWriter w(temp, shown);
        w.SetLevel(0);
        w.AddData(QStringLiteral("a.bin"), data, QDateTime::currentDateTime());
        w.Commit();
        // FAIL returns from the test, so the second half does not run when the full disk went
        // unnoticed.
        FAIL() << "an archive was written on a full disk";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.Message(), "Archiv " + QDir::toNativeSeparators(shown) + " nelze zapsat: na disku není dost místa.");
    }
    // The writer has already been destroyed by the unwinding, so no partial file may remain under
    // the temporary name.
    EXPECT_FALSE(QFile::exists(temp));
    fs.Free();
    {
        TZipWriter w(temp, shown);
        w.SetLevel(0);
        w.AddData(QStringLiteral("a.bin"), data, QDateTime::currentDateTime());
        w.Commit();
    }
    TZipReader r(temp);
    ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
    EXPECT_EQ(r.ReadAll(0, 1 << 20), data);
}

} // namespace

// Three kinds of entry go through each level: a file from disk, bytes from memory with a non-ASCII
// letter, and an empty entry with a non-ASCII name.
TEST(Zip, WrittenArchiveReadsBackWithNamesSizesTimesCommentAndContent)
{
    test::TempDir tmp;
    const QByteArray big = Pattern(300000, 1);
    const QString file = tmp.file("source.bin");
    WriteBytes(file, big);
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 27));
    for (int level : {1, 9}) {
        SCOPED_TRACE(level);
        const QString path = tmp.file(QStringLiteral("a%1.zip").arg(level));
        {
            TZipWriter w(path);
            w.SetLevel(level);
            w.SetComment(QStringLiteral("Firma Čížek\r\nZapsal Novák"));
            w.AddFile(QStringLiteral("LDATA/S/data.sqlite"), file, when);
            w.AddData(QStringLiteral("Orbela.ini"), QByteArray("[Main]\nX=ž\n"), when);
            w.AddData(QStringLiteral("prázdný.ini"), QByteArray(), when);
            w.Commit();
        }
        TZipReader r(path);
        ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
        EXPECT_EQ(r.Comment(), QStringLiteral("Firma Čížek\r\nZapsal Novák"));
        const auto entries = r.Entries();
        // An assertion that stops the test, because the lines below index the entries directly.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].Name, QStringLiteral("LDATA/S/data.sqlite"));
        EXPECT_EQ(entries[0].Size, quint64(big.size()));
        EXPECT_LT(entries[0].CompressedSize, entries[0].Size);
        // ZIP's classic time field counts in steps of two seconds, so the odd second 27 cannot be
        // held exactly.
        EXPECT_LE(std::abs(entries[0].Time.secsTo(when)), 2);
        EXPECT_FALSE(entries[0].Encrypted);
        EXPECT_FALSE(entries[0].IsSymLink());
        EXPECT_EQ(entries[2].Name, QStringLiteral("prázdný.ini"));
        // The bound equals the entry's size: a limit that is reached but not exceeded must still
        // read. The empty entry below does the same with a bound of 0.
        EXPECT_EQ(r.ReadAll(0, big.size()), big);
        EXPECT_EQ(r.ReadAll(1, 100), QByteArray("[Main]\nX=ž\n"));
        EXPECT_EQ(r.ReadAll(2, 0), QByteArray());
    }
    // A smaller level costs no more bytes than a faster one on the same data.
    EXPECT_LE(QFileInfo(tmp.file("a9.zip")).size(), QFileInfo(tmp.file("a1.zip")).size());
}

TEST(Zip, TextsOfOlderArchivesAreReadAsCodePage1250)
{
    test::TempDir tmp;
    const QString path = tmp.file("old.zip");
    // The name is handed over as raw code page 1250 bytes, and its first letter lies outside
    // ASCII, so a wrong decoding would show.
    const QByteArray name = text::FromUnicode(QStringLiteral("Účty.ini"), 1250);
    CraftZip(path, {{name, "x"}}, text::FromUnicode(QStringLiteral("Stará firma s.r.o.\r\nŽluťoučký kůň"), 1250));
    TZipReader r(path);
    ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
    EXPECT_EQ(r.Comment(), QStringLiteral("Stará firma s.r.o.\r\nŽluťoučký kůň"));
    EXPECT_EQ(r.Entry(0).Name, QStringLiteral("Účty.ini"));
}

TEST(Zip, AVolumeSetReadsAsOneArchiveAndOneMissingAtTheEndIsIncomplete)
{
    test::TempDir tmp;
    const QString path = tmp.file("set.zip");
    const QByteArray a = Pattern(50000, 2), b = Pattern(70000, 3);
    {
        TZipWriter w(path);
        w.SetLevel(0);
        w.AddData(QStringLiteral("a.bin"), a, QDateTime::currentDateTime());
        w.AddData(QStringLiteral("b.bin"), b, QDateTime::currentDateTime());
        w.Commit();
    }
    // At level 0 the two entries take at least 120000 bytes. The first file keeps 30000, and the
    // remaining 90000 and some headers need four blocks of 25000, which makes five files.
    CutIntoVolumes(path, 30000, 25000);
    const QStringList files = VolumeFiles(path);
    ASSERT_EQ(files.size(), 5);
    EXPECT_EQ(files[1], tmp.file("set.002"));
    {
        TZipReader r(path);
        ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
        EXPECT_EQ(r.ReadAll(0, 1 << 20), a);
        EXPECT_EQ(r.ReadAll(1, 1 << 20), b);
    }
    // A ZIP archive keeps its directory at the end, so losing the last piece leaves nothing to
    // list, although the data of the first entry is still there.
    QFile::remove(tmp.file("set.005"));
    TZipReader r(path);
    EXPECT_EQ(r.Status(), TZipReader::TOpen::Incomplete);
    EXPECT_EQ(r.Count(), 0);
    // The missing piece is named as such, not called "not an archive".
    EXPECT_EQ(r.StatusReason(), "chybí další část archivu (soubor " + QDir::toNativeSeparators(tmp.file("set.005")) + ")");
}

// A single archive cut short never had pieces: it is damaged or incomplete,
// and no next piece is asked for.
TEST(Zip, ASingleArchiveCutShortIsDamagedNotAMissingPiece)
{
    test::TempDir tmp;
    const QString path = tmp.file("trunc.zip");
    {
        TZipWriter w(path);
        w.AddData(QStringLiteral("a.bin"), Pattern(50000, 4), QDateTime::currentDateTime());
        w.Commit();
    }
    const QByteArray whole = ReadBytes(path);
    // The cut removes the end of the archive, and no numbered file lies beside it. The status is
    // the same as for a missing volume; only the reason tells the two apart.
    WriteBytes(path, whole.left(whole.size() / 2));
    TZipReader r(path);
    EXPECT_EQ(r.Status(), TZipReader::TOpen::Incomplete);
    EXPECT_EQ(r.StatusReason(), "archiv je poškozený nebo neúplný (chybí jeho konec)");
}

TEST(Zip, VolumeNamesReplaceTheExtension)
{
    // The number is padded to three digits and replaces only the last extension: "a.b.zip" with 12
    // gives "a.b.012". A name without an extension gets the number appended.
    const struct {
        const char* first;
        int number;
        const char* name;
    } cases[] = {
        {"/z/Firma 261215.zip", 2, "/z/Firma 261215.002"},
        {"/z/a.b.zip", 12, "/z/a.b.012"},
        {"/z/bez", 3, "/z/bez.003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeName(QString::fromUtf8(c.first), c.number), QString::fromUtf8(c.name)) << c.first;
}

// Damage shows when the entry is read: the bound, the declared size and the CRC.
TEST(Zip, ReadingRefusesMoreThanTheBoundOrTheDeclaredSizeAndABadCrc)
{
    test::TempDir tmp;
    const QByteArray data = Pattern(100000, 4);
    // A null field leaves the archive undamaged, so only the bound of 99999 against 100000 bytes
    // can make that case fail. The other cases have a bound of 1048576, well above the data.
    const struct {
        const char* what;
        const char* field;
        quint32 value;
        quint64 bound;
    } cases[] = {
        {"bound below the size", nullptr, 0, 99999},
        {"declares fewer bytes than it inflates to", "size", 1000, 1 << 20},
        {"declares more bytes than it holds", "size", 100001, 1 << 20},
        {"bad crc", "crc", 0x12345678, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.file("d.zip");
        CraftZip(path, {{"d.bin", data}});
        if (c.field)
            test::PatchFirstEntry(path, c.field, c.value);
        TZipReader r(path);
        // The patched values do not stop the archive from opening; they are noticed only during
        // Extract.
        ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_THROW(r.Extract(0, buffer, c.bound), EZipError);
        // Some bytes may reach the device before the exception. The limit checked is the smaller
        // of the bound and the real size, not the size the entry declares.
        EXPECT_LE(quint64(out.size()), std::min<quint64>(c.bound, data.size()));
    }
}

TEST(Zip, DirectoryShowsEncryptionLinksAndNotAZip)
{
    test::TempDir tmp;
    const QString path = tmp.file("attrs.zip");
    // The mode bits make the second entry a symbolic link, whose content is the path it points to.
    CraftZip(path, {{"secret.ini", "x", S_IFREG | 0600, true}, {"link.ini", "/etc/passwd", S_IFLNK | 0777}});
    TZipReader r(path);
    ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
    EXPECT_TRUE(r.Entry(0).Encrypted);
    EXPECT_FALSE(r.Entry(0).IsSymLink());
    EXPECT_THROW(r.ReadAll(0, 100), EZipError);
    EXPECT_TRUE(r.Entry(1).IsSymLink());
    // Two entries have indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(r.Entry(2), EZipError);

    WriteBytes(tmp.file("text.zip"), QByteArray(5000, 'x'));
    EXPECT_NE(TZipReader(tmp.file("text.zip")).Status(), TZipReader::TOpen::Ok);
    // A missing file throws from the constructor, whereas an existing file that is no archive is
    // reported by its status.
    EXPECT_THROW(TZipReader(tmp.file("missing.zip")), EZipError);
}

// A cancel or a failed write leaves the file under the name as it was.
TEST(Zip, CancelAndWriteFaultLeaveTheOldArchive)
{
    test::TempDir tmp;
    const QString path = tmp.file("keep.zip");
    WriteBytes(path, "old archive");
    const QByteArray data = Pattern(2000000, 5);
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        TZipWriter w(path);
        w.AddData(QStringLiteral("a.bin"), data, QDateTime::currentDateTime());
        int calls = 0;
        // The callbacks are set after AddData, and a cancel is answered only once progress has
        // been reported, so it arrives while Commit is at work.
        if (cancel)
            w.SetCallbacks({[&](double) { ++calls; }, [&] { return calls > 0; }});
        else
            SetCommitFaultForTests(true);
        if (cancel)
            EXPECT_THROW(w.Commit(), EZipCancelled);
        else
            EXPECT_THROW(w.Commit(), EZipError);
        // The writer is still alive here, so these checks see what Commit itself left behind.
        // Hidden files are listed too, to catch a leftover temporary file with a dot name.
        EXPECT_EQ(ReadBytes(path), QByteArray("old archive"));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.zip"});
    }
}

// The library's reasons read in Czech inside the program's Czech messages; its
// own English text goes to the log only.
TEST(Zip, LibraryReasonsReadInCzechWithoutTheLibraryText)
{
    test::TempDir tmp;
    WriteBytes(tmp.file("text.zip"), QByteArray(5000, 'x'));
    EXPECT_EQ(TZipReader(tmp.file("text.zip")).StatusReason(), "soubor není archiv ZIP");

    const QString path = tmp.file("crc.zip");
    CraftZip(path, {{"d.bin", QByteArray(1000, 'd')}});
    test::PatchFirstEntry(path, "crc", 0x12345678);
    TZipReader r(path);
    ASSERT_EQ(r.Status(), TZipReader::TOpen::Ok);
    try {
        r.ReadAll(0, 1 << 20);
        // ADD_FAILURE does not return, so the check of the index below still runs.
        ADD_FAILURE() << "a bad CRC read";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.Message(), "Položka d.bin je poškozená: kontrolní součet nesouhlasí");
    }
    try {
        r.Entry(5);
        ADD_FAILURE() << "an entry out of range read";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.Message(), "Položka 5 v archivu není.");
    }
}
