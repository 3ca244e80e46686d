// The roads that take the open firm's data from under the windows (another
// firm opened, the firm renamed, moved or deleted, a restore, an import,
// maintenance) with a window holding a record being typed: the window asks
// its close question first. Ne and Esc stop the road with nothing of it done
// (the firm open, listed and named as it was, the window open with its
// typing); Ano lets the road go on and stores nothing of the typing.

#include "BackupWindowsFixture.h"

#include "admin/firms/FirmAdmin.h"
#include "data/schema/DataSetup.h"
#include "platform/db/Session.h"
#include "admin/import/ImportTransfer.h"
#include "admin/ui/TfmZalObnova.h"
#include "data/modules/DataModule.h"
#include "platform/db/locks/LockFile.h"
#include "shell/ui/TfmUzivatele.h"
#include "support/ZipCraft.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmMain.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include <cctype>
#include <functional>

namespace orbela::test {
namespace {

// An agenda window over the firm's own record.
class TfmZapis : public shell::TfmAbsDb {
    Q_OBJECT
public:
    // The source is taken by reference and not owned. It has to outlive the window, which holds
    // here because the fixture keeps it as a member and frees the window in TearDown.
    explicit TfmZapis(db::TDataSource& source) : source_(source)
    {
        setObjectName(QStringLiteral("fmZapis"));
        // The title is quoted back by the refusal to change the user ("Ve formuláři Zápis je
        // neuložený záznam."), so changing it here breaks that road's expected box.
        setWindowTitle(QStringLiteral("Zápis"));
        DefaultSplit = 120;
    }
    void FormCreate() override
    {
        // The source is registered and the grid bound to it before the base FormCreate runs, so
        // the base part finds both in place.
        DataSources.AddDataSource(&source_);
        FDBGrid1->SetDataSource(&source_);
        TfmAbsDb::FormCreate();
    }

private:
    db::TDataSource& source_;
};

class WindowEditRoads : public BackupWindows {
protected:
    void SetUp() override
    {
        BackupWindows::SetUp();
        // The main window is a global made after the base fixture is up, so TearDown takes it down
        // before calling the base TearDown.
        shell::fmMain = new shell::TfmMain;
        shell::fmMain->resize(900, 700);
        shell::fmMain->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // A road that was stopped leaves the record in edit. Its typing is dropped first, so that
        // freeing the window and the base teardown meet no unsaved record. When the road has
        // closed the window, the pointer is null and both steps are skipped.
        if (window)
            if (db::TDataSet* ds = source.DataSet(); ds && ds->Active() && ds->State() != db::TDataSetState::dsBrowse)
                ds->Cancel();
        if (window)
            window->Free();
        // An object given to deleteLater is destroyed by an event loop or by this explicit call; a
        // plain processEvents may leave it waiting. It comes before the main window is deleted, so
        // no closed window outlives its parent's teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete shell::fmMain;
        QApplication::processEvents();
        BackupWindows::TearDown();
    }

public:
    // The window open over the firm's record with the phone number typed.
    void TypeIntoWindow()
    {
        // The table is opened and put behind the source before the window is made, because the
        // window's FormCreate hands that source to its grid.
        lib::TFTable& firma = dmL->taFirma();
        if (!firma.Active())
            firma.Open();
        source.SetDataSet(&firma);
        window = shell::CreateForm<TfmZapis>(source);
        window->SubWindow()->show();
        window->RestoreOrBringToFront();
        QApplication::processEvents();
        // The value goes into the record's buffer without a Post: the table stays in dsEdit, which
        // is what makes the window ask. The tests look for this same number afterwards, so the two
        // texts go together.
        firma.Edit();
        firma.FieldByName("Telefon").SetAsString("602 111 222");
    }
    // A folder holding a firm's tables that no firm of the list uses.
    void StaleFolder(const QString& folder)
    {
        QString error, root;
        // A failed ASSERT returns from this helper alone. The road that called it runs on, with
        // the failure already noted.
        ASSERT_TRUE(schema::SetupEmptyFirm(dataRoot, folder, &error, &root)) << error.toStdString();
    }
    // One file stands for the whole folder: the check finds the database file of LDATA/S and does
    // not look at the other module folders or at the contents.
    bool HoldsData(const QString& folder)
    {
        return QFileInfo::exists(QDir(data::DataDir()).filePath(folder + "/LDATA/S/" + db::kFolderFileName));
    }
    // Reads the number by a query on the firm's folder and not from taFirma's record. While the
    // record is in edit, the table gives the typed number and this gives the stored one; the tests
    // compare the two sides.
    QString StoredTelefon(const QString& folder = QStringLiteral("demo"))
    {
        return OnFolder(QDir(data::DataDir()).filePath(folder + "/LDATA/S"), "SELECT Telefon FROM %1.LFirma")
            .toString();
    }
    // The folder is handed out whether or not the firm was found, so a caller has to test the
    // result before it uses the folder.
    bool Listed(const QString& name, QString* folder = nullptr)
    {
        QString f, root;
        bool shared = false;
        const bool found = dmG->FindUcFirma(name, f, root, shared);
        if (folder)
            *folder = f;
        return found;
    }

    // An archive of the firm's data written as another firm's.
    void TakeBackupOf(const QString& firma)
    {
        TBackupOptions o = Options(true, false, false);
        // The name changes the archive's comment and not its data. Written as "Beta" while Demo is
        // open, the archive makes the restore ask whether to overwrite Demo's data; written as
        // "Demo", it is expected to bring no such question.
        o.Comment = ArchiveComment(firma, QStringLiteral("Zapsal Tester dne 15.12.2026 10:00:00. Obsahuje:"));
        TakeBackup(o);
        // The roads give the restore wizard no path. The archive reaches it through this stored
        // history.
        admin::THistZipName history;
        history.Restore();
        history.SetValue(archive);
        history.Store();
    }

    db::TDataSource source;
    // The pointer clears itself when the window object is destroyed, so isNull() is the tests'
    // sign of a closed window. It holds true only after the deferred deletes have been sent.
    QPointer<TfmZapis> window;
};

// One row of the table. The boxes are expected in the order before, the window's question, then
// after or afterKept. The functions get the fixture as an argument because the rows are static and
// live longer than a single test.
struct TFirmRoad {
    // Also gives the test its name, so it must stay unique once its punctuation becomes
    // underscores. The text "the firm's folder moved" is compared in the test body too, to choose
    // the folder read back.
    const char* what;
    std::vector<std::pair<int, QString>> before; // the road's own boxes before the window's question
    std::vector<std::pair<int, QString>> after;  // … and after it, by the answer (Ano; Ne/Esc)
    std::vector<std::pair<int, QString>> afterKept;
    std::function<void(WindowEditRoads&)> run;
    // Must be true after Ano and false after Ne or Esc, so it has to tell the two apart. The
    // import ends with Demo open either way, and therefore its row looks at the closed window as
    // well.
    std::function<bool(WindowEditRoads&)> wentOn; // what the road did, read back
    // False for the restore of the user settings: there the window stays open and its record
    // merely returns to browsing.
    bool closesWindows = true;
    std::function<bool(WindowEditRoads&)> untouched = nullptr; // after Ne/Esc: nothing else of it done either
};

// The test counts the questions by the words "Změny nebudou uloženy" from the second line, so a
// change of the text has to be made there too.
const QString kQuestion = QStringLiteral("Máte rozpracovaný záznam. Opravdu skončit?\nZměny nebudou uloženy.");

// The parameter is the road's index in Roads() and the answer to the window's question. Nine roads
// by three answers make 27 tests.
class WindowEditRoadsTable : public WindowEditRoads, public ::testing::WithParamInterface<std::tuple<size_t, int>> {
public:
    static const std::vector<TFirmRoad>& Roads();
    // The restore of the user settings only: the firm's data stay as the
    // windows leave them.
    void RestoreSettings(bool completes)
    {
        // The handler is registered before the modal call, which does not return until the handler
        // has closed the window.
        ExpectWindow<admin::TfmZalObnova>("fmZalObnova", [completes, this](admin::TfmZalObnova& w) {
            w.ckDataFirmy->setChecked(false);
            w.ckDataPrg->setChecked(false);
            w.ckUsrIni->setChecked(true);
            // These boxes are queued from inside the handler, behind the window's question that
            // the test has already queued. With Ne or Esc nothing may follow the question, so
            // nothing is added.
            if (completes) {
                boxes.Expect(ui::IDOK, "bylo dokončeno");
                boxes.Expect(ui::IDNO, "Ukončit program nyní?"); // the settings restored
            }
            w.bibDalsi->click();
            // The click carries out the whole step before it returns, so the result can be read at
            // once. A restore that was stopped leaves the wizard open, and without the reject
            // below the modal call would never end.
            restoreAccepted = w.result() == QDialog::Accepted;
            if (!completes)
                w.reject();
        });
        admin::ShowZalObnovaModal();
    }
    void NewFirmTemplates()
    {
        QString error;
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    }
    // Both flags are set while a road runs and read by its wentOn, for roads that leave no trace
    // in the list of firms or in the open firm.
    bool restoreAccepted = false;
    bool maintenanceRan = false;
};

const std::vector<TFirmRoad>& WindowEditRoadsTable::Roads()
{
    // The table is built at the first call, which is the registration of the tests, before any
    // fixture exists. The rows may therefore hold texts and functions but must not touch the data
    // root until they are run.
    static const std::vector<TFirmRoad> roads = {
        {"another firm used", {}, {}, {},
         [](WindowEditRoads&) { shell::OpenFirma("Beta", false); },
         [](WindowEditRoads&) { return shell::Firma() == "Beta"; }},
        {"the firm renamed", {}, {}, {},
         [](WindowEditRoads&) {
             // The first set is the firm as it is, the second as it should be. The name alone
             // differs, so the data stay in the folder demo.
             admin::RelocateFirm({"Demo", "demo", QString(), false}, {"Demo X", "demo", QString(), false},
                                 "Vlastnosti firmy");
         },
         [](WindowEditRoads& t) { return shell::Firma() == "Demo X" && !t.Listed("Demo"); }},
        {"the firm's folder moved", {}, {{ui::IDNO, "s původními daty z disku"}}, {},
         [](WindowEditRoads&) {
             admin::RelocateFirm({"Demo", "demo", QString(), false}, {"Demo", "demo2", QString(), false},
                                 "Vlastnosti firmy");
         },
         [](WindowEditRoads& t) {
             // Listed has to stand first, since it fills the folder that the next condition
             // compares.
             QString folder;
             return t.Listed("Demo", &folder) && folder == "demo2" && shell::Firma() == "Demo";
         }},
        {"the open firm deleted", {{ui::IDYES, "Opravdu chcete smazat Demo?"}},
         {{ui::IDNO, "Chcete také fyzicky smazat data Demo z disku?"}}, {},
         [](WindowEditRoads&) { admin::DeleteFirm("Demo", "Firmy"); },
         [](WindowEditRoads& t) { return shell::Firma().isEmpty() && !t.Listed("Demo"); }},
        // An import of a kind that makes no firm: the firm it closed opens again.
        {"an import", {}, {}, {},
         [](WindowEditRoads&) { admin::RunImportTransfer(0, QString(), {admin::TImportFirm{"x", "X"}}, {}); },
         [](WindowEditRoads& t) { return t.window.isNull() && shell::Firma() == "Demo"; }},
        {"maintenance", {{ui::IDYES, "Chcete zavřít všechny datové formuláře?"}}, {},
         {{ui::IDOK, "Údržbu dat nelze spustit, zavřete nejprve všechny datové formuláře."}},
         [](WindowEditRoads& t) {
             // The cast holds because these rows are run by WindowEditRoadsTable alone.
             auto& table = static_cast<WindowEditRoadsTable&>(t);
             // The hook is replaced by a flag: the road ends where maintenance would start, and no
             // maintenance runs over the data.
             shell::MainCommandHooks().ShowMaintenance = [&table] { table.maintenanceRan = true; };
             shell::fmMain->ShowMaintenance();
             // The hook is global and the function in it refers to this test's fixture, so it must
             // be cleared before the fixture is gone.
             shell::MainCommandHooks().ShowMaintenance = nullptr;
         },
         [](WindowEditRoads& t) { return static_cast<WindowEditRoadsTable&>(t).maintenanceRan; }},
        {"the firm's folder moved onto stale data", {{ui::IDYES, "již obsahuje data"}},
         {{ui::IDNO, "s původními daty z disku"}}, {},
         [](WindowEditRoads& t) {
             // The folder is filled before the move, since its data are what brings the first box.
             // That box is answered Ano, so after Ne to the window the row checks that the old
             // data are still there.
             t.StaleFolder("stara");
             admin::RelocateFirm({"Demo", "demo", QString(), false}, {"Demo", "stara", QString(), false},
                                 "Vlastnosti firmy");
         },
         [](WindowEditRoads& t) {
             QString folder;
             return t.Listed("Demo", &folder) && folder == "stara" && shell::Firma() == "Demo";
         },
         true, [](WindowEditRoads& t) { return t.HoldsData("stara"); }},
        {"a new firm finished", {}, {}, {},
         [](WindowEditRoads& t) {
             static_cast<WindowEditRoadsTable&>(t).NewFirmTemplates();
             admin::TNewFirm firm;
             firm.Name = "Nová";
             firm.Kind = "P";
             admin::TNewFirmMade made;
             bool first = false;
             // The data are made first and the firm is finished afterwards. They are undone only
             // when they were made and the finish was refused; if the making itself fails, there
             // is nothing to undo.
             if (admin::CreateNewFirmData(firm, made) && !admin::FinishNewFirm(firm, made, first))
                 admin::UndoNewFirmData(made); // the wizard's cancel
         },
         [](WindowEditRoads& t) { return t.Listed("Nová") && shell::Firma() == "Nová"; },
         true, [](WindowEditRoads& t) { return !t.Listed("Nová"); }},
        {"a restore of the user settings", {}, {}, {},
         [](WindowEditRoads& t) {
             auto& table = static_cast<WindowEditRoadsTable&>(t);
             // Ano completes the restore; after Ne or Esc the wizard is left.
             table.RestoreSettings(std::get<1>(table.GetParam()) == ui::IDYES);
         },
         [](WindowEditRoads& t) { return static_cast<WindowEditRoadsTable&>(t).restoreAccepted; }, false},
    };
    return roads;
}

TEST_P(WindowEditRoadsTable, TheWindowsQuestionDecidesWhetherTheRoadGoesOn)
{
    const TFirmRoad& road = Roads()[std::get<0>(GetParam())];
    const int answer = std::get<1>(GetParam());
    const bool yes = answer == ui::IDYES;
    // Beta and the archive are prepared for every road, though few use them. This is done before
    // the typing starts, so the backup does not meet a record in edit.
    Firm("Beta", "beta");
    TakeBackup(Options(false, true, false));
    admin::THistZipName history;
    history.Restore();
    history.SetValue(archive);
    history.Store();
    // Read before the typing, as the value that must still be stored whatever the answer.
    const QString telefon = StoredTelefon();
    TypeIntoWindow();
    for (const auto& [result, text] : road.before)
        boxes.Expect(result, text);
    boxes.Expect(answer, kQuestion);
    for (const auto& [result, text] : yes ? road.after : road.afterKept)
        boxes.Expect(result, text);
    // Boxes shown while the data were prepared stay out of the count below.
    const size_t shown = boxes.Shown().size();
    road.run(*this);
    // A window that was closed may still be waiting for its deletion. Sending the deferred deletes
    // makes the pointer tell whether it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    int questions = 0;
    for (size_t i = shown; i < boxes.Shown().size(); ++i)
        questions += boxes.Shown()[i].text.contains(QStringLiteral("Změny nebudou uloženy")) ? 1 : 0;
    EXPECT_EQ(questions, 1) << "the window asked once";

    if (yes) {
        EXPECT_TRUE(road.wentOn(*this)) << "the road went on";
        // After the plain move the firm's data are read from demo2. The other roads are read from
        // demo, which still exists even after the deletion and the move onto stale data, because
        // the question about removing the files was answered Ne.
        EXPECT_EQ(StoredTelefon(road.what == std::string("the firm's folder moved") ? "demo2" : "demo"), telefon)
            << "nothing of the typing stored";
        if (road.closesWindows)
            EXPECT_TRUE(window.isNull()) << "the window closed";
        else
            EXPECT_EQ(dmL->taFirma().State(), db::TDataSetState::dsBrowse);
    } else {
        EXPECT_FALSE(road.wentOn(*this)) << "the road stopped";
        EXPECT_EQ(shell::Firma(), "Demo");
        QString folder;
        EXPECT_TRUE(Listed("Demo", &folder));
        EXPECT_EQ(folder, "demo");
        EXPECT_TRUE(QFileInfo(QDir(data::DataDir()).filePath("demo/LDATA/S")).isDir());
        ASSERT_FALSE(window.isNull()) << "the window stays open";
        // The record has to be still in edit with the typed number while the folder holds the old
        // one. Either check alone would miss a record saved or dropped on the way.
        EXPECT_EQ(dmL->taFirma().State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(dmL->taFirma().FieldByName("Telefon").AsString(), "602 111 222");
        EXPECT_EQ(StoredTelefon(), telefon) << "nothing stored";
        if (road.untouched) {
            // Catches a road stopped halfway, which wentOn cannot show: a new firm that was listed
            // but not opened would make wentOn false as well.
            EXPECT_TRUE(road.untouched(*this)) << "nothing of the road done";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoadsAndAnswers, WindowEditRoadsTable,
                         ::testing::Combine(::testing::Range(size_t(0), WindowEditRoadsTable::Roads().size()),
                                            ::testing::Values(int(ui::IDYES), int(ui::IDNO), int(ui::IDCANCEL))),
                         [](const ::testing::TestParamInfo<WindowEditRoadsTable::ParamType>& p) {
                             // GoogleTest takes letters, digits and underscores in a name. "the
                             // firm's folder moved" with Ano becomes the_firm_s_folder_moved_Ano.
                             std::string name = WindowEditRoadsTable::Roads()[std::get<0>(p.param)].what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             const int a = std::get<1>(p.param);
                             return name + (a == ui::IDYES ? "_Ano" : a == ui::IDNO ? "_Ne" : "_Esc");
                         });

// Each road's own refusals, and its own questions answered Ne, come before
// the window's question: a road that will not run asks nothing of the window,
// which keeps its typing; the firm stays open, listed and where it was.
struct TRefusedRoad {
    const char* what;
    // Holds the road's own refusals and its own questions answered Ne. The window's question is
    // never listed here, as its showing is a failure.
    std::vector<std::pair<int, QString>> boxes; // the road's own, in order
    std::function<void(WindowEditRoads&)> run;
};

class RefusedRoadsTable : public WindowEditRoads, public ::testing::WithParamInterface<size_t> {
public:
    static const std::vector<TRefusedRoad>& Roads();
    // Another station with a table of the firm's module folder open.
    void HeldByOther(const QString& moduleFolder, const QString& table)
    {
        // The lock is kept in a member so that the table stays held after this helper returns. The
        // user's name given here is the one the refusal quotes.
        other = std::make_unique<db::locks::TLockFile>(QDir(firmRoot).filePath(moduleFolder + "/data.sqlite"),
                                                       QStringLiteral("Karel"));
        other->OpenTable(table);
    }
    // The restore of the firm's data from the last archive, not done.
    void RestoreFirmDataRefused()
    {
        // Serves both the damaged archive and the one of another firm. The refused step leaves the
        // wizard open, so the handler has to reject it for the modal call to return.
        ExpectWindow<admin::TfmZalObnova>("fmZalObnova", [](admin::TfmZalObnova& w) {
            w.ckDataFirmy->setChecked(true);
            w.ckDataPrg->setChecked(false);
            w.ckUsrIni->setChecked(false);
            w.bibDalsi->click();
            EXPECT_NE(w.result(), QDialog::Accepted);
            w.reject();
        });
        admin::ShowZalObnovaModal();
    }
    bool maintenanceRan = false;
    std::unique_ptr<db::locks::TLockFile> other;
};

const std::vector<TRefusedRoad>& RefusedRoadsTable::Roads()
{
    // Makes a road that starts from Demo in demo: ("Beta", "demo") is a rename, ("Demo", "beta") a
    // move. The names are captured by value because the returned function outlives this call; the
    // literals they point to last for the whole program.
    auto relocate = [](const char* name, const char* folder) {
        return [name, folder](WindowEditRoads&) {
            admin::RelocateFirm({"Demo", "demo", QString(), false}, {name, folder, QString(), false},
                                "Vlastnosti firmy");
        };
    };
    static const std::vector<TRefusedRoad> roads = {
        {"another firm not in the list", {{ui::IDOK, "Agendu nelze nalézt v seznamu evidovaných firem"}},
         [](WindowEditRoads&) { shell::OpenFirma("Nikdo", false); }},
        {"renamed to a name in use", {{ui::IDOK, "Firma Beta již existuje."}}, relocate("Beta", "demo")},
        {"moved to another firm's folder", {{ui::IDOK, "používá firma Beta"}}, relocate("Demo", "beta")},
        {"moved to a folder name that is no folder", {{ui::IDOK, "a/b"}}, relocate("Demo", "a/b")},
        {"moved onto a place that cannot be written", {{ui::IDOK, "Složku /proc/sys/demo nelze vytvořit."}},
         [](WindowEditRoads&) {
             // Here the place is given by its own root, and the folder is added to it, which gives
             // the /proc/sys/demo of the message. No directory can be made there, even by root.
             admin::RelocateFirm({"Demo", "demo", QString(), false}, {"Demo", "demo", "/proc/sys", true},
                                 "Vlastnosti firmy");
         }},
        {"moved to a folder name a file takes", {{ui::IDOK, "soubor nelze vytvořit."}},
         [relocate](WindowEditRoads& t) {
             // An empty file takes the name the folder would need. It must still be a file after
             // the refusal, neither replaced nor removed.
             QFile file(QDir(data::DataDir()).filePath("soubor"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.close();
             relocate("Demo", "soubor")(t);
             EXPECT_TRUE(QFileInfo(file.fileName()).isFile());
         }},
        {"deleted while another station holds it",
         {{ui::IDOK, "Firmu Demo právě používá jiný uživatel (Karel). Firma nebyla smazána."}},
         [](WindowEditRoads& t) {
             // The held table lies in another module folder than the record being typed, so one
             // table in use anywhere in the firm has to be enough to stop the deletion.
             static_cast<RefusedRoadsTable&>(t).HeldByOther("KData/S", "Kjizdy");
             admin::DeleteFirm("Demo", "Firmy");
             EXPECT_TRUE(t.HoldsData("demo"));
         }},
        // The archive's directory intact, so it is listed; its first entry fails its check.
        {"a restore of an archive whose entry fails its check", {{ui::IDOK, "kontrolní součet"}},
         [](WindowEditRoads& t) {
             auto& table = static_cast<RefusedRoadsTable&>(t);
             table.TakeBackupOf("Demo");
             // The backup is written as Demo's own, so no question about another firm comes first
             // and the checksum is the one thing that stops the restore.
             PatchFirstEntry(table.archive, "crc", 0xDEADBEEF);
             table.RestoreFirmDataRefused();
         }},
        {"another firm whose folder name is no folder", {{ui::IDOK, "Název složky firmy \"a/b\" není platný."}},
         [](WindowEditRoads&) {
             // The row is written straight into the list of firms, so that a folder name with a
             // slash gets in at all. The confirmation of the save is turned off for the length of
             // this function, as no box is expected for it.
             auto& list = data::dmG->Table("taUcFirmy");
             data::TNoConfirm quiet(list);
             list.Open();
             list.Append();
             list.FieldByName("Nazev").SetAsString("Lomeno");
             list.FieldByName("Adresar").SetAsString("a/b");
             list.Post();
             list.Close();
             shell::OpenFirma("Lomeno", false);
         }},
        {"another user while a record is typed", {{ui::IDOK, "Ve formuláři Zápis je neuložený záznam."}},
         [](WindowEditRoads&) {
             shell::TfmUzivatele* users = shell::ShowUsers();
             ASSERT_NE(users, nullptr);
             // The refusal leaves the list of users open, so the road frees it itself.
             users->UseItem();
             users->Free();
         }},
        {"moved onto stale data answered Ne", {{ui::IDNO, "již obsahuje data"}},
         [relocate](WindowEditRoads& t) {
             t.StaleFolder("stara");
             relocate("Demo", "stara")(t);
             EXPECT_TRUE(t.HoldsData("stara"));
         }},
        {"deleted answered Ne", {{ui::IDNO, "Opravdu chcete smazat Demo?"}},
         [](WindowEditRoads&) { admin::DeleteFirm("Demo", "Firmy"); }},
        {"an import of no firm it can take", {{ui::IDOK, "nelze převést"}},
         [](WindowEditRoads&) { admin::RunImportTransfer(0, QString(), {admin::TImportFirm{}}, {}); }},
        {"maintenance answered Ne", {{ui::IDNO, "Chcete zavřít všechny datové formuláře?"},
                                     {ui::IDOK, "Údržbu dat nelze spustit"}},
         [](WindowEditRoads& t) {
             // Ne to closing the windows must end in the refusal box without reaching the hook.
             // The flag shows that, and the hook is cleared again because it refers to this
             // fixture.
             auto& table = static_cast<RefusedRoadsTable&>(t);
             shell::MainCommandHooks().ShowMaintenance = [&table] { table.maintenanceRan = true; };
             shell::fmMain->ShowMaintenance();
             shell::MainCommandHooks().ShowMaintenance = nullptr;
             EXPECT_FALSE(table.maintenanceRan);
         }},
        {"a restore of another firm's data answered Ne", {{ui::IDNO, "Chcete přepsat data Demo?"}},
         [](WindowEditRoads& t) {
             auto& table = static_cast<RefusedRoadsTable&>(t);
             table.TakeBackupOf("Beta");
             table.RestoreFirmDataRefused();
         }},
        {"a new firm of a name registered meanwhile", {{ui::IDOK, "Firma NOVÁ již existuje."}},
         [](WindowEditRoads& t) {
             admin::TNewFirm firm;
             firm.Name = "Nová";
             firm.Kind = "P";
             admin::TNewFirmMade made;
             ASSERT_TRUE(admin::CreateNewFirmData(firm, made));
             // The other firm is registered between the making of the data and the finish, so the
             // finish has to check the name again. "Nová" and "NOVÁ" count as the same name,
             // accented letter included.
             static_cast<RefusedRoadsTable&>(t).Firm("NOVÁ", "jina");
             bool first = false;
             EXPECT_FALSE(admin::FinishNewFirm(firm, made, first));
         }},
    };
    return roads;
}

TEST_P(RefusedRoadsTable, ARoadThatWillNotRunLeavesTheWindowsTyping)
{
    const TRefusedRoad& road = Roads()[GetParam()];
    Firm("Beta", "beta");
    const QString telefon = StoredTelefon();
    TypeIntoWindow();
    for (const auto& [result, text] : road.boxes)
        boxes.Expect(result, text);
    const size_t shown = boxes.Shown().size();
    road.run(*this);
    // Without this a window closed by mistake could still be waiting for its deletion and would
    // pass as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // The text is searched in each box shown since the typing, so a question asked in vain is
    // reported by name and not merely as an unexpected box.
    for (size_t i = shown; i < boxes.Shown().size(); ++i)
        EXPECT_FALSE(boxes.Shown()[i].text.contains(QStringLiteral("Změny nebudou uloženy")))
            << "the window was asked for a road that did not run";
    EXPECT_EQ(shell::Firma(), "Demo");
    QString folder;
    EXPECT_TRUE(Listed("Demo", &folder));
    EXPECT_EQ(folder, "demo");
    ASSERT_FALSE(window.isNull()) << "the window stays open";
    EXPECT_EQ(dmL->taFirma().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(dmL->taFirma().FieldByName("Telefon").AsString(), "602 111 222");
    EXPECT_EQ(StoredTelefon(), telefon) << "nothing stored";
}

// One test for each row, 16 in all, with no answer in the parameter since the window is not to
// ask.
INSTANTIATE_TEST_SUITE_P(OwnRefusals, RefusedRoadsTable, ::testing::Range(size_t(0), RefusedRoadsTable::Roads().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                             std::string name = RefusedRoadsTable::Roads()[p.param].what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace orbela::test

#include "WindowEditRoadsTest.moc"
