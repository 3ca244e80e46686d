#pragma once
// The program settings window "Nastavení programu": the shared and private
// folders and the station id (for the administrator only), the behaviour of
// the data windows, and the shared colours and background picture. Changes
// apply live; "Storno" puts the appearance and the environment back as they
// were at opening. The rules live in TProgramSettings; the window shows them.

#include "shell/startup/ProgramSettings.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace orbela::shell {

class TfmNastPrg : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmNastPrg(QWidget* parent = nullptr);
    ~TfmNastPrg() override;

    QTabWidget* pcNastaveni;
    // Shown to a user without "Editovat společné parametry": every page only
    // shows, and "OK" is disabled.
    QLabel* laJenCteni;
    QWidget* tsSdileni;
    QWidget* tsProstredi;
    QWidget* tsVzhled;

    QComboBox* cbSdilene;
    QPushButton* btSdileneBrowse;
    QComboBox* cbPracovni;
    QPushButton* btPracovniBrowse;
    QLineEdit* edStanice;
    QPushButton* btSdileniPouzit;

    QRadioButton* rbImOld;
    QRadioButton* rbImNew;
    QCheckBox* ckAskToDuplicate;
    QCheckBox* ckConfirmDelete;
    QCheckBox* ckConfirmPost;
    QCheckBox* ckTimeEditAllowed;
    QLabel* laTimeToEdit;
    QLineEdit* edTimeToEdit;
    QLabel* laTimeToAbort;
    QLineEdit* edTimeToAbort;
    QLabel* laSec1;
    QLabel* laSec2;
    QCheckBox* ckSepThousands;
    QCheckBox* ckShowHint;
    QComboBox* cbDirProZalohy;
    QPushButton* btZalohyBrowse;
    QLabel* laIntervalProZalohy;
    QLineEdit* edIntervalProZalohy;
    QCheckBox* ckProstrediZakladniNastaveni;
    QPushButton* btProstrediPouzit;

    // Form, Grid, Sel, Lkp, Calc: the shape showing the colour and its button.
    std::array<QFrame*, 5> shColors{};
    std::array<QPushButton*, 5> btColors{};
    QCheckBox* ckVzhledZakladniNastaveni;
    QCheckBox* ckBfEmpty;
    QComboBox* cbBkgFaceFile;
    QPushButton* btBkgBrowse;
    QRadioButton* rbBfTile;
    QRadioButton* rbBfCenter;
    QRadioButton* rbBfStretch;
    QPushButton* btVzhledPouzit;

    QPushButton* btOK;
    QPushButton* btStorno;
    QPushButton* btNapoveda;

    TProgramSettings& Settings() { return *settings_; }

    // Fills every control from the current state.
    void Init();
    // 0 no picture, 1 tiled, 2 centred, 3 stretched.
    int GetBkgMode() const;
    void ShowBkgMode(int mode);
    void ShowAppearance();
    // The environment page's values as typed, and back into the controls.
    TEnvironmentValues EnvironmentValues() const;
    void ShowEnvironment(const TEnvironmentValues& values);
    void UpdateEnvironmentBasic();
    int ActivePage() const { return active_; }

    // Centred on the main window when no position is stored.
    int DefaultTop() const override;
    int DefaultLeft() const override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void RefreshCaptions() override;

    // OK closes only when every page applied; anything else puts the opening
    // appearance and environment back.
    void End(int result) override;

private:
    void BuildSharingPage();
    void BuildEnvironmentPage();
    void BuildAppearancePage();
    void ToggleAppearanceBasic();
    void ToggleEnvironmentBasic();
    void ToggleBfEmpty();
    void PickRootColor(int which);
    void BrowsePicture();
    void BrowseSharing(QComboBox* combo, const QString& caption);
    void BrowseBackup();
    bool ApplyEnvironmentPage();
    bool ApplySharingPage();
    void ShowSessionFolders();
    void Focus(TEnvField field);

    std::unique_ptr<TProgramSettings> settings_;
    TEnvironmentValues userEnvironment_; // the user's own values behind the basic box
    TAppearance userColors_;             // the same for the appearance box
    int lastMode_ = bkTile;              // the mode shown again when the picture is switched on
    int active_ = 1;
    bool updating_ = false;              // the window sets its own controls
    bool ownPrompt_ = false;
};

// The main window's command: the window created, prepared, shown modally and freed.
void ShowProgramSettings();

} // namespace orbela::shell
