/*
 * Keeps a money window's status panel in step with the chosen series node. Show reads and displays
 * at once, while ShowLater merges many requests into one queued call; an open transaction sends
 * Show back to ShowLater.
 */
#include "agendas/ui/BalancePanel.h"

#include "agendas/CashBalance.h"
#include "agendas/ui/SeriesTree.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/ui/TfmAbsDbNvg.h"

#include <QMetaObject>

namespace orbela::agendas {

TBalancePanel::TBalancePanel(shell::TfmAbsDbNvg& window, TSeriesTree& tree, QString agenda)
    : window_(&window), tree_(tree), agenda_(std::move(agenda))
{
}

void TBalancePanel::ShowLater()
{
    // With a call already queued, further requests are dropped, so a hundred rows read again cause
    // one reading.
    if (Off || !window_ || *pending_)
        return;
    *pending_ = true;
    QMetaObject::invokeMethod(
        window_.data(),
        [this, pending = pending_, window = window_] {
            *pending = false;
            // The pending flag is cleared before Show, which can therefore queue itself again
            // while the transaction lasts.
            if (window)
                Show();
        },
        Qt::QueuedConnection);
}

void TBalancePanel::Show()
{
    shell::TfmAbsDbNvg* window = window_;
    if (Off || !window)
        return;
    if (ledger::dmL && ledger::dmL->Session().InTransaction()) {
        ShowLater();
        return;
    }
    std::optional<TCurrencyBalances> balance;
    // Read only for the screen: a database that cannot answer now (another
    // station holds it) leaves the last balance shown, without a box.
    if (!lib::RunIgnoringErrors([&] {
            // The firm's currency: that of a series naming none.
            QString own;
            if (ledger::dmL && ledger::dmL->taFirma().Active())
                own = ledger::dmL->taFirma().FieldByName(QStringLiteral("Mena")).AsString().trimmed();
            if (db::TTable* series = window->NavTable())
                balance = SeriesBalance(*series, agenda_, tree_.SelectedNode(), tree_.SelectedSeries(), own);
        }))
        return;
    // No balance blanks the panel, unlike a failed read, which returned above and kept the old
    // text.
    text_ = balance ? CashBalanceText(*balance) : QString();
    window->StatusBar1->SetText(2, text_);
    if (AfterShow)
        AfterShow();
}

} // namespace orbela::agendas
