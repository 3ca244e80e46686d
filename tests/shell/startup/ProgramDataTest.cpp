// Start-up and shut-down with the real data layer and data modules, headless: a
// data root prepared by the setup routines, one registered firm, dmG and dmLsys
// as they are, and stand-ins for the firm modules of the layers above the shell
// (they enter the same slots as dmL, dmC and dmK).
#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/modules/SharedLocalModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/system/TdmLsys.h"
#include "platform/db/Table.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"
#include "shell/user/PasswordHash.h"
#include "shell/user/User.h"
#include "support/TempDir.h"

#include "../FakeWindows.h"
#include "../LoggedIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::shell;
using orbela::ini::TIniFile;

#include "support/QtPrinters.h"

namespace {

QStringList g_log; // creation and destruction of the stand-ins, calls of the windows

// A firm module of a layer above the shell, as far as start-up sees it.
class TStandIn : public data::TdmAbsSL {
public:
    TStandIn(db::TSession& session, QString name, data::TdmAbs*& slot)
        : TdmAbsSL(session, "Orbela" + name + "S", "Orbela" + name + "L"), name_(std::move(name)), slot_(slot)
    {
        slot_ = this;
    }
    ~TStandIn() override
    {
        // Reverse order: every module created before this one is still there.
        g_log << QStringLiteral("free %1 dmG=%2 dmLsys=%3 L=%4 C=%5 K=%6")
                     .arg(name_)
                     .arg(data::dmG != nullptr)
                     .arg(data::dmLsys != nullptr)
                     .arg(data::dmLModule != nullptr)
                     .arg(data::dmCModule != nullptr)
                     .arg(data::dmKModule != nullptr);
        slot_ = nullptr;
    }
    QString ClassName() const override { return name_; }
    QString GetDataSubDir() const override { return name_ == "TdmK" ? "KData" : name_ == "TdmC" ? "CDATA" : "LDATA"; }
    void FirmChanged() override { g_log << "FirmChanged " + name_; }

private:
    QString name_;
    data::TdmAbs*& slot_;
};

TModuleFactory StandIn(const QString& name, data::TdmAbs*& slot)
{
    return {name, [name, &slot](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                return data::CreateDataModule<TStandIn>(s, name, slot);
            }};
}

class TFakeUi : public IStartupUi {
public:
    std::function<void()> duringLoop;
    QStringList calls;
    void CreateSplash(int, int) override { calls << "CreateSplash"; }
    void AdvanceSplash() override {}
    void FreeSplash() override { calls << "FreeSplash"; }
    void CreateMainWindow() override { g_log << "fmMain"; }
    void ShowMainWindow() override {}
    void FreeMainWindow() override { calls << "FreeMainWindow"; }
    void BringAppToFront() override {}
    void LoadToolbars() override {}
    void UpdateMenus() override {}
    int RunMessageLoop() override
    {
        calls << "RunMessageLoop";
        if (duringLoop)
            duringLoop();
        return 0;
    }
};

class ProgramStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        data::ResetGlobals();
        data::ResetModuleSeams();
        root = tmp.file("root");
        data::InitPaths(tmp.file("prg"), root);
        seams.CheckDiskSpace = [](const QString&, int) { return true; };
        AddStandIns(program);
        program.Install(seams);
        // The order of creation, seen at every step of the progress bar.
        const auto create = seams.CreateDataModules;
        seams.CreateDataModules = [this, create](const std::function<void()>& advance) {
            create([this, &advance] {
                g_log << program.Modules().back()->ClassName();
                advance();
            });
        };
        const auto global = seams.CreateGlobalModule;
        seams.CreateGlobalModule = [global] {
            const bool open = global();
            g_log << "TdmG";
            return open;
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        CurrentUser = TUser();
        WindowHooks() = {};
        program.Free();
        data::FinalizePaths();
        data::ResetGlobals();
        data::ResetModuleSeams();
        sys::SetApplicationTitle("Orbela");
    }
    static void AddStandIns(TProgramData& p)
    {
        p.AddFirmModule(StandIn("TdmL", data::dmLModule));
        p.AddFirmModule(StandIn("TdmC", data::dmCModule));
        p.AddFirmModule(StandIn("TdmK", data::dmKModule));
    }
    // The program-wide tables, a firm "Alfa" in DATA/ALFA with its tables and in
    // the firm list, and one dictionary label for a program-wide and one for a
    // firm field. Everything opened here is closed again.
    void PrepareRoot(const QStringList& extraFirms = {})
    {
        QString error;
        ASSERT_TRUE(schema::SetupDataRoot(root, &error)) << error.toStdString();
        ASSERT_TRUE(schema::SetupEmptyFirm(root, "ALFA", &error)) << error.toStdString();
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        TProgramData prep;
        AddStandIns(prep);
        prep.OpenSession(root, QString());
        ASSERT_TRUE(prep.CreateGlobalModule());
        prep.CreateDataModules({});
        data::TdmG& g = *data::dmG;
        ASSERT_TRUE(g.RegisterUcFirma("", "Alfa", "ALFA", false, data::DataDir()));
        for (const QString& f : extraFirms)
            ASSERT_TRUE(g.RegisterUcFirma("", f, f.toUpper(), false, data::DataDir()));
        lib::TFTable& fields = g.Table("taFields");
        fields.ConfirmUsrPost = false;
        const auto label = [&](const QString& table, const QString& field, const QString& text) {
            fields.Append();
            fields.FieldByName("Table").SetAsString(table);
            fields.FieldByName("Field").SetAsString(field);
            fields.FieldByName("DisplayLabel").SetAsString(text);
            fields.Post();
        };
        label(data::TableFileName(g.Table("taUzivatele")), "UserName", "Jméno uživatele");
        label(data::TableFileName(data::dmLsys->taMemo()), "Poznamka", "Text poznámky");
        prep.Free();
        data::SessionOpened = false;
        data::SetSessionNetDir(QString());
        g_log.clear();
    }
    void LastFirm(const QString& firma)
    {
        TIniFile user(root + "/OrbelaUsr00.ini"); // the administrator's ini
        user.WriteString("StartUp", "Firma", firma);
    }

    test::TempDir tmp;
    QString root;
    ui::TScriptedMessageService boxes;
    TProgramData program;
    TStartupSeams seams;
    TFakeUi fake;
};

TEST_F(ProgramStartUp, RunsEveryWiredStepOnRealDataAndShutsDownCleanly)
{
    PrepareRoot();
    LastFirm("Alfa");
    QString processWork, processTemp, sessionFile;
    fake.duringLoop = [&] {
        processWork = data::ProcessWorkDir();
        processTemp = data::ProcessTempDir();
        QFile(processWork + "/prac.tmp").open(QIODevice::WriteOnly);

        // One session, its main file in the shared program folder.
        ASSERT_TRUE(program.SessionOpen());
        db::TSession& s = program.Session();
        sessionFile = s.MainFile();
        EXPECT_NE(dynamic_cast<db::locks::TFileLockProvider*>(s.LockProvider()), nullptr);
        EXPECT_TRUE(data::SessionOpened);
        EXPECT_TRUE(data::KeyViolationHandler);  // every table's post-error handler

        // Every module on it, in the order of creation.
        QStringList classes;
        for (data::TdmAbs* m : program.Modules()) {
            classes << m->ClassName();
            EXPECT_EQ(&m->Session(), &s) << m->ClassName().toStdString();
        }
        EXPECT_EQ(classes, (QStringList{"TdmG", "TdmLsys", "TdmL", "TdmC", "TdmK"}));

        // The firm of the last run is connected and current.
        EXPECT_EQ(Firma(), QStringLiteral("Alfa"));
        ASSERT_NE(data::dmLsys, nullptr);
        EXPECT_TRUE(data::dmLsys->IsConnected());
        EXPECT_EQ(QFileInfo(data::dmLsys->dbS().Folder()).canonicalFilePath(),
                  QFileInfo(root + "/DATA/ALFA/LDATA/S").canonicalFilePath());
        EXPECT_TRUE(data::dmLModule->IsConnected());
        EXPECT_TRUE(data::dmKModule->IsConnected());

        // The field dictionary labelled the program-wide and the firm's tables.
        EXPECT_EQ(data::dmG->Table("taUzivatele").FieldByName("UserName").DisplayLabel(),
                  QStringLiteral("Jméno uživatele"));
        EXPECT_EQ(data::dmLsys->taMemo().FieldByName("Poznamka").DisplayLabel(), QStringLiteral("Text poznámky"));

        // The administrator of the fresh installation logged on silently.
        EXPECT_TRUE(CurrentUser.LoggedIn());
        EXPECT_EQ(CurrentUser.UserName(), QStringLiteral("Správce"));
        EXPECT_EQ(TIniFile(data::SystemIniFile()).ReadString("Logon", "UID"), QStringLiteral("00"));
        // The main window's close: the windows of this run, then the logoff.
        SaveStartUpAndLogout(test::TFakeWindows({"TfmMain"}).List(), QString(), Firma(), seams);
        EXPECT_FALSE(CurrentUser.LoggedIn());
        EXPECT_EQ(TIniFile(root + "/OrbelaUsr00.ini").ReadString("StartUp", "TfmMain"), QStringLiteral("1"));

        // The message services see the data layer's transactions.
        ASSERT_TRUE(ui::IsTransactionOpen);
        EXPECT_FALSE(ui::IsTransactionOpen());
        // A write left in an open transaction when the program ends (the
        // administrator's: nobody logged on has no right to write).
        ASSERT_TRUE(CurrentUser.LogonWithoutWindow(SpravceName()));
        data::dmG->dbS().StartTransaction();
        EXPECT_TRUE(ui::IsTransactionOpen());
        lib::TFTable& texts = data::dmG->Table("taTexty");
        if (!texts.Active())
            data::dmG->OpenTable(texts);
        texts.ConfirmUsrPost = false;
        texts.Append();
        texts.FieldByName("Text").SetAsString("neuloženo");
        texts.FieldByName("Klic").SetAsInteger(1);
        texts.Post();
        CurrentUser = TUser();
    };

    EXPECT_EQ(RunStartup(fake, seams), 0);

    EXPECT_EQ(g_log, (QStringList{"TdmG", "fmMain", "TdmLsys", "TdmL", "TdmC", "TdmK",
                                  "FirmChanged TdmL", "FirmChanged TdmC", "FirmChanged TdmK",
                                  "free TdmK dmG=1 dmLsys=1 L=1 C=1 K=1", "free TdmC dmG=1 dmLsys=1 L=1 C=1 K=0",
                                  "free TdmL dmG=1 dmLsys=1 L=1 C=0 K=0"}));
    EXPECT_TRUE(sessionFile.startsWith(root + "/DATAPRG/")) << sessionFile.toStdString();
    EXPECT_FALSE(sessionFile.contains("/WORK")) << sessionFile.toStdString();
    EXPECT_TRUE(QFileInfo(sessionFile).isFile());

    // Everything went: modules, session, hooks, the unsaved write, this process's folders.
    EXPECT_EQ(data::dmG, nullptr);
    EXPECT_EQ(data::dmLsys, nullptr);
    EXPECT_FALSE(program.SessionOpen());
    EXPECT_FALSE(ui::IsTransactionOpen);
    EXPECT_FALSE(db::AnyTransactionOpen());
    EXPECT_FALSE(IsFirmaOpen());
    EXPECT_FALSE(QDir(processWork).exists());
    EXPECT_FALSE(QDir(processTemp).exists());
    {
        db::TSession check(tmp.file("check.sqlite"));
        db::TDatabase gl(check, "Check", root + "/DATAPRG/GDATA/L");
        db::TStmt st(check, QStringLiteral("SELECT count(*) FROM \"%1\".\"%2\"")
                                .arg(gl.EnsureAttached(false), data::SqlTableName("Gtexty.DB")));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int64(0), 0); // rolled back, not committed
    }
}

TEST_F(ProgramStartUp, MissingUsersTableEndsStartUpWithTheMessageAndLeavesNothingOpen)
{
    QDir().mkpath(root); // a data root nobody has prepared
    boxes.Expect(ui::IDOK, "Program nemůže být spuštěn. Nebyla nalezena data programu.\n" + root
                               + "/DATAPRG/GDATA/L\nNastavení programu je uloženo v souboru " + root
                               + "/DATAPRG/OrbelaSyst.ini");
    EXPECT_EQ(RunStartup(fake, seams), 1);
    EXPECT_EQ(g_log, QStringList{"TdmG"}); // no main window, no other module
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "FreeSplash"}));
    EXPECT_EQ(data::dmG, nullptr);
    EXPECT_FALSE(program.SessionOpen());
    EXPECT_FALSE(ui::IsTransactionOpen);
    EXPECT_FALSE(QDir(data::ProcessWorkDir()).exists());
    EXPECT_FALSE(QDir(data::ProcessTempDir()).exists());
}

TEST_F(ProgramStartUp, UnusableNetworkFolderIsShownAndTheSessionOpensOnTheDataRoot)
{
    PrepareRoot();
    // A network folder that cannot be made: a file stands where its parent should be.
    QFile blocker(tmp.file("soubor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TIniFile(data::SystemIniFile()).WriteString("Params", "NetFileDir", tmp.file("soubor/sit"));
    boxes.Expect(ui::IDOK, tmp.file("soubor/sit"));
    // Without a session on the network folder the shared program data are those
    // of the program folder, where there are none.
    boxes.Expect(ui::IDOK, "Nebyla nalezena data programu.\n" + root + "/DATAPRG/GDATA/L\n" + tmp.file("prg")
                               + "/DATAPRG/GDATA/S\n");
    EXPECT_EQ(RunStartup(fake, seams), 1);
    EXPECT_FALSE(data::SessionOpened);
    EXPECT_EQ(g_log, QStringList{"TdmG"});
    EXPECT_TRUE(QFileInfo(root + "/DATAPRG/" + kSessionMainFile).isFile());
}

TEST_F(ProgramStartUp, AdministratorWithAPasswordNeedsTheLogonWindow)
{
    PrepareRoot();
    const TPasswordHashLimits limits = SetPasswordHashLimits({1, 8192});
    {
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        TProgramData prep;
        prep.OpenSession(root, QString());
        ASSERT_TRUE(prep.CreateGlobalModule());
        TUser spravce;
        spravce.InitSpravce();
        spravce.SetPassword("tajné");
        spravce.Save();
        prep.Free();
        data::SessionOpened = false;
        data::SetSessionNetDir(QString());
    }
    SetPasswordHashLimits(limits);

    // No logon window yet: start-up ends as after a cancelled logon.
    EXPECT_EQ(RunStartup(fake, seams), 0);
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "FreeSplash", "FreeMainWindow"}));
    EXPECT_FALSE(CurrentUser.LoggedIn());

    // The logon window logs the user on, and the program runs.
    fake.calls.clear();
    WindowHooks().ShowLogon = [] { CurrentUser.Login("Správce", "tajné"); };
    EXPECT_EQ(RunStartup(fake, seams), 0);
    EXPECT_TRUE(fake.calls.contains("RunMessageLoop"));
    EXPECT_TRUE(CurrentUser.LoggedIn());
}

TEST_F(ProgramStartUp, ModuleThatCannotBeCreatedEndsStartUpAndFreesWhatWasMade)
{
    PrepareRoot();
    TProgramData failing;
    failing.AddFirmModule(StandIn("TdmL", data::dmLModule));
    failing.AddFirmModule({"TdmC", [](db::TSession&) -> std::unique_ptr<data::TdmAbs> {
                               throw std::runtime_error("Tabulky jednoduchého účetnictví chybí.");
                           }});
    TStartupSeams own;
    own.CheckDiskSpace = seams.CheckDiskSpace;
    failing.Install(own);
    boxes.Expect(ui::IDOK, "Tabulky jednoduchého účetnictví chybí.");
    EXPECT_EQ(RunStartup(fake, own), 1);
    EXPECT_EQ(fake.calls, (QStringList{"CreateSplash", "FreeMainWindow", "FreeSplash"}));
    EXPECT_EQ(g_log, (QStringList{"fmMain", "free TdmL dmG=1 dmLsys=1 L=1 C=0 K=0"}));
    EXPECT_EQ(data::dmG, nullptr);
    EXPECT_EQ(data::dmLsys, nullptr);
    EXPECT_FALSE(failing.SessionOpen());
}

// Opening a firm by its code, with the firm list of the prepared root.
class FirmOpening : public ProgramStartUp {
protected:
    void SetUp() override
    {
        ProgramStartUp::SetUp();
        PrepareRoot({"Beta"}); // Beta is listed, its folder was never made
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        program.OpenSession(root, QString());
        ASSERT_TRUE(program.CreateGlobalModule());
        program.CreateDataModules({});
        FirmaHooks().FirmChanged = [] { g_log << "caption " + Firma(); };
        FirmaHooks().ShowFirmManager = [] { g_log << "manager"; };
        FirmaHooks().CloseAllDbForms = [] {
            g_log << "close data windows";
            return true;
        };
    }
    void TearDown() override
    {
        FirmaHooks() = {};
        ProgramStartUp::TearDown();
    }
};

TEST_F(FirmOpening, FailuresLeaveNoFirmAndOfferTheFirmManager)
{
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"Gama", "Naposledy se pracovalo s agendou \nGama.\n\nAgendu nelze nalézt v seznamu evidovaných firem"},
        {"Beta", "Chyba při připojování dat Beta\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        g_log.clear();
        boxes.Expect(ui::IDOK, QString::fromUtf8(c.message), ui::MB_OK | ui::MB_ICONHAND);
        EXPECT_FALSE(OpenFirma(QString::fromUtf8(c.code), true));
        EXPECT_EQ(Firma(), QString());
        EXPECT_EQ(g_log.last(), QStringLiteral("manager"));
        EXPECT_FALSE(data::dmLsys->IsConnected());
    }
    // A firm that cannot be connected closes the data windows on the way out.
    EXPECT_TRUE(g_log.contains("close data windows"));
    // Without the manager asked for, nothing but the message.
    g_log.clear();
    boxes.Expect(ui::IDOK, "Gama");
    EXPECT_FALSE(OpenFirma("Gama", false));
    EXPECT_TRUE(g_log.isEmpty());
}

TEST_F(FirmOpening, OpeningSwitchingAndClosingTellModulesAndMainWindow)
{
    QString error;
    ASSERT_TRUE(schema::SetupEmptyFirm(root, "BETA", &error)) << error.toStdString();

    EXPECT_TRUE(OpenFirma("alfa", true)); // the list finds names ignoring case
    EXPECT_EQ(Firma(), QStringLiteral("alfa"));
    EXPECT_EQ(g_log, (QStringList{"FirmChanged TdmL", "FirmChanged TdmC", "FirmChanged TdmK", "caption alfa"}));

    g_log.clear();
    EXPECT_TRUE(OpenFirma("alfa", true)); // the firm already open: nothing happens
    EXPECT_TRUE(g_log.isEmpty());

    EXPECT_TRUE(OpenFirma("Beta", true));
    EXPECT_EQ(QFileInfo(data::dmLsys->dbS().Folder()).canonicalFilePath(),
              QFileInfo(root + "/DATA/BETA/LDATA/S").canonicalFilePath());
    EXPECT_EQ(g_log.last(), QStringLiteral("caption Beta"));

    g_log.clear();
    EXPECT_TRUE(OpenFirma("", true)); // the manager only; the firm stays
    EXPECT_EQ(g_log, QStringList{"manager"});
    EXPECT_EQ(Firma(), QStringLiteral("Beta"));

    EXPECT_FALSE(OpenFirma("", false)); // closes the firm
    EXPECT_EQ(Firma(), QString());
    EXPECT_FALSE(data::dmLsys->IsConnected());
    EXPECT_EQ(g_log.last(), QStringLiteral("caption "));
}

TEST_F(FirmOpening, AFailedChangeKeepsTheOpenFirmAndRefusingWindowsChangeNothing)
{
    ASSERT_TRUE(OpenFirma("Alfa", false));
    ASSERT_TRUE(data::dmLModule->IsConnected());

    // A preview that is printing refuses to close: nothing is asked or changed.
    g_log.clear();
    FirmaHooks().ClosePreviews = [] {
        g_log << "previews";
        return false;
    };
    EXPECT_TRUE(OpenFirma("Beta", true));
    EXPECT_EQ(g_log, QStringList{"previews"});
    EXPECT_EQ(Firma(), QStringLiteral("Alfa"));
    EXPECT_TRUE(data::dmLModule->IsConnected());
    FirmaHooks().ClosePreviews = nullptr;

    // A data window that stays open (its unsaved record kept) keeps its firm.
    g_log.clear();
    FirmaHooks().CloseAllDbForms = [] {
        g_log << "close data windows";
        return false;
    };
    EXPECT_TRUE(OpenFirma("Beta", false));
    EXPECT_EQ(g_log, QStringList{"close data windows"});
    EXPECT_EQ(Firma(), QStringLiteral("Alfa"));
    EXPECT_TRUE(data::dmLModule->IsConnected());
    FirmaHooks().CloseAllDbForms = [] {
        g_log << "close data windows";
        return true;
    };

    // Beta's folder was never made: the data windows were closed first, the
    // modules go back to Alfa, and Alfa stays open and working.
    g_log.clear();
    boxes.Expect(ui::IDOK, "Chyba při připojování dat Beta\n", ui::MB_OK | ui::MB_ICONHAND);
    EXPECT_TRUE(OpenFirma("Beta", false));
    EXPECT_EQ(Firma(), QStringLiteral("Alfa"));
    EXPECT_TRUE(data::dmLModule->IsConnected());
    EXPECT_TRUE(data::dmKModule->IsConnected());
    EXPECT_TRUE(data::dmLsys->IsConnected());
    EXPECT_TRUE(data::dmLsys->dbS().Folder().contains("/ALFA/"));
    EXPECT_EQ(g_log, QStringList{"close data windows"});
}

// A table a data window holds open on the firm's files: the change of firm
// closes the window first, so the connection can move.
TEST_F(FirmOpening, AChangeOfFirmClosesTheDataWindowsBeforeTheConnectionMoves)
{
    QString error;
    ASSERT_TRUE(schema::SetupEmptyFirm(root, "BETA", &error)) << error.toStdString();
    ASSERT_TRUE(OpenFirma("Alfa", false));
    auto window = std::make_unique<db::TTable>(program.Session());
    window->SetDatabase(&data::dmLsys->dbS());
    window->SetTableName("LFirma");
    window->Open();
    FirmaHooks().CloseAllDbForms = [&] {
        window->Close();
        return true;
    };
    EXPECT_TRUE(OpenFirma("Beta", false));
    EXPECT_EQ(Firma(), QStringLiteral("Beta"));
    EXPECT_FALSE(window->Active());
    EXPECT_TRUE(data::dmLsys->dbS().Folder().contains("/BETA/"));
}

TEST_F(FirmOpening, FirmFoldersAndTheDefaultBackupName)
{
    ASSERT_TRUE(data::dmG->RegisterUcFirma("", "Novák", "NOVAK", false, data::DataDir()));
    const lib::TClockOverride day(QDate(2024, 3, 15));
    TMainOptions options;
    options.DirZaloh = tmp.file("zalohy");
    SetFirma("Novák");
    EXPECT_EQ(TMainOptions::GetFirmaLocalDir(), data::DataDir() + "/NOVAK");
    EXPECT_EQ(TMainOptions::GetFirmaSharedDirOf("Alfa"), data::DataDir() + "/ALFA");

    // The archive bears the firm's name; the folder only stands in for a name
    // that cannot be part of a file name.
    ASSERT_TRUE(data::dmG->RegisterUcFirma("", "Dvořák a/s", "DVORAK", false, data::DataDir()));
    ASSERT_TRUE(data::dmG->RegisterUcFirma("", "Svoboda: \"Stavby\"", "SVOBODA", false, data::DataDir()));
    const struct {
        const char* firm;
        const char* archive;
    } cases[] = {
        {"Novák", "/Novák 240315.zip"},
        {"Dvořák a/s", "/DVORAK 240315.zip"},
        {"Svoboda: \"Stavby\"", "/SVOBODA 240315.zip"},
    };
    for (const auto& c : cases) {
        SetFirma(QString::fromUtf8(c.firm));
        EXPECT_EQ(options.GetDefaultBackupName(), tmp.file("zalohy") + QString::fromUtf8(c.archive)) << c.firm;
    }

    SetFirma("Nikdo");
    for (int i = 0; i < 3; ++i)
        boxes.Expect(ui::IDOK, "Firmu Nikdo nelze nalézt v seznamu účtovaných firem", ui::MB_OK | ui::MB_ICONHAND);
    EXPECT_EQ(options.GetDefaultBackupName(), tmp.file("zalohy") + "/ 240315.zip");
    EXPECT_EQ(TMainOptions::GetFirmaLocalDir(), QString());
    EXPECT_EQ(TMainOptions::GetFirmaSharedDir(), QString());
    SetFirma(QString());
}

TEST_F(FirmOpening, OptionsAreWrittenWithTheDataModulesSettings)
{
    test::TLoggedIn loggedIn;
    ASSERT_TRUE(OpenFirma("Alfa", false));
    data::TypOrganizaceSource = [] { return QStringLiteral("P"); };
    TMainOptions options;
    options.Reset();
    TIniFile ini(tmp.file("u.ini"));
    options.WriteIni(ini);
    data::TypOrganizaceSource = nullptr;
    EXPECT_EQ(ini.ReadString("StartUp", "FirmaTypUcet"), QStringLiteral("P"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Main", "StartUp", "TdmG", "TdmL", "TdmC", "TdmK"}));
}

} // namespace
