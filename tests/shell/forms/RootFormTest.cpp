#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/forms/FormClass.h"
#include "shell/forms/RootForm.h"
#include "support/TempDir.h"

#include "../LoggedIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::shell;
using lib::TColor;

namespace {

// A root window without widgets: a rectangle, a state, a placing area.
class TFakeForm : public TRootForm {
public:
    QString name = "fmLPokladna";
    QRect rect{0, 0, 300, 200};
    int state = wsNormal;
    QRect area{100, 50, 800, 600};
    std::optional<TColor> shared;
    std::vector<TColor> painted;
    QStringList calls;

    QString Name() const override { return name; }
    QString ClassName() const override { return "TfmLPokladna"; }
    QRect FormGeometry() const override { return rect; }
    void SetFormGeometry(const QRect& r) override { rect = r; }
    int FormWindowState() const override { return state; }
    void SetFormWindowState(int s) override { state = s; }
    int DefaultLeft() const override
    {
        const_cast<TFakeForm*>(this)->calls << QStringLiteral("DefaultLeft %1").arg(rect.width());
        return TRootForm::DefaultLeft();
    }

protected:
    QRect PlacingArea() const override { return area; }
    std::optional<TColor> MainRootFormColor() const override { return shared; }
    void PaintFormColor(TColor c) override { painted.push_back(c); }
};

class RootWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::ResetGlobals();
        data::InitPaths(tmp.file("prg"), tmp.file("root"));
        iniFile = data::UserIniFile();
    }
    void TearDown() override
    {
        data::FinalizePaths();
        data::ResetGlobals();
    }
    void WriteIni(const QStringList& lines)
    {
        ini::TIniFile ini(iniFile);
        for (const QString& l : lines)
            ini.WriteString("LPokladn", l.section('=', 0, 0), l.section('=', 1));
        ASSERT_TRUE(ini.UpdateFile());
    }
    test::TempDir tmp;
    QString iniFile;
};

TEST_F(RootWindow, FormKeyIsTheNameWithoutFmAtMostEightCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"fmLPokladna", "LPokladn"}, {"fmMain", "Main"},     {"fmABCDEFGHIJK", "ABCDEFGH"},
        {"fm", ""},                  {"Main", ""},           {"FmMain", ""},
        {"", ""},                    {"xfmMain", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(GetFormKey(name), QString::fromLatin1(key)) << name;
}

TEST_F(RootWindow, CentringRoundsTowardsZero)
{
    const struct {
        int area, size, offset;
    } cases[] = {{100, 50, 25}, {100, 51, 24}, {50, 100, -25}, {50, 101, -25}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CenterOffset(c.area, c.size), c.offset) << c.area << " " << c.size;
}

TEST(MdiChild, KeepInsideStaysFourPixelsFromRightAndBottomAndNeverGoesNegative)
{
    const QSize area(800, 600);
    const struct {
        QRect form, kept;
    } cases[] = {
        {QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},   // inside: unchanged
        {QRect(700, 500, 300, 200), QRect(496, 396, 300, 200)}, // right and bottom edge
        {QRect(-50, -10, 300, 200), QRect(0, 0, 300, 200)},     // never negative
        {QRect(100, 100, 900, 700), QRect(0, 0, 900, 700)},     // larger than the area
        {QRect(497, 0, 300, 200), QRect(496, 0, 300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInside(c.form, area), c.kept) << c.form.x() << "," << c.form.y();
}

TEST(MdiChild, IsInBaseSize)
{
    const QSize base(300, 200), area(800, 600);
    const struct {
        QRect form;
        bool in;
    } cases[] = {
        {QRect(10, 10, 300, 200), true},
        {QRect(10, 10, 301, 200), false},    // not the base size
        {QRect(600, 10, 300, 200), false},   // sticks out on the right
        {QRect(500, 10, 300, 200), false},   // 500 + 300 is not below the width
        {QRect(499, 399, 300, 200), true},
        {QRect(0, 500, 300, 200), false},    // at the left edge, but out at the bottom
        {QRect(600, 0, 300, 200), false},    // at the top edge, but out on the right
        {QRect(-5, 10, 300, 200), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInBaseSize(c.form, base, area), c.in) << c.form.x() << "," << c.form.y();
    // Larger than the area but pinned at the top-left corner.
    EXPECT_TRUE(IsInBaseSize(QRect(0, 0, 900, 700), QSize(900, 700), area));
    EXPECT_TRUE(IsInBaseSize(QRect(0, 50, 900, 200), QSize(900, 200), area));
}

TEST_F(RootWindow, FirstOpeningTakesTheDesignedSizeCentredOnThePlacingArea)
{
    TFakeForm f;
    f.DesignColor = lib::clWindow;
    f.LoadSettings();
    EXPECT_EQ(f.rect, QRect(100 + 250, 50 + 200, 300, 200));
    EXPECT_EQ(f.state, wsNormal);
    EXPECT_FALSE(f.RootColors);
    EXPECT_EQ(f.FormColor, lib::clWindow); // the designed colour, painted
    EXPECT_EQ(f.painted, std::vector<TColor>{lib::clWindow});
}

TEST_F(RootWindow, ReadsEachKeyAndCentresWithTheSizeJustRead)
{
    WriteIni({"W=400", "H=100", "WS=2", "clForm=16711680"});
    TFakeForm f;
    f.LoadSettings();
    // L and T missing: centred with the width and height read from the ini.
    EXPECT_EQ(f.rect, QRect(100 + 200, 50 + 250, 400, 100));
    EXPECT_EQ(f.calls, QStringList{"DefaultLeft 400"});
    EXPECT_EQ(f.state, wsMaximized);
    EXPECT_EQ(f.FormColor, lib::clBlue);
}

TEST_F(RootWindow, RootColorsTakeTheMainWindowsColourAndIgnoreClForm)
{
    WriteIni({"RootColors=1", "clForm=255"});
    TFakeForm f;
    f.shared = lib::clAqua;
    f.LoadSettings();
    EXPECT_TRUE(f.RootColors);
    EXPECT_EQ(f.FormColor, lib::clAqua);
    TFakeForm noMain; // without a main window the colour stays
    noMain.LoadSettings();
    EXPECT_TRUE(noMain.RootColors);
    EXPECT_EQ(noMain.FormColor, lib::clBtnFace);
    EXPECT_TRUE(noMain.painted.empty());
}

TEST_F(RootWindow, WritesEveryKeyInOrderWithBooleansAsDigitsAndSignedColours)
{
    test::TLoggedIn loggedIn;
    TFakeForm f;
    f.RootColors = true;
    f.FormColor = lib::clBtnFace; // kept and written although the shared colour is used
    f.rect = QRect(-3, 7, 320, 240);
    f.state = wsMinimized;
    f.SaveSettings();
    const ini::TIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadSectionValues("LPokladn"),
              (QStringList{"RootColors=1", "clForm=-2147483633", "L=-3", "T=7", "W=320", "H=240", "WS=1"}));

    f.RootColors = false;
    f.FormColor = lib::clBlue;
    f.SaveSettings();
    const ini::TIniFile again(iniFile);
    EXPECT_EQ(again.ReadString("LPokladn", "RootColors"), "0");
    EXPECT_EQ(again.ReadString("LPokladn", "clForm"), "16711680");
}

// Settings that cannot be written at a window's close are not lost without a
// word: the user is told once, not by every window that closes after it.
TEST_F(RootWindow, SettingsThatCannotBeWrittenAreToldOnce)
{
    test::TLoggedIn loggedIn;
    const QString folder = QFileInfo(iniFile).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder); // a file where the ini's folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui::TScriptedMessageService boxes;
    boxes.Expect(ui::IDOK, "Nastavení oken nelze uložit do souboru " + iniFile + ".\n");
    TFakeForm first, second;
    first.SaveSettings();
    second.rect = QRect(5, 5, 200, 100);
    second.SaveSettings();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(RootWindow, NothingIsWrittenWhileNobodyIsLoggedIn)
{
    test::TLoggedIn nobody(false);
    TFakeForm f;
    f.SaveSettings();
    EXPECT_FALSE(QFile::exists(iniFile));
    WriteIni({"W=1"});
    f.rect = QRect(1, 2, 3, 4);
    f.SaveSettings();
    EXPECT_EQ(ini::TIniFile(iniFile).ReadSectionValues("LPokladn"), QStringList{"W=1"});
}

TEST_F(RootWindow, BadValuesGiveTheDefaults)
{
    WriteIni({"W=široké", "WS=7", "clForm=modrá"});
    TFakeForm f;
    f.state = wsMaximized;
    f.LoadSettings();
    EXPECT_EQ(f.rect.width(), 300);
    EXPECT_EQ(f.state, wsMaximized); // an unknown state keeps the present one
    EXPECT_EQ(f.FormColor, lib::clBtnFace);
}

TEST_F(RootWindow, ColourDefaultsOfConstruction)
{
    TFakeForm f;
    f.PickMode = true;
    f.PickedColor = lib::clRed;
    f.SetColorDefaults();
    EXPECT_FALSE(f.PickMode);
    EXPECT_EQ(f.OutOfPeriodFontColor, lib::clInactiveCaptionText);
    EXPECT_EQ(f.OutOfPeriodColor, lib::clInactiveCaption);
    EXPECT_EQ(f.PickedFontColor, lib::clHighlightText);
    EXPECT_EQ(f.PickedColor, lib::clGreen);
}

} // namespace

// Class names by the last part of the qualified name; the class test walks the
// base classes by those parts.
namespace orbela::agendas {
class TfmAbsDb : public QObject {
    Q_OBJECT
};
class TfmLPokladna : public TfmAbsDb {
    Q_OBJECT
};
} // namespace orbela::agendas

TEST_F(RootWindow, ClassNameAndClassTestUseTheNameWithoutNamespaces)
{
    agendas::TfmLPokladna w;
    EXPECT_EQ(FormClassName(&w), "TfmLPokladna");
    EXPECT_TRUE(IsFormClass(&w, "TfmLPokladna"));
    EXPECT_TRUE(IsFormClass(&w, "TfmAbsDb"));
    EXPECT_TRUE(IsFormClass(&w, "QObject"));
    EXPECT_FALSE(w.inherits("TfmAbsDb")); // why the class test exists
    EXPECT_FALSE(IsFormClass(&w, "tfmlpokladna")); // case counts
    EXPECT_FALSE(IsFormClass(nullptr, "TfmAbsDb"));
    EXPECT_EQ(FormClassName(static_cast<QObject*>(nullptr)), "");
}

#include "RootFormTest.moc"
