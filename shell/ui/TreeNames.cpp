#include "shell/ui/TreeNames.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace orbela::shell {

namespace {
// The room an item of the tree keeps around its name.
constexpr int kNameMargins = 8;
} // namespace

int TreeNamesWidth(const QTreeWidget& tree)
{
    int names = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        int depth = tree.rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        names = std::max(names, depth * tree.indentation() + tree.fontMetrics().horizontalAdvance((*it)->text(0))
                                    + kNameMargins);
    }
    const QScrollBar* bar = tree.verticalScrollBar();
    return names + 2 * tree.frameWidth() + (bar->isVisible() ? bar->width() : 0);
}

} // namespace orbela::shell
