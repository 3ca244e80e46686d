#pragma once
// What the received and the issued invoices windows share. Unlike the other
// document windows an invoice window owns its tables: a header cursor on
// "Lpz.DB" and an item cursor on "Lpzp.DB" (a detail of the header by
// "DoklSRada;DoklSCislo"), with the invoice rules (ledger/rules/InvoiceRules.h)
// bound to them for the window's agenda. The window writes no rule: new
// records, suggestions, checks, the VAT recapitulation, numbering and
// refusals are the rules'. Opening the window, or a change of the firm's
// options, saves nothing.
//
// The series tree stands on the rules' series table; its root lists only the
// window's agenda. The list grid and the items grid share the grid panel
// under the tab set "&Seznam", "&Položky". Under the VAT page and the currency
// page a tab set chooses the page (with foreign currencies only). Which of the
// header's boxes take input follows the invoice (agendas/InvoiceEditStates.h).
// F12 on an item's unit offers its price list's units. The tables' save and
// delete questions follow the program's options.
//
// A concrete window builds its panels in its constructor with the helpers
// below and names its report group. User-ini keys of its section: the series
// tree's ("SelectedRada", "SplitbarPos").

#include "agendas/InvoiceEditStates.h"
#include "agendas/ui/SeriesTree.h"
#include "ledger/rules/InvoiceRules.h"
#include "shell/ui/AgendaBases.h"

#include <QHash>
#include <QList>

#include <functional>

#include <memory>
#include <vector>

class QFrame;
class QGroupBox;
class QTabBar;
class QVBoxLayout;

namespace orbela::shell {
class TLazyPart;
}

namespace orbela::data {
class TNotifyEvents;
}
namespace orbela::lib {
class TFDBEdit;
class TFLabel;
class TFTable;
} // namespace orbela::lib
namespace orbela::ledger {
class TRulesBinding;
}

namespace orbela::agendas {

class TDetailRows;
class TItemsTabs;

class TInvoiceWindow : public TSeriesWindow<shell::TfmLAbsD> {
    Q_OBJECT
public:
    ~TInvoiceWindow() override;

    // The window's tables and their sources (header, items).
    lib::TFTable& Header() const { return *header_; }
    lib::TFTable& Items() const { return *items_; }
    db::TDataSource& HeaderSource() const { return *headerSource_; }
    db::TDataSource& ItemsSource() const { return *itemsSource_; }
    // The rules' object of the invoice.
    ledger::TInvoice& Invoice() const { return *invoice_; }

    TItemsTabs* Tabs;
    // The tab set over the VAT page and the currency page, and the pages.
    QTabBar* TabSetDPH = nullptr;
    QWidget* paDPH = nullptr;
    QWidget* paMena = nullptr;
    QFrame* BevelDPH = nullptr;
    // The currency page's label of the rate (the page built when asked for).
    lib::TFLabel* LaKurz();
    // Texts above and below the items: no tab shows them.
    QWidget* paTexty = nullptr;

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void StateChange(db::TDataSource& sender) override;
    void AfterScroll(db::TDataSet& dataSet) override;
    void AfterDelete(db::TDataSet& dataSet) override;
    void GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state) override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FocusGridColumn(db::TField* field) override;
    QWidget* DetailControlFor(db::TField* field) const override;
    void NavigatorAction() override;
    void SetConfirmFlags(bool confirmPost, bool confirmDelete) override;
    void PartBuilt(QWidget& part) override;

    // --- the window's own -----------------------------------------------------------------------
    // The page under the tab set: 0 the VAT, 1 the currency; another number
    // does nothing. The focus leaves a page that hides.
    void ShowDPHOrMena(int page);
    // The header's boxes by the invoice (VAT date given: whether it is set).
    void UpdateTypDPHEdit(bool datumDPHSet);
    void UpdateDPHEdits(bool datumDPHSet);
    virtual void UpdateEdits();
    // The items' tab (1) or the list's (0).
    bool ShowItemsTab(int tab);
    // The edit of a field, nullptr when the window has none (a part not
    // built yet is built for it).
    lib::TFDBEdit* Edit(const QString& field) const;
    // The state an edit shows now.
    static TEditState EditState(const lib::TFDBEdit& edit);

protected:
    // options: the agenda's rules; tabSetName: the object name of the VAT and
    // currency tab set.
    TInvoiceWindow(const ledger::TInvoiceOptions& options, const QString& tabSetName, QWidget* parent);

    // --- building ---------------------------------------------------------------------------------
    // The detail's three columns: the document and the partner on the left,
    // the flags, posting and cost centres in the middle, the VAT and currency
    // pages (the currency page's totals from currencyTotals) on the right.
    struct TColumns {
        QWidget* Content = nullptr;
        QVBoxLayout *Left = nullptr, *Middle = nullptr, *Right = nullptr;
        QVBoxLayout* Pages = nullptr; // the VAT and currency pages', at the top of the right column
        QStringList CurrencyTotals;
    };
    TColumns BuildColumns(const QStringList& currencyTotals);
    TDetailRows& AddRows(QWidget& panel, bool items = false);
    // A part of the detail in the column whose rows (fill) are built when it
    // is first shown or a road over all the edits asks for them; it starts
    // hidden. The states and visibility the window gives its controls before
    // then are theirs when built.
    shell::TLazyPart* LazyRows(QWidget* parent, const char* name, QVBoxLayout* column,
                               std::function<void(TDetailRows&)> fill);
    QGroupBox* Group(QWidget* parent, const char* name, const QString& caption);
    // A partner's rows: its code and name, person, street, place, ID
    // numbers, of the fields prefix ("Firma", "Prijemce"); the captions with
    // their accelerators or without them.
    void AddPartnerRows(TDetailRows& rows, const QString& prefix, bool accelerators);
    // The cost centre, activity and job rows.
    void AddCostRows(TDetailRows& rows);
    // After the window's own panels: the VAT and currency pages, the totals' row, the hidden texts, the
    // warehouse document hidden, the suggestions on the edits and grids, the
    // edits read-only from the start, the grids' columns and the size.
    void FinishPanels(const TColumns& columns, const QStringList& readOnly, const QStringList& itemColumns, int width);

    // Shows or hides the controls of the names.
    void ShowControls(const QStringList& names, bool shown);
    // The edit of the field takes the state.
    void ApplyState(const QString& field, const TEditState& state);
    // The firm's options as the window shows them.
    TInvoiceLayout Layout() const { return layout_; }
    bool Issued() const { return invoice_->Options().Issued; }

private:
    void BuildVatPages(QWidget* parent, QVBoxLayout* column, const QStringList& currencyTotals);
    void BuildTotals(QWidget* parent, QVBoxLayout* column);
    void BuildTexty(QWidget* parent, QVBoxLayout* column);
    void WireEdits(const QStringList& itemColumns);
    // The suggestions and the edits read-only from the start, of the rows.
    void WireRowEdits(TDetailRows& rows);

    void DefaultValue(db::TDataSet& dataSet, db::TField& field);
    // The cost centre, activity and job by the firm's options.
    void ApplyOptionEdits();
    bool Own(const db::TDataSource& source) const;

    std::unique_ptr<lib::TFTable> header_;
    std::unique_ptr<lib::TFTable> items_;
    std::unique_ptr<db::TDataSource> headerSource_;
    std::unique_ptr<db::TDataSource> itemsSource_;
    std::unique_ptr<data::TNotifyEvents> headerHub_;
    std::unique_ptr<data::TNotifyEvents> itemsHub_;
    std::unique_ptr<ledger::TInvoice> invoice_;
    std::unique_ptr<ledger::TRulesBinding> headerRules_;
    std::unique_ptr<ledger::TRulesBinding> itemsRules_;
    std::vector<std::unique_ptr<TDetailRows>> rows_;
    // The rows' controls by their object names, filled as they are first
    // asked for and again when rows were added since.
    mutable QHash<QString, QWidget*> controls_;
    mutable qsizetype indexedControls_ = 0;
    QWidget* Control(const QString& name) const;
    // The edit of a field among the controls built so far.
    lib::TFDBEdit* BuiltEdit(const QString& field) const;
    TInvoiceLayout layout_;
    // The edits read-only from the start.
    QStringList readOnly_;
    lib::TFLabel* laKurz_ = nullptr;
    // FormCreate applies the firm's layout.
    bool creating_ = false;
    // The firm's layout has been applied (a part built after takes its captions).
    bool firmApplied_ = false;
};

} // namespace orbela::agendas
