#pragma once
// What the main window's menus and toolbars ask of the windows in its MDI
// area. The agenda window implements IAgendaMenuClient, the firm settings
// window IActiveDataSource, the report manager IReportManager; the main
// window finds them by a cross cast from the active child, so a window that
// implements nothing is simply "another window".

#include <QString>

class QMenu;

namespace orbela::db {
class TDataSource;
}
namespace orbela::data {
class TPopupMenu;
}

namespace orbela::shell {

// A window whose focused data control decides the navigator's data source.
class IActiveDataSource {
public:
    virtual ~IActiveDataSource() = default;
    // The data source of the focused control (or the window's main one);
    // nullptr for none.
    virtual db::TDataSource* ActiveDataSource() = 0;
};

// The submenus of an agenda window that the hidden keys of "N&ástroje" pop up.
enum class TAgendaSubmenu { VyberZaznamu, Pohledy, Sestavy, Vzory, Funkce };

class IAgendaMenuClient : public IActiveDataSource {
public:
    // 1 detail only, 2 grid only, 3 detail maximal, 4 grid maximal, 5 split.
    virtual int ViewMode() const = 0;
    virtual void SetViewMode(int mode) = 0;
    // True from the start of the window's destruction on.
    virtual bool IsBeingDestroyed() const = 0;
    // The context menu of the window's data controls (pmEditor).
    virtual data::TPopupMenu* EditorPopup() = 0;
    // Pops up a copy of the submenu at the window's top-left corner;
    // answers whether it popped up (a submenu without items does not).
    virtual bool PopupFunctions(TAgendaSubmenu submenu) = 0;
    // Moves the focus between the grid and the detail.
    virtual void SwitchGridDetail() = 0;
    // Fills the drop-down of the templates button; answers whether the
    // button is enabled.
    virtual bool FillTemplateMenu(QMenu* menu) = 0;
    // The report group of the window (the report manager selects it).
    virtual QString GetReportKey() const = 0;
};

class IReportManager {
public:
    virtual ~IReportManager() = default;
    // Selects and expands the report group of key.
    virtual void SelectGroup(const QString& key) = 0;
};

} // namespace orbela::shell
