#pragma once
// The SQL that the program builds and that report definitions hold, turned into
// SQLite's dialect:
//   - table names written "Lpz.DB", LPOKL or :ALIAS:Table (any case, extension
//     optional) become "schema"."RealName" of the attached database;
//   - a.'Field' (the old qualified-column form) becomes a."Field";
//   - d.m.yyyy literals compared with date, time or timestamp columns take the
//     stored form of that column's type;
//   - unnamed aggregates are named as the old engine named them
//     ("MAX OF Klic", "SUM OF Celkem");
//   - ORDER BY after UNION [ALL] refers to result columns by their plain names;
//   - CREATE TABLE and DROP TABLE are not run here: they come back as data
//     (field definitions) for the data layer to create or drop the table.
// Everything else (LEFT/RIGHT OUTER JOIN, GROUP BY, parameters :Name) passes
// through unchanged.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orbela::db::sql {

// An SQL text the translator cannot take (unknown table or alias, a malformed
// CREATE TABLE) or that the read-only guard refuses. Czech, shown as it stands.
class ESqlError : public std::runtime_error {
public:
    explicit ESqlError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

struct TCatalogColumn {
    QString Name;
    TFieldType Type = TFieldType::ftUnknown;
};

struct TCatalogTable {
    QString Schema;                       // the attached database's name ("main", "a2", …)
    QString Name;                         // the table's real name in that file
    std::vector<TCatalogColumn> Columns;
};

// What the translator needs to know of the session's databases; the data layer
// implements it over its attachments (TSessionCatalog), tests over a bare
// connection (TSqliteCatalog).
class ISqlCatalog {
public:
    virtual ~ISqlCatalog() = default;
    // Whether a database alias written :ALIAS: (without the colons, any case) exists.
    virtual bool HasAlias(const QString& alias) const = 0;
    // A table by name, any case, in the database of the alias; an empty alias
    // means the usual places (the catalog's search order). nullopt when there
    // is no such table. The translator asks for the name as written, then
    // without its extension, then with ".DB".
    virtual std::optional<TCatalogTable> FindTable(const QString& alias, const QString& name) const = 0;
};

// A field of CREATE TABLE: CHAR(n)/CHARACTER(n)/VARCHAR(n) → ftString of size n,
// DATE, TIME, TIMESTAMP, NUMERIC(p,s)/DECIMAL(p,s)/FLOAT/MONEY → ftFloat,
// INTEGER, SMALLINT, BOOLEAN, BLOB/MEMO → ftMemo, AUTOINC.
struct TSqlFieldDef {
    QString Name;
    TFieldType Type = TFieldType::ftUnknown;
    int Size = 0;        // characters of a text field
    int Precision = 0;   // NUMERIC(p,s)
    int Scale = 0;
    bool Required = false; // NOT NULL
};

struct TTranslatedSql {
    enum class TKind {
        Query,        // a SELECT (or WITH … SELECT, VALUES): Sql is SQLite's text
        Statement,    // INSERT, UPDATE, DELETE …: Sql is SQLite's text
        CreateTable,  // nothing to run: Schema, TableName, Fields, PrimaryKey
        DropTable,    // nothing to run: Schema, TableName
    };
    TKind Kind = TKind::Query;
    QString Sql;
    QString Alias;         // CREATE/DROP: the database alias written :ALIAS:, else empty
    QString Schema;        // DROP of an existing table: its schema; else empty
    QString TableName;     // DROP of an existing table: its real name; else as written
    std::vector<TSqlFieldDef> Fields;
    QStringList PrimaryKey;
};

// Translates one statement; throws ESqlError.
TTranslatedSql TranslateSql(const QString& text, const ISqlCatalog& catalog);

// A table name as written ("LPokl.DB", "LPOKL", "lpokl.db") without its extension.
QString StripTableExtension(const QString& name);

} // namespace orbela::db::sql
