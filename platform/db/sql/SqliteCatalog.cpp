/*
 * Answers the translator's lookups by querying the open SQLite connection on each call. No table
 * or column data is kept between calls, so tables created or dropped meanwhile are seen. An alias
 * first resolves to a schema; then the schema's table list gives the real table name, and that
 * name gives the columns. ReadTable is static and works from the connection alone, without the
 * aliases or the search order.
 */
#include "platform/db/sql/SqliteCatalog.h"

#include "platform/db/TableDefs.h"

#include <sqlite3.h>

namespace orbela::db::sql {

namespace {

// A schema name cannot be bound as a parameter, so it goes into the SQL text quoted, with inner
// quotes doubled: a"b becomes "a""b".
QString QuoteIdent(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

TSqliteCatalog::TSqliteCatalog(sqlite3* db, const QHash<QString, QString>& aliases, const QStringList& searchOrder)
    : db_(db), searchOrder_(searchOrder)
{
    for (auto it = aliases.begin(); it != aliases.end(); ++it)
        aliases_.insert(it.key().toUpper(), it.value());
}

bool TSqliteCatalog::HasAlias(const QString& alias) const
{
    return aliases_.contains(alias.toUpper());
}

std::optional<TCatalogTable> TSqliteCatalog::FindTable(const QString& alias, const QString& name) const
{
    // A given alias confines the search to its schema; an unknown one gives nullopt and does not
    // fall back on the search order.
    if (!alias.isEmpty()) {
        auto it = aliases_.find(alias.toUpper());
        if (it == aliases_.end())
            return std::nullopt;
        return ReadTable(db_, *it, name);
    }
    // The first schema that holds the table wins, so the order decides between tables of the same
    // name.
    for (const QString& s : searchOrder_)
        if (auto t = ReadTable(db_, s, name))
            return t;
    return std::nullopt;
}

std::optional<TCatalogTable> TSqliteCatalog::ReadTable(sqlite3* db_, const QString& s, const QString& name)
{
    {
        const QByteArray sql = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' "
                                              "AND name=?1 COLLATE NOCASE")
                                   .arg(QuoteIdent(s))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        // A schema that is not attached fails here and counts as an absent table.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        std::optional<TCatalogTable> found;
        if (sqlite3_step(st) == SQLITE_ROW) {
            TCatalogTable t;
            t.Schema = s;
            t.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            found = t;
        }
        sqlite3_finalize(st);
        if (!found)
            return std::nullopt;
        const QByteArray info = QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2)").toUtf8();
        if (sqlite3_prepare_v2(db_, info.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray tn = found->Name.toUtf8();
            const QByteArray sn = s.toUtf8();
            sqlite3_bind_text(st, 1, tn.constData(), int(tn.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, sn.constData(), int(sn.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                TCatalogColumn c;
                c.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                c.Type = FieldTypeFromDeclared(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
                found->Columns.push_back(c);
            }
        }
        sqlite3_finalize(st);
        return found;
    }
}

} // namespace orbela::db::sql
