#pragma once
// A small SQLite connection for these tests with the data layer's Czech
// collations and prefix function registered.

#include <QString>
#include <QVariantList>
#include <sqlite3.h>
#include <vector>

namespace orbela::test {

// Registers CZ, CZ_CI and CZ_PREFIX on a connection (the layer's own).
void RegisterCzech(sqlite3* db);

class TTestDb {
public:
    explicit TTestDb(const QString& path);
    ~TTestDb();
    TTestDb(const TTestDb&) = delete;
    TTestDb& operator=(const TTestDb&) = delete;
    sqlite3* handle() const { return db_; }
    void exec(const QString& sql) const;      // fails the test on an error
    // Runs a query with bound parameters and returns the first column of every row.
    QVariantList column(const QString& sql, const QVariantList& params = {}) const;
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {}) const;
private:
    sqlite3* db_ = nullptr;
};

void BindAll(sqlite3_stmt* st, const QVariantList& params);
QVariant ColumnValue(sqlite3_stmt* st, int i);

} // namespace orbela::test
