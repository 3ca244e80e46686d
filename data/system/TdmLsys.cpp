/*
 * Keeps three system tables: notes (taMemo_), stored check messages (taMsg_) and the key counters
 * (taKlice_). Create describes the tables, and OpenTables opens them and prepares the notes'
 * counter. AddMemo draws its key from NextKey, which reads and advances a row of taKlice_.
 * StoreMsgs replaces the messages of a record in one transaction, deleting through DeleteWhere and
 * inserting through AppendMsgs. DeleteWhere and MaxKlic work by direct SQL on the session, past
 * the datasets' cursors and filters.
 */
#include "data/system/TdmLsys.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/notify/NotifyEvents.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <QMutex>
#include <sqlite3.h>

namespace orbela::data {

namespace {

// The value just below, kFirstKey - 1, stands for "no keys yet" in MaxKlic, so that adding one to
// its result gives the first key without a special case.
constexpr qint64 kFirstKey = -2147483647;

} // namespace

// One stamp serves the whole process, and the mutex lets callers on several threads draw from it
// one at a time.
QDateTime NextMessageTime()
{
    static QMutex mutex;
    static lib::TRisingStamp stamp;
    QMutexLocker lock(&mutex);
    return stamp.Next();
}

TdmLsys::TdmLsys(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaLsysS"), QStringLiteral("OrbelaLsysL"))
{
    dmLsys = this;
}

TdmLsys::~TdmLsys()
{
    // The notifier was built on the data source of taMsg, so it goes before the members and the
    // base that hold the tables.
    msgNotify_.reset();
    // The global pointer is cleared only if it still means this object; a module created later may
    // have taken it over.
    if (dmLsys == this)
        dmLsys = nullptr;
}

void TdmLsys::Create()
{
    TTableEntry memo;
    memo.ComponentName = QStringLiteral("taMemo");
    memo.TableName = QStringLiteral("LMemo.DB");
    memo.Shared = true;
    taMemo_ = &AddTable(memo);
    // The same two fields, in this order, are the key by which ReadMemo and UpdateMemo look a note
    // up.
    taMemo_->SetIndexFieldNames(QStringLiteral("Stanice;Klic"));

    TTableEntry msg;
    msg.ComponentName = QStringLiteral("taMsg");
    msg.TableName = QStringLiteral("LMsg.DB");
    msg.Shared = false;
    msg.IndexName = QStringLiteral("ProZobrazeni");
    taMsg_ = &AddTable(msg);
    // The messages window's filter: values compared whole and by case. Set
    // before the table opens, so that no read of the former filter follows.
    taMsg_->SetFilterOptions(false, true);
    taMsg_->SetFiltered(true);

    TTableEntry klice;
    klice.ComponentName = QStringLiteral("taKlice");
    klice.TableName = QStringLiteral("LKlice.DB");
    klice.Shared = false;
    taKlice_ = &AddTable(klice);

    for (auto* t : {taMemo_, taMsg_, taKlice_}) {
        t->ConfirmUsrPost = false;
        t->ConfirmUsrDelete = false;
    }
    dsMsg_ = &DataSourceOf(QStringLiteral("taMsg"));
    msgNotify_ = std::make_unique<TNotifyEvents>(*dsMsg_);
}

void TdmLsys::OpenTables()
{
    // Hooked once per object. A second hook on reopening would wrap the first, and each save would
    // then draw more than one stamp.
    if (!stampHooked_) {
        // After the audit stamp (bound when the module was created) the save time
        // is made unique within the process.
        auto stamp = taMsg_->OnSysBeforePost;
        taMsg_->OnSysBeforePost = [this, stamp](db::TDataSet& ds) {
            if (stamp)
                stamp(ds);
            StampMessage(ds);
        };
        stampHooked_ = true;
    }
    OpenTable(*taMemo_);
    OpenTable(*taKlice_);
    OpenTable(*taMsg_);
    // Must follow the opening of both tables: the counter's row is sought in taKlice_, and the
    // keys in use are looked at only while the notes are open.
    InitKeyCounter(taMemo_);
}

void TdmLsys::StampMessage(db::TDataSet& dataSet)
{
    // Overwrites the time the earlier handler may have set; a dataset without the field is left as
    // it is.
    if (auto* f = dataSet.FindField(QStringLiteral("Zmeneno")))
        f->SetAsDateTime(NextMessageTime());
}

// --- key counters --------------------------------------------------------------------------

qint64 TdmLsys::MaxKlic(db::TTable& table)
{
    // The maximum is asked by SQL, so the table's current row and filter play no part. An open
    // table gives its own name; for a closed one the name is put together from its database.
    QString from;
    if (table.Active()) {
        from = table.QualifiedName();
    } else {
        db::TDatabase* database = table.Database();
        // A table that does not exist yet counts as one without keys.
        if (!database || !database->HasTables() || !db::TableExists(*database, table.TableName()))
            return kFirstKey - 1;
        // The name is taken from the definition read from the file, so the query uses the table's
        // stored name.
        from = QStringLiteral("\"%1\".%2").arg(database->EnsureAttached(false),
                                               db::QuoteIdentifier(db::ReadTableDef(*database, table.TableName()).TableName));
    }
    db::TStmt st(Session(), QStringLiteral("SELECT MAX(\"Klic\") FROM %1").arg(from));
    // MAX over an empty table still returns a row, holding NULL, so both checks are needed before
    // the value is read.
    if (st.Step() && !st.IsNull(0))
        return st.Int64(0);
    return kFirstKey - 1;
}

// Makes sure the table has a row in taKlice_ and that its next value lies above the keys in use.
bool TdmLsys::InitKeyCounter(db::TTable* table)
{
    if (!table)
        return false;
    const QString name = TableFileName(*table);
    if (!taKlice_->Locate(QStringLiteral("Nazev"), name)) {
        taKlice_->Insert();
        taKlice_->FieldByName(QStringLiteral("Nazev")).SetAsString(name);
        taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).SetAsInteger(kFirstKey);
        taKlice_->Post();
    }
    if (table->Active() && !table->IsEmpty()) {
        const qint64 max = MaxKlic(*table);
        // The counter is only ever raised. With 5 as the next value and a highest key of 9 it
        // becomes 10; with a highest key of 4 it stays at 5.
        if (max >= taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).AsInteger()) {
            taKlice_->Edit();
            taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).SetAsInteger(max + 1);
            taKlice_->Post();
        }
    }
    return true;
}

// Searches this module first, then the other three, passing over those not created. File names are
// compared without regard to case, and the first match wins.
db::TTable* TdmLsys::FindRegisteredTable(const QString& tableName) const
{
    const TdmAbs* modules[] = {this, dmLModule, dmCModule, dmKModule};
    for (const TdmAbs* m : modules) {
        if (!m)
            continue;
        for (auto* t : m->Tables())
            if (TableFileName(*t).compare(TableFileName(tableName), Qt::CaseInsensitive) == 0)
                return t;
    }
    return nullptr;
}

qint64 TdmLsys::NextKey(const QString& tableName)
{
    if (!taKlice_->Locate(QStringLiteral("Nazev"), tableName)) {
        // A counter nobody ensured: start it above the keys the table holds.
        qint64 start = kFirstKey;
        // A table holding keys up to -2147483640 starts at -2147483639. An empty table, or one
        // that no module has registered, starts at kFirstKey.
        if (db::TTable* t = FindRegisteredTable(tableName))
            start = qMax(start, MaxKlic(*t) + 1);
        taKlice_->Insert();
        taKlice_->FieldByName(QStringLiteral("Nazev")).SetAsString(tableName);
        taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).SetAsInteger(start);
        taKlice_->Post();
    }
    // DalsiHodnota holds the next free key: a stored 7 is handed out and 8 is written back. The
    // counter is posted before the caller saves its record.
    const qint64 key = taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).AsInteger();
    taKlice_->Edit();
    taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).SetAsInteger(key + 1);
    taKlice_->Post();
    return key;
}

qint64 TdmLsys::NextKeyAbove(db::TTable& table)
{
    // For tables whose keys may have run ahead of their counter. If the counter gives 5 while the
    // table already holds 9, the answer is 10 and the counter moves on to 11.
    qint64 key = NextKey(TableFileName(table));
    const qint64 max = MaxKlic(table);
    if (max >= key) {
        key = max + 1;
        // NextKey left the counter's row current.
        taKlice_->Edit();
        taKlice_->FieldByName(QStringLiteral("DalsiHodnota")).SetAsInteger(key + 1);
        taKlice_->Post();
    }
    return key;
}

// --- notes ----------------------------------------------------------------------------------

bool TdmLsys::AddMemo(const QString& text, QString& station, qint64& number)
{
    try {
        taMemo_->Insert();
        // NextKey edits and posts taKlice_, another dataset, so the insert begun here stays
        // pending meanwhile.
        taMemo_->FieldByName(QStringLiteral("Klic")).SetAsInteger(NextKey(TableFileName(*taMemo_)));
        taMemo_->FieldByName(QStringLiteral("Poznamka")).SetAsString(text);
        taMemo_->Post();
    } catch (const std::exception&) {
        // The failure may have come from Insert itself, so there is something to cancel only if
        // the table is still inserting.
        if (taMemo_->State() == db::TDataSetState::dsInsert)
            taMemo_->Cancel();
        return false;
    }
    // Read back from the posted row, because the station is not set in this method. Together the
    // two values are what ReadMemo and UpdateMemo need.
    station = taMemo_->FieldByName(QStringLiteral("Stanice")).AsString();
    number = taMemo_->FieldByName(QStringLiteral("Klic")).AsInteger();
    return true;
}

bool TdmLsys::ReadMemo(const QVariant& station, const QVariant& number, QString& text)
{
    text.clear();
    // The values may come straight from a record's fields; null or empty ones mean that it has no
    // note.
    if (station.isNull() || number.isNull() || station.toString().isEmpty() || number.toString().isEmpty())
        return false;
    if (!taMemo_->Active())
        return false;
    bool ok = false;
    const qint64 klic = number.toLongLong(&ok);
    if (!ok)
        return false;
    // The key is asked for along with the text so that a missing note can be told from one whose
    // text is null: the first gives false, the second gives true and an empty text.
    const QVariant v = taMemo_->Lookup(QStringLiteral("Stanice;Klic"), QVariantList{station.toString(), klic},
                                       QStringLiteral("Klic;Poznamka"));
    const QVariantList found = v.toList();
    if (found.size() != 2 || found.at(0).isNull())
        return false;
    text = found.at(1).toString();
    return true;
}

bool TdmLsys::UpdateMemo(const QString& station, qint64 number, const QString& text)
{
    // Locate also makes the note the current row, which the edit below then changes.
    if (!taMemo_->Active() || !taMemo_->Locate(QStringLiteral("Stanice;Klic"), QVariantList{station, number}))
        return false;
    try {
        taMemo_->Edit();
        taMemo_->FieldByName(QStringLiteral("Poznamka")).SetAsString(text);
        taMemo_->Post();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// --- stored messages ---------------------------------------------------------------------------

void TdmLsys::DeleteMsgs(int type, const QString& formClass, lib::TFTable* table, db::TField* field,
                         bool onlyCurrent)
{
    // Without a table there is no record to narrow to, so onlyCurrent then has no effect and the
    // other conditions decide alone.
    if (table && onlyCurrent) {
        const QString bookmark = lib::BookmarkToText(table->EditBookmark());
        DeleteWhere(type, formClass, table, field, &bookmark);
    } else {
        DeleteWhere(type, formClass, table, field, nullptr);
    }
}

void TdmLsys::DeleteCurrentMsgs(const QString& formClass, lib::TFTable* table)
{
    if (!table)
        return;
    const QString bookmark = lib::BookmarkToText(table->GetBookmark());
    // Type 3 puts no condition on Typ, so messages of all types go.
    DeleteWhere(3, formClass, table, nullptr, &bookmark);
}

// Each argument that is given adds one condition, and an empty one adds none. With type 3 and
// nothing else the condition is empty and every stored message is deleted.
void TdmLsys::DeleteWhere(int type, const QString& formClass, lib::TFTable* table, db::TField* field,
                          const QString* bookmark)
{
    if (!taMsg_->Active())
        return;
    // One bound DELETE instead of walking a filtered view: the values are compared
    // exactly (no wildcard, case-sensitive), and the messages window's own filter
    // and filter handler are never touched.
    QStringList where;
    QVariantList params;
    // Adds the column and its value together, so the question marks and params stay in the same
    // order. For a column of size 20, a value of 25 characters is compared by its first 20, just
    // as AppendMsgs stored it.
    auto part = [&](const char* column, const QVariant& value) {
        where << QStringLiteral("\"%1\" = ?").arg(QLatin1String(column));
        // Compared as stored: texts are cut to their columns when saved.
        const int size = taMsg_->FieldByName(QLatin1String(column)).Size();
        params << (value.typeId() == QMetaType::QString && size > 0 ? QVariant(value.toString().left(size)) : value);
    };
    if (!formClass.isEmpty())
        part("FormClass", formClass);
    if (table)
        part("TableName", TableFileName(*table));
    if (field)
        part("FieldName", field->FieldName());
    if (type != 3)
        part("Typ", type);
    if (bookmark)
        part("Bookmark", *bookmark);
    const QString condition = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Each way out below, the early return and the exception included, must enable the controls
    // again.
    taMsg_->DisableControls();
    try {
        taMsg_->CheckBrowseMode();
        // Most closes find no message: then nothing is written, and what the
        // program keeps of the firm's files (counts, screens of rows) stands.
        db::TStmt any(Session(), QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(taMsg_->QualifiedName(), condition));
        any.BindAll(params);
        if (!any.Step()) {
            taMsg_->EnableControls();
            return;
        }
        // The change count read next belongs to the connection's latest write, so no other write
        // may come between.
        Session().ExecSQL(QStringLiteral("DELETE FROM %1%2").arg(taMsg_->QualifiedName(), condition), params);
        // A deletion that found no message leaves the table and its view as
        // they were (every window's close asks for one).
        if (sqlite3_changes(Session().Handle()) > 0) {
            // The rows went past the dataset, so the table is marked as changed and the view is
            // read again here.
            Session().BumpTable(db::TableKey(*taMsg_->Database(), taMsg_->TableName()));
            taMsg_->Refresh();
        }
    } catch (...) {
        taMsg_->EnableControls();
        throw;
    }
    taMsg_->EnableControls();
}

int TdmLsys::AppendMsgs(int type, const QString& formClass, const QString& formCaption, db::TTable* table,
                        TMsgList& list)
{
    // The list is not cleared here, so the messages stay with the caller.
    if (!taMsg_->Active())
        return 0;
    // Ties the messages to the table's current row; without a table both texts are stored empty.
    const QString bookmark = table ? lib::BookmarkToText(table->GetBookmark()) : QString();
    const QString tableName = table ? TableFileName(*table) : QString();
    // Texts longer than their columns are cut, so a long caption never stops a save.
    auto set = [this](const char* name, const QString& value) {
        // A size of 0 means the field has no limit to cut to.
        db::TField& f = taMsg_->FieldByName(QLatin1String(name));
        f.SetAsString(f.Size() > 0 ? value.left(f.Size()) : value);
    };
    for (int i = 0; i < list.Count(); ++i) {
        const auto& line = list.At(i);
        taMsg_->Insert();
        set("FormClass", formClass);
        set("Bookmark", bookmark);
        QString code, text;
        SplitMsgLine(line.text, code, text);
        set("Kod", code);
        set("FormCaption", formCaption);
        taMsg_->FieldByName(QStringLiteral("Typ")).SetAsInteger(type);
        set("Text", text);
        set("TableName", tableName);
        set("FieldName", line.field ? line.field->FieldName() : QString());
        taMsg_->FieldByName(QStringLiteral("Valid")).SetAsBoolean(true);
        try {
            taMsg_->Post();
        } catch (...) {
            // The lines from here on stay in the list.
            if (taMsg_->State() == db::TDataSetState::dsInsert)
                taMsg_->Cancel();
            throw;
        }
    }
    // Counted before the list is emptied, and emptied only once all its lines are posted.
    const int count = list.Count();
    list.Clear();
    return count;
}

int TdmLsys::AppendAllMsgs(const QString& formClass, const QString& formCaption, db::TTable* table,
                           TMsgList& errors, TMsgList& warnings, TMsgList& tips)
{
    // The list decides the type: 0 for errors, 1 for warnings, 2 for tips. DeleteWhere selects by
    // the same numbers.
    int n = AppendMsgs(0, formClass, formCaption, table, errors);
    n += AppendMsgs(1, formClass, formCaption, table, warnings);
    n += AppendMsgs(2, formClass, formCaption, table, tips);
    return n;
}

int TdmLsys::StoreMsgs(const QString& formClass, const QString& formCaption, lib::TFTable* table,
                       db::TField* field, TMsgList& errors, TMsgList& warnings, TMsgList& tips)
{
    if (!taMsg_->Active())
        return 0;
    // The record's messages are replaced whole or not at all: a failure keeps
    // the ones stored before.
    db::TDatabase& local = dbL();
    local.StartTransaction();
    int n = 0;
    try {
        // The old messages go first; in the other order the deletion would match the new rows as
        // well.
        DeleteAllMsgs(formClass, table, field, true);
        n = AppendAllMsgs(formClass, formCaption, table, errors, warnings, tips);
    } catch (...) {
        local.Rollback();
        // The rollback changes the rows beneath the open dataset, so it has to be read again
        // before the error goes on.
        taMsg_->Refresh();
        throw;
    }
    local.Commit();
    return n;
}

// "E012 Chybí datum" gives the code "E012" and the text "Chybí datum"; "E12 Chybí datum" has only
// two digits and stays whole, with an empty code.
void SplitMsgLine(const QString& line, QString& code, QString& text)
{
    // Only a line that begins with a code (a letter, three digits, a blank)
    // gives one; any other line is all text.
    auto digit = [&line](int i) { return line[i] >= QLatin1Char('0') && line[i] <= QLatin1Char('9'); };
    // The length is tested first because the tests after it index the line up to position 4. A
    // line of just a code and its blank passes and gives an empty text.
    const bool coded = line.size() >= 5 && line[0].isLetter() && digit(1) && digit(2) && digit(3)
                       && line[4] == QLatin1Char(' ');
    code = coded ? line.left(4) : QString();
    text = coded ? line.mid(5) : line;
}

} // namespace orbela::data
