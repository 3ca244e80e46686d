// Report engine benchmarks, each beside its floor, read as ratios in one run:
//   BM_ReportGenerate/raw|orbela   the cash book's pages for 10,000 rows of a TQuery,
//                                  against raw SQLite reading the same rows;
//   BM_ReportPaint/raw|orbela      the preview pages painted offscreen, against a plain
//                                  QPainter loop drawing the same texts at the same
//                                  places (pages_per_s is the figure to read too);
//   BM_ReportHeap/10000|100000     peak heap of a run over a TTable (its cursor pages),
//                                  read as peak_kb at 100,000 rows over 10,000 (and the
//                                  same less SQLite's page cache, which fills to its limit).
// The table is generated in this run's folder (ORBELA_BENCH_DIR or the temp folder).

#include "BenchCommon.h"

#include "platform/db/Collation.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExpression.h"
#include "platform/report/RpPreparedReport.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/RpQtMeasurer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <map>

using namespace orbela::db;
using namespace orbela::report;

namespace {

// Shared by the raw read and the TQuery, so both fetch the same rows in the same order. The loops
// rely on the column order: 0 to 6 are read as text and 7 as the amount.
const char* const kSelect = "SELECT Datum, DoklRada, Nazev, Doklad, Text, SmerPlatby, Znacka, CastkaVlastni "
                            "FROM \"Pokladna.DB\" ORDER BY DoklRada, Datum";

QString Root()
{
    // The static gives every caller the same folder for the whole run, which main removes at the
    // end.
    static const QString r = BenchRunFolder(QStringLiteral("report"));
    return r;
}

// A folder with "Pokladna.DB" of `rows` rows in three series, made once per count.
QString DataFolder(int rows)
{
    const QString folder = Root() + QStringLiteral("/rows-%1").arg(rows);
    // An existing data file is reused, so benchmarks asking for the same count share one table and
    // only the first pays for filling it.
    if (QFileInfo::exists(folder + "/" + kFolderFileName))
        return folder;
    QDir().mkpath(folder);
    // The session's main file lies beside the data folder, not in it.
    TSession s(folder + "-main.sqlite");
    TDatabase db(s, "B", folder);
    TTableDef d;
    d.TableName = "Pokladna.DB";
    d.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
    d.FieldDefs.Add("Datum", TFieldType::ftDate);
    d.FieldDefs.Add("DoklRada", TFieldType::ftString, 5);
    d.FieldDefs.Add("Nazev", TFieldType::ftString, 30);
    d.FieldDefs.Add("Doklad", TFieldType::ftString, 10);
    d.FieldDefs.Add("Text", TFieldType::ftString, 60);
    d.FieldDefs.Add("SmerPlatby", TFieldType::ftString, 1);
    d.FieldDefs.Add("Znacka", TFieldType::ftString, 10);
    d.FieldDefs.Add("CastkaVlastni", TFieldType::ftFloat);
    d.IndexDefs.Add("", "Cislo", ixPrimary);
    // Gives the same order as the ORDER BY in kSelect. TOrbela::Table opens the index by this
    // name, so the two strings must stay equal.
    d.IndexDefs.Add("Podle řady", "DoklRada;Datum", 0);
    CreateTable(db, d);
    const char* texts[] = {"Nákup kancelářských potřeb", "Tržba za zboží", "Poštovné a známky",
                           "Cestovní náhrady – služební cesta", "Záloha na mzdu", "Úhrada faktury č. 2026/0147"};
    const char* series[] = {"PP", "PB", "PV"};
    // One transaction holds all the inserts; otherwise every row would be a commit of its own.
    db.StartTransaction();
    const QString ins = QStringLiteral("INSERT INTO %1.\"Pokladna.DB\"(Cislo, Datum, DoklRada, Nazev, Doklad, Text, "
                                       "SmerPlatby, Znacka, CastkaVlastni) VALUES(?,?,?,?,?,?,?,?,?)")
                            .arg(QuoteIdentifier(db.SchemaName()));
    for (int i = 0; i < rows; ++i) {
        // Splits the rows into three runs of nearly equal length. With 10,000 rows, i = 3333 still
        // gives 0, 3334 gives 1 and 6667 gives 2; the last row gives 2 as well, so the index stays
        // inside series.
        const int sr = i * 3 / rows;
        // Row i = 5000 gets 2025-06-23, series PB, document PB5000, side V and 950.00. The product
        // i * 7919 fits an int up to i = 271181, so a much larger table would need a wider type
        // here.
        s.ExecSQL(ins, {qint64(i + 1), QDate(2020, 1, 1).addDays(i % 3000).toString(Qt::ISODate), series[sr],
                        QStringLiteral("Pokladna %1").arg(series[sr]), QStringLiteral("%1%2").arg(series[sr]).arg(i),
                        texts[i % 6], (i % 3) ? "V" : "P", "", double((i * 7919) % 250000) / 100.0});
    }
    db.Commit();
    return folder;
}

std::unique_ptr<TRpReport> CashBookTemplate()
{
    // The static registers the function once, although the template is read again by each caller.
    // It answers with a fixed text, so the report needs no firm data.
    static bool registered = TRpFunctionLibrary::Instance().RegisterFunction(
        "NastavenaFirma", [](auto&) { return TRpValue::Text("Orbela s.r.o."); }, "NastavenaFirma|", "7", "Orbela");
    (void)registered;
    // The path starts from this source file's place at compile time, so the program needs the
    // source tree to be there when it runs.
    const QString path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../tests/fixtures/report/Pokladna.qr2";
    return TRpTemplateIO::Read(path);
}

struct TOrbela {
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    explicit TOrbela(const QString& folder)
    {
        // A main file left by an earlier TOrbela on this folder is removed, so each one starts
        // from a new session file.
        QFile::remove(folder + "-run.sqlite");
        session = std::make_unique<TSession>(folder + "-run.sqlite");
        db = std::make_unique<TDatabase>(*session, "B", folder);
        db->EnsureAttached(false);
    }
    // The cash book's work query, open.
    std::unique_ptr<TQuery> Query()
    {
        auto q = std::make_unique<TQuery>(*session);
        // The query gets a plain pointer to db and a reference to the session, so it must not
        // outlive the TOrbela that made it. The same holds for Table.
        q->SetDatabase(db.get());
        q->SetSQL(kSelect);
        q->Open();
        return q;
    }
    // The table in the report's order, open: the report reads its cursor pages.
    std::unique_ptr<TTable> Table()
    {
        auto t = std::make_unique<TTable>(*session);
        t->SetDatabase(db.get());
        t->SetTableName("Pokladna.DB");
        t->SetIndexName("Podle řady");
        t->Open();
        return t;
    }
};

// --- generation ------------------------------------------------------------------------------

void BM_ReportGenerate_raw(benchmark::State& state)
{
    const QString folder = DataFolder(10000);
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + "/" + kFolderFileName).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The ORDER BY may need these collations, and without them the prepare in the loop would fail.
    RegisterCzechCollations(db);
    for (auto _ : state) {
        // Prepared again in each iteration, because the TQuery benchmarks also open their query
        // anew each time.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        double sum = 0;
        qint64 chars = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The texts are turned into QString, so the floor pays for the UTF-16 conversion as
            // well. A NULL column adds a length of 0.
            for (int c = 0; c < 7; ++c)
                chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                           sqlite3_column_bytes(st, c)).size();
            sum += sqlite3_column_double(st, 7);
        }
        sqlite3_finalize(st);
        // Keeps the compiler from dropping the reads whose results nothing else uses.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    sqlite3_close_v2(db);
}

void BM_ReportGenerate_orbela(benchmark::State& state)
{
    const QString folder = DataFolder(10000);
    TOrbela o(folder);
    // The template, the measurer and the spool folder are set up once outside the loop. An
    // iteration covers opening the query, preparing the report, running it to the last page and
    // destroying all of it.
    auto report = CashBookTemplate();
    TRpQtMeasurer measurer;
    RpSetSpoolDir(Root());
    int pages = 0;
    for (auto _ : state) {
        // Declared before the resolver and the prepared report, so it is destroyed after both; the
        // dataset reads through it.
        auto q = o.Query();
        TRpDatasetResolver res;
        res.Add(std::make_unique<TRpDbDataset>("Pokladna", *q));
        TRpPreparedReport prepared;
        prepared.Prepare(*report, res, measurer);
        prepared.RunToEnd();
        pages = prepared.PageCount();
    }
    state.counters["pages"] = pages;
}

// The same rows read through the TQuery alone: the share of the data layer.
void BM_ReportGenerate_query(benchmark::State& state)
{
    const QString folder = DataFolder(10000);
    TOrbela o(folder);
    for (auto _ : state) {
        // Opens the same query as the report benchmark, so the difference between the two times is
        // what the report engine adds.
        auto q = o.Query();
        qint64 chars = 0;
        double sum = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            for (int c = 0; c < 7; ++c)
                chars += q->Fields(c).DisplayText().size();
            sum += q->Fields(7).AsFloat();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
}

// --- painting -------------------------------------------------------------------------------

struct TPrepared {
    // The report and the measurer stand before prepared, which is given both, so they are
    // destroyed after it.
    std::unique_ptr<TRpReport> report;
    TRpQtMeasurer measurer;
    TRpPreparedReport prepared;
};

TPrepared& Prepared()
{
    // Built on the first call and shared by both paint benchmarks, so neither times the
    // generation. It is never deleted, so no destructor of it runs after main's QApplication is
    // gone.
    static TPrepared* p = [] {
        auto* t = new TPrepared;
        const QString folder = DataFolder(10000);
        TOrbela o(folder);
        t->report = CashBookTemplate();
        RpSetSpoolDir(Root());
        auto q = o.Query();
        TRpDatasetResolver res;
        res.Add(std::make_unique<TRpDbDataset>("Pokladna", *q));
        t->prepared.Prepare(*t->report, res, t->measurer);
        // All pages are finished here, before the query, the resolver and the session end with
        // this lambda. Painting afterwards only takes pages that already exist.
        t->prepared.RunToEnd();
        return t;
    }();
    return *p;
}

constexpr double kScreenScale = 96 / 25.4;   // the preview at 100 % on a 96-dpi screen
// The prepared report must have at least this many pages, since both benchmarks ask for pages 0 to
// 19.
constexpr int kPaintPages = 20;

QImage Canvas(const TRpPage& page)
{
    // Page sizes are in hundredths of a millimetre. An A4 width of 21000 is 210 mm, or 793.7
    // pixels, and the + 1 after the cut to int makes it 794, so the edge is not lost.
    QImage img(int(page.Width / 100.0 * kScreenScale) + 1, int(page.Height / 100.0 * kScreenScale) + 1,
               QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi, matching kScreenScale. Qt sizes point fonts by this value, so
    // the texts and their boxes keep the same scale.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

void BM_ReportPaint_raw(benchmark::State& state)
{
    TPrepared& p = Prepared();
    // The same texts with their fonts and boxes, drawn by a plain loop.
    struct TText { QFont font; QRectF box; int align; QString text; };
    // Fonts, boxes and texts are collected before the timing, so the loop pays only for setting a
    // font and drawing. Items of other kinds are left out, which keeps this a floor for text
    // alone.
    std::vector<std::vector<TText>> pages;
    for (int n = 0; n < kPaintPages; ++n) {
        std::vector<TText> texts;
        for (const TRpItem& i : p.prepared.Page(n)->Items)
            if (i.Kind == TRpItemKind::Text) {
                const double k = kScreenScale / 100;
                // Every alignment other than Right is drawn from the left.
                const int align = i.Alignment == TRpAlignment::Right ? Qt::AlignRight : Qt::AlignLeft;
                texts.push_back({RpQtFont(i.Font, i.Font.Size), QRectF(i.X * k, i.Y * k, i.W * k, i.LineHeight * k),
                                 align | Qt::AlignTop, i.Text});
            }
        pages.push_back(std::move(texts));
    }
    QImage img = Canvas(*p.prepared.Page(0));
    for (auto _ : state) {
        for (const auto& texts : pages) {
            img.fill(Qt::white);
            // The painter lives for one page and ends before the image is filled again for the
            // next. One image, sized by page 0, serves all the pages.
            QPainter painter(&img);
            for (const TText& t : texts) {
                painter.setFont(t.font);
                // TextDontClip lets a text wider than its box be drawn in full.
                painter.drawText(t.box, t.align | Qt::TextDontClip, t.text);
            }
        }
    }
    // kIsRate divides the count by the measured time: 50 iterations of 20 pages in 2 seconds read
    // as 500 pages per second.
    state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * kPaintPages, benchmark::Counter::kIsRate);
}

void BM_ReportPaint_orbela(benchmark::State& state)
{
    TPrepared& p = Prepared();
    QImage img = Canvas(*p.prepared.Page(0));
    // Made once for all pages. It gets a plain pointer to the images, which stays valid because
    // the prepared report is never deleted.
    TRpPainterRenderer renderer(p.prepared.Images().get());
    for (auto _ : state) {
        for (int n = 0; n < kPaintPages; ++n) {
            img.fill(Qt::white);
            QPainter painter(&img);
            renderer.Paint(*p.prepared.Page(n), painter, kScreenScale);
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * kPaintPages, benchmark::Counter::kIsRate);
}

// --- memory ---------------------------------------------------------------------------------

void BM_ReportHeap(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = DataFolder(rows);
    auto report = CashBookTemplate();
    TRpQtMeasurer measurer;
    RpSetSpoolDir(Root());
    qint64 peak = 0, peakOutsideSqlite = 0;
    int pages = 0;
    for (auto _ : state) {
        TOrbela o(folder);
        auto t = o.Table();
        malloc_trim(0);
        const auto heap = [] { return qint64(mallinfo2().uordblks); };
        // Both baselines are taken after the session and the table are open, so the peak counts
        // what the report run adds and not what opening costs.
        const qint64 start = heap(), startSqlite = sqlite3_memory_used();
        peak = 0;
        peakOutsideSqlite = 0;
        {
            TRpDatasetResolver res;
            res.Add(std::make_unique<TRpDbDataset>("Pokladna", *t));
            TRpPreparedReport prepared;
            prepared.Prepare(*report, res, measurer);
            // The report runs in short steps so that the heap can be read between them. The peak
            // is therefore the highest value seen at the end of a step, not inside one.
            while (prepared.StepFor(5)) {
                const qint64 h = heap() - start, sq = sqlite3_memory_used() - startSqlite;
                peak = std::max(peak, h);
                // The maximum is taken of the differences, not as a difference of two maxima,
                // since the heap and SQLite's share can peak at different steps. A heap up by 6 MB
                // with 4 MB of it in SQLite counts as 2 MB.
                peakOutsideSqlite = std::max(peakOutsideSqlite, h - sq);
            }
            pages = prepared.PageCount();
        }
    }
    state.counters["peak_kb"] = double(peak) / 1024.0;
    // The same without SQLite's own page cache (which grows to its limit with the file).
    state.counters["peak_kb_no_sqlite_cache"] = double(peakOutsideSqlite) / 1024.0;
    state.counters["pages"] = pages;
}

// The same table walked by the cursor alone, reading what the report reads: the
// data layer's share of the peak.
void BM_ReportHeapScan(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = DataFolder(rows);
    qint64 peak = 0;
    for (auto _ : state) {
        TOrbela o(folder);
        auto t = o.Table();
        malloc_trim(0);
        // The baseline is read after the table is open, as in BM_ReportHeap, so the two peaks can
        // be compared. What RecordCount allocates comes after it and is counted.
        const qint64 start = qint64(mallinfo2().uordblks);
        peak = 0;
        qint64 chars = 0;
        (void)t->RecordCount();
        for (t->First(); !t->Eof(); t->Next()) {
            // Field 0 is Cislo, which kSelect does not read; fields 1 to 8 are its eight columns.
            for (int c = 1; c < 9; ++c)
                chars += t->Fields(c).DisplayText().size();
            peak = std::max(peak, qint64(mallinfo2().uordblks) - start);
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["peak_kb"] = double(peak) / 1024.0;
}

} // namespace

// The names put the group before the slash, so one filter such as BM_ReportGenerate/ picks a
// measurement together with its floor.
BENCHMARK(BM_ReportGenerate_raw)->Name("BM_ReportGenerate/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGenerate_orbela)->Name("BM_ReportGenerate/orbela")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGenerate_query)->Name("BM_ReportGenerate/query")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPaint_raw)->Name("BM_ReportPaint/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPaint_orbela)->Name("BM_ReportPaint/orbela")->Unit(benchmark::kMillisecond);
// One iteration is enough, as the figure is a peak and not a time. The two row counts show whether
// it grows with the table.
BENCHMARK(BM_ReportHeap)->Name("BM_ReportHeap")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportHeapScan)->Name("BM_ReportHeap/scan")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's font database needs the application object, so the fonts are loaded after it and before
    // any benchmark measures or paints text.
    RpLoadReportFonts();
    // QApplication has already taken Qt's own arguments out of argv, and this call takes the
    // benchmark flags. Whatever remains is unknown and ends the program before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(Root()).removeRecursively();
    return 0;
}
