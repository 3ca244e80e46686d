#include "shell/ui/TreeNames.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace orbela::shell {

namespace {
// The room an item of the tree keeps around its name.
constexpr int kNameMargins = 8;

// The model index of an item (QTreeWidget keeps its own lookup protected).
QModelIndex IndexOf(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    if (const QTreeWidgetItem* parent = item->parent())
        return tree.model()->index(parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)), 0,
                                   IndexOf(tree, parent));
    return tree.model()->index(tree.indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), 0);
}
} // namespace

int TreeNamesWidth(const QTreeWidget& tree)
{
    int names = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        int depth = tree.rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        // The item as the view lays it out: its own font (a bold name is wider)
        // and its icon; never less than its name in the tree's font.
        const int item = std::max(tree.sizeHintForIndex(IndexOf(tree, *it)).width(),
                                  tree.fontMetrics().horizontalAdvance((*it)->text(0)) + kNameMargins);
        names = std::max(names, depth * tree.indentation() + item);
    }
    const QScrollBar* bar = tree.verticalScrollBar();
    return names + 2 * tree.frameWidth() + (bar->isVisible() ? bar->width() : 0);
}

} // namespace orbela::shell
