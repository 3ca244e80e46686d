/*
 * Holds the program's user settings in one global object and moves them between the user's ini
 * file, the fields and the rest of the program. ReadIni fills the fields, partly through setters,
 * and WriteIni puts them back; setters that change something pass it on to the data modules and to
 * optional hooks, and some of them ask for a save, which is suppressed while ReadIni runs. The
 * same object answers which printer is selected, keeps the print range directly in the ini, and
 * finds the folders and the backup name of a firm through data::dmG.
 */
#include "shell/startup/MainOptions.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/RootForm.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"

#include <QDir>
#include <algorithm>

namespace orbela::shell {

using ini::TIniFile;

TMainOptions MainOptions;

namespace {

const QString kStartUp = QStringLiteral("StartUp");
const QString kPrintRange = QStringLiteral("RozsahTisku");

// Runs a hook when it is assigned.
template <class F, class... A>
void Run(const F& hook, A&&... args)
{
    if (hook)
        hook(std::forward<A>(args)...);
}

} // namespace

QString FirmNotListedText(const QString& code)
{
    return QStringLiteral("Firmu %1 nelze nalézt v seznamu účtovaných firem").arg(code);
}

// Moves the window without resizing it. The inner min pulls the right or bottom edge in, the outer
// max then gives the left or top edge priority: on a screen 1920 wide starting at 0, a window 400
// wide at 1800 moves to 1520, and one 2000 wide goes to 0 and sticks out on the right.
QRect PullOntoScreen(const QRect& window, const QRect& screen)
{
    QRect r = window;
    r.moveLeft(screen.left() + std::max(0, std::min(r.left() - screen.left(), screen.width() - r.width())));
    r.moveTop(screen.top() + std::max(0, std::min(r.top() - screen.top(), screen.height() - r.height())));
    return r;
}

// One side above the limit is enough to take the whole area, so 1024 x 560 is filled. An area of
// 800 x 600 gives 800 x 573, and 640 x 480 gives 640 x 480, because the fixed size is cut to the
// area.
QSize MainWindowFirstSize(const QSize& screenArea)
{
    if (screenArea.width() > 800 || screenArea.height() > 600)
        return screenArea;
    return QSize(800, 573).boundedTo(screenArea);
}

TMainOptions::TMainOptions() = default;

// Assigns the fields directly instead of using the setters, so no hook runs, nothing is saved and
// no backup folder is created. A PrinterIndex of -1 means that PrinterName falls back to the
// default printer.
void TMainOptions::Reset()
{
    PrinterIndex = -1;
    SepThousand = true;
    clRForm = lib::clBtnFace;
    clRGrid = lib::clWindow;
    clRCalc = lib::clNavy;
    clRLkp = lib::clBlue;
    clRSel = lib::clYellow;
    Bkg = bkTile;
    BkgFile = DefaultBkgFile();
    Hints = true;
    AskDupl = true;
    ConfDel = true;
    ConfPost = false;
    InterfaceMode = imNew;
    PickActive = PickStarting = PickReturning = false;
    TiToEd = 30;
    TiToAb = 30;
    TiEdEn = true;
    DirZaloh = data::BackupDir();
    IntZaloh = 3;
    FirmaTypUcet.clear();
    V1000 = true;
    DirIE = data::DataDir();
    dsAux.SetDataSet(nullptr);
}

// --- the user ini ------------------------------------------------------------------------------

QString TMainOptions::UserIniFileName()
{
    // With nobody logged on, the last user's file is taken, so the print range is then read from
    // and written to that file.
    return UserLoggedIn() ? data::UserIniFile() : LastUserIniFile();
}

QString TMainOptions::BackupDirOf(const TIniFile& ini)
{
    return ini.ReadString(kMainSection, QStringLiteral("DirZaloh"), data::BackupDir());
}

void TMainOptions::ReadIni(const TIniFile& ini)
{
    // A setter that saves would write the keys not read yet with their old values.
    reading_ = true;
    // The destructor clears the flag on every way out, an exception included; if it stayed set,
    // SaveSettings would do nothing from then on.
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{reading_};
    const QString& s = kMainSection;
    if (HasPrinter()) {
        const QString name = ini.ReadString(s, QStringLiteral("Tiskarna"));
        const QStringList names = Printers.Names ? Printers.Names() : QStringList();
        // The ini keeps the printer's name because an index depends on the current list. A name
        // that is no longer listed makes indexOf return -1, which selects the default printer.
        SetPrinterIndex(name.isEmpty() ? -1 : static_cast<int>(names.indexOf(name)));
    }
    // Assigned without SetDirZaloh, so reading the settings neither creates the folder nor shows
    // an error about it.
    DirZaloh = BackupDirOf(ini);
    IntZaloh = ini.ReadInteger(s, QStringLiteral("IntZaloh"), 3);
    SetRootFormColor(lib::ReadColor(ini, s, QStringLiteral("clRForm"), lib::clBtnFace));
    SetRootGridColor(lib::ReadColor(ini, s, QStringLiteral("clRGrid"), lib::clWindow));
    SetRootCalcColor(lib::ReadColor(ini, s, QStringLiteral("clRCalc"), lib::clNavy));
    SetRootLkpColor(lib::ReadColor(ini, s, QStringLiteral("clRLkp"), lib::clBlue));
    SetRootSelColor(lib::ReadColor(ini, s, QStringLiteral("clRSel"), lib::clYellow));
    Hints = ini.ReadBool(s, QStringLiteral("Hints"), true);
    SetBkgFile(ini.ReadString(s, QStringLiteral("BkgFile"), DefaultBkgFile()));
    Bkg = ini.ReadInteger(s, QStringLiteral("Bkg"), bkTile);
    SetAskDupl(ini.ReadBool(s, QStringLiteral("AskDupl"), true));
    // ConfPost, ConfDel and SepThousand go straight into the fields here: the data modules are not
    // told and the hooks of their setters do not run.
    ConfPost = ini.ReadBool(s, QStringLiteral("ConfPost"), false);
    ConfDel = ini.ReadBool(s, QStringLiteral("ConfDel"), true);
    SepThousand = ini.ReadBool(s, QStringLiteral("SepThousand"), true);
    SetInterfaceMode(ini.ReadInteger(s, QStringLiteral("IM"), imNew));
    TiToEd = ini.ReadInteger(s, QStringLiteral("TiToEd"), 30);
    TiToAb = ini.ReadInteger(s, QStringLiteral("TiToAb"), 30);
    TiEdEn = ini.ReadBool(s, QStringLiteral("TiEdEn"), true);
    FirmaTypUcet = ini.ReadString(kStartUp, QStringLiteral("FirmaTypUcet"), QStringLiteral("J"));
    DirIE = ini.ReadString(s, QStringLiteral("DirIE"), data::DataDir());
    ReadV1000(ini);
}

// Fills the ini object only; writing it to disk with UpdateFile is left to the caller. A setting
// added here needs its counterpart in ReadIni under the same section and key.
void TMainOptions::WriteIni(TIniFile& ini)
{
    const QString& s = kMainSection;
    ini.WriteString(s, QStringLiteral("Tiskarna"), PrinterName());
    ini.WriteString(s, QStringLiteral("DirZaloh"), DirZaloh);
    ini.WriteInteger(s, QStringLiteral("IntZaloh"), IntZaloh);
    lib::WriteColor(ini, s, QStringLiteral("clRForm"), clRForm);
    lib::WriteColor(ini, s, QStringLiteral("clRGrid"), clRGrid);
    lib::WriteColor(ini, s, QStringLiteral("clRCalc"), clRCalc);
    lib::WriteColor(ini, s, QStringLiteral("clRLkp"), clRLkp);
    lib::WriteColor(ini, s, QStringLiteral("clRSel"), clRSel);
    ini.WriteBool(s, QStringLiteral("Hints"), Hints);
    ini.WriteBool(s, QStringLiteral("SepThousand"), SepThousand);
    ini.WriteString(s, QStringLiteral("BkgFile"), BkgFile);
    ini.WriteInteger(s, QStringLiteral("Bkg"), Bkg);
    ini.WriteBool(s, QStringLiteral("AskDupl"), AskDupl);
    ini.WriteBool(s, QStringLiteral("ConfDel"), ConfDel);
    ini.WriteBool(s, QStringLiteral("ConfPost"), ConfPost);
    ini.WriteInteger(s, QStringLiteral("IM"), InterfaceMode);
    ini.WriteInteger(s, QStringLiteral("TiToEd"), TiToEd);
    ini.WriteInteger(s, QStringLiteral("TiToAb"), TiToAb);
    ini.WriteBool(s, QStringLiteral("TiEdEn"), TiEdEn);
    // The organisation type of the firm open now, for the next start.
    ini.WriteString(kStartUp, QStringLiteral("FirmaTypUcet"), IsFirmaOpen() ? data::CurrentTypOrganizace() : QString());
    ini.WriteBool(s, QStringLiteral("V1000"), V1000);
    ini.WriteString(s, QStringLiteral("DirIE"), DirIE);
    // The data modules add their own settings to the same ini; before they exist, or after they
    // are gone, only the fields above are written.
    if (data::dmG)
        data::dmG->WriteSettingsAll(ini);
}

void TMainOptions::ReadV1000(const TIniFile& ini)
{
    V1000 = ini.ReadBool(kMainSection, QStringLiteral("V1000"), true);
}

// Does nothing while ReadIni runs. SetAskDupl, for example, is called from there and would
// otherwise save when half of the fields still hold their old values.
void TMainOptions::SaveSettings()
{
    if (!reading_)
        Run(Hooks.SaveSettings);
}

// Goes through SaveSettings, so this call is suppressed during ReadIni as well.
void TMainOptions::SaveSettingsNow()
{
    SaveSettings();
}

// --- setters -----------------------------------------------------------------------------------

void TMainOptions::SetConfDel(bool value)
{
    if (value == ConfDel)
        return;
    ConfDel = value;
    ApplyConfirmFlags();
}

void TMainOptions::SetConfPost(bool value)
{
    if (value == ConfPost)
        return;
    ConfPost = value;
    ApplyConfirmFlags();
}

// Both flags are passed together whichever one changed, so the field must be assigned before the
// call. Without data modules the hook and the save still take place.
void TMainOptions::ApplyConfirmFlags()
{
    if (data::dmG)
        data::dmG->SetConfirmFlagsAll(ConfPost, ConfDel);
    Run(Hooks.ConfirmFlagsChanged);
    SaveSettings();
}

void TMainOptions::SetAskDupl(bool value)
{
    if (value == AskDupl)
        return;
    AskDupl = value;
    SaveSettings();
}

void TMainOptions::SetSepThousand(bool value)
{
    if (value == SepThousand)
        return;
    SepThousand = value;
    if (data::dmG)
        data::dmG->SetSepThousandAll(value);
    SaveSettings();
    // Runs after the data modules have taken the new value, so whatever the hook refreshes can
    // already rely on it.
    Run(Hooks.SepThousandChanged);
}

void TMainOptions::SetInterfaceMode(int mode)
{
    if (mode != InterfaceMode) {
        InterfaceMode = mode;
        Run(Hooks.InterfaceModeChanged);
    }
    // Runs even when the mode stays the same, so calling the setter with the current mode still
    // refreshes that menu.
    Run(Hooks.RefreshOstatniMenu);
}

// This and the four colour setters below return early on an equal colour, so ReadIni triggers the
// hook only for colours that really differ. None of them saves: a new colour reaches the ini with
// the next WriteIni.
void TMainOptions::SetRootFormColor(TColor color)
{
    if (color == clRForm)
        return;
    clRForm = color;
    Run(Hooks.RootColorChanged, TRootColor::Form, color);
}

void TMainOptions::SetRootGridColor(TColor color)
{
    if (color == clRGrid)
        return;
    clRGrid = color;
    Run(Hooks.RootColorChanged, TRootColor::Grid, color);
}

void TMainOptions::SetRootCalcColor(TColor color)
{
    if (color == clRCalc)
        return;
    clRCalc = color;
    Run(Hooks.RootColorChanged, TRootColor::Calc, color);
}

void TMainOptions::SetRootLkpColor(TColor color)
{
    if (color == clRLkp)
        return;
    clRLkp = color;
    Run(Hooks.RootColorChanged, TRootColor::Lkp, color);
}

void TMainOptions::SetRootSelColor(TColor color)
{
    if (color == clRSel)
        return;
    clRSel = color;
    Run(Hooks.RootColorChanged, TRootColor::Sel, color);
}

void TMainOptions::SetBkg(int mode)
{
    Bkg = mode;
}

QString TMainOptions::DefaultBkgFile()
{
    return sys::WithBackslash(data::ResourceDir()) + QStringLiteral("Pozadi.bmp");
}

void TMainOptions::SetBkgFile(const QString& file)
{
    // Loaded also when the name is the same: the picture may not be there yet.
    BkgFile = file;
    if (!Hooks.LoadBkgPicture)
        return;
    const QString error = Hooks.LoadBkgPicture(file);
    // A failed load of the default picture stays silent, and the paths are tidied first so that
    // another spelling of it counts as the default too. BkgFile keeps the new name even when
    // loading fails.
    if (!error.isEmpty() && QDir::cleanPath(file) != QDir::cleanPath(DefaultBkgFile()))
        sys::ErrorBox(QString(), error);
}

void TMainOptions::SetDirZaloh(const QString& dir)
{
    if (dir == DirZaloh)
        return;
    DirZaloh = dir;
    // The folder is created together with its missing parents. An empty name is accepted and
    // creates nothing, and DirZaloh keeps the new value even when creation fails.
    if (!dir.isEmpty() && !QDir(dir).exists() && !QDir().mkpath(dir))
        sys::ErrorBox(QString(), QStringLiteral("Složku %1 nelze vytvořit.").arg(dir));
}

void TMainOptions::SetIntZaloh(int days)
{
    IntZaloh = days;
}

void TMainOptions::SetTiToEd(int seconds)
{
    TiToEd = seconds;
}

void TMainOptions::SetPickActive(bool value)
{
    if (value == PickActive)
        return;
    PickActive = value;
    // Only the change from true to false gets here, because an unchanged value has already
    // returned; switching the pick on resets nothing.
    if (!value)
        Run(Hooks.ResetPick);
}

// --- printer and print range -------------------------------------------------------------------

bool TMainOptions::HasPrinter() const
{
    // Answers false both when the printer functions are not assigned and when the system names no
    // default printer; ReadIni then leaves PrinterIndex as it is.
    return Printers.DefaultName && !Printers.DefaultName().isEmpty();
}

void TMainOptions::SetPrinterIndex(int index)
{
    // The report engine prints on PrinterName(): storing the index selects it.
    PrinterIndex = index;
}

QString TMainOptions::PrinterName() const
{
    const QStringList names = Printers.Names ? Printers.Names() : QStringList();
    // The list is fetched anew on each call and may have shrunk: index 3 in a list of two names
    // gives the default printer instead of reading past the end. The result is empty when there is
    // no default either.
    if (PrinterIndex >= 0 && PrinterIndex < names.size())
        return names.at(PrinterIndex);
    return Printers.DefaultName ? Printers.DefaultName() : QString();
}

TPrinterSettings TMainOptions::ReadPrinterSettings(const QString& printerName)
{
    const TIniFile ini(data::SystemIniFile());
    // Each printer has its own section in the system ini, shared by all users; a printer without
    // one gets margins of 10 on every side.
    const QString s = QStringLiteral("Tiskarna ") + printerName;
    TPrinterSettings p;
    p.Margins.setTop(ini.ReadInteger(s, QStringLiteral("Top"), 10));
    p.Margins.setLeft(ini.ReadInteger(s, QStringLiteral("Left"), 10));
    p.Margins.setRight(ini.ReadInteger(s, QStringLiteral("Right"), 10));
    p.Margins.setBottom(ini.ReadInteger(s, QStringLiteral("Bottom"), 10));
    p.UmiKopie = ini.ReadBool(s, QStringLiteral("UmiKopie"), true);
    p.MensiFormat = static_cast<quint8>(ini.ReadInteger(s, QStringLiteral("MensiFormat"), 1));
    return p;
}

void TMainOptions::GetPrintRange(QString& from, QString& to) const
{
    const TIniFile ini(UserIniFileName());
    const int year = lib::CurrentYear();
    const QString& format = lib::CzechLocale::ShortDateFormat;
    // The two ends fall back separately, the start to 1 January and the end to 31 December of the
    // current year. Stored texts are returned as they are, without checking that they are dates or
    // in order.
    from = ini.ReadString(kPrintRange, QStringLiteral("DatumOd"), QDate(year, 1, 1).toString(format));
    to = ini.ReadString(kPrintRange, QStringLiteral("DatumDo"), QDate(year, 12, 31).toString(format));
}

void TMainOptions::SetPrintRange(const QString& from, const QString& to)
{
    TIniFile ini(UserIniFileName());
    ini.WriteString(kPrintRange, QStringLiteral("DatumDo"), to);
    ini.WriteString(kPrintRange, QStringLiteral("DatumOd"), from);
    if (!ini.UpdateFile())
        sys::ErrorBox(QString(), QStringLiteral("Nastavení nelze uložit do souboru %1.\n%2")
                                     .arg(ini.FileName(), ini.LastError()));
}

// --- firm services -----------------------------------------------------------------------------

namespace {

// Shows the error box itself, so callers just return an empty result. True also guarantees that
// data::dmG is not null, which the callers rely on when they use it afterwards.
bool FindFirma(const QString& code, QString& folder, QString& root, bool& shared)
{
    if (data::dmG && data::dmG->FindUcFirma(code, folder, root, shared))
        return true;
    sys::ErrorBox(QString(), FirmNotListedText(code));
    return false;
}

} // namespace

QString TMainOptions::GetFirmaLocalDirOf(const QString& code)
{
    QString folder, root;
    bool shared = false;
    if (!FindFirma(code, folder, root, shared))
        return {};
    return data::dmG->FirmaLocalDir(code);
}

QString TMainOptions::GetFirmaSharedDirOf(const QString& code)
{
    QString folder, root;
    bool shared = false;
    if (!FindFirma(code, folder, root, shared))
        return {};
    return data::dmG->FirmaSharedDir(code);
}

QString TMainOptions::GetFirmaLocalDir()
{
    return GetFirmaLocalDirOf(Firma());
}

QString TMainOptions::GetFirmaSharedDir()
{
    return GetFirmaSharedDirOf(Firma());
}

QString TMainOptions::GetDefaultBackupName() const
{
    QString folder, root;
    bool shared = false;
    QString base;
    // A firm that is not listed brings up the error box and leaves the base empty, but a name is
    // still returned, made of the space and the date alone.
    if (FindFirma(Firma(), folder, root, shared)) {
        // The archive bears the firm's name; a name that cannot stand in a
        // file name gives way to the firm's folder, and a folder that is not
        // one name to nothing, so the archive never leads out of DirZaloh.
        if (sys::IsValidFileName(Firma()))
            base = Firma();
        else if (data::IsFirmFolderName(folder))
            base = folder;
    }
    // The date has no time part, so two backups of one firm on the same day get the same suggested
    // name.
    return sys::WithBackslash(DirZaloh) + base + QLatin1Char(' ')
           + lib::CurrentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".zip");
}

} // namespace orbela::shell
