#pragma once
// The SQL translator's catalog over a session: an alias is a database name of
// the session, tables are looked up through the layer, and CREATE/DROP TABLE
// of program SQL are carried out by the layer, so field definitions are kept.

#include "platform/db/sql/SqlTranslator.h"

namespace orbela::db {
class TSession;
class TDatabase;
}

namespace orbela::db::sql {

class TSessionCatalog : public ISqlCatalog {
public:
    // Tables named without alias are looked for in defaultDatabase first, then
    // in every database of the session in its order.
    explicit TSessionCatalog(TSession& session, TDatabase* defaultDatabase = nullptr);

    bool HasAlias(const QString& alias) const override;
    std::optional<TCatalogTable> FindTable(const QString& alias, const QString& name) const override;

private:
    std::optional<TCatalogTable> FindIn(TDatabase& db, const QString& name) const;
    TSession& session_;
    TDatabase* default_;
};

// Runs a translated CREATE TABLE or DROP TABLE through the layer (CreateTable,
// DeleteTable) on the database of its alias, else on defaultDatabase. Throws
// ESqlError for another kind or an unknown database, the layer's errors as they are.
void ExecTableDefinition(TSession& session, const TTranslatedSql& statement, TDatabase* defaultDatabase);

} // namespace orbela::db::sql
