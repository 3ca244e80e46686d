#include "data/utils/ui/MenuClone.h"

#include <QActionGroup>
#include <QHash>

namespace orbela::data {

TMyMenuItem::TMyMenuItem(QObject* parent) : QAction(parent) {}

TMyMenuItem::~TMyMenuItem() = default;

QMenu* TMyMenuItem::CreateSubMenu()
{
    subMenu_ = std::make_unique<QMenu>();
    setMenu(subMenu_.get());
    return subMenu_.get();
}

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            OnPopup(this);
    });
}

namespace {

// The properties both kinds of cloning copy.
TMyMenuItem* CloneBasic(QAction* source, QMenu* target)
{
    auto* clone = new TMyMenuItem(target);
    clone->setSeparator(source->isSeparator());
    clone->setText(source->text());
    clone->setIcon(source->icon());
    clone->setCheckable(source->isCheckable());
    clone->setChecked(source->isChecked());
    clone->setEnabled(source->isEnabled());
    clone->setVisible(source->isVisible());
    clone->setShortcuts(source->shortcuts());
    // The key is shown in the menu but stays the window's own: the same key
    // active twice in one window would be ambiguous, and Qt would run neither.
    clone->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(clone, &QAction::triggered, source, [source] {
        // The clone has toggled itself already; the source toggles as trigger() runs.
        source->trigger();
    });
    target->addAction(clone);
    return clone;
}

void CopySubItems(const QMenu* source, QMenu* target)
{
    for (QAction* item : source->actions()) {
        TMyMenuItem* clone = CloneBasic(item, target);
        if (QMenu* sub = item->menu())
            CopySubItems(sub, clone->CreateSubMenu());
    }
}

void RemoveClones(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        if (qobject_cast<TMyMenuItem*>(item)) {
            if (menu->defaultAction() == item)
                menu->setDefaultAction(nullptr);
            menu->removeAction(item);
            delete item; // with its sub-menu and the clones in it
        } else {
            RemoveClones(item->menu());
        }
    }
}

} // namespace

void CopyPopupToMenu(TPopupMenu* Popup, QMenu* Target, QObject* Sender, QObject* PopupComponent)
{
    Popup->SetPopupComponent(PopupComponent);
    if (Popup->OnPopup)
        Popup->OnPopup(Sender);
    QHash<QActionGroup*, QActionGroup*> groups; // radio groups of the popup -> of the clones
    for (QAction* item : Popup->actions()) {
        TMyMenuItem* clone = CloneBasic(item, Target);
        clone->setStatusTip(item->statusTip());
        clone->setToolTip(item->toolTip());
        clone->setData(item->data());
        if (Popup->defaultAction() == item)
            Target->setDefaultAction(clone);
        if (QActionGroup* group = item->actionGroup()) {
            QActionGroup*& cloneGroup = groups[group];
            if (!cloneGroup) {
                // Owned by the group's first clone, so it goes with the clones.
                cloneGroup = new QActionGroup(clone);
                cloneGroup->setExclusionPolicy(group->exclusionPolicy());
            }
            cloneGroup->addAction(clone);
        }
        if (QMenu* sub = item->menu())
            CopyMenuItems(sub, clone->CreateSubMenu());
    }
}

void CopyMenuItems(const QMenu* Source, QMenu* Target)
{
    CopySubItems(Source, Target);
}

void RemoveClonedItems(QMenu* Popup)
{
    RemoveClones(Popup);
}

void RemoveClonedSubItems(QAction* Item)
{
    if (Item)
        RemoveClones(Item->menu());
}

} // namespace orbela::data
