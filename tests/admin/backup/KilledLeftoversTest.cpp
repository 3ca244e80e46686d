/*
 * Kills backups, restores and mends in child processes at chosen steps, then checks what the sweep
 * of their leftovers removes and what it spares. One table-driven test takes each case through the
 * same course: empty the backup folder, write the settings that make it known, claim files for
 * running work, run the child to its kill point, sweep and compare. Leftovers are found as hidden
 * files, so the running files and their owner marks are subtracted before comparing. The cases
 * share their folders, so the order of clearing, claiming and killing matters.
 */
#include "BackupFixture.h"

#include "admin/backup/KilledLeftovers.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/file/OwnedTempFile.h"
#include "platform/ini/IniFile.h"
#include "platform/zip/Zip.h"

#include <QFileInfo>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::admin::backup;

namespace {

// Looks in the folder itself, not in its subfolders. QDir leaves out dot files on Unix unless
// Hidden is asked for, and a missing folder gives an empty list.
QStringList Hidden(const QString& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class KilledLeftovers : public BackupFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the user id changes only while
        // the base stands. The id is kept outside the test object; left set, it would carry over
        // into the next test.
        BackupFixture::SetUp();
        data::SetLoggedInUserId(QStringLiteral("01"));
    }
    void TearDown() override
    {
        data::SetLoggedInUserId(QString());
        BackupFixture::TearDown();
    }
};

// Work killed at fixed steps, each in a folder the program knows only from
// the settings (the backup folder, an archive name used recently), from the
// ini files' folder or from the program data's: a fresh start leaves nothing
// of it, while the files of work still running there stay and a volume set
// the killed backup had committed is put in place whole.
TEST_F(KilledLeftovers, AFreshStartLeavesNothingOfKilledBackupsRestoresAndMendsInTheFoldersTheProgramKnows)
{
    const QString prgShared = QDir(roots.PrgShared).filePath(QStringLiteral("GDATA/S"));
    const QString childMain = tmp.file(QStringLiteral("child/main.sqlite"));
    // SQLite creates a missing database file but not its folder, so the folder must exist before a
    // child opens its session.
    QDir().mkpath(QFileInfo(childMain).absolutePath());
    // A backup of the user settings, for the restore to put back.
    const QString settingsArchive = tmp.file(QStringLiteral("nastaveni/Nastaveni.zip"));
    {
        TBackupOptions o = Options(false, true, false);
        o.Archive = settingsArchive;
        ASSERT_TRUE(TakeBackup(o));
    }
    // How the sweep learns of a case's folder: BackupDir and History put it in the user's ini
    // file, Fixed writes nothing there.
    enum class TKnown { BackupDir, History, Fixed };
    const struct {
        const char* name;
        TKnown known;
        // A return of 0 or 2 means the work finished or failed without being killed. Both differ
        // from the 77 expected below, so a kill point that is never reached fails the case.
        std::function<int()> work; // run in a child that ends at its fault point
        bool committed;            // the archive is the new one afterwards
    } cases[] = {
        {"a backup in the settings' folder killed while compressing", TKnown::BackupDir,
         [&] {
             SetBackupKillPoint(TBackupStep::Compression, 2);
             QString error;
             return MakeBackup(roots, Options(), {}, error) ? 0 : 2;
         },
         false},
        {"a volume backup of a recent name killed at its second piece", TKnown::History,
         [&] {
             TBackupOptions o = Options();
             o.Blocks = true;
             // Small enough that the archive needs a second volume; with a single one the kill at
             // piece 2 would not happen.
             o.FirstBlock = o.Block = 15000;
             SetBackupKillPoint(TBackupStep::Piece, 2);
             QString error;
             return MakeBackup(roots, o, {}, error) ? 0 : 2;
         },
         false},
        {"a volume backup killed before its journal took its name", TKnown::BackupDir,
         [&] {
             TBackupOptions o = Options();
             o.Blocks = true;
             o.FirstBlock = o.Block = 15000;
             SetBackupKillPoint(TBackupStep::Journal, 1);
             QString error;
             return MakeBackup(roots, o, {}, error) ? 0 : 2;
         },
         false},
        {"a volume backup killed between its renames", TKnown::History,
         [&] {
             TBackupOptions o = Options();
             o.Blocks = true;
             o.FirstBlock = o.Block = 15000;
             // Dies with the renaming begun but not finished. As the case is marked committed, the
             // sweep has to complete the set, not take it back.
             SetBackupKillPoint(TBackupStep::Rename, 2);
             QString error;
             return MakeBackup(roots, o, {}, error) ? 0 : 2;
         },
         true},
        {"a restore of the settings killed before its ini file's rename", TKnown::Fixed,
         [&] {
             SetRestoreKillPoint(TRestoreStep::IniRename, 1);
             // Opened inside the child, because an SQLite connection must not be carried across a
             // fork.
             db::TSession s(childMain);
             TRestoreArchive a(settingsArchive);
             QString error;
             return RestoreArchive(s, a, roots, Areas(false, true, false), {}, error) ? 0 : 2;
         },
         false},
        {"a mend of the program data killed with its copy made", TKnown::Fixed,
         [&] {
             db::SetMendKillPoint(db::TMendStep::Copied, 1);
             db::TSession s(childMain);
             db::TDatabase d(s, QStringLiteral("Opravovana"), prgShared);
             return db::MendIndexDamage(d) ? 0 : 2;
         },
         false},
        {"a mend of the program data killed with its copy compacted", TKnown::Fixed,
         [&] {
             db::SetMendKillPoint(db::TMendStep::Compacted, 1);
             db::TSession s(childMain);
             db::TDatabase d(s, QStringLiteral("Opravovana"), prgShared);
             return db::MendIndexDamage(d) ? 0 : 2;
         },
         false},
    };
    const QString backupFolder = QFileInfo(archive).absolutePath();
    const QStringList watched{backupFolder, roots.Shared, prgShared};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden files go too; otherwise an earlier case's remains could be taken for this one's.
        for (const QString& f : QDir(backupFolder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(backupFolder).filePath(f));
        WriteBytes(archive, "old archive");
        {
            // Both sections are erased first, so a setting from the case before cannot make the
            // folder known by a second way.
            ini::TIniFile userIni(data::UserIniFile());
            userIni.EraseSection(QStringLiteral("Main"));
            userIni.EraseSection(QStringLiteral("Params.THistZipName"));
            if (c.known == TKnown::BackupDir) {
                userIni.WriteString(QStringLiteral("Main"), QStringLiteral("DirZaloh"), backupFolder);
            } else if (c.known == TKnown::History) {
                THistZipName names;
                names.SetValue(tmp.file(QStringLiteral("jinde/Jina.zip")));
                names.SetValue(archive);
                names.StoreToIni(userIni);
            }
            ASSERT_TRUE(userIni.UpdateFile());
        }
        // Each object keeps its claim until the end of the iteration, which is after the sweep and
        // its checks.
        std::vector<std::unique_ptr<file::TOwnedTempFile>> running;
        for (const QString& folder : watched) {
            running.push_back(std::make_unique<file::TOwnedTempFile>());
            ASSERT_TRUE(running.back()->Claim(folder, QStringLiteral("Prace.zip")));
            WriteBytes(running.back()->Path(), "work still running");
        }
        // What is hidden in the folder apart from the running work: for each claimed file both its
        // own name and the name with .owner are taken out. An empty text means nothing is left.
        const auto leftovers = [&](const QString& folder) {
            QStringList left = Hidden(folder);
            for (const auto& r : running) {
                left.removeAll(QFileInfo(r->Path()).fileName());
                left.removeAll(QFileInfo(r->Path()).fileName() + QStringLiteral(".owner"));
            }
            return left.join(u' ');
        };

        // 77 is the exit code of a child ended at its kill point.
        ASSERT_EQ(InChild(c.work), 77);
        QStringList before;
        for (const QString& folder : watched)
            before << leftovers(folder);
        // Without this the case would pass even if the kill had left no files and the sweep had
        // done nothing. One leftover in any of the three folders is enough.
        EXPECT_NE(before.join(QString()), QString()) << "the killed work left nothing to sweep";

        RemoveKilledLeftovers(KnownLeftoverFolders());
        for (const QString& folder : watched)
            EXPECT_EQ(leftovers(folder), QString()) << folder.toStdString();
        for (const auto& r : running) {
            EXPECT_TRUE(QFileInfo::exists(r->Path())) << "a running work's file stays";
            EXPECT_TRUE(QFileInfo::exists(r->Path() + QStringLiteral(".owner")));
        }
        // A committed set must open as a zip, which the old bytes would not; in the other cases
        // the old archive must be untouched.
        if (c.committed) {
            zip::TZipReader read(archive);
            EXPECT_EQ(read.Status(), zip::TZipReader::TOpen::Ok);
        } else {
            EXPECT_EQ(ReadBytes(archive), "old archive");
        }
    }
}
