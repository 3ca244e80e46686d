/*
 * Captures a window's columns, sort keys, flags and filters into a view, stores the view, loads it
 * and puts it back on the window. A TFormPohledy lists the stored views of a window and creates
 * TFormPohled objects, which hold one TDataPohled per data source with its columns and filter.
 * Capture and Load both fill the parts and pass the columns through the dictionary; Apply drives
 * the dataset and the grid. At the open ApplyAktualniPohled may remember a stamp of the window, by
 * which SaveAktualniPohled can skip the whole save at the close.
 */
#include "shell/views/Views.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/utils/DataSources.h"
#include "lib/filter/FFilter.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Collation.h"
#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/views/ViewStore.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace orbela::shell {

using views::PohlData;
using views::Pohledy;
using views::PohlSloupce;

namespace {

// The texts a view's stored rows are compared by: a number as a stored REAL
// reads, a flag as 0 or 1, a missing value apart from both.
QString Num(double value) { return QString::number(value, 'g', 17); }
QString Flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
// NULL gives "-", a text Num gives for no number, so a missing value does not match a captured
// one.
QString StoredNum(const db::TStmt& st, int column) { return st.IsNull(column) ? QStringLiteral("-") : Num(st.Column(column).toDouble()); }
QString StoredFlag(const db::TStmt& st, int column)
{
    return st.IsNull(column) ? QStringLiteral("-") : Flag(st.Int64(column) != 0);
}

// A stored number as a numeric field reads it (rounded; a missing one 0), a
// stored flag as a logical field does (a missing one false).
qint64 StoredInt(const db::TStmt& st, int column)
{
    // Rounds to the nearest whole number: a stored 119.6 reads as 120, where a plain cast would
    // give 119.
    return st.IsNull(column) ? 0 : qint64(std::llround(st.Column(column).toDouble()));
}
bool StoredBool(const db::TStmt& st, int column) { return !st.IsNull(column) && st.Column(column).toBool(); }

const QString kPohledID = QStringLiteral("PohledID");
const QString kKeyFields = QStringLiteral("Form;Pohled");

// Enables the dataset's controls on every way out of a step that disabled them.
class TControlsOff {
public:
    explicit TControlsOff(db::TDataSet* ds) : ds_(ds) { if (ds_) ds_->DisableControls(); }
    ~TControlsOff() { if (ds_) db::EnableControlsQuietly(*ds_); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;
private:
    db::TDataSet* ds_;
};

// How many views were captured.
int captures = 0;

// Puts the shared Pohledy cursor on the stored row of the view; after a true result the callers
// read, edit or delete that current record, so nothing may move the cursor in between. The filter
// goes off first because TFormPohledy::Load narrows the same table to one form, and a filter still
// on could hide the row.
bool LocateView(const QString& formKey, const QString& name)
{
    auto& p = views::Pohledy();
    p.SetFiltered(false);
    p.First();
    return p.Locate(kKeyFields, QVariantList{formKey, name});
}

} // namespace

// The dictionary's answers for the tables of one window while its view is
// applied at the open and checked against the stored one.
struct TDictionaryMemo {
    // One reply of the dictionary. Found has no entry for a name without a dictionary row, so
    // Asked is needed to tell "asked and absent" from "not asked yet".
    struct TAnswer {
        QString Table, TypOrganizace;
        QSet<QString> Asked;
        QHash<QString, data::TdmG::TFieldVisibility> Found;
    };
    std::vector<TAnswer> Answers;

    // Answers from memory when the table and TypOrganizace match and every name was part of that
    // earlier question. After a query for A, B and C, a request for A and C is served from it,
    // while one for A and D queries again. The reply may hold more fields than asked for, so
    // callers look up by name and do not walk it.
    QHash<QString, data::TdmG::TFieldVisibility> FieldsVisibility(const QString& table, const QStringList& names,
                                                                  const QString& typOrganizace)
    {
        for (const TAnswer& a : Answers)
            if (a.Table == table && a.TypOrganizace == typOrganizace
                && std::all_of(names.cbegin(), names.cend(), [&](const QString& n) { return a.Asked.contains(n); }))
                return a.Found;
        TAnswer a{table, typOrganizace, QSet<QString>(names.cbegin(), names.cend()),
                  data::dmG->FieldsVisibility(table, names, typOrganizace)};
        Answers.push_back(a);
        return a.Found;
    }
};

// --- TSloupec ------------------------------------------------------------------------------

db::TField* TSloupec::Field() const
{
    // Looked up at each call and not kept, so a field the dataset no longer has gives nullptr and
    // not a stale pointer.
    db::TDataSet* ds = DataPohled ? DataPohled->DataSet() : nullptr;
    return ds ? ds->FindField(FieldName) : nullptr;
}

QString TSloupec::DisplayName() const
{
    // The fallback keeps a column of a vanished field sortable and listable under its field name.
    const db::TField* f = Field();
    return f ? f->DisplayLabel() : FieldName;
}

// Compares what the user could notice, not every member. A null argument, which is what Find gives
// for a column the other list lacks, counts as a difference.
bool TSloupec::Equals(const TSloupec* other) const
{
    if (!other)
        return false;
    if (FieldName != other->FieldName || Visible != other->Visible || Allowed != other->Allowed
        || ReadOnly != other->ReadOnly || Duplicate != other->Duplicate || Tabelator != other->Tabelator
        || SortDir != other->SortDir)
        return false;
    // Width and position matter only on screen: two hidden columns with widths 80 and 120 are
    // equal. Testing this side's IsShown is enough, as Visible and Allowed were found equal above.
    if (IsShown() && (Width != other->Width || ColumnIndex != other->ColumnIndex))
        return false;
    // The rank among the sort keys means nothing for a column that is not sorted by.
    return SortDir == 0 || SortIndex == other->SortIndex;
}

// --- TSloupce ------------------------------------------------------------------------------

TSloupec& TSloupce::Add()
{
    // Each column has its own allocation, so the returned reference survives later calls of Add
    // and the sorting of the list; Clear and Assign end it.
    items_.push_back(std::make_unique<TSloupec>(DataPohled));
    return *items_.back();
}

// Matches the exact name, case included, and gives the first hit or nullptr. The pointer stays
// owned by the list.
TSloupec* TSloupce::Find(const QString& fieldName) const
{
    for (const auto& c : items_)
        if (c->FieldName == fieldName)
            return c.get();
    return nullptr;
}

bool TSloupce::Equals(const TSloupce& other) const
{
    for (const auto& c : items_)
        if (!c->Equals(other.Find(c->FieldName)))
            return false;
    return true;
}

void TSloupce::Assign(const TSloupce& other)
{
    items_.clear();
    for (const auto& c : other.items_) {
        TSloupec& copy = Add();
        // The plain copy also brings the other view's DataPohled pointer. It has to be set back to
        // this list's owner, or Field and DisplayName would ask the wrong part and could outlive
        // it.
        copy = *c;
        copy.DataPohled = DataPohled;
    }
}

namespace {

// A column with the name it is listed by when hidden (its title).
struct TListed {
    const TSloupec* Column;
    QString Name;
};

// A shown column gets an empty name because ListOrderLess orders it by ColumnIndex and does not
// read the name; this spares the title lookup.
TListed Listed(const TSloupec& c)
{
    return {&c, c.IsShown() ? QString() : c.DisplayName()};
}

// Shown columns come first, from left to right, then the hidden ones by title in Czech order. With
// B shown at 0, A shown at 1 and hidden titles "Sklad" and "Cena", the list reads B, A, Cena,
// Sklad.
bool ListOrderLess(const TListed& a, const TListed& b)
{
    if (a.Column->IsShown() != b.Column->IsShown())
        return a.Column->IsShown();
    if (a.Column->IsShown())
        return a.Column->ColumnIndex < b.Column->ColumnIndex;
    return db::CompareCzech(a.Name, b.Name, false) < 0;
}

} // namespace

void TSloupce::SortListOrder()
{
    // Each title is looked up once, not at every comparison.
    std::vector<std::pair<TListed, std::unique_ptr<TSloupec>>> listed;
    listed.reserve(items_.size());
    for (auto& c : items_) {
        // The key must be made before the column is moved from. It keeps a raw pointer to the
        // column, which stays good because only the ownership moves and not the object.
        TListed key = Listed(*c);
        listed.emplace_back(std::move(key), std::move(c));
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return ListOrderLess(a.first, b.first); });
    // The sorted owners go back into the same slots; until this loop ends items_ holds empty
    // pointers, so nothing may read the list in between.
    for (size_t i = 0; i < listed.size(); ++i)
        items_[i] = std::move(listed[i].second);
}

// Hidden columns go to the front and the shown ones follow by ColumnIndex. ApplyColumnsTo skips
// the hidden ones and places the rest in this order.
void TSloupce::SortGridOrder()
{
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        if (a->IsShown() != b->IsShown())
            return !a->IsShown();
        return a->ColumnIndex < b->ColumnIndex;
    });
}

// Orders the columns by their rank as sort keys, with those that are no key at the end. A
// SortIndex of -1 is replaced by INT_MAX + 1, which needs 64 bits and lies behind every possible
// int rank; so ranks 1, -1, 0 come out as 0, 1, -1. The stable sort keeps the rest in their former
// order.
void TSloupce::SortKeyOrder()
{
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        const qint64 ka = a->SortIndex < 0 ? qint64(INT_MAX) + 1 : a->SortIndex;
        const qint64 kb = b->SortIndex < 0 ? qint64(INT_MAX) + 1 : b->SortIndex;
        return ka < kb;
    });
}

// --- TDataPohled ----------------------------------------------------------------------------

TDataPohled::TDataPohled(TFormPohled* pohled, int dataID, db::TDataSource* dataSource)
    : DataID(dataID), DataSource(dataSource), Pohled(pohled), Filter(this), Sloupce(this)
{
}

TDataPohled::~TDataPohled() = default;

db::TDataSet* TDataPohled::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

// When true, Capture, Load and Apply leave the filter of this part alone.
bool TDataPohled::OwnFilter() const
{
    return Pohled && Pohled->Window.SetsOwnFilter(DataSource);
}
// May be nullptr, and callers must allow for it: the data source may have no grid, or the grid is
// still unbuilt during the open. The waiting check has to come first, since asking the window for
// the grid would build it.
IViewGrid* TDataPohled::Grid() const
{
    // The open's view gives a grid still to build its columns when it is built.
    if (Pohled->Pohledy && Pohled->Pohledy->opening_ && Pohled->Window.GridWaits(DataSource))
        return nullptr;
    return Pohled->Window.Grid(DataSource);
}

// An inactive companion is reported as none, so the callers need a single null check before they
// read or set flags and orders.
IViewFieldsInfo* TDataPohled::FieldsInfo() const
{
    IViewFieldsInfo* fi = Pohled->Window.FieldsInfo(DataSource);
    return fi && fi->Active() ? fi : nullptr;
}

QString TDataPohled::DataName() const { return Pohled->Window.DataSourceName(DataSource); }
QString TDataPohled::FormKey() const { return Pohled->Window.GetFormKey(); }
QString TDataPohled::ViewName() const { return Pohled->Name; }

// Without a grid there are no fonts to measure by, so a fixed 64 stands for the width. Capture
// meets this case for a part whose grid is not built yet.
int TDataPohled::DefaultColumnWidth(const db::TField* field) const
{
    IViewGrid* grid = Grid();
    return grid && field ? grid->DefaultColumnWidth(*field) : 64;
}

std::unique_ptr<lib::TFFilter> TDataPohled::ToFFilter() const
{
    return Filter.ToFFilter();
}

void TDataPohled::AssignFFilter(const lib::TFFilter& filter)
{
    Filter.AssignFFilter(filter);
}

// Gives the fields in the same order as SortListOrder but sorts a separate list, so Sloupce keeps
// its own order. The field pointer of an entry is nullptr when the dataset no longer has that
// field.
std::vector<std::pair<QString, db::TField*>> TDataPohled::FieldList() const
{
    std::vector<TListed> columns;
    for (int i = 0; i < Sloupce.Count(); ++i)
        columns.push_back(Listed(Sloupce.Item(i)));
    std::stable_sort(columns.begin(), columns.end(), ListOrderLess);
    std::vector<std::pair<QString, db::TField*>> out;
    for (const TListed& c : columns)
        out.emplace_back(c.Column->FieldName, c.Column->Field());
    return out;
}

bool TDataPohled::HasVisibleColumn() const
{
    for (int i = 0; i < Sloupce.Count(); ++i)
        if (Sloupce.Item(i).Visible)
            return true;
    return false;
}

bool TDataPohled::Equals(const TDataPohled& other) const
{
    return Sloupce.Equals(other.Sloupce) && Filter.Equals(other.Filter);
}

// Reads the part afresh from the dataset, the grid and the fields companion; without a dataset it
// ends up empty. There is one column per dataset field, shown or not. With listOrder false the
// sorting and its title lookups are skipped, which suits a caller that finds columns by name.
void TDataPohled::Capture(bool listOrder)
{
    Sloupce.Clear();
    Filter.Clear();
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    IViewGrid* grid = Grid();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const db::TField& f = ds->Fields(i);
        TSloupec& c = Sloupce.Add();
        c.FieldName = f.FieldName();
        const int column = grid ? grid->FindColumn(c.FieldName) : -1;
        // A field counts as visible when the grid has a column for it. With no grid at hand each
        // one is therefore captured as hidden, which is why a waiting part is captured again once
        // its grid is built.
        c.Visible = c.Allowed = column >= 0;
        c.ReadOnly = f.ReadOnly;
        c.Width = column >= 0 ? grid->ColumnWidth(column) : DefaultColumnWidth(&f);
        c.ColumnIndex = column >= 0 ? column : kNoColumnIndex;
    }
    if (IViewFieldsInfo* fi = FieldsInfo())
        for (int i = 0; i < Sloupce.Count(); ++i) {
            TSloupec& c = Sloupce.Item(i);
            fi->GetDuplTab(c.FieldName, c.Duplicate, c.Tabelator);
        }
    ReadSort();
    if (!OwnFilter())
        Filter.CaptureFromDataSet();
    if (listOrder)
        Sloupce.SortListOrder();
    // Runs last, so the dictionary and the window override the Allowed and ReadOnly values taken
    // from the grid and the fields.
    ApplyDictionary();
}

void TDataPohled::ReadSort()
{
    IViewFieldsInfo* fi = FieldsInfo();
    if (!fi)
        return;
    // The companion must first refresh its keys from the dataset's index; GetOrder then reports
    // the order in force and not an earlier one.
    fi->ReadOrderFromIndex();
    for (int i = 0; i < Sloupce.Count(); ++i) {
        TSloupec& c = Sloupce.Item(i);
        fi->GetOrder(c.FieldName, c.SortDir, c.SortIndex);
    }
}

// Sets Allowed and ReadOnly of each column from the dictionary and then lets the window adjust
// them. Both steps are left out when the dataset is not a table or the global module is missing;
// the columns then keep the values they came with.
void TDataPohled::ApplyDictionary()
{
    auto* table = dynamic_cast<db::TTable*>(DataSet());
    if (!table || !data::dmG)
        return;
    const QString tableName = data::TableFileName(*table);
    QStringList names;
    for (int i = 0; i < Sloupce.Count(); ++i)
        names << Sloupce.Item(i).FieldName;
    // The memo exists only while ApplyAktualniPohled runs. At other times the dictionary is asked
    // directly, so a change in it is seen at once.
    TDictionaryMemo* memo = Pohled->Pohledy ? Pohled->Pohledy->dictionary_.get() : nullptr;
    const QString typ = data::CurrentTypOrganizace();
    const auto dictionary = memo ? memo->FieldsVisibility(tableName, names, typ)
                                 : data::dmG->FieldsVisibility(tableName, names, typ);
    for (int i = 0; i < Sloupce.Count(); ++i) {
        TSloupec& c = Sloupce.Item(i);
        if (const auto it = dictionary.constFind(c.FieldName); it != dictionary.cend()) {
            c.Allowed = it->Allowed;
            c.ReadOnly = it->ReadOnly;
            continue;
        }
        // The dictionary holds the stored fields: a calculated column without
        // a row of its own is the window's to show.
        const db::TField* f = table->FindField(c.FieldName);
        // A stored field without a dictionary row is refused, and so is a column whose field is
        // gone. A calculated one is allowed but read-only.
        c.Allowed = f && f->Calculated();
        c.ReadOnly = c.Allowed;
    }
    Pohled->Window.AdjustViewColumns(*this);
}

// Fills the part from the stored rows of the given view. The dataID is the stored one, which may
// differ from this part's DataID when the window's data sources have changed. LoadedVerbatim ends
// true only if the part still shows what was stored, and the open relies on it to decide whether
// the close may skip the save.
void TDataPohled::Load(qint64 pohledID, qint64 dataID)
{
    sys::TWaitCursor busy;
    Sloupce.Clear();
    // The stored columns in the order the table's key gives them.
    auto& s = PohlSloupce();
    db::TStmt st(s.Database()->Session(),
                 QStringLiteral("SELECT \"Field\", \"Visible\", \"Width\", \"ColumnIndex\", \"Duplicate\", \"Tabelator\", "
                                "\"SortDir\", \"SortIndex\" FROM %1 WHERE \"PohledID\" = ? AND \"DataID\" = ? "
                                "ORDER BY \"ColumnIndex\", \"Field\" COLLATE CZ, \"_rid\"")
                     .arg(s.QualifiedName()));
    st.BindAll({pohledID, dataID});
    while (st.Step()) {
        TSloupec& c = Sloupce.Add();
        c.FieldName = st.IsNull(0) ? QString() : st.Text(0);
        // Both flags start from the one stored value and ReadOnly starts false; the dictionary
        // call below then settles what it has a say in.
        c.Visible = c.Allowed = StoredBool(st, 1);
        c.ReadOnly = false;
        c.Width = int(StoredInt(st, 2));
        c.ColumnIndex = int(std::clamp<qint64>(StoredInt(st, 3), INT_MIN, INT_MAX));
        c.Duplicate = StoredBool(st, 4);
        c.Tabelator = StoredBool(st, 5);
        c.SortDir = int(StoredInt(st, 6));
        // A missing sort rank must become -1, the mark for "no key". Read as a number it would be
        // 0 and make the column the first sort key.
        c.SortIndex = st.IsNull(7) ? -1 : int(StoredInt(st, 7));
    }
    ApplyDictionary();
    LoadedVerbatim = true;
    // A column stored as visible that the dictionary no longer lets show means the view on screen
    // differs from its rows. This has to be checked after ApplyDictionary, which changes Allowed.
    for (int i = 0; i < Sloupce.Count(); ++i)
        if (Sloupce.Item(i).Visible && !Sloupce.Item(i).IsShown())
            LoadedVerbatim = false;
    Sloupce.SortListOrder();
    if (!OwnFilter() && Filter.Load())
        LoadedVerbatim = false;
}

// Tells whether saving either part would write the same column rows. It compares IsShown, the
// value Save writes, and not Visible and Allowed apart, and it finds columns by name because the
// two lists may be ordered differently. Any filter on either side gives false, which is the
// cautious answer: the caller then does without the shortcut.
bool TDataPohled::StoresAlike(const TDataPohled& other) const
{
    if (DataID != other.DataID || Sloupce.Count() != other.Sloupce.Count())
        return false;
    for (const TDataPohled* p : {this, &other})
        if (p->Filter.Count() > 0 || p->Filter.HasText())
            return false;
    for (int i = 0; i < Sloupce.Count(); ++i) {
        const TSloupec& a = Sloupce.Item(i);
        const TSloupec* b = other.Sloupce.Find(a.FieldName);
        if (!b || a.IsShown() != b->IsShown() || a.Width != b->Width || a.ColumnIndex != b->ColumnIndex
            || a.Duplicate != b->Duplicate || a.Tabelator != b->Tabelator || a.SortDir != b->SortDir
            || a.SortIndex != b->SortIndex)
            return false;
    }
    return true;
}

// Appends the data row, the column rows and the filter of this part. The Pohledy cursor must stand
// on the view's header, as TFormPohled::Save leaves it after its Post, because the PohledID is
// read from there.
void TDataPohled::Save()
{
    const qint64 pohledID = views::Pohledy().FieldByName(kPohledID).AsInteger();
    auto& d = PohlData();
    d.Append();
    d.FieldByName(kPohledID).SetAsInteger(pohledID);
    d.FieldByName(QStringLiteral("DataID")).SetAsInteger(DataID);
    d.FieldByName(QStringLiteral("Data")).SetAsString(DataName());
    d.Post();
    auto& s = PohlSloupce();
    for (int i = 0; i < Sloupce.Count(); ++i) {
        const TSloupec& c = Sloupce.Item(i);
        s.Append();
        s.FieldByName(kPohledID).SetAsInteger(pohledID);
        s.FieldByName(QStringLiteral("DataID")).SetAsInteger(DataID);
        s.FieldByName(QStringLiteral("Field")).SetAsString(c.FieldName);
        // What is stored is whether the column really shows, so one the dictionary refuses is
        // stored as hidden.
        s.FieldByName(QStringLiteral("Visible")).SetAsBoolean(c.IsShown());
        s.FieldByName(QStringLiteral("Width")).SetAsInteger(c.Width);
        s.FieldByName(QStringLiteral("ColumnIndex")).SetAsInteger(c.ColumnIndex);
        s.FieldByName(QStringLiteral("Duplicate")).SetAsBoolean(c.Duplicate);
        s.FieldByName(QStringLiteral("Tabelator")).SetAsBoolean(c.Tabelator);
        s.FieldByName(QStringLiteral("SortDir")).SetAsInteger(c.SortDir);
        s.FieldByName(QStringLiteral("SortIndex")).SetAsInteger(c.SortIndex);
        s.Post();
    }
    try {
        Filter.Save();
    } catch (...) {
        // The columns are stored all the same; only a lost transaction ("locked")
        // ends the view's save.
        if (!views::StoreInTransaction())
            throw;
    }
}

// Puts the part on the window in the order sort, flags, columns, filter. With columns false the
// grid is left for later, as ApplyAktualniPohled does for one not built yet.
void TDataPohled::Apply(bool columns)
{
    sys::TWaitCursor busy;
    db::TDataSet* ds = DataSet();
    // Controls stay disabled through all steps, so the grid does not follow each intermediate
    // state of the dataset.
    TControlsOff off(ds);
    // A record another window holds unsaved stays as it is: a new order or
    // filter would post or cancel it. The columns and flags are this window's.
    const bool unsaved = ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
    if (!unsaved)
        ApplySort();
    ApplyDuplikace();
    if (columns)
        ApplyColumns();
    if (!unsaved && !OwnFilter())
        ApplyFilter();
}

// Makes the view's sort keys those of the dataset. This reorders Sloupce, so positions in it taken
// before the call are no longer valid.
void TDataPohled::ApplySort()
{
    IViewFieldsInfo* fi = FieldsInfo();
    if (!fi)
        return;
    Sloupce.SortKeyOrder();
    bool first = true;
    for (int i = 0; i < Sloupce.Count(); ++i) {
        const TSloupec& c = Sloupce.Item(i);
        if (c.SortIndex < 0)
            continue;
        // The first key is set with keepOthers false and so replaces the old keys; the later ones
        // add to it. For A with rank 1, B with rank 0 and C with -1 the calls are B replacing, A
        // keeping, and C is skipped.
        fi->SetOrder(c.FieldName, c.SortDir, !first);
        first = false;
    }
    fi->ReOrderDataSet();
    // Read back after the reordering, so the companion holds the order the dataset really took.
    fi->ReadOrderFromIndex();
}

// The flags are gathered field by field and take effect together in BatchApply, so that call has
// to follow the loop.
void TDataPohled::ApplyDuplikace()
{
    IViewFieldsInfo* fi = FieldsInfo();
    if (!fi)
        return;
    for (int i = 0; i < Sloupce.Count(); ++i) {
        const TSloupec& c = Sloupce.Item(i);
        fi->BatchSetDuplTab(c.FieldName, c.Duplicate, c.Tabelator);
    }
    fi->BatchApply();
}

// Works in two passes: the first goes through the dataset's fields and adds, resizes or removes
// columns, the second puts the shown ones in order. Moving has to wait until no column is added or
// removed any more, as positions shift with each such step. Does nothing without a grid or a
// dataset.
void TDataPohled::ApplyColumnsTo(IViewGrid* grid)
{
    db::TDataSet* ds = DataSet();
    if (!grid || !ds)
        return;
    grid->BeginUpdate();
    grid->BeginLayout();
    // Ends the layout and the update in reverse order of their start, also when a grid call
    // throws.
    struct TUnlock {
        IViewGrid* g;
        ~TUnlock() { g->EndLayout(); g->EndUpdate(); }
    } unlock{grid};
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const db::TField& f = ds->Fields(i);
        const TSloupec* c = Sloupce.Find(f.FieldName());
        // A field the view does not know, such as one added to the table later, keeps whatever
        // column it has.
        if (!c)
            continue;
        int column = grid->FindColumn(f.FieldName());
        if (c->IsShown()) {
            if (column < 0)
                column = grid->AddColumn(f.FieldName(), f.DisplayLabel());
            if (grid->ColumnWidth(column) != c->Width)
                grid->SetColumnWidth(column, c->Width);
            // This colour comes in the first pass, so the grey for read-only columns in the second
            // pass wins where both apply.
            if (f.Calculated())
                grid->SetColumnFontColor(column, lib::clNavy);
        } else if (column >= 0) {
            grid->RemoveColumn(column);
        }
    }
    Sloupce.SortGridOrder();
    // Placed from the left in the list's order; a shown column whose field the
    // dataset no longer has takes no place.
    int k = 0;
    for (int i = 0; i < Sloupce.Count(); ++i) {
        const TSloupec& c = Sloupce.Item(i);
        if (!c.IsShown())
            continue;
        // The position is looked up anew each time because the moves before it shift the columns.
        const int column = grid->FindColumn(c.FieldName);
        if (column < 0)
            continue;
        grid->SetColumnReadOnly(column, c.ReadOnly);
        if (c.ReadOnly)
            grid->SetColumnFontColor(column, lib::clGray);
        // Positions 0 to k - 1 are already settled, so a column found here lies at k or to the
        // right. With the grid at A, B, C and the view wanting C, A, B, C moves from 2 to 0, after
        // which A and B already stand at 1 and 2 and need no move.
        if (column != k)
            grid->MoveColumn(column, k);
        ++k;
    }
    // Marked as customised, the grid keeps this set of columns and no longer follows the fields.
    if (!grid->Customized())
        grid->SetCustomized();
}

// Applies the filter and tries to return to the record the user stood on. The bookmark must be
// taken before the filter changes the dataset; a closed or empty dataset has no record to keep.
void TDataPohled::ApplyFilter()
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    const db::TBookmark kept = ds->Active() && !ds->IsEmpty() ? ds->GetBookmark() : db::TBookmark();
    Filter.Apply();
    if (kept.isEmpty())
        return;
    try {
        ds->GotoBookmark(kept);
    } catch (const std::exception&) {
        // The kept record is outside the new filter: the dataset stays where it is.
    }
}

// --- TFormPohled ---------------------------------------------------------------------------

TFormPohled::TFormPohled(IViewWindow& window)
    : Window(window)
{
    // Makes one part per data source, with its position as DataID. Load and AssignFrom depend on
    // this order, since they pair parts by position.
    data::TDataSources& sources = window.DataSources();
    for (int i = 0; i < sources.Count(); ++i)
        parts_.push_back(std::make_unique<TDataPohled>(this, i, sources.GetDataSource(i)));
}

TFormPohled::~TFormPohled() = default;

TDataPohled* TFormPohled::DataPohledOf(const db::TDataSource* dataSource) const
{
    for (const auto& p : parts_)
        if (p->DataSource == dataSource)
            return p.get();
    return nullptr;
}

// The copy gets the list it belongs to, the columns and the filters. Name, Kind and the stored
// flags are not carried over.
std::unique_ptr<TFormPohled> TFormPohled::Clone() const
{
    auto copy = std::make_unique<TFormPohled>(Window);
    copy->Pohledy = Pohledy;
    copy->AssignFrom(*this);
    return copy;
}

// Pairs the parts by position and stops at the shorter side; surplus parts of this view stay as
// they are.
void TFormPohled::AssignFrom(const TFormPohled& other)
{
    for (size_t i = 0; i < parts_.size() && i < other.parts_.size(); ++i) {
        parts_[i]->Sloupce.Assign(other.parts_[i]->Sloupce);
        parts_[i]->Filter.Assign(other.parts_[i]->Filter);
    }
}

// Counts over all windows since the program started, not for one view.
int TFormPohled::Captures() { return captures; }

void TFormPohled::Capture(int kind, int mode)
{
    ++captures;
    Kind = kind;
    for (auto& p : parts_)
        p->Capture(mode != kCaptureToCompare);
}

// Finds the stored view by form key and Name, so Name must be set before. Returns false and leaves
// the parts untouched when there is no such row.
bool TFormPohled::Load()
{
    if (!LocateView(Window.GetFormKey(), Name))
        return false;
    auto& p = views::Pohledy();
    System = p.FieldByName(QStringLiteral("System")).AsBoolean();
    Aktivni = p.FieldByName(QStringLiteral("Aktivni")).AsBoolean();
    const qint64 pohledID = p.FieldByName(kPohledID).AsInteger();
    // The stored data parts in the order the table's key gives them: the
    // window's n-th data source takes the columns of the n-th.
    std::vector<std::pair<qint64, QString>> stored;
    {
        auto& d = PohlData();
        db::TStmt st(d.Database()->Session(),
                     QStringLiteral("SELECT \"DataID\", \"Data\" FROM %1 WHERE \"PohledID\" = ? ORDER BY \"DataID\", \"_rid\"")
                         .arg(d.QualifiedName()));
        st.BindAll({pohledID});
        while (st.Step())
            stored.emplace_back(StoredInt(st, 0), st.IsNull(1) ? QString() : st.Text(1));
    }
    // The view counts as unchanged only if there are as many stored parts as data sources, each
    // pair agrees in number and name, and each part loaded as stored. One miss is enough to make
    // it false, and a later good part cannot set it back.
    LoadedVerbatim = stored.size() == parts_.size();
    for (size_t i = 0; i < parts_.size() && i < stored.size(); ++i) {
        TDataPohled& part = *parts_[i];
        if (stored[i].first != part.DataID || stored[i].second != part.DataName())
            LoadedVerbatim = false;
        // The columns are fetched by the stored DataID, not by the part's own. If the stored parts
        // are 0 and 2, the window's second part, whose DataID is 1, takes the columns of 2.
        part.Load(pohledID, stored[i].first);
        LoadedVerbatim = LoadedVerbatim && part.LoadedVerbatim;
    }
    return true;
}

// Replaces the stored view as a whole and returns its PohledID. An error in the unit passes on to
// the caller, so a returned key belongs to a committed view.
qint64 TFormPohled::Save()
{
    sys::TWaitCursor busy;
    const QString formKey = Window.GetFormKey();
    if (formKey.isEmpty())
        throw lib::EInternalError(QStringLiteral("A window without a form key keeps no views"));
    qint64 key = -1;
    views::StoredUnit([&] {
        bool aktivni = false, system = false;
        // An existing view is deleted and written anew under its old key, so the PohledID kept in
        // a TFormPohledy line stays valid. Its Aktivni and System flags are read before the
        // Delete, as the record is gone afterwards.
        if (LocateView(formKey, Name)) {
            auto& p = views::Pohledy();
            key = p.FieldByName(kPohledID).AsInteger();
            aktivni = p.FieldByName(QStringLiteral("Aktivni")).AsBoolean();
            system = p.FieldByName(QStringLiteral("System")).AsBoolean();
            p.Delete();
        } else {
            key = data::dmG->NextPohledID();
        }
        auto& p = views::Pohledy();
        p.Append();
        p.FieldByName(kPohledID).SetAsInteger(key);
        p.FieldByName(QStringLiteral("Form")).SetAsString(formKey);
        p.FieldByName(QStringLiteral("Pohled")).SetAsString(Name);
        p.FieldByName(QStringLiteral("Aktivni")).SetAsBoolean(aktivni);
        p.FieldByName(QStringLiteral("System")).SetAsBoolean(system);
        // The header has to be posted before the parts are saved: they read their PohledID from
        // this record and their rows belong under it.
        p.Post();
        for (auto& part : parts_)
            part->Save();
    });
    return key;
}

// Tells whether Save would write just the rows that are there. Both sides are turned into lines of
// text, sorted and compared, so neither the order of the rows nor the order of the columns counts.
// Whatever cannot be settled gives false, which costs a save but loses nothing.
bool TFormPohled::StoredAlike() const
{
    const QString formKey = Window.GetFormKey();
    if (formKey.isEmpty())
        return false;
    // Nothing stored (a window's first close): nothing to compare.
    db::TSession& session = views::Pohledy().Database()->Session();
    qint64 pohledID = 0;
    {
        // In SQL an equality with NULL is not true, so coalesce turns a name bound as NULL into
        // empty text.
        db::TStmt st(session, QStringLiteral("SELECT \"PohledID\" FROM %1 WHERE \"Form\" = ? AND \"Pohled\" = coalesce(?, '')")
                                  .arg(views::Pohledy().QualifiedName()));
        st.BindAll({formKey, Name});
        if (!st.Step() || st.IsNull(0))
            return false;
        pohledID = st.Int64(0);
        if (st.Step())
            return false; // two rows of one name: the save settles which
    }
    QStringList mine, stored;
    QStringList dataNames;
    for (const auto& part : parts_) {
        const QString data = part->DataName();
        dataNames << data;
        mine << QStringLiteral("D|%1|%2").arg(part->DataID).arg(data);
        for (int i = 0; i < part->Sloupce.Count(); ++i) {
            const TSloupec& c = part->Sloupce.Item(i);
            // The fields stand in the same order as in the SELECT on the stored columns below;
            // both must change together. A shown column Kod of data source 0, width 120, position
            // 2, first ascending key and no flags gives "C|0|Kod|1|120|2|0|0|1|0".
            mine << QStringList{QStringLiteral("C"), QString::number(part->DataID), c.FieldName, Flag(c.IsShown()),
                                Num(c.Width), Num(c.ColumnIndex), Flag(c.Duplicate), Flag(c.Tabelator),
                                Num(c.SortDir), Num(c.SortIndex)}
                        .join(QLatin1Char('|'));
        }
        const TFilter& f = part->Filter;
        // Without nodes no filter line is made, so a filter row still stored for this data source
        // makes the two sides differ.
        if (f.Count() == 0)
            continue;
        mine << QStringList{QStringLiteral("F"), data, Flag(f.CaseSensitive()), Flag(f.FullCompare())}.join(QLatin1Char('|'));
        for (int i = 0; i < f.Count(); ++i) {
            const TFilterNode& n = f.Item(i);
            mine << QStringList{QStringLiteral("N"), data, Num(i), n.FieldName, Num(n.Operator), n.Value, Num(n.Connector)}
                        .join(QLatin1Char('|'));
        }
    }
    {
        db::TStmt st(session, QStringLiteral("SELECT \"DataID\", \"Data\" FROM %1 WHERE \"PohledID\" = ?")
                                  .arg(PohlData().QualifiedName()));
        st.BindAll({pohledID});
        while (st.Step())
            stored << QStringLiteral("D|%1|%2").arg(StoredNum(st, 0), st.Text(1));
    }
    {
        db::TStmt st(session, QStringLiteral("SELECT \"DataID\", \"Field\", \"Visible\", \"Width\", \"ColumnIndex\", "
                                             "\"Duplicate\", \"Tabelator\", \"SortDir\", \"SortIndex\" FROM %1 "
                                             "WHERE \"PohledID\" = ?")
                                  .arg(PohlSloupce().QualifiedName()));
        st.BindAll({pohledID});
        while (st.Step())
            stored << QStringList{QStringLiteral("C"), StoredNum(st, 0), st.Text(1), StoredFlag(st, 2),
                                  StoredNum(st, 3), StoredNum(st, 4), StoredFlag(st, 5), StoredFlag(st, 6),
                                  StoredNum(st, 7), StoredNum(st, 8)}
                          .join(QLatin1Char('|'));
    }
    for (const QString& data : dataNames) {
        db::TStmt st(session, QStringLiteral("SELECT \"FilterNo\", \"CaseSensitive\", \"FullCompare\" FROM %1 "
                                             "WHERE \"Form\" = ? AND \"Pohled\" = coalesce(?, '') AND \"Data\" = coalesce(?, '')")
                                  .arg(views::Filtry().QualifiedName()));
        st.BindAll({formKey, Name, data});
        if (!st.Step())
            continue;
        stored << QStringList{QStringLiteral("F"), data, StoredFlag(st, 1), StoredFlag(st, 2)}.join(QLatin1Char('|'));
        // Taken before the next Step, which moves the statement off this row. A second filter row
        // for the same data source is not compared but answered with false.
        const QVariant filterNo = st.Column(0);
        if (st.Step())
            return false;
        db::TStmt nodes(session, QStringLiteral("SELECT \"ItemNo\", \"Field\", \"Operator\", \"Value\", \"Next\" "
                                                "FROM %1 WHERE \"FilterNo\" = ?")
                                     .arg(views::Filtr().QualifiedName()));
        nodes.BindAll({filterNo});
        while (nodes.Step())
            stored << QStringList{QStringLiteral("N"), data, StoredNum(nodes, 0), nodes.Text(1), StoredNum(nodes, 2),
                                  nodes.Text(3), StoredNum(nodes, 4)}
                          .join(QLatin1Char('|'));
    }
    // The SELECTs have no ORDER BY, so both lists are sorted before the comparison.
    mine.sort();
    stored.sort();
    return mine == stored;
}

void TFormPohled::Apply()
{
    for (auto& p : parts_)
        p->Apply();
}

void TFormPohled::ApplyFilters()
{
    for (auto& p : parts_)
        p->ApplyFilter();
}

void TFormPohled::ApplyColumns()
{
    for (auto& p : parts_)
        p->ApplyColumns();
}

// Changes the flag in the stored row only; a view without a stored row is passed over silently.
void TFormPohled::SetAktivni(bool b)
{
    views::StoredUnit([&] {
        if (!LocateView(Window.GetFormKey(), Name))
            return;
        auto& p = views::Pohledy();
        p.Edit();
        p.FieldByName(QStringLiteral("Aktivni")).SetAsBoolean(b);
        p.Post();
    });
}

void TFormPohled::DeleteStored()
{
    views::StoredUnit([&] {
        if (LocateView(Window.GetFormKey(), Name))
            views::Pohledy().Delete();
    });
}

// The number of parts is compared first, so the loop can index both lists.
bool TFormPohled::Equals(const TFormPohled& other) const
{
    if (parts_.size() != other.parts_.size())
        return false;
    for (size_t i = 0; i < parts_.size(); ++i)
        if (!parts_[i]->Equals(*other.parts_[i]))
            return false;
    return true;
}

// --- TFormPohledy --------------------------------------------------------------------------

TFormPohledy::TFormPohledy(IViewWindow& window)
    : Window(window)
{
}

TFormPohledy::~TFormPohledy() = default;

// Ignores case, so "sklad" finds "Sklad". Gives the first match or -1.
int TFormPohledy::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// System views come before the user's own, and each group is in alphabetical order. Indexes got
// from IndexOf before the call no longer hold.
void TFormPohledy::Sort()
{
    std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) {
        if (a.second.System != b.second.System)
            return a.second.System;
        // Czech order, as the user reads the list ("Široký" after "Sklad", "Úzký"
        // near the end), case counting as in the data's CZ collation.
        return db::CompareCzech(a.first, b.first, false) < 0;
    });
}

// Reads only the list of names; the columns of a view wait for GetPohled. The active view is
// merely noted in PendingActive, and if several rows carry the flag the last one read counts. Rows
// without a name are not listed.
void TFormPohledy::Load()
{
    lines_.clear();
    PendingActive.clear();
    auto& p = views::Pohledy();
    p.SetFilter(QStringLiteral("%1='%2'").arg(QStringLiteral("Form"), Window.GetFormKey()));
    p.SetFiltered(true);
    for (p.First(); !p.Eof(); p.Next()) {
        const QString name = p.FieldByName(QStringLiteral("Pohled")).AsString();
        if (name.isEmpty())
            continue;
        TFormPohledInfo info;
        info.PohledID = p.FieldByName(kPohledID).AsInteger();
        info.System = p.FieldByName(QStringLiteral("System")).AsBoolean();
        lines_.emplace_back(name, info);
        if (p.FieldByName(QStringLiteral("Aktivni")).AsBoolean())
            PendingActive = name;
    }
    // The table is shared with the other views, so the filter to this form must not stay on.
    p.SetFiltered(false);
    Sort();
}

// Creates a fresh view at each call and hands it to the caller; nullptr when the name is not in
// the list.
std::unique_ptr<TFormPohled> TFormPohledy::GetPohled(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return nullptr;
    auto view = std::make_unique<TFormPohled>(Window);
    view->Pohledy = this;
    // Takes the name as listed, not as asked for, since IndexOf ignores case and the stored row is
    // then located by this name.
    view->Name = Names(i);
    view->Kind = 0;
    view->Load();
    return view;
}

// Turns the name noted by Load into a loaded view the first time it is needed. Once a view is
// active, or nothing is pending, it does nothing.
void TFormPohledy::RealizeActive()
{
    if (active_ || PendingActive.isEmpty())
        return;
    const QString pending = PendingActive;
    // Cleared before the lookup, so a name that cannot be found is tried once and not at each
    // call.
    PendingActive.clear();
    if (auto view = GetPohled(pending)) {
        active_ = std::move(view);
        active_->SetAktivni(true);
    }
}

QString TFormPohledy::ActiveName()
{
    RealizeActive();
    return active_ ? active_->Name : QString();
}

// Takes over the view and moves the stored Aktivni flag from the former one to it; nullptr leaves
// no view active. The former view is destroyed, so pointers to it end here.
void TFormPohledy::SetActive(std::unique_ptr<TFormPohled> pohled)
{
    // The pending view must be made real first, or its stored flag would stay set beside that of
    // the new one.
    RealizeActive();
    if (pohled && active_ && pohled.get() == active_.get())
        return;
    if (active_ && active_->IsNamed())
        active_->SetAktivni(false);
    active_ = std::move(pohled);
    if (active_ && active_->IsNamed())
        active_->SetAktivni(true);
}

void TFormPohledy::AddPohled(TFormPohled& pohled)
{
    TFormPohledInfo info;
    info.System = pohled.System;
    // A system view is listed without being stored. Other views are saved before the line is
    // added, so a failed save leaves the list as it was.
    if (!pohled.System)
        info.PohledID = pohled.Save();
    lines_.emplace_back(pohled.Name, info);
    Sort();
}

// Takes the view out of the list and out of the store; a name not listed still has its stored row
// deleted.
void TFormPohledy::DeletePohled(TFormPohled& pohled)
{
    const int i = IndexOf(pohled.Name);
    if (i >= 0)
        lines_.erase(lines_.begin() + i);
    pohled.DeleteStored();
}

bool TFormPohledy::IsSystem(const QString& name) const
{
    const int i = IndexOf(name);
    return i >= 0 && lines_[size_t(i)].second.System;
}

// Stores the window's present state as its current view. It first compares stamps, which needs no
// capture, then captures and compares with the rows, and writes only if both find a difference.
// Errors are shown and not passed on, so the caller carries on.
void TFormPohledy::SaveAktualniPohled()
{
    TViewStamp before;
    const bool stamped = Window.GetViewStamp(before);
    if (stamped && storedAt_ && before == *storedAt_)
        return; // nothing the view holds changed since it was found stored as it stands
    // Dropped before anything can fail: after an error the next call must not take the state for
    // stored.
    storedAt_.reset();
    try {
        TFormPohled current(Window);
        current.Pohledy = this;
        current.Capture(1);
        // A view as it was stored is not written again: its rows would be
        // written as they stand.
        if (!current.StoredAlike())
            current.Save();
        TViewStamp after;
        // The stamp is kept only if it did not change during the capture and the save; otherwise
        // it could vouch for a state that was not the one stored.
        if (stamped && Window.GetViewStamp(after) && after == before)
            storedAt_ = std::move(after);
    } catch (const std::exception& e) {
        // The save's transaction is rolled back by now: the box waits on nothing.
        // The window is closing: nothing is left to try again, so a locked
        // file is told as the view it cost, not as a request to retry.
        if (db::IsLockedError(e))
            sys::ErrorBox(QStringLiteral("SaveAktualniPohled"),
                          QStringLiteral("Data jsou zamčena jiným uživatelem: aktuální pohled okna nebyl uložen."));
        else
            sys::ErrorBoxOf(e, QStringLiteral("SaveAktualniPohled"));
    }
}

// Applies the stored current view at the open, or the window's own state when none is stored.
// Parts whose grid is not built yet get their sort, flags and filter now and their columns later.
// At the end it checks whether the window reads back as stored, so that an unchanged window needs
// no save.
void TFormPohledy::ApplyAktualniPohled()
{
    // Cleared first, so each early return leaves the next close to make its full comparison.
    storedAt_.reset();
    // Letting go of the view kept by an earlier call makes the weak pointers in its callbacks
    // expire, and those callbacks then do nothing.
    waiting_.reset();
    dictionary_ = std::make_unique<TDictionaryMemo>();
    opening_ = true;
    // Ends the opening state on every way out. If opening_ stayed true, Grid would go on
    // withholding unbuilt grids, and a memo left behind would give old answers.
    struct TForget {
        TFormPohledy& views;
        ~TForget()
        {
            views.dictionary_.reset();
            views.opening_ = false;
        }
    } forget{*this};
    auto current = std::make_shared<TFormPohled>(Window);
    current->Pohledy = this;
    current->Kind = 1;
    const bool loaded = current->Load();
    if (!loaded)
        current->Capture(1);
    // A grid the window builds later takes its columns then: as stored, or
    // (none stored) its own as the dictionary allows them.
    std::vector<bool> waits;
    for (int i = 0; i < current->Count(); ++i) {
        TDataPohled& part = current->DataPohled(i);
        // Remembered before the part is applied, because the check at the end must know which
        // parts had no grid at this point.
        waits.push_back(Window.GridWaits(part.DataSource));
        part.Apply(!waits.back());
        if (!waits.back())
            continue;
        // Keeps the view alive after this method returns, until the grid is built; the callback
        // itself holds only a weak pointer.
        waiting_ = current;
        Window.WhenGridBuilt(part.DataSource, [view = std::weak_ptr<TFormPohled>(current), i, loaded] {
            const std::shared_ptr<TFormPohled> kept = view.lock();
            if (!kept)
                return;
            TDataPohled& built = kept->DataPohled(i);
            // The first capture ran without the grid and saw every column as hidden. Applied as it
            // is, it would empty the new grid, so the part is captured again.
            if (!loaded)
                built.Capture();
            built.ApplyColumns();
        });
    }
    // Stored verbatim and read back alike from the window: the close stores
    // nothing unless something the view holds changes meanwhile. A grid still
    // to build will show its columns as stored.
    TViewStamp stamp;
    // The stamp is taken before the comparing capture, so a change made after it shows up as a
    // different stamp at the close.
    if (!loaded || !current->LoadedVerbatim || !Window.GetViewStamp(stamp))
        return;
    TFormPohled now(Window);
    now.Pohledy = this;
    now.Capture(1, kCaptureToCompare);
    // Each part whose grid exists must read back as loaded. Waiting parts are passed over, since
    // without a grid their columns would read as hidden and never match.
    for (int i = 0; i < now.Count(); ++i)
        if (i >= current->Count() || (!waits[size_t(i)] && !now.DataPohled(i).StoresAlike(current->DataPohled(i))))
            return;
    storedAt_ = std::move(stamp);
}

// The parked text lives in the data name slot of the window's data source list. A data source not
// in that list gives an empty text.
QString TFormPohledy::GetParkedFilter(const db::TDataSource* dataSource) const
{
    const data::TDataSources& sources = Window.DataSources();
    const int i = sources.IndexOfDataSource(dataSource);
    return i < 0 ? QString() : sources.GetDataName(i);
}

void TFormPohledy::SetParkedFilter(const db::TDataSource* dataSource, const QString& s)
{
    data::TDataSources& sources = Window.DataSources();
    const int i = sources.IndexOfDataSource(dataSource);
    if (i >= 0)
        sources.SetDataName(i, s);
}

// Switches the filter of the active data source off and on again. With "Rok=2020" set, the first
// call parks that text and clears the filter, and the next one puts it back. Returns false when
// there is no dataset or neither a filter nor a parked text.
bool TFormPohledy::ToggleFilter()
{
    db::TDataSource* source = Window.ActiveDataSource();
    db::TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return false;
    if (!ds->Filter().isEmpty()) {
        // Parked before the filter is cleared, as the dataset holds the only current copy of the
        // text.
        SetParkedFilter(source, ds->Filter());
        ds->SetFilter(QString());
        ds->SetFiltered(false);
        return true;
    }
    const QString parked = GetParkedFilter(source);
    if (parked.isEmpty())
        return false;
    ds->SetFilter(parked);
    ds->SetFiltered(true);
    return true;
}

} // namespace orbela::shell
