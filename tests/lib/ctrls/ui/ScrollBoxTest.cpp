// The scroll box of the detail part: what a growing box repaints.
#include "lib/ctrls/ui/FScrollBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbela::lib;

namespace {

// Records the regions the content widget paints.
class TPaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST(ScrollBox, GrowingRepaintsOnlyTheUncoveredPartWithoutFullRepaint)
{
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "FullRepaint on" : "FullRepaint off");
        // The window stays as it is; the box grows inside it, as the detail
        // part of an agenda window does.
        QWidget window;
        window.resize(500, 400);
        auto& box = *new TFScrollBox(&window);
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        box.SetContent(content);
        box.SetFullRepaint(full);
        box.setGeometry(0, 0, 200, 150);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        TPaintRecorder recorder;
        content->installEventFilter(&recorder);
        const QSize before = content->size();
        box.resize(320, 260);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_GT(content->width(), before.width());
        const QPoint newCorner(content->width() - 2, content->height() - 2);
        EXPECT_TRUE(recorder.painted.contains(newCorner)) << "the uncovered part is painted";
        EXPECT_EQ(recorder.painted.contains(QPoint(5, 5)), full) << "the part shown before";
    }
}

TEST(ScrollBox, FullRepaintIsOffUnlessSet)
{
    TFScrollBox box;
    EXPECT_FALSE(box.FullRepaint());
    auto* content = new QWidget;
    box.SetContent(content);
    EXPECT_TRUE(content->testAttribute(Qt::WA_StaticContents));
    box.SetFullRepaint(true);
    EXPECT_FALSE(content->testAttribute(Qt::WA_StaticContents));
}

} // namespace

// A control the focus moves to is brought into view: with a few pixels around
// it where it fits with them, whole where only the control itself fits, and
// from its start where it is larger than the view.
TEST(ScrollBox, TheFocusedControlIsBroughtIntoViewWholeWhereItFits)
{
    struct Case {
        const char* what;
        QPoint at;      // in the content
        int width;      // 0: the view's width and beyondView more
        int beyondView;
        bool whole;     // else its start is shown
    } cases[] = {
        {"small, at the far corner", QPoint(540, 360), 50, 0, true},
        {"two pixels narrower than the view", QPoint(300, 10), 0, -2, true},
        {"as wide as the view", QPoint(300, 10), 0, 0, true},
        {"wider than the view", QPoint(300, 10), 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(300, 200);
        auto& box = *new TFScrollBox(&window);
        box.setWidgetResizable(false);
        auto* content = new QWidget;
        content->resize(600, 400);
        box.SetContent(content);
        box.setGeometry(0, 0, 220, 150);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const int view = box.viewport()->width();
        const QRect r(c.at, QSize(c.width > 0 ? c.width : view + c.beyondView, 20));
        auto* control = new QLineEdit(content);
        control->setGeometry(r);
        control->show();
        box.horizontalScrollBar()->setValue(0);
        box.verticalScrollBar()->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        const QRect shown(QPoint(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value()),
                          box.viewport()->size());
        if (c.whole)
            EXPECT_TRUE(shown.contains(r)) << shown.x() << "," << shown.y() << " " << view;
        else
            EXPECT_EQ(shown.left(), r.left());
        EXPECT_TRUE(shown.contains(QRect(r.topLeft(), QSize(1, r.height()))));
    }
}
