/*
 * Moves records between datasets, stored tables and text files, and offers small services around
 * the current record: its key condition, a copy of its values, a save. Copies and imports first
 * gather their rows as lists of stored values; AppendRows then writes them by SQL in one
 * transaction, and a refresh lets the open dataset see them. Since that path skips the dataset's
 * own insert, CheckTableChange asks the table's write guard beforehand. Code that walks or remakes
 * records keeps the controls disabled meanwhile and uses guard objects, so that an exception puts
 * the state back too. A counter shared by the TUserCommit objects tells whether a user's save is
 * running.
 */
#include "lib/tables/TableUtils.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/sql/SqlTranslator.h"
#include "platform/db/sql/SessionCatalog.h"
#include "platform/db/text/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace orbela::lib {

using db::TDataSet;
using db::TField;
using db::TFieldType;
using db::TTable;

namespace {

// Gives the table's database as a reference, so the callers need no null check; a table without a
// database raises an error that names the database it expected.
db::TDatabase& DatabaseOf(const TTable& Table)
{
    db::TDatabase* d = Table.Database();
    if (!d)
        throw db::EDatabaseError(QStringLiteral("Databáze %1 není připojena.").arg(Table.DatabaseName()));
    return *d;
}

// Reads the primary key's fields from the current record, in the order of the index. The key comes
// from FindPrimaryIndex, so the stored definition decides. Without a primary index the list is
// empty, which makes both key conditions empty as well.
std::vector<TKeyValue> PrimaryKeyValues(TTable& Table)
{
    std::vector<TKeyValue> keys;
    const auto primary = FindPrimaryIndex(Table);
    if (!primary)
        return keys;
    for (const QString& name : primary->FieldList()) {
        TField* f = Table.FindField(name);
        // A key field that the dataset does not have stops the work: a condition made from only
        // part of the key could match several records.
        if (!f)
            throw EInternalError(QStringLiteral("Udaj nenalezen: %1").arg(name));
        keys.push_back({f->FieldName(), f->DataType(), f->Value()});
    }
    return keys;
}

// Keeps the dataset's current record and its controls quiet while it is walked.
class TKeepPosition {
public:
    // The bookmark is taken in the initializer list, before the caller's first move; later it
    // would mark a record of the walk.
    explicit TKeepPosition(TDataSet& d) : d_(d), bookmark_(d.GetBookmark()) { d_.DisableControls(); }
    // Goes back to the bookmark before the controls are enabled, so that they do not show the
    // record where the walk ended. Nothing may leave the destructor, because it also runs while
    // another exception is on its way.
    ~TKeepPosition()
    {
        try {
            if (!bookmark_.isEmpty() && d_.BookmarkValid(bookmark_))
                d_.GotoBookmark(bookmark_);
        } catch (...) {
            // the record is gone: the dataset stays where the walk left it
        }
        db::EnableControlsQuietly(d_);
    }
    TKeepPosition(const TKeepPosition&) = delete;
    TKeepPosition& operator=(const TKeepPosition&) = delete;
private:
    TDataSet& d_;
    db::TBookmark bookmark_;
};

} // namespace

// IndexFieldNames wins over IndexName. This reads the component's own IndexDefs, unlike
// FindPrimaryIndex, which reads the definition from the database. An index name that is not found
// gives an empty text.
QString GetIndexFields(const TTable& Table)
{
    if (!Table.IndexFieldNames().isEmpty())
        return Table.IndexFieldNames();
    const db::TIndexDef* def = Table.IndexName().isEmpty() ? Table.IndexDefs().Primary()
                                                           : Table.IndexDefs().Find(Table.IndexName());
    return def ? def->Fields : QString();
}

// A missing database, an empty table name and a table that does not exist all give nullopt rather
// than an error.
std::optional<db::TIndexDef> FindPrimaryIndex(TTable& Table)
{
    db::TDatabase* d = Table.Database();
    if (!d || Table.TableName().isEmpty() || !db::TableExists(*d, Table.TableName()))
        return std::nullopt;
    const db::TTableDef def = db::ReadTableDef(*d, Table.TableName());
    // Returned as a copy: the pointer leads into the local definition, which ends with this
    // method.
    if (const db::TIndexDef* p = def.IndexDefs.Primary())
        return *p;
    return std::nullopt;
}

QString GetKeyCondition(TTable* Table)
{
    if (!Table)
        return QString();
    return GetKeyCondition(PrimaryKeyValues(*Table));
}

QString GetKeyConditionQuoted(const QString& Alias, TTable& Table)
{
    return GetKeyConditionQuoted(Alias, PrimaryKeyValues(Table));
}

// Only the database and the table name are carried over; index, filter and position of the
// original are not set on the clone. A table without a database raises in DatabaseOf.
std::unique_ptr<TTable> CloneTable(const TTable& Table)
{
    auto clone = std::make_unique<TTable>(DatabaseOf(Table).Session());
    clone->SetDatabase(Table.Database());
    clone->SetTableName(Table.TableName());
    return clone;
}

void DeleteAuxTableFiles(TTable& Table)
{
    if (!Table.Active())
        throw EInternalError(QStringLiteral("Tabulka musi byt otevrena v DeleteAuxTableFiles"));
    // The table's indexes are rebuilt from its rows; SQLite keeps no other
    // companion files that could be damaged on their own.
    DatabaseOf(Table).ExecSQL(QStringLiteral("REINDEX ") + Table.QualifiedName());
    Table.Close();
    // The order is cleared while the table is closed, so a caller that needs a certain index must
    // set it again afterwards.
    Table.SetIndexName(QString());
    Table.Open();
}

QVariantList RecordToVarArray(const TDataSet& DataSet)
{
    QVariantList values;
    values.reserve(DataSet.FieldCount());
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        values << DataSet.Fields(i).Value();
    return values;
}

// Values are matched by position, so the list must come from a dataset with the same field order,
// as RecordToVarArray gives it. With lists of different length only the shared part is written: 5
// fields and 3 values fill the first 3.
void VarArrayToRecord(TDataSet& DataSet, const QVariantList& Values)
{
    const int n = std::min<int>(DataSet.FieldCount(), int(Values.size()));
    for (int i = 0; i < n; ++i) {
        TField& f = DataSet.Fields(i);
        if (f.CanModify())
            f.SetValue(Values[i]);
    }
}

// Works in a fixed order: save the typed values, cancel, read the neighbour, make the record
// again, put the values back, and only then ask the handler and write the copy.
bool DuplicateFromPrevious(TDataSet& DataSet, TField* Field, const TDuplicateQueryEvent& QueryHandler)
{
    // Tested before anything is cancelled, so a field that may not be duplicated leaves the
    // pending edit or insert untouched.
    if (!sys::CanDuplicateField(Field))
        return false;
    // The record is cancelled and made again below: no control may see that,
    // and Tag 100 tells a TFTable to keep its append mode through the cancel.
    struct TGuard {
        TDataSet& ds;
        explicit TGuard(TDataSet& d) : ds(d)
        {
            ds.DisableControls();
            ds.Tag = 100;
        }
        ~TGuard()
        {
            ds.Tag = 0;
            db::EnableControlsQuietly(ds);
        }
    } guard(DataSet);

    // Values, state and position must be taken before Cancel, which throws away what was typed and
    // ends the edit or insert.
    const QVariantList saved = RecordToVarArray(DataSet);
    const db::TDataSetState state = DataSet.State();
    bool editing = state == db::TDataSetState::dsEdit;
    const bool inserting = state == db::TDataSetState::dsInsert;
    // An insert that stands at the end of the dataset counts as an append; the two find their
    // previous record in different ways below.
    const bool appending = inserting && DataSet.Eof();
    DataSet.Cancel();

    bool taken = false;
    QVariant value;
    // After a cancelled append the current record is itself the one to copy from, so no move is
    // made. In an empty dataset there is none and nothing is taken.
    if (appending) {
        if (!DataSet.IsEmpty()) {
            value = Field->Value();
            taken = true;
        }
    } else if (DataSet.MoveBy(-1) != 0) {
        value = Field->Value();
        taken = true;
        // Steps forward again so that the record is edited, or the new one inserted, at its old
        // place. When MoveBy(-1) could not move, this step must not run, or it would leave the
        // record.
        DataSet.MoveBy(1);
        if (!inserting)
            editing = true; // a browsed record takes the copy in edit
    }

    // The pending record is made again even when no value was found, since the cancel above has
    // already removed it. A browsed record without a previous one matches no branch and stays in
    // browse.
    if (appending)
        DataSet.Append();
    else if (inserting)
        DataSet.Insert();
    else if (editing)
        DataSet.Edit();
    if (appending || inserting || editing)
        VarArrayToRecord(DataSet, saved);

    if (!taken)
        return false;
    bool mayOverwrite = true;
    if (QueryHandler)
        QueryHandler(*Field, value, mayOverwrite);
    // By now the record has its old values back, so a refusal only leaves out the copy. A record
    // that was being browsed remains in edit.
    if (!mayOverwrite)
        return false;
    Field->SetValue(value);
    return true;
}

bool IsTextExportField(const TField& Field)
{
    return Field.Visible && Field.FieldKind() == db::TFieldKind::fkData
           && !db::text::TextTypeName(Field.DataType()).isEmpty();
}

// --- an SQL answer as a table ---------------------------------------------------

namespace {

// Picks a field type from the values of one column; nulls do not count. The values 1 and 2 give
// ftInteger, 1 and 2.5 give ftFloat, and 1 and "abc" give ftString with size 3. A column with no
// value at all becomes a text of size 1.
TFieldType TypeOfValues(const std::vector<QVariantList>& rows, int column, int& size)
{
    bool any = false, allInt = true, allNumber = true;
    size = 1;
    for (const QVariantList& r : rows) {
        const QVariant& v = r[column];
        if (v.isNull())
            continue;
        any = true;
        const int t = v.typeId();
        if (t != QMetaType::LongLong)
            allInt = false;
        if (t != QMetaType::LongLong && t != QMetaType::Double)
            allNumber = false;
        if (t == QMetaType::QString)
            size = std::max<int>(size, int(v.toString().size()));
    }
    if (!any)
        return TFieldType::ftString;
    if (allInt)
        return TFieldType::ftInteger;
    if (allNumber)
        return TFieldType::ftFloat;
    return TFieldType::ftString;
}

} // namespace

// Reads the whole answer into memory, derives a table definition from it, then replaces the table
// and fills it. As the answer is complete before the old table is deleted, the query may read the
// very table it replaces.
qint64 QueryToParadoxTable(db::TDatabase& Database, const QString& TableName, const QString& SqlText)
{
    db::TSession& session = Database.Session();
    const QString schema = Database.EnsureAttached(true);
    // Tables named without an alias are looked for in this database first.
    const db::sql::TSessionCatalog catalog(session, &Database);
    const db::sql::TTranslatedSql tr = db::sql::TranslateSql(SqlText, catalog);
    // A statement that is not a query is refused here, before it runs and before the existing
    // table is touched.
    if (tr.Kind != db::sql::TTranslatedSql::TKind::Query)
        throw db::sql::ESqlError(QStringLiteral("Chyba v SQL: čeká se dotaz SELECT."));

    QStringList names;
    QStringList declared;
    std::vector<QVariantList> rows;
    {
        // The block ends the statement before the table is deleted below: SQLite refuses to drop a
        // table while a statement is still reading.
        db::TStmt st(session, tr.Sql);
        QSet<QString> taken;
        std::vector<int> columns; // the answer's columns kept: the hidden _rid is not data
        for (int i = 0; i < st.ColumnCount(); ++i) {
            // Trimming can leave a name empty; the column is then called by its place in the
            // answer, counted from 1 with the hidden column included.
            QString name = QString::fromUtf8(sqlite3_column_name(st.Handle(), i)).trimmed();
            if (name.compare(QLatin1String("_rid"), Qt::CaseInsensitive) == 0)
                continue;
            if (name.isEmpty())
                name = QStringLiteral("Pole%1").arg(i + 1);
            // Two answer columns of one name are told apart as the engine did: Name_1, ...
            QString unique = name;
            // Names are compared in lower case because SQLite does not tell column names apart by
            // case. Three columns "Kod", "KOD" and "kod" become "Kod", "KOD_1" and "kod_2".
            for (int k = 1; taken.contains(unique.toLower()); ++k)
                unique = QStringLiteral("%1_%2").arg(name).arg(k);
            taken.insert(unique.toLower());
            names << unique;
            columns.push_back(i);
            // SQLite gives a declared type only for a column taken straight from a table; for an
            // expression such as a sum the pointer is null, and the empty text stored here sends
            // the column to TypeOfValues.
            const char* decl = sqlite3_column_decltype(st.Handle(), i);
            declared << (decl ? QString::fromUtf8(decl) : QString());
        }
        while (st.Step()) {
            QVariantList r;
            r.reserve(int(columns.size()));
            // From here on a value's index in the row is the index of its name in names, not its
            // column number in the statement; the type choice and the insert below rely on this.
            for (int i : columns)
                r << st.Column(i);
            rows.push_back(std::move(r));
        }
    }

    db::TTableDef def;
    def.TableName = TableName;
    for (int i = 0; i < names.size(); ++i) {
        int size = 0;
        TFieldType type = declared[i].isEmpty() ? TFieldType::ftUnknown
                                                : db::FieldTypeFromDeclared(declared[i], &size);
        // An autoincrement column is typed by its values like an undeclared one, so the new table
        // takes the numbers as plain data and does not generate its own.
        if (type == TFieldType::ftUnknown || type == TFieldType::ftAutoInc) {
            int valueSize = 0;
            type = TypeOfValues(rows, i, valueSize);
            size = type == TFieldType::ftString ? valueSize : 0;
        }
        if (type == TFieldType::ftString && size <= 0)
            size = 1;
        def.FieldDefs.Add(names[i], type, type == TFieldType::ftString ? size : 0);
    }

    // Deleting, creating and filling share one transaction, so an error in any row brings back the
    // table that was there before.
    Database.StartTransaction();
    try {
        if (db::TableExists(Database, TableName))
            db::DeleteTable(Database, TableName);
        db::CreateTable(Database, def);
        QStringList cols, marks;
        for (const QString& n : names) {
            cols << db::QuoteIdentifier(n);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1.%2(%3) VALUES(%4)")
                                   .arg(db::QuoteIdentifier(schema), db::QuoteIdentifier(TableName),
                                        cols.join(u','), marks.join(u','));
        for (QVariantList& r : rows) {
            for (int i = 0; i < r.size(); ++i)
                if (r[i].isNull() && db::IsTextType(def.FieldDefs[i].DataType))
                    r[i] = QString(); // texts are stored as the empty text, never NULL
            Database.ExecSQL(insert, r);
        }
        Database.Commit();
    } catch (...) {
        Database.Rollback();
        throw;
    }
    return qint64(rows.size());
}

// --- text export and import --------------------------------------------------------

namespace {

// Writes the text-exportable fields of the dataset's records into a text table.
int ExportToText(TDataSet& Table, const QString& FileName, const QString& CharSet, bool Varying, int RecordCount)
{
    sys::TWaitCursor busy;
    const bool wasActive = Table.Active();
    if (!wasActive)
        Table.Open();
    // Settles a record still being edited before the walk starts to move through the table.
    Table.CheckBrowseMode();
    db::text::TTextSchema schema;
    schema.CharSet = CharSet;
    schema.Varying = Varying;
    std::vector<TField*> fields;
    for (int i = 0; i < Table.FieldCount(); ++i) {
        TField& f = Table.Fields(i);
        if (!IsTextExportField(f))
            continue;
        fields.push_back(&f);
        db::text::TTextField tf;
        tf.Name = f.FieldName();
        tf.Type = f.DataType();
        tf.Width = f.DataType() == TFieldType::ftString ? f.Size() : 0;
        schema.Fields.push_back(tf);
    }

    std::vector<QVariantList> rows;
    {
        // The inner block puts the position back while the table is still open; after the Close
        // below the bookmark could not be used.
        TKeepPosition keep(Table);
        for (Table.First(); !Table.Eof(); Table.Next()) {
            // Checked before a row is added: with RecordCount 2 the loop ends on reaching the
            // third record. Zero or a negative number means all records.
            if (RecordCount > 0 && int(rows.size()) >= RecordCount)
                break;
            QVariantList r;
            r.reserve(int(fields.size()));
            for (TField* f : fields) {
                const QVariant v = f->Value();
                r << (v.isNull() ? QVariant() : TField::ToStored(f->DataType(), v));
            }
            rows.push_back(std::move(r));
        }
    }
    if (!wasActive)
        Table.Close();
    db::text::WriteTextTable(FileName, schema, rows);
    return int(rows.size());
}

} // namespace

void ExportTableToText(TTable& Table, const QString& FileName, bool Varying, int RecordCount)
{
    ExportToText(Table, FileName, QStringLiteral("anczechw"), Varying, RecordCount);
}

int CopyTable(TDataSet* Source, TTable& Dest, TTableType TableType, const QString& CharSet, bool Varying,
              int RecordCount)
{
    if (!Source)
        throw EInternalError(QStringLiteral("SrcTable je nil"));
    Dest.Close();
    // The name decides only for ttDefault; ttParadox with a name ending in ".TXT" still makes a
    // database table.
    const bool text = TableType == TTableType::ttASCII
                      || (TableType == TTableType::ttDefault
                          && Dest.TableName().endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive));
    if (!text)
        return BatchMoveTable(Source, Dest, RecordCount, {}, TBatchMode::batCopy);
    // A text destination: the file beside the destination's database unless its
    // name carries a folder.
    QString file = Dest.TableName();
    // "Ceny.TXT" lands in the database's folder, while a name with an absolute path is used as it
    // is. Without a database a relative name stays relative to the working directory.
    if (QFileInfo(file).isRelative() && Dest.Database())
        file = QDir(Dest.Database()->Folder()).filePath(file);
    return ExportToText(*Source, file, CharSet.isEmpty() ? QStringLiteral("ascii") : CharSet, Varying,
                        RecordCount);
}

namespace {

// The rows written here pass by the dataset's insert and delete, so they meet
// the table's own write guard here: a table of the program answers by the
// user's rights (TFTable::CheckChange), any other refuses when read-only.
void CheckTableChange(const TTable& Table, db::TDataChange Change)
{
    // The cast tells the program's own tables from plain ones; CheckChange signals a refusal by an
    // exception, as its result is not looked at.
    if (const auto* table = dynamic_cast<const TFTable*>(&Table))
        table->CheckChange(Change);
    else if (!Table.CanModify())
        throw db::EDatabaseError(QStringLiteral("Tabulku %1 nelze měnit.").arg(Table.TableName()));
}

// Appends rows of stored values to the named fields of Table in one
// transaction: all rows or none. A required field left empty is refused with
// the record's number and Source named. A table that may take no new rows
// refuses them all (its write guard), also when there are none. Returns the
// number of rows.
int AppendRows(TTable& Table, const QStringList& Fields, const std::vector<QVariantList>& Rows,
               const QString& Source)
{
    CheckTableChange(Table, db::TDataChange::Insert);
    if (Fields.isEmpty() || Rows.empty())
        return 0;
    // All names are resolved before the transaction starts, so an unknown field raises an error
    // with nothing to undo. The definitions stay in the order of Fields, which is also the order
    // of the values in each row.
    std::vector<const db::TFieldDef*> defs;
    QStringList cols, marks;
    for (const QString& name : Fields) {
        const db::TFieldDef* def = Table.FieldDefs.Find(name);
        if (!def)
            throw db::EDatabaseError(QStringLiteral("Tabulka %1 nemá položku %2.").arg(Table.TableName(), name));
        defs.push_back(def);
        cols << db::QuoteIdentifier(def->Name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                               .arg(Table.QualifiedName(), cols.join(u','), marks.join(u','));

    db::TDatabase& database = DatabaseOf(Table);
    int appended = 0;
    database.StartTransaction();
    try {
        for (const QVariantList& row : Rows) {
            QVariantList values;
            values.reserve(int(defs.size()));
            for (size_t i = 0; i < defs.size(); ++i) {
                const db::TFieldDef& def = *defs[i];
                // value() gives an invalid variant for a row shorter than the field list, so
                // missing trailing values are treated as null.
                QVariant v = row.value(int(i));
                // An empty text counts as missing just like a null. If the field is not required,
                // a text field then gets the empty text and other types get NULL.
                if (v.isNull() || (db::IsTextType(def.DataType) && v.toString().isEmpty())) {
                    // The number in the message counts from 1: after two good rows appended is 2
                    // and the error names record 3. Source and field name go in together in one
                    // arg call, so a percent sign in Source is not taken for a placeholder.
                    if (def.Required)
                        throw db::EDBEngineError(db::kErrRequired,
                                                 QStringLiteral("Záznam %1 z %2 nemá vyplněný údaj %3.")
                                                     .arg(appended + 1)
                                                     .arg(Source, def.Name));
                    v = db::IsTextType(def.DataType) ? QVariant(QString()) : QVariant();
                }
                values << v;
            }
            database.ExecSQL(insert, values);
            ++appended;
        }
        // The count is returned only after the commit; an error in any row, such as a duplicate
        // key, rolls back the earlier ones and goes on to the caller.
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return appended;
}

} // namespace

// The fields found in both the table and the file are paired, each line is cut down to those
// columns, and AppendRows does the writing.
int ImportTableFromText(TTable& Table, const QString& FileName, int RecordCount)
{
    // Refused before the record being typed is saved or the file is read.
    CheckTableChange(Table, db::TDataChange::Insert);
    sys::TWaitCursor busy;
    db::TControlsDisabled quiet(Table);
    Table.CheckBrowseMode();
    const db::text::TTextTable text = db::text::ReadTextTable(FileName, RecordCount);

    // Mappings by name: the table's text-exportable fields found in the file.
    QStringList fields;
    std::vector<int> columns;
    for (int i = 0; i < Table.FieldCount(); ++i) {
        const TField& f = Table.Fields(i);
        if (!IsTextExportField(f))
            continue;
        // Names match without regard to case, and the first matching column of the file wins.
        // Table fields absent from the file are left out of the insert, and columns unknown to the
        // table are ignored.
        for (int c = 0; c < int(text.Schema.Fields.size()); ++c) {
            if (text.Schema.Fields[size_t(c)].Name.compare(f.FieldName(), Qt::CaseInsensitive) == 0) {
                fields << f.FieldName();
                columns.push_back(c);
                break;
            }
        }
    }
    std::vector<QVariantList> rows;
    rows.reserve(text.Rows.size());
    for (const QVariantList& line : text.Rows) {
        QVariantList r;
        // A line with too few values gives nulls here, which AppendRows refuses for required
        // fields.
        for (int c : columns)
            r << line.value(c);
        rows.push_back(std::move(r));
    }
    const int appended = AppendRows(Table, fields, rows, db::text::DataFileName(FileName));
    // The rows went in by SQL, so the dataset has to read the table again to show them.
    Table.Refresh();
    return appended;
}

// Opens what is closed, settles the field pairs, makes the destination anew for batCopy, reads the
// source rows and hands them to AppendRows.
int BatchMoveTable(TDataSet* Source, TTable& Dest, int RecordCount, const QStringList& Mappings,
                   TBatchMode Mode)
{
    if (!Source)
        throw EInternalError(QStringLiteral("SrcTable je nil"));
    sys::TWaitCursor busy;
    const bool sourceWasActive = Source->Active();
    if (!sourceWasActive)
        Source->Open();
    bool destOpened = false;
    // Whatever happens, the datasets are left open or closed as they were given.
    struct TRestore {
        TDataSet& source;
        TTable& dest;
        bool closeSource;
        // A reference, because the destination is opened only later: the destructor must see the
        // value of destOpened at the end, not the false it has now.
        bool& closeDest;
        ~TRestore()
        {
            if (closeDest)
                db::RunRestoreStep([&] { dest.Close(); });
            if (closeSource)
                db::RunRestoreStep([&] { source.Close(); });
        }
    } restore{*Source, Dest, !sourceWasActive, destOpened};
    // Declared after restore and therefore destroyed before it, so the source's controls are
    // enabled again before the source may be closed.
    db::TControlsDisabled quietSource(*Source);

    // Pairs of destination and source field: "Dest=Source" or one name for both;
    // without mappings every data field of the source by its name.
    QStringList destFields;
    std::vector<TField*> sourceFields;
    if (Mappings.isEmpty()) {
        for (int i = 0; i < Source->FieldCount(); ++i) {
            TField& f = Source->Fields(i);
            if (f.FieldKind() == db::TFieldKind::fkData) {
                destFields << f.FieldName();
                sourceFields.push_back(&f);
            }
        }
    } else {
        for (const QString& m : Mappings) {
            // "Kod=Cislo" writes the source field Cislo into the destination field Kod; "Kod"
            // alone stands for both. Spaces around either name are dropped.
            const qsizetype eq = m.indexOf(u'=');
            const QString dest = (eq < 0 ? m : m.left(eq)).trimmed();
            const QString src = (eq < 0 ? m : m.mid(eq + 1)).trimmed();
            destFields << dest;
            sourceFields.push_back(&Source->FieldByName(src));
        }
    }

    if (Mode == TBatchMode::batCopy) {
        // The destination is made anew with the structure of the mapped fields:
        // its rows go, so it must take deletes as well as new rows.
        CheckTableChange(Dest, db::TDataChange::Delete);
        CheckTableChange(Dest, db::TDataChange::Insert);
        db::TDatabase& database = DatabaseOf(Dest);
        Dest.Close();
        db::TTableDef def;
        def.TableName = Dest.TableName();
        for (int i = 0; i < destFields.size(); ++i) {
            const TField& f = *sourceFields[size_t(i)];
            // The type and size come from the source field but the name from the mapping, so a
            // renamed field keeps its structure. Only texts carry a size.
            def.FieldDefs.Add(destFields[i], f.DataType(), f.DataType() == TFieldType::ftString ? f.Size() : 0);
        }
        if (db::TableExists(database, def.TableName))
            db::DeleteTable(database, def.TableName);
        db::CreateTable(database, def);
    }
    // Opened after any new table has been created, so that the field definitions used below belong
    // to the table as it now stands.
    if (!Dest.Active()) {
        Dest.Open();
        destOpened = true;
    }
    Dest.CheckBrowseMode();

    std::vector<QVariantList> rows;
    {
        TKeepPosition keep(*Source);
        for (Source->First(); !Source->Eof(); Source->Next()) {
            if (RecordCount > 0 && int(rows.size()) >= RecordCount)
                break;
            QVariantList r;
            for (int i = 0; i < destFields.size(); ++i) {
                const QVariant v = sourceFields[size_t(i)]->Value();
                const db::TFieldDef* d = Dest.FieldDefs.Find(destFields[i]);
                // The value is converted by the destination's type, which may differ from the
                // source's when appending. A name the destination lacks gives a null here, and
                // AppendRows then raises the error that names it, provided there are rows to
                // write.
                r << (v.isNull() || !d ? QVariant() : TField::ToStored(d->DataType, v));
            }
            rows.push_back(std::move(r));
        }
    }
    const QString sourceName = Source->Name.isEmpty() ? QStringLiteral("zdrojové tabulky") : Source->Name;
    const int moved = AppendRows(Dest, destFields, rows, sourceName);
    Dest.Refresh();
    return moved;
}

// --- small table helpers -----------------------------------------------------------

namespace {
// A count rather than a flag, so that commands may nest: when an inner one ends, 2 goes to 1 and
// Running still answers true. It has no locking, so it suits one thread only.
int userCommits = 0;
} // namespace

TUserCommit::TUserCommit()
{
    ++userCommits;
}

TUserCommit::~TUserCommit()
{
    --userCommits;
}

bool TUserCommit::Running()
{
    return userCommits > 0;
}

// The marker object covers both the post and the refresh, and its destructor takes the count back
// also when the post is refused by an exception.
bool FlushDataSet(TDataSet& DataSet)
{
    if (!DataSet.Active())
        return false;
    const TUserCommit user;
    if (DataSet.State() == db::TDataSetState::dsEdit || DataSet.State() == db::TDataSetState::dsInsert)
        DataSet.Post();
    DataSet.Refresh();
    return true;
}

// Unlike a direct FlushDataSet, this does nothing for a dataset that is only being browsed, which
// spares it the refresh.
void SaveTypedRecord(TDataSet& DataSet)
{
    if (DataSet.State() == db::TDataSetState::dsEdit || DataSet.State() == db::TDataSetState::dsInsert)
        FlushDataSet(DataSet);
}

// Asks the database directly with MAX. Stored keys 3 and 7 give 7, so the next key is 8. A table
// that was closed is closed again on both the normal and the error path.
qint64 GetMaxValue(const TField& Field, TTable& Table)
{
    // The whole table counts, whatever the dataset's filter or master link shows:
    // the result numbers new keys.
    const bool wasActive = Table.Active();
    if (!wasActive)
        Table.Open();
    qint64 result = 0;
    try {
        db::TStmt st(DatabaseOf(Table).Session(),
                     QStringLiteral("SELECT MAX(%1) FROM %2")
                         .arg(db::QuoteIdentifier(Field.FieldName()), Table.QualifiedName()));
        // MAX over no rows, or over nulls alone, still answers with one row holding NULL, which
        // leaves the result at 0.
        if (st.Step() && !st.IsNull(0))
            result = st.Int64(0);
    } catch (...) {
        if (!wasActive)
            Table.Close();
        throw;
    }
    if (!wasActive)
        Table.Close();
    return result;
}

bool IsTableEmpty(const TDataSet& Table)
{
    // Active is tested first, so the position of a closed dataset is not asked for.
    return !Table.Active() || (Table.Bof() && Table.Eof());
}

} // namespace orbela::lib
