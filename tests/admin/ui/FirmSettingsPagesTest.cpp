// The pages of the firm settings window: what the field dictionary and the
// organisation type show, the grids' widths, the tracked period, the firm's
// note and its logo.
#include "FirmSettingsFixture.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/DateUtils.h"
#include "shell/ui/TfmMain.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <csignal>
#include <sys/resource.h>

using namespace orbela;
using namespace orbela::test;
using admin::TfmFirmaNastaveni;

namespace {

// Drives the firm settings window as a user would and compares what the controls show with what
// the firm record and the tables hold. Most tests open a firm of one organisation type, open the
// window, select a tree node and fetch the page by its class. Many changes are made by SQL behind
// the open tables, so a Refresh or FirmChanged has to follow before the window can show them.
// Moving to another node saves the page's pending edit, which several tests use as their save
// step. Pages are fetched again after such a move instead of reusing the old pointer.
class FirmSettingsPages : public FirmSettingsFixture {
protected:
    // The fields of the grid's columns.
    static QStringList Columns(const lib::TFDBGrid& grid)
    {
        QStringList fields;
        for (const lib::TColumn& c : grid.Columns())
            fields << c.FieldName;
        return fields;
    }
    // Gives null both when no page is shown and when the page has no grid of that name, so callers
    // assert the result before using it.
    lib::TFDBGrid* Grid(TfmFirmaNastaveni& w, const char* name)
    {
        return w.Page() ? w.Page()->findChild<lib::TFDBGrid*>(QLatin1String(name)) : nullptr;
    }
    // The statement's %1 becomes the stored name of the dictionary table. The update bypasses the
    // open table, hence the Refresh; without it the pages could still go by the old rows.
    void Dictionary(const QString& sql)
    {
        lib::TFTable& fields = dmG->Table("taFields");
        session->ExecSQL(sql.arg(ledger::StoredTableName(fields)));
        fields.Refresh();
    }
    // Returns -1 when the query yields no row, so that a failed count cannot pass for an empty
    // table.
    int Rows(const QString& from)
    {
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM ") + from);
        return st.Step() ? int(st.Int64(0)) : -1;
    }
    // Leaves a plain edit: the focus goes to another control of the page.
    static void Leave(QWidget* edit, QWidget* next)
    {
        // The edit needs the focus first, since only losing it triggers the save; the events are
        // settled after both steps so that the save is done on return.
        edit->setFocus();
        TKeyDriver::Settle();
        next->setFocus();
        TKeyDriver::Settle();
    }
};

} // namespace

// One window stays open while the firm's type changes under it, so the grid has to gain and lose
// columns on FirmChanged, not only when it is created.
TEST_F(FirmSettingsPages, AColumnMeantForAnotherTypeIsGoneFromTheGrid)
{
    Firm("J");
    // Budgets are the households' alone; the turnover is shown to nobody; the
    // calculated direction's name has no row at all.
    Dictionary("UPDATE %1 SET ProUcto = 'H' WHERE \"Table\" = 'Ldruhy.DB' AND \"Field\" = 'Rozpocet'");
    Dictionary("UPDATE %1 SET Visible = 0 WHERE \"Table\" = 'Ldruhy.DB' AND \"Field\" = 'Obrat'");
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Druhy účtování");
    struct TCase {
        const char* type;
        QStringList columns;
    };
    // With ProUcto = 'H', Rozpocet appears in the second case and is gone again in the third,
    // which proves that a hidden column does not linger. Obrat has Visible = 0 and is missing from
    // all three.
    const TCase cases[] = {
        {"J", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "TypDPH"}},
        {"H", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "TypDPH", "Rozpocet"}},
        {"P", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "TypDPH"}},
    };
    for (const TCase& c : cases) {
        SetType(QLatin1String(c.type));
        w->FirmChanged();
        TKeyDriver::Settle();
        // The grid is looked up again for each type, so no pointer from before the change is used.
        lib::TFDBGrid* grid = Grid(*w, "FDBGrid1");
        ASSERT_TRUE(grid) << c.type;
        EXPECT_EQ(Columns(*grid), c.columns) << c.type;
    }
}

// The order H, P, J starts with a change away from the opened type and then brings the hidden
// controls back, so both hiding and showing are exercised.
TEST_F(FirmSettingsPages, TheHouseholdBasicPageShowsNoDepartmentAndNoIdentification)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    const char* const typeDependent[] = {"laOddeleni", "fedOddeleni", "laICO", "fedICO", "fedDIC", "laPopis"};
    for (const char* type : {"H", "P", "J"}) {
        SetType(QLatin1String(type));
        w->FirmChanged();
        TKeyDriver::Settle();
        admin::TfmFirmaAbsPage* page = w->Page();
        ASSERT_TRUE(PageAs<admin::TfmLFirmaZakladni>(*w));
        const bool household = QLatin1String(type) == QLatin1String("H");
        for (const char* name : typeDependent) {
            auto* control = page->findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(control) << name;
            // Visibility is asked relative to the page, so the answer depends on the control and
            // its parents up to the page, not on whether the window itself is on screen.
            EXPECT_EQ(control->isVisibleTo(page), !household) << type << " " << name;
        }
        EXPECT_EQ(page->findChild<QWidget*>("laPopisH")->isVisibleTo(page), household) << type;
        // The text follows the type through the nested choice: H gives "Domácí", P gives
        // "Podvojné", and what remains, J, gives "Jednoduché".
        EXPECT_EQ(page->findChild<lib::TFDBEdit*>("fedCaTypOrgText")->Field()->AsString(),
                  household ? "Domácí" : QLatin1String(type) == QLatin1String("P") ? "Podvojné" : "Jednoduché");
    }
}

TEST_F(FirmSettingsPages, GridWidthsSurviveClosingAndReopening)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Druhy účtování");
    lib::TFDBGrid* grid = Grid(*w, "FDBGrid1");
    ASSERT_TRUE(grid);
    // Positions are looked up by field name once and reused after reopening, so the check also
    // relies on the columns coming back in the same order.
    const int nazev = int(Columns(*grid).indexOf("Nazev"));
    const int druh = int(Columns(*grid).indexOf("Druh"));
    grid->setColumnWidth(nazev, 217);
    // Read after the other column was widened, so it is the width the grid really has when the
    // window closes. It shows that a column nobody touched keeps its width too.
    const int druhWidth = grid->columnWidth(druh);
    w->Close();
    TKeyDriver::Settle();
    // The window must really be gone; otherwise the widths below could come from the old grid and
    // prove nothing about storing them.
    ASSERT_FALSE(admin::fmFirmaNastaveni);
    w = OpenSettings();
    // The selected node is remembered as well, which is why the grid can be fetched without
    // calling Select again.
    EXPECT_EQ(Selected(*w), "Druhy účtování");
    grid = Grid(*w, "FDBGrid1");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columnWidth(nazev), 217);
    EXPECT_EQ(grid->columnWidth(druh), druhWidth);
}

// Reading the record into the radio buttons must not count as a user's click. A page that wrote
// back while loading would put the record in edit and could replace the stored month.
TEST_F(FirmSettingsPages, TheTrackedPeriodButtonFollowsTheRecordWithoutEditingIt)
{
    Firm("P");
    struct TCase {
        int mesic;
        const char* checked; // "" none
        bool datesEnabled;
    };
    // Month 5 checks the button of that month, 13 the whole year, 0 the unlimited period and 99
    // the free dates, the one case with enabled date edits. 42 matches no button, so none may be
    // checked.
    const TCase cases[] = {
        {5, "rb5", false}, {13, "rbRok", false}, {0, "rbNeomezene", false}, {99, "rbJine", true}, {42, "", false},
    };
    for (const TCase& c : cases) {
        Other("UPDATE %1.LFirma SET SledovanyMesic = ?, SledovaneObdobiOd = '2026-05-01', "
              "SledovaneObdobiDo = '2026-05-31'",
              {c.mesic});
        Firma().Refresh();
        TfmFirmaNastaveni* w = OpenSettings();
        Select(*w, "Zpracovávané období");
        auto* page = PageAs<admin::TfmLFirmaObdobi>(*w);
        ASSERT_TRUE(page);
        // All checked buttons are collected rather than the first one, so two checked at once
        // would give a joined text such as "rb5,rbRok" and fail.
        QStringList checked;
        for (QRadioButton* rb : page->Buttons)
            if (rb->isChecked())
                checked << rb->objectName();
        EXPECT_EQ(checked.join(","), QLatin1String(c.checked)) << c.mesic;
        for (const char* name : {"fedSledovaneObdobiOd", "fedSledovaneObdobiDo"})
            EXPECT_EQ(page->findChild<QWidget*>(QLatin1String(name))->isEnabled(), c.datesEnabled) << c.mesic;
        EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse) << c.mesic;
        EXPECT_TRUE(page->paOtevreni->isVisibleTo(page));
        EXPECT_FALSE(page->edOtevreni->isEnabled());
        // Each case needs a new window that loads the record from scratch. The stored month is
        // read after the window is gone, so a write made while closing would show up as well; even
        // 42 has to survive.
        w->Free();
        TKeyDriver::Settle();
        EXPECT_EQ(StoredFirma("SledovanyMesic").toInt(), c.mesic);
    }
}

TEST_F(FirmSettingsPages, TheButtonsSetTheTrackedPeriod)
{
    Firm("J");
    // Starts from free dates in the record, so that the first case can click the button that is
    // already checked and find 3 February and 5 April untouched.
    Other("UPDATE %1.LFirma SET SledovanyMesic = 99, SledovaneObdobiOd = '2026-02-03', "
          "SledovaneObdobiDo = '2026-04-05'");
    Firma().Refresh();
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Zpracovávané období");
    auto* page = PageAs<admin::TfmLFirmaObdobi>(*w);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->paZdanovaci->isHidden());
    // The buttons take their dates from the current year, not from the record's 2026, so the
    // expected values are built from today's date.
    const int year = QDate::currentDate().year();
    struct TCase {
        const char* button;
        int mesic;
        QDate od, do_; // invalid: empty
        bool datesEnabled;
    };
    // The order matters, as each click starts from the dates the previous one left. After rbRok
    // has set 1 January to 31 December, rbJine keeps these dates and only enables the edits. rb2
    // ends on the 28th or the 29th by the year, and rbNeomezene empties both dates, which read
    // back as invalid.
    const TCase cases[] = {
        {"rbJine", 99, QDate(2026, 2, 3), QDate(2026, 4, 5), true},
        {"rb2", 2, QDate(year, 2, 1), QDate(year, 2, QDate(year, 2, 1).daysInMonth()), false},
        {"rbRok", 13, QDate(year, 1, 1), QDate(year, 12, 31), false},
        {"rbJine", 99, QDate(year, 1, 1), QDate(year, 12, 31), true},
        {"rbNeomezene", 0, QDate(), QDate(), false},
    };
    for (const TCase& c : cases) {
        page->findChild<QRadioButton*>(QLatin1String(c.button))->click();
        EXPECT_EQ(Firma().FieldByName("SledovanyMesic").AsInteger(), c.mesic) << c.button;
        EXPECT_EQ(Firma().FieldByName("SledovaneObdobiOd").AsDate(), c.od) << c.button;
        EXPECT_EQ(Firma().FieldByName("SledovaneObdobiDo").AsDate(), c.do_) << c.button;
        EXPECT_EQ(page->findChild<QWidget*>("fedSledovaneObdobiOd")->isEnabled(), c.datesEnabled) << c.button;
    }
    // The clicks left the record in edit; dropping the change lets the window close with nothing
    // to save.
    Firma().Cancel();
}

// Leaving the basic page tries to save, and the save is refused. The other page opens all the
// same, and the edit has to stay pending with the typed value, neither lost nor written.
TEST_F(FirmSettingsPages, APendingEditRefusedOnTheBasicPageSurvivesThePeriodsPage)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    Firma().Edit();
    Firma().FieldByName("ICO").SetAsString("12345678");
    // Queued before the node is selected, because the dialog comes up inside that call.
    dialogs.ExpectCheck(ui::IDOK, 0, true);
    Select(*w, "Zpracovávané období");
    ASSERT_TRUE(PageAs<admin::TfmLFirmaObdobi>(*w));
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Firma().FieldByName("ICO").AsString(), "12345678");
    Firma().Cancel();
}

// Both the tracked and the processed period are changed in one edit, so a single save has to bring
// the stored totals and the data module's period limits up to date.
TEST_F(FirmSettingsPages, NewPeriodsSavedInOneVisitMoveTheTotalsAndThePeriodGuard)
{
    Firm("J");
    JournalRow("d", "0001", "ID", "TR", 100);
    JournalRow("d", "0002", "ID", "NA", 40);
    // The state of the books before the change, kept to prove that the save below really altered
    // them.
    const std::string before = Book();
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Zpracovávané období");
    auto* page = PageAs<admin::TfmLFirmaObdobi>(*w);
    ASSERT_TRUE(page);
    page->findChild<QRadioButton*>("rb1")->click();
    // Set on the record that the rb1 click has already changed, so both periods travel in the same
    // save.
    Firma().FieldByName("ZpracovavaneObdobiOd").SetValue(QDate(2026, 1, 1));
    Firma().FieldByName("ZpracovavaneObdobiDo").SetValue(QDate(2026, 6, 30));
    // Leaving the page is the save; the record back in dsBrowse shows that it went through.
    Select(*w, "Poznámka");
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    const std::string saved = Book();
    EXPECT_NE(saved, before);
    // The books must be the same after Maintenance() as before it: the save itself left nothing
    // for it to alter.
    Maintenance();
    EXPECT_EQ(Book(), saved);
    EXPECT_TRUE(dmL->CheckObdobi());
    EXPECT_EQ(dmL->ObdobiOd(), lib::QDateToDateTime(QDate(2026, 1, 1)));
    EXPECT_EQ(dmL->ObdobiDo(), lib::QDateToDateTime(QDate(2026, 6, 30)));
}

// A note lives in its own table and the firm record only points to it, so saving a new one takes
// two writes. They have to succeed or fail together, or a row would stay that no record refers to.
TEST_F(FirmSettingsPages, TheNoteIsAddedOnceThenUpdatedAndNeverLeftBehindAFailedSave)
{
    Firm("J");
    const QString memo = ledger::StoredTableName(sys->taMemo());
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Poznámka");
    auto* page = PageAs<admin::TfmLFirmaPoznamka>(*w);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->MemoEditPozn->toPlainText(), "");

    // The firm record cannot be saved: no note stays, and the next leave tries again.
    FirmaWritesFail(true);
    page->MemoEditPozn->setPlainText("Účetní: paní Nováková");
    // The trigger lets the memo row be written but aborts the update of the firm record, which
    // brings up this message. The count of 0 below shows that the row was taken back.
    boxes.Expect(ui::IDOK, "Chyba při zápisu nové poznámky do LFirma.DB");
    Leave(page->MemoEditPozn, page->feUsrPozn);
    EXPECT_EQ(Rows(memo), 0);
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    FirmaWritesFail(false);

    // The first text is the one refused above and now adds the row; the second changes that same
    // row. The count therefore stays at 1 in both passes, where a second insert would give 2.
    for (const char* text : {"Účetní: paní Nováková", "Účetní: pan Dvořák"}) {
        page->MemoEditPozn->setPlainText(QString::fromUtf8(text));
        Leave(page->MemoEditPozn, page->feUsrPozn);
        EXPECT_EQ(Rows(memo), 1) << text;
        // Joined through the key and station held in the firm record, so the text found is that of
        // the row the firm points to, not of just any row in the table.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Poznamka FROM %1 m JOIN %2 f ON f.PoznKlic = m.Klic AND "
                                        "f.PoznStanice = m.Stanice")
                             .arg(memo, ledger::StoredTableName(Firma())))
                      .toString(),
                  QString::fromUtf8(text));
    }
    // Going away and back makes the page load the note again, so the text compared comes from
    // storage and not from what was typed.
    Select(*w, "Logo");
    Select(*w, "Poznámka");
    EXPECT_EQ(PageAs<admin::TfmLFirmaPoznamka>(*w)->MemoEditPozn->toPlainText(), "Účetní: pan Dvořák");
}

// This note belongs to the firm's row in the firm list, not to the firm record, so without such a
// row there is nowhere to store it and the edit is disabled.
TEST_F(FirmSettingsPages, TheFirmListNoteIsEditableOnlyForARegisteredFirm)
{
    Firm("J");
    const QString list = ledger::StoredTableName(dmG->Table("taUcFirmy"));
    session->ExecSQL(QStringLiteral("UPDATE %1 SET UsrPozn = 'stará' WHERE Nazev = 'ALFA'").arg(list));
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Poznámka");
    auto* page = PageAs<admin::TfmLFirmaPoznamka>(*w);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->feUsrPozn->isEnabled());
    EXPECT_EQ(page->feUsrPozn->text(), "stará");
    page->feUsrPozn->setText("nová");
    Leave(page->feUsrPozn, page->MemoEditPozn);
    // Read by a separate statement, so the value comes from the stored row and not from the edit
    // or the page's own table.
    db::TStmt st(*session, QStringLiteral("SELECT UsrPozn FROM %1 WHERE Nazev = 'ALFA'").arg(list));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "nová");
    w->Free();
    TKeyDriver::Settle();
    // The table it opened is closed with the page.
    EXPECT_FALSE(dmG->Table("taUcFirmy").Active());

    // Emptying the list makes the open firm an unregistered one; the window must still open and
    // show the page.
    session->ExecSQL(QStringLiteral("DELETE FROM %1").arg(list));
    w = OpenSettings();
    Select(*w, "Poznámka");
    EXPECT_FALSE(PageAs<admin::TfmLFirmaPoznamka>(*w)->feUsrPozn->isEnabled());
}

// Three ways to fail, at the size limit, while decoding and while writing, must end alike: false
// is returned, the old file stays the same byte for byte and no other logo file is left in the
// folder.
TEST_F(FirmSettingsPages, ALogoThatCannotBeReadOrWrittenLeavesThePreviousOne)
{
    Firm("J");
    QString logo;
    ASSERT_TRUE(ledger::GetLogoPath(logo));
    const QDir folder = QFileInfo(logo).dir();
    // The folder need not exist yet, and saving an image does not create it.
    QDir().mkpath(folder.path());
    QImage old(3, 2, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(logo, "BMP"));
    // A file that cannot be opened gives an empty array, so a logo that has disappeared also
    // differs from the previous bytes and fails the comparison.
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray previous = bytes(logo);
    auto picture = [&](const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = tmp.file(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    };
    // At four bytes a pixel, 6000 x 4000 pixels make 96,000,000 bytes, however small the
    // compressed file is.
    const QString huge = picture("huge.jpg", 6000, 4000); // 96 MB decoded
    const QString good = picture("good.jpg", 300, 200);
    const QString damaged = tmp.file("damaged.jpg");
    {
        // The inner block closes the file before LoadLogo reads it, so the whole content is on the
        // disk by then.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first 20 bytes of a real picture keep the JPEG signature, so the file is still taken
        // for a JPEG and fails only when the rest is decoded.
        f.write(bytes(good).left(20) + QByteArray(500, 'x'));
    }
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Logo");
    auto* page = PageAs<admin::TfmLFirmaLogo>(*w);
    ASSERT_TRUE(page);

    struct TCase {
        const char* what;
        QString file;
        bool writeFails;
    };
    const TCase cases[] = {{"over the limit", huge, false}, {"damaged", damaged, false}, {"write fails", good, true}};
    for (const TCase& c : cases) {
        boxes.Expect(ui::IDOK, "Chyba při čtení obrázku loga");
        bool loaded = true;
        if (c.writeFails) {
            // The file system takes no file larger than a few kilobytes.
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it
            // turns into an ordinary write error that LoadLogo can report.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            // Only the soft limit is lowered, because a process without privileges could not raise
            // the hard one again. A 300 x 200 bitmap at three bytes a pixel takes about 180,000
            // bytes, far over 4096.
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            loaded = page->LoadLogo(c.file);
            // The limit is restored before the signal handler, so there is no moment when a long
            // write could end the process. Both are back before the checks, whose own output could
            // otherwise hit the limit.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        } else {
            loaded = page->LoadLogo(c.file);
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(bytes(logo), previous) << c.what;
        EXPECT_EQ(folder.entryList({"logo*"}, QDir::Files), QStringList{"logo.bmp"}) << c.what;
    }

    // The same file that failed in the last case now loads, so it was the write that failed there
    // and not the picture. The size changes from 3 x 2 to 300 x 200.
    EXPECT_TRUE(page->LoadLogo(good));
    EXPECT_EQ(QImage(logo).size(), QSize(300, 200));
    EXPECT_FALSE(page->Image1->pixmap().isNull());
    page->DeleteLogo();
    EXPECT_FALSE(QFile::exists(logo));
}

// The folder dialog only fills a field of the account's record; the value reaches the table when
// the page is left. The test therefore checks the field first and the stored value after moving to
// another node.
TEST_F(FirmSettingsPages, HomeBankingFoldersAreStoredAsPickedAndATooLongOneIsRefused)
{
    Firm("J");
    session->ExecSQL(QStringLiteral("INSERT INTO %1(Kod, Zkratka, Nazev) VALUES ('0800', 'CS', 'Česká spořitelna')")
                         .arg(ledger::StoredTableName(dmG->Table("taBanky"))));
    Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky) VALUES ('CS', '19-2000145399', '0800')");
    // The account was added by SQL, so the open table has to be read again before the page can
    // show and edit it.
    dmL->taFirmaUct().Refresh();
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "Homebanking");
    auto* page = PageAs<admin::TfmLFirmaHomebanking>(*w);
    ASSERT_TRUE(page);
    lib::TFTable& ucty = dmL->taFirmaUct();
    const QString folder = tmp.file("výpisy KB");
    // The queued text is what the folder dialog returns; an empty one, as used further down,
    // stands for a cancelled dialog.
    dialogs.Expect(folder);
    page->findChild<QPushButton*>("btProchazetVypisy")->click();
    EXPECT_EQ(ucty.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(ucty.FieldByName("CestaKVypisu").AsString(), folder);
    EXPECT_EQ(dialogs.Captions().value(0), "Vyberte adresář pro import výpisů z účtů");
    // Cancelled: nothing changes.
    dialogs.Expect(QString());
    page->findChild<QPushButton*>("btProchazetPrikazy")->click();
    EXPECT_EQ(ucty.FieldByName("CestaProPP").AsString(), "");
    Select(*w, "Logo");
    EXPECT_EQ(Value("SELECT CestaKVypisu FROM %1.LFirmaUc").toString(), folder);

    // A folder longer than the field is not cut short: the data layer refuses it.
    Select(*w, "Homebanking");
    page = PageAs<admin::TfmLFirmaHomebanking>(*w);
    // Six characters of "/data/" and 140 more make 146, which is more than the field takes.
    const QString deep = QStringLiteral("/data/") + QString(140, QLatin1Char('x'));
    dialogs.Expect(deep);
    boxes.Expect(ui::IDOK, "Cesta pro platební příkazy"); // the field by its Czech label
    page->findChild<QPushButton*>("btProchazetPrikazy")->click();
    // The refusal leaves the field empty rather than holding the first part of the path, since a
    // shortened path would name a different folder.
    EXPECT_EQ(ucty.FieldByName("CestaProPP").AsString(), "");
    Select(*w, "Logo");
    EXPECT_EQ(Value("SELECT CestaProPP FROM %1.LFirmaUc").toString(), "");
    // The refused folder must not cost the account the one that was stored earlier.
    EXPECT_EQ(Value("SELECT CestaKVypisu FROM %1.LFirmaUc").toString(), folder);
}

TEST_F(FirmSettingsPages, TheMailAndWebLabelsOpenTheirLinks)
{
    Firm("J");
    Other("UPDATE %1.LFirma SET Email = 'info@alfa.cz', WWW = 'www.alfa.cz'");
    Firma().Refresh();
    TfmFirmaNastaveni* w = OpenSettings();
    for (const char* label : {"laEmail", "laWWW"}) {
        auto* l = w->Page()->findChild<QWidget*>(QLatin1String(label));
        ASSERT_TRUE(l) << label;
        QTest::mouseClick(l, Qt::LeftButton);
    }
    // Checked as a precondition, because the next lines index the list; its order is that of the
    // clicks.
    ASSERT_EQ(dialogs.OpenedUrls().size(), 2u);
    EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl("mailto:info@alfa.cz"));
    EXPECT_EQ(dialogs.OpenedUrls()[1], QUrl("https://www.alfa.cz"));
    EXPECT_EQ(w->Page()->findChild<QWidget*>("laEmail")->toolTip(), "Klepnutím otevřete odeslání zprávy");
}

// The user's splitter positions must survive a visit to another page within the same window.
TEST_F(FirmSettingsPages, TheOtherTaxesPageKeepsItsPanelSizes)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    // Sized before the page is shown, so that there is enough room to move the panes to the sizes
    // chosen below.
    w->SubWindow()->resize(900, 700);
    Select(*w, "Ostatní daně");
    TKeyDriver::Settle();
    auto* page = PageAs<admin::TfmLFirmaSazbyDani>(*w);
    ASSERT_TRUE(page);
    auto* vertical = page->findChild<QSplitter*>("spVertical");
    auto* top = page->findChild<QSplitter*>("spTop");
    ASSERT_TRUE(vertical && top);
    // The sum of the two panes is the space that can be shared out, without the splitter's handle.
    // A height of 500 would be split into 350 and 150, a width of 600 into 200 and 400.
    const int height = vertical->sizes().value(0) + vertical->sizes().value(1);
    const int width = top->sizes().value(0) + top->sizes().value(1);
    vertical->setSizes({height - 150, 150});
    top->setSizes({width / 3, width - width / 3});
    // The sizes are read back from the panels instead of reusing the numbers above, as a splitter
    // adjusts what it is given to the panes' minimum sizes.
    const QList<int> bottomHeight{page->paBottom->height()};
    const QList<int> widths{page->paDPPO->width(), page->paDPFO->width()};
    Select(*w, "DPH");
    Select(*w, "Ostatní daně");
    TKeyDriver::Settle();
    page = PageAs<admin::TfmLFirmaSazbyDani>(*w);
    ASSERT_TRUE(page);
    EXPECT_EQ(QList<int>{page->paBottom->height()}, bottomHeight);
    EXPECT_EQ(QList<int>({page->paDPPO->width(), page->paDPFO->width()}), widths);
}

namespace {

// The Alt letters of the window's shown controls: a label's that focuses a
// control, a button's and a check box's; each letter with the captions using it.
QMap<QString, QStringList> AltLetters(QWidget& window)
{
    QMap<QString, QStringList> letters;
    const auto add = [&](const QString& caption) {
        // For "&Soubor" this gives Alt+S; a caption without an ampersand before a letter gives an
        // empty sequence and is not counted.
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            letters[key.toString()] << caption;
    };
    for (QWidget* c : window.findChildren<QWidget*>()) {
        // Controls hidden for the current type take no key, so they may share a letter with a
        // shown one.
        if (!c->isVisibleTo(&window))
            continue;
        // A label's letter counts only if it has a control to focus; on the program's own labels
        // the accelerator must be switched on too. Otherwise the caption does not claim the
        // letter.
        if (auto* label = qobject_cast<QLabel*>(c); label && label->buddy())
            add(label->text());
        else if (auto* flabel = qobject_cast<lib::TFCustomLabel*>(c); flabel && flabel->FocusControl()
                                                                      && flabel->ShowAccelChar())
            add(flabel->Caption());
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            add(button->text());
    }
    return letters;
}

} // namespace

// Goes through every node for each type, because the shown controls differ by type. The whole
// window is searched, so a letter on the page also clashes with one outside it.
TEST_F(FirmSettingsPages, NoTwoControlsOfAPageShareAnAltLetter)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    for (const char* type : {"P", "J", "H"}) {
        SetType(QLatin1String(type));
        w->FirmChanged();
        TKeyDriver::Settle();
        for (QTreeWidgetItem* item : w->Items()) {
            w->twObsah->setCurrentItem(item);
            TKeyDriver::Settle();
            const QMap<QString, QStringList> letters = AltLetters(*w);
            // Each letter must have exactly one caption; on failure the message names the type,
            // the node and all the captions that share it.
            for (auto it = letters.begin(); it != letters.end(); ++it)
                EXPECT_EQ(it.value().size(), 1) << type << " \"" << item->text(0).toStdString() << "\" "
                                                << it.key().toStdString() << ": "
                                                << it.value().join(QStringLiteral(" / ")).toStdString();
        }
    }
}

// An Alt letter may move the focus but must leave no character behind, neither in the field it was
// pressed in nor in the one it leads to.
TEST_F(FirmSettingsPages, AnAltLetterNeverTypesItselfIntoTheFocusedField)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, QStringLiteral("Základní údaje"));
    ASSERT_TRUE(PageAs<admin::TfmLFirmaZakladni>(*w));
    const auto edit = [w](const char* name) { return w->Page()->findChild<lib::TFDBEdit*>(QLatin1String(name)); };
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const QStringList others = {"fedStat", "fedUTO", "fedTelefon", "fedUlice"};
    // The texts of the target fields are kept for comparison at the end, so a letter typed after
    // the focus has moved is noticed as well.
    QStringList before;
    for (const QString& name : others)
        before << edit(name.toLatin1().constData())->text();
    edit("fedCisloPopisne")->setFocus(Qt::TabFocusReason);
    TKeyDriver::Settle();
    keys->Type(QStringLiteral("846/1"));
    // The page's letters come before the main menu's ("&Soubor") and take
    // the focus to their fields; none is typed into the field.
    const struct {
        Qt::Key key;
        const char* to;
    } moves[] = {{Qt::Key_S, "fedStat"}, {Qt::Key_T, "fedUTO"}, {Qt::Key_L, "fedTelefon"}, {Qt::Key_U, "fedUlice"}};
    // The focus is put back before each key, since the previous one has moved it to another field.
    for (const auto& m : moves) {
        edit("fedCisloPopisne")->setFocus(Qt::TabFocusReason);
        TKeyDriver::Settle();
        keys->Key(m.key, Qt::AltModifier);
        // An open popup would mean that the main menu took the letter, as "&Soubor" could for
        // Alt+S.
        EXPECT_FALSE(QApplication::activePopupWidget()) << m.to;
        EXPECT_EQ(focused().toStdString(), m.to);
    }
    EXPECT_EQ(edit("fedCisloPopisne")->text(), "846/1");
    // A letter no control and no menu takes types nothing.
    edit("fedCisloPopisne")->setFocus(Qt::TabFocusReason);
    TKeyDriver::Settle();
    for (Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_9})
        keys->Key(key, Qt::AltModifier);
    // With nothing to take the key, the focus has to stay where it was, and the text must still be
    // the one typed at the start.
    EXPECT_EQ(focused(), "fedCisloPopisne");
    EXPECT_EQ(edit("fedCisloPopisne")->text(), "846/1");
    QStringList after;
    for (const QString& name : others)
        after << edit(name.toLatin1().constData())->text();
    EXPECT_EQ(after, before);
    // Typing the house number has changed the record; the change is dropped so that closing the
    // window has nothing to save.
    if (Firma().State() != db::TDataSetState::dsBrowse)
        Firma().Cancel();
}

// At the window's first size the basic page shows every caption whole, those
// of the second column (Telefon, E-mail, Typ organizace) too, and every
// edit as wide as its value needs.
TEST_F(FirmSettingsPages, TheBasicPageShowsEveryCaptionWholeAtTheFirstSize)
{
    Firm("J");
    // The main window gets its size before the settings open, so their first size comes from a
    // known space and not from that of the test machine.
    shell::fmMain->resize(1280, 800);
    TKeyDriver::Settle();
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(PageAs<admin::TfmLFirmaZakladni>(*w));
    admin::TfmFirmaAbsPage* page = w->Page();
    int labels = 0;
    for (lib::TFLabel* label : page->findChildren<lib::TFLabel*>()) {
        if (!label->isVisibleTo(page))
            continue;
        ++labels;
        // Compares the width the label got with the width its text needs, so a caption cut at its
        // own edge fails here; the next check catches one running past the page.
        EXPECT_GE(label->width(), label->MeasureText().width()) << label->objectName().toStdString();
        // Not hidden past the page's right edge either.
        EXPECT_LE(label->mapTo(page, QPoint(label->width(), 0)).x(), page->width()) << label->objectName().toStdString();
    }
    // Guards against a loop that passes because it found no labels, or hardly any.
    EXPECT_GT(labels, 10);
    // The tree's names whole, those of its closed branches too.
    w->twObsah->expandAll();
    TKeyDriver::Settle();
    // A name is drawn inside the item's text margins.
    const int margin = w->twObsah->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w->twObsah) + 1;
    for (QTreeWidgetItemIterator it(w->twObsah); *it; ++it)
        EXPECT_LE(w->twObsah->visualItemRect(*it).left() + w->twObsah->fontMetrics().horizontalAdvance((*it)->text(0))
                      + 2 * margin,
                  w->twObsah->viewport()->width())
            << (*it)->text(0).toStdString();
    for (lib::TFDBEdit* edit : page->findChildren<lib::TFDBEdit*>())
        if (edit->isVisibleTo(page)) {
            // The edit's minimum size hint is taken as the width it needs; hidden edits are left
            // out because the layout does not size them.
            EXPECT_GE(edit->width(), edit->minimumSizeHint().width()) << edit->objectName().toStdString();
            EXPECT_LE(edit->mapTo(page, QPoint(edit->width(), 0)).x(), page->width()) << edit->objectName().toStdString();
        }
}
