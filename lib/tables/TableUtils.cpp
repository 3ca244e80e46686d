#include "lib/tables/TableUtils.h"

#include "lib/utils/UtilsErrors.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/sql/SqlTranslator.h"
#include "platform/db/sql/SessionCatalog.h"
#include "platform/db/text/TextTable.h"

#include <QSet>
#include <sqlite3.h>

namespace orbela::lib {

using db::TDataSet;
using db::TField;
using db::TFieldType;
using db::TTable;

namespace {

db::TDatabase& DatabaseOf(const TTable& Table)
{
    db::TDatabase* d = Table.Database();
    if (!d)
        throw db::EDatabaseError(QStringLiteral("Databáze %1 není připojena.").arg(Table.DatabaseName()));
    return *d;
}

std::vector<TKeyValue> PrimaryKeyValues(TTable& Table)
{
    std::vector<TKeyValue> keys;
    const auto primary = FindPrimaryIndex(Table);
    if (!primary)
        return keys;
    for (const QString& name : primary->FieldList()) {
        TField* f = Table.FindField(name);
        if (!f)
            throw EInternalError(QStringLiteral("Udaj nenalezen: %1").arg(name));
        keys.push_back({f->FieldName(), f->DataType(), f->Value()});
    }
    return keys;
}

// Keeps the dataset's current record and its controls quiet while it is walked.
class TKeepPosition {
public:
    explicit TKeepPosition(TDataSet& d) : d_(d), bookmark_(d.GetBookmark()) { d_.DisableControls(); }
    ~TKeepPosition()
    {
        try {
            if (!bookmark_.isEmpty() && d_.BookmarkValid(bookmark_))
                d_.GotoBookmark(bookmark_);
        } catch (...) {
            // the record is gone: the dataset stays where the walk left it
        }
        d_.EnableControls();
    }
    TKeepPosition(const TKeepPosition&) = delete;
    TKeepPosition& operator=(const TKeepPosition&) = delete;
private:
    TDataSet& d_;
    db::TBookmark bookmark_;
};

} // namespace

QString GetIndexFields(const TTable& Table)
{
    if (!Table.IndexFieldNames().isEmpty())
        return Table.IndexFieldNames();
    const db::TIndexDef* def = Table.IndexName().isEmpty() ? Table.IndexDefs().Primary()
                                                           : Table.IndexDefs().Find(Table.IndexName());
    return def ? def->Fields : QString();
}

std::optional<db::TIndexDef> FindPrimaryIndex(TTable& Table)
{
    db::TDatabase* d = Table.Database();
    if (!d || Table.TableName().isEmpty() || !db::TableExists(*d, Table.TableName()))
        return std::nullopt;
    const db::TTableDef def = db::ReadTableDef(*d, Table.TableName());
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

std::unique_ptr<TTable> CloneTable(const TTable& Table)
{
    auto clone = std::make_unique<TTable>(DatabaseOf(Table).Session());
    if (Table.Database() && Table.DatabaseName().isEmpty())
        clone->SetDatabase(Table.Database());
    else
        clone->SetDatabaseName(Table.DatabaseName());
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

void VarArrayToRecord(TDataSet& DataSet, const QVariantList& Values)
{
    const int n = std::min<int>(DataSet.FieldCount(), int(Values.size()));
    for (int i = 0; i < n; ++i) {
        TField& f = DataSet.Fields(i);
        if (!f.ReadOnly && !f.Calculated() && DataSet.CanModify())
            f.SetValue(Values[i]);
    }
}

bool IsTextExportField(const TField& Field)
{
    return Field.Visible && Field.FieldKind() == db::TFieldKind::fkData
           && !db::text::TextTypeName(Field.DataType()).isEmpty();
}

// --- an SQL answer as a table ---------------------------------------------------

namespace {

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

qint64 QueryToParadoxTable(db::TDatabase& Database, const QString& TableName, const QString& SqlText)
{
    db::TSession& session = Database.Session();
    const QString schema = Database.EnsureAttached(true);
    // Tables named without an alias are looked for in this database first.
    const db::sql::TSessionCatalog catalog(session, &Database);
    const db::sql::TTranslatedSql tr = db::sql::TranslateSql(SqlText, catalog);
    if (tr.Kind != db::sql::TTranslatedSql::TKind::Query)
        throw db::sql::ESqlError(QStringLiteral("Chyba v SQL: čeká se dotaz SELECT."));

    QStringList names;
    QStringList declared;
    std::vector<QVariantList> rows;
    {
        db::TStmt st(session, tr.Sql);
        const int n = st.ColumnCount();
        QSet<QString> taken;
        for (int i = 0; i < n; ++i) {
            QString name = QString::fromUtf8(sqlite3_column_name(st.Handle(), i)).trimmed();
            if (name.isEmpty() || name.startsWith(u'_'))
                name = QStringLiteral("Pole%1").arg(i + 1);
            // Two answer columns of one name are told apart as the engine did: Name_1, ...
            QString unique = name;
            for (int k = 1; taken.contains(unique.toLower()); ++k)
                unique = QStringLiteral("%1_%2").arg(name).arg(k);
            taken.insert(unique.toLower());
            names << unique;
            const char* decl = sqlite3_column_decltype(st.Handle(), i);
            declared << (decl ? QString::fromUtf8(decl) : QString());
        }
        while (st.Step()) {
            QVariantList r;
            r.reserve(n);
            for (int i = 0; i < n; ++i)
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
        if (type == TFieldType::ftUnknown || type == TFieldType::ftAutoInc) {
            int valueSize = 0;
            type = TypeOfValues(rows, i, valueSize);
            size = type == TFieldType::ftString ? valueSize : 0;
        }
        if (type == TFieldType::ftString && size <= 0)
            size = 1;
        def.FieldDefs.Add(names[i], type, type == TFieldType::ftString ? size : 0);
    }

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

void ExportTableToText(TTable& Table, const QString& FileName, bool Varying, int RecordCount)
{
    Table.CheckBrowseMode();
    db::text::TTextSchema schema;
    schema.CharSet = QStringLiteral("anczechw");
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
        TKeepPosition keep(Table);
        for (Table.First(); !Table.Eof(); Table.Next()) {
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
    db::text::WriteTextTable(FileName, schema, rows);
}

int ImportTableFromText(TTable& Table, const QString& FileName, int RecordCount)
{
    Table.CheckBrowseMode();
    const db::text::TTextTable text = db::text::ReadTextTable(FileName, RecordCount);

    // Mappings by name: the table's text-exportable fields found in the file.
    struct TMapping {
        int column;
        const db::TFieldDef* def;
    };
    std::vector<TMapping> mappings;
    for (int i = 0; i < Table.FieldCount(); ++i) {
        const TField& f = Table.Fields(i);
        if (!IsTextExportField(f))
            continue;
        for (int c = 0; c < int(text.Schema.Fields.size()); ++c) {
            if (text.Schema.Fields[size_t(c)].Name.compare(f.FieldName(), Qt::CaseInsensitive) == 0) {
                mappings.push_back({c, Table.FieldDefs.Find(f.FieldName())});
                break;
            }
        }
    }
    if (mappings.empty() || text.Rows.empty())
        return 0;

    QStringList cols, marks;
    for (const TMapping& m : mappings) {
        cols << db::QuoteIdentifier(m.def->Name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                               .arg(Table.QualifiedName(), cols.join(u','), marks.join(u','));

    db::TDatabase& database = DatabaseOf(Table);
    Table.DisableControls();
    int appended = 0;
    try {
        database.StartTransaction();
        try {
            for (const QVariantList& row : text.Rows) {
                QVariantList values;
                values.reserve(int(mappings.size()));
                for (const TMapping& m : mappings) {
                    QVariant v = row.value(m.column);
                    if (v.isNull() || (db::IsTextType(m.def->DataType) && v.toString().isEmpty())) {
                        if (m.def->Required)
                            throw db::EDBEngineError(
                                db::kErrRequired,
                                QStringLiteral("Záznam %1 souboru %2 nemá vyplněný údaj %3.")
                                    .arg(appended + 1)
                                    .arg(db::text::DataFileName(FileName), m.def->Name));
                        v = db::IsTextType(m.def->DataType) ? QVariant(QString()) : QVariant();
                    }
                    values << v;
                }
                database.ExecSQL(insert, values);
                ++appended;
            }
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
    } catch (...) {
        Table.EnableControls();
        throw;
    }
    Table.Refresh();
    Table.EnableControls();
    return appended;
}

// --- small table helpers -----------------------------------------------------------

bool FlushDataSet(TDataSet& DataSet)
{
    if (!DataSet.Active())
        return false;
    if (DataSet.State() == db::TDataSetState::dsEdit || DataSet.State() == db::TDataSetState::dsInsert)
        DataSet.Post();
    DataSet.Refresh();
    return true;
}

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
    return !Table.Active() || (Table.Bof() && Table.Eof());
}

} // namespace orbela::lib
