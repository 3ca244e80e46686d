// The statement formula language.
//
// BM_ExprEvaluate/orbela: 10,000 evaluations of one parsed statement formula
// of 40 nodes (accounts, rows, literals, arithmetic and functions), its
// symbols read from a small statement; BM_ExprEvaluate/raw: the same formula
// written in C++, reading the same symbols the same way. Their ratio is the
// cost of the tree walk over values.
//
// BM_ExprParse/N: parsing a balanced sum of N numbers, to read that parsing
// stays linear in the text's length.

#include "reports/expr/Evaluate.h"
#include "reports/expr/QParser.h"
#include "reports/expr/StatementContext.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <utility>
#include <vector>

using namespace orbela;

namespace {

constexpr int kEvaluations = 10000;

// BM_ExprEvaluate_raw repeats this formula by hand, so a change here has to be made there too, or
// the ratio compares different work.
const char* const kFormula =
    "ROUND((PM311 + PD311 - O321) * 1.21 + R1 * 2 - R2 / 4 + GRZ(R3 - 100) + LEZ(R4) - MAX(R1, R2, 5) * 0.5, -2)";

// The statement's symbols, looked up by name.
class TBenchStatement : public reports::IStatementContext {
public:
    std::vector<std::pair<QString, double>> values{{"PM311", 1200.5}, {"PD311", 300.25}, {"O321", 75}, {"R1", 10},
                                                   {"R2", 48},        {"R3", 250},       {"R4", -30}};
    // A linear search that gives 0 for an unknown name. Both variants read their symbols through
    // it, so its cost weighs on the two alike.
    double Lookup(const QString& name) const
    {
        for (const auto& [n, v] : values)
            if (n == name)
                return v;
        return 0;
    }
    // Accounts and rows come from the same list. The formula uses single accounts and single rows,
    // with no ranges or balances, so the other overrides return neutral answers.
    double AccountValue(const QString& symbol, bool) override { return Lookup(symbol); }
    double AccountRangeValue(const QString&, const QString&, bool) override { return 0; }
    void CheckAccount(const QString&) override {}
    void CheckRange(const QString&, const QString&, QStringList&) override {}
    QString AccountType(const QString&) override { return {}; }
    double Balance(const QString&, bool) override { return 0; }
    double RowValue(const QString&, const QString& row, bool) override { return Lookup(row); }
    double RowRangeValue(const QString&, const QString&, const QString&, bool) override { return 0; }
    void AddReference(const QString&, const QString&, bool, QStringList&) override {}
    void AddRangeReference(const QString&, const QString&, const QString&, bool, QStringList&) override {}
};

// A missing child counts as 0, so a leaf gives 1 and an operator gives 1 plus both of its
// subtrees.
int CountNodes(const reports::TEvalNode* n)
{
    return n ? 1 + CountNodes(n->Left.get()) + CountNodes(n->Right.get()) : 0;
}

void BM_ExprEvaluate(benchmark::State& state)
{
    TBenchStatement statement;
    // EvaluateNode is passed no statement; this scope, made over the statement, stays alive
    // through the loop and the counters below.
    reports::TStatementScope scope(statement);
    reports::TQParser parser;
    // Parsed once before the loop, so only the walk over the finished tree is timed.
    const auto parsed = parser.Parse(QString::fromLatin1(kFormula));
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i) {
            reports::TExprValue v = reports::EvaluateNode(parsed.Tree.get(), false);
            benchmark::DoNotOptimize(v.Real);
        }
    }
    state.counters["nodes"] = CountNodes(parsed.Tree.get());
    // Evaluated once more outside the timing, to be compared with the value the raw variant
    // reports.
    state.counters["value"] = reports::EvaluateNode(parsed.Tree.get(), false).Real;
}

void BM_ExprEvaluate_raw(benchmark::State& state)
{
    TBenchStatement statement;
    // The names become QStrings ahead of the loop, so no iteration pays for converting literals.
    const QString pm311 = "PM311", pd311 = "PD311", o321 = "O321", r1 = "R1", r2 = "R2", r3 = "R3", r4 = "R4";
    double result = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i) {
            // Handing over the address keeps the compiler from working out the lookups once and
            // reusing them for all evaluations.
            benchmark::DoNotOptimize(&statement);
            // GRZ keeps only the positive part: 250 - 100 gives 150. LEZ below keeps only the
            // negative part, so R4 stays -30.
            const double grz = std::max(statement.Lookup(r3) - 100, 0.0);
            const double l4 = statement.Lookup(r4);
            const double lez = l4 < 0 ? l4 : 0;
            // The three-argument MAX becomes two nested calls: 10 and 48 give 48, and 48 against 5
            // stays 48.
            const double max = double(lib::MaxFloat(lib::MaxFloat(statement.Lookup(r1), statement.Lookup(r2)), 5));
            // With the values above: 1425.75 * 1.21 = 1725.1575, then + 20 - 12 + 150 - 30 - 24 =
            // 1829.1575 before rounding.
            const double x = (statement.Lookup(pm311) + statement.Lookup(pd311) - statement.Lookup(o321)) * 1.21
                             + statement.Lookup(r1) * 2 - statement.Lookup(r2) / 4 + grz + lez - max * 0.5;
            result = double(lib::RoundEx(-2, x));
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["value"] = result;
}

// ((1+1)+(1+1))+... with n numbers.
QString BalancedSum(int n)
{
    if (n <= 1)
        return QStringLiteral("1");
    // The second half is n - n / 2, so an odd count loses nothing: 5 splits into 2 and 3. Halving
    // keeps the nesting near log2 of n, 12 levels for 4096, so neither this recursion nor the
    // brackets get deep.
    return QLatin1Char('(') + BalancedSum(n / 2) + QLatin1Char('+') + BalancedSum(n - n / 2) + QLatin1Char(')');
}

void BM_ExprParse(benchmark::State& state)
{
    const QString text = BalancedSum(int(state.range(0)));
    for (auto _ : state) {
        // A new parser for each iteration, so its construction is counted and no state carries
        // over from the last text.
        reports::TQParser parser;
        auto parsed = parser.Parse(text);
        benchmark::DoNotOptimize(parsed.Tree.get());
    }
    // The fit runs over characters, not numbers. Each of the n - 1 sums adds two brackets and a
    // plus, so the text has 4n - 3 characters: 61 for 16 numbers and 16381 for 4096.
    state.SetComplexityN(text.size());
    state.counters["chars"] = text.size();
}

} // namespace

BENCHMARK(BM_ExprEvaluate)->Name("BM_ExprEvaluate/orbela")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExprEvaluate_raw)->Name("BM_ExprEvaluate/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExprParse)->Arg(16)->Arg(256)->Arg(4096)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// Defines main, from which benchmarks registered by other sources linked into the same program run
// as well.
BENCHMARK_MAIN();
