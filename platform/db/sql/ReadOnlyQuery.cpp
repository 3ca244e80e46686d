/*
 * Runs a report's SELECT on an SQLite connection under hooks that deny writing and cap the time,
 * the size of a value and the size of the answer. RunReportSql translates the text and passes it
 * to RunReadOnlyQuery, which installs THooks, compiles, checks and binds the statement, then steps
 * it and hands each row to a reader. The hooks and the replaced text functions share one TGuard
 * per run: a callback can only stop the statement, so it notes the reason there and the runner
 * turns the note into an ESqlError. The guard must outlive the hooks, and the hooks must outlive
 * the statement, which the order of declarations ensures.
 */
#include "platform/db/sql/ReadOnlyQuery.h"
#include "platform/error/ErrorText.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <sqlite3.h>
#include <string>
#include <unordered_set>

namespace orbela::db::sql {

namespace {

// The reason goes in the middle of the message, so callers pass a whole clause ending with its
// full stop.
QString Refused(const QString& why)
{
    return QStringLiteral("SQL sestavy bylo odmítnuto: %1 Sestava smí data jen číst.").arg(why);
}

// Built once, on first use. Names go in as HarmlessSqlFunctions spells them while Authorize looks
// them up in lower case, so an entry with a capital letter would never match.
const QSet<QString>& FunctionSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString& f : HarmlessSqlFunctions())
            s.insert(f);
        return s;
    }();
    return set;
}

// The record of one run. SQLite keeps a bare pointer to it while THooks lives, so it must stay at
// one address until the hooks are gone.
struct TGuard {
    QString denied;   // first refused action, for the message
    // Has a meaning only when hasDeadline is set.
    std::chrono::steady_clock::time_point deadline;
    bool hasDeadline = false;
    // Not owned; null means the run cannot be cancelled. It is read during the whole run, so the
    // flag must live at least that long.
    const std::atomic<bool>* cancel = nullptr;
    bool timedOut = false;
    bool cancelled = false;
    bool tooBig = false;
};

// What the two arguments hold depends on the action: the table name comes in the first, but for
// SQLITE_FUNCTION the function name is in the second. An action without wording of its own is
// shown by its number.
QString ActionName(int action, const char* a, const char* b)
{
    const QString arg1 = a ? QString::fromUtf8(a) : QString();
    const QString arg2 = b ? QString::fromUtf8(b) : QString();
    switch (action) {
    case SQLITE_INSERT: return QStringLiteral("zápis do tabulky %1").arg(arg1);
    case SQLITE_UPDATE: return QStringLiteral("změna tabulky %1").arg(arg1);
    case SQLITE_DELETE: return QStringLiteral("mazání z tabulky %1").arg(arg1);
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE: return QStringLiteral("zrušení tabulky %1").arg(arg1);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE: return QStringLiteral("vytvoření tabulky %1").arg(arg1);
    case SQLITE_ATTACH: return QStringLiteral("připojení databáze (ATTACH)");
    case SQLITE_DETACH: return QStringLiteral("odpojení databáze (DETACH)");
    case SQLITE_PRAGMA: return QStringLiteral("příkaz PRAGMA %1").arg(arg1);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: return QStringLiteral("řízení transakce");
    case SQLITE_FUNCTION: return QStringLiteral("funkce %1").arg(arg2);
    case SQLITE_ALTER_TABLE: return QStringLiteral("změna struktury tabulky");
    default: return QStringLiteral("operace %1").arg(action);
    }
}

// SQLite calls this while it compiles a statement, once for each thing the statement would do. It
// is a list of what is allowed: an action not named here is denied, including one that a newer
// SQLite may add. SQLITE_DENY makes the compilation fail. DELETE FROM t, for instance, arrives
// with a = "t" and leaves "mazání z tabulky t" in denied.
int Authorize(void* user, int action, const char* a, const char* b, const char*, const char*)
{
    auto* g = static_cast<TGuard*>(user);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // Function names ignore case in SQL, so COUNT and count must both find the entry "count".
        if (b && FunctionSet().contains(QString::fromUtf8(b).toLower()))
            return SQLITE_OK;
        break;
    default:
        break;
    }
    if (g->denied.isEmpty())
        g->denied = ActionName(action, a, b);
    return SQLITE_DENY;
}

// Called by SQLite at intervals while a statement runs; a result other than 0 makes sqlite3_step
// give up with an interrupt. That code does not say why, hence the flags. Cancelling is tested
// first, so it wins when the time has run out as well.
int Progress(void* user)
{
    auto* g = static_cast<TGuard*>(user);
    if (g->cancel && g->cancel->load()) {
        g->cancelled = true;
        return 1;
    }
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 1;
    }
    return 0;
}

// --- text functions in bounded time ----------------------------------------------
// The progress handler cannot interrupt one function call. The built-in instr,
// replace and trim with a set of characters compare every position of the text
// with the whole pattern: on a few megabytes of text one call runs for minutes.
// On a connection that runs report SQL they are replaced (for good: SQLite
// cannot bring a built-in back once it was overridden) by versions linear in
// their input, with the same results; LIKE and GLOB (text × pattern at worst)
// are refused as over the time limit when that product exceeds what one call
// may cost while report SQL runs.

constexpr qint64 kMaxPatternWork = 20'000'000; // tens of milliseconds at most
constexpr int kMaxLikePattern = 1000;          // bytes of a LIKE or GLOB pattern

// The guard of the report statement running on this thread, if any.
thread_local TGuard* tGuard = nullptr;

// A view into memory owned by an sqlite3_value, not a copy. It holds only during the function
// call, and p is null for SQL NULL.
struct TBytes {
    const char* p = nullptr;
    qsizetype n = 0;
};

// A value as UTF-8 text (numbers and blobs converted as SQLite converts them).
TBytes TextOf(sqlite3_value* v)
{
    TBytes b;
    // The text must be asked for before the length: this call may convert the value, and the
    // length is then that of the converted UTF-8 text.
    b.p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    b.n = sqlite3_value_bytes(v);
    return b;
}

// True for the second and later bytes of a UTF-8 character, which have the form 10xxxxxx. In "č"
// (C4 8D) the byte C4 gives C0 and begins the character, while 8D gives 80 and continues it.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void BoundedInstr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Returning without setting a result gives SQL NULL, here and in the functions below.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    // Only two blobs are compared and counted by bytes. A blob paired with a text is treated as
    // text.
    const bool bytes = sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_value_type(argv[1]) == SQLITE_BLOB;
    TBytes h, n;
    if (bytes) {
        // An empty blob may come with a null pointer. It is not followed: an empty pattern returns
        // 1 below, and an empty first argument skips the loop.
        h = {static_cast<const char*>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0])};
        n = {static_cast<const char*>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1])};
    } else {
        h = TextOf(argv[0]);
        n = TextOf(argv[1]);
        // NULL was ruled out above, so a missing text here means that the conversion ran out of
        // memory.
        if (!h.p || !n.p) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // An empty pattern is found at position 1, even in an empty text.
    if (n.n == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // A text matches only where a character begins, as the built-in steps.
    qsizetype from = 0;
    // The condition keeps h.n - from at least as large as the pattern, so the size given to memmem
    // cannot go below zero.
    while (from + n.n <= h.n) {
        const void* at = ::memmem(h.p + from, size_t(h.n - from), n.p, size_t(n.n));
        if (!at)
            break;
        const qsizetype pos = static_cast<const char*>(at) - h.p;
        if (bytes) {
            sqlite3_result_int64(ctx, pos + 1);
            return;
        }
        if (!Continuation(h.p[pos])) {
            // Turns the byte offset into a position counted from 1 by adding the characters that
            // begin before it. For instr('žába', 'b') the match is at byte 4, where ž and á take
            // two bytes each, so the result is 1 + 2 = 3.
            qint64 chars = 1;
            for (qsizetype i = 0; i < pos; ++i)
                chars += Continuation(h.p[i]) ? 0 : 1;
            sqlite3_result_int64(ctx, chars);
            return;
        }
        // The match began inside a character. The search goes on one byte further rather than past
        // the whole pattern, so an overlapping match is still found.
        from = pos + 1;
    }
    sqlite3_result_int(ctx, 0);
}

// Copies the text between matches and puts the replacement in place of each match, going on behind
// the match, so inserted text is not searched again. replace('aaa', 'aa', 'b') appends "b",
// continues at byte 2, finds nothing more and appends the last "a", giving "ba".
void BoundedReplace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const TBytes str = TextOf(argv[0]);
    if (!str.p)
        return;
    const TBytes pat = TextOf(argv[1]);
    if (!pat.p)
        return;
    // Tested before the replacement is read, so an empty pattern returns the text even when the
    // replacement is NULL. Without this the loop would not end: an empty pattern matches at once
    // and from would not move.
    if (pat.n == 0) {
        sqlite3_result_text64(ctx, str.p, sqlite3_uint64(str.n), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const TBytes rep = TextOf(argv[2]);
    if (!rep.p)
        return;
    // The argument -1 only reads the limit. During a report this is the lower value set by THooks.
    const qsizetype limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    std::string out;
    qsizetype from = 0;
    for (;;) {
        const void* at = ::memmem(str.p + from, size_t(str.n - from), pat.p, size_t(pat.n));
        const qsizetype pos = at ? static_cast<const char*>(at) - str.p : str.n;
        out.append(str.p + from, size_t(pos - from));
        if (at)
            out.append(rep.p, size_t(rep.n));
        // Checked after each piece, so out can pass the limit by no more than one stretch of text
        // and one replacement before the call gives up.
        if (qsizetype(out.size()) > limit) {
            sqlite3_result_error_toobig(ctx);
            return;
        }
        if (!at)
            break;
        from = pos + pat.n;
    }
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// trim, ltrim and rtrim with a set of characters (user data: 1 left, 2 right, 3 both).
void BoundedTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const TBytes str = TextOf(argv[0]);
    if (!str.p)
        return;
    const TBytes set = TextOf(argv[1]);
    if (!set.p)
        return;
    // Holds whole characters, each as its UTF-8 bytes, so one lookup decides about a character
    // however long the set is. Comparing single bytes instead could cut a character of the text in
    // half.
    std::unordered_set<std::string> chars;
    for (qsizetype i = 0; i < set.n;) {
        qsizetype e = i + 1;
        while (e < set.n && Continuation(set.p[e]))
            ++e;
        chars.emplace(set.p + i, size_t(e - i));
        i = e;
    }
    const int flags = int(reinterpret_cast<quintptr>(sqlite3_user_data(ctx)));
    // The result is the range from b up to but not including e. For trim('xxaxx', 'x') the left
    // pass moves b to 2 and the right pass moves e to 3, which leaves 'a'. When everything is
    // trimmed, b meets e and the result is an empty text, not NULL.
    qsizetype b = 0, e = str.n;
    if (!chars.empty() && (flags & 1)) {
        while (b < e) {
            qsizetype c = b + 1;
            while (c < e && Continuation(str.p[c]))
                ++c;
            if (!chars.count(std::string(str.p + b, size_t(c - b))))
                break;
            b = c;
        }
    }
    if (!chars.empty() && (flags & 2)) {
        while (e > b) {
            // From the right the start of the last character is not known, so c steps back over
            // continuation bytes to the byte that begins it.
            qsizetype c = e - 1;
            while (c > b && Continuation(str.p[c]))
                --c;
            if (!chars.count(std::string(str.p + c, size_t(e - c))))
                break;
            e = c;
        }
    }
    sqlite3_result_text64(ctx, str.p + b, sqlite3_uint64(e - b), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// like(pattern, text [, escape]) and glob(pattern, text).
template <bool Glob>
void BoundedMatch(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // x LIKE y reaches SQLite functions as like(y, x), so the pattern is the first argument.
    const TBytes pat = TextOf(argv[0]);
    const TBytes str = TextOf(argv[1]);
    if (pat.n > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    unsigned escape = 0;
    if (argc == 3) {
        const TBytes esc = TextOf(argv[2]);
        if (!esc.p)
            return;
        const QString e = QString::fromUtf8(esc.p, esc.n);
        // Counted in code points, because a character outside the basic plane takes two units in a
        // QString and would otherwise be refused as two characters.
        if (e.toUcs4().size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.toUcs4().front();
    }
    if (!pat.p || !str.p)
        return;
    TGuard* g = tGuard;
    // Pattern length times text length is the worst case of the matcher. A pattern of 500 bytes on
    // a text of 100,000 gives 50,000,000 and is refused; 20 bytes on 1,000,000 gives exactly
    // 20,000,000 and still runs. Without a time limit, or outside a report run, no product is
    // refused.
    if (g && g->hasDeadline && qint64(pat.n) * qint64(str.n) > kMaxPatternWork) {
        // The one call would outlast what the time limit leaves to the statement.
        g->timedOut = true;
        sqlite3_result_error(ctx, "interrupted", -1);
        return;
    }
    // Both SQLite functions return 0 for a match, like strcmp. An escape of 0 means that there is
    // none.
    const int r = Glob ? sqlite3_strglob(pat.p, str.p) : sqlite3_strlike(pat.p, str.p, escape);
    sqlite3_result_int(ctx, r == 0 ? 1 : 0);
}

// printf and format. The built-in pads a value or repeats a character as often
// as a width or precision asks, in one call (printf('%.*c', 2000000000, 'x')
// runs for seconds and is only cut at the length limit at its end). This one
// refuses a width or precision beyond the length limit before anything is
// formatted, and formats each conversion by SQLite's own formatter with the
// argument the built-in would take, so results are the built-in's.
void BoundedPrintf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1)
        return;
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!p)
        return;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const qint64 limit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
    // Index of the next unused argument, shared by the three readers below. They must be called in
    // the order width, precision, value, or the values would shift. A missing argument counts as
    // 0, 0.0 or NULL.
    int next = 1;
    const auto intArg = [&]() -> sqlite3_int64 { return next < argc ? sqlite3_value_int64(argv[next++]) : 0; };
    const auto doubleArg = [&]() -> double { return next < argc ? sqlite3_value_double(argv[next++]) : 0.0; };
    const auto textArg = [&]() -> const char* {
        return next < argc ? reinterpret_cast<const char*>(sqlite3_value_text(argv[next++])) : nullptr;
    };
    // A width or precision from digits, held just past the limit.
    const auto digits = [&](std::string& conversion) {
        qint64 v = 0;
        while (*p >= '0' && *p <= '9') {
            // Stops the number from overflowing on a long run of digits. With a limit of
            // 16,777,216 the value stays at 16,777,217 whatever digits follow, which is enough for
            // the test against the limit to refuse it.
            v = std::min<qint64>(v * 10 + (*p - '0'), limit + 1);
            conversion += *p++;
        }
        return v;
    };
    // Must reach sqlite3_str_finish, which releases it, so the loop is left only by break or by
    // its condition, not by return.
    sqlite3_str* out = sqlite3_str_new(db);
    bool tooBig = false;
    // Each turn copies the plain text up to the next percent sign, rebuilds one conversion with
    // every star replaced by its number, and lets SQLite format it. For '%-*d' with 5 and 42 the
    // conversion grows from "%-" to "%-5" and is passed on as "%-5lld" with the value 42.
    while (*p && !tooBig) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            sqlite3_str_appendall(out, p);
            break;
        }
        if (percent > p)   // nothing appended stays NULL, as with the built-in
            sqlite3_str_append(out, p, int(percent - p));
        p = percent + 1;
        if (!*p) {
            sqlite3_str_append(out, "%", 1);
            break;
        }
        std::string conversion = "%";
        // The test of *p has to come first, since strchr also finds the terminating zero and the
        // loop would run past the end.
        while (*p && std::strchr("-+ #!0,", *p))
            conversion += *p++;
        qint64 width = 0, precision = 0;
        if (*p == '*') {
            ++p;
            int w = int(intArg());   // the built-in takes an int
            if (w < 0) {
                conversion += '-';
                // A negative width means left alignment by its size, so -5 becomes "-5" in the
                // conversion. The smallest int has no positive counterpart and counts as 0.
                w = w >= -2147483647 ? -w : 0;
            }
            width = w;
            conversion += std::to_string(w);
        } else {
            width = digits(conversion);
        }
        if (*p == '.') {
            ++p;
            conversion += '.';
            if (*p == '*') {
                ++p;
                int n = int(intArg());
                if (n < 0)
                    n = n >= -2147483647 ? -n : 0;
                precision = n;
                conversion += std::to_string(n);
            } else {
                precision = digits(conversion);
            }
        }
        // Must stand before any formatting, since the padding itself is the cost to be avoided.
        if (width > limit || precision > limit) {
            tooBig = true;
            break;
        }
        // Length marks are dropped because the integer branch adds its own "ll".
        while (*p == 'l')
            ++p;
        const char c = *p;
        if (!c)
            break;
        ++p;
        switch (c) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p': case 'r':
            // intArg returns 64 bits, so the conversion has to say "ll"; otherwise the formatter
            // would read an argument of another size.
            sqlite3_str_appendf(out, (conversion + "ll" + c).c_str(), intArg());
            break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            sqlite3_str_appendf(out, (conversion + c).c_str(), doubleArg());
            break;
        case 's': case 'z':   // 'z' would free the text it is given
            sqlite3_str_appendf(out, (conversion + 's').c_str(), textArg());
            break;
        case 'q': case 'Q': case 'w':
            sqlite3_str_appendf(out, (conversion + c).c_str(), textArg());
            break;
        case 'c': {
            // The first character of the text, by its code point.
            const char* t = textArg();
            // A UTF-8 character has at most four bytes, so four are enough to decode the first
            // one, and a following character that gets cut does no harm. '€uro' gives the bytes of
            // "€u", of which only € is used. NULL and an empty text give code 0.
            const QString first = t ? QString::fromUtf8(t, qMin<qsizetype>(4, qsizetype(std::strlen(t)))) : QString();
            const unsigned code = first.isEmpty() ? 0u : unsigned(first.toUcs4().front());
            sqlite3_str_appendf(out, (conversion + 'c').c_str(), code);
            break;
        }
        case 'n':
            break;
        case '%':
            sqlite3_str_appendf(out, (conversion + '%').c_str());
            break;
        default:
            // As the built-in: an unknown conversion ends the text.
            p = "";
            break;
        }
        // The builder stops growing once it has failed, so further turns would be wasted work.
        tooBig = sqlite3_str_errcode(out) == SQLITE_TOOBIG || sqlite3_str_length(out) > limit;
    }
    // The error and the length have to be read before sqlite3_str_finish, which destroys the
    // builder.
    const int error = sqlite3_str_errcode(out);
    const int n = sqlite3_str_length(out);
    char* text = sqlite3_str_finish(out);
    if (tooBig || error == SQLITE_TOOBIG) {
        sqlite3_free(text);
        sqlite3_result_error_toobig(ctx);
    } else if (error == SQLITE_NOMEM) {
        sqlite3_free(text);
        sqlite3_result_error_nomem(ctx);
    } else if (text) {
        // Hands the buffer over to SQLite, which frees it with sqlite3_free; the branches above
        // free it themselves. When nothing was built, text is null and the result stays NULL.
        sqlite3_result_text64(ctx, text, sqlite3_uint64(n), sqlite3_free, SQLITE_UTF8);
    }
}

struct TBoundedFunction {
    const char* name;
    // The number of arguments, or -1 for any number.
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    quintptr flags; // user data (trim's sides)
};

// SQLite tells functions apart by name and number of arguments, so each form needs a row of its
// own. The one-argument trim, ltrim and rtrim are not listed and stay built in.
const TBoundedFunction kBoundedFunctions[] = {
    {"instr", 2, BoundedInstr, 0},
    {"replace", 3, BoundedReplace, 0},
    {"trim", 2, BoundedTrim, 3},
    {"ltrim", 2, BoundedTrim, 1},
    {"rtrim", 2, BoundedTrim, 2},
    {"like", 2, BoundedMatch<false>, 0},
    {"like", 3, BoundedMatch<false>, 0},
    {"glob", 2, BoundedMatch<true>, 0},
    {"printf", -1, BoundedPrintf, 0},
    {"format", -1, BoundedPrintf, 0},
};

// The connections that have the bounded functions. A marker function's
// destructor, which SQLite calls when the connection closes, takes each out.
std::mutex gBoundedMutex;
// Connections are known by address only. An entry left behind after closing would make a new
// connection at the same address look prepared, and it would run with the built-in functions.
std::set<sqlite3*> gBounded;

// SQLite also calls this destructor when registering the marker fails; erasing an entry that is
// not there does nothing.
void ForgetBounded(void* db)
{
    std::lock_guard lock(gBoundedMutex);
    gBounded.erase(static_cast<sqlite3*>(db));
}

// Registers the functions on first use of a connection. The mutex is not held during the
// registration, because SQLite may call ForgetBounded from there and that takes the same mutex.
void EnsureBoundedFunctions(sqlite3* db)
{
    {
        std::lock_guard lock(gBoundedMutex);
        if (gBounded.count(db))
            return;
    }
    for (const TBoundedFunction& f : kBoundedFunctions) {
        if (const int rc = sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                      reinterpret_cast<void*>(f.flags), f.fn, nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            throw ESqlError(QStringLiteral("Dotaz sestavy nelze spustit: %1").arg(error::EngineFault(db, rc, QString())));
    }
    auto marker = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); };
    // The connection itself is the marker's user data, and that is what ForgetBounded receives.
    // Report SQL cannot call the marker, as its name is not among the allowed functions.
    if (const int rc = sqlite3_create_function_v2(db, "orbela_bounded_text", 0, SQLITE_UTF8, db, marker, nullptr,
                                                  nullptr, ForgetBounded);
        rc != SQLITE_OK)
        throw ESqlError(QStringLiteral("Dotaz sestavy nelze spustit: %1").arg(error::EngineFault(db, rc, QString())));
    std::lock_guard lock(gBoundedMutex);
    // Entered only after everything succeeded. If a registration throws, the connection stays out
    // of the set and the next run registers the functions again.
    gBounded.insert(db);
}

// Authorizer, progress handler, limits and the guard of the bounded functions
// for the lifetime of one statement.
class THooks {
public:
    THooks(sqlite3* db, TGuard& g) : db_(db)
    {
        // Must come first because it can throw: the destructor of a half-built object does not
        // run, so hooks installed before it would stay on the connection with a pointer to a dead
        // guard.
        EnsureBoundedFunctions(db_);
        sqlite3_set_authorizer(db_, Authorize, &g);
        // SQLite calls Progress after roughly every 1000 instructions of its virtual machine. A
        // smaller number reacts sooner to cancelling but costs more on each query.
        sqlite3_progress_handler(db_, 1000, Progress, &g);
        // No value of an answer may grow beyond this (a doubling recursive CTE).
        length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        // sqlite3_limit returns the previous value, which is kept for the destructor to put back.
        pattern_ = sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePattern);
        // The guard of a run already going on this thread, or null; it becomes current again when
        // this one ends.
        outer_ = tGuard;
        tGuard = &g;
    }
    // The two limits and tGuard return to their earlier values, while the progress handler and the
    // authorizer are switched off altogether.
    ~THooks()
    {
        tGuard = outer_;
        sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, pattern_);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length_);
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
    }
private:
    // 16,777,216 bytes. A longer text or blob makes the statement fail with SQLite's "too big"
    // error.
    static constexpr int kMaxValueBytes = 16 * 1024 * 1024;
    sqlite3* db_;
    int length_ = 0;
    int pattern_ = 0;
    TGuard* outer_ = nullptr;
};

// Finalizes the statement on every way out, exceptions included. A null st is fine, as
// sqlite3_finalize ignores it. A copy would finalize the same statement twice, so holders must not
// be copied.
struct TStmtHolder {
    sqlite3_stmt* st = nullptr;
    ~TStmtHolder() { sqlite3_finalize(st); }
};

// Parameter indexes count from 1. Texts and blobs are passed as SQLITE_TRANSIENT so that SQLite
// copies them at once, since the local byte arrays are gone when this returns.
void Bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QDate: {
        // Written from year to day with leading zeros, so that comparing the texts gives the order
        // of the dates: '2024-03-05' comes before '2024-11-01'.
        const QByteArray u = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray u = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QTime: {
        const QByteArray u = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Goes by the type of the value in this row, not by the declared type of the column, so one column
// can give different kinds of QVariant in different rows. Texts and blobs are copied, as SQLite's
// buffers last only until the next step.
QVariant Value(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

// The first word of the text, past blanks, comments and opening brackets.
QString FirstWord(const QString& s)
{
    int i = 0;
    const int n = int(s.size());
    for (;;) {
        while (i < n && (s[i].isSpace() || s[i] == QLatin1Char('(')))
            ++i;
        if (s.mid(i, 2) == QLatin1String("--")) {
            const int e = s.indexOf(QLatin1Char('\n'), i);
            // Stops on the line end, which the next turn skips as a blank. A comment that is not
            // closed runs to the end, the word comes out empty and the caller refuses the text.
            i = e < 0 ? n : e;
            continue;
        }
        if (s.mid(i, 2) == QLatin1String("/*")) {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && s[j].isLetter())
        ++j;
    return s.mid(i, j - i).toLower();
}

} // namespace

// The only functions that Authorize lets report SQL call. Adding a name opens it to every report;
// it must be in lower case, and a function that writes or reaches outside the database does not
// belong here.
const QStringList& HarmlessSqlFunctions()
{
    static const QStringList list = {
        // aggregates
        QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("total"), QStringLiteral("avg"),
        QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("group_concat"),
        // values
        QStringLiteral("abs"), QStringLiteral("round"), QStringLiteral("coalesce"), QStringLiteral("ifnull"),
        QStringLiteral("nullif"), QStringLiteral("iif"), QStringLiteral("typeof"), QStringLiteral("sign"),
        QStringLiteral("floor"), QStringLiteral("ceil"), QStringLiteral("ceiling"), QStringLiteral("trunc"),
        QStringLiteral("mod"),
        // texts
        QStringLiteral("length"), QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("substr"),
        QStringLiteral("substring"), QStringLiteral("trim"), QStringLiteral("ltrim"), QStringLiteral("rtrim"),
        QStringLiteral("replace"), QStringLiteral("instr"), QStringLiteral("printf"), QStringLiteral("format"),
        QStringLiteral("char"), QStringLiteral("unicode"), QStringLiteral("like"), QStringLiteral("glob"),
        QStringLiteral("quote"), QStringLiteral("hex"),
        // dates
        QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("datetime"),
        QStringLiteral("julianday"), QStringLiteral("strftime"),
        // the layer's Czech prefix match
        QStringLiteral("cz_prefix"),
    };
    return list;
}

// Collects the rows in memory through the overload below. They join the answer only after that one
// returns, so an error leaves the caller with an exception and no partial rows.
TQueryAnswer RunReadOnlyQuery(sqlite3* db, const QString& sqliteSql, const QVariantMap& params,
                              const TReadOnlyOptions& options)
{
    std::vector<QVariantList> rows;
    TQueryAnswer answer = RunReadOnlyQuery(db, sqliteSql, params, options, [&rows](sqlite3_stmt* st, int columns) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << Value(st, i);
        rows.push_back(std::move(row));
    });
    answer.Rows = std::move(rows);
    return answer;
}

// Compiles, checks, binds and steps one statement, then reports a failure as ESqlError. The reader
// is called with the statement on its current row and should only read columns; stepping it there
// would lose rows. The returned answer describes the columns, while Rows stays empty here.
TQueryAnswer RunReadOnlyQuery(sqlite3* db, const QString& sqliteSql, const QVariantMap& params,
                              const TReadOnlyOptions& options, const TRowReader& read)
{
    TGuard guard;
    guard.cancel = options.Cancel;
    // Zero or less means no time limit. The clock starts before compiling, so that time counts
    // too.
    if (options.TimeLimitMs > 0) {
        guard.hasDeadline = true;
        guard.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.TimeLimitMs);
    }
    // Declared after the guard and before the statement: at the end the statement is finalized
    // first, then the hooks come off, and the guard goes last.
    THooks hooks(db, guard);

    const QByteArray utf8 = sqliteSql.toUtf8();
    TStmtHolder stmt;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt.st, &tail);
    if (rc != SQLITE_OK) {
        // Looked at first, because SQLite's own message for a denied action does not say what was
        // denied.
        if (!guard.denied.isEmpty())
            throw ESqlError(Refused(QStringLiteral("obsahuje %1.").arg(guard.denied)));
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: %1").arg(error::SqlFault(db, rc, sqliteSql)));
    }
    // A text of blanks and comments compiles without error but gives no statement.
    if (!stmt.st)
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: dotaz je prázdný."));
    // Only blanks and comments may follow the statement.
    {
        TStmtHolder next;
        const char* rest = tail;
        // SQLite itself decides whether something follows. After "SELECT 1; -- end" it returns OK
        // with no statement, after "SELECT 1; SELECT 2" a second statement, and on a rest that
        // does not compile an error; the last two are refused.
        const int rc2 = sqlite3_prepare_v2(db, rest, int(utf8.constData() + utf8.size() - rest), &next.st, nullptr);
        if (rc2 != SQLITE_OK || next.st)
            throw ESqlError(Refused(QStringLiteral("obsahuje více než jeden příkaz.")));
    }
    // From here on denied can be filled only while stepping, when SQLite compiles the statement
    // again after a change of the schema.
    guard.denied.clear();
    const QString word = FirstWord(sqliteSql);
    // The read-only test below does not cover this: EXPLAIN SELECT, for example, changes nothing,
    // yet its rows are not an answer of the query.
    if (word != u"select" && word != u"with" && word != u"values")
        throw ESqlError(Refused(QStringLiteral("není to dotaz SELECT.")));
    if (!sqlite3_stmt_readonly(stmt.st))
        throw ESqlError(Refused(QStringLiteral("příkaz by měnil data.")));

    const int count = sqlite3_bind_parameter_count(stmt.st);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt.st, i);
        // A plain ? has no name and ?5 is named "?5", so both are refused: values are found by
        // name only.
        if (!name || (name[0] != ':' && name[0] != '@' && name[0] != '$'))
            throw ESqlError(QStringLiteral("Chyba v SQL sestavy: nepojmenovaný parametr."));
        const QString key = QString::fromUtf8(name + 1);
        // :od, @od and $od all look for the key "od". An exact match is preferred; otherwise the
        // first key in map order that differs only in case is used.
        auto it = params.constFind(key);
        if (it == params.constEnd()) {
            // names of parameters ignore case, as the old engine's did
            bool found = false;
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(key, Qt::CaseInsensitive) == 0) {
                    Bind(stmt.st, i, p.value());
                    found = true;
                    break;
                }
            }
            if (!found)
                throw ESqlError(QStringLiteral("Chyba v SQL sestavy: chybí hodnota parametru %1.").arg(key));
        } else {
            Bind(stmt.st, i, *it);
        }
    }

    TQueryAnswer answer;
    const int columns = sqlite3_column_count(stmt.st);
    // The lists stay parallel, one entry per column in each. A computed column has no declared
    // type and no origin, which gives empty strings.
    for (int i = 0; i < columns; ++i) {
        answer.Columns << QString::fromUtf8(sqlite3_column_name(stmt.st, i));
        const char* decl = sqlite3_column_decltype(stmt.st, i);
        answer.DeclaredTypes << (decl ? QString::fromUtf8(decl) : QString());
        answer.OriginSchemas << QString::fromUtf8(sqlite3_column_database_name(stmt.st, i));
        answer.OriginTables << QString::fromUtf8(sqlite3_column_table_name(stmt.st, i));
        answer.OriginColumns << QString::fromUtf8(sqlite3_column_origin_name(stmt.st, i));
    }
    // What the answer takes as read: per row its list and values, per text its
    // UTF-16 characters, per blob its bytes.
    qint64 size = 0;
    const qint64 rowCost = qint64(sizeof(QVariantList)) + 32 + qint64(columns) * qint64(sizeof(QVariant));
    try {
        while ((rc = sqlite3_step(stmt.st)) == SQLITE_ROW) {
            size += rowCost;
            for (int i = 0; i < columns; ++i) {
                // One look at the column for its type and size (on this thread, while the row is current).
                sqlite3_value* v = sqlite3_column_value(stmt.st, i);
                const int type = sqlite3_value_type(v);
                // Twice the UTF-8 length is an upper bound of the UTF-16 size: "a" is counted as 2
                // bytes and takes 2, "č" is counted as 4 and takes 2. A text of 1000 bytes adds
                // 2032.
                if (type == SQLITE_TEXT)
                    size += 2 * qint64(sqlite3_value_bytes(v)) + 32;
                else if (type == SQLITE_BLOB)
                    size += qint64(sqlite3_value_bytes(v)) + 32;
            }
            // Tested before the row is read, so the row that would pass the limit is not copied.
            // Zero or less means no limit.
            if (options.MaxResultBytes > 0 && size > options.MaxResultBytes) {
                guard.tooBig = true;
                break;
            }
            read(stmt.st, columns);
        }
    } catch (const std::bad_alloc&) {
        // Memory can run out while the reader stores a row. Leaving by an exception still
        // finalizes the statement and removes the hooks.
        throw ESqlError(QStringLiteral("Pro výsledek dotazu sestavy nestačí paměť; dotaz byl přerušen."));
    }
    // Has to precede the test of rc: the loop was left by break with rc still SQLITE_ROW, which
    // would otherwise be reported as an SQL error.
    if (guard.tooBig) {
        throw ESqlError(QStringLiteral("Výsledek dotazu sestavy by zabral víc než %1 MB paměti; dotaz byl přerušen. "
                                       "Zužte prosím podmínky sestavy.")
                            .arg(options.MaxResultBytes / (1024 * 1024)));
    }
    // The code alone only says that the statement was stopped, so the guard's notes are asked
    // before the engine's message is used.
    if (rc != SQLITE_DONE) {
        if (guard.cancelled)
            throw ESqlError(QStringLiteral("Příprava sestavy byla přerušena."));
        if (guard.timedOut)
            throw ESqlError(QStringLiteral("Dotaz sestavy trval déle než %1 s a byl přerušen.")
                                .arg(options.TimeLimitMs / 1000.0));
        if (!guard.denied.isEmpty())
            throw ESqlError(Refused(QStringLiteral("obsahuje %1.").arg(guard.denied)));
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: %1").arg(error::SqlFault(db, rc, sqliteSql)));
    }
    return answer;
}

// The kind is checked on the translated text before SQLite sees it. RunReadOnlyQuery makes its own
// checks again, since it can also be called directly with SQL already in SQLite's dialect.
TQueryAnswer RunReportSql(sqlite3* db, const QString& reportSql, const ISqlCatalog& catalog,
                          const QVariantMap& params, const TReadOnlyOptions& options)
{
    const TTranslatedSql t = TranslateSql(reportSql, catalog);
    if (t.Kind != TTranslatedSql::TKind::Query)
        throw ESqlError(Refused(QStringLiteral("není to dotaz SELECT.")));
    return RunReadOnlyQuery(db, t.Sql, params, options);
}

} // namespace orbela::db::sql
