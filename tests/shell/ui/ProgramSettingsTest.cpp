// The program settings window offscreen: who may touch the sharing page, the
// two "Základní nastavení" boxes, the refused times, "Storno" and the
// histories of the folder and picture boxes.
#include "ShellUiFixture.h"

#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "lib/utils/Colors.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramSettings.h"
#include "shell/ui/TfmNastPrg.h"
#include "shell/user/User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace orbela;
using namespace orbela::shell;

namespace {

// Each test starts from default options, a session opened on directories under the test's
// temporary folder, and the administrator logged in. The fixture holds at most one settings
// window, in form; the pointer that Open returns is only borrowed and dies with the next Open or
// form.reset().
class ProgramSettingsWindow : public orbela::test::ShellUiTest {
protected:
    void SetUp() override
    {
        ShellUiTest::SetUp();
        MainOptions.Reset();
        net = tmp.file("root");
        priv = tmp.file("root/DATAPRG/WORK");
        // Makes the shared root as well, because the private directory lies below it. On failure
        // the assertion leaves SetUp before the session globals point at a directory that does not
        // exist.
        ASSERT_TRUE(QDir().mkpath(priv));
        data::SetSessionNetDir(net);
        data::SetSessionPrivateDir(priv);
        data::SessionOpened = true;
        MainOptions.DirZaloh = tmp.file("zalohy");
        CurrentUser = TUser();
        CurrentUser.SetUserName(SpravceName());
        // The administrator logged on: nobody logged on has no right.
        TUserTestAccess::SetLoggedIn(CurrentUser, true);
    }
    // The window goes first, while the user and the options it was opened with are still in place.
    // The globals are put back afterwards so that nothing of this test reaches the next one.
    void TearDown() override
    {
        form.reset();
        CurrentUser = TUser();
        MainOptions.Reset();
        ShellUiTest::TearDown();
    }
    TfmNastPrg* Open()
    {
        // CreateForm runs before reset frees the old window, so for a moment both exist when a
        // test calls Open twice without form.reset() in between.
        form.reset(CreateForm<TfmNastPrg>());
        form->Init();
        form->show();
        return form.get();
    }
    // A check box or radio button reacts only on its mark and caption, not
    // across the whole width its layout gives it.
    static void Click(QAbstractButton* b)
    {
        // The point lies 6 pixels from the left edge at half height, so it falls on the mark: in a
        // box 20 pixels high the click lands at (6, 10). Other buttons take it in their middle.
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }

    QString net, priv;
    TFormPtr<TfmNastPrg> form;
};

// Both the name and the login count: the administrator's name without a login is refused just like
// another user who is logged in. The values are shown in all three cases; only the editing is
// withheld.
TEST_F(ProgramSettingsWindow, SharingPageIsReadOnlyForOtherUsers)
{
    struct Case {
        QString user;
        bool loggedIn;
        bool enabled;
    };
    const Case cases[] = {{SpravceName(), true, true}, {"Jan", true, false}, {SpravceName(), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        CurrentUser.SetUserName(c.user);
        // Stands before Open, so that the window is already built under the login state of the
        // case.
        orbela::test::TLoggedIn in(c.loggedIn);
        TfmNastPrg* f = Open();
        // The list type is spelled out because the controls have different classes, from which a
        // bare braced list could not deduce a common pointer type.
        for (QWidget* w : std::initializer_list<QWidget*>{f->cbSdilene, f->cbPracovni, f->edStanice, f->btSdileneBrowse,
                                                          f->btPracovniBrowse, f->btSdileniPouzit})
            EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();
        EXPECT_EQ(f->cbSdilene->currentText(), net);
        EXPECT_EQ(f->cbPracovni->currentText(), priv);
        EXPECT_EQ(f->edStanice->text(), "01");
        form.reset();
    }
}

TEST_F(ProgramSettingsWindow, EnvironmentBasicBoxSetsAndRestoresTheUsersValues)
{
    // These four settings all differ from the basic ones, which the steps below show to be no
    // confirmation, no time limit on editing, 30 seconds and the new interface. The backup folder
    // from SetUp differs as well.
    MainOptions.ConfPost = true;
    MainOptions.TiEdEn = true;
    MainOptions.TiToEd = 45;
    MainOptions.InterfaceMode = imOld;
    TfmNastPrg* f = Open();
    // Taken before the first click, so that the second click can be compared with what the user
    // really had, for example 45 seconds and not 30.
    const TEnvironmentValues own = f->EnvironmentValues();
    EXPECT_FALSE(f->ckProstrediZakladniNastaveni->isChecked());
    EXPECT_TRUE(f->edTimeToEdit->isEnabled());

    Click(f->ckProstrediZakladniNastaveni);
    EXPECT_TRUE(f->ckProstrediZakladniNastaveni->isChecked());
    EXPECT_EQ(f->EnvironmentValues(), BasicEnvironment());
    EXPECT_TRUE(f->rbImNew->isChecked());
    EXPECT_FALSE(f->edTimeToEdit->isEnabled()); // the time edits follow the box

    Click(f->ckProstrediZakladniNastaveni);
    EXPECT_FALSE(f->ckProstrediZakladniNastaveni->isChecked());
    EXPECT_EQ(f->EnvironmentValues(), own);

    // Edited back to the basic values by hand, one by one: ticked with the last.
    f->cbDirProZalohy->setEditText(data::BackupDir() + "/");
    // The restored value is on, so one click brings it to the basic off. The slash added to the
    // backup folder above must not count as a difference, or the box could not get ticked at the
    // end.
    Click(f->ckConfirmPost);
    // Compared as a number: "030" is 30 and therefore basic, although the text is different.
    f->edTimeToEdit->setText("030");
    Click(f->rbImNew);
    // One difference is left, the permission for the time limit, so the box must still be off
    // here. The next click removes it.
    EXPECT_FALSE(f->ckProstrediZakladniNastaveni->isChecked());
    Click(f->ckTimeEditAllowed);
    EXPECT_TRUE(f->ckProstrediZakladniNastaveni->isChecked());
    f->edTimeToAbort->setText("3O"); // a letter O: no number
    // A text that is no number cannot equal the basic 30, so a single bad character takes the mark
    // away again.
    EXPECT_FALSE(f->ckProstrediZakladniNastaveni->isChecked());
    // Nothing of this reached the options before "Použít" or OK.
    EXPECT_TRUE(MainOptions.ConfPost);
    EXPECT_EQ(MainOptions.TiToEd, 45);
}

// The table changes one thing at a time from the defaults, and each such change alone must keep
// the box off. The second half shows that the box is both a command and a display: a click acts on
// the colours, but the mark follows the resulting state.
TEST_F(ProgramSettingsWindow, AppearanceBoxMeansDefaultColoursAndTheDefaultPictureTiled)
{
    const QString other = tmp.file("jiny.bmp");
    struct Case {
        const char* what;
        // Has to be std::function, because one of the lambdas captures the local picture path and
        // so does not convert to a plain function pointer.
        std::function<void()> change;
        bool ticked;
    };
    const Case cases[] = {
        {"defaults", [] {}, true},
        {"a colour", [] { MainOptions.clRSel = lib::clRed; }, false},
        {"another picture", [&] { MainOptions.BkgFile = other; }, false},
        {"centred", [] { MainOptions.Bkg = bkCenter; }, false},
        {"no picture", [] { MainOptions.Bkg = bkNone; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the changes would add up, and a later case could come out unticked because
        // of an earlier one. The backup folder is set again after it, as in SetUp.
        MainOptions.Reset();
        MainOptions.DirZaloh = tmp.file("zalohy");
        c.change();
        EXPECT_EQ(Open()->ckVzhledZakladniNastaveni->isChecked(), c.ticked);
        form.reset();
    }

    // Ticking sets the default colours; unticking brings the user's back.
    MainOptions.Reset();
    MainOptions.clRSel = lib::clRed;
    MainOptions.clRForm = lib::clAqua;
    TfmNastPrg* f = Open();
    Click(f->ckVzhledZakladniNastaveni);
    // The colours reach the options with the click itself; no "Použít" is pressed before this
    // check.
    EXPECT_TRUE(HasBasicColors(CurrentAppearance()));
    EXPECT_TRUE(f->ckVzhledZakladniNastaveni->isChecked());
    // The colour sample in the window has to follow too, not only the options behind it.
    EXPECT_EQ(f->shColors[2]->palette().color(QPalette::Window), QColor(Qt::yellow));
    Click(f->ckVzhledZakladniNastaveni);
    EXPECT_EQ(MainOptions.clRSel, lib::clRed);
    EXPECT_EQ(MainOptions.clRForm, lib::clAqua);
    form.reset();

    // Only the colours: the picture and its mode stay, and so the box stays off.
    MainOptions.Bkg = bkCenter;
    // Now both the colours and the picture differ from the defaults, so setting the colours alone
    // cannot be enough for the mark.
    MainOptions.BkgFile = other;
    f = Open();
    Click(f->ckVzhledZakladniNastaveni);
    EXPECT_TRUE(HasBasicColors(CurrentAppearance()));
    EXPECT_EQ(MainOptions.BkgFile, other);
    EXPECT_EQ(MainOptions.Bkg, int(bkCenter));
    EXPECT_EQ(f->cbBkgFaceFile->currentText(), other);
    // The click was carried out, yet the box ends unticked because the centred picture is still
    // the user's own.
    EXPECT_FALSE(f->ckVzhledZakladniNastaveni->isChecked());
}

TEST_F(ProgramSettingsWindow, ATimeThatIsNoNumberKeepsTheWindowOpen)
{
    struct Case {
        // A pointer to member, since the table is built before there is a window. It is applied to
        // the window of each pass with f->*c.edit.
        QLineEdit* TfmNastPrg::*edit;
        QString text;
        QString box;
    };
    // Two refusals are told apart. "abc" and "1,5" are no whole numbers; 40000, 99999 and -1 are,
    // but lie outside 0 to 32767. The twenty-digit text exceeds even a 64-bit integer and must
    // still give the range message, not the one for text.
    const Case cases[] = {
        {&TfmNastPrg::edTimeToEdit, "abc", "Maximální doba pasivního uzamčení záznamu není číslo."},
        {&TfmNastPrg::edTimeToEdit, "1,5", "Maximální doba pasivního uzamčení záznamu není číslo."},
        {&TfmNastPrg::edTimeToEdit, "40000",
         "Maximální doba pasivního uzamčení záznamu musí být celé číslo od 0 do 32767."},
        {&TfmNastPrg::edTimeToAbort, "99999",
         "Časová prodleva před uvolněním uzamčení musí být celé číslo od 0 do 32767."},
        {&TfmNastPrg::edTimeToAbort, "-1", "Časová prodleva před uvolněním uzamčení musí být celé číslo od 0 do 32767."},
        {&TfmNastPrg::edTimeToAbort, "99999999999999999999",
         "Časová prodleva před uvolněním uzamčení musí být celé číslo od 0 do 32767."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TfmNastPrg* f = Open();
        // Starts on another page on purpose: the refusal must bring the page with the wrong time
        // to the front, or the user would not see the focused edit.
        f->pcNastaveni->setCurrentWidget(f->tsVzhled);
        (f->*c.edit)->setText(c.text);
        // Queued before the click, because the box is raised and answered while the click is being
        // handled.
        messages.Expect(ui::IDOK, c.box, ui::MB_OK | ui::MB_ICONHAND);
        Click(f->btOK);
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        EXPECT_TRUE(f->isVisible());
        // Zero means that the dialog has ended neither with OK nor with cancel.
        EXPECT_EQ(f->result(), 0);
        EXPECT_EQ(f->pcNastaveni->currentWidget(), f->tsProstredi);
        EXPECT_EQ(f->focusWidget(), f->*c.edit);
        // Both times keep their default of 30, also the one whose edit held nothing wrong: a
        // refusal applies neither.
        EXPECT_EQ(MainOptions.TiToEd, 30);
        EXPECT_EQ(MainOptions.TiToAb, 30);
        form.reset();
    }
    // Right numbers close it.
    TfmNastPrg* f = Open();
    // Both times are in seconds, written with their Czech symbol.
    EXPECT_EQ(f->laSec1->text(), "s");
    EXPECT_EQ(f->laSec2->text(), "s");
    f->ckTimeEditAllowed->setChecked(true);
    // The highest accepted value, and below it the lowest, 0, with blanks around it that must not
    // make it a wrong number.
    f->edTimeToEdit->setText("32767");
    f->edTimeToAbort->setText(" 0 ");
    Click(f->btOK);
    EXPECT_EQ(f->result(), int(ui::IDOK));
    EXPECT_EQ(MainOptions.TiToEd, 32767);
    EXPECT_EQ(MainOptions.TiToAb, 0);
}

// Colours take effect at once, while the picture with its mode and the hints wait for "Použít" on
// their page. "Storno" has to undo both kinds, including what was already applied.
TEST_F(ProgramSettingsWindow, StornoPutsBackTheOpeningAppearanceAndEnvironment)
{
    const QString picture = tmp.file("obr.bmp");
    MainOptions.BkgFile = TMainOptions::DefaultBkgFile();
    TfmNastPrg* f = Open();
    // The answers are used in the order given: red for the first button clicked, green for the
    // second.
    dialogs.ExpectColor(lib::clRed).ExpectColor(lib::clGreen);
    Click(f->btColors[0]);
    Click(f->btColors[4]);
    EXPECT_EQ(MainOptions.clRForm, lib::clRed);
    EXPECT_EQ(MainOptions.clRCalc, lib::clGreen);
    f->cbBkgFaceFile->setEditText(picture);
    Click(f->rbBfStretch);
    Click(f->btVzhledPouzit);
    EXPECT_EQ(MainOptions.BkgFile, picture);
    EXPECT_EQ(MainOptions.Bkg, int(bkStretch));
    Click(f->ckShowHint);
    Click(f->btProstrediPouzit);
    EXPECT_FALSE(MainOptions.Hints);

    Click(f->btStorno);
    // The colours, the tiled picture and the hints are compared with the defaults, since the
    // window was opened right after a reset of the options.
    EXPECT_EQ(MainOptions.clRForm, lib::clBtnFace);
    EXPECT_EQ(MainOptions.clRCalc, lib::clNavy);
    EXPECT_EQ(MainOptions.BkgFile, TMainOptions::DefaultBkgFile());
    EXPECT_EQ(MainOptions.Bkg, int(bkTile));
    EXPECT_TRUE(MainOptions.Hints);
}

TEST_F(ProgramSettingsWindow, PictureSwitchedOffAndOnShowsTheModeChosenLast)
{
    TfmNastPrg* f = Open();
    // Centred is not the default mode, so falling back to the default tiling after the picture is
    // switched on again would be noticed.
    Click(f->rbBfCenter);
    Click(f->ckBfEmpty);
    // The mode reads as none while the picture is off, although the choice of centring is kept for
    // later.
    EXPECT_EQ(f->GetBkgMode(), int(bkNone));
    EXPECT_FALSE(f->rbBfTile->isEnabled());
    EXPECT_FALSE(f->cbBkgFaceFile->isEnabled());
    Click(f->ckBfEmpty);
    EXPECT_EQ(f->GetBkgMode(), int(bkCenter));
    EXPECT_TRUE(f->cbBkgFaceFile->isEnabled());
}

TEST_F(ProgramSettingsWindow, HistoriesRoundTripThroughTheUserIni)
{
    const QString picture = tmp.file("obr.bmp");
    // Creates an empty file, so that the picture chosen in the dialog exists. The temporary QFile
    // closes it at the end of the statement.
    QFile(picture).open(QIODevice::WriteOnly);
    const QString backup = tmp.file("zalohy2");
    orbela::test::TLoggedIn in; // the window keeps its page only for a logged-in user
    TfmNastPrg* f = Open();
    dialogs.Expect(picture);
    Click(f->btBkgBrowse);
    EXPECT_EQ(f->cbBkgFaceFile->currentText(), picture);
    dialogs.Expect(backup);
    Click(f->btZalohyBrowse);
    // The page in front at OK is the one to be remembered.
    f->pcNastaveni->setCurrentWidget(f->tsVzhled);
    Click(f->btOK);
    // If OK was refused, the checks of the ini below would have no meaning, so the test stops
    // here.
    ASSERT_EQ(f->result(), int(ui::IDOK));
    EXPECT_EQ(MainOptions.DirZaloh, backup);
    form.reset();

    const ini::TIniFile ini(data::UserIniFile());
    EXPECT_EQ(ini.ReadString("Params.THistBkgFaceFile", "0"), picture);
    EXPECT_EQ(ini.ReadString("Params.THistZalohyDir", "0"), backup);
    // The two session directories were not touched in the window, yet OK enters them in their
    // histories too.
    EXPECT_EQ(ini.ReadString("Params.THistNetFileDir", "0"), net);
    EXPECT_EQ(ini.ReadString("Params.THistPrivateDir", "0"), priv);
    // The index counts from 0, so 2 is the third page, tsVzhled. The fallback -1 is the index of
    // no page and shows up a missing key.
    EXPECT_EQ(ini.ReadInteger("NastPrg", "Active", -1), 2);

    // The next opening lists them and shows the page used last.
    f = Open();
    EXPECT_EQ(f->pcNastaveni->currentWidget(), f->tsVzhled);
    EXPECT_NE(f->cbBkgFaceFile->findText(picture), -1);
    // The folder chosen last stands first in the list and is also the current text.
    EXPECT_EQ(f->cbDirProZalohy->itemText(0), backup);
    EXPECT_EQ(f->cbDirProZalohy->currentText(), backup);
    EXPECT_EQ(f->cbSdilene->itemText(0), net);
    EXPECT_EQ(f->cbPracovni->itemText(0), priv);
}

} // namespace

namespace {

TEST_F(ProgramSettingsWindow, WithoutTheRightToEditSharedParametersEveryPageOnlyShowsAndNothingIsApplied)
{
    orbela::test::TLoggedIn in;
    CurrentUser.SetUserName(QStringLiteral("Jan"));
    // Gives every right except number 6, so that the refusal can come only from that one.
    for (int i = 0; i < TUser::kRightCount; ++i)
        CurrentUser.SetRight(i, i != 6);
    const TEnvironmentValues before = CurrentEnvironment();
    TfmNastPrg* f = Open();
    // Asks whether the label would show when its window does, so the answer does not depend on the
    // state of the window itself.
    EXPECT_TRUE(f->laJenCteni->isVisibleTo(f));
    EXPECT_TRUE(f->laJenCteni->text().startsWith("Nemáte oprávnění „Editovat společné parametry“."));
    for (QWidget* page : {f->tsSdileni, f->tsProstredi, f->tsVzhled})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
    EXPECT_FALSE(f->btOK->isEnabled());
    // An OK that comes all the same is refused, and the window ends as by "Storno".
    f->ckShowHint->setChecked(!f->ckShowHint->isChecked());
    messages.Expect(ui::IDOK, "Nemáte oprávnění „Editovat společné parametry“.");
    // Called directly because the disabled button cannot be clicked. The hint box was changed just
    // before, so there is something that would be applied if the refusal failed.
    f->done(ui::IDOK);
    EXPECT_EQ(f->result(), int(ui::IDCANCEL));
    EXPECT_EQ(CurrentEnvironment(), before);

    // A user who has it edits as before.
    CurrentUser.SetRight(6, true);
    // The new window is created while the refused one still exists, since Open frees the old one
    // only afterwards.
    f = Open();
    EXPECT_FALSE(f->laJenCteni->isVisibleTo(f));
    EXPECT_TRUE(f->tsProstredi->isEnabled());
    EXPECT_TRUE(f->btOK->isEnabled());
}

} // namespace
