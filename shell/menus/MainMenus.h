#pragma once
// The main window's menu bar and its three toolbars as data, and the rules
// that show, enable, caption and check them.
//
// MainMenuDesign lists every menu, item, separator, toolbar and button in the
// order of the screen, with the designed texts and states; the window builds
// its menus from it and binds each command by name. ComputeMainMenus takes
// what the rules look at (the open firm, its organisation type, the active
// MDI child, the toolbars) and answers, per name, what the rebuild changes:
// items whose rule is "always" are never touched. "Shown" is visible and
// enabled together. Of the user's rights the rules know two: the items and
// buttons of the firm's books stay disabled for a user who may not read them,
// and the commands that overwrite a firm's data for one who may not manage
// firms; the windows and openers refuse them as well.

#include <QString>
#include <optional>
#include <vector>

namespace orbela::shell {

enum class TMenuKind { Menu, Item, Separator, Toolbar, Button };

struct TMenuDesign {
    int Depth = 0; // 0: a menu of the bar or a toolbar
    TMenuKind Kind = TMenuKind::Item;
    QString Name;
    QString Caption;
    QString ShortCut; // the key in Qt's portable text ("Ctrl+H"); empty: none
    QString Hint;
    bool Visible = true;
    bool Enabled = true;
    // 0 plain; -1 checkable on its own; a positive number: the exclusive group
    // it belongs to (a group may be left with nothing checked).
    int Group = 0;
    // A toolbar button: the menu item it stands for (its caption is the
    // button's text, its hint the button's hint).
    QString From;
    // A toolbar button: its icon, a standard freedesktop icon name looked up
    // in the desktop's icon theme.
    QString Icon;
    // The window the command opens, when it opens one through an opener.
    bool (*Opener)() = nullptr;
};

// The whole design in screen order.
const std::vector<TMenuDesign>& MainMenuDesign();
// The entry of a name (nullptr when there is none).
const TMenuDesign* FindMenuDesign(const QString& name);

// The hint of an item with its shortcut: hint, " (", the key, ")"; the hint
// alone when the item has no shortcut.
QString HintWithShortCut(const QString& hint, const QString& shortCut);

// The kind of the active MDI child.
enum class TActiveChild { None, Agenda, FirmSettings, Other };

struct TMenuInput {
    bool FirmOpen = false;
    QString TypOrganizace; // "P", "J", "H"; empty without a firm
    bool PlatDPH = false;  // the firm pays VAT
    bool HasPrinter = false;
    TActiveChild Child = TActiveChild::None;
    bool ChildHasBasicReport = false;
    int ViewMode = 0; // of an active agenda window: 1 detail only … 5 split
    bool ChildInBaseSize = false;
    bool ChildBeingDestroyed = false;
    bool MainBeingDestroyed = false;
    // The logged-on user is the administrator ("Správce").
    bool Administrator = false;
    // The logged-on user may read the firm's books, and manage firms (nothing
    // is restricted unless the user's rights say so).
    bool ReadsBooks = true;
    bool ManagesFirms = true;
    bool FunkceVisible = false;
    bool AgendyVisible = false;
    bool NavigatorVisible = false;
};

// What the rebuild sets on one name; an empty field is left as it is.
struct TMenuState {
    QString Name;
    std::optional<bool> Visible;
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<QString> Caption;
    std::optional<QString> Hint;
};

// The states in the order the rebuild sets them, one per name.
std::vector<TMenuState> ComputeMainMenus(const TMenuInput& input);

// Convenience over a result: the state of a name (an empty state when the
// rebuild does not touch it).
TMenuState FindMenuState(const std::vector<TMenuState>& states, const QString& name);

// The rules' inputs that come from the open firm: whether one is open, its
// organisation type and whether it pays VAT (the firm settings of the ledger
// module).
void ReadFirmMenuInput(TMenuInput& input);

} // namespace orbela::shell
