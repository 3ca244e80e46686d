#pragma once
// Whether a line edit has the room to show a text whole: the text between
// the style's frame and the line edit's own margin of 2 on each side, in the
// edit's font.

#include <QLineEdit>
#include <QStyle>

namespace orbela::test {

inline bool ShowsWhole(const QLineEdit& edit, const QString& text)
{
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    return edit.width() - 2 * frame - 4 >= edit.fontMetrics().horizontalAdvance(text);
}

} // namespace orbela::test
