// A dialog is not ended under its own running command: its end (Esc, Storno,
// the close box) that comes while a command of the dialog waits in a nested
// modal loop (a selection, a pick, a box) waits for that command, and follows
// once the command has returned. The view editor's own case is in
// ViewEditorTest.cpp; here the other dialogs with nested commands.
#include "ShellUiFixture.h"
#include "shell/ui/TfmAbsPruv.h"
#include "shell/ui/TfmAsk.h"
#include "shell/ui/TfmHesloZmena.h"
#include "shell/ui/TfmUzivVlast.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::test {
namespace {

// A wizard of two pages (the import, backup and restore wizards' base).
class TTwoPageWizard : public shell::TfmAbsPruv {
public:
    TTwoPageWizard()
    {
        for (int i = 0; i < 2; ++i)
            paMain->addWidget(new QWidget(paMain));
    }
    void UpdatePage() override { paMain->setCurrentIndex(PageIndex); }
};

class DialogEnd : public ShellUiTest {};

TEST_F(DialogEnd, AnEndInsideANestedCommandOfTheDialogFollowsTheCommand)
{
    struct TDialogCase {
        const char* name;
        std::function<shell::TfmAbs*()> make;
    };
    const std::vector<TDialogCase> dialogs = {
        {"ask", [] { return shell::CreateForm<shell::TfmAskStr>(); }},
        {"wizard", [] { return shell::CreateForm<TTwoPageWizard>(); }},
        {"user properties", [] { return shell::CreateForm<shell::TfmUzivVlast>(); }},
        {"password", [] { return shell::CreateForm<shell::TfmHesloZmena>(); }},
    };
    struct TEndCase {
        const char* how;
        std::function<void(QDialog&)> end;
    };
    const std::vector<TEndCase> ends = {
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Storno", [](QDialog& d) { d.done(ui::IDCANCEL); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const TDialogCase& dc : dialogs) {
        for (const TEndCase& ec : ends) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(dc.name, ec.how).toStdString());
            shell::TFormPtr<shell::TfmAbs> form(dc.make());
            auto& dialog = dynamic_cast<QDialog&>(*form->Form());
            bool endedUnderCommand = true;
            modal.Expect([&](QDialog&) {
                // A command of the dialog opens a nested modal loop; the end
                // arrives inside it.
                QDialog nested(&dialog);
                nested.setObjectName(QStringLiteral("nested"));
                modal.Expect(
                    [&](QDialog& n) {
                        ec.end(dialog);
                        QApplication::processEvents();
                        EXPECT_TRUE(dialog.isVisible()) << "not ended while the command waits";
                        n.done(QDialog::Accepted);
                    },
                    "nested");
                ui::RunModal(nested);
                // Back from its loop, the command still has its dialog.
                endedUnderCommand = !dialog.isVisible();
                QApplication::processEvents();
                EXPECT_FALSE(dialog.isVisible()) << "the end follows the command";
            });
            const int result = ui::RunModal(dialog);
            EXPECT_FALSE(endedUnderCommand);
            EXPECT_NE(result, ui::IDOK);
        }
    }
}

} // namespace
} // namespace orbela::test
