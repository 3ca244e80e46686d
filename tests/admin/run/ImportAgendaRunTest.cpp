// The ledger module's import hooks run through the import run, as the data
// transfer runs them: the tables announced and counted on the progress
// display, the boxes of the tables listed after the run, a Storno in the last
// table that leaves every table of the firm as it was, and the cash journal's
// import killed at any write.
#include "admin/run/RecordingDisplay.h"
#include "ledger/import/ImportDenikFixture.h"

#include "admin/run/ImportRun.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/CrashShim.h"

using namespace orbela;
using namespace orbela::test;

namespace {

QString Table(const QString& text) { return QFileInfo(text).fileName(); }

} // namespace

TEST_F(ImportAgenda, TheOtherProgramsFirmGoesThroughTheRunAllOrNothing)
{
    PrepareRofaFirm();
    WriteRofaSources();
    const QString agenda = "SELECT (SELECT group_concat(Firma) FROM %1.LAdresy), (SELECT group_concat(Rada) FROM"
                           " %1.Ldoklady), (SELECT count(*) FROM %1.Lpz), (SELECT group_concat(Druh) FROM %1.Ldruhy)";
    const QStringList before = Rows(agenda);
    ui::TScriptedDialogService lists;
    struct Case {
        const char* what;
        const char* stornoAt; // the table whose announcement the user stops at
        bool committed;
    };
    for (const Case& c : {Case{"Storno in the last table", "POHLZAV.DAT", false}, Case{"to the end", "", true}}) {
        SCOPED_TRACE(c.what);
        lists.ExpectList(ui::IDOK, 0);
        TRecordingDisplay display(*session);
        admin::TImportRun run(*session, display, {'U', install, 99, install, install, QString(), 1});
        QStringList tablesShown;
        display.OnText = [&](const QString& text) {
            if (!run.Running())
                return;
            if (tablesShown.isEmpty() || tablesShown.last() != Table(text))
                tablesShown << Table(text);
            if (Table(text) == c.stornoAt)
                run.Stop();
        };
        run.Start(1 << admin::kModuleL);
        run.Wait();
        EXPECT_EQ(run.Committed(), c.committed);
        if (c.committed) {
            EXPECT_EQ(display.Text, "Import byl úspěšně proveden.");
            EXPECT_EQ(tablesShown, QStringList({"ADRESY.DAT", "CISDRUH.DAT", "CISDOKL.DAT", "CISVYKON.DAT", "POHLZAV.DAT"}));
            EXPECT_EQ(display.TableCounter, "5/5");
            EXPECT_EQ(Rows(agenda), QStringList{"AB|FA/,ID/,P/,X/|2|NA,OS,TR"});
        } else {
            EXPECT_EQ(display.Text, "Import byl přerušen.");
            EXPECT_EQ(Rows(agenda), before);
            EXPECT_TRUE(ImportBoxes::Log().endsWith("Data nebyla převedena.\n"));
        }
        // The table's box came after the run, in the list.
        EXPECT_EQ(lists.Lists().back().lines,
                  QStringList{"Při importu " + install + "/ADRESY.DAT nebylo přeneseno 1 záznamů"}
                      + (c.committed ? QStringList{"Při importu " + install + "/POHLZAV.DAT nebylo přeneseno 1 záznamů"}
                                     : QStringList{}));
    }
    EXPECT_TRUE(lists.Verify()) << lists.Report().toStdString();
}

// The cash journal's import in a child process of its own session, killed at
// one write after another: the journal and its documents hold what the firm's
// creation left or the whole import, never a part of it.
TEST_F(ImportDenik, AKilledJournalImportLeavesTheTemplateOrTheWholeImport)
{
    std::vector<Row> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back(i % 3 == 0 ? Row{"B/1", "B", "TR", "AB", 100 + i, false}
                                  : Row{"", "H", i % 2 ? "TR" : "NA", "AB", 1000 + i, i % 4 == 1});
    std::vector<QByteArray> cash;
    for (int i = 1; i <= 40; ++i)
        cash.push_back(QStringLiteral("P/%1").arg(i).toUtf8());
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].doklad[0] == 0)
            rows[i].doklad = cash[i].constData();
    WriteDenik(rows);
    const auto state = [&] {
        return Rows("SELECT (SELECT count(*) || ':' || total(Celkem) FROM %1.Cdenik)").value(0) + " "
               + Rows("SELECT (SELECT count(*) || ':' || total(Castka) FROM %1.LPokl) || ' ' || (SELECT count(*) FROM"
                      " %1.LBanka) || ' ' || (SELECT count(*) || ':' || total(Castka) FROM %1.LBankap)")
                     .value(0);
    };
    const auto clear = [&] {
        for (const char* t : {"LPokl", "LBanka", "LBankap"})
            Other(QStringLiteral("DELETE FROM %1.") + t);
        session->ExecSQL("DELETE FROM " + dmC->taDenik().QualifiedName());
    };
    const QString before = state();
    const QString firm = firmRoot, folder = install;
    auto child = [&] {
        ui::SetDialogService(nullptr);
        ui::SetMessageService(nullptr);
        db::TSessionOptions o;
        o.Vfs = "crashshim";
        db::TSession s(tmp.file("child.sqlite"), o);
        auto g = data::CreateDataModule<data::TdmG>(s);
        auto lsys = data::CreateDataModule<data::TdmLsys>(s);
        auto l = data::CreateDataModule<ledger::TdmL>(s);
        auto c = data::CreateDataModule<ledger::TdmC>(s);
        QString error;
        if (!lsys->ConnectData(firm, firm, error) || !l->ConnectData(firm, firm, error)
            || !c->ConnectData(firm, firm, error))
            throw std::runtime_error(error.toStdString());
        TRecordingDisplay shown(s);
        admin::TImportRun run(s, shown, {'U', folder, 99, folder, folder, QString(), 1});
        run.SetDataHooks({}, {});
        run.Start(1 << admin::kModuleUC);
        run.Wait();
        if (!run.Committed())
            throw std::runtime_error("not committed");
    };
    ASSERT_GE(RunShimmed(-1, false, child), 10);
    const QString imported = state();
    ASSERT_NE(imported, before);
    EXPECT_TRUE(imported.startsWith("40:")) << imported.toStdString();
    clear();
    ASSERT_EQ(state(), before);
    gKillBySignal = true;
    int killed = 0;
    for (int k = 1; k < 2000; k += (k < 30 ? 1 : 13)) {
        SCOPED_TRACE(k);
        const int code = RunShimmed(k, false, child);
        const QString now = state();
        if (code != kKilledBySignal) {
            EXPECT_EQ(now, imported);
            break;
        }
        ++killed;
        EXPECT_TRUE(now == before || now == imported) << now.toStdString();
        if (now == imported)
            clear();
    }
    gKillBySignal = false;
    EXPECT_GT(killed, 3);
}
