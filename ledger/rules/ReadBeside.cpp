/*
 * Reads a table's stored rows through separate SELECT statements built from a description of the
 * table. That description (name, stored columns, types, primary key) is made afresh on each call,
 * from the table object when it is active and otherwise from the definition in its file. Key
 * fields become a condition with bound parameters, and each row stepped is handed to a callback as
 * a record. An empty From means there is nothing stored to read, and the readers then give no row.
 */
#include "ledger/rules/ReadBeside.h"

#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

namespace orbela::ledger {

namespace {

// What a statement on the table's stored rows needs: where they are, their
// columns and the columns' field types.
struct TStored {
    QString From;
    // Names and Types run in parallel: entry i of both describes the same column, so they must be
    // filled together.
    std::shared_ptr<QStringList> Names = std::make_shared<QStringList>();
    std::shared_ptr<std::vector<db::TFieldType>> Types = std::make_shared<std::vector<db::TFieldType>>();
    QStringList PrimaryKey;

    int IndexOf(const QString& name) const
    {
        for (qsizetype i = 0; i < Names->size(); ++i)
            if ((*Names)[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // "_rid" comes first, so the column at index i of Names is the statement's column i + 1; Run
    // depends on this shift.
    QString SelectList() const
    {
        QStringList cols{QStringLiteral("\"_rid\"")};
        for (const QString& n : *Names)
            cols << db::QuoteIdentifier(n);
        return cols.join(QStringLiteral(", "));
    }
};

TStored Describe(db::TTable& table)
{
    TStored s;
    if (table.Active()) {
        s.From = table.QualifiedName();
        for (int i = 0; i < table.FieldCount(); ++i) {
            const db::TField& f = table.Fields(i);
            // Only data fields have a stored column; naming another kind in the SELECT would make
            // the statement fail.
            if (f.FieldKind() != db::TFieldKind::fkData)
                continue;
            *s.Names << f.FieldName();
            s.Types->push_back(f.DataType());
        }
        if (const db::TIndexDef* p = table.IndexDefs().Primary())
            s.PrimaryKey = p->FieldList();
        return s;
    }
    db::TDatabase* database = table.Database();
    if (!database || !database->HasTables() || !db::TableExists(*database, table.TableName()))
        return s;
    const db::TTableDef def = db::ReadTableDef(*database, table.TableName());
    s.From = QStringLiteral("\"%1\".%2").arg(database->EnsureAttached(false), db::QuoteIdentifier(def.TableName));
    for (const db::TFieldDef& f : def.FieldDefs) {
        *s.Names << f.Name;
        s.Types->push_back(f.DataType);
    }
    if (const db::TIndexDef* p = def.IndexDefs.Primary())
        s.PrimaryKey = p->FieldList();
    return s;
}

// "a" = ?1 AND "b" = ?2, with the values in their stored form.
QString Where(const TStored& s, const QStringList& keyFields, const QVariantList& keyValues, QVariantList& params)
{
    // Fields and values are paired by position, so lists of unequal length are refused before
    // anything is indexed.
    if (keyFields.size() != keyValues.size())
        throw db::EDatabaseError(QStringLiteral("Počet hodnot klíče neodpovídá počtu jeho polí."));
    QStringList parts;
    for (qsizetype i = 0; i < keyFields.size(); ++i) {
        const int col = s.IndexOf(keyFields[i]);
        if (col < 0)
            throw db::EDatabaseError(QStringLiteral("Pole '%1' nebylo nalezeno.").arg(keyFields[i]));
        parts << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier((*s.Names)[col]));
        // Parameters are appended in the order of the question marks. A value whose stored form is
        // NULL matches no row, because SQL's = is not true for NULL.
        params << db::TField::ToStored((*s.Types)[size_t(col)], keyValues[i]);
    }
    // With no key fields the condition is the constant 1, true for every row; this is how
    // ForEachRow walks a whole table.
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

void Run(db::TTable& table, const TStored& s, const QString& sql, const QVariantList& params,
         const std::function<bool(const TRecordValues&)>& row)
{
    db::TStmt st(table.Database()->Session(), sql);
    st.BindAll(params);
    const int n = int(s.Names->size());
    while (st.Step()) {
        QVariantList stored;
        stored.reserve(n);
        for (int i = 0; i < n; ++i)
            stored << st.Column(i + 1);
        // The callback returns false to stop the reading early.
        if (!row(TRecordValues::FromStored(s.Names, s.Types, stored, st.Int64(0))))
            break;
    }
}

std::optional<TRecordValues> ReadOne(db::TTable& table, const TStored& s, const QString& where, const QVariantList& params,
                                     const QString& orderBy = {})
{
    // ReadByRid and ReadFirst rely on this check, as they make none of their own.
    if (s.From.isEmpty())
        return std::nullopt;
    std::optional<TRecordValues> found;
    Run(table, s,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT 1").arg(s.SelectList(), s.From, where, orderBy), params,
        [&](const TRecordValues& r) {
            found = r;
            return false;
        });
    return found;
}

} // namespace

QString StoredTableName(db::TTable& table)
{
    return Describe(table).From;
}

std::optional<TRecordValues> ReadByKey(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues)
{
    const TStored s = Describe(table);
    // Checked before Where, which would find no columns in an empty description and throw for the
    // first key field.
    if (s.From.isEmpty())
        return std::nullopt;
    QVariantList params;
    const QString where = Where(s, keyFields, keyValues, params);
    return ReadOne(table, s, where, params);
}

std::optional<TRecordValues> ReadByRid(db::TTable& table, qint64 rid)
{
    const TStored s = Describe(table);
    return ReadOne(table, s, QStringLiteral("\"_rid\" = ?"), {rid});
}

std::optional<TRecordValues> ReadFirst(db::TTable& table)
{
    const TStored s = Describe(table);
    QStringList order;
    for (const QString& f : s.PrimaryKey)
        order << db::QuoteIdentifier(f);
    // The bookmark settles ties and is the whole order when there is no primary key: a key of A
    // and B gives ORDER BY "A", "B", "_rid".
    order << QStringLiteral("\"_rid\"");
    return ReadOne(table, s, QStringLiteral("1"), {}, QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
}

void ForEachRow(db::TTable& table, const QStringList& keyFields, const QVariantList& keyValues,
                const std::function<void(const TRecordValues&)>& row)
{
    const TStored s = Describe(table);
    if (s.From.isEmpty())
        return;
    QVariantList params;
    const QString where = Where(s, keyFields, keyValues, params);
    // The callback runs while the statement is still being stepped, between one row and the next.
    Run(table, s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY \"_rid\"").arg(s.SelectList(), s.From, where),
        params, [&](const TRecordValues& r) {
            row(r);
            return true;
        });
}

} // namespace orbela::ledger
