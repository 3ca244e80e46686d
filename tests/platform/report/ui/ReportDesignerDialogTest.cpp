// The dialog's preview and print of a template file: the after-load hook on
// every load, the message for a missing file, copies by passes on paper.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/db/DBError.h"
#include "platform/report/ui/ReportDesignerDialog.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "support/RpLongReport.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// Drives the dialog's preview, print and design of a template file without a person at the screen.
// SetUp saves a generated report as the template, gives the dialog its data resolver and installs
// a hook that counts loads and changes the title, so a test can tell that the hook ran. Messages
// and the modal designer are answered by scripts, and an expectation has to be set before the call
// that triggers it. TearDown closes what is still open, puts the global settings back and checks
// that the expected messages came.
class ReportDesignerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        // The measurer is a global pointer to a member of this fixture, so the previous one is
        // kept and must be back before the fixture is destroyed.
        previousMeasurer = RpSetTextMeasurer(&measurer);
        TRpTemplateIO::Save(*fixture.Report, tmp.file("Seznam.qr2"));
        dialog.SetResolver(&fixture.Resolver);
        dialog.OnAfterLoad = [this](TRpReport& r) {
            ++loads;
            r.Title = "Seznam za leden";
        };
    }
    void TearDown() override
    {
        // Windows go first, while the measurer and the spool folder they were opened with are
        // still set.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        RpSetTextMeasurer(previousMeasurer);
        RpSetSpoolDir(QString());
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    }

    orbela::test::TempDir tmp;
    // Three pages' worth of rows, which is where the page count of 3 in the preview test comes
    // from.
    orbela::test::TRpLongReport fixture{3 * orbela::test::TRpLongReport::kRowsPerPage};
    TRpFixedMeasurer measurer;
    IRpTextMeasurer* previousMeasurer = nullptr;
    orbela::ui::TScriptedMessageService messages;
    // Declared after the resolver, the measurer and the messages, so it is destroyed before them.
    TReportDesignerDialog dialog;
    int loads = 0;
};

TEST_F(ReportDesignerDialogTest, PreviewAndPrintLoadRunTheHookAndPrint)
{
    ASSERT_TRUE(dialog.Preview(tmp.file("Seznam.qr2")));
    EXPECT_EQ(dialog.Prepared()->Title(), "Seznam za leden");
    EXPECT_EQ(dialog.Prepared()->PageCount(), 3);

    dialog.OutputFile = tmp.file("tisk.pdf");
    dialog.Copies = 2;
    dialog.DriverCopies = false;
    ASSERT_TRUE(dialog.Print(tmp.file("Seznam.qr2")));
    // Preview and Print each load the template anew, so the hook has run once for each.
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(QFile::exists(tmp.file("tisk.pdf")));
}

TEST_F(ReportDesignerDialogTest, AMissingTemplateGivesItsMessage)
{
    const QString missing = tmp.file("Chybi.qr2");
    messages.Expect(orbela::ui::IDOK, QString("Soubor předlohy sestavy %1 nelze otevřít.").arg(missing));
    EXPECT_FALSE(dialog.Preview(missing));
    messages.Expect(orbela::ui::IDOK, "nelze otevřít");
    EXPECT_FALSE(dialog.Print(missing));
    EXPECT_EQ(loads, 0);
}

TEST_F(ReportDesignerDialogTest, AnyErrorOfTheAfterLoadHookIsShownAndNothingRuns)
{
    // A hook that reads the database fails as the database does; another as anything may.
    dialog.OnAfterLoad = [](TRpReport&) { throw orbela::db::EDatabaseError("Tabulka Firma je uzamčena."); };
    messages.Expect(orbela::ui::IDOK, "Tabulka Firma je uzamčena.");
    EXPECT_FALSE(dialog.Preview(tmp.file("Seznam.qr2")));
    // An exception of the standard library, unrelated to the program's own error types, must be
    // shown the same way.
    dialog.OnAfterLoad = [](TRpReport&) { throw std::runtime_error("Nedostatek paměti."); };
    messages.Expect(orbela::ui::IDOK, "Nedostatek paměti.");
    EXPECT_FALSE(dialog.Print(tmp.file("Seznam.qr2")));
    EXPECT_EQ(dialog.Prepared(), nullptr);
}

// The designer opens no larger than the screen's available area and inside
// it, also on a screen lower than its designed size.
TEST_F(ReportDesignerDialogTest, TheDesignerOpensInsideTheScreen)
{
    orbela::ui::TScriptedModalRunner modal;
    QRect shown;
    // Runs in place of the user while the designer is open. It has to end the dialog, or Design
    // would not return; the frame is measured before that.
    modal.Expect([&](QDialog& designer) {
        shown = designer.frameGeometry();
        designer.reject();
    }, "TRpDesigner");
    dialog.Design(tmp.file("Seznam.qr2"));
    EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

} // namespace
