/*
 * Keeps one beep function for the whole program in a function-local static; while it is empty,
 * MessageBeep falls back to the platform's beep.
 */
#include "lib/sys/ui/FSysBeep.h"

#include <QApplication>

namespace orbela::sys {

namespace {
TBeepFunction& Installed()
{
    static TBeepFunction beep;
    return beep;
}
} // namespace

void MessageBeep()
{
    if (const TBeepFunction& beep = Installed())
        beep();
    else
        QApplication::beep();
}

TBeepFunction SetBeepFunction(TBeepFunction beep)
{
    TBeepFunction previous = std::move(Installed());
    Installed() = std::move(beep);
    return previous;
}

} // namespace orbela::sys
