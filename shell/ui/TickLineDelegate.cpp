/*
 * Paints one list line by hand, background first, then the tick if the callback asks for it, then
 * the text, and gives the view a matching height.
 */
#include "shell/ui/TickLineDelegate.h"
#include "data/paths/ui/CheckBoxBitmap.h"

#include <QPainter>

namespace orbela::shell {

TTickLineDelegate::TTickLineDelegate(TTicked ticked, QObject* parent)
    : QStyledItemDelegate(parent), ticked_(std::move(ticked))
{
}

void TTickLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const QBitmap& tick = data::CheckBoxBitmap();
    // An empty callback is allowed and leaves the line without a tick.
    if (ticked_ && ticked_(index)) {
        // The tick's set pixels in the text colour of the line; the rest of
        // the line's background stays.
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 1, tick);
    }
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    // The text is indented by the tick's width whether or not a tick is drawn, so all lines align:
    // a tick 13 wide starts the text 17 from the left.
    const QRect text = option.rect.adjusted(tick.width() + 4, 0, 0, 0);
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TTickLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // With a font height of 16 and a tick 13 high, the line is 16 high.
    const int height = std::max(option.fontMetrics.height(), data::CheckBoxBitmap().height() + 2);
    return QSize(option.rect.width(), height);
}

} // namespace orbela::shell
