// The progressive preview: pages appear while the report is made, input goes
// only to the preview meanwhile, cancel keeps what was made, and closing the
// window that holds the preview cancels the run first and closes after it.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/report/ui/RpPreviewControl.h"
#include "platform/ui/ui/ModalRunner.h"
#include "support/RpLongReport.h"
#include "support/TempDir.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// A preview as the program's window is: an MDI child that cancels the run when
// it is allowed to close.
class TChildPreview : public QWidget {
public:
    // Shared ownership: the report lives at least as long as the window that shows it.
    std::shared_ptr<TRpPreparedReport> Report;
    bool Refuse = false;
    QPushButton* Button = new QPushButton("in the preview", this);
    int Clicks = 0;
    TChildPreview() { QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; }); }
    // A refusal leaves the run alone. Otherwise the run is told to stop before the window agrees
    // to close.
    void closeEvent(QCloseEvent* e) override
    {
        if (Refuse) {
            e->ignore();
            return;
        }
        Report->Cancel();
        e->accept();
    }
};

class TMdiPreviews : public IRpPreviewInterface {
public:
    QMainWindow Main;
    QMdiArea* Area = new QMdiArea;
    // Turns null by itself when the MDI area deletes the child.
    QPointer<TChildPreview> Child;
    // Called inside the run for each page added, so a test sets it before Run and can act in the
    // middle of the work.
    std::function<void(TRpPreparedReport&, int)> OnPage;
    TMdiPreviews()
    {
        Main.setCentralWidget(Area);
        Main.resize(800, 600);
        Main.show();
    }
    QWidget* Show(std::shared_ptr<TRpPreparedReport> report) override
    {
        Child = new TChildPreview;
        Child->Report = report;
        // The child is the connection's context, so the handler goes when the window does. It
        // captures a plain pointer because a shared one, held by the report's own connection,
        // would keep the report alive forever.
        QObject::connect(report.get(), &TRpPreparedReport::pageAdded, Child, [this, r = report.get()](int n) {
            if (OnPage)
                OnPage(*r, n);
        });
        QMdiSubWindow* sub = Area->addSubWindow(Child);
        sub->show();
        return Child;
    }
    void ShowModal(std::shared_ptr<TRpPreparedReport>) override {}
};

class RpPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        previous = SetRpPreviewInterface(&previews);
    }
    void TearDown() override
    {
        SetRpPreviewInterface(previous);
        RpSetSpoolDir(QString());
    }
    // Returns only when the report is finished or cancelled; what a test does meanwhile happens in
    // OnPage.
    std::shared_ptr<TRpPreparedReport> Run()
    {
        // Spelled out in full because the fixture class has the same name as the function and
        // hides it here.
        return orbela::report::RpPreview(*fixture.Report, fixture.Resolver, measurer);
    }

    orbela::test::TempDir tmp;
    orbela::test::TRpLongReport fixture;
    TRpFixedMeasurer measurer;
    TMdiPreviews previews;
    IRpPreviewInterface* previous = nullptr;
};

TEST_F(RpPreview, PagesAppearWhileTheReportIsMadeAndInputGoesOnlyToThePreview)
{
    // Another MDI child and another window of the program.
    auto* other = new QPushButton("other child");
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    previews.Area->addSubWindow(other)->show();
    std::vector<int> counts;
    // Starts as Ready, which is not the state expected below, so the check also shows that the
    // handler ran.
    TRpPreparedReport::TState firstState = TRpPreparedReport::TState::Ready;
    bool running = false;
    previews.OnPage = [&](TRpPreparedReport& r, int n) {
        counts.push_back(n);
        if (n == 1) {
            firstState = r.State();
            running = RpPreviewRunning();
            // Both clicks fall within the run, at page 1: the one on the other child has to be
            // swallowed, the one in the preview has to count.
            QTest::mouseClick(other, Qt::LeftButton);
            QTest::mouseClick(previews.Child->Button, Qt::LeftButton);
        }
    };
    const auto prepared = Run();
    EXPECT_EQ(firstState, TRpPreparedReport::TState::Preparing);
    EXPECT_TRUE(running);
    EXPECT_FALSE(RpPreviewRunning());
    EXPECT_EQ(prepared->State(), TRpPreparedReport::TState::Finished);
    EXPECT_EQ(prepared->PageCount(), 300);
    ASSERT_EQ(counts.size(), 300u);
    EXPECT_EQ(counts.front(), 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(previews.Child->Clicks, 1);
    // Once the run is over the other child takes clicks again.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(RpPreview, ACancelKeepsThePagesMade)
{
    previews.OnPage = [](TRpPreparedReport& r, int n) {
        if (n == 5)
            r.Cancel();
    };
    const auto prepared = Run();
    EXPECT_EQ(prepared->State(), TRpPreparedReport::TState::Finished);
    // A run need not stop exactly at the page where Cancel was called, so the count is only held
    // between 5 and the full 300. A cancelled run ends as Finished, like a complete one.
    EXPECT_GE(prepared->PageCount(), 5);
    EXPECT_LT(prepared->PageCount(), 300);
    EXPECT_NE(prepared->Page(4), nullptr);
}

TEST_F(RpPreview, ClosingTheMainWindowCancelsTheRunThenCloses)
{
    bool visibleAfterClose = false;
    previews.OnPage = [&](TRpPreparedReport&, int n) {
        if (n == 3) {
            // The close asks the preview first, which cancels the run. The window itself stays
            // until the run has unwound.
            EXPECT_FALSE(previews.Main.close());   // not now: after the run
            visibleAfterClose = previews.Main.isVisible();
        }
    };
    const auto prepared = Run();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_LT(prepared->PageCount(), 300);
    EXPECT_TRUE(previews.Main.isVisible());   // the close is repeated from the event loop
    // Lets the event loop turn, which is where the repeated close arrives.
    QTest::qWait(20);
    EXPECT_FALSE(previews.Main.isVisible());
}

TEST_F(RpPreview, APreviewThatRefusesKeepsTheMainWindowAndTheRun)
{
    previews.OnPage = [&](TRpPreparedReport&, int n) {
        if (n == 3) {
            // Set just before the close, so the child turns it down and the run is never
            // cancelled; all 300 pages follow.
            previews.Child->Refuse = true;
            previews.Main.close();
        }
    };
    const auto prepared = Run();
    EXPECT_EQ(prepared->PageCount(), 300);
    // Gives a postponed close the time to arrive; without the wait the next check could pass too
    // early.
    QTest::qWait(20);
    EXPECT_TRUE(previews.Main.isVisible());
}

TEST_F(RpPreview, TheDefaultPreviewShowsTheFirstPage)
{
    // Null brings the built-in preview into use in place of the MDI one.
    SetRpPreviewInterface(nullptr);
    // A hundred rows make two pages, enough to tell the first page from the last.
    orbela::test::TRpLongReport small(100);
    const auto prepared = orbela::report::RpPreview(*small.Report, small.Resolver, measurer);
    EXPECT_EQ(prepared->PageCount(), 2);
    TRpPreviewControl* control = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "RpDefaultPreview" && w->isVisible())
            control = w->findChild<TRpPreviewControl*>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->PageNumber(), 1);
    // No larger than the screen's available area, and inside it, frame and all.
    const QRect window = control->window()->frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window))
        << window.width() << "x" << window.height();
    // The default preview is a window of its own that the fixture does not hold, so the test
    // closes it.
    control->window()->close();
}

TEST(RpPreviewControlZoom, ZoomStaysWithinItsLimitsAndScrollingWithinTheRange)
{
    TRpPreviewControl c;
    c.resize(400, 300);
    c.show();
    c.SetZoom(0);
    EXPECT_EQ(c.Zoom(), TRpPreviewControl::kMinZoom);
    c.SetZoom(100000);
    EXPECT_EQ(c.Zoom(), TRpPreviewControl::kMaxZoom);
    // At the largest zoom this step runs into the end of the range, so jumping to the bottom edge
    // afterwards must not move it further down.
    c.ScrollBy(1000, 1000);
    const QPoint end = c.ScrollPosition();
    c.ScrollTo(TRpPreviewControl::TEdge::Bottom);
    EXPECT_EQ(c.ScrollPosition().y(), end.y());
    c.ScrollBy(-100000, -100000);
    EXPECT_EQ(c.ScrollPosition(), QPoint(0, 0));
    c.ZoomToFit();
    EXPECT_EQ(c.ZoomMode(), TRpPreviewControl::TZoomMode::ToFit);
    // 300 is the height given to the control above, so the whole page fits in the view.
    EXPECT_LE(c.PageRect().height(), 300);
}

} // namespace
