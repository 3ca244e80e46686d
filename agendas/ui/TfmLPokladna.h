#pragma once
// The cash book window "Pokladna" ("Hotovost" for a household) over the
// ledger module's cash table ("LPokl.DB"): the tree of the cash series, the
// document's panel (the accounts of double-entry books or the journal column
// of single-entry books, the VAT and the currency on a tab set) or the
// household's panel, the grid, and the balance of the cash in the status bar.
//
// The window holds no rule of the cash book: new records, suggested values,
// checks, saving and refusals are the ledger module's. It suggests the date
// last entered for "Datum", chooses the control after Enter and after a pick,
// splits VAT amounts with the calculator and inserts documents from
// templates.
//
// User-ini keys of its section, besides the series tree's: "Datum" (the date
// last entered).

#include "agendas/DocumentFocus.h"
#include "agendas/LastDate.h"
#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <memory>

class QGroupBox;
class QTabBar;

namespace orbela::lib {
class TFDBEdit;
class TFLabel;
} // namespace orbela::lib

namespace orbela::agendas {

class TDetailRows;

class TfmLPokladna : public TSeriesWindow<shell::TfmLAbsD> {
    Q_OBJECT
public:
    explicit TfmLPokladna(QWidget* parent = nullptr);
    ~TfmLPokladna() override;

    // The document's panel and the household's, with their parts.
    QGroupBox* paDoklad;
    QGroupBox* paHotovost;
    QWidget* paPU;
    QWidget* paJU;
    QTabBar* TabSetDPHCizi;
    lib::TFLabel* laDPH;
    QWidget* paDPH;
    QWidget* paCiziMeny;
    QWidget* paMena2;

    TLastDate LastDate;

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void StateChange(db::TDataSource& sender) override;
    void AfterDelete(db::TDataSet& dataSet) override;
    void ShowFieldHint() override;
    QString GetReportKey() const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;
    bool StartPick() override;
    void CopyPickedValues() override;
    void FocusControlField(QWidget* control, db::TField* field) override;
    bool CalculateField(db::TField* field) override;
    QWidget* DetailControlFor(db::TField* field) const override;
    void InsertFromText(const QString& text) override;

    // --- the window's own -----------------------------------------------------------------------
    // The balance of the chosen node in status panel 2, read now; while a
    // transaction is open, once it has ended.
    void ShowBalance();
    QString BalanceText() const { return balanceText_; }
    // Tab 0 the VAT, tab 1 the currency.
    void ShowTab(int tab);
    // The suggestion of a field of a new document (the edits' and the grid's).
    void PokladnaDefaultValue(db::TDataSet& dataSet, db::TField& field);

protected:
    void SeriesChanged() override;
    void FormActivate() override;

private:
    void BuildDocumentPanel(db::TDataSource& source);
    void BuildHouseholdPanel(db::TDataSource& source);
    void WireEdits();
    bool Shown(const QString& name) const;
    QWidget* Control(const QString& name) const;

    std::vector<std::unique_ptr<TDetailRows>> rows_;
    std::unique_ptr<TDetailRows> household_;
    TFocusTable enterFocus_;
    TFocusTable pickFocus_;
    QPointer<QWidget> pickFrom_;
    QPointer<QWidget> pickNext_;
    QString balanceText_;
    std::shared_ptr<bool> balancePending_ = std::make_shared<bool>(false);
    bool building_ = true;
    bool going_ = false;
};

} // namespace orbela::agendas
