// The program's style keeps the title bars' icons: a new MDI frame takes the
// icons the last one took, they look as the style under it draws them, and a
// change of the icon theme or of the layout direction makes them again.

#include "platform/ui/ui/TitleIconStyle.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orbela::ui {
namespace {

// Throws instead of using ASSERT, which cannot return from a function with a result; gtest reports
// the exception as a failure of the calling test.
TTitleIconStyle& ProgramStyle()
{
    auto* style = dynamic_cast<TTitleIconStyle*>(QApplication::style());
    if (!style)
        throw std::runtime_error("the application runs without the program's style");
    return *style;
}

// The icons of a frame's system menu, by the menu's order.
QList<qint64> MenuIconKeys(QMdiSubWindow& frame)
{
    // Entries without an icon are skipped. Equal cache keys mean that two icons share the same
    // contents, not merely that they look alike.
    QList<qint64> keys;
    for (QAction* a : frame.systemMenu()->actions())
        if (!a->icon().isNull())
            keys << a->icon().cacheKey();
    return keys;
}

TEST(TitleIconStyle, TheProgramRunsUnderItOnceAndEveryNewFrameTakesTheKeptIcons)
{
    QStyle* before = &ProgramStyle();
    InstallTitleIconStyle();
    EXPECT_EQ(QApplication::style(), before) << "a second installation replaced the style";

    QMdiArea area;
    area.resize(600, 400);
    // The area owns the frames and their widgets, so they go with it at the end of the test.
    QMdiSubWindow* first = area.addSubWindow(new QWidget);
    QMdiSubWindow* second = area.addSubWindow(new QWidget);
    const QList<qint64> firstKeys = MenuIconKeys(*first);
    // Two empty lists would be equal as well, so the comparison below proves something only once
    // the icons are known to be there.
    ASSERT_GE(firstKeys.size(), 4) << "restore, minimise, maximise and close have icons";
    EXPECT_EQ(MenuIconKeys(*second), firstKeys) << "the second frame made its icons again";
}

TEST(TitleIconStyle, KeptIconsLookAsTheStyleUnderItDrawsThem)
{
    TTitleIconStyle& style = ProgramStyle();
    // A separate instance of the base style, made by its name. It has no kept icons behind it and
    // so shows what the drawing itself gives.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->name()));
    ASSERT_TRUE(plain);
    for (QStyle::StandardPixmap sp :
         {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarShadeButton,
          QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton}) {
        SCOPED_TRACE(int(sp));
        EXPECT_TRUE(TTitleIconStyle::KeepsIcon(sp));
        // Asked twice: the second is the kept one.
        style.standardIcon(sp, nullptr, nullptr);
        const QIcon kept = style.standardIcon(sp, nullptr, nullptr);
        const QIcon drawn = plain->standardIcon(sp, nullptr, nullptr);
        // Sizes and pixels are compared instead of cache keys, which differ between icons made
        // separately however alike they look.
        EXPECT_EQ(kept.availableSizes(), drawn.availableSizes());
        for (int side : {16, 32})
            EXPECT_EQ(kept.pixmap(side).toImage(), drawn.pixmap(side).toImage()) << side;
    }
}

TEST(TitleIconStyle, AnIconAskedWithAnOptionOrOutsideTheTitleBarIsMadeAsAsked)
{
    TTitleIconStyle& style = ProgramStyle();
    EXPECT_FALSE(TTitleIconStyle::KeepsIcon(QStyle::SP_ArrowBack));
    // The back arrow turns with the option's direction.
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    QStyleOption ltr;
    ltr.direction = Qt::LeftToRight;
    // Were the option ignored, both calls would give the same arrow and the images would be equal.
    EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack, &rtl, nullptr).pixmap(16).toImage(),
              style.standardIcon(QStyle::SP_ArrowBack, &ltr, nullptr).pixmap(16).toImage());
    // A title-bar icon asked with an option is not the kept one.
    const qint64 kept = style.standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, nullptr).cacheKey();
    // The option makes the difference even where its direction is the program's own, so the key
    // must differ although the picture may not.
    EXPECT_NE(style.standardIcon(QStyle::SP_TitleBarCloseButton, &ltr, nullptr).cacheKey(), kept);
}

TEST(TitleIconStyle, AChangeOfTheIconThemeOrTheLayoutDirectionMakesTheIconsAgain)
{
    TTitleIconStyle& style = ProgramStyle();
    auto key = [&] { return style.standardIcon(QStyle::SP_TitleBarMaxButton, nullptr, nullptr).cacheKey(); };
    const qint64 first = key();
    // Shows that the icon is kept while nothing changes. Without this the inequalities below would
    // also hold for a style that makes a new icon at each call.
    ASSERT_EQ(key(), first);

    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("orbela-test-theme"));
    const qint64 themed = key();
    // EXPECT from here on, not ASSERT: the test has to reach the lines that put back the theme and
    // the direction, which are shared by the whole program.
    EXPECT_NE(themed, first) << "kept across a change of the icon theme";
    EXPECT_EQ(key(), themed);
    QIcon::setThemeName(theme);
    // Returning to the old theme is a change too, so the icon of the other theme must not be
    // handed out. Whether the first one comes back is left open.
    const qint64 back = key();
    EXPECT_NE(back, themed);

    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(key(), back) << "kept across a change of the layout direction";
    QGuiApplication::setLayoutDirection(direction);
}

TEST(TitleIconStyle, AFrameLooksAsUnderTheStyleBelow)
{
    TTitleIconStyle& style = ProgramStyle();
    // Builds a new area and frame for each picture, with the same title and size, so that the
    // style is the one difference. A null style leaves the frame under the program's own.
    auto shot = [](QStyle* own) {
        QMdiArea area;
        area.resize(500, 300);
        auto* inner = new QWidget;
        inner->setWindowTitle(QStringLiteral("Převodní příkazy - řada pp"));
        QMdiSubWindow* frame = area.addSubWindow(inner);
        // setStyle does not take ownership; plain outlives the frame, which is gone when the
        // lambda returns.
        if (own)
            frame->setStyle(own);
        frame->resize(320, 160);
        return frame->grab().toImage();
    };
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->name()));
    ASSERT_TRUE(plain);
    const QImage ours = shot(nullptr);
    const QImage below = shot(plain.get());
    // Two null images would compare equal, so an empty grab has to fail here.
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(ours, below);
}

} // namespace
} // namespace orbela::ui
