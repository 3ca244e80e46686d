/*
 * Checks how a window's popup menu is copied into the main menu and taken out again.
 * CopyPopupToMenu first runs the popup's OnPopup, so that the window can set its items up, and
 * then appends clones of them to the target. Clones are TMyMenuItem objects, which lets the
 * removal tell them from the items the form made. A clone keeps no command of its own: triggering
 * it runs the window's item while that exists.
 */
#include "data/utils/ui/MenuClone.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela::data;

namespace {

// Lists one level of a menu, hidden items included. A separator is shown as "-" so that its place
// can be checked too.
QStringList Texts(const QMenu* menu)
{
    QStringList l;
    for (const QAction* a : menu->actions())
        l << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
}

// Takes the first exact match on this level, with the "&" of the text included, and null if there
// is none. Sub-menus are not searched.
QAction* Find(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A window's popup and the main window's menu, both as the windows build them.
class MenuCloning : public ::testing::Test {
protected:
    // Gives the popup one item for each thing a clone must carry over: shortcut, tips and data,
    // check mark, hidden state, an exclusive group, and sub-menus two levels deep.
    MenuCloning()
    {
        novy = popup.addAction(QString::fromUtf8("&Nový"));
        novy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        novy->setStatusTip(QString::fromUtf8("Nový záznam"));
        novy->setToolTip("Nový");
        novy->setData(7);
        QObject::connect(novy, &QAction::triggered, [this] { ++novyRuns; });
        popup.setDefaultAction(novy);
        popup.addSeparator();
        filtr = popup.addAction("Filtr");
        filtr->setCheckable(true);
        skryta = popup.addAction("Skrytá");
        skryta->setVisible(false);

        // An action group is exclusive by default, so checking one of the two items unchecks the
        // other.
        order = new QActionGroup(&popup);
        byNumber = popup.addAction("Podle čísla");
        byDate = popup.addAction("Podle data");
        for (QAction* a : {byNumber, byDate}) {
            a->setCheckable(true);
            order->addAction(a);
        }
        byNumber->setChecked(true);

        tisk = popup.addMenu("Tisk");
        QAction* sestava = tisk->addAction("Sestava");
        sestava->setStatusTip("not copied into sub-items");
        sestava->setData(3);
        QObject::connect(sestava, &QAction::triggered, [this] { ++sestavaRuns; });
        tisk->addMenu("Export")->addAction("CSV");

        // Notes what the handler sees while it runs and changes two items. Clones that show these
        // changes prove that copying came after the handler.
        popup.OnPopup = [this](QObject* sender) {
            popupSender = sender;
            popupComponentDuringOnPopup = popup.PopupComponent();
            filtr->setChecked(true);
            skryta->setEnabled(false);
        };

        target.addAction("Kopírovat");
        // An item with a sub-menu that belongs to the form: removal must clear clones from inside
        // it and still leave it standing.
        dalsi = target.addMenu("Další");
        dalsi->addAction("Vlastní");
    }

    TPopupMenu popup;
    QMenu target;
    QMenu* tisk = nullptr;
    QMenu* dalsi = nullptr;
    QActionGroup* order = nullptr;
    QAction *novy = nullptr, *filtr = nullptr, *skryta = nullptr, *byNumber = nullptr, *byDate = nullptr;
    int novyRuns = 0, sestavaRuns = 0;
    QObject* popupSender = nullptr;
    QObject* popupComponentDuringOnPopup = nullptr;
    QObject component;
};

TEST_F(MenuCloning, CopiesThePopupAfterLettingItSetItsItemsUp)
{
    // The third argument reaches OnPopup as its sender. The fourth becomes the PopupComponent,
    // which must be set before the handler runs and stays set afterwards.
    CopyPopupToMenu(&popup, &target, &target, &component);
    EXPECT_EQ(popupSender, &target);
    EXPECT_EQ(popupComponentDuringOnPopup, &component);
    EXPECT_EQ(popup.PopupComponent(), &component);

    EXPECT_EQ(Texts(&target), (QStringList{"Kopírovat", "Další", "&Nový", "-", "Filtr", "Skrytá",
                                           "Podle čísla", "Podle data", "Tisk"}));
    // Items 0 and 1 are the form's own; the clones start at 2.
    for (int i = 2; i < target.actions().size(); ++i)
        EXPECT_TRUE(qobject_cast<TMyMenuItem*>(target.actions().at(i))) << i;
    EXPECT_FALSE(qobject_cast<TMyMenuItem*>(target.actions().at(0)));

    QAction* n = Find(&target, "&Nový");
    EXPECT_EQ(n->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(n->statusTip(), "Nový záznam");
    EXPECT_EQ(n->toolTip(), "Nový");
    EXPECT_EQ(n->data(), QVariant(7));
    EXPECT_EQ(target.defaultAction(), n);

    // States as OnPopup left them.
    QAction* f = Find(&target, "Filtr");
    EXPECT_TRUE(f->isCheckable() && f->isChecked());
    QAction* s = Find(&target, "Skrytá");
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(s->isEnabled());

    // Sub-menus, recursively, with the reduced set of properties.
    QMenu* t = Find(&target, "Tisk")->menu();
    ASSERT_TRUE(t);
    // The clone has a sub-menu of its own. Sharing the window's would let the removal of clones
    // destroy it.
    EXPECT_NE(t, tisk);
    EXPECT_EQ(Texts(t), (QStringList{"Sestava", "Export"}));
    EXPECT_EQ(Find(t, "Sestava")->statusTip(), "");
    EXPECT_EQ(Find(t, "Sestava")->data(), QVariant());
    ASSERT_TRUE(Find(t, "Export")->menu());
    EXPECT_EQ(Texts(Find(t, "Export")->menu()), QStringList{"CSV"});

    // A clone runs the window's own command.
    n->trigger();
    Find(t, "Sestava")->trigger();
    EXPECT_EQ(novyRuns, 1);
    EXPECT_EQ(sestavaRuns, 1);
}

TEST_F(MenuCloning, ClonedRadioItemsStayExclusiveAndFollowTheWindow)
{
    CopyPopupToMenu(&popup, &target, &target, &component);
    QAction* n = Find(&target, "Podle čísla");
    QAction* d = Find(&target, "Podle data");
    EXPECT_TRUE(n->isChecked());
    ASSERT_TRUE(d->actionGroup());
    EXPECT_TRUE(d->actionGroup()->isExclusive());
    // If the clones joined the window's group, clone and original would push each other's check
    // mark out. They need a group of their own.
    EXPECT_NE(d->actionGroup(), order);

    // The click passes from the clone to the window's item, whose own group then unchecks "Podle
    // čísla".
    d->trigger();
    EXPECT_TRUE(d->isChecked());
    EXPECT_FALSE(n->isChecked());
    EXPECT_TRUE(byDate->isChecked()); // the window's item went along
    EXPECT_FALSE(byNumber->isChecked());
}

TEST_F(MenuCloning, RemovingClonesRestoresTheMenuAsTheFormMadeIt)
{
    CopyPopupToMenu(&popup, &target, &target, &component);
    CopyMenuItems(tisk, dalsi); // clones under an item the form made
    // A QPointer turns null when its object is destroyed, so these show whether removal freed the
    // clones or only took them out of the menu.
    QPointer<QAction> topClone = Find(&target, "Tisk");
    QPointer<QMenu> cloneSub = topClone->menu();
    QPointer<QAction> deepClone = Find(Find(cloneSub, "Export")->menu(), "CSV");
    QPointer<QAction> subClone = Find(dalsi, "Sestava");
    QPointer<QActionGroup> cloneGroup = Find(&target, "Podle data")->actionGroup();
    ASSERT_TRUE(deepClone && subClone && cloneGroup);

    // One call on the top menu must also reach the clones inside "Další", although that item
    // itself is not a clone.
    RemoveClonedItems(&target);
    EXPECT_EQ(Texts(&target), (QStringList{"Kopírovat", "Další"}));
    EXPECT_EQ(Texts(dalsi), QStringList{"Vlastní"});
    EXPECT_EQ(target.defaultAction(), nullptr);
    // Freed, with everything below them.
    EXPECT_FALSE(topClone);
    EXPECT_FALSE(cloneSub);
    EXPECT_FALSE(deepClone);
    EXPECT_FALSE(subClone);
    EXPECT_FALSE(cloneGroup);

    // The window's popup is untouched and can be cloned again.
    EXPECT_EQ(Texts(tisk), (QStringList{"Sestava", "Export"}));
    CopyPopupToMenu(&popup, &target, &target, &component);
    // The form's 2 items and 7 clones, the separator counted as one.
    EXPECT_EQ(target.actions().size(), 9);

    // The clones of one item alone.
    CopyMenuItems(tisk, dalsi);
    // Takes the item whose sub-menu is to be cleared, not the menu itself. Null is accepted and
    // does nothing.
    RemoveClonedSubItems(dalsi->menuAction());
    EXPECT_EQ(Texts(dalsi), QStringList{"Vlastní"});
    RemoveClonedSubItems(nullptr);
}

TEST_F(MenuCloning, ClonesThatOutliveTheirWindowDoNothing)
{
    auto* window = new TPopupMenu;
    QAction* item = window->addAction("Akce");
    int runs = 0;
    QObject::connect(item, &QAction::triggered, [&runs] { ++runs; });
    CopyPopupToMenu(window, &target, &target, nullptr);
    QAction* clone = Find(&target, "Akce");
    clone->trigger();
    EXPECT_EQ(runs, 1);
    // The popup owns its actions, so the original item goes with it while the clone remains in the
    // target.
    delete window;
    clone->trigger(); // no fault
    EXPECT_EQ(runs, 1);
    RemoveClonedItems(&target);
    EXPECT_EQ(Texts(&target), (QStringList{"Kopírovat", "Další"}));
}

TEST_F(MenuCloning, AClonesShortcutDoesNotTakeTheKeyFromTheWindow)
{
    // The window answers its popup's keys; the main menu shows the clones.
    QMainWindow main;
    main.menuBar()->addMenu(&target);
    // Makes the window itself answer Ctrl+N through the popup's items. With the cloned menu in its
    // menu bar, the same key now appears twice in one window.
    main.addActions(popup.actions());
    CopyPopupToMenu(&popup, &target, &target, &component);
    main.show();
    main.activateWindow();
    // Shortcuts are matched within the active window, so the window is made active before the key
    // is sent.
    QApplication::setActiveWindow(&main);
    QApplication::processEvents();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "n");
    QApplication::sendEvent(&main, &press);
    EXPECT_EQ(novyRuns, 1); // the same key twice in one window would run neither
}

TEST(PopupMenu, OnPopupRunsWhenTheMenuOpens)
{
    TPopupMenu popup;
    popup.addAction("a");
    QObject* sender = nullptr;
    popup.OnPopup = [&sender](QObject* s) { sender = s; };
    // The signal is emitted directly, which needs no menu on the screen. The sender here is the
    // popup itself.
    emit popup.aboutToShow();
    EXPECT_EQ(sender, &popup);
}

} // namespace
