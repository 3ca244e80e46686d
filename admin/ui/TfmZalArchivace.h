#pragma once
// The backup wizard "Zálohování" and its details dialog "Detaily archivace".

#include "admin/backup/Backup.h"
#include "admin/ui/TfmAbsZalohy.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QLineEdit;
class QPushButton;
class QSlider;

namespace orbela::admin {

class TfmZalArchivace : public TfmAbsZalohy {
    Q_OBJECT
public:
    explicit TfmZalArchivace(QWidget* parent = nullptr);

    // The zip settings ("Level", "Multi", "First", "Block").
    int Level = 3;
    bool Blocks = false;
    qint64 FirstBlock = 1457600;
    qint64 Block = 1457600;

    void FormCreate() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void UpdatePage() override;
    void AreaClicked() override;
    // "&OK": the backup into the combo's name; closes with OK on success.
    void NextPage() override;
    bool NamesNewArchive() const override { return true; }
    // The memo's first two lines become the generated header.
    void UpdateComment();
    bool MakeBackup(const QString& archive);
    void ShowDetails();
};

class TfmZalArchivaceDetail : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    explicit TfmZalArchivaceDetail(QWidget* parent = nullptr);

    QSlider* tbPackLevel;
    QLabel* laLevel;
    QCheckBox* ckBlocks;
    QLineEdit* edFirstBlock;
    QLineEdit* edNextBlock;

    void Init(const TfmZalArchivace& wizard);
    int GetPackLevel() const;
    void UpdateControls();
    // OK checks both edits: a text that is not a whole number is refused.
    void accept() override;

protected:
    // Beside the wizard's "Detaily ..." button: right of it, below it.
    int DefaultLeft() const override;
    int DefaultTop() const override;

private:
    const QPushButton* WizardButton() const;
};

// Runs the wizard modally.
void ShowZalArchivace();

} // namespace orbela::admin
