/*
 * Presents one SQLite table as an ordered, filtered record set that can follow a master, reading
 * it page by page rather than whole. BuildOrder turns the chosen index or work order into order_,
 * MasterValues pairs the master's values with its leading columns, and BuildWhere turns those
 * values and the filter into where_; they must run in that order. Page reads combine where_ with
 * order_ and end every order with the "_rid" bookmark. Rows, counts and positions are cached, and
 * stamps of session generation, table generation and data_version tell whether the caches still
 * hold. Writes raise the table's generation, after which AfterOwnPost patches the caches or drops
 * them.
 */
#include "platform/db/Table.h"

#include "platform/db/filter/KeySets.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace orbela::db {

namespace {

// The key sets a table's condition reads go with the condition.
void DropKeySetsOf(TSession& session, const QString& where)
{
    // The names are read back out of the condition's text, so callers must pass the old text
    // before where_ is overwritten.
    for (const QString& n : KeySetsIn(where))
        DropKeySet(session, n);
}

const QString kNotFound = QStringLiteral("Záznam nebyl nalezen (mohl být smazán jiným uživatelem).");

// Cached rows unconfirmed by the file's data_version for longer than this are
// checked again (writers that raise no shared counter: another computer).
constexpr qint64 kRecheckMs = 100;

// Splits a semicolon list into trimmed names and drops blank parts: " Kod ; ;Nazev;" gives Kod and
// Nazev. Callers take an empty result as "no fields given".
QStringList SplitFields(const QString& s)
{
    QStringList r;
    for (const auto& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

// Brings a search value into a list of exactly n items. For n = 1 a bare 5 and the list [5] both
// do; for more fields a list of another length throws, so callers can index up to n without a
// check.
QVariantList AsList(const QVariant& v, int n)
{
    if (n == 1 && v.typeId() != QMetaType::QVariantList)
        return {v};
    QVariantList l = v.toList();
    if (l.size() != n)
        throw EDatabaseError(QStringLiteral("Počet hodnot neodpovídá počtu polí."));
    return l;
}

// Resolves filter field names to the columns of the open table.
class TTableFieldResolver : public IFilterFieldResolver {
public:
    explicit TTableFieldResolver(const TFieldDefs& defs) : defs_(defs) {}
    std::optional<TFilterField> ResolveField(const QString& name) const override
    {
        // An unknown name gives nullopt, not an exception. A known one is quoted from the
        // definition's spelling, not from what the filter's author typed.
        const TFieldDef* f = defs_.Find(name);
        if (!f)
            return std::nullopt;
        // The table's text columns are declared NOT NULL DEFAULT '' (see
        // ColumnDeclaration).
        return TFilterField{QuoteIdentifier(f->Name), f->DataType, IsTextType(f->DataType)};
    }
private:
    // Held by reference, so the resolver must not outlive the definitions; BuildWhere makes one on
    // the stack for a single compilation.
    const TFieldDefs& defs_;
};

} // namespace

// Passes the master's notices on to the detail table. They go without force, so a notice that
// leaves the linked values as they were ends in MasterChanged after a comparison, without reading
// a page or moving the cursor.
class TTable::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TTable& t) : t_(t) {}
protected:
    void ActiveChanged() override
    {
        // SetMasterSource sets relinking_ while it swaps the source, and calls MasterChanged
        // itself afterwards.
        if (!t_.relinking_)
            t_.MasterChanged(false);
    }
    void DataSetChanged() override { t_.MasterChanged(false); }
    void DataSetScrolled(int) override { t_.MasterChanged(false); }
    // Reacts to an edit of the master before it is posted, but only if the field is one of
    // masterFields_; names match regardless of case.
    void RecordChanged(TField* f) override
    {
        if (!f)
            return;
        for (const auto& n : SplitFields(t_.masterFields_))
            if (n.compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                t_.MasterChanged(false);
    }
private:
    TTable& t_;
};

TTable::TTable(TSession& session) : session_(session) {}

TTable::~TTable()
{
    // An exception leaving a destructor would end the program, so whatever Close throws stops
    // here.
    try {
        Close();
    } catch (...) {
    }
    // The link calls back into this table, so it is taken off its source while the table still
    // stands.
    if (masterLink_)
        masterLink_->SetDataSource(nullptr);
}

// A database set by pointer wins; otherwise the name is looked up in the session at every call, so
// the result can be null and can differ from one call to the next.
TDatabase* TTable::Database() const
{
    return database_ ? database_ : session_.FindDatabase(databaseName_);
}

// The form of Database() for work that cannot go on without one: it throws where the other returns
// null.
TDatabase& TTable::Db() const
{
    TDatabase* db = Database();
    if (!db)
        throw EDatabaseError(QStringLiteral("Databáze %1 není připojena.").arg(databaseName_));
    return *db;
}

// Passes only while the table is closed. The fields, statement texts and caches made by
// InternalOpen all depend on the database and table name, so these may not change under an open
// table.
void TTable::CheckOpenable() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Operaci nelze provést s otevřenou tabulkou %1.").arg(tableName_));
}

void TTable::SetDatabase(TDatabase* db)
{
    CheckOpenable();
    database_ = db;
    // The name is kept in step with the pointer, since the error messages use it.
    databaseName_ = db ? db->DatabaseName() : QString();
}

void TTable::SetDatabaseName(const QString& name)
{
    CheckOpenable();
    // With the pointer gone, Database() resolves by name from here on.
    database_ = nullptr;
    databaseName_ = name;
}

void TTable::SetTableName(const QString& name)
{
    CheckOpenable();
    tableName_ = name;
}

bool TTable::Exists() { return TableExists(Db(), tableName_); }

void TTable::CreateTable()
{
    CheckOpenable();
    TTableDef def{tableName_, FieldDefs, {}};
    // A work order lives in this object and not in the file, so it is left out of the indexes to
    // create.
    for (const TIndexDef& ix : indexDefs_)
        if (!ix.IsWorkOrder())
            def.IndexDefs.Add(ix.Name, ix.Fields, ix.Options);
    // Qualified, because inside the class the plain name would find this method instead of the
    // free function.
    orbela::db::CreateTable(Db(), def);
}

void TTable::EmptyTable()
{
    // An edit in progress is settled before its record disappears.
    if (Active())
        CheckBrowseMode();
    orbela::db::EmptyTable(Db(), tableName_);
    if (Active()) {
        // The caches go first, or Resync could be served from rows that have just been removed;
        // the notice comes last, when the new state is in place.
        InternalRefresh();
        Resync(0);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TTable::DeleteTable()
{
    CheckOpenable();
    orbela::db::DeleteTable(Db(), tableName_);
}

void TTable::AddIndex(const QString& name, const QString& fields, TIndexOptions options)
{
    TIndexDef ix{name, fields, options, {}};
    orbela::db::AddIndex(Db(), tableName_, ix);
    if (Active()) {
        // Re-reading the definitions from the file loses the work order's entry, so
        // SyncWorkOrderDef puts it back. The order in force is not touched, and the cursor stays
        // where it is.
        indexDefs_ = ReadTableDef(Db(), tableName_).IndexDefs;
        SyncWorkOrderDef();
    }
}

void TTable::DeleteIndex(const QString& name)
{
    // BuildOrder finds the index again by this name, so it may not vanish while an open table is
    // ordered by it.
    if (Active() && indexName_.compare(name, Qt::CaseInsensitive) == 0)
        throw EDatabaseError(QStringLiteral("Index %1 se právě používá.").arg(name));
    orbela::db::DeleteIndex(Db(), tableName_, name);
    if (Active()) {
        indexDefs_ = ReadTableDef(Db(), tableName_).IndexDefs;
        SyncWorkOrderDef();
    }
}

// Also works on a closed table, provided its database is found and the table exists. Otherwise the
// known definitions stay, and only the work order's entry is brought up to date.
void TTable::UpdateIndexDefs()
{
    if (Active() || (Database() && !tableName_.isEmpty() && Exists()))
        indexDefs_ = ReadTableDef(Db(), tableName_).IndexDefs;
    SyncWorkOrderDef();
}

// A single ascending field lends the order its own name: "Datum" gives Datum. "Datum;Cislo", or
// Datum descending, gives PracIndex.
QString TTable::WorkOrderName(const QString& fields, bool descending)
{
    const QStringList names = SplitFields(fields);
    if (descending || names.size() != 1)
        return QStringLiteral("PracIndex");
    return names.front();
}

// Makes indexDefs_ agree with workOrder_: old work order entries are removed and the present one,
// if any, is put first. Calling it again changes nothing, so it can follow each change of either
// member.
void TTable::SyncWorkOrderDef()
{
    // Goes backwards so that a removal does not shift entries not yet looked at.
    for (int i = indexDefs_.Count() - 1; i >= 0; --i)
        if (indexDefs_[i].IsWorkOrder())
            indexDefs_.Remove(i);
    if (workOrder_) {
        TIndexDef def;
        def.Name = workOrder_->Name;
        def.Fields = workOrder_->Fields;
        def.Options = ixWorkOrder | (workOrder_->Desc ? unsigned(ixDescending) : 0u);
        indexDefs_.Prepend(def);
    }
}

// Orders the table by fields that need no index in the file. An empty list takes the work order
// off, and as the index name and field names are cleared too, the primary key then orders the
// rows. A closed table just remembers the choice. On an open one it is all or nothing: if the new
// order cannot be built or the master cannot be followed, the previous choice is restored and the
// error is passed on.
void TTable::SetWorkOrder(const QString& fields, bool descending)
{
    std::optional<TWorkOrder> order;
    const QStringList names = SplitFields(fields);
    if (!names.isEmpty())
        order = TWorkOrder{names.join(QLatin1Char(';')), descending, WorkOrderName(fields, descending)};
    if (!Active()) {
        workOrder_ = order;
        indexName_.clear();
        indexFieldNames_.clear();
        SyncWorkOrderDef();
        return;
    }
    CheckBrowseMode();
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    const std::optional<TWorkOrder> oldOrder = workOrder_;
    workOrder_ = order;
    indexName_.clear();
    indexFieldNames_.clear();
    try {
        // BuildOrder comes first because MasterChanged pairs the master's values with order_ by
        // position.
        BuildOrder();
        SyncWorkOrderDef();
        MasterChanged(true);
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        workOrder_ = oldOrder;
        SyncWorkOrderDef();
        // The failed attempt has already cleared or replaced order_, so restoring the names is not
        // enough: the order must be built again from them.
        BuildOrder();
        throw;
    }
}

// --- order and range -------------------------------------------------------------------

void TTable::SetIndexName(const QString& name)
{
    // While a work order is set indexName_ is empty, so comparing with it would mislead:
    // SetIndexName("") would look like no change. Here it gets past the test and takes the work
    // order off.
    if (workOrder_) {
        if (name.compare(workOrder_->Name, Qt::CaseInsensitive) == 0)
            return; // the work order is the index of that name
    } else if (name == indexName_ && indexFieldNames_.isEmpty()) {
        return;
    }
    if (!Active()) {
        indexName_ = name;
        indexFieldNames_.clear();
        workOrder_.reset();
        SyncWorkOrderDef();
        return;
    }
    CheckBrowseMode();
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    const std::optional<TWorkOrder> oldOrder = workOrder_;
    indexName_ = name;
    indexFieldNames_.clear();
    workOrder_.reset();
    // BuildOrder looks the new name up in indexDefs_, so the old work order's entry has to leave
    // the list before it runs.
    SyncWorkOrderDef();
    try {
        BuildOrder();
        MasterChanged(true);
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        workOrder_ = oldOrder;
        SyncWorkOrderDef();
        BuildOrder();
        throw;
    }
}

void TTable::SetIndexFieldNames(const QString& names)
{
    // Under a work order the field names are empty, so asking for empty names counts as no change
    // and leaves the work order in force.
    if (names == indexFieldNames_ && (!workOrder_ || names.isEmpty()))
        return;
    if (!Active()) {
        indexFieldNames_ = names;
        // These setters keep at most one of index name, field names and work order set. Clearing
        // the field names therefore brings back the order of the primary key.
        if (!names.isEmpty())
            indexName_.clear();
        workOrder_.reset();
        SyncWorkOrderDef();
        return;
    }
    CheckBrowseMode();
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    const std::optional<TWorkOrder> oldOrder = workOrder_;
    indexFieldNames_ = names;
    if (!names.isEmpty())
        indexName_.clear();
    workOrder_.reset();
    SyncWorkOrderDef();
    try {
        BuildOrder();
        MasterChanged(true);
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        workOrder_ = oldOrder;
        SyncWorkOrderDef();
        BuildOrder();
        throw;
    }
}

// Read from order_, so it names the columns really in force, whether they come from a work order,
// field names, a named index or the primary key.
QString TTable::IndexFields() const
{
    QStringList r;
    for (const auto& c : order_)
        r << Fields(c.Field).FieldName();
    return r.join(QLatin1Char(';'));
}

// Resolves the chosen order into order_. The first one set wins: work order, field names, index
// name, then the primary key. With none of them order_ stays empty and "_rid" alone orders the
// rows. It empties order_ before resolving names, so after a throw the order is incomplete and the
// caller must restore its settings and build again, or give up opening.
void TTable::BuildOrder()
{
    order_.clear();
    // The kept ORDER BY texts and the kept search statement contain the old order, so they go with
    // it.
    orderBy_[0].clear();
    orderBy_[1].clear();
    firstWhereSql_.clear();
    QStringList names;
    bool desc = false, ci = false;
    if (workOrder_) {
        names = SplitFields(workOrder_->Fields);
        desc = workOrder_->Desc;
    } else if (!indexFieldNames_.isEmpty()) {
        names = SplitFields(indexFieldNames_);
    } else if (!indexName_.isEmpty()) {
        const TIndexDef* ix = indexDefs_.Find(indexName_);
        if (!ix)
            throw EDatabaseError(QStringLiteral("Index „%1“ tabulky %2 neexistuje.").arg(indexName_, tableName_));
        names = ix->FieldList();
        desc = ix->IsDescending();
        // Only a named index can make the order ignore case; the other three sources use the
        // collation CZ.
        ci = ix->IsCaseInsensitive();
    } else if (const TIndexDef* pk = indexDefs_.Primary()) {
        names = pk->FieldList();
    }
    for (const auto& n : names) {
        TField* f = FindField(n);
        // A calculated field is refused because SQL cannot sort by it.
        if (!f || f->Calculated())
            throw EDatabaseError(QStringLiteral("Pole „%1“ pro řazení tabulky %2 neexistuje.").arg(n, tableName_));
        TOrderCol c;
        c.Field = f->Index();
        c.Text = IsTextType(f->DataType());
        c.CaseInsensitive = c.Text && ci;
        c.Desc = desc;
        // The collation is part of the expression, so ORDER BY, the key comparisons of paging and
        // the link conditions all use the same one. If they differed, paging could skip or repeat
        // rows.
        c.Expr = QuoteIdentifier(f->FieldName());
        if (c.Text)
            c.Expr += ci ? QStringLiteral(" COLLATE CZ_CI") : QStringLiteral(" COLLATE CZ");
        order_.push_back(c);
    }
}

void TTable::SetMasterSource(TDataSource* source)
{
    if (source && source->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Tabulka nemůže být sama sobě nadřízenou."));
    masterSource_ = source;
    if (!masterLink_)
        masterLink_ = std::make_unique<TMasterLink>(*this);
    // The link's own notice would start the new range at its first record (a
    // page read); the relink below keeps the record while it is in the new
    // range, so a link taken off and put back reads no page.
    relinking_ = true;
    try {
        masterLink_->SetDataSource(source);
    } catch (...) {
        // Left set, the flag would make the link ignore ActiveChanged from then on.
        relinking_ = false;
        throw;
    }
    relinking_ = false;
    if (Active())
        MasterChanged(true);
}

void TTable::SetMasterFields(const QString& fields)
{
    if (fields == masterFields_)
        return;
    masterFields_ = fields;
    if (Active())
        MasterChanged(true);
}

// Pairs masterFields_ with the leading columns of order_ by position and converts each value to
// the stored form of the detail's column. "Firma;Rok" over an order of Firma, Rok, Cislo gives two
// values and leaves Cislo to sort the rows. More linked fields than order columns throw. The
// source is not tested here, so callers make sure first that the link is active.
QVariantList TTable::MasterValues() const
{
    QVariantList r;
    const QStringList names = SplitFields(masterFields_);
    if (names.size() > int(order_.size()))
        throw EDatabaseError(QStringLiteral("Tabulka %1 nemá index s tolika poli, kolik je vazebních polí.").arg(tableName_));
    TDataSet* master = masterSource_->DataSet();
    for (int i = 0; i < names.size(); ++i) {
        const TField& mf = master->FieldByName(names[i]);
        const TField& df = Fields(order_[size_t(i)].Field);
        r << TField::ToStored(df.DataType(), mf.Value());
    }
    return r;
}

// The link counts only with an enabled source, an open master and at least one linked field. If
// one is missing BuildWhere adds no link condition, so the table shows the rows of all masters
// rather than none.
bool TTable::MasterLinkActive() const
{
    return masterSource_ && masterSource_->DataSet() && masterSource_->Enabled() && masterSource_->DataSet()->Active()
           && !SplitFields(masterFields_).isEmpty();
}

// Moves the table to the range of the master's current record. Without force nothing happens while
// the linked values are unchanged; force is for a new order or a new link, where the record must
// be placed again even if the values are equal.
void TTable::MasterChanged(bool force)
{
    if (!Active() || InCalcOrFilter())
        return;
    if (OwnWriteRunning()) {
        // Set off by this table's own post or delete: its save saves its
        // master (a new document inserted and numbered, its designation
        // changed), which moves the link. Posting the record being written
        // would run its save again inside itself, and moving the cursor would
        // write or delete another record: the new range waits for the write.
        masterChangeWaits_ = force || masterChangeWaits_.value_or(false);
        // Several notices can arrive during one write. They merge into one waiting request, which
        // is forced if any of them was.
        return;
    }
    bool masterActive = false;
    QVariantList values;
    if (!MasterRangeMoved(force, masterActive, values))
        return;
    // A master's cancel or close takes the detail record being typed under
    // it: posting it would store a detail of a record the user gave up (or,
    // through the detail's rules, store that record after all).
    if (const TDataSet* master = masterSource_ ? masterSource_->DataSet() : nullptr;
        master && (master->Cancelling() || !master->Active())
        && (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert))
        Cancel();
    // Comes before TakeMasterRange, so an edit still open is settled while the old range is in
    // force.
    CheckBrowseMode();
    TakeMasterRange(masterActive, values);
    // Switching the index (or relinking to the same range) keeps the record when it
    // is still in range; a new master range starts at its first record.
    const qint64 keep = CurrentRid();
    // TakeMasterRange has dropped the caches but not the current record. It is read afresh and has
    // to pass the new condition and the filter event; without a stored record (bookmark 0) there
    // is nothing to keep.
    if (force && keep > 0) {
        TRow row;
        if (CursorFetch(keep, row) && CursorInRange(row) && AcceptRow(row)) {
            SetCurrent(row);
            SetPositionFlags(false, false);
            DataEvent(TDataEvent::deDataSetChange);
            return;
        }
    }
    First();
}

// Carries out the request that MasterChanged put off while this table was posting or deleting.
// After a write that took place only the range changes; after one that did not, the cursor may
// move as well, but only in browse state.
void TTable::OwnWriteEnded(bool written)
{
    if (!masterChangeWaits_)
        return;
    const bool force = *masterChangeWaits_;
    // Cleared before acting, so the request is carried out once even if the work below throws or
    // leads back here.
    masterChangeWaits_.reset();
    if (!Active())
        return;
    if (!written) {
        // Nothing written: a record still in edit or insert follows the
        // master at its next change (posted then, as ever); one its handlers
        // cancelled follows it now.
        if (State() == TDataSetState::dsBrowse)
            MasterChanged(force);
        return;
    }
    // The range follows the master without a move: the post shows the record
    // it wrote there, the delete the one beside the deleted record.
    bool masterActive = false;
    QVariantList values;
    if (MasterRangeMoved(force, masterActive, values))
        TakeMasterRange(masterActive, values);
}

// Fills active and values whatever it returns, so a caller that goes on passes them to
// TakeMasterRange without asking the master again.
bool TTable::MasterRangeMoved(bool force, bool& active, QVariantList& values) const
{
    active = MasterLinkActive();
    values = active ? MasterValues() : QVariantList();
    return force || active != linkActive_ || values != linkValues_;
}

// The values are stored before BuildWhere, which reads them, and the caches dropped after it,
// since they belong to the old condition. The cursor is left to the caller.
void TTable::TakeMasterRange(bool active, const QVariantList& values)
{
    linkActive_ = active;
    linkValues_ = values;
    BuildWhere();
    InternalRefresh();
}

// Applies a changed filter. If it cannot be compiled the old condition stays and the caches are
// kept too, because InternalRefresh is not reached.
void TTable::RebuildFilter()
{
    const QString where = where_;
    const QVariantList params = whereParams_;
    try {
        BuildWhere();
    } catch (...) {
        where_ = where;
        whereParams_ = params;
        throw;
    }
    InternalRefresh();
}

// Builds where_ and whereParams_: first a condition for each linked column, then the compiled
// filter, joined by AND. Parameters are bound by position, so they are appended in the order of
// their question marks: a link of 7 plus a filter gives "Firma" = ? AND (...), with 7 as the first
// parameter. With neither, the text is 1, which CursorInRange and CursorCount look for to take
// their short ways.
void TTable::BuildWhere()
{
    firstWhereSql_.clear();
    QStringList conds;
    QVariantList params;
    // The number of leading order columns the master holds to one value. FetchPage looks for
    // nothing beyond them, and the searches start with the column after them.
    linkedCols_ = 0;
    if (linkActive_) {
        for (int j = 0; j < linkValues_.size(); ++j) {
            const QVariant& v = linkValues_[j];
            // A null string does not become IS NULL: the text columns hold no NULL, so such a test
            // would match no row.
            if (v.isNull() && v.typeId() != QMetaType::QString)
                conds << order_[size_t(j)].Expr + QStringLiteral(" IS NULL");
            else {
                conds << order_[size_t(j)].Expr + QStringLiteral(" = ?");
                params << v;
            }
        }
        linkedCols_ = int(linkValues_.size());
    }
    // The key sets of the new condition replace the old ones only once it is
    // built: a refused filter leaves the table with the condition it had.
    struct TNewKeySets : IFilterKeySets {
        TSession& session;
        QStringList names;
        explicit TNewKeySets(TSession& s) : session(s) {}
        // Runs however BuildWhere is left. After a refused filter it drops the sets made so far;
        // after success the list has been emptied and nothing is dropped.
        ~TNewKeySets() override
        {
            for (const QString& n : std::as_const(names))
                DropKeySet(session, n);
        }
        QString KeySet(const std::vector<TFieldType>& types, bool caseInsensitive,
                       const std::vector<QVariantList>& rows) override
        {
            // An empty name stands for no set, so there is nothing to remember for dropping.
            const QString name = CreateKeySet(session, types, caseInsensitive, rows);
            if (!name.isEmpty())
                names << name;
            return name;
        }
    } keySets(session_);
    if (Filtered() && !Filter().trimmed().isEmpty()) {
        TTableFieldResolver resolver(def_.FieldDefs);
        TFilterOptions opts;
        opts.CaseInsensitive = FilterCaseInsensitive();
        opts.NoPartialCompare = FilterNoPartialCompare();
        TSqlCondition c;
        try {
            c = CompileFilter(ParseFilter(Filter()), resolver, opts, &keySets);
        } catch (const EFilterError& e) {
            // A bad expression reaches the program as a database error.
            throw EDatabaseError(e.Message());
        }
        if (!c.Sql.trimmed().isEmpty()) {
            // The brackets keep an OR inside the filter from reaching past the link conditions: a
            // = ? AND (b OR c).
            conds << QLatin1Char('(') + c.Sql + QLatin1Char(')');
            params += c.Params;
        }
    }
    // The old sets are found through the old where_, so this comes before the assignment. Emptying
    // the list then leaves the new sets to the new condition, out of the destructor's reach.
    DropKeySetsOf(session_, where_);
    keySets.names.clear();
    where_ = conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "));
    whereParams_ = params;
}

// --- open / close ---------------------------------------------------------------------

void TTable::InternalOpen()
{
    // The steps depend on one another: BuildOrder needs the fields and index definitions,
    // MasterValues needs order_, and BuildWhere needs both results.
    session_.CheckOwner();
    TDatabase& db = Db();
    if (tableName_.isEmpty())
        throw EDatabaseError(QStringLiteral("Tabulka nemá jméno."));
    if (db.EnsureAttached(false).isEmpty())
        throw EDBEngineError(kErrGeneral, QStringLiteral("Tabulka %1 neexistuje.").arg(tableName_));
    def_ = ReadTableDef(db, tableName_);
    indexDefs_ = def_.IndexDefs;
    SyncWorkOrderDef();
    FieldDefs = def_.FieldDefs;
    ClearDataFields();
    // The bookmark leads every select list, so field i is read from column i + 1, as ReadRow
    // expects.
    QStringList cols{QStringLiteral("\"_rid\"")};
    for (const auto& f : def_.FieldDefs) {
        CreateDataField(f.Name, f.DataType, f.Size, f.Required);
        cols << QuoteIdentifier(f.Name);
    }
    schema_ = db.SchemaName();
    from_ = QuoteIdentifier(schema_) + QLatin1Char('.') + QuoteIdentifier(def_.TableName);
    tableKey_ = TableKey(db, def_.TableName);
    // Keeping the slot makes a later look at the table's generation a plain pointer read.
    tableGenSlot_ = session_.TableGenerationSlot(tableKey_);
    selectList_ = cols.join(QStringLiteral(", "));
    fetchSql_ = QStringLiteral("SELECT %1 FROM %2 WHERE \"_rid\" = ?").arg(selectList_, from_);
    // Lets a packed row fetch a column that its page left out. Rows share this object and can
    // outlive the opening, while the function captures this table, so InternalClose has to clear
    // it.
    packSource_ = std::make_shared<TPackedRows::TSource>();
    packSource_->Fetch = [this](qint64 rid, QVariantList& values) {
        // Only on the owner thread; elsewhere (a grid painting while a worker
        // owns the session) the left-out value reads as null.
        if (!session_.IsOwnedByThisThread())
            return false;
        TRow row;
        if (!CursorFetch(rid, row))
            return false;
        values = row.Values;
        return true;
    };
    // The statement texts of an earlier opening may name another table or other columns.
    insertSql_.clear();
    updateSql_.clear();
    updateFields_.clear();
    // Each AddUser needs its RemoveUser; usingDb_ remembers that one is due, and the failure paths
    // below pay it before they throw.
    db.AddUser();
    usingDb_ = true;
    if (IRecordLockProvider* p = session_.LockProvider()) {
        // A provider's refusal ends the opening. Its database errors pass unchanged, and other
        // standard exceptions become a lock error, so callers handle one family of exceptions.
        try {
            p->TableOpened(*this);
        } catch (const EDatabaseError&) {
            db.RemoveUser();
            usingDb_ = false;
            throw;
        } catch (const std::exception& e) {
            db.RemoveUser();
            usingDb_ = false;
            throw EDBEngineError(kErrLocked, QString::fromUtf8(e.what()));
        }
        // Set only after TableOpened has succeeded, so TableClosed is not called for a table the
        // provider did not take.
        openedWith_ = p;
    }
    try {
        BuildOrder();
        // The values are taken directly instead of through MasterChanged, because there is no
        // earlier range to compare with and no record to place yet.
        linkActive_ = masterSource_ && masterSource_->DataSet() && masterSource_->Enabled() &&
                      masterSource_->DataSet()->Active() && !SplitFields(masterFields_).isEmpty();
        linkValues_ = linkActive_ ? MasterValues() : QVariantList();
        BuildWhere();
    } catch (...) {
        // Takes the steps back in reverse order: first the lock provider, then the database's user
        // count.
        if (openedWith_) {
            openedWith_->TableClosed(*this);
            openedWith_ = nullptr;
        }
        db.RemoveUser();
        usingDb_ = false;
        throw;
    }
    InternalRefresh();
}

void TTable::InternalClose()
{
    InternalRefresh();
    // InternalRefresh leaves these counts alone, so that a range the master returns to need not be
    // counted again; closing is what ends them.
    rangeCounts_.clear();
    DropKeySetsOf(session_, where_);
    if (packSource_) {
        packSource_->Fetch = nullptr; // pages kept elsewhere no longer reach this table
        packSource_.reset();
    }
    if (openedWith_) {
        // The member is cleared before the call, so a repeated close does not tell the provider
        // twice.
        IRecordLockProvider* p = openedWith_;
        openedWith_ = nullptr;
        p->TableClosed(*this);
    }
    if (usingDb_) {
        // A database known by name is looked up again here and may be gone by now, hence the test.
        if (TDatabase* db = Database())
            db->RemoveUser();
        usingDb_ = false;
    }
    linkActive_ = false;
    linkValues_.clear();
}

// Drops the cached rows together with all that describes them. As the direction is forgotten too,
// the next page has the size of a first screen again.
void TTable::ResetWindow()
{
    window_.clear();
    windowAtStart_ = windowAtEnd_ = false;
    windowStamp_ = TStamp();
    lastDirection_ = 0;
    pageGrowth_ = 0;
}

// Forgets the window, the count and the positions, but not rangeCounts_, which carry stamps of
// their own. To be called whenever the condition or the order changes, since the stamps only
// notice changed data.
void TTable::InternalRefresh()
{
    ResetWindow();
    countCache_.reset();
    posValid_ = false;
    posIndex_.clear();
    // clear() alone keeps the memory, which for a large table means eight bytes for every row.
    posIndex_.shrink_to_fit();
    DropReverse();
}

// --- reading --------------------------------------------------------------------------

TTable::TStamp TTable::CheapStamp() const
{
    // Costs no access to the file, because it repeats the data_version the window was read under.
    // It therefore shows changes counted by this session, but not another connection's commit;
    // WindowCurrent looks for those separately.
    return {session_.Generation(), *tableGenSlot_, windowStamp_.DataVersion};
}

// Tells whether the cached rows may still be served, asking the cheapest questions first: the
// session's own counters, then the shared commit counter, then data_version. With an unmoved
// counter, a step 40 ms after the last check returns at once, while one after 150 ms asks the
// file. Without a counter the file is asked each time.
bool TTable::WindowCurrent()
{
    if (!(CheapStamp() == windowStamp_))
        return false;
    if (window_.empty())
        return true;
    TDatabase& db = Db();
    if (db.Temporary())
        return true; // a station-private file: only this connection writes it
    const quint64* counter = db.ChangeCounter();
    const qint64 now = TSession::CoarseClockMs();
    quint64 shared = 0;
    if (counter) {
        shared = TSession::ReadChanges(counter);
        if (shared == windowShared_ && now - windowCheckedAt_ < kRecheckMs)
            return true;
    }
    // A commit to the file since (maybe this connection's own): data_version
    // tells whether another connection's was among them.
    TSession::TReadTxn txn(session_);
    if (!(CurrentStamp() == windowStamp_))
        return false;
    // Both values were read before the transaction began. A commit counted since then differs from
    // the kept number and is looked into at the next call.
    windowShared_ = shared;
    windowCheckedAt_ = now;
    return true;
}

// Asks the file for its data_version. Callers take it inside a read transaction, so that the stamp
// belongs to the same state as the rows they read there.
TTable::TStamp TTable::CurrentStamp()
{
    return {session_.Generation(), *tableGenSlot_, session_.DataVersion(QuoteIdentifier(schema_))};
}

// Expects the columns of selectList_: the bookmark in column 0 and field i in column i + 1. A
// statement with a narrower list must not be read with it.
void TTable::ReadRow(TStmt& st, TRow& row) const
{
    row.Rid = st.Int64(0);
    const int n = DataFieldCount();
    row.Values.clear();
    row.Values.reserve(n);
    for (int i = 0; i < n; ++i)
        row.Values.append(st.Column(i + 1));
}

// The row's values in the order columns, from which FetchPage continues. FetchPage carries these
// columns in every page, even if no field has read them.
std::vector<QVariant> TTable::KeyOf(const TRow& row) const
{
    std::vector<QVariant> k;
    k.reserve(order_.size());
    for (const auto& c : order_)
        k.push_back(row.Value(c.Field));
    return k;
}

// Builds the ORDER BY list for one direction. A column gets DESC when its own direction equals the
// scan's flag: descending read forward, or ascending read backward. "_rid" turns with the scan
// alone. As the last column it gives rows with equal keys a fixed sequence, without which paging
// could lose or repeat them.
static QString OrderSql(const std::vector<QString>& exprs, const std::vector<bool>& desc, bool forward)
{
    QStringList parts;
    for (size_t i = 0; i < exprs.size(); ++i)
        parts << exprs[i] + ((desc[i] == forward) ? QStringLiteral(" DESC") : QString());
    parts << (forward ? QStringLiteral("\"_rid\"") : QStringLiteral("\"_rid\" DESC"));
    return parts.join(QStringLiteral(", "));
}

// Slot 1 holds the forward text and slot 0 the backward one; BuildOrder empties both when the
// order changes.
const QString& TTable::OrderBy(bool forward)
{
    QString& s = orderBy_[forward ? 1 : 0];
    if (s.isEmpty()) { // never empty once built: the bookmark ends every order
        std::vector<QString> exprs;
        std::vector<bool> desc;
        for (const auto& c : order_) {
            exprs.push_back(c.Expr);
            desc.push_back(c.Desc);
        }
        s = OrderSql(exprs, desc, forward);
    }
    return s;
}

// Reads up to limit rows beyond a key without OFFSET, as a series of ranges from the nearest
// outwards. Going forward from (A=1, B=5, _rid=9) it reads A=1 AND B=5 AND _rid>9, then A=1 AND
// B>5, then A>1, and stops once the limit is reached. With inclusive and no bookmark, rows equal
// to the key come first. Going backward the nearest row also comes first, so callers turn the page
// round.
std::vector<TRow> TTable::FetchPage(const std::vector<QVariant>& key, std::optional<qint64> rid,
                                    bool forward, int limit, bool inclusive)
{
    const QString& orderBy = OrderBy(forward);
    std::vector<TRow> out;
    lastVmSteps_ = 0;
    // The commit counter is read before the rows: a commit it does not count
    // yet ends after this point and raises it (see TSession).
    const quint64* counter = Db().ChangeCounter();
    const quint64 shared = counter ? TSession::ReadChanges(counter) : 0;
    // One transaction spans all the ranges, so they and the stamp describe a single state of the
    // file.
    TSession::TReadTxn txn(session_);
    const TStamp stamp = CurrentStamp();
    // A side effect callers rely on: if the data has changed, the old window is emptied here, and
    // CursorNext and CursorPrior notice it by the changed windowStamp_.
    if (!(stamp == windowStamp_)) {
        ResetWindow();
        windowStamp_ = stamp;
    }
    windowShared_ = shared;
    windowCheckedAt_ = TSession::CoarseClockMs();
    // No index of the file stands behind a work order: its pages come through
    // the position index rather than a sort per page.
    if (workOrder_ && (rid || (key.empty() && inclusive)) && PageByPosition(rid, forward, limit, out))
        return out;
    // The page's rows stay packed; a column becomes a QVariant when a field reads it.
    // Once fields have been read, a page carries only the columns read so far and
    // those of the order (a column read later is fetched for its row, see
    // TPackedRows).
    const int n = DataFieldCount();
    // The carried columns are a 64-bit mask, so a table with more than 64 fields is read in whole
    // rows instead.
    const bool pack = n <= 64 && packSource_;
    quint64 carried = ~quint64(0);
    if (pack && packSource_->Read != 0) {
        carried = packSource_->Read;
        // KeyOf needs the order's columns to ask for the next page, whether or not a field has
        // ever read them.
        for (const auto& c : order_)
            carried |= quint64(1) << c.Field;
    }
    // Shifting by 64 is undefined, hence the test. With 5 fields the mask is cut to its five
    // lowest bits.
    if (n < 64)
        carried &= (quint64(1) << n) - 1;
    QString selectList = selectList_;
    // A narrower list is needed only if some column is left out. It names the columns in field
    // order, because the reading loop below takes them one after another.
    if (pack && carried != (n < 64 ? (quint64(1) << n) - 1 : ~quint64(0))) {
        QStringList cols{QStringLiteral("\"_rid\"")};
        for (int i = 0; i < n; ++i)
            if (carried & (quint64(1) << i))
                cols << QuoteIdentifier(Fields(i).FieldName());
        selectList = cols.join(QStringLiteral(", "));
    }
    // Appends the rows of one range to the page. Parameters follow the text: those of where_,
    // those of the range, then LIMIT. With two in where_ and one in the range, LIMIT is number 4.
    auto run = [&](const QStringList& conds, const QVariantList& params) {
        if (int(out.size()) >= limit)
            return;
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(selectList, from_, where_);
        for (const auto& c : conds)
            sql += QStringLiteral(" AND ") + c;
        sql += QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(" LIMIT ?");
        TStmt st(session_, sql);
        st.BindAll(whereParams_);
        st.BindAll(params, int(whereParams_.size()) + 1);
        // Asks just for the rows still missing, so a later range cannot push the page over the
        // limit.
        st.Bind(int(whereParams_.size() + params.size()) + 1, qint64(limit - int(out.size())));
        std::shared_ptr<TPackedRows> packed;
        if (pack) {
            packed = std::make_shared<TPackedRows>(n, packSource_);
            packed->Reserve(std::min(limit - int(out.size()), 1024));
        }
        sqlite3_stmt* h = st.Handle();
        while (st.Step()) {
            TRow r;
            if (pack) {
                r.Rid = sqlite3_column_int64(h, 0);
                int col = 1;
                for (int i = 0; i < n; ++i) {
                    if (!(carried & (quint64(1) << i))) {
                        // A left-out column still takes its place, so a value's place in the
                        // packed row stays equal to its field's index.
                        packed->AddAbsent();
                        continue;
                    }
                    // Read on this (the owner) thread while the row is current.
                    packed->AddValue(sqlite3_column_value(h, col++));
                }
                // All rows of one range share a packed block, which lives until the last of them
                // lets go of it.
                r.Packed = packed;
                r.PackedRow = packed->RowCount() - 1;
            } else {
                ReadRow(st, r);
            }
            out.push_back(std::move(r));
        }
        lastVmSteps_ += st.VmSteps();
        // The environment is asked once per process; after that, statements of more than 50000
        // steps are logged with their parameter values.
        static const bool trace = qEnvironmentVariableIsSet("ORBELA_DB_TRACE");
        if (trace && st.VmSteps() > 50000)
        {
            QStringList ps;
            for (const auto& v : params) ps << v.toString() + QLatin1Char(':') + QString::fromLatin1(v.typeName());
            qWarning("%d steps rows=%d limit=%d: %s [%s]", st.VmSteps(), int(out.size()), limit, qPrintable(sql), qPrintable(ps.join(',')));
        }
    };
    // Requires one key column to equal the key. In SQL a comparison with NULL is never true, so a
    // NULL is tested with IS NULL and binds no parameter.
    auto eq = [&](int j, QStringList& conds, QVariantList& params) {
        const QVariant& v = key[size_t(j)];
        if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString))
            conds << order_[size_t(j)].Expr + QStringLiteral(" IS NULL");
        else {
            conds << order_[size_t(j)].Expr + QStringLiteral(" = ?");
            params << v;
        }
    };
    const int m = int(key.size());
    // The innermost step: all key columns equal, bookmark after (or the key itself).
    {
        QStringList conds;
        QVariantList params;
        for (int j = 0; j < m; ++j)
            eq(j, conds, params);
        // Among equal keys the bookmark decides what comes next. Given neither a bookmark nor
        // inclusive, the rows equal to the key are left out altogether.
        if (rid) {
            conds << (forward ? QStringLiteral("\"_rid\" > ?") : QStringLiteral("\"_rid\" < ?"));
            params << *rid;
            run(conds, params);
        } else if (inclusive) {
            run(conds, params);
        }
    }
    // Then each column from the last: the leading ones equal, this one after.
    for (int level = m - 1; level >= linkedCols_ && int(out.size()) < limit; --level) {
        // Levels below linkedCols_ are not tried: where_ holds those columns to a single value, so
        // no row lies beyond them.
        QStringList conds;
        QVariantList params;
        for (int j = 0; j < level; ++j)
            eq(j, conds, params);
        const QVariant& v = key[size_t(level)];
        const bool isNull = !v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString);
        const QString& e = order_[size_t(level)].Expr;
        // Values rise along the scan for an ascending column read forward (false != true) and for
        // a descending one read backward (true != false).
        const bool ascendingScan = order_[size_t(level)].Desc != forward;
        if (ascendingScan) {
            // NULL sorts lowest: after NULL come all values, after v the greater ones.
            if (isNull)
                run(conds + QStringList{e + QStringLiteral(" IS NOT NULL")}, params);
            else
                run(conds + QStringList{e + QStringLiteral(" > ?")}, params + QVariantList{v});
        } else {
            if (isNull)
                continue; // nothing comes after NULL going down
            run(conds + QStringList{e + QStringLiteral(" < ?")}, params + QVariantList{v});
            // Going down, the NULLs follow the smallest value and no "<" would find them, so they
            // form a second range after the values.
            run(conds + QStringList{e + QStringLiteral(" IS NULL")}, params);
        }
    }
    return out;
}

// With an empty key and inclusive, FetchPage runs just its innermost step without extra
// conditions: the first rows of the range, or the last ones in reverse.
std::vector<TRow> TTable::FetchFromEnd(bool forward, int limit)
{
    return FetchPage({}, std::nullopt, forward, limit, true);
}

// Each call counts as one page. In a steady direction the sizes go from kFirstScreenRows + 1
// through 128, 256 and 512 to 1024 and stay there; a turn starts again with the smallest. So a
// short look round reads little, and a long scroll needs few statements.
int TTable::PageSize(bool forward)
{
    const int dir = forward ? 1 : -1;
    if (dir == lastDirection_)
        pageGrowth_ = std::min(pageGrowth_ + 1, 4);
    else
        pageGrowth_ = 0;
    lastDirection_ = dir;
    // The first page is a grid's first screen (50 rows) and the row after it, so
    // leaving the screen's last row reads nothing more; then the pages grow.
    static const int sizes[] = {kFirstScreenRows + 1, 128, 256, 512, 1024};
    return sizes[pageGrowth_];
}

bool TTable::CursorFirst(TRow& row)
{
    // The window holds the first rows still as stored (a master's move read
    // them, and its reader goes to the first record): nothing is read again.
    if (windowAtStart_ && !window_.empty() && WindowCurrent()) {
        windowPos_ = 0;
        row = window_.front();
        return true;
    }
    const int limit = PageSize(true);
    auto page = FetchFromEnd(true, limit);
    window_.assign(page.begin(), page.end());
    windowAtStart_ = true;
    // A page shorter than asked for has reached the other end, which later saves a read that would
    // find nothing.
    windowAtEnd_ = int(page.size()) < limit;
    if (page.empty())
        return false;
    windowPos_ = 0;
    row = window_.front();
    return true;
}

bool TTable::CursorLast(TRow& row)
{
    const int limit = PageSize(false);
    auto page = FetchFromEnd(false, limit);
    // The page comes last row first; it is stored reversed, so the window is in display order
    // whichever way it was filled.
    window_.assign(page.rbegin(), page.rend());
    windowAtEnd_ = true;
    windowAtStart_ = int(page.size()) < limit;
    if (page.empty())
        return false;
    windowPos_ = int(window_.size()) - 1;
    row = window_.back();
    return true;
}

// Returns the row's place or -1. The hint is just a guess and may lie outside the window: a wrong
// one costs a search from the back, not a wrong answer.
static int FindInWindow(const std::deque<TRow>& w, qint64 rid, int hint)
{
    // Scrolling moves one row at a time: look next to the last position first.
    for (int d : {0, 1, -1}) {
        const int i = hint + d;
        if (i >= 0 && i < int(w.size()) && w[size_t(i)].Rid == rid)
            return i;
    }
    for (int i = int(w.size()) - 1; i >= 0; --i)
        if (w[size_t(i)].Rid == rid)
            return i;
    return -1;
}

// Takes the following row from the window, or reads a page after the given row and appends it.
// From the last of 51 cached rows (i = 50), a page of 128 makes the window 179 rows long, and
// windowPos_ becomes 179 - 128 = 51, the first new row.
bool TTable::CursorNext(const TRow& from, TRow& row)
{
    if (!WindowCurrent())
        ResetWindow();
    int i = from.Rid > 0 ? FindInWindow(window_, from.Rid, windowPos_) : -1;
    if (i >= 0 && i + 1 < int(window_.size())) {
        windowPos_ = i + 1;
        row = window_[size_t(i) + 1];
        return true;
    }
    if (i >= 0 && windowAtEnd_)
        return false;
    const int limit = PageSize(true);
    // Kept for comparison, since FetchPage can empty the window and renew its stamp.
    const TStamp before = windowStamp_;
    auto page = FetchPage(KeyOf(from), from.Rid, true, limit);
    // The page may only be joined to rows it directly follows. If the starting row was not in the
    // window, or the data changed during the read, the window starts anew with this page, and what
    // precedes it is unknown.
    if (i < 0 || !(before == windowStamp_)) {
        window_.clear();
        windowAtStart_ = false;
    }
    for (auto& r : page)
        window_.push_back(std::move(r));
    windowAtEnd_ = int(page.size()) < limit;
    // Bounds the memory of a long scroll. Rows go from the end away from the reading, so the page
    // just added stays, and that end no longer counts as reached.
    while (window_.size() > 8192) {
        window_.pop_front();
        windowAtStart_ = false;
    }
    if (page.empty())
        return false;
    windowPos_ = int(window_.size() - page.size());
    row = window_[size_t(windowPos_)];
    return true;
}

// The mirror image of CursorNext: the page is put in front of the window, and trimming takes rows
// off the back.
bool TTable::CursorPrior(const TRow& from, TRow& row)
{
    if (!WindowCurrent())
        ResetWindow();
    int i = from.Rid > 0 ? FindInWindow(window_, from.Rid, windowPos_) : -1;
    if (i > 0) {
        windowPos_ = i - 1;
        row = window_[size_t(i) - 1];
        return true;
    }
    if (i == 0 && windowAtStart_)
        return false;
    const int limit = PageSize(false);
    const TStamp before = windowStamp_;
    auto page = FetchPage(KeyOf(from), from.Rid, false, limit);
    if (i < 0 || !(before == windowStamp_)) {
        window_.clear();
        windowAtEnd_ = false;
    }
    // The page runs away from the cursor, so pushing its rows to the front one by one puts them
    // into display order.
    for (auto& r : page)
        window_.push_front(std::move(r));
    windowAtStart_ = int(page.size()) < limit;
    while (window_.size() > 8192) {
        window_.pop_back();
        windowAtEnd_ = false;
    }
    if (page.empty())
        return false;
    // The row nearest to the cursor was pushed first and so ends the new block: after a page of 51
    // it stands at 50.
    windowPos_ = int(page.size()) - 1;
    row = window_[size_t(windowPos_)];
    return true;
}

// Returns the bookmarks of all rows in the range, in order, so that a row number becomes an array
// access. It costs a pass over the range and is repeated only when the order, the condition or the
// data has changed.
const std::vector<qint64>& TTable::PositionIndex()
{
    TStamp stamp;
    {
        // The block ends the transaction before the walk further down calls the filter handler.
        TSession::TReadTxn txn(session_);
        stamp = CurrentStamp();
        if (posValid_ && posStamp_ == stamp)
            return posIndex_;
        if (!FilterEventActive()) {
            std::vector<QString> exprs;
            std::vector<bool> desc;
            for (const auto& c : order_) {
                exprs.push_back(c.Expr);
                desc.push_back(c.Desc);
            }
            posIndex_.clear();
            DropReverse();
            TStmt st(session_, QStringLiteral("SELECT \"_rid\" FROM %1 WHERE %2 ORDER BY %3")
                                   .arg(from_, where_, OrderSql(exprs, desc, true)));
            st.BindAll(whereParams_);
            while (st.Step())
                posIndex_.push_back(st.Int64(0));
            lastVmSteps_ = st.VmSteps();
        }
    }
    if (FilterEventActive()) {
        // OnFilterRecord decides in C++: walk the records (outside any read
        // transaction, since the handler is program code).
        posIndex_.clear();
        DropReverse();
        TRow row, next;
        if (FetchFirstAccepted(row)) {
            posIndex_.push_back(row.Rid);
            while (FetchNextAccepted(row, next)) {
                posIndex_.push_back(next.Rid);
                row = std::move(next);
            }
        }
    }
    posIndex_.shrink_to_fit();
    posValid_ = true;
    // This stamp was taken before the reading. If the data changes during a walk, it no longer
    // matches and the next call builds the index again.
    posStamp_ = stamp;
    // The count comes as a by-product, which spares CursorCount its own statement.
    countCache_ = qint64(posIndex_.size());
    countStamp_ = stamp;
    return posIndex_;
}

// The reverse map is derived from posIndex_, so it has to go whenever that is refilled or emptied;
// IndexedPosition builds it again on demand.
void TTable::DropReverse()
{
    posByRid_.clear();
    posByRid_.shrink_to_fit();
    posPairs_.clear();
    posPairs_.shrink_to_fit();
    reverseBuilt_ = false;
}

// Brings the index up to date before looking; IndexedPosition takes it as it stands.
qint64 TTable::PositionOf(qint64 rid)
{
    PositionIndex();
    return IndexedPosition(rid);
}

// Finds a bookmark's position, counted from 0, or -1 if it is not in the range. The reverse map is
// made at the first question, so code that only goes from position to bookmark does not pay for
// it.
qint64 TTable::IndexedPosition(qint64 rid)
{
    const auto& idx = posIndex_;
    if (!reverseBuilt_) {
        // Bookmarks are mostly dense (a few deleted): a table by bookmark, 4
        // bytes each; else the (bookmark, position) pairs sorted by bookmark.
        const qint64 maxRid = idx.empty() ? 0 : *std::max_element(idx.begin(), idx.end());
        // With 1000 rows the direct table is used up to bookmark 2 * 1000 + 1024 = 3024; a highest
        // bookmark of 4000 leads to the sorted pairs.
        if (maxRid <= 2 * qint64(idx.size()) + 1024) {
            posByRid_.assign(size_t(maxRid) + 1, -1);
            for (size_t i = 0; i < idx.size(); ++i)
                posByRid_[size_t(idx[i])] = qint32(i);
        } else {
            posPairs_.reserve(idx.size());
            for (size_t i = 0; i < idx.size(); ++i)
                posPairs_.emplace_back(idx[i], qint32(i));
            std::sort(posPairs_.begin(), posPairs_.end());
        }
        reverseBuilt_ = true;
    }
    if (!posByRid_.empty() || posPairs_.empty()) {
        return rid >= 0 && rid < qint64(posByRid_.size()) ? posByRid_[size_t(rid)] : -1;
    }
    // -1 sorts before every real position, so the search lands on the bookmark's own pair if there
    // is one.
    auto it = std::lower_bound(posPairs_.begin(), posPairs_.end(), std::pair<qint64, qint32>(rid, -1));
    return it != posPairs_.end() && it->first == rid ? it->second : -1;
}

// Builds a page of a work order from the position index: from position 40 of 100, forward with a
// limit of 51, it reads positions 41 to 91. If the starting record is not in the index it returns
// false, and FetchPage reads the page by key ranges instead.
bool TTable::PageByPosition(std::optional<qint64> rid, bool forward, int limit, std::vector<TRow>& out)
{
    const auto& idx = PositionIndex(); // its building counts as the read's steps
    const qint64 n = qint64(idx.size());
    qint64 p;
    if (rid) {
        p = IndexedPosition(*rid);
        if (p < 0)
            return false;
        p += forward ? 1 : -1;
    } else {
        p = forward ? 0 : n - 1;
    }
    std::vector<qint64> rids;
    const qint64 step = forward ? 1 : -1;
    for (; int(rids.size()) < limit && p >= 0 && p < n; p += step)
        rids.push_back(idx[size_t(p)]);
    // FetchRows gives the rows back in the order of rids, so a backward page runs away from the
    // cursor, as FetchPage promises its callers.
    out = FetchRows(rids);
    return true;
}

// Answers from an index that is already there and never builds one, so it is cheap enough for
// frequent calls; false means "not known". Numbers start at 1, and an empty range is known as 0 of
// 0.
bool TTable::KnownPosition(qint64& recNo, qint64& count)
{
    if (!Active() || !posValid_ || !(posStamp_ == CheapStamp()))
        return false;
    count = qint64(posIndex_.size());
    recNo = CurrentRid() > 0 ? IndexedPosition(CurrentRid()) + 1 : 0;
    return recNo > 0 || count == 0;
}

bool TTable::CursorJump(const TRow& from, int distance, TRow& row, int& moved)
{
    // A move by rows or pages (a grid's page is a few dozen rows) reads through
    // the pages; only a long one is worth a pass over the table for the
    // position index, unless that index is at hand already.
    if (std::abs(distance) <= kLongMove && !posValid_)
        return false;
    const qint64 i = PositionOf(from.Rid);
    if (i < 0)
        return false;
    const auto& idx = posIndex_;
    // A jump past an end stops there: from position 3 a distance of -10 leads to 0, and moved is
    // -3. If moved is 0, row is left untouched.
    const qint64 target = std::clamp<qint64>(i + distance, 0, qint64(idx.size()) - 1);
    moved = int(target - i);
    if (moved == 0)
        return true;
    if (!CursorFetch(idx[size_t(target)], row))
        return false;
    return true;
}

// Reads one record by bookmark whatever the range or filter says; callers that care ask
// CursorInRange and AcceptRow afterwards. False means the record is no longer stored.
bool TTable::CursorFetch(qint64 rid, TRow& row)
{
    TStmt st(session_, fetchSql_);
    st.Bind(1, rid);
    if (!st.Step())
        return false;
    ReadRow(st, row);
    return true;
}

// SQLite judges the record as stored, found by its bookmark; the other values in row play no part.
// The bookmark takes parameter 1, so those of where_ start at 2.
bool TTable::CursorInRange(const TRow& row)
{
    if (where_ == QLatin1String("1"))
        return true;
    TStmt st(session_, QStringLiteral("SELECT 1 FROM %1 WHERE \"_rid\" = ? AND %2").arg(from_, where_));
    st.Bind(1, row.Rid);
    st.BindAll(whereParams_, 2);
    return st.Step();
}

qint64 TTable::CursorCount()
{
    // Looks in three places in turn: the last count, the counts of ranges visited before, and only
    // then the table. The filter event is not considered here.
    TSession::TReadTxn txn(session_);
    const TStamp stamp = CurrentStamp();
    if (countCache_ && countStamp_ == stamp)
        return *countCache_;
    // A range counted before, its file and table unchanged since (by this
    // connection or another): its count stands. Not kept while this connection
    // writes the file: what it reads then may still be rolled back.
    const std::optional<TDatabase::TContentStamp> content = Db().ContentStamp();
    const auto sameParams = [this](const QVariantList& params) {
        if (params.size() != whereParams_.size())
            return false;
        // Types are compared as well, since variants of different types, such as 1 and 1.0, can
        // compare equal.
        for (qsizetype i = 0; i < params.size(); ++i)
            if (params[i].typeId() != whereParams_[i].typeId() || params[i] != whereParams_[i])
                return false;
        return true;
    };
    auto known = std::find_if(rangeCounts_.begin(), rangeCounts_.end(), [&](const TRangeCount& c) {
        return c.Where == where_ && sameParams(c.Params);
    });
    if (known != rangeCounts_.end()) {
        if (content && known->Stamp == stamp && known->Content == *content) {
            countCache_ = known->Count;
            countStamp_ = stamp;
            // Moves the entry to the front, so the one dropped when the list is full is the one
            // unused for longest.
            std::rotate(rangeCounts_.begin(), known, known + 1);
            return *countCache_;
        }
        // An entry that no longer holds is removed, so the new count does not become a second one
        // for the same range.
        rangeCounts_.erase(known);
    }
    // Without a condition SQLite counts the table's pages instead of stepping
    // through its rows.
    TStmt st(session_, where_ == QLatin1String("1")
                           ? QStringLiteral("SELECT count(*) FROM %1").arg(from_)
                           : QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(from_, where_));
    st.BindAll(whereParams_);
    // count(*) gives one row even for an empty range, so the result of the step needs no test.
    st.Step();
    countCache_ = st.Int64(0);
    countStamp_ = stamp;
    lastVmSteps_ = st.VmSteps();
    if (content) {
        constexpr size_t kRangeCounts = 8;
        rangeCounts_.insert(rangeCounts_.begin(), {where_, whereParams_, stamp, *content, *countCache_});
        if (rangeCounts_.size() > kRangeCounts)
            rangeCounts_.pop_back();
    }
    return *countCache_;
}

// A record outside the range has position -1 and so gets number 0, while real numbers start at 1.
int TTable::CursorRecNo(const TRow& row)
{
    return int(PositionOf(row.Rid)) + 1;
}

bool TTable::CursorRowAt(int recNo, TRow& row)
{
    const auto& idx = PositionIndex();
    if (recNo < 1 || recNo > int(idx.size()))
        return false;
    return CursorFetch(idx[size_t(recNo - 1)], row);
}

// Counts positions from 0, unlike CursorRowAt, whose record numbers start at 1. Outside the range
// it returns 0, which is no record's bookmark.
qint64 TTable::RidAt(int position)
{
    CheckActive();
    const auto& idx = PositionIndex();
    if (position < 0 || position >= int(idx.size()))
        return 0;
    return idx[size_t(position)];
}

std::vector<TRow> TTable::FetchRows(const std::vector<qint64>& rids)
{
    return FetchRows(rids, {});
}

// Reads records by bookmark and returns them in the order of rids, whatever order SQLite finds
// them in. Bookmarks no longer stored are left out, so the result can be shorter. If fields are
// given, Values holds just those in the order asked: with fields {7, 2}, field 7 is Values[0].
std::vector<TRow> TTable::FetchRows(const std::vector<qint64>& rids, const std::vector<int>& fields)
{
    QString selectList = selectList_;
    if (!fields.empty()) {
        QStringList cols{QStringLiteral("\"_rid\"")};
        for (int f : fields)
            cols << QuoteIdentifier(Fields(f).FieldName());
        selectList = cols.join(QStringLiteral(", "));
    }
    std::unordered_map<qint64, TRow> found;
    TSession::TReadTxn txn(session_);
    // Bookmarks go in portions to bound the parameters of a statement: 600 make three statements
    // of 256, 256 and 88. The transaction around them keeps all portions in one state of the file.
    for (size_t start = 0; start < rids.size(); start += 256) {
        const size_t n = std::min<size_t>(256, rids.size() - start);
        QStringList marks;
        for (size_t i = 0; i < n; ++i)
            marks << QStringLiteral("?");
        TStmt st(session_, QStringLiteral("SELECT %1 FROM %2 WHERE \"_rid\" IN (%3)").arg(selectList, from_, marks.join(',')));
        for (size_t i = 0; i < n; ++i)
            st.Bind(int(i) + 1, rids[start + i]);
        while (st.Step()) {
            TRow r;
            if (fields.empty()) {
                ReadRow(st, r);
            } else {
                r.Rid = st.Int64(0);
                r.Values.reserve(qsizetype(fields.size()));
                for (size_t i = 0; i < fields.size(); ++i)
                    r.Values.append(st.Column(int(i) + 1));
            }
            found.emplace(r.Rid, std::move(r));
        }
    }
    std::vector<TRow> out;
    out.reserve(found.size());
    for (qint64 rid : rids) {
        auto it = found.find(rid);
        // Copied rather than moved, because a bookmark listed twice needs its row a second time.
        if (it != found.end())
            out.push_back(it->second);
    }
    return out;
}

// --- writing -----------------------------------------------------------------------------

qint64 TTable::CursorInsert(const TRow& row)
{
    const int n = DataFieldCount();
    if (insertSql_.isEmpty()) { // the same for every record while open
        QStringList cols, marks;
        for (int i = 0; i < n; ++i) {
            cols << QuoteIdentifier(Fields(i).FieldName());
            marks << QStringLiteral("?");
        }
        insertSql_ = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(from_, cols.join(", "), marks.join(", "));
    }
    session_.BeforeWrite();
    TStmt st(session_, insertSql_);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = row.Values[size_t(i)];
        // Binding NULL would not bring in the column's default but break its NOT NULL, so a
        // missing text is stored as an empty string.
        if (IsTextType(Fields(i).DataType()) && (!v.isValid() || v.isNull()))
            st.Bind(i + 1, QStringLiteral(""));
        else
            st.Bind(i + 1, v);
    }
    // The generation is raised before the statement runs, so a write that fails costs no more than
    // a needless reread.
    session_.BumpTable(tableKey_);
    st.Run();
    // To be asked straight after the insert, as the next one on this connection replaces it.
    return sqlite3_last_insert_rowid(session_.Handle());
}

// Writes only the columns that differ between the two rows, then records which caches were up to
// date just before the write, for AfterOwnPost to use.
void TTable::CursorUpdate(const TRow& before, const TRow& row)
{
    // Cleared first, so neither the early return nor an exception leaves flags from an earlier
    // write behind.
    windowFresh_ = countFresh_ = posFresh_ = false;
    std::vector<int> changed;
    QVariantList values;
    for (int i = 0; i < DataFieldCount(); ++i) {
        const QVariant& a = before.Values[size_t(i)];
        QVariant b = row.Values[size_t(i)];
        // Variants can compare equal although one is null or of another type, and such a change
        // must be written too.
        if (a == b && a.isNull() == b.isNull() && a.typeId() == b.typeId())
            continue;
        if (IsTextType(Fields(i).DataType()) && (!b.isValid() || b.isNull()))
            b = QStringLiteral("");
        changed.push_back(i);
        values << b;
    }
    if (changed.empty())
        return;
    // The bookmark is bound last, matching the WHERE at the end of the statement.
    values << row.Rid;
    // Edits mostly change the same fields each time: the statement text is kept
    // for the last set of changed fields.
    if (changed != updateFields_ || updateSql_.isEmpty()) {
        QStringList sets;
        for (int i : changed)
            sets << QuoteIdentifier(Fields(i).FieldName()) + QStringLiteral(" = ?");
        updateSql_ = QStringLiteral("UPDATE %1 SET %2 WHERE \"_rid\" = ?").arg(from_, sets.join(", "));
        updateFields_ = std::move(changed);
    }
    session_.BeforeWrite();
    // Whether the caches saw every change up to now: then this write is the only
    // one to account for (AfterOwnPost).
    const quint64 gen = session_.Generation(), tgen = *tableGenSlot_;
    // The generations were read after BeforeWrite and before BumpTable. Read after the bump, they
    // could not match a stamp taken earlier.
    windowFresh_ = windowStamp_.Gen == gen && windowStamp_.TableGen == tgen;
    countFresh_ = countCache_ && countStamp_.Gen == gen && countStamp_.TableGen == tgen;
    posFresh_ = posValid_ && posStamp_.Gen == gen && posStamp_.TableGen == tgen;
    TStmt st(session_, updateSql_);
    st.BindAll(values);
    session_.BumpTable(tableKey_);
    st.Run();
    // SQLite counts a matched row even if its values stay the same, so 0 means that no record with
    // this bookmark is left.
    if (sqlite3_changes(session_.Handle()) == 0)
        throw EDBEngineError(kErrRecordNotFound, kNotFound);
}

void TTable::CursorDelete(const TRow& row)
{
    session_.BeforeWrite();
    TStmt st(session_, QStringLiteral("DELETE FROM %1 WHERE \"_rid\" = ?").arg(from_));
    st.Bind(1, row.Rid);
    // Nothing is patched after a delete: the raised generation makes the window, count and index
    // out of date at their next use.
    session_.BumpTable(tableKey_);
    st.Run();
    if (sqlite3_changes(session_.Handle()) == 0)
        throw EDBEngineError(kErrRecordNotFound, kNotFound);
}

// Decides whether the caches survive this table's own post. They do after an edit with no filter
// in force and no order column changed, because then no row can enter, leave or move. Linked
// columns are covered as well, being the leading columns of the order. Each cache must also have
// been up to date before the write.
void TTable::AfterOwnPost(const TRow& before, const TRow& after, bool inserted)
{
    bool keep = !inserted && !FilterEventActive() && !(Filtered() && !Filter().trimmed().isEmpty());
    for (const auto& c : order_) {
        if (!keep)
            break;
        const QVariant& a = before.Values[size_t(c.Field)];
        const QVariant& b = after.Values[size_t(c.Field)];
        keep = a == b && a.typeId() == b.typeId();
    }
    const quint64 gen = session_.Generation(), tgen = *tableGenSlot_;
    const bool windowFresh = windowFresh_, countFresh = countFresh_, posFresh = posFresh_;
    windowFresh_ = countFresh_ = posFresh_ = false; // they describe this one write only
    if (!keep || !windowFresh)
        ResetWindow();
    if (!keep || !countFresh)
        countCache_.reset();
    if (!keep || !posFresh) {
        posValid_ = false;
        posIndex_.clear();
        DropReverse();
    }
    if (!keep)
        return;
    // An edit that kept the order: the row stays where it was, so the caches
    // stay valid with the new values patched in.
    // A row is in the window once at most, mostly where the cursor stands.
    const int at = FindInWindow(window_, after.Rid, windowPos_);
    if (at >= 0) {
        TRow& r = window_[size_t(at)];
        r.Values = after.Values;
        // While packed, the row would go on giving the old block's values, so it is turned into
        // one with plain values.
        r.Packed.reset();
        r.Have = 0;
    }
    // Only the two generations move on. DataVersion stays as it was, so a commit by another
    // connection in the meantime is still noticed.
    if (windowFresh) {
        windowStamp_.Gen = gen;
        windowStamp_.TableGen = tgen;
    }
    if (countFresh) {
        countStamp_.Gen = gen;
        countStamp_.TableGen = tgen;
    }
    if (posFresh) {
        posStamp_.Gen = gen;
        posStamp_.TableGen = tgen;
    }
}

// The base class goes first, so the defaults of the table's definition override what it sets.
// Fields without a default keep the base's value.
void TTable::InitNewRecord(TRow& row)
{
    TDataSet::InitNewRecord(row);
    for (int i = 0; i < DataFieldCount() && i < def_.FieldDefs.Count(); ++i) {
        const TFieldDef& d = def_.FieldDefs[i];
        if (d.DefaultValue.isValid() && !d.DefaultValue.isNull())
            row.Values[size_t(i)] = TField::ToStored(d.DataType, d.DefaultValue);
    }
}

// Gives the record the values where_ demands of the linked columns, so that it belongs to the
// master's range. Value j goes to order column j, the pairing made by MasterValues.
void TTable::FillLinkFields()
{
    if (!linkActive_)
        return;
    for (int j = 0; j < linkValues_.size(); ++j)
        SetStoredValue(Fields(order_[size_t(j)].Field), linkValues_[j]);
}

void TTable::LockCurrentRecord()
{
    IRecordLockProvider* p = session_.LockProvider();
    // Without a provider there is no locking, and without a bookmark there is no stored record
    // that another user could hold.
    if (!p || CurrentRid() <= 0)
        return;
    QString error;
    if (!p->LockRecord(*this, CurrentRid(), error))
        throw EDBEngineError(kErrLocked, error.isEmpty() ? QStringLiteral("Záznam je uzamčen jiným uživatelem.") : error);
    // The bookmark and the provider are remembered, so that unlocking reaches the same record at
    // the same provider even if the cursor or the session's provider has changed since.
    lockedRid_ = CurrentRid();
    recordLockedWith_ = p;
}

void TTable::UnlockCurrentRecord()
{
    IRecordLockProvider* p = recordLockedWith_;
    const qint64 rid = lockedRid_;
    // Cleared before the call, so a second unlock, or one without a lock, does nothing.
    recordLockedWith_ = nullptr;
    lockedRid_ = 0;
    if (p && rid > 0)
        p->UnlockRecord(*this, rid);
}

// --- searching -----------------------------------------------------------------------------

bool TTable::FetchFirstWhere(const QString& cond, const QVariantList& params, TRow& row)
{
    // Finds the first record of the range, in order, that meets cond and the filter event. Without
    // a handler one row is enough. With one, the rows SQL finds may be refused, so up to 256
    // candidates are gathered and offered in turn; if all 256 are refused, the search walks on
    // from the last.
    const bool walk = FilterEventActive();
    std::vector<TRow> candidates;
    {
        // Searches repeat with other values: the text of the last one is kept.
        if (firstWhereSql_.isEmpty() || cond != firstWhereCond_ || walk != firstWhereWalk_) {
            // The text also holds where_ and the order, but BuildWhere and BuildOrder empty it
            // when those change, so comparing cond and walk is enough.
            firstWhereSql_ = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND (%4) ORDER BY %5%6")
                                 .arg(selectList_, from_, where_, cond, OrderBy(true),
                                      walk ? QString() : QStringLiteral(" LIMIT 1"));
            firstWhereCond_ = cond;
            firstWhereWalk_ = walk;
        }
        // One statement: it reads one consistent state without a transaction of its own.
        TStmt st(session_, firstWhereSql_);
        st.BindAll(whereParams_);
        st.BindAll(params, int(whereParams_.size()) + 1);
        while (st.Step()) {
            TRow r;
            ReadRow(st, r);
            candidates.push_back(std::move(r));
            if (!walk || candidates.size() >= 256)
                break;
        }
        lastVmSteps_ = st.VmSteps();
    }
    // The handler is asked only now that the statement is finished, since it is program code that
    // may use the table itself.
    for (auto& r : candidates) {
        if (AcceptRow(r)) {
            row = std::move(r);
            return true;
        }
    }
    // With fewer than 256 candidates, SQL has already shown every match and the search is over.
    if (walk && candidates.size() >= 256) {
        // Many rejected candidates: continue in order from the last one.
        TRow at = candidates.back(), next;
        while (FetchNextAccepted(at, next)) {
            // re-check the condition on the accepted row
            TStmt chk(session_, QStringLiteral("SELECT 1 FROM %1 WHERE \"_rid\" = ? AND (%2)").arg(from_, cond));
            chk.Bind(1, next.Rid);
            chk.BindAll(params, 2);
            if (chk.Step()) {
                row = std::move(next);
                return true;
            }
            at = next;
        }
    }
    return false;
}

namespace {

// Params holds the values in the order of the question marks in Cond.
struct TLocateSql {
    QString Cond;
    QVariantList Params;
};

} // namespace

// Turns a search by field names into a condition. If the first field searched is also the first
// free column of the order, a key range on it is put before the exact test, so that an index can
// narrow the search.
static TLocateSql BuildLocate(const TTable& t, const QString& keyFields, const QVariant& keyValues,
                              TLocateOptions options, const QString& firstOrderExpr, bool firstOrderCI,
                              const QString& firstOrderField)
{
    const QStringList names = SplitFields(keyFields);
    if (names.isEmpty())
        throw EDatabaseError(QStringLiteral("Není zadáno pole pro vyhledání."));
    const QVariantList values = AsList(keyValues, int(names.size()));
    // Both options concern text fields only; other types are compared by their whole stored value.
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    QStringList conds;
    QVariantList params;
    for (int i = 0; i < names.size(); ++i) {
        const TField& f = t.FieldByName(names[i]);
        if (f.Calculated())
            throw EDatabaseError(QStringLiteral("Podle počítaného pole %1 nelze vyhledávat.").arg(f.FieldName()));
        const QString col = QuoteIdentifier(f.FieldName());
        const QVariant stored = TField::ToStored(f.DataType(), values[i]);
        if (IsTextType(f.DataType())) {
            const QString text = stored.toString();
            // The range must not lose matches. An order that ignores case encloses the matches of
            // either kind of search, but a case-sensitive one could place "novak" outside the
            // range of "Novak", so it serves case-sensitive searches only.
            if (i == 0 && !firstOrderExpr.isEmpty() && f.FieldName().compare(firstOrderField, Qt::CaseInsensitive) == 0 &&
                (firstOrderCI || !ci)) {
                // A key range on the index as a superset; the exact test follows.
                conds << firstOrderExpr + QStringLiteral(" >= ?") << firstOrderExpr + QStringLiteral(" <= ?");
                // For a whole value both bounds are the text itself; for a prefix the upper one
                // must lie above every text that begins with it.
                params << text << (partial ? CzechPrefixUpperBound(text) : text);
            }
            if (partial) {
                conds << QStringLiteral("CZ_PREFIX(%1, ?, %2)").arg(col).arg(ci ? 1 : 0);
                params << text;
            } else {
                conds << col + (ci ? QStringLiteral(" COLLATE CZ_CI = ?") : QStringLiteral(" COLLATE CZ = ?"));
                params << text;
            }
        } else if (!stored.isValid() || stored.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            conds << col + QStringLiteral(" = ?");
            params << stored;
        }
    }
    return {conds.join(QStringLiteral(" AND ")), params};
}

bool TTable::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    QString firstExpr, firstField;
    bool firstCI = false;
    // The key range is offered for the first column the master does not fix; with all columns
    // before it held equal, bounds on it cut out one stretch of the order.
    if (linkedCols_ < int(order_.size())) {
        const auto& c = order_[size_t(linkedCols_)];
        if (c.Text) {
            firstExpr = c.Expr;
            firstCI = c.CaseInsensitive;
            firstField = Fields(c.Field).FieldName();
        }
    }
    const TLocateSql l = BuildLocate(*this, keyFields, keyValues, options, firstExpr, firstCI, firstField);
    TRow row;
    // Without a match the cursor stays put and no scroll events or notices are sent.
    if (!FetchFirstWhere(l.Cond, l.Params, row))
        return false;
    DoBeforeScroll();
    SetCurrent(row);
    SetPositionFlags(false, false);
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
    return true;
}

// Returns values of a matching record without moving the cursor, so there are no scroll events and
// an edit in progress is left alone. It searches within the current range and filter, by whole
// values and with case. No match gives an invalid variant.
QVariant TTable::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    QString firstExpr, firstField;
    bool firstCI = false;
    if (linkedCols_ < int(order_.size()) && order_[size_t(linkedCols_)].Text) {
        firstExpr = order_[size_t(linkedCols_)].Expr;
        firstCI = order_[size_t(linkedCols_)].CaseInsensitive;
        firstField = Fields(order_[size_t(linkedCols_)].Field).FieldName();
    }
    const TLocateSql l = BuildLocate(*this, keyFields, keyValues, 0, firstExpr, firstCI, firstField);
    TRow row;
    if (!FetchFirstWhere(l.Cond, l.Params, row))
        return QVariant();
    const QStringList names = SplitFields(resultFields);
    QVariantList out;
    for (const auto& n : names) {
        const TField& f = FieldByName(n);
        if (f.Calculated())
            throw EDatabaseError(QStringLiteral("Počítané pole %1 nelze vrátit z vyhledání.").arg(n));
        out << TField::FromStored(f.DataType(), row.Values[size_t(f.Index())]);
    }
    // One result field gives a bare value, several give a list in the order they were named.
    return out.size() == 1 ? out[0] : QVariant(out);
}

// Goes to the first record whose leading order columns equal the values: with an order of three
// columns, two values find the first record of that pair. The comparison uses the order's
// collation, so it ignores case if the index does. Linked columns are taken as given, so values
// that differ from the master's find nothing.
bool TTable::FindKey(const QVariantList& values)
{
    CheckActive();
    CheckBrowseMode();
    if (values.isEmpty() || values.size() > int(order_.size()))
        throw EDatabaseError(QStringLiteral("Počet hodnot klíče neodpovídá indexu tabulky %1.").arg(tableName_));
    QStringList conds;
    QVariantList params;
    for (int j = 0; j < values.size(); ++j) {
        const auto& c = order_[size_t(j)];
        const QVariant v = TField::ToStored(Fields(c.Field).DataType(), values[j]);
        if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString))
            conds << c.Expr + QStringLiteral(" IS NULL");
        else {
            conds << c.Expr + QStringLiteral(" = ?");
            params << v;
        }
    }
    TRow row;
    if (!FetchFirstWhere(conds.join(QStringLiteral(" AND ")), params, row))
        return false;
    DoBeforeScroll();
    SetCurrent(row);
    SetPositionFlags(false, false);
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
    return true;
}

// Goes to the first record at or after the key, in the table's order. Among 2, 4 and 7, a search
// for 5 stops at 7, and one for 9 falls back to the last record, 7.
void TTable::FindNearest(const QVariantList& values)
{
    CheckActive();
    CheckBrowseMode();
    if (values.isEmpty() || values.size() > int(order_.size()))
        throw EDatabaseError(QStringLiteral("Počet hodnot klíče neodpovídá indexu tabulky %1.").arg(tableName_));
    std::vector<QVariant> key;
    for (int j = 0; j < values.size(); ++j)
        key.push_back(TField::ToStored(Fields(order_[size_t(j)].Field).DataType(), values[j]));
    // Linked columns are fixed by the master: the nearest is within the range.
    for (int j = 0; j < linkedCols_ && j < int(key.size()); ++j)
        key[size_t(j)] = linkValues_[j];
    // Inclusive and without a bookmark: rows equal to the key count first, then those beyond it.
    // One row is enough.
    std::vector<TRow> page = FetchPage(key, std::nullopt, true, 1, true);
    TRow row;
    bool found = false;
    if (!page.empty()) {
        row = page.front();
        // The nearest row may be refused by the filter event; then the next accepted one after it
        // is taken.
        found = AcceptRow(row) || FetchNextAccepted(page.front(), row);
    }
    DoBeforeScroll();
    if (found) {
        SetCurrent(row);
        SetPositionFlags(false, false);
    } else if (FetchLastAccepted(row)) {
        SetCurrent(row);
        // The flag set here tells this fallback from a record found at or after the key.
        SetPositionFlags(false, true);
    }
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

// Checks that the record is still stored, lies in the range and passes the filter event, without
// moving the cursor. The handler comes last, so it runs only for records that pass the other
// tests.
bool TTable::BookmarkValid(const TBookmark& bookmark)
{
    if (!Active())
        return false;
    const qint64 rid = BookmarkRid(bookmark);
    TRow row;
    return rid > 0 && CursorFetch(rid, row) && CursorInRange(row) && AcceptRow(row);
}

// Lets SQLite sort the two records by the table's order and sees which comes first, so collations,
// directions and the bookmark tie-break apply as they do when scrolling. Equal bookmarks need no
// query, and an empty one (0) comes before any other.
int TTable::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    const qint64 ra = BookmarkRid(a), rb = BookmarkRid(b);
    if (ra == rb)
        return 0;
    if (ra == 0)
        return -1;
    if (rb == 0)
        return 1;
    CheckActive();
    std::vector<QString> exprs;
    std::vector<bool> desc;
    for (const auto& c : order_) {
        exprs.push_back(c.Expr);
        desc.push_back(c.Desc);
    }
    TStmt st(session_, QStringLiteral("SELECT \"_rid\" FROM %1 WHERE \"_rid\" IN (?, ?) ORDER BY %2 LIMIT 1")
                           .arg(from_, OrderSql(exprs, desc, true)));
    st.Bind(1, ra);
    st.Bind(2, rb);
    if (!st.Step())
        throw EDBEngineError(kErrRecordNotFound, kNotFound);
    return st.Int64(0) == ra ? -1 : 1;
}

} // namespace orbela::db
