// The import run: one firm all or nothing. A fake firm-agenda hook fills three
// tables of 1,000 rows each and raises boxes; a stop, an error and a killed
// process each leave the tables as they were, a run to its end commits all
// three, and the boxes come after the transaction in one list and in the log.
#include "admin/run/RecordingDisplay.h"

#include "admin/run/ImportRun.h"
#include "data/import/ImportMessages.h"
#include "data/paths/Paths.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/CrashShim.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::test;

namespace {

const char* const kTables[] = {"Adresy", "Druhy", "Pz"};
constexpr int kRows = 1000;

// What the fake hook does beyond its rows.
struct TFault {
    int table = -1; // 0..2
    int row = 0;    // after this row of the table
    enum { None, Raise } what = None;
};

class ImportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(tmp.file("program"));
        QDir().mkpath(tmp.file("root"));
        data::InitPaths(tmp.file("program"), tmp.file("root"));
        QDir().mkpath(data::DataDir());
        ASSERT_TRUE(data::StartImportLog("Průběh importu Alfa.txt"));
        QDir().mkpath(tmp.file("firm"));
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        database = std::make_unique<db::TDatabase>(*session, QStringLiteral("Firma"), tmp.file("firm"));
        const QString s = database->EnsureAttached();
        for (const char* t : kTables) {
            session->ExecSQL(QStringLiteral("CREATE TABLE \"%1\".%2(x INTEGER, t TEXT)").arg(s, t));
            // The rows the firm's creation wrote.
            session->ExecSQL(QStringLiteral("INSERT INTO \"%1\".%2 VALUES (-1, 'šablona'), (-2, 'šablona')").arg(s, t));
        }
        database->Close();
        display = std::make_unique<TRecordingDisplay>(*session);
    }
    void TearDown() override
    {
        display.reset();
        database.reset();
        session.reset();
        data::ClearImportLog();
        data::FinalizePaths();
    }

    // The hook: announces the three tables and fills each, raising a box
    // after each table, with the fault at its place.
    static admin::TImportHook Hook(db::TDatabase& d, TFault fault)
    {
        return [&d, fault](int, const data::TProgressCallback& tables, const data::TProgressCallback& records) {
            if (!tables(0, 3, QString()))
                return;
            for (int t = 0; t < 3; ++t) {
                const QString name = QString::fromLatin1(kTables[t]);
                if (!tables(t + 1, 3, name) || !records(0, kRows, name))
                    return;
                const QString sql = QStringLiteral("INSERT INTO \"%1\".%2 VALUES (?, ?)").arg(d.EnsureAttached(), name);
                for (int r = 1; r <= kRows; ++r) {
                    d.ExecSQL(sql, {r, QStringLiteral("řádek %1").arg(r)});
                    if (t == fault.table && r == fault.row && fault.what == TFault::Raise)
                        throw std::runtime_error("Disk je plný.");
                    if (r % 100 == 0 && !records(r, kRows, name))
                        return;
                }
                data::ImportErrorBox(QStringLiteral("Při importu %1 nebylo přeneseno 1 záznamů").arg(name));
            }
        };
    }
    std::unique_ptr<admin::TImportRun> Run(TFault fault = {})
    {
        auto run = std::make_unique<admin::TImportRun>(*session, *display, Hook(*database, fault),
                                                       std::vector<db::TDatabase*>{database.get()},
                                                       std::vector<int>{admin::kModuleL});
        run->SetDataHooks({}, {});
        return run;
    }
    void Execute(admin::TIeDBThread& run)
    {
        run.Start(1 << admin::kModuleL);
        run.Wait();
        EXPECT_TRUE(session->IsOwnedByThisThread());
    }
    // Each table's rows: count, sum of x and the template rows.
    QStringList Tables(db::TSession& s, db::TDatabase& d)
    {
        QStringList out;
        for (const char* t : kTables) {
            db::TStmt st(s, QStringLiteral("SELECT count(*), total(x), sum(t = 'šablona') FROM \"%1\".%2")
                                .arg(d.EnsureAttached(), t));
            st.Step();
            out << QStringLiteral("%1 %2 %3 %4").arg(t).arg(st.Int64(0)).arg(st.Int64(1)).arg(st.Int64(2));
        }
        return out;
    }
    QStringList Tables() { return Tables(*session, *database); }
    static QStringList Template() { return {"Adresy 2 -3 2", "Druhy 2 -3 2", "Pz 2 -3 2"}; }
    static QStringList Imported() { return {"Adresy 1002 500497 2", "Druhy 1002 500497 2", "Pz 1002 500497 2"}; }
    static QString Log()
    {
        QFile f(data::ImportLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString Box(const char* table)
    {
        return QStringLiteral("Při importu %1 nebylo přeneseno 1 záznamů").arg(QLatin1String(table));
    }

    TempDir tmp;
    // Fails any box shown while a transaction is open.
    ui::TScriptedMessageService boxes;
    ui::TScriptedDialogService dialogs;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<TRecordingDisplay> display;
};

TEST_F(ImportRun, ARunToItsEndCommitsEveryTableAndShowsItsBoxesAfterwardsInOneList)
{
    dialogs.ExpectList(ui::IDOK, 0);
    auto run = Run();
    Execute(*run);
    EXPECT_TRUE(run->Committed());
    EXPECT_EQ(display->Text, "Import byl úspěšně proveden.");
    EXPECT_EQ(Tables(), Imported());
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, "Přenos dat");
    EXPECT_EQ(dialogs.Lists()[0].lines, (QStringList{Box("Adresy"), Box("Druhy"), Box("Pz")}));
    EXPECT_EQ(Log(), Box("Adresy") + "\n" + Box("Druhy") + "\n" + Box("Pz") + "\n");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// A Storno halfway and an error halfway: the three tables as the firm's
// creation left them, the boxes raised before still shown after the rollback,
// and the log ending with the rollback's line.
TEST_F(ImportRun, AStopOrAnErrorLeavesEveryTableAsBeforeAndTheLogSaysSo)
{
    struct Case {
        const char* what;
        TFault fault;
        bool storno;
        const char* end;
        int boxes; // the import's boxes: every one before the break
    };
    const Case cases[] = {
        {"Storno halfway through the second table", {}, true, "Import byl přerušen.", 1},
        {"an error halfway through the second table", {1, 500, TFault::Raise}, false, "Import skončil s chybou.", 1},
        {"an error in the last row of the last table", {2, kRows, TFault::Raise}, false, "Import skončil s chybou.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(data::ImportLogFile());
        display = std::make_unique<TRecordingDisplay>(*session);
        ui::TScriptedDialogService lists;
        lists.ExpectList(ui::IDOK, 0);
        if (!c.storno)
            boxes.Expect(ui::IDOK, "Disk je plný.");
        auto run = Run(c.fault);
        if (c.storno)
            display->OnText = [&run](const QString& text) {
                if (text == "Druhy" && run->Running())
                    run->Stop();
            };
        Execute(*run);
        EXPECT_FALSE(run->Committed());
        EXPECT_EQ(display->Text, c.end);
        EXPECT_EQ(Tables(), Template());
        QStringList expected{Box("Adresy"), Box("Druhy")};
        expected = expected.mid(0, c.boxes);
        ASSERT_EQ(lists.Lists().size(), 1u);
        EXPECT_EQ(lists.Lists()[0].lines, expected);
        EXPECT_EQ(Log(), expected.join("\n") + "\nData nebyla převedena.\n");
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

// The run in a child process of its own session, killed at one write after
// another: the tables hold their template rows, or every imported row once
// the commit has been reached, never a part.
TEST_F(ImportRun, AKilledRunLeavesTheTablesAsBeforeOrCompletelyImported)
{
    const QString firm = tmp.file("firm");
    auto child = [&] {
        // The list of boxes after the run goes nowhere here.
        ui::SetDialogService(nullptr);
        db::TSessionOptions o;
        o.Vfs = "crashshim";
        db::TSession s(tmp.file("child.sqlite"), o);
        db::TDatabase d(s, QStringLiteral("Firma"), firm);
        TRecordingDisplay shown(s);
        admin::TImportRun run(s, shown, Hook(d, {}), {&d}, {admin::kModuleL});
        run.SetDataHooks({}, {});
        run.Start(1 << admin::kModuleL);
        run.Wait();
        if (!run.Committed())
            throw std::runtime_error("not committed");
    };
    gKillBySignal = true;
    int killed = 0;
    bool completed = false;
    for (int k = 1; k < 400 && !completed; k += (k < 20 ? 1 : 7)) {
        SCOPED_TRACE(k);
        const int code = RunShimmed(k, false, child);
        const QStringList tables = Tables();
        if (code == kKilledBySignal) {
            ++killed;
            EXPECT_TRUE(tables == Template() || tables == Imported()) << tables.join(", ").toStdString();
            if (tables == Imported()) {
                // Past the commit point: the next run would import again.
                completed = true;
            }
        } else {
            ASSERT_GE(code, 10);
            EXPECT_EQ(tables, Imported());
            completed = true;
        }
    }
    gKillBySignal = false;
    EXPECT_GT(killed, 3);
    EXPECT_TRUE(completed);
}

} // namespace
