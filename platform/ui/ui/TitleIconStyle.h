#pragma once
// The application's style, with the icons of the title bars made once. Every
// MDI frame asks the style for its system menu's and its buttons' icons when
// it is made, and the style decodes their pictures again each time. This
// style draws, measures and polishes as the style under it does; the
// title-bar icons asked for without an option are kept and handed out again,
// until the icon theme or the layout direction changes.

#include <QIcon>
#include <QProxyStyle>
#include <QString>

#include <map>

namespace orbela::ui {

class TTitleIconStyle final : public QProxyStyle {
public:
    // Over the style the application would take by itself.
    TTitleIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

    // Whether the icon is one the style keeps.
    static bool KeepsIcon(StandardPixmap icon);

private:
    mutable std::map<int, QIcon> icons_;
    mutable QString theme_;
    mutable Qt::LayoutDirection direction_ = Qt::LeftToRight;
};

// Sets the style over the application's present one; a second call keeps the
// style that stands. Called before the first window is made.
void InstallTitleIconStyle();

// The style that draws for the widget: under the title-icon style, the one it
// wraps (it draws the same).
const QStyle* DrawingStyle(const QStyle* style);

} // namespace orbela::ui
