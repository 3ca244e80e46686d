/*
 * Turns table definitions into SQLite tables and indexes and back again. What SQLite itself can't
 * hold about a definition is kept as JSON in the file's `_orbela_tables`, and ReadTableDef joins
 * it with the columns the table really has, going through the session's cache first. The functions
 * that change a structure read the definition, edit their own copy, run the SQL and StoreDef
 * together inside Atomically, and then call BumpTable with the table's key. The `_rid` column
 * carries the bookmarks, so wherever a table is rebuilt or copied its rows keep their `_rid` and
 * sqlite_sequence is set by hand.
 */
#include "platform/db/TableDefs.h"

#include "platform/db/Collation.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace orbela::db {

// ---------------------------------------------------------------------------
// definitions

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required,
                           const QVariant& defaultValue)
{
    // Names are compared without regard to case, as SQLite compares column names, so "Name" and
    // "NAME" can't both be fields of one table.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Pole %1 je v definici dvakrát.").arg(name));
    items_.push_back({name, type, size, required, defaultValue});
    return items_.back();
}

// Gives -1 for an unknown name; Add and Find rest on this one comparison, so the rule for equal
// names lives here.
int TFieldDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointer leads into the list itself, so it must not be kept across a change of the list.
const TFieldDef* TFieldDefs::Find(const QString& name) const
{
    int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

QStringList TIndexDef::FieldList() const
{
    QStringList r;
    // Empty parts are skipped before the trimming: "a;b;" gives a and b, but "a; ;b" keeps an
    // empty name in the middle, which IndexSql then refuses as an unknown field.
    for (const auto& p : Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        r << p.trimmed();
    return r;
}

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    // At most one primary index is let in. Its name is not checked against the others, because
    // IndexOf passes over the primary index.
    if ((options & ixPrimary) && Primary())
        throw EDatabaseError(QStringLiteral("Tabulka může mít jen jeden primární index."));
    if (!(options & ixPrimary) && IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Index %1 je v definici dvakrát.").arg(name));
    items_.push_back({name, fields, options, {}});
    return items_.back();
}

// Sees secondary indexes only. The primary one is found through Primary(), whatever its name, so
// callers that accept both kinds have to ask both ways.
int TIndexDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].IsPrimary() && items_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& name) const
{
    int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[size_t(i)];
}

// Null when the definition has no primary index, which is allowed.
const TIndexDef* TIndexDefs::Primary() const
{
    for (const auto& i : items_)
        if (i.IsPrimary())
            return &i;
    return nullptr;
}

// ---------------------------------------------------------------------------
// SQL vocabulary

QString QuoteIdentifier(const QString& name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and the name can't end early in
    // the SQL text.
    QString r = name;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// Writes a default value as SQL text for a DEFAULT clause, where a bound parameter can't stand.
static QString SqlLiteral(const TFieldDef& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (f.DataType) {
    case TFieldType::ftFloat:
        // 17 significant digits are enough for a double to be read back as exactly the same
        // number.
        return QString::number(v.toDouble(), 'g', 17);
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc:
        return QString::number(v.toLongLong());
    case TFieldType::ftBoolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        // Dates, times and the remaining types go in as quoted text, with an apostrophe doubled:
        // a'b becomes 'a''b'.
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// Text columns hold '' for no text, never NULL: a table's filter compares a
// blank text as '' (TTable's field resolver) so that an index serves it.
QString ColumnDeclaration(const TFieldDef& f)
{
    // The declared type does two jobs. SQLite derives the column's affinity from parts of the word
    // (INT in BOOL_INTEGER, TEXT in DATE_TEXT, CHAR in VARCHAR), and FieldTypeFromDeclared reads
    // the field type back from it. A new or changed word must therefore suit both, and be added
    // there too.
    switch (f.DataType) {
    case TFieldType::ftString:
        // A size of 0 or less is declared as 255, and 255 is what is read back later. SQLite
        // itself does not enforce the length.
        return QStringLiteral("VARCHAR(%1) COLLATE CZ NOT NULL DEFAULT ''").arg(f.Size > 0 ? f.Size : 255);
    case TFieldType::ftMemo:
        return QStringLiteral("TEXT COLLATE CZ NOT NULL DEFAULT ''");
    case TFieldType::ftFloat: return QStringLiteral("REAL");
    case TFieldType::ftInteger: return QStringLiteral("INTEGER");
    case TFieldType::ftSmallint: return QStringLiteral("SMALLINT");
    case TFieldType::ftBoolean: return QStringLiteral("BOOL_INTEGER");
    case TFieldType::ftDate: return QStringLiteral("DATE_TEXT");
    case TFieldType::ftTime: return QStringLiteral("TIME_TEXT");
    case TFieldType::ftDateTime: return QStringLiteral("TIMESTAMP_TEXT");
    // An ordinary integer column for SQLite: the only column the file numbers by itself is `_rid`.
    case TFieldType::ftAutoInc: return QStringLiteral("AUTOINC_INTEGER");
    case TFieldType::ftUnknown: break;
    }
    throw EDatabaseError(QStringLiteral("Pole %1 nemá platný typ.").arg(f.Name));
}

// The inverse of ColumnDeclaration, working on the type word alone. `size` may be null; it gets
// the length of a VARCHAR(n) and 0 for all other types.
TFieldType FieldTypeFromDeclared(const QString& declared, int* size)
{
    const QString d = declared.trimmed().toUpper();
    if (size)
        *size = 0;
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)"));
    auto m = varchar.match(d);
    if (m.hasMatch()) {
        if (size)
            *size = m.captured(1).toInt();
        return TFieldType::ftString;
    }
    // None of these words is the beginning of another, so the order of the tests does not matter;
    // a new word that is a prefix of another would have to come after it.
    if (d.startsWith(QLatin1String("TEXT"))) return TFieldType::ftMemo;
    if (d.startsWith(QLatin1String("REAL"))) return TFieldType::ftFloat;
    if (d.startsWith(QLatin1String("SMALLINT"))) return TFieldType::ftSmallint;
    if (d.startsWith(QLatin1String("BOOL_INTEGER"))) return TFieldType::ftBoolean;
    if (d.startsWith(QLatin1String("DATE_TEXT"))) return TFieldType::ftDate;
    if (d.startsWith(QLatin1String("TIME_TEXT"))) return TFieldType::ftTime;
    if (d.startsWith(QLatin1String("TIMESTAMP_TEXT"))) return TFieldType::ftDateTime;
    if (d.startsWith(QLatin1String("AUTOINC_INTEGER"))) return TFieldType::ftAutoInc;
    if (d.startsWith(QLatin1String("INTEGER"))) return TFieldType::ftInteger;
    // Declarations not written by ColumnDeclaration, such as INT or a VARCHAR without a length,
    // end here. WidenFields carries such a column over by its declared text.
    return TFieldType::ftUnknown;
}

// For a table Zak the index ByName becomes "Zak$byname" and the primary index "Zak$primary". The
// name is always derived and not stored, so changing this rule would cut existing files off from
// their indexes.
QString IndexSqlName(const QString& tableName, const TIndexDef& index)
{
    // Index names are per file in SQLite and per table in the program: the table's
    // name makes them unique. Blanks and any other characters are kept (quoted).
    return tableName + (index.IsPrimary() ? QStringLiteral("$primary")
                                          : QStringLiteral("$") + index.Name.toLower());
}

QString TableBaseName(const QString& name)
{
    QString n = name.trimmed();
    // "Zak.db" gives "Zak", while a bare ".DB" stays whole, since cutting it would leave an empty
    // name.
    if (n.size() > 3 && n.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        n.chop(3);
    return n;
}

// The key under which the session caches definitions and counts table changes. Case and a ".DB"
// ending are levelled, so "Zak.DB" and "zak" in the same file share one key.
QString TableKey(TDatabase& db, const QString& tableName)
{
    return db.FilePath() + QLatin1Char('|') + TableBaseName(tableName).toLower();
}

// ---------------------------------------------------------------------------
// stored definitions

namespace {

// The quoted schema name that goes before table and index names, so that a statement meets the
// table of this database and not one of the same name in another attached file.
QString S(TDatabase& db) { return QuoteIdentifier(db.SchemaName()); }

// Types and options are stored as their numbers, so the values of TFieldType and TIndexOptions
// must not be renumbered once files exist. SqlName is left out, because FromJson derives it anew.
QJsonObject ToJson(const TTableDef& def)
{
    QJsonArray fields;
    for (const auto& f : def.FieldDefs) {
        QJsonObject o{{"name", f.Name}, {"type", int(f.DataType)}, {"size", f.Size}, {"required", f.Required}};
        // An absent "default" key stands for no default, and FromJson turns it back into an
        // invalid QVariant.
        if (f.DefaultValue.isValid() && !f.DefaultValue.isNull())
            o.insert("default", QJsonValue::fromVariant(f.DefaultValue));
        fields.append(o);
    }
    QJsonArray indexes;
    for (const auto& i : def.IndexDefs)
        indexes.append(QJsonObject{{"name", i.Name}, {"fields", i.Fields}, {"options", int(i.Options)}});
    return QJsonObject{{"name", def.TableName}, {"fields", fields}, {"indexes", indexes}};
}

// Missing keys give empty values, so an empty object gives a definition without fields or indexes.
// Names go through Add, so a stored definition that repeats a field or an index throws here.
TTableDef FromJson(const QJsonObject& o)
{
    TTableDef def;
    def.TableName = o.value("name").toString();
    for (const auto& v : o.value("fields").toArray()) {
        const auto f = v.toObject();
        def.FieldDefs.Add(f.value("name").toString(), TFieldType(f.value("type").toInt()),
                          f.value("size").toInt(), f.value("required").toBool(),
                          f.contains("default") ? f.value("default").toVariant() : QVariant());
    }
    for (const auto& v : o.value("indexes").toArray()) {
        const auto i = v.toObject();
        auto& ix = def.IndexDefs.Add(i.value("name").toString(), i.value("fields").toString(),
                                     TIndexOptions(i.value("options").toInt()));
        ix.SqlName = IndexSqlName(def.TableName, ix);
    }
    return def;
}

// May be run any number of times. It has to come before StoreDef on a file that may not have these
// tables yet, and inside the same transaction, so that a failed creation leaves nothing behind.
void EnsureMeta(TDatabase& db)
{
    auto& s = db.Session();
    s.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1._orbela_meta(key TEXT PRIMARY KEY, value TEXT)").arg(S(db)));
    // OR IGNORE keeps the version recorded first; a later run under another collation version does
    // not overwrite it.
    s.ExecSQL(QStringLiteral("INSERT OR IGNORE INTO %1._orbela_meta(key, value) VALUES('icu_collation', ?)").arg(S(db)),
              {CzechCollationVersion()});
    s.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1._orbela_tables(name TEXT PRIMARY KEY COLLATE NOCASE, def TEXT NOT NULL)")
                  .arg(S(db)));
}

// Call it within the transaction that changes the table, so that the stored definition and the
// real structure change together. The cached definition is forgotten first, so the next
// ReadTableDef can't answer from it. The name column ignores case, so a row stored as ZAK is
// replaced by one for Zak.
void StoreDef(TDatabase& db, const TTableDef& def)
{
    db.Session().ForgetTableDef(TableKey(db, def.TableName));
    db.Session().ExecSQL(QStringLiteral("INSERT OR REPLACE INTO %1._orbela_tables(name, def) VALUES(?, ?)").arg(S(db)),
                         {def.TableName, QString::fromUtf8(QJsonDocument(ToJson(def)).toJson(QJsonDocument::Compact))});
}

// Only builds the statement; nothing runs here. A descending, case-insensitive index ByName on
// "name;no" of Zak gives CREATE INDEX "schema"."Zak$byname" ON "Zak"("name" COLLATE CZ_CI DESC,
// "no" DESC). Fields are looked up in `def`, so it must already hold every column the index uses.
QString IndexSql(TDatabase& db, const TTableDef& def, const TIndexDef& ix)
{
    QStringList cols;
    const QStringList fields = ix.FieldList();
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Index %1 tabulky %2 nemá pole.").arg(ix.Name, def.TableName));
    for (const auto& name : fields) {
        const TFieldDef* f = def.FieldDefs.Find(name);
        if (!f)
            throw EDBEngineError(kErrGeneral, QStringLiteral("Index %1 tabulky %2 uvádí neznámé pole %3.")
                                                  .arg(ix.Name, def.TableName, name));
        if (f->DataType == TFieldType::ftMemo)
            throw EDBEngineError(kErrGeneral, QStringLiteral("Poznámkové pole %1 nemůže být v indexu.").arg(name));
        // Uses the definition's spelling of the name, which may differ in case from the one in the
        // index's field list.
        QString c = QuoteIdentifier(f->Name);
        // The primary index stays case-sensitive even when its options say otherwise. Only text
        // columns take a collation.
        if (IsTextType(f->DataType))
            c += ix.IsCaseInsensitive() && !ix.IsPrimary() ? QStringLiteral(" COLLATE CZ_CI") : QStringLiteral(" COLLATE CZ");
        // One direction holds for the whole index, so DESC goes on each column.
        if (ix.IsDescending())
            c += QStringLiteral(" DESC");
        cols << c;
    }
    // In SQLite the schema belongs before the index name, and the table after ON stands without
    // one. All parts go into a single arg call, so a % in a name is not taken for a further
    // placeholder.
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4(%5)")
        .arg(ix.IsUnique() ? QStringLiteral("UNIQUE ") : QString(), S(db),
             QuoteIdentifier(IndexSqlName(def.TableName, ix)), QuoteIdentifier(def.TableName), cols.join(", "));
}

// Runs `body` in a savepoint of its own: all or nothing.
template <class F>
void Atomically(TDatabase& db, F&& body)
{
    // Calls may nest: CopyTable runs DeleteTable and CreateTable inside its own body, and an error
    // rethrown by an inner call rolls the outer one back as well.
    db.StartTransaction();
    try {
        body();
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Commit();
}

// The stored name of the table: the name as given first, then its base name, then
// the base name with ".DB" (a table a former version stored under its file name).
QString ActualTableName(TDatabase& db, const QString& tableName)
{
    // Each comparison in ORDER BY yields 1 or 0, so DESC puts the matching name first. Asked for
    // "Zak" in a file that holds both "Zak" and "Zak.DB", it gives "Zak"; with only "ZAK.DB"
    // there, it gives that. The result is the stored spelling, or an empty string when there is no
    // such table.
    const QString base = TableBaseName(tableName);
    TStmt st(db.Session(), QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND "
                                          "name COLLATE NOCASE IN (?1, ?2, ?3) ORDER BY "
                                          "(name COLLATE NOCASE = ?1) DESC, (name COLLATE NOCASE = ?2) DESC LIMIT 1").arg(S(db)));
    st.Bind(1, tableName.trimmed());
    st.Bind(2, base);
    st.Bind(3, base + QStringLiteral(".DB"));
    return st.Step() ? st.Text(0) : QString();
}

[[noreturn]] void NoTable(const QString& tableName)
{
    throw EDBEngineError(kErrGeneral, QStringLiteral("Tabulka %1 neexistuje.").arg(tableName));
}

} // namespace

bool TableExists(TDatabase& db, const QString& tableName)
{
    // A database that can't be attached counts as one without the table, not as an error.
    if (db.EnsureAttached(false).isEmpty())
        return false;
    return !ActualTableName(db, tableName).isEmpty();
}

void CreateTable(TDatabase& db, const TTableDef& def)
{
    db.EnsureAttached(true);
    // "_orbela" begins the names of the layer's own tables, including the temporary one of
    // WidenFields, and "sqlite_" is reserved by SQLite.
    if (def.TableName.isEmpty() || def.TableName.startsWith(QLatin1String("_orbela")) ||
        def.TableName.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Neplatné jméno tabulky: %1").arg(def.TableName));
    if (TableExists(db, def.TableName))
        throw EDBEngineError(kErrTableExists, QStringLiteral("Tabulka %1 již existuje.").arg(def.TableName));
    // AUTOINCREMENT makes SQLite continue from the highest number ever given, not from the highest
    // still present, so the bookmark of a deleted row does not come back.
    QStringList cols{QStringLiteral("\"_rid\" INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const auto& f : def.FieldDefs) {
        // Checked without regard to case, since SQLite would take "_RID" for the same column.
        if (f.Name.compare(QLatin1String("_rid"), Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("Jméno pole _rid je vyhrazeno."));
        cols << QuoteIdentifier(f.Name) + QLatin1Char(' ') + ColumnDeclaration(f);
    }
    // The table must stand before its indexes, and EnsureMeta before StoreDef. If any step throws,
    // the table, its indexes and the stored row all go away together.
    Atomically(db, [&] {
        EnsureMeta(db);
        db.Session().ExecSQL(QStringLiteral("CREATE TABLE %1.%2(%3)").arg(S(db), QuoteIdentifier(def.TableName), cols.join(", ")));
        for (const auto& ix : def.IndexDefs)
            db.Session().ExecSQL(IndexSql(db, def, ix));
        StoreDef(db, def);
    });
    db.Session().BumpTable(TableKey(db, def.TableName));
}

// Tries three sources, cheapest first: a cached definition confirmed by the file's commit counter,
// a cached one whose schema version still matches, and at last the file itself. The caller gets a
// copy, so it may edit the result without touching the cache.
TTableDef ReadTableDef(TDatabase& db, const QString& tableName)
{
    if (db.EnsureAttached(false).isEmpty())
        NoTable(tableName);
    const QString key = TableKey(db, tableName);
    // Opening a table mostly finds its definition known: the file's commit
    // counter spares the look at its schema version then (read before it, see
    // TSession).
    const quint64* counter = db.ChangeCounter();
    // Taking the counter before the schema version matters: if another process commits in between,
    // the definition is confirmed only for the older count, and the next call looks at the file
    // again. Without a counter nothing is confirmed and the schema version is read at each call.
    const quint64 changes = counter ? TSession::ReadChanges(counter) : 0;
    const qint64 now = TSession::CoarseClockMs();
    if (counter)
        if (const TTableDef* confirmed = db.Session().ConfirmedTableDef(key, changes, now))
            return *confirmed;
    // SQLite raises schema_version with every change of the schema, so an equal number means the
    // cached definition still fits the file.
    qint64 schemaVersion = -1;
    {
        TStmt v(db.Session(), QStringLiteral("PRAGMA %1.schema_version").arg(S(db)));
        if (v.Step())
            schemaVersion = v.Int64(0);
    }
    if (const TTableDef* cached = db.Session().CachedTableDef(key, schemaVersion)) {
        if (counter)
            db.Session().ConfirmTableDef(key, changes, now);
        return *cached;
    }
    const QString actual = ActualTableName(db, tableName);
    if (actual.isEmpty())
        NoTable(tableName);
    // With no stored row `def` stays empty: the table can still be opened, with its fields taken
    // from the real columns and no indexes listed.
    TTableDef def;
    {
        TStmt st(db.Session(), QStringLiteral("SELECT def FROM %1._orbela_tables WHERE name=?").arg(S(db)));
        st.Bind(1, actual);
        if (st.Step())
            def = FromJson(QJsonDocument::fromJson(st.Text(0).toUtf8()).object());
    }
    def.TableName = actual;
    // The columns as they are (a repaired table may have more than its definition).
    TFieldDefs actualFields;
    // Order, type and size come from the table, and only Required and the default from the stored
    // definition. A field that is defined but has no column drops out. In table_info, column 1 is
    // the name and 2 the declared type.
    TStmt cols(db.Session(), QStringLiteral("PRAGMA %1.table_info(%2)").arg(S(db), QuoteIdentifier(actual)));
    while (cols.Step()) {
        const QString name = cols.Text(1);
        if (name == QLatin1String("_rid"))
            continue;
        int size = 0;
        const TFieldType t = FieldTypeFromDeclared(cols.Text(2), &size);
        if (const TFieldDef* known = def.FieldDefs.Find(name))
            actualFields.Add(name, t, size, known->Required, known->DefaultValue);
        else
            actualFields.Add(name, t, size);
    }
    def.FieldDefs = actualFields;
    // Cached under the version read before the columns: had the schema changed since, the next
    // look would find another number and read again.
    db.Session().CacheTableDef(key, schemaVersion, def);
    if (counter)
        db.Session().ConfirmTableDef(key, changes, now);
    return def;
}

void AddIndex(TDatabase& db, const QString& tableName, const TIndexDef& index)
{
    TTableDef def = ReadTableDef(db, tableName);
    // A primary index is refused when there is one already, whatever the names; a secondary one
    // only when its name is taken.
    if (index.IsPrimary() ? def.IndexDefs.Primary() != nullptr : def.IndexDefs.IndexOf(index.Name) >= 0)
        throw EDBEngineError(kErrGeneral, QStringLiteral("Index %1 již existuje.").arg(index.Name));
    auto& ix = def.IndexDefs.Add(index.Name, index.Fields, index.Options);
    ix.SqlName = IndexSqlName(def.TableName, ix);
    // Making a unique index fails when rows already share a key. The definition is then not stored
    // either, and since `def` is a copy, the cached one is unchanged.
    Atomically(db, [&] {
        db.Session().ExecSQL(IndexSql(db, def, ix));
        StoreDef(db, def);
    });
    db.Session().BumpTable(TableKey(db, tableName));
}

// An empty index name means the primary index, which IndexOf does not find.
void DeleteIndex(TDatabase& db, const QString& tableName, const QString& indexName)
{
    TTableDef def = ReadTableDef(db, tableName);
    int i = indexName.isEmpty() ? -1 : def.IndexDefs.IndexOf(indexName);
    if (indexName.isEmpty()) {
        for (int k = 0; k < def.IndexDefs.Count(); ++k)
            if (def.IndexDefs[k].IsPrimary())
                i = k;
    }
    if (i < 0)
        throw EDBEngineError(kErrGeneral, QStringLiteral("Index %1 neexistuje.").arg(indexName));
    // The name has to be taken before Remove, after which position i no longer holds this index.
    const QString sqlName = IndexSqlName(def.TableName, def.IndexDefs[i]);
    def.IndexDefs.Remove(i);
    Atomically(db, [&] {
        // IF EXISTS lets an index that is in the definition but not in the file be removed from
        // the definition all the same.
        db.Session().ExecSQL(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(S(db), QuoteIdentifier(sqlName)));
        StoreDef(db, def);
    });
    db.Session().BumpTable(TableKey(db, tableName));
}

void EmptyTable(TDatabase& db, const QString& tableName)
{
    // Read for the table's stored name, and to fail when there is no such table. The definition
    // and the indexes stay as they are.
    const TTableDef def = ReadTableDef(db, tableName);
    // DELETE keeps sqlite_sequence, so bookmarks are never reused. The update hook
    // would not see this (truncate optimisation): the stamp is bumped here.
    db.Session().ExecSQL(QStringLiteral("DELETE FROM %1.%2").arg(S(db), QuoteIdentifier(def.TableName)));
    db.Session().BumpTable(TableKey(db, tableName));
}

void DeleteTable(TDatabase& db, const QString& tableName)
{
    const TTableDef def = ReadTableDef(db, tableName);
    // The table, its definition and its sequence go together; a table created later under this
    // name counts its bookmarks from 1 again.
    Atomically(db, [&] {
        db.Session().ExecSQL(QStringLiteral("DROP TABLE %1.%2").arg(S(db), QuoteIdentifier(def.TableName)));
        db.Session().ExecSQL(QStringLiteral("DELETE FROM %1._orbela_tables WHERE name=?").arg(S(db)), {def.TableName});
        db.Session().ExecSQL(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name=?").arg(S(db)), {def.TableName});
    });
    db.Session().BumpTable(TableKey(db, tableName));
}

// Brings a table up to `def` without losing rows or columns. With columns a, b in the file and b,
// c in the definition, the result has a, b, c, and exactly the indexes that `def` lists. An
// existing column keeps its type and size even if `def` gives others.
void RepairTable(TDatabase& db, const TTableDef& def)
{
    if (!TableExists(db, def.TableName)) {
        CreateTable(db, def);
        return;
    }
    const TTableDef current = ReadTableDef(db, def.TableName);
    Atomically(db, [&] {
        EnsureMeta(db);
        // Missing columns are added; the table's own extra columns stay.
        TTableDef merged;
        merged.TableName = current.TableName;
        // The present columns go first, in their own order, because ADD COLUMN appends: the merged
        // definition then lists the fields as the table holds them.
        for (const auto& f : current.FieldDefs) {
            const TFieldDef* wanted = def.FieldDefs.Find(f.Name);
            merged.FieldDefs.Add(f.Name, f.DataType, f.Size, wanted ? wanted->Required : f.Required,
                                 wanted ? wanted->DefaultValue : f.DefaultValue);
        }
        for (const auto& f : def.FieldDefs) {
            if (current.FieldDefs.Find(f.Name))
                continue;
            // SQLite accepts a NOT NULL column in ADD COLUMN only with a default that is not NULL;
            // text declarations already bring their ''. For other types the field's own default is
            // added, so that the rows already there show it instead of NULL.
            QString decl = ColumnDeclaration(f);
            if (!IsTextType(f.DataType) && f.DefaultValue.isValid() && !f.DefaultValue.isNull())
                decl += QStringLiteral(" DEFAULT ") + SqlLiteral(f, f.DefaultValue);
            db.Session().ExecSQL(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                                     .arg(S(db), QuoteIdentifier(current.TableName), QuoteIdentifier(f.Name), decl));
            merged.FieldDefs.Add(f.Name, f.DataType, f.Size, f.Required, f.DefaultValue);
        }
        // Every index is dropped and built anew from the definition (this also
        // rebuilds an index damaged or ordered under another collation version).
        std::vector<QString> existing;
        {
            // `sql IS NOT NULL` leaves out the indexes SQLite makes itself for constraints, which
            // can't be dropped. The names are collected first, since SQLite refuses a DROP while a
            // statement is still reading.
            TStmt st(db.Session(), QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE AND sql IS NOT NULL")
                                       .arg(S(db)));
            st.Bind(1, current.TableName);
            while (st.Step())
                existing.push_back(st.Text(0));
        }
        for (const auto& n : existing)
            db.Session().ExecSQL(QStringLiteral("DROP INDEX %1.%2").arg(S(db), QuoteIdentifier(n)));
        // Built from the merged definition, because an index may use a column just added or one
        // that only the table knows.
        for (const auto& ix : def.IndexDefs) {
            auto& added = merged.IndexDefs.Add(ix.Name, ix.Fields, ix.Options);
            added.SqlName = IndexSqlName(merged.TableName, added);
            db.Session().ExecSQL(IndexSql(db, merged, added));
        }
        StoreDef(db, merged);
    });
    db.Session().BumpTable(TableKey(db, def.TableName));
}

// SQLite can't change the declared type of a column, so the table is built again under another
// name, filled, and put in the place of the old one. All sizes are checked before anything is
// written.
void WidenFields(TDatabase& db, const QString& tableName, const std::vector<std::pair<QString, int>>& sizes)
{
    TTableDef def = ReadTableDef(db, tableName);
    bool changed = false;
    for (const auto& [name, size] : sizes) {
        const int i = def.FieldDefs.IndexOf(name);
        if (i < 0)
            throw EDBInternalError(QStringLiteral("Tabulka %1 nemá pole %2.").arg(def.TableName, name));
        TFieldDef& f = def.FieldDefs[i];
        if (f.DataType != TFieldType::ftString)
            throw EDBInternalError(QStringLiteral("Pole %1 tabulky %2 není textové, nelze je rozšířit.").arg(f.Name, def.TableName));
        // For a field of 20 characters, 30 widens it, 20 changes nothing and 10 throws. A name
        // given twice is measured against the size set by its first entry.
        if (size < f.Size)
            throw EDBInternalError(QStringLiteral("Pole %1 tabulky %2 nelze zúžit z %3 na %4 znaků.")
                                       .arg(f.Name, def.TableName).arg(f.Size).arg(size));
        if (size > f.Size) {
            f.Size = size;
            changed = true;
        }
    }
    // When every size is already there the table is not touched, so calling this again costs no
    // rebuild.
    if (!changed)
        return;
    {
        // The indexes are built anew from the stored definition: a table without
        // one (not made by the layer) would lose them.
        TStmt st(db.Session(), QStringLiteral("SELECT 1 FROM %1._orbela_tables WHERE name=?").arg(S(db)));
        st.Bind(1, def.TableName);
        if (!st.Step())
            throw EDBInternalError(QStringLiteral("Tabulka %1 nemá uloženou definici, nelze ji rozšířit.").arg(def.TableName));
    }
    // The columns as declared now: a column a repair added keeps its default
    // clause, a column of a type the layer does not know keeps its declaration.
    struct TColumn { QString declared; QVariant defaultClause; };
    // Keyed by the lower-case name, as column names ignore case. Column 4 of table_info is the
    // default as SQL text, so it can go back into a declaration unchanged.
    std::map<QString, TColumn> declared;
    {
        TStmt cols(db.Session(), QStringLiteral("PRAGMA %1.table_info(%2)").arg(S(db), QuoteIdentifier(def.TableName)));
        while (cols.Step())
            declared[cols.Text(1).toLower()] = {cols.Text(2), cols.Column(4)};
    }
    QStringList cols{QStringLiteral("\"_rid\" INTEGER PRIMARY KEY AUTOINCREMENT")};
    QStringList names{QStringLiteral("\"_rid\"")};
    for (const auto& f : def.FieldDefs) {
        const TColumn& c = declared[f.Name.toLower()];
        QString decl;
        if (f.DataType == TFieldType::ftUnknown) {
            decl = c.declared;
        } else {
            decl = ColumnDeclaration(f);
            // Text columns get their default from ColumnDeclaration already, and a second DEFAULT
            // clause must not follow it.
            if (!IsTextType(f.DataType) && c.defaultClause.isValid() && !c.defaultClause.isNull())
                decl += QStringLiteral(" DEFAULT ") + c.defaultClause.toString();
        }
        cols << QuoteIdentifier(f.Name) + QLatin1Char(' ') + decl;
        names << QuoteIdentifier(f.Name);
    }
    const QString building = QStringLiteral("_orbela_widen_") + def.TableName;
    auto& s = db.Session();
    Atomically(db, [&] {
        EnsureMeta(db);
        // Read before the old table is dropped, as SQLite removes its sequence row with it. The
        // block also ends the statement, which would otherwise stand in the way of the DROP.
        qint64 seq = 0;
        {
            TStmt st(s, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name=?").arg(S(db)));
            st.Bind(1, def.TableName);
            if (st.Step())
                seq = st.Int64(0);
        }
        s.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(S(db), QuoteIdentifier(building)));
        s.ExecSQL(QStringLiteral("CREATE TABLE %1.%2(%3)").arg(S(db), QuoteIdentifier(building), cols.join(", ")));
        // `_rid` is among the copied columns, so every row keeps its bookmark.
        s.ExecSQL(QStringLiteral("INSERT INTO %1.%2(%3) SELECT %3 FROM %1.%4")
                      .arg(S(db), QuoteIdentifier(building), names.join(", "), QuoteIdentifier(def.TableName)));
        s.ExecSQL(QStringLiteral("DROP TABLE %1.%2").arg(S(db), QuoteIdentifier(def.TableName)));
        // The old table has to be gone by now, or its name would still be taken. The new name
        // stands without a schema, as SQLite's RENAME TO requires.
        s.ExecSQL(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(S(db), QuoteIdentifier(building), QuoteIdentifier(def.TableName)));
        // The sequence stays where it was, so no bookmark is ever given twice
        // (also when the rows with the highest bookmarks were deleted).
        s.ExecSQL(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name IN (?, ?)").arg(S(db)), {def.TableName, building});
        // If the highest row left is 40 but the sequence had reached 45, copying alone would leave
        // it at 40 and 41 would be given a second time. With 45 put back, the next row gets 46.
        s.ExecSQL(QStringLiteral("INSERT INTO %1.sqlite_sequence(name, seq) VALUES(?, ?)").arg(S(db)), {def.TableName, seq});
        // The old indexes went with the dropped table. They are made after the rename, when the
        // rows are in and the final table name that IndexSql writes is valid.
        for (int i = 0; i < def.IndexDefs.Count(); ++i) {
            TIndexDef& ix = def.IndexDefs[i];
            ix.SqlName = IndexSqlName(def.TableName, ix);
            s.ExecSQL(IndexSql(db, def, ix));
        }
        StoreDef(db, def);
    });
    s.BumpTable(TableKey(db, tableName));
}

void CopyTable(TDatabase& from, TDatabase& to, const QString& tableName)
{
    CopyTable(from, tableName, to, tableName);
}

namespace {

// The columns of a table in their stored order.
QStringList StoredColumns(TDatabase& db, const QString& table)
{
    // The list includes `_rid` and is in lower case, so that CopyTable can compare it directly
    // with its own list of names.
    QStringList names;
    TStmt st(db.Session(), QStringLiteral("PRAGMA %1.table_info(%2)").arg(S(db), QuoteIdentifier(table)));
    while (st.Step())
        names << st.Text(1).toLower();
    return names;
}

// The indexes of a table as what they order by: uniqueness, and each column
// with its direction and collation (names left out). A partial or expression
// index has a shape no other index is taken to share.
QStringList IndexShapes(TDatabase& db, const QString& table)
{
    // A unique descending index on name gives "u,name desc cz"; a plain one begins with an empty
    // kind, as in ",no asc binary". IndexSql makes neither partial nor expression indexes, so the
    // shape of such a source index matches nothing in the target.
    QStringList shapes;
    std::vector<std::pair<QString, QString>> indexes; // name, "u" or "" (+ "p" when partial)
    {
        // In index_list, column 1 is the name, 2 tells whether the index is unique and 4 whether
        // it is partial.
        TStmt st(db.Session(), QStringLiteral("PRAGMA %1.index_list(%2)").arg(S(db), QuoteIdentifier(table)));
        while (st.Step())
            indexes.emplace_back(st.Text(1), (st.Int64(2) ? QStringLiteral("u") : QString())
                                                 + (st.Int64(4) ? QStringLiteral("p") : QString()));
    }
    for (const auto& [name, kind] : indexes) {
        QStringList parts{kind};
        TStmt st(db.Session(), QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(S(db), QuoteIdentifier(name)));
        // Column 5 of index_xinfo marks the key columns; the rowid that SQLite appends to each
        // index entry is passed over.
        while (st.Step())
            if (st.Int64(5))
                parts << QStringLiteral("%1 %2 %3").arg(st.IsNull(2) ? QStringLiteral("(expr)") : st.Text(2).toLower(),
                                                        st.Int64(3) ? QStringLiteral("desc") : QStringLiteral("asc"),
                                                        st.Text(4).toLower());
        shapes << parts.join(u',');
    }
    return shapes;
}

} // namespace

void CopyTable(TDatabase& from, const QString& fromName, TDatabase& to, const QString& toName, TCopyIndexes indexes)
{
    TTableDef def = ReadTableDef(from, fromName);
    // Kept before TableName is overwritten: from here on `def` describes the copy, and the source
    // is reached only by this name.
    const QString sourceName = def.TableName;
    def.TableName = toName;
    // The rows are moved by one statement that names both schemas and runs in the target's
    // session, so both files must be attached to that same connection.
    to.EnsureAttached(true);
    QStringList cols{QStringLiteral("\"_rid\"")};
    QStringList names{QStringLiteral("_rid")};
    for (const auto& f : def.FieldDefs) {
        cols << QuoteIdentifier(f.Name);
        names << f.Name.toLower();
    }
    // A source whose columns stand in the definition's order and which has
    // every index the copy gets is copied as SQLite copies a whole table
    // ("INSERT INTO … SELECT *" into an empty table of the same shape): rows
    // and index entries are taken over as they are, with no index sorted or
    // compared again. Otherwise the rows are copied and the indexes built once
    // they are in: sorting the whole table once is many times faster than
    // keeping each index in order row by row.
    const bool sameColumns = StoredColumns(from, sourceName) == names;
    QStringList sourceShapes;
    if (sameColumns && indexes == TCopyIndexes::Build)
        sourceShapes = IndexShapes(from, sourceName);
    // Lets CreateTable make the table with no index. The definition it stores is replaced by the
    // full one further down.
    TTableDef bare = def;
    bare.IndexDefs = TIndexDefs();
    // Dropping the old table, creating the new one and filling it are one
    // transaction: after a crash the target holds its old rows or the new ones,
    // never an empty or missing table.
    Atomically(to, [&] {
        if (TableExists(to, toName))
            DeleteTable(to, toName);
        CreateTable(to, bare);
        bool whole = false;
        if (sameColumns && indexes == TCopyIndexes::Build) {
            // For SQLite's whole-table copy the indexes must exist while the target is still
            // empty, so they are made first and compared with the source's.
            for (const auto& ix : def.IndexDefs)
                to.Session().ExecSQL(IndexSql(to, def, ix));
            const QStringList shapes = IndexShapes(to, toName);
            // Every index of the target must have its like in the source, but the source may have
            // more: with A, B and C there and only A and B here, the copy is still whole. With no
            // indexes at all the condition holds too.
            whole = std::all_of(shapes.begin(), shapes.end(), [&](const QString& s) { return sourceShapes.contains(s); });
            if (!whole)
                for (const auto& ix : def.IndexDefs)
                    to.Session().ExecSQL(QStringLiteral("DROP INDEX %1.%2").arg(S(to), QuoteIdentifier(IndexSqlName(toName, ix))));
        }
        if (whole) {
            // SELECT * matches columns by position, which is right only because sameColumns holds.
            // If SQLite finds the two tables not alike enough for its shortcut, it inserts row by
            // row with the same result.
            to.Session().ExecSQL(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%4")
                                     .arg(S(to), QuoteIdentifier(def.TableName), S(from), QuoteIdentifier(sourceName)));
        } else {
            to.Session().ExecSQL(QStringLiteral("INSERT INTO %1.%2(%3) SELECT %3 FROM %4.%5")
                                     .arg(S(to), QuoteIdentifier(def.TableName), cols.join(", "), S(from),
                                          QuoteIdentifier(sourceName)));
            if (indexes == TCopyIndexes::Build)
                for (const auto& ix : def.IndexDefs)
                    to.Session().ExecSQL(IndexSql(to, def, ix));
        }
        // The indexes are listed in the stored definition also when `indexes` is not Build and
        // none was made.
        StoreDef(to, def);
        // Keep the sequence at the source's level, so no bookmark is reused (also
        // when the source's rows with the highest bookmarks were deleted).
        qint64 seq = 0;
        {
            TStmt st(to.Session(), QStringLiteral("SELECT max(coalesce((SELECT seq FROM %1.sqlite_sequence WHERE name=?1), 0),"
                                                  " coalesce((SELECT seq FROM %2.sqlite_sequence WHERE name=?2), 0))")
                                       .arg(S(to), S(from)));
            // A table without a sequence row counts as 0, as SQLite's max of several values is
            // NULL when one of them is. If the source stands at 45 with 40 as its highest row, the
            // copied rows bring the target to 40 and the result is 45.
            st.Bind(1, def.TableName);
            st.Bind(2, sourceName);
            if (st.Step())
                seq = st.Int64(0);
        }
        // sqlite_sequence has no unique key on the name, so the old row is deleted first;
        // otherwise the table would have two.
        to.Session().ExecSQL(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name=?").arg(S(to)), {def.TableName});
        to.Session().ExecSQL(QStringLiteral("INSERT INTO %1.sqlite_sequence(name, seq) VALUES(?, ?)").arg(S(to)),
                             {def.TableName, seq});
    });
    // DeleteTable and CreateTable have bumped the table too, but before the rows were in and the
    // outer transaction was committed; this one marks the finished copy.
    to.Session().BumpTable(TableKey(to, toName));
}

} // namespace orbela::db
