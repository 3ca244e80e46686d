// Title text of a grid column painted into an image.
#include "lib/table/ui/GridTitle.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orbela::lib;

namespace {

// Paints one title cell at (10, 10) of a white image and returns the image.
QImage Paint(const QString& caption, QSize cell, Qt::Alignment align, bool multiLine, bool lookup)
{
    // The extra 20 pixels leave a 10-pixel white margin on every side of the cell, so text that
    // spills out still lands in the image where a test can find it.
    QImage img(cell.width() + 20, cell.height() + 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    DrawGridTitleText(p, QRect(QPoint(10, 10), cell), 2, 2, caption, align, multiLine, lookup, Qt::blue);
    p.end();
    return img;
}

// Whether a pixel in the rectangle satisfies pred.
template <class P>
bool Any(const QImage& img, QRect r, P pred)
{
    // Clipping keeps pixel() within the image; an empty intersection skips both loops and gives
    // false.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(QColor(img.pixel(x, y))))
                return true;
    return false;
}

bool Inked(const QColor& c) { return c != QColor(Qt::white); }
// Pure blue (0, 0, 255) passes, while black fails on blue and white on red, so neither plain text
// nor background counts.
bool Bluish(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }

int LineHeight()
{
    // A painter on an image of the same format, set to the same 12 pixels, gives the font that
    // Paint draws with.
    QImage img(1, 1, QImage::Format_RGB32);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(12);
    return QFontMetrics(f).lineSpacing();
}

} // namespace

TEST(GridTitle, NothingIsDrawnOutsideTheCell)
{
    const QImage img = Paint("Velmi dlouhý titulek sloupce", QSize(60, 40), Qt::AlignLeft, true, true);
    const QRect cell(10, 10, 60, 40);
    EXPECT_TRUE(Any(img, cell, Inked));
    // The four margins: rows 0-9 and 50-59, columns 0-9 and 70-79.
    for (const QRect& outside : {QRect(0, 0, img.width(), 10), QRect(0, 50, img.width(), 10),
                                 QRect(0, 0, 10, img.height()), QRect(70, 0, 10, img.height())})
        EXPECT_FALSE(Any(img, outside, Inked));
}

TEST(GridTitle, WrapsOnlyWithTheMultiLineOption)
{
    const int line = LineHeight();
    const QSize cell(60, 4 * line + 4);
    // Starts one pixel below the first line, counting the offset of 2. With a line of 15, it
    // covers rows 28-72 of a cell that spans 10-73.
    const QRect below(10, 10 + 2 + line + 1, 60, 3 * line);
    const QString caption = "Datum uskutečnění plnění";
    EXPECT_FALSE(Any(Paint(caption, cell, Qt::AlignLeft, false, false), below, Inked));
    EXPECT_TRUE(Any(Paint(caption, cell, Qt::AlignLeft, true, false), below, Inked));
}

TEST(GridTitle, AlignmentPlacesTheCaption)
{
    const QSize cell(200, 20);
    // The cell spans columns 10-209, so these are its two ends, with 80 columns between them left
    // unchecked.
    const QRect leftPart(10, 10, 60, 20), rightPart(150, 10, 60, 20);
    const QImage left = Paint("Kč", cell, Qt::AlignLeft, false, false);
    EXPECT_TRUE(Any(left, leftPart, Inked));
    EXPECT_FALSE(Any(left, rightPart, Inked));
    const QImage right = Paint("Kč", cell, Qt::AlignRight, false, false);
    EXPECT_FALSE(Any(right, leftPart, Inked));
    EXPECT_TRUE(Any(right, rightPart, Inked));
}

TEST(GridTitle, LookupColumnShowsItsFirstLetterInTheLookupColour)
{
    const QRect firstLetter(10, 10, 16, 20);
    EXPECT_TRUE(Any(Paint("Firma", QSize(120, 20), Qt::AlignLeft, false, true), firstLetter, Bluish));
    // Without the lookup option the whole 140 by 40 image is searched, not just the first letter.
    EXPECT_FALSE(Any(Paint("Firma", QSize(120, 20), Qt::AlignLeft, false, false), QRect(0, 0, 140, 40), Bluish));
}
