/*
 * Checks the conversion between TColor and QColor. Plain colours must keep their components in
 * both directions, system colours must be looked up in the given palette, and the two special
 * values must give an invalid QColor. No widget is needed, as the palette is filled by hand.
 */
#include "lib/utils/ui/QtColors.h"

#include <QPalette>
#include <gtest/gtest.h>

using namespace orbela::lib;

TEST(QtColors, PlainColoursKeepTheirRedGreenAndBlue)
{
    EXPECT_EQ(ToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ToQColor(clYellow), QColor(255, 255, 0));
    EXPECT_EQ(ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    for (TColor c : {clBlack, clMaroon, clSkyBlue, clCream, RGB(10, 200, 30)})
        EXPECT_EQ(FromQColor(ToQColor(c)), c);
    EXPECT_EQ(FromQColor(QColor::fromHsv(0, 255, 255)), clRed); // any spec becomes RGB
}

TEST(QtColors, SystemColoursFollowThePalette)
{
    // Each role gets its own shade, so a colour taken from the wrong role or group shows up.
    QPalette p;
    p.setColor(QPalette::Active, QPalette::Button, QColor(1, 1, 1));
    p.setColor(QPalette::Active, QPalette::Base, QColor(2, 2, 2));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(3, 3, 3));
    p.setColor(QPalette::Active, QPalette::HighlightedText, QColor(4, 4, 4));
    // Grey text comes from the Disabled group, unlike the other five.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(5, 5, 5));
    p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(6, 6, 6));
    const struct {
        TColor color;
        QColor expected;
    } cases[] = {
        {clBtnFace, QColor(1, 1, 1)},      {clWindow, QColor(2, 2, 2)},
        {clHighlight, QColor(3, 3, 3)},    {clHighlightText, QColor(4, 4, 4)},
        {clGrayText, QColor(5, 5, 5)},     {clInfoBk, QColor(6, 6, 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToQColor(c.color, p), c.expected) << std::hex << c.color;
}

TEST(QtColors, NoneAndDefaultAreNoColour)
{
    EXPECT_FALSE(ToQColor(clNone).isValid());
    EXPECT_FALSE(ToQColor(clDefault).isValid());
}
