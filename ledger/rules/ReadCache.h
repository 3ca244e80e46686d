#pragma once
// TReadCache: rows of code lists and the firm record read by key beside their
// tables (ReadBeside.h), remembered while their file cannot have changed.
//
// A calculated field is computed again on every change of any field of the
// record, and each computation names a partner, a kind, an agenda and a column
// and reads the firm record: read afresh, one record entered costs a hundred
// reads of the same few rows. A remembered row is given while, since it was read,
//   - this connection has not written its table (the session's stamp of the
//     table, raised by every write of the data layer and the rules) nor rolled
//     anything back or written a table it could not name (the session's stamp);
//   - no other connection has committed to the row's file: the file's shared
//     commit counter stands, and once it has stood for 100 ms (or has moved),
//     the file's data_version is looked at, as a cursor checks its cached rows.
// So the rules see the rows as a read by key would, and a saved record of
// another table (a journal row moving its kind's totals) forgets only the rows
// of the tables it wrote. A value derived from a table's rows otherwise than
// by key (the VAT rates in force at a date) is remembered and forgotten
// alike.

#include "ledger/rules/RecordValues.h"

#include <QHash>
#include <QString>
#include <any>
#include <optional>
#include <unordered_map>

namespace orbela::db {
class TSession;
class TTable;
}

namespace orbela::ledger {

class TReadCache {
public:
    // How far the shared commit counter is trusted: for what is shown and
    // checked as the user types (as far as a cursor trusts it), or not at all
    // (the file's data_version is looked at on every read: what a save
    // computes with is as fresh as a read would be).
    enum TFreshness { fsShown, fsVerified };
    // The row whose field has the value, as ReadByKey gives it.
    std::optional<TRecordValues> ByKey(db::TTable& table, const QStringList& keyFields, const QVariantList& keys,
                                       TFreshness freshness = fsShown);
    std::optional<TRecordValues> ByKey(db::TTable& table, const QString& keyField, const QVariant& key,
                                       TFreshness freshness = fsShown);
    // The first row in the order of the primary key, as ReadFirst gives it.
    std::optional<TRecordValues> First(db::TTable& table, TFreshness freshness = fsShown);
    // A value the rules derive from the table's rows otherwise than by key (the
    // VAT rates in force at a date), remembered under the key as a row is.
    template <class T, class Read>
    T Derived(db::TTable& table, const QString& key, Read&& read, TFreshness freshness = fsShown)
    {
        TRows* rows = Rows(table, freshness);
        if (!rows)
            return read();
        if (auto it = rows->Derived.find(key); it != rows->Derived.end())
            if (const T* value = std::any_cast<T>(&it->second))
                return *value;
        T value = read();
        rows->Derived.insert_or_assign(key, value);
        return value;
    }
    // Forgets every row.
    void Clear();

private:
    struct TFile {
        const db::TSession* Session = nullptr;
        quint64 Generation = 0, Shared = 0;
        qint64 DataVersion = -1, CheckedMs = 0;
        quint64 Epoch = 0; // 0: never read
    };
    struct TRows {
        QString Schema;
        quint64 Epoch = 0;
        const quint64* TableGeneration = nullptr; // the session's stamp of the table
        quint64 Generation = 0;
        QHash<QString, std::optional<TRecordValues>> Rows;
        std::unordered_map<QString, std::any> Derived;
    };
    // The table's rows as remembered, emptied when its file may have changed
    // since they were read; nullptr when the table's file is not attached (the
    // row is then read without the cache).
    TRows* Rows(db::TTable& table, TFreshness freshness);
    template <class Read>
    std::optional<TRecordValues> Cached(db::TTable& table, TFreshness freshness, const QString& key, Read&& read);

    std::unordered_map<QString, TFile> files_;
    std::unordered_map<const db::TTable*, TRows> tables_;
    quint64 nextEpoch_ = 1;
};

} // namespace orbela::ledger
