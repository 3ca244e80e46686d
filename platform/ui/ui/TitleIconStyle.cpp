#include "platform/ui/ui/TitleIconStyle.h"

#include <QApplication>
#include <QGuiApplication>

namespace orbela::ui {

TTitleIconStyle::TTitleIconStyle() = default;

bool TTitleIconStyle::KeepsIcon(StandardPixmap icon)
{
    switch (icon) {
    case SP_TitleBarMenuButton:
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarShadeButton:
    case SP_TitleBarUnshadeButton:
    case SP_TitleBarContextHelpButton:
        return true;
    default:
        return false;
    }
}

QIcon TTitleIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option may ask for another state or direction: drawn as asked.
    if (option || !KeepsIcon(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    // The pictures may come from the icon theme, and a style may turn them
    // for a right-to-left layout: a change of either makes them again.
    const QString theme = QIcon::themeName();
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    if (theme != theme_ || direction != direction_) {
        icons_.clear();
        theme_ = theme;
        direction_ = direction;
    }
    auto it = icons_.find(int(icon));
    if (it == icons_.end())
        it = icons_.emplace(int(icon), QProxyStyle::standardIcon(icon, option, widget)).first;
    return it->second;
}

void InstallTitleIconStyle()
{
    if (dynamic_cast<TTitleIconStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new TTitleIconStyle);
}

const QStyle* DrawingStyle(const QStyle* style)
{
    if (auto* titles = dynamic_cast<const TTitleIconStyle*>(style))
        return titles->baseStyle();
    return style;
}

} // namespace orbela::ui
