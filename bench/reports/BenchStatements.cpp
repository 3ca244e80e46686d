// Recalculating a financial statement, beside its raw floor:
//
//   BM_RecalcVykaz/orbela  RecalcVykaz of a statement of 300 rows, each an
//                          account range (synthetic or analytic, of one of six
//                          value kinds), over a chart of 5,000 accounts: the
//                          chart read with its calculated fields, the formulas
//                          parsed, checked, ordered, evaluated and written
//   BM_RecalcVykaz/raw     hand-written SQLite: for each row one SUM over the
//                          same accounts by the chart's key, and its UPDATE, in
//                          one transaction
//
// The figure to read is orbela/raw. Both report the total of the values they
// wrote (counter "total"), which must be equal.

#include "ledger/BenchFirms.h"

#include "ledger/modules/TdmL.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "reports/statements/Vykaz.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace orbela;

namespace {

// Each synthetic account gets its own row plus kAnalytic analytic ones, so 500 * (1 + 9) gives the
// 5,000 accounts. kAnalytic has to match the suffix 009, which is written out both in Formula()
// and in the raw benchmark.
constexpr int kSynthetic = 500;   // 100 .. 599
constexpr int kAnalytic = 9;      // per synthetic account: 001 .. 009
constexpr int kRows = 300;
// The index is TRange::kind and also picks the prepared sum in the raw benchmark, whose column
// list follows the same order: 0 PM is PSMD, 3 OD is ObratD, 4 UM is PSMD + ObratMD. Reorder or
// extend both lists together, along with the next(6) that draws the kind.
const char* const kKinds[] = {"PM", "PD", "OM", "OD", "UM", "UD"};

// One row's range: the value kind, the ends and the level.
struct TRange {
    int kind = 0;
    int from = 0, to = 0; // synthetic accounts
    bool analytic = false;
    // Kind 0 from 120 to 125 gives PM120..125, or PM120001..125009 when analytic: the suffixes
    // take in the first analytic account of the lower end and the last one of the upper end.
    QString Formula() const
    {
        const QString suffix = analytic ? QStringLiteral("001") : QString();
        const QString upper = analytic ? QStringLiteral("009") : QString();
        return QStringLiteral("%1%2%3..%4%5").arg(QLatin1String(kKinds[kind])).arg(from).arg(suffix).arg(to).arg(upper);
    }
};

std::vector<TRange> Ranges()
{
    std::vector<TRange> ranges;
    unsigned seed = 7;
    // The fixed seed gives the same statement on every run. The high half of the state is used
    // because the low bits of such a generator repeat after short periods. Seed 7 first becomes
    // 3429651764, whose high half is 52332; 52332 % 6 is 0, so the first row is of kind PM.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < kRows; ++i) {
        TRange r;
        r.kind = int(next(6));
        // The start is at most 579 and the width at most 19, so the end reaches 598 at most and
        // stays within the chart. A width of 0 gives a range of one account.
        r.from = 100 + int(next(kSynthetic - 20));
        r.to = r.from + int(next(20));
        r.analytic = next(2) == 1;
        ranges.push_back(r);
    }
    return ranges;
}

class TStatementsEnvironment {
public:
    TStatementsEnvironment() : root_(QStringLiteral("statements")), ranges_(Ranges())
    {
        firm_ = root_.NewFirm(QStringLiteral("VYKAZY"));
        db::TSession s(root_.Run() + "/build-main.sqlite");
        db::TDatabase l(s, "L", firm_ + "/LDATA/S");
        const QString ls = QStringLiteral("\"%1\"").arg(l.EnsureAttached());
        // SQLite does not change the synchronous setting inside a transaction, so this comes
        // before BEGIN. The single transaction then spares a commit for each of the more than
        // 5,000 inserts.
        s.ExecSQL(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(ls));
        s.ExecSQL("BEGIN");
        s.ExecSQL(QStringLiteral("INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Firma', 'P')").arg(ls));
        const QString account = QStringLiteral("INSERT INTO %1.Lrozvrh(Ucet, Nazev, TypUctu, PSMD, PSD, ObratMD, ObratD)"
                                               " VALUES (?, 'Účet', ?, ?, ?, ?, ?)")
                                    .arg(ls);
        for (int su = 100; su < 100 + kSynthetic; ++su) {
            const QString typ = su < 400 ? QStringLiteral("A") : su < 500 ? QStringLiteral("P") : QStringLiteral("N");
            for (int au = 0; au <= kAnalytic; ++au) {
                // Pass 0 writes the synthetic account itself, such as 120, and pass 3 writes
                // 120003. The zero padding keeps the text order equal to the numeric order within
                // one synthetic account.
                const QString ucet = au ? QStringLiteral("%1%2").arg(su).arg(au, 3, 10, QLatin1Char('0'))
                                        : QString::number(su);
                // The values are multiples of 0.25, which a double holds exactly, so the two
                // benchmarks can reach equal totals whatever order they add in. Account 120003
                // gets 1233, 10.5, 422.25 and 63. A synthetic row is not the sum of its analytic
                // rows, so summing the wrong level would show in the total.
                s.ExecSQL(account, {ucet, typ, su * 10.25 + au, au * 3.5, su + au * 100.75, su * 0.5 + au});
            }
        }
        for (int i = 0; i < kRows; ++i)
            s.ExecSQL(QStringLiteral("INSERT INTO %1.LAlgorit(Obdobi, VykazId, Radek, Spec, Vzorec, Hodnota)"
                                     " VALUES (0, 'S01', ?, '', ?, 0)")
                          .arg(ls),
                      {i + 1, ranges_[size_t(i)].Formula()});
        s.ExecSQL("COMMIT");
    }
    ~TStatementsEnvironment() = default;

    const bench::TBenchRoot& Root() const { return root_; }
    const QString& Firm() const { return firm_; }
    const std::vector<TRange>& Statement() const { return ranges_; }

private:
    bench::TBenchRoot root_;
    QString firm_;
    std::vector<TRange> ranges_;
};

// Built on the first call, which both benchmarks make before their timed loop. They share one
// firm, and each overwrites the Hodnota values the other left.
TStatementsEnvironment& Environment()
{
    static TStatementsEnvironment environment;
    return environment;
}

double Total(db::TSession& s, const QString& schema)
{
    db::TStmt st(s, QStringLiteral("SELECT SUM(Hodnota) FROM \"%1\".LAlgorit WHERE VykazId = 'S01'").arg(schema));
    return st.Step() ? st.Double(0) : 0;
}

void BM_RecalcVykaz_orbela(benchmark::State& state)
{
    TStatementsEnvironment& env = Environment();
    bench::TBenchModules program(env.Root(), env.Firm());
    bool ok = true;
    for (auto _ : state) {
        QStringList warnings;
        db::TBookmark bookmark;
        // The call stands before && ok so that it still runs after an earlier failure; one failed
        // pass is enough to mark the whole benchmark.
        ok = reports::RecalcVykaz(*program.dmL, 0, QStringLiteral("S01"), false, warnings, bookmark) && ok;
    }
    if (!ok)
        state.SkipWithError("the statement was not recalculated");
    state.counters["total"] = Total(program.session, program.dmL->taAlgoritmy().Database()->SchemaName());
}

void Check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        std::fprintf(stderr, "BenchStatements raw: %s\n", sqlite3_errmsg(db));
}

void BM_RecalcVykaz_raw(benchmark::State& state)
{
    TStatementsEnvironment& env = Environment();
    sqlite3* db = nullptr;
    sqlite3_open_v2((env.Firm() + "/LDATA/S/" + db::kFolderFileName).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db::RegisterCzechCollations(db);
    Check(db, sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr));
    std::vector<sqlite3_stmt*> sums;
    for (const char* column : {"PSMD", "PSD", "ObratMD", "ObratD", "PSMD + ObratMD", "PSD + ObratD"}) {
        sqlite3_stmt* st = nullptr;
        // Account numbers compare as text, so 121 lies between 120001 and 125009, and 120001 lies
        // between 120 and 125. The length test keeps just the level asked for: ?3 is 1 for
        // synthetic accounts and 0 for analytic ones. TOTAL gives 0.0 where SUM would give NULL
        // for a range without accounts.
        const QByteArray sql = QStringLiteral("SELECT TOTAL(%1) FROM Lrozvrh WHERE Ucet >= ?1 AND Ucet <= ?2"
                                              " AND (length(Ucet) = 3) = ?3")
                                   .arg(QLatin1String(column))
                                   .toUtf8();
        Check(db, sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr));
        sums.push_back(st);
    }
    sqlite3_stmt* update = nullptr;
    Check(db, sqlite3_prepare_v3(db,
                                 "UPDATE LAlgorit SET Hodnota = ?1 WHERE Obdobi = 0 AND VykazId = 'S01' AND Radek = ?2"
                                 " AND Spec = ''",
                                 -1, SQLITE_PREPARE_PERSISTENT, &update, nullptr));
    // The ends as the formulas write them.
    std::vector<std::pair<QByteArray, QByteArray>> ends;
    // Converted once, outside the timing. The loop binds these bytes with SQLITE_STATIC, so SQLite
    // keeps pointers to them: the vector must stay alive and unchanged until the sums are
    // finalized.
    for (const TRange& r : env.Statement())
        ends.emplace_back(QByteArray::number(r.from) + (r.analytic ? "001" : ""),
                          QByteArray::number(r.to) + (r.analytic ? "009" : ""));
    for (auto _ : state) {
        Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        for (int i = 0; i < kRows; ++i) {
            const TRange& r = env.Statement()[size_t(i)];
            sqlite3_stmt* sum = sums[size_t(r.kind)];
            sqlite3_bind_text(sum, 1, ends[size_t(i)].first.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(sum, 2, ends[size_t(i)].second.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(sum, 3, r.analytic ? 0 : 1);
            Check(db, sqlite3_step(sum));
            const double value = sqlite3_column_double(sum, 0);
            // The value is read before the reset, which ends the current row. Without the reset,
            // binding the next row's ends to the same statement would fail.
            sqlite3_reset(sum);
            sqlite3_bind_double(update, 1, value);
            sqlite3_bind_int(update, 2, i + 1);
            Check(db, sqlite3_step(update));
            sqlite3_reset(update);
        }
        Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    }
    sqlite3_stmt* total = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUM(Hodnota) FROM LAlgorit WHERE VykazId = 'S01'", -1, &total, nullptr);
    sqlite3_step(total);
    state.counters["total"] = sqlite3_column_double(total, 0);
    sqlite3_finalize(total);
    for (sqlite3_stmt* st : sums)
        sqlite3_finalize(st);
    sqlite3_finalize(update);
    sqlite3_close_v2(db);
}

} // namespace

BENCHMARK(BM_RecalcVykaz_orbela)->Name("BM_RecalcVykaz/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcVykaz_raw)->Name("BM_RecalcVykaz/raw")->Unit(benchmark::kMillisecond);
