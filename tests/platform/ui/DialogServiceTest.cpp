/*
 * Checks that the program's dialogs can be answered without a user. Free functions such as
 * PickColor, ShowMsgList and RunModal pass each dialog to the service or runner now set, and
 * creating a scripted one is enough to set it. A script is a queue: expectations are added first,
 * the calls use them up in order, and Verify and Report then tell what went wrong. With no service
 * or runner set, dialogs count as cancelled or answer 0.
 */
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbela::ui;

namespace {

TEST(ScriptedDialogService, AnswersEachKindOfDialogInItsTurn)
{
    TScriptedDialogService s;
    // The order here must be the order of the calls below. The list answers give the result and
    // then the chosen index, and the check adds its warning flag.
    s.ExpectColor(0xFF0000).ExpectColorCancelled().ExpectList(IDOK, 2).ExpectCheck(IDOK, 1, true).Expect("/tmp/x");

    quint32 color = 0x80000005;
    EXPECT_TRUE(PickColor(color));
    EXPECT_EQ(color, 0xFF0000u);
    EXPECT_FALSE(PickColor(color)); // Cancel keeps the colour
    EXPECT_EQ(color, 0xFF0000u);
    // The colour is recorded as it was offered, before the answer: the second call offers 0xFF0000
    // because the first had changed the variable.
    EXPECT_EQ(s.ColorsOffered(), (std::vector<quint32>{0x80000005, 0xFF0000}));

    // Starts outside the three lines, so the 2 below can only come from the script.
    int index = 7;
    EXPECT_EQ(ShowMsgList("Vzory", {"a", "b", "c"}, index), IDOK);
    EXPECT_EQ(index, 2);
    bool isWarning = false;
    EXPECT_EQ(ShowCheckMessages("Kontrola", {"e1"}, {"w1", "w2"}, index, isWarning), IDOK);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(isWarning);
    EXPECT_EQ(DialogService().OpenFileName("Soubor", {}, {}), "/tmp/x");

    // Plain lists and checks share one record in the order shown, told apart by the check flag.
    ASSERT_EQ(s.Lists().size(), 2u);
    EXPECT_EQ(s.Lists()[0].lines, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(s.Lists()[0].check);
    EXPECT_EQ(s.Lists()[1].errors, QStringList{"e1"});
    EXPECT_EQ(s.Lists()[1].warnings, (QStringList{"w1", "w2"}));
    EXPECT_TRUE(s.Verify()) << s.Report().toStdString();
}

TEST(ScriptedDialogService, AnUnexpectedOrOutOfTurnDialogFails)
{
    TScriptedDialogService s;
    int index = 0;
    bool isWarning = true;
    EXPECT_THROW(ShowCheckMessages("Kontrola", {"e"}, {}, index, isWarning), TUnexpectedMessage);
    s.ExpectList(IDOK, 0);
    // A list was expected, so a check dialog does not use up that answer but throws, just as with
    // an empty script above.
    EXPECT_THROW(ShowCheckMessages("Kontrola", {"e"}, {}, index, isWarning), TUnexpectedMessage);
    EXPECT_TRUE(s.Report().contains("list dialog was expected"));
    EXPECT_FALSE(s.Verify());
}

TEST(ScriptedDialogService, ADialogWhileATransactionIsOpenIsAFailure)
{
    const auto saved = IsTransactionOpen;
    // A replaceable function for the whole process: the old one is kept and put back right after
    // the call, before the checks.
    IsTransactionOpen = [] { return true; };
    TScriptedDialogService s;
    s.ExpectList(IDCANCEL);
    int index = 0;
    // The dialog is still answered as scripted; the open transaction shows only afterwards, in
    // Verify and Report.
    EXPECT_EQ(ShowMsgList("Vzory", {"a"}, index), IDCANCEL);
    IsTransactionOpen = saved;
    EXPECT_FALSE(s.Verify());
    EXPECT_TRUE(s.Report().contains("transaction"));
}

TEST(DialogService, WithoutAServiceEveryDialogIsCancelled)
{
    // Returns the service set before, which must be put back at the end for the tests that follow.
    IDialogService* previous = SetDialogService(nullptr);
    quint32 color = 5;
    EXPECT_FALSE(PickColor(color));
    EXPECT_EQ(color, 5u);
    int index = 3;
    bool isWarning = true;
    EXPECT_EQ(ShowMsgList("x", {"a"}, index), IDCANCEL);
    // Cancelling sets the index to -1 and not to the 3 passed in, and clears the warning flag
    // below, while a colour keeps its value.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ShowCheckMessages("x", {}, {"w"}, index, isWarning), IDCANCEL);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(isWarning);
    EXPECT_FALSE(OpenUrl(QUrl::fromLocalFile("/tmp/x.xlsx"))); // no desktop: nothing opened
    SetDialogService(previous);
}

// Opening a URL needs no expectation, so Verify holds without one. It is recorded even when the
// answer is set to false.
TEST(ScriptedDialogService, RecordsEveryOpenedUrlAndAnswersAsSet)
{
    TScriptedDialogService d;
    EXPECT_TRUE(OpenUrl(QUrl("mailto:info@example.cz")));
    d.SetOpenUrlResult(false);
    EXPECT_FALSE(OpenUrl(QUrl::fromLocalFile("/tmp/a.xlsx")));
    ASSERT_EQ(d.OpenedUrls().size(), 2u);
    EXPECT_EQ(d.OpenedUrls()[1].toLocalFile(), "/tmp/a.xlsx");
    EXPECT_TRUE(d.Verify());
}

// A dialog with OK and Cancel, as the program's small dialogs are.
struct TOkCancel : QDialog {
    TOkCancel()
    {
        // The modal runner checks and records dialogs by this object name.
        setObjectName("dlgTest");
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        ok = box->button(QDialogButtonBox::Ok);
        // The button box only emits signals; without these two connections its buttons would not
        // end the dialog.
        connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Belongs to the button box, which the dialog owns as its parent; kept so that a step can
    // click it.
    QPushButton* ok;
};

TEST(ScriptedModalRunner, RunsTheStepOnTheShownDialogAndAnswersItsResult)
{
    // Each expectation is a step run on the open dialog, with an optional object name to check.
    // The three steps end it in different ways: a click on OK, the Escape key, and done with a
    // code of its own.
    TScriptedModalRunner r;
    bool shownDuringStep = false;
    r.Expect(
         [&](QDialog& d) {
             // Visibility is noted inside the step, since the dialog is hidden again once RunModal
             // returns. The cast holds only because this test runs no other dialog type.
             shownDuringStep = d.isVisible() && d.isModal();
             QTest::mouseClick(static_cast<TOkCancel&>(d).ok, Qt::LeftButton);
         },
         "dlgTest")
        .Expect([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); })
        .Expect([](QDialog& d) { d.done(IDIGNORE); });
    TOkCancel d;
    EXPECT_EQ(RunModal(d), QDialog::Accepted);
    EXPECT_TRUE(shownDuringStep);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(RunModal(d), QDialog::Rejected);
    EXPECT_EQ(RunModal(d), IDIGNORE);
    EXPECT_EQ(r.Shown(), (QStringList{"dlgTest", "dlgTest", "dlgTest"}));
    EXPECT_TRUE(r.Verify()) << r.Report().toStdString();
}

TEST(ScriptedModalRunner, RecordsMisuse)
{
    TScriptedModalRunner r;
    TOkCancel d;
    EXPECT_THROW(RunModal(d), TUnexpectedMessage);
    // Wrong on two counts: the name does not match, and the step leaves the dialog open. Neither
    // throws; both go into the report beside the unexpected dialog from before.
    r.Expect([](QDialog&) {}, "dlgOther");
    EXPECT_EQ(RunModal(d), 0); // left open: closed with 0
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(r.Verify());
    EXPECT_TRUE(r.Report().contains("unexpected"));
    EXPECT_TRUE(r.Report().contains("dlgOther"));
    EXPECT_TRUE(r.Report().contains("left open"));
}

TEST(ModalRunner, WithoutARunnerADialogIsNotShownAndAnswersZero)
{
    // Removes the runner for this test only; the previous one is put back at the end.
    IModalRunner* previous = SetModalRunner(nullptr);
    TOkCancel d;
    EXPECT_EQ(RunModal(d), 0);
    EXPECT_FALSE(d.isVisible());
    SetModalRunner(previous);
}

} // namespace
