#pragma once
// The program options of the logged-in user and the other program-wide state
// the main window keeps (MainOptions): confirmations, thousands separator, the
// edit time-outs, the colours shared by all windows, the background picture,
// the hint display, the data controls' interface mode, the backup folder and
// interval, statements in thousands, the chosen printer and the flags of a
// running pick from a code list. Also the firm services the other parts call
// (the firm's folders, the default backup name) and the printer settings and
// print range of the reports.
//
// Everything here works without a window; the main window (TfmMain) reads and
// writes the options with its own settings and fills the hooks through which
// a change reaches the open windows (recolouring, the background picture, the
// hint display).
//
// Keys of section "Main" of the user ini, read in this order after the
// window's own (and written in the order of WriteIni):
//   "Tiskarna" (the chosen printer's name, read only when a printer exists),
//   "DirZaloh", "IntZaloh", "clRForm", "clRGrid", "clRCalc", "clRLkp", "clRSel",
//   "Hints", "BkgFile", "Bkg", "AskDupl", "ConfPost", "ConfDel",
//   "SepThousand", "IM", "TiToEd", "TiToAb", "TiEdEn", then
//   "StartUp"/"FirmaTypUcet", "DirIE" and "V1000".

#include "lib/utils/Colors.h"
#include "platform/db/DataSet.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::shell {

using lib::TColor;

// The section of the main window in the user ini.
inline const QString kMainSection = QStringLiteral("Main");

// The data controls' keyboard variant (the meaning of F2).
inline constexpr int imOld = 0;
inline constexpr int imNew = 1;

// Background modes of the MDI area.
enum TBkgMode : int { bkNone = 0, bkTile = 1, bkCenter = 2, bkStretch = 3 };

// Which of the shared colours changed.
enum class TRootColor { Form, Grid, Calc, Lkp, Sel };

// The printers of the system as the options see them (the main window
// installs the platform's list; unassigned: no printer).
struct TPrinterList {
    std::function<QStringList()> Names;
    std::function<QString()> DefaultName; // empty: no printer installed
};

// A printer's settings in the system ini (section "Tiskarna " + name).
struct TPrinterSettings {
    QMargins Margins{10, 10, 10, 10}; // left, top, right, bottom
    bool UmiKopie = true;             // the printer prints several copies itself
    quint8 MensiFormat = 1;
};

// What the open windows do when an option changes; the main window fills
// them. Unassigned: nothing to do (no window yet, or none of that kind).
struct TMainOptionsHooks {
    // SaveSettings of the main window (its section "Main" with the options).
    std::function<void()> SaveSettings;
    // The windows that use the shared colours take the new one.
    std::function<void(TRootColor which, TColor color)> RootColorChanged;
    // Loads the background picture; answers the error text, empty on success
    // (a failure keeps the picture shown before).
    std::function<QString(const QString& file)> LoadBkgPicture;
    // The data windows re-apply the thousands separator / pass the interface
    // mode to their data controls; the "Ostatní" menu is refreshed.
    std::function<void()> SepThousandChanged;
    // The windows that own tables give them the confirmation flags.
    std::function<void()> ConfirmFlagsChanged;
    std::function<void()> InterfaceModeChanged;
    std::function<void()> RefreshOstatniMenu;
    // A pick from a code list ended: every code-list window forgets it.
    std::function<void()> ResetPick;
};

class TMainOptions {
public:
    TMainOptions();

    // --- state ---------------------------------------------------------------------------------
    int PrinterIndex = -1; // in the printer list; -1 the default printer
    bool SepThousand = true;
    TColor clRForm = lib::clBtnFace;
    TColor clRGrid = lib::clWindow;
    TColor clRCalc = lib::clNavy;
    TColor clRLkp = lib::clBlue;
    TColor clRSel = lib::clYellow;
    int Bkg = bkTile;
    QString BkgFile;
    bool Hints = true; // the main window's hint display, which every window follows
    bool AskDupl = true;
    bool ConfDel = true;
    bool ConfPost = false;
    int InterfaceMode = imNew;
    bool PickActive = false;
    bool PickStarting = false;
    bool PickReturning = false;
    int TiToEd = 30;
    int TiToAb = 30;
    bool TiEdEn = true;
    QString DirZaloh;
    int IntZaloh = 3;
    QString FirmaTypUcet;
    bool V1000 = true;
    QString DirIE;
    // The auxiliary data source of the report data routines.
    db::TDataSource dsAux;

    TMainOptionsHooks Hooks;
    TPrinterList Printers;

    // Back to the defaults (DirZaloh BackupDir, DirIE DataDir, BkgFile the
    // default picture); hooks and printer list stay.
    void Reset();

    // --- the user ini --------------------------------------------------------------------------
    // The options' keys of section "Main" (and "StartUp"/"FirmaTypUcet"); the
    // setters save nothing meanwhile.
    void ReadIni(const ini::TIniFile& ini);
    // The options' keys, then the data modules' own settings.
    void WriteIni(ini::TIniFile& ini);
    // "V1000" of section "Main" of the given ini (default true).
    void ReadV1000(const ini::TIniFile& ini);
    // The user ini the main window reads and writes: the logged-in user's,
    // else that of the user who logged on last.
    static QString UserIniFileName();
    // The backup folder the user ini holds ("DirZaloh", BackupDir when none).
    static QString BackupDirOf(const ini::TIniFile& ini);

    // --- setters (each does nothing when the value is unchanged) -------------------------------
    void SetConfDel(bool value);
    void SetConfPost(bool value);
    // The confirmation flags to the tables of the firm modules, then saved.
    void ApplyConfirmFlags();
    void SetAskDupl(bool value);
    void SetSepThousand(bool value);
    // Stores a changed mode; the "Ostatní" menu is refreshed in every case.
    void SetInterfaceMode(int mode);
    void SetRootFormColor(TColor color);
    void SetRootGridColor(TColor color);
    void SetRootCalcColor(TColor color);
    void SetRootLkpColor(TColor color);
    void SetRootSelColor(TColor color);
    void SetBkg(int mode);
    // Stores the file and loads the picture; a failure is shown, unless the
    // file is the default picture, whose absence is silent.
    void SetBkgFile(const QString& file);
    static QString DefaultBkgFile();
    // Stores the folder and creates it with its parents when missing.
    void SetDirZaloh(const QString& dir);
    void SetIntZaloh(int days);
    void SetTiToEd(int seconds);
    void SetPickActive(bool value);
    void SaveSettingsNow();

    // --- printer and print range ---------------------------------------------------------------
    bool HasPrinter() const;
    void SetPrinterIndex(int index);
    // The name of the printer at PrinterIndex, the default printer's when
    // the index is outside the list.
    QString PrinterName() const;
    static TPrinterSettings ReadPrinterSettings(const QString& printerName);
    // "RozsahTisku" of the user ini, as texts (d.M.yyyy); defaults 1.1. and
    // 31.12. of the current year.
    void GetPrintRange(QString& from, QString& to) const;
    // Writes "DatumDo", then "DatumOd", and flushes the file.
    void SetPrintRange(const QString& from, const QString& to);

    // --- firm services -------------------------------------------------------------------------
    // The local and the shared data folder of a firm of the firm list; a
    // firm not in the list is reported and gives "".
    static QString GetFirmaLocalDirOf(const QString& code);
    static QString GetFirmaSharedDirOf(const QString& code);
    // The same for the current firm.
    static QString GetFirmaLocalDir();
    static QString GetFirmaSharedDir();
    // DirZaloh, "/", the current firm's name (its folder when the name holds
    // a character a file name cannot), a blank, yymmdd of today and ".zip";
    // without either (and with the message) when the firm is not in the firm
    // list.
    QString GetDefaultBackupName() const;

private:
    void SaveSettings();
    bool reading_ = false;
};

// The program's one set of options.
extern TMainOptions MainOptions;

// The main window moved back onto the screen: Left := max(0, min(Left,
// screen width - Width)), then Top likewise, in the screen's coordinates.
QRect PullOntoScreen(const QRect& window, const QRect& screen);
// The main window's size at the first start (no size of the user's kept): a
// screen larger than 800 x 600 gives its whole available area, a smaller one
// the designed 800 x 573 (no larger than the area).
QSize MainWindowFirstSize(const QSize& screenArea);

// The message of a firm missing from the firm list.
QString FirmNotListedText(const QString& code);

} // namespace orbela::shell
