// The address book and the calendar opened (create, show, first paint with
// the status bar filled, close), each beside /raw: the same first screen read
// by hand-written SQLite; and the calendar's next year against hand-written
// inserts of the same rows in one transaction.
//
//   BM_OpenWindow/TfmLAdresy/small|large    1,000 or 200,000 partners
//   BM_OpenWindow/TfmGKalendar/small|large  3 or 100 years of days
//   BM_NovyRok/orbela|raw                   one year after 31 December

#include "ledger/BenchFirms.h"
#include "shell/LoggedIn.h"

#include "agendas/NovyRok.h"
#include "agendas/ui/TfmGKalendar.h"
#include "agendas/ui/TfmLAdresy.h"
#include "data/global/TableNames.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/user/User.h"

#include <benchmark/benchmark.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

using namespace orbela;

namespace {

// The smaller sizes also serve as the fixed other dimension: the calendar benchmarks run with
// 1,000 partners and the address book ones with 3 years.
constexpr int kSmallPartners = 1000;
constexpr int kLargePartners = 200000;
// Three years from 2000 end on 31 December 2002. Both NovyRok benchmarks name 2003 in their SQL or
// their loop, so they have to change together with this number.
constexpr int kSmallYears = 3;
constexpr int kLargeYears = 100;

QString Stored(db::TTable& t)
{
    return ledger::StoredTableName(t);
}

// A firm with its partners, the program's calendar of the years from 2000,
// and the fixed-date events; an MDI area the windows open in.
struct TData {
    // Builds the data with SQL, refreshes the table objects, then grants the rights and shows the
    // area, so that a window can open at once in the first timed iteration.
    TData(int partners, int years)
        : root(QStringLiteral("codelists-%1-%2").arg(partners).arg(years)), folder(root.NewFirm("ALFA")),
          modules(root, folder)
    {
        db::TSession& s = modules.session;
        auto exec = [&](const QString& sql) { s.ExecSQL(sql); };
        // Gives a table n with the numbers 0 to n - 1. The 0 is produced before the limit is
        // tested, so at least one row comes out.
        auto upTo = [](int n) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) ")
                .arg(n);
        };
        lib::TFTable& adresy = modules.dmL->taAdresy();
        // Partner 0 becomes F00000, the key AdresyRaw looks up. From 100,000 on the number has six
        // digits (F100000), which keeps the keys unique.
        exec(upTo(partners) + "INSERT INTO " + Stored(adresy)
             + "(Firma, Nazev, Misto, PSC) SELECT printf('F%05d', i), 'Partner ' || i, 'Brno', '60200' FROM n");
        lib::TFTable& kal = Kalendar();
        exec("DELETE FROM " + Stored(kal));
        // 366 days a year is more than enough, and the WHERE cuts off the surplus: three years try
        // 1098 days and keep the 1096 up to 31 December 2002.
        exec(upTo(years * 366) + "INSERT INTO " + Stored(kal) + "(Datum, Jmeno) SELECT date('2000-01-01', '+' || i || "
             "' days'), 'Jméno' FROM n WHERE date('2000-01-01', '+' || i || ' days') < '"
             + QString::number(2000 + years) + "-01-01'");
        lib::TFTable& svatky = Svatky();
        exec("DELETE FROM " + Stored(svatky));
        // 2024 is a leap year, so 29 February gets its event too. Every thirtieth day from i = 24,
        // which is 25 January, carries a deadline, 12 in all.
        exec(upTo(366) + "INSERT INTO " + Stored(svatky) + "(Mesic, Den, Jmeno, Svatek, Dan) SELECT DISTINCT "
             "CAST(strftime('%m', date('2024-01-01', '+' || i || ' days')) AS INTEGER), "
             "CAST(strftime('%d', date('2024-01-01', '+' || i || ' days')) AS INTEGER), 'Jméno', 0, "
             "CASE WHEN i % 30 = 24 THEN 'DPH' ELSE '' END FROM n");
        // The dictionary shows every field of the tables.
        lib::TFTable& fields = modules.dmG->Table(QStringLiteral("taFields"));
        exec("DELETE FROM " + Stored(fields));
        // One dictionary row per field, visible and labelled with the field's own name.
        for (lib::TFTable* t : {&adresy, &modules.dmL->taAdrOs(), &modules.dmL->taAdrUct(), &kal})
            for (int i = 0; i < t->FieldCount(); ++i)
                s.ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) "
                                         "VALUES (?, ?, '', ?, 1)")
                              .arg(Stored(fields)),
                          {data::TableFileName(*t), t->Fields(i).FieldName(), t->Fields(i).FieldName()});
        // The rows were inserted by SQL past these table objects, so they must read them again.
        for (lib::TFTable* t : {&fields, &adresy, &kal, &svatky})
            t->Refresh();
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
        area.resize(1000, 800);
        area.show();
        shell::SetMdiAreaForChildren(&area);
        // Delivers the show events now, so that the area's own first display does not fall into
        // the timing.
        QCoreApplication::processEvents();
    }
    // The area is a member and is about to go, so the pointer the windows use is cleared first.
    ~TData() { shell::SetMdiAreaForChildren(nullptr); }
    lib::TFTable& Kalendar() { return modules.dmG->Table(QStringLiteral("taKalendar")); }
    lib::TFTable& Svatky() { return modules.dmG->Table(QStringLiteral("taSvatky")); }

    // The order of these members matters: modules is built from root and folder, and destruction
    // runs backwards, so the area goes before the modules and the root goes last.
    bench::TBenchRoot root;
    QString folder;
    bench::TBenchModules modules;
    test::TLoggedIn loggedIn;
    QMdiArea area;
};

std::unique_ptr<TData>& Current()
{
    static std::unique_ptr<TData> data;
    return data;
}

void DropData()
{
    // Windows go first, because they work on the modules that the reset destroys. Sending the
    // deferred deletes here finishes the deletion without waiting for an event loop.
    for (shell::TfmAbsMdiData* w : shell::DataForms())
        w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Current().reset();
}

// One set of data at a time: the windows find the modules through their globals.
TData& Data(int partners, int years)
{
    static std::pair<int, int> size;
    std::unique_ptr<TData>& data = Current();
    // Returns the existing data when both sizes match. Otherwise the old data is destroyed first,
    // which makes references from earlier calls invalid.
    if (!data || size != std::pair{partners, years}) {
        // The holder is empty here on the first build, so the routine is registered once. Qt runs
        // it while the application object is being destroyed, before the static holder itself
        // goes.
        if (!data)
            qAddPostRoutine(DropData);
        DropData();
        data = std::make_unique<TData>(partners, years);
        size = {partners, years};
    }
    return *data;
}

template <class T>
void OpenOnce()
{
    auto* w = shell::CreateForm<T>();
    w->SubWindow()->show();
    // An empty text would mean that the count was not part of the measured opening, so the run is
    // aborted.
    if (w->StatusBar1->Text(0).isEmpty())
        qFatal("the status bar shows no record count");
    // grab renders the window immediately, which puts the first paint inside the timing without
    // running the event loop.
    benchmark::DoNotOptimize(w->SubWindow()->grab());
    w->Free();
    // Carries out the deletion that Free may have deferred, so closing is paid in the iteration
    // that opened the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first screen of a table in its key order and its count.
void FirstScreen(db::TSession& s, const QString& table, const QString& order)
{
    int n = 0;
    // _rid settles the order among equal keys, so the fifty rows are the same in each run.
    db::TStmt page(s, QStringLiteral("SELECT _rid, * FROM %1 ORDER BY %2, _rid LIMIT 50").arg(table, order));
    while (page.Step())
        ++n;
    db::TStmt count(s, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    count.Step();
    benchmark::DoNotOptimize(n + count.Int64(0));
}

void Adresy(benchmark::State& state, int partners)
{
    // Builds the data, or finds it ready, before the timed loop.
    Data(partners, kSmallYears);
    for (auto _ : state)
        OpenOnce<agendas::TfmLAdresy>();
    state.counters["partners"] = partners;
}

void AdresyRaw(benchmark::State& state, int partners)
{
    TData& d = Data(partners, kSmallYears);
    for (auto _ : state) {
        FirstScreen(d.modules.session, Stored(d.modules.dmL->taAdresy()), "Firma");
        // The first partner's persons and accounts.
        for (lib::TFTable* t : {&d.modules.dmL->taAdrOs(), &d.modules.dmL->taAdrUct()}) {
            db::TStmt st(d.modules.session, "SELECT _rid, * FROM " + Stored(*t) + " WHERE Firma = 'F00000' LIMIT 50");
            while (st.Step())
                benchmark::DoNotOptimize(st.Int64(0));
        }
    }
}

void Kalendar(benchmark::State& state, int years)
{
    Data(kSmallPartners, years);
    for (auto _ : state)
        OpenOnce<agendas::TfmGKalendar>();
    state.counters["days"] = double(Data(kSmallPartners, years).Kalendar().RecordCount());
}

void KalendarRaw(benchmark::State& state, int years)
{
    TData& d = Data(kSmallPartners, years);
    for (auto _ : state)
        FirstScreen(d.modules.session, Stored(d.Kalendar()), "Datum");
}

// The calendar ends on 31 December 2002; each iteration adds 2003 and takes it away again.
void NovyRok(benchmark::State& state)
{
    TData& d = Data(kSmallPartners, kSmallYears);
    for (auto _ : state) {
        const auto result = agendas::NovyRok(d.Kalendar(), d.Svatky());
        if (!result.Ok)
            qFatal("the year could not be written");
        state.PauseTiming();
        // Takes the added year away outside the timing, so the next iteration again starts from a
        // calendar ending in 2002. The delete bypasses the table object, hence the Refresh.
        d.modules.session.ExecSQL("DELETE FROM " + Stored(d.Kalendar()) + " WHERE Datum >= '2003-01-01'");
        d.Kalendar().Refresh();
        state.ResumeTiming();
    }
}

// The same rows by hand: the day's events read by key, the deadlines carried.
void NovyRokRaw(benchmark::State& state)
{
    TData& d = Data(kSmallPartners, kSmallYears);
    db::TSession& s = d.modules.session;
    const QString kal = Stored(d.Kalendar());
    const QString svatky = Stored(d.Svatky());
    db::TDatabase& database = *d.Kalendar().Database();
    for (auto _ : state) {
        database.StartTransaction();
        // Deadlines wait here until a working day. In 2003 the event of 25 January falls on a
        // Saturday, so its text is written with Monday 27 January. Several waiting texts are
        // joined.
        QString pending;
        for (QDate day(2003, 1, 1); day.year() == 2003; day = day.addDays(1)) {
            db::TStmt event(s, "SELECT Jmeno, Svatek, Dan FROM " + svatky + " WHERE Mesic = ? AND Den = ?");
            event.BindAll({day.month(), day.day()});
            QString jmeno;
            bool svatek = false;
            // A day without an event is still written, with an empty name and no holiday mark.
            if (event.Step()) {
                jmeno = event.Text(0);
                svatek = event.Int64(1) != 0;
                pending += event.Text(2);
            }
            QString dan;
            // Qt numbers the days from Monday = 1, so this lets Monday to Friday through unless
            // the day is a holiday. The exchange empties the waiting text, so a deadline is
            // written once.
            if (!svatek && day.dayOfWeek() < Qt::Saturday)
                dan = std::exchange(pending, QString());
            s.ExecSQL("INSERT INTO " + kal + "(Datum, Jmeno, Svatek, Dan) VALUES (?, ?, ?, ?)",
                      {day.toString(Qt::ISODate), jmeno, svatek, dan});
        }
        database.Commit();
        state.PauseTiming();
        s.ExecSQL("DELETE FROM " + kal + " WHERE Datum >= '2003-01-01'");
        state.ResumeTiming();
    }
}

using TBench = void (*)(benchmark::State&, int);

void Configure(benchmark::internal::Benchmark* b)
{
    // Each benchmark runs three times and reports aggregates, among them the smallest time, which
    // is the one least disturbed by other work on the machine.
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", Least)->ReportAggregatesOnly(true);
}

void RegisterOpen(const char* name, TBench fn, TBench raw, const char* size, int rows)
{
    // Registers the pair side by side under one name, the second with /raw added, so the two
    // figures stand together in the output.
    for (auto [suffix, run] : {std::pair{"", fn}, std::pair{"/raw", raw}})
        Configure(benchmark::RegisterBenchmark(QStringLiteral("BM_OpenWindow/%1/%2%3")
                                                   .arg(QLatin1String(name), QLatin1String(size), QLatin1String(suffix))
                                                   .toUtf8()
                                                   .constData(),
                                               run, rows));
}

// Every figure of a size runs on one set of data before the next is built.
const bool registered = [] {
    // Runs before main, and the benchmarks run in the order registered here. The first three
    // groups share 1,000 partners and 3 years, so the data is built three times in all; another
    // order would rebuild it more often.
    Configure(benchmark::RegisterBenchmark("BM_NovyRok/orbela", NovyRok));
    Configure(benchmark::RegisterBenchmark("BM_NovyRok/raw", NovyRokRaw));
    RegisterOpen("TfmGKalendar", Kalendar, KalendarRaw, "small", kSmallYears);
    RegisterOpen("TfmLAdresy", Adresy, AdresyRaw, "small", kSmallPartners);
    RegisterOpen("TfmGKalendar", Kalendar, KalendarRaw, "large", kLargeYears);
    RegisterOpen("TfmLAdresy", Adresy, AdresyRaw, "large", kLargePartners);
    return true;
}();

} // namespace
