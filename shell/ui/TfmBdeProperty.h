#pragma once
// The system information window "Systémové informace": the database engine's
// configuration and status, its libraries with the size, date and time of the
// chosen one, the system and the free space where the data lie. It only shows
// the facts a source gathered (shell/about/SystemInfo.h).

#include "shell/about/SystemInfo.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace orbela::shell {

class TfmBdeProperty : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmBdeProperty(TSystemFacts facts, QWidget* parent = nullptr);

    QLabel* laKonfigurace;
    QListWidget* SysInformation;
    QLabel* laSoubory;
    QListWidget* BDEDLLList;
    QLabel* FSL;
    QLabel* FDL;
    QLabel* FTL;
    QLabel* laWinVersion;
    QLabel* laDiskFreeSize;
    QPushButton* btOK;

    void FormCreate() override;
    void FillInfo();
    // The size, date and time of the file; all empty for no file.
    void ShowFileInfo(const QString& path);
    void DLLListClick();

private:
    TSystemFacts facts_;
};

// Reads the facts and shows the window modally; a failure to read them is
// reported and no window is shown.
void ShowSystemInformation(ISystemFactsSource& source);

} // namespace orbela::shell
