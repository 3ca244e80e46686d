#pragma once
// The backup and the restore wizards on a real data root with the firm "Demo"
// open: the work runs on the worker run behind the wizard, its modal windows
// answered by the scripted runner.

#include "admin/backup/BackupFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include <functional>

namespace orbela::test {

class BackupWindows : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        shell::MainOptions.DirZaloh = tmp.file("zalohy");
        ASSERT_TRUE(shell::OpenFirma("Demo", false));
        roots = TAreaRoots::Current();
    }
    void TearDown() override
    {
        QApplication::processEvents();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        ini::ForgetSeals(); // the settings files a test restored
        BackupFixture::TearDown();
    }
    // The next modal window is the named one of the type; step drives it.
    template <class T>
    void ExpectWindow(const QString& name, std::function<void(T&)> step)
    {
        modal.Expect([step = std::move(step)](QDialog& dialog) {
            T* window = dynamic_cast<T*>(&dialog);
            ASSERT_NE(window, nullptr);
            step(*window);
        }, name);
    }
    QString FirmName() { return OnFolder(QDir(firmRoot).filePath("LDATA/S"), "SELECT Nazev FROM %1.LFirma").toString(); }

    ui::TScriptedModalRunner modal;
};

} // namespace orbela::test
