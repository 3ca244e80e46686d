// The user's custom colours: their lines in the user ini and the colour chooser
// around them.
#include "shell/common/UserDefBarvy.h"

#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::shell;

namespace {

class PickColorTest : public ::testing::Test {
protected:
    QString File() const { return tmp.file("user.ini"); }
    std::function<QString()> Storage() const { return [this] { return File(); }; }
    QString Line(int i)
    {
        const ini::TIniFile ini(File());
        return ini.ReadString("TUserDefBarvy", QString::number(i), "<none>");
    }
    orbela::test::TempDir tmp;
};

} // namespace

TEST_F(PickColorTest, LinesMapOntoTheSixteenCustomColoursByTheirLetter)
{
    {
        ini::TIniFile ini(File());
        ini.WriteInteger("TUserDefBarvy", "Cnt", 4);
        ini.WriteString("TUserDefBarvy", "0", "ColorA=0000FF");
        ini.WriteString("TUserDefBarvy", "1", "ColorC=ff0000");
        ini.WriteString("TUserDefBarvy", "2", "nesmysl");
        ini.WriteString("TUserDefBarvy", "3", "ColorP=00FF00");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TUserDefBarvy list(Storage());
    const TCustomColors colors = list.Colors();
    EXPECT_EQ(colors[0], 0x0000FFu);   // red, in Windows order
    EXPECT_EQ(colors[1], 0xFFFFFFu);   // no line: white
    EXPECT_EQ(colors[2], 0xFF0000u);
    EXPECT_EQ(colors[15], 0x00FF00u);
    list.SetColors(colors);
    ASSERT_EQ(list.size(), 16);
    EXPECT_EQ(list[0], "ColorA=0000FF");
    EXPECT_EQ(list[1], "ColorB=FFFFFF");
    EXPECT_EQ(list[15], "ColorP=00FF00");
}

TEST_F(PickColorTest, CancelAnswersTheColourGivenAndOkTheChosenOneWithTheCustomColoursStored)
{
    quint32 colour = 0x123456;
    TCustomColors offered{};
    EXPECT_FALSE(PickColor(colour, [&](quint32& c, TCustomColors& custom) {
        offered = custom;
        c = 0x654321;          // moved, then cancelled
        custom[3] = 0x0000FF;
        return false;
    }, Storage()));
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(offered[3], 0xFFFFFFu);
    // Written back changed or not: nothing was there, nothing is now.
    EXPECT_EQ(ini::TIniFile(File()).ReadInteger("TUserDefBarvy", "Cnt", -1), 0);

    EXPECT_TRUE(PickColor(colour, [&](quint32& c, TCustomColors& custom) {
        EXPECT_EQ(c, 0x123456u);  // the chooser starts on the colour given
        c = 0x00FF00;
        custom[3] = 0x0000FF;
        return true;
    }, Storage()));
    EXPECT_EQ(colour, 0x00FF00u);
    EXPECT_EQ(ini::TIniFile(File()).ReadInteger("TUserDefBarvy", "Cnt", -1), 16);
    EXPECT_EQ(Line(3), "ColorD=0000FF");
    EXPECT_EQ(Line(0), "ColorA=FFFFFF");

    // The next chooser starts from them.
    PickColor(colour, [&](quint32&, TCustomColors& custom) {
        offered = custom;
        return false;
    }, Storage());
    EXPECT_EQ(offered[3], 0x0000FFu);
}
