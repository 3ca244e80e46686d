#pragma once
// The series tree of a document window: the root "Vše" and the window's
// series (by the agendas it keeps), written once for every document window;
// the same tree over another master table (TNavigSpec) serves the windows
// whose records belong to a master row (the log book's trips of a vehicle).
//
// It stands between the window's tree (twNavig), its navigator table on
// "Ldoklady.DB" and its main table: a move in the tree asks NavigRadyChanging
// first (a pending record of the main table is saved, or the move is refused
// and the tree stays), then links the main table to the chosen series, counts
// its records and runs the window's own step. It keeps the chosen node
// ("SelectedRada", read once at creation, default the first series) and the
// tree's width ("SplitbarPos") in the window's section of the user ini (the
// chosen node under the key the window gives it), fills
// itself anew when the series list changed, keeping the chosen series while
// it exists, and opens the series window on F12 in the tree.
//
// While the window exists it publishes to the rules what they read of it
// (data/forms/FormRegistry.h): its class and caption, the chosen series,
// bringing a field to the user and its refresh actions.
//
// A concrete window derives from TSeriesWindow<its agenda base>, names its
// agendas and may override SeriesChanged; in its FormCreate it binds its data
// sources (main first) and then calls TSeriesWindow::FormCreate.

#include "data/forms/FormRegistry.h"
#include "ledger/modules/NavigRady.h"
#include "shell/ui/TfmAbsDbNvg.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace orbela::db {
class TDatabase;
class TDataSource;
class TTable;
} // namespace orbela::db
namespace orbela::ini {
class TIniFile;
}

namespace orbela::agendas {

// What a tree is built from: the document series of some agendas, or the
// master rows of another table (the log book's vehicles, the readings'
// consumption types).
struct TNavigSpec {
    TNavigSpec() = default; // not an aggregate: a braced list of agendas stays a list
    QString TableName;   // the navigator table ("Ldoklady.DB")
    QString KeyField;    // the nodes' key and the main table's link ("Rada")
    QString FilterField; // a row has a node when its value is in Filter; empty: every row
    QStringList Filter;
    QString IniKey;      // the chosen node in the user ini ("SelectedRada")
    QString Hint;        // the tree's tool tip
    // The navigator table's database (default: the ledger's shared one).
    std::function<db::TDatabase*()> Database;
    // F12 in the tree: the code list of the masters.
    std::function<void()> OpenList;
    // A window whose own rules link its main table to the series (the
    // invoices, whose root lists only the window's agenda): the series table
    // the tree stands on in place of the window's own (open, or opened by the
    // tree), and the answer to the tree's OnChanging in place of the ledger's
    // series link.
    std::function<db::TTable&()> SeriesTable;
    std::function<db::TDataSource&()> SeriesSource;
    std::function<bool(ledger::INavigRadyWindow& tree, int node)> Changing;

    // The series of the agendas, as the document windows show them.
    static TNavigSpec Series(QStringList agendas);
};

class TSeriesTree : public QObject, public ledger::INavigRadyWindow {
    Q_OBJECT
public:
    TSeriesTree(shell::TfmAbsDbNvg& window, QStringList agendas);
    TSeriesTree(shell::TfmAbsDbNvg& window, TNavigSpec spec);
    ~TSeriesTree() override;

    // The tree of a window (a child of it), or nullptr.
    static TSeriesTree* Of(QObject* window);

    const QStringList& Agendas() const { return spec_.Filter; }
    // Runs after every change of the chosen node (and after a refill).
    std::function<void()> AfterChange;
    // Refresh actions the window publishes besides "RefreshNavigator".
    std::vector<std::pair<QString, std::function<void()>>> ExtraRefresh;

    // --- the window's life ----------------------------------------------------------------------
    // Opens the navigator table on the ledger's shared database and fills the
    // tree (before the window's settings are read).
    void Create();
    // After the settings: the chosen node's link and count, and the publication.
    void AfterCreate();
    // The window goes: the publication is withdrawn and a record being
    // typed in the main table given up, before the settings are written.
    void Destroy();
    // After the settings, before the navigator table goes: the window's grids
    // let go of their tables (they are going away and need not read their
    // rows again), and the main table, which belongs to a data module and
    // outlives the window, is released from the navigator table.
    void Release();
    void ReadIni(const ini::TIniFile& ini, const QString& section);
    void WriteIni(ini::TIniFile& ini, const QString& section) const;

    // --- the tree -------------------------------------------------------------------------------
    // Fills the tree anew, keeping the chosen series while it exists.
    void Fill();
    // How many times the tree was filled.
    int Fills() const { return fills_; }
    // The window's RefreshNavigator: refills when table is the series table.
    void RefreshNavigator(db::TDataSet* table);
    // F12 in the tree: the series window.
    void OpenList();
    // Chooses a node as the user would; false when the move was refused.
    bool Select(int node);
    bool SelectRoot() { return Select(0); }
    // The chosen series; empty for the root.
    QString SelectedSeries() const;

    // --- INavigRadyWindow -----------------------------------------------------------------------
    void BeginTreeUpdate() override;
    void EndTreeUpdate() override;
    void ClearTree() override;
    void AddRootNode(const QString& text) override;
    void AddSeriesNode(const QString& text, std::unique_ptr<ledger::TAuxRada> data) override;
    void ExpandRoot() override;
    int SeriesNodeCount() const override { return int(data_.size()); }
    const ledger::TAuxRada* NodeData(int node) const override;
    int SelectedNode() const override { return selected_; }
    void SelectNode(int node) override;
    db::TTable& NavigTable() override;
    db::TDataSource& NavigSource() override;
    db::TTable* MainTable() override;
    bool Filling() const override { return filling_; }
    void SetFilling(bool filling) override { filling_ = filling; }
    bool Destroying() const override { return destroying_; }
    QString NavigKeyField() const override { return spec_.KeyField; }
    QString NavigFilterField() const override { return spec_.FilterField; }

private:
    QTreeWidgetItem* ItemOf(int node) const;
    int NodeOf(const QTreeWidgetItem* item) const;
    void CurrentItemChanged(QTreeWidgetItem* current);
    // The OnChange of the chosen node: the main table's link as the node
    // wants it, the series located, the count shown, the window's step.
    void Changed();
    // Its two halves: the link and the series located (the main table's
    // controls hear of them once), then the count and the window's step.
    void Link();
    void Linked();
    // Before a move from the root (or from none): the navigator stands on the
    // node's series, so the main table is linked to that series at once.
    void LocateUnlinked(int node);
    void Publish();

    shell::TfmAbsDbNvg& window_;
    TNavigSpec spec_;
    std::vector<std::unique_ptr<ledger::TAuxRada>> data_;
    std::unique_ptr<data::TFormPublication> publication_;
    int selected_ = -1;
    bool filling_ = false;
    bool destroying_ = false;
    bool released_ = false;
    bool settingItem_ = false;
    bool selectedRead_ = false;
    int fills_ = 0;
};

// A document window of an agenda base (shell::TfmLAbsD, shell::TfmCAbsD)
// with its series tree.
template <class Base>
class TSeriesWindow : public Base {
public:
    explicit TSeriesWindow(const QStringList& agendas, QWidget* parent = nullptr)
        : TSeriesWindow(TNavigSpec::Series(agendas), parent)
    {
    }
    explicit TSeriesWindow(TNavigSpec spec, QWidget* parent = nullptr)
        : Base(parent), Series(new TSeriesTree(*this, std::move(spec)))
    {
        Series->AfterChange = [this] { SeriesChanged(); };
    }

    TSeriesTree* const Series;

    void FormCreate() override
    {
        Series->Create();
        Base::FormCreate();
        Series->AfterCreate();
    }
    void FormDestroy() override
    {
        Series->Destroy();
        Base::FormDestroy();
    }
    void ReleaseNavigator() override { Series->Release(); }
    void ReadIni(const ini::TIniFile& ini) override
    {
        Base::ReadIni(ini);
        Series->ReadIni(ini, this->GetIniSection());
    }
    void WriteIni(ini::TIniFile& ini) override
    {
        Base::WriteIni(ini);
        Series->WriteIni(ini, this->GetIniSection());
    }
    void RefreshNavigator(db::TDataSet* table) override { Series->RefreshNavigator(table); }
    void OpenNavigatorList() override { Series->OpenList(); }

protected:
    // After the chosen series changed (the main table already follows it).
    virtual void SeriesChanged() {}
};

} // namespace orbela::agendas
