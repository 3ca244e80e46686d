/*
 * A fixed table of rows, each with a display condition, is filtered by organisation type into a
 * flat list in which children point to their parent by index. The other functions work on that
 * list: they follow the parent indexes for a path, or find a valid index to select. Indexes differ
 * between types, so one taken from a list built for another type may mean a different page.
 */
#include "admin/settings/SettingsTree.h"

#include <algorithm>

namespace orbela::admin {

namespace {

enum TShown { Always, NotHousehold, DoubleEntry, NotDoubleEntry };

struct TRow {
    const char* Caption;
    bool Top;
    const char* PageClass;
    TShown Shown;
};

// Children follow their top node.
const TRow kRows[] = {
    {"Společná nastavení", true, "TfmLFirmaZakladni", Always},
    {"Základní údaje", false, "TfmLFirmaZakladni", Always},
    {"Dokladové řady", false, "TfmLFirmaDoklRady", Always},
    {"Druhy účtování", false, "TfmLFirmaDruhy", Always},
    {"DPH", false, "TfmLFirmaDPH", NotHousehold},
    {"Ostatní daně", false, "TfmLFirmaSazbyDani", NotHousehold},
    {"Odečitatelné položky", false, "TfmLFirmaOdecitatelne", NotHousehold},
    {"Organizační struktura", false, "TfmLFirmaOrgStruktura", Always},
    {"Homebanking", false, "TfmLFirmaHomebanking", Always},
    {"Logo", false, "TfmLFirmaLogo", NotHousehold},
    {"Poznámka", false, "TfmLFirmaPoznamka", Always},
    {"Zpracovávané období", false, "TfmLFirmaObdobi", Always},
    {"Prodej", true, "TfmLFirmaProdej", NotHousehold},
    {"Kancelář", true, "TfmLFirmaKancelar", Always},
    {"Účetnictví", true, "TfmLFirmaPodvojne", DoubleEntry},
    {"Algoritmy výkazů", false, "TfmLFirmaAlgoritmy", DoubleEntry},
    {"Účetnictví", true, "TfmLFirmaJednoduche", NotDoubleEntry},
    {"Daňová kancelář", true, "TfmLFirmaTiskopisy", Always},
};

// An unknown or empty type counts as neither household nor double-entry, so it gets the same rows
// as "J".
bool Shown(TShown shown, const QString& typ)
{
    switch (shown) {
    case Always:
        return true;
    case NotHousehold:
        return typ != QLatin1String("H");
    case DoubleEntry:
        return typ == QLatin1String("P");
    case NotDoubleEntry:
        return typ != QLatin1String("P");
    }
    return false;
}

} // namespace

QList<TSettingsNode> SettingsNodes(const QString& typOrganizace)
{
    QList<TSettingsNode> nodes;
    // Index of the latest top node in the result; -2 while the latest top row is left out, which
    // also drops children whose own condition holds.
    int top = -1;
    for (const TRow& row : kRows) {
        if (!Shown(row.Shown, typOrganizace)) {
            if (row.Top)
                top = -2; // its children go with it
            continue;
        }
        if (!row.Top && top == -2)
            continue;
        TSettingsNode node{QString::fromUtf8(row.Caption), row.Top ? -1 : top, QString::fromLatin1(row.PageClass)};
        // Taken before the append, so it is the index this node is about to get. For "P", the
        // double-entry node gets 14 and its child at 15 has Parent 14.
        if (row.Top)
            top = int(nodes.size());
        nodes << node;
    }
    // The first node is open, and so is the double-entry books' node.
    for (TSettingsNode& node : nodes)
        node.Expanded = (&node == &nodes.front()) || node.PageClass == QLatin1String("TfmLFirmaPodvojne");
    return nodes;
}

// Climbs from the node to its top node, whose Parent of -1 ends the loop. An index outside the
// list gives an empty path.
QString NodePath(const QList<TSettingsNode>& nodes, int index)
{
    QStringList parts;
    for (int i = index; i >= 0 && i < nodes.size(); i = nodes[i].Parent)
        parts.prepend(nodes[i].Caption);
    return parts.join(QStringLiteral(" - "));
}

// The two "Účetnictví" rows have opposite conditions, so one list holds just one of them. A change
// from "P" to "J" therefore keeps that caption selected but moves to the other page.
int NodeOfCaption(const QList<TSettingsNode>& nodes, const QString& caption)
{
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].Caption == caption)
            return i;
    return nodes.isEmpty() ? -1 : 0;
}

int ClampSelectedPage(int stored, int nodeCount)
{
    // Must come before the clamp, whose upper bound would otherwise be below its lower one. With
    // 17 nodes, a stored 20 gives 16.
    if (nodeCount <= 0)
        return -1;
    return std::clamp(stored, 0, nodeCount - 1);
}

} // namespace orbela::admin
