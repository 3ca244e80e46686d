/*
 * Builds the window of closing operations from one detail panel, a grid and the series tree of
 * agenda "ID"; FormCreate binds the data source before the tree links to it.
 */
#include "agendas/ui/TfmCUzavOp.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmC.h"

namespace orbela::agendas {

TfmCUzavOp::TfmCUzavOp(QWidget* parent) : TSeriesWindow({QStringLiteral("ID")}, parent)
{
    setObjectName(QStringLiteral("fmCUzavOp"));
    setWindowTitle(QStringLiteral("Uzávěrkové operace"));
    db::TDataSource& source = BooksSource(QStringLiteral("taCUzavop"));
    rows_ = std::make_unique<TDetailRows>(*ScrollBox1->widget(), source);
    rows_->Row(QStringLiteral("Dok&lad"), {QStringLiteral("Doklad")});
    rows_->Row(QStringLiteral("Datum"), {QStringLiteral("Datum")});
    rows_->Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    rows_->Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    rows_->Row(QStringLiteral("&Částka"), {QStringLiteral("Castka")});
    // Taken after the last row is added, because the height hint grows with the rows.
    DefaultSplit = ScrollBox1->widget()->sizeHint().height() + 8;

    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Text"),
                               QStringLiteral("Druh"), QStringLiteral("Castka"), QStringLiteral("Uzivatel"),
                               QStringLiteral("Zmeneno"), QStringLiteral("Vyber")});
}

// Defined where TDetailRows is complete, as rows_ needs it for deletion.
TfmCUzavOp::~TfmCUzavOp() = default;

void TfmCUzavOp::FormCreate()
{
    // Has to precede the base call, which links and counts the main table.
    BindMainSource(*this, BooksSource(QStringLiteral("taCUzavop")));
    TSeriesWindow::FormCreate();
    AddHooks(ledger::dmC->Notify(1), data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                                         | data::kHookAfterInsert);
}

void TfmCUzavOp::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    // A new firm needs its own series list; a refill also renews the link.
    Series->Fill();
}

} // namespace orbela::agendas
