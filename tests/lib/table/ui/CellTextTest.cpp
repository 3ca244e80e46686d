// A grid cell's text drawn from its kept layout looks as the painter draws
// it, and the same text in the same font is laid out once.

#include "lib/table/ui/CellText.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

namespace orbela::lib {
namespace {

// The cell painted on white in black, by the painter or from the kept layout.
QImage Painted(const QFont& font, const QRect& cell, Qt::Alignment horizontal, const QString& text, bool kept,
               Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    p.setFont(font);
    p.setPen(Qt::black);
    if (kept)
        DrawCellText(p, cell, horizontal, text);
    else
        p.drawText(cell, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    p.end();
    return image;
}

TEST(CellText, LooksAsThePainterDrawsIt)
{
    QFont bold;
    bold.setBold(true);
    QFont underlined;
    underlined.setUnderline(true);
    struct Case {
        const char* text;
        Qt::Alignment horizontal;
        QRect cell;
        QFont font;
    };
    const QRect wide(10, 5, 140, 20);
    const QRect narrow(10, 5, 30, 17); // the text cut at the cell's edge
    const Case cases[] = {
        {"12 345,60", Qt::AlignRight, wide, QFont()},
        {"12 345,60", Qt::AlignLeft, wide, QFont()},
        {"12 345,60", Qt::AlignHCenter, wide, QFont()},
        {"Řádek 17 – Žluťoučký kůň", Qt::AlignLeft, wide, QFont()},
        {"Řádek 17 – Žluťoučký kůň", Qt::AlignRight, narrow, QFont()},
        {"Řádek 17 – Žluťoučký kůň", Qt::AlignLeft, narrow, bold},
        {"01.03.2026", Qt::AlignHCenter, narrow, bold},
        {"pf0000042", Qt::AlignLeft, QRect(0, 0, 160, 40), QFont()},
        // Drawn by the painter: spaces at an end, a tab, a decorated font.
        {" 7 ", Qt::AlignRight, wide, QFont()},
        {"a\tb", Qt::AlignLeft, wide, QFont()},
        {"Podtrženo", Qt::AlignLeft, wide, underlined},
        {"", Qt::AlignLeft, wide, QFont()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(int(c.horizontal));
        const QString text = QString::fromUtf8(c.text);
        const QImage kept = Painted(c.font, c.cell, c.horizontal, text, true);
        EXPECT_EQ(kept, Painted(c.font, c.cell, c.horizontal, text, false));
        if (!text.isEmpty()) {
            EXPECT_NE(kept, Painted(c.font, c.cell, c.horizontal, QString(), false)) << "nothing drawn";
        }
    }
    // A right-to-left painter draws as the painter does.
    EXPECT_EQ(Painted(QFont(), wide, Qt::AlignLeft, QStringLiteral("abc 12"), true, Qt::RightToLeft),
              Painted(QFont(), wide, Qt::AlignLeft, QStringLiteral("abc 12"), false, Qt::RightToLeft));
}

TEST(CellText, TheSameTextInTheSameFontIsLaidOutOnce)
{
    QFont bold;
    bold.setBold(true);
    const QString text = QStringLiteral("Kept %1").arg(reinterpret_cast<quintptr>(&text));
    const int before = CellTextsLaidOut();
    Painted(QFont(), QRect(0, 0, 100, 20), Qt::AlignLeft, text, true);
    Painted(QFont(), QRect(5, 5, 60, 18), Qt::AlignRight, text, true);
    EXPECT_EQ(CellTextsLaidOut() - before, 1) << "another cell or alignment laid the same text out again";
    Painted(bold, QRect(0, 0, 100, 20), Qt::AlignLeft, text, true);
    EXPECT_EQ(CellTextsLaidOut() - before, 2) << "another font drew the text as laid out for the first";
    Painted(QFont(), QRect(0, 0, 100, 20), Qt::AlignLeft, text + QLatin1Char('!'), true);
    EXPECT_EQ(CellTextsLaidOut() - before, 3);
}

} // namespace
} // namespace orbela::lib
