#pragma once
// The base of the backup and the restore wizards: one page with the archive's
// name and its history, the three area boxes, the comment, the status line
// and the progress bar. The work runs on the worker run behind this page:
// pbZipping and laZippedFile are its display, "&Storno" stops it.

#include "admin/backup/BackupAreas.h"
#include "admin/backup/KilledLeftovers.h"
#include "admin/run/WorkerRun.h"
#include "data/params/QParametr.h"
#include "shell/ui/TfmAbsPruv.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orbela::admin {

using backup::THistZipName;

class TfmAbsZalohy : public shell::TfmAbsPruv {
    Q_OBJECT
public:
    explicit TfmAbsZalohy(QWidget* parent = nullptr);
    ~TfmAbsZalohy() override;

    QLabel* laZipName;
    QComboBox* cbZipName;
    QPushButton* btProchazet;
    QPushButton* btDetaily;
    QHBoxLayout* loButtons; // the row of btProchazet and btDetaily
    QGroupBox* gbOblast;
    QCheckBox* ckDataFirmy;
    QCheckBox* ckDataPrg;
    QCheckBox* ckUsrIni;
    QLabel* laPoznamka;
    QPlainTextEdit* meZipComment;
    QLabel* laZippedFile;
    QProgressBar* pbZipping;

    void FormCreate() override;
    void FormDestroy() override;
    void Start() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    // Storno stops a running work; otherwise it closes the wizard.
    void CancelWizard() override;

    // The combo's items from the history, its text kept.
    void FillHistory();
    // The file dialog over the combo's name, opened on its folder and file
    // name; a chosen file becomes the newest name. False when cancelled.
    bool BrowseZipName();
    // Whether the wizard writes the archive: its dialog takes a new file name
    // (the restore's only an existing file).
    virtual bool NamesNewArchive() const { return false; }
    // A name chosen from the list moves to the top of the history.
    virtual void ZipNameChanged();
    // The name was typed, picked or browsed: text changed (every keystroke),
    // committed when the typing ended (Enter or leaving the field).
    virtual void ZipNameEdited() {}
    virtual void ZipNameCommitted() {}
    THistZipName& History() { return history_; }

    // The area boxes: the wizard decides what a click does.
    virtual void AreaClicked() {}

    // Runs work on the worker run behind this page and waits for its end.
    // closeData: the program's datasets are closed meanwhile (and reopened).
    // True when the work completed; a failure or a stop shows failText.
    using TZipWork = std::function<bool(TIeDBThread& run, const data::TProgressCallback& tables,
                                        const data::TProgressCallback& records)>;
    bool RunOnWorker(const TZipWork& work, const QString& failText, bool closeData);
    bool Running() const { return run_ != nullptr; }

private:
    class TDisplay;
    THistZipName history_;
    TIeDBThread* run_ = nullptr;
};

} // namespace orbela::admin
