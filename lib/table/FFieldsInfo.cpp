/*
 * Keeps, for the fields of one dataset, the sort direction, tab-stop and duplicate flags, and
 * carries a changed sort order out on the data. A data link reports when the dataset opens, closes
 * or changes, and the items are then rebuilt or checked against the table's index. In items_ the
 * sort keys stand first, keyCount_ of them in key order, and the other fields follow with Order 0.
 * A title click changes these orders, then ReOrderDataSet looks for an index, a work order or a
 * query to match. Registered grids and labels are told to redraw, and revision_ rises when the
 * items change.
 */
#include "lib/table/FFieldsInfo.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/tables/TableUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/text/PlainNames.h"

#include <algorithm>

namespace orbela::lib {

namespace {

// Names are trimmed and blank parts dropped: "A; ;B " gives A and B.
QStringList SplitFields(const QString& s)
{
    QStringList r;
    for (const QString& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index whose field list is the wanted list or begins with it (up to a ";").
bool IndexBeginsWith(const db::TIndexDef& ix, const QString& wanted)
{
    // An index on A;B;C serves the wanted list "a;b" but not "B;C", since the match must start at
    // the first field. An empty wanted list matches no index.
    const QStringList have = ix.FieldList();
    const QStringList want = SplitFields(wanted);
    if (want.isEmpty() || want.size() > have.size())
        return false;
    for (int i = 0; i < want.size(); ++i)
        if (!SameName(have[i], want[i]))
            return false;
    return true;
}

// An empty index name stands for the primary index. The result is null when no such index is
// defined, and callers must test for that.
const db::TIndexDef* CurrentIndexDef(const db::TTable& table)
{
    return table.IndexName().isEmpty() ? table.IndexDefs().Primary() : table.IndexDefs().Find(table.IndexName());
}

} // namespace

QString FieldsInfoAssertText(const QString& text)
{
    return text + QStringLiteral(" (FFieldsInfo)");
}

// It throws every time. Callers rely on not coming back from it, as they use the checked pointer
// or iterator straight afterwards.
void FieldsInfoAssert(const QString& text)
{
    throw EInternalError(FieldsInfoAssertText(text));
}

// --- the data link ---------------------------------------------------------------------

class TFFieldsInfo::TLink : public db::TDataLink {
public:
    // The link holds a plain reference, which is sound because the owner holds the link in a
    // unique_ptr and so outlives it.
    explicit TLink(TFFieldsInfo& owner) : owner_(owner) {}

protected:
    void ActiveChanged() override { owner_.ActiveChanged(); }
    void DataSetChanged() override { owner_.DataSetChanged(); }
    void EditingChanged() override {}

private:
    TFFieldsInfo& owner_;
};

// --- life cycle ---------------------------------------------------------------------------

TFFieldsInfo::TFFieldsInfo(QObject* owner)
    : QObject(owner), link_(std::make_unique<TLink>(*this))
{
}

TFFieldsInfo::~TFFieldsInfo()
{
    // Set before the link is unbound: unbinding can report a change of state, and the two handlers
    // must then leave the half-destroyed object alone.
    destroying_ = true;
    items_.clear();
    itemPlacesMade_ = false;
    link_->SetDataSource(nullptr);
}

db::TDataSource* TFFieldsInfo::DataSource() const
{
    return link_->DataSource();
}

void TFFieldsInfo::SetDataSource(db::TDataSource* source)
{
    if (source == link_->DataSource())
        return;
    // Binding the link reports the active state, which rebuilds the items.
    link_->SetDataSource(source);
}

bool TFFieldsInfo::IsActive() const
{
    return link_->Active();
}

db::TDataSet* TFFieldsInfo::GetDataSet() const
{
    return link_->DataSet();
}

void TFFieldsInfo::ActiveChanged()
{
    if (destroying_)
        return;
    Rebuild();
}

void TFFieldsInfo::DataSetChanged()
{
    if (destroying_)
        return;
    // A rebuild sets all tab-stop and duplicate flags back to false, so it happens only when the
    // index really differs from the orders held here.
    if (OrdersDifferFromIndex())
        Rebuild();
}

void TFFieldsInfo::Rebuild()
{
    // The items start in the dataset's field order with no flags. For an inactive dataset the list
    // simply stays empty, and grids and labels are not notified.
    ++revision_;
    items_.clear();
    itemPlacesMade_ = false;
    keyCount_ = 0;
    const bool active = IsActive();
    if (active) {
        db::TDataSet* ds = GetDataSet();
        items_.reserve(size_t(ds->FieldCount()));
        for (int i = 0; i < ds->FieldCount(); ++i)
            items_.push_back(TFFieldsInfoItem{ds->Fields(i).FieldName(), 0, false, false});
    }
    // This must follow the filling of items_, because it looks the index fields up there and moves
    // them to the front.
    ReadOrderFromIndex();
    if (active) {
        GridsLayoutChanged();
        LabelsLayoutChanged();
    }
}

bool TFFieldsInfo::OrdersDifferFromIndex() const
{
    auto* table = dynamic_cast<db::TTable*>(GetDataSet());
    if (!table || !IsActive())
        return false;
    const db::TIndexDef* ix = CurrentIndexDef(*table);
    // Without an index definition there is nothing to compare with, so the orders count as
    // matching.
    if (!ix)
        return false;
    // An index has one direction for all its fields: 2 is descending, 1 ascending. An ascending
    // index on B;A is matched by items that begin with B and A, both with Order 1.
    const quint8 direction = ix->IsDescending() ? 2 : 1;
    const QStringList fields = ix->FieldList();
    for (int i = 0; i < fields.size(); ++i) {
        if (i >= int(items_.size()))
            return true;
        const TFFieldsInfoItem& item = items_[size_t(i)];
        if (!SameName(item.FieldName, fields[i]) || item.Order != direction)
            return true;
    }
    return false;
}

// --- registration -----------------------------------------------------------------------

std::vector<IFieldsInfoGrid*> TFFieldsInfo::LiveGrids()
{
    // The QPointer turns null when the grid object is destroyed, so a grid that never called
    // RemoveGrid drops out here. The result is a separate vector, so a grid that registers or
    // removes itself while being notified does not upset the caller's loop.
    grids_.erase(std::remove_if(grids_.begin(), grids_.end(), [](const TGridEntry& e) { return e.Object.isNull(); }),
                 grids_.end());
    std::vector<IFieldsInfoGrid*> r;
    for (const TGridEntry& e : grids_)
        r.push_back(e.Grid);
    return r;
}

std::vector<IFieldsInfoLabel*> TFFieldsInfo::LiveLabels()
{
    // Works like LiveGrids: labels already destroyed are dropped before the interface pointers are
    // handed out.
    labels_.erase(std::remove_if(labels_.begin(), labels_.end(), [](const TLabelEntry& e) { return e.Object.isNull(); }),
                  labels_.end());
    std::vector<IFieldsInfoLabel*> r;
    for (const TLabelEntry& e : labels_)
        r.push_back(e.Label);
    return r;
}

int TFFieldsInfo::GridCount() const
{
    // Being const, the count skips destroyed entries but leaves them for the next LiveGrids to
    // erase.
    return int(std::count_if(grids_.begin(), grids_.end(), [](const TGridEntry& e) { return !e.Object.isNull(); }));
}

int TFFieldsInfo::LabelCount() const
{
    return int(std::count_if(labels_.begin(), labels_.end(), [](const TLabelEntry& e) { return !e.Object.isNull(); }));
}

void TFFieldsInfo::AddGrid(IFieldsInfoGrid* grid)
{
    if (!grid)
        return;
    for (IFieldsInfoGrid* g : LiveGrids())
        if (g == grid)
            FieldsInfoAssert(QStringLiteral("Pokus o duplicitni zarazeni mrizky do seznamu"));
    // The interface pointer alone cannot tell whether the grid still exists, so the entry pairs it
    // with a guarded pointer to its QObject.
    grids_.push_back(TGridEntry{QPointer<QObject>(grid->GridObject()), grid});
}

void TFFieldsInfo::RemoveGrid(IFieldsInfoGrid* grid)
{
    if (!grid)
        FieldsInfoAssert(QStringLiteral("RemoveGrid: AGrid je nil"));
    // Called for its clean-up only: a destroyed grid whose address was used again could otherwise
    // be found in place of the living one.
    LiveGrids();
    auto it = std::find_if(grids_.begin(), grids_.end(), [&](const TGridEntry& e) { return e.Grid == grid; });
    if (it == grids_.end())
        FieldsInfoAssert(QStringLiteral("RemoveGrid: pokus odstranit nezarazenou mrizku <%1>")
                             .arg(grid->GridObject() ? grid->GridObject()->objectName() : QString()));
    grids_.erase(it);
}

void TFFieldsInfo::AddLabel(QObject* label)
{
    // The cast goes sideways from QObject to the interface. It gives null for a null label as well
    // as for a widget of another kind, and both are refused.
    auto* l = dynamic_cast<IFieldsInfoLabel*>(label);
    if (!l)
        FieldsInfoAssert(QStringLiteral("AddLabel: ALabel neni TFLabel"));
    for (IFieldsInfoLabel* have : LiveLabels())
        if (have == l)
            FieldsInfoAssert(QStringLiteral("AddLabel: duplicitni vyskyt TLabel=") + l->LabelText());
    labels_.push_back(TLabelEntry{QPointer<QObject>(label), l});
}

void TFFieldsInfo::RemoveLabel(QObject* label)
{
    auto* l = dynamic_cast<IFieldsInfoLabel*>(label);
    LiveLabels();
    // A null or foreign label matches no entry and so ends in the assertion, just like one that
    // was not registered.
    auto it = std::find_if(labels_.begin(), labels_.end(),
                           [&](const TLabelEntry& e) { return l && e.Label == l; });
    if (it == labels_.end())
        FieldsInfoAssert(QStringLiteral("RemoveLabel: nezarazeny TLabel <%1>").arg(l ? l->LabelText() : QString()));
    labels_.erase(it);
}

void TFFieldsInfo::GridsLayoutChanged()
{
    for (IFieldsInfoGrid* g : LiveGrids())
        g->FieldsInfoLayoutChanged();
}

void TFFieldsInfo::LabelsLayoutChanged()
{
    for (IFieldsInfoLabel* l : LiveLabels())
        l->FieldsInfoLayoutChanged();
}

void TFFieldsInfo::RedrawField(const QString& fieldName)
{
    if (!IsActive())
        return;
    // Grids receive the field name and decide for themselves what to repaint; labels are picked
    // here by their field name.
    for (IFieldsInfoGrid* g : LiveGrids())
        g->InvalidateFieldTitles(fieldName);
    for (IFieldsInfoLabel* l : LiveLabels())
        if (SameName(l->LabelFieldName(), fieldName))
            l->FieldsInfoLayoutChanged();
}

// --- items ------------------------------------------------------------------------------------

int TFFieldsInfo::IndexOfItem(const QString& fieldName) const
{
    // Names of printable ASCII compare without regard to case as they do
    // folded: when every item's name is such, they are found in an index of
    // the items' places keyed without regard to ASCII case, made again after
    // the items change. Any other name is compared with each item's.
    if (text::IsPlainName(fieldName)) {
        // The lookup table is built on first use, even in this const method. Code that moves, adds
        // or removes items must reset itemPlacesMade_ or call PlaceItems, otherwise a lookup
        // returns the wrong place.
        if (!itemPlacesMade_) {
            itemPlaces_.Clear();
            itemPlaces_.Reserve(qsizetype(items_.size()));
            itemPlacesAll_ = true;
            for (size_t i = 0; i < items_.size(); ++i) {
                const QString& name = items_[i].FieldName;
                itemPlacesAll_ = itemPlacesAll_ && text::IsPlainName(name);
                itemPlaces_.AddFirst(name, int(i)); // the first of a name wins
            }
            itemPlacesMade_ = true;
        }
        // One item with a name that is not plain makes the table unusable for all of them, and the
        // plain scan below decides instead.
        if (itemPlacesAll_) {
            const int* place = itemPlaces_.Find(fieldName);
            return place ? *place : -1;
        }
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameName(items_[i].FieldName, fieldName))
            return int(i);
    return -1;
}

void TFFieldsInfo::PlaceItems(size_t from, size_t to)
{
    // Call it after items_ has changed; both ends of the range are included. If the table has not
    // been built there is nothing to mend, as the next lookup builds it from the new order.
    if (!itemPlacesMade_)
        return;
    // Only an index of distinct plain names can be mended in place: with a
    // name twice, which item comes first may have changed.
    if (!itemPlacesAll_ || size_t(itemPlaces_.Size()) != items_.size()) {
        itemPlacesMade_ = false;
        return;
    }
    for (size_t j = from; j <= to && j < items_.size(); ++j)
        itemPlaces_[items_[j].FieldName] = int(j);
}

TFFieldsInfoItem* TFFieldsInfo::FindItem(const QString& fieldName)
{
    // The pointer leads into the vector, so it must not be kept across SetItemOrder or Rebuild,
    // which move or replace the items.
    const int i = IndexOfItem(fieldName);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

const TFFieldsInfoItem* TFFieldsInfo::FindItem(const QString& fieldName) const
{
    const int i = IndexOfItem(fieldName);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

TFFieldsInfoItem& TFFieldsInfo::ItemOrAssert(const QString& fieldName, const QString& operation)
{
    TFFieldsInfoItem* item = FindItem(fieldName);
    if (!item)
        FieldsInfoAssert(operation + QStringLiteral(": udaj ") + fieldName + QStringLiteral(" nenalezen"));
    return *item;
}

void TFFieldsInfo::ClearOrders()
{
    // The revision rises only if there were keys to remove. Items keep their places, so the former
    // keys stay in front as ordinary fields and itemPlaces_ remains correct.
    if (keyCount_ > 0)
        ++revision_;
    keyCount_ = 0;
    for (TFFieldsInfoItem& item : items_)
        item.Order = 0;
}

// Moves one item so that the keys stay together at the front. With A1 B1 C0 D0 and two keys,
// giving D order 2 yields A1 B1 D2 C0 and three keys. Taking A out of the first list with order 0
// yields B1 C0 D0 A0 and one key.
void TFFieldsInfo::SetItemOrder(const QString& fieldName, quint8 order)
{
    const int i = IndexOfItem(fieldName);
    if (i < 0)
        FieldsInfoAssert(QStringLiteral("chyba: neaktualizovany seznam"));
    // An unchanged order leaves place and revision alone, so setting the same key twice does not
    // move it.
    if (items_[size_t(i)].Order == order)
        return;
    ++revision_;
    // A copy is needed because the erase destroys the original before it is inserted again.
    TFFieldsInfoItem item = items_[size_t(i)];
    item.Order = order;
    items_.erase(items_.begin() + i);
    int to = i; // the item's new place
    if (order == 0) {
        items_.push_back(item);
        to = int(items_.size()) - 1;
        if (i < keyCount_)
            --keyCount_;
    } else if (i >= keyCount_) {
        // A new key goes behind the existing ones and becomes the least significant.
        to = keyCount_;
        items_.insert(items_.begin() + keyCount_, item);
        ++keyCount_;
    } else {
        items_.insert(items_.begin() + i, item); // a key that only changes direction keeps its place
    }
    PlaceItems(size_t(std::min(i, to)), size_t(std::max(i, to))); // the items between moved by one
    for (size_t j = size_t(keyCount_); j < items_.size(); ++j)
        items_[j].Order = 0;
}

quint8 TFFieldsInfo::GetOrder(const QString& fieldName, int* position) const
{
    const int i = IndexOfItem(fieldName);
    const quint8 order = i < 0 ? 0 : items_[size_t(i)].Order;
    // For a key the index in items_ is also its rank, with 0 for the leading key; a field that is
    // no key, or is unknown, reports -1.
    if (position)
        *position = order == 0 ? -1 : i;
    return order;
}

void TFFieldsInfo::SetOrder(const QString& fieldName, quint8 order, bool keepOthers)
{
    if (!IsActive())
        FieldsInfoAssert(QStringLiteral("SetOrder: DataSet neni aktivni"));
    if (!keepOthers) {
        ClearOrders();
        // The master-link fields always lead the keys of a detail table.
        auto* table = dynamic_cast<TFTable*>(GetDataSet());
        if (table && table->MasterSource()) {
            // The link fields are read from the table's index and not from the items, whose orders
            // have just been cleared. With one master field and the index Id;Date, a click on Date
            // sets Id first and then Date, both in the same direction.
            const QStringList fields = SplitFields(GetIndexFields(*table));
            const int n = int(SplitFields(table->MasterFields()).size());
            for (int i = 0; i < n && i < fields.size(); ++i)
                SetItemOrder(fields[i], order);
        }
    }
    SetItemOrder(fieldName, order);
}

quint8 TFFieldsInfo::NextOrder(const QString& fieldName, bool& addKey) const
{
    const int i = IndexOfItem(fieldName);
    if (i < 0)
        return 0;
    // Clicks lead from 0 to 1 to 2 and back to 0, that is unsorted, ascending, descending.
    const quint8 cycle = quint8((items_[size_t(i)].Order + 1) % 3);
    // The cycle is free when a work query can sort by mixed directions, when the other keys will
    // be replaced anyway, or when there are none. The rules below serve index sorting, where all
    // keys share one direction.
    if (UseWrkQuery || !addKey || keyCount_ == 0)
        return cycle;
    // keyCount_ is above 0 here, so item 0 is the leading key.
    if (i == 0) {
        if (cycle == 2)
            addKey = false; // a descending leading key replaces all other keys
        return cycle;
    }
    // Behind an ascending leading key another field can only be switched between ascending and
    // none; descending would need mixed directions.
    if (items_[0].Order == 1)
        return items_[size_t(i)].Order == 1 ? 0 : 1;
    // Behind a descending leading key no further key is accepted.
    return 0;
}

void TFFieldsInfo::ReadOrderFromIndex()
{
    // The same keys read again change nothing: the revision stays.
    const quint64 revision = revision_;
    // The copy is taken first because the steps clear and set the orders again, raising the
    // revision even when they arrive at the same keys.
    const std::vector<TFFieldsInfoItem> keys(items_.begin(), items_.begin() + keyCount_);
    ReadOrderFromIndexSteps();
    const auto sameKey = [](const TFFieldsInfoItem& a, const TFFieldsInfoItem& b) {
        return a.FieldName == b.FieldName && a.Order == b.Order;
    };
    if (size_t(keyCount_) == keys.size() && std::equal(keys.begin(), keys.end(), items_.begin(), sameKey))
        revision_ = revision;
}

void TFFieldsInfo::ReadOrderFromIndexSteps()
{
    // The clearing comes before the tests, so an inactive dataset, a query or a table without an
    // index ends up with no keys.
    ClearOrders();
    if (!IsActive())
        return;
    // Mended: a data source bound to a query (its own or the work query) has
    // no index to read; its orders stay clear. Raising here would stop every
    // activation of a query-bound companion, so the query route could not run.
    auto* table = dynamic_cast<db::TTable*>(GetDataSet());
    if (!table)
        return;
    table->UpdateIndexDefs();
    const db::TIndexDef* ix = CurrentIndexDef(*table);
    if (!ix)
        return;
    const quint8 order = ix->IsDescending() ? 2 : 1;
    // Each call appends behind the previous key, which keeps the index's field order: items A B C
    // and an index on B;A become B A C.
    for (const QString& name : ix->FieldList())
        if (FindItem(name)) // a field the dataset lacks is passed over
            SetItemOrder(name, order);
}

TSortKeys TFFieldsInfo::GetSortKeys() const
{
    // Keys A ascending and B descending give the index fields "A;B", Descending false and an SQL
    // order of A ASC,B DESC with the names quoted. Descending follows the leading key alone; only
    // the SQL text carries each key's own direction.
    TSortKeys keys;
    if (keyCount_ == 0)
        return keys;
    QStringList names, sql;
    for (int i = 0; i < keyCount_; ++i) {
        const TFFieldsInfoItem& item = items_[size_t(i)];
        names << item.FieldName;
        sql << db::QuoteIdentifier(item.FieldName) + (item.Order == 2 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    keys.IndexFields = names.join(QLatin1Char(';'));
    keys.Descending = items_[0].Order == 2;
    keys.SqlOrder = sql.join(QLatin1Char(','));
    return keys;
}

// --- re-ordering ---------------------------------------------------------------------------

void TFFieldsInfo::TitleClick(db::TField* field, bool shift)
{
    if (sys::CanSortField(field)) {
        bool addKey = shift;
        // NextOrder may clear addKey, and SetOrder then drops the other keys even though Shift was
        // held. A second Shift click on an ascending leading key does this without a work query.
        const quint8 order = NextOrder(field->FieldName(), addKey);
        SetOrder(field->FieldName(), order, addKey);
    }
    // Runs for a field that cannot be sorted as well, applying the orders already set.
    ReOrderDataSet();
}

// Tries the table's own means in turn: the primary index when no fields are wanted, then an index
// that begins with them in the right direction, then a work order. The answer is false only when
// fields are wanted and the table has no primary index, which leaves the query route to the
// caller.
bool TFFieldsInfo::ReOrderByIndex(db::TTable& table, const QString& indexFields, bool descending, bool& changed)
{
    changed = false;
    if (!table.Active())
        FieldsInfoAssert(QStringLiteral("FDBGrid.ReOrderByIndex: Table must be active!"));
    table.UpdateIndexDefs();
    const std::optional<db::TIndexDef> primary = FindPrimaryIndex(table);
    if (!primary) {
        if (indexFields.isEmpty()) {
            ClearOrders();
            return true;
        }
        return false;
    }
    if (indexFields.isEmpty()) {
        table.SetIndexName(QString());
        ReadOrderFromIndex();
        return true;
    }
    for (const db::TIndexDef& ix : table.IndexDefs()) {
        if (IndexBeginsWith(ix, indexFields) && ix.IsDescending() == descending) {
            // Compared before the switch, since afterwards both names would be equal. An index
            // already in force reports no change, and the caller then keeps the marked rows.
            changed = !SameName(table.IndexName(), ix.Name);
            table.SetIndexName(ix.Name);
            return true;
        }
    }
    // No index fits: the cursor reads the table in a work order. It stays open
    // on its record; the bound controls get one reset when they are enabled.
    table.DisableControls();
    // The message is held back until the controls are enabled again; asserting inside the handler
    // would skip EnableControls.
    QString error;
    try {
        table.SetWorkOrder(indexFields, descending);
    } catch (const db::EDatabaseError& e) {
        error = e.Message();
    }
    table.EnableControls();
    changed = true;
    if (!error.isNull())
        FieldsInfoAssert(QStringLiteral("ReOrderByIndex: chyba pri vytvareni pracovniho indexu: ") + error);
    return true;
}

void TFFieldsInfo::ReOrderByQuery(bool fromTable, const QString& orderList)
{
    // With fromTable the work query is made on first use and reused later, reading the remembered
    // table. Otherwise the bound dataset must be a TQuery, which ReOrderDataSetSteps has checked
    // before calling.
    db::TQuery* query = nullptr;
    QString firstLine;
    if (fromTable) {
        if (!rememberedTable_ || !rememberedTable_->Database())
            FieldsInfoAssert(QStringLiteral("ReOrderByQuery: chybi tabulka"));
        if (!workQuery_) {
            workQuery_ = std::make_unique<db::TQuery>(rememberedTable_->Database()->Session());
            workQuery_->Name = QStringLiteral("WrkQuery");
        }
        query = workQuery_.get();
        query->Close();
        query->SetDatabase(rememberedTable_->Database());
        query->AutoCalcFields = rememberedTable_->AutoCalcFields;
        firstLine = QStringLiteral("SELECT * FROM \"%1\"").arg(rememberedTable_->TableName());
    } else {
        query = dynamic_cast<db::TQuery*>(GetDataSet());
        query->Close();
        // Only the first line of the SQL is kept, which removes an ORDER BY line added by an
        // earlier call. The SELECT therefore has to stand entirely on that line.
        firstLine = query->SQL().section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    QString sql = firstLine;
    if (!orderList.isEmpty())
        sql += QStringLiteral("\nORDER BY ") + orderList;
    else
        sys::InfoBox(QString(), QStringLiteral("DBG Query: nastaveno fyzicke poradi vet?"));
    query->SetSQL(sql);
    // The query's result is a read-only picture of the data (the layer has no
    // live query results).
    query->Open();
}

void TFFieldsInfo::ReOrderDataSet()
{
    bool done = false;
    try {
        done = ReOrderDataSetSteps();
    } catch (...) {
        // The orders are put right before the exception goes on, so the titles agree with the rows
        // by the time the caller reports it.
        OrdersOfTheData();
        throw;
    }
    if (!done)
        OrdersOfTheData();
}

void TFFieldsInfo::OrdersOfTheData()
{
    // The orders were set before the data was asked to follow them: where it
    // could not, they are read back from the table, so the title arrows show
    // the order the rows have. A query's order is its own SQL: kept as set.
    if (!dynamic_cast<db::TTable*>(GetDataSet()))
        return;
    try {
        ReadOrderFromIndex();
    } catch (...) {
        ClearOrders(); // no index to read: no arrow rather than a wrong one
    }
    for (IFieldsInfoGrid* g : LiveGrids())
        g->InvalidateTitles();
    LabelsLayoutChanged();
}

bool TFFieldsInfo::ReOrderDataSetSteps()
{
    sys::TWaitCursor busy;
    // The keys are taken before any dataset is touched: closing a table or binding another dataset
    // can rebuild the items, and the chosen order would be lost.
    const TSortKeys keys = GetSortKeys();
    db::TDataSet* ds = GetDataSet();
    if (!ds)
        return true;
    // On every way out, exceptions included, the dataset bound at that moment is opened. Errors
    // are swallowed because an exception leaving a destructor would end the program. It is
    // declared after busy and so runs first, with the busy cursor still on.
    struct OpenAtEnd {
        TFFieldsInfo& self;
        ~OpenAtEnd()
        {
            try {
                if (db::TDataSet* d = self.GetDataSet())
                    d->Open();
            } catch (...) {
            }
        }
    } openAtEnd{*this};

    if (auto* table = dynamic_cast<db::TTable*>(ds)) {
        // Kept for the way back: once the work query is bound, this pointer is the only route to
        // the table.
        rememberedTable_ = table;
        bool changed = false;
        if (ReOrderByIndex(*table, keys.IndexFields, keys.Descending, changed)) {
            if (changed) {
                if (auto* ft = dynamic_cast<TFTable*>(table)) {
                    // The marks are cleared only when the order really changed, and the handler is
                    // called after that, so it sees no marked rows.
                    ft->MarkedRows().Clear();
                    if (OnReOrderDataSet)
                        OnReOrderDataSet(*this);
                }
            }
        } else if (UseWrkQuery) {
            // The query is opened while the table is still bound; if that fails, the exception
            // leaves the data source on the table.
            ReOrderByQuery(true, keys.SqlOrder);
            table->Close();
            DataSource()->SetDataSet(workQuery_.get());
        } else {
            return false; // no primary index: the table keeps its order
        }
    } else if (workQuery_ && ds == workQuery_.get()) {
        db::TTable* table = rememberedTable_;
        // ReOrderByIndex requires an open table, and the table was closed when the work query took
        // over.
        table->Open();
        bool changed = false;
        if (ReOrderByIndex(*table, keys.IndexFields, keys.Descending, changed)) {
            // The source is moved to the table before the query is closed, so the bound controls
            // do not pass through a closed dataset.
            DataSource()->SetDataSet(table);
            workQuery_->Close();
        } else {
            // Still no index for these keys: the table is closed again and the work query is
            // reopened with the new order.
            table->Close();
            ReOrderByQuery(true, keys.SqlOrder);
        }
    } else if (dynamic_cast<db::TQuery*>(ds)) {
        ReOrderByQuery(false, keys.SqlOrder);
    } else {
        FieldsInfoAssert(QStringLiteral("FDBGrid.ReOrderDataSet: DataSet is neither Table nor Query!"));
    }
    return true;
}

// --- tab stops and duplication ---------------------------------------------------------------

bool TFFieldsInfo::GetTabelator(const QString& fieldName) const
{
    if (!IsActive())
        return false;
    const TFFieldsInfoItem* item = FindItem(fieldName);
    // An unknown field reads as false here, while the setters raise an assertion for it.
    return item && item->Tab;
}

bool TFFieldsInfo::GetDuplikace(const QString& fieldName) const
{
    if (!IsActive())
        return false;
    const TFFieldsInfoItem* item = FindItem(fieldName);
    return item && item->Dupl;
}

void TFFieldsInfo::GetDuplTab(const QString& fieldName, bool& dupl, bool& tab) const
{
    dupl = GetDuplikace(fieldName);
    tab = GetTabelator(fieldName);
}

void TFFieldsInfo::SetTabelator(const QString& fieldName, bool value)
{
    TFFieldsInfoItem& item = ItemOrAssert(fieldName, QStringLiteral("SetTabelator"));
    if (item.Tab == value)
        return;
    ++revision_;
    item.Tab = value;
    // Tab stops are applied in every grid, but only the titles and labels of this one field are
    // redrawn.
    for (IFieldsInfoGrid* g : LiveGrids())
        g->ApplyTabStops();
    RedrawField(fieldName);
}

void TFFieldsInfo::SetDuplikace(const QString& fieldName, bool value)
{
    TFFieldsInfoItem& item = ItemOrAssert(fieldName, QStringLiteral("SetDuplikace"));
    if (item.Dupl == value)
        return;
    ++revision_;
    item.Dupl = value;
    RedrawField(fieldName);
}

void TFFieldsInfo::BatchSetTabelator(const QString& fieldName, bool value)
{
    // The Batch setters change the item and the revision but notify nobody. After a series of them
    // BatchApply has to be called once, or grids and labels keep showing the old flags.
    TFFieldsInfoItem& item = ItemOrAssert(fieldName, QStringLiteral("BatchSetTabelator"));
    if (item.Tab != value)
        ++revision_;
    item.Tab = value;
}

void TFFieldsInfo::BatchSetDuplikace(const QString& fieldName, bool value)
{
    TFFieldsInfoItem& item = ItemOrAssert(fieldName, QStringLiteral("BatchSetDuplikace"));
    if (item.Dupl != value)
        ++revision_;
    item.Dupl = value;
}

void TFFieldsInfo::BatchSetDuplTab(const QString& fieldName, bool dupl, bool tab)
{
    TFFieldsInfoItem& item = ItemOrAssert(fieldName, QStringLiteral("BatchSetDuplTab"));
    // Both flags are compared together, so changing the two at once raises the revision by one.
    if (item.Dupl != dupl || item.Tab != tab)
        ++revision_;
    item.Dupl = dupl;
    item.Tab = tab;
}

void TFFieldsInfo::BatchApply()
{
    // Nothing here records which items were changed, so every live grid and label is refreshed in
    // full.
    for (IFieldsInfoGrid* g : LiveGrids())
        g->ApplyTabStops();
    GridsLayoutChanged();
    LabelsLayoutChanged();
}

int TFFieldsInfo::TabCount() const
{
    return int(std::count_if(items_.begin(), items_.end(), [](const TFFieldsInfoItem& i) { return i.Tab; }));
}

bool TFFieldsInfo::AnyDupl() const
{
    return std::any_of(items_.begin(), items_.end(), [](const TFFieldsInfoItem& i) { return i.Dupl; });
}

} // namespace orbela::lib
