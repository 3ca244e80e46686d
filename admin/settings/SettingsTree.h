#pragma once
// The groups of the firm settings window: which pages a firm of an
// organisation type has, in tree order, and how the window finds its way
// back in a tree it has rebuilt (after a change of firm) or restored (from the
// user's settings).

#include <QList>
#include <QString>

namespace orbela::admin {

struct TSettingsNode {
    QString Caption;
    int Parent = -1;    // index of the parent node in the list, -1 for a top node
    QString PageClass;  // the class of the page the node shows
    bool Expanded = false;
};

// The nodes for a firm of the organisation type ("P", "J", "H"), parents
// before their children (pre-order, as the tree lists them).
QList<TSettingsNode> SettingsNodes(const QString& typOrganizace);

// The captions of the node's ancestors and its own, joined by " - ".
QString NodePath(const QList<TSettingsNode>& nodes, int index);

// The node to select after a rebuild: the first whose caption is the one
// selected before, else the first node (-1 for an empty tree).
int NodeOfCaption(const QList<TSettingsNode>& nodes, const QString& caption);

// A stored "SelectedPage" cut into the tree: below 0 gives 0, beyond the
// last node the last node (-1 for an empty tree).
int ClampSelectedPage(int stored, int nodeCount);

} // namespace orbela::admin
