#pragma once
// The one-line text of a grid cell, drawn as QPainter::drawText(rect,
// alignment | Qt::AlignVCenter | Qt::TextSingleLine, text) draws it, with
// the text's layout (its shaping, the dearest part) kept for the next paint
// of the same text in the same font: a grid paints the same values again at
// every repaint and at every open of its window. A text the kept layout could
// place otherwise than the painter (a control character, a space at either
// end, a decorated font, a right-to-left painter) is drawn by the painter.

#include <Qt>

class QPainter;
class QRect;
class QString;

namespace orbela::lib {

// horizontal: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
void DrawCellText(QPainter& painter, const QRect& rect, Qt::Alignment horizontal, const QString& text);

// How many layouts the cell texts made so far (for tests).
int CellTextsLaidOut();

} // namespace orbela::lib
