// The scroll box of the detail part: what a growing box repaints.
#include "lib/ctrls/ui/FScrollBox.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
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
