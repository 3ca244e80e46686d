#pragma once
// Draws a line of a manager's list with the tick before it when the line
// stands for the current item (the logged-in user, the open firm).

#include <QStyledItemDelegate>

#include <functional>

namespace orbela::shell {

class TTickLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TTicked = std::function<bool(const QModelIndex& index)>;
    TTickLineDelegate(TTicked ticked, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Fixed height: the font's, or the tick's with its top pixel.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TTicked ticked_;
};

} // namespace orbela::shell
