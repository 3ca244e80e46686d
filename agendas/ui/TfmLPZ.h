#pragma once
// The receivables and payables window "Pohledávky a závazky" (for a
// household "Plánované příjmy a výdaje") over the ledger module's table
// "Lpz.DB": the tree of the series of the receivables and of both invoice
// agendas (the invoices keep their documents in the same table), the firm's
// panel (the partner, the bank account to pay to, the totals and paid
// amounts, the VAT and the currency on a tab set) or the household's, and
// the grid. It is also the list from which cash documents, bank items and
// payment-order items pick the document they pay (F12 on their "DokladS").
//
// Every rule of the records is the ledger module's receivables rules, the
// invoice rows included: new records, suggestions, checks, numbering and
// refusals. The paid amounts are running totals that other documents' saves
// move; the window writes them only when the user types them. The date last
// entered is one for the window class.

#include "agendas/ui/DocumentWindow.h"

class QGroupBox;

namespace orbela::agendas {

class TfmLPZ : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TfmLPZ(QWidget* parent = nullptr);
    ~TfmLPZ() override;

    // The firm's panel and the household's.
    QGroupBox* paPZ;
    QGroupBox* paPZH;
    QWidget* paMena2 = nullptr;

    // The date last entered in any window of the class.
    static TLastDate ClassLastDate;

    void FormCreate() override;
    void FirmChanged() override;
    void ApplyFirmOptions() override;
    QString GetReportKey() const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;

protected:
    // Other documents' saves move the paid amounts: the page is read again
    // when the window comes to the front, unless a record is being edited.
    void FormActivate() override;
    // The ledger module's suggestion of a receivables field.
    void RulesDefaultValue(db::TField& field, QVariant& value) override;
    const QStringList& TemplateKept() const override;

private:
    void BuildFirmPanel(db::TDataSource& source);
    void BuildHouseholdPanel(QWidget& panel, db::TDataSource& source);
};

} // namespace orbela::agendas
