// The program options without a window: reading and writing section "Main",
// the setters, the chosen printer, the printer settings and the print range.
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/MainOptions.h"
#include "support/TempDir.h"

#include "../LoggedIn.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::shell;
using orbela::ini::TIniFile;

#include "support/QtPrinters.h"

namespace {

class MainOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::ResetGlobals();
        data::InitPaths(tmp.file("prg"), tmp.file("root"));
        // Both functions read the member when they are called, so a test can change the installed
        // printers later by assigning to it. With an empty list value(0) gives an empty name.
        options.Printers.Names = [this] { return printers; };
        options.Printers.DefaultName = [this] { return printers.value(0); };
        options.Reset();
    }
    // The boxes are verified first, then paths and globals are taken back in the reverse order of
    // SetUp, so the next test starts without them.
    void TearDown() override
    {
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        data::FinalizePaths();
        data::ResetGlobals();
    }
    // Each call writes a new file, u1.ini, u2.ini and so on, so a test can use several without one
    // replacing another. The file is closed on return, so its text is on disk before the caller
    // opens the path.
    QString Ini(const QString& text)
    {
        const QString path = tmp.file(QStringLiteral("u%1.ini").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }

    test::TempDir tmp;
    ui::TScriptedMessageService boxes;
    QStringList printers{"Laser", "Jehličková"};
    TMainOptions options;
    int files = 0;
};

TEST_F(MainOptionsTest, NoMainSectionGivesTheDefaults)
{
    // Two options are moved off their defaults first, to show that reading an empty file puts the
    // defaults back (TiToEd from 5 to 30) and does not leave the old values.
    options.ConfDel = false;
    options.TiToEd = 5;
    options.ReadIni(TIniFile(Ini("")));
    EXPECT_TRUE(options.ConfDel);
    EXPECT_FALSE(options.ConfPost);
    EXPECT_TRUE(options.AskDupl);
    EXPECT_TRUE(options.SepThousand);
    EXPECT_EQ(options.TiToEd, 30);
    EXPECT_EQ(options.TiToAb, 30);
    EXPECT_TRUE(options.TiEdEn);
    EXPECT_EQ(options.Bkg, bkTile);
    EXPECT_EQ(options.BkgFile, data::ResourceDir() + "/Pozadi.bmp");
    EXPECT_EQ(options.DirZaloh, data::BackupDir());
    EXPECT_EQ(options.DirIE, data::DataDir());
    EXPECT_EQ(options.IntZaloh, 3);
    EXPECT_EQ(options.InterfaceMode, imNew);
    EXPECT_EQ(options.FirmaTypUcet, QStringLiteral("J"));
    EXPECT_TRUE(options.V1000);
    // No printer is chosen; PrinterName() then falls back to the default printer.
    EXPECT_EQ(options.PrinterIndex, -1);
    EXPECT_EQ(options.clRSel, lib::clYellow);
}

TEST_F(MainOptionsTest, WrittenOptionsReadBackTheSameAndEveryKeyIsInItsPlace)
{
    test::TLoggedIn loggedIn;
    // The values differ from the defaults checked in the test above, such as IntZaloh 7 against 3
    // and imOld against imNew, so a key that is not written or not read back shows up.
    options.PrinterIndex = 1;
    options.DirZaloh = tmp.file("zalohy");
    options.IntZaloh = 7;
    options.clRForm = lib::clAqua;
    options.clRGrid = lib::clCream;
    options.clRCalc = lib::clMaroon;
    options.clRLkp = lib::clTeal;
    options.clRSel = lib::clLime;
    options.Hints = false;
    options.SepThousand = false;
    options.BkgFile = tmp.file("obr.jpg");
    options.Bkg = bkStretch;
    options.AskDupl = false;
    options.ConfDel = false;
    options.ConfPost = true;
    options.InterfaceMode = imOld;
    options.TiToEd = 45;
    options.TiToAb = 12;
    options.TiEdEn = false;
    options.V1000 = false;
    options.DirIE = tmp.file("ie");
    // W is a key that WriteIni does not set; it has to survive the writing and keep its place at
    // the head of the section.
    const QString path = Ini("[Main]\nW=800\n");
    {
        // The writer saves and goes out of scope before the file is opened again, so the checks
        // below read what reached the disk.
        TIniFile ini(path);
        options.WriteIni(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("Main"),
              (QStringList{"W", "Tiskarna", "DirZaloh", "IntZaloh", "clRForm", "clRGrid", "clRCalc", "clRLkp",
                           "clRSel", "Hints", "SepThousand", "BkgFile", "Bkg", "AskDupl", "ConfDel", "ConfPost",
                           "IM", "TiToEd", "TiToAb", "TiEdEn", "V1000", "DirIE"}));
    // The printer is stored by name, not by index, so the choice does not depend on its place in
    // the list.
    EXPECT_EQ(ini.ReadString("Main", "Tiskarna"), QStringLiteral("Jehličková"));
    EXPECT_EQ(ini.ReadSectionValues("StartUp"), QStringList{"FirmaTypUcet="}); // no firm open

    // The text returned by the hook is shown in a box during ReadIni, so the box is queued before
    // it. The file name is kept although the picture failed, as the BkgFile check shows.
    boxes.Expect(ui::IDOK, "obr.jpg"); // the picture itself cannot be loaded
    TMainOptions again;
    // A fresh object holds nothing left over from the writing, but it needs the same printer
    // functions to turn the stored name back into index 1.
    again.Printers = options.Printers;
    again.Hooks.LoadBkgPicture = [](const QString& f) { return "Obrázek " + f + " nelze načíst."; };
    again.ReadIni(ini);
    // One pair for each key or group, so that a failure names the option. FirmaTypUcet is empty
    // here and not "J", because its key exists with an empty value; the default is for a missing
    // key.
    for (const auto& [name, same] : std::initializer_list<std::pair<const char*, bool>>{
             {"PrinterIndex", again.PrinterIndex == 1},
             {"DirZaloh", again.DirZaloh == options.DirZaloh},
             {"IntZaloh", again.IntZaloh == 7},
             {"colours", again.clRForm == lib::clAqua && again.clRGrid == lib::clCream && again.clRCalc == lib::clMaroon
                             && again.clRLkp == lib::clTeal && again.clRSel == lib::clLime},
             {"Hints", !again.Hints},
             {"SepThousand", !again.SepThousand},
             {"BkgFile", again.BkgFile == options.BkgFile},
             {"Bkg", again.Bkg == bkStretch},
             {"AskDupl", !again.AskDupl},
             {"ConfDel/ConfPost", !again.ConfDel && again.ConfPost},
             {"IM", again.InterfaceMode == imOld},
             {"time-outs", again.TiToEd == 45 && again.TiToAb == 12 && !again.TiEdEn},
             {"V1000", !again.V1000},
             {"DirIE", again.DirIE == options.DirIE},
             {"FirmaTypUcet", again.FirmaTypUcet.isEmpty()}})
        EXPECT_TRUE(same) << name;
}

TEST_F(MainOptionsTest, SettersSaveOnlyChangesAndNothingWhileTheIniIsRead)
{
    QStringList log;
    // The hooks write into one list, so the checks see the order of the calls as well as their
    // number.
    options.Hooks.SaveSettings = [&] { log << "save"; };
    options.Hooks.RootColorChanged = [&](TRootColor which, lib::TColor c) {
        log << QStringLiteral("colour %1 %2").arg(int(which)).arg(c);
    };
    options.Hooks.RefreshOstatniMenu = [&] { log << "menu"; };
    options.Hooks.InterfaceModeChanged = [&] { log << "mode"; };
    options.Hooks.ResetPick = [&] { log << "reset pick"; };

    // Reading calls the setters (AskDupl, IM, colours) but saves nothing.
    options.ReadIni(TIniFile(Ini("[Main]\nAskDupl=0\nIM=0\nclRSel=255\n")));
    // The selection colour is number 4. AskDupl changes without leaving a trace, since saving is
    // held back during reading, and the colours that are not in the file report nothing.
    EXPECT_EQ(log, (QStringList{"colour 4 255", "mode", "menu"}));

    // The four calls below repeat what reading has left: AskDupl false from the file, ConfDel true
    // by default, colour 255 and the old mode. A setter has to compare before it saves.
    log.clear();
    options.SetAskDupl(false); // unchanged
    options.SetConfDel(true);  // unchanged
    options.SetRootSelColor(255);
    options.SetInterfaceMode(imOld); // unchanged: the menu only
    EXPECT_EQ(log, QStringList{"menu"});
    options.SetAskDupl(true);
    options.SetConfPost(true);
    options.SetPickActive(true);
    options.SetPickActive(false);
    // The first entry is left from the check above. Each of the two changed options saves once;
    // switching the pick on logs nothing, and switching it off resets it.
    EXPECT_EQ(log, (QStringList{"menu", "save", "save", "reset pick"}));
}

TEST_F(MainOptionsTest, ChosenPrinterFollowsTheListAndAnUnknownNameKeepsTheDefault)
{
    struct Case {
        QStringList installed;
        const char* ini;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {{"Laser", "Jehličková"}, "[Main]\nTiskarna=Jehličková\n", 1, "Jehličková"},
        {{"Laser", "Jehličková"}, "[Main]\nTiskarna=Zmizelá\n", -1, "Laser"},
        {{"Laser", "Jehličková"}, "", -1, "Laser"},
        {{}, "[Main]\nTiskarna=Laser\n", -1, ""}, // no printer: the key is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The changed list takes effect at once through the Names function. Reset clears the
        // earlier choice, so the -1 of the second case does not depend on the index 1 of the
        // first.
        printers = c.installed;
        options.Reset();
        options.ReadIni(TIniFile(Ini(QString::fromUtf8(c.ini))));
        EXPECT_EQ(options.PrinterIndex, c.index);
        EXPECT_EQ(options.PrinterName(), QString::fromUtf8(c.name));
    }
}

TEST_F(MainOptionsTest, PrinterSettingsComeFromTheSystemIniWithTheirDefaults)
{
    {
        // The section name is "Tiskarna " followed by the printer's name. Four different margins
        // make swapped sides visible, and the file has to be saved before the static reader opens
        // it.
        TIniFile sys(data::SystemIniFile());
        sys.WriteInteger("Tiskarna Laser", "Top", 5);
        sys.WriteInteger("Tiskarna Laser", "Left", 6);
        sys.WriteInteger("Tiskarna Laser", "Right", 7);
        sys.WriteInteger("Tiskarna Laser", "Bottom", 8);
        sys.WriteBool("Tiskarna Laser", "UmiKopie", false);
        sys.WriteInteger("Tiskarna Laser", "MensiFormat", 2);
        ASSERT_TRUE(sys.UpdateFile());
    }
    const TPrinterSettings laser = TMainOptions::ReadPrinterSettings("Laser");
    EXPECT_EQ(laser.Margins, QMargins(6, 5, 7, 8)); // left, top, right, bottom
    EXPECT_FALSE(laser.UmiKopie);
    EXPECT_EQ(laser.MensiFormat, 2);
    // This printer has no section, so each value is the default.
    const TPrinterSettings other = TMainOptions::ReadPrinterSettings("Jehličková");
    EXPECT_EQ(other.Margins, QMargins(10, 10, 10, 10));
    EXPECT_TRUE(other.UmiKopie);
    EXPECT_EQ(other.MensiFormat, 1);
}

TEST_F(MainOptionsTest, PrintRangeDefaultsToTheCurrentYearAndRoundTrips)
{
    test::TLoggedIn loggedIn;
    // Fixes today's date until the end of the test. From 15.3.2024 the range has to cover the
    // whole year, 1.1. to 31.12., and not stop at the current day.
    const lib::TClockOverride day(QDate(2024, 3, 15));
    QString from, to;
    options.GetPrintRange(from, to);
    EXPECT_EQ(from, QStringLiteral("1.1.2024"));
    EXPECT_EQ(to, QStringLiteral("31.12.2024"));
    options.SetPrintRange("1.2.2024", "29.2.2024");
    // SetPrintRange has already saved to the user's ini, so a newly opened file shows the values.
    const TIniFile ini(data::UserIniFile());
    EXPECT_EQ(ini.ReadSectionValues("RozsahTisku"), (QStringList{"DatumDo=29.2.2024", "DatumOd=1.2.2024"}));
    options.GetPrintRange(from, to);
    EXPECT_EQ(from, QStringLiteral("1.2.2024"));
    EXPECT_EQ(to, QStringLiteral("29.2.2024"));
}

TEST_F(MainOptionsTest, MissingDefaultPictureIsSilentAnotherPicturesFailureIsShown)
{
    options.Hooks.LoadBkgPicture = [](const QString& f) { return "Obrázek " + f + " nelze načíst."; };
    // The hook reports a failure for any picture, so the silence here comes from the name being
    // the default one. The box is queued after this call, so one shown too early would have no
    // match.
    options.SetBkgFile(TMainOptions::DefaultBkgFile());
    boxes.Expect(ui::IDOK, "Obrázek " + tmp.file("jiny.bmp") + " nelze načíst.", ui::MB_ICONHAND);
    options.SetBkgFile(tmp.file("jiny.bmp"));
}

TEST(PullOntoScreen, TheMainWindowIsMovedBackOntoTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        QRect window;
        QPoint expected;
    };
    // The second window is moved to 1024 - 800 = 224 and 768 - 573 = 195, where its right and
    // bottom edges just fit. For the last one 1024 - 1200 would be negative, so the left and top
    // limits have to win over the right and bottom ones.
    const Case cases[] = {
        {QRect(100, 50, 800, 573), QPoint(100, 50)},
        {QRect(5000, 5000, 800, 573), QPoint(224, 195)},
        {QRect(-300, -20, 800, 573), QPoint(0, 0)},
        {QRect(40, 40, 1200, 900), QPoint(0, 0)}, // larger than the screen: its left and top edges
    };
    for (const Case& c : cases) {
        const QRect r = PullOntoScreen(c.window, screen);
        EXPECT_EQ(r.topLeft(), c.expected) << c.window.x() << "," << c.window.y();
        // The window is moved but not shrunk, even when it does not fit.
        EXPECT_EQ(r.size(), c.window.size());
    }
    // A screen that does not begin at 0,0, such as one to the right of another: the limits are its
    // own edges, so the window goes to 1024,30.
    EXPECT_EQ(PullOntoScreen(QRect(0, 0, 200, 100), QRect(1024, 30, 1280, 1000)).topLeft(), QPoint(1024, 30));
}

} // namespace
