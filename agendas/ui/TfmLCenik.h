#pragma once
// The price list window "Ceníkové položky " over the ledger module's price
// list ("LCenik.DB"): the warehouse tree, the item's detail with its six
// pages chosen by the tab set under them, and on a second tab of the grid the
// item's prices by price type ("LCenikC.DB"). It remembers the last values of
// seven fields for the program run and offers them for new items. The document
// rights apply to the price list.

#include "agendas/CenikLastValues.h"
#include "shell/ui/AgendaBases.h"

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabBar;

namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
}

namespace orbela::agendas {

class TDetailRows;

class TfmLCenik : public shell::TfmLAbsD {
    Q_OBJECT
public:
    explicit TfmLCenik(QWidget* parent = nullptr);
    ~TfmLCenik() override;

    enum { paCeny, paBaleni, paMnozstvi, paPS, paObrazek, paUctovani };
    std::array<QWidget*, kCenikPageCount> Pages{};
    QTabBar* TabSet2;
    // The prices' grid, built when the prices are first shown (nullptr before).
    lib::TFDBGrid* FDBGrid2 = nullptr;
    // The prices' fields information: their grid's orders, and the status
    // bar's count and state while the prices have the focus.
    lib::TFFieldsInfo* fiCenikC = nullptr;
    // The picture page's controls (built with the page: nullptr before).
    QLabel* Obrazek = nullptr;
    QPushButton* buNacti = nullptr;
    QPushButton* buZobraz = nullptr;

    // The last values, one set for the program run.
    static TCenikLastValues& LastValues();

    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    QString GetReportKey() const override { return QStringLiteral("Cenik"); }
    void RefreshNavigator(db::TDataSet* table) override;
    QWidget* DetailControlFor(db::TField* field) const override;

    // The root "Vše" and the one warehouse, selected.
    void FillSkladTree();
    // Shows the page (0 to 5; another number does nothing); a focus in the
    // detail pages moves to the page's first control.
    void ShowDetailPage(int page);
    bool DetailFocused() const;
    // The suggested value of a field of a new or edited item.
    void CenikDefaultValue(db::TDataSet& dataSet, db::TField& field);

private:
    void TabSet1Change(int tab);
    // The prices' grid bound and given its columns (once both exist).
    void SetUpPricesGrid();
    shell::TLazyPart* pricesPart_ = nullptr;
    db::TDataSource* prices_ = nullptr;
    // The page's controls on its panel (the pages not shown at the open are
    // built when first shown).
    void BuildPage(int page, QWidget& panel);
    // The suggestion for the grid's and the edits' fields.
    std::function<void(db::TDataSet&, db::TField&)> Suggestion();
    QWidget* FirstControlOf(int page) const;
    std::unique_ptr<TDetailRows> polozka_;
    std::array<std::unique_ptr<TDetailRows>, kCenikPageCount> pages_;
};

} // namespace orbela::agendas
