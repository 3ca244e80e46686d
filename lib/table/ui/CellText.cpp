/*
 * Draws one line of text in a rectangle, centred vertically, by one of two routes. Plain text
 * under an undecorated font and a left-to-right painter is drawn from a layout looked up by font
 * key and text, and built on a miss; the rest goes to QPainter::drawText. Kept layouts are built
 * at the origin without alignment or colour, so one serves cells of different sizes, alignments
 * and pens.
 */
#include "lib/table/ui/CellText.h"

#include "platform/text/ClearedCache.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

namespace orbela::lib {

namespace {

int laidOut = 0;

// A text the kept layout places as the painter does.
bool PlainCellText(const QString& text)
{
    if (text.isEmpty() || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || (c.isSpace() && c != QLatin1Char(' '))
            || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return false;
    return true;
}

struct TKey {
    QString Font;
    QString Text;
    bool operator==(const TKey&) const = default;
};

size_t qHash(const TKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Font, key.Text);
}

std::shared_ptr<QTextLayout> LayoutOf(const QFont& font, const QString& text)
{
    // A long scroll through many values: few are kept.
    static text::TClearedCache<TKey, std::shared_ptr<QTextLayout>> kept(4096);
    // The key must hold whatever shapes the layout; a further setting that changes the glyphs has
    // to join it, or a stale layout is returned.
    TKey key{font.key(), text};
    if (const auto* layout = kept.Find(key))
        return *layout;
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0., 0.));
    layout->endLayout();
    // Reached on a miss only, so a repeated text leaves the count as it was.
    ++laidOut;
    kept.Insert(std::move(key), layout);
    return layout;
}

} // namespace

void DrawCellText(QPainter& painter, const QRect& rect, Qt::Alignment horizontal, const QString& text)
{
    const QFont& font = painter.font();
    if (!PlainCellText(text) || painter.layoutDirection() != Qt::LeftToRight || font.underline() || font.strikeOut()
        || font.overline()) {
        painter.drawText(rect, int((horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter) | Qt::TextSingleLine,
                         text);
        return;
    }
    const std::shared_ptr<QTextLayout> layout = LayoutOf(font, text);
    const QTextLine line = layout->lineAt(0);
    const QRectF r(rect);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (horizontal & Qt::AlignRight)
        xoff = r.width() - width;
    else if (horizontal & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    // With a width of 100 and a right-aligned text of 120, xoff is -20: the text starts left of
    // the rectangle and is clipped. Text that fits skips the save and restore.
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    const qreal advance = line.horizontalAdvance();
    // The offset is taken anew from the advance, which can differ from the natural width used for
    // the clip test: 100 wide with an advance of 60 gives 40 right-aligned, 20 centred.
    xoff = 0;
    if (horizontal & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (horizontal & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip)
        painter.restore();
}

int CellTextsLaidOut()
{
    return laidOut;
}

} // namespace orbela::lib
