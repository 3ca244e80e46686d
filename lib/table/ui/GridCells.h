#pragma once
// The layout rules of the data grid's cells and titles, as pure functions, and
// the grid's own pictures (title markers, order arrows, indicator glyphs and
// the check glyphs of Boolean cells).

#include <QPixmap>
#include <QRect>
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

namespace orbela::lib {

// Sizes of the pictures, in pixels.
inline constexpr int kTabMarkerWidth = 9, kTabMarkerHeight = 14;
inline constexpr int kOrderMarkerWidth = 12, kOrderMarkerHeight = 13;
inline constexpr int kIndicatorGlyphWidth = 9, kIndicatorGlyphHeight = 11;
inline constexpr int kCheckGlyphWidth = 11, kCheckGlyphHeight = 12;
// Below this a title's text takes the room of its markers.
inline constexpr int kMinTitleTextWidth = 26;

// How the markers of a title share its width with the text.
struct TTitleLayout {
    int TextWidth = 0;
    bool ShowOrder = false;
    bool ShowTab = false;
};
// width: the title's width; order, tab: whether the field has a sort order and
// a tab or duplicate flag. The text keeps at least 26 pixels: first the order
// marker goes, then the tab marker too.
TTitleLayout LayoutTitle(int width, bool order, bool tab);

// One column as the title row's height sees it.
struct TTitleColumn {
    QString Caption;
    int Width = 0;         // the column's width
    bool Order = false;    // an order marker would stand in the title
    bool Tab = false;      // a tab marker would stand in the title
};
// The height of text in a width (wrapped or on one line), in pixels.
using TTextMeasure = std::function<int(const QString& text, int width, bool wrap)>;
// The title row's height: the tallest caption (measured in the width its
// markers leave, wrapped when multiLine) and at least the markers' height (14);
// plus 4 when multiLine and that is above 20, else plus 3. bothLines: column
// and row lines are both drawn (the lines take 3 pixels of a column, else 2).
int TitleRowHeight(const std::vector<TTitleColumn>& columns, bool multiLine, bool bothLines,
                   const TTextMeasure& measure);

// Where a picture of pictureSize stands in cell with GraphicMode gmAdjust:
// scaled to the cell keeping its proportions, centred.
QRect AdjustPicture(const QRect& cell, const QSize& pictureSize);

// The left offset of the check glyph in a cell of cellWidth by the column's
// alignment.
int CheckGlyphLeft(Qt::Alignment alignment, int cellWidth);

// The pictures, drawn once. Markers: 0 tab stop, 1 duplicated, 2 both. Order
// arrows: 0 ascending, 1 descending. Indicator glyphs: 0 append mode, 1 mouse
// marking. Check glyphs: 0 unchecked, 1 checked; they are masks: drawn in a
// colour, the rest transparent.
const QPixmap& TabMarkerImage(int index);
const QPixmap& OrderMarkerImage(int index);
const QPixmap& IndicatorImage(int index);
QPixmap CheckGlyph(bool checked, const QColor& color);

} // namespace orbela::lib
