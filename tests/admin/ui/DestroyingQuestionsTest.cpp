// The questions whose Yes deletes or overwrites data, asked on a real data
// root with the firm "Demo" open: each answers No when Enter is pressed on
// it (its default button), and No leaves the data as they were.
#include "BackupWindowsFixture.h"

#include "admin/firms/FirmAdmin.h"
#include "admin/ui/TfmZalArchivace.h"
#include "admin/ui/TfmZalObnova.h"
#include "data/global/TdmG.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "platform/db/DBError.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/startup/MainOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>

using namespace orbela;
using namespace orbela::test;

namespace {

// Runs a table of destructive actions one after another on the same open firm. For each entry the
// loop queues the answers, calls ask to bring the question up, finds the box by its text, checks
// that its default button is No, and lets kept look at the data. Texts() supplies the rows for the
// two record deletions. The entries share one data root and one list of shown boxes, so their
// order counts: the last one answers Yes to deleting the firm and has to stay at the end.
class DestroyingQuestions : public BackupWindows {
protected:
    // Two stored texts, asked about before each is deleted.
    lib::TFTable& Texts()
    {
        lib::TFTable& t = data::dmG->Table("taTexty");
        if (!t.Active())
            t.Open();
        // Deleting has to ask, or there would be no box to answer; posting must not, or filling
        // the table would bring up boxes nobody queued.
        t.ConfirmUsrDelete = true;
        t.ConfirmUsrPost = false;
        while (t.RecordCount() < 2) {
            t.Insert();
            t.FieldByName("Text").SetAsString(QStringLiteral("text %1").arg(t.RecordCount()));
            t.Post();
        }
        t.First();
        return t;
    }
};

TEST_F(DestroyingQuestions, EachDefaultsToNoAndNoKeepsTheData)
{
    struct Question {
        const char* what;
        QString text; // part of the question's text
        // The window cases register their handler before the modal call, because that call returns
        // only once the handler has closed the window.
        std::function<void()> ask;   // brings the question up
        std::function<void()> kept;  // what No left as it was
        QString yesFirst = QString(); // a question answered Yes on the way
    };
    const Question questions[] = {
        {"restore over another firm's data", "Chcete přepsat data Demo?",
         [this] {
             TBackupOptions o = Options(true, false, false);
             // The archive is labelled with the firm "Jina" while "Demo" is open, which is what
             // makes the restore ask. ChangeEverything() then makes the live data differ from the
             // archive, so a restore that ran after all would undo "Změněno".
             o.Comment = ArchiveComment("Jina", "Zapsal Tester");
             ASSERT_TRUE(TakeBackup(o));
             ChangeEverything();
             modal.Expect(
                 [this](QDialog& dialog) {
                     auto& w = dynamic_cast<admin::TfmZalObnova&>(dialog);
                     w.cbZipName->setCurrentText(archive);
                     w.ReadArchive(true);
                     w.ckDataFirmy->setChecked(true);
                     w.bibDalsi->click();
                     // A result still at 0 means that No did not accept the window; reject() then
                     // ends the modal call.
                     EXPECT_EQ(w.result(), 0);
                     w.reject();
                 },
                 "fmZalObnova");
             admin::ShowZalObnovaModal();
         },
         [this] { EXPECT_EQ(FirmName(), "Změněno"); }},
        {"backup over an existing archive", "již existuje.\nChcete jej přepsat?",
         [this] {
             WriteBytes(archive, "old");
             modal.Expect(
                 [this](QDialog& dialog) {
                     auto& w = dynamic_cast<admin::TfmZalArchivace&>(dialog);
                     w.cbZipName->setCurrentText(archive);
                     w.bibDalsi->click();
                     EXPECT_EQ(w.result(), 0);
                     w.reject();
                 },
                 "fmZalArchivace");
             admin::ShowZalArchivace();
         },
         [this] { EXPECT_EQ(ReadBytes(archive), QByteArray("old")); }},
        {"a record deleted", "Smazat záznam?",
         [this] {
             lib::TFTable& texts = Texts();
             try {
                 texts.Delete();
             } catch (const db::EAbort&) {
             }
         },
         [this] { EXPECT_EQ(Texts().RecordCount(), 2); }},
        {"marked records deleted", "Smazat označené záznamy?",
         [this] {
             lib::TFTable& texts = Texts();
             for (texts.First(); !texts.Eof(); texts.Next())
                 texts.MarkedRows().SetCurrentMarked(true);
             try {
                 texts.MarkedRows().DeleteMarked();
             } catch (const db::EAbort&) {
             }
         },
         [this] { EXPECT_EQ(Texts().RecordCount(), 2); }},
        {"a firm deleted", "Opravdu chcete smazat Demo?",
         [] { admin::DeleteFirm("Demo", "Firmy"); },
         [] { EXPECT_EQ(shell::Firma(), "Demo"); }},
        // Last: the firm is gone from the list before its data are asked abou
        {"a deleted firm's data deleted from the disk", "Chcete také fyzicky smazat data Demo z disku?",
         [] { admin::DeleteFirm("Demo", "Firmy"); },
         [this] { EXPECT_TRUE(QFileInfo(QDir(firmRoot).filePath("LDATA/S")).isDir()); }, "Opravdu chcete smazat Demo?"},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.what);
        // The answers are queued in the order the questions appear, so the Yes that leads to the
        // second question goes in first.
        if (!q.yesFirst.isEmpty())
            boxes.Expect(ui::IDYES, q.yesFirst);
        boxes.Expect(ui::IDNO, q.text);
        // Only boxes shown from here on are searched below, so one from an earlier entry cannot
        // supply the flags.
        const size_t shown = boxes.Shown().size();
        q.ask();
        ASSERT_EQ(boxes.Pending(), 0u);
        // The value -1 stands for "no box with this text" and stops the test before the flags are
        // taken apart.
        int flags = -1;
        for (size_t i = shown; i < boxes.Shown().size(); ++i)
            if (boxes.Shown()[i].text.contains(q.text))
                flags = boxes.Shown()[i].flags;
        ASSERT_NE(flags, -1);
        EXPECT_EQ(ui::DefaultButtonOf(flags), ui::IDNO) << flags;
        q.kept();
    }
}

} // namespace
