#include "ledger/rules/ReadCache.h"

#include "ledger/rules/ReadBeside.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

namespace orbela::ledger {

namespace {

// How long the shared commit counter alone vouches for a file (as for a
// cursor's cached rows): a station whose counter cannot be raised commits
// unseen by it.
constexpr qint64 kRecheckMs = 100;
// More remembered rows than a record names are forgotten at once (a grid
// scrolled through many partners).
constexpr qsizetype kMaxRows = 512;

qint64 DataVersion(db::TSession& session, const QString& schema)
{
    db::TStmt st(session, QStringLiteral("PRAGMA %1.data_version").arg(db::QuoteIdentifier(schema)));
    return st.Step() ? st.Int64(0) : -1;
}

} // namespace

TReadCache::TRows* TReadCache::Rows(db::TTable& table, TFreshness freshness)
{
    db::TDatabase* database = table.Database();
    if (!database)
        return nullptr;
    const QString schema = database->SchemaName();
    if (schema.isEmpty())
        return nullptr;
    db::TSession& session = database->Session();
    // Read before the rows are: a commit that it does not count yet ends
    // after this point and raises it.
    const quint64* counter = database->ChangeCounter();
    const quint64 shared = counter ? db::TSession::ReadChanges(counter) : 0;
    const quint64 generation = session.Generation();
    const qint64 now = db::TSession::CoarseClockMs();
    TFile& file = files_[schema];
    bool current = file.Epoch != 0 && file.Session == &session && file.Generation == generation;
    const bool trusted =
        freshness == fsShown && counter && shared == file.Shared && now - file.CheckedMs < kRecheckMs;
    if (current && !database->Temporary() && !trusted) {
        // Another connection's commit to the file shows in its data_version
        // (this connection's own commits raise the counter but not that).
        current = DataVersion(session, schema) == file.DataVersion;
        if (current) {
            file.Shared = shared;
            file.CheckedMs = now;
        }
    }
    if (!current)
        file = {&session, generation, shared, database->Temporary() ? -1 : DataVersion(session, schema), now,
                nextEpoch_++};
    TRows& rows = tables_[&table];
    if (rows.Schema != schema || !rows.TableGeneration) {
        rows.Schema = schema;
        rows.TableGeneration = session.TableGenerationSlot(db::TableKey(*database, table.TableName()));
        rows.Epoch = 0;
    }
    if (rows.Epoch != file.Epoch || rows.Generation != *rows.TableGeneration || rows.Rows.size() > kMaxRows
        || qsizetype(rows.Derived.size()) > kMaxRows) {
        rows.Rows.clear();
        rows.Derived.clear();
        rows.Epoch = file.Epoch;
        rows.Generation = *rows.TableGeneration;
    }
    return &rows;
}

template <class Read>
std::optional<TRecordValues> TReadCache::Cached(db::TTable& table, TFreshness freshness, const QString& key,
                                                Read&& read)
{
    TRows* rows = Rows(table, freshness);
    if (!rows)
        return read();
    auto it = rows->Rows.constFind(key);
    if (it != rows->Rows.cend())
        return *it;
    std::optional<TRecordValues> row = read();
    rows->Rows.insert(key, row);
    return row;
}

std::optional<TRecordValues> TReadCache::ByKey(db::TTable& table, const QStringList& keyFields,
                                               const QVariantList& keys, TFreshness freshness)
{
    // The fields' names and the values' texts: a key tells the fields apart.
    QString text = keyFields.join(QChar(0x1d));
    for (const QVariant& k : keys)
        text += QChar(0x1f) + k.toString();
    return Cached(table, freshness, text, [&] { return ReadByKey(table, keyFields, keys); });
}

std::optional<TRecordValues> TReadCache::ByKey(db::TTable& table, const QString& keyField, const QVariant& key,
                                               TFreshness freshness)
{
    return ByKey(table, QStringList{keyField}, QVariantList{key}, freshness);
}

std::optional<TRecordValues> TReadCache::First(db::TTable& table, TFreshness freshness)
{
    return Cached(table, freshness, QStringLiteral("\x1e"), [&] { return ReadFirst(table); });
}

void TReadCache::Clear()
{
    files_.clear();
    tables_.clear();
}

} // namespace orbela::ledger
