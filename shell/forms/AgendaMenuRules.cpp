/*
 * Computes the state of a context menu and the captions of its views from plain values, without
 * touching a widget. The window caption relies on the same listing as the submenu, so a view is
 * checked and named only if the submenu shows it.
 */
#include "shell/forms/AgendaMenuRules.h"

namespace orbela::shell {

TAgendaMenuState PrepareAgendaMenu(const TAgendaMenuInput& in)
{
    TAgendaMenuState s;
    const bool data = in.HasField && in.HasFieldsInfo;
    for (TMenuItemState* item : {&s.SepVyber, &s.VyberZaznamu, &s.Pohledy, &s.SepZaznam, &s.Zaznam, &s.Udaj,
                                 &s.ExportAImport, &s.SepVzory, &s.Vzory}) {
        item->Visible = data;
        item->Enabled = data;
    }
    // The separators and the export submenu follow the data only in being shown.
    s.SepVyber.Enabled = s.SepZaznam.Enabled = s.ExportAImport.Enabled = s.SepVzory.Enabled = true;
    s.Funkce.Visible = s.Funkce.Enabled = in.FunctionItems > 0;

    // Sorting needs both data and a sortable field, but the check marks below follow the order
    // alone, so a disabled item can still be checked.
    const bool sortable = data && in.CanSort;
    s.Vzestupne.Enabled = s.Sestupne.Enabled = s.Netridit.Enabled = sortable;
    s.Vzestupne.Checked = in.Order == 1;
    s.Sestupne.Checked = in.Order == 2;
    // An order other than 1 or 2 counts as unsorted, which keeps exactly one of the three checked.
    s.Netridit.Checked = in.Order != 1 && in.Order != 2;

    s.Tabelator.Enabled = data;
    s.Tabelator.Checked = in.Tabelator;
    s.Duplikace.Enabled = data && in.CanDuplicate;
    s.Duplikace.Checked = in.Duplikace;

    s.Oznacit.Enabled = s.OdznacitVse.Enabled = data && in.Browse && in.MarkedRowsConnected;
    s.Oznacit.Caption = in.CurrentMarked ? QStringLiteral("Zrušit &označení") : QStringLiteral("&Označit");

    // A filter in force wins over a parked one: with both texts set the item offers switching off.
    // With neither it keeps that caption but is disabled.
    if (!in.FilterText.isEmpty()) {
        s.Filtr.Caption = QStringLiteral("Vypnout filt&r");
        s.Filtr.Enabled = true;
    } else if (!in.ParkedFilter.isEmpty()) {
        s.Filtr.Caption = QStringLiteral("Zapnout filt&r");
        s.Filtr.Enabled = true;
    } else {
        s.Filtr.Caption = QStringLiteral("Vypnout filt&r");
        s.Filtr.Enabled = false;
    }
    s.VyberZaznamuSep1.Visible = in.SelectionItems > 4;
    // A search moves to the record found, which would save the record being
    // typed without the user's word: it waits for that record's save or cancel.
    s.Hledani.Enabled = !in.RecordInEdit;
    return s;
}

QStringList ViewMenuCaptions(const QStringList& names)
{
    QStringList captions;
    for (int i = 0; i < names.size(); ++i) {
        // Only neighbours are compared: A, B, B, C lists A and B, while A, B, A lists all three.
        if (i > 0 && names[i] == names[i - 1])
            break;
        // Position 9 gets "9" and position 10 gets character 75, "K"; the letters A to J are not
        // used.
        const QChar marker = i < 10 ? QChar(u'0' + i) : QChar(char16_t(65 + i));
        captions << QStringLiteral("&%1. %2").arg(marker, names[i]);
    }
    return captions;
}

QString ViewCaption(const QString& baseCaption, const QStringList& names, const QString& active, int& checkedIndex)
{
    checkedIndex = -1;
    const int listed = int(ViewMenuCaptions(names).size());
    int i = -1;
    for (int k = 0; k < names.size() && i < 0; ++k)
        if (names[k].compare(active, Qt::CaseInsensitive) == 0)
            i = k;
    // The search covers all names, so a view behind the point where the listing stopped is found
    // but has no item to check. With A, B, B, C and C active, i is 3 and listed is 2, so the base
    // caption stays.
    if (active.isEmpty() || i < 0 || i >= listed
        || active.compare(QStringLiteral("Základní"), Qt::CaseInsensitive) == 0)
        return baseCaption;
    checkedIndex = i;
    return QStringLiteral("%1 - %2").arg(baseCaption, names[i]);
}

} // namespace orbela::shell
