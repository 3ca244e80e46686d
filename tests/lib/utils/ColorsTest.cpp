/*
 * Checks that colours written to an ini file come back unchanged as signed decimal text, and that
 * a missing or unreadable entry gives the caller's default. Both ini tests save through one
 * TIniFile, let it go out of scope and read the same path through a second one, so the values come
 * from disk.
 */
#include "lib/utils/Colors.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::lib;

TEST(Colors, SettingsHoldSignedDecimalsAndReadBackTheSameColour)
{
    const struct {
        TColor color;
        const char* text;
    } cases[] = {
        {clBlue, "16711680"},
        {clYellow, "65535"},
        {clBlack, "0"},
        {clWhite, "16777215"},
        {clBtnFace, "-2147483633"},
        {clWindow, "-2147483643"},
        {clInactiveCaptionText, "-2147483629"},
        {clNone, "536870911"},
    };
    test::TempDir tmp;
    {
        ini::TIniFile ini(tmp.file("u.ini"));
        for (const auto& c : cases)
            WriteColor(ini, "S", c.text, c.color);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const ini::TIniFile ini(tmp.file("u.ini"));
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString("S", c.text), QString::fromLatin1(c.text));
        // clRed is not in the table, so a failed read cannot pass for a match.
        EXPECT_EQ(ReadColor(ini, "S", c.text, clRed), c.color) << c.text;
    }
}

TEST(Colors, MissingOrUnreadableKeyGivesTheDefault)
{
    test::TempDir tmp;
    {
        ini::TIniFile ini(tmp.file("u.ini"));
        ini.WriteString("S", "clForm", "modrá");
        ini.UpdateFile();
    }
    const ini::TIniFile ini(tmp.file("u.ini"));
    EXPECT_EQ(ReadColor(ini, "S", "clForm", clBtnFace), clBtnFace);
    EXPECT_EQ(ReadColor(ini, "S", "missing", clBtnFace), clBtnFace);
}

TEST(Colors, PartsOfAColourValue)
{
    // Red sits in the lowest byte and blue in the highest of the three.
    static_assert(RGB(0x12, 0x34, 0x56) == 0x563412);
    static_assert(GetRValue(clRed) == 255 && GetGValue(clRed) == 0 && GetBValue(clBlue) == 255);
    static_assert(IsSystemColor(clBtnFace) && !IsSystemColor(clNone) && !IsSystemColor(clDefault));
    static_assert(SystemColorIndex(clHighlightText) == 14);
    // 0x8000000F read as a signed 32-bit number is -2147483648 + 15.
    EXPECT_EQ(ColorToInt(clBtnFace), -2147483633);
    EXPECT_EQ(IntToColor(-2147483633), clBtnFace);
}
