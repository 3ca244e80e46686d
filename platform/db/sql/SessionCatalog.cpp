/*
 * Answers the SQL translator's questions about aliases and tables from a live session, and carries
 * out translated CREATE and DROP TABLE statements. FindTable chooses which databases to ask, and
 * FindIn turns one database's definition into the catalog's form. ExecTableDefinition takes the
 * translator's result and builds a table definition from it or deletes a table.
 */
#include "platform/db/sql/SessionCatalog.h"

#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

namespace orbela::db::sql {

TSessionCatalog::TSessionCatalog(TSession& session, TDatabase* defaultDatabase)
    : session_(session), default_(defaultDatabase) {}

bool TSessionCatalog::HasAlias(const QString& alias) const
{
    return session_.FindDatabase(alias) != nullptr;
}

std::optional<TCatalogTable> TSessionCatalog::FindIn(TDatabase& db, const QString& name) const
{
    if (!TableExists(db, name))
        return std::nullopt;
    const TTableDef def = ReadTableDef(db, name);
    TCatalogTable t;
    t.Schema = db.SchemaName();
    // The definition's own name wins over the name asked for, so the translator writes the table
    // as it is stored; the asked name only fills in when the definition carries none.
    t.Name = def.TableName.isEmpty() ? name : def.TableName;
    for (const TFieldDef& f : def.FieldDefs)
        t.Columns.push_back({f.Name, f.DataType});
    return t;
}

std::optional<TCatalogTable> TSessionCatalog::FindTable(const QString& alias, const QString& name) const
{
    // A given alias is binding: the table is looked for in that database alone, and an unknown
    // alias gives no table rather than a search elsewhere.
    if (!alias.isEmpty()) {
        TDatabase* db = session_.FindDatabase(alias);
        return db ? FindIn(*db, name) : std::nullopt;
    }
    if (default_)
        if (auto t = FindIn(*default_, name))
            return t;
    // Attached files first: looking into another folder attaches it.
    for (int pass = 0; pass < 2; ++pass)
        for (TDatabase* db : session_.Databases())
            if (db != default_ && db->IsAttached() == (pass == 0))
                if (auto t = FindIn(*db, name))
                    return t;
    return std::nullopt;
}

void ExecTableDefinition(TSession& session, const TTranslatedSql& statement, TDatabase* defaultDatabase)
{
    TDatabase* db = statement.Alias.isEmpty() ? defaultDatabase : session.FindDatabase(statement.Alias);
    if (!db)
        throw ESqlError(QStringLiteral("Chyba v SQL: neznámá databáze :%1:.").arg(statement.Alias));
    switch (statement.Kind) {
    case TTranslatedSql::TKind::CreateTable: {
        TTableDef def;
        def.TableName = statement.TableName;
        for (const TSqlFieldDef& f : statement.Fields)
            def.FieldDefs.Add(f.Name, f.Type, f.Type == TFieldType::ftString ? f.Size : 0, f.Required);
        // Key fields go in as one list joined by semicolons, e.g. Rada;Cislo.
        if (!statement.PrimaryKey.isEmpty())
            def.IndexDefs.Add(QString(), statement.PrimaryKey.join(QLatin1Char(';')), ixPrimary);
        CreateTable(*db, def);
        return;
    }
    case TTranslatedSql::TKind::DropTable:
        DeleteTable(*db, statement.TableName);
        return;
    default:
        throw ESqlError(QStringLiteral("Chyba v SQL: příkaz nevytváří ani neruší tabulku."));
    }
}

} // namespace orbela::db::sql
