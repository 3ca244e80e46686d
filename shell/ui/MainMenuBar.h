#pragma once
// The main window's menu bar and its three toolbars ("Funkce", "Agendy",
// "Navigátor"), built from the menu design (shell/menus/MainMenus.h). Every
// menu, item, separator and button is a QAction named as in the design (a
// menu through its menuAction()), so the rebuild's states apply by name in one
// pass. Hints are status tips (the main window's status bar shows them). A
// toolbar button shows the icon of its standard name from the desktop's icon
// theme, its short caption as its tool tip. Items that open a window through
// an opener are bound here; the main window binds the other commands by name.

#include "shell/menus/MainMenus.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace orbela::shell {

class TMainMenuBar : public QObject {
    Q_OBJECT
public:
    explicit TMainMenuBar(QMainWindow& window);

    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QToolBar* Toolbar(const QString& name) const;
    // The templates button and its drop-down (pmVzory).
    QToolButton* TemplatesButton() const { return templatesButton_; }
    QMenu* TemplatesMenu() const { return templatesMenu_; }

    // Sets what each state sets; a button standing for an item takes the
    // item's caption as its text.
    void Apply(const std::vector<TMenuState>& states);

    // The three toolbars in one row at the top, from the left "Funkce",
    // "Agendy", "Navigátor"; each keeps its visibility.
    void DockToolbars();

    // Runs a command; a refusal (the silent abort) ends it quietly, any other
    // error is shown.
    static void RunCommand(const std::function<void()>& command);

signals:
    // A toolbar was shown or hidden (also by its own close button).
    void ToolbarVisibilityChanged();

private:
    void Build();

    QMainWindow& window_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QToolBar*> toolbars_;
    QToolButton* templatesButton_ = nullptr;
    QMenu* templatesMenu_ = nullptr;
};

} // namespace orbela::shell
