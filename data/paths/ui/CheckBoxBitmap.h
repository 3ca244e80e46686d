#pragma once
// The tick mark that owner-drawn lists paint, in the brush colour, before
// marked items (such as the logged-in user in the users list).

#include <QBitmap>

namespace orbela::data {

// A monochrome 12 × 12 tick (set pixels draw); created on first use, lives
// until program exit.
const QBitmap& CheckBoxBitmap();

} // namespace orbela::data
