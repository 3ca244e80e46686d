// Report preparation benchmarks:
//   BM_PrepareReport/raw|orbela   a definition with one SQL source of 10,000 cash rows and an
//                                 automatic layout, prepared and run to its last page, against
//                                 raw SQLite reading the same rows
//   BM_PrepareMarked/10000|plain  the marked records (10,000 of 100,000 rows of a two-field key)
//                                 prepared by filter and run, against the same report over an
//                                 unfiltered table of 10,000 rows
//   BM_TranscriptMarked/raw|orbela  the grid transcript of the same unfiltered 10,000 rows, against
//                                 the transcript of the 10,000 marked of 100,000, run to the last page
//   BM_BuildReportGroups/raw|orbela  listing the folders of the group tree with 500 definitions,
//                                 against building the tree and reading them

#include "ledger/BenchFirms.h"

#include "data/forms/FormRegistry.h"
#include "lib/table/MarkedRows.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpMeasurer.h"
#include "reports/defs/InstallReportsCore.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/groups/DefaultReport.h"
#include "reports/groups/ReportGroups.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace orbela::bench {
namespace {

// Creates the folders on the way and replaces an older file of the same name, since WriteOnly
// truncates it. The text is stored as UTF-8, which the Czech names and titles need.
void Write(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

// Members are built in the order written, and the order matters: the firm is created in the root,
// the modules open that firm, and the tables and work database use the modules' session. The
// measurer is a member because the report engine is given a pointer to it for as long as this
// object lives.
struct TPrepareBench {
    TBenchRoot root{QStringLiteral("prepare")};
    QString firm = root.NewFirm(QStringLiteral("PRIP"));
    TBenchModules modules{root, firm};
    report::TRpFixedMeasurer measurer;
    std::unique_ptr<lib::TFTable> marked, plain;
    std::unique_ptr<db::TDatabase> work;
    std::unique_ptr<data::TFormPublication> window;

    TPrepareBench()
    {
        reports::InstallReportsCore();
        report::RpSetTextMeasurer(&measurer);
        auto& cash = modules.dmL->taPokladna();
        if (!cash.Active())
            cash.Open();
        // Row i = 7 becomes PO1, 000007, 2026-01-08, P, 8.75. Leading zeros make the text order of
        // the numbers the same as their numeric order.
        modules.session.ExecSQL(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
                           " INSERT INTO %1(DoklRada, DoklCislo, Datum, Text, SmerPlatby, CastkaVlastni)"
                           " SELECT 'PO' || (i % 3), printf('%06d', i), date('2026-01-01', '+' || (i % 365) || ' days'),"
                           " 'Platba číslo ' || i, CASE WHEN i % 2 THEN 'P' ELSE 'V' END, i * 1.25 FROM n")
                .arg(cash.QualifiedName()));
        // The rows went in through SQL, past the table that is already open, so it has to be
        // refreshed to show them.
        cash.Refresh();

        // The invoices: 100,000 of a two-field key, and a table of 10,000 like them.
        marked = Table(QStringLiteral("taFaktury"), &modules.dmL->dbS(), QStringLiteral("Lpz.DB"));
        // The series is i % 7 and the number is i itself, so each key is unique and series R0
        // holds the multiples of seven: 000007, 000014 and so on.
        modules.session.ExecSQL(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                           " INSERT INTO %1(DoklSRada, DoklSCislo, Datum, Text, Celkem) SELECT 'R' || (i % 7),"
                           " printf('%06d', i), '2026-01-01', 'Faktura ' || i, i FROM n")
                .arg(marked->QualifiedName()));
        marked->Refresh();
        // The range of marks runs inside series R0 from 000007 to 070000. Its numbers are the
        // multiples of seven up to 70,000, and 70,000 / 7 = 10,000 rows.
        marked->Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{QStringLiteral("R0"), QStringLiteral("000007")});
        marked->MarkedRows().SetCurrentMarked(true);
        // The bookmark keeps the start of the range, because the next Locate moves the table's
        // current row to its end.
        const db::TBookmark first = marked->GetBookmark();
        marked->Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{QStringLiteral("R0"), QStringLiteral("070000")});
        marked->MarkedRows().MarkRange(first, marked->GetBookmark());
        QDir().mkpath(root.Run() + "/work");
        work = std::make_unique<db::TDatabase>(modules.session, QStringLiteral("BenchWork"), root.Run() + "/work");
        // The copy keeps the invoices' columns, so one layout fits both tables, and it needs no
        // filter by marks when a report runs over it.
        lib::QueryToParadoxTable(*work, QStringLiteral("Male.DB"),
                                 QStringLiteral("SELECT * FROM :ORBELALS:Lpz WHERE DoklSRada = 'R0'"));
        plain = Table(QStringLiteral("taMale"), work.get(), QStringLiteral("Male.DB"));
        data::TFormEntry entry;
        entry.ClassName = QStringLiteral("TfmLFakVyd");
        // The tables are published under the names that the definitions below use in Tabulky. The
        // entry holds plain pointers, so both tables must outlive the publication.
        entry.Tables = {{marked->Name, marked.get()}, {plain->Name, plain.get()}};
        window = std::make_unique<data::TFormPublication>(std::move(entry));

        const QString group = data::ReportsDir() + QStringLiteral("/Bench/");
        // Zdroj gives the name of the section that holds the query. The six columns are the ones
        // PrepareReport reads in raw SQLite, in the same order of rows, so both variants go
        // through the same data.
        Write(group + QStringLiteral("01SS@Pokladna.txt"),
              QStringLiteral("[Nastaveni]\nTyp=3\n\n[Data]\nZdroj=Pokladna\nTabulky=taPokladna\n\n[Pokladna]\n"
                             "SELECT DoklRada, DoklCislo, Datum, Text, SmerPlatby, CastkaVlastni\n"
                             "FROM :ORBELALS:LPokl ORDER BY DoklRada, DoklCislo\n\n[Vzhled]\n"
                             "Sloupce=DoklRada;DoklCislo;Datum;Text;SmerPlatby;CastkaVlastni\nSouctyPro=CastkaVlastni\n"));
        // The two definitions differ only in the table's name, which arg puts in both places of
        // %1. The columns and the sum stay the same for the marked and the plain run.
        for (const QString& t : {QStringLiteral("taFaktury"), QStringLiteral("taMale")})
            Write(group + QStringLiteral("02SS@%1.txt").arg(t),
                  QStringLiteral("[Nastaveni]\nZdrojOznacenychZaznamu=%1\n\n[Data]\nTabulky=%1\n\n[Vzhled]\n"
                                 "Sloupce=DoklSRada;DoklSCislo;Datum;Text;Celkem\nSouctyPro=Celkem\n")
                      .arg(t));
        // The count follows from the key arithmetic above, so another number means that the rows
        // or the marking changed and the timings would no longer stand for 10,000 marks.
        if (marked->MarkedRows().Count() != 10000)
            root.Fail(QStringLiteral("%1 marks instead of 10,000").arg(marked->MarkedRows().Count()));
    }
    ~TPrepareBench()
    {
        // The process's dialog (a static made after this one) is gone by now.
        window.reset();
        // The publication went first because it points to the tables. The tables follow, and the
        // work database comes after them because plain is opened in it.
        plain.reset();
        marked.reset();
        work.reset();
        // The measurer is a member and is about to be destroyed, so the engine must not keep its
        // address.
        report::RpSetTextMeasurer(nullptr);
    }
    // The database and file name are set before Open, which needs both to find the table. The
    // caller owns the result.
    std::unique_ptr<lib::TFTable> Table(const QString& name, db::TDatabase* database, const QString& file)
    {
        auto t = std::make_unique<lib::TFTable>(modules.session);
        t->Name = name;
        t->SetDatabase(database);
        t->SetTableName(file);
        t->Open();
        return t;
    }
    // Prepares the definition, runs it to its last page and releases it: the pages.
    int Report(const QString& fileName, int range)
    {
        reports::TReportRec rec(QStringLiteral("Bench"), fileName);
        // Declared after the record, so it is destroyed before it, when the function returns; the
        // release is therefore part of the measured time.
        reports::TReportRelease release(rec);
        if (!rec.Prepare(0, range, QString(), QString(), 1, QMarginsF(10, 10, 10, 10)))
            root.Fail(QStringLiteral("%1 was not prepared").arg(fileName));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        if (!prepared)
            root.Fail(QStringLiteral("%1 did not run").arg(fileName));
        // The page count is read before the release object's destructor runs, as locals are
        // destroyed after the return value is worked out.
        return prepared->PageCount();
    }
};

// The data is built on the first call and shared by all benchmarks here. Each one calls this ahead
// of its loop, so the filling is never timed.
TPrepareBench& Bench()
{
    static TPrepareBench bench;
    return bench;
}

void PrepareReport(benchmark::State& state, bool raw)
{
    auto& b = Bench();
    const QByteArray sql = QStringLiteral("SELECT DoklRada, DoklCislo, Datum, Text, SmerPlatby, CastkaVlastni FROM %1 "
                                          "ORDER BY DoklRada, DoklCislo")
                               .arg(b.modules.dmL->taPokladna().QualifiedName())
                               .toUtf8();
    for (auto _ : state) {
        if (raw) {
            sqlite3_stmt* st = nullptr;
            // Prepared anew in each iteration, so compiling the statement and sorting its rows are
            // counted, not just the stepping.
            sqlite3_prepare_v2(b.modules.session.Handle(), sql.constData(), -1, &st, nullptr);
            int rows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                // Six is the number of selected columns. Each value is fetched, since stepping
                // alone would leave out the cost of reading them.
                for (int i = 0; i < 6; ++i)
                    benchmark::DoNotOptimize(SqliteColumnValue(st, i));
                ++rows;
            }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(rows);
        } else {
            benchmark::DoNotOptimize(b.Report(QStringLiteral("01SS@Pokladna.txt"), 0));
        }
    }
}
void BM_PrepareReport_raw(benchmark::State& state) { PrepareReport(state, true); }
void BM_PrepareReport_orbela(benchmark::State& state) { PrepareReport(state, false); }
BENCHMARK(BM_PrepareReport_raw)->Name("BM_PrepareReport/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareReport_orbela)->Name("BM_PrepareReport/orbela")->Unit(benchmark::kMillisecond);

// The marked run passes range 2 and the definition over taFaktury; the plain run passes range 0
// and the one over taMale. Everything else goes the same way through Report.
void PrepareMarked(benchmark::State& state, bool marks)
{
    auto& b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Report(marks ? QStringLiteral("02SS@taFaktury.txt") : QStringLiteral("02SS@taMale.txt"),
                                          marks ? 2 : 0));
}
void BM_PrepareMarked_marks(benchmark::State& state) { PrepareMarked(state, true); }
void BM_PrepareMarked_plain(benchmark::State& state) { PrepareMarked(state, false); }
BENCHMARK(BM_PrepareMarked_marks)->Name("BM_PrepareMarked/10000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareMarked_plain)->Name("BM_PrepareMarked/plain")->Unit(benchmark::kMillisecond);

// Both variants go through PrintTranscript, so raw means the table without marks here, not a read
// in bare SQLite.
void TranscriptMarked(benchmark::State& state, bool marks)
{
    auto& b = Bench();
    lib::TFTable& table = marks ? *b.marked : *b.plain;
    const std::vector<reports::TGridColumn> columns{{QStringLiteral("DoklSRada"), 1}, {QStringLiteral("DoklSCislo"), 1},
                                                    {QStringLiteral("Text"), 1.5}, {QStringLiteral("Celkem"), 1}};
    for (auto _ : state) {
        reports::PrintTranscript(table, columns, QStringLiteral("Faktury"), true);
        // PrintTranscript leaves its result with the shared dialog, so the pages are fetched from
        // there; with nothing prepared the count is 0.
        const auto prepared = reports::ReportDesignerDialog1().Prepared();
        benchmark::DoNotOptimize(prepared ? prepared->PageCount() : 0);
    }
}
void BM_TranscriptMarked_raw(benchmark::State& state) { TranscriptMarked(state, false); }
void BM_TranscriptMarked_orbela(benchmark::State& state) { TranscriptMarked(state, true); }
BENCHMARK(BM_TranscriptMarked_raw)->Name("BM_TranscriptMarked/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranscriptMarked_orbela)->Name("BM_TranscriptMarked/orbela")->Unit(benchmark::kMillisecond);

// 500 definitions spread over the folders of the group tree.
QStringList GroupFolders()
{
    // The filled list also tells that the definitions are already on disk, so the second benchmark
    // gets the same folders and writes nothing.
    static QStringList folders;
    if (!folders.isEmpty())
        return folders;
    reports::BuildReportGroups();
    std::vector<const reports::TReportGroup*> groups{&reports::ReportGroups()};
    // The vector is its own queue: children are appended while the index moves on, which visits
    // the tree level by level from the root. The outer loop needs an index because push_back may
    // move the vector's storage; the inner one runs over the group's own list, which that doesn't
    // touch.
    for (size_t i = 0; i < groups.size(); ++i)
        for (const auto& g : groups[i]->Groups)
            groups.push_back(g.get());
    // Folder names are copied rather than groups kept, because the measured variant builds the
    // tree anew.
    for (const reports::TReportGroup* g : groups)
        folders << g->GetFolder();
    // The files are dealt out to the folders in turn. The number is padded to three digits, and
    // every fifth file gets the extra mark: i = 5 gives 005SS@#@Sestava číslo 005.txt and i = 7
    // gives 007SS@Sestava číslo 007.txt, so 100 of the 500 carry it.
    for (int i = 0; i < 500; ++i)
        Write(folders.at(i % folders.size())
                  + QStringLiteral("/%1SS@%2Sestava číslo %1.txt")
                        .arg(i, 3, 10, QChar('0'))
                        .arg(i % 5 ? QString() : QStringLiteral("#@")),
              QStringLiteral("[Nastaveni]\n"));
    return folders;
}

void BuildReportGroups(benchmark::State& state, bool raw)
{
    // Called only for its effect: the firm and modules must be set up before the group tree and
    // its folders are asked for.
    Bench();
    const QStringList folders = GroupFolders();
    for (auto _ : state) {
        if (raw) {
            int n = 0;
            // Only the names are listed and sorted; no definition is opened, so this is the floor
            // under building the tree.
            for (const QString& f : folders)
                n += int(QDir(f).entryList(QDir::Files, QDir::Name).size());
            benchmark::DoNotOptimize(n);
        } else {
            reports::BuildReportGroups();
            benchmark::DoNotOptimize(reports::ReportGroups().Groups.size());
        }
    }
}
void BM_BuildReportGroups_raw(benchmark::State& state) { BuildReportGroups(state, true); }
void BM_BuildReportGroups_orbela(benchmark::State& state) { BuildReportGroups(state, false); }
BENCHMARK(BM_BuildReportGroups_raw)->Name("BM_BuildReportGroups/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildReportGroups_orbela)->Name("BM_BuildReportGroups/orbela")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orbela::bench
