// A window never opens larger than the screen's available area or outside
// it: the rectangle rule, and a window cut and placed by it.

#include "platform/ui/ui/ScreenArea.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace orbela::ui {
namespace {

TEST(ScreenArea, AWindowIsCutToTheAreaAndMovedInsideIt)
{
    const QRect area(0, 30, 1280, 770); // a panel at the top
    struct Case {
        QRect window;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 800, 573), QRect(100, 100, 800, 573)},  // inside: stays
        {QRect(700, 500, 800, 573), QRect(480, 227, 800, 573)},  // over the right and bottom edges
        {QRect(-50, 0, 800, 573), QRect(0, 30, 800, 573)},       // over the left edge and under the panel
        {QRect(40, 20, 1200, 860), QRect(40, 30, 1200, 770)},    // taller than the area
        {QRect(300, 300, 1600, 1000), QRect(0, 30, 1280, 770)},  // larger both ways
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoArea(c.window, area), c.expected) << c.window.x() << "," << c.window.y();
}

TEST(ScreenArea, AWindowTakesTheScreensAreaOrTheOneSetAndKeepsOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(AvailableScreenArea(), screen);
    SetAvailableScreenArea(QRect(0, 0, 1024, 768));
    EXPECT_EQ(AvailableScreenArea(), QRect(0, 0, 1024, 768));
    // Shown over the bottom right corner: moved inside, its frame too.
    QDialog shown;
    shown.setGeometry(900, 700, 500, 300);
    shown.show();
    KeepOnScreen(shown);
    EXPECT_EQ(shown.size(), QSize(500, 300));
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(shown.frameGeometry()));
    // Larger than the screen: cut at once, and inside with its frame when shown.
    QDialog large;
    large.resize(1200, 860);
    KeepOnScreenWhenShown(large);
    EXPECT_EQ(large.size(), QSize(1024, 768));
    large.show();
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(large.frameGeometry()));
    SetAvailableScreenArea(QRect());
    EXPECT_EQ(AvailableScreenArea(), screen);
    // Not shown nor placed yet: only its size is cut, its place is the
    // platform's when it shows.
    QDialog fresh;
    fresh.resize(screen.width() + 400, screen.height() + 260);
    KeepOnScreen(fresh);
    EXPECT_EQ(fresh.size(), screen.size());
    EXPECT_FALSE(fresh.testAttribute(Qt::WA_Moved));
}

} // namespace
} // namespace orbela::ui
