#pragma once
// A catalog for the SQL translator read straight from a connection: database
// aliases map to attached schemas, tables are looked up by name (any case) in
// the schemas' sqlite_master, and column types are read from the declared
// types the data layer writes (VARCHAR(n), TEXT, DATE_TEXT, TIME_TEXT,
// TIMESTAMP_TEXT, BOOL_INTEGER, SMALLINT, INTEGER, REAL).

#include "platform/db/sql/SqlTranslator.h"

#include <QHash>

struct sqlite3;

namespace orbela::db::sql {

class TSqliteCatalog : public ISqlCatalog {
public:
    // aliases: database alias (any case, without colons) → attached schema name.
    // searchOrder: schemas searched for a table named without alias.
    TSqliteCatalog(sqlite3* db, const QHash<QString, QString>& aliases, const QStringList& searchOrder);

    bool HasAlias(const QString& alias) const override;
    std::optional<TCatalogTable> FindTable(const QString& alias, const QString& name) const override;

    // A table of one schema by name (any case) with its columns; nullopt when absent.
    static std::optional<TCatalogTable> ReadTable(sqlite3* db, const QString& schema, const QString& name);

private:
    sqlite3* db_;
    QHash<QString, QString> aliases_; // upper-case alias → schema
    QStringList searchOrder_;
};

} // namespace orbela::db::sql
