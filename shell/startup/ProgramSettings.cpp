#include "shell/startup/ProgramSettings.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/modules/SharedLocalModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ini/IniFile.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/User.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace orbela::shell {

namespace {

const QString kParams = QStringLiteral("Params");
// The context of the boxes of the move that name the window.
const QString kContext = QStringLiteral("fmNastPrg");
constexpr int kMaxSeconds = 32767;

QString WithoutAmpersands(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// A whole number as the user typed it (blanks around it allowed).
bool ReadNumber(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

// The number typed into the field of that caption, when it is a whole number
// within min..max. Else the field's box and false: "<caption> není číslo." for
// a text that is no whole number, the allowed range for one outside it (a
// number too large for the field is a number all the same).
bool ReadFieldNumber(const QString& text, const QString& caption, int min, int max, int& value)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (ok && v >= min && v <= max) {
        value = int(v);
        return true;
    }
    const QString label = WithoutAmpersands(caption);
    if (wholeNumber.match(t).hasMatch())
        sys::ErrorBox(QString(), QStringLiteral("%1 musí být celé číslo od %2 do %3.").arg(label).arg(min).arg(max));
    else
        sys::ErrorBox(QString(), QStringLiteral("%1 není číslo.").arg(label));
    return false;
}

bool IsExistingFolder(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
}

bool SameNumber(const QString& text, int value)
{
    int v = 0;
    return ReadNumber(text, v) && v == value;
}

// Whether the program's shared folder holds a file of data that cannot be read
// (damaged, held by another process, not a database), and whether it holds
// the table. The look goes through a temporary attachment of the session.
struct TFolderLook {
    bool Unreadable = false;
    bool HasTable = false;
};
TFolderLook LookAt(const QString& folder, const QString& table)
{
    TFolderLook look;
    const QFileInfo file(QDir(folder).filePath(QLatin1String(db::kFolderFileName)));
    if (!file.exists() || file.size() == 0)
        return look;
    try {
        db::TDatabase probe(data::dmG->Session(), QStringLiteral("NastPrgProbe"), folder, true);
        look.HasTable = db::TableExists(probe, table);
        probe.Close();
    } catch (const std::exception&) {
        look.Unreadable = true;
    }
    return look;
}

bool WriteSystemIni(const std::function<void(ini::TIniFile&)>& write)
{
    ini::TIniFile systemIni(data::SystemIniFile());
    write(systemIni);
    if (systemIni.UpdateFile())
        return true;
    sys::ErrorBox(QString(), QStringLiteral("Nastavení nelze uložit do souboru %1.\n%2")
                                 .arg(systemIni.FileName(), systemIni.LastError()));
    return false;
}

bool RefuseEmptyStation(const QString& station)
{
    if (!station.trimmed().isEmpty())
        return false;
    sys::ErrorBox(QString(), QStringLiteral("Identifikace stanice není zadána."));
    return true;
}

} // namespace

std::function<bool(const QString& userName)>& ReloginPrompt()
{
    static std::function<bool(const QString&)> prompt;
    return prompt;
}

// --- environment and appearance ----------------------------------------------------------------

TEnvironmentValues BasicEnvironment()
{
    TEnvironmentValues v;
    v.DirZaloh = data::BackupDir();
    v.IntZaloh = QStringLiteral("3");
    v.InterfaceMode = imNew;
    v.Hints = v.SepThousand = v.AskDupl = v.ConfDel = true;
    v.ConfPost = v.TiEdEn = false;
    v.TiToEd = v.TiToAb = QStringLiteral("30");
    return v;
}

bool IsBasicEnvironment(const TEnvironmentValues& v)
{
    return sys::SameDirectory(v.DirZaloh, data::BackupDir()) && SameNumber(v.IntZaloh, 3) && v.InterfaceMode == imNew
           && v.Hints && v.SepThousand && v.AskDupl && v.ConfDel && !v.ConfPost && !v.TiEdEn
           && SameNumber(v.TiToEd, 30) && SameNumber(v.TiToAb, 30);
}

TEnvironmentValues CurrentEnvironment()
{
    TEnvironmentValues v;
    v.DirZaloh = MainOptions.DirZaloh;
    v.IntZaloh = QString::number(MainOptions.IntZaloh);
    v.InterfaceMode = MainOptions.InterfaceMode;
    v.Hints = MainOptions.Hints;
    v.SepThousand = MainOptions.SepThousand;
    v.AskDupl = MainOptions.AskDupl;
    v.ConfDel = MainOptions.ConfDel;
    v.ConfPost = MainOptions.ConfPost;
    v.TiEdEn = MainOptions.TiEdEn;
    v.TiToEd = QString::number(MainOptions.TiToEd);
    v.TiToAb = QString::number(MainOptions.TiToAb);
    return v;
}

TAppearance CurrentAppearance()
{
    TAppearance a;
    a.Form = MainOptions.clRForm;
    a.Grid = MainOptions.clRGrid;
    a.Sel = MainOptions.clRSel;
    a.Lkp = MainOptions.clRLkp;
    a.Calc = MainOptions.clRCalc;
    a.BkgFile = MainOptions.BkgFile;
    a.Bkg = MainOptions.Bkg;
    return a;
}

bool HasBasicColors(const TAppearance& a)
{
    const TAppearance basic;
    return a.Form == basic.Form && a.Grid == basic.Grid && a.Sel == basic.Sel && a.Lkp == basic.Lkp
           && a.Calc == basic.Calc;
}

void SetRootColors(const TAppearance& a)
{
    MainOptions.SetRootFormColor(a.Form);
    MainOptions.SetRootGridColor(a.Grid);
    MainOptions.SetRootSelColor(a.Sel);
    MainOptions.SetRootLkpColor(a.Lkp);
    MainOptions.SetRootCalcColor(a.Calc);
}

// --- the window's rules ------------------------------------------------------------------------

// The user who logs on again after the move, and the firm that reopens.
struct TProgramSettings::TIdentity {
    QString Name;
    QString StoredText;
    bool EmptyPassword = false; // the remembered text verifies the empty password
    QString Firma;
};

TProgramSettings::TProgramSettings()
    : openingAppearance_(CurrentAppearance()), openingEnvironment_(CurrentEnvironment()),
      openingStation_(data::StationId)
{
}

TProgramSettings::~TProgramSettings() = default;

void TProgramSettings::ApplyBackground(const QString& file, int mode)
{
    if (file == MainOptions.BkgFile && mode == MainOptions.Bkg)
        return;
    MainOptions.SetBkgFile(file);
    MainOptions.SetBkg(mode);
    if (RepaintBackground)
        RepaintBackground();
}

bool TProgramSettings::ApplyEnvironment(const TEnvironmentValues& v, TEnvField* focus)
{
    if (focus)
        *focus = TEnvField::None;
    HistZalohyDir.SetValue(v.DirZaloh);
    MainOptions.SetDirZaloh(v.DirZaloh);
    int interval = 0;
    if (!ReadFieldNumber(v.IntZaloh, kCaptionIntZaloh, std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max(), interval)) {
        if (focus)
            *focus = TEnvField::IntZaloh;
        return false;
    }
    MainOptions.SetIntZaloh(interval);
    MainOptions.SetInterfaceMode(v.InterfaceMode);
    MainOptions.Hints = v.Hints;
    MainOptions.SetSepThousand(v.SepThousand);
    if (PropagateShowHint)
        PropagateShowHint();
    MainOptions.SetAskDupl(v.AskDupl);
    MainOptions.SetConfPost(v.ConfPost);
    MainOptions.SetConfDel(v.ConfDel);
    return ApplyEditTimes(v.TiEdEn, v.TiToEd, v.TiToAb, focus);
}

bool TProgramSettings::ApplyEditTimes(bool enabled, const QString& tiToEd, const QString& tiToAb, TEnvField* focus)
{
    // The times are held in 16-bit fields: a larger number would wrap into a
    // negative time, so it is refused with the range the field holds.
    const auto read = [&](const QString& text, const QString& caption, TEnvField field, int& value) {
        if (ReadFieldNumber(text, caption, 0, kMaxSeconds, value))
            return true;
        if (focus)
            *focus = field;
        return false;
    };
    int toEd = 0, toAb = 0;
    const bool edOk = read(tiToEd, kCaptionTiToEd, TEnvField::TiToEd, toEd);
    const bool abOk = read(tiToAb, kCaptionTiToAb, TEnvField::TiToAb, toAb);
    if (!edOk || !abOk)
        return false;
    MainOptions.TiEdEn = enabled;
    MainOptions.SetTiToEd(toEd);
    MainOptions.TiToAb = toAb;
    return true;
}

void TProgramSettings::RestoreAppearance()
{
    ApplyBackground(openingAppearance_.BkgFile, openingAppearance_.Bkg);
    SetRootColors(openingAppearance_);
}

void TProgramSettings::RestoreEnvironment()
{
    const TEnvironmentValues& v = openingEnvironment_;
    MainOptions.SetDirZaloh(v.DirZaloh);
    int number = 0;
    if (ReadNumber(v.IntZaloh, number))
        MainOptions.SetIntZaloh(number);
    MainOptions.SetInterfaceMode(v.InterfaceMode);
    MainOptions.Hints = v.Hints;
    if (PropagateShowHint)
        PropagateShowHint();
    MainOptions.SetSepThousand(v.SepThousand);
    MainOptions.SetAskDupl(v.AskDupl);
    MainOptions.TiEdEn = v.TiEdEn;
    if (ReadNumber(v.TiToEd, number))
        MainOptions.SetTiToEd(number);
    if (ReadNumber(v.TiToAb, number))
        MainOptions.TiToAb = number;
}

// --- sharing and station ----------------------------------------------------------------------

bool TProgramSettings::MaySpravce()
{
    if (CurrentUser.LoggedIn() && CurrentUser.IsSpravce())
        return true;
    sys::ErrorBox(QString(), QStringLiteral("Parametry sdílení dat může měnit pouze systémový uživatel %1.")
                                 .arg(SpravceName()));
    return false;
}

void TProgramSettings::Remember()
{
    if (!identity_)
        identity_ = std::make_unique<TIdentity>();
    identity_->Name = CurrentUser.UserName();
    identity_->StoredText = CurrentUser.StoredPassword();
    identity_->EmptyPassword = CurrentUser.VerifyPassword(QString());
    identity_->Firma = Firma();
}

void TProgramSettings::SwitchFolders(const QString& shared, const QString& priv)
{
    data::TdmG& g = *data::dmG;
    // Every file is let go (the windows were asked first: nothing left in
    // edit is stored); a failure here has changed nothing and is shown by
    // the caller.
    g.CloseAllDataSets();
    try {
        ReopenSession(g.Session(), shared);
    } catch (...) {
        try {
            g.ReopenDataSets();
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
        throw;
    }
    data::SetSessionNetDir(shared);
    // This process's work files move to its subfolder of the new private folder.
    const QString oldProcessDir = data::SessionPrivateProcessDir();
    data::SetSessionPrivateDir(priv);
    const QString newProcessDir = data::SessionPrivateProcessDir();
    QDir().mkpath(newProcessDir);
    if (!oldProcessDir.isEmpty() && !sys::SameDirectory(oldProcessDir, newProcessDir))
        sys::DeleteDirectory(oldProcessDir);
}

bool TProgramSettings::Relogon()
{
    const TIdentity& id = *identity_;
    TUser row; // the user's row in the folder now connected
    if (!row.Load(id.Name) || row.StoredPassword() == id.StoredText)
        return CurrentUser.Relogin(id.Name, id.StoredText);
    const bool emptyHere = row.VerifyPassword(QString());
    if (id.EmptyPassword && emptyHere)
        return CurrentUser.Login(id.Name, QString());
    if (id.EmptyPassword != emptyHere)
        return CurrentUser.Relogin(id.Name, id.StoredText); // fails as a wrong password
    return ReloginPrompt() ? ReloginPrompt()(id.Name) && CurrentUser.UserName() == id.Name : false;
}

void TProgramSettings::ReopenFirma()
{
    if (!identity_->Firma.isEmpty() && CurrentUser.LoggedIn())
        OpenFirma(identity_->Firma, false);
}

bool TProgramSettings::ApplySharing(const QString& sharedText, const QString& privateText, const QString& station)
{
    const QString shared = sys::NormalizePath(sharedText);
    const QString priv = sys::NormalizePath(privateText);
    HistNetFileDir.SetValue(shared);
    HistPrivateDir.SetValue(priv);
    if (QDir::isAbsolutePath(shared) && QDir::isAbsolutePath(priv) && sys::SameDirectory(shared, data::SessionNetDir())
        && sys::SameDirectory(priv, data::SessionPrivateDir()))
        return true;
    if (!MaySpravce())
        return false;
    if (!IsExistingFolder(shared)) {
        sys::ErrorBox(QString(), QStringLiteral("Sdílené složky ") + shared + QStringLiteral(" nenalezeny."));
        return false;
    }
    if (!IsExistingFolder(priv)) {
        sys::ErrorBox(QString(), QStringLiteral("Pracovní složky ") + priv + QStringLiteral(" nenalezeny."));
        return false;
    }
    if (RefuseEmptyStation(station))
        return false;
    if (!sys::SameDirectory(priv, data::SessionPrivateDir()) && !data::CheckDiskSpace(priv, 30, true, true))
        return false;
    if (!sys::SameDirectory(shared, priv) && !sys::SameDirectory(shared, data::SessionNetDir())
        && !data::CheckDiskSpace(shared, 5, true, true))
        return false;
    if (!CheckNoUnsavedRecord())
        return false;

    Remember();
    const QString oldSharedPrg = data::SharedDataPrgDir();
    const QString oldNet = data::SessionNetDir();
    const QString oldPriv = data::SessionPrivateDir();
    data::TdmG& g = *data::dmG;
    // A window that keeps its record keeps the firm and the folders as they are.
    if (!CloseFirma())
        return false;
    bool result = false;
    try {
        CurrentUser.Logout();
        SwitchFolders(shared, priv);
        const QString newSharedPrg = data::SharedDataPrgDir();
        const bool sameData = sys::SameDirectory(oldSharedPrg, newSharedPrg);
        // Whether the connection succeeded: the module counts itself connected
        // once its folders are set, even when its tables then failed to open.
        QString error;
        bool connected = g.ConnectData(data::DataPrgDir(), newSharedPrg, error);
        if (connected) {
            if (!sameData)
                g.MergeUzivatele(oldSharedPrg);
        } else {
            // A failed connection does not mean an empty folder: a missing,
            // busy or damaged table fails it too. Only the tables the folder
            // lacks are copied; a file that cannot be read gets no copy.
            const QString gdata = data::ModuleDataFolder(newSharedPrg, g.GetDataSubDir(), true);
            const TFolderLook look = LookAt(gdata, g.Table(QStringLiteral("taUzivatele")).TableName());
            QDir().mkpath(gdata);
            if (look.Unreadable || g.CopyMissingProgramTables(oldSharedPrg, newSharedPrg, 1)) {
                connected = g.ConnectData(data::DataPrgDir(), newSharedPrg, error);
                if (connected) {
                    if (look.HasTable && !sameData)
                        g.MergeUzivatele(oldSharedPrg);
                } else {
                    sys::ErrorBox(kContext, QStringLiteral("Při připojování sdílených dat programu \nv  ") + newSharedPrg
                                                + QStringLiteral("\ndošlo k chybě: ") + error);
                }
            } else {
                sys::ErrorBox(kContext, QStringLiteral("Při kopírování sdílených dat programu \nz  ") + oldSharedPrg
                                            + QStringLiteral("\ndo ") + newSharedPrg + QStringLiteral("\ndošlo k chybě"));
            }
        }
        if (connected) {
            g.ReopenDataSets();
            const QString oldStation = data::StationId;
            data::StationId = station.left(2);
            try {
                result = Relogon();
                if (result) {
                    ReopenFirma();
                    // Written last: a failure before this reverts the folders, and
                    // the system ini never names folders the program does not use.
                    result = WriteSystemIni([&](ini::TIniFile& ini) {
                        ini.WriteString(kParams, QStringLiteral("NetFileDir"), data::SessionNetDir());
                        ini.WriteString(kParams, QStringLiteral("PrivateDir"), data::SessionPrivateDir());
                    });
                }
            } catch (const std::exception& e) {
                sys::ErrorBoxOf(e);
                result = false;
            }
            if (!result)
                data::StationId = oldStation;
        } else {
            sys::ErrorBox(kContext, QStringLiteral("Data programu nejsou nepřipojena"));
        }
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        result = false;
    }
    if (!result) {
        Revert(oldNet, oldPriv);
        sys::InfoBox(QString(), QStringLiteral("Změna ve sdílení dat nebyla provedena"));
    }
    return result;
}

void TProgramSettings::RevertSharing(const QString& shared, const QString& priv)
{
    if (CurrentUser.LoggedIn() || !identity_)
        Remember();
    Revert(shared, priv);
}

void TProgramSettings::Revert(const QString& shared, const QString& priv)
{
    // The identity is the one remembered before the move: whoever may be
    // logged on in the other folder now holds that folder's stored text.
    if (sys::SameDirectory(shared, data::SessionNetDir()) && sys::SameDirectory(priv, data::SessionPrivateDir())) {
        // Nothing moved, but the change may have logged the user off first.
        if (identity_ && !CurrentUser.LoggedIn()) {
            try {
                if (data::dmG && data::dmG->Table(QStringLiteral("taUzivatele")).Active()
                    && CurrentUser.Relogin(identity_->Name, identity_->StoredText))
                    ReopenFirma();
            } catch (const std::exception& e) {
                sys::ErrorBoxOf(e);
            }
        }
        return;
    }
    data::TdmG& g = *data::dmG;
    if (!CloseFirma())
        return;
    try {
        CurrentUser.Logout();
        SwitchFolders(shared, priv);
        QString error;
        if (g.ConnectData(data::DataPrgDir(), data::SharedDataPrgDir(), error)) {
            g.ReopenDataSets();
            if (CurrentUser.Relogin(identity_->Name, identity_->StoredText))
                ReopenFirma();
        } else {
            sys::ErrorBox(kContext, QStringLiteral("Data programu nejsou připojena\nDošlo k chybě: %1").arg(error));
        }
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
    }
}

bool TProgramSettings::ApplyStation(const QString& station)
{
    if (station == openingStation_)
        return true;
    if (!MaySpravce() || RefuseEmptyStation(station))
        return false;
    Remember();
    if (!CheckNoUnsavedRecord())
        return false;
    const QString oldStation = data::StationId;
    try {
        CurrentUser.Logout();
        // The row of this station's logon goes: the station id it was made
        // under is given up.
        lib::TDateTime logon = lib::Now();
        long double read = 0;
        const QString text =
            ini::TIniFile(data::SystemIniFile()).ReadString(QStringLiteral("Logon"), QStringLiteral("Prihlaseni"));
        if (!text.isEmpty() && lib::TryTextToFloat(text, read))
            logon = lib::TDateTime(read);
        lib::TFTable& log = data::dmG->Table(QStringLiteral("taLogStanice"));
        data::TOpenFor open(*data::dmG, log);
        data::TNoConfirm quiet(log);
        const lib::TFTable::TOwnWrite own(log); // nobody is logged on now
        if (log.Locate(QStringLiteral("SID;CasPrihlaseni"), QVariantList{oldStation, lib::DateTimeToQDateTime(logon)})
            || log.Locate(QStringLiteral("SID"), oldStation))
            log.Delete();
        data::StationId = station.left(2);
        if (CurrentUser.Relogin(identity_->Name, identity_->StoredText)) {
            openingStation_ = data::StationId;
            WriteSystemIni([](ini::TIniFile& ini) { ini.WriteString(kParams, QStringLiteral("Stanice"), data::StationId); });
            return true;
        }
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
    }
    data::StationId = oldStation;
    return false;
}

} // namespace orbela::shell
