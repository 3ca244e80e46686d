#pragma once
// The width a tree needs to show the name of every item whole: each name from
// its indented place, with the item's margins, the frame and a shown
// vertical scroll bar, collapsed branches included.

class QTreeWidget;

namespace orbela::shell {

int TreeNamesWidth(const QTreeWidget& tree);

} // namespace orbela::shell
