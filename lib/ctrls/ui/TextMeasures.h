#pragma once
// The measures of the controls' texts, kept for the whole program by font and
// text: the labels and edits of a window opened again find their captions and
// widest values measured. A text is measured anew in another font.

#include <QFont>
#include <QSize>
#include <QString>

namespace orbela::lib {

// The size of text drawn with the format flags in a box width wide (the width
// counts only for a wrapped text); the alignment does not change it.
QSize MeasuredTextSize(const QFont& font, int flags, int width, const QString& text);
// The width of text on one line.
int MeasuredTextWidth(const QFont& font, const QString& text);
// How many texts were measured (not found measured).
int TextMeasurements();

} // namespace orbela::lib
