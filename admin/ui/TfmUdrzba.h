#pragma once
// "Údržba dat": the user chooses the modules (" Moduly ") and the actions
// (" Akce ") of the data maintenance; OK runs it behind TfmPrgsRebuild. The
// firm's modules can be chosen only while a firm is open; the six check boxes
// keep their states in the dialog's section of the user ini under their names.

#include "admin/run/Maintenance.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>

class QCheckBox;
class QPushButton;

namespace orbela::admin {

class TfmUdrzba : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    TfmUdrzba();

    QCheckBox* ckG;
    QCheckBox* ckL;
    QCheckBox* ckUC;
    QCheckBox* ckK;
    QCheckBox* ckIndexRebuild;
    QCheckBox* ckAditivniVazby;
    QPushButton* btOK;
    QPushButton* btCancel;

    void FormCreate() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    // OK is enabled with at least one action and one module checked.
    void UpdateOK();
    // The module set and the action set the boxes give (Maintenance.h).
    void GetChoice(quint8& modules, quint8& actions) const;
};

// The one maintenance dialog while it is shown.
inline QPointer<TfmUdrzba> fmUdrzba;

// Shows the maintenance dialog modally; on OK runs the chosen maintenance
// behind its progress window, also modal.
void ShowUdrzba();

} // namespace orbela::admin
