#pragma once
// Cloning of popup-menu items into another menu, and removing the clones. The
// main window uses it to offer the active window's popup commands in its own
// menu: before the menu opens it removes the clones of the last time and
// clones the popup of the window now active.

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

namespace orbela::data {

// A menu item made by cloning. Items a window creates are plain QActions;
// this class is what tells a clone from them. A clone owns the sub-menu that
// holds its cloned sub-items. Its triggering triggers the item it was cloned
// from, so the window's own handler runs.
class TMyMenuItem final : public QAction {
    Q_OBJECT
public:
    explicit TMyMenuItem(QObject* parent);
    ~TMyMenuItem() override;

    // Creates the (initially empty) sub-menu, owned by this item.
    QMenu* CreateSubMenu();

private:
    std::unique_ptr<QMenu> subMenu_;
};

// A window's popup menu: it knows the control it was last opened over and
// calls OnPopup before it is shown, so the window can enable and check its
// items.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr);

    QObject* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(QObject* component) { popupComponent_ = component; }

    // Called with the sender: this menu when it opens as a popup, the main
    // window's menu when its items are cloned there.
    std::function<void(QObject* Sender)> OnPopup;

private:
    QPointer<QObject> popupComponent_;
};

// Sets popup's PopupComponent, calls its OnPopup with Sender (when set), then
// appends to Target a clone of each of the popup's items: text, separator,
// checkable and checked state, radio group, enabled, default item, icon,
// status tip and tool tip, shortcut, data (the tag), visibility, and the
// triggering. An item with sub-items gets them by CopyMenuItems.
void CopyPopupToMenu(TPopupMenu* Popup, QMenu* Target, QObject* Sender, QObject* PopupComponent);

// Appends to Target a clone of each item of Source with text, separator,
// triggering, icon, shortcut, enabled, checked and visible only, recursively.
void CopyMenuItems(const QMenu* Source, QMenu* Target);

// Deletes every clone in Popup (with its sub-items), recursively; the other
// items stay and their sub-menus are searched for clones.
void RemoveClonedItems(QMenu* Popup);
// The same for the sub-items of Item.
void RemoveClonedSubItems(QAction* Item);

} // namespace orbela::data
