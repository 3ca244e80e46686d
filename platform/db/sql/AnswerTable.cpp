/*
 * Runs a query and stores its answer as a real table in a target database. The whole answer is
 * fetched first; column types come from the declared types or, where these give none, from the
 * values. An old table of that name is then replaced and the rows are inserted in one transaction.
 * Columns, field definitions and row values correspond by position, so a change in the order of
 * one breaks the others.
 */
#include "platform/db/sql/AnswerTable.h"

#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <QSet>

namespace orbela::db::sql {

namespace {

// The field a column of the answer becomes.
TFieldDef FieldOf(const QString& name, const QString& declared, const std::vector<QVariantList>& rows, int column)
{
    TFieldDef f;
    f.Name = name;
    int size = 0;
    f.DataType = declared.isEmpty() ? TFieldType::ftUnknown : FieldTypeFromDeclared(declared, &size);
    int longest = 0;
    bool anyReal = false, anyText = false, anyInt = false;
    for (const QVariantList& r : rows) {
        const QVariant& v = r[column];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong: anyInt = true; break;
        case QMetaType::Double: anyReal = true; break;
        default:
            anyText = true;
            longest = std::max(longest, int(v.toString().size()));
        }
    }
    if (f.DataType == TFieldType::ftUnknown) {
        // Without a usable declared type the values decide, the widest kind winning: 1 and 2.5
        // make a float column, one text among numbers a text column. Nulls are passed over, so a
        // column of nulls becomes a string of size 1.
        if (anyText)
            f.DataType = longest > 255 ? TFieldType::ftMemo : TFieldType::ftString;
        else if (anyReal)
            f.DataType = TFieldType::ftFloat;
        else if (anyInt)
            f.DataType = TFieldType::ftInteger;
        else
            f.DataType = TFieldType::ftString;
        size = longest;
    }
    if (f.DataType == TFieldType::ftAutoInc)
        f.DataType = TFieldType::ftInteger;
    // The declared size is raised to the longest text found: 10 declared and 14 found gives 14.
    if (f.DataType == TFieldType::ftString)
        f.Size = std::max({size, longest, 1});
    return f;
}

} // namespace

qint64 KeepAnswerAsTable(TSession& session, TDatabase& target, const QString& tableName, const QString& programSql,
                         const ISqlCatalog& catalog, const QVariantMap& params)
{
    TReadOnlyOptions options;
    options.TimeLimitMs = 0;
    const TQueryAnswer answer = RunReportSql(session.Handle(), programSql, catalog, params, options);

    TTableDef def;
    def.TableName = tableName;
    QSet<QString> used;
    for (int c = 0; c < answer.Columns.size(); ++c) {
        QString name = answer.Columns[c];
        // Names are compared without case: "Id" and "ID" become "Id" and "ID_1", and "_rid"
        // becomes "_rid_1".
        for (int n = 1; used.contains(name.toLower()) || name.compare(QLatin1String("_rid"), Qt::CaseInsensitive) == 0; ++n)
            name = answer.Columns[c] + QStringLiteral("_%1").arg(n);
        used.insert(name.toLower());
        const TFieldDef f = FieldOf(name, answer.DeclaredTypes.value(c), answer.Rows, c);
        def.FieldDefs.Add(f.Name, f.DataType, f.Size);
    }

    // The query has already run, so it may read the table replaced here, and a query that throws
    // leaves it in place.
    if (TableExists(target, tableName))
        DeleteTable(target, tableName);
    CreateTable(target, def);

    QStringList cols, marks;
    for (const TFieldDef& f : def.FieldDefs) {
        cols << QuoteIdentifier(f.Name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1.%2(%3) VALUES (%4)")
                               .arg(QuoteIdentifier(target.SchemaName()), QuoteIdentifier(def.TableName),
                                    cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    target.StartTransaction();
    // A failed insert undoes the rows before it, and the caller still gets the exception.
    try {
        for (const QVariantList& r : answer.Rows) {
            QVariantList values = r;
            for (int c = 0; c < values.size(); ++c) {
                const TFieldType t = def.FieldDefs[c].DataType;
                if (values[c].isNull() && (t == TFieldType::ftString || t == TFieldType::ftMemo))
                    values[c] = QString(); // text columns hold '' for an empty value
            }
            target.ExecSQL(insert, values);
        }
        target.Commit();
    } catch (...) {
        target.Rollback();
        throw;
    }
    return qint64(answer.Rows.size());
}

} // namespace orbela::db::sql
