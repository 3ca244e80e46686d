/*
 * Lets the saved views read and change an agenda window through adapters. The window's adapter
 * passes most questions straight on and hands out adapters for grids and fields companions, made
 * at the first request and kept by the address of the object they wrap. The grid's adapter edits
 * the grid's column list in place and then tells the grid. While an update or layout lock is held
 * it only marks what changed, and a later end call passes the change on, so begin and end calls
 * have to come in pairs.
 */
#include "shell/ui/AgendaViews.h"

#include "data/utils/DataSources.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "shell/ui/TfmAbsDb.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <utility>

namespace orbela::shell {

// --- the grid's columns ----------------------------------------------------------------------

TViewGrid::TViewGrid(lib::TFDBGrid& grid) : grid_(&grid) {}

// grid_ is a QPointer and turns null when the grid is destroyed. From then on each index is
// invalid, and the methods that check here do nothing or return 0.
bool TViewGrid::Valid(int index) const
{
    return grid_ && index >= 0 && index < grid_->ColumnCount();
}

void TViewGrid::ColumnsChanged()
{
    if (layouts_ > 0 || updates_ > 0)
        columnsDirty_ = true;
    else if (grid_)
        grid_->ColumnsChanged();
}

void TViewGrid::WidthsChanged()
{
    if (layouts_ > 0 || updates_ > 0) {
        widthsDirty_ = true;
    } else if (grid_) {
        // The end of a layout lock applies the columns' widths.
        grid_->DoBeginLayout();
        grid_->DoEndLayout();
    }
}

int TViewGrid::ColumnCount() const
{
    return grid_ ? grid_->ColumnCount() : 0;
}

// The comparison is exact, so a name differing only in case is not found. If two columns share a
// field, the first one is returned.
int TViewGrid::FindColumn(const QString& fieldName) const
{
    if (!grid_)
        return -1;
    const auto& columns = grid_->Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName == fieldName)
            return int(i);
    return -1;
}

int TViewGrid::AddColumn(const QString& fieldName, const QString& title)
{
    if (!grid_)
        return -1;
    lib::TColumn c;
    c.FieldName = fieldName;
    c.Title = title;
    grid_->Columns().push_back(c);
    ColumnsChanged();
    return grid_->ColumnCount() - 1;
}

void TViewGrid::RemoveColumn(int index)
{
    if (!Valid(index))
        return;
    grid_->Columns().erase(grid_->Columns().begin() + index);
    ColumnsChanged();
}

void TViewGrid::MoveColumn(int from, int to)
{
    if (!Valid(from) || !Valid(to) || from == to)
        return;
    auto& columns = grid_->Columns();
    // A copy, not a reference: the erase below would leave a reference pointing at another column
    // or past the end.
    const lib::TColumn c = columns[size_t(from)];
    columns.erase(columns.begin() + from);
    // The target is the index the column has after the move. With A B C D, moving 1 to 3 leaves A
    // C D after the erase and gives A C D B; moving 3 to 1 gives A D B C.
    columns.insert(columns.begin() + to, c);
    ColumnsChanged();
}

int TViewGrid::ColumnWidth(int index) const
{
    if (!Valid(index))
        return 0;
    const lib::TColumn& c = grid_->Columns()[size_t(index)];
    // A column the user resized shows its width only in the title row; a
    // width set under the lock is not applied yet.
    const bool applied = !columnsDirty_ && !widthsDirty_ && c.Visible && !grid_->isColumnHidden(index)
                         && index < grid_->horizontalHeader()->count();
    if (applied) {
        const int shown = grid_->columnWidth(index);
        if (shown > 0)
            return shown;
    }
    // Reached when the grid does not show the set width yet, or shows 0. A negative stored width
    // means the column carries none, so the grid's own figure is returned.
    return c.Width >= 0 ? c.Width : grid_->columnWidth(index);
}

void TViewGrid::SetColumnWidth(int index, int width)
{
    if (!Valid(index))
        return;
    grid_->Columns()[size_t(index)].Width = width;
    WidthsChanged();
}

void TViewGrid::SetColumnReadOnly(int index, bool readOnly)
{
    if (Valid(index))
        grid_->Columns()[size_t(index)].ReadOnly = readOnly;
}

void TViewGrid::SetColumnFontColor(int index, lib::TColor color)
{
    if (!Valid(index))
        return;
    grid_->Columns()[size_t(index)].FontColor = lib::ToQColor(color);
    // A colour changes no layout, so a repaint is enough and no dirty flag is set.
    if (updates_ == 0 && layouts_ == 0)
        grid_->viewport()->update();
}

bool TViewGrid::Customized() const
{
    return grid_ && grid_->ColumnsCustomized();
}

void TViewGrid::SetCustomized()
{
    if (grid_)
        grid_->SetColumnsCustomized();
}

void TViewGrid::BeginUpdate()
{
    ++updates_;
    if (grid_)
        grid_->DoBeginUpdate();
}

void TViewGrid::EndUpdate()
{
    if (updates_ == 0)
        return;
    --updates_;
    // With a layout lock still held the flags stay set, and EndLayout handles them. In the other
    // nesting, a layout lock inside an update lock, EndLayout has already cleared them and nothing
    // is left to do here.
    if (updates_ == 0 && layouts_ == 0 && grid_ && (columnsDirty_ || widthsDirty_)) {
        // Changes made under the update lock alone.
        const bool columns = columnsDirty_;
        columnsDirty_ = widthsDirty_ = false;
        // The layout pair is needed even when only widths changed, because its end is what applies
        // them. The column set is announced inside the pair, so the widths are applied to the new
        // columns.
        grid_->DoBeginLayout();
        if (columns)
            grid_->ColumnsChanged();
        grid_->DoEndLayout();
    }
    if (grid_)
        grid_->DoEndUpdate();
}

void TViewGrid::BeginLayout()
{
    ++layouts_;
    if (grid_)
        grid_->DoBeginLayout();
}

void TViewGrid::EndLayout()
{
    if (layouts_ == 0)
        return;
    --layouts_;
    if (layouts_ == 0 && grid_ && columnsDirty_)
        grid_->ColumnsChanged(); // the widths follow at the grid's end of layout
    // Pending widths need no call of their own: DoEndLayout below applies them, so their flag is
    // simply dropped.
    if (layouts_ == 0)
        columnsDirty_ = widthsDirty_ = false;
    if (grid_)
        grid_->DoEndLayout();
    if (grid_ && updates_ == 0)
        grid_->viewport()->update();
}

namespace {

// The widths of titles measured in this process, by the titles' font and text:
// every window's hidden columns ask the same at each open and close.
struct TTitleKey {
    QFont Font;
    QString Text;
    bool operator==(const TTitleKey& other) const { return Text == other.Text && Font == other.Font; }
};

// Uses the same two members as operator==, as QHash requires: equal keys must give equal hashes. A
// member added to one has to be added to the other.
size_t qHash(const TTitleKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Font, key.Text);
}

QHash<TTitleKey, int>& TitleWidths()
{
    static QHash<TTitleKey, int> widths;
    return widths;
}

} // namespace

// With a "0" 7 pixels wide and a display width of 10, the data needs 7 * 10 + 4 = 74. A title
// measuring 90 raises that to 90 + 4 = 94; one measuring 50 leaves 74. Without a grid the answer
// is a fixed 64.
int TViewGrid::DefaultColumnWidth(const db::TField& field) const
{
    if (!grid_)
        return 64;
    // The grid's own font serves every column (and a grid without columns).
    const QFont& data = grid_->font();
    // Measured again only when the grid's font differs from the one the kept value was taken in.
    if (!zero_ || zero_->first != data)
        zero_.emplace(data, QFontMetrics(data).horizontalAdvance(QLatin1Char('0')));
    int width = zero_->second * field.DisplayWidth() + 4;
    if (grid_->Options() & lib::dgTitles) {
        TTitleKey key{grid_->horizontalHeader()->font(), field.DisplayLabel()};
        auto& widths = TitleWidths();
        auto it = widths.constFind(key);
        if (it == widths.cend()) {
            const int measured = grid_->TitleTextWidth(key.Text);
            // The title is measured before this line because the move empties the key.
            it = widths.insert(std::move(key), measured);
        }
        width = std::max(width, *it + 4);
    }
    return width;
}

// --- the window ------------------------------------------------------------------------------

TAgendaViewWindow::TAgendaViewWindow(TfmAbsDb& window) : window_(window) {}

TAgendaViewWindow::~TAgendaViewWindow() = default;

QString TAgendaViewWindow::GetFormKey() const
{
    return window_.GetFormKey();
}

data::TDataSources& TAgendaViewWindow::DataSources()
{
    return window_.DataSources;
}

QString TAgendaViewWindow::DataSourceName(const db::TDataSource* dataSource) const
{
    return window_.DataSourceName(dataSource);
}

db::TDataSource* TAgendaViewWindow::ActiveDataSource() const
{
    return window_.ActiveDataSource();
}

IViewFieldsInfo* TAgendaViewWindow::FieldsInfo(const db::TDataSource* dataSource)
{
    lib::TFFieldsInfo* info = window_.FieldsInfoOfDataSource(const_cast<db::TDataSource*>(dataSource));
    if (!info)
        return nullptr;
    auto& adapter = infos_[info];
    if (!adapter || adapter->Info() != info)
        adapter = std::make_unique<TViewFieldsInfo>(*info);
    return adapter.get();
}

// The lock counters and dirty flags live in the adapter, so repeated calls for one grid must
// return the same object; otherwise a lock begun on one adapter would be ended on another. The map
// owns it, and callers get a plain pointer.
IViewGrid* TAgendaViewWindow::Grid(const db::TDataSource* dataSource)
{
    lib::TFDBGrid* grid = window_.GridFor(dataSource, true);
    if (!grid)
        return nullptr;
    auto& adapter = grids_[grid];
    // A new grid may be allocated at the address of a destroyed one. The old adapter's QPointer is
    // null by then, so the comparison fails and a fresh adapter, without old locks or flags,
    // replaces it.
    if (!adapter || adapter->Grid() != grid)
        adapter = std::make_unique<TViewGrid>(*grid);
    return adapter.get();
}

bool TAgendaViewWindow::GridWaits(const db::TDataSource* dataSource) const
{
    return window_.GridWaits(dataSource);
}

void TAgendaViewWindow::WhenGridBuilt(const db::TDataSource* dataSource, std::function<void()> apply)
{
    window_.WhenGridBuilt(dataSource, std::move(apply));
}

void TAgendaViewWindow::AdjustViewColumns(TDataPohled& part)
{
    window_.AdjustViewColumns(part);
}

bool TAgendaViewWindow::SetsOwnFilter(const db::TDataSource* dataSource) const
{
    return window_.SetsOwnFilter(dataSource);
}

bool TAgendaViewWindow::GetViewStamp(TViewStamp& stamp) const
{
    stamp = {};
    const data::TDataSources& sources = window_.DataSources;
    for (int i = 0; i < sources.Count(); ++i) {
        db::TDataSource* source = sources.GetDataSource(i);
        db::TDataSet* ds = source ? source->DataSet() : nullptr;
        const lib::TFDBGrid* grid = TfmAbsMdiData::GridOfDataSource(&window_, source);
        const lib::TFFieldsInfo* info = window_.FieldsInfoOfDataSource(source);
        // Each source adds these six numbers, with 0 for whatever is absent. An open or closed
        // TTable whose filter the window does not set adds 2 + 3 more, 11 numbers in all, and
        // three texts.
        stamp.Numbers.insert(stamp.Numbers.end(),
                             {quintptr(source), quintptr(ds), quintptr(grid), grid ? grid->ColumnsRevision() : 0,
                              quintptr(info), info ? info->Revision() : 0});
        if (!ds)
            continue;
        stamp.Numbers.insert(stamp.Numbers.end(), {quint64(ds->FieldCount()), quint64(ds->Active())});
        // A filter set by the window itself is left out, so its changes do not alter the stamp.
        if (!window_.SetsOwnFilter(source)) {
            stamp.Numbers.insert(stamp.Numbers.end(), {quint64(ds->Filtered()), quint64(ds->FilterCaseInsensitive()),
                                                       quint64(ds->FilterNoPartialCompare())});
            stamp.Texts << ds->Filter();
        }
        if (const auto* table = dynamic_cast<const db::TTable*>(ds))
            stamp.Texts << table->IndexName() << table->IndexFieldNames();
    }
    return true;
}

} // namespace orbela::shell
