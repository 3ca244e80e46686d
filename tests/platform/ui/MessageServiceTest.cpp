/*
 * Exercises message boxes and file choosers through scripted services, then the Qt message box
 * itself. A scripted service puts itself behind MessageService() or DialogService() while it lives
 * and answers from its queue, so the tests call those accessors and then read the record kept by
 * the object. The Qt tests call their service directly and must arm WhenBoxAppears first, because
 * MessageBox returns after the box has been answered from inside its own event loop. The armed
 * action copies what the box shows into locals, which are checked once the call is back.
 */
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/QtMessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace orbela::ui;

namespace {

TEST(ScriptedMessageService, AnswersQueuedBoxesInOrderAndRecordsThem)
{
    TScriptedMessageService s;
    // The text is matched as a part: "Uložit" accepts "Uložit záznam?". Without a text, as in the
    // second entry, "Hotovo" passes too.
    s.Expect(IDNO, "Uložit").Expect(IDOK);
    EXPECT_EQ(MessageService().MessageBox("Uložit záznam?", "Orbela", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageService().MessageBox("Hotovo", "Orbela", MB_OK), IDOK);
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[0].caption, QStringLiteral("Orbela"));
    // MB_YESNO is 4 and MB_ICONQUESTION is 32: the flags are recorded whole, icon included.
    EXPECT_EQ(s.Shown()[0].flags, 36);
    EXPECT_TRUE(s.Verify()) << s.Report().toStdString();
}

TEST(ScriptedMessageService, RecordsEveryKindOfMisuse)
{
    TScriptedMessageService s;
    s.Expect(IDYES, "Smazat", MB_YESNO).Expect(IDOK, "nikdy");
    // Wrong text and wrong style: answered, but both recorded.
    EXPECT_EQ(MessageService().MessageBox("Uložit?", "c", MB_YESNOCANCEL), IDYES);
    // One call leaves two entries: "Uložit?" does not contain "Smazat", and MB_YESNOCANCEL is not
    // the expected MB_YESNO.
    EXPECT_EQ(s.Failures().size(), 2);
    // A box nobody expected cannot be answered.
    TScriptedMessageService inner; // nested: installs itself over s
    // The queue of s still holds "nikdy", but inner is the one asked and its queue is empty. The
    // failure is recorded as well as thrown, so Verify reports it even where the exception was
    // caught.
    EXPECT_THROW(MessageService().MessageBox("Neočekávaná", "c", MB_OK), TUnexpectedMessage);
    EXPECT_FALSE(inner.Verify());
    EXPECT_TRUE(inner.Failures().first().contains("Neočekávaná"));
    // The expectation that was never used is reported by Verify.
    EXPECT_FALSE(s.Verify());
    EXPECT_TRUE(s.Report().contains("nikdy"));
}

TEST(ScriptedMessageService, BoxWhileTransactionIsOpenIsAFailure)
{
    bool open = true;
    IsTransactionOpen = [&] { return open; };
    TScriptedMessageService s;
    s.Expect(IDOK).Expect(IDOK);
    MessageService().MessageBox("Během transakce", "c", MB_OK);
    open = false;
    MessageService().MessageBox("Po transakci", "c", MB_OK);
    // The hook refers to the local variable open, so it is cleared before the test can end. The
    // ASSERT comes after it, since a failed ASSERT returns at once.
    IsTransactionOpen = nullptr;
    ASSERT_EQ(s.Failures().size(), 1);
    EXPECT_TRUE(s.Failures().first().contains("Během transakce"));
    EXPECT_TRUE(s.Failures().first().contains("transaction"));
}

TEST(ScriptedMessageService, PreviousServiceComesBackAndDefaultButtonsFollowTheFlags)
{
    IMessageService* before = &MessageService();
    {
        TScriptedMessageService s;
        EXPECT_EQ(&MessageService(), &s);
    }
    EXPECT_EQ(&MessageService(), before);

    struct Case { int flags; int expected; };
    // MB_DEFBUTTON3 on a box with two buttons has no third to name, so the answer falls back to
    // the first, IDOK.
    for (const Case c : {Case{MB_OK, IDOK}, Case{MB_YESNO, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                         Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
                         Case{MB_RETRYCANCEL | MB_ICONHAND, IDRETRY}})
        EXPECT_EQ(DefaultButtonOf(c.flags), c.expected) << c.flags;
}

TEST(ScriptedDialogService, AnswersChoosersAndCancelLeavesFolderEmpty)
{
    TScriptedDialogService d;
    d.Expect("/data/zalohy").Expect("");
    QString folder = "/start";
    EXPECT_TRUE(DialogService().SelectFolder("Vyberte složku", folder, false));
    EXPECT_EQ(folder, QStringLiteral("/data/zalohy"));
    // The empty answer means cancel: the call returns false and clears even the folder chosen just
    // before.
    EXPECT_FALSE(DialogService().SelectFolder("Vyberte složku", folder, false));
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_THROW(DialogService().OpenFileName("Otevřít", "/", "*"), TUnexpectedMessage);
    EXPECT_FALSE(d.Verify());
}

// Runs action on the first message box that appears, from the event loop the
// box itself runs, so the test never blocks in exec().
void WhenBoxAppears(std::function<void(QMessageBox*)> action)
{
    // The box does not exist yet when this is called, so the timer looks for it every 10 ms.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the action, which may run events itself and would otherwise be
            // started again. The timer is deleted later because its own signal is still being
            // handled.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

TEST(QtMessageService, ButtonsIconsCaptionAndDefaultFollowTheWindowsFlags)
{
    TQtMessageService qt;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    WhenBoxAppears([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->defaultButton()->click(); // what Enter does
    });
    EXPECT_EQ(qt.MessageBox("Uložit záznam?", "Orbela - Banky", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(caption, QStringLiteral("Orbela - Banky"));
    EXPECT_EQ(text, QStringLiteral("Uložit záznam?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    // The order of the buttons is left out of the check, so they are sorted before the comparison.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Ano", "&Ne", "Storno"}));
}

TEST(QtMessageService, EveryKindOfLineBreakShowsAsOneLine)
{
    TQtMessageService qt;
    QString text;
    WhenBoxAppears([&](QMessageBox* box) {
        text = box->text();
        box->defaultButton()->click();
    });
    // Both "\n\r" and "\r\n" are one break, and so is a lone "\r" or "\n". Between B and C stand
    // two "\n\r" pairs, hence one blank line; pairing the inner "\r\n" first would count three
    // breaks.
    qt.MessageBox("A\n\rB\n\r\n\rC\r\nD\rE\nF", "c", MB_OK);
    EXPECT_EQ(text, QStringLiteral("A\nB\n\nC\nD\nE\nF"));
}

TEST(QtMessageService, EscapeAnswersCancelOrTheLoneOk)
{
    TQtMessageService qt;
    struct Case { int flags; int expected; QMessageBox::Icon icon; };
    for (const Case c : {Case{MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDCANCEL, QMessageBox::Warning},
                         Case{MB_OK | MB_ICONHAND, IDOK, QMessageBox::Critical},
                         Case{MB_RETRYCANCEL | MB_ICONASTERISK, IDCANCEL, QMessageBox::Information}}) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Armed again for each case, as the timer serves one box.
        WhenBoxAppears([&](QMessageBox* box) {
            icon = box->icon();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
        });
        EXPECT_EQ(qt.MessageBox("x", "c", c.flags), c.expected) << c.flags;
        EXPECT_EQ(icon, c.icon) << c.flags;
    }
}

} // namespace
