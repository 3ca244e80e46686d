// The backup and the restore wizards on a real data root with the firm "Demo"
// open: the work runs on the worker run behind the wizard, its modal windows
// answered by the scripted runner.
#include "BackupWindowsFixture.h"

#include "admin/firms/FirmAdmin.h"
#include "admin/ui/TfmZalArchivace.h"
#include "admin/ui/TfmZalObnova.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/ScreenArea.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFileInfo>
#include "platform/ini/IniFile.h"
#include "shell/LoggedIn.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmMain.h"
#include "support/EditRoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

using namespace orbela;
using namespace orbela::test;
using admin::TfmZalArchivace;
using admin::TfmZalArchivaceDetail;
using admin::TfmZalObnova;
using admin::TfmZalObnovaDetail;

namespace {

class Backup : public BackupWindows {};
class Restore : public BackupWindows {};

} // namespace

TEST_F(Backup, WizardBacksUpTheChosenAreasOnTheWorkerAndClosesWithOK)
{
    ExpectWindow<TfmZalArchivace>("fmZalArchivace", [&](TfmZalArchivace& w) {
        EXPECT_EQ(w.windowTitle(), "Zálohování");
        EXPECT_EQ(w.cbZipName->currentText(), shell::MainOptions.GetDefaultBackupName());
        EXPECT_TRUE(w.meZipComment->toPlainText().startsWith("Zapsal "));
        EXPECT_TRUE(w.meZipComment->toPlainText().contains("data Demo, uživatelská nastavení, data programu."));
        for (QCheckBox* ck : {w.ckDataFirmy, w.ckDataPrg, w.ckUsrIni})
            ck->setChecked(false);
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        w.ckDataFirmy->setChecked(true);
        EXPECT_TRUE(w.bibDalsi->isEnabled());
        EXPECT_TRUE(w.meZipComment->toPlainText().contains("Obsahuje:\ndata Demo."));
        w.meZipComment->appendPlainText("moje poznámka");
        w.cbZipName->setCurrentText(archive);
        // the end of the run says what was done
        boxes.Expect(ui::IDOK, QStringLiteral("Záloha byla uložena do souboru %1.\nZálohováno: data firmy Demo.")
                                   .arg(QDir::toNativeSeparators(archive)));
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    admin::ShowZalArchivace();
    zip::TZipReader r(archive);
    ASSERT_EQ(r.Status(), zip::TZipReader::TOpen::Ok);
    EXPECT_EQ(r.Count(), 4);
    EXPECT_TRUE(r.Comment().startsWith("Demo\r\nZapsal "));
    EXPECT_TRUE(r.Comment().endsWith("\r\nmoje poznámka"));
    EXPECT_TRUE(dmG->Table("taUzivatele").Active());
}

TEST_F(Backup, AnExistingArchiveIsKeptOnNoAndTheDetailsSetLevelAndBlocks)
{
    WriteBytes(archive, "old");
    ExpectWindow<TfmZalArchivace>("fmZalArchivace", [&](TfmZalArchivace& w) {
        w.cbZipName->setCurrentText(archive);
        boxes.Expect(ui::IDNO, "již existuje");
        w.bibDalsi->click();
        EXPECT_EQ(w.laZippedFile->text(), "Záloha nebyla provedena");
        EXPECT_TRUE(w.bibDalsi->isEnabled());
        EXPECT_EQ(ReadBytes(archive), QByteArray("old"));

        ExpectWindow<TfmZalArchivaceDetail>("fmZalArchivaceDetail", [&](TfmZalArchivaceDetail& d) {
            EXPECT_EQ(d.tbPackLevel->value(), 7); // level 3
            EXPECT_FALSE(d.edFirstBlock->isEnabled());
            d.tbPackLevel->setValue(1);
            EXPECT_EQ(d.GetPackLevel(), 9);
            d.ckBlocks->setChecked(true);
            EXPECT_TRUE(d.edFirstBlock->isEnabled());
            // Each size must be a whole number above zero; the first wrong
            // one is said, keeps the dialog open and takes the focus.
            const struct {
                const char* first;
                const char* next;
                const char* box;
                QLineEdit* focus;
            } refused[] = {
                {"20000", "abc", "Hodnota abc není číslo", d.edNextBlock},
                {"1,5", "15000", "Hodnota 1,5 není číslo", d.edFirstBlock},
                {"0", "15000", "Velikost bloku musí být větší než nula.", d.edFirstBlock},
                {"20000", "-3", "Velikost bloku musí být větší než nula.", d.edNextBlock},
                {" -0 ", "0", "Velikost bloku musí být větší než nula.", d.edFirstBlock},
            };
            for (const auto& c : refused) {
                SCOPED_TRACE(std::string(c.first) + " / " + c.next);
                d.edFirstBlock->setText(c.first);
                d.edNextBlock->setText(c.next);
                boxes.Expect(ui::IDOK, c.box);
                d.accept();
                EXPECT_EQ(d.result(), 0);
                EXPECT_EQ(d.focusWidget(), c.focus);
                EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
            }
            d.edFirstBlock->setText("20000");
            d.edNextBlock->setText("15000");
            d.accept();
        });
        w.btDetaily->click();
        EXPECT_EQ(w.Level, 9);
        EXPECT_TRUE(w.Blocks);
        EXPECT_EQ(w.Block, 15000);

        boxes.Expect(ui::IDYES, "již existuje");
        boxes.Expect(ui::IDOK, "Záloha byla uložena do souboru");
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    admin::ShowZalArchivace();
    EXPECT_EQ(QFileInfo(archive).size(), 20000);
    EXPECT_TRUE(TRestoreArchive(archive).Readable());
}

// The details open right of and below their button (inside the screen), each of the nine levels
// a step of its own on the slider, the block sizes whole in their fields and
// every control inside the dialog.
TEST_F(Backup, TheDetailsOpenBesideTheirButtonWithEveryControlWhole)
{
    ExpectWindow<TfmZalArchivace>("fmZalArchivace", [&](TfmZalArchivace& w) {
        ExpectWindow<TfmZalArchivaceDetail>("fmZalArchivaceDetail", [&](TfmZalArchivaceDetail& d) {
            // Beside the button, moved in where that would leave the screen.
            const QPoint button = w.btDetaily->mapToGlobal(QPoint(0, 0));
            const QRect beside(QPoint(button.x() + w.btDetaily->width(), button.y() + w.btDetaily->height() + 10),
                               d.geometry().size());
            EXPECT_EQ(d.geometry(), ui::FitIntoArea(beside, ui::AvailableScreenArea(&d)));
            EXPECT_GE(d.tbPackLevel->height(), d.tbPackLevel->sizeHint().height());
            const int step = QStyle::sliderPositionFromValue(1, 9, 2, d.tbPackLevel->height())
                - QStyle::sliderPositionFromValue(1, 9, 1, d.tbPackLevel->height());
            EXPECT_GE(step, d.fontMetrics().height() / 2);
            // Up moves the handle up, toward the first position: a better
            // compression.
            d.tbPackLevel->setFocus();
            const int level = d.GetPackLevel();
            QTest::keyClick(d.tbPackLevel, Qt::Key_Up);
            EXPECT_EQ(d.GetPackLevel(), level + 1);
            for (QLineEdit* edit : {d.edFirstBlock, d.edNextBlock})
                EXPECT_TRUE(ShowsWhole(*edit, "1457600000")) << edit->objectName().toStdString();
            for (QWidget* child : d.findChildren<QWidget*>())
                if (child->isVisibleTo(&d)) {
                    EXPECT_TRUE(d.rect().contains(QRect(child->mapTo(&d, QPoint(0, 0)), child->size())))
                        << child->objectName().toStdString();
                }
            d.reject();
        });
        w.btDetaily->click();
        w.reject();
    });
    admin::ShowZalArchivace();
}

TEST_F(Restore, WizardReadsTheArchiveAndRestoresTheChosenAreasOnTheWorker)
{
    TBackupOptions o = Options();
    o.Comment = ArchiveComment("Demo", "Zapsal Tester\r\nmoje poznámka");
    TakeBackup(o);
    ChangeEverything();
    ASSERT_EQ(FirmName(), "Změněno");
    admin::THistZipName history; // the archive used last is read at once
    history.Restore();
    history.SetValue(archive);
    history.Store();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        EXPECT_EQ(w.windowTitle(), "Obnova");
        EXPECT_EQ(w.cbZipName->currentText(), archive);
        EXPECT_EQ(w.ckDataFirmy->text(), "d&ata (4)");
        EXPECT_EQ(w.ckUsrIni->text(), "&uživatelská nastavení (1)");
        EXPECT_EQ(w.ckDataPrg->text(), "data p&rogramu (2)");
        EXPECT_EQ(w.ckCheckedOnly->text(), "jen o&značené soubory (0)");
        EXPECT_EQ(w.meZipComment->toPlainText(), "Zapsal Tester\nmoje poznámka");
        w.ckDataPrg->setChecked(false);
        w.ckUsrIni->setChecked(false);
        w.ckDataFirmy->setChecked(true);
        boxes.Expect(ui::IDOK, QStringLiteral("Obnovení ze zálohy %1 bylo dokončeno.\nObnoveno souborů: 4.")
                                   .arg(QDir::toNativeSeparators(archive)));
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(admin::ShowZalObnovaModal());
    EXPECT_EQ(FirmName(), "Demo");
    EXPECT_TRUE(ReadBytes(ini).contains("Stav=zmeneno\n"));
    EXPECT_TRUE(dmG->Table("taUzivatele").Active());
}

// A restore of the user's settings while the program runs lasts: what the
// running program holds (its options, the restore wizard's own names used
// recently) is not written over the restored file, whether the user goes on
// and ends the program later or ends it at the question.
TEST_F(Restore, RestoredUserSettingsStayOnDiskWhenTheProgramEnds)
{
    TLoggedIn loggedIn;
    data::SetLoggedInUserId(QStringLiteral("00"));
    const QString userIni = data::UserIniFile();
    const QString question = QStringLiteral("Obnovená nastavení se projeví po novém spuštění programu; do té doby je "
                                            "program nepřepíše.\nUkončit program nyní?");
    const struct {
        const char* road;
        int answer;
    } roads[] = {{"going on, then Soubor › Konec", ui::IDNO}, {"ending at the question", ui::IDYES}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // The settings as they were backed up.
        const QString backedUp = QStringLiteral("[Main]\nDirIE=/zaloha/export\nHints=0\nTiToEd=45\n"
                                                "[Params.THistZipName]\nVal=%1\nCnt=1\n0=%1\n")
                                     .arg(archive);
        WriteBytes(userIni, backedUp.toUtf8());
        TakeBackup(Options(false, true, false));
        // The program runs on with options of its own.
        shell::CreateForm<shell::TfmMain>(&shell::fmMain);
        shell::fmMain->show();
        shell::MainOptions.DirIE = QStringLiteral("/jinde");
        shell::MainOptions.Hints = true;
        shell::MainOptions.TiToEd = 5;
        ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
            ASSERT_EQ(w.cbZipName->currentText(), archive);
            EXPECT_EQ(w.ckUsrIni->text(), "&uživatelská nastavení (2)");
            w.ckDataFirmy->setChecked(false);
            w.ckDataPrg->setChecked(false);
            w.ckUsrIni->setChecked(true);
            boxes.Expect(ui::IDOK, QStringLiteral("Obnovení ze zálohy %1 bylo dokončeno.\nObnoveno souborů: 2.")
                                       .arg(QDir::toNativeSeparators(archive)));
            boxes.Expect(r.answer, question);
            w.bibDalsi->click();
            EXPECT_EQ(w.result(), QDialog::Accepted);
        });
        EXPECT_TRUE(admin::ShowZalObnovaModal());
        QSignalSpy closed(shell::fmMain.data(), &shell::TfmMain::Closed);
        QApplication::processEvents();
        if (r.answer == ui::IDNO) {
            EXPECT_EQ(closed.count(), 0);
            shell::fmMain->close();
        }
        EXPECT_EQ(closed.count(), 1);
        const ini::TIniFile ini(userIni);
        EXPECT_EQ(ini.ReadString("Main", "DirIE"), "/zaloha/export");
        EXPECT_EQ(ini.ReadString("Main", "Hints"), "0");
        EXPECT_EQ(ini.ReadString("Main", "TiToEd"), "45");
        EXPECT_EQ(ini.ReadString("Params.THistZipName", "Cnt"), "1");
        delete shell::fmMain.data();
        ini::ForgetSeals();
    }
    data::SetLoggedInUserId(QString());
}

// A refused archive says why in full: the text, naming the archive and its
// entry, wraps within the window instead of running past its edge.
TEST_F(Restore, ARefusedArchiveSaysWhyInFullWithinTheWindow)
{
    QDir().mkpath(tmp.file("zalohy"));
    const QString hostile = tmp.file("zalohy/Záloha z jiného počítače s dlouhým názvem.zip");
    CraftZip(hostile, {{"../../evil/nastaveni/Orbela.ini", "[Main]\nStav=z archivu\n"}}, "Demo\r\nZapsal Tester");
    admin::THistZipName history;
    history.Restore();
    history.SetValue(hostile);
    history.Store();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        QLabel* state = w.laZippedFile;
        const QString text = state->text();
        ASSERT_TRUE(text.contains("obsahuje nepřípustnou položku ../../evil/nastaveni/Orbela.ini"))
            << text.toStdString();
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        w.show();
        QApplication::processEvents();
        const QRect room = state->contentsRect();
        const QRect needed = state->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                                Qt::TextWordWrap, text);
        EXPECT_GT(needed.height(), state->fontMetrics().height()) << "more than one line";
        EXPECT_LE(needed.width(), room.width());
        EXPECT_LE(needed.height(), room.height());
        w.reject();
    });
    EXPECT_FALSE(admin::ShowZalObnovaModal());
}

TEST_F(Restore, AnotherFirmsDataAskFirstAndOnlyMarkedEntriesComeFromTheListing)
{
    TBackupOptions o = Options();
    o.Comment = ArchiveComment("Jina", "Zapsal Tester");
    TakeBackup(o);
    ChangeEverything();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        w.cbZipName->setCurrentText(archive);
        w.ReadArchive(true);
        EXPECT_TRUE(w.ckDataFirmy->isEnabled());
        w.ckDataFirmy->setChecked(true);
        boxes.Expect(ui::IDNO, "Záloha obsahuje data Jina.\nNyní je aktivní firma Demo.\nChcete přepsat data Demo?");
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(FirmName(), "Změněno");

        ExpectWindow<TfmZalObnovaDetail>("fmZalObnovaDetail", [&](TfmZalObnovaDetail& d) {
            ASSERT_EQ(d.lbFiles->topLevelItemCount(), 7);
            // Dates read as Czech dates, day first with dots.
            EXPECT_TRUE(QRegularExpression("^Datum \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")
                            .match(d.laDatum->text())
                            .hasMatch())
                << d.laDatum->text().toStdString();
            for (int r = 0; r < d.lbFiles->topLevelItemCount(); ++r)
                if (d.lbFiles->topLevelItem(r)->text(0) == "Orbela.ini")
                    d.lbFiles->topLevelItem(r)->setCheckState(0, Qt::Checked);
            d.lbFiles->sortItems(2, Qt::AscendingOrder); // the marks follow their entries
            d.accept();
        });
        w.btDetaily->click();
        EXPECT_EQ(w.ckCheckedOnly->text(), "jen o&značené soubory (1)");
        w.ckCheckedOnly->setChecked(true);
        EXPECT_FALSE(w.ckDataFirmy->isEnabled());
        EXPECT_TRUE(w.bibDalsi->isEnabled());
        boxes.Expect(ui::IDOK, "bylo dokončeno");
        boxes.Expect(ui::IDNO, "Ukončit program nyní?"); // a settings file restored
        w.bibDalsi->click(); // no firm data wanted: no question
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(admin::ShowZalObnovaModal());
    EXPECT_EQ(FirmName(), "Změněno");
    EXPECT_TRUE(ReadBytes(ini).startsWith("[Main]\nStav=puvodni\n"));
}

// The archive restored is the one the field names: a name typed over the one
// read before clears what was shown, leaving the field reads it, and OK
// restores only the archive whose contents are shown.
TEST_F(Restore, AnArchiveTypedIntoTheFieldIsReadAndRestoredNotTheOneReadBefore)
{
    const QString archiveA = archive, archiveB = tmp.file("zalohy/Druha.zip");
    TBackupOptions a = Options(true, false, false);
    a.Comment = ArchiveComment("Demo", "archiv A");
    TakeBackup(a);
    OnFolder(QDir(firmRoot).filePath("LDATA/S"), "UPDATE %1.LFirma SET Nazev='Béčko'");
    TBackupOptions b = Options(true, false, false);
    b.Archive = archiveB;
    b.Comment = ArchiveComment("Demo", "archiv B");
    TakeBackup(b);
    ChangeEverything();
    admin::THistZipName history;
    history.Restore();
    history.SetValue(archiveA);
    history.Store();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        ASSERT_EQ(w.meZipComment->toPlainText(), "archiv A");
        QLineEdit* field = w.cbZipName->lineEdit();
        QApplication::setActiveWindow(&w);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, archiveB);
        // Typed, not yet left: nothing of A is shown and OK cannot restore it.
        EXPECT_EQ(w.meZipComment->toPlainText(), "");
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        EXPECT_EQ(w.ckDataFirmy->text(), "d&ata (0)");
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(w.meZipComment->toPlainText(), "archiv B");
        w.ckDataFirmy->setChecked(true);
        w.ckDataPrg->setChecked(false);
        w.ckUsrIni->setChecked(false);
        ASSERT_TRUE(w.bibDalsi->isEnabled());
        boxes.Expect(ui::IDOK, "bylo dokončeno");
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(admin::ShowZalObnovaModal());
    EXPECT_EQ(FirmName(), "Béčko");

    // OK with a name typed and the field not left: the named archive is read
    // and shown, nothing is restored until OK is pressed over it.
    ChangeEverything(); // the users' ini too: the history again
    history.SetValue(archiveA);
    history.Store();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        ASSERT_EQ(w.meZipComment->toPlainText(), "archiv A");
        w.ckDataFirmy->setChecked(true);
        w.cbZipName->setEditText(archiveB);
        w.NextPage();
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(FirmName(), "Změněno");
        EXPECT_EQ(w.meZipComment->toPlainText(), "archiv B");
        w.reject();
    });
    admin::ShowZalObnovaModal();
}

// The name typed is the name used: the history is offered, never written over
// the typing. With "Druha.zip" in the history, "druha.zip" (another archive)
// stays as typed and is the one read; a name that a history entry extends
// stays as typed too. Tab goes where the keyboard goes: to the offered list
// while it is shown.
TEST_F(Restore, TheArchiveTypedIsReadNotAHistoryEntryLikeIt)
{
    const QString upper = tmp.file("zalohy/Druha.zip"), lower = tmp.file("zalohy/druha.zip");
    for (const auto& [name, comment] : {std::pair{upper, "velké D"}, std::pair{lower, "malé d"}}) {
        TBackupOptions o = Options(true, false, false);
        o.Archive = name;
        o.Comment = ArchiveComment("Demo", comment);
        ASSERT_TRUE(TakeBackup(o));
    }
    admin::THistZipName history;
    history.Restore();
    history.SetValue(upper);
    history.Store();
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        ASSERT_EQ(w.meZipComment->toPlainText(), "velké D");
        QLineEdit* field = w.cbZipName->lineEdit();
        QApplication::setActiveWindow(&w);
        struct Case {
            QString typed;
            QString comment; // of the archive read
        };
        for (const Case& c : {Case{lower, "malé d"}, Case{upper, "velké D"}, Case{tmp.file("zalohy/Dru"), ""}}) {
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, c.typed);
            QWidget* list = QApplication::activePopupWidget();
            QTest::keyClick(list ? list : field, Qt::Key_Tab);
            EXPECT_EQ(w.cbZipName->currentText(), c.typed);
            EXPECT_EQ(w.meZipComment->toPlainText(), c.comment) << c.typed.toStdString();
        }
        w.reject();
    });
    EXPECT_FALSE(admin::ShowZalObnovaModal());
}

// A new archive named like one of the history but for its case is written
// under the name typed: Enter neither takes the other name nor asks to
// overwrite the other archive.
TEST_F(Backup, ANewArchiveIsWrittenUnderTheNameTypedNotAnotherOfTheHistory)
{
    const QString upper = tmp.file("zalohy/B.zip"), lower = tmp.file("zalohy/b.zip");
    WriteBytes(upper, "old");
    admin::THistZipName history;
    history.Restore();
    history.SetValue(upper);
    history.Store();
    ExpectWindow<TfmZalArchivace>("fmZalArchivace", [&](TfmZalArchivace& w) {
        QLineEdit* field = w.cbZipName->lineEdit();
        QApplication::setActiveWindow(&w);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, lower);
        boxes.Expect(ui::IDOK, "Záloha byla uložena do souboru");
        QTest::keyClick(field, Qt::Key_Return); // OK, the window's default button
        EXPECT_EQ(w.cbZipName->currentText(), lower);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    admin::ShowZalArchivace();
    ASSERT_EQ(boxes.Shown().size(), 1u);   // only the end of the run: no question about the other name
    EXPECT_EQ(ReadBytes(upper), QByteArray("old"));
    EXPECT_TRUE(TRestoreArchive(lower).Readable());
}

// "Procházet ..." starts on the combo's folder and file name (a relative name
// from the working folder, as the backup takes it); the backup's names a new
// archive and leaves the question over an existing one to the backup itself.
TEST_F(Backup, BrowseStartsOnTheNamesFolderAndFileAndTakesANewArchive)
{
    ui::TScriptedDialogService dialogs;
    const QString relative = QStringLiteral("ORBELA 261218.zip");
    const QString fresh = tmp.file("zalohy/nova.zip");
    dialogs.ExpectSave(fresh, QString()).Expect(QString());
    ExpectWindow<TfmZalArchivace>("fmZalArchivace", [&](TfmZalArchivace& w) {
        w.cbZipName->setCurrentText(archive);
        w.btProchazet->click();
        EXPECT_EQ(w.cbZipName->currentText(), fresh);
        w.cbZipName->setCurrentText(relative);
        w.btProchazet->click(); // cancelled: the name stays
        EXPECT_EQ(w.cbZipName->currentText(), relative);
        w.reject();
    });
    admin::ShowZalArchivace();
    ASSERT_EQ(dialogs.OfferedFiles().size(), 2u);
    EXPECT_EQ(dialogs.OfferedFiles()[0].name, archive);
    EXPECT_FALSE(dialogs.OfferedFiles()[0].confirmOverwrite);
    EXPECT_EQ(dialogs.OfferedFiles()[1].name, QDir::current().absoluteFilePath(relative));
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "browsing writes nothing";
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// While the name field is empty the wizard says nothing about a file; a name
// that is not there is still reported.
TEST_F(Restore, AnEmptyNameSaysNothingAndAMissingFileIsReported)
{
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        ASSERT_EQ(w.cbZipName->currentText(), ""); // no archive used yet
        EXPECT_EQ(w.laZippedFile->text(), "");
        EXPECT_FALSE(w.btNacist->isEnabled());
        EXPECT_FALSE(w.bibDalsi->isEnabled());

        QLineEdit* field = w.cbZipName->lineEdit();
        QApplication::setActiveWindow(&w);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        const QString missing = tmp.file("zalohy/Nic.zip");
        QTest::keyClicks(field, missing);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(w.laZippedFile->text().contains("neexistuje")) << w.laZippedFile->text().toStdString();

        // Emptied again: what was said about the file goes, nothing is said.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(w.laZippedFile->text(), "");
        w.NextPage(); // OK over an empty name reads nothing
        EXPECT_EQ(w.laZippedFile->text(), "");
        EXPECT_EQ(w.result(), 0);
        w.reject();
    });
    admin::ShowZalObnovaModal();
}

// A restore of the program data may place the open firm elsewhere: the firm
// is closed and opened again from the restored list, so that the list and the
// connection name the same folders.
TEST_F(Restore, AfterProgramDataTheOpenFirmIsOpenedAgainFromTheRestoredList)
{
    TakeBackup(Options(false, false, true));
    admin::THistZipName history;
    history.Restore();
    history.SetValue(archive);
    history.Store();
    ASSERT_TRUE(admin::RelocateFirm({"Demo", "demo", QString(), false}, {"Demo", "demo", net, true}, "x"));
    auto* module = dynamic_cast<data::TdmAbsSL*>(dmL.get());
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->dbS().Folder().startsWith(QDir(net).filePath("demo")));
    ExpectWindow<TfmZalObnova>("fmZalObnova", [&](TfmZalObnova& w) {
        w.ckDataFirmy->setChecked(false);
        w.ckUsrIni->setChecked(false);
        w.ckDataPrg->setChecked(true);
        boxes.Expect(ui::IDOK, "bylo dokončeno");
        w.bibDalsi->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(admin::ShowZalObnovaModal());
    EXPECT_EQ(shell::Firma(), "Demo");
    EXPECT_EQ(dmG->FirmaSharedDir("Demo"), Dir("demo"));
    EXPECT_TRUE(module->dbS().Folder().startsWith(Dir("demo"))) << module->dbS().Folder().toStdString();
}
