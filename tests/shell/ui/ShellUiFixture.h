#pragma once
// The stage of the window tests: a temporary data root, the scripted message,
// dialog and modal services, and optionally the main window with its MDI area.

#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmMain.h"
#include "support/TempDir.h"

#include "../LoggedIn.h"

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "support/QtPrinters.h"

namespace orbela::test {

class ShellUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::ResetGlobals();
        data::InitPaths(tmp.file("prg"), tmp.file("root"));
        iniFile = data::UserIniFile();
    }
    void TearDown() override
    {
        if (shell::fmMain) {
            delete shell::fmMain; // clears fmMain
            QApplication::processEvents();
        }
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        data::FinalizePaths();
        data::ResetGlobals();
    }
    // The main window, shown, with a placing area of a known size.
    shell::TfmMain* CreateMain(QSize size = QSize(900, 700))
    {
        shell::fmMain = new shell::TfmMain;
        shell::fmMain->resize(size);
        shell::fmMain->show();
        QApplication::processEvents();
        return shell::fmMain;
    }
    QSize PlacingSize() const { return shell::fmMain->MdiArea()->viewport()->size(); }

    // The windows ask the logged-on user's rights: one with every right.
    TUserWithEveryRight user;
    TempDir tmp;
    QString iniFile;
    ui::TScriptedMessageService messages;
    ui::TScriptedDialogService dialogs;
    ui::TScriptedModalRunner modal;
};

} // namespace orbela::test
