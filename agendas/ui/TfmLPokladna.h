#pragma once
// The cash book window "Pokladna" ("Hotovost" for a household) over the
// ledger module's cash table ("LPokl.DB"): the tree of the cash series, the
// document's panel (the accounts of double-entry books or the journal column
// of single-entry books, the VAT and the currency on a tab set) or the
// household's panel, the grid, and the balance of the cash in the status bar.
//
// The window holds no rule of the cash book: new records, suggested values,
// checks, saving and refusals are the ledger module's. The date last entered,
// the control after Enter and after a pick, the calculator and the templates
// are the document windows' (agendas/ui/DocumentWindow.h).

#include "agendas/ui/DocumentWindow.h"

class QGroupBox;

namespace orbela::agendas {

class TBalancePanel;

class TfmLPokladna : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TfmLPokladna(QWidget* parent = nullptr);
    ~TfmLPokladna() override;

    // The document's panel and the household's, with their parts.
    QGroupBox* paDoklad;
    QGroupBox* paHotovost;
    QWidget* paPU;
    QWidget* paJU;
    QWidget* paMena2 = nullptr;

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void StateChange(db::TDataSource& sender) override;
    void AfterDelete(db::TDataSet& dataSet) override;
    void ShowFieldHint() override;
    QString GetReportKey() const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;

    // --- the window's own -----------------------------------------------------------------------
    // The balance of the chosen node in status panel 2, read now; while a
    // transaction is open, once it has ended.
    void ShowBalance();
    QString BalanceText() const;

protected:
    void SeriesChanged() override;
    void FormActivate() override;
    // The ledger module's suggestion of a cash-book field.
    void RulesDefaultValue(db::TField& field, QVariant& value) override;

private:
    void BuildDocumentPanel(db::TDataSource& source);
    void BuildHouseholdPanel(QWidget& panel, db::TDataSource& source);

    std::unique_ptr<TBalancePanel> balance_;
    bool building_ = true;
    bool going_ = false;
};

} // namespace orbela::agendas
