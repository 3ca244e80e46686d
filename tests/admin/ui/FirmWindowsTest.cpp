// The firm manager and the new-firm wizard on a real data root, their modal
// windows answered by the scripted runner.
#include "admin/firms/FirmAdminFixture.h"

#include "admin/firms/FirmAdmin.h"
#include "admin/ui/TfmFirmaCesty.h"
#include "admin/ui/TfmFirmaPruvA.h"
#include "admin/ui/TfmFirmy.h"
#include "data/paths/Paths.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>

using namespace orbela;
using namespace orbela::test;
using admin::TfmFirmaPruvA;
using admin::TfmFirmy;

namespace {

// Each test gets a fresh instance, so both counters start at zero. SetUp installs an MDI area and
// two hooks whose lambdas capture this; TearDown must take them back, or a later firm change would
// call into a destroyed fixture.
class FirmWindows : public FirmAdminFixture {
protected:
    // The base fixture goes first because the template step uses programDir and the firms'
    // folders. A failed assertion here skips the test body, but TearDown still runs, so it has to
    // cope with an area that was never made.
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        // The shell is handed a plain pointer while the fixture keeps ownership, so TearDown
        // unregisters the area before it destroys it.
        shell::SetMdiAreaForChildren(area.get());
        // A stand-in of the agenda windows: it counts the firm changes they hear of.
        shell::FirmaHooks().FirmChanged = [this] { ++firmChanges; };
        admin::FirstFirmCreatedHook() = [this] { ++toolbarsShown; };
    }
    // The order matters: windows go first, then the modal script is checked, then the hooks and
    // the area are withdrawn, and the base fixture comes last.
    void TearDown() override
    {
        if (admin::fmFirmy)
            admin::fmFirmy->Free();
        // Lets events posted by the closing run while the area and the hooks are still in place.
        QApplication::processEvents();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        shell::FirmaHooks().FirmChanged = nullptr;
        admin::FirstFirmCreatedHook() = nullptr;
        shell::SetMdiAreaForChildren(nullptr);
        area.reset();
        FirmAdminFixture::TearDown();
    }
    // Queues the step for one modal window. It has to be called before the code that opens the
    // window, since that call blocks until the step has answered the dialog. Steps here capture
    // the test's locals by reference, so the window must also be opened within the same scope.
    template <class T>
    void ExpectWindow(const QString& name, std::function<void(T&)> step)
    {
        // The step is moved into the lambda because it runs after ExpectWindow has returned. If
        // the dialog is of another type, the assertion leaves only this lambda: the step is
        // skipped and the test itself goes on.
        modal.Expect([step = std::move(step)](QDialog& dialog) {
            T* window = dynamic_cast<T*>(&dialog);
            ASSERT_NE(window, nullptr);
            step(*window);
        }, name);
    }
    // Every firm module's folders lie under root (none connected: root empty).
    void ExpectModulesOn(const QString& root)
    {
        // Folders are compared by prefix, since a module's own folder may lie deeper than the
        // firm's. A module that is not a TdmAbsSL has no folder to ask for and ends the check as a
        // failure.
        for (data::TdmAbs* m : data::FirmDataModules()) {
            auto* sl = dynamic_cast<data::TdmAbsSL*>(m);
            ASSERT_NE(sl, nullptr);
            if (root.isEmpty())
                EXPECT_FALSE(m->IsConnected()) << m->ClassName().toStdString();
            else
                EXPECT_TRUE(sl->dbS().Folder().startsWith(root)) << m->ClassName().toStdString();
        }
    }
    // Names come out in the order of the loop below, not of the window's layout, so expected lists
    // must be written in that same order.
    static QStringList Enabled(const TfmFirmy& m)
    {
        QStringList on;
        for (QPushButton* b : {m.btNovy, m.btSmazat, m.btVlastnosti, m.btPouzit})
            if (b->isEnabled())
                on << b->objectName();
        return on;
    }
    TfmFirmy* OpenManager()
    {
        // Pending events are processed before returning, so that tests can check focus and status
        // text straight away.
        TfmFirmy* m = admin::ShowFirmy();
        QApplication::processEvents();
        return m;
    }
    // Page 0 filled in: the name and the kind.
    static void Name(TfmFirmaPruvA& w, const QString& name, QRadioButton* kind)
    {
        // A click is used rather than setChecked so that the button also emits clicked, as it does
        // for a user.
        w.edNazevFirmy->setText(name);
        kind->click();
    }

    ui::TScriptedModalRunner modal;
    std::unique_ptr<QMdiArea> area;
    int firmChanges = 0;
    int toolbarsShown = 0;
};

// The two empty classes only give the wizard's and the manager's tests separate suite names over
// the same setup.
class NewFirmWizard : public FirmWindows {};
class FirmManager : public FirmWindows {};

} // namespace

TEST_F(NewFirmWizard, NextWaitsForAKindAndANewNameGivingOneFolder)
{
    Firm("Alfa", "ALFA");
    struct TCase {
        const char* name;
        const char* kind; // "" none
        const char* ownFolder; // nullptr: the name is the folder
        bool next;
    };
    // The folder to be created decides as much as the name does: "x/y" is refused while it doubles
    // as the folder, but passes once "XY" is typed for it. "Beta" alone passes, yet fails with an
    // empty folder or "..".
    const TCase cases[] = {
        {"Beta", "", nullptr, false},
        {"", "P", nullptr, false},
        {"Beta", "J", nullptr, true},
        {"ALFA", "H", nullptr, false},     // registered, whatever the case
        {"x/y", "P", nullptr, false},      // not one folder name
        {"x/y", "P", "XY", true},
        {"Beta", "P", "", false},
        {"Beta", "P", "..", false},
    };
    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        EXPECT_FALSE(w.rbJednoduche->isChecked() || w.rbPodvojne->isChecked() || w.rbDomaci->isChecked());
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + "/" + c.kind + "/" + (c.ownFolder ? c.ownFolder : "-"));
            // The rows share one open wizard, so each must start from a clean page. The folder
            // tick is clicked, which toggles it: a tick left by the "XY" row would be removed by
            // the next row instead of set.
            w.Start();
            w.edNazevFirmy->setText(QString::fromUtf8(c.name));
            const QString kind = QString::fromLatin1(c.kind);
            if (kind == "P")
                w.rbPodvojne->click();
            else if (kind == "J")
                w.rbJednoduche->click();
            else if (kind == "H")
                w.rbDomaci->click();
            // A null pointer means the box stays unticked, while "" means it is ticked and the
            // folder left empty; the two rows for "Beta" with "P" depend on that difference.
            if (c.ownFolder) {
                w.ckNazevSlozky->click();
                w.edNazevSlozky->setText(QString::fromUtf8(c.ownFolder));
            } else {
                // Without the tick the folder field mirrors the name and cannot be edited.
                EXPECT_EQ(w.edNazevSlozky->text(), QString::fromUtf8(c.name));
                EXPECT_FALSE(w.edNazevSlozky->isEnabled());
            }
            EXPECT_EQ(w.bibDalsi->isEnabled(), c.next);
        }
        // The dialog must be ended from within the step, or the ShowFirmaPruvA call below would
        // not return.
        w.bibStorno->click();
    });
    admin::ShowFirmaPruvA();
}

// Follows a firm from an empty list to the end and checks the state on both sides of the last
// click: the data is built on entering the last page, but registering, opening and marking wait
// for "D&okončit".
TEST_F(NewFirmWizard, TheFirstFirmIsBuiltRegisteredOpenedAndBringsUpTheToolbars)
{
    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zavedení firmy"));
        Name(w, QStringLiteral("Nová firma s.r.o."), w.rbPodvojne);
        w.ckNazevSlozky->click();
        w.edNazevSlozky->setText("NOVA");
        w.bibDalsi->click();
        EXPECT_EQ(w.paMain->currentIndex(), 1);
        w.bibDalsi->click();
        EXPECT_EQ(w.paMain->currentIndex(), 2);
        // No firm is registered yet, so there is none to copy from, while the sample firm stays on
        // offer.
        EXPECT_FALSE(w.rbZJineFirmy->isEnabled());
        EXPECT_TRUE(w.rbZUkazkoveFirmy->isVisibleTo(&w));
        EXPECT_TRUE(w.rbZUkazkoveFirmy->isEnabled());
        EXPECT_TRUE(w.rbNovaFirma->isChecked());
        // With a new empty firm chosen, page 3 is passed over: the wizard goes from 2 to 4,
        // building the folder on the way.
        w.bibDalsi->click();
        ASSERT_EQ(w.paMain->currentIndex(), 4);
        EXPECT_EQ(w.bibDalsi->text(), QStringLiteral("D&okončit"));
        // Built, not yet registered, opened nor its record written.
        EXPECT_FALSE(Registered("Nová firma s.r.o."));
        EXPECT_EQ(shell::Firma(), QString());
        EXPECT_TRUE(QFileInfo::exists(Dir("NOVA/LDATA/S/data.sqlite")));
        EXPECT_EQ(MarkOf(Dir("NOVA")), "");
        w.bibDalsi->click();
    });
    admin::ShowFirmaPruvA();
    QString folder, root;
    // Starts as true so that the false expected below can only come from the lookup having written
    // it.
    bool shared = true;
    ASSERT_TRUE(dmG->FindUcFirma("Nová firma s.r.o.", folder, root, shared));
    EXPECT_EQ(folder, "NOVA");
    EXPECT_FALSE(shared);
    EXPECT_EQ(shell::Firma(), "Nová firma s.r.o.");
    EXPECT_EQ(MarkOf(Dir("NOVA")), "Nová firma s.r.o.");
    EXPECT_EQ(dmL->taFirma().FieldByName("TypOrganizace").AsString(), "P");
    // Nobody typed this value separately: it is the ending of the name "Nová firma s.r.o.".
    EXPECT_EQ(dmL->taFirma().FieldByName("DodatekObJmena").AsString(), "s.r.o.");
    EXPECT_EQ(toolbarsShown, 1);
    ExpectModulesOn(Dir("NOVA"));
}

TEST_F(NewFirmWizard, StornoLeavesThePreviousFirmCurrentAndItsWindowsUntouched)
{
    struct TCase {
        const char* what;
        bool previousOpen;
        bool failFirst; // a first attempt on page 2 fails (an existing folder, Storno)
    };
    const TCase cases[] = {
        {"Storno on the last page, a firm open", true, false},
        {"Storno on the last page, no firm open", false, false},
        {"Storno on page 2 after a failed attempt", true, true},
    };
    Firm("Alfa", "ALFA");
    int n = 0;
    // Each round uses its own name, "Beta 1" to "Beta 3", so that a folder left by one cannot
    // change the question asked in another.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Beta %1").arg(++n);
        // Closing first makes the starting state the same for each row, whatever firm the row
        // before left open.
        shell::CloseFirma();
        if (c.previousOpen) {
            ASSERT_TRUE(shell::OpenFirma("Alfa", false));
        }
        if (c.failFirst) {
            // The folder is made in advance to bring up the overwrite question. Cancelling it
            // gives the connection error, and the wizard stays on page 2.
            QDir().mkpath(Dir(name));
            boxes.Expect(ui::IDCANCEL, "již existuje. Chcete ji přepsat nebo ponechat?");
            boxes.Expect(ui::IDOK, "Chyba při připojení k datům firmy.");
        }
        // Reset only after the previous firm has been opened, so that what is counted comes from
        // the wizard alone.
        firmChanges = 0;
        ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
            Name(w, name, w.rbJednoduche);
            w.bibDalsi->click();
            w.bibDalsi->click();
            w.bibDalsi->click();
            EXPECT_EQ(w.paMain->currentIndex(), c.failFirst ? 2 : 4);
            w.bibStorno->click();
        });
        admin::ShowFirmaPruvA();
        EXPECT_EQ(shell::Firma(), c.previousOpen ? QStringLiteral("Alfa") : QString());
        // With Alfa open before, the modules must be back on its folder, although the wizard had
        // built another firm's data meanwhile; with none open, they must all be disconnected.
        ExpectModulesOn(c.previousOpen ? Dir("ALFA") : QString());
        EXPECT_EQ(firmChanges, 0);
        EXPECT_FALSE(Registered(name));
        EXPECT_EQ(toolbarsShown, 0);
        // What the wizard made is gone; a folder that was there before stays.
        EXPECT_EQ(QFileInfo::exists(Dir(name)), c.failFirst);
    }
}

// A folder a registered firm uses is refused with that firm's name, whether
// the name gives it (page 0) or the network root does (page 2); an existing
// folder of no firm is asked about with No as the default, and kept untouched
// until "D&okončit".
TEST_F(NewFirmWizard, ANewFirmNeverTakesAnotherFirmsFolderAndAStornoWritesNothing)
{
    Firm("Alfa", "ALFA");
    // The other firm's root is net/H and its folder V lies inside it. The wizard is later given
    // root net and folder H, which makes net/H, the parent of a folder in use.
    QDir().mkpath(QDir(net).filePath("H"));
    SharedFirm("Vnořená", "V", QDir(net).filePath("H"));
    QString error;
    // Makes a complete firm folder with its own mark that is not in the list of firms, so it
    // counts as existing but belonging to no registered firm.
    ASSERT_TRUE(schema::SetupEmptyFirm(dataRoot, "STARA", &error)) << error.toStdString();
    Mark(Dir("STARA"), "Stará");
    ASSERT_TRUE(shell::OpenFirma("Alfa", false));
    // Taken after STARA is made and compared at the end, to show that neither cancelled wizard
    // added or removed a folder.
    const QStringList foldersBefore = QDir(data::DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        struct TPage0 {
            const char* name;
            const char* folder;
            const char* why;
        };
        const TPage0 refused[] = {
            {"Beta", "ALFA", "ALFA používá firma Alfa.\nNová firma musí mít vlastní složku."},
            {"alfa", nullptr, "Firma alfa již existuje.\nFirma musí mít jednoznačný název."},
            {"Beta", "a/b", "Název složky firmy \"a/b\" není platný.\nV názvu složky se nesmí vyskytovat"},
            {"Beta", "a*b?",
             "Název složky firmy \"a*b?\" není platný.\nV názvu složky se nesmí vyskytovat žádný z následujících znaků "
             "/ \\ : * ? \" < > |\nani řídicí znaky (tabulátor, konec řádku a jiné)."},
            {"Beta <dílna>", nullptr, "Název složky firmy \"Beta <dílna>\" není platný."},
            {"Beta", "..", "Název složky firmy \"..\" není platný.\nSložka firmy se nesmí jmenovat \".\" ani \"..\"."},
        };
        // The reason is matched as a part of the label's text, so a row may give just the
        // beginning of a long message.
        for (const TPage0& c : refused) {
            SCOPED_TRACE(c.name);
            w.Start();
            Name(w, c.name, w.rbPodvojne);
            if (c.folder) {
                w.ckNazevSlozky->click();
                w.edNazevSlozky->setText(c.folder);
            }
            EXPECT_FALSE(w.bibDalsi->isEnabled());
            EXPECT_TRUE(w.laDuvod->text().contains(QString::fromUtf8(c.why))) << w.laDuvod->text().toStdString();
        }
        // The shared folder under the root holds another firm's shared folder.
        w.Start();
        Name(w, "Beta", w.rbPodvojne);
        w.ckNazevSlozky->click();
        w.edNazevSlozky->setText("H");
        // Page 0 has no objection to "H", because the clash only arises from the network root that
        // page 1 asks for. It is found on leaving page 2.
        EXPECT_EQ(w.laDuvod->text(), "");
        w.bibDalsi->click();
        w.ckSdiletData->click();
        w.cbDirSitKoren->setCurrentText(net);
        w.bibDalsi->click();
        boxes.Expect(ui::IDOK, "/net/H používá firma Vnořená.");
        w.bibDalsi->click();
        EXPECT_EQ(w.paMain->currentIndex(), 2);
        w.bibStorno->click();
    });
    admin::ShowFirmaPruvA();

    // An existing folder of no firm: No (the default) keeps it; Storno on the
    // last page leaves it as it was.
    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        Name(w, "Nova", w.rbJednoduche);
        w.ckNazevSlozky->click();
        w.edNazevSlozky->setText("STARA");
        w.bibDalsi->click();
        w.bibDalsi->click();
        // The flags are given here so that the default button is checked too: pressing Enter
        // without reading must not overwrite the folder.
        boxes.Expect(ui::IDNO, "STARA\njiž existuje. Chcete ji přepsat nebo ponechat?",
                     ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
        w.bibDalsi->click();
        ASSERT_EQ(w.paMain->currentIndex(), 4);
        w.bibStorno->click();
    });
    admin::ShowFirmaPruvA();
    // The mark still carries the old name, since it is the finishing click that would have written
    // "Nova" there.
    EXPECT_EQ(MarkOf(Dir("STARA")), "Stará");
    EXPECT_EQ(MarkOf(Dir("ALFA")), "Alfa");
    EXPECT_EQ(shell::Firma(), "Alfa");
    // The two are Alfa and Vnořená; STARA was never registered and neither wizard was finished.
    EXPECT_EQ(admin::ReadFirmList().size(), 2u);
    EXPECT_EQ(QDir(data::DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore);
}

// An existing folder that holds no firm, kept ("Ne"): the wizard says so
// where the folder was asked about and stays there; the user's file stays
// and nothing is registered. Overwriting it then makes the firm.
TEST_F(NewFirmWizard, AKeptFolderThatHoldsNoFirmIsSaidAndTheWizardStays)
{
    QDir().mkpath(Dir("MOJE"));
    {
        QFile letter(Dir("MOJE/dopis.txt"));
        ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
        letter.write("můj dopis");
    }
    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        Name(w, "Nova", w.rbJednoduche);
        w.ckNazevSlozky->click();
        w.edNazevSlozky->setText("MOJE");
        w.bibDalsi->click();
        w.bibDalsi->click();
        boxes.Expect(ui::IDNO, "MOJE\njiž existuje. Chcete ji přepsat nebo ponechat?");
        boxes.Expect(ui::IDOK, "MOJE\nneobsahuje data žádné firmy.");
        w.bibDalsi->click();
        // Checked in the middle of the step to prove that both boxes have been shown before the
        // next answer is queued.
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(w.paMain->currentIndex(), 2);
        EXPECT_FALSE(Registered("Nova"));
        EXPECT_TRUE(QFileInfo::exists(Dir("MOJE/dopis.txt")));

        // The same question comes again because the folder is still there. Yes lets the wizard
        // build over it and reach the last page.
        boxes.Expect(ui::IDYES, "MOJE\njiž existuje. Chcete ji přepsat nebo ponechat?");
        w.bibDalsi->click();
        ASSERT_EQ(w.paMain->currentIndex(), 4);
        w.bibDalsi->click();
    });
    admin::ShowFirmaPruvA();
    EXPECT_EQ(shell::Firma(), "Nova");
    EXPECT_EQ(MarkOf(Dir("MOJE")), "Nova");
}

TEST_F(NewFirmWizard, SharingNeedsAnExistingRootAndPutsTheSharedPartUnderIt)
{
    Firm("Alfa", "ALFA");
    ExpectWindow<TfmFirmaPruvA>("fmFirmaPruvA", [&](TfmFirmaPruvA& w) {
        // The root is filled in even before sharing is ticked.
        EXPECT_EQ(w.cbDirSitKoren->currentText(), data::DataDir()); // the default root
        Name(w, QStringLiteral("Sdílená"), w.rbDomaci);
        w.bibDalsi->click();
        w.ckSdiletData->click();
        EXPECT_TRUE(w.btProchazet->isEnabled());
        // An empty root disables the button at once, whereas a root that does not exist is refused
        // only on the click, with a box.
        w.cbDirSitKoren->setCurrentText("");
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        // Two kinds of missing root: a relative path and an absolute one. Both must leave the
        // wizard on page 1.
        for (const QString& root : {QStringLiteral("sit/koren"), tmp.file("chybi")}) {
            w.cbDirSitKoren->setCurrentText(root);
            boxes.Expect(ui::IDOK, "Složka " + root + " neexistuje.");
            w.bibDalsi->click();
            EXPECT_EQ(w.paMain->currentIndex(), 1);
        }
        w.cbDirSitKoren->setCurrentText(net);
        w.bibDalsi->click();
        w.bibDalsi->click();
        ASSERT_EQ(w.paMain->currentIndex(), 4);
        w.bibDalsi->click();
    });
    admin::ShowFirmaPruvA();
    EXPECT_EQ(shell::Firma(), QStringLiteral("Sdílená"));
    // Sharing splits the firm: the part with the mark goes under the network root, while LDATA/L
    // stays in the local data folder and no LDATA/S is made there.
    EXPECT_EQ(MarkOf(QDir(net).filePath(QStringLiteral("Sdílená"))), QStringLiteral("Sdílená"));
    EXPECT_TRUE(QFileInfo::exists(Dir(QStringLiteral("Sdílená/LDATA/L/data.sqlite"))));
    EXPECT_FALSE(QFileInfo::exists(Dir(QStringLiteral("Sdílená/LDATA/S"))));
    EXPECT_EQ(dmL->GetTypOrganizace(), "H");
    EXPECT_EQ(toolbarsShown, 0); // not the first firm
}

TEST_F(FirmManager, AnEmptyListLeavesOnlyNewEnabledAndFocused)
{
    TfmFirmy* m = OpenManager();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Firmy"));
    EXPECT_TRUE(m->btZkopirovat->isHidden());
    EXPECT_EQ(m->btKonec->text(), QStringLiteral("&Zavřít"));
    EXPECT_EQ(Enabled(*m), QStringList{"btNovy"});
    // The only button that can do anything here also has the focus, so a user can start from the
    // keyboard.
    EXPECT_EQ(QApplication::focusWidget(), m->btNovy);
    EXPECT_EQ(m->sbStatus->currentMessage(), QStringLiteral("Firma: "));
}

TEST_F(FirmManager, LinesNotesTickAndRightsDecideTheButtons)
{
    Firm("Alfa", "ALFA");
    Firm("Beta", "BETA");
    dmG->Table("taUcFirmy").Open();
    // Asserted because the edit below changes whichever record is current; without the match the
    // note would go to another firm.
    ASSERT_TRUE(dmG->Table("taUcFirmy").Locate("Nazev", "Beta"));
    {
        // Confirmation is switched off just for this block, so the post asks nothing; the braces
        // end it before the table is closed.
        data::TNoConfirm quiet(dmG->Table("taUcFirmy"));
        dmG->Table("taUcFirmy").Edit();
        dmG->Table("taUcFirmy").FieldByName("UsrPozn").SetAsString("pobočka");
        dmG->Table("taUcFirmy").Post();
    }
    dmG->Table("taUcFirmy").Close();
    ASSERT_TRUE(shell::OpenFirma("Beta", false));
    TfmFirmy* m = OpenManager();
    QStringList lines;
    for (int i = 0; i < m->lbSeznam->count(); ++i)
        lines << m->lbSeznam->item(i)->text();
    EXPECT_EQ(lines, (QStringList{"Alfa", QStringLiteral("Beta - pobočka")}));
    // The search goes by the firm's name and not by the line, which reads "Beta - pobočka". It
    // also minds the case, so "beta" gives -1.
    EXPECT_EQ(m->IndexOfFirma("Beta"), 1);
    EXPECT_EQ(m->IndexOfFirma("beta"), -1);
    EXPECT_EQ(m->sbStatus->currentMessage(), QStringLiteral("Firma: Beta"));

    struct TCase {
        const char* what;
        bool manage;
        const char* allowed; // the firms the user may use ("*": all)
        const char* selected;
        QStringList enabled;
    };
    // Managing decides on btNovy and btSmazat, the list of allowed firms on btPouzit. btVlastnosti
    // needs only a selected line, so it stays enabled for Beta even when the user may not use it.
    const TCase cases[] = {
        {"manager, nothing selected", true, "*", "", {"btNovy"}},
        {"manager", true, "*", "Alfa", {"btNovy", "btSmazat", "btVlastnosti", "btPouzit"}},
        {"no right 0, an allowed firm", false, "Alfa", "Alfa", {"btVlastnosti", "btPouzit"}},
        {"no right 0, another firm", false, "Alfa", "Beta", {"btVlastnosti"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        shell::CurrentUser.SetRight(0, c.manage);
        shell::CurrentUser.SetVsechnyFirmy(QString(c.allowed) == "*");
        shell::CurrentUser.SetFirmy(QString::fromUtf8(c.allowed));
        // No firm has an empty name, so the first row gets -1, which clears the selection.
        m->lbSeznam->setCurrentRow(m->IndexOfFirma(QString::fromUtf8(c.selected)));
        // Called directly because changing rights does not touch the list, and the second and
        // third rows select the same line, so no selection change would be signalled between them.
        m->UpdateButtons();
        EXPECT_EQ(Enabled(*m), c.enabled);
    }
    // Without the right, creating and deleting do nothing even when asked;
    // the new firm's refusal names the right, as on its every other road.
    m->lbSeznam->setCurrentRow(0);
    // One box is queued for two calls: NewItem explains its refusal, DeleteItem returns silently.
    boxes.Expect(ui::IDOK, "Nemáte oprávnění „Správa firem“.");
    m->NewItem();
    m->DeleteItem();
    EXPECT_TRUE(Registered("Alfa"));
    m->UseItem();
    EXPECT_EQ(shell::Firma(), "Alfa");
    EXPECT_EQ(m->sbStatus->currentMessage(), QStringLiteral("Firma: Alfa"));
}

TEST_F(FirmManager, RenamingInTheLocationDialogKeepsTheFirmSelected)
{
    Firm("Alfa", "ALFA");
    Firm("Beta", "BETA");
    Firm("Gama", "GAMA");
    TfmFirmy* m = OpenManager();
    m->lbSeznam->setCurrentRow(m->IndexOfFirma("Alfa"));
    ExpectWindow<admin::TfmFirmaCesty>("fmFirmaCesty", [&](admin::TfmFirmaCesty& w) {
        // For a firm that is not shared, both labels give the same folder.
        EXPECT_EQ(w.laLokalniData->text(), Dir("ALFA"));
        EXPECT_EQ(w.laSdilenaData->text(), Dir("ALFA"));
        EXPECT_TRUE(w.ckNazevSlozky->isChecked()); // the folder is not the name
        EXPECT_EQ(w.edNazevSlozky->text(), "ALFA");
        w.edNazevFirmy->setText("Zeta");
        w.btOK->click();
    });
    m->EditProperties();
    EXPECT_EQ(m->GetSelectedName(), "Zeta");
    EXPECT_EQ(m->lbSeznam->currentRow(), 2);
    EXPECT_FALSE(Registered("Alfa"));
}

// A close that reaches the manager while one of its commands waits for the
// user (a key or click let through between two boxes, the frame's close
// button) does not free it under the command: the close is refused while the
// command runs, and the command ends on a live window.
TEST_F(FirmManager, AManagerIsNotClosedUnderItsOwnRunningCommand)
{
    Firm("Alfa", "ALFA");
    Firm("Beta", "BETA");
    TfmFirmy* m = OpenManager();
    // Becomes null by itself when the window is destroyed, so the test can ask whether the manager
    // lives without touching it.
    QPointer<QWidget> window(m);
    m->lbSeznam->setCurrentRow(m->IndexOfFirma("Alfa"));

    // Stands in for the message service while it is in scope: the constructor installs it and
    // keeps the previous one, the destructor puts that back.
    class TClosingBoxes final : public ui::IMessageService {
    public:
        explicit TClosingBoxes(TfmFirmy& manager) : manager_(manager), previous_(ui::SetMessageService(this)) {}
        ~TClosingBoxes() override { ui::SetMessageService(previous_); }
        int MessageBox(const QString& text, const QString&, int) override
        {
            texts << text;
            if (texts.size() == 1) {
                // The user closes the manager while its question is open;
                // closed windows are freed at once, as the program frees them.
                manager_.Close();
                // Carries out a pending deleteLater right now. Otherwise a wrongly accepted close
                // would leave the window alive until the event loop ran, and the check after the
                // command would pass without proving anything.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return ui::IDYES;
            }
            return ui::IDNO; // the firm's folder stays on the disk
        }
        void SetBusyCursor(bool) override {}
        QStringList texts;

    private:
        TfmFirmy& manager_;
        ui::IMessageService* previous_;
    } closing(*m);

    // The click returns only when the whole delete command has ended, with its boxes answered
    // inside it.
    m->btSmazat->click();
    // Asserted, not just expected, because the lines below go on using m.
    ASSERT_FALSE(window.isNull()) << "the manager stays while its command runs";
    ASSERT_GE(closing.texts.size(), 1);
    EXPECT_TRUE(closing.texts.front().contains("Opravdu chcete smazat Alfa?"));
    EXPECT_FALSE(Registered("Alfa"));
    EXPECT_EQ(m->lbSeznam->count(), 1) << "the list was read again on the live window";
    // Once the command has ended, the manager closes as asked.
    m->Close();
    // Flushes the deferred deletion again, so that the pointer checked next tells whether this
    // close was accepted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
