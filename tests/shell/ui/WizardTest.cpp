// The wizard base: the order of the page steps of its buttons, the end past
// the last page, and cancelling by button, Esc and the close box.
#include "ShellUiFixture.h"
#include "shell/ui/TfmAbsPruv.h"

#include "platform/db/DBError.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace orbela::test {
namespace {

// A wizard of three pages that logs its steps.
class TTestWizard : public shell::TfmAbsPruv {
public:
    // The three pages get the indexes 0 to 2, which is why Begin sets LastPage to 2.
    TTestWizard()
    {
        for (int i = 0; i < 3; ++i)
            paMain->addWidget(new QWidget(paMain));
    }
    void NextPage() override
    {
        log << "next";
        // Throws after the step is logged but before the base method runs, so a failing step
        // cannot move PageIndex.
        if (failNext)
            failNext();
        TfmAbsPruv::NextPage();
    }
    void PrevPage() override
    {
        log << "prev";
        TfmAbsPruv::PrevPage();
    }
    void CancelWizard() override
    {
        log << "cancel";
        // Leaving out the base call is how a wizard refuses: the base method is what closes it.
        if (mayCancel)
            TfmAbsPruv::CancelWizard();
    }
    void EnterPage() override { log << QStringLiteral("enter %1").arg(PageIndex); }
    void UpdatePage() override
    {
        log << QStringLiteral("update %1").arg(PageIndex);
        paMain->setCurrentIndex(PageIndex);
        // Set on each update and not only on the last page, so that going back from page 2 to page
        // 1 restores the "next" caption.
        SetLastPageCaption(PageIndex == LastPage);
    }
    // To be called once the dialog runs. LastPage must be set before UpdatePage, which compares it
    // with PageIndex for the caption, and the log is cleared last so that a test sees only the
    // steps of its own clicks.
    void Begin()
    {
        Start();
        LastPage = 2;
        UpdatePage();
        log.clear();
    }
    QStringList log;
    bool mayCancel = true;
    std::function<void()> failNext;
};

class Wizard : public ShellUiTest {};

TEST_F(Wizard, BackAndNextRunTheirStepsInTheirOrdersAndPastTheLastPageTheWizardEnds)
{
    shell::TFormPtr<TTestWizard> w(shell::CreateForm<TTestWizard>());
    // The handler only runs inside RunModal at the end of the test, so the checks in it precede
    // the check of the result.
    modal.Expect([&](QDialog&) {
        w->Begin();
        EXPECT_EQ(w->bibDalsi->text(), "&Další >>");
        // Back on the first page stays there, updating before entering.
        w->bibZpet->click();
        EXPECT_EQ(w->PageIndex, 0);
        EXPECT_EQ(w->log, QStringList({"prev", "update 0", "enter 0"}));
        w->log.clear();
        w->bibDalsi->click();
        // Forward the page is entered before it is updated, the reverse of the order of going
        // back.
        EXPECT_EQ(w->log, QStringList({"next", "enter 1", "update 1"}));
        w->bibDalsi->click();
        EXPECT_EQ(w->PageIndex, 2);
        EXPECT_EQ(w->bibDalsi->text(), "D&okončit");
        w->bibZpet->click();
        EXPECT_EQ(w->PageIndex, 1);
        EXPECT_EQ(w->bibDalsi->text(), "&Další >>");
        w->bibDalsi->click();
        w->log.clear();
        // The default button finishes on the last page; no page is entered after.
        ASSERT_TRUE(w->bibDalsi->isDefault());
        QTest::keyClick(w->bibDalsi, Qt::Key_Return);
        // PageIndex was 2, equal to LastPage, so the base step ends the wizard without EnterPage
        // or UpdatePage.
        EXPECT_EQ(w->log, QStringList({"next"}));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(ui::RunModal(*w), ui::IDOK);
    EXPECT_TRUE(w->bibNapoveda->isEnabled());
}

TEST_F(Wizard, StornoEscAndTheCloseBoxRunCancelWizardWhichMayRefuse)
{
    struct TCase {
        const char* how;
        std::function<void(TTestWizard&)> cancel;
    };
    // The Esc key goes to the page area and not to the dialog, so it has to find its way up from a
    // child as it does for a user.
    const std::vector<TCase> cases = {
        {"Storno", [](TTestWizard& w) { w.bibStorno->click(); }},
        {"Esc", [](TTestWizard& w) { QTest::keyClick(w.paMain, Qt::Key_Escape); }},
        {"close box", [](TTestWizard& w) { w.close(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.how);
        shell::TFormPtr<TTestWizard> w(shell::CreateForm<TTestWizard>());
        modal.Expect([&](QDialog&) {
            w->Begin();
            // Moves to page 1, so that staying there after the refusal can be told from falling
            // back to page 0.
            w->bibDalsi->click();
            w->log.clear();
            // A wizard that refuses stays where it is.
            w->mayCancel = false;
            c.cancel(*w);
            EXPECT_EQ(w->log, QStringList({"cancel"}));
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->PageIndex, 1);
            w->mayCancel = true;
            w->log.clear();
            c.cancel(*w);
            // A single entry shows that the closing which follows does not run CancelWizard a
            // second time.
            EXPECT_EQ(w->log, QStringList({"cancel"}));
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_EQ(ui::RunModal(*w), ui::IDCANCEL);
    }
}

TEST_F(Wizard, ANextStepThatFailsLeavesTheWizardOnItsPageWithItsMessageOnce)
{
    struct TCase {
        const char* what;
        std::function<void()> fail;
        QString box; // empty: none
    };
    // The first case differs from the others in that the step stops without a box; the other two
    // show the text of the exception.
    const std::vector<TCase> cases = {
        {"the silent abort", [] { throw db::EAbort(); }, QString()},
        {"a refusal", [] { throw db::EDatabaseError("Složku nelze vytvořit."); }, "Složku nelze vytvořit."},
        {"the files locked",
         [] { throw db::EDBEngineError(db::kErrLocked, "Data jsou zamčena jiným uživatelem."); },
         "Data jsou zamčena jiným uživatelem."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        shell::TFormPtr<TTestWizard> w(shell::CreateForm<TTestWizard>());
        // The message service is shared by the cases, so each counts only the boxes added since
        // this point.
        const size_t before = messages.Shown().size();
        if (!c.box.isEmpty())
            messages.Expect(ui::IDOK, c.box);
        modal.Expect([&](QDialog&) {
            w->Begin();
            w->failNext = c.fail;
            // The user's click: Qt delivers it, the program's step fails.
            QTest::mouseClick(w->bibDalsi, Qt::LeftButton);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->PageIndex, 0);
            EXPECT_EQ(messages.Shown().size() - before, c.box.isEmpty() ? 0u : 1u);
            // Storno then has to work after the failure, and it is also what lets RunModal return.
            w->failNext = nullptr;
            QTest::mouseClick(w->bibStorno, Qt::LeftButton);
        });
        EXPECT_EQ(ui::RunModal(*w), ui::IDCANCEL);
        // Nothing pending means that the box a case expected was really shown.
        EXPECT_EQ(messages.Pending(), 0u);
    }
}

} // namespace
} // namespace orbela::test
