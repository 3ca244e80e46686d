#pragma once
// The rules of the program settings window ("Nastavení programu"), without
// widgets: the values it shows and puts back on "Storno", the checks of the
// environment page, and the change of the shared folder, the private folder
// and the station id of this computer.
//
// Changing the shared folder is the program's heaviest operation. The firm is
// closed, the user logged off, every dataset of the program-wide module closed
// (pending records posted; an error stops it), the database connection opened
// again with its main file in the new shared DATAPRG, and the program data
// connected there. A folder without program data gets the program tables it
// lacks from the old shared folder (a table that is there is never emptied or
// replaced); a folder with program data gets the old folder's users merged in.
// Then the user logs on again, the firm reopens and only then are the folders
// written to the system ini. Any failure puts the old folders back.
//
// Passwords are stored as hashes with a salt of their own, so the logon in the
// other folder compares the user's row there with the one remembered: the
// same stored text logs on, both texts verifying the empty password log on,
// exactly one of them verifying it fails as a wrong password would, and two
// different passwords are asked for through the logon window (ReloginPrompt).
//
// Only the administrator ("Správce") may change the folders and the station id.

#include "data/params/QParametr.h"
#include "lib/utils/Colors.h"
#include "shell/startup/MainOptions.h"

#include <QString>
#include <functional>
#include <memory>

namespace orbela::shell {

class TUser;

// The histories of the window's folder and picture boxes (user ini, section
// "Params." and the class name, seven entries).
class THistNetFileDir : public data::TQParametrHist {};
class THistPrivateDir : public data::TQParametrHist {};
class THistZalohyDir : public data::TQParametrHist {};
class THistBkgFaceFile : public data::TQParametrHist {};

// The captions of the fields whose text must be a number; the boxes name them
// without the "&".
inline const QString kCaptionIntZaloh = QStringLiteral("Počet dnů pro automatické zálohování");
inline const QString kCaptionTiToEd = QStringLiteral("&Maximální doba pasivního uzamčení záznamu");
inline const QString kCaptionTiToAb = QStringLiteral("Č&asová prodleva před uvolněním uzamčení");

// The logon window asked for the password of one user (the name preset and
// fixed); a full logon. Answers whether that user is logged on; "Storno" or
// the third failed attempt answer false. Unassigned: the logon fails.
std::function<bool(const QString& userName)>& ReloginPrompt();

// The values of the page "Prostředí" as its controls hold them (numbers as typed).
struct TEnvironmentValues {
    QString DirZaloh;
    QString IntZaloh;
    int InterfaceMode = imNew;
    bool Hints = true;
    bool SepThousand = true;
    bool AskDupl = true;
    bool ConfDel = true;
    bool ConfPost = false;
    bool TiEdEn = false;
    QString TiToEd;
    QString TiToAb;
    bool operator==(const TEnvironmentValues&) const = default;
};

// "Základní nastavení" of the environment: backup folder BackupDir, interval 3,
// F2 "vstup do údaje", hints, separator, ask-to-duplicate and delete
// confirmation on, post confirmation and time limits off, both times 30.
TEnvironmentValues BasicEnvironment();
// Whether the values are the basic ones: the same backup folder, numbers
// compared as numbers (a text that is no number is not basic).
bool IsBasicEnvironment(const TEnvironmentValues& values);
// The environment MainOptions holds now.
TEnvironmentValues CurrentEnvironment();

// The page "Vzhled": the five shared colours and the background picture.
struct TAppearance {
    TColor Form = lib::clBtnFace;
    TColor Grid = lib::clWindow;
    TColor Sel = lib::clYellow;
    TColor Lkp = lib::clBlue;
    TColor Calc = lib::clNavy;
    QString BkgFile;
    int Bkg = bkTile;
};
// What MainOptions holds now.
TAppearance CurrentAppearance();
// Whether the five colours are the defaults.
bool HasBasicColors(const TAppearance& a);
// The five colours through the main window's setters.
void SetRootColors(const TAppearance& a);

// A field of the environment page that refused its text.
enum class TEnvField { None, IntZaloh, TiToEd, TiToAb };

class TProgramSettings {
public:
    // Remembers what "Storno" puts back (appearance and environment of
    // MainOptions) and the session's folders and station id at opening.
    TProgramSettings();
    ~TProgramSettings();
    TProgramSettings(const TProgramSettings&) = delete;
    TProgramSettings& operator=(const TProgramSettings&) = delete;

    THistNetFileDir HistNetFileDir;
    THistPrivateDir HistPrivateDir;
    THistZalohyDir HistZalohyDir;
    THistBkgFaceFile HistBkgFaceFile;

    const TAppearance& OpeningAppearance() const { return openingAppearance_; }
    const TEnvironmentValues& OpeningEnvironment() const { return openingEnvironment_; }
    const QString& OpeningStation() const { return openingStation_; }

    // What the main window does for the window: PropagateShowHint and the
    // repaint after a change of the background (MinimizeRestore).
    std::function<void()> PropagateShowHint;
    std::function<void()> RepaintBackground;

    // Nothing when file and mode are those in use; else the picture, the mode
    // and the repaint.
    void ApplyBackground(const QString& file, int mode);
    // The environment to MainOptions: the backup folder (into its history), the
    // interval, the switches, then ApplyEditTimes. A text that is no number
    // gives "%s není číslo." and false, with the field in focus; a number
    // outside the field's range names the range instead.
    bool ApplyEnvironment(const TEnvironmentValues& values, TEnvField* focus = nullptr);
    // Both times as whole seconds 0..32767 (each refused text with its box,
    // "%s není číslo." or, for a number outside, "%s musí být celé číslo od 0
    // do 32767."; the first then the second); only when both are numbers in
    // range are the time limit and the times set.
    bool ApplyEditTimes(bool enabled, const QString& tiToEd, const QString& tiToAb, TEnvField* focus = nullptr);
    // The opening picture, mode and colours; the opening environment (but the
    // post and delete confirmations).
    void RestoreAppearance();
    void RestoreEnvironment();

    // Moves the program to the shared and private folders (absolute paths) and
    // logs on under station; true when the program works there (or nothing
    // changed). A failure reverts to the old folders and tells so.
    bool ApplySharing(const QString& shared, const QString& priv, const QString& station);
    // Back to these folders: the firm closed, logged off, reconnected, logged on
    // again and the firm reopened. Logs the user on again when nothing moved
    // but a failed change logged the user off.
    void RevertSharing(const QString& shared, const QString& priv);
    // Logs the user off, removes this station's row from the station log, and
    // logs on again under the new station id, which is then written to the
    // system ini. On failure the old id stays and nobody is logged on.
    bool ApplyStation(const QString& station);

private:
    struct TIdentity;
    void Remember();
    bool MaySpravce();
    void Revert(const QString& shared, const QString& priv);
    void SwitchFolders(const QString& shared, const QString& priv);
    bool Relogon();
    void ReopenFirma();

    TAppearance openingAppearance_;
    TEnvironmentValues openingEnvironment_;
    QString openingStation_;
    std::unique_ptr<TIdentity> identity_; // who logs on again after a move
};

} // namespace orbela::shell
