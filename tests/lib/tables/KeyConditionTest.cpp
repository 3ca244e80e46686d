/*
 * Checks key conditions from both ends: the exact text built from field names, types and values,
 * and the rows that text finds in a real SQLite table. The filter form goes through the filter
 * compiler, which yields SQL with parameters, and the quoted form goes through the SQL translator;
 * both then run in an in-memory database. The fixture itself resolves field names for the
 * compiler, and its one column list drives the table's creation, the storing of values and both
 * name lookups. A key is right when it finds its own record and no other.
 */
#include "lib/tables/KeyCondition.h"

#include "platform/db/FilterCompiler.h"
#include "platform/db/sql/SqlTranslator.h"

#include "../utils/QStringPrinter.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QHash>
#include <sqlite3.h>
#include <cmath>
#include <limits>

using namespace orbela;
using namespace orbela::lib;
using db::TFieldType;

TEST(KeyCondition, ProgramTextForOrdinaryValues)
{
    // In the filter language an ordinary text stands bare, without quotes, and each field gets its
    // own brackets joined by "and".
    EXPECT_EQ(GetKeyCondition({{QStringLiteral("Rada"), TFieldType::ftString, QStringLiteral("FV")},
                               {QStringLiteral("Cislo"), TFieldType::ftInteger, QVariant(qint64(15))}}),
              QStringLiteral("(Rada=FV)and(Cislo=15)"));
    EXPECT_EQ(GetKeyCondition({{QStringLiteral("Doklad"), TFieldType::ftString, QStringLiteral("FV2024/0015")}}),
              QStringLiteral("(Doklad=FV2024/0015)"));
    // A field name with a space needs square brackets, or it would fall apart into two words.
    EXPECT_EQ(GetKeyCondition({{QStringLiteral("Cislo dokladu"), TFieldType::ftInteger, QVariant(qint64(7))}}),
              QStringLiteral("([Cislo dokladu]=7)"));
    // A key with no fields gives an empty text, not a condition that is true or false.
    EXPECT_EQ(GetKeyCondition({}), QString());
    // An apostrophe forces quotes, and inside them it is doubled.
    EXPECT_EQ(FilterValueText(TFieldType::ftString, QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(FilterValueText(TFieldType::ftFloat, 2.5), QStringLiteral("2.5"));
    // Day first, no leading zero on the hour, and the milliseconds kept.
    EXPECT_EQ(FilterValueText(TFieldType::ftDateTime, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 123))),
              QStringLiteral("14.12.2026 9:05:07.123"));
    EXPECT_EQ(FilterValueText(TFieldType::ftInteger, QVariant()), QString());

    // The SQL form quotes text values throughout. With an alias the field name stands in
    // apostrophes, which the translator reads as a column.
    EXPECT_EQ(GetKeyConditionQuoted(QStringLiteral("a"),
                                    {{QStringLiteral("Rada"), TFieldType::ftString, QStringLiteral("FV")},
                                     {QStringLiteral("Cislo"), TFieldType::ftInteger, QVariant(qint64(15))}}),
              QStringLiteral("(a.'Rada'='FV')and(a.'Cislo'=15)"));
    // Without an alias, a simple name stands bare and a name with a space gets double quotes. An
    // empty number becomes IS NULL, since "= NULL" is not true for any row in SQL.
    EXPECT_EQ(GetKeyConditionQuoted(QString(),
                                    {{QStringLiteral("Rada"), TFieldType::ftString, QStringLiteral("O'Neil")},
                                     {QStringLiteral("Cislo dokladu"), TFieldType::ftInteger, QVariant()}}),
              QStringLiteral("(Rada='O''Neil')and(\"Cislo dokladu\" IS NULL)"));
    // An empty text has to match both NULL and '', and coalesce turns the first into the second.
    EXPECT_EQ(GetKeyConditionQuoted(QStringLiteral("a"),
                                    {{QStringLiteral("Rada"), TFieldType::ftString, QString()}}),
              QStringLiteral("(coalesce(a.'Rada','')='')"));
}

namespace {

// A table in the layer's stored forms, in an in-memory database: enough to run
// the compiled conditions and see which rows they find.
class KeyTable : public ::testing::Test, public db::IFilterFieldResolver {
protected:
    struct Column {
        const char* name;
        TFieldType type;
        const char* decl;
    };
    // The order matters: Insert binds its values by position in this list, and its statement has
    // exactly seven placeholders. A new column needs a change there and in each call of Insert.
    static constexpr Column kColumns[] = {
        {"Rada", TFieldType::ftString, "VARCHAR(30) COLLATE CZ"},
        {"Cislo", TFieldType::ftInteger, "INTEGER"},
        {"Hmotnost", TFieldType::ftFloat, "REAL"},
        {"Zmeneno", TFieldType::ftDateTime, "TIMESTAMP_TEXT"},
        {"Datum", TFieldType::ftDate, "DATE_TEXT"},
        {"Cas", TFieldType::ftTime, "TIME_TEXT"},
        {"Plati", TFieldType::ftBoolean, "BOOL_INTEGER"},
    };

    void SetUp() override
    {
        // Each test gets a fresh private database, so rowids and contents don't carry over.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Stand-ins for the layer's Czech collations: the key search needs equality only.
        for (const char* name : {"CZ", "CZ_CI"})
            sqlite3_create_collation(db_, name, SQLITE_UTF8, nullptr,
                                     [](void*, int la, const void* a, int lb, const void* b) {
                                         // Compares the bytes of the common length, and only if
                                         // they are equal lets the length decide: "AB" against
                                         // "ABC" gives 2 - 3 = -1. The strings come with lengths
                                         // and needn't end in a zero byte.
                                         const int c = memcmp(a, b, size_t(std::min(la, lb)));
                                         return c != 0 ? c : la - lb;
                                     });
        QString ddl = QStringLiteral("CREATE TABLE t (");
        for (const Column& c : kColumns)
            ddl += QStringLiteral("\"%1\" %2,").arg(QLatin1String(c.name), QLatin1String(c.decl));
        // Takes off the comma that the loop leaves after the last column.
        ddl.chop(1);
        ddl += u')';
        Exec(ddl);
    }
    void TearDown() override { sqlite3_close(db_); }

    // Called by the filter compiler for each name in a filter. The name is matched without regard
    // to case and answered as "t"."Name", which fits the plain "FROM t" in Find; an unknown name
    // gives no value.
    std::optional<db::TFilterField> ResolveField(const QString& name) const override
    {
        for (const Column& c : kColumns)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return db::TFilterField{QStringLiteral("\"t\".\"%1\"").arg(QLatin1String(c.name)), c.type};
        return std::nullopt;
    }

    void Exec(const QString& sql)
    {
        char* err = nullptr;
        // ASSERT leaves only this helper, not the test that called it, though the test is still
        // marked as failed.
        ASSERT_EQ(sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << err;
    }

    static void Bind(sqlite3_stmt* st, int i, const QVariant& v)
    {
        // Chooses the SQLite type from the type held in the variant, so an integer isn't sent
        // through a double and keeps all its digits. A Boolean is bound as 0 or 1.
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, i, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i, v.toDouble());
            break;
        default:
            // An empty variant has none of the types above and ends up here. It must become NULL,
            // not an empty text.
            if (v.isNull()) {
                sqlite3_bind_null(st, i);
            } else {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy; the byte array is gone at the
                // end of this block, before the statement is stepped.
                sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }

    // Stores one record (values in the order of kColumns); returns its rowid.
    qint64 Insert(const QVariantList& values)
    {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr), SQLITE_OK);
        for (int i = 0; i < values.size(); ++i) {
            QVariant v = values[i];
            // A null value is sent to the default branch whatever its column, because formatting
            // it as a date would turn it into an empty text instead of NULL.
            switch (v.isNull() ? TFieldType::ftUnknown : kColumns[i].type) {
            case TFieldType::ftDateTime:
                // The stored form is text of fixed width with milliseconds, so equal moments give
                // equal strings.
                v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                break;
            case TFieldType::ftDate:
                v = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                break;
            case TFieldType::ftTime:
                v = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
                break;
            default:
                break;
            }
            // SQLite counts its parameters from 1, the list from 0.
            Bind(st, i + 1, v);
        }
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        return sqlite3_last_insert_rowid(db_);
    }

    // The rowids the filter text finds.
    std::vector<qint64> Find(const QString& filter, bool noPartialCompare = false)
    {
        db::TFilterOptions options;
        options.NoPartialCompare = noPartialCompare;
        // The fixture passes itself as the field resolver, so the compiler takes names and types
        // from kColumns.
        const db::TSqlCondition c = db::CompileFilterText(filter, *this, options);
        // The byte array must stay alive while the statement is prepared, hence the named
        // variable.
        const QByteArray sql = (QStringLiteral("SELECT rowid FROM t WHERE ") + c.Sql).toUtf8();
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.constData();
        for (int i = 0; i < c.Params.size(); ++i)
            Bind(st, i + 1, c.Params[i]);
        std::vector<qint64> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        return rows;
    }

    // The rowids an SQL text finds with the condition, after the program's SQL
    // translator (which turns a.'Field' into a column reference).
    std::vector<qint64> FindSql(const QString& condition)
    {
        // Tells the translator of a single table t with the columns of kColumns and no database
        // alias. Any other table name is unknown to it.
        struct Catalog : db::sql::ISqlCatalog {
            bool HasAlias(const QString&) const override { return false; }
            std::optional<db::sql::TCatalogTable> FindTable(const QString&, const QString& name) const override
            {
                if (name.compare(QLatin1String("t"), Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                db::sql::TCatalogTable t{QStringLiteral("main"), QStringLiteral("t"), {}};
                for (const Column& c : kColumns)
                    t.Columns.push_back({QLatin1String(c.name), c.type});
                return t;
            }
        } catalog;
        // The table is given the alias a, so conditions written with that alias and conditions
        // without one both refer to it.
        const db::sql::TTranslatedSql tr = db::sql::TranslateSql(
            QStringLiteral("SELECT a.rowid FROM t a WHERE ") + condition, catalog);
        const QByteArray sql = tr.Sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.constData();
        std::vector<qint64> rows;
        // If prepare failed, the statement is null: the loop is skipped and sqlite3_finalize does
        // nothing with null, so the test reports the SQL error and an empty result.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        return rows;
    }

    sqlite3* db_ = nullptr;
};

} // namespace

// Each record is found by its key alone, for every field type, whatever the
// value holds: apostrophes, brackets and connector words, decimal commas,
// doubles that differ in the last bit, timestamps that differ by a millisecond.
TEST_F(KeyTable, EveryRecordIsFoundByItsKey)
{
    // Each text would change the condition if it were written out carelessly. "A)or(1=1" left bare
    // would close the bracket and add a part that holds for every row, "1,5" looks like a number,
    // and the spaces in " lead" and "trail " would be lost.
    const QString texts[] = {
        QStringLiteral("FV"),         QStringLiteral("O'Neil"),     QStringLiteral("A)or(1=1"),
        QStringLiteral("x and y"),    QStringLiteral("1,5"),        QStringLiteral(" lead"),
        QStringLiteral("trail "),     QStringLiteral("Čeština"),    QStringLiteral("[x]"),
        QStringLiteral("a')or('1'='1"), QStringLiteral("or"),       QStringLiteral("2004/0015"),
    };
    // The sum 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a number written with too few
    // digits would find two records or the wrong one. The extremes 5e-324 and max() check that the
    // text reads back as the same double.
    const double numbers[] = {
        0.1 + 0.2, 0.3, 1e-7, 123456.789, -2.5, 1e20, 15.0, 5e-324,
        std::numeric_limits<double>::max(), 1.0 / 3, -0.1, 2.675,
    };
    const QDateTime base(QDate(2026, 12, 14), QTime(9, 5, 7, 123));
    // The neighbours lie one millisecond, second, minute, hour and day from the base, so dropping
    // any part of the time would make two records equal. Years 1 and 9999 check the four-digit
    // year.
    const QDateTime stamps[] = {
        base, base.addMSecs(1), QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), base.addDays(1), base.addSecs(1),
        base.addMSecs(-1), base.addSecs(60), base.addSecs(3600), base.addDays(-400),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
    };
    // 9007199254740993 is 2^53 + 1, which a double can't hold: through one it would become ...992.
    // 2147483648 is one more than a 32-bit integer holds.
    const qint64 integers[] = {15, -1, 0, 9007199254740993LL, 2147483648LL, -9223372036854775807LL,
                               1, 2, 3, 4, 5, 6};

    std::vector<std::pair<qint64, std::vector<TKeyValue>>> records;
    for (int i = 0; i < 12; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i * 37);
        // Each step adds an hour and a millisecond: record 11 gets 11:00:00.011, still within the
        // day, so all twelve times differ.
        const QTime time = QTime(0, 0).addMSecs(i * 3600001);
        // True for six records and false for six, so this field alone can't identify a record.
        const bool valid = i % 2 == 0;
        const qint64 rid = Insert({texts[i], integers[i], numbers[i], stamps[i], day, time, valid});
        records.push_back({rid,
                           {{QStringLiteral("Rada"), TFieldType::ftString, texts[i]},
                            {QStringLiteral("Cislo"), TFieldType::ftInteger, integers[i]},
                            {QStringLiteral("Hmotnost"), TFieldType::ftFloat, numbers[i]},
                            {QStringLiteral("Zmeneno"), TFieldType::ftDateTime, stamps[i]},
                            {QStringLiteral("Datum"), TFieldType::ftDate, day},
                            {QStringLiteral("Cas"), TFieldType::ftTime, time},
                            {QStringLiteral("Plati"), TFieldType::ftBoolean, valid}}});
    }

    // Starts only after all twelve records are stored, so each search could also hit eleven wrong
    // rows.
    for (const auto& [rid, fields] : records) {
        // every field alone (but the Boolean) and a key of a text and a number
        for (size_t f = 0; f + 1 < fields.size(); ++f) {
            // The loop stops before the last field, the Boolean, which is tested below together
            // with the weight.
            const QString condition = GetKeyCondition({fields[f]});
            EXPECT_EQ(Find(condition), std::vector<qint64>{rid}) << condition.toStdString();
        }
        const QString pair = GetKeyCondition({fields[0], fields[1]});
        EXPECT_EQ(Find(pair), std::vector<qint64>{rid}) << pair.toStdString();
        const QString withBool = GetKeyCondition({fields[6], fields[2]});
        EXPECT_EQ(Find(withBool), std::vector<qint64>{rid}) << withBool.toStdString();

        // the same keys in an SQL text, with and without an alias
        for (size_t f = 0; f + 1 < fields.size(); ++f) {
            const QString sql = GetKeyConditionQuoted(QStringLiteral("a"), {fields[f]});
            EXPECT_EQ(FindSql(sql), std::vector<qint64>{rid}) << sql.toStdString();
        }
        // An empty alias leaves the names bare, which works because the query has a single table.
        const QString sqlPair = GetKeyConditionQuoted(QString(), {fields[0], fields[1], fields[6]});
        EXPECT_EQ(FindSql(sqlPair), std::vector<qint64>{rid}) << sqlPair.toStdString();
    }
}

// An or-chain of key conditions (a set of records) finds exactly those records.
TEST_F(KeyTable, OrChainOfKeysFindsTheSet)
{
    std::vector<qint64> wanted;
    QStringList parts;
    for (int i = 0; i < 6; ++i) {
        // Odd numbers get an apostrophe, as in "R'1", so the chain mixes bare and quoted values.
        const QString rada = i % 2 ? QStringLiteral("R'%1").arg(i) : QStringLiteral("R%1").arg(i);
        const double weight = 0.1 * i + 0.2;
        const qint64 rid = Insert({rada, qint64(i), weight, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, i)),
                                   QDate(2026, 1, 1 + i), QTime(1, 0), true});
        // Leaves out 1 and 4, so the chain must find records 0, 2, 3 and 5 and pass over rows
        // between them.
        if (i % 3 != 1) {
            wanted.push_back(rid);
            parts << GetKeyCondition({{QStringLiteral("Rada"), TFieldType::ftString, rada},
                                      {QStringLiteral("Hmotnost"), TFieldType::ftFloat, weight}});
        }
    }
    // Each part is already "(Rada=...)and(Hmotnost=...)". The outer brackets keep such a pair
    // together when the parts are joined by "or".
    const QString chain = QStringLiteral("(") + parts.join(QStringLiteral(")or(")) + QStringLiteral(")");
    EXPECT_EQ(Find(chain), wanted) << chain.toStdString();
}

// A text key ending in "*" is a prefix in the filter language; with whole-value
// comparison it finds its own record only.
TEST_F(KeyTable, StarAtTheEndNeedsWholeValueComparison)
{
    const qint64 star = Insert({QStringLiteral("AB*"), qint64(1), 1.0, QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                QDate(2026, 1, 1), QTime(0, 0), true});
    // The row that a prefix search for "AB" would also find.
    Insert({QStringLiteral("ABC"), qint64(2), 2.0, QDateTime(QDate(2026, 1, 2), QTime(0, 0)),
            QDate(2026, 1, 2), QTime(0, 0), true});
    const QString c = GetKeyCondition({{QStringLiteral("Rada"), TFieldType::ftString, QStringLiteral("AB*")}});
    // The key's text is the same in either mode; the option alone decides that the star is an
    // ordinary character. Whoever searches by a text key has to set it.
    EXPECT_EQ(Find(c, /*noPartialCompare=*/true), std::vector<qint64>{star});
}

// A record whose key fields are empty is found by its (empty) key too.
TEST_F(KeyTable, EmptyKeyValuesFindTheirRecord)
{
    // A filled record that an empty key must not match.
    Insert({QStringLiteral("X"), qint64(1), 1.0, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDate(2026, 1, 1),
            QTime(0, 0), true});
    // The text is stored as '' and the others as NULL, while the key below gives a null for all of
    // them. The condition for a text must therefore accept '' for a null value.
    const qint64 empty = Insert({QString(""), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    const std::vector<TKeyValue> keys = {
        {QStringLiteral("Rada"), TFieldType::ftString, QVariant()},
        {QStringLiteral("Cislo"), TFieldType::ftInteger, QVariant()},
        {QStringLiteral("Hmotnost"), TFieldType::ftFloat, QVariant()},
        {QStringLiteral("Zmeneno"), TFieldType::ftDateTime, QVariant()},
        {QStringLiteral("Plati"), TFieldType::ftBoolean, QVariant()},
    };
    EXPECT_EQ(Find(GetKeyCondition(keys)), std::vector<qint64>{empty}) << GetKeyCondition(keys).toStdString();
    EXPECT_EQ(FindSql(GetKeyConditionQuoted(QStringLiteral("a"), keys)), std::vector<qint64>{empty})
        << GetKeyConditionQuoted(QStringLiteral("a"), keys).toStdString();
}
