#pragma once
// The balance a document window of money (the cash book, the bank
// statements) shows in status panel 2: the chosen node of its series tree,
// read from the stored series each time it is shown, and whenever the
// window's rows are read again (another station's saves come in with them). Totals read inside a
// save that may still roll back are never shown: while a transaction is open
// the showing waits for the outermost one to end.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace orbela::shell {
class TfmAbsDbNvg;
}

namespace orbela::agendas {

class TSeriesTree;

class TBalancePanel {
public:
    TBalancePanel(shell::TfmAbsDbNvg& window, TSeriesTree& tree, QString agenda);

    // Shows the balance now (or once the outermost transaction has ended),
    // then runs AfterShow; nothing while Off. A database error while reading
    // it keeps the balance shown last (it is only read for the screen).
    void Show();
    // Shows it once the events of the moment are handled: the rows read again
    // row by row, or the whole of them, ask for one reading.
    void ShowLater();
    QString Text() const { return text_; }
    // While the window is being built or goes.
    bool Off = true;
    std::function<void()> AfterShow;

private:
    QPointer<shell::TfmAbsDbNvg> window_;
    TSeriesTree& tree_;
    QString agenda_;
    QString text_;
    std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
};

} // namespace orbela::agendas
