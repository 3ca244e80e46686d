/*
 * Paints one caption into a title cell, either as a single shortened line or as lines broken by
 * QTextLayout and drawn one below the other. Both ways share the same clip, inset rectangle,
 * alignment and tab expansion. The painter is saved first and restored last, so the clip and the
 * lookup pen do not reach the caller.
 */
#include "lib/table/ui/GridTitle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace orbela::lib {

namespace {

// Keeps one horizontal flag and drops the vertical ones, since the drawing adds AlignTop itself.
// Right wins over centre, and whatever is neither becomes left.
Qt::Alignment Horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QString ExpandTabs(const QString& text)
{
    QString r = text;
    r.replace(QLatin1Char('\t'), QStringLiteral("        "));
    return r;
}

} // namespace

void DrawGridTitleText(QPainter& canvas, const QRect& cell, int left, int top, const QString& caption,
                       Qt::Alignment alignment, bool multiLine, bool lookup, const QColor& lookupColor)
{
    // Qt draws text without a background and clips to the cell, so the grid's
    // background stays and no work bitmap is needed.
    canvas.save();
    canvas.setClipRect(cell);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const QRect text(cell.left() + left, cell.top() + top, qMax(0, cell.width() - left), qMax(0, cell.height() - top));
    const QFontMetrics fm(canvas.font());
    const Qt::Alignment h = Horizontal(alignment);
    const QString expanded = ExpandTabs(caption);
    if (!multiLine) {
        const QString shown = fm.elidedText(expanded, Qt::ElideRight, text.width());
        canvas.drawText(text, int(h | Qt::AlignTop | Qt::TextSingleLine), shown);
    } else {
        // Lay the words out in lines of the text's width; the last line that fits
        // takes the rest with an ellipsis.
        QTextLayout layout(expanded, canvas.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        // A height of 40 with a line spacing of 15 gives 2 lines. The inner qMax keeps the divisor
        // above zero, the outer one leaves one line in a cell too low for it, which the clip then
        // cuts.
        const int maxLines = qMax(1, text.height() / qMax(1, fm.lineSpacing()));
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(text.width());
            if (lines.size() == maxLines - 1) {
                lines << fm.elidedText(expanded.mid(line.textStart()), Qt::ElideRight, text.width());
                break;
            }
            lines << expanded.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        int y = text.top();
        for (const QString& l : lines) {
            // WordWrap does not break inside a word, so a single word wider than the cell is
            // shortened here.
            canvas.drawText(QRect(text.left(), y, text.width(), fm.lineSpacing()),
                            int(h | Qt::AlignTop | Qt::TextSingleLine), fm.elidedText(l, Qt::ElideRight, text.width()));
            y += fm.lineSpacing();
        }
    }
    if (lookup && !caption.isEmpty()) {
        canvas.setPen(lookupColor);
        // Drawing at a point takes the baseline, hence the ascent added to the top.
        canvas.drawText(QPoint(text.left(), text.top() + fm.ascent()), caption.left(1));
    }
    canvas.restore();
}

} // namespace orbela::lib
