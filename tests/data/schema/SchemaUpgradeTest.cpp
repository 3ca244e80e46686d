// Bringing data files of an earlier definition to the current one: a table of
// a narrower field and a missing index is upgraded keeping its rows and
// bookmarks; every failure, a crash and another station leave the file as it
// was; a newer file is refused; new firms start at the current version.
#include "data/schema/DataSetup.h"
#include "data/schema/SchemaUpgrade.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/db/locks/LockFile.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

using namespace orbela::schema;
namespace db = orbela::db;
using orbela::test::TempDir;

namespace {

using namespace notation;

// The customers' table as an earlier version defined it, and as it is now: the
// name widened from 10 to 40 characters and an index by town added.
constexpr FieldDef kOldFields[] = {A("Kod", 5).Required(), A("Jmeno", 10), A("Mesto", 20)};
constexpr FieldDef kNewFields[] = {A("Kod", 5).Required(), A("Jmeno", 40).WidenedFrom(10), A("Mesto", 20)};
constexpr IndexDef kNewIndexes[] = {{"Podle mesta", "Mesto", ixCaseInsensitive}};
// Carries the same index name as the current definition but is unique. The rows of MakeOldTable
// repeat towns, so building it must fail.
constexpr IndexDef kUniqueTown[] = {{"Podle mesta", "Mesto", ixUnique}};
constexpr TableDef kOld{"Zakaznici.DB", kOldFields, "Kod", {}};
constexpr TableDef kNew{"Zakaznici.DB", kNewFields, "Kod", kNewIndexes};
constexpr TableDef kNewUnique{"Zakaznici.DB", kNewFields, "Kod", kUniqueTown};

// A file's version is the number of steps it has been through, so this list takes one from 0 to 2.
// The order counts: inserting a step before existing ones would shift the meaning of versions
// already stored.
std::vector<UpgradeStep> Steps()
{
    return {RepairStep(kNew), WidenStep(kNew, {{QStringLiteral("Jmeno"), 40}})};
}

// A step that does nothing but fail as a full disk would. The reason is captured by value because
// the step outlives the parameter; the tests look for that text in the error of the upgrade.
UpgradeStep Failing(const QString& reason)
{
    return {QStringLiteral("selhání"), [reason](db::TDatabase&) { throw db::EDBEngineError(db::kErrDiskFull, reason); }};
}

// A folder's file seen through a session of its own (a station).
struct Station {
    // The counter gives each station a session file of its own, even when several share one
    // TempDir. The database is built on the session, so session has to stay declared before
    // database.
    Station(const TempDir& tmp, const QString& folder)
        : session(tmp.file(QStringLiteral("station-%1.sqlite").arg(++counter))),
          database(session, QStringLiteral("Data"), folder)
    {
        // The folder has to exist before the data file in it can be attached or created.
        QDir().mkpath(folder);
        database.EnsureAttached(true);
    }
    QString S() const { return db::QuoteIdentifier(database.SchemaName()); }
    // Puts the quoted schema name in place of %1 and returns one string per row, its cells joined
    // by "|". Null is written as "<null>" so that it differs from an empty text in a comparison.
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        db::TStmt st(session, sql.arg(S()));
        while (st.Step()) {
            QStringList cells;
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << (st.IsNull(i) ? QStringLiteral("<null>") : st.Text(i));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // First cell row of the result as a number. A query without rows gives 0, because value(0) is
    // then an empty string, so a 0 here does not prove that a row exists.
    qint64 Scalar(const QString& sql) { return Rows(sql).value(0).toLongLong(); }
    // SQLite changes this number on a connection when a different connection has committed to the
    // file. It has to be read through a station other than the one that writes, and two readings
    // can be compared only if they come from the same station.
    qint64 DataVersion() { return Scalar(QStringLiteral("PRAGMA %1.data_version")); }
    // Everything an upgrade could change: the version, the stored schema and
    // definitions, the rows with their bookmarks and the sequence.
    QString Picture()
    {
        // The queries are ordered so that two pictures of an unchanged file are equal as text. It
        // reads the customers' table by name and so fits files prepared by MakeOldTable.
        return (QStringList{QString::number(StoredSchemaVersion(database))}
                + Rows(QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master ORDER BY type, name"))
                + Rows(QStringLiteral("SELECT name, def FROM %1._orbela_tables ORDER BY name"))
                + Rows(QStringLiteral("SELECT _rid, * FROM %1.Zakaznici ORDER BY _rid"))
                + Rows(QStringLiteral("SELECT * FROM %1.sqlite_sequence ORDER BY name")))
            .join(QLatin1Char('\n'));
    }

    static inline int counter = 0;
    db::TSession session;
    db::TDatabase database;
};

// The customers' table under its old definition, with rows whose bookmarks
// have long gaps (and the highest deleted).
void MakeOldTable(Station& s)
{
    // Creates the table directly, not through the setup of a firm, so the stored version stays 0
    // and an upgrade starts from its first step.
    db::CreateTable(s.database, ToTableDef(kOld));
    const QString S = s.S();
    // Bookmark and i run together, and the town follows i % 3: row 15 is in Brno, 1 and 22 in
    // Cheb, 8 and 29 in Hodonín.
    for (int i = 1; i <= 40; ++i)
        s.session.ExecSQL(QStringLiteral("INSERT INTO %1.Zakaznici(Kod, Jmeno, Mesto) VALUES(?, ?, ?)").arg(S),
                          {QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Jméno %1").arg(i),
                           i % 3 == 0 ? QStringLiteral("Brno") : (i % 3 == 1 ? QStringLiteral("Cheb") : QStringLiteral("Hodonín"))});
    // Keeps the bookmarks that leave 1 when divided by 7, without 36: 1, 8, 15, 22 and 29. The
    // sequence still stands at 40, so an upgrade that rebuilt the table and lost it would hand out
    // 30 next instead of 41.
    s.session.ExecSQL(QStringLiteral("DELETE FROM %1.Zakaznici WHERE _rid % 7 <> 1 OR _rid = 36").arg(S));
}

class SchemaUpgrade : public ::testing::Test {
protected:
    QString Folder() { return tmp.file(QStringLiteral("LDATA/S")); }
    TempDir tmp;
};

} // namespace

TEST_F(SchemaUpgrade, AFileOfTheEarlierDefinitionIsBroughtUpKeepingItsRows)
{
    Station s(tmp, Folder());
    MakeOldTable(s);
    const QStringList rows = s.Rows(QStringLiteral("SELECT _rid, Kod, Jmeno, Mesto FROM %1.Zakaznici ORDER BY _rid"));
    ASSERT_EQ(rows.size(), 5); // bookmarks 1, 8, 15, 22, 29
    const qint64 seq = s.Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Zakaznici'"));
    ASSERT_EQ(seq, 40);
    ASSERT_EQ(StoredSchemaVersion(s.database), 0);

    const auto steps = Steps();
    std::vector<std::pair<int, QString>> progress;
    EXPECT_TRUE(UpgradeFile(s.database, steps, nullptr, [&](int i, int n, const QString& text) {
        progress.emplace_back(i * 10 + n, text);
        return true;
    }));

    // Two steps make three reports.
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(StoredSchemaVersion(s.database), 2);
    // The bookmarks are part of the comparison, so rows copied under new numbers would fail even
    // with the same contents.
    EXPECT_EQ(s.Rows(QStringLiteral("SELECT _rid, Kod, Jmeno, Mesto FROM %1.Zakaznici ORDER BY _rid")), rows);
    EXPECT_EQ(s.Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name='Zakaznici'")), seq);
    // The declared type has to be read because SQLite does not enforce the length of a VARCHAR;
    // saving a long name would not prove that the column was widened.
    db::TStmt type(s.session, QStringLiteral("SELECT type FROM pragma_table_info('Zakaznici', ?) WHERE name='Jmeno'"));
    type.Bind(1, s.database.SchemaName());
    ASSERT_TRUE(type.Step());
    EXPECT_EQ(type.Text(0), "VARCHAR(40)");

    // The new index pages in its order; a name of the new width saves under a
    // fresh bookmark.
    db::TTable t(s.session);
    t.SetDatabase(&s.database);
    t.SetTableName(QStringLiteral("Zakaznici"));
    // Chosen before opening, so that the rows read further down come in the order of the new
    // index.
    t.SetIndexName(QStringLiteral("Podle mesta"));
    t.Open();
    t.Append();
    t.FieldByName("Kod").SetAsString("N1");
    // The letter takes two bytes in UTF-8, so this name has 40 characters but 80 bytes. It fits
    // only if the width is counted in characters.
    t.FieldByName("Jmeno").SetAsString(QString(40, QChar(u'Ž')));
    t.FieldByName("Mesto").SetAsString("Aš");
    t.Post();
    EXPECT_EQ(s.Rows(QStringLiteral("SELECT Jmeno FROM %1.Zakaznici WHERE Kod='N1'")), QStringList{QString(40, QChar(u'Ž'))});
    // One more than the sequence kept at 40, though the highest bookmark still in the table was
    // 29.
    EXPECT_EQ(s.Scalar(QStringLiteral("SELECT _rid FROM %1.Zakaznici WHERE Kod='N1'")), 41);
    QStringList towns;
    for (t.First(); !t.Eof(); t.Next())
        towns << t.FieldByName("Mesto").AsString();
    // Czech order: "ch" is a letter of its own after "h", so Cheb follows Hodonín. Ordering by
    // bytes would put it right after Brno.
    EXPECT_EQ(towns, (QStringList{"Aš", "Brno", "Hodonín", "Hodonín", "Cheb", "Cheb"}));
    t.Close();

    // Again: nothing is written (another station sees no commit).
    Station other(tmp, Folder());
    const qint64 version = other.DataVersion();
    // The stored version already equals the number of steps, so none is left to run and the call
    // still reports success.
    EXPECT_TRUE(UpgradeFile(s.database, steps));
    EXPECT_EQ(other.DataVersion(), version);
}

TEST_F(SchemaUpgrade, AnyFailureLeavesTheOldVersionDefinitionsIndexesAndRows)
{
    // An empty reason is contained in any text, so for such a case the separate isEmpty check is
    // what demands that some reason is given.
    struct Case {
        const char* name;
        std::vector<UpgradeStep> steps;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"first step fails", {Failing("disk plný"), RepairStep(kNew), WidenStep(kNew, {{"Jmeno", 40}})}, "disk plný"});
    cases.push_back({"middle step fails", {RepairStep(kNew), Failing("disk plný"), WidenStep(kNew, {{"Jmeno", 40}})}, "disk plný"});
    cases.push_back({"last step fails", {RepairStep(kNew), WidenStep(kNew, {{"Jmeno", 40}}), Failing("disk plný")}, "disk plný"});
    // Cheb and Hodonín occur twice each, so the unique index cannot be built. The widening has
    // already run by then and has to be undone with it.
    cases.push_back({"rows break a new unique index", {WidenStep(kNew, {{"Jmeno", 40}}), RepairStep(kNewUnique)}, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that one starts without the file of the case before it.
        TempDir own;
        Station s(own, own.file("S"));
        MakeOldTable(s);
        const QString before = s.Picture();
        try {
            UpgradeFile(s.database, c.steps);
            ADD_FAILURE() << "the upgrade did not fail";
        } catch (const ESchemaUpgradeError& e) {
            EXPECT_EQ(e.Kind(), UpgradeFailure::Failed);
            EXPECT_TRUE(e.Reason().contains(QString::fromUtf8(c.reason))) << e.Reason().toStdString();
            EXPECT_FALSE(e.Reason().isEmpty());
        }
        // Checked before the picture is taken: a session still inside its transaction would see
        // its own uncommitted changes.
        EXPECT_FALSE(s.session.InTransaction());
        EXPECT_EQ(s.Picture(), before);
    }
}

TEST_F(SchemaUpgrade, ACrashBeforeTheCommitLeavesTheOldFileAndTheNextRunCompletesIt)
{
    // The first station lives in a block of its own so that its connection is closed before the
    // fork. An SQLite connection must not be carried over into a child process.
    QString before;
    {
        Station s(tmp, Folder());
        MakeOldTable(s);
        before = s.Picture();
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The power goes out after every step ran, before the commit.
        try {
            Station s(tmp, Folder());
            std::vector<UpgradeStep> steps = Steps();
            // _exit ends the process on the spot: no destructor runs, so nothing is rolled back or
            // closed in order. The 0 can come only from this step, which shows that the steps
            // before it have run.
            steps.push_back({QStringLiteral("výpadek"), [](db::TDatabase&) { _exit(0); }});
            UpgradeFile(s.database, steps);
        } catch (...) {
        }
        // Reached if the upgrade returned or threw instead of dying in its last step. It also
        // keeps the child from going on with the rest of the tests.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    Station s(tmp, Folder());
    // Opening the file again has to discard what the dead process left unfinished.
    EXPECT_EQ(s.Picture(), before);
    EXPECT_TRUE(UpgradeFile(s.database, Steps()));
    EXPECT_EQ(StoredSchemaVersion(s.database), 2);
}

TEST_F(SchemaUpgrade, AnotherStationWithTheFirmOpenOrANewerFileRefusesAndNothingChanges)
{
    QString error, root;
    ASSERT_TRUE(SetupEmptyFirm(tmp.file("root"), QStringLiteral("ALFA"), &error, &root)) << error.toStdString();
    const QString folder = QDir(root).filePath(QStringLiteral("LDATA/S"));
    // A step of this test appended to the program's own: "Nazev" of the firm
    // record widened by one character.
    const TableDef* firma = FindTable(TableGroup::LS, QStringView(u"LFirma.DB"));
    ASSERT_NE(firma, nullptr);
    // Taken from the definition, so the test keeps working when the field is widened for real.
    const int width = firma->FindField("Nazev")->size;
    const int before = CurrentSchemaVersion(TableGroup::LS);
    // The firm was created at the current version, so the new step must follow the program's own
    // ones. With a list of just this step the file could count as newer than the program.
    std::vector<UpgradeStep> lsSteps(UpgradeSteps(TableGroup::LS).begin(), UpgradeSteps(TableGroup::LS).end());
    lsSteps.push_back(WidenStep(*firma, {{QStringLiteral("Nazev"), width + 1}}));
    // Returns a view into lsSteps, which therefore has to outlive the upgrades below and must not
    // grow meanwhile. The other groups keep the program's steps.
    auto steps = [&](TableGroup g) {
        return g == TableGroup::LS ? std::span<const UpgradeStep>(lsSteps) : UpgradeSteps(g);
    };
    // Stays attached through the whole test without holding the upgrade up; what blocks it below
    // is the table registered in the lock file.
    Station look(tmp, folder);
    auto nazevType = [&] {
        db::TStmt st(look.session, QStringLiteral("SELECT type FROM pragma_table_info('LFirma', ?) WHERE name='Nazev'"));
        st.Bind(1, look.database.SchemaName());
        return st.Step() ? st.Text(0) : QString();
    };

    // Another station has a table of the folder open.
    {
        db::locks::TLockFile other(look.database.FilePath(), QStringLiteral("Jana"));
        // The appended step changes LFirma, not this table: one open table in the folder is enough
        // to refuse the upgrade of the file.
        other.OpenTable(QStringLiteral("LPokl"));
        db::TSession session(tmp.file("station.sqlite"));
        TDataUpgrade upgrade(session, steps);
        EXPECT_FALSE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa s.r.o."), error));
        EXPECT_EQ(error, QStringLiteral("Data firmy Alfa s.r.o. je nutné převést na novou verzi programu. Zavřete firmu "
                                        "na ostatních stanicích a otevřete ji znovu."));
        EXPECT_EQ(StoredSchemaVersion(look.database), before);
        EXPECT_EQ(nazevType(), QStringLiteral("VARCHAR(%1)").arg(width));
        other.CloseTable(QStringLiteral("LPokl"));
    }
    // Once it has closed the firm, the opening brings the file up.
    {
        db::TSession session(tmp.file("station.sqlite"));
        TDataUpgrade upgrade(session, steps);
        EXPECT_TRUE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa s.r.o."), error)) << error.toStdString();
    }
    EXPECT_EQ(StoredSchemaVersion(look.database), before + 1);
    EXPECT_EQ(nazevType(), QStringLiteral("VARCHAR(%1)").arg(width + 1));

    // A file a newer program wrote is never touched.
    look.session.ExecSQL(QStringLiteral("PRAGMA %1.user_version = 7").arg(look.S()));
    const QString picture = look.Rows(QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master ORDER BY name")).join('\n');
    {
        db::TSession session(tmp.file("station.sqlite"));
        TDataUpgrade upgrade(session, steps);
        EXPECT_FALSE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa s.r.o."), error));
        EXPECT_EQ(error, QStringLiteral("Data firmy Alfa s.r.o. vytvořila novější verze programu."));
    }
    EXPECT_EQ(StoredSchemaVersion(look.database), 7);
    EXPECT_EQ(look.Rows(QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master ORDER BY name")).join('\n'), picture);
}

TEST_F(SchemaUpgrade, NewFirmsAndDataRootsStartCurrentAndOpenWithoutAStep)
{
    const QString dataRoot = tmp.file("root");
    QString error, root;
    ASSERT_TRUE(SetupDataRoot(dataRoot, &error)) << error.toStdString();
    ASSERT_TRUE(SetupEmptyFirm(dataRoot, QStringLiteral("ALFA"), &error, &root)) << error.toStdString();
    std::vector<std::unique_ptr<Station>> files;
    for (const GroupInfo& g : AllGroups()) {
        // Groups of the firm lie under the firm's folder, the others under DATAPRG of the data
        // root.
        const QString folder = g.firmGroup ? QDir(root).filePath(g.RelativeFolder())
                                           : QDir(dataRoot).filePath(QStringLiteral("DATAPRG/") + g.RelativeFolder());
        // Held by pointer so that a station stays where it is while the vector grows, since its
        // database is tied to its session.
        files.push_back(std::make_unique<Station>(tmp, folder));
        EXPECT_EQ(StoredSchemaVersion(files.back()->database), CurrentSchemaVersion(g.group)) << g.code;
    }
    // Read before the upgrade and compared afterwards on the same stations. An upgrade that wrote
    // anything to one of the files would change its number.
    std::vector<qint64> versions;
    for (auto& f : files)
        versions.push_back(f->DataVersion());

    db::TSession session(tmp.file("station.sqlite"));
    {
        TDataUpgrade upgrade(session);
        EXPECT_TRUE(upgrade.UpgradeProgramData(QDir(dataRoot).filePath("DATAPRG"), QDir(dataRoot).filePath("DATAPRG"), error))
            << error.toStdString();
        EXPECT_TRUE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa"), error)) << error.toStdString();
    }
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i]->DataVersion(), versions[i]) << i;

    // The program data's messages name the data root.
    files[1]->session.ExecSQL(QStringLiteral("PRAGMA %1.user_version = 9").arg(files[1]->S()));
    TDataUpgrade upgrade(session);
    EXPECT_FALSE(upgrade.UpgradeProgramData(QDir(dataRoot).filePath("DATAPRG"), QDir(dataRoot).filePath("DATAPRG"), error));
    EXPECT_EQ(error, QStringLiteral("Data programu ve složce %1 vytvořila novější verze programu.")
                         .arg(QDir::toNativeSeparators(QDir(dataRoot).absolutePath())));
}

TEST_F(SchemaUpgrade, AFirmMadeBeforeTheIndexByAgendaGetsItWhenOpenedKeepingItsRows)
{
    QString error, root;
    ASSERT_TRUE(SetupEmptyFirm(tmp.file("root"), QStringLiteral("ALFA"), &error, &root)) << error.toStdString();
    Station look(tmp, QDir(root).filePath(QStringLiteral("LDATA/S")));
    // The firm as the program left it before: no index by agenda, version 0.
    db::DeleteIndex(look.database, QStringLiteral("Lpz"), QStringLiteral("ixAgenda"));
    look.session.ExecSQL(QStringLiteral("PRAGMA %1.user_version = 0").arg(look.S()));
    // The "vf" row goes in first though "PF" sorts before "VF" in the new index, so reading by
    // bookmark at the end shows that the original order was kept.
    look.session.ExecSQL(QStringLiteral("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda) VALUES"
                                        " ('vf', '0001', 'vf0001', 'VF'), ('pf', '0001', 'pf0001', 'PF')")
                             .arg(look.S()));
    ASSERT_EQ(db::ReadTableDef(look.database, QStringLiteral("Lpz")).IndexDefs.Find(QStringLiteral("ixAgenda")), nullptr);
    {
        db::TSession session(tmp.file("station.sqlite"));
        TDataUpgrade upgrade(session);
        EXPECT_TRUE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa"), error)) << error.toStdString();
    }
    const db::TIndexDef* index =
        db::ReadTableDef(look.database, QStringLiteral("Lpz")).IndexDefs.Find(QStringLiteral("ixAgenda"));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Fields, QStringLiteral("Agenda;DoklSRada;DoklSCislo"));
    // The file starts at 0 though the rest of it is already current, so the steps have to cope
    // with changes that are present.
    EXPECT_EQ(StoredSchemaVersion(look.database), CurrentSchemaVersion(TableGroup::LS));
    EXPECT_EQ(look.Rows(QStringLiteral("SELECT DokladS, Agenda FROM %1.Lpz ORDER BY _rid")),
              QStringList({QStringLiteral("vf0001|VF"), QStringLiteral("pf0001|PF")}));
}

// A firm whose file cannot be written fails at its opening with that cause,
// not as a conversion that failed; once writable it opens.
TEST_F(SchemaUpgrade, AFirmFileThatCannotBeWrittenSaysSoAndNotThatItsConversionFailed)
{
    orbela::test::TSmallFileSystem fs(8192);
    ORBELA_NEED_SMALL_FS(fs);
    QString error, root;
    ASSERT_TRUE(SetupEmptyFirm(fs.File("root"), QStringLiteral("ALFA"), &error, &root)) << error.toStdString();
    // Done after the firm exists, since its files could not be created otherwise. The session file
    // lies in tmp, outside this file system, so the firm's data is what cannot be written.
    ASSERT_TRUE(fs.SetReadOnly(true));
    {
        db::TSession session(tmp.file("station.sqlite"));
        TDataUpgrade upgrade(session);
        EXPECT_FALSE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa"), error));
    }
    // Start and end of the message are checked apart; the folders between the firm's root and the
    // file name are left open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Data firmy Alfa nelze otevřít: Do souboru dat ") + QDir::toNativeSeparators(root)))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("/data.sqlite nelze zapisovat (jen pro čtení)."))) << error.toStdString();
    ASSERT_TRUE(fs.SetReadOnly(false));
    db::TSession session(tmp.file("station.sqlite"));
    TDataUpgrade upgrade(session);
    EXPECT_TRUE(upgrade.UpgradeFirm(root, root, QStringLiteral("Alfa"), error)) << error.toStdString();
}
