#pragma once
// The received invoices window "Přijaté faktury": the invoices of agenda "PF"
// with their items (agendas/ui/InvoiceWindow.h). Its panels: the document,
// the supplier with the bank account to pay to, the posting way and account
// (not for single-entry books), the cost centre, activity and job, the VAT and
// currency pages and the totals, whose "Celkem" the user types. While the VAT
// date is being typed, the VAT type and the VAT table follow the typed text.

#include "agendas/ui/InvoiceWindow.h"

namespace orbela::agendas {

class TfmLPrijateDokl : public TInvoiceWindow {
    Q_OBJECT
public:
    explicit TfmLPrijateDokl(QWidget* parent = nullptr);
    ~TfmLPrijateDokl() override;

    QGroupBox* paDoklad;
    QGroupBox* paDodavatel;

    void FirmChanged() override;
    QString GetReportKey() const override { return QStringLiteral("PrijateFaktury"); }

    // The VAT date edit's text changed (typed, not yet in the field).
    void fedDatumDPHChange(const QString& text);
};

} // namespace orbela::agendas
