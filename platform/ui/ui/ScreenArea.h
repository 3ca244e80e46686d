#pragma once
// The part of the screen a window may take: the available area of the screen
// (without the desktop's panels). A window never opens larger than it or
// outside it. Tests set the area of a screen of their choice.

#include <QRect>

class QWidget;

namespace orbela::ui {

// The available area of the window's screen (the primary screen without a
// window), or the area set for tests.
QRect AvailableScreenArea(const QWidget* window = nullptr);
// Sets the area AvailableScreenArea answers; an empty rectangle gives back
// the screen's own.
void SetAvailableScreenArea(const QRect& area);

// The window's rectangle no larger than the area and moved inside it: a side
// longer than the area's is cut to it, then the rectangle is moved in by the
// least distance.
QRect FitIntoArea(const QRect& window, const QRect& area);

// A top-level window fitted into its screen's available area (FitIntoArea
// over its geometry and, once shown, its frame): cut to the area, and moved
// inside when it was shown or placed already.
void KeepOnScreen(QWidget& window);
// KeepOnScreen now and each time the window is shown (then with its frame).
void KeepOnScreenWhenShown(QWidget& window);

} // namespace orbela::ui
