#pragma once
// The kinds of posting, captioned by the firm's organisation type, with the
// income and expense totals of the tracked period beside the record count
// (agendas/KindsTotals.h). The totals are read again when the window is
// activated, after a delete, whenever the kinds return to browse, and when the
// books publish "RefreshTotals" after a save that moved a kind's turnover;
// never while a transaction is open.

#include "agendas/KindsTotals.h"
#include "agendas/ui/CodeListWindow.h"
#include "data/forms/FormRegistry.h"

class QLabel;

namespace orbela::agendas {

class TfmLDruhy : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmLDruhy(QWidget* parent = nullptr);
    ~TfmLDruhy() override;

    // The status panels of the income and the expense totals; their tool tips
    // tell the plan differences.
    QLabel* paPrijmy;
    QLabel* paVydaje;

    void RefreshTotals();
    const TKindsTotals& Totals() const { return totals_; }

    void FormCreate() override;
    void FormDestroy() override;
    void StateChange(db::TDataSource& sender) override;
    void AfterDelete(db::TDataSet& dataSet) override;

protected:
    void FormActivate() override;

private:
    TKindsTotals totals_;
    std::unique_ptr<data::TFormPublication> publication_;
};

} // namespace orbela::agendas
