#include "shell/ui/MainMenuBar.h"
#include "platform/ui/ErrorGuard.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace orbela::shell {

namespace {

// A caption without its accelerator marks ("P&říkazy" → "Příkazy").
QString PlainCaption(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// A button without an item of its own shows its hint without the key.
QString ButtonText(const QString& hint)
{
    const qsizetype key = hint.indexOf(QStringLiteral(" ("));
    return key < 0 ? hint : hint.left(key);
}

// The buttons' icons come from the desktop's icon theme by their standard
// names. A desktop that names no theme, or one that lacks a name, falls back
// to Debian's default theme, which the setup installs; the system's icon
// folders are searched also where the platform names none (offscreen).
void UseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace

TMainMenuBar::TMainMenuBar(QMainWindow& window) : QObject(&window), window_(window)
{
    UseIconTheme();
    Build();
}

void TMainMenuBar::Build()
{
    std::vector<QMenu*> menuAt;  // the open menu of each depth
    QToolBar* toolbar = nullptr; // the toolbar being filled
    QHash<QString, QActionGroup*> groups;
    for (const TMenuDesign& d : MainMenuDesign()) {
        menuAt.resize(d.Depth);
        QWidget* parentMenu = d.Depth > 0 && !menuAt.empty() ? menuAt.back() : nullptr;
        QAction* action = nullptr;
        switch (d.Kind) {
        case TMenuKind::Menu: {
            QMenu* menu = d.Depth == 0 ? window_.menuBar()->addMenu(d.Caption) : menuAt.back()->addMenu(d.Caption);
            menu->setObjectName(d.Name);
            // Separators of a menu stay as placed: the rules hide those that must go.
            menu->setSeparatorsCollapsible(false);
            menus_.insert(d.Name, menu);
            menuAt.push_back(menu);
            action = menu->menuAction();
            break;
        }
        case TMenuKind::Item:
            action = new QAction(d.Caption, &window_);
            static_cast<QMenu*>(parentMenu)->addAction(action);
            break;
        case TMenuKind::Separator:
            action = toolbar && d.Depth > 0 && !parentMenu ? toolbar->addSeparator()
                                                           : static_cast<QMenu*>(parentMenu)->addSeparator();
            break;
        case TMenuKind::Toolbar:
            menuAt.clear();
            toolbar = new QToolBar(d.Caption, &window_);
            toolbar->setObjectName(d.Name);
            toolbar->setToolTip(d.Hint);
            // Icons only (a button whose icon the theme lacks shows its caption).
            toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
            window_.addToolBar(Qt::TopToolBarArea, toolbar);
            toolbar->setVisible(d.Visible);
            connect(toolbar, &QToolBar::visibilityChanged, this, &TMainMenuBar::ToolbarVisibilityChanged);
            toolbars_.insert(d.Name, toolbar);
            continue;
        case TMenuKind::Button: {
            const TMenuDesign* item = d.From.isEmpty() ? nullptr : FindMenuDesign(d.From);
            // The caption is the button's tool tip (QAction's default tip
            // follows the text); the long hint goes to the status line.
            action = new QAction(QIcon::fromTheme(d.Icon), item ? PlainCaption(item->Caption) : ButtonText(d.Hint),
                                 &window_);
            if (d.Name == QLatin1String("tbbVzory")) {
                templatesMenu_ = new QMenu(&window_);
                templatesMenu_->setObjectName(QStringLiteral("pmVzory"));
                templatesButton_ = new QToolButton(toolbar);
                templatesButton_->setObjectName(d.Name);
                templatesButton_->setDefaultAction(action);
                templatesButton_->setMenu(templatesMenu_);
                templatesButton_->setPopupMode(QToolButton::InstantPopup);
                toolbar->addWidget(templatesButton_);
            } else {
                toolbar->addAction(action);
            }
            break;
        }
        }
        action->setObjectName(d.Name);
        if (!d.ShortCut.isEmpty())
            action->setShortcut(QKeySequence::fromString(d.ShortCut, QKeySequence::PortableText));
        if (!d.Hint.isEmpty())
            action->setStatusTip(d.Hint);
        action->setVisible(d.Visible);
        action->setEnabled(d.Enabled);
        if (d.Group != 0)
            action->setCheckable(true);
        if (d.Group > 0) {
            // One group per container: the view items of "&Okno" and the view buttons.
            const QString key = QStringLiteral("%1/%2").arg(toolbar && d.Kind == TMenuKind::Button ? 1 : 0).arg(d.Group);
            QActionGroup*& group = groups[key];
            if (!group) {
                group = new QActionGroup(&window_);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        if (d.Opener) {
            const auto opener = d.Opener;
            connect(action, &QAction::triggered, this, [opener] { RunCommand([opener] { opener(); }); });
        }
        actions_.insert(d.Name, action);
    }
}

QAction* TMainMenuBar::Action(const QString& name) const
{
    return actions_.value(name, nullptr);
}

QMenu* TMainMenuBar::Menu(const QString& name) const
{
    return menus_.value(name, nullptr);
}

QToolBar* TMainMenuBar::Toolbar(const QString& name) const
{
    return toolbars_.value(name, nullptr);
}

void TMainMenuBar::Apply(const std::vector<TMenuState>& states)
{
    for (const TMenuState& s : states) {
        QAction* action = Action(s.Name);
        if (!action)
            continue;
        if (s.Caption)
            action->setText(*s.Caption);
        if (s.Hint)
            action->setStatusTip(*s.Hint);
        if (s.Visible)
            action->setVisible(*s.Visible);
        if (s.Enabled)
            action->setEnabled(*s.Enabled);
        if (s.Checked && action->isCheckable())
            action->setChecked(*s.Checked);
    }
    for (const TMenuDesign& d : MainMenuDesign())
        if (d.Kind == TMenuKind::Button && !d.From.isEmpty())
            if (QAction* item = Action(d.From))
                Action(d.Name)->setText(PlainCaption(item->text()));
}

void TMainMenuBar::DockToolbars()
{
    for (const char* name : {"tbFunkce", "tbAgendy", "tbNavigator"}) {
        QToolBar* toolbar = Toolbar(QLatin1String(name));
        const bool visible = !toolbar->isHidden();
        window_.removeToolBarBreak(toolbar);
        window_.removeToolBar(toolbar); // hides it
        window_.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(visible);
    }
}

void TMainMenuBar::RunCommand(const std::function<void()>& command)
{
    ui::RunFromQt(command);
}

} // namespace orbela::shell
