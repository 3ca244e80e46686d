/*
 * Builds one UPDATE or DELETE over a table's stored rows and runs it on the session of the table's
 * database. Both functions check their arguments first, pass key and field values through Stored,
 * and bind them by position. The session is told of the write before the statement is built, and
 * the table is bumped before it runs. The result is SQLite's own row count.
 */
#include "ledger/rules/WriteBeside.h"

#include "ledger/rules/ReadBeside.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <sqlite3.h>

namespace orbela::ledger {

namespace {

// The value in its stored form, by the field's type when the table is open.
QVariant Stored(db::TTable& table, const QString& name, const QVariant& value)
{
    const db::TField* f = table.FindField(name);
    if (!f)
        return value;
    // The conversion can yield a null even for a text value, so the check for the empty text comes
    // after it.
    QVariant v = db::TField::ToStored(f->DataType(), value);
    // A text column keeps "" for an empty text (columns are NOT NULL).
    if (db::IsTextType(f->DataType()) && (!v.isValid() || v.isNull()))
        v = QStringLiteral("");
    return v;
}

} // namespace

int SetStoredFields(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues,
                    const QStringList& fields, const QVariantList& values, const QString& where,
                    const QVariantList& whereValues)
{
    db::TDatabase* database = table.Database();
    const QString from = StoredTableName(table);
    if (!database || from.isEmpty())
        throw db::EDatabaseError(QStringLiteral("Tabulka %1 není dostupná.").arg(table.TableName()));
    if (keyFields.size() != keyValues.size() || fields.size() != values.size())
        throw db::EDatabaseError(QStringLiteral("Počet hodnot neodpovídá počtu polí."));
    // Parameters must be added in the order their marks stand in the SQL: new values, keys, then
    // whereValues. Fields A and B, key K and where "C > ?" give SET A = ?, B = ? WHERE K = ? AND
    // (C > ?), with four values in that order.
    QStringList sets, conditions;
    QVariantList params;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        sets << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier(fields[i]));
        params << Stored(table, fields[i], values[i]);
    }
    for (qsizetype i = 0; i < keyFields.size(); ++i) {
        conditions << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier(keyFields[i]));
        params << Stored(table, keyFields[i], keyValues[i]);
    }
    if (!where.isEmpty()) {
        // The brackets keep an OR inside the condition from reaching rows outside the key.
        conditions << QStringLiteral("(%1)").arg(where);
        params << whereValues;
    }
    db::TSession& session = database->Session();
    session.BeforeWrite();
    // The three texts go into one arg call, so a "%1" within a name or condition is not
    // substituted again.
    db::TStmt st(session, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(from, sets.join(QStringLiteral(", ")),
                                   conditions.isEmpty() ? QStringLiteral("1")
                                                        : conditions.join(QStringLiteral(" AND "))));
    st.BindAll(params);
    // The table's cursors read again; other tables' caches stay.
    session.BumpTable(db::TableKey(*database, table.TableName()));
    st.Run();
    // The count belongs to the connection's latest completed write, so it is read straight after
    // Run; rows that matched but already held the values count too.
    return sqlite3_changes(session.Handle());
}

int DeleteStoredRows(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues)
{
    db::TDatabase* database = table.Database();
    const QString from = StoredTableName(table);
    if (!database || from.isEmpty())
        throw db::EDatabaseError(QStringLiteral("Tabulka %1 není dostupná.").arg(table.TableName()));
    // Unlike in SetStoredFields, an empty key is refused and never means all rows.
    if (keyFields.isEmpty() || keyFields.size() != keyValues.size())
        throw db::EDatabaseError(QStringLiteral("Počet hodnot neodpovídá počtu polí."));
    QStringList conditions;
    QVariantList params;
    for (qsizetype i = 0; i < keyFields.size(); ++i) {
        conditions << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier(keyFields[i]));
        params << Stored(table, keyFields[i], keyValues[i]);
    }
    db::TSession& session = database->Session();
    session.BeforeWrite();
    db::TStmt st(session, QStringLiteral("DELETE FROM %1 WHERE %2").arg(from, conditions.join(QStringLiteral(" AND "))));
    st.BindAll(params);
    session.BumpTable(db::TableKey(*database, table.TableName()));
    st.Run();
    return sqlite3_changes(session.Handle());
}

} // namespace orbela::ledger
