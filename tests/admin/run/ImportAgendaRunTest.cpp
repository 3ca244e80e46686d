// The ledger module's import hooks run through the import run, as the data
// transfer runs them: the tables announced and counted on the progress
// display, the boxes of the tables listed after the run, and a Storno in the
// last table that leaves every table of the firm as it was.
#include "admin/run/RecordingDisplay.h"
#include "ledger/import/ImportAgendaFirms.h"

#include "admin/run/ImportRun.h"
#include "platform/ui/ScriptedMessageService.h"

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
