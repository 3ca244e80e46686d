/*
 * Sets up the price-type window in two steps. The constructor lays out the detail edits in two
 * columns and picks the grid's columns; FormCreate then binds the window to the ledger module's
 * "Ceny" source and hooks its notifications. Both get the source from CenySource, so without the
 * ledger module the constructor already throws.
 */
#include "agendas/ui/TfmLCeny.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/utils/UtilsErrors.h"

namespace orbela::agendas {

namespace {

db::TDataSource& CenySource()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QStringLiteral("Ceny"));
}

} // namespace

TfmLCeny::TfmLCeny(QWidget* parent) : TfmLAbs(parent)
{
    setObjectName(QStringLiteral("fmLCeny"));
    setWindowTitle(QStringLiteral("Tvorba cen"));
    rows_ = std::make_unique<TDetailRows>(*ScrollBox1->widget(), CenySource());
    rows_->Row(QStringLiteral("Typ ceny"), {QStringLiteral("TypCeny")});
    rows_->Row(QStringLiteral("Název"), {QStringLiteral("Nazev")});
    rows_->Row(QStringLiteral("Sleva"), {QStringLiteral("Sleva")});
    rows_->NextColumn();
    rows_->Row(QStringLiteral("Zaokrouhlení"), {QStringLiteral("Zaokrouhleni"), QStringLiteral("ZaokrouhlitNahoru")});
    rows_->Row(QStringLiteral("V cenách s DPH"), {QStringLiteral("VCenachSDPH")});
    rows_->Row(QStringLiteral("Typ ceníku"), {QStringLiteral("TypCeniku")});
    // Measured after the last row is added, since the hint depends on the rows: a hint of 120
    // gives a split of 128.
    DefaultSplit = ScrollBox1->widget()->sizeHint().height() + 8;
    // The validity columns have no fields in the table: they stay empty.
    SetGridColumns(*FDBGrid1, {QStringLiteral("TypCeny"), QStringLiteral("Nazev"), QStringLiteral("Sleva"),
                               QStringLiteral("Zaokrouhleni"), QStringLiteral("VCenachSDPH"),
                               QStringLiteral("TypCeniku"), QStringLiteral("PlatnostOd"),
                               QStringLiteral("PlatnostDo")});
}

// Defined here because the header only forward-declares TDetailRows, and unique_ptr needs the
// complete type to delete it.
TfmLCeny::~TfmLCeny() = default;

void TfmLCeny::FormCreate()
{
    BindMainSource(*this, CenySource());
    TfmLAbs::FormCreate();
    // CenySource has thrown by now if dmL is null; a null hub just adds no hooks.
    if (data::TNotifyEvents* hub = ledger::dmL->Notify(QStringLiteral("neCeny")))
        AddHooks(*hub, data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                           | data::kHookAfterInsert);
}

} // namespace orbela::agendas
