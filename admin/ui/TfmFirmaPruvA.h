#pragma once
// The new-firm wizard "Zavedení firmy": the name and kind of bookkeeping, the
// folder, the sharing of the data, the initial data; then the firm's folders
// are built and, on "D&okončit", the firm is registered and opened. Until
// then the current firm and its windows stay as they were; Storno (at any
// page, also Esc or the close box) removes the folders the wizard made and
// leaves nothing registered or written.

#include "admin/firms/FirmAdmin.h"
#include "data/params/QParametr.h"
#include "shell/ui/TfmAbsPruv.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orbela::admin {

// The network root last chosen for a new firm's shared data (default: DataDir).
class TParDirKoren : public data::TQParametrHist {
public:
    QVariant DefaultValue() const override;
};

class TfmFirmaPruvA : public shell::TfmAbsPruv {
    Q_OBJECT
public:
    explicit TfmFirmaPruvA(QWidget* parent = nullptr);

    QLineEdit* edNazevFirmy;
    QRadioButton* rbJednoduche;
    QRadioButton* rbPodvojne;
    QRadioButton* rbDomaci;
    QCheckBox* ckNazevSlozky;
    QLineEdit* edNazevSlozky;
    QLabel* laDuvod; // why "&Další >>" cannot leave the first page
    QLabel* laNazevFirmyPopis;
    QLabel* laNazevSlozkyPopis;
    QCheckBox* ckSdiletData;
    QComboBox* cbDirSitKoren;
    QPushButton* btProchazet;
    QLabel* laPrevzitData;
    QRadioButton* rbNovaFirma;
    QRadioButton* rbZJineFirmy;
    QRadioButton* rbZUkazkoveFirmy;
    QLabel* laLastPage;
    QLabel* laLastPageStorno;

    // "P", "J", "H" by the checked kind; empty while none is.
    QString KindLetter() const;
    // What the pages say now.
    TNewFirm Input() const;

    void NextPage() override;
    void PrevPage() override;
    void UpdatePage() override;
    void EnterPage() override;
    void Start() override;
    void SaveSettings() override;
    void End(int result) override;

private:
    void Browse();
    void FillRootHistory();
    TParDirKoren root_;
    TNewFirmMade made_;
};

// Runs the wizard modally.
void ShowFirmaPruvA();

// What happens after the first firm ever was created: the main window shows
// its "Agendy" and "Navigátor" toolbars (the program installs it).
std::function<void()>& FirstFirmCreatedHook();

} // namespace orbela::admin
