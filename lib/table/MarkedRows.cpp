/*
 * Keeps the marks of a table in two forms: list_, sorted in the table's current index order, for
 * walking and positions, and byRid_, keyed by row id, for membership. Both hold copies of the same
 * marks and have to change together. CheckOrder must run before marks are compared, because it
 * re-reads the keys after a change of index; LowerBound then finds places by binary search.
 * Methods working on the current record go through CurrentMark, which also moves a mark whose key
 * has changed. Data controls reach the marks through an adapter at the end, which copes with a
 * source that has none.
 */
#include "lib/table/MarkedRows.h"

#include "lib/sys/FSysUtils.h"
#include "lib/tables/KeyCondition.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Collation.h"
#include "platform/db/QuietRestore.h"

#include <algorithm>
#include <unordered_map>

namespace orbela::lib {

using db::TDataSetState;

namespace {

// Controls of the table quiet for a scope.
class TControlsOff {
public:
    explicit TControlsOff(db::TDataSet& d) : d_(d) { d_.DisableControls(); }
    // Done in the destructor, so early returns and exceptions also give the controls back.
    ~TControlsOff() { db::EnableControlsQuietly(d_); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;
private:
    db::TDataSet& d_;
};

// Orders two stored values of one column, negative when a comes first. A null against 5 gives -1,
// two nulls give 0; ci matters to the text types only.
int CompareStored(db::TFieldType type, const QVariant& a, const QVariant& b, bool ci)
{
    // NULL is the lowest value, as in the layer's order.
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftMemo:
        return db::CompareCzech(a.toString(), b.toString(), ci);
    case db::TFieldType::ftDate:
    case db::TFieldType::ftTime:
    case db::TFieldType::ftDateTime:
        // stored as ISO texts: their character order is their time order
        return QString::compare(a.toString(), b.toString());
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace

TMarkedRows::TMarkedRows(TFTable& table) : table_(table) {}

TMarkedRows::~TMarkedRows() = default;

int TMarkedRows::Count() const
{
    return int(list_.size());
}

// --- order of the marks ---------------------------------------------------------

QString TMarkedRows::OrderSignature() const
{
    // The signature covers what BuildOrder reads, so an equal signature means the kept keys still
    // fit. Field names are part of it because the order columns hold field positions, which shift
    // when the fields do. Index fields "A;B" with options 0 on a table of fields A and B give
    // "A;B|0|A|B".
    QString sig = table_.IndexFields() + QLatin1Char('|');
    if (table_.IndexFieldNames().isEmpty()) {
        const db::TIndexDef* def = table_.IndexName().isEmpty() ? table_.IndexDefs().Primary()
                                                                : table_.IndexDefs().Find(table_.IndexName());
        if (def)
            sig += QString::number(def->Options);
    }
    for (int i = 0; i < table_.FieldCount(); ++i)
        sig += QLatin1Char('|') + table_.Fields(i).FieldName();
    return sig;
}

void TMarkedRows::BuildOrder()
{
    order_.clear();
    // Both flags hold for the whole index, so each column gets the same pair. An order given by
    // IndexFieldNames has no index definition and stays ascending and case-sensitive.
    bool desc = false, ci = false;
    if (table_.IndexFieldNames().isEmpty()) {
        const db::TIndexDef* def = table_.IndexName().isEmpty() ? table_.IndexDefs().Primary()
                                                                : table_.IndexDefs().Find(table_.IndexName());
        if (def) {
            desc = def->IsDescending();
            ci = def->IsCaseInsensitive();
        }
    }
    for (const QString& name : table_.IndexFields().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        db::TField* f = table_.FindField(name.trimmed());
        // Such a column takes no part in comparing; rows that differ only there are ordered by row
        // id.
        if (!f || f->Calculated())
            continue;
        order_.push_back({f->Index(), f->DataType(), desc, ci});
    }
}

void TMarkedRows::CheckOrder()
{
    if (!table_.Active())
        return; // the marks keep the order they had
    const QString sig = OrderSignature();
    if (sig == orderSignature_)
        return;
    orderSignature_ = sig;
    BuildOrder();
    // The order changed: every mark takes the key of its row in the new order.
    for (TMark& m : list_)
        m = KeyOfRid(m.Rid);
    // Marks whose rows are gone came back from KeyOfRid as Missing and gather at the front.
    std::sort(list_.begin(), list_.end(), [this](const TMark& a, const TMark& b) { return Compare(a, b) < 0; });
    // The map holds copies with the former keys. Remove searches the list with the copy from the
    // map, so a stale key there would lead it to the wrong place.
    byRid_.clear();
    for (const TMark& m : list_)
        byRid_.insert(m.Rid, m);
}

int TMarkedRows::Compare(const TMark& a, const TMark& b) const
{
    // Identity is decided by row id before any key, so a mark equals itself even when its two keys
    // were read at different times.
    if (a.Rid == b.Rid)
        return 0;
    // A mark whose row is gone stands before the others (like an empty bookmark).
    if (a.Missing != b.Missing)
        return a.Missing ? -1 : 1;
    if (!a.Missing) {
        for (size_t i = 0; i < order_.size(); ++i) {
            const QVariant va = i < size_t(a.Key.size()) ? a.Key[qsizetype(i)] : QVariant();
            const QVariant vb = i < size_t(b.Key.size()) ? b.Key[qsizetype(i)] : QVariant();
            int c = CompareStored(order_[i].Type, va, vb, order_[i].CaseInsensitive);
            // The flip includes nulls: null against 5 gives -1, turned to 1, so on a descending
            // index the null row stands after the 5.
            if (order_[i].Desc)
                c = -c;
            if (c != 0)
                return c;
        }
    }
    // The bookmark ascending is the last tie-break, also on descending indexes.
    return a.Rid < b.Rid ? -1 : 1;
}

// Returns the first position whose mark does not stand before m, from 0 to Count(). With marks at
// rows 2, 5 and 8, row 5 gives 1, its own place, and row 6 gives 2, the place where it would be
// inserted. The list must be sorted and m must carry a key of the current order.
int TMarkedRows::LowerBound(const TMark& m) const
{
    int lo = 0, hi = int(list_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Compare(list_[size_t(mid)], m) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Takes the key from the current record, without the fetch KeyOfRid needs. A closed table, a
// record being inserted or one without a positive row id gives false and leaves m as it was.
bool TMarkedRows::KeyOfCurrent(TMark& m) const
{
    if (!table_.Active() || table_.State() == TDataSetState::dsInsert || table_.CurrentRid() <= 0)
        return false;
    m.Rid = table_.CurrentRid();
    m.Missing = false;
    m.Key.clear();
    for (const TOrderCol& c : order_)
        m.Key << table_.StoredValue(c.Field);
    return true;
}

// Reads the row once per call. A row that no longer exists is no error here: its mark comes back
// Missing, with an empty key.
TMarkedRows::TMark TMarkedRows::KeyOfRid(qint64 rid)
{
    TMark m;
    m.Rid = rid;
    const auto rows = table_.FetchRows({rid});
    if (rows.empty()) {
        m.Missing = true;
        return m;
    }
    // The whole row was fetched, so its values are addressed by field position.
    for (const TOrderCol& c : order_)
        m.Key << (c.Field >= 0 && c.Field < int(rows.front().Values.size()) ? rows.front().Values[c.Field] : QVariant());
    return m;
}

// Gives the mark of the current record, whether or not it is marked. It is also where the order is
// refreshed and a moved mark put right, so callers may search the list straight afterwards.
bool TMarkedRows::CurrentMark(TMark& m)
{
    CheckOrder();
    if (!KeyOfCurrent(m))
        return false;
    auto it = byRid_.find(m.Rid);
    // Only in browse state, since values of an edit under way may still be cancelled.
    if (it != byRid_.end() && (it->Key != m.Key || it->Missing) && table_.State() == TDataSetState::dsBrowse) {
        // The row's key was changed since it was marked: it moves to its place.
        Remove(m.Rid);
        // Remove has to come first: it finds the old place by the former key in byRid_.
        Insert(m);
    }
    return true;
}

// The row must not be marked yet, otherwise the list would hold it twice and the map once.
// SetCurrentMarked checks this, and CurrentMark removes the old mark beforehand.
void TMarkedRows::Insert(const TMark& m)
{
    list_.insert(list_.begin() + LowerBound(m), m);
    byRid_.insert(m.Rid, m);
}

void TMarkedRows::Remove(qint64 rid)
{
    auto it = byRid_.find(rid);
    if (it == byRid_.end())
        return;
    // The map's copy carries the same key as the list's, so the search lands on the mark itself.
    const int pos = LowerBound(*it);
    if (pos < int(list_.size()) && list_[size_t(pos)].Rid == rid)
        list_.erase(list_.begin() + pos);
    else // cannot happen while the list is sorted; stay correct all the same
        list_.erase(std::remove_if(list_.begin(), list_.end(), [rid](const TMark& m) { return m.Rid == rid; }),
                    list_.end());
    byRid_.erase(it);
}

void TMarkedRows::CurrentRecordSaved()
{
    if (list_.empty() || !byRid_.contains(table_.CurrentRid()))
        return;
    // Called for its side effect alone: a mark whose key changed in the save moves to its new
    // place.
    TMark m;
    CurrentMark(m);
}

// Returns whether the bookmark is marked. The position is the mark's own index if so, otherwise
// the index at which it would be inserted.
bool TMarkedRows::Find(const db::TBookmark& bookmark, int& position)
{
    CheckOrder();
    const qint64 rid = db::TDataSet::BookmarkRid(bookmark);
    auto it = byRid_.find(rid);
    if (it != byRid_.end()) {
        position = LowerBound(*it);
        return true;
    }
    TMark m;
    if (rid <= 0) {
        position = 0; // an empty bookmark is before every other
        return false;
    }
    // The current record supplies its key without a fetch. On a closed table no key can be read,
    // so the row counts as missing and is placed among the missing marks at the front.
    if (!(rid == table_.CurrentRid() && KeyOfCurrent(m)))
        m = table_.Active() ? KeyOfRid(rid) : TMark{rid, {}, true};
    position = LowerBound(m);
    return false;
}

// Membership does not depend on the order, so CheckOrder is not needed.
bool TMarkedRows::IsMarked(const db::TBookmark& bookmark)
{
    return byRid_.contains(db::TDataSet::BookmarkRid(bookmark));
}

// The bookmarks come in index order, each the row id as decimal text: row 42 gives "42".
std::vector<db::TBookmark> TMarkedRows::Bookmarks()
{
    CheckOrder();
    std::vector<db::TBookmark> r;
    for (const TMark& m : list_)
        r.push_back(QByteArray::number(m.Rid));
    return r;
}

void TMarkedRows::Notify()
{
    table_.DataEvent(db::TDataEvent::deLayoutChange);
}

void TMarkedRows::Goto(qint64 rid)
{
    // A row that is gone raises the layer's "record not found".
    table_.GotoBookmark(QByteArray::number(rid));
}

// --- marking -------------------------------------------------------------------------

bool TMarkedRows::IsCurrentMarked()
{
    TMark m;
    return CurrentMark(m) && byRid_.contains(m.Rid);
}

void TMarkedRows::SetCurrentMarked(bool value)
{
    TMark m;
    if (!CurrentMark(m))
        return; // a new, unsaved record cannot be marked
    // Already in the wanted state: leaving here also spares the controls a layout event.
    if (byRid_.contains(m.Rid) == value)
        return;
    if (value)
        Insert(m);
    else
        Remove(m.Rid);
    Notify();
}

void TMarkedRows::ToggleCurrent()
{
    SetCurrentMarked(!IsCurrentMarked());
}

void TMarkedRows::Clear()
{
    if (list_.empty())
        return;
    list_.clear();
    byRid_.clear();
    // With no marks nothing lies ahead, so the walk counts as being at its end.
    atFirst_ = false;
    atLast_ = true;
    Notify();
}

void TMarkedRows::UnmarkAll()
{
    if (Count() > 0)
        Clear();
}

void TMarkedRows::Mark(Qt::KeyboardModifiers shift)
{
    TControlsOff off(table_);
    // With Ctrl the current record is toggled and the other marks stay. Without it the current
    // record becomes the only mark, except that a sole mark is taken off again: with A and B
    // marked, Mark on A leaves A; a second Mark on A leaves none.
    if ((shift & Qt::ControlModifier) || (Count() == 1 && IsCurrentMarked())) {
        ToggleCurrent();
        return;
    }
    Clear();
    SetCurrentMarked(true);
    atFirst_ = true;
    atLast_ = false;
}

void TMarkedRows::MarkRange(const db::TBookmark& a, const db::TBookmark& b)
{
    TControlsOff off(table_);
    CheckOrder();
    const qint64 ra = db::TDataSet::BookmarkRid(a), rb = db::TDataSet::BookmarkRid(b);
    if (ra == rb) {
        ToggleCurrent();
        return;
    }
    const TMark ma = KeyOfRid(ra), mb = KeyOfRid(rb);
    // A range may be given upwards, but the walk below only goes forward. From row 5 to row 2, lo
    // is row 2 and hi is row 5; the cursor still ends on row 2, the given b.
    const bool aFirst = Compare(ma, mb) < 0;
    const qint64 lo = aFirst ? ra : rb, hi = aFirst ? rb : ra;
    Goto(ra);
    // The starting record decides for the whole range: if it is marked the range gets marked,
    // otherwise unmarked.
    const bool state = IsCurrentMarked();
    Goto(lo);
    SetCurrentMarked(state);
    while (table_.CurrentRid() != hi) {
        // No movement means the end of the rows, which stops the loop when hi is not met on the
        // way.
        if (table_.MoveBy(1) == 0)
            break;
        SetCurrentMarked(state);
    }
    Goto(rb);
}

// --- going to marks ----------------------------------------------------------------------

bool TMarkedRows::FirstMarked()
{
    CheckOrder();
    if (list_.empty())
        return false;
    Goto(list_.front().Rid);
    // Set after the move, so a mark whose row is gone raises and leaves the flags alone.
    atFirst_ = true;
    atLast_ = false;
    return true;
}

bool TMarkedRows::LastMarked()
{
    CheckOrder();
    if (list_.empty())
        return false;
    Goto(list_.back().Rid);
    atFirst_ = false;
    atLast_ = true;
    return true;
}

bool TMarkedRows::NextMarked()
{
    TMark cur;
    // A new or absent current record keeps position 0, so the walk then starts at the first mark.
    int pos = 0;
    if (CurrentMark(cur)) {
        // the first mark after the current record
        pos = LowerBound(cur);
        // A marked current record is found itself and must be stepped over, or the walk would stay
        // in place. With marks at rows 2, 5 and 8, row 5 gives 1, raised to 2, which is row 8; row
        // 6 gives 2 at once.
        if (pos < int(list_.size()) && list_[size_t(pos)].Rid == cur.Rid)
            ++pos;
    }
    const bool found = pos < int(list_.size());
    atFirst_ = false;
    // Here the flag turns true only when a step finds nothing, not on arriving at the last mark.
    atLast_ = !found;
    if (!found)
        return false;
    Goto(list_[size_t(pos)].Rid);
    return true;
}

bool TMarkedRows::PriorMarked()
{
    TMark cur;
    if (!CurrentMark(cur)) {
        atFirst_ = true;
        atLast_ = false;
        return false; // nothing lies before an empty bookmark
    }
    // With marks at rows 2, 5 and 8, row 6 gives 2 - 1 = 1, which is row 5; row 2 gives -1, so
    // nothing is found.
    const int pos = LowerBound(cur) - 1; // the last mark before the current record
    const bool found = pos >= 0;
    atFirst_ = !found;
    atLast_ = false;
    if (!found)
        return false;
    Goto(list_[size_t(pos)].Rid);
    return true;
}

// --- deleting -----------------------------------------------------------------------------

void TMarkedRows::DeleteMarked()
{
    if (list_.empty())
        return;
    // A refusal that names its reason (the user's missing right) is told
    // before the question, as a single record's delete tells it: the user is
    // not asked about a delete that cannot happen.
    QString refusal;
    if (!table_.MayChange(db::TDataChange::Delete, &refusal) && !refusal.isEmpty())
        throw db::EDatabaseError(refusal);
    const bool confirm = table_.ConfirmUsrDelete;
    // One question stands for all the marks, so the table's own question for each record is
    // switched off during the loop.
    table_.ConfirmUsrDelete = false;
    struct TRestore {
        TFTable& t;
        bool v;
        // Puts the setting back on every way out, including a "No" and an exception from Delete.
        ~TRestore() { t.ConfirmUsrDelete = v; }
    } restore{table_, confirm};
    if (confirm) {
        const QString text = Count() == 1 ? QStringLiteral("Smazat označený záznam?")
                                          : QStringLiteral("Smazat označené záznamy?");
        const QString caption = sys::ApplicationTitle() + QStringLiteral(" - ") + table_.DisplayLabel;
        if (ui::MessageService().MessageBox(text, caption, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
            != ui::IDYES)
            return;
    }
    CheckOrder();
    // From the last to the first; a refusal stops here and keeps the rest marked.
    while (!list_.empty()) {
        const qint64 rid = list_.back().Rid;
        Goto(rid);
        table_.Delete();
        // Unmarked only once the delete has gone through: with marks at rows 2, 5 and 8 and a
        // refusal at 5, the marks 2 and 5 remain.
        Remove(rid);
    }
    atFirst_ = false;
    atLast_ = true;
}

// --- conditions ----------------------------------------------------------------------------

TMarkedRows::TConditions TMarkedRows::BuildConditions(bool filter, bool sql, const QString& alias)
{
    // No marks or no primary index gives empty texts; a closed table with marks raises.
    TConditions out;
    if (list_.empty())
        return out;
    if (!table_.Active())
        throw db::EDatabaseError(QStringLiteral("Operaci nelze provést se zavřenou tabulkou%1.")
                                     .arg(table_.Name.isEmpty() ? QString() : QStringLiteral(" ") + table_.Name));
    const auto primary = FindPrimaryIndex(table_);
    if (!primary)
        return out;
    sys::TWaitCursor busy;
    TControlsOff off(table_);
    CheckOrder();
    std::vector<db::TField*> fields;
    std::vector<int> columns;
    for (const QString& name : primary->FieldList()) {
        db::TField* f = table_.FindField(name.trimmed());
        if (!f)
            TableAssert(QStringLiteral("Udaj nenalezen"));
        // Both vectors run parallel to the key's columns, and the loop over the rows relies on
        // that shared position.
        fields.push_back(f);
        columns.push_back(f->Index());
    }
    std::vector<qint64> rids;
    rids.reserve(list_.size());
    for (const TMark& m : list_)
        rids.push_back(m.Rid);
    // Only the key's values are read; marks whose rows are gone are left out.
    const std::vector<db::TRow> rows = table_.FetchRows(rids, columns);
    QStringList filterParts, sqlParts;
    std::vector<TKeyValue> keys(fields.size());
    for (const db::TRow& row : rows) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // Only the key's columns were requested, so values are addressed by their place in the
            // key, not by field position as in KeyOfRid.
            const QVariant stored = qsizetype(i) < row.Values.size() ? row.Values[qsizetype(i)] : QVariant();
            keys[i] = {fields[i]->FieldName(), fields[i]->DataType(),
                       db::TField::FromStored(fields[i]->DataType(), stored)};
        }
        const auto part = [&keys](const QString& one) {
            // Brackets keep the several columns of one record together beside the "or": two
            // records with a two-column key give "(first)or(second)".
            return keys.size() > 1 ? QLatin1Char('(') + one + QLatin1Char(')') : one;
        };
        if (filter)
            filterParts << part(GetKeyCondition(keys));
        if (sql)
            sqlParts << part(GetKeyConditionQuoted(alias, keys));
    }
    out.Filter = filterParts.join(QStringLiteral("or"));
    out.Sql = sqlParts.join(QStringLiteral("or\r\n"));
    return out;
}

QString TMarkedRows::GetFilterText()
{
    return BuildConditions(true, false, QString()).Filter;
}

QString TMarkedRows::GetSqlCondition(const QString& alias)
{
    return BuildConditions(false, true, alias).Sql;
}

TMarkedRows::TConditions TMarkedRows::GetConditions(const QString& alias)
{
    return BuildConditions(true, true, alias);
}

// --- adapters -------------------------------------------------------------------------------

TMarkedRows* MarkedRowsOf(db::TDataSource* source)
{
    if (!source || !source->DataSet())
        return nullptr;
    // A dataset of another class yields null, which the adapter treats as having no marks.
    auto* t = dynamic_cast<TFTable*>(source->DataSet());
    return t ? &t->MarkedRows() : nullptr;
}

TDataControlMarkedRows::TDataControlMarkedRows(IDataControl& control, TKind kind) : control_(control), kind_(kind)
{
    TDataControlMarkedRows::Connect();
}

TMarkedRows* TDataControlMarkedRows::Connect()
{
    // The marks belong to the table and rows_ only points to them, so Connect has to run again
    // after the control gets another source or dataset.
    rows_ = MarkedRowsOf(control_.DataSource());
    return rows_;
}

TColor TDataControlMarkedRows::MarkColorFor(TColor color)
{
    // The caller's colour comes back unchanged for an unmarked record or a source without marks.
    return rows_ && rows_->IsCurrentMarked() ? rows_->MarkColor : color;
}

void TDataControlMarkedRows::UnmarkAll() { if (rows_) rows_->UnmarkAll(); }
void TDataControlMarkedRows::ToggleCurrent() { if (rows_) rows_->ToggleCurrent(); }
// Mark, MarkRange and Clear work only for a grid, while toggling, deleting and walking work for
// either kind of control.
void TDataControlMarkedRows::Mark(Qt::KeyboardModifiers shift) { if (rows_ && IsGrid()) rows_->Mark(shift); }
void TDataControlMarkedRows::MarkRange(const db::TBookmark& a, const db::TBookmark& b)
{
    if (rows_ && IsGrid())
        rows_->MarkRange(a, b);
}
void TDataControlMarkedRows::Clear() { if (rows_ && IsGrid()) rows_->Clear(); }
void TDataControlMarkedRows::DeleteMarked() { if (rows_) rows_->DeleteMarked(); }
bool TDataControlMarkedRows::NextMarked() { return rows_ && rows_->NextMarked(); }
bool TDataControlMarkedRows::PriorMarked() { return rows_ && rows_->PriorMarked(); }
bool TDataControlMarkedRows::FirstMarked() { return rows_ && rows_->FirstMarked(); }
bool TDataControlMarkedRows::LastMarked() { return rows_ && rows_->LastMarked(); }
bool TDataControlMarkedRows::AtFirstMarked() { return IsGrid() && rows_ && rows_->AtFirstMarked(); }
// Outside a grid, or without marks, the answer is true where AtFirstMarked says false, so there is
// never a further mark to expect.
bool TDataControlMarkedRows::AtLastMarked() { return !(IsGrid() && rows_) || rows_->AtLastMarked(); }
int TDataControlMarkedRows::Count() { return rows_ ? rows_->Count() : 0; }
bool TDataControlMarkedRows::IsCurrentMarked() { return rows_ && rows_->IsCurrentMarked(); }

} // namespace orbela::lib
