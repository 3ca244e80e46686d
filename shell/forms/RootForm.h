#pragma once
// What every window of the program shares, without widgets: its settings in
// the user ini (size, position, state, background colour), the colour set the
// data windows use, and the hooks through which the main window talks to all
// open windows. TfmAbs (shell/ui) puts it on a widget; the rules here are
// tested without a display.
//
// Keys of a window's section (GetIniSection), read in this order:
//   "RootColors" (boolean, default false) - use the main window's shared colours
//   "clForm"     (colour, default the designed colour; read only without RootColors)
//   "W", "H"     (default the designed size)
//   "L", "T"     (default centred on the main window's placing area with the
//                 width and height just read)
//   "WS"         (0 normal, 1 minimised, 2 maximised; default the current state)
// and written in the order RootColors, clForm, L, T, W, H, WS, always all of
// them, only while a user is logged in.

#include "lib/utils/Colors.h"

#include <QRect>
#include <QString>
#include <optional>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::shell {

using lib::TColor;

enum TFormWindowState : int { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The ini section of a window named name: the name without its leading "fm",
// at most 8 characters; a name that does not begin with "fm" gives "".
QString GetFormKey(const QString& name);
// The offset that centres size in area: (area - size) div 2, rounding towards
// zero (a window larger than the area gets a negative offset).
int CenterOffset(int area, int size);
// An MDI child pulled back inside the placing area: Left := max(0, min(Left,
// area width - Width - 4)), then Top likewise; the size stays.
QRect KeepInside(const QRect& form, const QSize& area);
// Whether an MDI child has its base size and lies in the placing area: fully
// inside, or pinned at the top-left corner, or at the left edge ending above
// the bottom, or at the top edge ending left of the right edge.
bool IsInBaseSize(const QRect& form, const QSize& base, const QSize& area);

// Whether a user is logged in (CurrentUser), so that windows write their settings.
bool UserLoggedIn();

class TRootForm {
public:
    virtual ~TRootForm() = default;

    // The window's name ("fmLPokladna") and class name ("TfmLPokladna").
    virtual QString Name() const = 0;
    virtual QString ClassName() const = 0;

    // --- state ----------------------------------------------------------------------------
    QString BaseCaption;
    bool PickMode = false;
    TColor GridColor = lib::clWindow;
    TColor DesignGridColor = lib::clWindow;
    TColor CalcColor = lib::clNavy;
    TColor LkpColor = lib::clBlue;
    TColor MarkColor = lib::clYellow;
    TColor OutOfPeriodFontColor = lib::clInactiveCaptionText;
    TColor OutOfPeriodColor = lib::clInactiveCaption;
    TColor PickedFontColor = lib::clHighlightText;
    TColor PickedColor = lib::clGreen;
    TColor FormColor = lib::clBtnFace;
    TColor DesignColor = lib::clBtnFace;
    bool RootColors = false;

    // --- first group ------------------------------------------------------------------------
    virtual void SetBaseCaption(const QString& text) { BaseCaption = text; }
    // Stores and paints the colour when it differs from FormColor.
    virtual void SetFormColor(TColor color);
    virtual TColor GetFormColor() const { return FormColor; }
    virtual TColor GetDesignColor() const { return DesignColor; }
    virtual void SetPickMode(bool value) { PickMode = value; }
    virtual void SetGridColor(TColor color) { GridColor = color; }
    virtual void SetCalcColor(TColor color) { CalcColor = color; }
    virtual void SetLkpColor(TColor color) { LkpColor = color; }
    virtual void SetMarkColor(TColor color) { MarkColor = color; }
    virtual void SetOutOfPeriodFontColor(TColor color) { OutOfPeriodFontColor = color; }
    virtual void SetPickedFontColor(TColor color) { PickedFontColor = color; }
    virtual void SetPickedColor(TColor color) { PickedColor = color; }
    virtual QString GetIniSection() const { return GetFormKey(); }

    // --- second group -------------------------------------------------------------------------
    virtual void ShowColorDialog() {}
    // Centred on the main window's placing area (PlacingArea).
    virtual int CenterTop() const;
    virtual int CenterLeft() const;
    virtual int DefaultTop() const { return CenterTop(); }
    virtual int DefaultLeft() const { return CenterLeft(); }
    virtual int DefaultWidth() const { return FormGeometry().width(); }
    virtual int DefaultHeight() const { return FormGeometry().height(); }
    virtual bool CanCloseByEsc() const { return true; }
    // Reads the settings from GetUserIniFileName (a missing file gives the
    // defaults); writes them there when a user is logged in.
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void ReadIni(const ini::TIniFile& ini);
    virtual void WriteIni(ini::TIniFile& ini);
    virtual void ActiveControlChanged() {}
    QString GetFormKey() const { return shell::GetFormKey(Name()); }
    virtual QString GetUserIniFileName() const;
    virtual bool RememberAtStartUp() const { return true; }
    virtual void SaveIfLoggedIn(ini::TIniFile& ini);
    virtual void RestoreOrBringToFront() {}
    virtual void PreviewBasicReport() {}
    virtual void PrintBasicReport() {}
    virtual bool HasBasicReport() const { return false; }
    virtual void AfterCreate() {}
    virtual void FirmChanged() {}
    virtual void ApplyFirmOptions() {}
    virtual void RefreshCaptions() {}
    virtual void RefreshList() {}
    virtual bool RunCalculator() { return false; }
    virtual bool BlocksRestore() const { return false; }

    // Step 3 of construction: PickMode off and the colours' defaults.
    void SetColorDefaults();

    // The window's place as the settings keep it (Left, Top, Width, Height)
    // and its state (TFormWindowState).
    virtual QRect FormGeometry() const = 0;
    virtual void SetFormGeometry(const QRect& rect) = 0;
    // The place the window takes when neither maximised nor minimised: what
    // the settings keep.
    virtual QRect NormalFormGeometry() const { return FormGeometry(); }
    virtual int FormWindowState() const = 0;
    virtual void SetFormWindowState(int state) = 0;

protected:
    // The area the window is centred on, in the coordinates of FormGeometry.
    virtual QRect PlacingArea() const = 0;
    // The main window's shared background colour; none without a main window.
    virtual std::optional<TColor> MainRootFormColor() const = 0;
    // Shows the colour as the window's background.
    virtual void PaintFormColor(TColor color) = 0;
};

} // namespace orbela::shell
