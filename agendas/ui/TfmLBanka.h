#pragma once
// The bank statements window "Bankovní výpisy" over the ledger module's
// statements ("LBanka.DB") and their items ("LBankap.DB"): the tree of the
// bank series, the statement's panel, the statements' grid and the items'
// grid under one tab set, the balance of the bank account in the status bar,
// and the import of the statement files the bank delivers.
//
// The window holds no rule of the statements: new records, suggested values,
// checks, sums, saving and refusals are the ledger module's; the import is
// agendas/BankImport.h. It suggests the date last entered for a statement's
// "Datum", remembers the folder of the file last imported and inserts
// statements with their items from templates.
//
// User-ini keys of its section, besides the series tree's: "Datum" (the date
// last entered), "ImportDir" (the folder of the last imported file).

#include "agendas/LastDate.h"
#include "agendas/PrimaryDocument.h"
#include "agendas/ui/PrimaryDocumentJump.h"
#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <memory>

class QGroupBox;
class QPushButton;

namespace orbela::lib {
class TFLabel;
}

namespace orbela::agendas {

class TBalancePanel;
class TDetailRows;
class TItemsTabs;

class TfmLBanka : public TSeriesWindow<shell::TfmLAbsD>, public IDocumentPages {
    Q_OBJECT
public:
    explicit TfmLBanka(QWidget* parent = nullptr);
    ~TfmLBanka() override;

    QGroupBox* paVypis;
    QWidget* paPU;
    QWidget* paCiziMeny;
    lib::TFLabel* laKurz;
    QPushButton* btImport;
    QAction* miImport;
    TItemsTabs* Tabs;

    TLastDate LastDate;
    QString ImportDir;

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void StateChange(db::TDataSource& sender) override;
    void AfterInsert(db::TDataSet& dataSet) override;
    void AfterDelete(db::TDataSet& dataSet) override;
    void ShowFieldHint() override;
    QString GetReportKey() const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FocusGridColumn(db::TField* field) override;
    QString GetRecordText() override;
    void InsertFromText(const QString& text) override;
    QString AskTemplateName() override;

    // --- the window's own -----------------------------------------------------------------------
    void ShowBalance();
    QString BalanceText() const;
    // The items' tab (the journal opens a statement's item on it).
    void ShowItemsPage() { ShowPage(1); }
    void ShowPage(int page) override;
    // The suggestion of a field of a new statement (the edits' and the grids').
    void BankaDefaultValue(db::TDataSet& dataSet, db::TField& field);
    // "&Import": the statement files of the chosen series.
    void Import1Click();

protected:
    void SeriesChanged() override;
    void FormActivate() override;

private:
    std::unique_ptr<TDetailRows> rows_;
    std::unique_ptr<TDetailRows> pu_;
    std::unique_ptr<TDetailRows> meny_;
    std::unique_ptr<TBalancePanel> balance_;
    bool building_ = true;
    bool going_ = false;
};

} // namespace orbela::agendas
