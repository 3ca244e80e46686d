// The lock keys from the X server's keyboard indicators. Kept apart: the X11
// headers define macros (KeyPress, None, Bool …) that clash with Qt's names.
#include "lib/ctrls/ui/FMainStatusBar.h"

#include <QGuiApplication>

#if defined(ORBELA_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#define ORBELA_READ_X11_INDICATORS 1
#endif

namespace orbela::lib {

std::optional<TLockKeys> PlatformLockKeys()
{
#ifdef ORBELA_READ_X11_INDICATORS
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const auto indicator = [display](const char* name) {
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on != False;
    };
    TLockKeys keys;
    keys.caps = indicator("Caps Lock");
    keys.scroll = indicator("Scroll Lock");
    keys.num = indicator("Num Lock");
    return keys;
#else
    return std::nullopt;
#endif
}

} // namespace orbela::lib
