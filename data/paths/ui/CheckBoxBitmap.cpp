/*
 * Draws a small tick into a one-bit image once and hands out the same bitmap on every call.
 */
#include "data/paths/ui/CheckBoxBitmap.h"

#include <QImage>

namespace orbela::data {

// The bitmap is a pixmap, so the first call must come after the GUI application object exists.
const QBitmap& CheckBoxBitmap()
{
    static const QBitmap bitmap = [] {
        // Two strokes, two pixels thick: down from (2,6) to (4,8), up to (10,2).
        QImage image(12, 12, QImage::Format_MonoLSB);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        const auto set = [&](int x, int y) {
            // The second pixel below gives the thickness; the lowest one lands at y = 9, still
            // inside the image.
            image.setPixel(x, y, 1);
            image.setPixel(x, y + 1, 1);
        };
        for (int i = 0; i <= 2; ++i)
            set(2 + i, 6 + i);
        for (int i = 0; i <= 6; ++i)
            set(4 + i, 8 - i);
        return QBitmap::fromImage(image);
    }();
    return bitmap;
}

} // namespace orbela::data
