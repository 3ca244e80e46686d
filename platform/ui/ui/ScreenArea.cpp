#include "platform/ui/ui/ScreenArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orbela::ui {

namespace {

QRect g_area;

// Fits its window into the screen, with the frame the platform gave it, each
// time the window is shown.
class TKeepOnScreen final : public QObject {
public:
    explicit TKeepOnScreen(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show)
            KeepOnScreen(window_);
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

QRect AvailableScreenArea(const QWidget* window)
{
    if (!g_area.isEmpty())
        return g_area;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetAvailableScreenArea(const QRect& area)
{
    g_area = area;
}

QRect FitIntoArea(const QRect& window, const QRect& area)
{
    QRect r(window.topLeft(), window.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
    return r;
}

void KeepOnScreen(QWidget& window)
{
    // A shown window's frame (its title and borders) is part of what must fit.
    const QRect client = window.geometry();
    QMargins frame;
    if (window.isVisible()) {
        const QRect outer = window.frameGeometry();
        frame = QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    }
    const QRect fitted = FitIntoArea(client.marginsAdded(frame), AvailableScreenArea(&window)).marginsRemoved(frame);
    if (fitted == client)
        return;
    // A window not placed yet leaves its place to the platform (a dialog is
    // centred on its parent inside the screen when shown).
    if (window.isVisible() || window.testAttribute(Qt::WA_Moved))
        window.setGeometry(fitted);
    else
        window.resize(fitted.size());
}

void KeepOnScreenWhenShown(QWidget& window)
{
    KeepOnScreen(window);
    window.installEventFilter(new TKeepOnScreen(window));
}

} // namespace orbela::ui
