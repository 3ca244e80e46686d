#pragma once
// TfmAbsDbNvg: an agenda window with a navigation tree beside its detail (the
// document series of a document window, the vehicles of the log book), a
// table of its own for the tree, and the tree's width remembered.
//
// A concrete window, in its FormCreate, sets NavTable's database and table
// name and opens it before calling TfmAbsDbNvg::FormCreate; it builds the tree
// in twNavig (its nodes after the first may carry objects it hands to
// SetNodeObject, which the window owns), rebuilds it in RefreshNavigator when
// the table the tree is built from changed, and opens the code list behind the
// tree in OpenNavigatorList (F12 in the tree).
//
// User-ini key of the window's section, read before and written after those of
// the agenda window: "NvgW", the width of the navigation panel.

#include "shell/ui/TfmAbsDb.h"

#include <memory>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::db {
class TTable;
}

namespace orbela::shell {

// An object a concrete window puts on a node of its tree.
class TNavNodeObject {
public:
    virtual ~TNavNodeObject() = default;
};

class TfmAbsDbNvg : public TfmAbsDb {
    Q_OBJECT
public:
    explicit TfmAbsDbNvg(QWidget* parent = nullptr);
    ~TfmAbsDbNvg() override;

    // --- the form -----------------------------------------------------------------------------
    QSplitter* Splitter2;
    QWidget* paNavig;
    QLabel* laObsah;
    QTreeWidget* twNavig;
    // The tree's table (closed, on the program's session, without a database
    // until the concrete window sets one) and its data source; both live from
    // before the form's content until the window's destruction.
    db::TTable* NavTable() const { return navTable_.get(); }
    db::TDataSource* NavDataSource() const { return navDataSource_.get(); }

    // --- state --------------------------------------------------------------------------------
    // The designed width of paNavig (a concrete window may set it in its
    // constructor); taken as laid out before the settings are read.
    int DesignNavWidth = 160;
    // The width to go back to from the base size.
    int SavedNavWidth = -1;
    // The width read from the ini, applied once by the next SetViewMode.
    int IniNavWidth = -1;

    // --- the tree -----------------------------------------------------------------------------
    // The table changed: a concrete window rebuilds its tree when it is built from it.
    virtual void RefreshNavigator(db::TDataSet* table) { (void)table; }
    // Opens the code list behind the tree (F12 in the tree).
    virtual void OpenNavigatorList() {}
    // At the close, after the settings are written and before the navigator
    // table goes: a concrete window releases what it linked to that table.
    virtual void ReleaseNavigator() {}
    // Frees the objects of the tree's nodes and clears the tree.
    void ClearNavigator();
    // The window takes the object and puts it on the node.
    void SetNodeObject(QTreeWidgetItem* node, std::unique_ptr<TNavNodeObject> object);
    TNavNodeObject* NodeObject(const QTreeWidgetItem* node) const;

    int NavWidth() const;
    // paNavig gets the width (the detail beside it the rest).
    void SetNavWidth(int width);

    // --- replaced operations --------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void SetViewMode(int mode) override;
    void SetBaseSize() override;
    void RestoreSize() override;
    void NavigatorAction() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // At the first size the tree's names show whole too (up to a third of
    // the main window's area): the tree widens before the window fits.
    void FitFirstSize() override;

private:
    std::unique_ptr<db::TTable> navTable_;
    std::unique_ptr<db::TDataSource> navDataSource_;
    std::vector<std::unique_ptr<TNavNodeObject>> nodeObjects_;
};

} // namespace orbela::shell
