// The field dictionary and the handlers of the global module's own tables.
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/schema/FieldDictionary.h"
#include "data/global/TableNames.h"
#include "data/global/TextCompletion.h"
#include "data/system/TdmLsys.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/text/PlainNames.h"
#include "platform/ui/MessageService.h"

#include <QLocale>

#include <algorithm>

namespace orbela::data {

namespace {

// A data set that is not a table, such as a query, gives an empty name. FieldRow and FieldRows
// take that as having no dictionary rows.
QString TableOf(const db::TField& field)
{
    const auto* t = dynamic_cast<const db::TTable*>(&field.DataSet());
    return t ? TableFileName(*t) : QString();
}

// MAX over an empty table still returns one row, holding NULL, so both that case and a closed
// table come out as 0. Callers add 1, which makes the first number 1. The column name goes into
// the SQL text, since a name cannot be a bound parameter.
qint64 MaxOf(db::TSession& session, lib::TFTable& table, const char* column)
{
    if (!table.Active())
        return 0;
    db::TStmt st(session, QStringLiteral("SELECT MAX(\"%1\") FROM %2").arg(QLatin1String(column), table.QualifiedName()));
    return st.Step() && !st.IsNull(0) ? st.Int64(0) : 0;
}

// Deletes every row of an open detail table (its master link shows the rows of
// the master record), first to last.
void DeleteDetails(lib::TFTable& detail)
{
    if (!detail.Active())
        return;
    detail.First();
    // Rows go through the data set's own Delete, not one SQL statement, so that BeforeDelete of
    // the detail runs for each row and can remove its details in turn.
    while (!detail.IsEmpty())
        detail.Delete();
}

} // namespace

// Looks up one field with up to two queries, the general row before the type's row. FieldRows
// applies the same precedence to many fields at once from cached rows; a change of the rule must
// be made in both.
TdmG::TDictRow TdmG::FieldRow(const QString& table, const QString& field)
{
    TDictRow row;
    // Set before the early return, so a field the program keeps itself stays read-only even when
    // the dictionary is closed or the field belongs to no table.
    row.ReadOnly = schema::ProgramKeptField(table, field);
    auto& fields = TableByName(QStringLiteral("taFields"));
    if (!fields.Active() || table.isEmpty())
        return row;
    const QString sql = QStringLiteral(
        "SELECT \"DisplayLabel\", \"ShortHint\", \"ReadOnly\", \"LKForm\", \"LKFields\" FROM %1"
        " WHERE \"Table\" = ?1 COLLATE CZ_CI AND \"Field\" = ?2 COLLATE CZ_CI AND \"ProUcto\" = ?3 LIMIT 1")
                            .arg(fields.QualifiedName());
    // The general row first; only without one the row of the organisation type.
    QStringList kinds{QString()};
    const QString type = CurrentTypOrganizace();
    // An empty type would only repeat the query for the general row.
    if (!type.isEmpty())
        kinds << type;
    for (const QString& kind : kinds) {
        db::TStmt st(Session(), sql);
        st.Bind(1, table);
        st.Bind(2, field);
        st.Bind(3, kind);
        if (st.Step()) {
            row.Found = true;
            row.DisplayLabel = st.Text(0);
            row.ShortHint = st.Text(1);
            // Either source can lock the field: a dictionary row with ReadOnly 0 or NULL does not
            // open a field that the program keeps.
            row.ReadOnly = (!st.IsNull(2) && st.Int64(2) != 0) || schema::ProgramKeptField(table, field);
            row.LKForm = st.Text(3);
            row.LKFields = st.Text(4);
            return row;
        }
    }
    return row;
}

// While at least one batch object lives, FieldRowOf answers from a cache. The counter allows
// nesting: an inner batch raises it from 1 to 2 and its end brings it back to 1, so the cache is
// dropped only with the outermost one.
TdmG::TDictionaryBatch::TDictionaryBatch(TdmG& g) : g_(g)
{
    ++g_.dictBatchDepth_;
}

TdmG::TDictionaryBatch::~TDictionaryBatch()
{
    if (--g_.dictBatchDepth_ == 0)
        g_.dictBatch_.clear();
}

// Outside a batch each call asks the dictionary about one field. Inside a batch the first call for
// a data set reads the rows of all its fields, and later calls only look them up.
TdmG::TDictRow TdmG::FieldRowOf(const db::TField& field)
{
    const QString table = TableOf(field);
    if (dictBatchDepth_ == 0)
        return FieldRow(table, field.FieldName());
    // The address of the data set is the cache key, so the data set has to outlive the batch. A
    // changed dictionary or organisation type shows only after the batch ends.
    const db::TDataSet* ds = &field.DataSet();
    auto it = dictBatch_.find(ds);
    if (it == dictBatch_.end()) {
        QStringList names;
        for (int i = 0; i < ds->FieldCount(); ++i)
            names << ds->Fields(i).FieldName();
        it = dictBatch_.insert(ds, FieldRows(table, names, CurrentTypOrganizace()));
    }
    // The lookup is by exact spelling, which fits because the names stored were taken from the
    // same data set's fields.
    if (const auto found = it->constFind(field.FieldName()); found != it->cend())
        return *found;
    TDictRow row; // no row: what FieldRow answers then
    row.ReadOnly = schema::ProgramKeptField(table, field.FieldName());
    return row;
}

// An empty result means that there is nothing to label with: no table, taTables closed or no row
// for the table. A row found under a type other than H, J or P gives the table's file name
// instead.
QString TdmG::GetTableLabel(const db::TTable* table)
{
    auto& tables = TableByName(QStringLiteral("taTables"));
    if (!table || !tables.Active())
        return {};
    db::TStmt st(Session(), QStringLiteral("SELECT \"DisplayLabelDU\", \"DisplayLabelJU\", \"DisplayLabelPU\" FROM %1"
                                           " WHERE \"Table\" = ? COLLATE CZ_CI LIMIT 1")
                                .arg(tables.QualifiedName()));
    st.Bind(1, TableFileName(*table));
    if (!st.Step())
        return {};
    const QString type = CurrentTypOrganizace();
    if (type == QLatin1String("H"))
        return st.Text(0);
    if (type == QLatin1String("J"))
        return st.Text(1);
    if (type == QLatin1String("P"))
        return st.Text(2);
    return TableFileName(*table);
}

void TdmG::ApplyMetadata(TdmAbs& module)
{
    for (lib::TFTable* t : module.Tables())
        ApplyTableMetadata(*t);
}

// Sets the table's label, and for each field its label and Tag, from one read of the dictionary.
// It can run again after the type or the dictionary changes, because Tag is set on both branches.
void TdmG::ApplyTableMetadata(lib::TFTable& t)
{
    const QString label = GetTableLabel(&t);
    // Without a label the table keeps the one it already has.
    if (!label.isEmpty())
        t.DisplayLabel = label;
    QStringList names;
    for (int i = 0; i < t.FieldCount(); ++i)
        names << t.Fields(i).FieldName();
    const QHash<QString, TDictRow> rows = FieldRows(TableFileName(t), names, CurrentTypOrganizace());
    for (int i = 0; i < t.FieldCount(); ++i) {
        db::TField& f = t.Fields(i);
        // A name missing from the hash gives a default row, which takes the branch for fields
        // without a dictionary row.
        const TDictRow row = rows.value(f.FieldName());
        if (row.Found) {
            f.SetDisplayLabel(row.DisplayLabel);
            // Tag 1 marks a field with both a lookup form and lookup fields; with just one of them
            // it is 0.
            f.Tag = (!row.LKForm.isEmpty() && !row.LKFields.isEmpty()) ? 1 : 0;
        } else {
            // A field the dictionary has no row for still speaks Czech
            // in its column title and its messages.
            const QString czech = schema::FieldLabel(TableFileName(t), f.FieldName());
            // The schema's label is used only if it says more than the field name and the field
            // still shows its bare name, so a label set elsewhere is not overwritten.
            if (czech != f.FieldName() && f.DisplayLabel() == f.FieldName())
                f.SetDisplayLabel(czech);
            f.Tag = 0;
        }
    }
}

void TdmG::ApplyMetadataAll()
{
    // The cast gives the braced list a single element type. Modules that do not exist yet are null
    // and are passed over.
    for (TdmAbs* m : {dmLModule, static_cast<TdmAbs*>(dmLsys), dmCModule, dmKModule})
        if (m)
            ApplyMetadata(*m);
}

// The hint comes from the first of these that is not blank: the row's ShortHint, the row's
// DisplayLabel, the field's own label. Trimming serves the test only; the text is returned as
// stored.
QString TdmG::GetFieldHint(db::TField& field)
{
    const TDictRow row = FieldRowOf(field);
    if (row.Found && !row.ShortHint.trimmed().isEmpty())
        return row.ShortHint;
    // Without a short hint the field's label.
    return row.Found && !row.DisplayLabel.trimmed().isEmpty() ? row.DisplayLabel : field.DisplayLabel();
}

bool TdmG::IsFieldReadOnly(db::TField& field)
{
    return FieldRowOf(field).ReadOnly;
}

// The result tells only whether a row was found. The outputs are set either way, and readOnly can
// be true without a row for a field the program keeps.
bool TdmG::GetFieldInfo(db::TField& field, bool& readOnly, QString& shortHint)
{
    const TDictRow row = FieldRowOf(field);
    readOnly = row.ReadOnly;
    shortHint = row.ShortHint;
    return row.Found;
}

bool TdmG::GetLookupInfo(db::TField& field, QString& lookupForm, QString& lookupFields)
{
    const TDictRow row = FieldRowOf(field);
    lookupForm = row.LKForm;
    lookupFields = row.LKFields;
    return row.Found;
}

// A field without a row gives false in both outputs as well as in the result, so a caller that
// needs to tell "hidden" from "unknown" must look at the result.
bool TdmG::GetFieldVisibility(const QString& table, const QString& field, const QString& typOrganizace,
                              bool& allowed, bool& readOnly)
{
    const QHash<QString, TFieldVisibility> found = FieldsVisibility(table, {field}, typOrganizace);
    const auto it = found.constFind(field);
    allowed = it != found.cend() && it->Allowed;
    readOnly = it != found.cend() && it->ReadOnly;
    return it != found.cend();
}

// Fields without a dictionary row are left out of the result instead of being reported as hidden.
// The keys keep the spelling the caller asked with.
QHash<QString, TdmG::TFieldVisibility> TdmG::FieldsVisibility(const QString& table, const QStringList& fields,
                                                               const QString& typOrganizace)
{
    QHash<QString, TFieldVisibility> found;
    const QHash<QString, TDictRow> rows = FieldRows(table, fields, typOrganizace);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // A general row (empty ProUcto) counts for every type, another row only if its ProUcto
        // contains the type asked for. With no type given, only general rows count.
        const bool meant =
            it->ProUcto.isEmpty() || (!typOrganizace.isEmpty() && it->ProUcto.contains(typOrganizace));
        found.insert(it.key(), {it->Visible && meant, it->ReadOnly});
    }
    return found;
}

// Reads all rows of one table for one type and keeps them until the content stamp of the
// dictionary's database changes. The shared pointer keeps a result alive for its holder even after
// the cache is cleared.
std::shared_ptr<const TdmG::TDictTableRows> TdmG::DictTableRows(lib::TFTable& dictionary, const QString& table,
                                                                const QString& typOrganizace)
{
    const std::optional<db::TDatabase::TContentStamp> stamp = dictionary.Database()->ContentStamp();
    // Without a stamp a change could not be noticed, so the cache is emptied here and the new read
    // is not stored below: each call then reads afresh. A dictionary opened under another
    // qualified name also empties it.
    if (!stamp || stamp != dictRowsStamp_ || dictionary.QualifiedName() != dictRowsOf_) {
        dictRows_.clear();
        dictRowsStamp_ = stamp;
        dictRowsOf_ = dictionary.QualifiedName();
    }
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // share one key.
    const QString key = table + QChar(u'\n') + typOrganizace;
    if (const auto it = dictRows_.constFind(key); it != dictRows_.cend())
        return *it;
    ++dictRowsReads_;
    auto read = std::make_shared<TDictTableRows>();
    // The order by "_rid" makes the position in Rows the order of writing, on which FieldRows
    // relies to pick the first row written.
    db::TStmt st(Session(), QStringLiteral("SELECT \"Field\", \"ProUcto\", \"Visible\", \"ReadOnly\", \"DisplayLabel\","
                                           " \"ShortHint\", \"LKForm\", \"LKFields\" FROM %1"
                                           " WHERE \"Table\" = ?1 COLLATE CZ_CI AND \"ProUcto\" IN ('', ?2)"
                                           " ORDER BY \"_rid\"")
                                .arg(dictionary.QualifiedName()));
    st.Bind(1, table);
    st.Bind(2, typOrganizace);
    while (st.Step()) {
        TDictTableRows::TRow r;
        r.Field = st.Text(0);
        r.Row.Found = true;
        r.Row.ProUcto = st.Text(1);
        r.Row.Visible = !st.IsNull(2) && st.Int64(2) != 0;
        r.Row.ReadOnly = !st.IsNull(3) && st.Int64(3) != 0;
        r.Row.DisplayLabel = st.Text(4);
        r.Row.ShortHint = st.Text(5);
        r.Row.LKForm = st.Text(6);
        r.Row.LKFields = st.Text(7);
        // Plain names compare under the case-insensitive collation as they
        // do without regard to ASCII case.
        if (text::IsPlainName(r.Field))
            read->ByPlainName[r.Field].push_back(read->Rows.size());
        else
            read->Others.push_back(read->Rows.size());
        // Pushed last, because the index entries above took Rows.size() as the position this row
        // is about to get, and the move empties r.
        read->Rows.push_back(std::move(r));
    }
    if (stamp)
        dictRows_.insert(key, read);
    return read;
}

// Returns the best row for each field asked, under the spelling asked. Fields without a row are
// absent, and the whole result is empty when the dictionary is closed or the table name is empty.
QHash<QString, TdmG::TDictRow> TdmG::FieldRows(const QString& table, const QStringList& fields,
                                                const QString& typOrganizace)
{
    QHash<QString, TDictRow> found;
    auto& dictionary = TableByName(QStringLiteral("taFields"));
    if (!dictionary.Active() || table.isEmpty() || fields.isEmpty())
        return found;
    // A field takes its first general row, else its first row of the type,
    // names compared as the case-insensitive collation compares them.
    const std::shared_ptr<const TDictTableRows> read = DictTableRows(dictionary, table, typOrganizace);
    const auto& rows = read->Rows;
    const auto& byName = read->ByPlainName;
    const auto& others = read->Others;
    using TRow = TDictTableRows::TRow;
    for (const QString& field : fields) {
        // The best row: a general one before one of the type, each the first written.
        const TRow* best = nullptr;
        size_t bestAt = 0;
        auto consider = [&](size_t i) {
            const TRow& r = rows[i];
            // Positions may come in any order. Say 3 is a row of the type and 5 and 2 are general:
            // 3 is taken first, 5 replaces it as general, and 2 replaces 5 as the earlier of two
            // general rows.
            if (!best || (r.Row.ProUcto.isEmpty() && !best->Row.ProUcto.isEmpty())
                || (r.Row.ProUcto.isEmpty() == best->Row.ProUcto.isEmpty() && i < bestAt)) {
                best = &r;
                bestAt = i;
            }
        };
        const bool fieldPlain = text::IsPlainName(field);
        // A plain name is found through the index. Any other name has to be compared with every
        // row under the collation.
        if (fieldPlain) {
            if (const std::vector<size_t>* places = byName.Find(field))
                for (size_t i : *places)
                    consider(i);
        } else {
            for (size_t i = 0; i < rows.size(); ++i)
                if (db::CompareCzech(rows[i].Field, field, true) == 0)
                    consider(i);
        }
        // The index holds plain names only, so a plain field must still be compared with the rows
        // whose names are not plain.
        if (fieldPlain)
            for (size_t i : others)
                if (db::CompareCzech(rows[i].Field, field, true) == 0)
                    consider(i);
        if (!best)
            continue;
        // A copy, because the cached rows are shared and the program's own read-only rule must not
        // be written into them.
        TDictRow row = best->Row;
        row.ReadOnly = row.ReadOnly || schema::ProgramKeptField(table, field);
        found.insert(field, row);
    }
    return found;
}

// The base class writes its fields first. Zmeneno is set only while a taFiltry record is being
// inserted or edited, since a field value cannot be set in browse state.
void TdmG::DoWriteSysInfo(db::TDataSet& dataSet)
{
    TdmAbsSL::DoWriteSysInfo(dataSet);
    auto& filtry = TableByName(QStringLiteral("taFiltry"));
    if (&dataSet == &filtry && (dataSet.State() == db::TDataSetState::dsInsert
                                || dataSet.State() == db::TDataSetState::dsEdit))
        dataSet.FieldByName(QStringLiteral("Zmeneno")).SetAsDateTime(filterStamp_.Next());
}

// With a highest FilterNo of 7 this gives 8, with no rows or a closed table 1. The number is read,
// not reserved: until a row with it is posted, the next call gives the same one.
qint64 TdmG::NextFilterNo()
{
    return MaxOf(Session(), TableByName(QStringLiteral("taFiltry")), "FilterNo") + 1;
}

qint64 TdmG::NextPohledID()
{
    return MaxOf(Session(), TableByName(QStringLiteral("taPohledy")), "PohledID") + 1;
}

// The text is both the prefix and the result, and it changes only when true is returned. A typed
// "Pla" can become "Platba" but not "platba".
bool TdmG::FindTextCompletion(QString& text)
{
    auto& texty = TableByName(QStringLiteral("taTexty"));
    // The table is opened on first use and left open for the next completions.
    if (!texty.Active())
        OpenTable(texty);
    // A case-sensitive prefix; the first such text in the Czech order.
    db::TStmt st(Session(), QStringLiteral("SELECT \"Text\" FROM %1 WHERE substr(\"Text\", 1, ?1) = ?2 COLLATE BINARY"
                                           " ORDER BY \"Text\", \"_rid\" LIMIT 1")
                                .arg(texty.QualifiedName()));
    st.Bind(1, qint64(text.size()));
    st.Bind(2, text);
    if (!st.Step())
        return false;
    text = st.Text(0);
    return true;
}

// Both fields must match in one row, the date without its time of day and Upozornit true. A hit
// moves the cursor of taKalendar to that row.
bool TdmG::HasKalendarAlert(lib::TDateTime date)
{
    auto& kal = TableByName(QStringLiteral("taKalendar"));
    if (!kal.Active())
        return false;
    return kal.Locate(QStringLiteral("Datum;Upozornit"), QVariantList{lib::DateTimeToQDate(date), true});
}

void AutoCompleteText(ICompletionEdit* edit)
{
    AutoCompleteText(edit, [](QString& text) { return dmG && dmG->FindTextCompletion(text); });
}

void TdmG::DatumSetText(db::TField& field, const QString& text)
{
    field.SetValue(lib::TextToDateVar(text, lib::Today()));
}

// Null checks the whole record, a field only that field. The three lists are emptied first, so
// they hold the result of the latest check alone.
void TdmG::CheckObec(db::TField* field)
{
    MsgErrors.Clear();
    MsgWarns.Clear();
    MsgTips.Clear();
    auto& obce = TableByName(QStringLiteral("taObce"));
    if (!obce.Active())
        return;
    db::TField& obec = obce.FieldByName(QStringLiteral("Obec"));
    if (!field || field == &obec) {
        const QString name = obec.AsString();
        // A name of up to four characters gives a tip: "Brno" does, "Praha" does not. A tip stops
        // nothing, because BeforePost looks only at errors and warnings.
        if (name.size() <= 4)
            MsgTips.Add(QStringLiteral("G004 Není to krátký název obce? ") + name, &obec);
    }
}

// Passes on the lists as they stand, so CheckObec has to run just before it with the same field.
void TdmG::StoreObecMsgs(db::TField* field)
{
    if (dmLsys)
        dmLsys->StoreMsgs(QStringLiteral("TfmGObce"), QString(), &TableByName(QStringLiteral("taObce")), field,
                          MsgErrors, MsgWarns, MsgTips);
}

void TdmG::InstallHandlers()
{
    auto& obce = TableByName(QStringLiteral("taObce"));
    // Errors stop the post outright, warnings only if the user does not answer Yes. The exception
    // thrown from BeforePost is what keeps the record from being written.
    obce.BeforePost = [this](db::TDataSet&) {
        CheckObec(nullptr);
        if (!MsgErrors.IsEmpty()) {
            sys::ShowErrorList(QString(), MsgErrors.Texts());
            throw db::EAbort();
        }
        if (!MsgWarns.IsEmpty() && sys::AskWarningList(QString(), MsgWarns.Texts()) != ui::IDYES)
            throw db::EAbort();
    };
    // Checked again because after a cancel the record holds its former values, and the messages
    // stored must describe those.
    auto afterObce = [this](db::TDataSet&) {
        CheckObec(nullptr);
        StoreObecMsgs(nullptr);
    };
    obce.AfterPost = afterObce;
    obce.AfterCancel = afterObce;

    auto& pohledy = TableByName(QStringLiteral("taPohledy"));
    // Details go first, while the master row is still current and its link still selects them.
    // Deleting each taPohlData row fires the handler below, so the taPohlSloupce rows go too.
    pohledy.BeforeDelete = [this](db::TDataSet&) { DeleteDetails(TableByName(QStringLiteral("taPohlData"))); };
    auto& pohlData = TableByName(QStringLiteral("taPohlData"));
    pohlData.BeforeDelete = [this](db::TDataSet&) { DeleteDetails(TableByName(QStringLiteral("taPohlSloupce"))); };
    auto& filtry = TableByName(QStringLiteral("taFiltry"));
    filtry.BeforeDelete = [this](db::TDataSet&) { DeleteDetails(TableByName(QStringLiteral("taFiltr"))); };
    // "Zmeneno" of the filters is stamped by DoWriteSysInfo (strictly rising).

    auto& texty = TableByName(QStringLiteral("taTexty"));
    texty.OnNewRecord = [this](db::TDataSet& ds) {
        // A new text gets the highest Klic plus 1 as soon as the record is started, before the
        // user fills it in.
        ds.FieldByName(QStringLiteral("Klic")).SetAsInteger(MaxOf(Session(), TableByName(QStringLiteral("taTexty")), "Klic") + 1);
    };
    texty.BeforeInsert = [](db::TDataSet&) {};

    auto& kal = TableByName(QStringLiteral("taKalendar"));
    // The calculated field has to exist before the handler below looks it up by name.
    kal.AddCalcField(QStringLiteral("CaNazevDne"), db::TFieldType::ftString, 20);
    kal.OnCalcFields = [](db::TDataSet& ds) {
        const db::TField& datum = ds.FieldByName(QStringLiteral("Datum"));
        // QDate and QLocale number the days alike, from 1 for Monday to 7 for Sunday. The language
        // is that of the default locale, and a missing date gives an empty name.
        ds.FieldByName(QStringLiteral("CaNazevDne"))
            .SetAsString(datum.IsNull() ? QString()
                                        : QLocale().dayName(datum.AsDate().dayOfWeek(), QLocale::LongFormat));
    };

    auto& log = TableByName(QStringLiteral("taLogStanice"));
    log.AddCalcField(QStringLiteral("CaPrihlasena"), db::TFieldType::ftBoolean);
    log.AddCalcField(QStringLiteral("CaCompUser"), db::TFieldType::ftString, 121);
    log.AddCalcField(QStringLiteral("CaUserFull"), db::TFieldType::ftString, 30);
    log.OnCalcFields = [this](db::TDataSet& ds) {
        // A station counts as logged in for as long as no logout time is written in its row.
        ds.FieldByName(QStringLiteral("CaPrihlasena")).SetAsBoolean(ds.FieldByName(QStringLiteral("CasOdhlaseni")).IsNull());
        // The computer and its user that wrote the row (the station warning names
        // the other computer, not this one).
        ds.FieldByName(QStringLiteral("CaCompUser"))
            .SetAsString(ds.FieldByName(QStringLiteral("SysComputerName")).AsString() + QLatin1Char('/')
                         + ds.FieldByName(QStringLiteral("SysUserName")).AsString());
        auto& users = TableByName(QStringLiteral("taUzivatele"));
        QString full;
        // With the users closed or the UID unknown the name stays empty, and the log row is still
        // shown.
        if (users.Active())
            full = users.Lookup(QStringLiteral("UID"), ds.FieldByName(QStringLiteral("UID")).AsString(),
                                QStringLiteral("UserName")).toString();
        ds.FieldByName(QStringLiteral("CaUserFull")).SetAsString(full);
    };
}

} // namespace orbela::data
