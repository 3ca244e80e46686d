/*
 * Restores real and crafted archives over changed data and compares the whole state before and
 * after. The usual course is to take a backup, change everything, restore, and build the expected
 * state from the two snapshots, so a write in the wrong place shows as well as a missing one.
 * Crafted zips cover refusals, where nothing may change. The last test kills the restore in child
 * processes at many of its writes and checks that the firm's databases are wholly old or wholly
 * restored.
 */
#include "BackupFixture.h"

#include "support/CrashShim.h"
#include "platform/zip/Zip.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::admin::backup;

namespace {

// The name must match exactly, case included. A missing entry gives an empty array, so callers
// have to check for it.
QByteArray EntryBytes(const QString& archive, const QString& name)
{
    zip::TZipReader r(archive);
    for (const zip::TZipEntry& e : r.Entries())
        if (e.Name == name)
            return r.ReadAll(e.Index, e.Size);
    return {};
}

// A database file changed by sql (run with the program's collations).
QByteArray ChangedDatabase(const QString& folder, const QByteArray& bytes, const char* sql)
{
    const QString file = QDir(folder).filePath("changed.sqlite");
    // The same file name serves each call, so the copy of the call before is removed first.
    QFile::remove(file);
    WriteBytes(file, bytes);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    db::RegisterCzechCollations(db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // The message is SQLite's own allocation and is freed only after the check above has printed
    // it; sqlite3_free accepts null when there was no error.
    sqlite3_free(message);
    // Closed before the file is read back, so that the connection has no more to write to it.
    sqlite3_close(db);
    return ReadBytes(file);
}

} // namespace

class Restore : public BackupFixture {
protected:
    // A folder's file as its tables are defined: the indexes, the stored
    // definitions and the sequences, as one text.
    std::string Definitions(const QString& folder)
    {
        // The inner ORDER BY gives group_concat its rows by name, so equal definitions give equal
        // texts. Coalesce matters because joining with a null would make the whole text null; a
        // folder without indexes simply starts with '#'. Indexes with null sql are those SQLite
        // makes itself for constraints, and sequences at 0 are left out.
        return OnFolder(folder,
                        "SELECT coalesce((SELECT group_concat(name || '=' || sql, ';') FROM (SELECT name, sql FROM %1.sqlite_schema"
                        " WHERE type = 'index' AND sql IS NOT NULL ORDER BY name)), '') || '#' || coalesce((SELECT"
                        " group_concat(name || '=' || def, ';') FROM (SELECT name, def FROM %1._orbela_tables ORDER BY name)), '')"
                        " || '#' || coalesce((SELECT group_concat(name || '=' || seq, ';') FROM (SELECT name, seq FROM"
                        " %1.sqlite_sequence WHERE seq > 0 ORDER BY name)), '')")
            .toString()
            .toStdString();
    }
};
class RestoreHostile : public BackupFixture {};

// Each hostile archive is refused (or its entry left out) with a Czech text,
// writes nothing, and leaves a folder outside the root as it was.
TEST_F(RestoreHostile, EachArchiveIsRefusedAndWritesNothing)
{
    TakeBackup(Options(true, false, false));
    const QByteArray ls = EntryBytes(archive, "LDATA/S/data.sqlite");
    ASSERT_FALSE(ls.isEmpty());
    QByteArray broken = ls;
    // Overwrites bytes 8200 to 8391 and leaves the header at the start alone. The file still
    // passes for a database and so gets as far as the quick_check, unlike the case filled with
    // 'z'.
    for (int i = 4096 * 2 + 8; i < 4096 * 2 + 200; ++i)
        broken[i] = char(0xA5);
    const QString sentinel = tmp.file("sentinel");
    QDir().mkpath(sentinel);
    WriteBytes(QDir(sentinel).filePath("x.ini"), "sentinel");
    const QByteArray ini = "[Main]\nStav=z archivu\n";
    // 296 letters and the 4 of ".ini" make the 300 bytes.
    const QByteArray longName = QByteArray(296, 'a') + ".ini";

    const char* refused = "obsahuje nepřípustnou položku";
    // Expected where the entry is left out instead of refused: a journal, a locks file or an
    // encrypted entry is the archive's only one, so nothing remains to restore.
    const char* nothing = "V archivu nejsou vybrána žádná data k obnově.";
    const char* damaged = "je poškozená";
    // The patch, when not null, names the header field of the first entry to overwrite with value
    // once the zip is made: 5000 bytes of content are declared as 100, or a true crc is replaced.
    // The declared 0xFFFFFFF0 bytes are 16 short of 4096 MB, and the message gives 4096. The
    // control character's literal is split because \x01 would otherwise take the following 'e' as
    // another hex digit.
    const struct {
        const char* what;
        std::vector<TCraftEntry> entries;
        const char* patch;
        quint32 value;
        const char* error;
    } cases[] = {
        {"parent folder", {{"../x.ini", ini}}, nullptr, 0, refused},
        {"absolute name", {{"/etc/x.ini", ini}}, nullptr, 0, refused},
        {"drive", {{"C:\\x.ini", ini}}, nullptr, 0, refused},
        {"backslashes up", {{"LDATA\\S\\..\\..\\x", ini}}, nullptr, 0, refused},
        {"journal", {{"LDATA/S/data.sqlite-journal", "x"}}, nullptr, 0, nothing},
        {"locks", {{"LDATA/S/data.sqlite.locks", "x"}}, nullptr, 0, nothing},
        {"symbolic link", {{"Orbela.ini", "../sentinel/x.ini", S_IFLNK | 0777}}, nullptr, 0, refused},
        {"twins in case", {{"Orbela.ini", ini}, {"ORBELA.INI", ini}}, nullptr, 0, refused},
        {"control character", {{"Orb\x01" "ela.ini", ini}}, nullptr, 0, refused},
        {"300-byte name", {{longName, ini}}, nullptr, 0, refused},
        {"declared 4 GB", {{"Orbela.ini", ini}}, "size", 0xFFFFFFF0u, "Na disku není dost místa pro obnovu (potřeba 4096 MB)."},
        {"inflates past its size", {{"Orbela.ini", QByteArray(5000, 'x')}}, "size", 100, damaged},
        {"bad crc", {{"Orbela.ini", ini}}, "crc", 0xDEADBEEF, damaged},
        {"encrypted", {{"Orbela.ini", ini, S_IFREG | 0644, true}}, nullptr, 0, nothing},
        {"not SQLite", {{"LDATA/S/data.sqlite", QByteArray(8192, 'z')}}, nullptr, 0,
         "je poškozená: LDATA/S/data.sqlite: soubor není databáze."},
        {"failing quick_check", {{"LDATA/S/data.sqlite", broken}}, nullptr, 0,
         "je poškozená: LDATA/S/data.sqlite: kontrola databáze našla chyby"},
        {"a view", {{"LDATA/S/data.sqlite", ChangedDatabase(tmp.path(), ls, "CREATE VIEW v AS SELECT 1")}}, nullptr, 0, damaged},
        {"a trigger",
         {{"LDATA/S/data.sqlite",
           ChangedDatabase(tmp.path(), ls, "CREATE TRIGGER t AFTER INSERT ON LPokl BEGIN DELETE FROM LFirma; END")}},
         nullptr, 0, damaged},
        {"a table without _rid",
         {{"LDATA/S/data.sqlite", ChangedDatabase(tmp.path(), ls, "DROP TABLE LPokl; CREATE TABLE LPokl(x)")}}, nullptr, 0,
         damaged},
        {"a foreign table", {{"LDATA/S/data.sqlite", ChangedDatabase(tmp.path(), ls, "CREATE TABLE Cizi(_rid INTEGER PRIMARY KEY)")}},
         nullptr, 0, damaged},
        {"a newer program's file", {{"LDATA/S/data.sqlite", ChangedDatabase(tmp.path(), ls, "PRAGMA user_version=9999")}},
         nullptr, 0, "zapsala novější verze programu"},
    };
    // Makes the data differ from the backup, so that rows restored from it by mistake would show
    // in the comparison.
    ChangeEverything();
    const TState before = State();
    // Keeps the names of the files under the data root with empty contents: a stray new file or a
    // lost one shows here, while the contents are compared through State().
    std::map<QString, QByteArray> names;
    for (const auto& [name, bytes] : Tree(dataRoot))
        names[name] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.file("hostile.zip");
        CraftZip(path, c.entries, "Demo\r\nZapsal Tester");
        if (c.patch)
            PatchFirstEntry(path, c.patch, c.value);
        QString error;
        EXPECT_FALSE(TakeRestore(Areas(true, true, true), error, path));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // The engine's own English never reaches the user.
        for (const char* english : {"file is not", "malformed", "database", "page", "no such", "unable to"})
            EXPECT_FALSE(error.contains(QLatin1String(english), Qt::CaseInsensitive)) << error.toStdString();
        // A refusal ends by saying that the restore was not carried out; only the texts for
        // nothing to restore and for a full disk are worded otherwise.
        EXPECT_TRUE(error.endsWith(QLatin1String("nebyla provedena.")) || error == QString::fromUtf8(nothing)
                    || error.startsWith(QLatin1String("Na disku")))
            << error.toStdString();
        EXPECT_EQ(State(), before);
        EXPECT_EQ(ReadBytes(QDir(sentinel).filePath("x.ini")), QByteArray("sentinel"));
        // The names x.ini and x are the last parts of the climbing entries in the table.
        EXPECT_FALSE(QFileInfo::exists(tmp.file("x.ini")));
        EXPECT_FALSE(QFileInfo::exists(QDir(dataRoot).filePath("x")));
        std::map<QString, QByteArray> now;
        for (const auto& [name, bytes] : Tree(dataRoot))
            now[name] = {};
        EXPECT_EQ(now, names);
        // A refused restore must leave the program's own tables open for work.
        EXPECT_TRUE(dmG->Table("taUzivatele").Active());
    }
}

// The check made before the restore asks anything reads what the restore
// would read: a damaged entry of a chosen area fails it with the restore's
// own text, one of an area not chosen is not read, a sound archive passes;
// nothing is written either way.
TEST_F(RestoreHostile, TheCheckBeforeTheQuestionsReadsEveryEntryTheRestoreWould)
{
    const QByteArray ini = "[Main]\nStav=z archivu\n";
    // The settings text is 22 bytes long, so a declared size of 4 makes it inflate past its size.
    // The third case has the same damage as the first and differs only in the area chosen.
    const struct {
        const char* what;
        const char* patch;
        quint32 value;
        bool settingsChosen;
        bool passes;
    } cases[] = {
        {"bad crc, chosen", "crc", 0xDEADBEEF, true, false},
        {"inflates past its size, chosen", "size", 4, true, false},
        {"bad crc, not chosen", "crc", 0xDEADBEEF, false, true},
        {"sound", nullptr, 0, true, true},
    };
    ChangeEverything();
    const TState before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.file("checked.zip");
        CraftZip(path, {{"Orbela.ini", ini}}, "Demo\r\nZapsal Tester");
        if (c.patch)
            PatchFirstEntry(path, c.patch, c.value);
        const TRestoreArchive a(path);
        // The damage does not show when the archive is opened; it comes out only when the entry is
        // read.
        ASSERT_TRUE(a.Readable());
        // The single entry is a settings file, so the middle flag alone decides whether it is
        // read. With it off the check passes, although the other chosen areas have no entry at
        // all.
        TRestoreChoice choice = Areas(true, c.settingsChosen, true);
        QString error;
        EXPECT_EQ(CheckRestoreEntries(a, roots, choice, {}, error), c.passes) << error.toStdString();
        EXPECT_EQ(State(), before);
        if (c.passes) {
            EXPECT_TRUE(error.isEmpty());
            continue;
        }
        // The restore is run only for the failing cases, to compare its text with the check's. A
        // passing case stops above, so the state taken before the loop holds for all the cases.
        QString restoreError;
        EXPECT_FALSE(TakeRestore(choice, restoreError, path));
        EXPECT_EQ(error, restoreError);
        EXPECT_TRUE(error.contains("je poškozená")) << error.toStdString();
    }
}

// The archive opens, but its list stays empty and the reason is kept in Refusal(). A caller has to
// look at the refusal as well, since Readable() is true here, and the restore gives back the same
// text.
TEST_F(RestoreHostile, TwoHundredThousandEntriesAreRefusedBeforeTheyAreListed)
{
    std::vector<TCraftEntry> many;
    many.reserve(200000);
    for (int i = 0; i < 200000; ++i)
        many.push_back({QByteArray::number(i) + ".ini", {}});
    const QString path = tmp.file("many.zip");
    CraftZip(path, many);
    TRestoreArchive a(path);
    EXPECT_TRUE(a.Readable());
    EXPECT_TRUE(a.Entries().empty());
    EXPECT_TRUE(a.Refusal().contains("má příliš mnoho položek")) << a.Refusal().toStdString();
    QString error;
    EXPECT_FALSE(RestoreArchive(*session, a, roots, Areas(true, true, true), hooks, error));
    EXPECT_EQ(error, a.Refusal());
}

// A settings file of the destination that is a link to a file outside: the
// restore replaces the link, the file it pointed to stays.
TEST_F(RestoreHostile, ADestinationIniThatIsALinkIsReplacedNeverFollowed)
{
    const QString outside = tmp.file("outside.ini");
    WriteBytes(outside, "outside");
    // QFile::link does not replace an existing file, so the real ini file has to go first.
    QFile::remove(ini);
    ASSERT_TRUE(QFile::link(outside, ini));
    const QString path = tmp.file("ini.zip");
    CraftZip(path, {{"Orbela.ini", "[Main]\nStav=z archivu\n"}}, "Demo\r\n");
    QString error;
    ASSERT_TRUE(TakeRestore(Areas(false, true, false), error, path)) << error.toStdString();
    EXPECT_EQ(ReadBytes(outside), QByteArray("outside"));
    // Reading the ini file alone would not tell the two apart, because a read follows the link;
    // the file must no longer be one.
    EXPECT_FALSE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(ReadBytes(ini), QByteArray("[Main]\nStav=z archivu\n"));
}

TEST_F(Restore, ArchiveReadsItsFirmCommentAndCountsByArea)
{
    WriteBytes(QDir(firmRoot).filePath("LDATA/S/poznamka.txt"), "text");
    TBackupOptions o = Options();
    // The firm and the text are joined into one zip comment, and the archive takes them apart
    // again: Firma() gives "Demo" and Comment() the rest, with its line break.
    o.Comment = ArchiveComment("Demo", "Zapsal Tester\r\nmoje poznámka");
    TakeBackup(o);
    TRestoreArchive a(archive);
    ASSERT_TRUE(a.Readable()) << a.Error().toStdString();
    EXPECT_TRUE(a.Refusal().isEmpty());
    EXPECT_EQ(a.Firma(), "Demo");
    EXPECT_EQ(a.Comment(), "Zapsal Tester\r\nmoje poznámka");
    EXPECT_EQ(a.Count(TArea::FirmData), 4); // the note is of no area
    EXPECT_EQ(a.Count(TArea::UserSettings), 1);
    EXPECT_EQ(a.Count(TArea::ProgramData), 2);

    // With onlyMarked the marks decide and the area flags do not: the fourth case is foreign
    // although firm data are unchecked, the fifth is not although they are checked. Without it the
    // area flag counts.
    const struct {
        const char* what;
        QString firma;
        bool firmChecked, onlyMarked, markFirm;
        bool foreign;
    } cases[] = {
        {"same firm", "Demo", true, false, false, false},
        {"another firm", "Jina", true, false, false, true},
        {"another firm, firm data not chosen", "Jina", false, false, false, false},
        {"another firm, a firm entry marked", "Jina", false, true, true, true},
        {"another firm, only a settings file marked", "Jina", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the firm's name is changed, the folders stay, so the answer depends on the name
        // alone.
        TAreaRoots r = roots;
        r.Firma = c.firma;
        TRestoreChoice choice = Areas(c.firmChecked, true, true);
        choice.OnlyMarked = c.onlyMarked;
        choice.Marks.assign(a.Entries().size(), false);
        // The settings entry is marked in each case, so a mark of another area must not make the
        // firm data count as foreign.
        for (size_t i = 0; i < a.Entries().size(); ++i)
            if ((c.markFirm && a.Entries()[i].Area == TArea::FirmData) || a.Entries()[i].Area == TArea::UserSettings)
                choice.Marks[i] = true;
        EXPECT_EQ(HasForeignFirmData(a, r, choice), c.foreign);
    }
}

// Only marked entries; without an open firm the firm's entries are never
// extracted.
TEST_F(Restore, OnlyMarkedEntriesAndNothingOfTheFirmWithoutAnOpenFirm)
{
    TakeBackup(Options());
    const TState backedUp = State();
    ChangeEverything();
    const TState changed = State();
    {
        TRestoreArchive a(archive);
        TRestoreChoice choice;
        choice.OnlyMarked = true;
        // Marks run parallel to Entries(): one flag for each entry, at the same index.
        choice.Marks.assign(a.Entries().size(), false);
        for (size_t i = 0; i < a.Entries().size(); ++i)
            choice.Marks[i] = a.Entries()[i].Name == "KData/S/data.sqlite" || a.Entries()[i].Name == "Orbela.ini";
        QString error;
        ASSERT_TRUE(RestoreArchive(*session, a, roots, choice, hooks, error)) << error.toStdString();
    }
    // Starts from the changed state and takes just the two marked items from the backup, so
    // restoring an unmarked entry would fail the comparison.
    TState expected = changed;
    expected.Databases[QDir(firmRoot).filePath("KData/S")] = backedUp.Databases.at(QDir(firmRoot).filePath("KData/S"));
    expected.Ini = backedUp.Ini;
    EXPECT_EQ(State(), expected);

    // Changes the data again, so that the second restore has something to put back.
    ChangeEverything();
    const TState again = State();
    TAreaRoots noFirm = roots;
    noFirm.Firma.clear();
    noFirm.FirmLocal.clear();
    noFirm.FirmShared.clear();
    TRestoreArchive a(archive);
    QString error;
    // Firm data are asked for although no firm is open. The restore still succeeds: it leaves
    // those entries out and brings back only the program data.
    ASSERT_TRUE(RestoreArchive(*session, a, noFirm, Areas(true, false, true), hooks, error)) << error.toStdString();
    expected = again;
    for (const char* f : {"GDATA/S", "GDATA/L"})
        expected.Databases[QDir(data::DataPrgDir()).filePath(f)] = backedUp.Databases.at(QDir(data::DataPrgDir()).filePath(f));
    EXPECT_EQ(State(), expected);
}

// Restored tables come back with their indexes and definitions, and with the
// archive's sequences where the files had lost theirs.
TEST_F(Restore, RestoredTablesKeepTheirIndexesDefinitionsAndSequences)
{
    TakeBackup(Options(true, false, true));
    std::map<QString, std::string> before;
    for (const QString& folder : DataFolders()) {
        before[folder] = Definitions(folder);
        ASSERT_NE(before[folder].find("$"), std::string::npos) << folder.toStdString();
        // Emptied after the definitions were noted, so the sequences can match again only if they
        // come from the archive.
        OnFolder(folder, "DELETE FROM %1.sqlite_sequence");
    }
    QString error;
    ASSERT_TRUE(TakeRestore(Areas(true, false, true), error)) << error.toStdString();
    for (const QString& folder : DataFolders())
        EXPECT_EQ(Definitions(folder), before[folder]) << folder.toStdString();
}

TEST_F(Restore, AnotherStationUsingTheDataRefusesAndNothingIsWritten)
{
    TakeBackup(Options(true, true, false));
    ChangeEverything();
    const TState before = State();
    // One table held in one folder is enough to stop the whole restore, the settings included.
    HeldByOther(QDir(firmRoot).filePath("CDATA/S"), "Cdenik");
    QString error;
    EXPECT_FALSE(TakeRestore(Areas(true, true, true), error));
    EXPECT_EQ(error, "Data Demo právě používá jiný uživatel (Karel). Obnova nebyla provedena.");
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(dmG->Table("taUzivatele").Active());
}

TEST_F(Restore, AVolumeSetMissingItsLastPieceIsIncomplete)
{
    TBackupOptions o = Options(true, false, false);
    o.Blocks = true;
    o.FirstBlock = 8000;
    o.Block = 8000;
    TakeBackup(o);
    const QStringList volumes = zip::VolumeFiles(archive);
    // With at least three volumes, the removal below still leaves a set of several pieces.
    ASSERT_GT(volumes.size(), 2);
    EXPECT_TRUE(TRestoreArchive(archive).Readable());
    // A zip's directory stands at its end, so without the last volume the entries cannot be
    // listed. The archive must report this as incomplete and give a text for it.
    QFile::remove(volumes.last());
    TRestoreArchive a(archive);
    EXPECT_FALSE(a.Readable());
    EXPECT_TRUE(a.Incomplete());
    EXPECT_FALSE(a.Error().isEmpty());
}

// A restore killed at any write (of the staging, the locks, the swap and its
// commit) leaves every firm database with all its old rows or all restored
// ones, all files alike; killed before a settings file's rename, the data are
// restored and the settings old or new.
TEST_F(Restore, AKillAtAnyWriteLeavesAllOldOrAllRestoredRows)
{
    TakeBackup(Options(true, true, false));
    const TState restored = State();
    ChangeEverything();
    const TState old = State();
    // Only the firm's folders are followed from here on.
    const QStringList folders = DataFolders().filter("/demo/");
    std::map<QString, QByteArray> saved;
    for (const QString& f : folders)
        saved[f] = ReadBytes(QDir(f).filePath("data.sqlite"));
    const QString childMain = tmp.file("child/main.sqlite");
    QDir().mkpath(QFileInfo(childMain).absolutePath());
    // Puts back the old files between runs. The journals go first: SQLite would take one left by a
    // killed run for unfinished work and roll it back into the fresh file. Hidden leftovers beside
    // the ini file are not touched, which the end of the test relies on.
    auto reset = [&] {
        for (const QString& f : folders) {
            QFile::remove(QDir(f).filePath("data.sqlite-journal"));
            WriteBytes(QDir(f).filePath("data.sqlite"), saved[f]);
        }
        for (const QString& name : QDir(QFileInfo(childMain).absolutePath()).entryList(QDir::Files))
            QFile::remove(QFileInfo(childMain).absolutePath() + "/" + name);
        WriteBytes(ini, old.Ini);
    };
    // The child counts its writes in its own memory, so the pipe is the way to get the number to
    // the parent.
    int writesPipe[2];
    ASSERT_EQ(pipe(writesPipe), 0);
    // A value of -1 switches that kind of kill off. The child ends with 10 when restored, 2 when
    // the restore failed, 3 when the count could not be sent, and 77 when killed.
    auto run = [&](int killAt, int killPoint) {
        return InChild([&] {
            RegisterShim(true);
            // Counting starts before the session opens, so writes to the child's main database are
            // numbered too.
            gWrites = 0;
            gKillAt = killAt;
            if (killPoint >= 0)
                SetRestoreKillPoint(TRestoreStep(killPoint), 1);
            db::TSession s(childMain);
            TRestoreArchive a(archive);
            QString error;
            const bool ok = RestoreArchive(s, a, roots, Areas(true, true, false), {}, error);
            // A killed child does not get here, so only a run that ends by itself puts a number in
            // the pipe.
            if (write(writesPipe[1], &gWrites, sizeof gWrites) != sizeof gWrites)
                return 3;
            return ok ? 10 : 2;
        });
    };
    auto stateOfFirm = [&] {
        TState s = State();
        // Erasing from a map invalidates the iterator, so the loop goes on from the one erase
        // returns.
        for (auto it = s.Databases.begin(); it != s.Databases.end();)
            it = folders.contains(it->first) ? std::next(it) : s.Databases.erase(it);
        return s;
    };
    TState oldFirm = old, restoredFirm = restored;
    for (TState* s : {&oldFirm, &restoredFirm})
        for (auto it = s->Databases.begin(); it != s->Databases.end();)
            it = folders.contains(it->first) ? std::next(it) : s->Databases.erase(it);

    // A run without a kill gives the number of writes, from which the kill points are chosen.
    ASSERT_EQ(run(-1, -1), 10);
    int total = 0;
    ASSERT_EQ(read(writesPipe[0], &total, sizeof total), ssize_t(sizeof total));
    ASSERT_GT(total, 10);
    std::vector<int> points;
    // Spreads about 25 points over the whole run and adds the last writes one by one, where the
    // commit is. With 200 writes the step is 8, giving 1, 9 and so on to 193, then 160 to 200. A
    // point chosen twice is only run twice.
    for (int k = 1; k < total; k += std::max(1, total / 25))
        points.push_back(k);
    for (int k = std::max(1, total - 40); k <= total; ++k)
        points.push_back(k);
    for (int k : points) {
        SCOPED_TRACE(k);
        reset();
        const int code = run(k, -1);
        // Relies on each run making at least as many writes as the first; a run that ended before
        // write k would return 10.
        ASSERT_EQ(code, 77);
        TState now = stateOfFirm();
        const QByteArray nowIni = now.Ini;
        // The ini file is set aside, so that the databases are judged alone: a mixture of old and
        // restored ones equals neither state.
        now.Ini = old.Ini;
        TState oldData = oldFirm, newData = restoredFirm;
        newData.Ini = old.Ini;
        EXPECT_TRUE(now == oldData || now == newData);
        // The settings may be the new ones only when the data are restored too, since the ini file
        // is replaced after the databases are committed.
        EXPECT_TRUE(nowIni == old.Ini || (now == newData && nowIni == restored.Ini));
    }
    // Killed before the settings file's rename: restored data, old settings.
    reset();
    EXPECT_EQ(run(-1, int(TRestoreStep::IniRename)), 77);
    TState now = stateOfFirm();
    EXPECT_EQ(now.Ini, old.Ini);
    // The old settings were checked just above; the restored ones are put in so that only the
    // databases are compared.
    now.Ini = restored.Ini;
    EXPECT_EQ(now, restoredFirm);
    // The new settings, written but not yet renamed, stay behind as a hidden file.
    EXPECT_TRUE(QDir(roots.Shared).entryList({".Orbela.ini*"}, QDir::Files | QDir::Hidden).size() > 0);
    // The next restore clears what the killed one left.
    reset();
    EXPECT_EQ(run(-1, -1), 10);
    // The reset leaves hidden files here alone, so it is the second restore that removed them.
    EXPECT_TRUE(QDir(roots.Shared).entryList({".Orbela.ini*"}, QDir::Files | QDir::Hidden).isEmpty());
}
