#pragma once
// The title text of a grid column, painted by the grid into a title cell.

#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>

class QPainter;

namespace orbela::lib {

// Draws caption into cell with the painter's font, pen and brush, the background
// the grid painted staying as it is. The text runs from the insets (left, top)
// to the cell's right and bottom edge, aligned left, right or centred, on one
// line with an ellipsis at the end when it is too long, tabs expanded and no
// mnemonic characters; with multiLine words wrap onto further lines (the last
// one that fits ends with the ellipsis when text is left over). For a lookup
// column the first character is drawn again in lookupColor at the top left of
// the text rectangle. Nothing is drawn outside the cell.
void DrawGridTitleText(QPainter& canvas, const QRect& cell, int left, int top, const QString& caption,
                       Qt::Alignment alignment, bool multiLine, bool lookup, const QColor& lookupColor);

} // namespace orbela::lib
