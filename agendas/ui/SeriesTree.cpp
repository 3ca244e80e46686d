/*
 * Keeps a window's tree of series and its main table on the same node: -1 means no choice, 0 the
 * root, 1 and up the series. The user's moves arrive through CurrentItemChanged, stored and
 * programmed ones call Select directly; Select asks for leave before it stores the node, links the
 * tables and reports the change. A refill works through the INavigRadyWindow methods and then
 * repeats the link. Opening needs Create, ReadIni and AfterCreate in that order, closing Destroy,
 * WriteIni and Release.
 */
#include "agendas/ui/SeriesTree.h"

#include "data/global/TableNames.h"
#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"

#include <QTreeWidget>

namespace orbela::agendas {

namespace {

const QString kSeriesTable = QStringLiteral("Ldoklady.DB");

bool InEdit(const db::TDataSet& ds)
{
    return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

} // namespace

// Database, SeriesTable, SeriesSource and Changing stay empty, so such a tree stands on the
// window's own navigator table in the ledger's database and leaves the answer to a move to
// NavigRadyChanging.
TNavigSpec TNavigSpec::Series(QStringList agendas)
{
    TNavigSpec s;
    s.TableName = kSeriesTable;
    s.KeyField = QStringLiteral("Rada");
    s.FilterField = QStringLiteral("Agenda");
    s.Filter = std::move(agendas);
    s.IniKey = QStringLiteral("SelectedRada");
    s.Hint = QStringLiteral("Výběr dokladové řady (Alt+B) [F12 - otevřít seznam]");
    s.OpenList = [] { shell::OpenLDoklRady(); };
    return s;
}

TSeriesTree::TSeriesTree(shell::TfmAbsDbNvg& window, QStringList agendas)
    : TSeriesTree(window, TNavigSpec::Series(std::move(agendas)))
{
}

TSeriesTree::TSeriesTree(shell::TfmAbsDbNvg& window, TNavigSpec spec)
    : QObject(&window), window_(window), spec_(std::move(spec))
{
    // The window is the QObject parent: it deletes the tree, and Of finds the tree among its
    // direct children.
    setObjectName(QStringLiteral("SeriesTree"));
    window_.twNavig->setToolTip(spec_.Hint);
    connect(window_.twNavig, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { CurrentItemChanged(current); });
}

TSeriesTree::~TSeriesTree() = default;

TSeriesTree* TSeriesTree::Of(QObject* window)
{
    return window ? window->findChild<TSeriesTree*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// --- the window's life ---------------------------------------------------------------------------

void TSeriesTree::Create()
{
    db::TTable& navig = NavigTable();
    // A table supplied by SeriesTable keeps its own database and name. The window's navigator
    // table gets both here, before it is opened.
    if (!spec_.SeriesTable) {
        if (spec_.Database)
            navig.SetDatabase(spec_.Database());
        else if (ledger::dmL)
            navig.SetDatabase(&ledger::dmL->dbS());
        navig.SetTableName(spec_.TableName);
    }
    if (!navig.Active())
        navig.Open();
    Fill();
}

void TSeriesTree::AfterCreate()
{
    // Without a stored choice (or one the settings could not make) the first
    // series is chosen, as a stored 1 would choose it.
    if (!selectedRead_)
        Select(std::min(1, SeriesNodeCount()));
    selectedRead_ = true;
    Publish();
}

void TSeriesTree::Destroy()
{
    if (destroying_)
        return;
    // Raised before anything else: from here Fill, Select, Link and Linked return at once, so
    // nothing the cancel sets off can move the tree or link again. selected_ is kept, because
    // WriteIni still stores it.
    destroying_ = true;
    publication_.reset();
    if (db::TTable* main = MainTable(); main && main->MasterSource() == &NavigSource() && InEdit(*main))
        lib::RunGuarded([&] { main->Cancel(); });
}

void TSeriesTree::Release()
{
    // A window whose rules link its main table (the invoices) owns that table
    // and closes it: the rules release their own link.
    db::TTable* main = MainTable();
    if (released_ || spec_.Changing || !main || main->MasterSource() != &NavigSource())
        return;
    released_ = true;
    lib::RunGuarded([&] {
        for (lib::TFDBGrid* grid : window_.Grids())
            grid->SetDataSource(nullptr);
        ledger::NavigShowAll(*this);
    });
}

void TSeriesTree::ReadIni(const ini::TIniFile& ini, const QString& section)
{
    if (!selectedRead_) {
        selectedRead_ = true;
        // The default 1 is the first series. With three series a stored 7 becomes 3 and a stored
        // -2 becomes 0, the root; with no series every value becomes 0.
        const int node = ini.ReadInteger(section, spec_.IniKey, 1);
        Select(std::clamp(node, 0, SeriesNodeCount()));
    }
    window_.SetNavWidth(ini.ReadInteger(section, QStringLiteral("SplitbarPos"), window_.NavWidth()));
}

void TSeriesTree::WriteIni(ini::TIniFile& ini, const QString& section) const
{
    // Without a choice the stored node stays as it was and is not overwritten with -1.
    if (selected_ >= 0)
        ini.WriteInteger(section, spec_.IniKey, selected_);
    ini.WriteInteger(section, QStringLiteral("SplitbarPos"), window_.NavWidth());
}

// The callbacks hold bare pointers to the window and to this tree, so the publication has to be
// withdrawn before either goes. ExtraRefresh is copied here: an action added after AfterCreate is
// not published.
void TSeriesTree::Publish()
{
    data::TFormEntry entry;
    entry.ClassName = window_.ClassName();
    entry.Caption = [w = &window_] { return w->windowTitle(); };
    entry.NavigatorSeries = [this] { return SelectedSeries(); };
    entry.FocusField = [w = &window_](db::TField* field) {
        w->RestoreOrBringToFront();
        QWidget* control = w->DetailControlFor(field);
        // Visibility is asked relative to the window, so a field on a hidden panel falls through
        // to its grid column.
        if (control && control->isEnabled() && control->isVisibleTo(w))
            control->setFocus(Qt::OtherFocusReason);
        else
            w->FocusGridColumn(field);
    };
    entry.Refresh.emplace_back(QStringLiteral("RefreshNavigator"), [this] { Fill(); });
    for (const auto& extra : ExtraRefresh)
        entry.Refresh.push_back(extra);
    db::TTable& nav = NavigTable();
    entry.Tables.emplace_back(nav.Name, &nav);
    publication_ = std::make_unique<data::TFormPublication>(std::move(entry));
}

// --- the tree ------------------------------------------------------------------------------------

void TSeriesTree::Fill()
{
    if (destroying_)
        return;
    // Read before the refill, since ClearTree resets selected_ to -1. On the first fill it is -1
    // already, so nothing is linked yet; ReadIni or AfterCreate makes the first choice.
    const int before = selected_;
    ++fills_;
    ledger::FillNavigRadyList(*this, spec_.Filter);
    // A refill after creation: the link follows the node now chosen (the
    // chosen series may be gone).
    if (before >= 0)
        Changed();
}

void TSeriesTree::RefreshNavigator(db::TDataSet* table)
{
    auto* t = dynamic_cast<db::TTable*>(table);
    // Names are compared, not objects, so a change reported by another table object of the same
    // name refills the tree too.
    if (t && t->TableName().compare(NavigTable().TableName(), Qt::CaseInsensitive) == 0)
        lib::RunGuarded([this] { Fill(); });
}

void TSeriesTree::OpenList()
{
    if (spec_.OpenList)
        spec_.OpenList();
}


bool TSeriesTree::Select(int node)
{
    // The count itself is a valid node: with three series 0 to 3 are accepted.
    if (node < 0 || node > SeriesNodeCount() || destroying_)
        return false;
    if (node == selected_)
        return true;
    // Stays false if the guarded step ends without an answer, and the move then counts as refused.
    bool allowed = false;
    {
        // The main table's grid and edits hear of the whole move once: the
        // link and the series located reach them together.
        const ledger::TLinkInSteps steps(MainTable());
        lib::RunGuarded([&] {
            LocateUnlinked(node);
            allowed = spec_.Changing ? spec_.Changing(*this, node) : ledger::NavigRadyChanging(*this, node);
        });
        if (allowed) {
            SelectNode(node);
            Link();
        }
    }
    if (!allowed) {
        SelectNode(selected_); // the tree shows the node it keeps
        return false;
    }
    // Outside the block, so the count and AfterChange run once the steps object is gone.
    Linked();
    return true;
}

QString TSeriesTree::SelectedSeries() const
{
    const ledger::TAuxRada* data = selected_ > 0 ? NodeData(selected_) : nullptr;
    return data ? data->Rada : QString();
}

void TSeriesTree::CurrentItemChanged(QTreeWidgetItem* current)
{
    // settingItem_ marks changes made by this class. Without it the item changes of SelectNode and
    // ClearTree would come back here as moves of the user.
    if (settingItem_ || filling_ || destroying_ || !current)
        return;
    const int node = NodeOf(current);
    if (node == selected_)
        return;
    Select(node);
}

void TSeriesTree::Changed()
{
    Link();
    Linked();
}

void TSeriesTree::Link()
{
    if (filling_ || destroying_)
        return;
    lib::RunGuarded([this] {
        db::TTable* main = MainTable();
        db::TTable& navig = NavigTable();
        // True only with a main table, so the branch for the root may dereference main without
        // another test.
        const bool linked = main && main->MasterSource() == &NavigSource();
        const ledger::TLinkInSteps steps(main);
        if (selected_ > 0) {
            if (!navig.Active())
                navig.Open();
            // The link is made or dropped only while no record is being typed. A table already
            // linked needs just the Locate below, which moves it to the other series.
            if (main && !linked && !InEdit(*main))
                ledger::NavigShowRada(*this);
            if (const ledger::TAuxRada* data = NodeData(selected_))
                navig.Locate(spec_.KeyField, data->Rada);
        } else if (linked && !InEdit(*main)) {
            ledger::NavigShowAll(*this);
        }
    });
}

void TSeriesTree::Linked()
{
    if (filling_ || destroying_)
        return;
    window_.ShowRecordCount(window_.MainDataSet());
    if (AfterChange)
        AfterChange();
}

void TSeriesTree::LocateUnlinked(int node)
{
    // Only while the main table does not follow the navigator: the link then
    // reads the chosen series at once, not the series the navigator stood on.
    db::TTable* main = MainTable();
    // The root has no data, so a move to it ends here as well.
    const ledger::TAuxRada* data = NodeData(node);
    if (!data || (main && main->MasterSource() == &NavigSource()))
        return;
    db::TTable& navig = NavigTable();
    if (!navig.Active())
        navig.Open();
    navig.Locate(spec_.KeyField, data->Rada);
}

// --- INavigRadyWindow ----------------------------------------------------------------------------

void TSeriesTree::BeginTreeUpdate()
{
    window_.twNavig->setUpdatesEnabled(false);
}

void TSeriesTree::EndTreeUpdate()
{
    window_.twNavig->setUpdatesEnabled(true);
}

void TSeriesTree::ClearTree()
{
    settingItem_ = true;
    window_.ClearNavigator();
    settingItem_ = false;
    data_.clear();
    selected_ = -1;
}

void TSeriesTree::AddRootNode(const QString& text)
{
    settingItem_ = true;
    new QTreeWidgetItem(window_.twNavig, QStringList{text});
    settingItem_ = false;
}

void TSeriesTree::AddSeriesNode(const QString& text, std::unique_ptr<ledger::TAuxRada> data)
{
    QTreeWidgetItem* root = ItemOf(0);
    // Item and data are added together or not at all. ItemOf and NodeData both index by node - 1:
    // node 3 is child 2 of the root and data_[2].
    if (!root)
        return;
    settingItem_ = true;
    new QTreeWidgetItem(root, QStringList{text});
    settingItem_ = false;
    data_.push_back(std::move(data));
}

void TSeriesTree::ExpandRoot()
{
    window_.twNavig->expandAll();
}

const ledger::TAuxRada* TSeriesTree::NodeData(int node) const
{
    return node >= 1 && node <= SeriesNodeCount() ? data_[size_t(node - 1)].get() : nullptr;
}

void TSeriesTree::SelectNode(int node)
{
    // Asks nobody and links nothing; Select and Changed see to that. Node -1 leaves the tree
    // without a current item.
    selected_ = node;
    settingItem_ = true;
    window_.twNavig->setCurrentItem(ItemOf(node));
    settingItem_ = false;
}

db::TTable& TSeriesTree::NavigTable()
{
    return spec_.SeriesTable ? spec_.SeriesTable() : *window_.NavTable();
}

db::TDataSource& TSeriesTree::NavigSource()
{
    // The link tests compare the main table's MasterSource with this source, so a spec that
    // supplies SeriesTable has to supply the matching SeriesSource.
    return spec_.SeriesSource ? spec_.SeriesSource() : *window_.NavDataSource();
}

db::TTable* TSeriesTree::MainTable()
{
    // Null when there is no main data set or it is not a TTable; the tree then works without
    // linking anything.
    return dynamic_cast<db::TTable*>(window_.MainDataSet());
}

QTreeWidgetItem* TSeriesTree::ItemOf(int node) const
{
    QTreeWidgetItem* root = window_.twNavig->topLevelItem(0);
    if (node <= 0 || !root)
        return node == 0 ? root : nullptr;
    return root->child(node - 1);
}

int TSeriesTree::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    if (!item->parent())
        return 0;
    // The inverse of ItemOf in a tree of two levels: the child with index 2 is node 3.
    return item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item)) + 1;
}

} // namespace orbela::agendas
