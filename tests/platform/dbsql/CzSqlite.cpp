#include "CzSqlite.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <cstring>

namespace orbela::test {

namespace {

struct TCollators {
    UCollator* tertiary = nullptr;
    UCollator* secondary = nullptr;
    TCollators()
    {
        UErrorCode e = U_ZERO_ERROR;
        tertiary = ucol_open("cs", &e);
        ucol_setStrength(tertiary, UCOL_TERTIARY);
        e = U_ZERO_ERROR;
        secondary = ucol_open("cs", &e);
        ucol_setStrength(secondary, UCOL_SECONDARY);
    }
};

TCollators& Collators()
{
    static TCollators c;
    return c;
}

int Compare(UCollator* coll, bool tieBreak, int n1, const void* s1, int n2, const void* s2)
{
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(coll, static_cast<const char*>(s1), n1,
                                                static_cast<const char*>(s2), n2, &e);
    if (r != UCOL_EQUAL || !tieBreak)
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    const int c = std::memcmp(s1, s2, size_t(std::min(n1, n2)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

int CollateCZ(void*, int n1, const void* s1, int n2, const void* s2)
{
    return Compare(Collators().tertiary, true, n1, s1, n2, s2);
}

int CollateCZ_CI(void*, int n1, const void* s1, int n2, const void* s2)
{
    return Compare(Collators().secondary, false, n1, s1, n2, s2);
}

void CzPrefix(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const char* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const bool ci = sqlite3_value_int(argv[2]) != 0;
    if (!p || !*p) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (!v) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int pn = sqlite3_value_bytes(argv[1]);
    const int vn = sqlite3_value_bytes(argv[0]);
    // As many characters of the value as the prefix has.
    int chars = 0;
    for (int i = 0; i < pn;) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(p), i, pn, c);
        ++chars;
    }
    int cut = 0;
    for (int k = 0; k < chars && cut < vn; ++k) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(v), cut, vn, c);
    }
    int count = 0;
    for (int i = 0; i < cut;) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(v), i, cut, c);
        ++count;
    }
    if (count < chars) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int r = ci ? Compare(Collators().secondary, false, cut, v, pn, p)
                     : Compare(Collators().tertiary, true, cut, v, pn, p);
    sqlite3_result_int(ctx, r == 0 ? 1 : 0);
}

} // namespace

void RegisterCzech(sqlite3* db)
{
    sqlite3_create_collation(db, "CZ", SQLITE_UTF8, nullptr, CollateCZ);
    sqlite3_create_collation(db, "CZ_CI", SQLITE_UTF8, nullptr, CollateCZ_CI);
    sqlite3_create_function(db, "CZ_PREFIX", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CzPrefix,
                            nullptr, nullptr);
}

void BindAll(sqlite3_stmt* st, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }
}

QVariant ColumnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

TTestDb::TTestDb(const QString& path)
{
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.toStdString();
    RegisterCzech(db_);
}

TTestDb::~TTestDb()
{
    sqlite3_close_v2(db_);
}

void TTestDb::exec(const QString& sql) const
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (err ? err : "?") << "\n" << sql.left(300).toStdString();
        sqlite3_free(err);
    }
}

std::vector<QVariantList> TTestDb::rows(const QString& sql, const QVariantList& params) const
{
    std::vector<QVariantList> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(db_) << "\n" << sql.left(400).toStdString();
        return out;
    }
    BindAll(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList r;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            r << ColumnValue(st, i);
        out.push_back(r);
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << "step failed: " << sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return out;
}

QVariantList TTestDb::column(const QString& sql, const QVariantList& params) const
{
    QVariantList out;
    for (const auto& r : rows(sql, params))
        out << r.value(0);
    return out;
}

} // namespace orbela::test
