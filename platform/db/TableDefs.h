#pragma once
// Field and index definitions as data, and the table operations over them:
// CreateTable, TableExists, AddIndex, DeleteIndex, EmptyTable, DeleteTable and the
// repair that adds missing columns and indexes and rebuilds the others without
// losing rows.
//
// Every table carries a hidden `_rid INTEGER PRIMARY KEY AUTOINCREMENT` (the
// bookmark, never reused). Declared column types carry SQLite's affinity keyword
// and the field's own type (VARCHAR(30), TEXT, DATE_TEXT, TIMESTAMP_TEXT,
// BOOL_INTEGER, SMALLINT, INTEGER, REAL), so "00123" stays text and a file describes
// itself. Text columns are COLLATE CZ NOT NULL DEFAULT ''. The definitions (display
// names of indexes, required flags, defaults) are kept in the file's `_orbela_tables`.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace orbela::db {

class TDatabase;

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;             // characters of an alpha field, else 0
    bool Required = false;    // a null value (or an empty text) is refused on post
    QVariant DefaultValue;    // put into a new record; null: none
};

class TFieldDefs {
public:
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false,
                   const QVariant& defaultValue = {});
    int Count() const { return int(items_.size()); }
    const TFieldDef& operator[](int i) const { return items_.at(size_t(i)); }
    TFieldDef& operator[](int i) { return items_.at(size_t(i)); }
    int IndexOf(const QString& name) const;     // case-insensitive; -1 when absent
    const TFieldDef* Find(const QString& name) const;
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
private:
    std::vector<TFieldDef> items_;
};

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixWorkOrder = 16,   // a cursor's work order (TTable::SetWorkOrder): no index of the file
};
using TIndexOptions = unsigned;

struct TIndexDef {
    QString Name;             // empty for the primary index; may hold blanks
    QString Fields;           // "a;b"
    TIndexOptions Options = 0;
    QString SqlName;          // the SQLite index name (unique per file); filled by the layer
    QStringList FieldList() const;
    bool IsPrimary() const { return Options & ixPrimary; }
    bool IsUnique() const { return Options & (ixUnique | ixPrimary); }
    bool IsDescending() const { return Options & ixDescending; }
    bool IsCaseInsensitive() const { return Options & ixCaseInsensitive; }
    bool IsWorkOrder() const { return Options & ixWorkOrder; }
};

class TIndexDefs {
public:
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options = 0);
    int Count() const { return int(items_.size()); }
    const TIndexDef& operator[](int i) const { return items_.at(size_t(i)); }
    TIndexDef& operator[](int i) { return items_.at(size_t(i)); }
    int IndexOf(const QString& name) const;     // case-insensitive
    const TIndexDef* Find(const QString& name) const;
    const TIndexDef* Primary() const;
    void Remove(int i) { items_.erase(items_.begin() + i); }
    void Prepend(const TIndexDef& def) { items_.insert(items_.begin(), def); }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
private:
    std::vector<TIndexDef> items_;
};

struct TTableDef {
    QString TableName;
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;
};

// The declared SQLite type and column constraint of a field, e.g.
// "VARCHAR(30) COLLATE CZ NOT NULL DEFAULT ''".
QString ColumnDeclaration(const TFieldDef& f);
// The field type of a declared SQLite type written by the layer (size into `size`).
TFieldType FieldTypeFromDeclared(const QString& declared, int* size = nullptr);
QString QuoteIdentifier(const QString& name);

// A table's name: the program's file name ("LPokl.DB") and its base name ("LPokl")
// name the same table, in any case; the ".DB" extension is optional (a table is
// found under either form it was created with). TableBaseName gives the name
// without ".DB".
QString TableBaseName(const QString& name);

// Table operations on a database (each takes either form of the name). Errors are EDBEngineError; CreateTable on an
// existing table raises kErrTableExists.
bool TableExists(TDatabase& db, const QString& tableName);
void CreateTable(TDatabase& db, const TTableDef& def);
// The table's definition as stored (or, for a table without one, as its columns say).
TTableDef ReadTableDef(TDatabase& db, const QString& tableName);
void AddIndex(TDatabase& db, const QString& tableName, const TIndexDef& index);
void DeleteIndex(TDatabase& db, const QString& tableName, const QString& indexName);
// Deletes every row; the _rid sequence stays (new rows get new bookmarks).
void EmptyTable(TDatabase& db, const QString& tableName);
void DeleteTable(TDatabase& db, const QString& tableName);
// Creates a missing table; for an existing one adds the columns the definition has
// and the table lacks, drops every index and builds the definition's indexes anew.
// The table keeps its rows, its own extra columns and its _rid sequence. A unique
// index that its rows violate fails the whole repair (kErrKeyViol) and leaves the
// table as it was.
void RepairTable(TDatabase& db, const TTableDef& def);
// Widens alpha fields of a table to the given sizes (field name → characters,
// names case-insensitive): in one transaction the table is built anew under the
// wider definition, every row is copied with its _rid, the _rid sequence and the
// indexes are kept and the definition is stored. A field already at the size is
// left alone; a failure leaves the table as it was. Asking for a smaller size,
// or widening a field that is not an alpha field, is an internal error.
void WidenFields(TDatabase& db, const QString& tableName, const std::vector<std::pair<QString, int>>& sizes);
// Copies a table (definition, rows and _rid sequence) into another database,
// replacing a table of that name there.
void CopyTable(TDatabase& from, TDatabase& to, const QString& tableName);
// The same for a table that has another name in the source. A copy that is
// only read through once more (a staging file) may leave its indexes unbuilt:
// the definition keeps them, and a copy from it builds them.
enum class TCopyIndexes { Build, DefinitionOnly };
void CopyTable(TDatabase& from, const QString& fromName, TDatabase& to, const QString& toName,
               TCopyIndexes indexes = TCopyIndexes::Build);

// The SQLite name of an index of a table (unique within the file).
QString IndexSqlName(const QString& tableName, const TIndexDef& index);
// A key identifying the table within the session for change stamps.
QString TableKey(TDatabase& db, const QString& tableName);

} // namespace orbela::db
