#pragma once
// The rules of the agenda window's context menu (pmEditor) that need no
// widget: how the menu is prepared before it opens (from what the focused
// control and its data answer), the items of the views submenu and the
// window's caption by the active view. The menu's widget part
// (shell/ui/AgendaCommands.h) puts them on its actions.

#include <QString>
#include <QStringList>

namespace orbela::shell {

// What preparing the menu reads.
struct TAgendaMenuInput {
    bool HasField = false;         // the focused control has a field
    bool HasFieldsInfo = false;    // … and a fields companion
    bool Browse = false;           // its data source is in browse state
    bool RecordInEdit = false;     // a dataset of the window is in edit or insert state
    bool CanSort = false;          // the field may be sorted by
    int Order = 0;                 // the field's order in the companion: 0 none, 1 ascending, 2 descending
    bool Tabelator = false;        // the companion's tab-stop flag of the field
    bool Duplikace = false;        // … and its duplicate-on-insert flag
    bool CanDuplicate = false;     // the field may receive duplicates
    bool MarkedRowsConnected = false;
    bool CurrentMarked = false;
    QString FilterText;            // the active data source's dataset filter text
    QString ParkedFilter;          // the views' parked filter text of that data source
    int FunctionItems = 0;         // items of "&Funkce"
    int SelectionItems = 0;        // items of "&Výběr záznamů" (four of its own)
};

// One item's state; an empty caption leaves the caption as it is.
struct TMenuItemState {
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    QString Caption;
};

struct TAgendaMenuState {
    // Shown and enabled with data.
    TMenuItemState SepVyber, VyberZaznamu, Pohledy, SepZaznam, Zaznam, Udaj, ExportAImport, SepVzory, Vzory;
    TMenuItemState Funkce;
    TMenuItemState Vzestupne, Sestupne, Netridit;
    TMenuItemState Tabelator, Duplikace;
    TMenuItemState Oznacit, OdznacitVse; // "&Označit" and the hidden Shift+F8
    TMenuItemState Filtr;                // "&Vypnout filtr" (Ctrl+F3)
    TMenuItemState Hledani;              // "&Hledání" (F3)
    TMenuItemState VyberZaznamuSep1;
};

TAgendaMenuState PrepareAgendaMenu(const TAgendaMenuInput& in);

// The views submenu: one caption per named view, "&", a marker, ". " and the
// name; the marker is the position's digit for the first ten, then the
// character 65 + position (the eleventh is "K"). The listing stops at the
// first name equal to the one before it.
QStringList ViewMenuCaptions(const QStringList& names);

// The window's caption by the active view (or the view still to be loaded
// as active): when it is listed (among the captions ViewMenuCaptions gives)
// and is not "Základní" (any case), checkedIndex is its item and the caption
// "%s - %s"; otherwise checkedIndex is -1 and the caption baseCaption.
QString ViewCaption(const QString& baseCaption, const QStringList& names, const QString& active, int& checkedIndex);

} // namespace orbela::shell
