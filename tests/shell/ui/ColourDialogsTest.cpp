/*
 * Drives the colour dialogs against a small window and checks what the window's colours are while
 * a dialog is open and after it closes. A test sets the window's starting colours, registers a
 * handler with modal.Expect and then opens the dialog. The handler clicks the dialog's controls
 * and copies what it sees into locals captured by reference, which are compared once the opening
 * call has returned. Registration has to come first, because the handler does its work during that
 * call.
 */
#include "ShellUiFixture.h"

#include "shell/ui/TfmBarvy.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::lib;

namespace orbela::agendas {

// A window with the messages window's four row colours.
class TfmMessages : public QWidget, public TfmAbs, public IMsgRowColors {
    Q_OBJECT
public:
    TfmMessages() : QWidget(nullptr), TfmAbs(this)
    {
        setObjectName("fmMessages");
        setWindowTitle("Hlášení");
        resize(300, 200);
    }
    TColor MsgColor(int kind) const override { return rows[kind]; }
    void SetMsgColor(int kind, TColor color) override { rows[kind] = color; }
    // Indexed directly by kind, so a kind must lie in 0 to 3. The starting colours differ from the
    // red, blue, green and black that the base setting gives, so a reset shows in every row.
    TColor rows[4] = {clMaroon, clTeal, clPurple, clGray};
};

} // namespace orbela::agendas

using agendas::TfmMessages;

namespace {

using ColourDialogs = test::ShellUiTest;

// Snapshot of a window's colour state. The tests fill it by position, so the member order matters:
// mark comes before lkp, and root is last.
struct TColours {
    TColor form, grid, calc, mark, lkp;
    bool root;
    bool operator==(const TColours&) const = default;
};
TColours Of(const TfmAbs& f)
{
    return {f.GetFormColor(), f.GridColor, f.CalcColor, f.MarkColor, f.LkpColor, f.RootColors};
}
void Set(TfmAbs& f, const TColours& c)
{
    f.SetFormColor(c.form);
    f.SetGridColor(c.grid);
    f.SetCalcColor(c.calc);
    f.SetMarkColor(c.mark);
    f.SetLkpColor(c.lkp);
    f.RootColors = c.root;
}
// Casting to a reference makes a dialog of another type throw std::bad_cast instead of yielding a
// null pointer.
TfmBarvy& Dlg(QDialog& d)
{
    return dynamic_cast<TfmBarvy&>(d);
}

TEST_F(ColourDialogs, ChangesApplyAtOnceAndCancelPutsBackTheColourAndRootColors)
{
    CreateMain();
    MainOptions.clRForm = clAqua;
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    w->SetFormColor(clSilver);
    dialogs.ExpectColor(clRed);
    // These start at values other than the expected ones, so a handler that never ran cannot pass
    // the checks below.
    TColor duringDialog = 0, afterShared = 0;
    bool rootDuring = false;
    QString caption;
    modal.Expect(
        [&](QDialog& d) {
            TfmBarvy& b = Dlg(d);
            caption = b.windowTitle();
            QTest::mouseClick(b.btColorForm, Qt::LeftButton);
            duringDialog = w->GetFormColor();
            b.ckSpolecne->click();
            afterShared = w->GetFormColor();
            rootDuring = w->RootColors;
            EXPECT_FALSE(b.btColorForm->isEnabled());
            EXPECT_FALSE(b.ckPuvodniNastaveni->isEnabled());
            QTest::mouseClick(b.btStorno, Qt::LeftButton);
        },
        "fmBarvy");
    // The form colour goes from silver to red by the picker, then to aqua by the shared box, and
    // Cancel returns it to silver.
    w->ShowColorDialog();
    EXPECT_EQ(caption, QString::fromUtf8("Barva formuláře - Hlášení"));
    // A single entry shows that the picker opened once, and that it was offered the colour the
    // window had before the click.
    EXPECT_EQ(dialogs.ColorsOffered(), std::vector<quint32>{clSilver});
    EXPECT_EQ(duringDialog, clRed);
    EXPECT_EQ(afterShared, clAqua);
    EXPECT_TRUE(rootDuring);
    EXPECT_EQ(w->GetFormColor(), clSilver);
    EXPECT_FALSE(w->RootColors);
}

TEST_F(ColourDialogs, SharedOnAndOffAndBaseOnAndOffBringBackTheWindowsOwnColour)
{
    CreateMain();
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    w->SetFormColor(clCream);
    bool baseCheckedAfter = true;
    modal.Expect([&](QDialog& d) {
        TfmBarvy& b = Dlg(d);
        EXPECT_FALSE(b.ckPuvodniNastaveni->isChecked()); // not the designed colour
        // The first click switches the shared colours on and the second switches them off, so
        // cream must return and RootColors must be false again.
        b.ckSpolecne->click();
        b.ckSpolecne->click();
        EXPECT_EQ(w->GetFormColor(), clCream);
        EXPECT_FALSE(w->RootColors);
        b.ckPuvodniNastaveni->click();
        EXPECT_EQ(w->GetFormColor(), w->GetDesignColor());
        EXPECT_TRUE(b.ckPuvodniNastaveni->isChecked());
        b.ckPuvodniNastaveni->click();
        baseCheckedAfter = b.ckPuvodniNastaveni->isChecked();
        QTest::mouseClick(b.btOK, Qt::LeftButton);
    });
    w->ShowColorDialog();
    EXPECT_EQ(w->GetFormColor(), clCream);
    EXPECT_FALSE(baseCheckedAfter);
}

TEST_F(ColourDialogs, AgendaDialogHandlesFiveColours)
{
    CreateMain();
    MainOptions.clRForm = clAqua;
    MainOptions.clRGrid = clCream;
    MainOptions.clRCalc = clMaroon;
    MainOptions.clRLkp = clTeal;
    MainOptions.clRSel = clLime;
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    // Gives the grid a base colour of its own, which the snapshot taken after the base click must
    // contain.
    w->DesignGridColor = clSkyBlue;
    const TColours own{clSilver, clWhite, clPurple, clOlive, clFuchsia, false};
    Set(*w, own);
    TColours shared{}, base{};
    dialogs.ExpectColor(clRed);
    modal.Expect(
        [&](QDialog& d) {
            auto& b = dynamic_cast<TfmBarvyDb&>(d);
            QTest::mouseClick(b.btColorGrid, Qt::LeftButton);
            EXPECT_EQ(w->GridColor, clRed);
            b.ckSpolecne->click();
            shared = Of(*w);
            for (QPushButton* bt : {b.btColorForm, b.btColorGrid, b.btColorBaMR, b.btColorFoLK, b.btColorFoCalcFld})
                EXPECT_FALSE(bt->isEnabled()) << bt->objectName().toStdString();
            b.ckSpolecne->click();
            EXPECT_EQ(w->GridColor, clRed); // the five from before come back
            b.ckPuvodniNastaveni->click();
            base = Of(*w);
            EXPECT_TRUE(b.ckPuvodniNastaveni->isChecked());
            // At this point the window shows the base colours. The final check expects the state
            // from before the dialog opened, so the grid ends white, not the red picked on the
            // way.
            b.reject(); // closed without OK
        },
        "fmBarvyDb");
    RunColorDialog<TfmBarvyDb>(*w);
    // The fourth value, lime, comes from clRSel and the fifth, teal, from clRLkp, although the
    // options above are set in the opposite order.
    EXPECT_EQ(shared, (TColours{clAqua, clCream, clMaroon, clLime, clTeal, true}));
    EXPECT_EQ(base, (TColours{w->GetDesignColor(), clSkyBlue, clNavy, clYellow, clBlue, false}));
    EXPECT_EQ(Of(*w), own);
}

TEST_F(ColourDialogs, MessagesDialogBaseGivesTheFourRowColoursAndSharedLeavesThemAlone)
{
    CreateMain();
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    w->SetFormColor(w->GetDesignColor());
    Set(*w, {w->GetDesignColor(), w->DesignGridColor, clNavy, clYellow, clBlue, false});
    // Everything else at its base: the four rows alone keep the box unchecked.
    const TColours atOpen = Of(*w);
    bool checkedAtOpen = true;
    std::vector<TColor> afterShared, afterBase;
    modal.Expect(
        [&](QDialog& d) {
            auto& b = dynamic_cast<TfmBarvyMsg&>(d);
            checkedAtOpen = b.ckPuvodniNastaveni->isChecked();
            b.ckSpolecne->click();
            // Copied while the dialog is open, since Cancel puts the rows back before the
            // comparisons run.
            afterShared.assign(std::begin(w->rows), std::end(w->rows));
            b.ckSpolecne->click();
            b.ckPuvodniNastaveni->click();
            afterBase.assign(std::begin(w->rows), std::end(w->rows));
            EXPECT_TRUE(b.ckPuvodniNastaveni->isChecked());
            QTest::mouseClick(b.btStorno, Qt::LeftButton);
        },
        "fmBarvyMsg");
    RunColorDialog<TfmBarvyMsg>(*w);
    EXPECT_FALSE(checkedAtOpen);
    EXPECT_EQ(afterShared, (std::vector<TColor>{clMaroon, clTeal, clPurple, clGray}));
    EXPECT_EQ(afterBase, (std::vector<TColor>{clRed, clBlue, clGreen, clBlack}));
    EXPECT_EQ(std::vector<TColor>(std::begin(w->rows), std::end(w->rows)),
              (std::vector<TColor>{clMaroon, clTeal, clPurple, clGray})); // Cancel: all nine back
    EXPECT_EQ(Of(*w), atOpen);
}

TEST_F(ColourDialogs, MessagesDialogChangesARowColour)
{
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    dialogs.ExpectColor(clLime);
    modal.Expect([&](QDialog& d) {
        auto& b = dynamic_cast<TfmBarvyMsg&>(d);
        QTest::mouseClick(b.btColorMsgTip, Qt::LeftButton);
        QTest::mouseClick(b.btOK, Qt::LeftButton);
    });
    EXPECT_EQ(RunColorDialog<TfmBarvyMsg>(*w), ui::IDOK);
    // Lime is not among the four starting row colours, so finding it here proves that the pick
    // reached the window and that OK kept it.
    EXPECT_EQ(w->rows[IMsgRowColors::mcTip], clLime);
}

// The two dialogs are nested: the first handler triggers the colour command, which opens the
// second dialog, and that one is handled and closed before the first handler goes on to its own
// done call. The handlers are therefore registered in opening order.
TEST_F(ColourDialogs, ASecondDialogIsShiftedAndHasNoColourCommand)
{
    TFormPtr<TfmMessages> w(CreateForm<TfmMessages>());
    QRect first, second;
    bool firstHasCommand = false, secondHasCommand = true;
    modal.Expect([&](QDialog& d) {
        TfmBarvy& b = Dlg(d);
        first = b.FormGeometry();
        firstHasCommand = b.ColorCommand() != nullptr;
        b.ColorCommand()->trigger(); // the colour dialog of the colour dialog
        b.done(ui::IDOK);
    });
    modal.Expect([&](QDialog& d) {
        TfmBarvy& b = Dlg(d);
        second = b.FormGeometry();
        secondHasCommand = b.ColorCommand() != nullptr;
        b.done(ui::IDOK);
    });
    w->ShowColorDialog();
    EXPECT_TRUE(firstHasCommand);
    EXPECT_FALSE(secondHasCommand);
    // With the first dialog at (100, 80), for example, the second must be at (110, 90).
    EXPECT_EQ(second.topLeft(), first.topLeft() + QPoint(10, 10));
}

} // namespace

#include "ColourDialogsTest.moc"
