#pragma once
// The payment orders window "Příkazy k úhradě" over the ledger module's
// orders ("LPrePr.DB") and their items ("LPrePrP.DB"): the tree of the order
// series, the order's panel (its dates, text, sums, the firm's account it
// pays from and the direct-debit mark), the orders' and the items' grids
// under one tab set, and the export of the current order as the payment file
// for the bank (agendas/PaymentExport.h).
//
// The window holds no rule of the orders: new records, suggested values,
// checks, sums and saving are the ledger module's. It remembers the name of
// the firm's account last typed or shown and suggests it for a new order,
// saves a typed order when the items' grid is entered, and inserts orders
// with their items from templates.
//
// User-ini keys of its section, besides the series tree's: "NazevUctu" (the
// account name remembered).

#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <memory>

class QGroupBox;
class QPushButton;

namespace orbela::agendas {

class TDetailRows;
class TItemsTabs;

class TfmLPrevPrik : public TSeriesWindow<shell::TfmLAbsD> {
    Q_OBJECT
public:
    explicit TfmLPrevPrik(QWidget* parent = nullptr);
    ~TfmLPrevPrik() override;

    QGroupBox* paPrikaz;
    QPushButton* btExport;
    QAction* miExport;
    TItemsTabs* Tabs;
    // The account name remembered ("NazevUctu").
    QString NazevUctu;

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void FirmChanged() override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void AfterInsert(db::TDataSet& dataSet) override;
    QString GetReportKey() const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FocusGridColumn(db::TField* field) override;
    QString GetRecordText() override;
    void InsertFromText(const QString& text) override;
    QString AskTemplateName() override;

    // --- the window's own -----------------------------------------------------------------------
    // The suggestion of a field of a new order or item.
    void PrevPrikDefaultValue(db::TDataSet& dataSet, db::TField& field);
    // "&Export": the current order as a payment file.
    void btExportClick();

protected:
    void SeriesChanged() override;

private:
    std::unique_ptr<TDetailRows> rows_;
    bool building_ = true;
};

} // namespace orbela::agendas
