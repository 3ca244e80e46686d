// The status bar's question whether the administrator has a password, asked at
// every status-bar update: BM_PasswordRequired/orbela (TUser.PasswordRequired)
// beside BM_PasswordRequired/locate (a plain Locate of "Správce" in the same
// users table, the floor). The question parses the stored hash and never
// computes one, so the ratio orbela/locate is the figure to read.
//
// The data root is a fresh one in the system's temporary folder, with the
// administrator (holding a password) and 200 other users.

#include "BenchCommon.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/User.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orbela;

namespace {

struct TBenchRoot {
    QTemporaryDir dir;
    shell::TProgramData program;

    TBenchRoot()
    {
        const QString root = dir.filePath(QStringLiteral("root"));
        QString error;
        data::InitPaths(dir.filePath(QStringLiteral("prg")), root);
        if (!schema::SetupDataRoot(root, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        program.OpenSession(root, QString());
        program.CreateGlobalModule();
        shell::TUser user;
        user.InitSpravce();
        user.SetPassword(QStringLiteral("Heslo správce"));
        user.Save();
        for (int i = 0; i < 200; ++i) {
            shell::TUser other;
            other.InitNewUser();
            other.SetUserName(QStringLiteral("Uživatel %1").arg(i, 3, 10, QLatin1Char('0')));
            other.Save();
        }
        if (!shell::CurrentUser.PasswordRequired()) {
            std::fprintf(stderr, "The administrator should have a password.\n");
            std::exit(1);
        }
    }
    ~TBenchRoot()
    {
        program.Free();
        data::FinalizePaths();
    }
};

TBenchRoot& Root()
{
    static TBenchRoot root;
    return root;
}

void BM_PasswordRequired_locate(benchmark::State& state)
{
    Root();
    lib::TFTable& users = data::dmG->Table(QStringLiteral("taUzivatele"));
    const QString name = shell::SpravceName();
    for (auto _ : state)
        benchmark::DoNotOptimize(users.Locate(QStringLiteral("UserName"), name));
}

void BM_PasswordRequired_orbela(benchmark::State& state)
{
    Root();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::CurrentUser.PasswordRequired());
}

} // namespace

// On a busy machine the least of several repetitions is the steadier figure:
// run with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
BENCHMARK(BM_PasswordRequired_locate)
    ->Name("BM_PasswordRequired/locate")
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);
BENCHMARK(BM_PasswordRequired_orbela)
    ->Name("BM_PasswordRequired/orbela")
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

BENCHMARK_MAIN();
