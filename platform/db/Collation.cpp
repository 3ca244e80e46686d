#include "platform/db/Collation.h"

#include "platform/db/DBError.h"
#include "platform/db/FieldTypes.h"
#include "platform/error/ErrorText.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace orbela::db {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// One pair of collators per process. ucol_strcoll* on a shared collator is
// thread-safe (ICU documents the compare functions as const operations).
struct CzechCollators {
    CollatorPtr cs; // tertiary
    CollatorPtr ci; // secondary
};

const CzechCollators& Collators()
{
    static CzechCollators c = [] {
        CzechCollators r;
        UErrorCode st = U_ZERO_ERROR;
        r.cs.reset(ucol_open("cs", &st));
        if (U_FAILURE(st) || !r.cs)
            throw EDBEngineError(kErrGeneral, QStringLiteral("Chybí česká řadicí tabulka ICU."));
        ucol_setStrength(r.cs.get(), UCOL_TERTIARY);
        st = U_ZERO_ERROR;
        r.ci.reset(ucol_open("cs", &st));
        if (U_FAILURE(st) || !r.ci)
            throw EDBEngineError(kErrGeneral, QStringLiteral("Chybí česká řadicí tabulka ICU."));
        ucol_setStrength(r.ci.get(), UCOL_SECONDARY);
        return r;
    }();
    return c;
}

int CompareUtf8(const UCollator* coll, const char* a, int na, const char* b, int nb, bool tieBreak)
{
    // The same bytes are equal under either strength and the tie-break: an
    // index scanned over one key (a series' rows) compares mostly such pairs.
    if (na == nb && std::memcmp(a, b, size_t(na)) == 0)
        return 0;
    UErrorCode st = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(coll, a, na, b, nb, &st);
    if (U_FAILURE(st))
        r = UCOL_EQUAL;
    if (r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    if (!tieBreak)
        return 0;
    // Code-point tie-break: UTF-8 byte order is code-point order.
    int n = std::min(na, nb);
    int c = std::memcmp(a, b, size_t(n));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int CollateCZ(void* arg, int na, const void* a, int nb, const void* b)
{
    (void)arg;
    return CompareUtf8(Collators().cs.get(), static_cast<const char*>(a), na,
                       static_cast<const char*>(b), nb, true);
}

int CollateCZ_CI(void* arg, int na, const void* a, int nb, const void* b)
{
    (void)arg;
    return CompareUtf8(Collators().ci.get(), static_cast<const char*>(a), na,
                       static_cast<const char*>(b), nb, false);
}

bool PrefixMatchUtf16(const char16_t* v, int nv, const char16_t* p, int np, bool ci)
{
    if (np == 0)
        return true;
    if (nv < np)
        return false;
    if (nv > np) {
        // The prefix must end on a character boundary of the value: a combining
        // mark or the low half of a surrogate pair would change the last character.
        char16_t next = v[np];
        if (next >= 0xDC00 && next <= 0xDFFF)
            return false;
        if (u_getCombiningClass(next) != 0 || (U_GET_GC_MASK(next) & U_GC_M_MASK))
            return false;
    }
    const UCollator* coll = ci ? Collators().ci.get() : Collators().cs.get();
    return ucol_strcoll(coll, reinterpret_cast<const UChar*>(v), np,
                        reinterpret_cast<const UChar*>(p), np) == UCOL_EQUAL;
}

void FnCzPrefix(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 3) {
        sqlite3_result_error(ctx, "CZ_PREFIX takes 3 arguments", -1);
        return;
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const bool ci = sqlite3_value_int(argv[2]) != 0;
    const void* p = sqlite3_value_text16(argv[1]);
    int np = sqlite3_value_bytes16(argv[1]) / 2;
    if (np == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // Copy the prefix: reading the second argument's text may invalidate the first.
    std::u16string prefix(static_cast<const char16_t*>(p), size_t(np));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const void* v = sqlite3_value_text16(argv[0]);
    int nv = sqlite3_value_bytes16(argv[0]) / 2;
    sqlite3_result_int(ctx, PrefixMatchUtf16(static_cast<const char16_t*>(v), nv,
                                             prefix.data(), np, ci) ? 1 : 0);
}

} // namespace

void RegisterCzechCollations(sqlite3* db)
{
    (void)Collators(); // fails early when ICU lacks Czech
    int rc = sqlite3_create_collation_v2(db, kCollationCZ, SQLITE_UTF8, nullptr, CollateCZ, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, kCollationCZ_CI, SQLITE_UTF8, nullptr, CollateCZ_CI, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, kFunctionCzPrefix, 3,
                                        SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, FnCzPrefix, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EDBEngineError(kErrGeneral, QStringLiteral("Nelze zaregistrovat české řazení: %1")
                                              .arg(error::EngineFault(db, rc, QString())), rc);
}

QString CzechCollationVersion()
{
    UVersionInfo v;
    ucol_getVersion(Collators().cs.get(), v);
    char buf[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(v, buf);
    return QString::fromLatin1(buf);
}

int CompareCzech(const QString& a, const QString& b, bool ci)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return CompareUtf8(ci ? Collators().ci.get() : Collators().cs.get(), ua.constData(),
                       int(ua.size()), ub.constData(), int(ub.size()), !ci);
}

bool CzechPrefixMatches(const QString& value, const QString& prefix, bool ci)
{
    return PrefixMatchUtf16(reinterpret_cast<const char16_t*>(value.utf16()), int(value.size()),
                            reinterpret_cast<const char16_t*>(prefix.utf16()), int(prefix.size()), ci);
}

QString CzechPrefixUpperBound(const QString& prefix)
{
    // U+FFFF carries ICU's highest primary weight and is meant for upper bounds.
    // A prefix ending in "c" may continue as the contraction "ch", which sorts after
    // "h": "Bach…" lies above "Bac\uFFFF", so the bound must reach past "Bach\uFFFF".
    QString up = prefix;
    if (!up.isEmpty() && (up.back() == u'c' || up.back() == u'C'))
        up += u'h';
    up += QChar(0xFFFF);
    up += QChar(0xFFFF);
    return up;
}

} // namespace orbela::db
