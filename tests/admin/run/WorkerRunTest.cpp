// The worker run: its module order and marks, its counters and bars, Storno,
// failures, and who owns the connection when, with fake modules whose work
// touches the session, behind a display that records what a window shows.
#include "admin/run/RecordingDisplay.h"

#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::test;

namespace {

// What a fake module does with its callbacks; the run's data and display at hand.
struct TFakeContext {
    admin::TIeDBThread& run;
    TRecordingDisplay& display;
    db::TDatabase& database;
    const data::TProgressCallback& tables;
    const data::TProgressCallback& records;
};
using TFakeWork = std::function<bool(TFakeContext&)>;

// Reads and writes the session, as a module's work does: only its owner may.
void TouchData(db::TDatabase& database)
{
    database.ExecSQL(QStringLiteral("INSERT INTO \"%1\".Probe(x) VALUES (1)").arg(database.EnsureAttached()));
}

bool OneTable(TFakeContext& c)
{
    TouchData(c.database);
    return c.tables(0, 1, QString()) && c.tables(1, 1, QStringLiteral("T.DB"));
}

class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        database = std::make_unique<db::TDatabase>(*session, QStringLiteral("Data"), tmp.file("data"));
        QDir().mkpath(tmp.file("data"));
        session->ExecSQL(QStringLiteral("CREATE TABLE \"%1\".Probe(x)").arg(database->EnsureAttached()));
        display = std::make_unique<TRecordingDisplay>(*session);
    }
    void TearDown() override { EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString(); }

    // A run with the fake works by module bit; the data hooks
    // note their calls.
    std::unique_ptr<admin::TIeDBThread> Run(std::map<int, TFakeWork> works)
    {
        auto run = std::make_unique<admin::TIeDBThread>(*session, *display, admin::ImportTexts());
        admin::TIeDBThread* r = run.get();
        run->AddPhase({QString(), true, [this, r, works](int module) {
                           std::vector<admin::TRunStep> steps;
                           auto it = works.find(module);
                           if (it == works.end())
                               return steps;
                           TFakeWork work = it->second;
                           steps.push_back({QString(), [this, r, work, module](const data::TProgressCallback& t,
                                                                               const data::TProgressCallback& rec) {
                                                workerOwned[module] = session->IsOwnedByThisThread();
                                                TFakeContext c{*r, *display, *database, t, rec};
                                                return work(c);
                                            }});
                           return steps;
                       }});
        run->SetDataHooks([this] { dataLog << "close"; },
                          [this] { dataLog << (session->IsOwnedByThisThread() ? "reopen owned" : "reopen not owned"); });
        return run;
    }
    void Execute(admin::TIeDBThread& run, quint8 modules)
    {
        run.Start(modules);
        run.Wait();
        EXPECT_FALSE(display->GuiOwnedDuringRun);
        EXPECT_TRUE(display->OwnedAtEnd);
        EXPECT_TRUE(session->IsOwnedByThisThread());
        EXPECT_TRUE(display->Ok);
        EXPECT_FALSE(display->Storno);
    }
    // Presses Storno when the display shows the text.
    void StornoAt(admin::TIeDBThread& run, const QString& text)
    {
        display->OnText = [&run, text](const QString& shown) {
            if (shown == text)
                run.Stop();
        };
    }

    TempDir tmp;
    ui::TScriptedMessageService boxes;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<TRecordingDisplay> display;
    std::map<int, bool> workerOwned;
    QStringList dataLog;
};

TEST_F(WorkerRun, WalksTheModulesOfTheSetInOrderAndMarksEach)
{
    // Works for every module; the set 10 takes the firm agendas and the
    // single-entry books only.
    std::map<int, TFakeWork> works;
    for (int m : admin::kRunModuleOrder)
        works[m] = OneTable;
    auto run = Run(works);
    Execute(*run, 10);

    EXPECT_EQ(display->Marks, (QStringList{"Společné číselníky ...", "done Společné číselníky", "Účetnictví ...",
                                           "done Účetnictví"}));
    for (int slot : {admin::kModuleG, admin::kModuleK, admin::kModuleM, admin::kModuleS, admin::kModuleJ}) {
        EXPECT_FALSE(display->Slots[slot].Enabled) << slot;
        EXPECT_FALSE(display->Slots[slot].Touched) << slot;
    }
    for (int slot : {admin::kModuleL, admin::kModuleUC}) {
        EXPECT_TRUE(display->Slots[slot].Enabled) << slot;
        EXPECT_TRUE(display->Slots[slot].Tick) << slot;
        EXPECT_TRUE(display->Slots[slot].Bold) << slot;
    }
    EXPECT_EQ(workerOwned, (std::map<int, bool>{{admin::kModuleL, true}, {admin::kModuleUC, true}}));
    EXPECT_EQ(dataLog, (QStringList{"close", "reopen owned"}));
    EXPECT_EQ(display->Text, "Import byl úspěšně proveden.");
    EXPECT_FALSE(run->Failed());
    // The single-entry books' caption answers bit 2 as well.
    TRecordingDisplay other(*session);
    admin::TIeDBThread captionsOnly(*session, other, admin::ImportTexts());
    captionsOnly.SetDataHooks({}, {});
    captionsOnly.Start(0x74);
    captionsOnly.Wait();
    for (int slot : {admin::kModuleUC, admin::kModuleM, admin::kModuleS, admin::kModuleJ})
        EXPECT_TRUE(other.Slots[slot].Enabled) << slot;
    EXPECT_TRUE(other.Marks.isEmpty());
}

TEST_F(WorkerRun, CountersAndBarsFollowTheCallbacks)
{
    struct Seen {
        QString counter, text;
        int pos = -1, max = -1;
    } afterTable3, afterRecord;
    auto run = Run({{admin::kModuleL, [&](TFakeContext& c) {
                            c.tables(0, 5, QString());
                            c.tables(3, 5, QStringLiteral("LPokl.DB"));
                            afterTable3 = {c.display.TableCounter, c.display.Text, c.display.TablePos, c.display.TableMax};
                            c.records(0, 200, QString());
                            c.records(40, 200, QStringLiteral("Pokladna"));
                            afterRecord = {c.display.RecordCounter, c.display.Text, c.display.RecordPos,
                                           c.display.RecordMax};
                            return true;
                        }}});
    Execute(*run, 2);
    EXPECT_EQ(afterTable3.counter, "3/5");
    EXPECT_EQ(afterTable3.text, "LPokl.DB");
    EXPECT_EQ(afterTable3.pos, 2);
    EXPECT_EQ(afterTable3.max, 5);
    EXPECT_EQ(afterRecord.counter, "40/200");
    EXPECT_EQ(afterRecord.text, "Pokladna");
    EXPECT_EQ(afterRecord.pos, 40);
    EXPECT_EQ(afterRecord.max, 200);
    EXPECT_EQ(display->RecordWidest, "200/200");
    // The module's end fills the table bar.
    EXPECT_EQ(display->TablePos, 5);
}

// A phase starts clean: nothing of the file, the counters or the bars of the
// phase before it is shown until its own work reports.
TEST_F(WorkerRun, APhaseStartsWithoutThePreviousPhasesFileCountersAndBars)
{
    struct Seen {
        QString text, tableCounter, recordCounter;
        int tablePos = -1, recordPos = -1;
    } atSecond;
    admin::TIeDBThread run(*session, *display, admin::ImportTexts());
    const auto phase = [&](const QString& caption, std::function<bool(const data::TProgressCallback&,
                                                                     const data::TProgressCallback&)> work) {
        run.AddPhase({caption, true, [work](int module) {
                          std::vector<admin::TRunStep> steps;
                          if (module == admin::kModuleL)
                              steps.push_back({QString(), work});
                          return steps;
                      }});
    };
    phase("Oprava", [](const data::TProgressCallback& tables, const data::TProgressCallback& records) {
        return tables(0, 3, QString()) && tables(3, 3, QStringLiteral("LPokl.DB")) && records(0, 50, QString())
               && records(50, 50, QStringLiteral("Pokladna"));
    });
    phase("Přepočet", [&](const data::TProgressCallback&, const data::TProgressCallback&) {
        atSecond = {display->Text, display->TableCounter, display->RecordCounter, display->TablePos,
                    display->RecordPos};
        return true;
    });
    run.SetDataHooks({}, {});
    Execute(run, 2);
    EXPECT_EQ(display->GroupCaption, " Přepočet ");
    EXPECT_EQ(atSecond.text, "");
    EXPECT_EQ(atSecond.tableCounter, "");
    EXPECT_EQ(atSecond.recordCounter, "");
    EXPECT_EQ(atSecond.tablePos, 0);
    EXPECT_EQ(atSecond.recordPos, 0);
}

// How a run ends: by Storno, by a failure a module reported itself, by an
// exception (also after Storno), by data that would not close.
TEST_F(WorkerRun, EndsByStornoFailureOrException)
{
    struct Case {
        const char* what;
        std::function<bool(TFakeContext&)> firmAgendas;
        QString stornoAt;
        bool closeFails;
        QStringList marks;
        QStringList boxesShown;
        QString end;
        QStringList data;
    };
    const QString done = "Import byl úspěšně proveden.", stopped = "Import byl přerušen.",
                  failed = "Import skončil s chybou.";
    auto storno = [](TFakeContext& c) {
        TouchData(c.database);
        c.tables(0, 5, QString());
        c.tables(1, 5, QStringLiteral("LAdresy.DB"));
        // Storno was pressed while the first table ran: the next callback says stop.
        return c.tables(2, 5, QStringLiteral("LPokl.DB"));
    };
    // The exception comes out of a transaction the work rolled back: the box
    // must not be shown before that (the scripted service fails it then).
    auto throws = [](TFakeContext& c) -> bool {
        c.tables(0, 5, QString());
        c.tables(1, 5, QStringLiteral("LAdresy.DB"));
        c.database.StartTransaction();
        try {
            TouchData(c.database);
            throw db::EDatabaseError(QStringLiteral("Tabulka LAdresy.DB je poškozená."));
        } catch (...) {
            c.database.Rollback();
            throw;
        }
    };
    auto refuses = [](TFakeContext& c) {
        c.tables(0, 5, QString());
        return false; // it has shown its own box
    };
    const QStringList lStarted{"Společné číselníky ..."};
    const QStringList both{"Společné číselníky ...", "done Společné číselníky", "Účetnictví ...", "done Účetnictví"};
    const Case cases[] = {
        {"everything done", OneTable, {}, false, both, {}, done, {"close", "reopen owned"}},
        {"Storno in the first table", storno, "LAdresy.DB", false, lStarted, {}, stopped, {"close", "reopen owned"}},
        {"an exception", throws, {}, false, lStarted, {"Tabulka LAdresy.DB je poškozená."}, failed,
         {"close", "reopen owned"}},
        {"an exception after Storno", throws, "LAdresy.DB", false, lStarted, {"Tabulka LAdresy.DB je poškozená."},
         failed, {"close", "reopen owned"}},
        {"a module that reports its own failure", refuses, {}, false, lStarted, {}, failed, {"close", "reopen owned"}},
        {"data that will not close", OneTable, {}, true, {}, {"Záznam je editován."}, failed, {"close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display = std::make_unique<TRecordingDisplay>(*session);
        dataLog.clear();
        workerOwned.clear();
        for (const QString& box : c.boxesShown)
            boxes.Expect(ui::IDOK, box);
        auto run = Run({{admin::kModuleL, c.firmAgendas}, {admin::kModuleUC, OneTable}});
        if (c.closeFails)
            run->SetDataHooks(
                [this] {
                    dataLog << "close";
                    throw db::EDatabaseError(QStringLiteral("Záznam je editován."));
                },
                [this] { dataLog << "reopen"; });
        if (!c.stornoAt.isEmpty())
            StornoAt(*run, c.stornoAt);
        // The failure's box comes before the end text.
        size_t boxesBeforeEnd = 0;
        auto onText = display->OnText;
        display->OnText = [&](const QString& text) {
            if (display->Ok)
                boxesBeforeEnd = boxes.Shown().size();
            if (onText)
                onText(text);
        };
        const size_t boxesBefore = boxes.Shown().size();
        Execute(*run, 10);
        EXPECT_EQ(boxesBeforeEnd - boxesBefore, size_t(c.boxesShown.size()));
        EXPECT_EQ(display->Marks, c.marks);
        EXPECT_EQ(display->Text, c.end);
        EXPECT_EQ(dataLog, c.data);
        if (c.closeFails) {
            EXPECT_TRUE(workerOwned.empty());
        }
        EXPECT_EQ(workerOwned.count(admin::kModuleUC), c.marks == both ? 1u : 0u);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

// The datasets are open again before OK can be pressed: a reopening that
// takes its time (and lets the user's events through meanwhile) still sees
// OK disabled and no end text.
TEST_F(WorkerRun, OkWaitsForTheReopenedData)
{
    auto run = Run({{admin::kModuleL, OneTable}});
    bool okDuringReopen = true;
    QString textDuringReopen;
    bool tableOpen = false;
    run->SetDataHooks({}, [&] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        okDuringReopen = display->Ok;
        textDuringReopen = display->Text;
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM \"%1\".Probe").arg(database->EnsureAttached()));
        tableOpen = st.Step() && st.Int64(0) == 1;
    });
    Execute(*run, 2);
    EXPECT_FALSE(okDuringReopen);
    EXPECT_NE(textDuringReopen, "Import byl úspěšně proveden.");
    EXPECT_TRUE(tableOpen);
    EXPECT_TRUE(display->Ok);
}

} // namespace
