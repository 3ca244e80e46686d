/*
 * Drives the small modal dialogs of the shell through their real buttons and keys: the message
 * list, the questions for a text or a number, the progress dialog and the colour chooser. A test
 * first queues a step with modal.Expect, then calls the function that opens the dialog; the step
 * runs while the dialog is open, and the answer and output parameters are checked after it. Output
 * variables start with values the call must change, so an untouched one shows. Two tests install
 * the program's dialog service for their duration and put the previous one back. The later list
 * tests show the form without running it modally, to measure and read its painting.
 */
#include "ShellUiFixture.h"

#include "lib/ctrls/ui/FSpinEdit.h"
#include "shell/ui/ShellDialogService.h"
#include "shell/ui/TfmAsk.h"
#include "shell/ui/TfmMsgList.h"
#include "shell/ui/TfmProgress.h"

#include "lib/utils/ui/QtColors.h"

#include <QColorDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using namespace orbela;
using namespace orbela::shell;

namespace {

using MsgList = test::ShellUiTest;
using AskDialogs = test::ShellUiTest;
using ProgressDialog = test::ShellUiTest;
using ColourChooser = test::ShellUiTest;

// The reference cast throws std::bad_cast when another dialog was opened, so a wrong dialog fails
// the test at once instead of being read as a list.
TfmMsgList& List(QDialog& d)
{
    return dynamic_cast<TfmMsgList&>(d);
}

void Select(TfmMsgList& l, int row)
{
    l.lbMsgs->setCurrentIndex(l.lbMsgs->Lines()->index(row));
}

// The list opens with its first line selected; the step moves to row 2 and confirms, and the
// function hands that row back. The values seen inside the step are copied out, since the dialog
// has ended when they are compared.
TEST_F(MsgList, ChoosingALineAnswersOkAndItsIndex)
{
    bool firstSelected = false;
    QString ok, cancel;
    modal.Expect(
        [&](QDialog& d) {
            TfmMsgList& l = List(d);
            firstSelected = l.ItemIndex() == 0;
            ok = l.btOpravit->text();
            cancel = l.btIgnorovat->text();
            Select(l, 2);
            QTest::mouseClick(l.btOpravit, Qt::LeftButton);
        },
        "fmMsgList");
    // -5 is neither a row nor the -1 that stands for no line, so an index left unwritten would
    // show.
    int index = -5;
    EXPECT_EQ(ShowMsgListDialog("Vzory", {"a", "b", "c"}, index), ui::IDOK);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(firstSelected);
    EXPECT_EQ(ok, "&OK");
    EXPECT_EQ(cancel, "&Storno");
}

TEST_F(MsgList, EscAnswersTheCancelButtonsIgnoreAndNoLine)
{
    modal.Expect([](QDialog& d) { QTest::keyClick(List(d).lbMsgs, Qt::Key_Escape); });
    int index = 5;
    // In this list the second button reads "&Storno" but still answers IDIGNORE, and Esc works as
    // that button. A caller that tests for IDCANCEL would miss it.
    EXPECT_EQ(ShowMsgListDialog("Vzory", {"a", "b"}, index), ui::IDIGNORE);
    EXPECT_EQ(index, -1);
}

TEST_F(MsgList, ADoubleClickOnTheSelectedLineIsOk)
{
    modal.Expect([](QDialog& d) {
        TfmMsgList& l = List(d);
        // Pending layout events are handled first, because visualRect() is needed for the mouse
        // position and depends on the laid-out list.
        QApplication::processEvents();
        const QRect r = l.lbMsgs->visualRect(l.lbMsgs->Lines()->index(1));
        // Row 0 is selected at the start, so a single click selects row 1 before the double click
        // confirms it.
        QTest::mouseClick(l.lbMsgs->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(l.lbMsgs->viewport(), Qt::LeftButton, {}, r.center());
    });
    int index = -1;
    EXPECT_EQ(ShowMsgListDialog("Vzory", {"a", "b", "c"}, index), ui::IDOK);
    EXPECT_EQ(index, 1);
}

// Errors and warnings are shown as one list, and the chosen row is turned back into a place in its
// own list. With two errors, row 3 is the warning at index 3 - 2 = 1, while row 1 is still the
// error at index 1.
TEST_F(MsgList, CheckMessagesPutErrorsFirstAndTellWhichListTheLineIsFrom)
{
    const QStringList errors{"Chybí datum", "Chybí částka"};
    const QStringList warnings{"Varování 1", "Varování 2", "Varování 3"};
    const struct {
        int row;
        int index;
        bool isWarning;
    } cases[] = {{3, 1, true}, {0, 0, false}, {1, 1, false}, {2, 0, true}, {4, 2, true}};
    for (const auto& c : cases) {
        bool ignoreEnabled = true;
        int bold = -1;
        QStringList shown;
        modal.Expect([&](QDialog& d) {
            TfmMsgList& l = List(d);
            ignoreEnabled = l.btIgnorovat->isEnabled();
            // BoldRows is the number of leading rows that are errors, two here, so the warnings
            // start at the first row that is not bold.
            bold = l.lbMsgs->LineDelegate()->BoldRows;
            shown = l.lbMsgs->Lines()->stringList();
            Select(l, c.row);
            QTest::keyClick(l.lbMsgs, Qt::Key_Return); // the default button
        });
        int index = -5;
        // It starts as the opposite of the expected answer, so each case proves that the call
        // writes it.
        bool isWarning = !c.isWarning;
        EXPECT_EQ(ShowCheckMessagesDialog("Kontrola", errors, warnings, index, isWarning), ui::IDOK);
        EXPECT_EQ(index, c.index) << c.row;
        EXPECT_EQ(isWarning, c.isWarning) << c.row;
        EXPECT_FALSE(ignoreEnabled);
        EXPECT_EQ(bold, 2);
        EXPECT_EQ(shown, errors + warnings);
    }
}

TEST_F(MsgList, WarningsAloneCanBeIgnoredAndErrorsCannot)
{
    modal.Expect([](QDialog& d) { QTest::mouseClick(List(d).btIgnorovat, Qt::LeftButton); });
    int index = 3;
    bool isWarning = true;
    EXPECT_EQ(ShowCheckMessagesDialog("Kontrola", {}, {"w"}, index, isWarning), ui::IDIGNORE);
    // Ignoring chooses no line, so the old index 3 becomes -1 and the warning flag is cleared
    // along with it.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(isWarning);

    // With errors Esc cannot press the disabled "&Ignorovat": it closes the
    // dialog, which answers Cancel.
    modal.Expect([](QDialog& d) { QTest::keyClick(List(d).lbMsgs, Qt::Key_Escape); });
    EXPECT_EQ(ShowCheckMessagesDialog("Kontrola", {"e"}, {"w"}, index, isWarning), ui::IDCANCEL);
    EXPECT_EQ(index, -1);
}

TEST_F(MsgList, TheProgramsServiceShowsTheDialogs)
{
    TQtShellDialogService service;
    // The service is a local object and SetDialogService keeps a pointer to it, so the previous
    // one must be set again before the test ends, or the pointer would outlive the object.
    ui::IDialogService* previous = ui::SetDialogService(&service);
    modal.Expect([](QDialog& d) {
        Select(List(d), 1);
        List(d).btOpravit->click();
    });
    int index = -1;
    bool isWarning = false;
    EXPECT_EQ(ui::ShowCheckMessages("Kontrola", {"e"}, {"w"}, index, isWarning), ui::IDOK);
    EXPECT_TRUE(isWarning);
    // Row 1 of the joined list is the first warning, because one error stands before it; the index
    // is therefore 0 within the warnings.
    EXPECT_EQ(index, 0);
    ui::SetDialogService(previous);
}

TEST_F(ColourChooser, IsQtsOwnDialogRunAsAModalWindowOfTheProgram)
{
    TQtShellDialogService service;
    ui::IDialogService* previous = ui::SetDialogService(&service);
    const QColor picked(0x12, 0x34, 0x56);
    QColor offered;
    bool own = false;
    modal.Expect(
        [&](QDialog& d) {
            auto& chooser = dynamic_cast<QColorDialog&>(d);
            offered = chooser.currentColor();
            // Not the platform theme's chooser (GTK's stays drawn after it closes).
            own = chooser.testOption(QColorDialog::DontUseNativeDialog)
                  || QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
            chooser.setCurrentColor(picked);
            chooser.accept();
        },
        "ColorDialog");
    // Queued steps are used in order: the first chooser is accepted with the picked colour, the
    // second is rejected.
    modal.Expect([](QDialog& d) { d.reject(); }, "ColorDialog");
    // Green sits in the middle byte, so this value reads the same whichever end red is on. The
    // picked colour has three different bytes and is compared through FromQColor, which settles
    // the order.
    quint32 color = 0x00FF00;
    EXPECT_TRUE(ui::PickColor(color));
    EXPECT_EQ(offered, QColor(0, 0xFF, 0));
    EXPECT_TRUE(own);
    EXPECT_EQ(color, lib::FromQColor(picked));
    EXPECT_FALSE(ui::PickColor(color)); // cancelled: the colour stays
    EXPECT_EQ(color, lib::FromQColor(picked));
    ui::SetDialogService(previous);
}

// A line's height depends on where its text wraps, so the delegate must measure for the current
// width and again after a resize. The short lines give the height of one row of text, the long one
// the wrapped height.
TEST_F(MsgList, LineHeightsAreMeasuredForTheWidthAndAgainAfterAResize)
{
    TFormPtr<TfmMsgList> d(CreateForm<TfmMsgList>());
    const QString longLine = QString("slovo ").repeated(60).trimmed();
    d->SetLines({"krátká", longLine, "krátká"});
    d->show();
    Select(*d, 2);
    TMsgLineDelegate* del = d->lbMsgs->LineDelegate();
    const QFontMetrics fm(d->lbMsgs->font());
    // The text gets what the arrow and 4 pixels of spacing leave of the viewport. The expected
    // heights hold only if the delegate wraps at this same width.
    const int textWidth = d->lbMsgs->viewport()->width() - TinyArrowRight().width() - 4;
    EXPECT_EQ(del->LineHeight(0), fm.height() + 2);
    EXPECT_EQ(del->LineHeight(1),
              fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, longLine).height() + 2);
    const int wide = del->LineHeight(1);
    d->resize(d->width() / 2, d->height());
    // The resize reaches the list through the event loop; without this the old measurements would
    // be compared.
    QApplication::processEvents();
    EXPECT_GT(del->LineHeight(1), wide); // narrower: more wrapped lines
    // The view must have laid its rows out again too. A new height in the delegate alone would
    // leave the rows at their old size.
    EXPECT_EQ(d->lbMsgs->visualRect(d->lbMsgs->Lines()->index(1)).height(), del->LineHeight(1));
    EXPECT_EQ(d->ItemIndex(), 2); // the selection stays
}

TEST_F(MsgList, TheArrowIsPaintedInTheInkOfItsLine)
{
    TFormPtr<TfmMsgList> d(CreateForm<TfmMsgList>());
    QPalette p = d->lbMsgs->palette();
    // Each palette role gets a colour of its own, so one pixel tells which role was used to paint
    // it.
    p.setColor(QPalette::Highlight, Qt::blue);
    p.setColor(QPalette::HighlightedText, Qt::yellow);
    p.setColor(QPalette::Text, Qt::red);
    p.setColor(QPalette::Base, Qt::white);
    d->lbMsgs->setPalette(p);
    d->SetLines({"první", "druhá"});
    d->show();
    QApplication::processEvents();
    const QImage image = d->lbMsgs->viewport()->grab().toImage();
    const QFontMetrics fm(d->lbMsgs->font());
    // The arrow is centred on the first text row, which has 2 pixels of padding: a font 17 high
    // and an arrow 7 high give (17 - 7 + 2) / 2 = 6. The lower bound of 0 keeps it inside the line
    // when the font is smaller than the arrow.
    const int arrowTop = std::max(0, (fm.height() - TinyArrowRight().height() + 2) / 2);
    const QRect second = d->lbMsgs->visualRect(d->lbMsgs->Lines()->index(1));
    // The arrow's first column (x 2) at its middle row (3).
    EXPECT_EQ(QColor(image.pixel(2, arrowTop + 3)), QColor(Qt::yellow));  // selected line
    EXPECT_EQ(QColor(image.pixel(2, second.top() + arrowTop + 3)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(6, second.top() + arrowTop + 3)), QColor(Qt::white)); // unset pixels stay
}

TEST_F(MsgList, TheDeleteListHasItsButtonAndPlainLines)
{
    QString button;
    // It starts as true because the delete list must turn owner drawing off.
    bool ownerDrawn = true;
    modal.Expect([&](QDialog& d) {
        button = List(d).btOpravit->text();
        ownerDrawn = List(d).lbMsgs->LineDelegate()->OwnerDrawn;
        List(d).btOpravit->click();
    });
    int index = -1;
    EXPECT_EQ(ShowDeleteList("Smazat vzor", {"vzor 1"}, index), ui::IDOK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(button, "S&mazat");
    EXPECT_FALSE(ownerDrawn);
}

TEST_F(AskDialogs, ReportCopyNameIsTakenOnlyOnOk)
{
    modal.Expect([](QDialog& d) {
        auto& a = dynamic_cast<TfmAskStr&>(d);
        a.feStr->setText("Kopie");
        QTest::mouseClick(a.btStorno, Qt::LeftButton);
    });
    QString name = "Výkaz";
    // After Storno the text "Kopie" is dropped and name keeps its value, which the second run then
    // offers again.
    EXPECT_FALSE(AskReportCopyName(name));
    EXPECT_EQ(name, "Výkaz");

    QString offered;
    modal.Expect([&](QDialog& d) {
        auto& a = dynamic_cast<TfmAskStr&>(d);
        offered = a.feStr->text();
        a.feStr->setText("Výkaz 2");
        QTest::keyClick(a.feStr, Qt::Key_Return);
    });
    EXPECT_TRUE(AskReportCopyName(name));
    EXPECT_EQ(offered, "Výkaz");
    EXPECT_EQ(name, "Výkaz 2");
}

// The number is written back whichever way the dialog ends, unlike the copy name above, so the
// return value alone tells whether it was confirmed.
TEST_F(AskDialogs, AskIntegerPlacesTheDialogAndReturnsTheValueAfterCancelToo)
{
    QRect placed;
    QString label, caption;
    int min = 0, max = 0, shown = 0;
    modal.Expect([&](QDialog& d) {
        auto& a = dynamic_cast<TfmAskInteger&>(d);
        placed = a.FormGeometry();
        label = a.laAsk->text();
        caption = a.windowTitle();
        min = a.seNumber->MinValue();
        max = a.seNumber->MaxValue();
        shown = a.seNumber->Value();
        a.seNumber->setText("7");
        QTest::keyClick(a.seNumber, Qt::Key_Escape); // "&Storno"
    });
    int value = 3;
    // The limits are 1 and 24, and the last two arguments are left and top. The top of 100 is
    // taken as given, while -1 leaves the left to the dialog.
    EXPECT_FALSE(AskInteger(value, 1, 24, "Kopie", "Počet kopií", -1, 100));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(placed.top(), 100);
    EXPECT_EQ(label, QString::fromUtf8("Počet kopií"));
    EXPECT_EQ(caption, "Kopie");
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 24);
    EXPECT_EQ(shown, 3);

    // Left −1 keeps the dialog's own left (centred on the screen here).
    int ownLeft = 0;
    modal.Expect([&](QDialog& d) {
        ownLeft = dynamic_cast<TfmAbs&>(d).FormGeometry().left();
        d.done(ui::IDCANCEL);
    });
    AskInteger(value, 1, 24, "Kopie", "Počet kopií", -1, -1);
    // placed is from the first run, which set the top, and ownLeft from a run that set neither.
    // Equal values show that setting one side does not disturb the other.
    EXPECT_EQ(placed.left(), ownLeft);
}

TEST_F(AskDialogs, ANumberConfirmedWithoutLeavingTheEditIsHeldToTheLimits)
{
    modal.Expect([](QDialog& d) {
        auto& a = dynamic_cast<TfmAskInteger&>(d);
        a.seNumber->setText("30");
        // click() does not move the focus, so the edit gets no focus-out event on which to correct
        // itself. The 30 must be brought down to 24 when the value is taken.
        a.btOK->click(); // as Alt+O does: the focus stays in the edit
    });
    int value = 1;
    EXPECT_TRUE(AskInteger(value, 1, 24, "Kopie", "Počet kopií", 10, 10));
    EXPECT_EQ(value, 24);
}

// Runs the shown progress dialog until it ends (at most 10 s).
void RunUntilClosed(QDialog& d)
{
    QElapsedTimer t;
    t.start();
    // The steps run from the event loop, so it has to be turned while the dialog is visible. The
    // time limit ends the loop even when a dialog never closes.
    while (d.isVisible() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// With a maximum of 7 and an advance of 2, the steps start at 0, 2, 4 and 6. The fourth reaches 8,
// which ends the run: Position() keeps the overshoot and the bar stops at its own maximum, 7.
TEST_F(ProgressDialog, EndsWithOkAtTheMaximum)
{
    // Given the address of the global pointer, CreateForm also stores the new form there, which
    // the next line checks.
    TFormPtr<TfmProgress> p(CreateForm(&fmProgress));
    EXPECT_EQ(fmProgress, p.get());
    int steps = 0;
    QList<int> bar;
    p->Prepare("Přepočet", "Počítám zůstatky", [&](int& pos) {
        ++steps;
        pos += 2;
        bar << p->ProgressBar1->value();
    }, 7);
    EXPECT_EQ(p->laPopisAkce->text(), QString::fromUtf8("Počítám zůstatky"));
    modal.Expect(RunUntilClosed);
    EXPECT_EQ(ui::RunModal(*p), ui::IDOK);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(p->Position(), 8);
    EXPECT_EQ(bar, (QList<int>{0, 2, 4, 6})); // the bar follows after each step
    EXPECT_EQ(p->ProgressBar1->value(), 7);
}

// The click comes from inside the third step. That step runs to its end, and the stop is noticed
// before a fourth begins, so the count stays 3.
TEST_F(ProgressDialog, StornoStopsBeforeTheNextStep)
{
    TFormPtr<TfmProgress> p(CreateForm<TfmProgress>());
    int steps = 0;
    p->Prepare("Přepočet", "", [&](int& pos) {
        ++steps;
        ++pos;
        if (steps == 3)
            QTest::mouseClick(p->btStorno, Qt::LeftButton);
    }, 100);
    modal.Expect(RunUntilClosed);
    EXPECT_EQ(ui::RunModal(*p), ui::IDCANCEL);
    EXPECT_EQ(steps, 3);
}

// The end depends on the position and not on the number of calls. A step that leaves it at 0 is
// called again and again, even with a maximum of 1, until Storno ends the dialog.
TEST_F(ProgressDialog, AStepThatNeverAdvancesRunsUntilStorno)
{
    TFormPtr<TfmProgress> p(CreateForm<TfmProgress>());
    int steps = 0;
    p->Prepare("Přepočet", "", [&](int&) {
        if (++steps == 50)
            p->btStorno->click();
    }, 1);
    modal.Expect(RunUntilClosed);
    EXPECT_EQ(ui::RunModal(*p), ui::IDCANCEL);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(p->Position(), 0);
}

TEST_F(ProgressDialog, AStartRequestWhileRunningDoesNotRestartTheSteps)
{
    TFormPtr<TfmProgress> p(CreateForm<TfmProgress>());
    QList<int> positions;
    p->Prepare("Přepočet", "", [&](int& pos) {
        positions << pos;
        if (pos == 2) {
            // The request comes in the middle of the step at position 2. If it started a nested or
            // new run, positions would repeat in the list; the expected 0 to 4 has each once.
            p->RunSteps(); // re-activation while the steps run
            QEvent activation(QEvent::ActivationChange);
            QApplication::sendEvent(p.get(), &activation);
        }
        ++pos;
    }, 5);
    modal.Expect(RunUntilClosed);
    EXPECT_EQ(ui::RunModal(*p), ui::IDOK);
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3, 4}));
    // After the end the steps are forgotten: a late start does nothing.
    p->RunSteps();
    EXPECT_EQ(positions.size(), 5);
}

TEST_F(ProgressDialog, AFailingStepIsReportedAndEndsTheDialog)
{
    TFormPtr<TfmProgress> p(CreateForm<TfmProgress>());
    p->Prepare("Přepočet", "", [&](int& pos) {
        if (++pos == 2)
            throw std::runtime_error("Disk je plný");
    }, 5);
    messages.Expect(ui::IDOK, "Disk je plný");
    modal.Expect(RunUntilClosed);
    // The exception does not leave RunModal: its text goes into a message box, the remaining steps
    // are dropped and the dialog answers Cancel.
    EXPECT_EQ(ui::RunModal(*p), ui::IDCANCEL);
}

} // namespace
