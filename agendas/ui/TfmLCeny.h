#pragma once
// The price-building rules window "Tvorba cen": the price types of the
// ledger module's "LCeny.DB" with their discount and rounding. A firm code
// list: the code-list rights apply.

#include "shell/ui/AgendaBases.h"

#include <memory>

namespace orbela::agendas {

class TDetailRows;

class TfmLCeny : public shell::TfmLAbs {
    Q_OBJECT
public:
    explicit TfmLCeny(QWidget* parent = nullptr);
    ~TfmLCeny() override;

    void FormCreate() override;
    int DefaultViewMode() const override { return shell::vmGrid; }

private:
    std::unique_ptr<TDetailRows> rows_;
};

} // namespace orbela::agendas
