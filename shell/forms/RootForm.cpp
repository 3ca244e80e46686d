/*
 * Keeps a window's place, state and background colour in the user's ini file, and provides the
 * placement arithmetic for it. LoadSettings opens the ini and hands it to ReadIni, which applies
 * the colour first, then the geometry one value at a time, then the window state. SaveSettings
 * goes through SaveIfLoggedIn to WriteIni and then flushes the file. Both directions use the
 * section from GetIniSection, and the widget side is reached through the virtual geometry, state
 * and painting hooks.
 */
#include "shell/forms/RootForm.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "shell/user/User.h"

#include <algorithm>

namespace orbela::shell {

using ini::TIniFile;

// Skips the two-letter prefix and takes up to eight characters, so "fmLPokladna" gives "LPokladn".
// Windows whose names agree in those eight characters get the same key.
QString GetFormKey(const QString& name)
{
    if (!name.startsWith(QLatin1String("fm")))
        return {};
    return name.mid(2, 8);
}

int CenterOffset(int area, int size)
{
    return (area - size) / 2; // C++ division truncates towards zero
}

QRect KeepInside(const QRect& form, const QSize& area)
{
    QRect r = form;
    // With an area 800 wide and a form 300 wide, Left is capped at 496. A form too wide for the
    // area gives a negative cap, which the outer max turns into 0, so the top-left corner stays
    // reachable.
    r.moveLeft(std::max(0, std::min(r.left(), area.width() - r.width() - 4)));
    r.moveTop(std::max(0, std::min(r.top(), area.height() - r.height() - 4)));
    return r;
}

bool IsInBaseSize(const QRect& form, const QSize& base, const QSize& area)
{
    if (form.size() != base)
        return false;
    const int l = form.left(), t = form.top(), w = form.width(), h = form.height();
    // The comparison is strict: a form ending exactly at the area's edge does not count as
    // fitting.
    const bool fitsRight = l + w < area.width();
    const bool fitsBelow = t + h < area.height();
    return (l >= 0 && fitsRight && t >= 0 && fitsBelow) || (l == 0 && t == 0) || (l == 0 && fitsBelow)
           || (t == 0 && fitsRight);
}

bool UserLoggedIn()
{
    return CurrentUser.LoggedIn();
}

void TRootForm::SetFormColor(TColor color)
{
    if (color == FormColor)
        return;
    FormColor = color;
    PaintFormColor(color);
}

int TRootForm::CenterTop() const
{
    const QRect area = PlacingArea();
    // An area with top 50 and height 400 puts a form 300 high at 50 + 50 = 100.
    return area.top() + CenterOffset(area.height(), FormGeometry().height());
}

int TRootForm::CenterLeft() const
{
    const QRect area = PlacingArea();
    return area.left() + CenterOffset(area.width(), FormGeometry().width());
}

QString TRootForm::GetUserIniFileName() const
{
    return data::UserIniFile();
}

void TRootForm::LoadSettings()
{
    const TIniFile ini(GetUserIniFileName());
    ReadIni(ini);
}

void TRootForm::SaveSettings()
{
    TIniFile ini(GetUserIniFileName());
    SaveIfLoggedIn(ini);
    if (ini.UpdateFile())
        return;
    // Windows save their settings as they close, all of them at the program's
    // end: a file that cannot be written is told once, not by every window.
    static QString told;
    const QString text =
        QStringLiteral("Nastavení oken nelze uložit do souboru %1.\n%2").arg(ini.FileName(), ini.LastError());
    // The text includes the file name and the error, so a different failure is still reported. The
    // static is shared by all windows.
    if (text == told)
        return;
    told = text;
    sys::WarningBox(QString(), text);
}

void TRootForm::SaveIfLoggedIn(TIniFile& ini)
{
    if (UserLoggedIn())
        WriteIni(ini);
}

void TRootForm::ReadIni(const TIniFile& ini)
{
    const QString section = GetIniSection();
    RootColors = ini.ReadBool(section, QStringLiteral("RootColors"), false);
    if (RootColors) {
        // Without a main window there is no shared colour, and the current one stays.
        if (const std::optional<TColor> shared = MainRootFormColor())
            SetFormColor(*shared);
    } else {
        SetFormColor(lib::ReadColor(ini, section, QStringLiteral("clForm"), GetDesignColor()));
    }
    // Each default is taken just before its key, so the centring uses the
    // width and height just read.
    QRect r = FormGeometry();
    r.setWidth(ini.ReadInteger(section, QStringLiteral("W"), DefaultWidth()));
    SetFormGeometry(r);
    r = FormGeometry();
    r.setHeight(ini.ReadInteger(section, QStringLiteral("H"), DefaultHeight()));
    SetFormGeometry(r);
    r = FormGeometry();
    r.moveLeft(ini.ReadInteger(section, QStringLiteral("L"), DefaultLeft()));
    SetFormGeometry(r);
    r = FormGeometry();
    r.moveTop(ini.ReadInteger(section, QStringLiteral("T"), DefaultTop()));
    SetFormGeometry(r);
    const int state = ini.ReadInteger(section, QStringLiteral("WS"), FormWindowState());
    // An unknown number in the ini leaves the window's state unchanged.
    if (state == wsNormal || state == wsMinimized || state == wsMaximized)
        SetFormWindowState(state);
}

void TRootForm::WriteIni(TIniFile& ini)
{
    const QString section = GetIniSection();
    const QRect r = NormalFormGeometry();
    ini.WriteBool(section, QStringLiteral("RootColors"), RootColors);
    lib::WriteColor(ini, section, QStringLiteral("clForm"), GetFormColor());
    ini.WriteInteger(section, QStringLiteral("L"), r.left());
    ini.WriteInteger(section, QStringLiteral("T"), r.top());
    ini.WriteInteger(section, QStringLiteral("W"), r.width());
    ini.WriteInteger(section, QStringLiteral("H"), r.height());
    ini.WriteInteger(section, QStringLiteral("WS"), FormWindowState());
}

void TRootForm::SetColorDefaults()
{
    // Fields are assigned directly, so the virtual setters do not run here.
    PickMode = false;
    OutOfPeriodFontColor = lib::clInactiveCaptionText;
    OutOfPeriodColor = lib::clInactiveCaption;
    PickedFontColor = lib::clHighlightText;
    PickedColor = lib::clGreen;
}

} // namespace orbela::shell
