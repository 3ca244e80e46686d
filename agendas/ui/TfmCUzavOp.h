#pragma once
// The closing operations window "Uzávěrkové operace" over "CUzavop.DB": the
// series tree of the internal documents, the operation's detail and the grid.

#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

namespace orbela::agendas {

class TDetailRows;

class TfmCUzavOp : public TSeriesWindow<shell::TfmCAbsD> {
    Q_OBJECT
public:
    explicit TfmCUzavOp(QWidget* parent = nullptr);
    ~TfmCUzavOp() override;

    void FormCreate() override;
    void FirmChanged() override;

private:
    std::unique_ptr<TDetailRows> rows_;
};

} // namespace orbela::agendas
