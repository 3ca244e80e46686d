#include "platform/db/filter/KeySets.h"

#include "platform/db/Session.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <atomic>

namespace orbela::db {

namespace {

// The column of a key set for a field of this type: its affinity and, for a
// text, its collation, so that SQLite reads the set by its key instead of
// sorting it again. A text compared under CZ is held by its bytes: CZ breaks
// its ties by code points, so its equality is the bytes' equality, which the
// set then finds without the collator.
QString Column(TFieldType type, bool caseInsensitive)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return caseInsensitive ? QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(kCollationCZ_CI))
                               : QStringLiteral("TEXT COLLATE BINARY");
    case TFieldType::ftFloat:
        return QStringLiteral("REAL");
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc:
        return QStringLiteral("INTEGER");
    default:
        return QStringLiteral("TEXT");
    }
}

std::atomic<int> gNextKeySet{1};

const QRegularExpression& KeySetName()
{
    static const QRegularExpression re(QStringLiteral("temp\\.\"_orbela_keys_\\d+\""));
    return re;
}

} // namespace

QString CreateKeySet(TSession& session, const std::vector<TFieldType>& types, bool caseInsensitive,
                     const std::vector<QVariantList>& rows)
{
    session.CheckOwner();
    session.EndReadScope(); // the set is written in a transaction of its own
    sqlite3* db = session.Handle();
    if (types.empty() || !sqlite3_get_autocommit(db))
        return {};
    QStringList columns, keys, marks;
    for (size_t i = 0; i < types.size(); ++i) {
        columns << QStringLiteral("k%1 %2").arg(i + 1).arg(Column(types[i], caseInsensitive));
        keys << QStringLiteral("k%1").arg(i + 1);
        marks << QStringLiteral("?");
    }
    const QString name = QStringLiteral("temp.\"_orbela_keys_%1\"").arg(gNextKeySet++);
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    try {
        {
            TStmt st(session, QStringLiteral("CREATE TABLE %1(%2, PRIMARY KEY(%3)) WITHOUT ROWID")
                                  .arg(name, columns.join(u','), keys.join(u',')));
            st.Run();
        }
        // Keys equal under the collation are one key of the set.
        TStmt st(session, QStringLiteral("INSERT OR IGNORE INTO %1 VALUES(%2)").arg(name, marks.join(u',')));
        for (const QVariantList& row : rows) {
            st.BindAll(row);
            st.Run();
            st.Reset();
        }
    } catch (const std::exception&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return {};
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return {};
    }
    return name;
}

void DropKeySet(TSession& session, const QString& name)
{
    if (name.isEmpty() || !KeySetName().match(name).hasMatch())
        return;
    // Dropped inside a transaction that is rolled back, the table stays with
    // the connection: unread, and gone when it closes.
    sqlite3_exec(session.Handle(), QStringLiteral("DROP TABLE IF EXISTS %1").arg(name).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
}

QStringList KeySetsIn(const QString& sql)
{
    QStringList names;
    auto it = KeySetName().globalMatch(sql);
    while (it.hasNext())
        names << it.next().captured(0);
    names.removeDuplicates();
    return names;
}

} // namespace orbela::db
