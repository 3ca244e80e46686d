/*
 * Checks the tick bitmap's size, its shared identity and five sample pixels, three on the strokes
 * and two off them.
 */
#include "data/paths/ui/CheckBoxBitmap.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(CheckBoxTick, IsAMonochromeTickWithBothStrokes)
{
    const QBitmap& b = orbela::data::CheckBoxBitmap();
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.size(), QSize(12, 12));
    EXPECT_EQ(&b, &orbela::data::CheckBoxBitmap()); // one program-wide object
    const QImage img = b.toImage().convertToFormat(QImage::Format_Mono);
    // Set bits of a QBitmap convert to black, so a grey value below 128 means set.
    const auto isSet = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    EXPECT_TRUE(isSet(2, 6));   // left stroke
    EXPECT_TRUE(isSet(4, 8));   // bottom of the tick
    EXPECT_TRUE(isSet(10, 2));  // right stroke's top
    EXPECT_FALSE(isSet(0, 0));
    EXPECT_FALSE(isSet(10, 10));
}

} // namespace
