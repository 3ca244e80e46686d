#pragma once
// The series tree of the document windows: a root "Vše" and one node per
// series of the window's agendas, each carrying its series code in a
// TAuxRada. Choosing a series links the window's main table to it through the
// window's navigator table; choosing the root shows every document.
//
// The routines are written against INavigRadyWindow, which the navigator
// window base implements (tests use a fake): the rules never see a widget.

#include <QString>
#include <QStringList>
#include <memory>

namespace orbela::db {
class TDataSource;
class TTable;
} // namespace orbela::db

namespace orbela::ledger {

// While it stands, the table's grid and edits are kept still: a link, an
// order and a position set in several steps reach them once, at its end.
// A table in edit or insert is left as it is.
class TLinkInSteps {
public:
    explicit TLinkInSteps(db::TTable* table);
    ~TLinkInSteps();
    TLinkInSteps(const TLinkInSteps&) = delete;
    TLinkInSteps& operator=(const TLinkInSteps&) = delete;

private:
    db::TTable* table_;
};

// The data of a node: its series code (or, in a tree of other masters, the
// master's key).
class TAuxRada {
public:
    explicit TAuxRada(QString rada) : Rada(std::move(rada)) {}
    const QString Rada;
};

// What the tree routines need of a document window. Nodes are numbered: 0 the
// root, 1..SeriesNodeCount() the series nodes in the order added, -1 none.
class INavigRadyWindow {
public:
    virtual ~INavigRadyWindow() = default;
    virtual void BeginTreeUpdate() = 0;
    virtual void EndTreeUpdate() = 0;
    // Empties the tree; the tree frees the nodes' TAuxRada objects.
    virtual void ClearTree() = 0;
    virtual void AddRootNode(const QString& text) = 0;
    // A child of the root; the tree owns its data from now on.
    virtual void AddSeriesNode(const QString& text, std::unique_ptr<TAuxRada> data) = 0;
    virtual void ExpandRoot() = 0;
    virtual int SeriesNodeCount() const = 0;
    // The data of a series node (nullptr for the root or none).
    virtual const TAuxRada* NodeData(int node) const = 0;
    virtual int SelectedNode() const = 0;
    virtual void SelectNode(int node) = 0;

    // The window's table on the series (on the ledger module's shared database)
    // and its data source; its main document table (nullptr: none).
    virtual db::TTable& NavigTable() = 0;
    virtual db::TDataSource& NavigSource() = 0;
    virtual db::TTable* MainTable() = 0;
    // The tree is being filled; the window is being destroyed.
    virtual bool Filling() const = 0;
    virtual void SetFilling(bool filling) = 0;
    virtual bool Destroying() const = 0;

    // The master key the nodes carry and the main table is linked by (a
    // series' "Rada", a vehicle's "Vozidlo"); the field whose value must be
    // among the listed ones for a row to have a node (empty: every row).
    virtual QString NavigKeyField() const { return QStringLiteral("Rada"); }
    virtual QString NavigFilterField() const { return QStringLiteral("Agenda"); }
};

// The root's text.
QString NavigRootText();

// Fills the tree with the series whose "Agenda" is in the list (the masters
// whose filter field is, or every master without one), in the key's order,
// keeping the chosen master selected while it exists (else the root).
void FillNavigRadyList(INavigRadyWindow& window, const QStringList& agendas);
void FillNavigRady(INavigRadyWindow& window, const QString& agenda);
// The answer to the tree's OnChanging for the node about to be selected: a
// pending edit of the main table is saved first (refused: the tree keeps its
// node); from the root to a series the main table is linked, back to the root
// released.
bool NavigRadyChanging(INavigRadyWindow& window, int node);
// Links the main table to the navigator's current series / releases the link.
void NavigShowRada(INavigRadyWindow& window);
void NavigShowAll(INavigRadyWindow& window);

} // namespace orbela::ledger
