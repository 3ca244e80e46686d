#pragma once
// Windows colour values (lib/utils/Colors.h) as Qt colours. A system colour is
// read from a palette role, so it follows the desktop's theme as it did the
// Windows display settings.

#include "lib/utils/Colors.h"

#include <QColor>
#include <QPalette>

namespace orbela::lib {

// The QColor of a colour value; system colours from the palette (the
// application's palette when none is given). clNone and clDefault answer an
// invalid QColor: the caller keeps what the control has.
QColor ToQColor(TColor color, const QPalette& palette);
QColor ToQColor(TColor color);

// The plain colour value of a QColor (its red, green and blue).
TColor FromQColor(const QColor& color);

// The palette role and group a system colour is read from.
struct TPaletteSource {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
TPaletteSource PaletteSourceOf(TColor systemColor);

} // namespace orbela::lib
