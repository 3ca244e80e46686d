/*
 * Computes where titles, pictures and check glyphs go, and paints the grid's small marker images.
 * The layout functions work only on their arguments; TitleRowHeight relies on LayoutTitle, so the
 * height is measured in the same text width the markers leave. Marker images are built on first
 * request and then shared by reference, while CheckGlyph paints a new pixmap per call because its
 * colour varies.
 */
#include "lib/table/ui/GridCells.h"

#include <QPainter>
#include <QPolygon>
#include <array>
#include <cmath>

namespace orbela::lib {

// With both markers, width 45 leaves 45 - 12 - 9 = 24, so the order marker goes and the text gets
// 36. Width 30 leaves 21 even then, so both go and the text gets all 30. A title narrower than 26
// simply gives the text its whole width.
TTitleLayout LayoutTitle(int width, bool order, bool tab)
{
    TTitleLayout r;
    r.ShowOrder = order;
    r.ShowTab = tab;
    r.TextWidth = width - (order ? kOrderMarkerWidth : 0) - (tab ? kTabMarkerWidth : 0);
    if (r.TextWidth < kMinTitleTextWidth) {
        r.ShowOrder = false;
        r.TextWidth = width - (tab ? kTabMarkerWidth : 0);
        if (r.TextWidth < kMinTitleTextWidth) {
            r.ShowTab = false;
            r.TextWidth = width;
        }
    }
    return r;
}

int TitleRowHeight(const std::vector<TTitleColumn>& columns, bool multiLine, bool bothLines,
                   const TTextMeasure& measure)
{
    int h = std::max(kTabMarkerHeight, kOrderMarkerHeight);
    for (const TTitleColumn& c : columns) {
        const int available = c.Width - (bothLines ? 3 : 2);
        const TTitleLayout layout = LayoutTitle(available, c.Order, c.Tab);
        // Narrow columns can leave zero or less, so measure is given at least 1 pixel.
        h = std::max(h, measure(c.Caption, std::max(1, layout.TextWidth), multiLine));
    }
    // A tallest caption of 20 gives 23 and, when multiLine, 21 gives 25. With no columns the
    // result is 14 + 3 = 17.
    return multiLine && h > 20 ? h + 4 : h + 3;
}

QRect AdjustPicture(const QRect& cell, const QSize& pictureSize)
{
    // A zero dimension gets scale 0 instead of a division by zero, and the result is then an empty
    // rectangle.
    const double sx = pictureSize.width() ? double(cell.width()) / pictureSize.width() : 0;
    const double sy = pictureSize.height() ? double(cell.height()) / pictureSize.height() : 0;
    int w, h;
    // The smaller scale wins so that the picture fits both ways. A 200x50 picture in a 100x50 cell
    // has scales 0.5 and 1, giving 100x25 placed 12 pixels down. Small pictures are enlarged
    // likewise.
    if (sy >= sx) {
        w = cell.width();
        h = int(std::lround(sx * pictureSize.height()));
    } else {
        w = int(std::lround(sy * pictureSize.width()));
        h = cell.height();
    }
    return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

// Left and right keep half a glyph, 5 pixels, from the edge: in a cell of 100 the offsets are 5
// for left, 44 for centre and 84 for right.
int CheckGlyphLeft(Qt::Alignment alignment, int cellWidth)
{
    if (alignment & Qt::AlignRight)
        return cellWidth - kCheckGlyphWidth - kCheckGlyphWidth / 2;
    if (alignment & Qt::AlignHCenter)
        return (cellWidth - kCheckGlyphWidth) / 2;
    return kCheckGlyphWidth / 2;
}

namespace {

QPixmap Blank(int w, int h)
{
    QPixmap p(w, h);
    // A new pixmap's contents are undefined until filled.
    p.fill(Qt::transparent);
    return p;
}

// Tab stop: a small arrow to the right; duplicated: two stacked sheets; both.
QPixmap MakeTabMarker(int index)
{
    QPixmap p = Blank(kTabMarkerWidth, kTabMarkerHeight);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    if (index == 0 || index == 2) {
        // When both signs are drawn the arrow moves up to rows 0 to 6, and the sheets start below
        // it at row 8.
        const int y = index == 2 ? 3 : 6;
        g.setPen(QColor(0, 0, 128));
        g.drawLine(1, y, 6, y);
        g.drawLine(4, y - 2, 6, y);
        g.drawLine(4, y + 2, 6, y);
        g.drawLine(7, y - 3, 7, y + 3);
    }
    if (index == 1 || index == 2) {
        const int y = index == 2 ? 8 : 4;
        g.setPen(QColor(128, 0, 0));
        g.drawRect(1, y, 4, 4);
        g.drawRect(3, y + 2, 4, 4);
    }
    return p;
}

QPixmap MakeOrderMarker(int index)
{
    QPixmap p = Blank(kOrderMarkerWidth, kOrderMarkerHeight);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(64, 64, 64));
    QPolygon tri;
    if (index == 0)
        tri << QPoint(2, 9) << QPoint(10, 9) << QPoint(6, 4);
    else
        tri << QPoint(2, 4) << QPoint(10, 4) << QPoint(6, 9);
    g.drawPolygon(tri);
    return p;
}

QPixmap MakeIndicator(int index)
{
    QPixmap p = Blank(kIndicatorGlyphWidth, kIndicatorGlyphHeight);
    QPainter g(&p);
    g.setPen(Qt::black);
    if (index == 0) { // append mode: a plus sign over a line
        g.drawLine(1, 4, 7, 4);
        g.drawLine(4, 1, 4, 7);
        g.drawLine(1, 9, 7, 9);
    } else { // mouse marking: an arrow
        g.setBrush(Qt::black);
        QPolygon tri;
        tri << QPoint(1, 1) << QPoint(7, 5) << QPoint(1, 9);
        g.drawPolygon(tri);
    }
    return p;
}

} // namespace

const QPixmap& TabMarkerImage(int index)
{
    // Built on the first call rather than at program start, since a QPixmap needs the GUI
    // application to exist. An index out of range, negative ones included, makes at() throw.
    static const std::array<QPixmap, 3> images{MakeTabMarker(0), MakeTabMarker(1), MakeTabMarker(2)};
    return images.at(size_t(index));
}

const QPixmap& OrderMarkerImage(int index)
{
    static const std::array<QPixmap, 2> images{MakeOrderMarker(0), MakeOrderMarker(1)};
    return images.at(size_t(index));
}

const QPixmap& IndicatorImage(int index)
{
    static const std::array<QPixmap, 2> images{MakeIndicator(0), MakeIndicator(1)};
    return images.at(size_t(index));
}

QPixmap CheckGlyph(bool checked, const QColor& color)
{
    QPixmap p = Blank(kCheckGlyphWidth, kCheckGlyphHeight);
    QPainter g(&p);
    g.setPen(color);
    // The outline covers 11 by 11 pixels, leaving the glyph's bottom row transparent.
    g.drawRect(0, 0, kCheckGlyphWidth - 1, kCheckGlyphHeight - 2);
    if (checked) {
        QPen pen(color, 2);
        g.setPen(pen);
        g.drawLine(2, 5, 4, 8);
        g.drawLine(4, 8, 8, 2);
    }
    return p;
}

} // namespace orbela::lib
