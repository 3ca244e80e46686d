#pragma once
// The export of the current payment order as the payment file the firm hands
// to its bank (".KPC", agendas/AboPayment.h): the order and its item still
// being typed are saved first through their rules, the firm's account row is
// read by key, the file is built whole and checked before anything is
// written, the user chooses where, an existing file is overwritten only on
// Yes, and the file is written under a temporary name in the chosen folder
// and renamed into place, so that a failed write keeps the former file whole.

#include <QString>

#include <functional>

namespace orbela::agendas {

struct TPaymentExport {
    // The boxes' context (the window's caption).
    QString Caption;
    // The save dialog: the proposed file (folder and name, or the folder
    // alone) and the filter in; the chosen file out, empty when cancelled.
    // The dialog's own overwrite question is off: the export asks its own.
    std::function<QString(const QString& proposed, const QString& filter)> SaveFile;
};

// The save dialog's filter.
QString PaymentFileFilter();

// Exports the current order of the ledger module's payment orders, telling
// the user through the message service; true when the file was written.
bool ExportKPC(const TPaymentExport& how);

} // namespace orbela::agendas
