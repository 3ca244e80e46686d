/*
 * Exercises backup and restore on real folders and SQLite files, and checks the archive's entries
 * and comment, the data after a restore and what stays on disk after a refusal, a kill or a failed
 * write. A test makes an archive with TakeBackup or MakeBackup, reads it back through TZipReader
 * or TRestoreArchive, and compares bytes, table digests or marks. Steps that kill the process or
 * limit it run in a forked child, so the test process lives on to look at the result. The
 * fixture's archive, roots and firmRoot are what its helpers work on, so a loop must set them and
 * the files back before each case.
 */
#include "BackupFixture.h"

#include "platform/file/OwnedTempFile.h"
#include "platform/zip/Zip.h"
#include "support/QtPrinters.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/resource.h>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::admin::backup;

namespace {

// The names keep the reader's order, so a comparison with a list checks the order of the entries
// too.
QStringList EntryNames(const QString& path)
{
    QStringList names;
    zip::TZipReader r(path);
    for (const zip::TZipEntry& e : r.Entries())
        names << e.Name;
    return names;
}

// Whether path is a complete archive whose every entry reads back.
bool CompleteArchive(const QString& path)
{
    // An EZipError from opening or from reading an entry becomes the answer false, so callers can
    // ask about an archive in any condition.
    try {
        zip::TZipReader r(path);
        // Without the test for no entries the loop below would have nothing to read, and an empty
        // archive would pass as complete.
        if (r.Status() != zip::TZipReader::TOpen::Ok || r.Count() == 0)
            return false;
        for (const zip::TZipEntry& e : r.Entries())
            r.ReadAll(e.Index, e.Size);
        return true;
    } catch (const zip::EZipError&) {
        return false;
    }
}

// Names of the files in the folder itself that begin with a dot. QDir leaves such names out unless
// QDir::Hidden is given, and the list would then be empty whatever a backup had left.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// GoogleTest builds a new object for each test, so the roots or archive path changed in one test
// do not reach the next.
class Backup : public BackupFixture {};

TEST_F(Backup, ArchiveHoldsEachAreaUnderItsStoredFolderAndLeavesOutLocksJournalsLinksAndSubfolders)
{
    const QString s = QDir(firmRoot).filePath("LDATA/S");
    // Of the files planted here only poznamka.txt belongs in the archive. The journal, the dot
    // file, the locks file, the link and the subfolder each stand for one kind that is left out.
    WriteBytes(QDir(s).filePath("poznamka.txt"), "text");
    WriteBytes(QDir(s).filePath("data.sqlite-journal"), "");
    WriteBytes(QDir(s).filePath(".skryty"), "x");
    WriteBytes(QDir(s).filePath("data.sqlite.locks"), "");
    QFile::link(QDir(s).filePath("poznamka.txt"), QDir(s).filePath("odkaz.txt"));
    QDir().mkpath(QDir(s).filePath("Podslozka"));
    WriteBytes(QDir(s).filePath("Podslozka/x.txt"), "x");
    // Lies beside Orbela.ini in the shared folder, to show that the user settings take the ini
    // file and not its neighbours.
    WriteBytes(QDir(roots.Shared).filePath("Poznamky.txt"), "not an ini");

    TakeBackup(Options());
    const QStringList names = EntryNames(archive);
    // The order counts as well: the firm's shared folders come before LDATA/L, then the ini file,
    // then the program data.
    EXPECT_EQ(names, (QStringList{"LDATA/S/data.sqlite", "LDATA/S/poznamka.txt", "CDATA/S/data.sqlite",
                                  "KData/S/data.sqlite", "LDATA/L/data.sqlite", "Orbela.ini", "GDATA/S/data.sqlite",
                                  "GDATA/L/data.sqlite"}));
    zip::TZipReader r(archive);
    EXPECT_EQ(r.Comment(), QStringLiteral("Demo\r\nZapsal Tester dne 15.12.2026 10:00:00. Obsahuje:"));

    // User settings alone: the ini files at the top, nothing else.
    TakeBackup(Options(false, true, false));
    // The second backup goes to the same path, so this also shows that the entries of the first
    // are gone and not added to.
    EXPECT_EQ(EntryNames(archive), QStringList{"Orbela.ini"});
}

// Replacing a header takes away the first two lines whatever they say: of a, b, moje, poznámka the
// last two stay, and the bare line feed between them comes out as CR LF.
TEST_F(Backup, CommentHeaderNamesTheUserTheMomentAndTheChosenAreas)
{
    // One-digit values throughout, so the expected texts show the padding: day 5 as 05, 8:7:6 as
    // 08:07:06.
    const QDateTime when(QDate(2026, 12, 5), QTime(8, 7, 6));
    EXPECT_EQ(CommentHeader("Novák", when, "Demo", true, true, true),
              "Zapsal Novák dne 05.12.2026 08:07:06. Obsahuje:\r\ndata Demo, uživatelská nastavení, data programu.");
    // The firm's name is passed here too but must not appear, as its data were not chosen.
    EXPECT_EQ(CommentHeader("Novák", when, "Demo", false, false, true),
              "Zapsal Novák dne 05.12.2026 08:07:06. Obsahuje:\r\ndata programu.");
    // The user's lines below the header stay; a memo of one line loses it.
    EXPECT_EQ(ReplaceCommentHeader("a\r\nb\r\nmoje\npoznámka", "H1\r\nH2"), "H1\r\nH2\r\nmoje\r\npoznámka");
    EXPECT_EQ(ReplaceCommentHeader("jen jedna", "H1\r\nH2"), "H1\r\nH2");
    QString firma, text;
    // The first line is the firm and the rest is the text, whose own line break must survive the
    // split.
    SplitArchiveComment("Demo\r\nH1\r\nH2", firma, text);
    EXPECT_EQ(firma, "Demo");
    EXPECT_EQ(text, "H1\r\nH2");
}

// A backup, a change, a restore: the areas restored are as backed up, the
// others keep the change.
TEST_F(Backup, RoundTripRestoresTheChosenAreasAsBackedUp)
{
    // A second firm whose shared data lie under another root than its local data, for the case
    // with shared set.
    SharedFirm(QStringLiteral("Sdilena"), QStringLiteral("sdilena"), net);
    const struct {
        const char* what;
        bool shared, firm, usr, prg;
        int level;
        bool blocks;
    } cases[] = {
        {"firm data", false, true, false, false, 3, false},
        {"firm data with shared data", true, true, false, false, 9, false},
        {"program data", false, false, false, true, 1, false},
        {"user settings alone", false, false, true, false, 3, false},
        {"everything in volumes", false, true, true, true, 6, true},
    };
    // No case undoes the changes of the one before. This works because each case compares only
    // with the two states it takes itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Options, TakeBackup, State and ChangeEverything all read these members, so they must be
        // switched before any of them is called.
        if (c.shared) {
            firmRoot = Dir("sdilena");
            roots = Roots(firmRoot, QDir(net).filePath("sdilena"), "Sdilena");
        } else {
            firmRoot = Dir("demo");
            roots = Roots(firmRoot, firmRoot);
        }
        TBackupOptions o = Options(c.firm, c.usr, c.prg);
        o.Level = c.level;
        o.Blocks = c.blocks;
        o.FirstBlock = 20000;
        o.Block = 15000;
        TakeBackup(o);
        if (c.blocks) {
            // The first volume carries the archive's own name and is filled to exactly FirstBlock.
            // More than two volumes means that pieces of the other size, Block, were written as
            // well.
            EXPECT_EQ(QFileInfo(archive).size(), 20000);
            EXPECT_GT(zip::VolumeFiles(archive).size(), 2);
        }
        const TState before = State();
        ChangeEverything();
        const TState changed = State();
        QString error;
        // All three areas are asked for, though the archive may hold fewer. An area it does not
        // hold must be left as it is, and the restore must still succeed.
        ASSERT_TRUE(TakeRestore(Areas(true, true, true), error)) << error.toStdString();
        const TState after = State();
        for (const auto& [folder, digest] : after.Databases) {
            // The folder decides which state it must equal. In the "program data" case the GDATA
            // folders must match before, while LDATA/S must match changed.
            const bool firmFolder = !folder.contains("GDATA");
            const bool restored = firmFolder ? c.firm : c.prg;
            EXPECT_EQ(digest, (restored ? before : changed).Databases.at(folder)) << folder.toStdString();
        }
        EXPECT_EQ(after.Ini, (c.usr ? before : changed).Ini);
        EXPECT_TRUE(Leftovers(QFileInfo(archive).absolutePath()).isEmpty());
        EXPECT_TRUE(dmG->Table("taUzivatele").Active()); // the datasets are open again
    }
}

TEST_F(Backup, RefusesATargetInsideAnArchivedFolderOrWithoutSpaceAndKeepsTheOldArchive)
{
    // Not a real archive, only bytes to recognize: each refusal must leave them untouched, also
    // where the archive itself is the target.
    WriteBytes(archive, "old");
    const struct {
        const char* what;
        QString target;
        qint64 freeMB;
        const char* error;
    } cases[] = {
        {"firm folder", QDir(firmRoot).filePath("LDATA/S/z.zip"), 1000, "Zálohu nelze uložit do složky se zálohovanými daty."},
        {"shared folder of the ini files", QDir(roots.Shared).filePath("z.zip"), 1000,
         "Zálohu nelze uložit do složky se zálohovanými daty."},
        {"no space", archive, 0, "Na disku není dost místa pro zálohu (potřeba "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With 1000 free only the place of the target can be the reason for a refusal; with 0 it
        // is the space.
        data::SetDiskFreeSource([&](const QString&) { return c.freeMB; });
        TBackupOptions o = Options();
        o.Archive = c.target;
        QString error;
        // Passing &error makes TakeBackup hand over the message instead of expecting success.
        EXPECT_FALSE(TakeBackup(o, &error));
        // Only the beginning is compared, because the message about space goes on with the amount
        // needed.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        // A refused target must not come into being. The archive is exempt, since it existed
        // before.
        EXPECT_FALSE(QFileInfo::exists(c.target) && c.target != archive);
        EXPECT_EQ(ReadBytes(archive), QByteArray("old"));
    }
}

// A kill at any step leaves the old archive byte for byte or a complete new
// one; the next backup clears what the killed one left.
TEST_F(Backup, KillAtAnyStepLeavesTheOldArchiveOrACompleteNewOne)
{
    const struct {
        TBackupStep step;
        int occurrence;
        bool blocks;
    } cases[] = {
        {TBackupStep::Snapshot, 1, false}, {TBackupStep::Snapshot, 3, false}, {TBackupStep::Compression, 1, false},
        {TBackupStep::Compression, 2, false}, {TBackupStep::Rename, 1, false}, {TBackupStep::Piece, 1, true},
        {TBackupStep::Piece, 2, true},     {TBackupStep::Rename, 1, true},
    };
    const QString folder = QFileInfo(archive).absolutePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("step %1 at %2, volumes %3").arg(int(c.step)).arg(c.occurrence).arg(c.blocks).toStdString());
        TBackupOptions o = Options();
        o.Blocks = c.blocks;
        o.FirstBlock = 15000;
        o.Block = 15000;
        // These bytes are no zip, so CompleteArchive is false for them and the two permitted
        // outcomes cannot be confused.
        WriteBytes(archive, "old archive");
        // Further volumes of an earlier round would otherwise stand beside the new old archive.
        // mid(1) passes over the first name, the archive itself.
        for (const QString& v : zip::VolumeFiles(archive).mid(1))
            QFile::remove(v);
        // The kill point is set in the child's memory only, so the backup made afterwards in this
        // process runs to its end. The child gives 0 for a finished backup and 2 for a reported
        // failure.
        const int code = InChild([&] {
            SetBackupKillPoint(c.step, c.occurrence);
            QString error;
            return MakeBackup(roots, o, {}, error) ? 0 : 2;
        });
        // Any other code means the step was not reached that many times and the case tested
        // nothing.
        EXPECT_EQ(code, 77);
        EXPECT_TRUE(ReadBytes(archive) == "old archive" || CompleteArchive(archive));
        ASSERT_TRUE(TakeBackup(o));
        EXPECT_TRUE(Leftovers(folder).isEmpty()) << Leftovers(folder).join(", ").toStdString();
        EXPECT_TRUE(CompleteArchive(archive));
    }
}

// A volume backup over an existing, longer set, killed at every step: the
// archive then restores as the old set or as the new one, never as a mix;
// the finished new set leaves no piece of the old one beside it.
TEST_F(Backup, AKilledVolumeBackupLeavesTheOldSetOrTheNewOneAndAShorterSetReplacesItWhole)
{
    const QString folder = QFileInfo(archive).absolutePath();
    TBackupOptions old = Options(true, false, false);
    old.Blocks = true;
    old.FirstBlock = 6000;
    old.Block = 6000;
    old.Comment = ArchiveComment("Demo", "stará sada");
    TakeBackup(old);
    // Kept as bytes, so that every round starts from the same old set without making it again.
    std::map<QString, QByteArray> oldSet;
    for (const QString& f : zip::VolumeFiles(archive))
        oldSet[f] = ReadBytes(f);
    // Fewer pieces would leave too little for the shorter set to clear away.
    ASSERT_GE(oldSet.size(), 4u);
    OnFolder(QDir(firmRoot).filePath("LDATA/S"), "UPDATE %1.LFirma SET Nazev='Nová'");
    TBackupOptions fresh = old;
    // Larger pieces make the new set shorter. Four old pieces hold more than 18000 and at most
    // 24000 bytes, and about the same data fit into three pieces of 9000.
    fresh.FirstBlock = 9000;
    fresh.Block = 9000;
    fresh.Comment = ArchiveComment("Demo", "nová sada");

    const struct {
        TBackupStep step;
        int occurrence;
    } kills[] = {
        {TBackupStep::Piece, 1}, {TBackupStep::Piece, 2}, {TBackupStep::Journal, 1}, {TBackupStep::Rename, 1},
        {TBackupStep::Rename, 2}, {TBackupStep::Rename, 3}, {TBackupStep::Rename, 4}, {TBackupStep::Rename, 5},
        {TBackupStep::Rename, 99}, // not reached: the backup completes
    };
    int newSets = 0;
    for (const auto& k : kills) {
        SCOPED_TRACE(QStringLiteral("step %1 at %2").arg(int(k.step)).arg(k.occurrence).toStdString());
        // Clears both the previous round's set and anything its kill left, before the old set is
        // written back.
        sys::DeleteDirectory(folder);
        QDir().mkpath(folder);
        for (const auto& [file, bytes] : oldSet)
            WriteBytes(file, bytes);
        // The previous round's restore set the mark, so it is put to the new set's value again
        // before the backup.
        OnFolder(QDir(firmRoot).filePath("LDATA/S"), "UPDATE %1.LFirma SET Nazev='Nová'");
        const int code = InChild([&] {
            SetBackupKillPoint(k.step, k.occurrence);
            QString error;
            return MakeBackup(roots, fresh, {}, error) ? 0 : 2;
        });
        // Only the last entry, whose occurrence is never reached, may finish; each other one must
        // really have been killed.
        EXPECT_TRUE(code == 77 || (code == 0 && k.occurrence == 99)) << code;
        // A third value, found in neither set, so the mark checked after the restore can only have
        // come from the archive.
        OnFolder(QDir(firmRoot).filePath("LDATA/S"), "UPDATE %1.LFirma SET Nazev='Změněno'");
        // Opening the archive can itself complete a set whose backup was killed, so the folder is
        // looked at only after this.
        TRestoreArchive read(archive);
        ASSERT_TRUE(read.Readable()) << read.Error().toStdString();
        const bool isNew = read.Comment() == "nová sada";
        EXPECT_TRUE(isNew || read.Comment() == "stará sada") << read.Comment().toStdString();
        // A set the reading completed leaves nothing of the killed backup beside it.
        if (isNew) {
            EXPECT_TRUE(Leftovers(folder).isEmpty()) << Leftovers(folder).join(", ").toStdString();
        }
        newSets += isNew;
        QString error;
        ASSERT_TRUE(RestoreArchive(*session, read, roots, Areas(true, false, false), hooks, error)) << error.toStdString();
        // The comment told which set was read; the restored mark must agree with it, or the pieces
        // would be mixed.
        EXPECT_EQ(MarkOf(firmRoot), isNew ? "Nová" : "Demo");
        EXPECT_TRUE(CompleteArchive(archive));
        if (isNew) {
            // Whole: exactly the new set's pieces, no journal left.
            EXPECT_FALSE(QFileInfo::exists(zip::VolumeName(archive, int(zip::VolumeFiles(archive).size()) + 1)));
            EXPECT_LT(zip::VolumeFiles(archive).size(), oldSet.size());
        }
        // The next backup clears what the killed one left.
        ASSERT_TRUE(TakeBackup(fresh));
        EXPECT_TRUE(Leftovers(folder).isEmpty()) << Leftovers(folder).join(", ").toStdString();
        EXPECT_LT(zip::VolumeFiles(archive).size(), oldSet.size());
        // The number of the old set's last piece, which the shorter set does not reach and must
        // therefore have removed.
        EXPECT_FALSE(QFileInfo::exists(zip::VolumeName(archive, int(oldSet.size()))));
        EXPECT_EQ(TRestoreArchive(archive).Comment(), "nová sada");
    }
    EXPECT_GE(newSets, 4); // the kills after the journal end in the new set
}

// A backup killed at any moment, before its journal or after it, leaves its
// files beside the archive only until the archive is read next (the first step
// of a restore); the files of a backup still running stay.
TEST_F(Backup, WhatAKilledBackupLeftGoesWhenTheArchiveIsRead)
{
    const QString folder = QFileInfo(archive).absolutePath();
    TBackupOptions whole = Options(true, false, false);
    TBackupOptions volumes = whole;
    volumes.Blocks = true;
    volumes.FirstBlock = 6000;
    volumes.Block = 6000;
    // Plays the backup still running: this process holds the claim for the whole test, so its file
    // and the .owner file beside it must outlive every reading.
    file::TOwnedTempFile running;
    ASSERT_TRUE(running.Claim(folder, QFileInfo(archive).fileName()));
    WriteBytes(running.Path(), "an archive being written");
    const QString runningName = QFileInfo(running.Path()).fileName();
    // Leaves out the two files of the running claim, so whatever remains is from a killed child.
    auto leftovers = [&] {
        QStringList left = Leftovers(folder);
        left.removeAll(runningName);
        left.removeAll(runningName + QStringLiteral(".owner"));
        return left;
    };

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(TakeBackup(volumes));
    // Microseconds, a quarter more than one volume backup took, so some kills come after the end.
    // 80,000,000 ns give 80,000, and times 5 / 4 that is 100,000. The lower bound of 1000 keeps
    // the range from shrinking to nothing.
    const qint64 span = std::max<qint64>(clock.nsecsElapsed() / 1000 * 5 / 4, 1000);
    const unsigned seed = std::random_device{}();
    // Puts the seed into the message of a failure, so the same moments can be drawn again.
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> moment(0, span);
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        SCOPED_TRACE(i);
        // The two kinds alternate, so a backup in volumes also meets a single archive under its
        // name, and the other way round.
        const TBackupOptions& o = i % 2 ? volumes : whole;
        const pid_t child = fork();
        if (child == 0) {
            QString error;
            MakeBackup(roots, o, {}, error);
            // Ends the child without running destructors; its copy of running must not let go of
            // the parent's claim.
            _exit(0);
        }
        usleep(useconds_t(moment(random)));
        // The child may have finished already. Its process number stays taken until waitpid, so
        // the signal cannot hit another process.
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the archive is read, because the files of a backup that
        // still runs are kept.
        waitpid(child, &status, 0);

        TRestoreArchive read(archive);
        EXPECT_TRUE(read.Readable()) << read.Error().toStdString();
        EXPECT_EQ(leftovers().join(u' '), QString());
    }
    EXPECT_TRUE(QFileInfo::exists(running.Path())) << "the running backup's file stays";
    EXPECT_TRUE(QFileInfo::exists(running.Path() + QStringLiteral(".owner")));
}

// The station log's rows of this station are its own record of its logons:
// a restore of the program data keeps them (the next logon then finds its
// own last logon), while the other stations' rows come from the archive.
TEST_F(Backup, ARestoreOfProgramDataKeepsThisStationsOwnLogRows)
{
    const QString gs = QDir(roots.PrgShared).filePath("GDATA/S");
    // Gives the station's logon time and user as one text, so a single comparison checks both.
    auto logon = [&](const char* sid) {
        return OnFolder(gs, QStringLiteral("SELECT CasPrihlaseni || '|' || UID FROM %1.GLogSt WHERE SID = '") + sid + "'")
            .toString();
    };
    OnFolder(gs, "INSERT INTO %1.GLogSt(SID, CasPrihlaseni, UID) VALUES('01', '2026-12-01 08:00:00.000', 'AA'), "
                 "('02', '2026-12-01 09:00:00.000', 'BB')");
    TakeBackup(Options(false, false, true));
    // Both stations' rows change after the backup. Only that of 01 may survive the restore; that
    // of 02 must go back to 09:00 on the first.
    OnFolder(gs, "UPDATE %1.GLogSt SET CasPrihlaseni = '2026-12-15 10:00:00.000', UID = 'CC' WHERE SID = '01'");
    OnFolder(gs, "UPDATE %1.GLogSt SET CasPrihlaseni = '2026-12-15 11:00:00.000' WHERE SID = '02'");
    QString error;
    ASSERT_TRUE(TakeRestore(Areas(false, false, true), error)) << error.toStdString();
    EXPECT_EQ(logon("01"), "2026-12-15 10:00:00.000|CC");
    EXPECT_EQ(logon("02"), "2026-12-01 09:00:00.000|BB");
    // The kept row must take the place of the archive's row for the station, not stand beside it.
    EXPECT_EQ(OnFolder(gs, "SELECT count(*) FROM %1.GLogSt WHERE SID = '01'").toInt(), 1);
}

// A full disk (a file-size limit in a child) and a write failure of the zip
// layer: the failure is reported and nothing partial stays under the name.
TEST_F(Backup, AFullDiskOrAFailedWriteIsReportedAndLeavesNoPartialFile)
{
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks);
        TBackupOptions o = Options();
        o.Blocks = blocks;
        o.FirstBlock = 40000;
        o.Block = 40000;
        // The archive is removed first, so that a file found under its name afterwards can only be
        // a partial one.
        QFile::remove(archive);
        for (const QString& v : zip::VolumeFiles(archive).mid(1))
            QFile::remove(v);
        const int code = InChild([&] {
            // By default a write past the limit would end the child with this signal. Ignored, the
            // write fails with an error, which the backup has to report.
            signal(SIGXFSZ, SIG_IGN);
            // Half of a 40000-byte piece, so with volumes even the first piece cannot be
            // completed. The limit is set in the child because a lowered hard limit cannot
            // normally be raised again.
            struct rlimit limit {20000, 20000};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            // 0 is a backup that succeeded despite the limit, 3 a failure without a message, 2 the
            // expected failure with one.
            return MakeBackup(roots, o, {}, error) ? 0 : error.isEmpty() ? 3 : 2;
        });
        EXPECT_EQ(code, 2);
        EXPECT_FALSE(QFileInfo::exists(archive));
        EXPECT_FALSE(QFileInfo::exists(zip::VolumeName(archive, 2)));

        zip::SetCommitFaultForTests(true);
        QString error;
        EXPECT_FALSE(TakeBackup(o, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(archive));
        EXPECT_TRUE(Leftovers(QFileInfo(archive).absolutePath()).isEmpty());
    }
}

// While another process saves a journal row and its cash document per
// transaction (in two data files), every backup holds each row with its document.
TEST_F(Backup, APictureOfOneMomentWhileAnotherProcessWrites)
{
    const QString ls = QDir(firmRoot).filePath("LDATA/S"), cs = QDir(firmRoot).filePath("CDATA/S");
    // The pipe carries the sign to stop: the writer looks for one byte before each document.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        try {
        db::TSession s(tmp.file("writer.sqlite"));
        db::TDatabase a(s, "A", ls), b(s, "B", cs);
        const QString sa = db::QuoteIdentifier(a.EnsureAttached()), sb = db::QuoteIdentifier(b.EnsureAttached());
        // Without this the first read would wait for the byte and no document would be written.
        // Now it returns at once with -1 while the pipe is empty.
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        char ch;
        // The bound ends the writer even if no byte ever comes; at 3 ms a document that is after
        // some 300 seconds.
        for (int i = 1; i < 100000 && read(stop[0], &ch, 1) != 1; ++i) {
            // Both rows are written between this start and the commit, so at no committed moment
            // does one table have a document the other lacks.
            a.StartTransaction();
            s.ExecSQL(QStringLiteral("INSERT INTO %1.LPokl(DoklCislo) VALUES(?)").arg(sa), {QString::number(i)});
            s.ExecSQL(QStringLiteral("INSERT INTO %1.Cdenik(DoklCislo) VALUES(?)").arg(sb), {QString::number(i)});
            a.Commit();
            usleep(3000); // a user saving documents one after another
        }
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    // Only this process's copy is closed. The writer has its own, so the byte sent later still
    // arrives.
    close(stop[0]);
    QStringList counts;
    for (int round = 0; round < 4; ++round) {
        TakeBackup(Options(true, false, false));
        zip::TZipReader r(archive);
        TempDir out;
        std::map<QString, qint64> rows;
        for (const zip::TZipEntry& e : r.Entries()) {
            if (!e.Name.endsWith("data.sqlite"))
                continue;
            // The entries share one file name, so each gets a folder named after its path:
            // LDATA/S/data.sqlite goes to LDATA_S_data.sqlite.
            const QString folder = out.file(QString(e.Name).replace('/', '_'));
            QDir().mkpath(folder);
            WriteBytes(folder + "/data.sqlite", r.ReadAll(e.Index, e.Size));
            // The other databases have no part in the pair and are skipped by the empty name.
            const QString table = e.Name.startsWith("LDATA/S") ? "LPokl" : e.Name.startsWith("CDATA/S") ? "Cdenik" : "";
            if (!table.isEmpty())
                rows[table] = OnFolder(folder, QStringLiteral("SELECT count(*) FROM %1.") + table).toLongLong();
        }
        // Unequal counts would mean that the two files were copied at different moments.
        EXPECT_EQ(rows["LPokl"], rows["Cdenik"]) << "round " << round;
        counts << QString::number(rows["LPokl"]);
    }
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    close(stop[1]);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Equal counts of empty tables would prove nothing, so the last round must have seen
    // documents.
    EXPECT_NE(counts.last(), "0") << counts.join(",").toStdString();
}

// A database that cannot be read says why in Czech and names the user's
// file: held by another process it asks for another try; damaged it says so.
// The engine's English never reaches the user; the old archive stays.
TEST_F(Backup, ADatabaseHeldOrDamagedIsToldInCzechWithItsFile)
{
    ASSERT_TRUE(TakeBackup(Options(true, false, false)));
    const QByteArray old = ReadBytes(archive);
    const QString file = QDir(firmRoot).filePath("LDATA/S/data.sqlite");
    // Kept to repair the file after the damaged case.
    const QByteArray sound = ReadBytes(file);
    const struct {
        const char* Fault;
        QString Said;
    } cases[] = {
        {"held", "Databáze " + QDir::toNativeSeparators(file) + " je zaneprázdněna jiným uživatelem; zálohu zkuste znovu."},
        {"damaged", "Databázi " + QDir::toNativeSeparators(file) + " nelze otevřít: soubor je poškozený nebo to není soubor dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fault);
        sqlite3* holder = nullptr;
        if (QByteArray(c.Fault) == "held") {
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
            // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would lock nothing until its
            // first statement.
            ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            // A fixed seed gives the same noise in every run, and the file keeps its size, so only
            // its contents are wrong.
            std::mt19937 random(7);
            QByteArray noise(sound.size(), Qt::Uninitialized);
            for (char& b : noise)
                b = char(random());
            WriteBytes(file, noise);
        }
        QString why;
        EXPECT_FALSE(TakeBackup(Options(true, false, false), &why));
        EXPECT_EQ(why, c.Said);
        EXPECT_EQ(ReadBytes(archive), old);
        // Whichever fault was made is undone here, before the backup below needs the file again.
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        } else {
            WriteBytes(file, sound);
        }
        // Shows that the failure does not outlast its cause. It also writes the archive anew, and
        // the next case compares that with old, so a backup of unchanged data must come out byte
        // for byte the same.
        EXPECT_TRUE(TakeBackup(Options(true, false, false)));
    }
}
