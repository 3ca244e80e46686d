#pragma once
// The data-transfer wizard "Průvodce převodem dat": the folder of an older
// installation (typed, picked, or found by a search of a volume), then the
// firms of its list to take over, each created and imported in its own run
// (admin/import/ImportTransfer.h).

#include "admin/import/ImportTransfer.h"
#include "data/params/QParametr.h"
#include "shell/ui/TfmAbsPruv.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::admin {

// The folders last chosen for each kind; no default folder means anything
// here, so none is proposed before the user has chosen one.
class TParDirOrbelaDosLRoot : public data::TQParametrHist {};
class TParDirRofaLRoot : public data::TQParametrHist {};

class TfmImportPruv : public shell::TfmAbsPruv {
    Q_OBJECT
public:
    explicit TfmImportPruv(QWidget* parent = nullptr);
    ~TfmImportPruv() override;

    QLabel* laVyberteSlozku;
    QComboBox* cbDirLRoot;
    QComboBox* DriveCb;
    QPushButton* btVyhledat;
    QPushButton* btProchazet;
    QListWidget* lbLRootDirs;
    QTreeWidget* clbFirmy;
    QCheckBox* fckVsechnyFirmy;
    QProgressBar* ProgressBar1;

    int Kind() const { return kind_; }
    // The chosen source folder (with a trailing "/").
    const QString& SourceFolder() const { return source_; }

    // Prepares the wizard for the kind (1 or 2).
    void Init(int kind);
    void NextPage() override;
    void PrevPage() override;
    void CancelWizard() override;
    void UpdatePage() override;
    void EnterPage() override;
    void LoadSettings() override;
    void SaveSettings() override;

    // The search of the volume chosen in DriveCb.
    void Search();
    // The folder picker.
    void Browse();
    // Makes the folder the source folder: stored on top of the kind's history
    // and put into the combo.
    void SetSourceFolder(const QString& folder);

private:
    data::TQParametrHist& Setting();
    void FillHistory();
    void FillFirms();
    void BackToFolderPage();
    void ItemChanged(QTreeWidgetItem* item);
    void AllClicked(bool checked);
    void Finish();

    int kind_ = kImportRofa;
    QString source_;
    TParDirOrbelaDosLRoot dirDos_;
    TParDirRofaLRoot dirRofa_;
    std::unique_ptr<data::TBrixCatalog> catalog_;
    std::vector<TImportFirm> firms_;
    std::vector<bool> remembered_;
    bool filling_ = false;
};

// The wizard of the kind, modal; answers whether it ended with OK. Kind 0
// shows that this program does not take it over and answers false.
bool ShowImportPruv(int kind);

} // namespace orbela::admin
