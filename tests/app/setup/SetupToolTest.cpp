// The data-root preparation tool, run as a real process: a demo root is ready
// after one run, and running it again changes nothing and loses nothing.

#include "admin/firms/FirmDataModules.h"
#include "data/modules/DataModule.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "platform/db/Collation.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"
#include "shell/user/User.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/QtPrinters.h"

namespace {

// Runs the setup program as a child process on a throwaway data root and judges it by exit code,
// printed output and the SQLite files it leaves. The first tests take a text dump of the root's
// databases, run the tool again and demand an equal dump, so any row added, lost or changed shows
// up. The last test starts the application's own start-up code in this process on such a root,
// collects its findings while the stubbed message loop runs, and checks them once the modules are
// gone.
const QString kSetup = QStringLiteral(ORBELA_BINARY_DIR "/app/orbela-setup");

// The tool's exit code; output: all it wrote, to either channel.
int RunSetup(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kSetup, args);
    // A tool that does not start or is still running after 120 seconds gives -1, as does a crash
    // below. No test expects -1, so neither can pass for a refusal. The output argument is left
    // untouched on this path.
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Every row of every table of a folder's database, as text, in key order.
QString DumpDatabase(const QString& file)
{
    sqlite3* db = nullptr;
    // Read-only mode keeps the dump from creating a missing database; such a file yields the
    // marker text instead. SQLite may hand out a handle even when opening fails, hence the close
    // on that path too.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The names are collected and this statement is finalized before any table is read, because
    // the same variable then holds each table's query.
    sqlite3_finalize(st);
    QString out;
    for (const QString& t : tables) {
        out += QStringLiteral("[%1]\n").arg(t);
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t).toUtf8();
        // A table whose query cannot be prepared is represented in the dump by its heading alone.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                // Each value is followed by a bar, so a row of a, NULL and an empty text reads
                // a|<null>||. The tests search for pieces such as |DEMO|, which match a whole
                // column value unless it comes first in its row.
                out += QString::fromUtf8(v ? v : "<null>") + QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// One value of a query on a database file.
QString Scalar(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString value;
    sqlite3_stmt* st = nullptr;
    // The comma expression registers the Czech collations on the open connection before the query
    // is prepared, since a query that needs an unregistered collation would fail. If opening,
    // preparing or stepping fails, the result stays an empty string.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && (orbela::db::RegisterCzechCollations(db), sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Both calls accept what a failed step leaves behind: finalizing a null statement does
    // nothing, and a handle from a failed open still has to be closed.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// Maps each data.sqlite under the root to its dump, keyed by relative path such as
// DATA/DEMO/LDATA/S/data.sqlite. The map sorts its keys, so two runs compare equal whatever order
// the directory walk takes, and a database that appears or vanishes counts as a difference. Other
// files are not compared.
QMap<QString, QString> DumpRoot(const QString& root)
{
    QMap<QString, QString> dumps;
    QDirIterator it(root, {QStringLiteral("data.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        dumps.insert(QDir(root).relativeFilePath(f), DumpDatabase(f));
    }
    return dumps;
}

TEST(SetupTool, PreparesADemoRootWithAFirmAndASecondRunChangesNothing)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    QString err;
    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();
    // Both output channels are merged, so a warning on the error channel would fail this as well.
    EXPECT_EQ(err, QString()) << "a setup asks nothing and prints no question";

    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/GDATA/S/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/GDATA/L/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATA/DEMO/LDATA/S/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/RESOURCE/MAPA/SpravaPlocha.bmp")))
        << "the program map has its pictures";
    // Taken before the second run, this dump serves both the content checks and the later
    // comparison.
    const QMap<QString, QString> first = DumpRoot(root);
    ASSERT_TRUE(first.contains(QStringLiteral("DATAPRG/GDATA/L/data.sqlite")));
    EXPECT_TRUE(first.value(QStringLiteral("DATAPRG/GDATA/L/data.sqlite")).contains(QStringLiteral("|DEMO|")))
        << "the demo firm is registered in the firm list";
    const QString ledger = first.value(QStringLiteral("DATA/DEMO/LDATA/S/data.sqlite"));
    EXPECT_TRUE(ledger.contains(QStringLiteral("|P|Pokladna|0002|"))) << "the demo firm has a cash series";
    EXPECT_TRUE(ledger.contains(QStringLiteral("|TR|Tržby za zboží|"))) << "and kinds to book under";
    EXPECT_TRUE(ledger.contains(QStringLiteral("|00000|SROUB-M6|"))) << "and a price list for invoice items";
    EXPECT_TRUE(first.value(QStringLiteral("DATAPRG/GDATA/L/data.sqlite"))
                    .contains(QStringLiteral("|LPokl.DB|Druh||")))
        << "the field dictionary describes the firm's tables";

    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();
    EXPECT_EQ(DumpRoot(root), first);
}

// A fresh root holds the program-wide lists, and a second run adds no row
// twice and keeps what the user changed in them.
TEST(SetupTool, AFreshRootHoldsTheProgramWideListsAndASecondRunKeepsTheUsersChanges)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    QString err;
    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();
    const QString program = root + QStringLiteral("/DATAPRG/GDATA/L/data.sqlite");
    struct Fact {
        const char* sql;
        const char* value;
    };
    // Each answer is compared as text, so counts and truth values are written as strings. The
    // first query joins day and holiday flag for 23 to 27 December: 24, 25 and 26 carry 1 and
    // their neighbours 0, giving 23:0 24:1 25:1 26:1 27:0.
    const Fact facts[] = {
        {"SELECT group_concat(Den || ':' || Svatek, ' ') FROM (SELECT Den, Svatek FROM GSvatky WHERE Mesic = 12 "
         "AND Den BETWEEN 23 AND 27 ORDER BY Den)",
         "23:0 24:1 25:1 26:1 27:0"},
        {"SELECT count(*) FROM GSvatky WHERE Svatek", "11"},
        {"SELECT Jmeno FROM GSvatky WHERE Mesic = 3 AND Den = 19", "Josef"},
        {"SELECT count(*) FROM GSvatky WHERE Jmeno <> ''", "366"},
        {"SELECT Dan FROM GSvatky WHERE Mesic = 1 AND Den = 25", "DPH, KH, SH, spotř.;"},
        {"SELECT Nazev FROM Gbanky WHERE Kod = '2010'", "Fio banka, a.s."},
        {"SELECT Nazev FROM GFinUrad WHERE CisloFU = 461", "FÚ pro Jihomoravský kraj"},
        {"SELECT Nazev FROM GPravFrm WHERE PravniForma = '112'", "Společnost s ručením omezeným"},
        {"SELECT count(*) > 0 FROM Gtexty", "1"},
        {"SELECT count(*) FROM Gobce", "0"},
    };
    for (const Fact& f : facts)
        EXPECT_EQ(Scalar(program, f.sql), QString::fromUtf8(f.value)) << f.sql;

    // The user renames a bank and adds a text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(program.toUtf8().constData(), &db), SQLITE_OK);
    // Collations belong to a connection, so this one needs them registered again before it changes
    // rows in tables that may use them.
    orbela::db::RegisterCzechCollations(db);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE Gbanky SET Nazev = 'Naše banka' WHERE Kod = '2010';"
                           "INSERT INTO Gtexty(Stanice, Klic, Text) VALUES ('01', 1, 'Vlastní text');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The baseline is taken after the user's edits and after the connection is closed, so the
    // second run must preserve those edits and not merely the delivered rows.
    const QString before = DumpDatabase(program);
    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();
    EXPECT_EQ(DumpDatabase(program), before);
    // An UPDATE that matches no row still succeeds and leaves the dumps equal, so the new name is
    // read back on its own.
    EXPECT_EQ(Scalar(program, "SELECT Nazev FROM Gbanky WHERE Kod = '2010'"), QStringLiteral("Naše banka"));
}

TEST(SetupTool, RefusesBadArgumentsAndAFirmFolderOutsideTheRoot)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    struct Case { QStringList args; int exitCode; };
    // Code 2 stands for a command line that cannot be understood: no root, an option without its
    // value, or an unknown option. Code 1 stands for a well-formed call whose firm folder would
    // leave the root.
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--templates")}, 2},
        {{root, QStringLiteral("--empty-firm")}, 2},
        {{root, QStringLiteral("--bogus"), QStringLiteral("x")}, 2},
        {{root, QStringLiteral("--empty-firm"), QStringLiteral("../escape")}, 1},
        {{root, QStringLiteral("--empty-firm"), QStringLiteral("..")}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunSetup(c.args), c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    // Taken from the root, ../escape names a sibling of it in the temporary folder, so the refusal
    // must also have created nothing there.
    EXPECT_FALSE(QDir(tmp.file(QStringLiteral("escape"))).exists());
}

// The program's start-up on the prepared root, headless: the real session and
// data modules, the automatic logon, the firm of the last run, and no window.
class THeadlessUi : public orbela::shell::IStartupUi {
public:
    // Work to do at the point where the user would be using the program. It is optional; when it
    // is empty the loop ends at once.
    std::function<void()> duringLoop;
    void CreateSplash(int, int) override {}
    void AdvanceSplash() override {}
    void FreeSplash() override {}
    void CreateMainWindow() override {}
    void ShowMainWindow() override {}
    void FreeMainWindow() override {}
    void BringAppToFront() override {}
    void LoadToolbars() override {}
    void UpdateMenus() override {}
    // Returning without waiting for events lets start-up run on to its end, and the 0 is the
    // loop's normal result.
    int RunMessageLoop() override
    {
        if (duringLoop)
            duringLoop();
        return 0;
    }
};

TEST(SetupTool, TheProgramStartsOnTheDemoRootWithTheDemoFirmOpen)
{
    using namespace orbela;
    test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    QString err;
    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();

    ui::TScriptedMessageService boxes; // any box (a firm not found, a failed connection) fails
    // Globals and module seams are process-wide and other tests may have set them, so they are
    // cleared before the paths are pointed at the new root.
    data::ResetGlobals();
    data::ResetModuleSeams();
    data::InitPaths(tmp.file(QStringLiteral("prg")), root);
    shell::TProgramData program;
    admin::AddFirmDataModules(program);
    shell::TStartupSeams seams;
    program.Install(seams);
    // Set after Install so that these replacements are the ones in force. The disk check always
    // agrees, which keeps the result independent of the free space on the test machine.
    seams.CheckDiskSpace = [](const QString&, int) { return true; };
    seams.RestoreWindows = nullptr; // no window of the last run to reopen here

    // Filled inside the loop and checked after shutdown. The starting values make the test fail if
    // the loop's work never runs: loggedIn and rebuilt stay false and the firm name stays empty.
    QString firma, ledgerFolder, booksBefore, booksAfter;
    QStringList currencyErrors;
    bool loggedIn = false, rebuilt = false;
    const QString firmData = root + QStringLiteral("/DATA/DEMO/");
    // Dumps the firm's two book databases as one text, with a separator between them, so a single
    // comparison covers both.
    const auto books = [&firmData] {
        return DumpDatabase(firmData + QStringLiteral("LDATA/S/data.sqlite")) + QStringLiteral("\n--\n")
               + DumpDatabase(firmData + QStringLiteral("CDATA/S/data.sqlite"));
    };
    THeadlessUi headless;
    headless.duringLoop = [&] {
        loggedIn = shell::CurrentUser.LoggedIn();
        firma = shell::Firma();
        if (ledger::dmL && ledger::dmL->IsConnected())
            ledgerFolder = QFileInfo(ledger::dmL->dbS().Folder()).canonicalFilePath();
        // The maintenance's rebuild of the running totals finds them all as
        // the demo firm has them.
        if (ledger::dmL && ledger::dmC) {
            booksBefore = books();
            // The second module is rebuilt only if the first succeeded, and the flag is true only
            // when both did. Equal dumps alone would not show that, as a rebuild that gave up
            // early could also change nothing.
            rebuilt = ledger::dmL->RebuildAditivniVazby({}, {}) && ledger::dmC->RebuildAditivniVazby({}, {});
            booksAfter = books();
            // Every delivered currency passes its checks (its rate can be changed).
            lib::TFTable& meny = ledger::dmL->taMeny();
            if (!meny.Active())
                meny.Open();
            for (meny.First(); !meny.Eof(); meny.Next()) {
                // A fresh list for each currency keeps one row's messages from being counted again
                // for the next. The collected texts stay empty only if no row reports an error.
                data::TMsgList errors;
                ledger::dmL->taMenyCheckErrs(errors, nullptr);
                currencyErrors << errors.Texts();
            }
        }
        // Logging out happens inside the loop, while the session and modules still exist; they are
        // freed only after start-up has returned.
        shell::SaveStartUpAndLogout({}, QString(), shell::Firma(), seams);
    };
    EXPECT_EQ(shell::RunStartup(headless, seams), 0);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // The modules go first, while the paths are still set up; then the user, paths, globals and
    // seams are put back so that later tests in this process start clean.
    program.Free();
    shell::CurrentUser = shell::TUser();
    data::FinalizePaths();
    data::ResetGlobals();
    data::ResetModuleSeams();

    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(firma, QStringLiteral("Ukázková firma s.r.o."));
    // Both sides are canonical paths, so a temporary folder reached through a symbolic link does
    // not cause a false mismatch.
    EXPECT_EQ(ledgerFolder, QFileInfo(root + QStringLiteral("/DATA/DEMO/LDATA/S")).canonicalFilePath());

    // The opening balances of the cash box and the account are documents of
    // the opening-balance kind, which the rebuild sums as the saves did.
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(booksAfter, booksBefore);
    EXPECT_EQ(currencyErrors, QStringList());
    const QString ledgerFile = firmData + QStringLiteral("LDATA/S/data.sqlite");
    // The three totals are joined into one text, so 10000 opening balance with no receipts or
    // payments reads 10000.0 0.0 0.0. A NULL in any of them would make the whole text NULL and
    // fail the check. The binary collation makes the series match exactly, whatever collation the
    // column has.
    EXPECT_EQ(Scalar(ledgerFile, "SELECT PS || ' ' || Prijem || ' ' || Vydej FROM Ldoklady WHERE Rada COLLATE BINARY = 'P'"),
              "10000.0 0.0 0.0");
    EXPECT_EQ(Scalar(ledgerFile, "SELECT PS || ' ' || Prijem || ' ' || Vydej FROM Ldoklady WHERE Rada COLLATE BINARY = 'B'"),
              "50000.0 0.0 0.0");
}

} // namespace
