/*
 * Shows the income and expense totals in two panels of a code list's status bar. RefreshTotals
 * does the work for every trigger: it reads the totals into totals_ and derives both panels' texts
 * and tool tips from that one reading. The event overrides let the base act first and refresh
 * afterwards, while FormDestroy withdraws the publication before the base closes down.
 */
#include "agendas/ui/TfmLDruhy.h"

#include "data/notify/NotifyEvents.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orbela::agendas {

namespace {

QLabel* StatusPanel(QWidget* parent, const char* name)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(150);
    panel->setContentsMargins(4, 0, 4, 0);
    return panel;
}

QString FirmCurrency()
{
    // Both a missing module and a firm table without a record give an empty currency.
    if (!ledger::dmL)
        return {};
    const auto firm = ledger::ReadFirst(ledger::dmL->taFirma());
    return firm ? firm->AsString(QStringLiteral("Mena")) : QString();
}

} // namespace

TfmLDruhy::TfmLDruhy(QWidget* parent) : TCodeListWindow(parent)
{
    paPrijmy = StatusPanel(paStatusBar, "paPrijmy");
    paVydaje = StatusPanel(paStatusBar, "paVydaje");
    auto* layout = static_cast<QHBoxLayout*>(paStatusBar->layout());
    // The index is looked up again for the second panel because the first insertion moves
    // StatusBar1. With StatusBar1 at 0, paPrijmy takes 0 and pushes it to 1, then paVydaje takes
    // 1, so income stands before expense.
    layout->insertWidget(layout->indexOf(StatusBar1), paPrijmy);
    layout->insertWidget(layout->indexOf(StatusBar1), paVydaje);
}

TfmLDruhy::~TfmLDruhy() = default;

void TfmLDruhy::FormCreate()
{
    TCodeListWindow::FormCreate();
    // The totals follow a delete too.
    if (data::TNotifyEvents* hub = List.Hub(0))
        AddHooks(*hub, data::kHookAfterDelete);
    data::TFormEntry entry;
    entry.ClassName = ClassName();
    entry.Caption = [this] { return windowTitle(); };
    entry.Refresh.emplace_back(QStringLiteral("RefreshTotals"), [this] { RefreshTotals(); });
    publication_ = std::make_unique<data::TFormPublication>(std::move(entry));
    RefreshTotals();
}

void TfmLDruhy::FormDestroy()
{
    // The published lambdas hold a bare this, so they are withdrawn while the window is still
    // whole.
    publication_.reset();
    TCodeListWindow::FormDestroy();
}

void TfmLDruhy::RefreshTotals()
{
    if (!ledger::dmL)
        return;
    // A save in progress has not written all of its turnovers yet: the books
    // ask again once it has ended.
    if (ledger::dmL->Session().InTransaction())
        return;
    lib::RunGuarded([&] {
        // Read before any panel is touched: if the reading throws, the panels keep their previous
        // texts.
        totals_ = ReadKindsTotals(*ledger::dmL);
        const QString currency = FirmCurrency();
        paPrijmy->setText(KindsIncomeText(totals_));
        paPrijmy->setToolTip(KindsIncomeHint(totals_, currency));
        paVydaje->setText(KindsExpenseText(totals_));
        paVydaje->setToolTip(KindsExpenseHint(totals_, currency));
    });
    ShowRecordCount(MainDataSet());
}

void TfmLDruhy::StateChange(db::TDataSource& sender)
{
    TCodeListWindow::StateChange(sender);
    // Going into edit or insert does not read the totals again; the return to browse after a post
    // or a cancel does.
    if (sender.DataSet() && sender.DataSet()->State() == db::TDataSetState::dsBrowse)
        RefreshTotals();
}

void TfmLDruhy::AfterDelete(db::TDataSet& dataSet)
{
    TCodeListWindow::AfterDelete(dataSet);
    RefreshTotals();
}

void TfmLDruhy::FormActivate()
{
    TCodeListWindow::FormActivate();
    RefreshTotals();
}

} // namespace orbela::agendas
