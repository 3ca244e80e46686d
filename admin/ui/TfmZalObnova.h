#pragma once
// The restore wizard "Obnova" and its archive listing (the details dialog).

#include "admin/backup/Restore.h"
#include "admin/ui/TfmAbsZalohy.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::admin {

class TfmZalObnova : public TfmAbsZalohy {
    Q_OBJECT
public:
    explicit TfmZalObnova(QWidget* parent = nullptr);
    ~TfmZalObnova() override;

    QCheckBox* ckCheckedOnly;
    QPushButton* btNacist;

    void FormCreate() override;
    void AreaClicked() override { UpdateOK(); }
    void ZipNameChanged() override;
    // Whatever was shown of another archive goes at the first change of the
    // name; the named archive is read when the typing ends.
    void ZipNameEdited() override;
    void ZipNameCommitted() override;
    // Whether the archive shown is the one the field names.
    bool ShowsNamedArchive() const;
    // "&OK": the restore; closes with OK when it is done.
    void NextPage() override;

    // Reads the combo's archive (unless it is open already and not forced).
    void ReadArchive(bool force);
    void ClearInfo();
    void UpdateOK();
    int CountMarked() const;
    // Reads the entries the restore will read; false (told) when one is damaged.
    bool CheckEntries();
    bool DoRestore();
    void ShowDetails();

    const backup::TRestoreArchive* Archive() const { return archive_.get(); }
    std::vector<bool>& Marks() { return marks_; }

private:
    void UpdateCaptions();
    // Reads the archive now when its name lies on a fixed or network drive,
    // else offers "&Načíst".
    void ReadOrOffer(bool force);
    backup::TRestoreChoice Choice() const;
    std::unique_ptr<backup::TRestoreArchive> archive_;
    std::vector<bool> marks_;
    bool available_[backup::kAreaCount] = {false, false, false};
};

class TfmZalObnovaDetail : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    explicit TfmZalObnovaDetail(QWidget* parent = nullptr);

    QTreeWidget* lbFiles;
    QCheckBox* ckCheckDifferent;
    QLabel* laDatum;
    QLabel* laPocet;
    QLabel* laVelikost;

    void Init(const backup::TRestoreArchive& archive, const backup::TAreaRoots& roots, const std::vector<bool>& marks);
    // The marks in the archive's order.
    std::vector<bool> Marks() const;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

private:
    void Paint();
    void SetAll(int how); // 0 unmark, 1 mark, 2 invert
};

// Runs the wizard modally; whether the restore wizard ended with OK (for the main window's command).
bool ShowZalObnovaModal();

} // namespace orbela::admin
