// Opening a firm: BM_OpenFirma/empty connects the firm modules (dmL, dmC, dmK)
// to a firm with empty tables and records it as the current firm (the
// modules and windows told); BM_OpenFirma/1000000 does the same for a firm
// whose single-entry journal holds 1,000,000 rows. Connecting reads no rows,
// so the figure to read is the ratio of the two.
//
// The data root is built once per run in ORBELA_BENCH_DIR or the system's
// temporary folder and removed at the end; closing the firm between two
// openings is not timed.

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "office/modules/TdmK.h"
#include "platform/db/Session.h"
#include "shell/startup/ProgramData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace orbela;

namespace {

constexpr int kJournalRows = 1000000;

// The data root of this run, with the firms "Prázdná" and "Velká", and the
// program's data modules on it.
class TEnvironment {
public:
    TEnvironment()
    {
        const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
        run_ = base + QStringLiteral("/orbela-bench-firma-%1").arg(QCoreApplication::applicationPid());
        QDir(run_).removeRecursively();
        const QString root = run_ + "/root";
        data::InitPaths(run_ + "/prg", root);
        QString error;
        if (!schema::SetupDataRoot(root, &error) || !schema::SetupEmptyFirm(root, "PRAZDNA", &error)
            || !schema::SetupEmptyFirm(root, "VELKA", &error))
            Fail(error);
        FillJournal(root + "/DATA/VELKA/CDATA/S");
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        program_.AddFirmModule({"TdmL", [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                    return data::CreateDataModule<ledger::TdmL>(s);
                                }});
        program_.AddFirmModule({"TdmC", [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                    return data::CreateDataModule<ledger::TdmC>(s);
                                }});
        program_.AddFirmModule({"TdmK", [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                    return data::CreateDataModule<office::TdmK>(s);
                                }});
        program_.OpenSession(root, QString());
        if (!program_.CreateGlobalModule())
            Fail("GUziv.DB");
        program_.CreateDataModules({});
        if (!data::dmG->RegisterUcFirma("", "Prázdná", "PRAZDNA", false, data::DataDir())
            || !data::dmG->RegisterUcFirma("", "Velká", "VELKA", false, data::DataDir()))
            Fail("firm list");
    }
    ~TEnvironment()
    {
        program_.Free();
        data::FinalizePaths();
        QDir(run_).removeRecursively();
    }

private:
    static void Fail(const QString& what)
    {
        std::fprintf(stderr, "BenchOpenFirma: %s\n", qPrintable(what));
        std::exit(1);
    }
    // The single-entry journal "Cdenik.DB" of the folder, with its indexes.
    void FillJournal(const QString& folder)
    {
        db::TSession s(run_ + "/build-main.sqlite");
        db::TDatabase d(s, "C", folder);
        const QString schemaName = d.EnsureAttached();
        s.ExecSQL(QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(schemaName));
        d.StartTransaction();
        const QString ins = QStringLiteral("INSERT INTO \"%1\".Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Text, "
                                           "Druh, Celkem) VALUES('PD', ?, 1, ?, ?, ?, 'PZ', ?)")
                                .arg(schemaName);
        db::TStmt st(s, ins);
        const QDate first(2024, 1, 1);
        for (int i = 0; i < kJournalRows; ++i) {
            const QString number = QString::number(i).rightJustified(11, QLatin1Char('0'));
            st.Reset();
            st.Bind(1, number);
            st.Bind(2, "PD" + number);
            st.Bind(3, first.addDays(i % 366).toString(Qt::ISODate));
            st.Bind(4, QStringLiteral("Tržba %1").arg(i % 977));
            st.Bind(5, double(i % 10000) / 4);
            st.Run();
        }
        d.Commit();
    }

    QString run_;
    shell::TProgramData program_;
};

TEnvironment& Environment()
{
    static TEnvironment env;
    return env;
}

void BM_OpenFirma(benchmark::State& state, const char* firma)
{
    Environment();
    for (auto _ : state) {
        if (!shell::OpenFirma(QString::fromUtf8(firma), false)) {
            state.SkipWithError("the firm did not open");
            break;
        }
        state.PauseTiming();
        shell::CloseFirma();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_OpenFirma, empty, "Prázdná")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFirma, 1000000, "Velká")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
