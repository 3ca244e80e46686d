#pragma once
// The issued invoices window "Vystavené faktury": the invoices of agenda "VF"
// with their items (agendas/ui/InvoiceWindow.h). Its panels: the invoice, the
// customer and the recipient of the goods on two pages of a tab set, the way
// of payment, the posting way and account (not for single-entry books), the
// cost centre, activity and job, the VAT and currency pages, the firm's bank
// account and the totals. The totals take input only while the invoice has no
// items; a VAT table typed then gives the total.

#include "agendas/ui/InvoiceWindow.h"

namespace orbela::agendas {

class TfmLVydaneDokl : public TInvoiceWindow {
    Q_OBJECT
public:
    explicit TfmLVydaneDokl(QWidget* parent = nullptr);
    ~TfmLVydaneDokl() override;

    QGroupBox* paFaktura;
    QGroupBox* paOdberatelGroup;
    // The customer's and the recipient's pages and their tab set.
    QTabBar* TabSet2;
    QWidget* paOdberatel;
    QWidget* paPrijemce;

    void FirmChanged() override;
    void ApplyFirmOptions() override;
    QString GetReportKey() const override { return QStringLiteral("VydaneFaktury"); }
    void UpdateEdits() override;

    // "Celkem" and "CelkemVlastni" by the invoice's items.
    void UpdateCelkemEdits();
    // Tab 0 the customer, 1 the recipient; the focus leaves a page that hides.
    void ShowPartnerPage(int tab);
};

} // namespace orbela::agendas
