// Data maintenance on real files: the index repair of the chosen folders with
// their checks, the recalculation of the running totals, a folder in use, a
// rebuild that cannot take its tables, Storno, damaged files, and the choice
// of modules.
#include "admin/run/RecordingDisplay.h"
#include "ledger/rebuild/RebuildFixture.h"

#include "admin/run/Maintenance.h"
#include "data/global/Modules.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"
#include "ledger/LedgerStation.h"
#include "support/RebuildSql.h"
#include "support/Stations.h"

#include <QCryptographicHash>
#include <cstdio>
#include <QFile>

using namespace orbela;
using namespace orbela::test;

namespace {

// A station that recalculates the firm's totals and waits, its ledger totals
// written but not committed, until it is killed.
constexpr const char* kKilledStation = "ORBELA_MAINTENANCE_KILLED_STATION";

int KilledStationWork(const QStringList& lines)
{
    // programDir, dataRoot, firmRoot, the station's main file
    stations::BeginStation(lines.value(0), lines.value(1));
    stations::TUnexpectedBoxes boxes;
    ui::SetMessageService(&boxes);
    {
        stations::TLedgerStation station(lines.value(3), QStringLiteral("Stanice"));
        QString error;
        if (!station.Connect(lines.value(2), lines.value(2), error)) {
            stations::Say(QStringLiteral("connect ") + error);
            return 1;
        }
        station.dmL->RebuildFault = [](int step) {
            if (step != 4)
                return;
            stations::Say(QStringLiteral("written"));
            std::getchar(); // killed here
        };
        TRecordingDisplay display(station.session);
        admin::TRegenDBThread run(station.session, display, admin::kActionAditivniVazby);
        run.Start((1 << admin::kModuleL) | (1 << admin::kModuleUC));
        run.Wait();
        stations::Say(display.Text);
    }
    stations::EndStation();
    return 0;
}

[[maybe_unused]] const auto* const kKilledStationRegistered = stations::RegisterStation(kKilledStation, KilledStationWork);

class Maintenance : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        locks = std::make_unique<db::locks::TFileLockProvider>(QStringLiteral("Tester"));
        session->SetLockProvider(locks.get());
        display = std::make_unique<TRecordingDisplay>(*session);
    }
    void DestroyModules() override
    {
        holders.clear();
        RebuildFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    // Documents whose totals the saves kept, then spoilt behind the program's back.
    void Books()
    {
        Open("J");
        Add("p0001", "TR", 1200, "f0001");
        Add("p0002", "NA", 250.5, "f0002");
        Add("pa0001", "PS", 5000);
        NewStatement("b0001");
        AddItem("TR", 100, "f0001");
        AddItem("NA", 30.45, "f0002");
        Spoil();
        Other("UPDATE %1.LSloupce SET Obrat = 7, PS = 8");
        Other("UPDATE %1.Ldruhy SET Obrat = 9");
    }
    std::unique_ptr<admin::TRegenDBThread> Run(quint8 actions, quint8 modules)
    {
        auto run = std::make_unique<admin::TRegenDBThread>(*session, *display, actions);
        run->Start(modules);
        run->Wait();
        EXPECT_TRUE(session->IsOwnedByThisThread());
        EXPECT_TRUE(display->OwnedAtEnd);
        EXPECT_FALSE(display->GuiOwnedDuringRun);
        return run;
    }
    // The stored totals in hundredths against what plain SQL sums from the
    // documents and the journal: the same text when they agree.
    std::pair<std::string, std::string> StoredAndSummed()
    {
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        const QString l = QStringLiteral("\"%1\"").arg(dmL->taDoklRady().Database()->EnsureAttached());
        const QString c = QStringLiteral("\"%1\"").arg(dmC->taDenik().Database()->EnsureAttached());
        auto rows = [&](const QString& sql, const QVariantList& params) {
            db::TStmt st(*session, sql);
            st.BindAll(params.mid(0, sqlite3_bind_parameter_count(st.Handle())));
            QStringList lines;
            while (st.Step()) {
                QStringList cells;
                for (int i = 0; i < st.ColumnCount(); ++i)
                    cells << st.Column(i).toString();
                lines << cells.join('|');
            }
            return lines.join('\n');
        };
        auto h = [](const char* col) { return QStringLiteral("CAST(round(%1 * 100) AS INTEGER)").arg(col); };
        const QVariantList documents{firm.DruhPS(), 0};
        const QVariantList journal{firm.DruhPS(), "2026-01-01", "2026-12-31"};
        const QStringList stored{
            rows(QStringLiteral("SELECT Rada, %1, %2, %3 FROM %4.Ldoklady ORDER BY 1").arg(h("PS"), h("Prijem"), h("Vydej"), l), {}),
            rows(QStringLiteral("SELECT DoklSRada, DoklSCislo, %1, %2 FROM %3.Lpz ORDER BY 1, 2")
                     .arg(h("Uhrazeno"), h("UhrazVlastni"), l),
                 {}),
            rows(QStringLiteral("SELECT Sloupec, %1, %2 FROM %3.LSloupce ORDER BY 1").arg(h("Obrat"), h("PS"), l), {}),
            rows(QStringLiteral("SELECT Druh, %1 FROM %2.Ldruhy ORDER BY 1").arg(h("Obrat"), l), {})};
        const QStringList summed{rows(rebuildsql::SeriesSums().arg(l) + " ORDER BY 1", documents),
                                 rows(rebuildsql::PaidSums().arg(l) + " ORDER BY 1, 2", documents),
                                 rows(rebuildsql::ColumnSums().arg(l, c) + " ORDER BY 1", journal),
                                 rows(rebuildsql::KindSums().arg(l, c) + " ORDER BY 1", journal)};
        return {stored.join("\n--\n").toStdString(), summed.join("\n--\n").toStdString()};
    }
    // Another station with a table of a module folder open.
    void HeldByOther(const QString& folder, const QString& table, const QString& user = QStringLiteral("Karel"))
    {
        auto file = std::make_unique<db::locks::TLockFile>(QDir(folder).filePath("data.sqlite"), user);
        file->OpenTable(table);
        holders.push_back(std::move(file));
    }
    // The names of the folder file's indexes of the table.
    QString Indexes(db::TDatabase& database, const QString& table)
    {
        return Query(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM \"%1\".sqlite_schema"
                                    " WHERE type = 'index' AND tbl_name = '%2' ORDER BY name)")
                         .arg(database.EnsureAttached(), table));
    }
    // An index of the firm's shared file that the table's definition makes.
    QString OwnIndex(const QString& table)
    {
        return Query(QStringLiteral("SELECT name FROM \"%1\".sqlite_schema WHERE type = 'index' AND tbl_name = '%2'"
                                    " AND sql IS NOT NULL LIMIT 1")
                         .arg(dmL->dbS().EnsureAttached(), table));
    }
    QString Folder(const char* part) const { return QDir(firmRoot).filePath(QLatin1String(part)); }
    static QByteArray Hash(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    std::unique_ptr<db::locks::TFileLockProvider> locks;
    std::vector<std::unique_ptr<db::locks::TLockFile>> holders;
    std::unique_ptr<TRecordingDisplay> display;
};

TEST_F(Maintenance, RepairsTheChosenFoldersAndRecalculatesEveryTotal)
{
    Books();
    // An index lost and a column missing behind the program's back; the
    // records stay.
    const QString pokl = Indexes(dmL->dbS(), "LPokl");
    Other("DROP INDEX %1." + OwnIndex("LPokl"));
    const QString cash = Rows(Pokl(), "Doklad, Castka");
    ASSERT_NE(StoredAndSummed().first, StoredAndSummed().second);

    const quint8 modules = (1 << admin::kModuleG) | (1 << admin::kModuleL) | (1 << admin::kModuleUC);
    auto run = Run(admin::kActionIndexRebuild | admin::kActionAditivniVazby, modules);

    EXPECT_EQ(display->Text, "Údržba dat byla úspěšně provedena.");
    EXPECT_EQ(display->Marks,
              (QStringList{"phase Probíhá tvorba indexů ", "Data programu ...", "done Data programu",
                           "Data programu ...", "done Data programu", "Společné agendy ...", "done Společné agendy",
                           "Společné agendy ...", "done Společné agendy", "Účetnictví ...", "done Účetnictví",
                           "phase Probíhá přepočet a kontroly ", "Data programu ...", "done Data programu",
                           "Společné agendy ...", "done Společné agendy", "Účetnictví ...", "done Účetnictví"}));
    // The index phase names the tables with their folder; the recalculation
    // shows its texts alone.
    EXPECT_TRUE(display->Texts.contains(QDir::toNativeSeparators(dmL->dbS().Folder()) + "/LPokl.DB"));
    EXPECT_TRUE(display->Texts.contains("Pokladna"));
    EXPECT_TRUE(display->RecordRow);
    EXPECT_EQ(Indexes(dmL->dbS(), "LPokl"), pokl);
    EXPECT_EQ(Rows(Pokl(), "Doklad, Castka"), cash);
    const auto [stored, summed] = StoredAndSummed();
    EXPECT_EQ(stored, summed);
    EXPECT_TRUE(db::CheckDatabaseFile(dmL->dbS(), false).isEmpty());
    // The data are open again.
    EXPECT_TRUE(dmL->taDoklRady().Active());

    // Index repair alone hides the record row.
    display = std::make_unique<TRecordingDisplay>(*session);
    Run(admin::kActionIndexRebuild, 1 << admin::kModuleK);
    EXPECT_FALSE(display->RecordRow);
    EXPECT_EQ(display->Text, "Údržba dat byla úspěšně provedena.");
}

// Only checked and enabled boxes count; the single-entry books only for
// single-entry firms and households.
TEST_F(Maintenance, TheChoiceTakesCheckedBoxesOfModulesThatCanRun)
{
    struct Case {
        const char* what;
        admin::TMaintenanceChoice choice;
        bool firmOpen, singleEntry;
        quint8 modules;
    };
    const admin::TMaintenanceChoice all{true, true, true, true, true, true};
    const Case cases[] = {
        {"no firm: program data alone", all, false, false, 0x01},
        {"no firm, program data unchecked: nothing", {false, true, true, true, true, true}, false, true, 0x00},
        {"a double-entry firm: no single-entry books", all, true, false, 0x83},
        {"a single-entry firm or household", all, true, true, 0x8B},
        {"only the books", {false, false, true, false, false, true}, true, true, 0x08},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admin::MaintenanceModules(c.choice, c.firmOpen, c.singleEntry), c.modules) << c.what;
    EXPECT_EQ(admin::MaintenanceActions({false, false, false, false, true, false}), admin::kActionIndexRebuild);
    EXPECT_EQ(admin::MaintenanceActions(all), admin::kActionIndexRebuild | admin::kActionAditivniVazby);
}

// A folder another station uses is refused, naming who holds it; the folders
// repaired before stay repaired, the refused one is not touched.
TEST_F(Maintenance, AFolderInUseStopsTheRepairNamingItsHolder)
{
    Books();
    const QString ls = Indexes(dmL->dbS(), "LPokl");
    Other("DROP INDEX %1." + OwnIndex("LPokl"));
    // An index of the program data lost as well.
    const QString program = "\"" + dmG->dbS().EnsureAttached() + "\"";
    const QString table =
        Query("SELECT tbl_name FROM " + program + ".sqlite_schema WHERE type = 'index' AND sql IS NOT NULL LIMIT 1");
    const QString gs = Indexes(dmG->dbS(), table);
    session->ExecSQL("DROP INDEX " + program + "." + Query("SELECT name FROM " + program + ".sqlite_schema WHERE"
                                                           " type = 'index' AND sql IS NOT NULL LIMIT 1"));
    HeldByOther(Folder("LDATA/S"), "LPokl");
    const QByteArray before = Hash(dmL->dbS().FilePath());
    boxes.Expect(ui::IDOK, "Karel");

    auto run = Run(admin::kActionIndexRebuild | admin::kActionAditivniVazby, 0x03);
    EXPECT_EQ(display->Text, "Údržba dat skončila s chybou.");
    EXPECT_EQ(Indexes(dmG->dbS(), table), gs);
    EXPECT_EQ(Hash(dmL->dbS().FilePath()), before);
    EXPECT_NE(Indexes(dmL->dbS(), "LPokl"), ls);
    EXPECT_FALSE(display->Marks.contains("phase Probíhá přepočet a kontroly "));
}

// A rebuild that cannot take its tables shows its own box and the run ends
// with the error text, no second box; a stop leaves every total as it was.
TEST_F(Maintenance, ARecalculationStoppedOrRefusedLeavesEveryTotal)
{
    Books();
    const std::string spoilt = Book();

    HeldByOther(Folder("LDATA/S"), "Ldoklady");
    boxes.Expect(ui::IDCANCEL, "Tabulku Ldoklady.DB nelze otevřít výhradně");
    boxes.Expect(ui::IDOK, "Nelze připravit tabulky pro údržbu aditivních vazeb");
    Run(admin::kActionAditivniVazby, 0x0A);
    EXPECT_EQ(display->Text, "Údržba dat skončila s chybou.");
    EXPECT_EQ(Book(), spoilt);
    holders.clear();

    // Storno while the cash documents are walked: the ledger's rebuild rolls
    // back whole and the journal's never starts.
    display = std::make_unique<TRecordingDisplay>(*session);
    admin::TRegenDBThread run(*session, *display, admin::kActionAditivniVazby);
    display->OnText = [&run](const QString& text) {
        if (text == "Pokladna")
            run.Stop();
    };
    run.Start(0x0A);
    run.Wait();
    EXPECT_EQ(display->Text, "Údržba dat byla přerušena.");
    EXPECT_FALSE(display->Marks.contains("Účetnictví ..."));
    EXPECT_EQ(Book(), spoilt);
    EXPECT_TRUE(dmL->taDoklRady().Active());
}

// A station killed while its recalculation has written the ledger's totals
// but not committed them leaves every total as it was; a whole run then
// gives the sums plain SQL gives.
TEST_F(Maintenance, AKillDuringTheRecalculationLeavesEveryTotal)
{
    Books();
    const std::string spoilt = Book();
    // This station lets go of the firm's tables meanwhile.
    dmG->CloseAllDataSets();
    auto station = stations::StartStation(kKilledStation, QStringLiteral("Maintenance"),
                                          {programDir, dataRoot, firmRoot, tmp.file("station.sqlite")});
    QString said;
    while (!said.contains("written") && station->waitForReadyRead(120000))
        said += QString::fromUtf8(station->readAllStandardOutput());
    ASSERT_TRUE(said.contains("written")) << said.toStdString();
    station->kill();
    station->waitForFinished();
    dmG->ReopenDataSets();
    EXPECT_EQ(Book(), spoilt);

    Run(admin::kActionAditivniVazby, (1 << admin::kModuleL) | (1 << admin::kModuleUC));
    EXPECT_EQ(display->Text, "Údržba dat byla úspěšně provedena.");
    const auto [stored, summed] = StoredAndSummed();
    EXPECT_EQ(stored, summed);
}

// Damage within an index is mended and the file passes the full check; a
// damaged table is reported with its folder and its file is not written.
TEST_F(Maintenance, ADamagedFileIsMendedOnlyWhereItsIndexesAreDamaged)
{
    struct Case {
        const char* what;
        const char* page; // the page of LPokl's file to wipe
        QString end;
    };
    const Case cases[] = {
        {"an index page",
         "SELECT rootpage FROM %1.sqlite_schema WHERE type = 'index' AND tbl_name = 'LPokl' AND sql IS NOT NULL LIMIT 1",
         "Údržba dat byla úspěšně provedena."},
        {"a table page", "SELECT rootpage FROM %1.sqlite_schema WHERE type = 'table' AND name = 'LPokl'",
         "Údržba dat skončila s chybou."},
    };
    Books();
    const QString cash = Rows(Pokl(), "Doklad, Castka");
    const QString file = dmL->dbS().FilePath();
    QFile::copy(file, tmp.file("sound.sqlite"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display = std::make_unique<TRecordingDisplay>(*session);
        const int page = Query(QString::fromLatin1(c.page).arg("\"" + dmL->dbS().EnsureAttached() + "\"")).toInt();
        ASSERT_GT(page, 1);
        const bool damaged = c.end != "Údržba dat byla úspěšně provedena.";
        QByteArray wiped, after;
        admin::TRegenDBThread run(*session, *display, admin::kActionIndexRebuild);
        // The page is wiped once the program has let go of the file.
        run.SetDataHooks(
            [&] {
                dmG->CloseAllDataSets();
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.seek(qint64(page - 1) * 4096);
                f.write(QByteArray(4096, '\0'));
                f.close();
                wiped = Hash(file);
            },
            [&] {
                after = Hash(file);
                if (damaged) {
                    // The sound file back before the data open again.
                    dmL->dbS().Close();
                    QFile::remove(file);
                    QFile::copy(tmp.file("sound.sqlite"), file);
                }
                dmG->ReopenDataSets();
            });
        if (damaged)
            boxes.Expect(ui::IDOK, "Databáze ve složce " + QDir::toNativeSeparators(dmL->dbS().Folder())
                                       + " je poškozená");
        run.Start(0x02);
        run.Wait();
        EXPECT_EQ(display->Text, c.end);
        if (damaged) {
            EXPECT_EQ(after, wiped);
        } else {
            EXPECT_TRUE(db::CheckDatabaseFile(dmL->dbS(), false).isEmpty());
            EXPECT_EQ(Rows(Pokl(), "Doklad, Castka"), cash);
        }
    }
}

} // namespace
