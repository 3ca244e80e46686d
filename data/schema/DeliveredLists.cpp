/*
 * Reads delivered list files into typed rows and adds the rows a database lacks. ReadDeliveredList
 * builds each list through the same three steps that code can call directly: the table first, then
 * the fields, then the rows, each step relying on the one before. LoadDeliveredLists joins the
 * rows of all lists by table and key in memory, and only when they agree does it open a
 * transaction and insert. Faults in the lists come back as texts, while database errors during
 * loading are rolled back and thrown on.
 */
#include "data/schema/DeliveredLists.h"

#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/error/ErrorText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace orbela::schema {

namespace {

QString Name(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The line without its comment and its blanks at the end.
QString Uncommented(const QString& line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    QString text = hash < 0 ? line : line.left(hash);
    // Only the end is trimmed, because a tab at the start stands for an empty first value. Tabs at
    // the end are lost here, and AddDeliveredListRow fills those values in again.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// A value of a list as the data layer stores it, or an error text.
QString StoredValue(const FieldDef& field, const QString& text, QVariant* value)
{
    const QString name = Name(field.name);
    bool ok = true;
    // A null QVariant means that the list gives no value, which is what an empty number, date or
    // logical value becomes. An empty text in a string field is a value like any other.
    switch (field.type) {
    case db::TFieldType::ftString:
        if (text.size() > field.size)
            return QStringLiteral("hodnota „%1“ je delší než %2 znaků údaje %3").arg(text).arg(field.size).arg(name);
        *value = text;
        return {};
    case db::TFieldType::ftBoolean:
        if (text != QLatin1String("1") && text != QLatin1String("0") && !text.isEmpty())
            return QStringLiteral("logická hodnota údaje %1 musí být 1 nebo 0, ne „%2“").arg(name, text);
        *value = text.isEmpty() ? QVariant() : QVariant(text == QLatin1String("1") ? 1 : 0);
        return {};
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftInteger:
        *value = text.isEmpty() ? QVariant() : QVariant(text.toLongLong(&ok));
        break;
    case db::TFieldType::ftFloat:
        *value = text.isEmpty() ? QVariant() : QVariant(text.toDouble(&ok));
        break;
    case db::TFieldType::ftDate: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // An empty text is no valid date either, so it is let through here and stored as null
        // below.
        if (!text.isEmpty() && !date.isValid())
            return QStringLiteral("„%1“ není datum ve tvaru rok-měsíc-den (údaj %2)").arg(text, name);
        *value = text.isEmpty() ? QVariant() : QVariant(date.toString(Qt::ISODate));
        return {};
    }
    default:
        return QStringLiteral("údaj %1 nelze v seznamu zadat").arg(name);
    }
    // Only the number cases get here. An empty text never reaches the conversion, so ok stays true
    // for it.
    if (!ok)
        return QStringLiteral("„%1“ není číslo (údaj %2)").arg(text, name);
    return {};
}

// One row of a table joined from its lists: the stored values of its key and
// of every field the lists give.
struct TJoinedRow {
    // The values of the key fields in the order of the table's primary key, whatever order the
    // list names them in. Rows are matched by comparing this list as a whole.
    QVariantList Key;
    QMap<QString, QVariant> Values; // by the table's field name
};

} // namespace

// Must come first, as the other two steps read list->Table without checking it. The list keeps a
// pointer to the definition, not a copy.
QString SetDeliveredListTable(TDeliveredList* list, TableGroup group, QStringView tableName)
{
    list->Table = FindTable(group, tableName);
    if (!list->Table)
        return QStringLiteral("tabulka [%1] mezi tabulkami programu není").arg(tableName);
    return {};
}

// Call it before the first row, since rows are stored by position in Fields. After an error Fields
// holds the names accepted so far, so the list should not be used further.
QString SetDeliveredListFields(TDeliveredList* list, const QStringList& names)
{
    list->Fields.clear();
    for (const QString& cell : names) {
        const FieldDef* field = list->Table->FindField(cell.toStdString());
        if (!field)
            return QStringLiteral("tabulka %1 nemá údaj „%2“").arg(Name(list->Table->fileName), cell);
        // The comparison uses the table's own spelling of the name, which is also what Fields
        // stores and what the join later looks up.
        if (list->Fields.contains(Name(field->name)))
            return QStringLiteral("údaj %1 je uveden dvakrát").arg(cell);
        list->Fields << Name(field->name);
    }
    // Every key field has to be given, because both the join of the lists and the test for an
    // existing row need the complete key.
    for (std::string_view key : list->Table->PrimaryKeyFields())
        if (!list->Fields.contains(Name(key)))
            return QStringLiteral("chybí údaj %1 klíče tabulky").arg(Name(key));
    return {};
}

// The row is added only when all its values convert, so a failed call leaves Rows and Lines
// unchanged. With three fields, the cells "12" and "24" are filled up with one empty value, while
// four cells are an error.
QString AddDeliveredListRow(TDeliveredList* list, QStringList cells, int line)
{
    // Trailing empty values may be left out.
    while (cells.size() < list->Fields.size())
        cells << QString();
    if (cells.size() > list->Fields.size())
        return QStringLiteral("řádek má %1 hodnot, údajů je %2").arg(cells.size()).arg(list->Fields.size());
    QVariantList values;
    for (int f = 0; f < cells.size(); ++f) {
        const QString bad =
            StoredValue(*list->Table->FindField(list->Fields.at(f).toStdString()), cells.at(f), &values.emplace_back());
        if (!bad.isEmpty())
            return bad;
    }
    // Rows and Lines grow together: Lines[r] is the place of Rows[r], and LoadDeliveredLists uses
    // it in its error text.
    list->Rows.push_back(values);
    list->Lines.push_back(line);
    return {};
}

QString ReadDeliveredList(const QString& fileName, TableGroup group, TDeliveredList* list)
{
    *list = TDeliveredList();
    list->FileName = fileName;
    const QString shown = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Seznam %1 nelze přečíst: %2").arg(fileName, error::FileFault(file));
    // Stateless makes a character cut off at the end of the file count as an error instead of
    // being held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString content = utf8.decode(file.readAll());
    if (utf8.hasError())
        return QStringLiteral("Seznam %1 není v kódování UTF-8.").arg(shown);
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = Uncommented(lines.at(i));
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = i + 1;
        // An empty text passes through unchanged, so the result of a step can be wrapped directly
        // and still means success.
        const auto fail = [&](const QString& what) {
            return what.isEmpty() ? what : QStringLiteral("Seznam %1, řádek %2: %3").arg(shown).arg(lineNo).arg(what);
        };
        // The state of the list tells what the line is: without a table it must be the header,
        // without fields it names them, and after that it is a row. Comments and blank lines may
        // therefore stand before the header.
        if (!list->Table) {
            const QString header = line.trimmed();
            if (!header.startsWith(QLatin1Char('[')) || !header.endsWith(QLatin1Char(']')))
                return fail(QStringLiteral("seznam musí začínat názvem tabulky v hranatých závorkách"));
            const QString failure = fail(SetDeliveredListTable(list, group, QStringView(header).mid(1, header.size() - 2)));
            if (!failure.isEmpty())
                return failure;
            continue;
        }
        QStringList cells = line.split(QLatin1Char('\t'));
        for (QString& cell : cells)
            cell = cell.trimmed();
        const QString failure = fail(list->Fields.isEmpty() ? SetDeliveredListFields(list, cells)
                                                            : AddDeliveredListRow(list, cells, lineNo));
        if (!failure.isEmpty())
            return failure;
    }
    // Reached when the file ends too early. A list with a header and fields but no rows is
    // accepted.
    if (!list->Table || list->Fields.isEmpty())
        return QStringLiteral("Seznam %1 nemá název tabulky a řádek s názvy údajů.").arg(shown);
    return {};
}

// Stops at the first bad file, and lists then still holds those read before it and the unfinished
// one. A folder without matching files gives an empty result and no error.
QString ReadDeliveredListFolder(const QString& folder, TableGroup group, std::vector<TDeliveredList>* lists)
{
    lists->clear();
    const QDir source(folder);
    for (const QString& name : source.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        lists->emplace_back();
        const QString failure = ReadDeliveredList(source.filePath(name), group, &lists->back());
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

QString LoadDeliveredLists(db::TDatabase& database, const std::vector<TDeliveredList>& lists)
{
    // Join the rows of each table by key, in the order the lists give them.
    std::map<std::string_view, std::vector<TJoinedRow>> tables;
    // Holds the definition for each key of tables, since the joined rows do not carry it. The keys
    // are views into the definitions, which must outlive both maps.
    std::map<std::string_view, const TableDef*> defs;
    for (const TDeliveredList& list : lists) {
        const TableDef& table = *list.Table;
        defs[table.fileName] = &table;
        std::vector<TJoinedRow>& rows = tables[table.fileName];
        const auto keyFields = table.PrimaryKeyFields();
        for (size_t r = 0; r < list.Rows.size(); ++r) {
            QMap<QString, QVariant> values;
            for (int f = 0; f < list.Fields.size(); ++f)
                values.insert(list.Fields.at(f), list.Rows[r].at(f));
            QVariantList key;
            for (std::string_view k : keyFields)
                key << values.value(Name(k));
            auto same = std::find_if(rows.begin(), rows.end(), [&key](const TJoinedRow& row) { return row.Key == key; });
            if (same == rows.end()) {
                rows.push_back({key, values});
                continue;
            }
            // Two lists may give different fields of one row, never two values of one field.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // A null gives nothing to the joined row, so it neither conflicts with a value
                // from another list nor overwrites it.
                if (it.value().isNull())
                    continue;
                const QVariant given = same->Values.value(it.key());
                // The same value given twice is accepted. If one list gives "A" for a field and
                // another gives "B" under the same key, loading stops here, before the database is
                // touched.
                if (!given.isNull() && given != it.value())
                    return QStringLiteral("Seznam %1, řádek %2: údaj %3 má v jiném řádku téhož klíče hodnotu „%4“.")
                        .arg(QFileInfo(list.FileName).fileName())
                        .arg(list.Lines[r])
                        .arg(it.key(), given.toString());
                same->Values.insert(it.key(), it.value());
            }
        }
    }

    // Attaching comes before StartTransaction because it is not allowed inside a transaction.
    const QString schema = db::QuoteIdentifier(database.EnsureAttached());
    database.StartTransaction();
    try {
        for (const auto& [fileName, rows] : tables) {
            const TableDef& table = *defs.at(fileName);
            const QString stored = schema + QLatin1Char('.') + db::QuoteIdentifier(Name(table.BaseName()));
            QStringList keyTests;
            for (std::string_view k : table.PrimaryKeyFields())
                keyTests << db::QuoteIdentifier(Name(k)) + QStringLiteral(" = ?");
            // Prepared once for each table and run again for each row. The marks follow the order
            // of PrimaryKeyFields, as Key does.
            db::TStmt exists(database.Session(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                                     .arg(stored, keyTests.join(QStringLiteral(" AND "))));
            for (const TJoinedRow& row : rows) {
                exists.Reset();
                exists.BindAll(row.Key);
                const bool present = exists.Step();
                // Ends the read before the INSERT below writes to the same table.
                exists.Reset();
                if (present)
                    continue;
                QMap<QString, QVariant> values = row.Values;
                // A logical field with neither a value nor a default is written as 0. One that has
                // a default is left out of the INSERT, so that the default applies.
                for (const FieldDef& f : table.fields)
                    if (f.type == db::TFieldType::ftBoolean && !f.HasDefault() && values.value(Name(f.name)).isNull())
                        values.insert(Name(f.name), 0);
                QStringList names, marks;
                QVariantList params;
                // Names, marks and parameters are filled in one pass, which keeps them in step.
                // The map sorts by name, so Mesic, Den and Jmeno are written as Den, Jmeno, Mesic.
                for (auto it = values.cbegin(); it != values.cend(); ++it) {
                    if (it.value().isNull())
                        continue;
                    names << db::QuoteIdentifier(it.key());
                    marks << QStringLiteral("?");
                    params << it.value();
                }
                database.ExecSQL(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                     .arg(stored, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                 params);
            }
        }
        database.Commit();
    } catch (...) {
        // Takes back the rows of all tables, not only those of the table that failed.
        database.Rollback();
        throw;
    }
    return {};
}

} // namespace orbela::schema
