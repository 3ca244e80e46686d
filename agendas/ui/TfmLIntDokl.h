#pragma once
// The internal documents window "Interní doklady" over the ledger module's
// table "LIntdokl.DB": the tree of the series of internal documents, the
// document's panel (its designation and the related document's, date, kind,
// partner, amount and direction, posting way, cost centre, activity and job,
// the VAT breakdown, and the accounts of the books or the journal's column
// of single-entry books) and the grid.
//
// The rules of internal documents are few and the ledger module's; the
// window keeps the base's suggestions, templates and windows opened by class
// name. The posted mark is the user's own (no journal row is written).

#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <memory>
#include <vector>

class QGroupBox;

namespace orbela::agendas {

class TDetailRows;

class TfmLIntDokl : public TSeriesWindow<shell::TfmLAbsD> {
    Q_OBJECT
public:
    explicit TfmLIntDokl(QWidget* parent = nullptr);
    ~TfmLIntDokl() override;

    QGroupBox* paDoklad;
    QWidget* paPU;
    QWidget* paJU;

    void FormCreate() override;
    void FirmChanged() override;
    QString GetReportKey() const override;
    QWidget* DetailControlFor(db::TField* field) const override;

private:
    std::vector<std::unique_ptr<TDetailRows>> rows_;
};

} // namespace orbela::agendas
