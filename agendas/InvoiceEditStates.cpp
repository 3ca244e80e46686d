/*
 * Pure decisions for the invoice windows, computed from plain values, so the caller applies the
 * result to its controls itself. The edit states answer whether a box takes typing, ShowDPHOrMena
 * picks the visible page and a new focus, and InvoiceLayout turns the firm's options into
 * visibility and captions. Nothing is kept between calls, so a caller has to ask again when the
 * date, the item count, the page or the options change.
 */
#include "agendas/InvoiceEditStates.h"

#include "ledger/rules/InvoiceRules.h"

namespace orbela::agendas {

namespace {

bool In(const QString& field, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TEditState TypDPHEditState(bool datumDPHSet)
{
    return datumDPHSet ? kEditable : kReadOnly;
}

TEditState DPHEditsState(bool datumDPHSet, int pocetPolozek, bool dovozVyvoz)
{
    // All three conditions must hold: with a date, 0 items and no import or export the boxes are
    // editable, while a single item is enough to lock them.
    return datumDPHSet && pocetPolozek <= 0 && !dovozVyvoz ? kEditable : kReadOnly;
}

QStringList DPHEditFields()
{
    return {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz"), QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs"),
            QStringLiteral("BezDane")};
}

TEditState CelkemEditsState(int pocetPolozek)
{
    return pocetPolozek <= 0 ? kEditable : kReadOnly;
}

TDPHOrMena ShowDPHOrMena(bool issued, int page, const QString& focusedField)
{
    TDPHOrMena r;
    // Any other page number leaves Changed false, which tells the caller to ignore the remaining
    // members.
    if (page != 0 && page != 1)
        return r;
    r.Changed = true;
    r.ShowDPH = page == 0;
    r.ShowMena = page == 1;
    if (page == 0) {
        // These fields lie on the page about to be hidden, and the two kinds of invoice differ:
        // "Celkem" moves the focus only when issued.
        const bool onMena = issued ? In(focusedField, {"Kurz", "Mena", "KurzMn", "Celkem", "CelkemVlastni"})
                                   : In(focusedField, {"Kurz", "Mena", "KurzMn", "CelkemVlastni", "ZalohyVlastni",
                                                       "CaKUhradeVlastni"});
        if (onMena)
            r.FocusTo = issued ? QStringLiteral("TypDPH") : QStringLiteral("DatumDPH");
    } else {
        const bool onDPH = issued ? In(focusedField, {"TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
                                  : In(focusedField, {"TypDPH", "DatumDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs",
                                                      "BezDane"});
        if (onDPH)
            r.FocusTo = QStringLiteral("Mena");
    }
    return r;
}

} // namespace orbela::agendas

namespace orbela::agendas {

TInvoiceLayout InvoiceLayout(const ledger::TInvoiceFirmOptions& o)
{
    TInvoiceLayout l;
    l.MenaPage = o.PouzitCiziMeny;
    l.Tabs = o.PouzitCiziMeny ? QStringList{QStringLiteral("&DPH"), QStringLiteral("&Měna")}
                              : QStringList{QStringLiteral("&DPH")};
    l.TabsVisible = o.PouzitCiziMeny;
    l.BevelVisible = !o.PouzitCiziMeny;
    l.KurzCaption = o.PrepMenyPomerem ? QStringLiteral("Kurz") : QStringLiteral("Kurz Eura");
    l.Uctovani = !o.Jednoduche;
    l.Stredisko = o.Strediska;
    l.Vykon = o.Vykony;
    l.Zakazka = o.Zakazky;
    return l;
}

} // namespace orbela::agendas
