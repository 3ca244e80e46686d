#pragma once
// A data root in a per-test folder with all program-wide tables, the global data
// module on it, and a scripted message service that fails on unexpected boxes.

#include "data/global/TdmG.h"
#include "data/global/Modules.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace orbela::test {

class GlobalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::ResetModuleSeams();
        data::ResetGlobals();
        programDir = tmp.file("prog");
        dataRoot = tmp.file("root");
        QDir().mkpath(programDir);
        data::InitPaths(programDir, dataRoot);
        // The session's network folder is the data root (one computer).
        data::SetSessionNetDir(dataRoot);
        data::SessionOpened = true;
        QString error;
        ASSERT_TRUE(schema::SetupDataRoot(dataRoot, &error)) << error.toStdString();
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"), sessionOptions);
        dmG = data::CreateDataModule<data::TdmG>(*session);
        ASSERT_TRUE(dmG->Table("taUzivatele").Active()) << dmG->CreateConnectError().toStdString();
    }
    void TearDown() override
    {
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        DestroyModules();
        session.reset();
        data::FinalizePaths();
        data::ResetModuleSeams();
        lib::SetClock({});
    }
    // Firm modules are destroyed before the global one.
    virtual void DestroyModules() { dmG.reset(); }

    static lib::TDateTime D(int d, int m, int y) { return lib::QDateToDateTime(QDate(y, m, d)); }

    TempDir tmp;
    // The session's options (a derived fixture may set them before SetUp).
    db::TSessionOptions sessionOptions;
    QString programDir, dataRoot;
    ui::TScriptedMessageService boxes;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<data::TdmG> dmG;
};

} // namespace orbela::test
