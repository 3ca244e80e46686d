#pragma once
// The cash journal window "Peněžní deník" over the single-entry journal
// ("Cdenik.DB"): the series tree of the cash, bank and internal documents, a
// detail panel (the household's panel, read-only, for a household) and the
// grid. "&Prvotní doklad" (or a double click on the grid) opens the document
// the current row was entered with.

#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

class QAction;

namespace orbela::lib {
class TFLabel;
}

namespace orbela::agendas {

class TDetailRows;

class TfmCDenik : public TSeriesWindow<shell::TfmCAbsD> {
    Q_OBJECT
public:
    explicit TfmCDenik(QWidget* parent = nullptr);
    ~TfmCDenik() override;

    // The standard panel and the household's read-only panel, in one place.
    QWidget* paStandard;
    QWidget* paDomaci;
    // "Středisko, výkon, zakázka" of the standard panel.
    lib::TFLabel* laStredVykZak;
    QAction* miPrvotniDoklad;

    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    QWidget* DetailControlFor(db::TField* field) const override;
    QString GetReportKey() const override { return QStringLiteral("PenezniDenik"); }

    // The document of the current row (nothing for a row of another agenda).
    void PrvotniDoklad();

private:
    void ShowPanels();
    std::unique_ptr<TDetailRows> standard_;
    std::unique_ptr<TDetailRows> domaci_;
};

} // namespace orbela::agendas
