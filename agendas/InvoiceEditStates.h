#pragma once
// Which boxes of an invoice's header the user may type into, as functions of
// what the invoice holds: the VAT type only with a VAT date; the VAT table
// only with a VAT date, without items (with items it is their recapitulation)
// and without import or export; the issued invoice's totals only without
// items. And which of the VAT and currency pages shows, with the focus moved
// off a page that is hidden.

#include <QString>
#include <QStringList>

namespace orbela::agendas {

// An edit's state: editable and in the tab order, or read-only and out of the
// tab order (its value still drawn in the normal text colour).
struct TEditState {
    bool Editable = false;
    bool TabStop = false;
    bool operator==(const TEditState&) const = default;
};

inline constexpr TEditState kEditable{true, true};
inline constexpr TEditState kReadOnly{false, false};

// "TypDPH".
TEditState TypDPHEditState(bool datumDPHSet);
// "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane" (DPHEditFields).
TEditState DPHEditsState(bool datumDPHSet, int pocetPolozek, bool dovozVyvoz);
QStringList DPHEditFields();
// "Celkem" and "CelkemVlastni" of an issued invoice.
TEditState CelkemEditsState(int pocetPolozek);

// The VAT page (0) or the currency page (1) shown; the field whose edit takes
// the focus, empty when the focus stays where it is.
struct TDPHOrMena {
    bool Changed = false; // false: another page number, nothing changes
    bool ShowDPH = false;
    bool ShowMena = false;
    QString FocusTo;
    bool operator==(const TDPHOrMena&) const = default;
};
TDPHOrMena ShowDPHOrMena(bool issued, int page, const QString& focusedField);

} // namespace orbela::agendas

namespace orbela::ledger {
struct TInvoiceFirmOptions;
}

namespace orbela::agendas {

// What an invoice window shows by the firm's options: the currency page and
// its tab only with foreign currencies (the bevel under the pages otherwise),
// the rate's caption by the firm's way of converting, the posting way and
// account only for firms that post, and the cost centre, activity and job
// editable by the firm's options.
struct TInvoiceLayout {
    bool MenaPage = false;
    QStringList Tabs;
    bool TabsVisible = false;
    bool BevelVisible = true;
    QString KurzCaption;
    bool Uctovani = false;
    bool Stredisko = false, Vykon = false, Zakazka = false;
    bool operator==(const TInvoiceLayout&) const = default;
};
TInvoiceLayout InvoiceLayout(const ledger::TInvoiceFirmOptions& options);

} // namespace orbela::agendas
