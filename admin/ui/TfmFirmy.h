#pragma once
// The firm manager: every firm of the firm list, the current one ticked.
// Opening a firm needs only that the user may use it; creating, deleting,
// renaming and moving a firm need the right to manage firms.

#include "shell/ui/TfmAbsSpravce.h"

#include <QPointer>

namespace orbela::admin {

class TfmFirmy : public shell::TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmFirmy(QWidget* parent = nullptr);

    QString GetSelectedName() const override;
    void NewItem() override;
    void DeleteItem() override;
    void EditProperties() override;
    void UseItem() override;
    void UpdateButtons() override;
    void FillList() override;
    void InitList() override { FillList(); }

    void FirmChanged() override { FillList(); }
    void RefreshList() override { FillList(); }
    void RefreshCaptions() override;
    void FormCreate() override;

    // The line of the firm name (exact comparison); -1 when none.
    int IndexOfFirma(const QString& name) const;

private:
    // The firm list again, the selection kept on the same firm when it is there.
    void LoadList();
};

extern QPointer<TfmFirmy> fmFirmy;

// Opens the firm manager, or brings the open one to the front.
TfmFirmy* ShowFirmy();

} // namespace orbela::admin
