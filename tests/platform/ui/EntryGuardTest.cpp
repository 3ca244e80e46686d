// No exception leaves the program into Qt: whatever Qt calls (a button's slot
// inside a modal dialog's loop, a timer, a queued call, a shortcut, an event
// filter, a window's close) and whatever it meets there (the silent abort, a
// rule's refusal, a database another station holds), the program goes on,
// says what refused at most once, and the window stays or closes as designed.

#include "platform/db/DBError.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace orbela::ui {
namespace {

const QString kRefusal = QStringLiteral("Datum dokladu není platné.");
const QString kLocked = QStringLiteral("Data jsou zamčena jiným uživatelem. Zkuste to prosím znovu.");

// What the program meets where Qt called it.
struct TError {
    const char* what;
    std::function<void()> raise;
    QString box; // the box's text; empty: no box
};

const TError kErrors[] = {
    {"the silent abort", [] { throw db::EAbort(); }, QString()},
    {"a rule's refusal", [] { throw db::EDatabaseError(kRefusal); }, kRefusal},
    {"the database locked", [] { throw db::EDBEngineError(db::kErrLocked, kLocked); }, kLocked},
};

// Qt's complaint about an exception that reached its event loop, caught.
QStringList g_qtComplaints;
QtMessageHandler g_previousHandler = nullptr;

void CatchQtComplaints(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Qt has caught an exception")))
        g_qtComplaints << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class TWindow : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (onClose)
            onClose();
        event->accept();
    }
};

class TThrowingFilter : public QObject {
public:
    std::function<void()> raise;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9)
            raise();
        return QObject::eventFilter(watched, event);
    }
};

void WaitFor(const bool& done)
{
    for (int i = 0; i < 100 && !done; ++i)
        QTest::qWait(5);
}

class EntryGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_qtComplaints.clear();
        g_previousHandler = qInstallMessageHandler(CatchQtComplaints);
    }
    void TearDown() override { qInstallMessageHandler(g_previousHandler); }

    // Runs one road with the error, answering the box expected; checks that
    // the road came back to the program, with that box alone.
    void Check(const TError& error, const std::function<void(const std::function<void()>&)>& road)
    {
        SCOPED_TRACE(error.what);
        TScriptedMessageService messages;
        if (!error.box.isEmpty())
            messages.Expect(IDOK, error.box);
        bool returned = false;
        try {
            road(error.raise);
            returned = true;
        } catch (...) {
        }
        EXPECT_TRUE(returned) << "the error left Qt's delivery into the program's caller";
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        EXPECT_EQ(messages.Shown().size(), error.box.isEmpty() ? 0u : 1u);
        EXPECT_TRUE(g_qtComplaints.isEmpty()) << g_qtComplaints.join('\n').toStdString();
        g_qtComplaints.clear();
    }
};

TEST_F(EntryGuard, EveryEntryFromQtEndsInTheProgramWithAtMostOneBox)
{
    for (const TError& error : kErrors) {
        // A button's slot inside a modal dialog's own loop: the dialog stays
        // open after the refusal and ends as the user then chooses.
        Check(error, [](const std::function<void()>& raise) {
            QDialog dialog;
            auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
            (new QVBoxLayout(&dialog))->addWidget(ok);
            bool openAfterClick = false;
            QObject::connect(ok, &QPushButton::clicked, &dialog, [raise] { raise(); });
            QTimer::singleShot(0, &dialog, [&] {
                QTest::mouseClick(ok, Qt::LeftButton);
                openAfterClick = dialog.isVisible();
                QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
            });
            EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
            EXPECT_TRUE(openAfterClick);
        });
        // A timer and a queued call, delivered by the event loop.
        Check(error, [](const std::function<void()>& raise) {
            QObject context;
            bool done = false;
            QTimer::singleShot(0, &context, [&] {
                done = true;
                raise();
            });
            WaitFor(done);
            EXPECT_TRUE(done);
        });
        Check(error, [](const std::function<void()>& raise) {
            QObject context;
            bool done = false;
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    done = true;
                    raise();
                },
                Qt::QueuedConnection);
            WaitFor(done);
            EXPECT_TRUE(done);
        });
        // A shortcut and an event filter, from a key.
        Check(error, [](const std::function<void()>& raise) {
            QWidget window;
            auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window);
            shortcut->setContext(Qt::ApplicationShortcut);
            bool fired = false;
            QObject::connect(shortcut, &QShortcut::activated, &window, [&] {
                fired = true;
                raise();
            });
            window.show();
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            QApplication::processEvents();
            QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
            EXPECT_TRUE(fired);
        });
        Check(error, [](const std::function<void()>& raise) {
            QWidget window;
            TThrowingFilter filter;
            filter.raise = raise;
            window.installEventFilter(&filter);
            window.show();
            QTest::keyClick(&window, Qt::Key_F9);
        });
        // A window's close that fails half way keeps the window.
        Check(error, [](const std::function<void()>& raise) {
            TWindow window;
            window.onClose = raise;
            window.show();
            EXPECT_FALSE(window.close());
            EXPECT_TRUE(window.isVisible());
            window.onClose = nullptr;
            EXPECT_TRUE(window.close());
        });
    }
}

// A service whose box lets another error happen while it is open (a timer of
// the program firing in the box's own loop).
class TReenteringService final : public IMessageService {
public:
    std::function<void()> whileOpen;
    QStringList shown;
    int MessageBox(const QString& text, const QString&, int) override
    {
        shown << text;
        if (whileOpen)
            whileOpen();
        return IDOK;
    }
    void SetBusyCursor(bool) override {}
};

TEST_F(EntryGuard, AnErrorMetWhileItsBoxIsOpenShowsNoSecondBox)
{
    TReenteringService service;
    const TScopedMessageService scoped(&service);
    QWidget window;
    TThrowingFilter filter;
    filter.raise = [] { throw db::EDBEngineError(db::kErrLocked, kLocked); };
    window.installEventFilter(&filter);
    window.show();
    service.whileOpen = [&] { QTest::keyClick(&window, Qt::Key_F9); };
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(service.shown, QStringList{kLocked});
    EXPECT_FALSE(ErrorBoxOpen());
    // The next error, once the box has gone, is shown again.
    service.whileOpen = nullptr;
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(service.shown.size(), 2);
    EXPECT_TRUE(g_qtComplaints.isEmpty());
}

TEST_F(EntryGuard, RunFromQtAnswersWhetherItRanAndReportsLikeTheApplication)
{
    for (const TError& error : kErrors)
        Check(error, [](const std::function<void()>& raise) { EXPECT_FALSE(RunFromQt(raise)); });
    TScriptedMessageService messages;
    EXPECT_TRUE(RunFromQt([] {}));
    EXPECT_TRUE(messages.Shown().empty());
}

} // namespace
} // namespace orbela::ui
